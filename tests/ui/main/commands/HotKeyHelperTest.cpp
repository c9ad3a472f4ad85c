// The hot-key helper over fake neighbours on the settable clock: the modes, the one press that
// arrives on two channels, the anti-repeat interval, the application-command table and the
// remote's reports.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/RawInput.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/main/commands/HotKeyHelper.h"
#include "ui/main/commands/RemoteInputWnd.h"

namespace {

// Feeds the hot-key helper hand-made input and checks which commands come out. The helper asks a
// fake service object for its modes and posts its commands there, so a test sets the fake's
// fields, sends a hot key, an application command or a remote report, and compares the recorded
// list. The tests move the clock by hand, which lets them check the 200 ms and 5 s limits to the
// millisecond. Remote reports and scan timers also need the message queue pumped, which
// PressRemote and Tick do.
class CFakeHotKeyServices final : public IHVHotKeyServices {
public:
    bool PostCommand(int nCode, int nParam) override
    {
        m_aPosted.emplace_back(nCode, nParam);
        return true;
    }
    int GetHotKeyMode() override { return m_nMode; }
    int GetUIMode() override { return m_nUIMode; }
    int GetEngineKind() override { return m_nEngineKind; }
    HWND GetFrameWindow() override { return m_hFrame; }
    bool IsFocusInProgram() override { return false; }

    int m_nMode = kHotKeyModeAutomatic;
    int m_nUIMode = 0;
    int m_nEngineKind = 0;
    HWND m_hFrame = nullptr;
    std::vector<std::pair<int, int>> m_aPosted;
};

using Posted = std::vector<std::pair<int, int>>;

// Builds the lParam of WM_APPCOMMAND, which carries the command in its high word: 14 becomes
// 0x000E0000.
LPARAM AppCommand(int nCommand)
{
    return MAKELPARAM(0, static_cast<WORD>(nCommand));
}

class HotKeyHelperTest : public CHalvoraTest {
protected:
    // A report of the remote's vendor collection, as its device gives it, and what it caused.
    static void PressRemote(const std::vector<uint8_t>& report)
    {
        ASSERT_TRUE(DeliverRawHidReport(0xFFBC, 0x88, report.data(), static_cast<UINT>(report.size())));
        PumpRemote();
    }
    static void PumpRemote()
    {
        // Takes the messages of every window on this thread, and since PeekMessageW does not wait,
        // the loop ends once the queue is empty.
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // The clock moves on and the timers due fire.
    void Tick(uint64_t nMilliseconds)
    {
        Clock().Advance(nMilliseconds);
        PumpRemote();
    }

    CFakeHotKeyServices m_services;
};

TEST_F(HotKeyHelperTest, TheModeSwitchesHotKeysAndApplicationCommands)
{
    EXPECT_EQ(CHVHotKeyHelper::HotKeyModeChoices(),
              CWString(u"Automatic (recommended)|Disabled|App commands|Hot keys"));
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"HvHotKeyFrame";
    RegisterClassW(&wc);
    m_services.m_hFrame = CreateWindowExW(0, u"HvHotKeyFrame", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                          nullptr);
    const struct {
        int nMode;
        size_t nHotKeys;
        bool bAppCommands;
    } kModes[] = {{kHotKeyModeAutomatic, 4, true},
                  {kHotKeyModeDisabled, 0, false},
                  {kHotKeyModeAppCommands, 0, true},
                  {kHotKeyModeHotKeys, 4, false}};
    for (const auto& mode : kModes) {
        m_services.m_nMode = mode.nMode;
        CHVHotKeyHelper helper(&m_services);
        EXPECT_EQ(helper.GetHotKeys().size(), mode.nHotKeys) << mode.nMode;
        EXPECT_EQ(helper.AreAppCommandsOn(), mode.bAppCommands) << mode.nMode;
        // A second registration of the same key fails, so this probe with an id of its own shows
        // whether the helper holds the play key.
        EXPECT_EQ(RegisterHotKey(m_services.m_hFrame, 9, 0, VK_MEDIA_PLAY_PAUSE) == FALSE, mode.nHotKeys > 0)
            << "the play key is the frame's while hot keys are on";
        // Where hot keys are off the probe got the key itself; left registered, it would block the
        // helper in the last mode.
        UnregisterHotKey(m_services.m_hFrame, 9);
    }
    EXPECT_TRUE(RegisterHotKey(m_services.m_hFrame, 9, 0, VK_MEDIA_STOP)) << "a gone helper let its keys go";
    DestroyWindow(m_services.m_hFrame);
}

TEST_F(HotKeyHelperTest, OnePressOnTwoChannelsSendsOnceAndRepeatsWithin200MsAreDropped)
{
    CHVHotKeyHelper helper(&m_services);
    EXPECT_TRUE(helper.ProcessHotKey(0));
    Clock().Advance(1000);
    EXPECT_TRUE(helper.ProcessAppCommand(AppCommand(14))) << "taken, though not sent again";
    EXPECT_EQ(m_services.m_aPosted, (Posted{{10000, 0}}));
    // This is 5001 ms after the hot key that was sent but only 4001 ms after the swallowed press,
    // so a swallowed press does not start the wait anew.
    Clock().Advance(4001);
    EXPECT_TRUE(helper.ProcessAppCommand(AppCommand(14)));
    EXPECT_EQ(m_services.m_aPosted.size(), 2u) << "5 s later the application command counts";

    Clock().Advance(150);
    EXPECT_TRUE(helper.ProcessHotKey(1)) << "another command, yet within the anti-repeat time";
    EXPECT_EQ(m_services.m_aPosted.size(), 2u);
    // Now 201 ms after the last sent command but only 51 ms after the dropped press: a dropped
    // press does not extend the anti-repeat time either.
    Clock().Advance(51);
    EXPECT_TRUE(helper.ProcessHotKey(1));
    EXPECT_EQ(m_services.m_aPosted.back(), std::make_pair(10003, 0));
    EXPECT_FALSE(helper.ProcessHotKey(4)) << "no such hot key";
}

TEST_F(HotKeyHelperTest, ApplicationCommandsMapByTheirTableAndTheChannelKeysByTheMode)
{
    const struct {
        int nAppCommand;
        int nUIMode;
        std::pair<int, int> command;
    } kCases[] = {
        {1, 0, {22005, 0}},   {9, 0, {10019, 5}},   {10, 0, {10018, 5}}, {14, 0, {10000, 0}},
        {47, 0, {10000, 0}},  {48, 0, {23023, 0}},  {50, 0, {10009, 0}}, {51, 0, {10003, 0}},
        {51, 3, {27000, 33}}, {52, 3, {27000, 34}}, {52, 2, {10004, 0}}, {4, 0, {0, 0}},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(CHVHotKeyHelper::MapAppCommand(test.nAppCommand, test.nUIMode), test.command) << test.nAppCommand;

    CHVHotKeyHelper helper(&m_services);
    m_services.m_nUIMode = 3;
    // The high word is now 0x1033; the device bits must be masked off to leave 0x33, which is 51.
    EXPECT_TRUE(helper.ProcessAppCommand(AppCommand(51) | 0x10000000)); // a device bit above the command
    EXPECT_EQ(m_services.m_aPosted, (Posted{{27000, 33}}));
    EXPECT_FALSE(helper.ProcessAppCommand(AppCommand(7))) << "unmapped: the window's default goes on";
}

TEST_F(HotKeyHelperTest, RemoteReportsDecodeAndAHeldScanKeepsTheHotKeyOfItsButtonQuiet)
{
    // The first byte is the report id and fixes the length: three bytes for 2, two bytes for 3.
    // Both code bytes count, as 0x09 with 0x02 is a button and 0x09 with 0x01 is none. A code of 0
    // stands for no button.
    const struct {
        std::vector<uint8_t> report;
        int nCode;
        int nParam;
    } kReports[] = {
        {{2, 0x8D, 0x00}, 22001, 9}, {{2, 0x09, 0x02}, 22001, 2}, {{3, 0x50}, 10047, 1},
        {{3, 0x0D}, 22001, 0},       {{3, 0x25}, 30002, 0},       {{2, 0x09, 0x01}, 0, 0},
        {{3, 0x50, 0x00}, 0, 0},     {{2, 0x50}, 0, 0},           {{3}, 0, 0},
    };
    for (const auto& test : kReports) {
        const SRemoteButton button = CHVHotKeyHelper::DecodeRemoteReport(test.report);
        EXPECT_EQ(std::make_pair(button.nCode, button.nParam), std::make_pair(test.nCode, test.nParam));
    }

    CHVHotKeyHelper helper(&m_services);
    const std::vector<uint8_t> next = {2, 0xB5, 0x00};
    PressRemote(next);
    EXPECT_EQ(m_services.m_aPosted, (Posted{{10003, 0}}));
    EXPECT_FALSE(helper.GetRemoteWindow()->IsScanning()) << "no scan outside television";
    // The same report now means a scan step instead of the next track, as the engine kind is asked
    // again when the press arrives.
    m_services.m_nEngineKind = kScanEngineKind;
    Tick(300);
    PressRemote(next);
    EXPECT_EQ(m_services.m_aPosted.back(), std::make_pair(kScanCommand, kScanForwardStep));
    PressRemote({2, 0x00, 0x00});
    // 300 ms is past the anti-repeat time, so the hot key below is held back as the same button's
    // other channel, not as a repeat that came too soon.
    Tick(300);
    EXPECT_TRUE(helper.ProcessHotKey(1)) << "the same button's media key";
    EXPECT_EQ(m_services.m_aPosted.size(), 2u) << "the remote sent it moments ago";
    const uint8_t abConsumer[] = {3, 0x0D};
    ASSERT_TRUE(DeliverRawHidReport(0x0C, 0x01, abConsumer, 2));
    PumpRemote();
    EXPECT_EQ(m_services.m_aPosted.back(), std::make_pair(22001, 0)) << "the consumer collection is the remote's too";
}

// Held while television plays, a scan button scans at once, repeats after 250 ms and then every 100 ms with a step
// that grows (repeats within the anti-repeat time are dropped), and the next report stops it.
TEST_F(HotKeyHelperTest, AHeldScanButtonRepeatsWithAGrowingStepUntilTheNextReport)
{
    m_services.m_nEngineKind = kScanEngineKind;
    CHVHotKeyHelper helper(&m_services);
    ASSERT_NE(helper.GetRemoteWindow(), nullptr);
    Tick(1000);
    PressRemote({2, 0xB6, 0x00});
    EXPECT_EQ(m_services.m_aPosted, (Posted{{kScanCommand, kScanBackwardStep}}));
    // The eight repeats fall at 250, 350 and so on to 950 ms. The one at 450 ms comes exactly 200
    // ms after a sent step and is still dropped. Dropped repeats count towards the growth, so the
    // step at 550 ms is the fourth: 10000 times 1.8.
    for (int i = 0; i < 8; ++i)
        Tick(i == 0 ? kRemoteScanFirstRepeatMs : kRemoteScanRepeatMs);
    // Sent at 250 ms (repeat 1), 550 ms (4) and 850 ms (7): more than 200 ms after the one before.
    EXPECT_EQ(m_services.m_aPosted,
              (Posted{{kScanCommand, -10000}, {kScanCommand, -12000}, {kScanCommand, -18000}, {kScanCommand, -24000}}));
    PressRemote({2, 0x00, 0x00});
    EXPECT_FALSE(helper.GetRemoteWindow()->IsScanning());
    Tick(2000);
    EXPECT_EQ(m_services.m_aPosted.size(), 4u) << "let go: no more steps";
    EXPECT_TRUE(helper.ProcessAppCommand(AppCommand(12))) << "previous track from the keyboard";
    EXPECT_EQ(m_services.m_aPosted.size(), 4u) << "the scan kept its button's other channels quiet";

    struct SStepCase {
        int nRepeats;
        uint32_t nElapsedMs;
        uint32_t nIntervalMs;
        int nStep;
    };
    // The rows fit a first step of 30000 that grows by a fifth per repeat up to tenfold: 5 repeats
    // give 60000, 100 give 300000. A late timer multiplies the result by elapsed over interval,
    // held between 1 and 4: 300 ms for 100 gives 36000 times 3, while 2000 ms stops at 144000.
    const SStepCase kSteps[] = {{1, 250, 250, 36000},  {5, 100, 100, 60000},   {100, 100, 100, 300000},
                                {1, 300, 100, 108000}, {1, 2000, 100, 144000}, {1, 0, 100, 36000}};
    for (const SStepCase& c : kSteps)
        EXPECT_EQ(CRemoteInputWnd::ScaleScanStep(kScanForwardStep, c.nRepeats, c.nElapsedMs, c.nIntervalMs), c.nStep)
            << c.nRepeats << " repeats, " << c.nElapsedMs << " ms";
}

} // namespace
