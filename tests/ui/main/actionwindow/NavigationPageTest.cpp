// The navigation page: the home list follows the product options and the files, Back on the
// first list does nothing, the device entries open a device or list several, an empty
// library's playlist list has one inert entry, a new file list refreshes only the home list,
// and the drop rules of its list.

#include <gtest/gtest.h>

#include "ActionWindowTestSupport.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Monitors.h"
#include "system/commands/HVCommand.h"
#include "ui/main/actionwindow/NavigationListCtrl.h"
#include "ui/main/commands/CommandHandles.h"
#include "ui/main/transfer/TransferData.h"

namespace action_test {
namespace {

class NavigationPageTest : public CActionWindowTest {
protected:
    CActionWindowPageNav& Page()
    {
        if (!m_spActions)
            MakeActions();
        auto* pPage = dynamic_cast<CActionWindowPageNav*>(m_spActions->FindPane(u"Navigation")->GetPageWindow());
        EXPECT_NE(nullptr, pPage);
        m_aMessages.clear();
        pPage->showMessage = [this](const CWString& strText, const CWString&) {
            m_aMessages.push_back(strText.ToUtf8());
        };
        return *pPage;
    }
    static std::string Kinds(const CActionWindowPageNav& page)
    {
        std::string str;
        for (const CTwoStringRecord& entry : page.GetEntries())
            str += (str.empty() ? "" : ",") + std::to_string(entry.kind);
        return str;
    }
    // A drop of one file on the entry at the index (screen point at its row).
    int DropOnEntry(CActionWindowPageNav& page, int nIndex, bool bFromList = false)
    {
        CNavigationListCtrl& list = *page.GetList();
        POINT pt{5, 0};
        while (pt.y < 600 && list.IndexAt(VXPoint(pt.x, pt.y)) != nIndex)
            ++pt.y;
        ::ClientToScreen(list.GetHwnd(), &pt);
        CMediaInfoArray files(GetHVDB());
        files.Append(1);
        CTransferData drop;
        drop.SetFiles(files, 0, nullptr);
        drop.m_ptDrop = pt;
        drop.m_hSourceWnd = bFromList ? list.GetHwnd() : nullptr;
        return list.DropOnEntry(drop);
    }
    // Appends the kinds to the entries shown; the index of the first.
    int ShowKinds(CActionWindowPageNav& page, std::initializer_list<int> anKinds)
    {
        const int nFirst = static_cast<int>(page.GetEntries().size());
        for (int nKind : anKinds)
            page.AddEntry(CTwoStringRecord{nKind, CWString(), 0, CWString()}, false);
        page.ShowList(u"Test", CTwoStringRecord{kNavPrint, CWString(), 0, CWString()});
        return nFirst;
    }
    std::vector<std::string> m_aMessages;
};

TEST_F(NavigationPageTest, TheHomeListFollowsTheOptionsAndTheFilesAndListsAnEntryOnce)
{
    // Option 51 is the "Add View" menu's, not the flavour's camera switch.
    UseOptions(u"<Option id=\"19\" value=\"1\"/><Option id=\"35\" value=\"1\"/><Option id=\"34\" value=\"1\"/>"
               u"<Option id=\"51\" value=\"1\"/>");
    CActionWindowPageNav& page = Page();
    EXPECT_EQ("4,8,10,1,2,17", Kinds(page));
    EXPECT_EQ(6u, static_cast<size_t>(page.GetList()->GetItemCount()));
    page.AddEntry(CTwoStringRecord{kNavTag, CWString(), 0, CWString()}, true);
    EXPECT_EQ("4,8,10,1,2,17", Kinds(page));
    // An image among the files adds "Print Images" at the next file list.
    CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    pFile->SetString(u"Filename", u"/pictures/a.jpg", false);
    pFile->SetString(u"Media Type", u"Image", false);
    CMediaInfoArray files(GetHVDB());
    files.Append(pFile->GetKey());
    m_spActions->SetFileList(&files, false);
    EXPECT_EQ("4,8,10,1,2,17,24", Kinds(page));
}

TEST_F(NavigationPageTest, BackOnTheFirstListDoesNothingAndANewFileListRefreshesOnlyTheHome)
{
    CActionWindowPageNav& page = Page();
    const std::string strHome = Kinds(page);
    EXPECT_EQ(0, page.CanGoBack());
    page.GoBack();
    EXPECT_EQ(strHome, Kinds(page));
    page.Navigate(CTwoStringRecord{kNavStatistics, CWString(), 0, CWString()}, nullptr, nullptr);
    EXPECT_EQ("18,19,20,21", Kinds(page));
    EXPECT_EQ(1, page.CanGoBack());
    page.Update(kActionPageUpdateFiles);
    EXPECT_EQ("18,19,20,21", Kinds(page));
    page.GoBack();
    EXPECT_EQ(strHome, Kinds(page));
}

TEST_F(NavigationPageTest, OneDeviceOpensItsPageAndTwoAreListed)
{
    CActionWindowPageNav& page = Page();
    m_devices.m_aDevices = {SNavigationDevice{u"uid-1", u"Player One", true}};
    CActionWindowPane* pOpened = nullptr;
    page.Navigate(CTwoStringRecord{kNavDevices, CWString(), 0, CWString()}, &pOpened, nullptr);
    ASSERT_NE(nullptr, pOpened);
    EXPECT_EQ("Handheld\\uid-1", pOpened->GetName().ToUtf8());
    EXPECT_TRUE(page.WasDeviceOpened());
    m_devices.m_aDevices.push_back(SNavigationDevice{u"uid-2", u"Player Two", true});
    CActionWindowPageNav& again = Page();
    again.Navigate(CTwoStringRecord{kNavDevices, CWString(), 0, CWString()}, nullptr, nullptr);
    EXPECT_EQ("5,5", Kinds(again));
    EXPECT_EQ("Player Two", again.GetEntryDisplay(again.GetEntries()[1]).text.ToUtf8());
}

TEST_F(NavigationPageTest, ALibraryWithoutPlaylistsShowsOneInertEntry)
{
    CActionWindowPageNav& page = Page();
    page.Navigate(CTwoStringRecord{kNavEditPlaylist, CWString(), 0, CWString()}, nullptr, nullptr);
    ASSERT_EQ("-2", Kinds(page));
    EXPECT_EQ("No Playlists", page.GetEntryDisplay(page.GetEntries()[0]).text.ToUtf8());
    CWString strTitle;
    page.GetTitle(strTitle);
    EXPECT_EQ("Edit Playlist", strTitle.ToUtf8());
    EXPECT_EQ(0, page.Navigate(page.GetEntries()[0], nullptr, nullptr));
    EXPECT_EQ("-2", Kinds(page));
}

TEST_F(NavigationPageTest, DropRulesOfTheList)
{
    CActionWindowPageNav& page = Page();
    const int n = ShowKinds(page,
                            {kNavTag, kNavStatistics, kNavHome, kNavBack, kNavDevices, kNavDevice, kNavPlaylists});
    m_devices.m_aDevices = {SNavigationDevice{u"uid-1", u"One", true}, SNavigationDevice{u"uid-2", u"Two", true}};
    // Tag, Statistics, Home and Back refuse without a word; so does a drag from the list.
    for (int nIndex = n; nIndex < n + 4; ++nIndex)
        EXPECT_EQ(0, DropOnEntry(page, nIndex)) << nIndex;
    EXPECT_EQ(0, DropOnEntry(page, n + 6, true));
    EXPECT_TRUE(m_aMessages.empty());
    // The device group with two devices takes the drop but asks for a destination first.
    EXPECT_EQ(1, DropOnEntry(page, n + 4));
    EXPECT_EQ(1u, m_aMessages.size());
    // A single device entry refuses while two are connected.
    EXPECT_EQ(0, DropOnEntry(page, n + 5));
    // With one device the group hands the files to it.
    m_devices.m_aDevices.resize(1);
    CActionWindowPageNav& again = Page();
    const int m = ShowKinds(again, {kNavDevices, kNavPlaylists});
    EXPECT_EQ(1, DropOnEntry(again, m));
    EXPECT_EQ(std::vector<std::string>{"uid-1"}, m_devices.m_astrDrops);
    // The playlists group takes the drop as "Build Playlist" (no message).
    EXPECT_EQ(1, DropOnEntry(again, m + 1));
    EXPECT_TRUE(m_aMessages.empty());
}

// The frame a posted command reaches: a new playlist's files are taken by their handle.
LRESULT NewPlaylistFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage != WM_HVCOMMAND_RECORD)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    const std::unique_ptr<HVCommand> spCommand(reinterpret_cast<HVCommand*>(wParam));
    if (spCommand->code == HVC_NEW_PLAYLIST) {
        const std::unique_ptr<CMediaInfoArray> spFiles = TakeNewPlaylistFiles(spCommand->param);
        auto* pnCounts = reinterpret_cast<std::vector<int>*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        pnCounts->push_back(spFiles ? spFiles->GetCount() : -1);
    }
    return 1;
}

TEST_F(NavigationPageTest, BuildPlaylistHandsTheDroppedFilesOverByHandle)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = NewPlaylistFrameProc;
    wc.lpszClassName = u"Halvora New Playlist Test Frame";
    RegisterClassW(&wc);
    const HWND hFrame = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                        nullptr);
    std::vector<int> anCounts;
    SetWindowLongPtrW(hFrame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&anCounts));
    SetCommandFrameWindow(hFrame);
    CActionWindowPageNav& page = Page();
    const int n = ShowKinds(page, {kNavPlaylists});
    EXPECT_EQ(1, DropOnEntry(page, n));
    Pump();
    SetCommandFrameWindow(nullptr);
    DestroyWindow(hFrame);
    UnregisterClassW(wc.lpszClassName, nullptr);
    EXPECT_EQ(std::vector<int>{1}, anCounts) << "the new playlist gets the dropped file";
}

TEST_F(NavigationPageTest, ADeviceCommandHandsTheNavigationPageASavedHistory)
{
    CActionWindowPageNav& page = Page();
    ::SendMessageW(m_spActions->GetHwnd(), WM_HVCOMMAND, 20016, 0);
    // The device entry is gone from the history and its list shows: Print's two entries.
    EXPECT_EQ("24,25", Kinds(page));
    // A stray number is not a history.
    EXPECT_EQ(1, page.SetParameter(u"History 12345"));
    EXPECT_EQ(1, page.SetParameter(u"140737488355328"));
    EXPECT_EQ("24,25", Kinds(page));
}

} // namespace
} // namespace action_test
