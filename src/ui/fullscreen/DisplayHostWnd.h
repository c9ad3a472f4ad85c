#pragma once
// CDisplayHostWnd: the base of the full-screen interface's window. While it is up it keeps
// the program's own dialogs above it (made topmost and brought forward) and stays disabled
// while one of them is shown. SnapToMonitors snaps a window's position to the edges of the
// monitors' work areas.
//
// Rulings:
// - A dialog that is hidden counts as closed: it no longer keeps the window disabled.
// - When the window goes, the dialogs it made topmost are topmost no more, and it is enabled.
// Thread: the UI thread.

#include <set>
#include <vector>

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

// Snaps (x, y) of a window of rcWindow's size to the work areas' edges nearer than nDistance;
// the flags tell which coordinate moved. Later areas may override earlier ones. Returns 1.
int SnapToMonitors(int& x, int& y, int nDistance, int* pbSnappedX, int* pbSnappedY, const RECT& rcWindow,
                   const std::vector<RECT>& aWorkAreas);
// The same over the display's monitors.
int SnapToMonitors(int& x, int& y, int nDistance, int* pbSnappedX, int* pbSnappedY, const RECT& rcWindow);
