// The file list's copy, cut and paste through the clipboard helper: the rows as text, the
// payload of the selected files, and a cut pasted into the view as a move.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../framework/filelist/FileListOpsTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "platform/base/GlobalMemory.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Clipboard.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/main/transfer/ClipboardHelper.h"
#include "ui/main/transfer/DragSource.h"
#include "ui/main/transfer/TransferData.h"

namespace {

// An empty string stands for both a clipboard that can't be opened and one without text, so a
// comparison with expected text fails in either case.
CWString ClipboardText()
{
    CWString strText;
    if (!OpenClipboard(nullptr))
        return strText;
    if (auto hText = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT))) {
        strText = CWString(static_cast<const char16_t*>(GlobalLock(hText)));
        GlobalUnlock(hText);
    }
    CloseClipboard();
    return strText;
}

class ClipboardListTest : public fileops_test::CFileOpsListFixture {
protected:
    // The base fixture comes first, then the core with its tools, then the transfer tools that
    // Helper() hands out.
    void SetUp() override
    {
        fileops_test::CFileOpsListFixture::SetUp();
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateTools());
        InstallTransferTools();
    }
    void TearDown() override
    {
        DestroyHVCore();
        // Empty creators undo the installation. They are set through static calls and would
        // otherwise still be there for the next test after the core is gone.
        CHVToolsCore::SetToolCreator(EHVTool::DragDropHelper, {});
        CHVToolsCore::SetToolCreator(EHVTool::Clipboard, {});
        fileops_test::CFileOpsListFixture::TearDown();
    }
    // Usable only between SetUp and TearDown; the cast result is dereferenced at once, so the
    // clipboard tool must be a CClipboardHelper.
    static CClipboardHelper& Helper() { return *dynamic_cast<CClipboardHelper*>(GetToolsCore()->GetClipboard()); }
};

TEST_F(ClipboardListTest, ACopyPutsTheSelectedRowsAsTextAndACutPastesAsAMove)
{
    OpenList();
    const SListTextColumns columns = GetListTextColumns(*m_spList);
    ASSERT_FALSE(columns.anColumns.empty());
    Select({3, 4});
    m_spList->OnCommand(21000, 0);

    const CWString strText = ClipboardText();
    // The expected text is rebuilt from the list's own titles and cells, so the test holds for
    // whatever columns the list shows. A tab goes before every cell but the first.
    CWString strExpected;
    for (size_t i = 0; i < columns.astrTitles.size(); ++i)
        strExpected += (i ? u"\t" : u"") + columns.astrTitles[i];
    strExpected += u"\r\n";
    for (int nRow : {3, 4}) {
        for (size_t i = 0; i < columns.anColumns.size(); ++i)
            strExpected += (i ? u"\t" : u"") + m_spList->GetCellText(nRow, columns.anColumns[i]);
        strExpected += u"\r\n";
    }
    EXPECT_EQ(strText, strExpected);
    ASSERT_NE(Helper().GetPayload(), nullptr);
    EXPECT_EQ(Helper().GetPayload()->GetFiles()->GetCount(), 2);
    EXPECT_EQ(Helper().GetPayload()->m_anRowIndices, (std::vector<int>{3, 4}));
    EXPECT_EQ(Helper().GetPayload()->GetPresetAction().strText, CWString(u"Copy"));
    EXPECT_EQ(Helper().GetPayload()->m_bFromDrag, 0);

    // No new selection is made: rows 3 and 4 are still selected, and only the preset action
    // changes from Copy to Move.
    m_spList->OnCommand(21014, 0);
    EXPECT_EQ(Helper().GetPayload()->GetPresetAction().strText, CWString(u"Move"));
    // The negative id only asks whether the command is available. It drops nothing, which is why a
    // single drop is expected after the real call.
    EXPECT_EQ(kCommandAvailable, m_spList->OnCommand(-21001, 0));
    m_spList->OnCommand(21001, 0);
    // One drop with both files, at row -1 rather than at a certain row, and with the move effect.
    EXPECT_EQ(std::vector<int>{-1}, m_spView->m_anDropRows);
    EXPECT_EQ(2, m_spView->m_nDroppedFiles);
    EXPECT_EQ(std::vector<DWORD>{DROPEFFECT_MOVE}, m_spView->m_anDropEffects);

    Select({});
    m_spList->OnCommand(21000, 0);
    // Row 239 stands far outside the old selection. Its text must be found after position 0
    // because the title line comes first.
    EXPECT_EQ(ClipboardText().Find(m_spList->GetCellText(239, columns.anColumns[0])) > 0, true)
        << "with nothing selected every row goes as text";
    EXPECT_EQ(Helper().GetPayload()->GetFiles(), nullptr) << "but no file";
}

} // namespace
