/*
 * Compares the application's flavor with the base flavor and tests the decisions it takes by
 * asking the user, the store, the player or the main window. Fakes stand in for these four:
 * message boxes are answered from a queue and recorded, while the UI and player fakes note the
 * calls they get. The fakes are installed through global setters, so each test installs what it
 * needs before calling the flavor, and the fixture's TearDown removes them again. Tests that need
 * the database or the tools also create a core.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/PlayerAccess.h"
#include "app/core/ToolsCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/FakeStore.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/MessageBox.h"

namespace {

// A store that resolves a link whenever it is given an identifier and keeps the links it was asked
// to open, so a test can tell an unresolved item from an opened one.
class CFlavorFakeStore : public CListedStore {
public:
    void GetMeteringCertificates(CWStringArray& astrCertificates) override { astrCertificates.Add(u"cert"); }
    bool ResolveLink(int nKind, const CWString& strId, const CWString& /*strName*/, const CWString& /*strId2*/,
                     const CWString& /*strName2*/, CWString& strLink) override
    {
        if (strId.IsEmpty())
            return false;
        // The link is built from kind and identifier only: kind 2 with "abc" gives "2:abc". The
        // names are ignored.
        strLink = CWString::FormatNew(u"%d:%s", nKind, strId);
        return true;
    }
    void OpenStoreLink(const CWString& strLink) override { m_astrOpened.push_back(strLink); }
    std::vector<CWString> m_astrOpened;
};

// Hands out the one store whatever name is asked for. It does not own the store, which must
// outlive it as long as the manager is used.
class CFlavorFakeStores : public CStoreManagerTool {
public:
    explicit CFlavorFakeStores(CFlavorFakeStore* pStore) : m_pStore(pStore) {}
    CStore* GetFirstStore() override { return m_pStore; }
    CStore* FindStore(const CWString&) override { return m_pStore; }
    void OnEvent(int /*nEvent*/) override {}

private:
    CFlavorFakeStore* m_pStore;
};

// Records the window steps in the order they happen. The lock count is a plain value that the
// flavor reads and writes back, so a test can preset an outer lock and check that the count is
// restored.
class CFlavorFakeUI : public IHVFlavorUI {
public:
    int GetLayoutLockCount() override { return m_nLocks; }
    void SetLayoutLockCount(int nCount) override { m_nLocks = nCount; }
    bool IsLayoutPending() override { return m_bPending; }
    // The count goes into the text because its value at this moment matters: "layout at 1" proves
    // that the layout ran before the lock was given back.
    void UpdateLayout() override { m_astrSteps.push_back("layout at " + std::to_string(m_nLocks)); }
    void ShowMainWindow(bool bShow) override { m_astrSteps.push_back(bShow ? "show" : "hide"); }
    void ShowPlayingNowView() override { m_astrSteps.push_back("playing now"); }
    int GetViewTabCount() override { return 3; }
    bool ShowStartView(int nTab, bool bActivate) override
    {
        m_astrSteps.push_back("tab " + std::to_string(nTab) + (bActivate ? " active" : ""));
        return true;
    }
    CHVTool* ShowActionPage(const CWString& /*strPage*/) override { return nullptr; }
    bool IsShowingActionPage(const CWString& /*strPage*/) override { return false; }

    int m_nLocks = 0;
    bool m_bPending = false;
    std::vector<std::string> m_astrSteps;
};

class CFlavorFakePlayer : public IHVPlayerAccess {
public:
    int GetCurrentZoneIndex() const override { return 0; }
    bool IsZonePlaying(int /*nZone*/) const override { return m_bPlaying; }
    void PlayIndex(int nZone, int nIndex) override { m_aPlays.push_back({nZone, nIndex}); }
    int GetAudibleFileKey(int /*nZone*/, bool /*bFallBack*/) const override { return -1; }
    LRESULT SendZoneCommand(int /*nZone*/, int /*nCode*/, intptr_t /*nParam*/) override { return 0; }
    void StopTVPlayback() override {}

    bool m_bPlaying = false;
    std::vector<std::pair<int, int>> m_aPlays;
};

class FlavorTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Answers are used up from the front, one for each box; once they run out a box is
        // answered with OK. Boxes pile up in m_aBoxes for the whole test, so later checks use
        // back() or count from the start.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request);
            SMessageBoxAnswer answer;
            answer.m_nResult = m_anAnswers.empty() ? IDOK : m_anAnswers.front();
            if (!m_anAnswers.empty())
                m_anAnswers.erase(m_anAnswers.begin());
            return answer;
        });
    }
    void TearDown() override
    {
        // The UI and player fakes are locals of the test bodies and are gone by now. Their
        // pointers are cleared first, so that nothing run by the core's destruction can reach
        // them.
        SetFlavorUI(nullptr);
        SetPlayerAccess(nullptr);
        DestroyHVCore();
        // The creator captures a test's local store by reference. Left in place, it would give the
        // core of a later test a pointer to a store that no longer exists.
        CHVToolsCore::SetToolCreator(EHVTool::StoreManager, {});
        SetMessageBoxResponder({});
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    CHVPlayerAppFlavor m_app;
    CHVFlavor m_base;
    std::vector<SMessageBoxRequest> m_aBoxes;
    std::vector<int> m_anAnswers;
};

} // namespace

TEST_F(FlavorTest, TheApplicationTurnsItsOwnFlagsAroundTheBase)
{
    struct SCase {
        int (CHVFlavor::*pfn)();
        int nBase;
        int nApp;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {&CHVFlavor::ShowTreeIcons, 1, 0, "ShowTreeIcons"},
        {&CHVFlavor::ShowCustomizeToolbars, 1, 0, "ShowCustomizeToolbars"},
        {&CHVFlavor::ShowPlayerBarControls, 1, 0, "ShowPlayerBarControls"},
        {&CHVFlavor::ShowLanguageMenu, 1, 0, "ShowLanguageMenu"},
        {&CHVFlavor::PlayCurrentOnEmptyRequest, 0, 1, "PlayCurrentOnEmptyRequest"},
        {&CHVFlavor::ShowNowPlayingExtras, 0, 1, "ShowNowPlayingExtras"},
        {&CHVFlavor::NumberCDDiscs, 0, 1, "NumberCDDiscs"},
        {&CHVFlavor::ShowEditSearchButtons, 0, 1, "ShowEditSearchButtons"},
        {&CHVFlavor::GetMinimumFrameWidth, 450, 450, "GetMinimumFrameWidth"},
        {&CHVFlavor::GetHeaderBarTextStyle, 5, 5, "GetHeaderBarTextStyle"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ((m_base.*c.pfn)(), c.nBase);
        // A pointer to a base member still calls the override of the object it is used on, so one
        // table column serves both flavors.
        EXPECT_EQ((m_app.*c.pfn)(), c.nApp);
    }
    EXPECT_EQ(m_app.GetShowSubfolderFiles(), 0);
    m_app.SetShowSubfolderFiles(3);
    EXPECT_EQ(m_app.GetShowSubfolderFiles(), 3);
    EXPECT_EQ(CHVPlayerAppFlavor().GetShowSubfolderFiles(), 0) << "not kept between flavors";
    EXPECT_EQ(m_app.GetVideoConversionDefault(0, 5), 9);
    EXPECT_EQ(m_app.GetVideoConversionDefault(2, 0), 0);
    EXPECT_EQ(m_app.GetSearchLabel(30), u"Search Store");
    EXPECT_EQ(m_app.GetSearchLabel(1), u"Search");
    EXPECT_EQ(m_app.IsStreamFile(u"http://radio/x"), 1);
    EXPECT_EQ(m_app.IsStreamFile(u"/music/x.mp3"), 0);
}

TEST_F(FlavorTest, AskNextDiscGoesOnUnlessTheAbortIsConfirmed)
{
    // Cancel on the first box leads to a second, Yes/No box about aborting. No there means going
    // on, so the result is 1; only Cancel followed by Yes gives 0.
    m_anAnswers = {IDCANCEL, IDNO};
    EXPECT_EQ(m_app.AskNextDisc(1, 3), 1);
    ASSERT_EQ(m_aBoxes.size(), 2u);
    EXPECT_EQ(m_aBoxes[0].m_strText, u"Completed Disc 1 of 3.\nInsert next disc.");
    EXPECT_EQ(m_aBoxes[1].m_nButtonSet, MB_YESNO);
    m_anAnswers = {IDCANCEL, IDYES};
    EXPECT_EQ(m_app.AskNextDisc(1, 3), 0);
    m_anAnswers = {IDOK};
    EXPECT_EQ(m_app.AskNextDisc(2, 3), 1);

    // The results run the other way round here: 0 means go ahead and 1 means stop, while
    // ConfirmTrackDataChange below returns 1 for go ahead.
    m_anAnswers = {IDYES};
    EXPECT_EQ(m_app.ConfirmStartBurn(u"3 files"), 0) << "Yes starts the burn";
    m_anAnswers = {IDNO};
    EXPECT_EQ(m_app.ConfirmStartBurn(u"3 files"), 1);
    EXPECT_NE(m_aBoxes.back().m_strText.find(u"Burn queue contains: \r\n3 files"), std::u16string::npos);
}

TEST_F(FlavorTest, TrackDataChangeListsOneLinePerNameWithAValue)
{
    CWStringArray astrNames;
    for (const char16_t* psz : {u"Artist", u"Album", u"Genre"})
        astrNames.Add(psz);
    // Three names but two values: Genre has no partner and must get no line, and no line break may
    // follow the last line shown.
    CWStringArray astrValues;
    astrValues.Add(u"Abba");
    astrValues.Add(u"Gold");
    m_anAnswers = {IDOK};
    EXPECT_EQ(m_app.ConfirmTrackDataChange(astrNames, astrValues), 1);
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_strCaption, u"Track Data Change");
    EXPECT_EQ(m_aBoxes[0].m_strText, u"This will change the data associated with the tracks.\r\n\r\nSummary:\r\n"
                                     u"    Artist: Abba\r\n    Album: Gold");
    m_anAnswers = {IDCANCEL};
    EXPECT_EQ(m_app.ConfirmTrackDataChange(astrNames, astrValues), 0);
}

TEST_F(FlavorTest, NothingPlayedTextsTellStreamsFromFiles)
{
    // The length is compared first because the subtraction is unsigned: for a text shorter than
    // the ending it would wrap to a huge position, and compare would throw.
    auto endsWith = [](const CWString& str, std::u16string_view svEnd) {
        const std::u16string strText(str.GetString());
        return strText.size() >= svEnd.size() &&
               strText.compare(strText.size() - svEnd.size(), svEnd.size(), svEnd) == 0;
    };
    EXPECT_TRUE(endsWith(m_app.GetNothingPlayedText(u"http://radio.example/stream"),
                         u"The internet stream is currently unavailable."));
    EXPECT_TRUE(endsWith(m_app.GetNothingPlayedText(u"/music/a.mp3"),
                         u"please re-import content from the Tools menu Import Media option."));
    EXPECT_NE(m_base.GetNothingPlayedText(u"/music/a.mp3").Find(u"Access Control."), -1);
    EXPECT_NE(m_app.GetPlayFailedText(u"details").Find(u"could not play the last few files.\r\ndetails"), -1);
}

TEST_F(FlavorTest, StoreLinksOpenWhatTheStoreResolvesAndOnlyAlbumsAndArtistsComplain)
{
    CFlavorFakeStore store;
    // The creator has to be in place before the core is made, so that the core's store manager is
    // the fake one.
    CHVToolsCore::SetToolCreator(
        EHVTool::StoreManager, [&store](CHVToolsCore&, intptr_t) -> CHVTool* { return new CFlavorFakeStores(&store); });
    g_pCore.Reset(new CHVPlayerAppCore);
    g_pCore->Create();
    HVDB* pDatabase = GetHVDB();
    ASSERT_NE(pDatabase, nullptr);
    CMediaFile& file = *pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);

    // The fake store refuses an empty identifier, and this file was only just created. The three
    // kinds of failure all return 0; what differs is whether a box appears.
    EXPECT_EQ(m_app.OpenInStore(&file, u"Genre", 0), 0);
    EXPECT_TRUE(m_aBoxes.empty()) << "an unresolved genre shows nothing";
    EXPECT_TRUE(store.m_astrOpened.empty());
    EXPECT_EQ(m_app.OpenInStore(&file, u"Album", 0), 0);
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_strText, u"Unable to locate album information.");
    EXPECT_EQ(m_app.OpenInStore(nullptr, u"Album", 0), 0);
    EXPECT_EQ(m_base.OpenInStore(&file, u"Album", 0), 0);

    CWStringArray astrCertificates;
    m_app.GetMeteringCertificates(astrCertificates);
    EXPECT_EQ(astrCertificates.GetCount(), 1);
}

TEST_F(FlavorTest, StartupPlayWantsThePreferenceAndAFile)
{
    CFlavorFakePlayer player;
    SetPlayerAccess(&player);
    g_pCore.Reset(new CHVPlayerAppCore);
    g_pCore->Create();
    ASSERT_TRUE(OpenPreferencesKey());
    CCurPlaylistDB* pPlaylist = GetHVDB()->GetCPLDB(0);
    ASSERT_NE(pPlaylist, nullptr);

    // Both conditions are tried separately, the preference without a file and then a file without
    // the preference, before the two together start playback. Setting 14 is the preference.
    GetSettingsHelper().Set(14, 1);
    m_app.PlayAtStartup();
    EXPECT_TRUE(player.m_aPlays.empty()) << "an empty current playlist starts nothing";
    pPlaylist->GetList().Append(7);
    GetSettingsHelper().Set(14, 0);
    m_app.PlayAtStartup();
    EXPECT_TRUE(player.m_aPlays.empty()) << "the preference is off";
    GetSettingsHelper().Set(14, 1);
    m_app.PlayAtStartup();
    // Exactly one call over the three attempts, for zone 0 with index -1.
    EXPECT_EQ(player.m_aPlays, (std::vector<std::pair<int, int>>{{0, -1}}));
}

TEST_F(FlavorTest, StartupViewsShowEachTabUnderOneLayoutLock)
{
    CFlavorFakeUI ui;
    CFlavorFakePlayer player;
    SetFlavorUI(&ui);
    SetPlayerAccess(&player);

    // A pending layout makes the layout step appear. The three tabs come from GetViewTabCount, and
    // only the last is activated, so the views change once while the window is hidden.
    ui.m_bPending = true;
    EXPECT_EQ(m_app.ShowStartupViews(), 1);
    EXPECT_EQ(ui.m_astrSteps,
              (std::vector<std::string>{"hide", "tab 0", "tab 1", "tab 2 active", "layout at 1", "show"}));
    EXPECT_EQ(ui.m_nLocks, 0);

    // Under an outer lock the window is left alone; a playing zone shows Playing Now.
    ui.m_astrSteps.clear();
    // The layout is still pending, yet neither hide, layout nor show may appear, since whoever
    // holds the outer lock takes care of them. The count must come back as 1, not 0.
    ui.m_nLocks = 1;
    player.m_bPlaying = true;
    m_app.ShowStartupViews();
    EXPECT_EQ(ui.m_astrSteps, (std::vector<std::string>{"playing now"}));
    EXPECT_EQ(ui.m_nLocks, 1);
}
