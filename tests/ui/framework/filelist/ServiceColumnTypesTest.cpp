/*
 * Checks the columns that draw their content from outside the file's own fields: the rip check
 * box, burn queue information, podcast episode status and the owner list's status text. Each
 * column is given a stand-alone call, an inserted place in a real list, or both. Test doubles
 * supply the track list and the cell services, and they record or return fixed values that the
 * tests compare with the column's output. The services are registered globally in SetUp, so they
 * must be in place before the list is built and withdrawn before the fixture goes.
 */
#include "ui/framework/filelist/ServiceColumnTypes.h"

#include <gtest/gtest.h>

#include "FileListTestSupport.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Monitors.h"
#include "system/tools/SmallIcons.h"
#include "ui/framework/filelist/FileListCells.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/lists/ListCell.h"

namespace {

using filelist_test::CFileListTestFixture;

// Two different image numbers, registered under the icon names in SetUp, so a cell's nImage tells
// which of the two icons was picked.
constexpr int kServiceColumnsChecked = 3;
constexpr int kServiceColumnsUnchecked = 4;

// A track list that records the rows it was asked to toggle.
class CServiceColumnsTrackList : public IRipTrackList {
public:
    bool IsRipping() override { return m_bRipping; }
    // Appends one row set per call, so both the number of calls and the rows of each can be
    // checked. Of the states only the last is kept.
    void ToggleRipSelection(const std::vector<int>& anRows, int nState) override
    {
        m_aToggles.push_back(anRows);
        m_nLastState = nState;
    }
    bool m_bRipping = false;
    std::vector<std::vector<int>> m_aToggles;
    int m_nLastState = 0;
};

// The burn queue and the podcasting engine of the tests.
class CServiceColumnsServices : public IFileListCellServices {
public:
    bool HasPodcasting() override { return m_bPodcasting; }
    CWString GetEpisodeStatusText(CMediaFile* pFile) override
    {
        // The key in the text shows which file the column asked about.
        return CWString::FormatNew(u"Keep %d", pFile->GetKey());
    }
    bool GetEpisodeTooltip(CMediaFile*, CWString& strText) override
    {
        strText = u"Episode tip";
        return true;
    }
    bool FindBurnEntry(CMediaFile*, SBurnQueueEntry& entry) override
    {
        // The same entry is returned for whichever file is passed, and a rename changes that one
        // entry.
        entry = m_entry;
        return true;
    }
    void RenameBurnEntry(CMediaFile*, const CWString& strName) override { m_entry.m_strName = strName; }

    bool m_bPodcasting = true;
    SBurnQueueEntry m_entry{u"Queue A", u"/burn/a", u"2"};
};

class CServiceColumnsList : public CZNFileListCtrl {
public:
    using CZNFileListCtrl::CZNFileListCtrl;
    CWString GetListStatusTextFor(CMediaFile* pFile, int nIndex) override
    {
        // Carries both the row and the key, so a mix-up of either shows in the text. A null file
        // gives key -1.
        return CWString::FormatNew(u"Row %d of key %d", nIndex, pFile ? pFile->GetKey() : -1);
    }
};

class ServiceColumnTypesTest : public CFileListTestFixture<CServiceColumnsList> {
protected:
    void SetUp() override
    {
        CFileListTestFixture::SetUp();
        GetSmallIconHelper().RegisterIcon(u"Checked", kServiceColumnsChecked);
        GetSmallIconHelper().RegisterIcon(u"Unchecked", kServiceColumnsUnchecked);
        // Hands out a pointer to a fixture member, which is why TearDown sets it back to null
        // before the fixture is destroyed.
        SetFileListCellServices(&m_services);
        m_spLibrary->AddFiles(5);
        CreateList();
        Fill(m_spLibrary->AllFiles(), false, nullptr);
        Settle();
    }
    void TearDown() override
    {
        SetFileListCellServices(nullptr);
        GetSmallIconHelper().Clear();
        CFileListTestFixture::TearDown();
    }
    CMediaFile* FileAt(int nRow) { return m_spList->GetShownFiles().GetFileAt(nRow); }
    int AddRipColumn()
    {
        // The list takes ownership of the column, so the tests go on with the returned index, not
        // with a pointer.
        auto spColumn = std::make_unique<CRipCheckboxColumn>(&m_spLibrary->Library(), &m_trackList);
        const int nColumn = m_spList->InsertColumnByName(std::move(spColumn), 40, 0, -1, -1);
        Settle();
        return nColumn;
    }

    CServiceColumnsTrackList m_trackList;
    CServiceColumnsServices m_services;
};

TEST_F(ServiceColumnTypesTest, RipCellsShowTheCheckOfDiscTracksOnly)
{
    // Rows 0 and 1 become disc tracks through their file type, while row 2 keeps its own and
    // serves as the row without a check.
    FileAt(0)->SetString(u"File Type", u"cda", false);
    FileAt(1)->SetString(u"File Type", u"cda", false);
    // The qualified call runs CPropertyObject's own SetInt, whatever CMediaFile declares under
    // that name. The exclude mark takes row 1 out of the rip.
    FileAt(1)->CPropertyObject::SetInt(kRipExcludeProperty, 1);
    const int nColumn = AddRipColumn();
    struct SCase {
        int nRow;
        bool bRipping;
        int nImage;
        int nOpacity;
        const char* szWhy;
    };
    // An image of -1 means no check is drawn. Opacity 255 is full strength, and 100 is the faded
    // check that row 0 gets once ripping starts, although its check state has not changed.
    const SCase kCases[] = {
        {0, false, kServiceColumnsChecked, 255, "a disc track to rip"},
        {1, false, kServiceColumnsUnchecked, 255, "a disc track left out"},
        {2, false, -1, 255, "not a disc track: no check"},
        {0, true, kServiceColumnsChecked, 100, "faded while the drive is ripped"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_trackList.m_bRipping = c.bRipping;
        VXListCellInfo info;
        // The point lies outside the list, so no cell counts as being under the mouse.
        ASSERT_TRUE(m_spList->Cells().FillCellAt(c.nRow, nColumn, POINT{-1, -1}, info));
        EXPECT_EQ(c.nImage, info.nImage);
        EXPECT_EQ(c.nOpacity, info.nImageOpacity);
        EXPECT_EQ(1, info.bNoText);
    }
}

TEST_F(ServiceColumnTypesTest, ARipPressTogglesTheSelectedRowsOrOnlyAnUnselectedOne)
{
    const int nColumn = AddRipColumn();
    m_spList->SelectIndexes({1, 2}, false);
    Settle();
    // Row 2 belongs to the selection {1, 2}, so pressing it toggles both rows. Row 4 is not
    // selected, so it is toggled alone and the selection stays {1, 2}.
    for (int nRow : {2, 4}) {
        VXRect rc;
        ASSERT_TRUE(m_spList->GetCellRect(m_spList->GetItemByIndex(nRow), nColumn, rc));
        POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        // The cell rectangle is in client coordinates, but the injected click needs screen
        // coordinates.
        ClientToScreen(m_spList->GetHwnd(), &pt);
        CInputInjector::Click(pt.x, pt.y);
        Pump();
    }
    const std::vector<std::vector<int>> aExpected = {{1, 2}, {4}};
    EXPECT_EQ(aExpected, m_trackList.m_aToggles);
    // The press passes -1 as the state and names neither checked nor unchecked.
    EXPECT_EQ(-1, m_trackList.m_nLastState);
    EXPECT_EQ((std::vector<int>{1, 2}), m_spList->GetSelectedRows()) << "a rip press never selects";
}

TEST_F(ServiceColumnTypesTest, BurnInformationShowsTheQueueEntryAndRenamesOnlyByName)
{
    HVDB* pLibrary = &m_spLibrary->Library();
    struct SCase {
        const char16_t* szName;
        const char16_t* szText;
        int nEditable;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kBurnQueueName, u"Queue A", 1, "the queue's name can be edited"},
        {kBurnQueuePath, u"/burn/a", 0, "the path cannot"},
        {kBurnDiscNumber, u"2", 0, "nor the disc number"},
        {u"Other", u"", 0, "another name shows nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CBurnInfoColumn column(pLibrary, &m_trackList, u"Shown", c.szName);
        // The old text proves that GetSortText overwrites its output, even for the unknown name,
        // where the result is empty.
        CWString strText = u"stale";
        column.GetSortText(strText, FileAt(0), nullptr, 0);
        EXPECT_EQ(c.szText, strText);
        // With true as its first argument SetValue only answers whether the value could be edited:
        // 1 for the queue name, 0 for the others.
        EXPECT_EQ(c.nEditable, column.SetValue(true, u"Renamed", FileAt(0), nullptr));
        EXPECT_EQ(u"Queue A", m_services.m_entry.m_strName) << "a test-only edit changes nothing";
        EXPECT_EQ(c.szName, column.Clone()->GetNameText());
    }
    // With false the same call goes through to RenameBurnEntry, which changes the shared entry.
    CBurnInfoColumn name(pLibrary, &m_trackList, u"Shown", kBurnQueueName);
    name.SetValue(false, u"Renamed", FileAt(0), nullptr);
    EXPECT_EQ(u"Renamed", m_services.m_entry.m_strName);
}

TEST_F(ServiceColumnTypesTest, EpisodeStatusComesFromThePodcastingEngineWithoutTheCellTip)
{
    CListColumnFactory factory(&m_spLibrary->Library());
    std::unique_ptr<CFileColumn> spMade = factory.CreateFieldColumn(kEpisodeStatusName);
    // Saves the first column and builds a second from that string, so the loop checks that kind
    // and tooltip setting survive the round trip.
    std::unique_ptr<CFileColumn> spRead = factory.CreateColumnByKind(u"Episode Status", spMade->SaveToString(false));
    for (CFileColumn* pColumn : {spMade.get(), spRead.get()}) {
        ASSERT_EQ(u"Episode Status", pColumn->GetKindName());
        EXPECT_EQ(1, pColumn->GetInt(kColumnDisableAutoCompleteTooltip));
    }
    CWString strText = u"before";
    spMade->GetSortText(strText, FileAt(0), nullptr, 0);
    EXPECT_EQ(CWString::FormatNew(u"Keep %d", FileAt(0)->GetKey()), strText);
    CWString strTip;
    EXPECT_EQ(1, AsCellColumn(spMade.get())->GetCellTooltip(strTip, FileAt(0)));
    EXPECT_EQ(u"Episode tip", strTip);

    // Both calls depend on HasPodcasting at the time they are made, so the same column object
    // changes its answer when the flag is switched off.
    m_services.m_bPodcasting = false;
    strText = u"before";
    spMade->GetSortText(strText, FileAt(0), nullptr, 0);
    EXPECT_EQ(u"before", strText) << "without an engine the text stays";
    EXPECT_EQ(0, AsCellColumn(spMade.get())->GetCellTooltip(strTip, FileAt(0)));

    // In the list the column never counts as cut off.
    const int nColumn = m_spList->InsertColumnByName(std::move(spMade), 4, 0, -1, -1);
    Settle();
    VXRect rcScreen;
    // At a width of 4 the status text cannot fit, yet the answer is 0, so the list shows no tip
    // for cut-off text over this column.
    EXPECT_EQ(0, m_spList->IsCellTextTruncated(m_spList->GetItemByIndex(0), nColumn, rcScreen));
}

TEST_F(ServiceColumnTypesTest, ListStatusIsTheOwnerListsText)
{
    CListColumnFactory factory(&m_spLibrary->Library());
    std::unique_ptr<CFileColumn> spColumn = factory.CreateListStatusColumn(u"Status", u"Status shown");
    EXPECT_EQ(1, spColumn->GetValueKind());
    CWString strText = u"stale";
    // The column is not in a list yet and has nobody to ask, so it empties the text.
    spColumn->GetSortText(strText, FileAt(3), nullptr, 0);
    EXPECT_EQ(CWString(), strText) << "no owner list: empty";
    const int nColumn = m_spList->InsertColumnByName(std::move(spColumn), 80, 0, -1, -1);
    VXListCellInfo info;
    ASSERT_TRUE(m_spList->Cells().FillCellAt(3, nColumn, POINT{-1, -1}, info));
    // Once inserted, the column asks its list through GetListStatusTextFor and gets the row index
    // as well as the file.
    EXPECT_EQ(CWString::FormatNew(u"Row 3 of key %d", FileAt(3)->GetKey()), info.strTextOverride);
}

} // namespace
