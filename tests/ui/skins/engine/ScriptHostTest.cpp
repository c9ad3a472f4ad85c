/*
 * Runs real script files in a CTessarkScriptHost against a fake skin and checks what they do to
 * it. The fixture builds the skin, and MakeHost loads the scripts named as extras and then adds
 * the window object "Main". Tests call script functions by name and read the outcome from the fake
 * items, from state values and from the collected message boxes, which is how the host reports
 * errors. Besides plain calls they cover limits on runaway scripts, the lookup of files, timers,
 * an unload in the middle of a call and the copying of visualization files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeSkinModel.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/window/Message.h"
#include "support/HalvoraTest.h"
#include "system/folders/ProcessInfo.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/engine/ScriptHost.h"
#include "ui/skins/engine/ScriptWindowObject.h"

using namespace skin_test;

namespace {

class ScriptHostTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        // The base comes first, as the skin folder is made below its home folder.
        CHalvoraTest::SetUp();
        std::filesystem::create_directories(HomePath() / "skin");
        m_spEngine = std::make_unique<CFakeEngine>(CWString::FromUtf8((HomePath() / "skin").string() + "/"));
        m_pMain = &m_spEngine->AddWindow(u"Main", RECT{100, 100, 400, 300});
        // Tests refer to the items by index: 0 is Play, 1 and 2 are the two sliders and 3 is
        // Title. The sliders share a name on purpose, to show that one script call reaches both.
        m_pMain->AddItem(eSkinItemButton, u"Play", RECT{10, 10, 40, 30});
        m_pMain->AddItem(eSkinItemSlider, u"Volume", RECT{50, 10, 150, 20});
        m_pMain->AddItem(eSkinItemSlider, u"Volume", RECT{50, 30, 150, 40});
        m_pMain->AddItem(eSkinItemInfoDisplay, u"Title", RECT{0, 50, 200, 70});
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText));
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture, so it has to go before the fixture does.
        SetMessageBoxResponder(nullptr);
        CHalvoraTest::TearDown();
    }

    void WriteSkinFile(const char* pszName, const std::string& strText)
    {
        std::ofstream(HomePath() / "skin" / pszName) << strText;
    }
    // A host with the skin, its window object and the script files as extras.
    std::unique_ptr<CTessarkScriptHost> MakeHost(std::vector<SSkinExtraEntry> aExtras,
                                                 const SScriptLimits& limits = SScriptLimits())
    {
        // The order matters: the host needs the skin to find the files, and the files run as they
        // are loaded. "Main" is added after that, so script code may use it inside functions but
        // not at the top level of a file.
        auto spHost = std::make_unique<CTessarkScriptHost>(limits);
        spHost->SetSkin(m_spEngine.get());
        spHost->ProcessSkinExtras(aExtras);
        m_spWindowObject = std::make_unique<CTessarkWindowCmdTarget>(*m_spEngine, *m_pMain);
        spHost->AddScriptObject(CWString(u"Main"), m_spWindowObject->GetIDispatch());
        return spHost;
    }
    // Packs the values into a zero-based array of variants, the form RunScriptFunction takes.
    // SafeArrayPutElement stores copies, so the values passed in may be freed on return. The
    // caller destroys the array.
    static SAFEARRAY* MakeArgs(std::vector<CVariant> aArgs)
    {
        SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(aArgs.size()));
        for (LONG i = 0; i < static_cast<LONG>(aArgs.size()); ++i)
            SafeArrayPutElement(psa, &i, &aArgs[static_cast<size_t>(i)]);
        return psa;
    }
    // Reads a state value as text, whatever its type. A value that was never set is an empty
    // variant and gives an empty string, and a boolean true becomes "-1", since that is how
    // VariantChangeType writes it without further flags.
    CWString StateText(CTessarkScriptHost& host, const char16_t* pszName)
    {
        CVariant value = host.GetEngineObject().GetStateValue(CWString(pszName));
        CVariant text;
        return SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) ? StringFromBstr(text.bstrVal) : CWString();
    }
    void PumpTimers()
    {
        // Dispatches until the queue is empty, so timers that are due on the test's clock have run
        // when this returns.
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    std::unique_ptr<CFakeEngine> m_spEngine;
    CFakeWindow* m_pMain = nullptr;
    // Refers to the engine and its window. Declared after m_spEngine, it is destroyed before it.
    std::unique_ptr<CTessarkWindowCmdTarget> m_spWindowObject;
    std::vector<CWString> m_astrBoxes;
};

TEST_F(ScriptHostTest, ASkinEventRunsItsScriptWhichDrivesTheSkinObjects)
{
    WriteSkinFile("main.js", "function OnEvent(a, b, c) {\n"
                             "  var volume = Main.GetSkinItem(2, 'Volume');\n"
                             "  volume.SliderPosition = 250;\n"
                             "  Main.GetSkinItem(3, 'Title').Text = 'Now: ' + a;\n"
                             "  SetStateValue('args', a + '|' + b + '|' + c + '|' + arguments.length);\n"
                             "  Main.Width = 5; Main.Left = 20;\n"
                             "}\n");
    auto spHost = MakeHost({{CWString(u"Script"), CWString(u"main.js"), CWString()}});
    // Three types on purpose: the script joins them with '|', so "x|2|true|3" shows each
    // conversion, the order and the argument count together.
    SAFEARRAY* pArgs = MakeArgs(
        {CVariant(MakeVariantBstr(CWString(u"x"))), CVariant(MakeVariantI4(2)), CVariant(MakeVariantBool(true))});
    spHost->RunScriptFunction(CWString(u"OnEvent"), pArgs);
    // The host doesn't take over the array, so it is destroyed here after the call.
    SafeArrayDestroy(pArgs);

    // Checked first, because a script error would explain every mismatch that follows, and its
    // text is printed.
    EXPECT_TRUE(m_astrBoxes.empty()) << (m_astrBoxes.empty() ? "" : m_astrBoxes[0].ToUtf8());
    EXPECT_EQ(u"x|2|true|3", StateText(*spHost, u"args"));
    EXPECT_DOUBLE_EQ(1.0, m_pMain->m_aspItems[1]->m_dSlider) << "250 puts the slider at its end";
    EXPECT_DOUBLE_EQ(1.0, m_pMain->m_aspItems[2]->m_dSlider) << "both sliders of that name move";
    EXPECT_EQ(u"Now: x", m_pMain->m_aspItems[3]->m_strText);
    EXPECT_EQ(20, m_pMain->m_rcScreen.left) << "Left moves the window";
    // The script set Width to 5, yet the window keeps its 400 - 100 = 300.
    EXPECT_EQ(300, m_pMain->m_rcScreen.right - m_pMain->m_rcScreen.left) << "Width only stores";
}

TEST_F(ScriptHostTest, MistakesOfTheScriptAreShownAndTheSkinGoesOn)
{
    WriteSkinFile("main.js", "function Throws() { throw new Error('broken'); }\n"
                             "function Hangs() { for (;;) {} }\n"
                             "function Hoards() { var s = 'x'; for (;;) s = s + s; }\n"
                             "function Items() {\n"
                             "  var missing = Main.GetSkinItem(2, 'Bass');\n"
                             "  Main.GetSkinItem(2, 'Volume').State = 2;\n"
                             "  Main.GetSkinItem(0, 'Play').State = 6;\n"
                             "  Main.GetSkinItem(0, 'Play').Text = 'no';\n"
                             "  SetStateValue('missing', missing === null);\n"
                             "  var volume = Main.GetSkinItem(2, 'Volume'); volume.State = 4;\n"
                             "  SetStateValue('hidden', !volume.IsVisible() && !volume.IsDisabled());\n"
                             "}\n"
                             "function Fine() { SetStateValue('fine', 1); }\n");
    // Small limits let the endless loop and the growing string be stopped quickly: four check
    // points and 8 * 2^20 = 8388608 bytes of heap.
    SScriptLimits limits;
    limits.nMaxCheckPoints = 4;
    limits.nMaxHeapBytes = 8u << 20;
    auto spHost = MakeHost({{CWString(u"Script"), CWString(u"main.js"), CWString()}}, limits);

    spHost->RunScriptFunctionNoArgs(CWString(u"NotDefined"));
    EXPECT_TRUE(m_astrBoxes.empty()) << "a function the script lacks is silent";

    spHost->RunScriptFunctionNoArgs(CWString(u"Throws"));
    ASSERT_EQ(1u, m_astrBoxes.size());
    EXPECT_EQ(u"JScript Error.\nCode = 80020009\nCode meaning = Exception occurred.\n"
              u"Source = ECMAScript runtime error\nDescription = broken (line 1)\n",
              m_astrBoxes[0]);

    spHost->RunScriptFunctionNoArgs(CWString(u"Hangs"));
    spHost->RunScriptFunctionNoArgs(CWString(u"Hoards"));
    // One box from Throws and one from each of the two runaway functions. The count must hold
    // before the list is indexed.
    ASSERT_EQ(3u, m_astrBoxes.size());
    // 0x800705b4 is the Windows timeout error as an HRESULT, for the endless loop, and 0x8007000e
    // is E_OUTOFMEMORY, for the string that keeps doubling.
    EXPECT_TRUE(m_astrBoxes[1].Find(u"Code = 800705b4") >= 0) << m_astrBoxes[1].ToUtf8();
    EXPECT_TRUE(m_astrBoxes[2].Find(u"Code = 8007000e") >= 0) << m_astrBoxes[2].ToUtf8();

    m_astrBoxes.clear();
    spHost->RunScriptFunctionNoArgs(CWString(u"Items"));
    // The boxes appear in the order of the script's lines, so none of the three mistakes ended the
    // function. State 6 on the button is not among them: it shows no box and leaves the button in
    // its normal state.
    const std::vector<CWString> astrExpected{
        CWString(u"Skin Item 'Bass' cannot be located in window 'Main'"),
        CWString(u"Invalid item State. Window 'Main', Item 'Volume', State 2"),
        CWString(u"Only InfoDisplay items can use Text property. Window 'Main', Item 'Play'"),
    };
    EXPECT_EQ(astrExpected, m_astrBoxes);
    EXPECT_EQ(kSkinItemStateNormal, m_pMain->m_aspItems[0]->m_nState);
    // The script stored true here, which StateText gives as "-1": an item that can't be found is
    // null for the script.
    EXPECT_EQ(u"-1", StateText(*spHost, u"missing"));
    EXPECT_EQ(u"-1", StateText(*spHost, u"hidden"));
    EXPECT_EQ(kSkinItemStateHidden, m_pMain->m_aspItems[1]->m_nState) << "script State 4 is the item State 8";

    spHost->RunScriptFunctionNoArgs(CWString(u"Fine"));
    EXPECT_EQ(u"1", StateText(*spHost, u"fine")) << "the UI thread's script still runs";
}

TEST_F(ScriptHostTest, StateValuesAreReloadedBeforeEachScriptFile)
{
    // Has to be written before MakeHost, because the values are read from it as the scripts load.
    std::ofstream(HomePath() / "skin" / "state.xml")
        << R"(<ZNSState Version="1.0"><Values><kept Type="number" Value="2"/></Values></ZNSState>)";
    WriteSkinFile("one.js", "SetStateValue('fromOne', 1); var sawKept = GetStateValue('kept');");
    WriteSkinFile("two.js", "var fromOneSeen = typeof GetStateValue('fromOne');"
                            "function Report() { SetStateValue('report', sawKept + ',' + fromOneSeen); }");
    // The entries load in this order. one.js sees kept as 2 and sets fromOne, but the reload
    // before two.js goes back to the file, which has no fromOne, so its type is "undefined". The
    // script variable sawKept survives, as only state values are reloaded.
    auto spHost = MakeHost({{CWString(u"Script"), CWString(u"one.js"), CWString()},
                            {CWString(u"Script"), CWString(u"two.js"), CWString()}});
    spHost->RunScriptFunctionNoArgs(CWString(u"Report"));
    EXPECT_EQ(u"2,undefined", StateText(*spHost, u"report"));
}

TEST_F(ScriptHostTest, ScriptFilesAreFoundAsTheSkinNamesThemButNeverOutsideIt)
{
    std::filesystem::create_directories(HomePath() / "skin" / "code");
    WriteSkinFile("code/main.js", "function Report() { SetStateValue('ran', 'inside'); }");
    // The file really exists, so leaving it out has to come from its place outside the skin and
    // not from a failed open.
    std::ofstream(HomePath() / "outside.js") << "function Report() { SetStateValue('ran', 'outside'); }";
    // The second name differs from the file on disk in its backslash and its capitals and must
    // still be found.
    auto spHost = MakeHost({{CWString(u"Script"), CWString(u"..\\outside.js"), CWString()},
                            {CWString(u"Script"), CWString(u"Code\\Main.JS"), CWString()}});
    spHost->RunScriptFunctionNoArgs(CWString(u"Report"));
    EXPECT_EQ(u"inside", StateText(*spHost, u"ran"));
    EXPECT_TRUE(m_astrBoxes.empty()) << (m_astrBoxes.empty() ? "" : m_astrBoxes[0].ToUtf8());
}

TEST_F(ScriptHostTest, TimersRunTheirFunctionAndEndWithTheSkin)
{
    WriteSkinFile("main.js",
                  "var ticks = 0; var id = StartTimer(100, 'Tick');"
                  "function Tick() { ++ticks; SetStateValue('ticks', ticks); if (ticks == 2) StopTimer(id); }");
    auto spHost = MakeHost({{CWString(u"Script"), CWString(u"main.js"), CWString()}});
    // Four periods pass, but Tick stops its own timer in the second, so the value must stay at 2.
    for (int i = 0; i < 4; ++i) {
        Clock().Advance(100);
        PumpTimers();
    }
    EXPECT_EQ(u"2", StateText(*spHost, u"ticks"));

    spHost->RunScriptFunctionNoArgs(CWString(u"Restart"));
    WriteSkinFile("again.js", "StartTimer(100, 'Tick');");
    // Takes a full path, unlike the extras. Loading the file reloads the state values, which drops
    // ticks, and starts a new timer.
    spHost->AddScriptFile(CWString::FromUtf8((HomePath() / "skin" / "again.js").string()));
    spHost->SetSkin(nullptr); // unloaded: the timer finds no skin and ends itself
    // Lets the new timer fall due after the unload. Had Tick run, it would have stored its count
    // again.
    Clock().Advance(100);
    PumpTimers();
    EXPECT_EQ(u"", StateText(*spHost, u"ticks")) << "values were reloaded, and no tick ran after unload";
}

TEST_F(ScriptHostTest, AnUnloadDuringAScriptCallWaitsForTheScriptToReturn)
{
    // The loop after the move creates a thousand objects, so the script goes on using its heap
    // after the reset was asked for. If the reset took effect inside the call, that memory would
    // be gone.
    WriteSkinFile("main.js", "function Slide() { Main.MoveWindowAnimated(10, 0, 0);"
                             "  var a = []; for (var i = 0; i < 1000; ++i) a.push({ i: i }); return a.length; }");
    auto spHost = MakeHost({{CWString(u"Script"), CWString(u"main.js"), CWString()}});
    // Asks for the reset from within the script's own call to MoveWindowAnimated, while Slide is
    // still running.
    m_pMain->m_fnOnMoveAnimated = [&] { spHost->ResetScript(); };
    spHost->RunScriptFunctionNoArgs(CWString(u"Slide"));
    EXPECT_EQ(u"animate 10 0 1", m_pMain->m_strLastCall) << "a step of 0 counts as 1";
    // The reset that had to wait is carried out by the time the call has returned.
    EXPECT_FALSE(spHost->HasScript());
    EXPECT_TRUE(m_astrBoxes.empty());
    spHost->RunScriptFunctionNoArgs(CWString(u"Slide"));
    EXPECT_TRUE(m_astrBoxes.empty()) << "no script: nothing runs, nothing is shown";
}

TEST_F(ScriptHostTest, ExtrasCopyVisualizationsIntoTheDataFolderOnly)
{
    WriteSkinFile("wave.vis", "one");
    // One source file in three entries: a plain group, a group that tries to climb out with "..",
    // and a type for which no script may be created.
    auto spHost = MakeHost({{CWString(u"Visualization"), CWString(u"wave.vis"), CWString(u"New Group")},
                            {CWString(u"Visualization"), CWString(u"wave.vis"), CWString(u"../Escape")},
                            {CWString(u"COM"), CWString(u"wave.vis"), CWString()}});
    const std::filesystem::path pathData = CProcessInfo::Instance().GetDataFolder().ToUtf8();
    const auto pathCopy = pathData / "Visualizations" / "Lumaro" / "New Group" / "wave.vis";
    ASSERT_TRUE(std::filesystem::exists(pathCopy));
    // The group's folder lies one level below "Visualizations", so "../Escape" would end up here
    // if the dots were followed.
    EXPECT_FALSE(std::filesystem::exists(pathData / "Visualizations" / "Escape"));
    // Changes the source, so that the content of the copy tells whether the second load replaced
    // it or kept the old one.
    WriteSkinFile("wave.vis", "two");
    spHost->ProcessSkinExtras({{CWString(u"Visualization"), CWString(u"wave.vis"), CWString(u"New Group")}});
    std::string strCopy;
    std::ifstream(pathCopy) >> strCopy;
    EXPECT_EQ("two", strCopy) << "a second load replaces the copy";
    EXPECT_FALSE(spHost->HasScript()) << "no script entry, no script";
}

} // namespace
