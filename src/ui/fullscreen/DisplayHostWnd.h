#pragma once
// CDisplayHostWnd: the base of the full-screen interface's window. While it is up it keeps
// the program's own dialogs above it (made topmost and brought forward) and stays disabled
// while one of them is shown. SnapToMonitors (system/window/MonitorList.h) stands beside it.
//
// Rulings:
// - A dialog that is hidden counts as closed: it no longer keeps the window disabled.
// - When the window goes, the dialogs it made topmost are topmost no more, and it is enabled.
// Thread: the UI thread.

#include <set>
#include <vector>

#include "system/window/MonitorList.h"
#include "ui/framework/LayoutWnd.h"

class CDisplayHostWnd : public VXLayoutWnd {
public:
    CDisplayHostWnd() = default;
    ~CDisplayHostWnd() override;
    const char* GetTypeName() const override { return "CDisplayHostWnd"; }

    // Run on the owner's periodic timer.
    void KeepDialogsOnTop();
    bool IsKeepingDialog(HWND hDialog) const { return m_setRaised.count(hDialog) != 0; }

protected:
    void OnDestroy() override;

private:
    void RaiseDialog(HWND hDialog);
    void ReleaseDialogs();

    std::set<HWND> m_setRaised;
    std::set<HWND> m_setTopmost;
};
