#pragma once
// VXMenu: the kit's own popup menu. The caller builds a tree of levels and items (submenus,
// separators, headers, checks, toggle items, hosted controls), then Track shows the root
// level in a skinned window (VXMenuWnd) and runs its own loop until an item is chosen or the
// menu is dismissed; the result names the item and its path ("File\Open"). A handler can
// fill a level when it is first shown. The menu's hidden window carries its timers: 1 hides
// submenus off the hot path 500 ms after the hot item changed, 2 opens the hot item's submenu
// after 250 ms, 3 repeats scrolling every 75 ms.
// VXMenuControl: a control shown as the only item of a menu (drop-down panels).
// Thread: the UI thread; the current-menu pointer and the live count are UI-thread state.

#include <functional>
#include <memory>
#include <vector>

#include "ui/framework/DrawContext.h"
#include "ui/framework/HiddenWnd.h"
#include "ui/framework/MenuResult.h"

class CVXImage;

class VXMenu;
class VXMenuLevel;
class VXMenuWnd;
class VXMenuControl;

// Item flags.
inline constexpr DWORD kVXMenuDisabled = 0x1;
inline constexpr DWORD kVXMenuChecked = 0x8;
inline constexpr DWORD kVXMenuSeparator = 0x800;
inline constexpr DWORD kVXMenuScrollItem = 0x10000;
inline constexpr DWORD kVXMenuChoosable = 0x20000;
inline constexpr DWORD kVXMenuControlItem = 0x80000;
inline constexpr DWORD kVXMenuToggle = 0x100000;
inline constexpr DWORD kVXMenuKeepControl = 0x200000;
inline constexpr DWORD kVXMenuHeader = 0x400000;

class VXMenuItem {
public:
    bool IsSelectable() const
    {
        return !(flags & (kVXMenuDisabled | kVXMenuSeparator | kVXMenuScrollItem | kVXMenuControlItem | kVXMenuHeader));
    }
    bool HasSubmenu() const { return submenu != nullptr; }

    CWString text;
    int id = -1;
    DWORD flags = 0;
    int value = 0;
    CWString dataText;
    CWString tooltip;
    VXMenuItem* parentItem = nullptr;
    VXMenuLevel* level = nullptr;
    std::unique_ptr<VXMenuLevel> submenu;
    int stamp = -1;
    CWString displayText;
    VXRect itemRect;
    VXRect textRect;
    // The hosted control of a control item.
    VXMenuControl* control = nullptr;
};

class VXMenuLevel {
public:
    VXMenuLevel(VXMenu* pMenu, VXMenuItem* pParentItem);
    VXMenuLevel(const VXMenuLevel&) = delete;
    VXMenuLevel& operator=(const VXMenuLevel&) = delete;
    virtual ~VXMenuLevel();

    virtual VXMenuItem* AddItem(int nId, const CWString& strText, DWORD dwFlags = 0, int nValue = 0,
                                const CWString& strDataText = CWString());
    // Splits at "\": an existing item of the first part's text takes the rest into its
    // submenu; else the last part becomes an item and the others submenus.
    virtual VXMenuItem* AddItemByPath(int nId, const CWString& strPath, DWORD dwFlags = 0, int nValue = 0,
                                      const CWString& strDataText = CWString(), bool bChoosable = false);
    // Nothing when the last item already is a separator.
    virtual VXMenuItem* AddSeparator();
    virtual VXMenuItem* AddHeader(const CWString& strText);
    virtual VXMenuLevel* AddSubmenu(const CWString& strText, int nId = -1, bool bChoosable = false, int nValue = 0,
                                    const CWString& strDataText = CWString());
    virtual void SortItems(bool bRecursive);
    virtual int GetMaxHeight() const { return maxHeight; }
    virtual void SetMaxHeight(int nHeight) { maxHeight = nHeight; }
    // The screen point lies in the level's window.
    virtual bool HitTestWindow(int x, int y) const;
    virtual VXMenuItem* AddControlItem(VXMenuControl* pControl, bool bMenuDeletes);
    // At max(nIndex, 0), or appended when nIndex is not below the count.
    virtual VXMenuItem* InsertItem(int nIndex, int nId, const CWString& strText, DWORD dwFlags, int nValue,
                                   const CWString& strDataText, const CWString& strTooltip);

    // Makes the window on first use, populates once, trims separators, assigns mnemonics and
    // shows the window at the anchor (screen coordinates).
    void Show(const VXRect& rcAnchor);
    void Populate();
    void TrimSeparators();
    void AssignMnemonics();
    int GetCount() const { return static_cast<int>(items.size()); }
    VXMenuItem* GetItem(int nIndex) const
    {
        return nIndex >= 0 && nIndex < GetCount() ? items[static_cast<size_t>(nIndex)].get() : nullptr;
    }
    int IndexOf(const VXMenuItem* pItem) const;
    bool IsWindowOpen() const;
    VXMenuWnd* GetWindow() const { return window.get(); }

    std::vector<std::unique_ptr<VXMenuItem>> items;
    VXMenuItem* parentItem = nullptr;
    VXMenu* menu = nullptr;
    VXWndPtr<VXMenuWnd> window;
    bool populated = false;
    // 1: submenus open to the right, -1: to the left.
    int side = 1;
    int maxHeight = -1;

private:
    VXMenuItem* NewItem(int nId, const CWString& strText, DWORD dwFlags, int nValue, const CWString& strDataText);
};

class VXMenuHandler {
public:
    virtual ~VXMenuHandler() = default;
    // Once per level before it is first shown; the result's level is that level.
    virtual void Populate(VXMenuResult& result) = 0;
    virtual void OnItemToggled(VXMenuItem* /*pItem*/) {}
};

class VXMenuControl {
public:
    VXMenuControl() = default;
    VXMenuControl(const VXMenuControl&) = delete;
    VXMenuControl& operator=(const VXMenuControl&) = delete;
    virtual ~VXMenuControl();

    virtual VXSize GetSize() { return GetIdealSize(); }
    // Parents, places and shows the control window on the item rectangle.
    virtual void Position(VXMenuWnd* pMenuWnd, const VXRect& rc);
    virtual void Detach();
    virtual bool IsBusy() { return false; }

    // Tracks a menu holding only this control at the anchor; 0 when the control has no
    // window or the owner died meanwhile.
    virtual int Show(const VXWndRef& refOwner, int nValue, const VXRect& rcAnchor, int nGraceMs, bool* pDestroyed);
    virtual void Close();

    // ---- What each control supplies
    virtual VXWndRef GetControlWindow() = 0;
    virtual VXSize GetIdealSize() = 0;
    virtual void OnPlaced() {}
    virtual void OnHidden() {}
    virtual void OnClosed() {}

    std::unique_ptr<VXMenu> hostMenu;
    VXRect lastRect;
    int value = -1;
    bool shown = false;
    VXWndRef controlWindow;
};

// The combo box knows a menu-hosted control as the popup menu's content handler.
using VXPopupContentHandler = VXMenuControl;

// Tests that walk the program's menus read every shown level from the debug log: one line per
// item (its state, its place on the screen and its text), then the end of each tracking.
// Off by default. Thread: the UI thread.
void SetMenuWalkLog(bool bOn);
bool IsMenuWalkLogOn();

class VXMenu : public VXHiddenWnd {
public:
    static constexpr UINT_PTR c_nTimerHide = 1;
    static constexpr UINT_PTR c_nTimerOpen = 2;
    static constexpr UINT_PTR c_nTimerScroll = 3;
    static constexpr UINT c_nHideMs = 500;
    static constexpr UINT c_nOpenMs = 250;
    static constexpr UINT c_nScrollMs = 75;
    // Right on a plain item chooses it only this long after tracking started.
    static constexpr ULONGLONG c_nRightChoosesMs = 500;
    // How long one wait of the loop lasts when no input arrives.
    static constexpr DWORD c_nLoopWaitMs = 100;

    enum class EAction { None = 0, Open = 1, Choose = 2 };

    VXMenu();
    ~VXMenu() override;

    const char* GetTypeName() const override { return "VXMenu"; }
    HFONT GetFont() const override { return font; }

    // The newest live menu, and how many are live.
    static VXMenu* GetCurrentMenu();
    static int GetLiveCount();

    VXMenuLevel* SetOwner(const VXWndRef& refOwner, VXMenuHandler* pHandler);
    VXMenuLevel* GetRoot() const { return levels.empty() ? nullptr : levels.front().get(); }

    // Shows the root at the anchor (screen) and runs until a choice or dismissal. *pDestroyed
    // (when given) is set when the menu's own window died meanwhile; the result is empty then.
    const VXMenuResult& Track(VXMenuResult& result, const VXRect& rcAnchor, bool* pDestroyed = nullptr);
    const VXMenuResult& TrackAt(VXMenuResult& result, int x, int y);

    // -1 keeps a colour's default; the options: separators, submenu arrows, scroll arrows,
    // checks as "[X] " text.
    void SetColors(COLORREF crText, COLORREF crBack, COLORREF crHighlight, COLORREF crHighlightText,
                   COLORREF crDisabled, COLORREF crBorder, COLORREF crSeparator, bool bSeparators = true,
                   bool bArrows = true, bool bScrollArrows = true, bool bCheckText = false);
    // Null: the default UI font. The menu does not own it.
    void SetFont(HFONT hFont, bool bRedraw = false) override;
    // Pictures of a skinned menu: the background stretched over each window (null: the plain
    // fill and frame), and the item pictures as strips of nHighlightCell + 1 cells, the normal
    // state drawn from cell 0 and the highlighted one from cell nHighlightCell.
    void SetBackImage(std::unique_ptr<CVXImage> spImage);
    void SetItemImages(std::shared_ptr<const CVXImage> spNormal, std::shared_ptr<const CVXImage> spHighlighted,
                       int nHighlightCell);
    const VXPaintImage* GetBackBitmap() const { return m_spBackBitmap.get(); }
    const VXPaintImage* GetItemBitmap(bool bHighlighted) const
    {
        return (bHighlighted ? m_spHighlightBitmap : m_spNormalBitmap).get();
    }
    int GetItemCellCount() const { return m_nHighlightCell + 1; }
    int GetHighlightCell() const { return m_nHighlightCell; }

    // ---- Used by the levels and windows
    void SetHot(VXMenuItem* pItem, EAction eAction, bool bStartOpenTimer, int nRowsBelow);
    void Choose(VXMenuItem* pItem);
    void Dismiss(bool bOnlyWhenClicksClose);
    void OnKey(UINT nKey);
    void OpenSubmenu(VXMenuItem* pItem, bool bHotFirst);
    void HideOffPathMenus();
    bool IsOnHotPath(const VXMenuLevel* pLevel) const;
    bool AnyControlBusy() const;
    void KillMenuTimers();
    void DeleteLevels();
    // Destroys the levels' windows; the levels themselves go when tracking ends.
    void CloseLevels();
    // Every level, submenus included, the root's first.
    void ForEachLevel(const std::function<void(VXMenuLevel*)>& fnVisit);
    // Every window of the menu's levels repainted.
    void InvalidateWindows();
    VXMenuLevel* NewLevel(VXMenuItem* pParentItem);
    // Milliseconds since tracking started.
    ULONGLONG GetElapsed() const;
    void RestartStopwatch();
    VXMenuItem* GetHot() const { return hotItem; }
    const VXMenuResult& GetResult() const { return m_result; }

    std::vector<std::unique_ptr<VXMenuLevel>> levels;
    bool done = false;
    VXMenuItem* hotItem = nullptr;
    VXMenuItem* pendingOpenItem = nullptr;
    VXMenuItem* pendingScrollItem = nullptr;
    int depth = 0;
    bool clicksClose = true;
    int maxWidthChars = -1;
    bool showMnemonics = false;
    bool keyboardOpen = false;
    bool menuBarMode = false;
    bool compact = false;
    bool fixed = false;
    int ownerGraceMs = -1;
    VXMenuHandler* handler = nullptr;
    VXWndRef owner;
    int stamp = -1;
    bool keepOpen = false;
    COLORREF textColor = 0;
    COLORREF backColor = 0;
    COLORREF highlightColor = 0;
    COLORREF highlightTextColor = 0;
    COLORREF disabledTextColor = 0;
    COLORREF borderColor = 0;
    COLORREF separatorColor = 0;
    bool drawSeparators = true;
    bool drawArrows = true;
    bool drawScrollArrows = true;
    bool checksAsText = false;
    // The skin's value; kept, never applied.
    int alpha = 255;
    HFONT font = nullptr;
    int minItemTextHeight = 0;
    int itemInset = 2;
    // The item margins.
    VXRect textInset;
    // Items are drawn with the item pictures rather than the highlight fill.
    bool skinned = false;
    // A plain item's height (-1: the line's and the insets'), and the gap between items.
    int itemHeight = -1;
    int itemSpacing = 0;

protected:
    void OnTimer(UINT_PTR nId) override;

private:
    VXMenuResult m_result;
    ULONGLONG m_nStartTick = 0;
    std::unique_ptr<CVXImage> m_spBackImage;
    std::shared_ptr<const CVXImage> m_spNormalImage;
    std::shared_ptr<const CVXImage> m_spHighlightImage;
    // The pictures as device bitmaps, made when they are given.
    std::unique_ptr<VXPaintImage> m_spBackBitmap;
    std::unique_ptr<VXPaintImage> m_spNormalBitmap;
    std::unique_ptr<VXPaintImage> m_spHighlightBitmap;
    int m_nHighlightCell = 0;

    void LoadMenuSkin();
    bool IsClickOutside(const MSG& msg) const;
    void StepHot(VXMenuLevel* pLevel, int nStep);
};

// The main menus know the kit menu they fill by this name.
using VXMenuPopup = VXMenu;
