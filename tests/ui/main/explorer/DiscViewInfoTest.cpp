// The disc places: the drives' own place, a drive named by its disc, a folder on it; the files
// of a mounted disc listed with their tags; nothing without a disc; eject through the volume
// provider; the text form keeps drive and folder.

#include "ui/main/explorer/DiscViewInfo.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "playback/zones/ZoneServices.h"
#include "support/HalvoraTest.h"
#include "support/TagFixtures.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/explorer/DiscAnalyzers.h"
#include "ui/main/explorer/DiscViewHeaderWnd.h"
#include "ui/main/explorer/ExplorerViewInfo.h"
#include "ui/main/jobpages/DiscTrackList.h"
#include "ui/main/jobpages/JobPageMenuSections.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/menus/PlaceMenuProbe.h"

namespace fs = std::filesystem;

namespace {

// A folder with one song at its top and one in Extras stands as the disc in /dev/sr0, served by a
// simulated volume provider to a full player core with a loaded library. The tests make
// CHVDiscViewInfo objects for that drive and check their files, commands, menus, names and saved
// text, often ejecting the disc to see the empty case. Hooks such as the action runner or the
// burner lookup are set by a test and cleared at its end, as their lambdas refer to its locals.
// After an eject, moving the test clock lets the drive table read the drive again.
class DiscViewInfoTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_disc = HomePath() / "cdrom";
        fs::create_directories(m_disc / "Extras");
        // The two titles differ, so a listing shows by name whether it went into the subfolder.
        std::ofstream(m_disc / "one.mp3", std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Disc Song")) + MpegFrames(4);
        std::ofstream(m_disc / "Extras" / "two.mp3", std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Extra Song")) + MpegFrames(4);
        // The disc has to be in the drive before RescanDrives() below, which fills the library's
        // table of drives.
        m_volumes.SetOpticalDisc(u"/dev/sr0", CWString::FromUtf8(m_disc.string()), 0x1234ABCD, u"MY DISC");
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const fs::path pathLibrary = HomePath() / "Library";
        fs::create_directories(pathLibrary);
        // The library comes before the first use of GetHVDB(), whose removable table is scanned
        // next.
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1));
        GetHVDB()->GetRMDB()->RescanDrives();
        InstallExplorer();
    }
    // Takes things down from the top: the view kinds and zone services, then the core, and only
    // after it the factory makers and the preferences key that was opened before the core was
    // made.
    void TearDown() override
    {
        ResetViewInfoKinds();
        ResetPlayerZoneServices();
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Joins the names with commas in list order, for example "Disc Song,Extra Song"; an empty list
    // gives an empty string.
    static std::string Names(const CMediaInfoArray& files)
    {
        std::string str;
        for (int i = 0; i < files.GetCount(); ++i)
            str += (i ? "," : "") + files.GetFileAt(i)->GetString(u"Name").ToUtf8();
        return str;
    }

    fs::path m_disc;
    CSimulatedVolumeProvider m_volumes;
    // Declared after m_volumes because it takes its address. Members are destroyed in reverse
    // order, so the scope ends before the provider it points to.
    CScopedVolumeProvider m_scope{&m_volumes};
};

TEST_F(DiscViewInfoTest, ADriveListsItsDiscsMediaFilesAndAFolderOnlyItsOwn)
{
    // An empty path stands for the whole drive, a path for a folder on it.
    CHVDiscViewInfo drive(u"/dev/sr0", CWString());
    EXPECT_EQ(1, drive.IsWholeDrive());
    EXPECT_EQ("Album", drive.GetSmallIconImageName().ToUtf8());
    EXPECT_EQ(0x1234ABCD, static_cast<uint32_t>(drive.GetInt(u"Volume ID", 0)));
    EXPECT_TRUE(drive.HasChildItems()) << "a data disc may hold folders";
    CMediaInfoArray files(GetHVDB());
    ASSERT_EQ(1, drive.GetFiles(files, nullptr, -1));
    EXPECT_EQ("Disc Song", Names(files)) << "the subfolder switch is off at first";
    GetFlavorOrBase().SetShowSubfolderFiles(1);
    ASSERT_EQ(1, drive.GetFiles(files, nullptr, -1));
    // Switched off again before the folder is listed further down, so that listing also runs with
    // the setting off.
    GetFlavorOrBase().SetShowSubfolderFiles(0);
    // The array still held one file from the first listing; a count of two and not three shows
    // that GetFiles() replaces the contents.
    EXPECT_EQ(2, files.GetCount());
    // The order of the two songs is left open, so each is looked for by itself.
    EXPECT_NE(std::string::npos, Names(files).find("Disc Song"));
    EXPECT_NE(std::string::npos, Names(files).find("Extra Song"));

    // The leading slashes are dropped and a closing one is added, so "//Extras" becomes "Extras/";
    // the display name has neither.
    CHVDiscViewInfo folder(u"/dev/sr0", u"//Extras");
    EXPECT_EQ("Extras/", folder.GetPath().ToUtf8());
    EXPECT_EQ("Extras", folder.GetDisplayName().ToUtf8());
    EXPECT_EQ("Folder", folder.GetSmallIconImageName().ToUtf8());
    ASSERT_EQ(1, folder.GetFiles(files, nullptr, -1));
    EXPECT_EQ("Extra Song", Names(files));
}

// Closing a drive's view submits its disc only when the drive of its files (a data disc's are
// kept under its volume number) had the pending mark
// and preference 9 is on; the mark goes either way.
TEST_F(DiscViewInfoTest, ClosingADrivesViewSubmitsAMarkedDiscOnlyWithPreferenceNine)
{
    std::vector<SDiscAction> aActions;
    SetDiscActionRunner([&](const CWString& strDrive, const SDiscAction& action) {
        EXPECT_EQ("/dev/sr0", strDrive.ToUtf8());
        aActions.push_back(action);
    });
    std::set<std::string> marked;
    std::string strAsked;
    // Stands for the store of pending marks: asking for a drive removes its mark and tells whether
    // there was one, so a second question would get false. strAsked keeps the drives asked for, to
    // explain a failure.
    SetDiscPendingMarkTaker([&](const CWString& strDrive) {
        strAsked += strDrive.ToUtf8() + ";";
        return marked.erase(strDrive.ToUtf8()) != 0;
    });
    // Opens and closes a drive's view once, with the mark and the preference set beforehand. A
    // failed ASSERT in here leaves only this lambda, not the test.
    const auto closeView = [&](bool bMarked, int nPreference) {
        marked.clear();
        if (bMarked)
            marked.insert("/dev/sr0");
        (void)GetSettingsHelper().SetInt(kDiscSubmitOnCloseSetting, nPreference);
        auto spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(VXWnd::Create(spParent.get(), 0, kit_test::kKitClass, u"kit", WS_POPUP | WS_VISIBLE, 0, nullptr,
                                  true, true, VXRect(0, 0, 600, 400), VXWndRef()));
        CHVDiscViewInfo drive(u"/dev/sr0", CWString());
        std::unique_ptr<CHVViewContent> spContent = drive.CreateView(VXWndRef::FromWnd(spParent.get()), 0);
        ASSERT_NE(nullptr, spContent);
        ::DestroyWindow(spContent->GetViewRef().GetHwnd());
        // By now the view's window is destroyed; the content object follows and the parent window
        // goes last.
        spContent.reset();
        spParent->Destroy();
    };
    const struct {
        const char* pszCase;
        bool bMarked;
        int nPreference;
        size_t nActions;
    } aCases[] = {{"marked, preference on", true, 1, 1},
                  {"marked, preference off", true, 0, 0},
                  {"not marked, preference on", false, 1, 0}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszCase);
        // Cleared for each case, so the count below is that case's alone.
        aActions.clear();
        closeView(c.bMarked, c.nPreference);
        EXPECT_TRUE(marked.empty()) << "the mark is taken also when nothing is submitted; asked: " << strAsked;
        ASSERT_EQ(c.nActions, aActions.size());
        // The case that submits is the only one with an action to look at; the other two leave the
        // vector empty.
        if (c.nActions) {
            EXPECT_TRUE(aActions[0].bSubmit);
            EXPECT_FALSE(aActions[0].bLookupAndMark);
            EXPECT_FALSE(aActions[0].bLookupAgain);
            EXPECT_TRUE(aActions[0].bInline);
        }
    }
    // Both hooks refer to locals of this test, so they are removed before those go.
    SetDiscPendingMarkTaker(nullptr);
    SetDiscActionRunner(nullptr);
}

TEST_F(DiscViewInfoTest, AZonesPlayDiscTakesTheTracksOfTheDiscInTheDrive)
{
    CMediaInfoArray files(GetHVDB());
    // An empty drive name stands for the first drive.
    GetPlayerZoneServices().fnGetDiscTracks(CWString(), files);
    EXPECT_EQ("Disc Song", Names(files)) << "the first drive's disc, as its view lists it";
    GetFlavorOrBase().SetShowSubfolderFiles(1);
    GetPlayerZoneServices().fnGetDiscTracks(CWString(), files);
    GetFlavorOrBase().SetShowSubfolderFiles(0);
    EXPECT_EQ(2, files.GetCount()) << "with the files in subfolders shown";
    m_volumes.EjectDisc(u"/dev/sr0");
    // Moves the test clock on so that the drive table's last read is old enough to be repeated.
    Clock().Advance(5000);
    CMediaInfoArray none(GetHVDB());
    GetPlayerZoneServices().fnGetDiscTracks(CWString(), none);
    EXPECT_EQ(0, none.GetCount()) << "no disc, no tracks: the zone asks to insert one";
}

TEST_F(DiscViewInfoTest, TheQuickPlayDrivesListTheDrivesAndPlayWhatTheDriveViewLists)
{
    IMainMenuServices& services = GetProgramMainMenuServices();
    CWStringArray aPaths;
    CWStringArray aNames;
    services.GetDrives(aPaths, aNames);
    ASSERT_EQ(1, aPaths.GetCount());
    EXPECT_EQ("/dev/sr0", aPaths[0].ToUtf8());
    // One name for one path: the two arrays are filled side by side, so an index fits both.
    ASSERT_EQ(1, aNames.GetCount());
    EXPECT_FALSE(aNames[0].IsEmpty());
    CMediaInfoArray files;
    services.GetDriveFiles(aPaths[0], files);
    EXPECT_EQ("Disc Song", Names(files)) << "as the drive's view lists it";
    GetFlavorOrBase().SetShowSubfolderFiles(1);
    services.GetDriveFiles(aPaths[0], files);
    GetFlavorOrBase().SetShowSubfolderFiles(0);
    EXPECT_NE(std::string::npos, Names(files).find("Extra Song")) << "with the files in subfolders shown";
    CMediaInfoArray none;
    services.GetDriveFiles(CWString(), none);
    EXPECT_EQ(0, none.GetCount()) << "the drives' title names no drive";
}

TEST_F(DiscViewInfoTest, EjectingOpensTheTrayAndThenTheDriveHasNoFiles)
{
    CHVDiscViewInfo drive(u"/dev/sr0", CWString());
    // A negative command only asks whether it is available, and 1 means yes; the positive one
    // below carries it out.
    EXPECT_EQ(1, drive.HandleCommand(-kDiscCmdEject, 0));
    EXPECT_EQ(1, drive.HandleCommand(kDiscCmdEject, 0));
    // One opening after two calls: the question above did not open the tray.
    EXPECT_EQ(1, m_volumes.GetTrayOpenCount());
    CMediaInfoArray files(GetHVDB());
    EXPECT_EQ(0, drive.GetFiles(files, nullptr, -1));
    EXPECT_EQ(0, files.GetCount());
    // The table reads a drive again once its last read is old enough.
    Clock().Advance(5000);
    EXPECT_TRUE(drive.RefreshVolumeID());
    // A drive that the provider does not have answers the question with 2 instead of 1.
    EXPECT_EQ(2, CHVDiscViewInfo(u"/dev/sr9", CWString()).HandleCommand(-kDiscCmdEject, 0));
}

TEST_F(DiscViewInfoTest, ADrivesMenuPlaysItsFilesAndOffersTheDiscInformationWhereTheDiscHasIt)
{
    // The probes replace the menu's section makers, so a section appears as a readable entry such
    // as "Files 1 0". InstallMenuSectionMakers({}) undoes this below.
    InstallPlaceSectionProbes();
    CHVDiscViewInfo drive(u"/dev/sr0", CWString());
    ASSERT_EQ(kDiscContentData, drive.GetDiscType());
    using Entries = std::vector<std::string>;
    // Play and Add to only, eject and rip; a data disc's information, then the view options.
    const Entries aTree = PlaceMenuEntries(drive, 0);
    // Five entries are needed for the iterator steps below, begin() + 5 and end() - 3. Only the
    // menu's start and end are compared; the entries between them are left open.
    ASSERT_GE(aTree.size(), 5u);
    EXPECT_EQ((Entries{"Files 1 0", "-", "25020", "25013", "-"}), Entries(aTree.begin(), aTree.begin() + 5));
    EXPECT_EQ((Entries{"21025", "-", "26009"}), Entries(aTree.end() - 3, aTree.end()));
    EXPECT_EQ("View Style", PlaceMenuEntries(drive, 1).front());
    m_volumes.EjectDisc(u"/dev/sr0");
    Clock().Advance(5000);
    const Entries aEmpty = PlaceMenuEntries(drive, 0);
    // Compared in full this time: the first five entries are the same as with a disc, and "21012"
    // now stands where the menu with a disc ends in "21025".
    EXPECT_EQ((Entries{"Files 1 0", "-", "25020", "25013", "-", "21012", "-", "26009"}), aEmpty)
        << "no disc: the place's properties";
    InstallMenuSectionMakers({});

    // The information is shown, and the command goes on to its other handlers.
    EXPECT_EQ(2, drive.HandleCommand(-kDiscCmdCDInformation, 0));
    int nShown = 0;
    SetDiscInformationEditor([&nShown](const CWString& strDrive) {
        EXPECT_EQ("/dev/sr0", strDrive.ToUtf8());
        ++nShown;
    });
    EXPECT_EQ(1, drive.HandleCommand(-kDiscCmdCDInformation, 0));
    EXPECT_EQ(0, drive.HandleCommand(kDiscCmdCDInformation, 0));
    // The editor ran once, for the command itself; asking first did not open it.
    EXPECT_EQ(1, nShown);
    SetDiscInformationEditor({});
}

TEST_F(DiscViewInfoTest, ADrivesDiscTakesANewNameThatTheDrivesItemThenShows)
{
    CHVDiscViewInfo drive(u"/dev/sr0", CWString());
    ASSERT_EQ(1, drive.CanRename());
    // The disc was inserted with the label "MY DISC"; the name offered for editing has its
    // capitals evened out.
    EXPECT_EQ("My Disc", drive.GetRenameText().ToUtf8()) << "the disc's name without the drive";
    EXPECT_EQ(1, drive.Rename(u"Road Trip"));
    // The drive is added in brackets for display, while the text offered for renaming leaves it
    // out.
    EXPECT_EQ("Road Trip (/dev/sr0)", drive.GetDisplayName().ToUtf8());
    // A newly made object for the same drive shows the new name too, so the name is kept outside
    // the object that took it.
    EXPECT_EQ("Road Trip", CHVDiscViewInfo(u"/dev/sr0", CWString()).GetRenameText().ToUtf8());
    InstallPlaceSectionProbes();
    const std::vector<std::string> aMenu = PlaceMenuEntries(drive, 0);
    EXPECT_NE(aMenu.end(), std::find(aMenu.begin(), aMenu.end(), "21005"));
    InstallMenuSectionMakers({});

    // A folder of the disc, the drives' own place and an empty drive take none.
    EXPECT_EQ(0, CHVDiscViewInfo(u"/dev/sr0", u"Extras").CanRename());
    EXPECT_EQ(0, CHVDiscViewInfo().CanRename());
    m_volumes.EjectDisc(u"/dev/sr0");
    Clock().Advance(5000);
    EXPECT_EQ(0, drive.CanRename());
    // Without a disc Rename() refuses with 0, even when it is called without asking CanRename()
    // first.
    EXPECT_EQ(0, drive.Rename(u"Nothing"));
}

// A burner's entry that only says whether its disc erases and counts the erasures.
class CErasingWriter final : public IBurnWriterEntry {
public:
    int GetDiscFormat() override { return 1; }
    bool IsDiscErasable() override { return m_bErasable; }
    CWString GetFolderTemplate() override { return {}; }
    void SetFolderTemplate(const CWString&) override {}
    CWString GetFileTemplate() override { return {}; }
    void SetFileTemplate(const CWString&) override {}
    bool ApplyNaming(bool, bool) override { return false; }
    void ShowOptions() override {}
    void EraseDisc() override { ++m_nErased; }
    void CloseDisc() override {}
    void CreateDiscLabels() override {}
    void EditCDText() override {}
    void SaveFolderStructure() override {}
    void LoadFolderStructure() override {}
    void ClearList() override {}
    // Public so that the test can turn it off between two menus.
    bool m_bErasable = true;
    int m_nErased = 0;
};

TEST_F(DiscViewInfoTest, ABurnersRewritableDiscIsErasedFromItsMenu)
{
    CErasingWriter writer;
    // The lookup gives this writer for whatever drive is asked, so the first check below fails to
    // find the entry because the drive is not listed as a burner, not for want of a writer.
    SetBurnWriterLookup([&writer](const CWString&) { return &writer; });
    InstallPlaceSectionProbes();
    CHVDiscViewInfo drive(u"/dev/sr0", CWString());
    // Builds the menu afresh on each call, so a change to the drive or the writer shows in the
    // next one.
    const auto hasErase = [&drive] {
        const std::vector<std::string> aMenu = PlaceMenuEntries(drive, 0);
        return std::find(aMenu.begin(), aMenu.end(), "25018") != aMenu.end();
    };
    EXPECT_FALSE(hasErase()) << "a drive that is no burner";
    {
        // The DriveLetter value ties this burner to the drive. The key object ends with its block,
        // before the rescan.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"CD Writer\\/dev/sr0 Test Burner", kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"DriveLetter", u"/dev/sr0"));
    }
    // The burner's settings take effect in the menu only after the drives are scanned again.
    GetHVDB()->GetRMDB()->RescanDrives();
    EXPECT_TRUE(hasErase());
    writer.m_bErasable = false;
    EXPECT_FALSE(hasErase()) << "a disc that cannot be erased";
    // m_bErasable is still false here, yet the command reaches the writer: that answer decides
    // what the menu offers, not what the command does.
    EXPECT_EQ(1, drive.HandleCommand(kDiscCmdErase, 0));
    EXPECT_EQ(1, writer.m_nErased);
    InstallMenuSectionMakers({});
    SetBurnWriterLookup({});
}

TEST_F(DiscViewInfoTest, TheTextFormKeepsDriveAndFolder)
{
    CHVDiscViewInfo folder(u"/dev/sr0", u"Extras");
    // The loader has to pick the kind of place from the text alone; the checks below then compare
    // what it read with what was saved.
    const std::unique_ptr<CHVViewInfo> spLoaded = CHVViewInfo::CreateViewInfoFromText(folder.SaveToText());
    ASSERT_NE(nullptr, spLoaded);
    EXPECT_EQ(eViewKindDisc, spLoaded->GetKind());
    EXPECT_EQ("/dev/sr0", spLoaded->GetDrive().ToUtf8());
    EXPECT_EQ("Extras/", spLoaded->GetPath().ToUtf8());
    EXPECT_EQ(folder.SaveToText(), spLoaded->Clone()->SaveToText());
    CHVViewStateKeyChain aChain;
    ASSERT_EQ(1, folder.GetViewStateKey(aChain));
    // The chain runs from the general to the particular: the drive's key first, then the folder's,
    // which is the drive's with "\Extras" added and no closing slash.
    ASSERT_EQ(2, aChain.GetCount());
    EXPECT_EQ("4\\/dev/sr0", aChain.GetAt(0).m_strName.ToUtf8());
    EXPECT_EQ("4\\/dev/sr0\\Extras", aChain.GetAt(1).m_strName.ToUtf8());
}

TEST_F(DiscViewInfoTest, TheHeaderSaysWhatIsInTheDriveAndWhatItsTracksShare)
{
    CHVDiscViewInfo drive(u"/dev/sr0", CWString());
    EXPECT_EQ(4, drive.GetDiscType());
    // Makes a file in the library's file map and returns its key, which is what the track list
    // stores. Each file gets the genre Jazz, so the genre stays shared while album and artist
    // vary.
    auto add = [](const char16_t* pszName, const char16_t* pszAlbum, const char16_t* pszArtist,
                  const char16_t* pszType) {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedExplorer);
        pFile->SetString(u"Name", pszName, false);
        pFile->SetString(u"Album", pszAlbum, false);
        pFile->SetString(u"Artist", pszArtist, false);
        pFile->SetString(u"Genre", u"Jazz", false);
        pFile->SetString(u"Media Type", pszType, false);
        return pFile->GetKey();
    };
    CMediaInfoArray tracks(GetHVDB());
    tracks.Append(add(u"One", u"Blue", u"Miles", u"Audio"));
    tracks.Append(add(u"Two", u"Blue", u"Miles", u"Audio"));
    SDiscHeaderTexts texts = MakeDiscHeaderTexts(1, tracks, u"Drive");
    EXPECT_EQ("Blue", texts.strTitle.ToUtf8());
    EXPECT_EQ("by Miles", texts.strText.ToUtf8());
    // No date was set on the files, so nothing follows "Released: ".
    EXPECT_EQ("2 Files\r\nGenre: Jazz\r\nReleased: ", texts.strDescription.ToUtf8());
    EXPECT_EQ("Rip Tracks", texts.strRip.ToUtf8());
    EXPECT_TRUE(texts.bEditInfo);

    // One track with another album and artist is enough to turn both shared texts into their
    // "Multiple" forms.
    tracks.Append(add(u"Three", u"Green", u"Bill", u"Audio"));
    texts = MakeDiscHeaderTexts(1, tracks, u"Drive");
    EXPECT_EQ("Multiple Albums", texts.strTitle.ToUtf8());
    EXPECT_EQ("by Multiple Artists", texts.strText.ToUtf8());

    tracks.Append(add(u"Notes", u"", u"", u"Data"));
    // For a data disc the albums no longer count: the title is the given drive name and the text
    // the number of files, here two, one and one more, so 4.
    texts = MakeDiscHeaderTexts(4, tracks, u"Drive");
    EXPECT_EQ("Drive", texts.strTitle.ToUtf8());
    EXPECT_EQ("4 Files", texts.strText.ToUtf8());

    // While a rip runs, its cancel stands in the rip button's place.
    texts = MakeDiscHeaderTexts(1, tracks, u"Drive", false, false);
    EXPECT_TRUE(texts.strRip.IsEmpty());
    EXPECT_TRUE(texts.bCancelRip);
    texts = MakeDiscHeaderTexts(2, tracks, u"Drive", true, true);
    EXPECT_TRUE(texts.bCancelRip) << "a running DVD rip job";

    // With no tracks, types 0 and 5 have fixed titles, while 2 and 3 fall back to the drive's name
    // and a count of zero. Of these four only type 2 offers a rip.
    const struct {
        int nType;
        const char* pszTitle;
        const char* pszText;
        const char* pszRip;
    } aCases[] = {{0, "No CD in drive", "Insert a CD and press F5", ""},
                  {5, "Blank CD", "", ""},
                  {2, "Drive", "0 Files", "Rip Disc"},
                  {3, "Drive", "0 Files", ""}};
    CMediaInfoArray none(GetHVDB());
    for (const auto& c : aCases) {
        texts = MakeDiscHeaderTexts(c.nType, none, u"Drive");
        EXPECT_EQ(c.pszTitle, texts.strTitle.ToUtf8()) << c.nType;
        EXPECT_EQ(c.pszText, texts.strText.ToUtf8()) << c.nType;
        EXPECT_EQ(c.pszRip, texts.strRip.ToUtf8()) << c.nType;
        EXPECT_FALSE(texts.bEnterInfo) << "the application's flavor offers no CD info entry";
    }
    m_volumes.EjectDisc(u"/dev/sr0");
    // The type is 0 at once after the eject, without moving the clock.
    EXPECT_EQ(0, drive.GetDiscType());
}

} // namespace

namespace {

TEST_F(DiscViewInfoTest, AFolderDiscIsAnAudioCDWhoseTracksAreTheFoldersSongs)
{
    CFolderDisc disc(CWString::FromUtf8(m_disc.string()), m_volumes);
    // Puts the folder disc in the place of the fixture's provider for this test. It is declared
    // after disc and so ends before it.
    CScopedVolumeProvider scope(&disc);
    // The same object also serves as the analyzer; the previous one is kept so that it can be put
    // back.
    IDiscAnalyzer* pPrevious = SetDiscAnalyzer(&disc);
    CHVDiscViewInfo drive(CFolderDisc::kDevice, CWString());
    // The folder that counts as a data disc in /dev/sr0 is an audio CD when read through
    // CFolderDisc.
    EXPECT_EQ(kDiscContentAudio, drive.GetDiscType());
    EXPECT_TRUE(disc.IsDriveReady(CFolderDisc::kDevice));
    EXPECT_FALSE(disc.OpenTray(CFolderDisc::kDevice));
    CMediaInfoArray tracks(GetHVDB());
    ASSERT_EQ(1, drive.GetFiles(tracks, nullptr, -1));
    ASSERT_EQ(1, tracks.GetCount()) << "only the folder's own songs";
    CMediaFile* pTrack = tracks.GetFileAt(0);
    EXPECT_EQ("Disc Song", pTrack->GetString(u"Name").ToUtf8());
    EXPECT_EQ("cda", pTrack->GetString(u"File Type").ToUtf8());
    EXPECT_EQ(1, pTrack->GetInt64(u"Track #"));
    // The name is built from the drive and the track's number, so one.mp3 appears as Track01.cda.
    EXPECT_EQ("/dev/halvora-folder-disc/Track01.cda", pTrack->GetString(u"Filename").ToUtf8());
    CMediaInfoArray again(GetHVDB());
    ASSERT_EQ(1, drive.GetFiles(again, nullptr, -1));
    EXPECT_EQ(pTrack->GetKey(), again.GetKeyAt(0)) << "a second reading finds the same track";
    // Put back before disc goes out of scope, since the analyzer set above points to it.
    SetDiscAnalyzer(pPrevious);
}

} // namespace
