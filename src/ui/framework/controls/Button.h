#pragma once
// The kit's skinned buttons: push button, check box, radio button and up/down arrow. Each
// visual state is a frame of one skin item; a change of state cross-fades. Towards their
// parent they act like standard buttons: a click posts WM_COMMAND with the control id (code
// 0, lParam 0), and check boxes and radio buttons answer BM_GETCHECK and BM_SETCHECK.
// Pointer rules: no double-click class style (two quick clicks are two presses), no capture
// on press (the release goes to the window under the pointer, and leaving the button while
// pressed cancels the click), Return clicks and the space bar does nothing.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/SkinWnd.h"

// Cursor ids kept with VXWnd::SetCursorId (the values of IDC_ARROW and IDC_HAND).
inline constexpr int kVXCursorArrow = 32512;
inline constexpr int kVXCursorHand = 32649;

class VXButton : public VXSkinWnd {
public:
    static constexpr UINT_PTR c_nRepeatTimer = 1;

    VXButton();
    ~VXButton() override;

    const char* GetTypeName() const override { return "VXButton"; }

    // Registers the class (style 0), creates the child window at the empty rectangle (the
    // layout places it), sets the text, the id unless -1, and the default font.
    bool Create(const CWString& strText, int nId, const VXWndRef& refParent);

    virtual CWString GetWindowClassName() const { return u"Vantrel Button Class"; }
    // The client rectangle while enabled, empty while disabled.
    virtual VXRect GetHitRect();
    virtual bool ShowsHandCursor() const { return false; }
    // The button's own click (VXWnd::OnClick, the delayed click notice, stays empty).
    virtual void OnClick();
    virtual void OnPressStart() {}
    virtual void OnPressEnd() {}

    using VXWnd::OnClick;

    bool SetWindowText(const CWString& strText) override;
    HFONT GetFont() const override { return font; }
    void SetFont(HFONT hFont, bool bRedraw) override;
    void NotifyItemsAtPoint(VXPoint ptCursor) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // 0 normal, 1 hot, 2 pressed, 3 disabled; worked out before each paint.
    int visualState = 0;
    // From a press inside the hit rectangle until the release or the pointer leaving.
    bool pressed = false;
    HFONT font = nullptr;

protected:
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnSetFocus(const VXWndRef& refLosing) override;
    void OnKillFocus(const VXWndRef& refReceiving) override;
    bool OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage) override;
    LRESULT OnGetFont() override { return reinterpret_cast<LRESULT>(font); }
    void OnMouseLeave() override;

    // Invalidates the window when it is live.
    void Repaint();
    // WM_COMMAND with the control id to the parent.
    void NotifyParent();
    // Frame index from visualState, values out of range drawn as 0.
    int GetStateFrame() const { return visualState >= 0 && visualState <= 3 ? visualState : 0; }
};

// A check box and a radio button share the check state, the hit rectangle stored by each
// paint and the box-and-text painting.
class VXCheckbox : public VXButton {
public:
    const char* GetTypeName() const override { return "VXCheckbox"; }
    CWString GetWindowClassName() const override { return u"Vantrel Checkbox Class"; }
    VXRect GetHitRect() override { return hitRect; }
    // Toggles (an indeterminate box becomes checked), then notifies.
    void OnClick() override;
    CWString GetValueText() const override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // 0 unchecked, 1 checked, 2 indeterminate.
    int checkState = 0;
    VXRect hitRect;

protected:
    // BM_SETCHECK's work; a radio button unchecks its group first.
    virtual void SetCheckState(int nState);
    virtual const char16_t* GetSkinItemName() const { return u"CheckBox"; }
    virtual const char16_t* GetTextSection() const { return u"Frame::Checkbox"; }
    virtual bool HasIndeterminateFrame() const { return true; }
    // Draws the box and the text; the bounds of the drawn text.
    VXRect PaintBoxAndText(VXDrawContext& dc, const VXRect& rcClient);
};

class VXRadioButton : public VXCheckbox {
public:
    const char* GetTypeName() const override { return "VXRadioButton"; }
    CWString GetWindowClassName() const override { return u"Vantrel Radio Class"; }
    // Checks itself when unchecked, then notifies.
    void OnClick() override;
    // The radio button keeps its window text as its value; this gives the check state.
    virtual CWString GetCheckText() const;
    CWString GetValueText() const override { return GetWindowText(); }
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // A line from the text to the right edge.
    bool separatorLine = false;

protected:
    void SetCheckState(int nState) override;
    const char16_t* GetSkinItemName() const override { return u"RadioButton"; }
    const char16_t* GetTextSection() const override { return u"Frame::RadioButton"; }
    bool HasIndeterminateFrame() const override { return false; }

private:
    void UncheckOthersInGroup();
};

// An arrow that repeats while held: the first repeat after 350 ms, then every 80 ms.
class VXUpDown : public VXButton {
public:
    static constexpr UINT c_nFirstRepeatMs = 350;
    static constexpr UINT c_nRepeatMs = 80;

    const char* GetTypeName() const override { return "VXUpDown"; }
    void OnPressStart() override;
    void OnPressEnd() override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // 0 up, 1 down.
    int direction = 0;

protected:
    void OnTimer(UINT_PTR nId) override;
};
