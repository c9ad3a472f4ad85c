#pragma once
// CDivantaModeWindows: the UI core's windows of the full-screen modes in a program that has the
// full-screen interface: the Divanta container in the main UI window (made when the mode's
// layout asks for it, gone when another mode comes), and the display mode of the monitor
// (the resolution and the screen saver held off while a full-screen mode runs). The rest is the
// UI core's default.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/MessageWnd.h"
#include "ui/main/uicore/UICoreWindows.h"

class CDisplayModeSwitcher;
class CDivantaContainerWnd;

class CDivantaModeWindows : public IUIModeWindows {
public:
    CDivantaModeWindows();
    ~CDivantaModeWindows() override;

    bool OffersDivanta() override { return true; }
    HWND GetFullScreenContainer(HWND hMainUI) override;
    void DestroyDivanta() override;
    bool DivantaShowsPictures() override;
    void SwitchResolution(int nWidth, int nHeight, int nDepth, int nMonitor, bool bWindowed) override;
    void RestoreResolution() override;

    CDivantaContainerWnd* GetContainer() const { return m_spContainer.get(); }
    CDisplayModeSwitcher* GetSwitcher() const { return m_spSwitcher.get(); }

private:
    VXWndPtr<CDivantaContainerWnd> m_spContainer;
    // The window that had the keyboard before the interface; it gets it back when the
    // interface goes with the focus inside it.
    HWND m_hFocusBefore = nullptr;
    std::unique_ptr<CDisplayModeSwitcher> m_spSwitcher;
};

// Start-up: the UI core shows the full-screen interface, and the Options dialog its page.
void InstallDivanta();
