#pragma once
// VXImageWnd: a child window that shows one picture scaled into its client area, on a solid
// background and inside an optional one-pixel 3-D frame (skin previews, print preview).
// VXSplitterWnd: a thin bar between two panes that the user drags; it moves nothing itself
// and reports to its owner through a callback: 0 dragged to a new rectangle (screen), 1 right
// button released, 2 double click, 3 and 4 an arrow button of direction 0 or non-zero. The
// drag is kept within the owner's limits (the far edge never passes the maximum).
// Thread: the UI thread.

#include <cstdint>
#include <memory>

#include "system/modules/IToolsImage.h"
#include "ui/framework/SkinWnd.h"

class VXImageWnd : public VXSkinWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Owner Draw Class";

    VXImageWnd();
    ~VXImageWnd() override;

    const char* GetTypeName() const override { return "VXImageWnd"; }
    bool Create(const CWString& strTitle, int nId, const VXWndRef& refParent, const VXRect& rc);
    // Takes the image (null: none) and repaints.
    bool SetImage(std::unique_ptr<CVXImage> spImage);
    // False (and no picture) when the file cannot be read.
    bool LoadImageFile(const CWString& strPath);
    const CVXImage* GetImage() const { return image.get(); }
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    std::unique_ptr<CVXImage> image;
    bool showFrame = true;
    int imageDrawMode = 1;
    COLORREF backgroundColor = 0;
};

// The first of base + ".png", ".jpg", ".gif", ".bmp" that loads; false when none does.
bool LoadPreviewImage(const CWString& strBasePath, VXImageWnd& wnd);

class VXSplitterWnd : public VXSkinWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Owner Draw Class";
    enum ECode { Dragged = 0, RightClick = 1, DoubleClick = 2, ArrowDown = 3, ArrowUp = 4 };
    // (code, the new rectangle in screen coordinates for code 0 else null, user data).
    using PFNCALLBACK = int (*)(int nCode, const VXRect* pRect, uintptr_t nUserData);

    VXSplitterWnd();
    ~VXSplitterWnd() override;

    const char* GetTypeName() const override { return "VXSplitterWnd"; }
    // Orientation 1: a horizontal bar moving up and down; 0: a vertical one moving sideways.
    bool Create(uintptr_t nUserData, int nOrientation, const VXRect& rc, int nId, PFNCALLBACK pfnCallback,
                bool bShowArrows, const VXWndRef& refParent);
    void UseViewColours();
    // The arrow rectangles for the client size (set while painting too).
    void LayoutArrows(const VXRect& rcClient);
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    int GetCursorId(VXPoint pt) override;

    PFNCALLBACK callback = nullptr;
    uintptr_t userData = 0;
    VXRect startRect;
    VXRect lastRect;
    VXRect dragRect;
    VXRect arrowRect1;
    VXRect arrowRect2;
    bool dragging = false;
    bool pressed = false;
    int minimum = -1;
    int maximum = -1;
    // Limits in this window's client coordinates when set, else in screen coordinates.
    VXWndRef limitWindow;
    int orientation = 1;
    bool draggable = true;
    bool showArrows = true;
    int arrow1Direction = 1;
    int arrow2Direction = 1;
    COLORREF baseColor = 0;
    COLORREF darkColor = 0;
    COLORREF lightColor = 0;

protected:
    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnLButtonDblClk(VXPoint pt) override;

private:
    int Notify(int nCode, const VXRect* pRect);
    // The client point with its moving coordinate kept within the limits.
    VXPoint ClampPoint(VXPoint ptClient) const;
    void ComputeDragRect(VXPoint ptClient);
    void DrawArrow(VXDrawContext& dc, int x, int y, int nDirection);
};
