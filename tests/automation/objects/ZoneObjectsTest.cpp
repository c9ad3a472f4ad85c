// The automation objects over the program's core with zones on fake engines: engine values as
// the playback and mixer objects give them, zone -1 following the current zone, zones that do
// not exist, a file deleted through its object, and the exit a hidden program gets when its
// last factory-made root goes.

#include <iterator>
#include <memory>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "automation/objects/PlaybackAutomation.h"
#include "automation/objects/ZNAutomation.h"
#include "DispatchCalls.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/ZonesTestSupport.h"
#include "system/commands/HVCommand.h"
#include "ui/skins/mini/MiniPlayerZone.h"

namespace {

class ZoneObjectsTest : public CZonesTest {
protected:
    void SetUp() override
    {
        // The base fixture and the two zones come first, so every test starts with a root over
        // working engines.
        CZonesTest::SetUp();
        MakeZones(2);
        m_spRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
    }
    void TearDown() override
    {
        // The root is let go while the zones and the core still exist; the base tears those down
        // next.
        m_spRoot.Reset();
        CZonesTest::TearDown();
    }

    // Reads ask for method and property get together, so a test need not know which kind a member
    // is. A write has to pass DISPATCH_PROPERTYPUT itself.
    static CVariant Call(IDispatch* pObject, const char16_t* pszMember, std::vector<CVariant> aArgs = {},
                         WORD wFlags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
    {
        return CallMember(pObject, pszMember, std::move(aArgs), wFlags);
    }
    static CVariant I4(LONG n) { return I4Arg(n); }

    CComPtr<IDispatch> m_spRoot;
};

TEST_F(ZoneObjectsTest, PlaybackAndMixerReadTheCurrentZonesEngine)
{
    CZonesFakeEngine& first = Engine(0);
    // One millisecond short of the next second: 61999 has to read 61, where rounding would give
    // 62.
    first.m_nPositionMs = 61999;
    first.m_nDurationMs = 125999;
    first.m_nState = eEnginePlaying;
    // This is 75.5 per cent, exactly on the half, and has to read 76.
    first.m_mapFloats[0] = 0.755;
    first.m_mapFloats[1] = -0.5;
    // Both objects are fetched once and kept, so the later reads show whether they follow a change
    // of zone.
    CVariant playback = Call(m_spRoot.Get(), u"GetPlayback");
    CVariant mixer = Call(m_spRoot.Get(), u"GetZNMixer");
    ASSERT_EQ(VT_DISPATCH, playback.vt);
    ASSERT_EQ(VT_DISPATCH, mixer.vt);
    // Milliseconds truncate to seconds; fractions round half away from zero.
    EXPECT_EQ(61, Call(playback.pdispVal, u"Position").lVal);
    EXPECT_EQ(125, Call(playback.pdispVal, u"Duration").lVal);
    EXPECT_EQ(2, Call(playback.pdispVal, u"State").lVal);
    EXPECT_EQ(76, Call(mixer.pdispVal, u"Volume").lVal);
    EXPECT_EQ(-50, Call(mixer.pdispVal, u"Balance").lVal);
    // A write goes the other way, from per cent to the engine's fraction: 40 becomes 0.4.
    Call(mixer.pdispVal, u"Volume", {I4(40)}, DISPATCH_PROPERTYPUT);
    EXPECT_DOUBLE_EQ(0.4, first.m_mapFloats[0]);

    // Zone -1 is looked up anew: the same objects now read the second zone.
    Engine(1).m_nPositionMs = 5000;
    CVariant zones = Call(m_spRoot.Get(), u"GetZones");
    EXPECT_EQ(VT_NULL, Call(zones.pdispVal, u"SetActiveZone", {I4(1)}).vt);
    EXPECT_EQ(1, Call(zones.pdispVal, u"GetActiveZone").lVal);
    EXPECT_EQ(5, Call(playback.pdispVal, u"Position").lVal);
    // Nothing set a volume on the second engine, so 0 shows that the 40 written earlier stayed
    // with the first zone.
    EXPECT_EQ(0, Call(mixer.pdispVal, u"Volume").lVal);

    // A zone that does not exist: no object, and objects for it answer 0.
    EXPECT_EQ(2, Call(zones.pdispVal, u"GetNumberZones").lVal);
    EXPECT_EQ(nullptr, Call(zones.pdispVal, u"GetZone", {I4(5)}).pdispVal);
    // GetZone hands out no object for a missing zone, so these are built directly with a number
    // beyond the two zones.
    CComPtr<IDispatch> spGone = CComPtr<IDispatch>::Adopt(new CZNPlaybackAutomation(7));
    EXPECT_EQ(0, Call(spGone.Get(), u"Position").lVal);
    CComPtr<IDispatch> spGoneMixer = CComPtr<IDispatch>::Adopt(new CZNMixerAutomation(7));
    EXPECT_EQ(0, Call(spGoneMixer.Get(), u"GetEQBand", {I4(0)}).lVal);
}

TEST_F(ZoneObjectsTest, TheMiniViewsEqualizerIsTheZonesMixer)
{
    CCurrentZoneMiniPlayer player;
    // Eleven bands, the last one deliberately below the lowest value the mixer keeps: -103 has to
    // read back as -100.
    const int anValues[] = {100, 80, 60, 40, 20, 0, -20, -40, -60, -80, -103};
    for (int i = 0; i < int(std::size(anValues)); ++i)
        player.SetEqualizerBand(i, anValues[i]);
    player.SetEqualizerOn(true);

    const CVariant mixer = Call(m_spRoot.Get(), u"GetZNMixer");
    ASSERT_EQ(VT_DISPATCH, mixer.vt);
    EXPECT_TRUE(Call(mixer.pdispVal, u"EQOn").boolVal);
    EXPECT_EQ(100, Call(mixer.pdispVal, u"GetEQBand", {I4(0)}).lVal);
    EXPECT_EQ(0, Call(mixer.pdispVal, u"GetEQBand", {I4(5)}).lVal);
    EXPECT_EQ(-100, Call(mixer.pdispVal, u"GetEQBand", {I4(10)}).lVal) << "limited by the mixer";
    // A second player that was given no values can show the bands only if they are kept in the
    // zone and not in the player that set them.
    CCurrentZoneMiniPlayer reopened;
    // Compared with the mixer and not with the array, because the last band was limited on its way
    // in.
    for (int i = 0; i < int(std::size(anValues)); ++i)
        EXPECT_EQ(Call(mixer.pdispVal, u"GetEQBand", {I4(i)}).lVal, reopened.GetEqualizerBand(i)) << i;

    Call(mixer.pdispVal, u"EQOn", {I4(0)}, DISPATCH_PROPERTYPUT);
    // This player existed before the switch was turned off through the mixer, so it has to ask for
    // the state anew.
    EXPECT_FALSE(reopened.IsEqualizerOn());
}

TEST_F(ZoneObjectsTest, AFileDeletedThroughItsObjectLeavesTheLibraryAndTheObjectHoldsNoKey)
{
    ASSERT_TRUE(g_pCore->CreateTools());
    // The key is the link between the library's file and the automation object fetched next.
    const int nKey = AddAudio(u"/music/gone.mp3")->GetKey();
    CVariant file = Call(m_spRoot.Get(), u"GetFileByKey", {I4(nKey)});
    ASSERT_EQ(nKey, Call(file.pdispVal, u"GetKey").lVal);
    // Mode 0: from the library only, without a question.
    EXPECT_TRUE(Call(file.pdispVal, u"DeleteFile", {I4(0)}).boolVal);
    // With the file gone the object stays usable and gives -1 as its key.
    EXPECT_EQ(-1, Call(file.pdispVal, u"GetKey").lVal);
    EXPECT_EQ(nullptr, Db().GetMFDB()->FindFile(u"/music/gone.mp3", kSavedInLibrary));
    // Later members behave as for no file.
    EXPECT_FALSE(Call(file.pdispVal, u"DeleteFile", {I4(0)}).boolVal);
    EXPECT_EQ(0, Call(file.pdispVal, u"Filesize").lVal);
}

// The exit commands waiting for the command window.
int CountExitCommands(HWND hWindow)
{
    // Counting also empties the queue, so each call reports only what was posted since the one
    // before.
    int nExits = 0;
    MSG msg;
    while (PeekMessageW(&msg, hWindow, WM_HVCOMMAND_RECORD, WM_HVCOMMAND_RECORD, PM_REMOVE)) {
        // The message carries a pointer to a command that the receiver has to free. Each one taken
        // out is owned here, whatever its code, so commands other than the exit do not leak.
        std::unique_ptr<HVCommand> spCommand(reinterpret_cast<HVCommand*>(msg.wParam));
        nExits += spCommand->code == kExitCommand ? 1 : 0;
    }
    return nExits;
}

TEST_F(ZoneObjectsTest, TheLastFactoryRootOfAHiddenProgramAsksItToExit)
{
    ASSERT_TRUE(g_pCore->CreateUI());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"ZoneObjectsCommands";
    (void)RegisterClassW(&windowClass);
    const HWND hCommands = CreateWindowExW(0, u"ZoneObjectsCommands", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                           nullptr, nullptr);
    ASSERT_TRUE(hCommands);
    // Commands now go to this window's queue, where they wait to be counted; nothing dispatches
    // them in between.
    SetCommandFrameWindow(hCommands);
    struct SCase {
        int nMode;
        bool bShuttingDown;
        int nExits;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kUIModeHidden, false, 1, "hidden: the last root asks for the exit"},
        {0, false, 0, "shown: the program stays"},
        {kUIModeHidden, true, 0, "shutting down: nothing more is asked"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        GetUICore()->SetMode(c.nMode);
        // Raw pointers let the test choose the exact moment of each release. The fixture's own
        // root was made with false as its first argument, so it is not in the count of two.
        auto* pFirst = new CZNAutomation(true, false);
        auto* pSecond = new CZNAutomation(true, false);
        EXPECT_EQ(2, CZNAutomation::GetFactoryRootCount());
        pFirst->Release();
        EXPECT_EQ(0, CountExitCommands(hCommands)) << "a root is still held";
        // The flag is set only around the last release, so that release alone sees it and the next
        // case starts with it off.
        SetShutdownStarted(c.bShuttingDown);
        pSecond->Release();
        SetShutdownStarted(false);
        EXPECT_EQ(c.nExits, CountExitCommands(hCommands));
        EXPECT_EQ(0, CZNAutomation::GetFactoryRootCount());
    }
    // The window is withdrawn as the target before it is destroyed, so no later command is sent to
    // a dead handle.
    SetCommandFrameWindow(nullptr);
    DestroyWindow(hCommands);
}

} // namespace
