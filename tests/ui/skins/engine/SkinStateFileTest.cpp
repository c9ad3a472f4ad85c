/*
 * Saves window places, item states and named values of a skin to an XML file and loads them back,
 * with a fake engine and fake windows. The state.xml in the engine's folder links the two halves:
 * a test either lets SaveSkinState write it or writes it by hand. Loading also depends on the
 * installed monitors, because a shown window that would lie too far outside them makes the whole
 * load fail. The monitors therefore have to be set before LoadSkinState runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeSkinModel.h"
#include "platform/com/Bstr.h"
#include "platform/window/Backend.h"
#include "platform/window/WindowManager.h"
#include "support/HalvoraTest.h"
#include "ui/skins/engine/SkinStateFile.h"

using namespace skin_test;

namespace {

// The monitors meet at x = 1920, a column that already belongs to the right one.
constexpr RECT kLeftMonitor{0, 0, 1920, 1080};
constexpr RECT kRightMonitor{1920, 0, 3840, 1080};

class SkinStateFileTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        std::filesystem::create_directories(HomePath() / "skin");
        // The engine gets its folder with a closing slash. WriteStateFile builds the same folder
        // by itself, so the two must be changed together.
        m_strFolder = CWString::FromUtf8((HomePath() / "skin").string() + "/");
        SetMonitors(true);
    }
    void TearDown() override
    {
        // The window manager outlives the fixture, so the headless monitors are taken out before
        // the next test.
        CWindowManager::Get().InstallBackend(nullptr);
        CHalvoraTest::TearDown();
    }

    // Installs a whole new backend instead of changing the present one. A failing ASSERT leaves
    // only this helper and not the calling test, which would then go on with the earlier monitors.
    void SetMonitors(bool bWithRight)
    {
        auto spBackend = std::make_unique<CHeadlessBackend>();
        std::vector<SMonitorDesc> aMonitors{SMonitorDesc{kLeftMonitor, kLeftMonitor, true}};
        if (bWithRight)
            aMonitors.push_back(SMonitorDesc{kRightMonitor, kRightMonitor, false});
        ASSERT_TRUE(spBackend->SetMonitors(aMonitors));
        CWindowManager::Get().InstallBackend(std::move(spBackend));
    }

    void WriteStateFile(const std::string& strText) { std::ofstream(HomePath() / "skin" / "state.xml") << strText; }

    CWString m_strFolder;
};

TEST_F(SkinStateFileTest, SavingAndLoadingRestoresWindowsItemsAndValues)
{
    CFakeEngine engine(m_strFolder);
    CFakeWindow& main = engine.AddWindow(u"Main Win", RECT{100, 50, 400, 250});
    CFakeItem& play = main.AddItem(eSkinItemButton, u"Play", RECT{10, 10, 40, 30});
    CFakeItem& volume = main.AddItem(eSkinItemSlider, u"Volume", RECT{50, 10, 150, 20});
    // Windows are stored as elements under their names, and this name has a leading digit, a slash
    // and angle brackets, which an XML name may not have there. Its place is on the right monitor.
    CFakeWindow& second = engine.AddWindow(u"2nd/<win>", RECT{2000, 100, 2100, 200});
    second.m_bVisible = false;
    play.m_nState = kSkinItemStateDisabled;
    volume.m_nState = kSkinItemStateHidden;

    CSkinStateValues values;
    // The comma and the two spaces in a row must come back unchanged.
    values[CWString(u"my value")] = CVariant(MakeVariantBstr(CWString(u"a, b  c")));
    values[CWString(u"Count")] = CVariant(MakeVariantI4(-42));
    values[CWString(u"On")] = CVariant(MakeVariantBool(true));
    values[CWString(u"Ratio")] = CVariant(MakeVariantR8(2.5));
    // This name already looks like an escape. Decoded as one, it would come back as "A" and the
    // lookup by name below would fail.
    values[CWString(u"_x0041_")] = CVariant(MakeVariantI4(1));
    CSkinStateFile file(engine);
    ASSERT_TRUE(file.SaveSkinState(values));

    // Places and states are changed after saving, so the old ones can come back only from the
    // file.
    main.SetPosAndRedraw(0, 0, false);
    second.SetPosAndRedraw(1920, 0, false);
    play.m_nState = kSkinItemStateNormal;
    play.m_rc = RECT{0, 0, 1, 1};
    volume.m_nState = kSkinItemStateNormal;
    ASSERT_TRUE(file.LoadSkinState());
    EXPECT_EQ(100, main.m_rcScreen.left);
    EXPECT_EQ(50, main.m_rcScreen.top);
    EXPECT_EQ(2000, second.m_rcScreen.left);
    EXPECT_FALSE(second.m_bVisible) << "a hidden window is not shown";
    EXPECT_EQ(kSkinItemStateDisabled, play.m_nState);
    EXPECT_EQ(40, play.m_rc.right);
    EXPECT_EQ(kSkinItemStateHidden, volume.m_nState);

    const CSkinStateValues loaded = file.LoadSkinStateValues();
    ASSERT_EQ(values.size(), loaded.size());
    for (const auto& [strName, value] : values) {
        SCOPED_TRACE(strName.ToUtf8());
        ASSERT_EQ(1u, loaded.count(strName));
        const CVariant& read = loaded.at(strName);
        // The type is compared first because it tells which member of the variant's union may be
        // read.
        ASSERT_EQ(value.vt, read.vt);
        if (value.vt == VT_BSTR)
            EXPECT_EQ(StringFromBstr(value.bstrVal), StringFromBstr(read.bstrVal));
        else if (value.vt == VT_R8)
            EXPECT_DOUBLE_EQ(value.dblVal, read.dblVal);
        else if (value.vt == VT_BOOL)
            EXPECT_EQ(VARIANT_TRUE, read.boolVal);
        else
            EXPECT_EQ(value.lVal, read.lVal);
    }
}

TEST_F(SkinStateFileTest, AWindowBeyondItsMonitorKeepsEveryWindowInPlaceUnlessSavedHidden)
{
    for (const bool bSavedHidden : {false, true}) {
        SCOPED_TRACE(bSavedHidden ? "saved hidden" : "saved shown");
        // The round before ended with one monitor, so both are put back before saving.
        SetMonitors(true);
        CFakeEngine engine(m_strFolder);
        CFakeWindow& main = engine.AddWindow(u"Main", RECT{100, 100, 300, 200});
        CFakeWindow& right = engine.AddWindow(u"Right", RECT{2500, 100, 2700, 200});
        right.m_bVisible = !bSavedHidden;
        CSkinStateFile file(engine);
        ASSERT_TRUE(file.SaveSkinState({}));
        ASSERT_TRUE(file.LoadSkinState()) << "both monitors: every window fits";

        SetMonitors(false);
        main.SetPosAndRedraw(10, 10, false);
        right.SetPosAndRedraw(20, 20, false);
        // The load and the moves above were counted too; from here the counters show the next load
        // alone.
        main.m_nMoves = right.m_nMoves = 0;
        // Without the right monitor, the place at x = 2500 is out of reach. If that window was
        // saved shown, the load fails before a single window moves, so Main stays at 10 although
        // its own place would fit. Saved hidden, it is not held against the load, and both windows
        // move.
        EXPECT_EQ(bSavedHidden, file.LoadSkinState());
        EXPECT_EQ(bSavedHidden ? 2 : 0, main.m_nMoves + right.m_nMoves);
        EXPECT_EQ(bSavedHidden ? 100 : 10, main.m_rcScreen.left);
    }
}

TEST_F(SkinStateFileTest, VersionsPlacesAndValueTypesAreCheckedAsTheyAreRead)
{
    struct SCase {
        const char* pszFile;
        bool bLoads;
        int nLeft;
        size_t nValues;
        const char* pszWhy;
    };
    // The window starts at x = 300, so an nLeft of 300 means that it was not moved. In the row
    // with four values, "date" is unknown and "Number" differs in case from "number", which leaves
    // b and d: two values.
    const SCase kCases[] = {
        {R"(<ZNSState Version="1.0"><W Visible="Show" Position="5, 6"/></ZNSState>)", true, 5, 0, "version 1.0"},
        {R"(<ZNSState Version="10"><W Visible="Show" Position="5,6"/></ZNSState>)", true, 5, 0, "version 10"},
        {R"(<ZNSState Version="1.1"><W Visible="Show" Position="5,6"/></ZNSState>)", false, 300, 0, "version 1.1"},
        {R"(<Other Version="1.0"><W Visible="Show" Position="5,6"/></Other>)", false, 300, 0, "another root"},
        {R"(<ZNSState Version="1.0"><W Visible="Show" Position="5,6,7"/></ZNSState>)", true, 300, 0,
         "three parts leave the window where it is"},
        {R"(<ZNSState Version="1.0"><W Visible="Show" Position="-70,6"/></ZNSState>)", false, 300, 0,
         "more than 50 pixels beyond the monitor"},
        {R"(<ZNSState Version="1.0"><W Visible="Show" Position="-50,6"/></ZNSState>)", true, -50, 0,
         "exactly 50 pixels beyond the monitor"},
        {R"(<ZNSState Version="1.0"><Values><a Type="date" Value="1"/><b Type="number" Value="12abc"/>)"
         R"(<c Type="Number" Value="1"/><d Type="boolean" Value="0"/></Values></ZNSState>)",
         true, 300, 2, "unknown and differently cased types are ignored"},
        {"not xml", false, 300, 0, "a damaged file"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        WriteStateFile(c.pszFile);
        CFakeEngine engine(m_strFolder);
        CFakeWindow& window = engine.AddWindow(u"W", RECT{300, 300, 400, 400});
        window.m_bVisible = false;
        CSkinStateFile file(engine);
        EXPECT_EQ(c.bLoads, file.LoadSkinState());
        EXPECT_EQ(c.nLeft, window.m_rcScreen.left);
        EXPECT_EQ(c.nValues, file.LoadSkinStateValues().size());
    }
    CFakeEngine engine(m_strFolder);
    CSkinStateFile file(engine);
    WriteStateFile(R"(<ZNSState Version="1.0"><Values><b Type="number" Value="12abc"/></Values></ZNSState>)");
    // A number is read up to the first character that does not belong to it, so "12abc" gives 12
    // and is not refused.
    EXPECT_EQ(12, file.LoadSkinStateValues().at(CWString(u"b")).lVal);
}

TEST_F(SkinStateFileTest, NamesThatAreNoXmlNamesSurviveTheRoundTrip)
{
    // These are a space, a leading digit, a slash, a ready-made escape, a lone hyphen, letters
    // beyond ASCII, and the plain letter that the escapes themselves use.
    for (const char16_t* pszName : {u"Main Win", u"2nd", u"a/b", u"_x0041_", u"-", u"\u00e9t\u00e9", u"x"}) {
        const CWString strName(pszName);
        const CWString strElement = CSkinStateFile::EncodeName(strName);
        EXPECT_EQ(strName, CSkinStateFile::DecodeName(strElement)) << strElement.ToUtf8();
        EXPECT_EQ(-1, strElement.Find(u' '));
    }
    // An escape is _x, the character's code in four hexadecimal digits, and _; a space has the
    // code 0020. A name that needs no escape is kept as it is.
    EXPECT_EQ(u"Main_x0020_Win", CSkinStateFile::EncodeName(CWString(u"Main Win")));
    EXPECT_EQ(u"Play", CSkinStateFile::EncodeName(CWString(u"Play")));
}

} // namespace
