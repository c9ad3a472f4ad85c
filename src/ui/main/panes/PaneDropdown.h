#pragma once
// CPaneDropdown: one pane of the panes window shown as a drop-down: the kit popup's hosted
// control whose window is the pane's own. Opening fills the pane when its fill was deferred,
// sizes the popup to the pane's ideal size and focuses it; closing hides the pane's window,
// gives it back to the panes window and the keyboard back to where it was.
// Thread: the UI thread.

#include "ui/framework/kit/Menu.h"

class CPanesWnd;

class CPaneDropdown final : public VXMenuControl {
public:
    CPaneDropdown(CPanesWnd& panes, int nIndex) : m_panes(panes), m_nIndex(nIndex) {}

    VXWndRef GetControlWindow() override;
    VXSize GetIdealSize() override;
    void OnPlaced() override;
    void OnClosed() override;

private:
    CPanesWnd& m_panes;
    int m_nIndex;
    // Where the keyboard was before the pane opened, for its closing.
    HWND m_hFocusBefore = nullptr;
};
int ShowOwnPaneDropdown(CPanesWnd& panes, const CWString& strItemName, const VXRect& rcScreen);
