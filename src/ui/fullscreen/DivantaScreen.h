#pragma once
// What takes the keys or a click in the full-screen interface. CDivantaScreen: a rectangle of
// the window with active, focusable and clickable flags that receives the interface's action
// codes; it registers with its theme's screen stack while it lives. CDivantaScreenStack: the
// screens in registration order; the active position is kept by the current navigation state,
// so each of its two states remembers its own active screen.
//
// Rulings:
// - A screen with an empty rectangle never takes the focus or a click, whatever its flags.
// - While the theme closes, the focus does not move.
// Thread: the UI thread (the stack's lock also serialises plug-ins' calls).

#include <mutex>
#include <vector>

#include "ui/framework/Geometry.h"

class CDivantaTheme;

class CDivantaScreen {
public:
    explicit CDivantaScreen(CDivantaTheme* pOwner);
    virtual ~CDivantaScreen();
    CDivantaScreen(const CDivantaScreen&) = delete;
    CDivantaScreen& operator=(const CDivantaScreen&) = delete;

    virtual int SetRect(VXRect rc);
    const VXRect& GetRect() const { return m_rect; }
    const VXRect& GetClientRect() const { return m_rcClient; }
    int GetWidth() const { return m_rcClient.Width(); }
    int GetHeight() const { return m_rcClient.Height(); }
    int IsActive() const { return m_bActive; }
    int SetActive(int bActive);
    // Announces a change of the active flag once.
    int Update();
    int CanFocus() const { return m_bFocusable && !m_rect.IsRectEmpty(); }
    void SetFocusable(int bFocusable) { m_bFocusable = bFocusable; }
    int CanClick() const { return m_bClickable && !m_rect.IsRectEmpty(); }
    void SetClickable(int bClickable) { m_bClickable = bClickable; }
    // An action code of the interface; 0 when not handled.
    virtual int HandleAction(int /*nAction*/, int /*nParam*/) { return 0; }
    // Where the search for the next screen starts when an arrow (dx, dy) leaves this one;
    // (-1, -1) for the centre of its rectangle.
    virtual POINT GetLeavingPoint(int /*dx*/, int /*dy*/) const { return POINT{-1, -1}; }

protected:
    virtual int OnActiveChanged() { return 1; }
    virtual int OnRectChanged() { return 1; }
    virtual int AdjustRect(VXRect& /*rc*/) { return 1; }
    CDivantaTheme* GetOwner() const { return m_pOwner; }

private:
    CDivantaTheme* m_pOwner;
    VXRect m_rect;
    VXRect m_rcClient;
    int m_bActive = 0;
    int m_bFocusable = 1;
    int m_bClickable = 1;
    int m_bChanged = 0;
};

// The first point past the edge of a focused part in the direction (dx, dy), level with its
// centre: where an arrow that leaves a list of such parts starts looking for the next screen.
POINT DivantaPointPast(const VXRect& rcPart, int dx, int dy);

class CDivantaScreenStack {
public:
    explicit CDivantaScreenStack(CDivantaTheme* pOwner) : m_pOwner(pOwner) {}

    int Add(CDivantaScreen* pScreen);
    int Remove(CDivantaScreen* pScreen);
    int GetCount() const;
    int IndexOf(const CDivantaScreen* pScreen) const;
    CDivantaScreen* GetAt(int nIndex) const;
    // The active screen of the current navigation state; null when none is.
    CDivantaScreen* GetActive() const;
    // Makes the screen at the index the active one; 0 when it cannot take the focus.
    int Activate(int nIndex);
    int Activate(const CDivantaScreen* pScreen) { return Activate(IndexOf(pScreen)); }
    // Activates the nearest focusable screen in the direction (dx, dy) from the origin, or from
    // the active screen's centre for (-1, -1); 0 when there is none.
    int ActivateInDirection(int dx, int dy, POINT ptOrigin);
    // Hands the action to the active screen; 0 when there is none or it did not take it.
    int HandleAction(int nAction, int nParam);
    // The topmost clickable screen at the point at or above the floor; -1 for none.
    int HitTest(POINT pt) const;
    int GetFloor() const { return m_nFloor; }
    void SetFloor(int nFloor) { m_nFloor = nFloor; }

private:
    int GetActiveIndex() const;
    // Every screen's active flag follows the index, and the change is announced.
    void SyncActive(int nActive);

    CDivantaTheme* m_pOwner;
    mutable std::recursive_mutex m_lock;
    std::vector<CDivantaScreen*> m_apScreens;
    int m_nFloor = 0;
};
