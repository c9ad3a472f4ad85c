// The navigation tree in front of a main UI window: selecting an item shows its view in the
// active tab (a redirecting item shows its target once, then the tree moves to the target's
// item), items other than playlists keep a single selection, a new playlist opens for renaming
// while a new smartlist does not, a drive's new folders count up and join its layout, and
// library notifications re-populate the tree keeping what was expanded. Files a file manager
// drops on a playlist go into that playlist, whichever item was current; on Playing Now they are
// queued, on a library place imported with its values once they are confirmed (a cancel reads
// nothing), on a folder copied or moved there as they are, a name taken in the folder giving the
// newcomer a free one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/frame/FrameServices.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/shell/DragDrop.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/Clipboard.h"
#include "platform/window/DesktopDrop.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Monitors.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/ZoneServices.h"
#include "support/TagFixtures.h"
#include "support/WavFixture.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/SmallIcons.h"
#include "TreeTestSupport.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/explorer/DiscAnalyzers.h"
#include "ui/main/explorer/DiscViewInfo.h"
#include "ui/main/explorer/ExplorerViewInfo.h"
#include "ui/main/jobpages/DiscAnalyzer.h"
#include "ui/main/transfer/DragSource.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/PlayingNowViewInfo.h"
#include "ui/main/views/PlaylistViewInfo.h"
#include "ui/main/views/ViewTab.h"

namespace tree_test {
namespace {

// A place that refuses drops with a reason, noting whether a change group was open.
class CRefusingPlace : public CHVViewInfo {
public:
    CRefusingPlace() : CHVViewInfo(eViewKindSearch) {}
    // A query is answered 1 and leaves no trace, so the flag tells only of a real drop. The
    // refusal is a 0 together with a reason in the payload, which the tree then shows.
    int Drop(CTransferData& data) override
    {
        if (data.m_bQuery)
            return 1;
        m_bGroupOpen = GetHVDB()->GetFileMap()->IsChangeGroupOpen();
        data.m_strMessage = u"The field is read-only.";
        return 0;
    }
    // Static because the tree takes ownership of the place; the test reads the flag through the
    // class after the drop.
    inline static bool m_bGroupOpen = false;
};

// The main frame's stand-in: a command posted to it (a drop's refresh of the tree) is taken and
// let go, as the frame takes every posted command.
class CCommandFrame final : public kit_test::CRecordingWnd {
public:
    // With lParam 1 the message carries a heap-made command in wParam, and whoever takes the
    // message must free it. Code and parameter are copied out before the command goes at the end
    // of the block; other messages take the base class's way.
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_HVCOMMAND_RECORD && lParam == 1) {
            const std::unique_ptr<HVCommand> spCommand(reinterpret_cast<HVCommand*>(wParam));
            s_aPosted.emplace_back(spCommand->code, spCommand->param);
            return 1;
        }
        return kit_test::CRecordingWnd::WindowProc(nMessage, wParam, lParam);
    }
    // The codes and parameters of the commands posted to it.
    inline static std::vector<std::pair<int, intptr_t>> s_aPosted;
};

class NavigationTreeWndTest : public CTreeTest {
protected:
    // The window maker is installed and the frame exists before the main UI window is asked for,
    // because that window is created through the services with the frame as its parent. The last
    // Pump lets messages posted during creation run before a test starts.
    void SetUp() override
    {
        CTreeTest::SetUp();
        InstallViewTabs();
        SetMainUIDefaultView({});
        InstallMainUIWindowMaker();
        ASSERT_TRUE(CreateTop(&m_frame, VXRect(300, 0, 1100, 600)));
        SetCommandFrameWindow(m_frame.GetHwnd());
        m_hMainUI = GetMainFrameServices().CreateMainUIWindow(m_frame.GetHwnd());
        ASSERT_NE(nullptr, m_hMainUI);
        Pump();
    }
    // Runs even when SetUp stopped at a failed ASSERT. The tree goes first, then the main UI
    // window, then the process-wide hooks, so that nothing still alive calls into a hook already
    // cleared and the next test starts without them.
    void TearDown() override
    {
        m_spTree.reset();
        // The handle may be null after a failed SetUp, or its window may already be gone.
        if (m_hMainUI && IsWindow(m_hMainUI))
            DestroyWindow(m_hMainUI);
        Pump();
        SetCommandFrameWindow(nullptr);
        SetMainFrameServices(nullptr);
        SetViewTabEntryProvider({});
        CHVToolsCore::SetToolCreator(EHVTool::DragDropHelper, {});
        CHVToolsCore::SetToolCreator(EHVTool::Clipboard, {});
        // Responders in the tests capture locals by reference. A test that ends early at an ASSERT
        // leaves its responder installed, so it is dropped here as well.
        SetMessageBoxResponder({});
        CTreeTest::TearDown();
        ResetPlayerZoneServices();
        DetachUiThread();
    }
    // Needs an active tab, since the pointer is dereferenced unchecked.
    CHVViewTabView& ActiveView() { return CHVViewTabView::Of(*GetActiveViewTab()); }
    CWString ShownName() const
    {
        // With no view shown the name is "(none)", so a comparison fails with a readable text
        // where a null would crash.
        const CHVViewInfo* pInfo = GetCurrentViewInfo();
        return pInfo ? pInfo->GetDisplayName() : CWString(u"(none)");
    }
    void Select(VXViewItem* pItem, int bKeepOthers = 0)
    {
        // Leaves only this helper when the item is null; the test itself carries on with its next
        // line.
        ASSERT_NE(nullptr, pItem);
        m_spTree->SelectItem(pItem, bKeepOthers, 1, 1);
        // Lets the messages the selection posts run, so the caller can check the shown view at
        // once.
        Pump();
    }

    // The drop machinery's tools, and two audio files in a folder for a file manager to drop.
    void InstallDesktopDrops()
    {
        // Tools come before the transfer hooks. The two file names written below are the ones
        // PasteFilesOn and the tests' expected lists count on.
        ASSERT_TRUE(g_pCore->CreateTools());
        InstallTransferTools();
        std::filesystem::create_directories(MediaFolder());
        WriteTestWav(MediaFolder() / "one.wav");
        WriteTestWav(MediaFolder() / "two.wav");
    }
    std::filesystem::path MediaFolder() const { return HomePath() / "media"; }
    // A file manager's drop of the folder's files at the point of the tree: no drag over it comes
    // first.
    void DropFilesAt(POINT pt)
    {
        std::vector<std::string> astrPaths;
        // Whatever lies in the folder is dropped, so a test adds a file that is no music simply by
        // writing it there.
        for (const auto& entry : std::filesystem::directory_iterator(MediaFolder()))
            astrPaths.push_back(entry.path().string());
        // Directory iteration has no fixed order; sorting puts one.wav before two.wav in each
        // drop, which the joined name lists depend on.
        std::sort(astrPaths.begin(), astrPaths.end());
        DropPathsAt(pt, astrPaths);
    }
    // Drops exactly the paths given, at a point in the tree's client coordinates. The point is a
    // copy, so converting it to screen coordinates does not touch the caller's.
    void DropPathsAt(POINT pt, const std::vector<std::string>& astrPaths)
    {
        ::ClientToScreen(m_spTree->GetHwnd(), &pt);
        // The drop is aimed at a screen position, so the tree must be the window found there;
        // otherwise another window would receive it and the test would judge the wrong thing.
        ASSERT_EQ(m_spTree->GetHwnd(), ::WindowFromPoint(pt)) << "the point is not on the screen";
        SDesktopDrop drop;
        drop.ptScreen = pt;
        for (const std::string& strPath : astrPaths)
            drop.aFiles.push_back(CWString::FromUtf8(strPath));
        DropFromDesktop(drop);
        Pump();
    }
    // A file manager's copy of the folder's one.wav and two.wav, pasted on the item.
    void PasteFilesOn(VXViewItem* pItem, const std::filesystem::path& folder)
    {
        // The paths travel as plain Unicode text, one per line with a newline after each, and not
        // as a file-drop block.
        CWString strList;
        for (const char* pszName : {"one.wav", "two.wav"})
            strList += CWString::FromUtf8((folder / pszName).string()) + u"\n";
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // The 1 added is for the closing null: 10 characters need (10 + 1) * 2 = 22 bytes. The
        // copy below takes the null along.
        const size_t nBytes = (static_cast<size_t>(strList.GetLength()) + 1) * sizeof(char16_t);
        HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, nBytes);
        std::memcpy(GlobalLock(hText), strList.GetString(), nBytes);
        GlobalUnlock(hText);
        // From here the memory belongs to the clipboard and must not be freed. Closing the
        // clipboard next lets the paste open it.
        SetClipboardData(CF_UNICODETEXT, hText);
        CloseClipboard();
        // The paste command names no item, so the target has to be the selected one before the
        // command is sent.
        Select(pItem);
        m_spTree->HandleTreeCommand(kTreeCmdPaste, 0);
        Pump();
    }
    POINT MiddleOf(VXViewItem* pItem) const
    {
        // Ten pixels in from the left and halfway down: a row from 34 to 51 gives y = 42. The
        // rectangle is only right after a layout, so tests call RecalcLayout before they aim at an
        // item.
        const VXItemRect rc = m_spTree->GetItemRect(pItem, 1, 1, 0);
        return POINT{static_cast<LONG>(rc.left + 10), static_cast<LONG>((rc.top + rc.bottom) / 2)};
    }
    static std::string ReadBytes(const std::filesystem::path& path)
    {
        // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty
        // string, which then fails the comparison.
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // The file names of the list, joined with "|".
    static std::string NamesOf(const CMediaInfoArray& files)
    {
        // An empty list gives "", and the names keep the list's order, so comparing the string
        // checks the order too.
        std::string str;
        for (int i = 0; i < files.GetCount(); ++i)
            str += (str.empty() ? "" : "|") +
                   std::filesystem::path(files.GetFileAt(i)->GetString(u"Filename").ToUtf8()).filename().string();
        return str;
    }

    CCommandFrame m_frame;
    // Null until SetUp has made the window, which is how TearDown knows whether there is one to
    // destroy.
    HWND m_hMainUI = nullptr;
};

TEST_F(NavigationTreeWndTest, SelectingAnItemShowsItsViewInTheActiveTab)
{
    AddScheme(u"Artists");
    MakeTree();
    // Building the tree may already have shown a view, so the history is counted from here and not
    // from zero.
    const int nBefore = ActiveView().GetHistoryCount();
    Select(Top(u"Artists"));
    EXPECT_EQ(u"Artists", ShownName());
    EXPECT_EQ(nBefore + 1, ActiveView().GetHistoryCount());
    EXPECT_EQ(0, GetMainUIWnd()->GetRedrawLock()) << "the selection gave the layout counter back";
}

TEST_F(NavigationTreeWndTest, AClickOnAnItemShowsItsView)
{
    AddScheme(u"Artists");
    MakeTree();
    // The item rectangles must be current before one is turned into a click position.
    m_spTree->RecalcLayout(1);
    const VXItemRect rc = m_spTree->GetItemRect(Top(u"Artists"), 1, 1, 0);
    POINT pt{static_cast<LONG>(rc.left + 30), static_cast<LONG>((rc.top + rc.bottom) / 2)};
    // The injector clicks at screen coordinates, while the item rectangle is relative to the tree.
    ClientToScreen(m_spTree->GetHwnd(), &pt);
    CInputInjector::Click(pt.x, pt.y, EMouseButton::Left);
    Pump();
    EXPECT_EQ(u"Artists", ShownName());
}

TEST_F(NavigationTreeWndTest, ARedirectingItemShowsItsTargetOnceAndTheTreeMovesToTheTarget)
{
    const int nGroup = AddScheme(u"Group");
    CBrowserDB& schemes = *GetHVDB()->GetBSDB();
    // With this property at 0 the group cannot be shown itself, so selecting it leads to its child
    // scheme.
    schemes.GetScheme(nGroup)->GetProperties().SetInt(u"Allow Tree Select", 0);
    auto spChild = MakeRef<CBrowserScheme>(GetHVDB());
    spChild->SetName(u"Child");
    schemes.AddScheme(nGroup, spChild);
    MakeTree();
    // Both counts below are measured against this one. Showing Group and then Child would add two
    // entries, and so would showing Child again when the tree moves its selection.
    const int nBefore = ActiveView().GetHistoryCount();
    Select(Top(u"Group"));
    EXPECT_EQ(u"Child", ShownName());
    EXPECT_EQ(nBefore + 1, ActiveView().GetHistoryCount()) << "one view shown";
    // Read after the pump in Select, when the tree has already moved from Group to Child.
    VXViewItem* pSelected = m_spTree->GetFirstSelectedItem(1);
    ASSERT_NE(nullptr, pSelected);
    EXPECT_EQ(u"Child", pSelected->m_strText);
    EXPECT_EQ(nBefore + 1, ActiveView().GetHistoryCount()) << "re-selecting showed nothing again";
}

TEST_F(NavigationTreeWndTest, OnlyPlaylistsShareTheSelection)
{
    AddPlaylist(u"One");
    AddPlaylist(u"Two");
    AddScheme(u"Artists");
    MakeTree();
    VXViewItem* pPlaylists = Top(u"Playlists");
    // The playlists are looked up among the children of this item, so it is opened before the
    // search.
    m_spTree->ExpandItem(pPlaylists, 1, 0);
    Select(m_spTree->FindChildByText(pPlaylists, u"One"));
    // Asks to keep the others selected; between two playlists that is granted, and both stay
    // selected.
    Select(m_spTree->FindChildByText(pPlaylists, u"Two"), 1);
    EXPECT_EQ(2, m_spTree->GetSelectedCount(0));
    Select(Top(u"Artists"));
    // The same request with a place that is no playlist: Artists keeps the selection and Playing
    // Now does not join it, so the count is 1 and not 2.
    Select(Top(u"Playing Now"), 1);
    EXPECT_EQ(1, m_spTree->GetSelectedCount(0));
    EXPECT_TRUE(Top(u"Artists")->IsSelected());
}

TEST_F(NavigationTreeWndTest, ANewPlaylistOpensForRenamingAndANewSmartlistDoesNot)
{
    MakeTree();
    const int nPlaylist = AddPlaylist(u"Fresh");
    // The playlist is already in the database; the notice with its ID is what makes the tree show
    // it and open the editor.
    m_spTree->HandleTreeCommand(kTreeNoticePlaylistAdded, nPlaylist);
    Pump();
    ASSERT_NE(nullptr, m_spTree->GetEditor());
    EXPECT_EQ(u"Fresh", m_spTree->GetFocusedItem()->m_strText);
    EXPECT_TRUE(Top(u"Playlists")->IsExpanded()) << "the way to it was opened";
    // Moves away from the new playlist, which ends its renaming. An editor found later could then
    // only come from the smartlist.
    m_spTree->SelectItem(Top(u"Playing Now"), 0, 1, 1);
    Pump();

    const int nSmart = AddPlaylist(u"Clever", 2);
    m_spTree->HandleTreeCommand(kTreeNoticePlaylistAdded, nSmart);
    Pump();
    EXPECT_EQ(nullptr, m_spTree->GetEditor());
    EXPECT_NE(nullptr, m_spTree->FindChildByText(Top(u"Playlists"), u"Clever")) << "it appears all the same";
}

TEST_F(NavigationTreeWndTest, AFailedDropRunsInAChangeGroupAndShowsItsReason)
{
    MakeTree();
    std::vector<std::u16string> astrShown;
    // Caption and text are joined with ": ", so one comparison checks both, and the number of
    // entries tells how many boxes appeared.
    SetMessageBoxResponder([&astrShown](const SMessageBoxRequest& request) {
        astrShown.push_back(request.m_strCaption + u": " + request.m_strText);
        return SMessageBoxAnswer{};
    });
    // The tree owns the place from here on, so its result is read later through the static flag.
    VXViewItem* pItem = m_spTree->AddViewInfoItem(nullptr, std::make_unique<CRefusingPlace>(), false);
    // ExecuteTransfer is given no item; it acts on the caret item, so the refusing place is made
    // current first.
    m_spTree->SetCaretItem(pItem, 0, 1);
    CTransferData data;
    data.m_bQuery = 1;
    EXPECT_EQ(1, m_spTree->ExecuteTransfer(data)) << "a query only asks the place";
    EXPECT_TRUE(astrShown.empty());
    data.m_bQuery = 0;
    // The real drop fails. The place saw an open change group while it ran, and the group must be
    // closed again afterwards even though the drop was refused.
    EXPECT_EQ(0, m_spTree->ExecuteTransfer(data));
    SetMessageBoxResponder({});
    EXPECT_TRUE(CRefusingPlace::m_bGroupOpen);
    EXPECT_FALSE(GetHVDB()->GetFileMap()->IsChangeGroupOpen()) << "the group was confirmed all the same";
    ASSERT_EQ(1u, astrShown.size());
    EXPECT_EQ(u"Information: The field is read-only.", astrShown[0]);
}

TEST_F(NavigationTreeWndTest, ResettingTheViewSchemesAsksFirstAndBringsBackTheMediaSchemes)
{
    AddScheme(u"Albums");
    MakeTree();
    // Captured by reference, so the same responder says No first and Yes later without being
    // installed again.
    int nAnswer = IDNO;
    SetMessageBoxResponder([&nAnswer](const SMessageBoxRequest&) {
        SMessageBoxAnswer answer;
        answer.m_nResult = nAnswer;
        return answer;
    });
    m_spTree->HandleTreeCommand(kTreeCmdResetSchemes, 0);
    EXPECT_NE(nullptr, Top(u"Albums")) << "No leaves everything as it was";
    nAnswer = IDYES;
    m_spTree->HandleTreeCommand(kTreeCmdResetSchemes, 0);
    SetMessageBoxResponder({});
    EXPECT_EQ(nullptr, Top(u"Albums"));
    // A position of 0 means the top level begins with the three media schemes; other items may
    // follow them.
    EXPECT_EQ(0u, Texts().find("Audio|Images|Video|")) << Texts();
}

TEST_F(NavigationTreeWndTest, ANewFolderUnderADriveCountsUpAndJoinsTheDrivesLayout)
{
    std::vector<std::string> astrAdded;
    SHVTreeDiscLayout layout;
    layout.fnAddFolder = [&astrAdded](const CHVViewInfo& parent, const CWString& strName) {
        // Records the drive, a bar, then the path with the new name. The drive's own path is
        // empty, so its first folder reads "/media/cd|New Folder".
        astrAdded.push_back((parent.GetDrive() + u"|" + parent.GetPath() + strName).ToUtf8());
        return true;
    };
    SetTreeDiscLayout(std::move(layout));
    MakeTree();
    VXViewItem* pDrives = Top(u"Drives & Devices");
    // Made through the kind registry and given a drive by hand, so no real or simulated disc is
    // needed here.
    std::unique_ptr<CHVViewInfo> spDrive = MakeViewInfoOfKind(eViewKindDisc);
    spDrive->SetString(u"Drive", u"/media/cd");
    VXViewItem* pDrive = m_spTree->AddViewInfoItem(pDrives, std::move(spDrive), false);
    m_spTree->SetCaretItem(pDrive, 0, 1);
    ASSERT_EQ(1, m_spTree->HandleTreeCommand(kTreeCmdNewDiscFolder, 0));
    // Puts the caret back on the drive, so the second folder is asked for there, whatever item the
    // first command left current.
    m_spTree->SetCaretItem(pDrive, 0, 1);
    ASSERT_EQ(1, m_spTree->HandleTreeCommand(kTreeCmdNewDiscFolder, 0));
    EXPECT_EQ("New Folder|New Folder (2)", Texts(pDrive));
    // A folder's path is kept relative to its drive and ends in a slash.
    EXPECT_EQ(u"New Folder (2)/", m_spTree->ViewInfoOfItem(pDrive->GetChild(1))->GetPath());
    EXPECT_EQ((std::vector<std::string>{"/media/cd|New Folder", "/media/cd|New Folder (2)"}), astrAdded);
    // The hook writes into a local vector, so it is cleared before that vector goes out of scope.
    SetTreeDiscLayout({});
}

// An analyser that calls every disc one of a kind not known yet (a disc it could not read).
class CUnknownDiscAnalyzer final : public CVolumeDiscAnalyzer {
public:
    int GetDiscType(const CWString&) override { return kDiscContentUnknown; }
};

// A drive's data disc opens into its folders under "Data", nested as on the disc (hidden and
// linked folders left out, names differing in case kept apart), each listing its own files; a
// disc whose kind is not known shows them straight under the drive. A second fill adds nothing,
// and a collapsed drive reads its disc again.
TEST_F(NavigationTreeWndTest, ADrivesDiscOpensIntoItsFoldersOnceNestedAsOnTheDisc)
{
    // "Music" and "music" are two folders only on a file system that tells case apart.
    // "Extras/Live/2001" gives three levels to nest.
    const std::filesystem::path disc = HomePath() / "cdrom";
    for (const char* pszFolder : {"Extras/Live/2001", "Booklet", "Music", "music", ".hidden"})
        std::filesystem::create_directories(disc / pszFolder);
    // The link points back at the disc's own root, so following it would nest the same folders
    // without end.
    std::filesystem::create_directory_symlink(disc, disc / "Loop");
    std::ofstream(disc / "Extras" / "two.mp3", std::ios::binary)
        << Id3v23Tag(Id3v2TextFrame("TIT2", "Extra Song")) + MpegFrames(4);
    // Declared before the scope that installs it, so the provider is taken out of use before it is
    // destroyed.
    CSimulatedVolumeProvider volumes;
    CScopedVolumeProvider scope(&volumes);
    volumes.SetOpticalDisc(u"/dev/sr0", CWString::FromUtf8(disc.string()), 0x1234, u"DISC");
    InstallExplorer();
    MakeTree();
    VXViewItem* pDrive = m_spTree->AddViewInfoItem(nullptr, std::make_unique<CHVDiscViewInfo>(u"/dev/sr0", CWString()),
                                                   true);
    ASSERT_NE(nullptr, pDrive);
    // Opening the drive is what reads the disc and fills in the folders.
    m_spTree->ExpandItem(pDrive, 1, 0);
    ASSERT_EQ("Data", Texts(pDrive));
    VXViewItem* pData = pDrive->GetChild(0);
    EXPECT_EQ("Booklet|Extras|Music|music", Texts(pData));
    VXViewItem* pExtras = m_spTree->FindChildByText(pData, u"Extras");
    ASSERT_NE(nullptr, pExtras);
    EXPECT_EQ("Live", Texts(pExtras));
    VXViewItem* pLive = pExtras->GetChild(0);
    EXPECT_EQ("2001", Texts(pLive));
    // Live holds 2001 and can be opened; 2001 holds no folder and so gets no expand mark.
    EXPECT_TRUE(pLive->HasFlag(kItemExpandable));
    EXPECT_FALSE(pLive->GetChild(0)->HasFlag(kItemExpandable));
    // The path starts at the disc's root and names neither the mount folder nor the device; the
    // device is held apart as the drive.
    EXPECT_EQ(u"Extras/Live/2001/", m_spTree->ViewInfoOfItem(pLive->GetChild(0))->GetPath());
    EXPECT_EQ(u"/dev/sr0", m_spTree->ViewInfoOfItem(pLive->GetChild(0))->GetDrive());
    CMediaInfoArray files(GetHVDB());
    ASSERT_EQ(1, m_spTree->ViewInfoOfItem(pExtras)->GetFiles(files, nullptr, -1));
    ASSERT_EQ(1, files.GetCount()) << "the folder lists its own file";
    EXPECT_EQ(disc / "Extras" / "two.mp3", std::filesystem::path(files.GetFileAt(0)->GetString(u"Filename").ToUtf8()));

    // Asks for the children directly while they are already there, as a second fill would.
    m_spTree->GetHandler()->FillChildren(pDrive);
    EXPECT_EQ("Data", Texts(pDrive)) << "a drive that has its folders gets no second set";
    // Collapsing removes the children, so pData, pExtras and pLive point to removed items from
    // here on and are not used again.
    m_spTree->ExpandItem(pDrive, 0, 0);
    EXPECT_EQ(0, pDrive->GetChildCount());
    // Added while the drive is closed, so it can show up only if the disc is read again on the
    // next opening.
    std::filesystem::create_directories(disc / "Covers");
    m_spTree->ExpandItem(pDrive, 1, 0);
    ASSERT_EQ("Data", Texts(pDrive));
    EXPECT_EQ("Booklet|Covers|Extras|Music|music", Texts(pDrive->GetChild(0)));

    CUnknownDiscAnalyzer unknown;
    // The analyser is a local object, so the previous one is kept and put back before the test
    // ends.
    IDiscAnalyzer* pPrevious = SetDiscAnalyzer(&unknown);
    // Closed and opened again so that the drive is filled with the new analyser in place. The
    // folders then stand directly under the drive, without "Data".
    m_spTree->ExpandItem(pDrive, 0, 0);
    m_spTree->ExpandItem(pDrive, 1, 0);
    (void)SetDiscAnalyzer(pPrevious);
    SetTreeDiscLayout({});
    EXPECT_EQ("Booklet|Covers|Extras|Music|music", Texts(pDrive));
    EXPECT_EQ("Live", Texts(m_spTree->FindChildByText(pDrive, u"Extras")));
}

// The import control's stand-in: the paths it was handed.
class CRecordingImport final : public CSynchronizeDatabase {
public:
    // No job ever counts as running, so nothing holds an import back on that account.
    bool IsJobRunning(int) const override { return false; }
    // Joins the paths with ";" and adds " (background)" only when the import runs in the
    // background and is not waited for, so a single string shows both flags along with the paths.
    int ImportPath(const CWStringArray& astrPaths, bool bBackground, bool, bool bWait) override
    {
        s_astrImported.push_back(astrPaths.Join(u";") + (bBackground && !bWait ? u" (background)" : u""));
        return 1;
    }
    int ImportFolder(bool) override { return 0; }
    int ImportAutoImport(bool) override { return 0; }
    int StartBackgroundProcessing() override { return 1; }
    int SetIgnoreFolderChanges(bool) override { return 1; }
    // Static because the tool is made inside a creator function; the test reads the record through
    // the class and has to clear it itself.
    inline static std::vector<CWString> s_astrImported;
};

TEST_F(NavigationTreeWndTest, AFolderGetsNewFoldersOnDiskCountingUpAndIsImportedFromItsMenu)
{
    ASSERT_TRUE(g_pCore->CreateTools());
    InstallExplorer();
    // Set before the tree is made and before a command asks for the tool, so the import reaches
    // the recorder and no library is scanned.
    CHVToolsCore::SetToolCreator(EHVTool::SynchronizeDatabase,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CRecordingImport; });
    const std::filesystem::path folder = HomePath() / "Pictures";
    std::filesystem::create_directories(folder / "Trips");
    // Takes the plain name in advance, so the command has to find the next one. On disk the
    // counting starts at "(1)", while the drive layout's second folder is "(2)".
    std::filesystem::create_directories(folder / "New Folder");
    MakeTree();
    // Ends in a slash, and the recorded import path is expected to carry it too.
    const CWString strFolder = CWString::FromUtf8(folder.string() + "/");
    VXViewItem* pFolder = m_spTree->AddViewInfoItem(nullptr, std::make_unique<CHVExplorerViewInfo>(strFolder), true);
    // A place made without a path stands for the computer as a whole.
    VXViewItem* pComputer = m_spTree->AddViewInfoItem(nullptr, std::make_unique<CHVExplorerViewInfo>(), true);
    m_spTree->RecalcLayout(1);
    Pump();

    m_spTree->SetCaretItem(pComputer, 0, 1);
    // A negated command only asks for its state and does not run it: 2 comes back for the computer
    // and 1 for a real folder.
    EXPECT_EQ(2, m_spTree->HandleTreeCommand(-kTreeCmdNewExplorerFolder, 0)) << "the computer itself has no folder";
    EXPECT_EQ(2, m_spTree->HandleTreeCommand(-kTreeCmdImportFolder, 0));
    m_spTree->SetCaretItem(pFolder, 0, 1);
    EXPECT_EQ(1, m_spTree->HandleTreeCommand(-kTreeCmdNewExplorerFolder, 0));
    EXPECT_EQ(1, m_spTree->HandleTreeCommand(-kTreeCmdImportFolder, 0));

    // The positive number runs the command on the caret item, which is the folder since the caret
    // was moved there above.
    ASSERT_EQ(1, m_spTree->HandleTreeCommand(kTreeCmdNewExplorerFolder, 0));
    Pump();
    EXPECT_TRUE(std::filesystem::is_directory(folder / "New Folder (1)")) << "made on disk under a free name";
    EXPECT_TRUE(pFolder->IsExpanded());
    EXPECT_EQ("New Folder|New Folder (1)|Trips", Texts(pFolder));
    ASSERT_NE(nullptr, m_spTree->GetFocusedItem());
    EXPECT_EQ(u"New Folder (1)", m_spTree->GetFocusedItem()->m_strText);
    EXPECT_NE(nullptr, m_spTree->GetEditor()) << "its name opens for typing";

    // The new folder was left current with its editor open, so the caret is moved before the next
    // command.
    m_spTree->SetCaretItem(pComputer, 0, 1);
    // Run in spite of its state, the command returns 0 and hands nothing to the importer.
    EXPECT_EQ(0, m_spTree->HandleTreeCommand(kTreeCmdImportFolder, 0));
    EXPECT_TRUE(CRecordingImport::s_astrImported.empty()) << "the computer itself is no folder to import";
    m_spTree->SetCaretItem(pFolder, 0, 1);
    ASSERT_EQ(1, m_spTree->HandleTreeCommand(kTreeCmdImportFolder, 0));
    EXPECT_EQ(std::vector<CWString>{strFolder + u" (background)"}, CRecordingImport::s_astrImported);
    // The record outlives the test, so it is emptied here, and the creator is taken out after it.
    CRecordingImport::s_astrImported.clear();
    CHVToolsCore::SetToolCreator(EHVTool::SynchronizeDatabase, {});
}

// An empty library shown in its audio view proposes an import (23000 with 1) once, however often
// the list is filled; a view below it and a place of another kind never do. The library's views
// say how to add files, and a double-click on that text starts an import (23000 with 0).
TEST_F(NavigationTreeWndTest, AnEmptyLibrarysMediaViewProposesAnImportOnceAndSaysHowToAddFiles)
{
    // The ID of the library's audio scheme; 0 would mean there is none, and the cases below would
    // have nothing to show.
    const int nAudio = GetHVDB()->GetBSDB()->GetMediaTypeSchemeID(false, 0);
    ASSERT_NE(0, nAudio);
    auto spBelow = MakeRef<CBrowserScheme>(GetHVDB());
    spBelow->SetName(u"Loud");
    spBelow->GetCategories().Add(
        new CBrowserCategory(GetHVDB(), BROWSER_CATEGORY_FIELD, u"Genre", CWString(), false, 3));
    // Added beneath the audio scheme, this view is just as empty but is not the media view itself.
    const int nBelow = GetHVDB()->GetBSDB()->AddScheme(nAudio, spBelow);
    ASSERT_NE(0, nBelow);
    CHVLibraryViewInfo audio(nAudio);
    CHVLibraryViewInfo below(nBelow);
    CNamedPlace playingNow(eViewKindPlayingNow);
    const CWString strNoFiles(u"There are no files.\r\nDouble-click here to add files to library.");
    // Each case gives the import proposals expected and the text of the empty list. Both library
    // views share the text, but only the audio view proposes; Playing Now does neither.
    const struct {
        const char* pszName;
        CHVViewInfo* pPlace;
        int nProposals;
        CWString strText;
    } aCases[] = {{"audio", &audio, 1, strNoFiles},
                  {"below audio", &below, 0, strNoFiles},
                  {"Playing Now", &playingNow, 0, CWString()}};
    for (const auto& place : aCases) {
        SCOPED_TRACE(place.pszName);
        // The record is static, so it is emptied to let each place's counts start from zero.
        CCommandFrame::s_aPosted.clear();
        // Each place gets a list control of its own, so nothing a list remembers from the case
        // before can affect this one.
        auto spList = MakeVXWnd<CFileViewListCtrl>(GetHVDB());
        ASSERT_TRUE(spList->Create(VXWndRef::FromWnd(&m_frame), VXRect()));
        spList->SetViewInfo(place.pPlace);
        // Three fills, each with its messages delivered, so a proposal made on every fill would be
        // counted as 3 and not 1.
        for (int i = 0; i < 3; ++i) {
            spList->ReloadFiles();
            Pump();
        }
        // Counts only the import command with exactly this parameter: 1 is a proposal and 0 an
        // import the user asked for.
        const auto count = [](intptr_t nParam) {
            return std::count(CCommandFrame::s_aPosted.begin(), CCommandFrame::s_aPosted.end(),
                              std::pair<int, intptr_t>{kHVCImportFiles, nParam});
        };
        EXPECT_EQ(place.nProposals, count(1));
        EXPECT_EQ(place.strText, spList->GetBusyText());
        // The double-click is taken (1) in all three cases, even with no text; only the posted
        // command tells them apart.
        EXPECT_EQ(1, spList->OnEmptyListDoubleClick());
        Pump();
        // The two library places have a text and expect one import. Playing Now has none and
        // expects 0.
        EXPECT_EQ(place.strText.IsEmpty() ? 0 : 1, count(0));
        EXPECT_EQ(place.nProposals, count(1)) << "a double-click proposed again";
    }
}

// The skin's tree picture is the tree's background; without one the tree keeps its own.
TEST_F(NavigationTreeWndTest, TheSkinsTreeBackgroundPictureIsDrawnUnderTheItems)
{
    // The picture is made by the image module, so without one there is nothing to test and the
    // test is skipped.
    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    if (!spPicture)
        GTEST_SKIP() << "no image module";
    // Below the last item, and in the first item's row left of its text.
    const auto PixelsAfterPaint = [this] {
        // Paints into a 300 by 600 image, so pixels can be read without a screen. The lambda
        // returns a value, so it uses EXPECT; ASSERT works only where the return type is void.
        VXDrawContext dc(std::make_unique<VXPaintImage>());
        EXPECT_TRUE(dc.GetImage()->SetSize(300, 600));
        EXPECT_TRUE(m_spTree->PaintContent(dc, VXRect(0, 0, 300, 600), VXPoint(-1, -1)));
        const VXItemRect rcFirst = m_spTree->GetItemRect(m_spTree->GetFirstItem(), 1, 1, 0);
        // Collects the colours along the middle of the first row. A plain background gives one
        // entry, and text drawn over it gives more.
        std::set<COLORREF> setRow;
        for (int x = 0; x < 300; ++x)
            setRow.insert(GetPixel(dc.GetDC(), x, static_cast<int>((rcFirst.top + rcFirst.bottom) / 2)));
        return std::pair{GetPixel(dc.GetDC(), 150, 590), setRow};
    };
    MakeTree();
    // The state without a picture is checked first, so the colour found later can come only from
    // the picture file.
    EXPECT_FALSE(m_spTree->HasBackgroundPicture());
    EXPECT_NE(RGB(200, 60, 20), PixelsAfterPaint().first);

    // Only 30 by 60 pixels, so the pixel checked at (150, 590) has the colour only if the picture
    // is spread over the whole tree.
    ASSERT_TRUE(spPicture->CreateBlank(30, 60, RGB(200, 60, 20), 255));
    const std::filesystem::path art = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Data" /
                                      "Custom Art";
    std::filesystem::create_directories(art);
    ASSERT_TRUE(spPicture->SavePng(CWString::FromUtf8((art / "TreeBackground.png").string()).View()));
    // The first tree was made before the file existed, so it is dropped and a new one made that
    // can find the picture.
    m_spTree.reset();
    MakeTree();
    ASSERT_TRUE(m_spTree->HasBackgroundPicture());
    const auto [crBelow, setRow] = PixelsAfterPaint();
    // Matched exactly, since the picture is one opaque colour and PNG stores it without loss.
    EXPECT_EQ(RGB(200, 60, 20), crBelow);
    EXPECT_GT(setRow.size(), 1u) << "the first item's text is still drawn over the picture";
}

// An item shows the small icon its place names, from the program's icon strip; the player's
// top-level items show none.
TEST_F(NavigationTreeWndTest, ItemsShowTheirPlacesSmallIconButNotAtTheTopLevel)
{
    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    if (!spPicture)
        GTEST_SKIP() << "no image module";
    // One solid colour that the test looks for again in the painted rows.
    ASSERT_TRUE(spPicture->CreateBlank(16, 16, RGB(20, 160, 40), 255));
    const std::filesystem::path icon = HomePath() / "StoreIcon.png";
    ASSERT_TRUE(spPicture->SavePng(CWString::FromUtf8(icon.string()).View()));
    // Registers the file under a name and gives its index in the strip; a negative index means it
    // could not be registered.
    const int nIcon = GetSmallIconHelper().RegisterIconFile(u"TestStoreIcon", CWString::FromUtf8(icon.string()));
    ASSERT_GE(nIcon, 0);
    MakeTree();
    // The place carries only the icon's name; the tree turns it into the strip index compared
    // below.
    auto MakePlace = [](const char16_t* pszName) {
        auto spPlace = std::make_unique<CNamedPlace>(eViewKindSearch);
        spPlace->SetString(kViewInfoDisplayName, pszName);
        spPlace->SetString(kViewInfoSmallIcon, u"TestStoreIcon");
        return spPlace;
    };
    // Both places name the same icon, so the level in the tree is all that differs between them.
    VXViewItem* pTop = m_spTree->AddViewInfoItem(nullptr, MakePlace(u"Top"), false);
    VXViewItem* pChild = m_spTree->AddViewInfoItem(pTop, MakePlace(u"Child"), false);
    m_spTree->ExpandItem(pTop, 1, 0);
    m_spTree->RecalcLayout(1);
    // -1 means no image, although the place does name an icon.
    EXPECT_EQ(-1, pTop->m_nImage);
    EXPECT_EQ(nIcon, pChild->m_nImage);

    VXDrawContext dc(std::make_unique<VXPaintImage>());
    ASSERT_TRUE(dc.GetImage()->SetSize(300, 600));
    ASSERT_TRUE(m_spTree->PaintContent(dc, VXRect(0, 0, 300, 600), VXPoint(-1, -1)));
    // Looks along the middle of the item's row for the icon's exact colour. The icon is solid, so
    // one matching pixel is enough.
    const auto RowHasIconColour = [&](VXViewItem* pItem) {
        const VXItemRect rc = m_spTree->GetItemRect(pItem, 1, 1, 0);
        for (int x = 0; x < 300; ++x)
            if (GetPixel(dc.GetDC(), x, static_cast<int>((rc.top + rc.bottom) / 2)) == RGB(20, 160, 40))
                return true;
        return false;
    };
    EXPECT_TRUE(RowHasIconColour(pChild));
    EXPECT_FALSE(RowHasIconColour(pTop));
    // The icon helper is shared by the whole program, so the test icon is taken out again for
    // later tests.
    GetSmallIconHelper().Clear();
}

TEST_F(NavigationTreeWndTest, ATreeContentsNoticeRepopulatesKeepingWhatWasExpanded)
{
    // The backslash nests the name: Loud lies inside Rock, so only Rock shows directly under
    // Playlists.
    AddPlaylist(u"Rock\\Loud");
    MakeTree();
    VXViewItem* pPlaylists = Top(u"Playlists");
    m_spTree->ExpandItem(pPlaylists, 1, 0);
    AddPlaylist(u"Added");
    m_spTree->HandleTreeCommand(kTreeNoticeUpdateView, kTreeContentsBit);
    // The notice rebuilds the items, so the pointer taken before it is no longer valid and the
    // item is looked up again.
    pPlaylists = Top(u"Playlists");
    ASSERT_NE(nullptr, pPlaylists);
    EXPECT_TRUE(pPlaylists->IsExpanded());
    EXPECT_EQ("Rock|Added", Texts(pPlaylists));
    // 0x4 does not hold the tree bit, so the very same item pointer must still be there.
    m_spTree->HandleTreeCommand(kTreeNoticeUpdateView, 0x4);
    EXPECT_EQ(pPlaylists, Top(u"Playlists")) << "without the tree bit nothing is rebuilt";
}

TEST_F(NavigationTreeWndTest, ARepopulateKeepsTheCaretOnItsPlaceSoItsMenuActsThere)
{
    AddPlaylist(u"Rock");
    MakeTree();
    m_spTree->ExpandItem(Top(u"Playlists"), 1, 0);
    // A right-click puts the caret on a place that is not the shown view; a playlist made
    // meanwhile rebuilds the tree before the menu's Rename arrives.
    m_spTree->SetCaretItem(m_spTree->FindChildByText(Top(u"Playlists"), u"Rock"), 0, 1);
    // The added playlist gives the rebuild something new to show, next to Rock.
    AddPlaylist(u"Added");
    m_spTree->HandleTreeCommand(kTreeNoticeUpdateView, kTreeContentsBit);
    ASSERT_NE(nullptr, m_spTree->GetFocusedItem());
    // The caret is found again by its place and not by its old item, which the rebuild replaced.
    EXPECT_EQ(u"Rock", m_spTree->GetFocusedItem()->m_strText);
    // Rename acts on the caret item, so a caret that fell back to the shown view would open the
    // wrong name.
    EXPECT_EQ(1, m_spTree->HandleTreeCommand(kTreeCmdRename, 0));
    Pump();
    ASSERT_NE(nullptr, m_spTree->GetEditor());
    EXPECT_EQ(u"Rock", m_spTree->GetFocusedItem()->m_strText);
}

TEST_F(NavigationTreeWndTest, FilesDroppedFromTheDesktopOnAPlaylistGoIntoThatPlaylist)
{
    InstallDesktopDrops();
    // Two functions tie playlists to their places: one makes the place for an ID, the other gives
    // the ID of a place.
    SetTreePlaylistKind({[](int nID) { return std::make_unique<CHVPlaylistViewInfo>(nID); },
                         [](const CHVViewInfo& viewInfo) {
                             // The cast gives null for a place of another class, and such a place
                             // is answered with 0, meaning no playlist.
                             const auto* pPlaylist = dynamic_cast<const CHVPlaylistViewInfo*>(&viewInfo);
                             return pPlaylist ? pPlaylist->GetPlaylistID() : 0;
                         }});
    const int nMine = AddPlaylist(u"Mine");
    const int nShown = AddPlaylist(u"Shown");
    const std::filesystem::path media = MediaFolder();
    // Lies in the dropped folder and so goes along with both drops, and has to be left out on
    // arrival.
    std::ofstream(media / "notes.txt") << "not a song\n";
    MakeTree();
    VXViewItem* pPlaylists = Top(u"Playlists");
    m_spTree->ExpandItem(pPlaylists, 1, 0);
    // Makes Shown current, so files that go to the current item instead of the item under the
    // mouse would turn up there.
    Select(m_spTree->FindChildByText(pPlaylists, u"Shown"));
    VXViewItem* pMine = m_spTree->FindChildByText(pPlaylists, u"Mine");
    ASSERT_NE(nullptr, pMine);

    m_spTree->RecalcLayout(1);
    // Makes sure the point lies below the last item; the first drop has to land on blank space.
    ASSERT_EQ(nullptr, m_spTree->HitTest(10, 580, nullptr, 0));
    DropFilesAt(POINT{10, 580});
    DropFilesAt(MiddleOf(pMine));

    // Reads the playlist from the database and not from the tree, so it shows what was really
    // stored.
    const auto Names = [](int nID) {
        CMediaInfoArray files(GetHVDB());
        GetHVDB()->GetPLDB()->GetPlaylistFiles(nID, files);
        return NamesOf(files);
    };
    EXPECT_EQ("one.wav|two.wav", Names(nMine)) << "only media files go into a playlist";
    EXPECT_EQ(nullptr, GetHVDB()->GetFileMap()->FindFileByFilename(CWString::FromUtf8((media / "notes.txt").string()),
                                                                   kSavedInLibrary))
        << "nor into the library";
    EXPECT_EQ("", Names(nShown))
        << "neither the drop on the playlist nor the one on blank space goes to the current item";
    EXPECT_EQ(u"Shown", m_spTree->GetFocusedItem()->m_strText) << "the current item is given back after the drop";
}

TEST_F(NavigationTreeWndTest, FilesDroppedFromTheDesktopOnPlayingNowAreQueued)
{
    InstallDesktopDrops();
    // Registered before the tree is made, so the tree's Playing Now item can be of the class that
    // takes the drop.
    RegisterViewInfoKind(eViewKindPlayingNow, [](int) { return std::make_unique<CHVPlayingNowViewInfo>(); });
    // The zone queues without a playback engine, so nothing plays.
    SPlayerZoneServices services;
    // A null engine: files can be queued, but there is nothing to play them.
    services.fnCreateEngine = [](HWND, VXPlaybackEngineSink*) { return std::unique_ptr<VXPlaybackEngine>(); };
    services.fnShowMessage = [](const CWString&, const CWString&) {};
    InstallPlayerZoneServices(std::move(services));
    // The number of zones is written before CreateZones, so that exactly one zone is asked for.
    g_PreferencesKey.WriteInt(kZoneCountSetting, 1);
    ASSERT_TRUE(GetPlayerCore()->CreateZones());
    MakeTree();
    m_spTree->RecalcLayout(1);
    // Functions can be posted to the UI thread only once it is attached; TearDown detaches it.
    ASSERT_TRUE(AttachUiThread());
    // "Play" or "Add to Playing Now": the second.
    PostToUiThread([] {
        // Runs while the drop is waiting in its menu, which is why it is posted before the drop.
        // Index 1 is the second entry, "Add to Playing Now".
        VXMenu* pMenu = VXMenu::GetCurrentMenu();
        ASSERT_NE(nullptr, pMenu) << "the drop does not ask what to do";
        pMenu->Choose(pMenu->GetRoot()->GetItem(1));
    });
    std::ofstream(MediaFolder() / "notes.txt") << "not a song\n";
    DropFilesAt(MiddleOf(Top(u"Playing Now")));
    // Reads zone 0's list, and the joined string checks the order as well as the names.
    EXPECT_EQ("one.wav|two.wav", NamesOf(GetHVDB()->GetCPLDB(0)->GetList())) << "only media files are queued";
}

TEST_F(NavigationTreeWndTest, FilesDroppedOrPastedFromTheDesktopOnALibraryPlaceAreImportedWithItsValueOnlyOnceConfirmed)
{
    InstallDesktopDrops();
    AddScheme(u"Artists");
    // The song gives Artists a "Beatles" item, the place whose value the imported files must take
    // on.
    AddSong(u"Help", u"Beatles");
    MakeTree();
    VXViewItem* pArtists = Top(u"Artists");
    m_spTree->ExpandItem(pArtists, 1, 0);
    VXViewItem* pBeatles = m_spTree->FindChildByText(pArtists, u"Beatles");
    ASSERT_NE(nullptr, pBeatles) << Texts(pArtists);
    m_spTree->RecalcLayout(1);
    // The paste brings copies of the files the drop brought.
    const std::filesystem::path pasted = HomePath() / "pasted";
    // The drop's confirmed round has already imported the media folder's files. Copies under other
    // paths are unknown to the library, so the paste's cancel can still show that nothing was
    // read.
    std::filesystem::create_directories(pasted);
    for (const char* pszName : {"one.wav", "two.wav"})
        std::filesystem::copy_file(MediaFolder() / pszName, pasted / pszName);
    for (const bool bPaste : {false, true}) {
        const std::filesystem::path folder = bPaste ? pasted : MediaFolder();
        // Looks a file up in this round's folder. A mask with all bits set finds it in whatever
        // state it is held, while kSavedInLibrary wants it stored for good.
        const auto Find = [&folder](const char* pszName, uint32_t nMask) {
            return GetHVDB()->GetFileMap()->FindFileByFilename(CWString::FromUtf8((folder / pszName).string()), nMask);
        };
        // Cancel first: the one after it must still import.
        for (const int nAnswer : {IDCANCEL, IDOK}) {
            SCOPED_TRACE(std::string(bPaste ? "paste, " : "drop, ") + (nAnswer == IDOK ? "OK" : "Cancel"));
            std::vector<std::u16string> astrAsked;
            // Once set it stays set for the round, so a file read before any of the questions is
            // noticed.
            bool bReadBeforeAsking = false;
            // Captures the round's locals by reference. The next round installs a new responder
            // before anything can ask again, and TearDown drops the last one.
            SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
                astrAsked.push_back(request.m_strCaption);
                bReadBeforeAsking = bReadBeforeAsking || Find("one.wav", ~0U) != nullptr;
                SMessageBoxAnswer answer;
                answer.m_nResult = nAnswer;
                return answer;
            });
            if (bPaste)
                PasteFilesOn(pBeatles, pasted);
            else
                DropFilesAt(MiddleOf(pBeatles));
            // Exactly one question for both files together, not one for each.
            EXPECT_EQ(std::vector<std::u16string>{u"Track Data Change"}, astrAsked);
            EXPECT_FALSE(bReadBeforeAsking) << "the files were read before the value was confirmed";
            for (const char* pszName : {"one.wav", "two.wav"}) {
                SCOPED_TRACE(pszName);
                // After a cancel the file must not be known at all, not even as an unsaved record,
                // so the widest mask is used.
                if (nAnswer == IDCANCEL) {
                    EXPECT_EQ(nullptr, Find(pszName, ~0U)) << "a cancel read the file";
                    continue;
                }
                CMediaFile* pFile = Find(pszName, kSavedInLibrary);
                ASSERT_NE(nullptr, pFile) << "not imported";
                // The value comes from the place dropped on, not from the test wav.
                EXPECT_EQ(u"Beatles", pFile->GetString(u"Artist"));
            }
        }
    }
}

TEST_F(NavigationTreeWndTest, FilesDroppedFromTheDesktopOnAFolderAreCopiedOrMovedThereUnderAFreeName)
{
    InstallDesktopDrops();
    const std::filesystem::path media = MediaFolder();
    // Rewritten with a size of its own, since otherwise both files would hold the same bytes and a
    // mix-up could not be noticed.
    WriteTestWav(media / "two.wav", kTestWavSampleRate / 4);
    // Read before the first transfer, because the move later takes the sources away.
    const std::string strOne = ReadBytes(media / "one.wav");
    const std::string strTwo = ReadBytes(media / "two.wav");
    ASSERT_NE(strOne, strTwo) << "the files cannot be told apart";
    // Must exist so that the dropped path "sub/.." leads to a real folder.
    std::filesystem::create_directories(media / "sub");
    MakeTree();
    ASSERT_TRUE(AttachUiThread());
    // A set, because directory order is not fixed; comparing whole sets also shows a file too
    // many.
    const auto Names = [](const std::filesystem::path& folder) {
        std::set<std::string> asNames;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            asNames.insert(entry.path().filename().string());
        return asNames;
    };
    // The home folder's entries before the transfers, with the two target folders added by hand.
    // Comparing with it at the end shows whether anything landed beside them.
    std::set<std::string> asBeside = Names(HomePath());
    asBeside.insert({"Copied", "Moved"});
    // A file the library knows: its record follows a move.
    CMediaFile* pKnown = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    pKnown->SetString(u"Filename", CWString::FromUtf8((media / "one.wav").string()), true);
    // Copy first: the move that follows takes the same files away.
    for (const int nChoice : {1, 0}) {
        // The menu lists Move at index 0 and Copy at index 1.
        const bool bMove = nChoice == 0;
        SCOPED_TRACE(bMove ? "Move" : "Copy");
        const std::filesystem::path folder = HomePath() / (bMove ? "Moved" : "Copied");
        std::filesystem::create_directories(folder);
        // Takes the name one.wav in the target, so the dropped file has to become "one (2).wav".
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the drop.
        std::ofstream(folder / "one.wav") << "already here\n";
        VXViewItem* pFolder = m_spTree->AddViewInfoItem(
            nullptr, std::make_unique<CHVExplorerViewInfo>(CWString::FromUtf8(folder.string())), false);
        // The new item moves the layout, so it is computed again before MiddleOf is asked for a
        // point.
        m_spTree->RecalcLayout(1);
        // "Move" or "Copy".
        PostToUiThread([nChoice] {
            VXMenu* pMenu = VXMenu::GetCurrentMenu();
            ASSERT_NE(nullptr, pMenu) << "the drop does not ask what to do";
            // The choice is captured by value, since the function runs later, while the drop waits
            // in its menu.
            pMenu->Choose(pMenu->GetRoot()->GetItem(nChoice));
        });
        // A path naming its parent ("..") would put the copy beside the folder, not in it.
        DropPathsAt(MiddleOf(pFolder),
                    {(media / "one.wav").string(), (media / "two.wav").string(), (media / "sub/..").string()});

        EXPECT_EQ("already here\n", ReadBytes(folder / "one.wav")) << "a file in the folder was overwritten";
        // Compared inside EXPECT_TRUE, so a mismatch prints only the message and not two whole wav
        // files.
        EXPECT_TRUE(strOne == ReadBytes(folder / "one (2).wav")) << "not the dropped file's bytes";
        EXPECT_TRUE(strTwo == ReadBytes(folder / "two.wav")) << "not the dropped file's bytes";
        // Three names and no more: the "sub/.." path left nothing in the folder.
        EXPECT_EQ((std::set<std::string>{"one (2).wav", "one.wav", "two.wav"}), Names(folder));
        // After a move the source must be gone (true == true); after a copy it must still be there
        // (false == false).
        EXPECT_EQ(bMove, !std::filesystem::exists(media / "one.wav")) << "the sources stay only after a copy";
        EXPECT_EQ(nullptr,
                  GetHVDB()->GetFileMap()->FindFileByFilename(CWString::FromUtf8((folder / "two.wav").string()), ~0U))
            << "nothing is read into the library";
        // The record follows the file to the name it really got: "Moved/one (2).wav" after the
        // move, while after the copy it still names the source.
        EXPECT_EQ((bMove ? folder / "one (2).wav" : media / "one.wav").string(),
                  pKnown->GetString(u"Filename").ToUtf8());
    }
    EXPECT_EQ(asBeside, Names(HomePath())) << "a copy went beside the folders";
}

} // namespace
} // namespace tree_test
