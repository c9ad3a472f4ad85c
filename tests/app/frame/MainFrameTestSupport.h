#pragma once
// Shared by the main frame's tests: a core with a UI core and a router, a visible window
// registered with the router that records the commands it gets, services whose answers the
// test sets, and a shutdown handler that records its calls.

#include <gtest/gtest.h>

#include <memory>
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

// The notification-area icon the frame holds: its tip, and the user's clicks on it. The live
// one is known to the services.
class CMainFrameTestTrayIcon final : public CTrayIcon {
public:
    explicit CMainFrameTestTrayIcon(CMainFrameTestTrayIcon*& rpLive) : m_rpLive(rpLive) { rpLive = this; }
    ~CMainFrameTestTrayIcon() override
    {
        if (m_rpLive == this)
            m_rpLive = nullptr;
    }
    bool AddIcon(const CWString& strTip, HICON /*hIcon*/) override
    {
        m_strTip = strTip;
        return true;
    }
    void SetTip(const CWString& strTip) override { m_strTip = strTip; }
    void SetClickCallback(FClickCallback fnCallback, void* pUserData) override
    {
        m_fnClick = fnCallback;
        m_pUserData = pUserData;
    }
    void Click(int nKind)
    {
        if (m_fnClick)
            m_fnClick(nKind, 0, m_pUserData);
    }

    CWString m_strTip;

private:
    CMainFrameTestTrayIcon*& m_rpLive;
    FClickCallback m_fnClick = nullptr;
    void* m_pUserData = nullptr;
};

class CMainFrameTestServices final : public IMainFrameServices {
public:
    std::unique_ptr<CTrayIcon> CreateTrayIcon() override
    {
        return std::make_unique<CMainFrameTestTrayIcon>(m_pTrayIcon);
    }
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

    CMainFrameTestTrayIcon* m_pTrayIcon = nullptr;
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
