// The full-screen interface's file menu and details (the roller beside a file level or Playing
// Now, what its entries do, the rows by media type) and its choice screens for message boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/HVCore.h"
#include "core/WStringArray.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/files/Trash.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/fullscreen/DivantaChoiceScreen.h"
#include "ui/fullscreen/DivantaDetailsScreen.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaEntryMenu.h"
#include "ui/fullscreen/DivantaEntryObject.h"
#include "ui/fullscreen/DivantaFileRoller.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaNavigationRoller.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaStatusBar.h"
#include "ui/fullscreen/DivantaTelevision.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

// Builds the core in parts, without loading a library: a database with a few fields, one playback
// zone and the tools. Message boxes open no window here. A responder records each request in
// m_aBoxes and presses the button named in m_strAnswer, so a test sets the answer, chooses a menu
// entry and then reads what was asked.
class DivantaFileMenuTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVCore);
        // The database and the player come before the steps below, which reach them through
        // GetHVDB and GetPlayerCore.
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_TRUE(g_pCore->CreatePlayer());
        ASSERT_TRUE(g_pCore->CreateTools());
        // No library is loaded that could bring its fields along, so the ones the tests need are
        // added by hand.
        auto* pFilename = new CLibraryField(GetHVDB());
        pFilename->m_strName = u"Filename";
        pFilename->m_strDisplayName = u"Filename";
        pFilename->m_nDataType = TypePath;
        GetHVDB()->GetFieldArray()->AddField(pFilename, MergeNone);
        for (const char16_t* pszField : {u"Name", u"Media Type", u"File Type", u"Album", u"Artist", u"Keywords"}) {
            auto* pField = new CLibraryField(GetHVDB());
            pField->m_strName = pszField;
            pField->m_strDisplayName = pszField;
            // Keywords is the one list field; the details test relies on this to see "sea; night"
            // split into two lines.
            pField->m_nDataType = CWString(pszField) == u"Keywords" ? TypeList : TypeString;
            GetHVDB()->GetFieldArray()->AddField(pField, MergeNone);
        }
        SPlayerZoneServices services;
        services.fnPostCommand = [](int, intptr_t) { return TRUE; };
        services.fnSendCommand = [](int, intptr_t, int) { return LRESULT(0); };
        services.fnShowMessage = [](const CWString&, const CWString&) {};
        InstallPlayerZoneServices(std::move(services));
        // Written ahead of CreateZones, so that the count is in the preferences by the time the
        // zones are made.
        g_PreferencesKey.WriteInt(kZoneCountSetting, 1);
        ASSERT_TRUE(GetPlayerCore()->CreateZones());
        GetDivantaState().SetActiveScreen(-1);
        (void)GetDivantaState().JumpToView(1);
        // Gives the same answer to every box until a test changes m_strAnswer. It sets no input
        // text, so a prompt gets a button and nothing typed.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request);
            SMessageBoxAnswer answer;
            answer.m_strButton = m_strAnswer;
            return answer;
        });
        // Built last, once the core, the zones and the menu state are ready for it.
        m_spTheme = std::make_unique<CDivantaTheme>(nullptr);
    }
    void TearDown() override
    {
        // The theme goes first, while the core it was built on still exists.
        m_spTheme.reset();
        // A test may have switched the language. The pointer is checked because TearDown also runs
        // after a SetUp that stopped before the tools were created.
        if (CTranslationHelper* pHelper = GetTranslationHelper())
            (void)pHelper->SwitchLanguage(u"English");
        // The responder holds a pointer to this fixture and must not outlast it.
        SetMessageBoxResponder(nullptr);
        (void)GetDivantaState().JumpToView(1);
        GetDivantaState().SetActiveScreen(-1);
        // The core is destroyed while the zone services are still installed; they are reset only
        // afterwards.
        DestroyHVCore();
        ResetPlayerZoneServices();
        // A test's television services hold references to its local variables, so they must not be
        // left for the next test.
        ResetDivantaTelevisionServices();
        Pump();
        ClosePreferencesKey();
        DetachUiThread();
        CKitTest::TearDown();
    }

    // The shared album and artist put every record on the one level that AlbumFiles opens. That
    // level lists audio, hence the default type.
    static CMediaFile* AddSong(const CWString& strName, const CWString& strType = u"Audio")
    {
        CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(u"Name", strName, false);
        pRecord->SetString(u"Media Type", strType, false);
        pRecord->SetString(u"Album", u"Album 0", false);
        pRecord->SetString(u"Artist", u"Artist 0", false);
        return pRecord;
    }
    // Looks up the current zone on each call, so nothing is kept from one call to the next.
    static CCurPlaylistDB& Playing()
    {
        return *GetPlayerCore()->GetZone(GetPlayerCore()->GetCurrentZone())->GetCPLDB();
    }
    // The menu list on a level of the path, laid out with its details at the right.
    CDivantaMenuList& ListOn(int nKind, const CWStringArray& astrPath, const CWString& strValue = CWString(),
                             const CWStringArray& astrTreePath = CWStringArray())
    {
        CDivantaState& state = GetDivantaState();
        (void)state.PushLevel();
        // A file level has two paths, the one shown and the one in the view tree. Without a tree
        // path of its own, the shown path serves for both.
        if (nKind == eDivantaItemFiles)
            (void)state.GetCurrent().SetFiles(astrPath, astrTreePath.IsEmpty() ? astrPath : astrTreePath);
        else
            (void)state.GetCurrent().SetPath(nKind, astrPath);
        state.GetCurrent().SetValue(strValue);
        CDivantaMenuList& list = m_spTheme->GetMenuList();
        // The level is 600 pixels high (700 - 100); the picture heights in the details test are
        // shares of that number.
        EXPECT_EQ(1, list.Layout(VXRect(0, 100, 1000, 700)));
        EXPECT_EQ(1, m_spTheme->GetScreens().Activate(&list));
        return list;
    }
    // The shown path is library, audio, "Album 0". The tree path has the view in between: library,
    // audio, "Album", "Album 0".
    CDivantaMenuList& AlbumFiles()
    {
        CWStringArray astrPath;
        astrPath.Add(GetProductText(kDivantaLibraryText));
        astrPath.Add(GetProductText(kDivantaAudioText));
        astrPath.Add(u"Album 0");
        // In the interface's view tree the album is a value of the audio library's Album view.
        CWStringArray astrTreePath = astrPath;
        // Index 2 is where "Album 0" stands, so the view's name goes in just before it.
        astrTreePath.InsertAt(2, u"Album");
        return ListOn(eDivantaItemFiles, astrPath, u"Album 0", astrTreePath);
    }
    CDivantaMenuList& PlayingNow()
    {
        CWStringArray astrPath;
        astrPath.Add(GetProductText(kDivantaPlayingNowText));
        return ListOn(eDivantaItemView, astrPath);
    }
    // The file menu of the selected entry, focused.
    static CDivantaFileRoller& MenuOf(CDivantaMenuList& list)
    {
        (void)list.ShowEntryMenu(list.GetSelection());
        // The file menu is part of the details screen and GetDetails is not checked here, so the
        // list must be on a level that has details.
        return list.GetDetails()->GetFileMenu();
    }
    static std::vector<std::string> Captions(const CDivantaFileRoller& roller)
    {
        std::vector<std::string> astr;
        for (int i = 0; i < roller.GetEntryCount(); ++i)
            astr.push_back(roller.GetEntry(i)->m_strCaption.ToUtf8());
        return astr;
    }
    // Picks the first entry with this caption and activates it as Enter would. An unknown caption
    // is a failure that does not stop the test.
    static void Choose(CDivantaFileRoller& roller, const std::string& strCaption)
    {
        for (int i = 0; i < roller.GetEntryCount(); ++i)
            if (roller.GetEntry(i)->m_strCaption.ToUtf8() == strCaption) {
                (void)roller.SetSelection(i);
                (void)roller.HandleAction(eDivantaActionActivate, 0);
                // Leaves the loop at once, because the command may have rebuilt the entries it
                // runs over.
                return;
            }
        ADD_FAILURE() << "no entry " << strCaption;
    }
    // A language whose entries make some of the box's buttons read alike.
    static void SwitchToCollidingLanguage(const std::string& strEntries)
    {
        // The assertions in this helper end only the helper; the calling test runs on after a
        // failure.
        CTranslationHelper* pHelper = GetTranslationHelper();
        ASSERT_NE(pHelper, nullptr);
        const std::filesystem::path folder = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Languages";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before LoadLanguages reads the folder.
        std::ofstream(folder / "Colliding.xml")
            << R"(<Translation version="1" language="Colliding">)" + strEntries + "</Translation>";
        pHelper->LoadLanguages(CWString::FromUtf8(folder.string()).View());
        ASSERT_TRUE(pHelper->SwitchLanguage(u"Colliding"));
    }
    // Names in playlist order, so that a comparison also shows where an entry was moved to.
    static std::vector<std::string> PlayingNames()
    {
        std::vector<std::string> astr;
        for (int i = 0; i < Playing().GetList().GetCount(); ++i)
            astr.push_back(Playing().GetList().GetFieldByNameAt(i, u"Name").ToUtf8());
        return astr;
    }

    // A pointer rather than a plain member, so that the theme can be built after the core and
    // destroyed before it.
    std::unique_ptr<CDivantaTheme> m_spTheme;
    // Requests in the order they came. Nothing empties this but the tests, which clear it so that
    // index 0 is the next box again.
    std::vector<SMessageBoxRequest> m_aBoxes;
    // Must match a button's caption as the box shows it, in the current language.
    std::u16string m_strAnswer;
};

// Follows the two remembered play commands: none at first, then 7 and 0 after "Add (shuffled)",
// the same after repeating it, then 0 and 7 after "Play All". The numbers are the commands'
// targets, 0 for "Play All" and 7 for "Add (shuffled)".
TEST_F(DivantaFileMenuTest, TheMenuOffersWhatSuitsTheLevelAndRemembersThePlayCommandsOfTheSection)
{
    for (const char16_t* pszName : {u"a", u"b", u"c"})
        (void)AddSong(pszName);
    CDivantaMenuList& list = AlbumFiles();
    ASSERT_NE(nullptr, list.GetDetails()) << "a file level has its details";
    CDivantaFileRoller& roller = MenuOf(list);
    // Nothing remembered: Play All for music, then the second remembered command, Add.
    EXPECT_EQ(
        (std::vector<std::string>{"Back", "Play All", "Add", "More Play Options...", "Select", "Tag...", "Delete..."}),
        Captions(roller));
    EXPECT_EQ(1, roller.GetSelectedIndex()) << "the first action";
    EXPECT_EQ(1, list.GetDetails()->IsExpanded());

    // Marked entries: the selection commands first, no Play All (the whole list is not played).
    (void)list.SetMarked(0, true);
    (void)list.SetMarked(2, true);
    // Marking was done on the list directly, so the roller is updated in its old place to take up
    // the entries for a marked selection.
    roller.Update(roller.GetRect(), 1, 1, 1);
    EXPECT_EQ((std::vector<std::string>{"Back", "Deselect", "Select All", "Cancel Selection", "Play", "Add",
                                        "More Play Options...", "Tag...", "Delete..."}),
              Captions(roller));
    // Cancel lets the test read the choices without a play command being remembered.
    m_strAnswer = u"Cancel";
    Choose(roller, "More Play Options...");
    ASSERT_EQ(1U, m_aBoxes.size());
    const std::vector<std::u16string>& astrOffered = m_aBoxes[0].m_astrButtons;
    EXPECT_EQ(astrOffered.end(), std::find(astrOffered.begin(), astrOffered.end(), u"Play All"))
        << "marked entries are not the whole list";
    EXPECT_NE(astrOffered.end(), std::find(astrOffered.begin(), astrOffered.end(), u"Play"));
    m_aBoxes.clear();
    // With nothing marked the whole list can be played again, which the next box must offer.
    list.UnmarkAll();

    // "Add (shuffled)" from More Play Options... comes first next time, then the default.
    m_strAnswer = u"Add (shuffled)";
    Choose(roller, "More Play Options...");
    ASSERT_EQ(1U, m_aBoxes.size());
    EXPECT_EQ(u"Please select the type of playback:", m_aBoxes[0].m_strText);
    EXPECT_EQ(u"Play All", m_aBoxes[0].m_astrButtons.at(1)) << "the whole list can be played";
    // A second roller, without a details screen, shows that the commands come from the settings
    // and not from the first roller's memory.
    CDivantaFileRoller again(m_spTheme.get(), &list, nullptr);
    EXPECT_EQ(7, again.GetRecentCommand(0).GetTargetNumber()) << "read back from the settings";
    (void)list.ShowEntryMenu(list.GetSelection());
    const std::vector<std::string> astrAfter = Captions(roller);
    // The comparison below copies four captions, so a shorter menu has to stop the test here.
    ASSERT_GE(astrAfter.size(), 4U);
    // Only two commands have a place. The new one took the first and "Play All" moved to the
    // second, which pushed "Add" out.
    EXPECT_EQ((std::vector<std::string>{"Back", "Add (shuffled)", "Play All", "More Play Options..."}),
              std::vector<std::string>(astrAfter.begin(), astrAfter.begin() + 4));

    // The same command again changes nothing; another one goes first, the one before second.
    Choose(roller, "Add (shuffled)");
    // Had the repetition been stored again, 7 would stand in both places and 0 would be lost.
    EXPECT_EQ(0, CDivantaFileRoller(m_spTheme.get(), &list, nullptr).GetRecentCommand(1).GetTargetNumber())
        << "a repeated command is not remembered twice";
    Choose(roller, "Play All");
    const CDivantaFileRoller after(m_spTheme.get(), &list, nullptr);
    EXPECT_EQ(0, after.GetRecentCommand(0).GetTargetNumber());
    EXPECT_EQ(7, after.GetRecentCommand(1).GetTargetNumber());
}

// Replaces the television with functions that answer from a table, then checks three things: the
// menu for each kind of record, the commands that reach the television, and the remote's record
// action.
TEST_F(DivantaFileMenuTest, AProgrammeRecordingOrChannelHasTheTelevisionsCommands)
{
    // The television's answers, by the record's name: its kind, times (in days from now) and
    // whether it can be watched now.
    struct SShow {
        const char16_t* pszName;
        // Decides what the three predicates below say about the record.
        const char* pszKind; // "guide", "recording", "channel"
        // An offset from dNow in days: "Now Showing" began 0.01 days, about 14 minutes, ago and
        // ends in 0.02 days, about 29 minutes.
        double dStart;
        double dEnd;
        bool bCanWatch;
        // The captions expected in the roller, "Back" included.
        std::vector<std::string> astrMenu;
    };
    // A fixed time, so that what counts as past or running does not depend on when the test is
    // run.
    const double dNow = 46000.5;
    // "Program in past" must come from the menu itself, as the functions below supply only
    // "Watch", "Delete" and "Record".
    const std::vector<SShow> aShows = {
        {u"Now Showing", "guide", -0.01, 0.02, true, {"Back", "Watch", "Record"}},
        {u"Later Tonight", "guide", 0.1, 0.15, false, {"Back", "Record"}},
        {u"Last Week", "guide", -7.0, -6.9, false, {"Back", "Program in past"}},
        {u"Recorded Film", "recording", -2.0, -1.9, true, {"Back", "Watch", "Delete"}},
        {u"Channel Five", "channel", 0.0, 0.0, true, {"Back", "Watch"}},
    };
    for (const SShow& show : aShows)
        AddSong(show.pszName);
    // The records are recognised by name. Null and unknown records give a null pointer, which the
    // callers have to allow for.
    const auto Find = [&aShows](CMediaFile* pRecord) -> const SShow* {
        for (const SShow& show : aShows)
            if (pRecord && pRecord->GetString(u"Name") == show.pszName)
                return &show;
        return nullptr;
    };
    // Builds a predicate for one kind. It copies Find and the kind's name, so it can be kept after
    // this call has returned.
    const auto Is = [Find](const char* pszKind) {
        return [Find, pszKind](CMediaFile* pRecord) {
            const SShow* pShow = Find(pRecord);
            return pShow && std::string(pShow->pszKind) == pszKind;
        };
    };
    std::vector<std::pair<std::string, int>> aRun;
    bool bRunSucceeds = true;
    SDivantaTelevisionServices tv;
    tv.fnIsTVChannelFile = Is("guide");
    tv.fnIsTVRecordingFile = Is("recording");
    // Wider than the guide's predicate: a programme of the guide counts as a channel record too,
    // and so does the channel itself.
    tv.fnIsTVChannelRecord = [Is](CMediaFile* pRecord) { return Is("guide")(pRecord) || Is("channel")(pRecord); };
    tv.fnGetTVProgramTimes = [Find, dNow](CMediaFile* pRecord, CDateTime& start, CDateTime& end) {
        const SShow* pShow = Find(pRecord);
        start = CDateTime(dNow + (pShow ? pShow->dStart : 0.0));
        end = CDateTime(dNow + (pShow ? pShow->dEnd : 0.0));
        return pShow != nullptr;
    };
    // Says yes to watching at most. "Record" and "Delete" appear in the expected menus all the
    // same, so they do not depend on a yes from here.
    tv.fnCanExecuteTVProgramCommand = [Find](CMediaFile* pRecord, int nCommand) {
        return nCommand == kDivantaTVWatch && Find(pRecord) && Find(pRecord)->bCanWatch;
    };
    tv.fnFillTVProgramMenu = [](CMediaFile*, int nCommand) {
        return CWString(nCommand == kDivantaTVWatch ? u"Watch" : nCommand == kDivantaTVDelete ? u"Delete" : u"Record");
    };
    // Logs the command before giving its result, so a failing one is seen in aRun as well. The
    // captures are references, which lets the test change bRunSucceeds after the services are
    // installed.
    tv.fnExecuteTVProgramCommand = [&](CMediaFile* pRecord, int nCommand) {
        aRun.emplace_back(pRecord->GetString(u"Name").ToUtf8(), nCommand);
        return bRunSucceeds;
    };
    tv.fnGetCurrentTimeAsDate = [dNow] { return CDateTime(dNow); };
    SetDivantaTelevisionServices(std::move(tv));

    CDivantaMenuList& list = AlbumFiles();
    // Searches by the text shown and reports whether it was found, so a record missing from the
    // level fails at the caller's assertion.
    const auto Select = [&list](const char16_t* pszName) {
        for (int i = 0; i < list.GetCount(); ++i)
            if ((*list.GetEntry(i)).GetText() == pszName) {
                (void)list.SetSelection(i, true);
                return true;
            }
        return false;
    };
    // MenuOf moves the focus into the details, so each pass ends by making the list the active
    // screen again.
    for (const SShow& show : aShows) {
        ASSERT_TRUE(Select(show.pszName)) << CWString(show.pszName).ToUtf8();
        EXPECT_EQ(show.astrMenu, Captions(MenuOf(list))) << CWString(show.pszName).ToUtf8();
        (void)m_spTheme->GetScreens().Activate(&list);
    }

    // The commands go to the television: record a programme, watch and delete a recording;
    // one that does nothing leaves no trace.
    ASSERT_TRUE(Select(u"Now Showing"));
    Choose(MenuOf(list), "Record");
    ASSERT_TRUE(Select(u"Recorded Film"));
    Choose(MenuOf(list), "Watch");
    // From here the television refuses, yet "Delete" must still reach it and be logged.
    bRunSucceeds = false;
    ASSERT_TRUE(Select(u"Recorded Film"));
    Choose(MenuOf(list), "Delete");
    const std::vector<std::pair<std::string, int>> aExpected = {
        {"Now Showing", kDivantaTVRecord}, {"Recorded Film", kDivantaTVWatch}, {"Recorded Film", kDivantaTVDelete}};
    EXPECT_EQ(aExpected, aRun);

    // The record action (the remote's record key on a television level) records the selected
    // programme of the guide, and only that.
    aRun.clear();
    bRunSucceeds = true;
    ASSERT_TRUE(Select(u"Later Tonight"));
    EXPECT_EQ(1, list.HandleAction(eDivantaActionRecord, 0));
    ASSERT_TRUE(Select(u"Recorded Film"));
    // The 0 means not handled, and the log compared at the end has no entry for the recording.
    EXPECT_EQ(0, list.HandleAction(eDivantaActionRecord, 0)) << "a recording is not recorded again";
    bRunSucceeds = false;
    ASSERT_TRUE(Select(u"Now Showing"));
    EXPECT_EQ(1, list.HandleAction(eDivantaActionRecord, 0)) << "taken, though it could not be planned";
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Later Tonight", kDivantaTVRecord},
                                                        {"Now Showing", kDivantaTVRecord}}),
              aRun);
}

// Covers which of the three lists the level opens on, and how moving through the roller changes
// the list at once without opening another level.
TEST_F(DivantaFileMenuTest, TheTelevisionLevelsRollerChoosesItsListAndFocusingOneShowsItAtOnce)
{
    // Action numbers as the roller takes them: 1 moves the focus one entry to the left, 2 one to
    // the right.
    constexpr int kTelevisionRollerLeft = 1;
    constexpr int kTelevisionRollerRight = 2;
    // Read once and used for every time in this test, so that the start times can be compared
    // exactly.
    const double dNow = GetLocalTimeAsDate().GetValue();
    CMediaFile* pNews = AddSong(u"News");
    CMediaFile* pFilm = AddSong(u"Film");
    CMediaFile* pRecorded = AddSong(u"Recorded Match", u"Video");
    CMediaFile* pChannel = AddSong(u"Channel Five");
    const auto IsProgramme = [pNews, pFilm](CMediaFile* pRecord) { return pRecord == pNews || pRecord == pFilm; };
    bool bHasRecordings = false;
    std::vector<double> adGuideStarts;
    SDivantaTelevisionServices tv;
    // Reads the flag through a reference, which lets each opening below switch the recordings on
    // or off.
    tv.fnHasTVRecordings = [&bHasRecordings] { return bHasRecordings; };
    tv.fnFillTVChannelList = [pChannel](CMediaInfoArray& files) { files.Append(pChannel->GetKey()); };
    // Serves two lists. For recordings the start time is ignored; for the guide it is noted, so
    // the test can check from when the guide was asked.
    tv.fnFillTVProgramList = [&](CMediaInfoArray& files, bool bRecordings, const CDateTime& start) {
        if (bRecordings) {
            files.Append(pRecorded->GetKey());
            return;
        }
        adGuideStarts.push_back(start.GetValue());
        files.Append(pNews->GetKey());
        files.Append(pFilm->GetKey());
    };
    // Programmes get a caption with their time. For the others it is empty, and the list then
    // shows the plain name, as with "Recorded Match".
    tv.fnGetTVProgramCaption = [IsProgramme](CMediaFile* pRecord) {
        return IsProgramme(pRecord) ? u"21:00: " + pRecord->GetString(u"Name") : CWString();
    };
    tv.fnIsTVChannelFile = IsProgramme;
    // Gives every record a time still to come, so a programme of the guide is not treated as past
    // and can be recorded.
    tv.fnGetTVProgramTimes = [dNow](CMediaFile*, CDateTime& start, CDateTime& end) {
        start = CDateTime(dNow + 0.1);
        end = CDateTime(dNow + 0.2);
        return true;
    };
    tv.fnFillTVProgramMenu = [](CMediaFile*, int) { return CWString(u"Record"); };
    tv.fnGetCurrentTimeAsDate = [dNow] { return CDateTime(dNow); };
    SetDivantaTelevisionServices(std::move(tv));
    (void)m_spTheme->GetLayout().CreateFonts();
    const VXRect rcView(0, 100, 1000, 600);
    const VXRect rcStrip(0, 700, 1280, 780);
    // The skin gets the same rectangles that are used for the direct layout calls below.
    m_spTheme->GetLayout().GetSkinLayout().SetArea(u"View", rcView.left, rcView.top, rcView.right, rcView.bottom);
    m_spTheme->GetLayout().GetSkinLayout().SetArea(u"NavigationRoller", rcStrip.left, rcStrip.top, rcStrip.right,
                                                   rcStrip.bottom);
    CDivantaMenuList& list = m_spTheme->GetMenuList();
    CDivantaNavigationRoller& roller = m_spTheme->GetNavigationRoller();
    const auto Names = [&list] {
        std::vector<std::string> astr;
        for (int i = 0; i < list.GetCount(); ++i)
            astr.push_back(list.GetEntry(i)->GetText().ToUtf8());
        return astr;
    };
    const auto RollerCaptions = [&roller] {
        std::vector<std::string> astr;
        for (int i = 0; i < roller.GetEntryCount(); ++i)
            astr.push_back(roller.GetEntry(i)->m_strCaption.ToUtf8());
        return astr;
    };

    // The level opens on the recordings when there are any, else on the guide, which the
    // roller offers first; a list named by the command that opened the level stays.
    const struct {
        bool bRecordings;
        // Jump 8 leaves the choice of list to the level: the guide without recordings, the
        // recordings when there are any. Jump 9 names the guide and gets it even though recordings
        // exist.
        int nJump;
        const char16_t* pszShown;
        // Depends only on whether there are recordings, not on the list shown: the last two rows
        // show different lists above the same roller.
        std::vector<std::string> astrRoller;
        std::vector<std::string> astrList;
    } kOpenings[] = {
        {false, 8, u"TV: Guide", {"Back", "Guide", "Recordings", "Channels"}, {"21:00: News", "21:00: Film"}},
        {true, 8, u"TV: Recordings", {"Back", "Recordings", "Guide", "Channels"}, {"Recorded Match"}},
        {true, 9, u"TV: Guide", {"Back", "Recordings", "Guide", "Channels"}, {"21:00: News", "21:00: Film"}},
    };
    for (const auto& opening : kOpenings) {
        bHasRecordings = opening.bRecordings;
        ASSERT_EQ(1, GetDivantaState().JumpToView(opening.nJump));
        ASSERT_EQ(1, list.Layout(rcView));
        (void)roller.PlaceIn(rcStrip, 1, 1, 1);
        EXPECT_EQ(CWString(opening.pszShown), GetDivantaCurrentItem().GetCaption(1));
        EXPECT_EQ(opening.astrList, Names());
        EXPECT_EQ(opening.astrRoller, RollerCaptions());
        // The entry is used right after this, so a missing one has to stop the test.
        ASSERT_NE(nullptr, roller.GetCurrentEntry());
        EXPECT_EQ(std::u16string_view(u"CDivantaTelevisionViewRollerItem"), roller.GetCurrentEntry()->GetClassName());
        EXPECT_EQ(CWString(opening.pszShown),
                  static_cast<CDivantaTelevisionViewRollerItem*>(roller.GetCurrentEntry())->GetViewName());
    }
    // Builds a list of the same length filled with dNow. This checks every request for the guide
    // without fixing how many there were.
    EXPECT_EQ(std::vector<double>(adGuideStarts.size(), dNow), adGuideStarts) << "the guide from now on";

    // The level starts in the roller; focusing a list shows its files without Enter, and Enter
    // on it does nothing more.
    ASSERT_EQ(1, m_spTheme->ShowMainScreen());
    EXPECT_TRUE(roller.IsShown());
    // Begins where the last opening ended, on the guide, with the roller reading Recordings,
    // Guide, Channels. Right reaches Channels, left goes back to Guide, left again to Recordings,
    // and Enter stays there.
    const struct {
        int nAction;
        const char16_t* pszShown;
        std::vector<std::string> astrList;
    } kFocus[] = {
        {kTelevisionRollerRight, u"TV: Channels", {"Channel Five"}},
        {kTelevisionRollerLeft, u"TV: Guide", {"21:00: News", "21:00: Film"}},
        {kTelevisionRollerLeft, u"TV: Recordings", {"Recorded Match"}},
        {eDivantaActionActivate, u"TV: Recordings", {"Recorded Match"}},
    };
    for (const auto& focus : kFocus) {
        (void)roller.HandleAction(focus.nAction, 0);
        EXPECT_EQ(CWString(focus.pszShown), GetDivantaCurrentItem().GetCaption(1));
        EXPECT_EQ(focus.astrList, Names()) << CWString(focus.pszShown).ToUtf8();
        EXPECT_TRUE(roller.IsShown());
    }
    EXPECT_EQ(1, GetDivantaState().GetLevelCount()) << "no level left or opened";

    // A programme of the guide has its details and the television's commands.
    (void)roller.HandleAction(kTelevisionRollerRight, 0);
    // One step right from Recordings is the guide again, with its two programmes.
    ASSERT_EQ(2, list.GetCount());
    (void)list.SetSelection(1, true);
    ASSERT_NE(nullptr, list.GetDetails());
    EXPECT_EQ((std::vector<std::string>{"Back", "Record"}), Captions(MenuOf(list)));
}

// The remote's record key on the guide plans the selected programme's recording (or cancels
// it) and shows the list again; on anything but a programme it is not the list's to handle.
TEST_F(DivantaFileMenuTest, TheRecordKeyRecordsTheSelectedProgrammeAndNothingElse)
{
    // Both records are put into the guide's list, so the channel can be selected beside a
    // programme and must be refused there.
    CMediaFile* pNews = AddSong(u"News");
    CMediaFile* pChannel = AddSong(u"Channel Five");
    std::vector<std::string> astrRecorded;
    bool bSucceeds = true;
    // Goes up whenever the list asks for its programmes, which is how the test sees that it was
    // built again.
    int nFills = 0;
    SDivantaTelevisionServices tv;
    tv.fnFillTVProgramList = [&](CMediaInfoArray& files, bool, const CDateTime&) {
        ++nFills;
        files.Append(pNews->GetKey());
        files.Append(pChannel->GetKey());
    };
    tv.fnIsTVChannelFile = [pNews](CMediaFile* pRecord) { return pRecord == pNews; };
    tv.fnExecuteTVProgramCommand = [&](CMediaFile* pRecord, int nCommand) {
        // Notes name and command number together; "News:6" means that recording News was asked for
        // with command 6.
        astrRecorded.push_back(pRecord->GetString(u"Name").ToUtf8() + ":" + std::to_string(nCommand));
        return bSucceeds;
    };
    SetDivantaTelevisionServices(std::move(tv));
    (void)m_spTheme->GetLayout().CreateFonts();
    const VXRect rcView(0, 100, 1000, 600);
    m_spTheme->GetLayout().GetSkinLayout().SetArea(u"View", rcView.left, rcView.top, rcView.right, rcView.bottom);
    CDivantaMenuList& list = m_spTheme->GetMenuList();
    ASSERT_EQ(1, GetDivantaState().JumpToView(9));
    ASSERT_EQ(1, list.Layout(rcView));
    ASSERT_EQ(2, list.GetCount());

    (void)list.SetSelection(0, true);
    // Taken after the selection, so that only fills caused by the record key are counted.
    int nBefore = nFills;
    EXPECT_EQ(1, list.OnCommand(&list, eDivantaActionRecord, 0));
    EXPECT_EQ((std::vector<std::string>{"News:6"}), astrRecorded);
    // Asks for at least one more fill, leaving open how many the list needs.
    EXPECT_GT(nFills, nBefore) << "the list is shown again with the recording's mark";

    bSucceeds = false;
    nBefore = nFills;
    // Still 1: the key counts as handled even when the television refuses.
    EXPECT_EQ(1, list.OnCommand(&list, eDivantaActionRecord, 0));
    EXPECT_EQ(nBefore, nFills) << "a recording that could not be planned leaves the list";

    (void)list.SetSelection(1, true);
    EXPECT_EQ(0, list.OnCommand(&list, eDivantaActionRecord, 0)) << "a channel is no programme";
    // Two attempts with News, the successful and the refused one; the third press did not reach
    // the television.
    EXPECT_EQ(2U, astrRecorded.size());
}

// Works on a playlist that holds one file twice, where an entry can be told only by its position.
TEST_F(DivantaFileMenuTest, RemoveTakesTheMarkedPositionsSoTwoCopiesOfAFileRemoveTwoEntries)
{
    CMediaInfoArray files(GetHVDB());
    std::vector<CMediaFile*> apSongs;
    // "c" is created but not queued: the positions below use song 0 in its place, which makes the
    // playlist a, b, a, d, e, f, g, h, i, j.
    for (const char16_t* pszName : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"})
        apSongs.push_back(AddSong(pszName));
    // Ten positions; "a" stands at 0 and at 2.
    for (int i : {0, 1, 0, 3, 4, 5, 6, 7, 8, 9})
        files.Append(apSongs[size_t(i)]->GetKey());
    Playing().SetFiles(files);
    CDivantaMenuList& list = PlayingNow();
    ASSERT_EQ(10U, size_t(list.GetCount()));
    ASSERT_NE(nullptr, list.GetDetails());
    (void)list.SetMarked(0, true);
    (void)list.SetMarked(2, true);
    CDivantaFileRoller& roller = MenuOf(list);
    EXPECT_EQ((std::vector<std::string>{"Back", "Deselect", "Select All", "Cancel Selection", "Play",
                                        "Remove (selection)", "Tag...", "Delete..."}),
              Captions(roller));
    Choose(roller, "Remove (selection)");
    // Ten entries less positions 0 and 2 leave eight. Treating the two marks as one file to be
    // taken out once would leave nine.
    EXPECT_EQ((std::vector<std::string>{"b", "d", "e", "f", "g", "h", "i", "j"}), PlayingNames());
    EXPECT_EQ(8U, size_t(list.GetCount())) << "the level was built again";

    // Move Next To Play: the entry at 6 goes after the playing 2, or onto the playing 7.
    struct SCase {
        // Positions in the eight remaining entries: the playing one, the one to move, and the
        // place where it must end up.
        int nPlaying;
        int nFrom;
        int nTo;
    };
    // Moving 6 behind the playing 2 puts it at 3. Taking 5 out from before the playing 7 shifts
    // that one to 6, so the place behind it is 7. The second case runs on the order the first one
    // left.
    for (const SCase& c : {SCase{2, 6, 3}, SCase{7, 5, 7}}) {
        const std::vector<std::string> astrBefore = PlayingNames();
        // Set before the list is filled and the menu opened, since the menu's entries depend on
        // which position is playing.
        Playing().GetList().SetCurrent(c.nPlaying);
        (void)list.Fill();
        (void)list.SetSelection(c.nFrom, true);
        CDivantaFileRoller& menu = MenuOf(list);
        Choose(menu, "Move Next To Play");
        EXPECT_EQ(astrBefore[size_t(c.nFrom)], PlayingNames()[size_t(c.nTo)]) << c.nPlaying << " " << c.nFrom;
    }
    // The playing entry has no Move Next To Play.
    (void)list.Fill();
    (void)list.SetSelection(Playing().GetList().GetCurrent(), true);
    // The playing position was read from the playlist again rather than taken from the cases,
    // because a move can shift it.
    const std::vector<std::string> astrMenu = Captions(MenuOf(list));
    EXPECT_EQ(astrMenu.end(), std::find(astrMenu.begin(), astrMenu.end(), "Move Next To Play"));
}

// Runs through the ways of deleting in turn, on the same level: cancelled, out of the library, to
// the trash and from the disk. The tag question comes last. Each part relies on the entries the
// one before it left.
TEST_F(DivantaFileMenuTest, DeleteAndTagAskAndCancelChangesNothing)
{
    CMediaFile* pA = AddSong(u"a");
    CMediaFile* pB = AddSong(u"b");
    CDivantaMenuList& list = AlbumFiles();
    CDivantaFileRoller& roller = MenuOf(list);
    m_strAnswer = u"Cancel";
    Choose(roller, "Delete...");
    ASSERT_EQ(1U, m_aBoxes.size());
    EXPECT_EQ(u"Please select type of delete:", m_aBoxes[0].m_strText);
    // The order matters: after Cancel the choices go from the mildest to the harshest, so the
    // first of two that read alike is the milder one.
    EXPECT_EQ((std::vector<std::u16string>{u"Cancel", u"Remove From Library", u"Recycle File", u"Delete File"}),
              m_aBoxes[0].m_astrButtons);
    EXPECT_EQ(2U, size_t(list.GetCount())) << "Cancel deleted nothing";

    m_strAnswer = u"Remove From Library";
    (void)list.ShowEntryMenu(0);
    Choose(roller, "Delete...");
    // With "a" gone, entry 0 is "b", which the next steps count on.
    ASSERT_EQ(1U, size_t(list.GetCount())) << "the level lost the song";
    EXPECT_EQ(CWString(u"b"), (*list.GetEntry(int(0))).GetName());

    // Where "Recycle File" and "Delete File" read alike, the milder one is taken: the trash.
    const std::filesystem::path song = HomePath() / "b.mp3";
    // A real file is needed here, as the checks look at the disk and at the trash folder.
    std::ofstream(song) << "tune";
    pB->SetString(u"Filename", CWString::FromUtf8(song.string()), false);
    // An answer carries only the button's caption, so two buttons that both read "Zz" cannot be
    // told apart by it.
    SwitchToCollidingLanguage(R"(<Entry from="Recycle File" to="Zz"/><Entry from="Delete File" to="Zz"/>)");
    m_strAnswer = u"Zz";
    (void)list.ShowEntryMenu(0);
    Choose(roller, "Delete...");
    EXPECT_FALSE(std::filesystem::exists(song));
    EXPECT_TRUE(std::filesystem::exists((GetTrashFolder() + u"files/b.mp3").ToUtf8())) << "recycled, not deleted";
    // The texts compared further down are English, so the language has to be back before they are
    // asked for.
    ASSERT_TRUE(GetTranslationHelper()->SwitchLanguage(u"English"));

    // The album menu's "Delete File" (its mode 3) deletes from the disk.
    const std::filesystem::path other = HomePath() / "c.mp3";
    std::ofstream(other) << "tune";
    CMediaFile* pC = AddSong(u"c");
    pC->SetString(u"Filename", CWString::FromUtf8(other.string()), false);
    (void)list.Fill();
    CMediaInfoArray doomed(GetHVDB());
    // What is deleted is given by this array, so "c" is named here by its key and not by a
    // selection.
    doomed.Append(pC->GetKey());
    CDivantaEntryMenuHost host(list, 0);
    EXPECT_EQ(1, host.DeleteFiles(doomed, 3));
    EXPECT_FALSE(std::filesystem::exists(other));
    // Sets this apart from recycling, which also removes the file from its place but leaves it in
    // the trash.
    EXPECT_FALSE(std::filesystem::exists((GetTrashFolder() + u"files/c.mp3").ToUtf8()));

    (void)AddSong(u"b");
    (void)list.Fill();

    // The tag question lists the editable text fields; the chosen one asks for its value.
    m_aBoxes.clear();
    // The responder gives this to both boxes. It chooses the field in the first; of the second,
    // only the question is checked.
    m_strAnswer = u"Artist";
    (void)list.ShowEntryMenu(0);
    Choose(roller, "Tag...");
    // Both boxes are read by index below, so a missing one has to stop the test.
    ASSERT_GE(m_aBoxes.size(), 2U);
    EXPECT_EQ(u"Please select the field to tag:", m_aBoxes[0].m_strText);
    EXPECT_EQ(u"Cancel", m_aBoxes[0].m_astrButtons.front());
    EXPECT_EQ(u"Enter Artist value for b:", m_aBoxes[1].m_strText);
    EXPECT_TRUE(m_aBoxes[1].m_bPrompt);
    (void)pA;
}

// SetUp's 7 fields and these 300 are more than a box takes. It holds 256 buttons, and as Cancel is
// one of them, at most 255 fields can be offered.
TEST_F(DivantaFileMenuTest, TheFieldQuestionOffersAtMostTheButtonsABoxHolds)
{
    for (int i = 0; i < 300; ++i) {
        auto* pField = new CLibraryField(GetHVDB());
        pField->m_strName = CWString::FormatNew(u"Field %03d", i);
        pField->m_strDisplayName = pField->m_strName;
        GetHVDB()->GetFieldArray()->AddField(pField, MergeNone);
    }
    (void)AddSong(u"a");
    CDivantaMenuList& list = AlbumFiles();
    m_strAnswer = u"Cancel";
    Choose(MenuOf(list), "Tag...");
    ASSERT_EQ(1U, m_aBoxes.size()) << "Cancel asks for no value";
    EXPECT_EQ(256U, m_aBoxes[0].m_astrButtons.size());
    EXPECT_EQ(u"Cancel", m_aBoxes[0].m_astrButtons.front());
}

// Changes one record from audio to image to see other rows, then opens the menu to see the details
// expand.
TEST_F(DivantaFileMenuTest, TheDetailsShowRowsByMediaTypeWithListFieldsOnePerLine)
{
    CMediaFile* pSong = AddSong(u"a");
    pSong->SetString(u"Keywords", u"sea; night", false);
    CDivantaMenuList& list = AlbumFiles();
    const CDivantaDetailsScreen& details = *list.GetDetails();
    std::vector<std::string> astrRows;
    for (const CDivantaDetailRow& row : details.GetRows())
        astrRows.push_back(row.strCaption.ToUtf8() + "=" + row.strValue.ToUtf8());
    // Keywords is filled as well but has no row here: which fields are shown depends on the media
    // type, and an image does show it.
    EXPECT_EQ((std::vector<std::string>{"artist=Artist 0", "album=Album 0"}), astrRows) << "empty fields have no row";
    EXPECT_EQ(0, details.IsExpanded());
    // 55 percent of the 600 pixels set in ListOn, which is 330.
    EXPECT_EQ(int(0.55 * 600), details.GetPictureRect().Height()) << "collapsed: the picture is large";

    pSong->SetString(u"Media Type", u"Image", false);
    // The record was changed behind the list's back, so the details have to read the selected
    // entry again.
    list.UpdateDetails(-1);
    astrRows.clear();
    for (const CDivantaDetailRow& row : details.GetRows())
        astrRows.push_back(row.strCaption.ToUtf8() + "=" + row.strValue.ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"album=Album 0", "keywords=sea\r\nnight"}), astrRows);
    EXPECT_TRUE(list.GetHoverSelects());
    (void)MenuOf(list);
    // Opening the menu takes the picture from 330 down to 210 pixels.
    EXPECT_EQ(int(0.35 * 600), details.GetPictureRect().Height()) << "expanded: the picture shrinks";
    EXPECT_FALSE(list.GetHoverSelects()) << "the pointer crossing the list leaves the focus in the details";
}

// A caption too long for its column on a narrow details screen ("duration") is written in the
// largest smaller font in which it is whole; in the smallest font when none is small enough.
TEST_F(DivantaFileMenuTest, ADetailCaptionTooLongForItsColumnIsWrittenSmallerAndWhole)
{
    CDivantaLayout& layout = m_spTheme->GetLayout();
    (void)layout.CreateFonts();
    const CDivantaDetailRow row{u"duration", u"0:03"};
    HDC hdc = CreateCompatibleDC(nullptr);
    ASSERT_NE(nullptr, hdc);
    // The caption's exact width in the medium font. A column this wide still takes it; one pixel
    // less must lead to a smaller font.
    const int nMedium = int(MeasureDivantaText(layout.GetFont(kDivantaMediumFont), row.strCaption).cx);
    ASSERT_GT(nMedium, 0);
    EXPECT_EQ(kDivantaMediumFont, row.CaptionFont(hdc, layout, nMedium)) << "it fits";
    const int nSmaller = row.CaptionFont(hdc, layout, nMedium - 1);
    // Fonts are numbered by size, so a lower number is a smaller font and 0 is the smallest.
    EXPECT_LT(nSmaller, kDivantaMediumFont);
    EXPECT_LE(int(MeasureDivantaText(layout.GetFont(nSmaller), row.strCaption).cx), nMedium - 1);
    if (nSmaller > 0)
        EXPECT_GT(int(MeasureDivantaText(layout.GetFont(nSmaller + 1), row.strCaption).cx), nMedium - 1)
            << "the largest that fits";
    // Nothing fits into one pixel, and the answer is still a usable font rather than an error
    // value.
    EXPECT_EQ(0, row.CaptionFont(hdc, layout, 1));
    (void)DeleteDC(hdc);
}

// A value too long for its column beside the caption ("1600 x 1200" on a narrow screen, a file
// name without blanks) wraps, and its row grows by its lines rather than cutting it short.
TEST_F(DivantaFileMenuTest, ADetailValueTooLongForItsColumnWrapsAndItsRowGrows)
{
    (void)AddSong(u"a");
    CDivantaMenuList& list = AlbumFiles();
    const CDivantaDetailsScreen& details = *list.GetDetails();
    CDivantaLayout& layout = m_spTheme->GetLayout();
    const RECT& rcMargins = m_spTheme->GetSkin().GetList().rcMargins;
    // A row's height is its number of lines times this height, plus the list's top and bottom
    // margins.
    const int nLine = layout.GetTextHeight(kDivantaMediumFont);
    const int nMargins = int(rcMargins.top + rcMargins.bottom);
    const CDivantaDetailRow dimensions{u"dimensions", u"1600 x 1200"};
    const int nWide = 2000;
    EXPECT_EQ(nLine + nMargins, dimensions.GetSize(*m_spTheme, details, nWide)) << "one line where it fits";
    const int nValue = int(MeasureDivantaText(layout.GetFont(kDivantaMediumFont), dimensions.strValue).cx);
    // A column just too narrow for the whole value: "1600 x" above "1200".
    int nNarrow = 0;
    // The caption's width itself depends on the row's width, so the width is searched for and not
    // calculated. It is the first that leaves the value at least nValue - 4 pixels, and starting
    // from the value's own width keeps the result just short of the whole.
    for (int nWidth = nValue; nWidth < nWide && nNarrow == 0; ++nWidth) {
        const int nArea = nWidth - int(rcMargins.left + rcMargins.right);
        if (nArea - details.GetCaptionWidth(nArea) >= nValue - 4)
            nNarrow = nWidth;
    }
    ASSERT_GT(nNarrow, 0);
    EXPECT_EQ(2 * nLine + nMargins, dimensions.GetSize(*m_spTheme, details, nNarrow));
    // 125 characters without a blank, which cannot fit on two lines in a row of 400 pixels.
    const CDivantaDetailRow filename{u"filename", CWString(u"/tmp/") + CWString(std::u16string(120, u'a').c_str())};
    EXPECT_GE(filename.GetSize(*m_spTheme, details, 400), 3 * nLine + nMargins)
        << "a name without blanks breaks between its characters";
}

// All three records get the same description and file type, so the differences between their rows
// come from the kind alone.
TEST_F(DivantaFileMenuTest, AChannelOrRecordingShowsItsTelevisionDurationThenItsDescription)
{
    // Not among the fields added in SetUp, so the description needs its field before a record can
    // show it.
    auto* pDescription = new CLibraryField(GetHVDB());
    pDescription->m_strName = pDescription->m_strDisplayName = u"Description";
    pDescription->m_nDataType = TypeString;
    GetHVDB()->GetFieldArray()->AddField(pDescription, MergeNone);
    // A recording is a video to the library: its television rows come before the video's.
    struct SShow {
        const char16_t* pszName;
        const char16_t* pszType;
        const char* pszKind;
        // Caption and value joined by "=", in the order in which they must appear.
        std::vector<std::string> astrRows;
    };
    const std::vector<SShow> aShows = {
        {u"Recorded Match", u"Video", "recording", {"duration=1.5 hours (2.0 GB)", "description=The final"}},
        {u"Channel Five", u"TV", "channel", {"description=The final"}},
        {u"Holiday Film", u"Video", "none", {"description=The final", "file type=ogv"}},
    };
    std::vector<CMediaFile*> apRecords;
    for (const SShow& show : aShows) {
        apRecords.push_back(AddSong(show.pszName));
        apRecords.back()->SetString(u"Description", u"The final", false);
        apRecords.back()->SetString(u"File Type", u"ogv", false);
    }
    // An unknown or null record gives an empty kind, which matches neither predicate.
    const auto KindOf = [&aShows](CMediaFile* pRecord) -> std::string {
        for (const SShow& show : aShows)
            if (pRecord && pRecord->GetString(u"Name") == show.pszName)
                return show.pszKind;
        return {};
    };
    SDivantaTelevisionServices tv;
    tv.fnIsTVRecordingFile = [KindOf](CMediaFile* pRecord) { return KindOf(pRecord) == "recording"; };
    tv.fnIsTVChannelRecord = [KindOf](CMediaFile* pRecord) { return KindOf(pRecord) == "channel"; };
    // A channel has no length: its row is left out.
    tv.fnGetTVDurationText = [KindOf](CMediaFile* pRecord) {
        return CWString(KindOf(pRecord) == "recording" ? u"1.5 hours (2.0 GB)" : u"");
    };
    SetDivantaTelevisionServices(std::move(tv));
    CDivantaMenuList& list = AlbumFiles();
    // The album's level lists audio: the records take their kinds once listed.
    for (size_t i = 0; i < aShows.size(); ++i)
        apRecords[i]->SetString(u"Media Type", aShows[i].pszType, false);
    // The list is not filled again after the types changed, since a level of audio files would
    // then lose these records. Only the details are read anew.
    for (const SShow& show : aShows) {
        for (int i = 0; i < list.GetCount(); ++i)
            if ((*list.GetEntry(i)).GetText() == show.pszName)
                (void)list.SetSelection(i, true);
        list.UpdateDetails(-1);
        std::vector<std::string> astrRows;
        for (const CDivantaDetailRow& row : list.GetDetails()->GetRows())
            astrRows.push_back(row.strCaption.ToUtf8() + "=" + row.strValue.ToUtf8());
        EXPECT_EQ(show.astrRows, astrRows) << CWString(show.pszName).ToUtf8();
    }
}

// Uses the test's clock, so the seconds pass without waiting.
TEST_F(DivantaFileMenuTest, TheStatusBarShowsEachMessageForThreeSecondsThenTheFirstAgain)
{
    CDivantaStatusBar& bar = m_spTheme->GetStatusBar();
    (void)bar.SetRect(VXRect(0, 700, 1000, 740));
    EXPECT_EQ(-1, bar.GetShownIndex()) << "no messages: an empty strip";
    CWStringArray astrMessages;
    for (const char16_t* pszText : {u"3 files", u"Date: 2001", u"Rating: ? / Plays: 0"})
        astrMessages.Add(pszText);
    bar.SetMessages(&astrMessages);
    // No screen of the stack may claim a point in the middle of the strip.
    EXPECT_EQ(-1, m_spTheme->GetScreens().HitTest(POINT{500, 720})) << "a click on the strip takes the focus";
    std::vector<int> anShown;
    // Each pass takes 2900 + 200 = 3100 ms. The time counts from the last actual turn: the second
    // pass checks at 6000 ms, only 2900 after the turn at 3100, and nothing may change yet.
    for (int i = 0; i < 4; ++i) {
        Clock().Advance(2900);
        EXPECT_EQ(0, bar.Update()) << "not yet three seconds";
        Clock().Advance(200);
        EXPECT_EQ(1, bar.Update());
        anShown.push_back(bar.GetShownIndex());
    }
    // Starts from message 0, so four turns give 1, 2, then 0 again, then 1.
    EXPECT_EQ((std::vector<int>{1, 2, 0, 1}), anShown);
    CWStringArray astrOne;
    astrOne.Add(u"alone");
    bar.SetMessages(&astrOne);
    Clock().Advance(10000);
    EXPECT_EQ(0, bar.Update()) << "one message stays still";
    // New messages start from the first again, although the bar last stood at 1.
    EXPECT_EQ(0, bar.GetShownIndex());
}

// The messages are a list's items: the one shown is drawn inside the strip, the one before
// fades out, and a hidden strip draws nothing.
TEST_F(DivantaFileMenuTest, TheStatusBarDrawsTheMessageItShowsInsideItsStrip)
{
    CDivantaStatusBar& bar = m_spTheme->GetStatusBar();
    // Rows 60 to 100 of a frame 160 high, which leaves room above and below where stray drawing
    // would be found.
    const VXRect rcStrip(0, 60, 300, 100);
    (void)bar.SetRect(rcStrip);
    CWStringArray astrMessages;
    // One very wide and one very narrow message, so the number of pixels tells which of them is on
    // the strip.
    for (const char16_t* pszText : {u"MMMMMMMMMMMM", u"i"})
        astrMessages.Add(pszText);
    bar.SetMessages(&astrMessages);
    VXPaintImage frame;
    ASSERT_TRUE(frame.SetSize(300, 160));
    // The pixels drawn inside the strip and outside it, after the frames of the time.
    const auto DrawnFor = [&](int nMs) {
        std::pair<int, int> drawn;
        // Draws one frame more than nMs / 50, so DrawnFor(0) still draws one. The frame is cleared
        // before each, and only the last is counted.
        for (int i = 0; i <= nMs / 50; ++i) {
            Clock().Advance(50);
            frame.Clear();
            bar.Draw(frame.GetDC());
        }
        // GDI may hold drawing calls back in a batch; the bits can be read only after they have
        // been carried out.
        GdiFlush();
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 300; ++x)
                if (frame.GetBits()[y * 300 + x] >> 24)
                    ++(VXRect::PtInRect(&rcStrip, x, y) ? drawn.first : drawn.second);
        return drawn;
    };
    const auto [nFirst, nFirstOutside] = DrawnFor(100);
    EXPECT_GT(nFirst, 0);
    EXPECT_EQ(0, nFirstOutside);
    // The frames that turn to the next message each show one.
    Clock().Advance(3000);
    // Single frames, 50 ms apart, right after the three seconds are over.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(DrawnFor(0).first, 0) << "a blank frame " << i << " at the turn";
    EXPECT_EQ(1, bar.GetShownIndex());
    // 400 ms means nine frames, or 450 ms, by which time the first message must have faded out
    // completely.
    const auto [nSecond, nSecondOutside] = DrawnFor(400);
    EXPECT_GT(nSecond, 0);
    EXPECT_LT(nSecond * 4, nFirst) << "the narrow message alone, the first one gone";
    EXPECT_EQ(0, nSecondOutside);
    (void)bar.SetRect(VXRect());
    EXPECT_EQ(std::make_pair(0, 0), DrawnFor(0));
}

// ---- Choice screens

struct SChoiceCase {
    const char* pszName;
    std::vector<std::u16string> astrButtons; // empty: the Yes/No set
    int nAction;
    // The character for a typed key, otherwise 0.
    int nParam;
    // What OnCommand returns, and also whether the screen is done afterwards: in these cases a
    // handled key closes the box.
    int nHandled;
    std::u16string strAnswer; // empty with nHandled 0: not answered
};

// Feeds actions straight to a screen, without a window or a message loop, and reads the answer it
// has formed.
TEST_F(DivantaFileMenuTest, AChoiceScreenAnswersByItsKeys)
{
    const std::vector<std::u16string> aFour{u"Alpha", u"Beta", u"Gamma", u"Cancel"};
    // The default is the second button, so Enter answering "Beta" shows that the default is taken
    // and not simply the first choice. Letters answer the Yes/No box, but with four choices they
    // are left unhandled.
    const std::vector<SChoiceCase> aCases = {
        {"Enter takes the default", aFour, eDivantaActionActivate, 0, 1, u"Beta"},
        {"Back cancels", aFour, 0, 0, 1, u"Cancel"},
        {"Left cancels", aFour, 1, 0, 1, u"Cancel"},
        {"four choices: letters go to the list", aFour, eDivantaActionTypedKey, 'G', 0, u""},
        {"N answers No", {}, eDivantaActionTypedKey, 'N', 1, u"No"},
        {"Y answers Yes", {}, eDivantaActionTypedKey, 'Y', 1, u"Yes"},
    };
    for (const SChoiceCase& c : aCases) {
        SMessageBoxRequest request;
        request.m_strText = u"Question?";
        // When this is empty the button set supplies the choices. The two button names below then
        // match nothing, and the default comes from the result IDYES.
        request.m_astrButtons = c.astrButtons;
        request.m_nButtonSet = MB_YESNO;
        request.m_nDefaultResult = IDYES;
        request.m_strDefaultButton = u"Beta";
        request.m_strCancelButton = u"Cancel";
        // A new screen for each case, because an answered one is done.
        CDivantaChoiceScreen screen(m_spTheme.get(), request);
        EXPECT_EQ(c.nHandled, screen.OnCommand(c.nAction, c.nParam)) << c.pszName;
        EXPECT_EQ(c.nHandled, screen.IsDone()) << c.pszName;
        EXPECT_EQ(c.strAnswer, screen.GetAnswer().m_strButton) << c.pszName;
        // The numeric result is compared only for the Yes/No set; buttons with free captions are
        // told by their text.
        if (c.astrButtons.empty() && c.nHandled)
            EXPECT_EQ(c.strAnswer == u"No" ? IDNO : IDYES, screen.GetAnswer().m_nResult) << c.pszName;
    }

    // A default that matches no choice leaves the first selected; a prompt's answers carry the text.
    SMessageBoxRequest prompt;
    prompt.m_astrButtons = {u"Save Changes", u"Cancel"};
    prompt.m_strDefaultButton = u"Nothing";
    prompt.m_bPrompt = true;
    prompt.m_strDefaultInput = u"Jazz";
    CDivantaChoiceScreen screen(m_spTheme.get(), prompt);
    EXPECT_EQ(0, screen.GetSelection());
    // The same action cancelled the plain box above. Here it is left unhandled, and the screen
    // stays open for the Enter below.
    EXPECT_EQ(0, screen.OnCommand(1, 0)) << "Left edits a prompt's text";
    screen.SetEditText(u"Swing");
    EXPECT_EQ(1, screen.OnCommand(eDivantaActionActivate, 0));
    EXPECT_EQ(u"Save Changes", screen.GetAnswer().m_strButton);
    // The text as it was edited, not the default input "Jazz" that the prompt began with.
    EXPECT_EQ(u"Swing", screen.GetAnswer().m_strInput);
}

// SetUp builds the theme with a null window. Run must then come back by itself with the cancel
// button's text as the answer.
TEST_F(DivantaFileMenuTest, AChoiceScreenWithoutItsWindowAnswersItsCancelTextAndFreesTheStack)
{
    SMessageBoxRequest request;
    request.m_astrButtons = {u"Go", u"Stay"};
    request.m_strCancelButton = u"Stay";
    CDivantaScreenStack& screens = m_spTheme->GetScreens();
    // Taken before the screen exists, so the count at the end shows whether Run took off the stack
    // what it had put there.
    const int nScreens = screens.GetCount();
    CDivantaChoiceScreen screen(m_spTheme.get(), request);
    screen.Run();
    EXPECT_EQ(u"Stay", screen.GetAnswer().m_strButton);
    // The floor has to be back at 0, and this is checked while the screen object still exists, so
    // Run itself must have cleaned up and not the destructor.
    EXPECT_EQ(0, screens.GetFloor());
    EXPECT_EQ(nScreens, screens.GetCount()) << "the choices list went with the box";
}

} // namespace
