#pragma once
// VXStaticLink: a label that acts as a hyperlink: underlined text, the hand cursor over the
// text, and a click on the text (pressed on the control) or Return that opens the link. In
// command mode it posts WM_COMMAND with its id to the parent instead.
//
// Only web addresses (http, https) and existing local files that are no programs (an absolute
// path or a "file://" address) are opened, with the desktop's default program through the
// system services: never a shell, and an executable file is never started. Any other target
// is refused like a link that fails: a warning beep and the "Information" box naming it.
// Thread: the UI thread.

#include <functional>

#include "platform/afx/Controls.h"
#include "ui/framework/controls/StaticText.h"

enum class EVXLinkTarget { Web, File, Refused };

// What a link's target is.
EVXLinkTarget ClassifyLinkTarget(const CWString& strLink);
// Opens an accepted target (the rules above) with the link opener; false when it was refused
// or could not be opened. Every link of the kit opens through here.
bool OpenLinkTarget(const CWString& strTarget);

class VXStaticLink : public VXStatic {
public:
    // Opens an accepted target; true when it was started.
    using FLinkOpener = std::function<bool(const CWString& strTarget)>;

    const char* GetTypeName() const override { return "VXStaticLink"; }
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // Posts the command in command mode, else opens the link; false (after the beep and the
    // box) when the link was refused or could not be opened.
    bool OpenLink();

    // Tests: replaces how accepted targets are opened (empty restores the default program).
    static FLinkOpener SetLinkOpener(FLinkOpener fnOpener);

    CWString link;
    bool pressed = false;
    bool commandMode = false;

protected:
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    bool OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage) override;
    void OnCreateChildren() override;
    void OnMouseLeave() override;
};

// CHyperLink: a class-library static text that looks and acts like a web link: link colours
// (hover, pressed, visited), an optional underline, the hand cursor, a tooltip naming the
// target, Space to open, and opening through OpenLinkTarget or posting WM_COMMAND(id, 0) to
// the parent instead. Hover follows the mouse with leave tracking (no capture is held).
// The parent must be a class-library window so that it reflects WM_CTLCOLORSTATIC.
// Thread: the UI thread.
class CHyperLink : public CStatic {
public:
    // Style bits.
    static constexpr DWORD c_nUnderline = 1;
    static constexpr DWORD c_nHoverColour = 2;
    static constexpr DWORD c_nSizeToText = 4;
    static constexpr DWORD c_nOpenOnButtonDown = 8;
    static constexpr DWORD c_nFocusOnClick = 16;
    static constexpr DWORD c_nNoPressedColour = 64;
    static constexpr DWORD c_nDefaultStyle = c_nUnderline | c_nSizeToText | c_nFocusOnClick;

    CHyperLink();
    ~CHyperLink() override;

    void SetTarget(const CWString& strTarget);
    const CWString& GetTarget() const { return m_strTarget; }
    void SetLinkText(const CWString& strText);
    // The window text; the first call translates it and writes the translation back.
    CWString GetLinkText();
    // Set before the window is subclassed (the font and sizing follow it then).
    void SetLinkStyle(DWORD nStyle) { m_nStyle = nStyle; }
    DWORD GetLinkStyle() const { return m_nStyle; }
    void SetPostCommand(bool bPost) { m_bPostCommand = bPost; }
    // Posts the command or opens the target; false (after the beep and the box) on failure.
    bool Open();

    // The colour the text is drawn in now.
    COLORREF GetLinkColour() const;
    bool IsVisited() const { return m_bVisited; }
    bool IsHovering() const { return m_bHover; }
    bool IsPressed() const { return m_bPressed; }
    HWND GetToolTip() const { return m_hToolTip; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void PreSubclassWindow() override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

private:
    void SizeToText();
    void Redraw();

    bool m_bPostCommand = false;
    bool m_bTextTranslated = false;
    bool m_bPressed = false;
    bool m_bHover = false;
    bool m_bVisited = false;
    DWORD m_nStyle = c_nDefaultStyle;
    CWString m_strTarget;
    HFONT m_hLinkFont = nullptr;
    HWND m_hToolTip = nullptr;
};
