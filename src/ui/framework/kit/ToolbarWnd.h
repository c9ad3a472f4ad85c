#pragma once
// VXToolbarWnd ("Vantrel Bar Class"): one VXToolbarItemList shown as a horizontal bar of
// menu titles, command buttons, menu buttons, separators and texts. Entries that do not fit
// go behind a chevron; the bar tracks mouse and keyboard like a menu bar, shows tooltips,
// offers a right-click menu and refreshes its buttons' states once a second (after a refresh
// that found nothing new, from the thread's next message on). What an entry does is decided
// by the virtual operations below (subclasses and the optional host).
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "ui/framework/kit/ToolbarItemList.h"
#include "ui/framework/SkinWnd.h"

class CVXImage;
class VXMenuLevel;
class VXToolTipWnd;
class VXToolbarWnd;

// Activation sources of ActivateItem.
inline constexpr int kToolbarHowLeftClick = 0;
inline constexpr int kToolbarHowMiddleClick = 1;
inline constexpr int kToolbarHowKeyboard = 2;
inline constexpr int kToolbarHowContextMenu = 4;
inline constexpr int kToolbarHowAutoMenu = 8;

// What the window that places a toolbar may take over.
class VXToolbarHost {
public:
    virtual ~VXToolbarHost() = default;
    // Non-zero when the host painted the bar's background (rectangle in screen coordinates).
    virtual int DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen) = 0;
    // Non-zero when the host gave the colours.
    virtual int GetToolbarTextColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crSelected) = 0;
    virtual void ShowToolbarItemMenu(VXToolbarWnd* pToolbar, int nIndex, const VXToolbarItem& item, int nLeft, int nTop,
                                     int nRight, int nBottom, int nHow) = 0;
    virtual void ExecuteToolbarItem(VXToolbarWnd* pToolbar, const VXToolbarItem& item, int nHow) = 0;
};

class VXToolbarWnd : public VXSkinWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Bar Class";
    static constexpr UINT_PTR c_nRefreshTimer = 1;
    static constexpr UINT c_nRefreshMs = 1000;
    static constexpr int c_nChevronWidth = 16;
    static constexpr UINT c_nRequestMenuMessage = WM_USER + 1;
    static constexpr UINT c_nRefreshMessage = WM_USER + 2;
    static constexpr int c_nExecuteMenuId = 1000;
    static constexpr int c_nCustomizeMenuId = 2000;

    explicit VXToolbarWnd(int nKind);
    ~VXToolbarWnd() override;

    const char* GetTypeName() const override { return "VXToolbarWnd"; }

    // Creates the bar under the parent; an existing bar is only re-parented (answer 0).
    int Create(VXToolbarHost* pHost, const VXWndRef& refParent);
    void Reload();
    void LoadIconImage();
    // Lays out and answers (total width, height).
    VXSize GetIdealSize() override;
    int ActivateItem(int nIndex, int nHow);
    int RequestMenu(int nIndex);
    void ToggleKeyboardMode();
    void ShowMnemonics(bool bShow);
    void RefreshNow();
    // True when a command button's state changed.
    bool RefreshItemStates(bool bForce, bool bRepaint);
    // Starts timer 1 when the bar has command buttons, stops it when it has none.
    void UpdateRefreshTimer();
    void Customize();
    // Marks the layout dirty and repaints (entries, font, text mode or size changed).
    void InvalidateLayout();

    HFONT GetFont() const override;
    void SetFont(HFONT hFont, bool bRedraw) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    int GetCursorId(VXPoint pt) override;
    void OnMouseLeave() override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // ---- Operations of subclasses and the host
    virtual void ShowContextMenu(VXPoint ptScreen);
    // Whether the right-click menu at the screen point has an item: an element to run there,
    // or customising.
    bool OffersContextMenu(VXPoint ptScreen);
    virtual void DrawBarBackground(VXDrawContext& dc, const VXRect& rcScreen);
    virtual void GetTextColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crSelected);
    virtual void FillDefaultItems(VXToolbarItemList& list, int nKind);
    virtual void ShowItemMenu(int nIndex, const VXToolbarItem& item, int nLeft, int nTop, int nRight, int nBottom,
                              int nHow);
    virtual void ExecuteItem(const VXToolbarItem& item, int nHow);
    virtual int IsCommandItemAvailable(const VXToolbarItem& item);
    virtual int IsMenuItemAvailable(const VXToolbarItem& item);
    virtual CWString GetCommandItemText(const VXToolbarItem& item);
    virtual CWString GetMenuItemText(const VXToolbarItem& item);
    virtual DWORD GetCommandItemState(const VXToolbarItem& item);
    virtual void MakeTintedIcon(const CVXImage& image);
    virtual int RestoreFocus();
    virtual int HandleMnemonicKey(const MSG& msg);
    virtual int RegisterMnemonic(char16_t chMnemonic, int nKey);
    virtual int CanCustomize();
    virtual int OpenCustomizeDialog(VXToolbarWnd** ppToolbars, int nCount, const CWString& strCurrentName);
    virtual CWString GetSettingsName(int nKind);
    virtual CWString GetSettingsVersion();
    virtual int GetIdealHeight();
    virtual CWString GetCustomizeText();

    // ---- State
    int GetKind() const { return m_nKind; }
    VXToolbarItemList& GetItems() { return m_items; }
    const VXToolbarItemList& GetItems() const { return m_items; }
    VXToolbarHost* GetHost() const { return m_pHost; }
    int GetTextMode() const { return m_nTextMode; }
    // The small icons the entries draw; null without a strip.
    const CVXImage* GetIconStrip() const { return m_spIconStrip.get(); }
    int GetOpenMenu() const { return m_nOpenMenu; }
    int GetHighlighted() const { return m_nHighlighted; }
    int GetPressed() const { return m_nPressed; }
    bool IsKeyboardMode() const { return m_bKeyboardMode; }
    int GetBarHeight() const { return m_nHeight; }
    int GetTotalWidth() const { return m_nTotalWidth; }
    const CWString& GetTooltipText() const { return m_strTooltipText; }
    int GetTooltipDelay() const { return m_nTooltipDelay; }
    VXPoint menuOffset;
    // The index of the shown entry at the client point, -1 when none; lays out a dirty layout first.
    int HitTest(VXPoint pt);
    // Runs the layout when it is dirty.
    void Layout();
    // The entries after the chevron that its menu lists, in order (no chevron: none).
    std::vector<int> GetOverflowMenuEntries() const;

protected:
    // The entry at the screen point that the right-click menu offers to run; -1 when none.
    int ExecutableEntryAt(VXPoint ptScreen);

    void OnDestroy() override;
    void OnTimer(UINT_PTR nId) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnMButtonDown(VXPoint pt) override;
    void OnMButtonUp(VXPoint pt) override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnKillFocus(const VXWndRef& refReceiving) override;

    // The height of the icon strip, 0 without one.
    int GetIconSize() const { return m_nIconSize; }

private:
    struct SPaintColors;

    VXToolbarHost* m_pHost = nullptr;
    bool m_bLayoutDirty = true;
    int m_nOpenMenu = -1;
    bool m_bMouseOverBar = false;
    std::unique_ptr<CVXImage> m_spIconStrip;
    // The strip's pixels ready to draw, and the tinted strip (made on first use).
    std::unique_ptr<VXPaintImage> m_spIconBits;
    std::unique_ptr<VXPaintImage> m_spTintedBits;
    bool m_bTinted = false;
    int m_nTextMode = 0;
    VXWndPtr<VXToolTipWnd> m_spToolTip;
    CWString m_strTooltipText;
    int m_nTooltipDelay = 0;
    int m_nHighlighted = -1;
    int m_nPressed = -1;
    int m_nLastHit = -1;
    bool m_bKeyboardMode = false;
    int m_nHeight = 24;
    int m_nTotalWidth = -1;
    const int m_nKind;
    ULONGLONG m_nLastStateRefresh = 0;
    int m_nIconSize = 0;
    // m_nIconSize while an item of the bar has an icon, else 0 (set by Layout).
    int m_nIconRoom = 0;
    VXToolbarItemList m_items;
    // Timer 1 runs while the bar has command buttons.
    bool m_bRefreshTimer = false;
    HFONT m_hFont = nullptr;
    CGdiObjectHolder m_linkFont;
    HFONT m_hLinkFontBase = nullptr;

    int MeasureLabel(const CWString& strLabel) const;
    int MeasureItem(const VXToolbarItem& item) const;
    void PlaceOverflow(const VXRect& rcClient);
    HFONT GetItemFont(const VXToolbarItem& item, int nIndex);
    void PaintItem(VXDrawContext& dc, int nIndex, const SPaintColors& colors);
    void PaintButtonItem(VXDrawContext& dc, int nIndex, const SPaintColors& colors);
    void PaintChevron(VXDrawContext& dc, const VXRect& rc, COLORREF cr);
    void DrawIcon(VXDrawContext& dc, const VXToolbarItem& item, bool bBright);
    COLORREF GetSeparatorColor() const;
    VXRect GetMenuScreenRect(int nIndex) const;
    void ShowOverflowMenu(int nChevron, const VXRect& rcScreen, int nHow);
    void AddMenuEntry(VXMenuLevel* pLevel, int nId, const CWString& strPrefix, int nIndex);
    void UpdateHover(int nEntry);
    void MoveHighlight(int nStep);
    void SwitchMenu(int nStep);
    bool IsSkinItemAt(VXPoint pt);
    void OnButtonDown(VXPoint pt);
    void OnButtonUp(VXPoint pt, int nHow);
    bool HandleKeyDown(UINT nKey);
};

// Every constructed toolbar, in construction order.
extern std::vector<VXToolbarWnd*> g_Toolbars;
