// The places of a portable device: folder names and icons, the device's files with its pending
// transfer in front, a device that went away, the text form, and the states of the header.

#include "ui/main/explorer/HandheldViewInfo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "support/HalvoraTest.h"
#include "support/TagFixtures.h"
#include "system/settings/Preferences.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/explorer/ExplorerFolders.h"
#include "ui/main/explorer/HandheldDevices.h"
#include "ui/main/explorer/HandheldViewHeaderWnd.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/PlaceMenuProbe.h"
#include "ui/main/menus/SidePanelMenuSections.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/views/Splitter.h"

namespace fs = std::filesystem;

namespace {

// Checks what the places of a portable device answer, with a real folder standing as the device
// and a music folder beside it holding songs to queue. The fixture loads a library, builds the
// folder device on its database and registers it globally under this key. A place made with the
// same key reaches that device, so a test changes lists or flags through m_spDevice and reads the
// effect through the place, its menu or the header state. The registrations are raw pointers, so
// TearDown clears them before the device is destroyed.
constexpr char16_t kKey[] = u"usb:1";

class HandheldViewInfoTest : public CHalvoraTest {
protected:
    // The device is built after LoadLibrary because it takes the pointer that GetHVDB() gives, and
    // the places are installed once it is registered. A failed ASSERT leaves here early and skips
    // the test body, but GoogleTest still runs TearDown.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        fs::create_directories(Device() / "ALBUMS");
        fs::create_directories(HomePath() / "music");
        WriteSong(Device() / "loose.mp3", "Loose");
        WriteSong(Device() / "ALBUMS" / "kept.mp3", "Kept");
        for (const char* pszName : {"Pending", "Later", "Twice"})
            WriteSong(HomePath() / "music" / (std::string(pszName) + ".mp3"), pszName);
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const fs::path pathLibrary = HomePath() / "Library";
        fs::create_directories(pathLibrary);
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1));
        m_spDevice = std::make_unique<CFolderDevice>(GetHVDB(), kKey, u"Player", CWString::FromUtf8(Device().string()));
        SetHandheldDevices(m_spDevice.get());
        JobServices().pDevices = m_spDevice.get();
        InstallHandheldPlaces();
    }
    // Does not read m_spDevice, which is still null when SetUp stopped early.
    void TearDown() override
    {
        JobServices().pDevices = nullptr;
        SetHandheldDevices(nullptr);
        ResetViewInfoKinds();
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    fs::path Device() const { return HomePath() / "player"; }
    static void WriteSong(const fs::path& path, const std::string& strTitle)
    {
        // The + binds tighter than <<, so tag and frames are joined before they are written. The
        // folder must exist already: ofstream does not create it, and a failed open is not
        // reported here.
        std::ofstream(path, std::ios::binary) << Id3v23Tag(Id3v2TextFrame("TIT2", strTitle)) + MpegFrames(4);
    }
    // The music folder's song of that name as a one-file list.
    CMediaInfoArray Song(const char* pszName) const
    {
        // Lists the whole music folder afresh and copies the matching keys into a second list. A
        // name without a match gives an empty list and no failure, so a misspelt one shows up
        // later as a wrong count.
        CMediaInfoArray all(GetHVDB());
        SExplorerListOptions options;
        ExplorerListFolder(*GetHVDB(), CWString::FromUtf8((HomePath() / "music").string() + "/"), all, options);
        CMediaInfoArray one(GetHVDB());
        for (int i = 0; i < all.GetCount(); ++i) {
            if (all.GetFileAt(i)->GetString(u"Name").ToUtf8() == pszName)
                one.Append(all.GetKeyAt(i));
        }
        return one;
    }
    // Joins the names in list order, so comparing the result checks order and count as well as
    // content.
    static std::string Names(const CMediaInfoArray& files)
    {
        std::string str;
        for (int i = 0; i < files.GetCount(); ++i)
            str += (i ? "," : "") + files.GetFileAt(i)->GetString(u"Name").ToUtf8();
        return str;
    }

    std::unique_ptr<CFolderDevice> m_spDevice;
};

TEST(HandheldFolderNames, PlaylistEndingsAreCutAndLibraryFoldersGetTheirIcons)
{
    // A playlist ending is cut in either case, but not when nothing would remain (".m3u") or when
    // other text follows it ("a.m3u.old"). The icon depends on the folder directly below the
    // device, compared without case: albums\Abbey Road gets the album icon, while Music\Albums
    // gets the playlist icon because its first folder is Music.
    const struct {
        const char16_t* pszPath;
        const char* pszName;
        const char* pszIcon;
    } aCases[] = {
        {u"Player\\list.m3u\\", "list", "MediaLibraryPlaylist"},
        {u"Player\\LIST.M3U\\", "LIST", "MediaLibraryPlaylist"},
        {u"Player\\.m3u\\", ".m3u", "MediaLibraryPlaylist"},
        {u"Player\\a.m3u.old\\", "a.m3u.old", "MediaLibraryPlaylist"},
        {u"Player\\ALBUMS\\", "ALBUMS", "MediaLibraryAlbum"},
        {u"Player\\Music\\Albums\\", "Albums", "MediaLibraryPlaylist"},
        {u"Player\\albums\\Abbey Road\\", "Abbey Road", "MediaLibraryAlbum"},
        {u"Player\\Artists\\x\\", "x", "MediaLibraryArtist"},
        {u"Player\\GENRES\\", "GENRES", "MediaLibraryGenre"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(CWString(c.pszPath).ToUtf8());
        EXPECT_EQ(c.pszName, HandheldFolderDisplayName(c.pszPath).ToUtf8());
        EXPECT_EQ(c.pszIcon, HandheldFolderIconName(c.pszPath).ToUtf8());
    }
}

TEST_F(HandheldViewInfoTest, TheDeviceListsAPendingTransferFirstAndAFolderOnlyItsOwnFiles)
{
    CHVHandheldViewInfo device(kKey, CWString());
    EXPECT_TRUE(device.IsRoot());
    EXPECT_EQ("Player\\", device.GetPath().ToUtf8());
    EXPECT_EQ("Player", device.GetDisplayName().ToUtf8());
    EXPECT_EQ("PortableDevice", device.GetSmallIconImageName().ToUtf8());
    CMediaInfoArray files(GetHVDB());
    // Files held back for a later batch do not show while nothing is pending.
    m_spDevice->GetLists().heldBack = Song("Later");
    ASSERT_EQ(1, device.GetFiles(files, nullptr, -1));
    EXPECT_EQ("Kept,Loose", Names(files));

    m_spDevice->GetLists().pending = Song("Pending");
    m_spDevice->GetLists().duplicates = Song("Twice");
    // The list still holds Kept and Loose from the call before. Five names come back and not
    // seven, so GetFiles replaces the content instead of adding to it.
    ASSERT_EQ(1, device.GetFiles(files, nullptr, -1));
    // The order is duplicates, pending, held back, then the two files on the device.
    EXPECT_EQ("Twice,Pending,Later,Kept,Loose", Names(files));

    CHVHandheldViewInfo albums(kKey, u"Player\\ALBUMS");
    EXPECT_FALSE(albums.IsRoot());
    EXPECT_EQ("Player\\ALBUMS\\", albums.GetPath().ToUtf8());
    // The transfer lists are still filled, yet the folder shows just Kept: queued files appear at
    // the device's root, and loose.mp3 lies above this folder.
    ASSERT_EQ(1, albums.GetFiles(files, nullptr, -1));
    EXPECT_EQ("Kept", Names(files));
    EXPECT_EQ(0, albums.CanRename());
}

// A drag over the device asks what a drop would do on every move: only the drop queues the files.
TEST_F(HandheldViewInfoTest, FilesDraggedOverTheDeviceAreQueuedOnlyWhenDropped)
{
    CHVHandheldViewInfo device(kKey, CWString());
    CTransferData query;
    // The second argument tells the two transfers apart: with 1 Drop answers without queuing, with
    // 0 it queues. Both return 1, so the pending count has to show the difference.
    ASSERT_TRUE(query.SetFiles(Song("Pending"), 1, nullptr));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, device.Drop(query));
    EXPECT_EQ(0, m_spDevice->GetLists().pending.GetCount()) << "a drag queued files";
    CTransferData drop;
    ASSERT_TRUE(drop.SetFiles(Song("Pending"), 0, nullptr));
    EXPECT_EQ(1, device.Drop(drop));
    EXPECT_EQ(1, m_spDevice->GetLists().pending.GetCount());
}

// A plug-in that adds one item for the path it is given.
class CFolderPlugin final : public IHandheldPluginMenu {
public:
    bool HasPlugin() override { return true; }
    bool IsBusy() override { return false; }
    void FillPluginMenu(const CWString& strPath, VXMenuLevel* pPopup) override
    {
        // The path goes into the text so that the test can find the item and see which path the
        // menu passed, closing backslash included.
        pPopup->AddItem(77, u"Format Card " + strPath);
    }
    void ExecutePluginMenu(const CWString&, VXMenuResult&) override {}
};

TEST_F(HandheldViewInfoTest, TheDevicesOwnItemsFollowUploadAndOptions)
{
    CHVHandheldViewInfo albums(kKey, u"Player\\ALBUMS");
    // The texts of the top level, "-" for a separator.
    auto texts = [&albums](int nMode) {
        CHVMenu menu(1, 0, VXWndRef());
        EXPECT_EQ(1, albums.FillMenu(menu, nullptr, nMode, VXWndRef()));
        std::vector<std::string> aTexts;
        const VXMenuLevel* pRoot = menu.GetRootPopup();
        for (int i = 0; i < pRoot->GetCount(); ++i) {
            const VXMenuItem* pItem = pRoot->GetItem(i);
            aTexts.push_back((pItem->flags & kVXMenuSeparator) ? "-" : pItem->text.ToUtf8());
        }
        return aTexts;
    };
    auto find = [](const std::vector<std::string>& aTexts, const std::string& str) {
        // Gives the index, or the list's size when the text is missing. A missing item then fails
        // the nPlugin + 2 check below: in a list of 8, 8 + 2 is not below 8.
        return std::find(aTexts.begin(), aTexts.end(), str) - aTexts.begin();
    };
    CFolderPlugin plugin;
    m_spDevice->SetPluginMenu(&plugin);
    InstallPlaceSectionProbes();
    const std::vector<std::string> aTree = texts(0);
    const std::vector<std::string> aHeader = texts(1);
    // Makers and plug-in are taken back before the first check on the texts, since a failing
    // ASSERT returns at once and would leave the device pointing at the local plug-in.
    InstallMenuSectionMakers({});
    m_spDevice->SetPluginMenu(nullptr);

    // Upload and options, a separator, the device's own items, a separator, then the rest.
    for (const std::vector<std::string>& aTexts : {aTree, aHeader}) {
        const auto nPlugin = find(aTexts, "Format Card Player\\ALBUMS\\");
        ASSERT_LT(nPlugin + 2, static_cast<std::ptrdiff_t>(aTexts.size())) << "the view options come last";
        ASSERT_GE(nPlugin, 3);
        EXPECT_EQ("-", aTexts[nPlugin - 1]);
        EXPECT_EQ("-", aTexts[nPlugin + 1]);
    }
    // The tree item of a drive opens with Play and Add to for its files and a separator, the
    // header's menu with the view's own items.
    EXPECT_EQ((std::vector<std::string>{"Files 1 0", "-"}), std::vector<std::string>(aTree.begin(), aTree.begin() + 2));
    // The loop's checks returned unless nPlugin was at least 3 and nPlugin + 2 below the size, so
    // each list has six entries or more and taking two stays in range.
    EXPECT_EQ((std::vector<std::string>{"View Style", "-"}),
              std::vector<std::string>(aHeader.begin(), aHeader.begin() + 2));
}

TEST_F(HandheldViewInfoTest, ADevicesHeaderPaneStartsAgainAtItsNaturalHeight)
{
    // A stored height other than 0 is needed first: with 0 already there, the final check would
    // pass even if making the header changed nothing.
    CHVSplitter::SetPositionSetting(kHandheldHeaderPane, 64);
    CHVHandheldViewInfo device(kKey, CWString());
    std::unique_ptr<CViewHeaderWnd> spHeader(device.CreateHeaderWnd(VXWndRef(), 0));
    EXPECT_EQ(0, CHVSplitter::GetPositionSetting(kHandheldHeaderPane));
}

TEST_F(HandheldViewInfoTest, AGoneDeviceHasNoFilesNoViewAndAnInvalidKey)
{
    CHVHandheldViewInfo device(kKey, CWString());
    // Removed after the place was made. The name below shows that the place looks the device up
    // again instead of keeping what it found at first.
    m_spDevice->RemoveDevice(kKey, true);
    EXPECT_EQ("Device not found", device.GetDisplayName().ToUtf8());
    CMediaInfoArray files(GetHVDB());
    // Put in beforehand so that a count of 0 proves GetFiles empties the list. The call still
    // returns 1 for a device that is gone.
    files.Append(Song("Pending"));
    EXPECT_EQ(1, device.GetFiles(files, nullptr, -1));
    EXPECT_EQ(0, files.GetCount());
    EXPECT_EQ(0, device.IsValid());
    EXPECT_EQ(0, device.CanRename());
    EXPECT_EQ(nullptr, device.CreateView(VXWndRef(), 0));
    CHVViewStateKeyChain aChain;
    ASSERT_EQ(1, device.GetViewStateKey(aChain));
    EXPECT_EQ("5\\Invalid Device", aChain.GetAt(0).m_strName.ToUtf8());
    // The device key is replaced by a fixed text, but the folder part still reads Player, kept
    // from when the device existed.
    EXPECT_EQ("5\\Invalid Device\\Player", aChain.GetAt(1).m_strName.ToUtf8());
}

TEST_F(HandheldViewInfoTest, TheTextFormKeepsDeviceAndFolderAndTheDeviceCanBeRenamed)
{
    CHVHandheldViewInfo folder(kKey, u"Player\\ALBUMS\\");
    const std::unique_ptr<CHVViewInfo> spLoaded = CHVViewInfo::CreateViewInfoFromText(folder.SaveToText());
    ASSERT_NE(nullptr, spLoaded);
    EXPECT_EQ(eViewKindHandheld, spLoaded->GetKind());
    EXPECT_EQ("Player\\ALBUMS\\", spLoaded->GetPath().ToUtf8());
    EXPECT_EQ("usb:1", spLoaded->GetDeviceUID().ToUtf8());
    CHVViewStateKeyChain aChain;
    ASSERT_EQ(1, folder.GetViewStateKey(aChain));
    EXPECT_EQ("5\\usb:1\\Player\\ALBUMS", aChain.GetAt(1).m_strName.ToUtf8());

    CHVHandheldViewInfo device(kKey, CWString());
    ASSERT_EQ(1, device.CanRename());
    EXPECT_EQ(1, device.Rename(u"Pocket"));
    EXPECT_EQ("Pocket", device.GetDisplayName().ToUtf8());
    // Without an answer the removal question is a No: the device stays.
    EXPECT_EQ(0, device.Delete());
    EXPECT_FALSE(m_spDevice->WasRemoved());
}

TEST_F(HandheldViewInfoTest, TheHeaderShowsTheDevicesStateAndItsButtons)
{
    // The cases show which state wins. Not connected and working hide the action and the buttons
    // even with settings and eject on. A running transfer gives Cancel Sync and hides recheck and
    // eject, but keeps options. Otherwise an analysed list gives Transfer, unless there are sync
    // settings too: then the action stays Sync Now and recheck appears.
    const struct {
        const char* pszCase;
        bool bConnected, bWorking, bTransfer, bSettings, bAnalysed, bEject;
        // A date counted in days, with 0.0 for never: 46023 days after December 30, 1899 is
        // January 1, 2026.
        double dLastSync;
        const char* pszDescription;
        const char* pszAction;
        bool bRecheck, bOptions, bEjectShown;
    } aCases[] = {
        {"idle, never synced", true, false, false, false, false, false, 0.0, "Last Synced: never synced", "Sync Now",
         false, true, false},
        {"sync settings", true, false, false, true, true, true, 46023.0, "Last Synced: January 01, 2026", "Sync Now",
         true, true, true},
        {"analysed list", true, false, false, false, true, false, 0.0, "Last Synced: never synced", "Transfer", false,
         true, false},
        {"transferring", true, false, true, true, true, true, 0.0, "Last Synced: never synced", "Cancel Sync", false,
         true, false},
        {"busy", true, true, false, true, false, true, 0.0, "Working...", "", false, false, false},
        {"not connected", false, false, false, true, false, true, 0.0, "", "", false, false, false},
    };
    const char* pszOldTime = std::getenv("LC_TIME");
    // Copied at once, because setenv may change the memory getenv points to. The pointer is used
    // later for its null test alone: a variable that was unset must be unset again, not left
    // empty.
    const std::string strOldTime = pszOldTime ? pszOldTime : "";
    // The expected text holds an English month name, so the time locale is fixed for the loop. The
    // loop uses EXPECT and no ASSERT, so the restore after it is reached.
    setenv("LC_TIME", "C", 1);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszCase);
        // Each case writes all seven states, because the device is shared and a state left out
        // would carry over from the case before.
        m_spDevice->SetConnected(c.bConnected);
        m_spDevice->SetWorking(c.bWorking);
        m_spDevice->SetTransferActive(c.bTransfer);
        m_spDevice->SetSyncSettings(c.bSettings);
        m_spDevice->SetSizeAnalysis(c.bAnalysed);
        m_spDevice->SetCanEject(c.bEject);
        m_spDevice->SetLastSync(c.dLastSync);
        const SHandheldHeaderState state = MakeHandheldHeaderState(m_spDevice.get(), m_spDevice.get(), kKey);
        EXPECT_EQ("Player", state.strTitle.ToUtf8());
        EXPECT_EQ(c.pszDescription, state.strDescription.ToUtf8());
        EXPECT_EQ(c.pszAction, state.strAction.ToUtf8());
        EXPECT_EQ(c.bRecheck, state.bRecheck);
        EXPECT_EQ(c.bOptions, state.bOptions);
        EXPECT_EQ(c.bEjectShown, state.bEject);
        // The title stays Player for a device that is registered but not connected; the message
        // stands in strText instead.
        if (!c.bConnected) {
            EXPECT_EQ("Device Not Found", state.strText.ToUtf8());
        }
    }
    if (pszOldTime)
        setenv("LC_TIME", strOldTime.c_str(), 1);
    else
        unsetenv("LC_TIME");
    // The analysed list emptied: the same device offers "Sync Now" again, as a sync request.
    m_spDevice->SetConnected(true);
    m_spDevice->SetWorking(false);
    m_spDevice->SetTransferActive(false);
    m_spDevice->SetSyncSettings(false);
    m_spDevice->SetSizeAnalysis(true);
    // The last argument is added to a base for the kind of upload, so the same 2 gives a transfer
    // request here and a sync request once the analysis is gone.
    EXPECT_EQ(kHandheldUploadTransfer + 2, HandheldUploadParam(*m_spDevice, kKey, 2));
    m_spDevice->SetSizeAnalysis(false);
    EXPECT_EQ("Sync Now", MakeHandheldHeaderState(m_spDevice.get(), m_spDevice.get(), kKey).strAction.ToUtf8());
    EXPECT_EQ(kHandheldUploadSync + 2, HandheldUploadParam(*m_spDevice, kKey, 2));
    EXPECT_EQ("Device not found", MakeHandheldHeaderState(nullptr, m_spDevice.get(), kKey).strTitle.ToUtf8());
}

} // namespace
