#pragma once
// Shared by the UI core's tests: a core with a UI core and a router, a visible frame that runs
// command records, windows registered with the router that record the commands they get, a
// main UI window whose redraw lock and layouts are counted, the mode windows (skin player,
// resolution, frame placement) as recorders, and the router's zone commands recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "support/HalvoraTest.h"
#include "system/commands/HVCommand.h"
#include "ui/main/uicore/UICoreWindows.h"
#include "ui/main/uicore/UIModes.h"

struct SUICoreTestCommand {
    HWND hWnd;
    int nCode;
    intptr_t nParam;
};

class CUICoreTestHost final : public IMainUIWindowHost {
public:
    HWND GetMainUIWindow() override { return nullptr; }
    void LockRedraw() override
    {
        if (m_nLocks++ == 0)
            ++m_nHides;
    }
    void UnlockRedraw() override
    {
        if (--m_nLocks > 0)
            return;
        if (m_bLayoutPending) {
            m_bLayoutPending = false;
            ++m_nLayouts;
        }
        ++m_nShows;
    }
    void RequestLayout() override
    {
        if (m_nLocks > 0)
            m_bLayoutPending = true;
        else
            ++m_nLayouts;
    }
    int GetCurrentViewFileCount() override { return m_nViewFiles; }
    SIZE GetFixedSize(int nMode) override { return nMode == kUIModeSlimView ? m_fixedSlimSize : SIZE{-1, -1}; }
    void SetStatusText(const CWString& strText) override { m_astrStatus.push_back(strText.ToUtf8()); }

    int m_nLocks = 0;
    int m_nHides = 0;
    int m_nShows = 0;
    int m_nLayouts = 0;
    bool m_bLayoutPending = false;
    int m_nViewFiles = -1;
    SIZE m_fixedSlimSize{-1, -1};
    std::vector<std::string> m_astrStatus;
};

class CUICoreTestWindows final : public IUIModeWindows {
public:
    bool OpenSkinPlayer() override { return m_bSkinOpens; }
    bool OffersDivanta() override { return m_bDivantaOffered; }
    void SwitchResolution(int nWidth, int nHeight, int nDepth, int nMonitor, bool bWindowed) override
    {
        m_astrResolutions.push_back(std::to_string(nWidth) + "x" + std::to_string(nHeight) + "x" +
                                    std::to_string(nDepth) + " on " + std::to_string(nMonitor) +
                                    (bWindowed ? " windowed" : ""));
    }
    void RestoreResolution() override { ++m_nRestores; }
    void ShowStartView() override { ++m_nStartViews; }

    bool m_bSkinOpens = false;
    bool m_bDivantaOffered = true;
    std::vector<std::string> m_astrResolutions;
    int m_nRestores = 0;
    int m_nStartViews = 0;
};

class CUICoreTest : public CHalvoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CHVUICore& Core() { return *GetUICore(); }
    // A visible window registered with the router (a child of hParent when given).
    HWND MakeRecorder(HWND hParent = nullptr);
    // The commands with the code, in order, that reached the recorders.
    std::vector<SUICoreTestCommand> CommandsWithCode(int nCode) const;
    // The codes of the 34000 notices in order.
    std::vector<int> NoticeCodes() const;
    static void Pump();

    CUICoreTestHost m_host;
    CUICoreTestWindows m_windows;
    CHVUIModes m_modes;
    HWND m_hFrame = nullptr;
    std::vector<HWND> m_ahWindows;
    // Zone commands the router handed to the player: "10039 0".
    std::vector<std::string> m_astrZoneCommands;

private:
    class CServices;
    std::unique_ptr<IHVRouterServices> m_spServices;
};
