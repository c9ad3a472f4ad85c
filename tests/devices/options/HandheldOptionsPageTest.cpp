// The Options page "Handheld" over the handheld engine with folder devices: which rows a
// device of each type shows and how the sync selection brings rows; the shown device's rows and
// tree stored when another device is chosen, nothing written when nothing was edited; the
// management rows of a page opened for one device; the conversion rows (threads, video
// choices, the custom image size); the sync tree's ticks; the folder-device dialog's checks;
// the conversion cache builder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "devices/engine/HHCacheStackBuilder.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHUploadWorker.h"
#include "devices/options/DevicePagesTestSupport.h"
#include "devices/options/HandheldDeviceDialog.h"
#include "devices/options/HandheldOptionsPage.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/Drawing.h"
#include "platform/window/UiThread.h"
#include "support/GeneratedTags.h"
#include "support/WavFixture.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/window/MessagePump.h"
#include "ui/framework/lists/ItemDrawing.h"

namespace fs = std::filesystem;

namespace handheld_options_page {

// Owns the page under test and reads or sets its rows by path, so that tests speak of labels and
// values instead of row pointers.
class HandheldOptionsPageTest : public CDevicePagesTest {
protected:
    // TearDown calls this first, so the page goes before its parent window and before the engine
    // whose devices it shows.
    void CloseWindows() override { m_spPage.reset(); }
    // An empty key opens the page for the engine's devices in general, a device's UID opens it for
    // that one. Messages are pumped before returning, so the rows can be read at once. The
    // reference ends with the next Show or with CloseWindows.
    CPropertiesHandheldDlg& Show(const CWString& strKey = CWString())
    {
        m_spPage = MakeVXWnd<CPropertiesHandheldDlg>(strKey);
        EXPECT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        Pump();
        return *m_spPage;
    }
    // The labels under the root, or under a group path.
    std::vector<std::string> Rows(const CWString& strGroup = CWString()) const
    {
        std::vector<std::string> astrRows;
        VXPropertyList& rows = m_spPage->GetRows();
        // A path that is not there gives a null parent and so an empty list, which makes a missing
        // group look the same as one without rows. Only direct children are listed, not the rows
        // of nested groups.
        VXViewItem* pParent = strGroup.IsEmpty() ? rows.GetRoot() : rows.FindRowByPath(strGroup);
        for (int i = 0; pParent && i < pParent->GetChildCount(); ++i)
            astrRows.push_back(pParent->GetChild(i)->GetText(0).ToUtf8());
        return astrRows;
    }
    // For a row with choices the number is the zero-based index of the choice, not what it shows:
    // 1 under "Simultaneous Conversions" stands for "2".
    int Value(std::initializer_list<const char16_t*> path) const
    {
        return m_spPage->GetRows().GetRowValueNumber(CPropertiesHandheldDlg::RowPath(path));
    }
    void SetValue(std::initializer_list<const char16_t*> path, int nValue)
    {
        m_spPage->GetRows().SetRowValueNumber(CPropertiesHandheldDlg::RowPath(path), nValue);
    }

    VXWndPtr<CPropertiesHandheldDlg> m_spPage;
};

// Compared as a whole, so the order counts as well as the labels. Some labels carry the current
// value after the name, as in "Auto-eject: None", and match only while the device has its default
// there.
const std::vector<std::string> kIpodRows = {"Auto-eject: None",
                                            "Enable album artwork support if possible",
                                            "Get play stats from handheld on connect",
                                            "Ignore articles (a, an & the) when sorting artists",
                                            "Resync if Date Modified has changed",
                                            "Volume adjustment (-100% to 100%): 0%",
                                            "Conversion",
                                            "Device management"};

TEST_F(HandheldOptionsPageTest, RowsFollowTheDeviceTypeAndTheSyncSelection)
{
    // No device: the engine offers only to add one or to start again.
    Show();
    EXPECT_EQ(Rows(), std::vector<std::string>{"Device management"});
    EXPECT_EQ(Rows(u"Device management"),
              (std::vector<std::string>{"Add device...", "Redetect all devices... (settings will be lost)"}));
    EXPECT_EQ(m_spPage->GetDeviceNames()[0], CWString(u"(No handhelds present)"));

    CHHManager* pIpod = AddFolderDevice("Pod", kHHDeviceIpod);
    // The page was opened before this device existed, so the device is chosen explicitly instead
    // of relying on what the page showed first.
    m_spPage->SelectDevice(pIpod);
    EXPECT_EQ(Rows(), kIpodRows) << "an iPod has no folder rows and no sync rows while nothing is chosen";
    CHandheldSyncTree& tree = m_spPage->GetSyncTree();
    // The tick goes through the handler a user's tick would reach, and the rows are read right
    // after it without pumping, so the page has to rebuild them within the call.
    ASSERT_EQ(1, tree.OnItemCheckChanged(tree.FindItem(kSyncKindMediaType, u"Audio"), true));
    EXPECT_EQ(Rows()[0], "Auto-eject: None");
    EXPECT_EQ(Rows()[1], "Auto-sync on connect") << "a sync selection brings the sync rows at once";
    EXPECT_EQ(Rows()[2], "Delete from handheld any files not in sync list");

    CHHManager* pWmdm = AddFolderDevice("Player", kHHDeviceWMDM);
    m_spPage->SelectDevice(pWmdm);
    const std::vector<std::string> astrWmdm = Rows();
    EXPECT_NE(std::find(astrWmdm.begin(), astrWmdm.end(), "Get play stats from handheld on connect"), astrWmdm.end());
    EXPECT_EQ(std::find(astrWmdm.begin(), astrWmdm.end(), "Resync if Date Modified has changed"), astrWmdm.end());
    const std::vector<std::string> astrPaths = Rows(u"Files & Paths");
    // Matches by prefix, because a label may go on with the current value; rfind with position 0
    // can find the text only at the very start.
    const auto HasRow = [&](const char* pszStart) {
        return std::any_of(astrPaths.begin(), astrPaths.end(),
                           [&](const std::string& strRow) { return strRow.rfind(pszStart, 0) == 0; });
    };
    EXPECT_FALSE(HasRow("Playlist Format")) << "not for a device of type 2";
    EXPECT_TRUE(HasRow("Audio Path"));
    EXPECT_EQ(astrPaths[0], "Use WMDM (allows protected WM content)") << "the MTP choice comes first";
    EXPECT_EQ(4, Rows(u"Device management").size()) << "add, rename, remove and ignore, redetect";
}

TEST_F(HandheldOptionsPageTest, ChoosingAnotherDeviceStoresTheShownOneFirst)
{
    CHHManager* pFirst = AddFolderDevice("First");
    CHHManager* pSecond = AddFolderDevice("Second");
    Show();
    ASSERT_EQ(pFirst, m_spPage->GetCurrentDevice());
    // Index 1 of the choices, the value for a device that has no thread count stored.
    EXPECT_EQ(1, Value({u"Conversion", u"Simultaneous Conversions"})) << "nothing stored shows \"2\"";
    SetValue({u"Enable album artwork support if possible"}, 0);
    // Index 3 is the choice "4", so the device must end up with the number 4 and not with the
    // index.
    SetValue({u"Conversion", u"Simultaneous Conversions"}, 3);
    SetValue({u"Conversion", u"Audio", u"Mode"}, 1);
    CHandheldSyncTree& tree = m_spPage->GetSyncTree();
    (void)tree.OnItemCheckChanged(tree.FindItem(kSyncKindMediaType, u"Image"), true);

    // Nothing has called OnOK, so whatever the first device holds after this line was stored by
    // the switch itself.
    m_spPage->SelectDevice(pSecond);
    // The fallback passed here is 1 and the expected value 0, so the check passes only if the edit
    // was written. The next line works the same way with fallback 0 and expected 4.
    EXPECT_EQ(0, pFirst->GetDescription().GetInt(u"AlbumArtEnabled", 1));
    EXPECT_EQ(4, pFirst->GetDeviceSettingInt(u"Conversion - Convert Threads", 0));
    EXPECT_EQ(1, pFirst->GetAudioConversion().nMode);
    CWStringArray astrTypes;
    ASSERT_EQ(1, pFirst->GetSyncMediaTypes(astrTypes));
    EXPECT_EQ(CWString(u"Image"), astrTypes[0]);
    EXPECT_EQ(1, Value({u"Enable album artwork support if possible"})) << "the second device's own values";
    // The same tree object serves both devices, so its ticks must have been replaced by the second
    // device's, which has none.
    EXPECT_TRUE(tree.GetMediaTypes().IsEmpty());

    m_spPage->SelectDevice(pFirst);
    EXPECT_EQ(3, Value({u"Conversion", u"Simultaneous Conversions"})) << "a stored 4 shows \"4\"";
    EXPECT_EQ(1, tree.GetMediaTypes().GetCount());

    // Switching back and forth with nothing edited leaves the settings files as they are.
    const auto SettingsFiles = [] {
        // Maps each regular file in the settings folder to its inode number. A file that is added,
        // removed or replaced by a newly created one changes the map, even when the new text
        // equals the old; the contents themselves are not compared.
        std::map<std::string, ino_t> mapFiles;
        for (const auto& entry : std::filesystem::directory_iterator(GetSettingsFolder().ToUtf8())) {
            struct stat st {};
            if (entry.is_regular_file() && ::stat(entry.path().c_str(), &st) == 0)
                mapFiles[entry.path().filename().string()] = st.st_ino;
        }
        return mapFiles;
    };
    // Taken after the edits above were stored and the first device was shown again, so the two
    // switches that follow start with nothing pending.
    const auto before = SettingsFiles();
    m_spPage->SelectDevice(pSecond);
    m_spPage->SelectDevice(pFirst);
    EXPECT_EQ(before, SettingsFiles());
}

TEST_F(HandheldOptionsPageTest, APageOpenedForOneDeviceHidesRemovingAndRedetecting)
{
    CHHManager* pFirst = AddFolderDevice("First");
    CHHManager* pSecond = AddFolderDevice("Second");
    // The UID makes this a page for one device, which is what takes the remove and redetect rows
    // away; the list is then two rows instead of four.
    Show(pSecond->GetDeviceUID());
    EXPECT_EQ(pSecond, m_spPage->GetCurrentDevice());
    const std::vector<std::string> astrRows = {"Add device...", "Rename device..."};
    EXPECT_EQ(Rows(u"Device management"), astrRows);
    // Choosing a different device must not bring the hidden rows back, since the restriction
    // belongs to the page and not to the device it was opened for.
    m_spPage->SelectDevice(pFirst);
    EXPECT_EQ(Rows(u"Device management"), astrRows) << "for as long as the page lives";

    // A new name shows in the list at once.
    m_strTyped = "Walkman";
    // The command notice is handed to the page directly, as a press on the row would send it. The
    // prompt is answered with "Walkman", and the device renamed is the one shown now, the first,
    // not the one the page was opened for.
    ASSERT_EQ(
        1, m_spPage->OnOptionsTreeCtrlEvent(
               kVXPropertyNoticeCommand, CPropertiesHandheldDlg::RowPath({u"Device management", u"Rename device..."})));
    EXPECT_EQ(CWString(u"Walkman"), pFirst->GetDisplayableName(false));
    // The list holds the longer form of the name that GetDisplayableName(true) gives, so that form
    // is looked up, without regard to case.
    EXPECT_TRUE(m_spPage->GetDeviceNames().ContainsNoCase(pFirst->GetDisplayableName(true).View()));
}

TEST_F(HandheldOptionsPageTest, ConversionRowsOfferTheDevicesVideoModesAndClampTheCustomImageSize)
{
    // The rest of the test reads the Video and Image groups, so it stops here if the product does
    // not offer them.
    ASSERT_TRUE(GetProductOption(19) && GetProductOption(20)) << "the product converts images and videos";
    CHHManager* pIpod = AddFolderDevice("Pod", kHHDeviceIpod);
    // Stored before the page opens, so the page has to cope with a mode that its own list of
    // choices for this device does not contain.
    pIpod->SetDeviceSettingInt(u"Conversion - Video Conversion Mode", 1);
    Show();
    CWString strVideo;
    const CWString strVideoPath = CPropertiesHandheldDlg::RowPath({u"Conversion", u"Video", u"Mode"});
    ASSERT_TRUE(m_spPage->GetRows().GetRowValueText(strVideoPath, strVideo, 1));
    EXPECT_EQ(CWString(u"No conversion"), strVideo) << "WMV is no choice of an iPod";
    // Accepting the page stores what it shows, so the stored mode 1 gives way to 0, "No
    // conversion".
    EXPECT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_EQ(0, pIpod->GetVideoConversionMode());

    struct SCase {
        const char* pszTyped;
        std::pair<int, int> size;
    };
    const CWString strImagePath = CPropertiesHandheldDlg::RowPath({u"Conversion", u"Image", u"Mode"});
    // Each side is limited on its own: 20000x10 becomes 8192 wide and 16 high. Text that is not a
    // size gives 640x480, and 320x240 is kept as typed.
    for (const SCase& c : {SCase{"20000x10", {8192, 16}}, SCase{"abc", {640, 480}}, SCase{"320x240", {320, 240}}}) {
        SCOPED_TRACE(c.pszTyped);
        m_strTyped = c.pszTyped;
        // Choice 4 is the custom size, whose notice opens the prompt that m_strTyped answers.
        // Setting the value by code is followed by the notice sent by hand, because the notice is
        // what the page acts on.
        m_spPage->GetRows().SetRowValueNumber(strImagePath, 4);
        (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeChanged, strImagePath);
        // The size is on the device as soon as the notice returns, without OnOK.
        EXPECT_EQ(c.size, pIpod->GetImageConversionCustomSize());
        // The row is still found by the path ending in "Mode" although its label now reads, for
        // the first case, "JPEG (8192x16)"; the path does not follow the label.
        EXPECT_EQ(m_spPage->GetRows().FindRowByPath(strImagePath)->GetText(0),
                  CWString::FormatNew(u"JPEG (%dx%d)", c.size.first, c.size.second));
    }
}

TEST_F(HandheldOptionsPageTest, TheSyncTreeTicksWholeBranchesOnce)
{
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    // Naming a list by path also makes the groups on the way, here "Music" and, for the next list,
    // "Old" inside it. Only the lists' own IDs are returned, so the ID of "Music" has to be
    // searched for further down.
    const int nRock = pPlaylists->CreatePlaylistByPath(u"Music\\Rock", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0,
                                                       false);
    const int nDeep = pPlaylists->CreatePlaylistByPath(u"Music\\Old\\Swing", PLAYLIST_KIND_PLAYLIST, 0, true, false, {},
                                                       0, false);
    const int nLoose = pPlaylists->CreatePlaylistByPath(u"Loose", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    ASSERT_GT(nRock, 0);
    ASSERT_GT(nDeep, 0);
    CHHManager* pDevice = AddFolderDevice("Pocket");
    Show();
    CHandheldSyncTree& tree = m_spPage->GetSyncTree();

    (void)tree.OnItemCheckChanged(tree.FindItem(kSyncKindMediaType, CWString()), true);
    EXPECT_EQ(3, tree.GetMediaTypes().GetCount()) << "the header ticks every media type";
    (void)tree.OnItemCheckChanged(tree.FindItem(kSyncKindMediaType, u"Audio"), true);
    EXPECT_EQ(3, tree.GetMediaTypes().GetCount()) << "a second tick adds nothing";
    (void)tree.OnItemCheckChanged(tree.FindItem(kSyncKindMediaType, CWString()), false);
    EXPECT_TRUE(tree.GetMediaTypes().IsEmpty());

    // A click on a tick box ticks and unticks; beside it, it ticks nothing.
    m_spPage->MoveToRect(VXRect(0, 0, 640, 480));
    Pump();
    VXViewItem* pAudio = tree.FindItem(kSyncKindMediaType, u"Audio");
    VXItemParts parts;
    // The parts are rectangles from the laid-out tree, which is why the page is given a size and
    // messages are pumped first.
    ASSERT_TRUE(GetItemParts(tree, pAudio, parts));
    ASSERT_FALSE(parts.check.IsRectEmpty());
    EXPECT_EQ(1, tree.OnItemClick(pAudio, parts.check.CenterPoint()));
    ASSERT_EQ(1, tree.GetMediaTypes().GetCount());
    EXPECT_EQ(u"Audio", tree.GetMediaTypes()[0]);
    (void)tree.OnItemClick(pAudio, VXPoint(parts.check.right + 20, parts.check.CenterPoint().y));
    EXPECT_EQ(1, tree.GetMediaTypes().GetCount());
    (void)tree.OnItemClick(pAudio, parts.check.CenterPoint());
    EXPECT_TRUE(tree.GetMediaTypes().IsEmpty());

    CDynArray<int> anMusic;
    // Parent 0 is the root, so this yields the top-level entries, among them "Music" and "Loose".
    pPlaylists->GetChildPlaylistIDs(0, anMusic, false);
    int nMusic = 0;
    for (const int nID : anMusic)
        if (pPlaylists->GetPlaylistByID(nID)->GetName() == u"Music")
            nMusic = nID;
    ASSERT_GT(nMusic, 0);
    (void)tree.OnItemCheckChanged(tree.FindItem(kSyncKindPlaylist, CWString::FormatNew(u"%d", nMusic)), true);
    // The order in which the tree gathers the lists is not part of the claim, so both sides are
    // sorted; the parameter is a copy and the tree's own result stays as it is.
    const auto Sorted = [](std::vector<int> anIDs) {
        std::sort(anIDs.begin(), anIDs.end());
        return anIDs;
    };
    EXPECT_EQ(Sorted({nRock, nDeep}), Sorted(tree.GetPlaylists()))
        << "a group stands for the lists below it at any depth, not for itself";
    (void)tree.OnItemCheckChanged(tree.FindItem(kSyncKindPlaylist, u"0"), true);
    // Item "0" is the header over all playlists. Ticking it adds "Loose" to the two that were
    // ticked already, and neither of those appears twice.
    EXPECT_EQ(Sorted({nRock, nDeep, nLoose}), Sorted(tree.GetPlaylists()));
    EXPECT_EQ(1, m_spPage->OnOK(0, 0));
    std::vector<int> anStored;
    (void)pDevice->GetSyncPlaylists(anStored);
    // Not sorted here: the device must return the IDs in the order the tree gave them.
    EXPECT_EQ(tree.GetPlaylists(), anStored);
    // Without a device there is nothing to save to, and the call answers 0.
    EXPECT_EQ(0, tree.SaveToDevice(nullptr));
}

TEST_F(HandheldOptionsPageTest, TheSyncTreeHeadersStandApartAndANewPlaylistKeepsTheTicks)
{
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    const int nRock = pPlaylists->CreatePlaylistByPath(u"Rock", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    ASSERT_GT(nRock, 0);
    (void)AddFolderDevice("Pocket");
    Show();
    m_spPage->MoveToRect(VXRect(0, 0, 640, 480));
    Pump();
    CHandheldSyncTree& tree = m_spPage->GetSyncTree();
    // The rectangles are read straight from the items below, so the layout is brought up to date
    // first.
    tree.RecalcLayout(0);
    VXViewItem* pMedia = tree.FindItem(kSyncKindMediaType, CWString());
    VXViewItem* pAudio = tree.FindItem(kSyncKindMediaType, u"Audio");
    VXViewItem* pVideo = tree.FindItem(kSyncKindMediaType, u"Video");
    VXViewItem* pPlaylistsHeader = tree.FindItem(kSyncKindPlaylist, u"0");
    ASSERT_TRUE(pMedia && pAudio && pVideo && pPlaylistsHeader);
    // A row is the line height plus 3, and a header is 120 percent of a row in whole numbers: a
    // line height of 17 gives rows of 20 and headers of 24.
    const int nRow = tree.GetLineHeight() + 3;
    EXPECT_EQ(nRow, pAudio->m_rect.Height());
    EXPECT_EQ(nRow * 120 / 100, pMedia->m_rect.Height());
    EXPECT_EQ(pVideo->m_rect.bottom + 4, pPlaylistsHeader->m_rect.top) << "a gap after a header's rows";
    EXPECT_EQ(pMedia->m_rect.bottom, pAudio->m_rect.top);
    // The header text in weight 600 takes more ink than in the rows' weight.
    const auto Ink = [&tree](VXViewItem* pItem) {
        VXDrawContext dc;
        // Each call paints the tree anew into an off-screen bitmap, so a changed font weight shows
        // in the next count.
        EXPECT_TRUE(dc.Prepare(300, 400));
        (void)tree.PaintContent(dc, VXRect(0, 0, 300, 400), VXPoint(-1, -1));
        VXItemParts parts;
        EXPECT_TRUE(GetItemParts(tree, pItem, parts));
        int nInk = 0;
        // Counts the pixels in the item's text rectangle that differ from the background colour,
        // so heavier strokes give a larger number.
        for (int y = parts.text.top; y < parts.text.bottom; ++y)
            for (int x = parts.text.left; x < parts.text.right; ++x)
                nInk += GetPixel(dc.GetDC(), x, y) != tree.colours.back ? 1 : 0;
        return nInk;
    };
    const int nHeaderInk = Ink(pMedia);
    // At 100 percent the header has the weight of the rows, which gives the count to compare with.
    tree.topFontWeightPercent = 100;
    // The bold header must exceed the plain one by more than a tenth: if the plain text covers 500
    // pixels, the bold one needs at least 551.
    EXPECT_GT(nHeaderInk, Ink(pMedia) * 11 / 10);
    // Puts back the header weight that the first count was taken with.
    tree.topFontWeightPercent = 150;

    (void)tree.OnItemCheckChanged(tree.FindItem(kSyncKindPlaylist, IntToText(nRock)), true);
    (void)tree.OnItemCheckChanged(pAudio, true);
    const int nJazz = pPlaylists->CreatePlaylistByPath(u"Jazz", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    ASSERT_GT(nJazz, 0);
    // Creating the list in the database does not touch the tree; the row appears only once the
    // router has passed on the notice.
    EXPECT_EQ(nullptr, tree.FindItem(kSyncKindPlaylist, IntToText(nJazz)));
    (void)GetRouter()->ExecuteCommand(HVC_NOTIFY_PLAYLIST_ADDED, nJazz, -1, nullptr, 0, 0, nullptr, 0);
    Pump();
    EXPECT_NE(nullptr, tree.FindItem(kSyncKindPlaylist, IntToText(nJazz))) << "the page hands the notice to its tree";
    // The new list comes in unticked, and the ticks made before the notice are still there.
    EXPECT_EQ(std::vector<int>{nRock}, tree.GetPlaylists());
    EXPECT_EQ(1, tree.GetMediaTypes().GetCount());
    // The header is looked up again instead of using pMedia, since the notice may have rebuilt the
    // rows.
    EXPECT_TRUE(tree.FindItem(kSyncKindMediaType, CWString())->IsExpanded());
}

TEST_F(HandheldOptionsPageTest, SizePairsParseTwoNumbersWithinTheRange)
{
    struct SCase {
        const char16_t* pszText;
        bool bParsed;
        std::pair<int, int> size;
    };
    // The bounds are 16 and 8192 and the fallback is 640x480. A number out of range still parses
    // and is moved to the nearest bound, so 10x9000 gives 16x8192. One number, three numbers, a
    // part that is no number and empty text all return false and yield the fallback pair.
    const SCase aCases[] = {
        {u"320x240", true, {320, 240}}, {u"320", false, {640, 480}},   {u"10x9000", true, {16, 8192}},
        {u"1x2x3", false, {640, 480}},  {u"ax480", false, {640, 480}}, {u"", false, {640, 480}},
    };
    for (const SCase& c : aCases) {
        std::pair<int, int> size;
        EXPECT_EQ(c.bParsed, ParseSizePair(size, c.pszText, u"x", 16, 8192, 640, 480)) << CWString(c.pszText).ToUtf8();
        EXPECT_EQ(c.size, size) << CWString(c.pszText).ToUtf8();
    }
    EXPECT_EQ(CWString(u"320x240"), FormatSizePair({320, 240}, u"x"));
}

TEST_F(HandheldOptionsPageTest, TheFolderDeviceDialogRefusesWhatCannotBeADevice)
{
    CHHDeviceMap& engine = Engine();
    // No window is created: the path is set as a member and OnOK is called with the engine, so the
    // checks run without controls.
    CHHProxyDeviceConfigureDlg dialog(nullptr);
    EXPECT_FALSE(dialog.OnOK(engine));
    EXPECT_EQ(m_astrBoxes.back(), "Must Specify Path");

    const fs::path full = HomePath() / "full";
    fs::create_directories(full);
    std::ofstream(full / "song.mp3") << "x";
    dialog.m_strPath = CWString::FromUtf8(full.string());
    // Stays IDNO to the end of the test, so a folder accepted further down was accepted without a
    // yes from the user.
    m_nAnswer = IDNO;
    EXPECT_FALSE(dialog.OnOK(engine)) << "a folder with files is used only when the user agrees";
    EXPECT_EQ(m_astrBoxes.back(), "Confirm Path");
    // A refused path must leave no device behind.
    EXPECT_EQ(nullptr, dialog.GetDevice());

    const fs::path blocked = HomePath() / "blocked";
    std::ofstream(blocked) << "a file";
    // "blocked" is a regular file, so no folder can be made beneath it and the path has to be
    // refused.
    dialog.m_strPath = CWString::FromUtf8((blocked / "inside").string());
    EXPECT_FALSE(dialog.OnOK(engine));
    EXPECT_EQ(m_astrBoxes.back(), "Invalid Path");

    // Neither "new" nor "device" exists yet, so more than one level has to be created.
    const fs::path fresh = HomePath() / "new" / "device";
    dialog.m_strPath = CWString::FromUtf8(fresh.string());
    ASSERT_TRUE(dialog.OnOK(engine)) << "a folder that is not there yet is made";
    EXPECT_TRUE(fs::is_directory(fresh));
    ASSERT_NE(nullptr, dialog.GetDevice());
    EXPECT_TRUE(dialog.GetDevice()->IsConnected());
    EXPECT_EQ(CWString(u"My Device"), dialog.GetDevice()->GetDisplayableName(false));

    // A folder that holds only "Thumbs.db" is as good as empty: no question.
    const fs::path thumbs = HomePath() / "thumbs";
    fs::create_directories(thumbs);
    std::ofstream(thumbs / "Thumbs.db") << "x";
    CHHProxyDeviceConfigureDlg second(nullptr);
    second.m_strPath = CWString::FromUtf8(thumbs.string());
    // The count is taken before OnOK, so that a box of any kind during the call would show.
    const size_t nBoxes = m_astrBoxes.size();
    EXPECT_TRUE(second.OnOK(engine));
    EXPECT_EQ(nBoxes, m_astrBoxes.size());
}

TEST_F(HandheldOptionsPageTest, TheFolderDeviceDialogTakesATypedOrBrowsedFolder)
{
    std::u16string strBrowsed;
    std::u16string strStartedAt;
    // Stands in for the folder picker: it notes where the picker was told to start and answers
    // with strBrowsed, where an empty string means the user cancelled. It refers to locals of this
    // test, so it is taken out again before they end.
    SetFileDialogResponder([&](const SFileDialogRequest& request) {
        strStartedAt = request.m_strFolder;
        SFileDialogAnswer answer;
        answer.m_bChosen = !strBrowsed.empty();
        answer.m_astrPaths = {strBrowsed};
        return answer;
    });
    (void)Engine();
    CHHProxyDeviceConfigureDlg dialog;
    // Created as a real window without a modal loop, so the test can fill the controls and send
    // commands itself.
    ASSERT_TRUE(dialog.Create(kProxyDeviceDlgId));
    EXPECT_EQ(CWString(u"Device Path"), dialog.GetWindowText());
    EXPECT_EQ(CWString(u"My Device"), dialog.GetDlgItemText(kProxyDeviceNameId));
    EXPECT_TRUE(dialog.GetDlgItemText(kProxyDevicePathId).IsEmpty());

    const CWString strTyped = CWString::FromUtf8((HomePath() / "typed").string());
    dialog.SetDlgItemText(kProxyDevicePathId, strTyped.GetString());
    (void)dialog.OnCmdMsg(kProxyDeviceBrowseId, BN_CLICKED);
    EXPECT_EQ(strTyped.View(), strStartedAt) << "the picker starts at the typed folder";
    EXPECT_EQ(strTyped, dialog.GetDlgItemText(kProxyDevicePathId)) << "a cancelled picker keeps what was typed";
    const CWString strPicked = CWString::FromUtf8((HomePath() / "picked").string());
    strBrowsed = strPicked.View();
    (void)dialog.OnCmdMsg(kProxyDeviceBrowseId, BN_CLICKED);
    EXPECT_EQ(strPicked, dialog.GetDlgItemText(kProxyDevicePathId));

    dialog.SetDlgItemText(kProxyDevicePathId, u"");
    // Called without an engine, this form works on the controls, so the path just emptied is what
    // it must refuse.
    dialog.OnOK();
    EXPECT_EQ(m_astrBoxes.back(), "Must Specify Path");
    EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd())) << "the dialog stays open";
    EXPECT_EQ(nullptr, dialog.GetDevice());
    dialog.SetDlgItemText(kProxyDeviceNameId, u"Backpack");
    dialog.SetDlgItemText(kProxyDevicePathId, strPicked.GetString());
    dialog.OnOK();
    // The refusal before left the dialog usable: the second OnOK on the same window makes the
    // device.
    ASSERT_NE(nullptr, dialog.GetDevice());
    EXPECT_TRUE(fs::is_directory(HomePath() / "picked"));
    EXPECT_EQ(CWString(u"Backpack"), dialog.GetDevice()->GetDisplayableName(false));
    EXPECT_TRUE(dialog.GetDevice()->IsConnected());
    dialog.DestroyWindow();
    SetFileDialogResponder(nullptr);
}

TEST_F(HandheldOptionsPageTest, TheCacheBuilderStacksConversionsForExactlyItsDevice)
{
    const fs::path music = HomePath() / "Music";
    fs::create_directories(music);
    CMediaInfoArray added(GetHVDB());
    for (const char* pszName : {"take1.wav", "take2.wav"}) {
        // A tenth of a second of sound is enough and keeps the conversions short.
        WriteTestWav(music / pszName, kTestWavSampleRate / 10);
        ASSERT_TRUE(GetHVDB()->GetMFDB()->AddFile(CWString::FromUtf8((music / pszName).string()), &added,
                                                  kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0, 0, 0,
                                                  false));
    }
    // A cue track over the first half of take1.wav: its copy is that half, named for the track.
    CMediaFile* pTrack = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    ASSERT_NE(nullptr, pTrack);
    // Every value is wrapped in CWString so that all the pairs have one type, as a braced list
    // needs. The ";2" after the file name makes the entry track 2 of that file and shows up again
    // in the name of its copy.
    for (const auto& [pszField, strValue] :
         {std::pair{u"Filename", CWString::FromUtf8((music / "take1.wav").string() + ";2")},
          std::pair{u"File Type", CWString(u"wav")}, std::pair{u"Media Type", CWString(u"Audio")},
          std::pair{u"Name", CWString(u"Half")}, std::pair{u"Playback Range", CWString(u"0-50")}})
        (void)pTrack->SetString(pszField, strValue, false);
    // Adds the track to the two files, so the loop over the results below covers all three.
    added.Append(pTrack->GetKey());
    CHHManager* pDevice = AddFolderDevice("Pocket");
    pDevice->SetUseStackFile(1);
    pDevice->SetConversionEncoderName(u"MP3 Encoder");
    // The device takes only mp3, so the wav files and the track all have to be converted.
    pDevice->GetDescription().SetString(u"SupportedFileTypes", u"mp3");
    std::vector<CHHCacheStackBuilder*> apFinished;
    static std::vector<CHHCacheStackBuilder*>* s_pFinished = nullptr;
    // Assigned apart from the definition because a static is initialised only once, while the
    // vector is new on each run. The hook has no captures and reaches the vector through this
    // pointer.
    s_pFinished = &apFinished;
    CHHCacheStackBuilder::SetFinishedHook([](CHHCacheStackBuilder* pBuilder) { s_pFinished->push_back(pBuilder); });
    // Pumps messages while it waits, so work handed to this thread can go on, and gives up after
    // 15000 rounds of 2 ms, at least 30 seconds. The count is the total of finished builders so
    // far, and one too many fails as well.
    const auto Wait = [&](size_t nCount) {
        for (int i = 0; i < 15000 && apFinished.size() < nCount; ++i) {
            PumpWindowMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return apFinished.size() == nCount;
    };

    // A device that is gone builds nothing, not even for the engine's other device.
    std::unique_ptr<CHHCacheStackBuilder> spNone(new CHHCacheStackBuilder(&Engine(), u"{gone}"));
    EXPECT_EQ(0, spNone->GetFileCount());
    // A builder with nothing to do still reports that it has finished.
    ASSERT_TRUE(Wait(1));

    std::unique_ptr<CHHCacheStackBuilder> spBuilder(new CHHCacheStackBuilder(&Engine(), pDevice->GetDeviceUID()));
    // Two wav files and the cue track, each counted as a file of its own though the track shares
    // take1.wav.
    EXPECT_EQ(3, spBuilder->GetFileCount());
    ASSERT_TRUE(Wait(2));
    EXPECT_EQ(3, spBuilder->GetStackedCount());
    EXPECT_EQ(u"Complete", spBuilder->GetProgressPage()->GetStatusText());
    EXPECT_EQ(u"Close", spBuilder->GetProgressPage()->GetButtonText());
    CFileStackHelper stacks(GetHVDB());
    for (int i = 0; i < added.GetCount(); ++i) {
        // Looks for the copy by the device's own location and rule, with -1 meaning that none was
        // found.
        const int nKey = stacks.FindStackFileOfType(pDevice->GetConversionStackLocation(), added.GetFileAt(i), u"mp3",
                                                    pDevice->GetConversionStackRule(), false, CWString());
        ASSERT_NE(-1, nKey);
        CMediaFile* pKept = GetHVDB()->GetFileMap()->GetFile(nKey);
        EXPECT_EQ(CWString(kHHConversionStackTag), pKept->GetString(u"Stack Tag"));
        EXPECT_TRUE(fs::exists(pKept->GetString(u"Filename").ToUtf8()));
        EXPECT_EQ(u"", pKept->GetString(u"Playback Range")) << "a copy is the track alone";
    }
    const fs::path trackCopy = GetHVDB()
                                   ->GetFileMap()
                                   ->GetFile(stacks.FindStackFileOfType(pDevice->GetConversionStackLocation(), pTrack,
                                                                        u"mp3", pDevice->GetConversionStackRule(),
                                                                        false, CWString()))
                                   ->GetString(u"Filename")
                                   .ToUtf8();
    // The name is built from the source file, the track number and the track's name, which keeps
    // it apart from the copy of the whole take1.wav.
    EXPECT_EQ("take1 (2 - Half).mp3", trackCopy.filename().string());
    EXPECT_EQ(std::vector<std::string>{"Half"}, ReadTagLibValues(trackCopy, "TITLE")) << "tagged from the library";
    // Built once, the cache is only looked at.
    std::unique_ptr<CHHCacheStackBuilder> spAgain(new CHHCacheStackBuilder(&Engine(), pDevice->GetDeviceUID()));
    // Nothing has changed since the second builder, so all three copies are found and none is left
    // to build.
    EXPECT_EQ(0, spAgain->GetFileCount());
    ASSERT_TRUE(Wait(3));
    // Taken out before apFinished ends, because the hook writes into it.
    CHHCacheStackBuilder::SetFinishedHook(nullptr);
}

} // namespace handheld_options_page
