#pragma once
// Shared by the main frame's tests: a core with a UI core and a router, a visible window
// registered with the router that records the commands it gets, services whose answers the
// test sets, and a shutdown handler that records its calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "app/frame/FrameServices.h"
#include "app/frame/MainFrame.h"
#include "support/HalvoraTest.h"
#include "system/commands/HVCommand.h"

struct SMainFrameTestCommand {
    int nCode;
    intptr_t nParam;
};

struct SMainFrameTestShutdown {
    std::string strReason;
    bool bEndSession;
};

class CMainFrameTestServices final : public IMainFrameServices {
public:
    int GetAutomationObjectCount() override { return m_nAutomationObjects; }
    bool IsServerModeOn() override { return m_bServerMode; }
    bool StopToolsForExit(bool bAsk) override
    {
        m_abStopToolsAsking.push_back(bAsk);
        return m_bStopTools;
    }
    bool IsScreenSaverAllowed() override { return m_bScreenSaverAllowed; }
    void ExecuteSkinCommand(const CWString& strCommand) override { m_astrSkinCommands.push_back(strCommand.ToUtf8()); }
    int64_t GetMsUntilNextRecording() override { return m_nMsToRecording; }
    int SetWakeTimer(int64_t nMs) override
    {
        m_anWakeTimers.push_back(nMs);
        return 1;
    }
    bool RunHotKey(int nId) override
    {
        m_anHotKeys.push_back(nId);
        return true;
    }
    bool RunGlobalShortcut(int nIndex) override
    {
        m_anShortcuts.push_back(nIndex);
        return true;
    }

    int m_nAutomationObjects = 0;
    bool m_bServerMode = false;
    bool m_bStopTools = true;
    std::vector<bool> m_abStopToolsAsking;
    bool m_bScreenSaverAllowed = true;
    int64_t m_nMsToRecording = -1;
    std::vector<std::string> m_astrSkinCommands;
    std::vector<int64_t> m_anWakeTimers;
    std::vector<int> m_anHotKeys;
    std::vector<int> m_anShortcuts;
};

class CMainFrameTest : public CHalvoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Dispatches the thread's messages (posted commands and UI tasks).
    static void MainFrameTestPump();
    // The commands the recording window got with that code.
    std::vector<SMainFrameTestCommand> CommandsWithCode(int nCode) const;

    HWND m_hFrame = nullptr;
    HWND m_hRecorder = nullptr;
    CMainFrameTestServices m_services;
    std::vector<SMainFrameTestShutdown> m_aShutdowns;
};
