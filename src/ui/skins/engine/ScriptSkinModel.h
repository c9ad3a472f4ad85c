#pragma once
// What the skin's script objects and its state file use of the skin engine's windows and
// items: the small face the engine's records show them, so that both can be driven by the
// engine and by test doubles alike.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/Rect.h"
#include "platform/com/SafeArray.h"
#include "platform/window/WinUser.h"

// The four item lists of a skin window, also the item types of scripts and "state.xml".
enum ESkinItemType : int {
    eSkinItemButton = 0,
    eSkinItemPlaceholder = 1,
    eSkinItemSlider = 2,
    eSkinItemInfoDisplay = 3,
};
inline constexpr int kSkinItemTypeCount = 4;

// An item's State as the engine keeps it (scripts number the same states 1, 2, 3, 4).
inline constexpr int kSkinItemStateNormal = 1;
inline constexpr int kSkinItemStatePressed = 2;
inline constexpr int kSkinItemStateDisabled = 4;
inline constexpr int kSkinItemStateHidden = 8;

// The window position that was never set.
inline constexpr int kSkinNoSavedPosition = -65535;

class ISkinScriptItem {
public:
    virtual ~ISkinScriptItem() = default;

    virtual ESkinItemType GetType() const = 0;
    virtual CWString GetName() const = 0;
    virtual int GetState() const = 0;
    virtual void SetState(int nState) = 0;
    // In window coordinates.
    virtual RECT GetRect() const = 0;
    virtual void SetRect(const RECT& rc) = 0;
    virtual CWString GetTooltip() const = 0;
    virtual void SetTooltip(const CWString& strTooltip) = 0;
    // Info displays: the text shown; setting a text holding a field token makes it the
    // display's template.
    virtual CWString GetDisplayText() const = 0;
    virtual void SetDisplayText(const CWString& strText) = 0;
    // Sliders: 0.0 to 1.0.
    virtual double GetSliderPosition() const = 0;
    // Buttons and placeholders: the picture file with its transparent colour (RRGGBB).
    virtual void SetImage(const CWString& strFile, const CWString& strTransparentColour) = 0;
    // Placeholders: the window of the hosted control (for the visualization placeholder, the
    // window the engine's host gives for it); null when none.
    virtual HWND GetHostedWindow() const = 0;
    // Placeholders hosting the picture control: shows the picture file; false for any other.
    virtual bool ShowPicture(const CWString& strFile) = 0;
};

class ISkinScriptWindow {
public:
    virtual ~ISkinScriptWindow() = default;

    virtual CWString GetName() const = 0;
    virtual HWND GetHwnd() const = 0;
    virtual bool IsVisible() const = 0;
    // The window rectangle on the screen.
    virtual RECT GetScreenRect() const = 0;
    // Its left and top on the screen, or in its parent's client area for a window with a
    // parent window.
    virtual POINT GetPlacement() const = 0;
    // The position last read from "state.xml" (kSkinNoSavedPosition until then).
    virtual POINT GetSavedPosition() const = 0;
    virtual void SetSavedPosition(POINT pt) = 0;
    // Moves without resizing or restacking, repaints (the parent too for a child window) and,
    // with bShow, shows the window.
    virtual void SetPosAndRedraw(int x, int y, bool bShow) = 0;
    // Shows or hides, then restacks the window group.
    virtual void Show(bool bShow) = 0;
    virtual void PlaceBehind(ISkinScriptWindow& other) = 0;
    virtual void MoveAnimated(int dx, int dy, int nStep) = 0;
    virtual void SetBitmap(const CWString& strFile, const CWString& strTransparentColour) = 0;
    virtual void Invalidate(bool bErase) = 0;

    virtual int GetItemCount(ESkinItemType eType) const = 0;
    virtual ISkinScriptItem* GetItem(ESkinItemType eType, int nIndex) const = 0;
    // By type and name; null when there is none.
    virtual ISkinScriptItem* FindItem(ESkinItemType eType, const CWString& strName) const = 0;
    // Every slider of that name (ordinal) moves to the position (clamped), then the window repaints.
    virtual void SetSliderPosition(const CWString& strName, double dPosition) = 0;
    // Carries out the action bound to the skin event ("Item::Event"); a script action gets the
    // arguments (a one-dimensional array of VARIANT) as its function's arguments.
    virtual void FireEvent(const CWString& strEvent, SAFEARRAY* pArgs) = 0;
};

class ISkinScriptEngine {
public:
    virtual ~ISkinScriptEngine() = default;

    // The windows of the loaded skin (in the engine's map order).
    virtual int GetWindowCount() const = 0;
    virtual ISkinScriptWindow* GetWindow(int nIndex) const = 0;
    // The folder of the skin's "main.xml", ending in a separator.
    virtual CWString GetSkinFolder() const = 0;
    virtual bool IsAlwaysOnTop() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual void EnableTooltips(bool bEnable) = 0;
    // Posts a command word ("Minimize", "Megaview", "Close", "Restore") to the main skin window.
    virtual void PostWindowCommand(const CWString& strCommand) = 0;
};
