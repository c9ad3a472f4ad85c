/*
 * Drives an opened file list through saving and restoring its state, drops, deletion and the
 * clipboard. The outcome is read from the selected rows, the scroll position and what the
 * fixture's view recorded about the drops offered to it. Flags on the services and the view decide
 * beforehand how history, questions and drops are answered, so they have to be set before the
 * action they affect.
 */
#include "FileListOpsTestSupport.h"
#include "platform/shell/DragDrop.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/framework/filelist/FileListViewState.h"

namespace {

using fileops_test::CFileOpsListFixture;

class FileListStateTest : public CFileOpsListFixture {};

TEST_F(FileListStateTest, BackNavigationRestoresScrollAndSelectionAndAFreshOpenStartsAtTheTop)
{
    OpenList();
    Select({150, 152});
    m_spList->SetScrollPosition(0, 2000);
    // The position is read back rather than taken to be 2000, and must be above 0, or the restored
    // case could not be told from a list at the top.
    const int64_t nScrolled = m_spList->GetScrollY();
    ASSERT_GT(nScrolled, 0);
    m_spList->SaveViewState();

    struct SCase {
        bool bHistoryRestores;
        std::vector<int> anSelected;
        bool bAtTop;
        const char* szWhy;
    };
    // The restoring case runs first, so the fresh open after it has a selection and a scroll
    // position to leave behind.
    const SCase kCases[] = {
        {true, {150, 152}, false, "back navigation restores"},
        {false, {}, true, "a fresh open starts at the top"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_services.m_bHistoryRestores = c.bHistoryRestores;
        OpenList();
        EXPECT_EQ(c.anSelected, SelectedRows());
        EXPECT_EQ(c.bAtTop ? 0 : nScrolled, m_spList->GetScrollY());
    }
}

TEST_F(FileListStateTest, AQuickSearchTextOfTheViewIsUsedOnce)
{
    // The text has to be in the view before OpenList, since opening the list is what uses it and
    // removes it.
    m_spView->m_mapPlain[CWString(kViewShowQuickSearch).ToUtf8()] = u"[Name]=\"Song 17\"";
    OpenList();
    const std::vector<int> anRows = SelectedRows();
    ASSERT_EQ(1u, anRows.size());
    EXPECT_EQ(u"Song 17", m_spList->GetShownFiles().GetFieldByNameAt(anRows[0], u"Name"));
    EXPECT_TRUE(m_spView->m_mapPlain.empty()) << "removed before the search ran";
}

class FileListDropTest : public CFileOpsListFixture {
protected:
    // The source window travels as a number inside the payload. Passing the list's own handle
    // makes a drop from itself; nullptr makes one from elsewhere.
    CComPtr<IDataObject> Payload(HWND hSource, std::vector<int> anRows)
    {
        SFileListTransfer transfer;
        transfer.m_nSourceList = reinterpret_cast<uintptr_t>(hSource);
        for (int nRow : anRows)
            transfer.m_anKeys.push_back(KeyAt(nRow));
        return MakeFileListData(transfer, {});
    }
};

TEST_F(FileListDropTest, ADropFromThisListSelectsTheDropRow)
{
    OpenList();
    Select({1, 2});
    // The keys come from rows 1 and 2 and the drop lands on row 9, so the selection moves from {1,
    // 2} to {9}.
    EXPECT_EQ(S_OK, m_spList->DropData(Payload(m_spList->GetHwnd(), {1, 2}).Get(), 0, RowPoint(9), DROPEFFECT_MOVE));
    EXPECT_EQ(std::vector<int>{9}, m_spView->m_anDropRows);
    EXPECT_EQ(2, m_spView->m_nDroppedFiles);
    EXPECT_EQ(std::vector<int>{9}, SelectedRows());
}

TEST_F(FileListDropTest, ADropFromElsewhereOrRefusedLeavesTheSelection)
{
    OpenList();
    Select({1});
    EXPECT_EQ(S_OK, m_spList->DropData(Payload(nullptr, {4}).Get(), 0, RowPoint(9), DROPEFFECT_COPY));
    EXPECT_EQ(std::vector<int>{1}, SelectedRows());

    // An answer of 0 is the view refusing the drop: DropData then returns S_FALSE, and the
    // selection stays even though the source is this list.
    m_spView->m_nDropAnswer = 0;
    EXPECT_EQ(S_FALSE, m_spList->DropData(Payload(m_spList->GetHwnd(), {1}).Get(), 0, RowPoint(9), DROPEFFECT_MOVE));
    EXPECT_EQ(std::vector<int>{1}, SelectedRows());

    CComPtr<CTransferDataSource> spText = MakeRef<CTransferDataSource>();
    spText->SetText(u"not files");
    EXPECT_EQ(S_FALSE, m_spList->DropData(spText.Get(), 0, RowPoint(9), DROPEFFECT_COPY));
    // The two entries are the accepted and the refused drop; the text payload added none.
    EXPECT_EQ(2u, m_spView->m_anDropRows.size()) << "a payload without files is not offered";
}

TEST_F(FileListDropTest, DeleteFocusesTheNewLastRow)
{
    OpenList();
    // These are the last two rows. With 238 files left the new last row is 237, which takes the
    // selection.
    Select({238, 239});
    m_spList->DeleteSelected();
    EXPECT_EQ(238, m_spList->GetShownFiles().GetCount());
    EXPECT_EQ(std::vector<int>{237}, SelectedRows());
    EXPECT_TRUE(m_spList->IsItemInView(m_spList->GetItemByIndex(237), 1));

    // Row 237 is still selected, so only the refused question keeps the count at 238.
    m_services.m_bDeleteConfirmed = false;
    m_spList->DeleteSelected();
    EXPECT_EQ(238, m_spList->GetShownFiles().GetCount()) << "a refused question keeps the rows";
}

} // namespace

namespace {

TEST_F(FileListDropTest, CopiedFilesArePastedIntoTheViewAsACopy)
{
    OpenList();
    Select({3, 4});
    // The negative number asks whether a command is available and the positive one runs it; 21000
    // copies and 21001 pastes.
    EXPECT_EQ(kCommandAvailable, m_spList->OnCommand(-21000, 0));
    m_spList->OnCommand(21000, 0);
    EXPECT_EQ(kCommandAvailable, m_spList->OnCommand(-21001, 0));
    m_spList->OnCommand(21001, 0);
    // A paste has no row under the pointer, so the view is given -1.
    EXPECT_EQ(std::vector<int>{-1}, m_spView->m_anDropRows);
    EXPECT_EQ(2, m_spView->m_nDroppedFiles);
    EXPECT_EQ((std::vector<int>{3, 4}), SelectedRows()) << "a paste is no drop onto the list itself";

    CListOptions options = m_spList->GetListOptions();
    options.m_bClipboardAllowed = false;
    m_spList->SetListOptions(options);
    EXPECT_EQ(kCommandUnavailable, m_spList->OnCommand(-21000, 0));
    // The paste is run without asking first and still does nothing: the count stays at the one
    // earlier paste.
    m_spList->OnCommand(21001, 0);
    EXPECT_EQ(1u, m_spView->m_anDropRows.size());
}

} // namespace
