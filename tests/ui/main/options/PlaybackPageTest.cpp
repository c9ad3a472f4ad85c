// The Playback page over a zone's stored "Player Core" record: what its rows show and what OK
// stores back, the between-tracks choices, the rows the product's options add, and the output
// plug-ins of the registered modules (listed, preselected, their settings, never left loaded).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/window/Paint.h"
#include "playback/zones/PlaybackModeNames.h"
#include "playback/zones/PlayerCoreSettings.h"
#include "system/caches/CachedFiles.h"
#include "system/modules/IOutputPlugin.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/framework/controls/StaticText.h"
#include "ui/main/options/PlaybackPage.h"

namespace fs = std::filesystem;

namespace {

// The zone each page here is made for. It is not 0, so a record or a call that fell back to zone 0
// would show up as a difference; kZone + 1 serves as the neighbour that must stay untouched.
constexpr int kZone = 2;

// SetUp makes only the parent window. The page reads the stored record and the product's options
// while it is made, so a test puts those in place first and then calls ShowPage, again for each
// new state it wants to see.
class PlaybackPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        AnswerBoxes();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
    }
    void TearDown() override
    {
        // The page goes before the parent it is a child of, and the pump then handles what their
        // destruction left in the queue.
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        // The opener and the responder are static and may hold lambdas that refer to a test's
        // locals or to this fixture, so they are cleared before those are gone.
        CPropertiesPlaybackDlg::SetEngineSettingsOpener(nullptr);
        SetMessageBoxResponder(nullptr);
        CToolsModule::ResetForTests();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    void ShowPage()
    {
        m_spPage = MakeVXWnd<CPropertiesPlaybackDlg>(kZone);
        // The page gets the size the Options dialog gives its pages, and the pump lets it settle
        // before a test looks at rows or label rectangles.
        ASSERT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        ::SetWindowPos(m_spPage->GetHwnd(), nullptr, 0, 0, kOptionsPageWidth, kOptionsPageHeight,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
    }
    // The test answers the boxes (again after the tools module was reset).
    void AnswerBoxes()
    {
        // Each box is recorded by its text and answered at once with a default answer, so no test
        // waits for a click.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    // Switches the product's options on (ids) for the pages made from now on.
    void UseOptions(std::initializer_list<int> anIds)
    {
        // The reset drops the former product definition, so each call replaces the whole set of
        // options rather than adding to it. UseOptions({20}) loads one element, id 20 with value
        // 1; an empty list loads a definition without options.
        CToolsModule::ResetForTests();
        std::u16string strOptions;
        for (int nId : anIds)
            strOptions += u"<Option id=\"" + std::u16string(CWString::FormatNew(u"%d", nId).View()) +
                          u"\" value=\"1\"/>";
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Options>" + strOptions +
                                    u"</Options></ProductDefinition>"));
        AnswerBoxes();
    }
    // Gives the module a subkey of its own with its file in "Path". The file itself is not looked
    // at, which lets a test register one that does not exist.
    static void RegisterModule(const char16_t* pszName, const std::string& strPath)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(CWString(kOutputPluginsKey) + u"\\" + pszName, key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Path", CWString::FromUtf8(strPath)));
    }
    // Linux lists the files mapped into this process in /proc/self/maps, so a shared library
    // appears there for as long as it is loaded. Only the file name is compared, which keeps
    // differently spelled folders from mattering.
    static bool IsMapped(const std::string& strPath)
    {
        return ReadTextFile(fs::path("/proc/self/maps")).find(fs::path(strPath).filename().string()) !=
               std::string::npos;
    }
    // Reads block by block until nothing more comes, since files under /proc report a size of 0. A
    // file that cannot be opened gives an empty string.
    static std::string ReadTextFile(const fs::path& path)
    {
        std::string strText;
        if (std::FILE* pFile = std::fopen(path.c_str(), "r")) {
            char sz[4096];
            for (size_t n; (n = std::fread(sz, 1, sizeof(sz), pFile)) > 0;)
                strText.append(sz, n);
            std::fclose(pFile);
        }
        return strText;
    }
    // A row is named by the captions that lead to it. For a row with a list the number is the
    // position of the chosen entry, from 0, not the stored value.
    int RowValue(std::initializer_list<const char16_t*> apszPath)
    {
        return m_spPage->GetRows().GetRowValueNumber(CPropertiesPlaybackDlg::Path(apszPath));
    }
    // Changes the row on the page only; the tests call OnOK to get the choice into the record.
    void SetRowValue(std::initializer_list<const char16_t*> apszPath, int nValue)
    {
        m_spPage->GetRows().SetRowValueNumber(CPropertiesPlaybackDlg::Path(apszPath), nValue);
    }
    // Hands the page the notice of a command row directly, without a mouse click. The result is
    // dropped because the tests judge by what the command did.
    void RunCommand(std::initializer_list<const char16_t*> apszPath)
    {
        (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, CPropertiesPlaybackDlg::Path(apszPath));
    }

    // Declared ahead of m_spPage: members are destroyed in reverse order, so the page would still
    // go first if TearDown had not released them.
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    // The page's label of that text shows all of it within its own rectangle.
    void ExpectNoteFits(const CWString& strText)
    {
        // Walks the page's direct children. A child that is no registered VXStatic gives a null
        // cast and is skipped, as is a label with another text; the first match is judged and ends
        // the search.
        for (HWND hChild = ::GetWindow(m_spPage->GetHwnd(), GW_CHILD); hChild;
             hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
            auto* pLabel = dynamic_cast<VXStatic*>(VXWndRef::FromHwnd(hChild).GetRegisteredWnd());
            if (!pLabel || pLabel->GetWindowText() != strText)
                continue;
            ::UpdateWindow(hChild);
            RECT rc{};
            ::GetClientRect(hChild, &rc);
            // A height above 0 shows that the text was measured. Without this check an empty
            // rectangle would pass both limits below.
            EXPECT_GT(pLabel->textRect.Height(), 0);
            EXPECT_LE(pLabel->textRect.Width(), rc.right - rc.left) << "the note is cut";
            EXPECT_LE(pLabel->textRect.Height(), rc.bottom - rc.top) << "the note is cut";
            return;
        }
        ADD_FAILURE() << "no label says " << strText.ToUtf8();
    }
    VXWndPtr<CPropertiesPlaybackDlg> m_spPage;
    // Texts of the boxes in the order they came. The list is not emptied between pages, so counts
    // taken from it are totals for the test.
    std::vector<std::string> m_astrMessages;
};

TEST_F(PlaybackPageTest, BetweenTracksChoicesListEachModesDurationsInTheirOrder)
{
    std::vector<STrackChangeChoice> aChoices;
    CWStringArray aLabels;
    // Fills both arrays in step: label i belongs to choice i.
    BuildTrackChangeChoices(aChoices, aLabels);
    ASSERT_EQ(static_cast<size_t>(kTrackChangeChoiceCount), aChoices.size());
    ASSERT_EQ(kTrackChangeChoiceCount, aLabels.GetCount());
    // The list holds three blocks of 25 durations, and the blocks are not in the order of the mode
    // numbers: gapped is 0, aggressive 2, smooth 1. Entry 30, for example, has 30 / 25 = 1 and so
    // mode 2.
    constexpr int kModeOrder[] = {0, 2, 1};
    for (int i = 0; i < 75; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kModeOrder[i / 25], aChoices[static_cast<size_t>(i)].nMode);
    }
    EXPECT_EQ(u"Standard (gapped)\\0.1s", aLabels.GetAt(0));
    EXPECT_EQ(u"Standard (gapped)\\0.5s", aLabels.GetAt(4));
    // Entry 37 is the thirteenth duration of the second block. The backslash in a label parts the
    // mode from its duration.
    EXPECT_EQ(u"Cross-fade (aggressive)\\4s", aLabels.GetAt(25 + 12));
    EXPECT_EQ(u"Cross-fade (smooth)\\16s", aLabels.GetAt(74));
    EXPECT_EQ(u"Gapless", aLabels.GetAt(75));
    EXPECT_EQ(3, aChoices.back().nMode);
    EXPECT_EQ(0, aChoices.back().nMs);
    // 7 is the number of no mode, and -1 says that no choice was found; the page then has to leave
    // the stored pair alone, as the last case of the next test shows.
    EXPECT_EQ(-1, FindTrackChangeChoice(aChoices, 7, 1000));
}

TEST_F(PlaybackPageTest, RowsShowTheStoredValuesAndOkStoresTheChoices)
{
    // The first three values are stored before the page is made, the fourth is the prebuffering
    // entry it shows, and the last three are what an OK without any change must leave in the
    // record.
    struct SCase {
        int nPrebufferMs, nMode, nMs;
        int nShownPrebuffer;
        int nStoredPrebufferMs, nStoredMode, nStoredMs;
        const char* pszWhy;
    };
    // Ties are settled differently in the two rows. 5000 ms is as far from 4000 (entry 1) as from
    // 6000 (entry 2) and shows entry 2, the higher; 1500 ms is as far from 1000 as from 2000 and
    // becomes 1000, the lower.
    const SCase kCases[] = {
        {5000, 2, 4000, 2, 6000, 2, 4000, "5000 ms shows 6 seconds (recommended) and stores 6000"},
        {4000, 1, 1500, 1, 4000, 1, 1000, "1500 ms is as near 1 s as 2 s: the earlier wins"},
        {6000, 3, 2500, 2, 6000, 3, 0, "gapless has no duration"},
        {6000, 7, 2500, 2, 6000, 7, 2500, "a mode with no choice keeps its stored values"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        CPlayerCoreSettings stored(kZone);
        stored.secondaryBufferMinimumMs = c.nPrebufferMs;
        stored.betweenTracksMode = c.nMode;
        stored.betweenTracksMs = c.nMs;
        // The mask limits the save to the two groups of fields set above.
        ASSERT_EQ(1, stored.Save(kPlayerCoreTransitions | kPlayerCoreBuffering));
        ShowPage();
        EXPECT_EQ(c.nShownPrebuffer, RowValue({u"Audio", u"Prebuffering"}));
        EXPECT_EQ(1, m_spPage->OnOK(0, 0));
        // A fresh object, so the values compared come from the store and not from memory the page
        // or the test still holds.
        CPlayerCoreSettings read(kZone);
        ASSERT_EQ(1, read.Load());
        EXPECT_EQ(c.nStoredPrebufferMs, read.secondaryBufferMinimumMs);
        EXPECT_EQ(c.nStoredMode, read.betweenTracksMode);
        EXPECT_EQ(c.nStoredMs, read.betweenTracksMs);
        m_spPage.reset();
        Pump();
    }
}

TEST_F(PlaybackPageTest, ChangedRowsReachTheZonesRecord)
{
    ShowPage();
    // 25 is where the aggressive block starts and 9 is its tenth duration, so entry 34 must be
    // stored as mode 2 with 1000 ms.
    SetRowValue({u"Audio", u"Alternate Mode Settings", u"Switch tracks"}, 25 + 9); // aggressive, 1 s
    SetRowValue({u"Audio", u"Stop & Seek", u"Seek"}, 4);
    SetRowValue({u"Audio", u"Track Change", u"Use gapless for sequential album tracks"}, 1);
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    CPlayerCoreSettings read(kZone);
    ASSERT_EQ(1, read.Load());
    EXPECT_EQ(2, read.betweenTracksModeAlt);
    EXPECT_EQ(1000, read.betweenTracksMsAlt);
    EXPECT_EQ(4, read.seekMode);
    EXPECT_EQ(1, read.gaplessSequentialAlbumTracks);
    // Nothing was stored for zone 3, so Load gives the default seek mode, 3. The 4 chosen above
    // differs from it, which is what lets this check tell the zones apart.
    CPlayerCoreSettings other(kZone + 1);
    ASSERT_EQ(1, other.Load());
    EXPECT_EQ(3, other.seekMode) << "another zone keeps its own";
}

TEST_F(PlaybackPageTest, VideoRowsComeWithTheProductsVideoOption)
{
    UseOptions({});
    ShowPage();
    // Refers to the list inside the current page and ends with it; after the reset below the rows
    // are fetched anew.
    const VXPropertyList& rows = m_spPage->GetRows();
    EXPECT_NE(nullptr, rows.FindRowByPath(CPropertiesPlaybackDlg::Path({u"Display settings..."})));
    EXPECT_EQ(nullptr, rows.FindRowByPath(CPropertiesPlaybackDlg::Path({u"Video", u"DVD playback settings..."})));
    m_spPage.reset();
    UseOptions({20});
    ShowPage();
    EXPECT_NE(nullptr,
              m_spPage->GetRows().FindRowByPath(CPropertiesPlaybackDlg::Path({u"Video", u"DVD playback settings..."})));

    std::vector<int> anPages;
    // Takes the place of the engine's settings window and notes which of its pages each row asks
    // for: 0 for display, 2 for DVD and 3 for video playback.
    CPropertiesPlaybackDlg::SetEngineSettingsOpener([&](int, int nPage) { anPages.push_back(nPage); });
    RunCommand({u"Display settings..."});
    RunCommand({u"Video", u"DVD playback settings..."});
    RunCommand({u"Video", u"Video playback settings..."});
    EXPECT_EQ((std::vector<int>{0, 2, 3}), anPages);
}

TEST_F(PlaybackPageTest, TVTunerRowsComeWithTheTelevisionOptionAndRunWhatTelevisionInstalled)
{
    const CWString strSettings = CPropertiesPlaybackDlg::Path({u"TV Tuner", u"TV settings..."});
    UseOptions({});
    ShowPage();
    EXPECT_EQ(nullptr, m_spPage->GetRows().FindRowByPath(strSettings));
    m_spPage.reset();
    UseOptions({1});
    ShowPage();
    EXPECT_NE(nullptr, m_spPage->GetRows().FindRowByPath(strSettings));

    // Nothing installed: the row does nothing.
    RunCommand({u"TV Tuner", u"TV settings..."});
    std::vector<int> anCalls;
    // The settings command leaves -1, which cannot be mistaken for a zone, and the reset command
    // leaves the zone it was given.
    CPropertiesPlaybackDlg::SetTelevisionCommands(
        {[&] { anCalls.push_back(-1); }, [&](HWND, int nZone) { anCalls.push_back(nZone); }});
    RunCommand({u"TV Tuner", u"TV settings..."});
    RunCommand({u"TV Tuner", u"Reset TV settings..."});
    // TearDown does not clear these commands, and they refer to anCalls, which ends with this
    // test.
    CPropertiesPlaybackDlg::SetTelevisionCommands({});
    EXPECT_EQ((std::vector<int>{-1, kZone}), anCalls) << "the reset names the page's zone";
}

TEST_F(PlaybackPageTest, OutputPluginsOfTheRegisteredModulesAreListedAndPreselectedByPath)
{
    // Two of the four modules must give no entry. They must do so without a box too, since the
    // whole list of messages is compared further down.
    RegisterModule(u"First", HALVORA_TEST_OUTPUT_FIRST);
    RegisterModule(u"Broken", HALVORA_TEST_OUTPUT_BROKEN);
    RegisterModule(u"Second", HALVORA_TEST_OUTPUT_SECOND);
    RegisterModule(u"Missing", "/nonexistent/TestOutputMissing.so");
    CPlayerCoreSettings stored(kZone);
    // The record names a plug-in by its module's path and its index in that module. "Second B" is
    // index 1 there, and behind the two entries of the first module that makes it 2 + 1 = 3 in the
    // page's list.
    stored.outputPluginPath = CWString::FromUtf8(HALVORA_TEST_OUTPUT_SECOND);
    stored.outputPluginIndex = 1;
    ASSERT_EQ(1, stored.Save(kPlayerCoreOutputPlugin));
    ShowPage();

    std::vector<std::u16string> astrNames;
    for (const SOutputPluginEntry& entry : m_spPage->GetOutputPlugins())
        astrNames.push_back(entry.strName.GetString());
    EXPECT_EQ((std::vector<std::u16string>{u"First A", u"First B", u"Second A", u"Second B"}), astrNames);
    EXPECT_EQ(3, RowValue({u"Audio", u"Output mode"}));
    // The modules are needed only while their plug-ins are listed. The missing module is left out
    // because there is no file that could be mapped.
    for (const char* pszModule : {HALVORA_TEST_OUTPUT_FIRST, HALVORA_TEST_OUTPUT_SECOND, HALVORA_TEST_OUTPUT_BROKEN})
        EXPECT_FALSE(IsMapped(pszModule)) << pszModule << " stayed loaded";

    // "Second B" has a settings dialog, told the page's zone; "First A" has none.
    const fs::path record = HomePath() / "output-settings.txt";
    ::setenv("HALVORA_TEST_OUTPUT_RECORD", record.c_str(), 1);
    // Entry 3 is still chosen, so this reaches index 1 of the second module.
    RunCommand({u"Audio", u"Output mode settings..."});
    SetRowValue({u"Audio", u"Output mode"}, 0);
    RunCommand({u"Audio", u"Output mode settings..."});
    ::unsetenv("HALVORA_TEST_OUTPUT_RECORD");
    // The single line holds the plug-in's index and the page's zone. A second line would mean that
    // the command on "First A" had also reached a module.
    EXPECT_EQ("settings 1 zone 2\n", ReadTextFile(record));
    EXPECT_EQ((std::vector<std::string>{"The selected output mode does not have any custom settings."}),
              m_astrMessages);
    EXPECT_FALSE(IsMapped(HALVORA_TEST_OUTPUT_SECOND));

    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    CPlayerCoreSettings read(kZone);
    ASSERT_EQ(1, read.Load());
    // OK turns list position 0 back into a path and an index, the reverse of the preselection.
    EXPECT_EQ(CWString::FromUtf8(HALVORA_TEST_OUTPUT_FIRST), read.outputPluginPath);
    EXPECT_EQ(0, read.outputPluginIndex);
}

TEST_F(PlaybackPageTest, WithoutOutputModulesTheOnlyEntrySaysSo)
{
    ShowPage();
    ASSERT_EQ(1u, m_spPage->GetOutputPlugins().size());
    // The list is never left empty, but this entry stands for no plug-in: OK stores an empty path
    // and index 0, not the text.
    EXPECT_EQ(u"no output plugins installed", m_spPage->GetOutputPlugins()[0].strName);
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    CPlayerCoreSettings read(kZone);
    ASSERT_EQ(1, read.Load());
    EXPECT_EQ(u"", read.outputPluginPath);
    EXPECT_EQ(0, read.outputPluginIndex);
}

TEST_F(PlaybackPageTest, TheShippedOutputModuleOffersTheSinksOfThisMachine)
{
    RegisterShippedOutputPlugin();
    ShowPage();
    const std::vector<SOutputPluginEntry>& aEntries = m_spPage->GetOutputPlugins();
    // The other entries depend on the machine, so only this one is looked for by name, wherever it
    // stands in the list.
    const auto it = std::find_if(aEntries.begin(), aEntries.end(), [](const SOutputPluginEntry& entry) {
        return entry.strName == u"No output (fakesink)";
    });
    // Fatal, because the iterator is dereferenced next.
    ASSERT_NE(aEntries.end(), it);
    EXPECT_TRUE(it->strPath.View().ends_with(u"/ZN Output"));
}

// The page says when playback goes to no output for want of a sound server, and says nothing
// when one answers; opening the page shows no box either way.
TEST_F(PlaybackPageTest, ThePageSaysWhenNoOutputIsAvailable)
{
    // An unset variable is kept as nullopt and an empty one as an empty string, so that the end of
    // the test can restore either as it was.
    std::vector<std::pair<const char*, std::optional<std::string>>> aSaved;
    for (const char* pszName : {"PULSE_SERVER", "XDG_RUNTIME_DIR"}) {
        const char* pszValue = std::getenv(pszName);
        aSaved.emplace_back(pszName, pszValue ? std::optional<std::string>(pszValue) : std::nullopt);
    }
    // A sound server's local socket is normally found through this folder. The test's home has
    // none, so the machine's own server cannot change the result.
    setenv("XDG_RUNTIME_DIR", HomePath().c_str(), 1);
    struct SCase {
        const char* szServer;
        bool bHeard;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {"unix:/nowhere", false, "no sound server"},
        {"tcp:sound.example:4713", true, "a network server"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        setenv("PULSE_SERVER", c.szServer, 1);
        // Comes after setenv, so that each case gets a page made under its own server setting.
        ShowPage();
        // An empty note means that the page regards an output as available.
        EXPECT_EQ(c.bHeard, m_spPage->GetOutputNote().IsEmpty()) << m_spPage->GetOutputNote().ToUtf8();
        if (!c.bHeard) {
            EXPECT_TRUE(m_spPage->GetOutputNote().View().starts_with(u"No output is available"));
            ExpectNoteFits(m_spPage->GetOutputNote());
        }
    }
    // The message after the check is evaluated only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(m_astrMessages.empty()) << m_astrMessages.front();
    // The environment belongs to the whole process, so tests that run later would otherwise
    // inherit these values.
    for (const auto& [pszName, strValue] : aSaved) {
        if (strValue)
            setenv(pszName, strValue->c_str(), 1);
        else
            unsetenv(pszName);
    }
}

TEST_F(PlaybackPageTest, RawCacheRowsShowTheCachesSettingsAndOkStoresThem)
{
    UseOptions({19, 149});
    {
        // The block ends the helper before the page is made, so the page starts from what was
        // stored.
        CRawImageCacheHelper stored;
        stored.AskDeleteOldCache(eCacheTemp, true);
        ASSERT_TRUE(stored.SetQuality(2));
    }
    // Taken after the quality was set, so a change of stamp from that set-up does not count. Each
    // OK below stores quality 2 again and must leave the stamp alone.
    const CDateTime stamp = CRawImageCacheHelper().GetInvalidateStamp();
    ShowPage();
    const VXPropertyList& rows = m_spPage->GetRows();
    const CWString strClear = CPropertiesPlaybackDlg::Path({u"Images", u"RAW Image Settings", u"Clear RAW Cache"});
    const CWString strLimit = CPropertiesPlaybackDlg::Path(
        {u"Images", u"RAW Image Settings", u"Limit Cache Size to: %s MBs"});
    EXPECT_EQ(nullptr, rows.FindRowByPath(strClear)) << "the Temp cache has nothing to clear here";
    EXPECT_EQ(2, RowValue({u"Images", u"RAW Image Settings", u"RAW Decode Quality"}));

    // The check box and the text of the limit row, then the limit OK must store and the total
    // number of boxes so far.
    struct SCase {
        int bChecked;
        const char16_t* pszText;
        int nStored;
        size_t nMessages;
    };
    // A checked 0 is stored as 256, and that OK shows one box. Unchecked stores 0 whatever the
    // text says. The total stays at 1, so the later rounds show no further box.
    const SCase kCases[] = {{1, u"0", 256, 1}, {0, u"500", 0, 1}, {1, u"700", 700, 1}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszText).ToUtf8());
        // The row's text is a run of counted tokens, each a length, a colon and the content in
        // brackets: checked with "700" gives (1:1)(3:700). The length must match the text.
        m_spPage->GetRows().SetRowValueText(
            strLimit, CWString::FormatNew(u"(1:%d)", c.bChecked) +
                          CWString::FormatNew(u"(%d:", CWString(c.pszText).GetLength()) + c.pszText + u")");
        SetRowValue({u"Images", u"RAW Image Settings", u"RAW Cache"}, eCacheDirectoryJpeg);
        ASSERT_EQ(1, m_spPage->OnOK(0, 0));
        EXPECT_EQ(c.nStored, CRawImageCacheHelper().GetMaxSize());
        EXPECT_EQ(c.nMessages, m_astrMessages.size());
    }
    EXPECT_EQ(eCacheDirectoryJpeg, CRawImageCacheHelper().GetCacheType());
    EXPECT_EQ(stamp.GetValue(), CRawImageCacheHelper().GetInvalidateStamp().GetValue())
        << "the same quality keeps the stamp";
    m_spPage.reset();
    ShowPage();
    // The stored cache type is now the JPEG directory, so a new page has the row that was absent
    // for the Temp cache.
    EXPECT_NE(nullptr, m_spPage->GetRows().FindRowByPath(strClear));
}

} // namespace
