// The hot-key helper over fake neighbours on the settable clock: the modes, the one press that
// arrives on two channels, the anti-repeat interval, the application-command table and the
// remote's reports.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/main/commands/HotKeyHelper.h"

namespace {

class CFakeHotKeyServices final : public IHVHotKeyServices {
public:
    bool PostCommand(int nCode, int nParam) override
    {
        m_aPosted.emplace_back(nCode, nParam);
        return true;
    }
    int GetHotKeyMode() override { return m_nMode; }
    int GetUIMode() override { return m_nUIMode; }
    int GetEngineState() override { return m_nEngineState; }
    HWND GetFrameWindow() override { return m_hFrame; }
    bool IsFocusInProgram() override { return false; }

    int m_nMode = kHotKeyModeAutomatic;
    int m_nUIMode = 0;
    int m_nEngineState = 0;
    HWND m_hFrame = nullptr;
    std::vector<std::pair<int, int>> m_aPosted;
};

using Posted = std::vector<std::pair<int, int>>;

LPARAM AppCommand(int nCommand)
{
    return MAKELPARAM(0, static_cast<WORD>(nCommand));
}

class HotKeyHelperTest : public CHalvoraTest {
protected:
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
        EXPECT_EQ(RegisterHotKey(m_services.m_hFrame, 9, 0, VK_MEDIA_PLAY_PAUSE) == FALSE, mode.nHotKeys > 0)
            << "the play key is the frame's while hot keys are on";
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
    Clock().Advance(4001);
    EXPECT_TRUE(helper.ProcessAppCommand(AppCommand(14)));
    EXPECT_EQ(m_services.m_aPosted.size(), 2u) << "5 s later the application command counts";

    Clock().Advance(150);
    EXPECT_TRUE(helper.ProcessHotKey(1)) << "another command, yet within the anti-repeat time";
    EXPECT_EQ(m_services.m_aPosted.size(), 2u);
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
    EXPECT_TRUE(helper.ProcessAppCommand(AppCommand(51) | 0x10000000)); // a device bit above the command
    EXPECT_EQ(m_services.m_aPosted, (Posted{{27000, 33}}));
    EXPECT_FALSE(helper.ProcessAppCommand(AppCommand(7))) << "unmapped: the window's default goes on";
}

TEST_F(HotKeyHelperTest, RemoteReportsDecodeAndAHeldScanKeepsTheHotKeyOfItsButtonQuiet)
{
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
    EXPECT_TRUE(helper.ProcessRemoteReport(next));
    EXPECT_EQ(m_services.m_aPosted, (Posted{{10003, 0}}));
    m_services.m_nEngineState = kEngineStateScannable;
    Clock().Advance(300);
    EXPECT_TRUE(helper.ProcessRemoteReport(next));
    EXPECT_EQ(m_services.m_aPosted.back(), std::make_pair(kScanCommand, kScanForwardStep));
    Clock().Advance(300);
    EXPECT_TRUE(helper.ProcessHotKey(1)) << "the same button's media key";
    EXPECT_EQ(m_services.m_aPosted.size(), 2u) << "the remote sent it moments ago";
}

} // namespace
