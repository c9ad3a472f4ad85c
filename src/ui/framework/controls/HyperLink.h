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

#include "ui/framework/controls/StaticText.h"

enum class EVXLinkTarget { Web, File, Refused };

// What a link's target is.
EVXLinkTarget ClassifyLinkTarget(const CWString& strLink);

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
