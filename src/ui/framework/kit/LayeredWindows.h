#pragma once
// Window translucency and floating panes: a kit window made translucent as a layered window,
// a child pane turned into a floating tool window owned by the main window and docked back,
// and a floating pane shown at a rectangle. Translucency is refused for windows that host
// video or visualisation output: the video sink and the visualisation draw into the window
// on their own, past the layered window's alpha, so such a pane stays opaque.
// Thread: the UI thread.

#include "ui/framework/WndRef.h"

// The layered-window calls; our window system always has both.
class VXLayeredWindowApi {
public:
    using PFNSETATTRIBUTES = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
    VXLayeredWindowApi();

    // 1 when applied; 0 for no window, and for alpha 255 on a window that is not layered.
    int SetWindowAlpha(const VXWndRef& refWnd, int nAlpha, bool bRedraw) const;

    PFNSETATTRIBUTES pfnSetLayeredWindowAttributes = nullptr;
    bool hasUpdateLayeredWindow = false;
};

int SetWindowAlpha(const VXWndRef& refWnd, int nAlpha, bool bRedraw);
// False when the window or a descendant shows video ("VideoRenderer", "Vantrel DirectX Player
// Window") or is the visualisation window ("ZNVisEngine").
bool CanMakeTranslucent(const VXWndRef& refWnd);
// A child pane becomes a tool popup owned by the owner's window; 1 when it changed.
int MakeFloating(const VXWndRef& refWnd, bool bEnable, const VXWndRef& refOwner);
// A floating pane becomes an opaque child of the parent again; 1 when it changed.
int MakeDocked(const VXLayeredWindowApi& api, const VXWndRef& refWnd, bool bEnable, const VXWndRef& refParent);
// Shows the pane at the rectangle on top without activating it (topmost over a topmost
// owner), translucent when the content allows. The skin item names are kept for the skinning engine, which has no
// window operation for them yet.
int ShowFloating(const VXLayeredWindowApi& api, const CWString& strSkinSection, const CWString& strSkinItem, int nAlpha,
                 const VXWndRef& refWnd, const VXWndRef& refContent, int nItemValue, const VXRect& rc);
