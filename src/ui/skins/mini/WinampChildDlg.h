#pragma once
// CWinampChildDlg: what the classic mini view's two docked windows, the equalizer and the
// playlist editor, share: a pop-up owned by the main window, hidden at first at its stored
// place, its shade state that moves the docked neighbours along, and the mouse and keys as
// the window receives them (keys the main window knows go to it).
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Wnd.h"

class CWinampDlg;
class CWinampSkin;
class IMiniPlayerZone;

class CWinampChildDlg : public CWnd {
public:
    ~CWinampChildDlg() override;

    // The other docked window, which moves along when this one is shaded.
    void SetNeighbourWindow(CWnd* pNeighbour) { m_pNeighbour = pNeighbour; }
    void SetShade(bool bOn);
    bool IsShaded() const { return m_bShade; }
    // Stores the place and the shade state under the window's name.
    void SavePlacement();
    virtual SIZE GetFaceSize() const = 0;
    // Draws the whole window into the DC.
    virtual void PaintFace(HDC hDC) = 0;

    // The mouse as the window receives it (client coordinates).
    virtual void OnLeftButtonDown(POINT pt) = 0;
    virtual void OnMouseMove(POINT pt) = 0;
    virtual void OnLeftButtonUp(POINT pt) = 0;
    virtual void OnRightButtonUp(POINT /*pt*/) {}
    virtual void OnDoubleClick(POINT pt) = 0;
    virtual void OnWheel(int nDelta) = 0;

protected:
    // pszPlacement names the stored place ("EQ", "PL"); with bMouseDefault the buttons' presses
    // and releases also reach the default handling.
    CWinampChildDlg(CWinampDlg& main, IMiniPlayerZone& zone, const char16_t* pszPlacement, bool bMouseDefault);

    // The hidden pop-up in rc, owned by the owner.
    bool CreateChild(const CWinampSkin* pSkin, CWnd* pOwner, const RECT& rc, const char16_t* pszTitle);
    // Moves the window to its stored place and takes its stored shade state.
    void PlaceChild();
    void ApplyFaceSize();
    // Translucent while inactive, when the setting says so.
    void ApplyInactiveTranslucency();
    void Repaint();
    // While m_bWindowDrag: the window follows the pointer, held at m_ptGrab, snapping to the
    // main window and the neighbour.
    void DragWindow();
    // After the shade changed the window's size, before the neighbours move.
    virtual void OnShadeResized() {}
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

    CWinampDlg& m_main;
    IMiniPlayerZone& m_zone;
    const CWinampSkin* m_pSkin = nullptr;
    CWnd* m_pNeighbour = nullptr;
    bool m_bShade = false;
    bool m_bWindowDrag = false;
    POINT m_ptGrab{};

private:
    const char16_t* m_pszPlacement;
    bool m_bMouseDefault;
};
