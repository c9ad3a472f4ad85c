// The device's file list: its menu with and without a drive, the delete question, a delete
// that takes queued files out of the queue and deletes the others on the device, and the
// files' state texts; the transfer queue's playlist entries.

#include "ui/main/jobpages/HandheldFileList.h"
#include "JobPagesTestSupport.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/FileListTransfer.h"

namespace job_test {
namespace {

// Joins the ids with blanks, so one comparison checks which items there are and in what order.
std::string Ids(const std::vector<SDeviceMenuItem>& aItems)
{
    std::string str;
    for (const SDeviceMenuItem& item : aItems)
        str += (str.empty() ? "" : " ") + std::to_string(item.nId);
    return str;
}

TEST(DeviceListMenuTest, PlayAddAndTransferNeedADriveAndRipInfoOneDVD)
{
    // The first flag brings 1000, 1001 and 3000; without it only 2000 and 1 remain, with their 0
    // between them.
    EXPECT_EQ("1000 1001 0 2000 0 3000 0 1", Ids(DeviceListMenuItems(true, false)));
    EXPECT_EQ("2000 0 1", Ids(DeviceListMenuItems(false, false)));
    // The second flag adds 1034 just before the closing 1 and needs no drive.
    EXPECT_EQ("2000 0 1034 1", Ids(DeviceListMenuItems(false, true)));
}

TEST(DeviceDeleteQuestionTest, OneTrackIsNamedWithoutItsNumber)
{
    EXPECT_EQ("Are you sure you want to delete the selected track?", DeviceDeleteQuestion(1).ToUtf8());
    EXPECT_EQ("Are you sure you want to delete the selected 3 tracks?", DeviceDeleteQuestion(3).ToUtf8());
}

class HandheldFileListTest : public CJobPagesTest {};

TEST_F(HandheldFileListTest, AQueuedFileLeavesTheQueueAndAFileOnTheDeviceIsDeleted)
{
    MakeActions();
    const CMediaInfoArray files = MediaFiles({u"Audio", u"Audio", u"Audio"});
    const int nQueued = files.GetFileAt(1)->GetKey();
    // The middle file is in the transfer queue and also in the part of it that the sync settings
    // filled. The second set is what leads to the notice about those settings at the end.
    m_devices.m_setQueued = {nQueued};
    m_devices.m_setSyncQueued = {nQueued};
    auto spList = MakeVXWnd<CHandheldFileListCtrl>(GetHVDB(), u"phone-1");
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    spList->StartFileInsertion(true);
    for (int i = 0; i < files.GetCount(); ++i)
        spList->InsertFile(files.GetFileAt(i));
    spList->FinishFileInsertion(false, 0, nullptr, nullptr, 0);
    // The queued file shows what the next sync will do to it; the others show that they are on the
    // device.
    EXPECT_EQ("Delete On Sync", spList->GetListStatusTextFor(files.GetFileAt(1), 1).ToUtf8());
    EXPECT_EQ("On Device", spList->GetListStatusTextFor(files.GetFileAt(0), 0).ToUtf8());
    spList->SelectIndexes({0, 1, 2}, false);
    // The answer given to the next question. No leaves the files, the queue and the device as they
    // are.
    m_nAnswer = IDNO;
    EXPECT_EQ(0, spList->DeleteSelected());
    EXPECT_TRUE(m_devices.m_anDeleted.empty());
    m_nAnswer = IDYES;
    EXPECT_EQ(1, spList->DeleteSelected());
    // The deletion runs from the last row to the first, so the key of row 2 comes before that of
    // row 0. Row 1 is missing because it only left the queue.
    EXPECT_EQ((std::vector<int>{files.GetFileAt(2)->GetKey(), files.GetFileAt(0)->GetKey()}), m_devices.m_anDeleted);
    EXPECT_TRUE(m_devices.m_setQueued.empty());
    // Two questions, one for each call, and then the notice about the sync settings.
    ASSERT_EQ(3u, m_astrAsked.size());
    EXPECT_EQ("Are you sure you want to delete the selected 3 tracks?", m_astrAsked[1]);
    EXPECT_EQ("Some of the files removed from the queue were there because of the sync settings.  Please re-check "
              "the settings.",
              m_astrAsked[2]);
    spList->Destroy();
}

TEST_F(HandheldFileListTest, DVDContentGetsTheDVDRipColumnAndOtherFilesOnlyTheStatus)
{
    MakeActions();
    const CMediaInfoArray files = MediaFiles({u"Video", u"Audio"});
    auto spList = MakeVXWnd<CHandheldFileListCtrl>(GetHVDB(), u"phone-1");
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 400, 200)));
    // Fills the list again and then rebuilds the columns, in this order, because the columns
    // depend on the files that are listed.
    auto fill = [&] {
        spList->StartFileInsertion(true);
        for (int i = 0; i < files.GetCount(); ++i)
            spList->InsertFile(files.GetFileAt(i));
        spList->FinishFileInsertion(false, 0, nullptr, nullptr, 0);
        spList->RebuildDeviceColumns();
    };
    fill();
    EXPECT_GE(spList->FindColumn(kHandheldStatusField), 0);
    EXPECT_LT(spList->FindColumn(u"DVD Rip Info"), 0) << "no DVD content listed";

    CMediaFile* pDVD = files.GetFileAt(0);
    // The "dvd;" prefix in the file name turns the video into DVD content.
    pDVD->SetString(u"Filename", u"dvd;/media/films/VIDEO_TS", false);
    pDVD->CPropertyObject::SetString(kDVDRipInfoField, u"Title 1, English");
    // Changing a file that is already listed is followed by a new fill, so that the column can
    // appear.
    fill();
    const int nColumn = spList->FindColumn(u"DVD Rip Info");
    ASSERT_GE(nColumn, 0);
    CFileColumn* pColumn = spList->GetColumnAt(nColumn);
    EXPECT_EQ("DVD Rip", pColumn->GetDisplayName().ToUtf8());
    auto* pCell = AsCellColumn(pColumn);
    ASSERT_NE(nullptr, pCell);
    CWString strText;
    pCell->GetSortText(strText, pDVD, nullptr, 0);
    EXPECT_EQ("Title 1, English", strText.ToUtf8());
    // strText still holds the DVD's text, so the column has to clear it for a file that is not DVD
    // content.
    pCell->GetSortText(strText, files.GetFileAt(1), nullptr, 0);
    EXPECT_TRUE(strText.IsEmpty()) << "not DVD content";
    EXPECT_EQ(1, pCell->GetCellTooltip(strText, pDVD));
    EXPECT_EQ("Click to select DVD title and language to transfer", strText.ToUtf8());
    // 0 means there is no tooltip, so the cell of an ordinary file does not invite a click.
    EXPECT_EQ(0, pCell->GetCellTooltip(strText, files.GetFileAt(1)));
    spList->Destroy();
}

TEST_F(HandheldFileListTest, APlayerThatIsNotADriveCannotPlay)
{
    MakeActions();
    // The device exists but cannot be reached as a drive, so playing ends with one message and 0.
    m_devices.m_bIsDrive = false;
    auto spList = MakeVXWnd<CHandheldFileListCtrl>(GetHVDB(), u"phone-1");
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    EXPECT_EQ(0, spList->PlayFilesNow());
    ASSERT_EQ(1u, m_astrAsked.size());
    EXPECT_NE(std::string::npos, m_astrAsked[0].find("can not play files from this portable device."));
    spList->Destroy();
}

TEST_F(HandheldFileListTest, TheListsOwnFilesDroppedOnItAreRefused)
{
    MakeActions();
    const CMediaInfoArray files = MediaFiles({u"Audio"});
    auto spList = MakeVXWnd<CHandheldFileListCtrl>(GetHVDB(), u"phone-1");
    ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 200, 200)));
    SFileListTransfer transfer;
    // No source list is set yet, so the data counts as coming from elsewhere and is accepted.
    transfer.m_anKeys = {files.GetKeyAt(0)};
    int nRow = -1;
    EXPECT_NE(DWORD(DROPEFFECT_NONE), spList->DecideDrop(MakeFileListData(transfer, {}).Get(), 0, POINT{5, 5}, nRow))
        << "files from elsewhere";
    // The same file, now marked with this list's window as its source. That mark alone turns the
    // drop into a refusal.
    transfer.m_nSourceList = reinterpret_cast<uintptr_t>(spList->GetHwnd());
    const CComPtr<IDataObject> spOwn = MakeFileListData(transfer, {});
    EXPECT_EQ(DWORD(DROPEFFECT_NONE), spList->DecideDrop(spOwn.Get(), 0, POINT{5, 5}, nRow));
    // The drop itself refuses as well, so a caller that skips DecideDrop cannot get the files in.
    EXPECT_EQ(S_FALSE, spList->DropData(spOwn.Get(), 0, POINT{5, 5}, DROPEFFECT_COPY));
    spList->Destroy();
}

TEST_F(HandheldFileListTest, APlaylistEntryKeepsItsFilesUntilThePlaylistIsDeleted)
{
    CPlaylistsExDB& playlists = *GetHVDB()->GetPLDB();
    const int nID = playlists.CreatePlaylistByPath(u"Road Trip", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    ASSERT_GE(nID, 0);
    // Added before the first Refresh, which reads the playlist's files into the entry.
    playlists.AddFilesToPlaylist(nID, MediaFiles({u"Audio", u"Audio"}), false);
    CPlaylistTransferEntry entry(nID);
    entry.Refresh(playlists, GetHVDB());
    ASSERT_NE(nullptr, entry.GetFiles());
    EXPECT_EQ(2, entry.GetFiles()->GetCount());
    const CMediaInfoArray* pKept = entry.GetFiles();
    entry.Refresh(playlists, GetHVDB());
    // The same pointer and not just equal contents: a second Refresh does not build the files
    // again, so pointers to them stay good.
    EXPECT_EQ(pKept, entry.GetFiles()) << "the same playlist keeps its files";
    // The playlist still exists, so checking the entry keeps its files.
    entry.Validate(playlists);
    EXPECT_NE(nullptr, entry.GetFiles());
    playlists.DeletePlaylist(nID);
    // The files go when the entry is checked against the database after the deletion. From here on
    // pKept must not be used.
    entry.Validate(playlists);
    EXPECT_EQ(nullptr, entry.GetFiles());
}

} // namespace
} // namespace job_test
