#pragma once
// What takes the keys or a click in the full-screen interface. IDivantaScreen: what the screen
// stack and plug-ins ask of a screen. CDivantaScreen: its implementation, a rectangle of the
// window with active, focusable and clickable flags that receives the interface's action codes;
// it registers with its theme's screen stack while it lives. CDivantaScreenStack: the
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

class IDivantaScreen {
public:
    IDivantaScreen() = default;
    IDivantaScreen(const IDivantaScreen&) = delete;
    IDivantaScreen& operator=(const IDivantaScreen&) = delete;
    virtual ~IDivantaScreen() = default;

    virtual int SetRect(VXRect rc) = 0;
    virtual const VXRect& GetClientRect() const = 0;
    virtual const VXRect& GetRect() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int IsActive() const = 0;
    virtual int SetActive(int bActive) = 0;
    // Announces a change of the active flag once.
    virtual int Update() = 0;
    // Focusable (clickable) now: the flag set and the rectangle not empty.
    virtual int CanFocus() const = 0;
    virtual void SetFocusable(int bFocusable) = 0;
    virtual int CanClick() const = 0;
    virtual void SetClickable(int bClickable) = 0;
    // An action code of the interface; 0 when not handled.
    virtual int HandleAction(int nAction, int nParam) = 0;
    virtual POINT GetLeavingPoint(int dx, int dy) const = 0;
    // Hooks: the screen redraws itself in its new state, lays itself out again, corrects a
    // proposed rectangle.
    virtual int OnActiveChanged() = 0;
    virtual int OnRectChanged() = 0;
    virtual int AdjustRect(VXRect& rc) = 0;
};

class CDivantaScreen : public IDivantaScreen {
public:
    explicit CDivantaScreen(CDivantaTheme* pOwner);
    ~CDivantaScreen() override;

    int SetRect(VXRect rc) override;
    const VXRect& GetRect() const override { return m_rect; }
    const VXRect& GetClientRect() const override { return m_rcClient; }
    int GetWidth() const override { return GetClientRect().Width(); }
    int GetHeight() const override { return GetClientRect().Height(); }
    int IsActive() const override { return m_bActive; }
    int SetActive(int bActive) override;
    int Update() override;
    int CanFocus() const override { return m_bFocusable && !GetRect().IsRectEmpty(); }
    void SetFocusable(int bFocusable) override { m_bFocusable = bFocusable; }
    int CanClick() const override { return m_bClickable && !GetRect().IsRectEmpty(); }
    void SetClickable(int bClickable) override { m_bClickable = bClickable; }
    int HandleAction(int /*nAction*/, int /*nParam*/) override { return 0; }
    // Where the search for the next screen starts when an arrow (dx, dy) leaves this one;
    // (-1, -1) for the centre of its rectangle.
    POINT GetLeavingPoint(int /*dx*/, int /*dy*/) const override { return POINT{-1, -1}; }

protected:
    int OnActiveChanged() override { return 1; }
    int OnRectChanged() override { return 1; }
    int AdjustRect(VXRect& /*rc*/) override { return 1; }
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

    int Add(IDivantaScreen* pScreen);
    int Remove(IDivantaScreen* pScreen);
    int GetCount() const;
    int IndexOf(const IDivantaScreen* pScreen) const;
    IDivantaScreen* GetAt(int nIndex) const;
    // The active screen of the current navigation state; null when none is.
    IDivantaScreen* GetActive() const;
    // Makes the screen at the index the active one; 0 when it cannot take the focus.
    int Activate(int nIndex);
    int Activate(const IDivantaScreen* pScreen) { return Activate(IndexOf(pScreen)); }
    // Activates the nearest focusable screen in the direction (dx, dy) from the origin, or from
    // the active screen's centre for (-1, -1); 0 when there is none.
    int ActivateInDirection(int dx, int dy, POINT ptOrigin);
    // Moves the focus by the step to the next screen that can take it, wrapping around; a zero
    // step keeps the active screen when it still can. 0 when none can.
    int Step(int nStep);
    // Hands the action to the active screen; 0 when there is none or it did not take it.
    int HandleAction(int nAction, int nParam);
    // The topmost clickable screen at the point at or above the floor; -1 for none.
    int HitTest(POINT pt) const;
    int GetFloor() const { return m_nFloor; }
    void SetFloor(int nFloor) { m_nFloor = nFloor; }

private:
    int GetActiveIndex() const;
    bool IsClosing() const;
    // Every screen's active flag follows the index, and the change is announced.
    void SyncActive(int nActive);

    CDivantaTheme* m_pOwner;
    mutable std::recursive_mutex m_lock;
    std::vector<IDivantaScreen*> m_apScreens;
    int m_nFloor = 0;
};
