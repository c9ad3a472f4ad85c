#pragma once
// VXEdit: the kit's edit control window ("Vantrel Edit Class"), an item host that also is
// its own text model. It turns messages into model calls, draws the frame, selection, text,
// caret and cue text, places its optional skin buttons (menu on the left; clear, go and drop
// on the right) and a vertical scroll bar (VXScrollBarHelper) in multi-line mode, and tells its parent of changes
// with WM_VX_EDITNOTIFY (1 text changed, 2 focus lost). Style 1 is the player bar's search
// look: the window takes the shape of the skin item "Search" through a colour key.
//
// Skin items are drawn through an installed IVXEditSkin, else from the program's skin; an
// item that neither has draws nothing and takes no room, and style 1 then keeps a rectangular
// window.
// Thread: the UI thread.

#include <string_view>

#include "ui/framework/controls/EditModel.h"
#include "ui/framework/controls/ScrollBarHelper.h"
#include "ui/framework/ItemHostWnd.h"
#include "ui/framework/SkinItem.h"

inline constexpr const char16_t* kVXEditClassName = u"Vantrel Edit Class";

// Frame styles.
inline constexpr int kVXEditFrameStandard = 0;
inline constexpr int kVXEditFrameSearch = 1;
inline constexpr int kVXEditFramePainted = 2;

// The colour that marks pixels outside the shape of a style-1 control.
inline constexpr COLORREF kVXEditShapeKey = 0xFF00FF;

// The cue text's colour: two fifths of the way from the text colour to the background, per
// channel.
COLORREF VXEditCueColour(COLORREF crText, COLORREF crBackground);

class CVXSkinItem;

// Draws the skin's items; the skin engine plugs in here.
class IVXEditSkin {
public:
    virtual ~IVXEditSkin() = default;
    // The item of the skin window in a state (0 normal, 1 hot, 2 pressed, 3 disabled) into
    // the rectangle; false when the skin has no such item.
    virtual bool DrawItem(HDC hDC, std::u16string_view strWindow, std::u16string_view strItem, int nState,
                          const VXRect& rc) = 0;
    // The item's natural size; (-1, -1) when unknown.
    virtual VXSize GetItemSize(std::u16string_view /*strWindow*/, std::u16string_view /*strItem*/)
    {
        return VXSize(-1, -1);
    }
};
// Not owned; null draws without a skin.
void SetVXEditSkin(IVXEditSkin* pSkin);
IVXEditSkin* GetVXEditSkin();

// A windowless image button of the edit ("Button No Stretch Image"): a skin item drawn in the
// state of the pointer and the button.
class VXEditButtonItem : public VXSkinItem {
public:
    VXEditButtonItem(std::u16string_view strWindow, std::u16string_view strItem);

    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    // Whether a skin has a picture for it; a button without one is neither drawn nor given room.
    bool HasPicture() const;
    int GetIdealWidth() const;
    int GetIdealHeight() const;

private:
    const CVXSkinItem* GetProgramSkinItem() const;
    // (-1, -1) when no skin knows the item.
    VXSize GetSkinSize() const;

    CWString m_strWindow;
    CWString m_strItem;
};

class VXEdit : public VXItemHostWnd, public VXEditModel {
public:
    VXEdit();
    ~VXEdit() override;

    const char* GetTypeName() const override { return "VXEdit"; }
    static bool Create(VXEdit* pEdit, const VXWndRef& refParent, bool bInPlace, UINT nId,
                       const CWString& strClassName = CWString(kVXEditClassName));

    // ---- Kit window operations
    bool EnableWindow(bool bEnable) override;
    CWString GetWindowText() const override;
    bool SetWindowText(const CWString& strText) override;
    VXSize GetIdealSize() override;
    void SetFont(HFONT hFont, bool bRedraw) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnCreateChildren() override;
    void OnTripleClick(VXPoint pt) override;
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    CWString GetToolTipText(VXPoint pt) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

    // ---- New operations
    virtual bool DrawFrame(VXDrawContext& dc, const VXRect& rc, VXPoint ptCursor);
    virtual void DrawCue(VXDrawContext& dc);
    virtual void OnTextMouseDown(VXPoint pt, const VXEditPos& pos);

    // ---- Model operations bound to the window
    VXWndRef GetWindowRef() override { return VXWndRef::FromWnd(this); }
    using VXBasicWnd::GetWindowRef;
    VXLayoutWnd* GetHostWindow() override { return this; }
    void Redraw(int nNow) override;
    int NotifyChanged() override;
    int PrepareScrollBar(VXRect& rcLayout) override;
    int UpdateScrollBar() override;
    bool OpenMenuButtonMenu() override;
    void RelayoutHost() override;

    void SetMenuButtonVisible(bool bVisible);
    // Whether the drop button draws a picture of the skin (else it is a plain face).
    bool HasDropButtonPicture() const;
    // The owned pop-up window of derived controls; destroyed with the control.
    void SetPopup(VXWndPtr<VXMessageWnd> spPopup) { m_spPopup = std::move(spPopup); }
    VXMessageWnd* GetPopup() const { return m_spPopup.get(); }
    HWND GetScrollBarHwnd() const { return m_scrollBars.GetHwnd(SB_VERT); }
    const VXRect& GetControlRect() const { return m_rcControl; }
    // The cursor for a client point (the system number of IDC_ARROW, IDC_IBEAM or IDC_HAND).
    int GetCursorForPoint(VXPoint pt);

    int frameStyle = kVXEditFrameStandard;
    int widthInChars = 24;

protected:
    void OnDestroy() override;
    void OnTimer(UINT_PTR nId) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnLButtonDblClk(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar) override;
    bool OnContextMenu(const VXWndRef& refWnd, VXPoint ptScreen) override;
    void OnSetFocus(const VXWndRef& refLosing) override;
    void OnKillFocus(const VXWndRef& refReceiving) override;
    bool OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage) override;
    LRESULT OnGetDlgCode() override;
    // Style 2's frame by the kit's edit-frame painter in the hot state; false when the skin
    // has no background for it.
    bool DrawPaintedFrame(HDC hDC, const VXRect& rc, bool bHot);

private:
    void UpdateColours();
    bool ShowsCue();
    void ShapeWindow(const VXRect& rc);
    void Unshape();
    void PaintGlyphs(HDC hDC, const VXRect& rcClient);
    void ShowMenuAtButton();
    void PlaceButton(VXLayoutRect& area, VXEditButtonItem* pButton);
    // The client rectangle of the visual lines that typing changed.
    VXRect GetTypedDirtyRect(size_t nOldLineCount) const;

    VXScrollBarHelper m_scrollBars;
    VXRect m_rcControl;
    VXRect m_rcShaped;
    bool m_bDeferRedraw = false;
    VXWndPtr<VXMessageWnd> m_spPopup;
};
