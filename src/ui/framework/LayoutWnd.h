#pragma once
// VXLayoutWnd: a kit window that places its children from their preferred sizes every time
// it changes size. Kit children answer for themselves (GetIdealSize); standard controls are
// measured by window class. The placement operations put a child into the next row, a left
// or right column, the bottom or the centre of a layout area, shrinking the area as they go.
// Thread: the UI thread.

#include <string_view>

#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinMetrics.h"
#include "ui/framework/Wnd.h"

// What a kit static label tells the layout about how it measures its text.
class IVXStaticMeasure {
public:
    virtual ~IVXStaticMeasure() = default;
    virtual bool UsesExtraFormat() const = 0;
    virtual bool IsSunken() const = 0;
};

// The ideal height of a child that no kit object answers for, by class name (compared
// without case): text, style and the font are the child's; -1 when the class has no rule.
int IdealHeightByClass(std::u16string_view strClass, std::u16string_view strText, LONG nStyle, HFONT hFont, int nWidth,
                       const IVXStaticMeasure* pKitStatic);

class VXLayoutWnd : public VXWnd {
public:
    enum class EWidth { Full, Ideal };

    const char* GetTypeName() const override { return "VXLayoutWnd"; }
    VXSize GetIdealSize() override { return idealSize; }

    virtual int GetChildIdealHeight(const VXWndRef& refChild, int nWidth);
    virtual int GetChildIdealWidth(const VXWndRef& refChild);
    virtual void LayoutChildren(VXLayoutRect& /*area*/) {}
    // The window size for a client size: the frame is measured by the window's own
    // non-client calculation on 640 x 480; scroll bars add 16 each way.
    virtual VXSize ClientToWindowSize(const VXSize& sizeClient, bool bScrollBars);
    virtual bool AllowChildLayout() { return true; }
    virtual void MoveChild(const VXWndRef& refChild, const VXRect& rc) { refChild.SetRect(rc); }

    void RecalcLayout(bool bForce);
    // Widens idealSize to the window width for the client width and gives the tall area
    // dialogs measure themselves in.
    void GetMeasureArea(VXLayoutRect& area, int nClientWidth);

    // Placements; a margin of -1 is the default spacing.
    void PlaceChildRow(VXLayoutRect& area, int nMargin, const VXWndRef& refChild);
    void PlaceChild(VXLayoutRect& area, int nMargin, const VXWndRef& refChild, EWidth eWidth);
    void PlaceChildBottom(VXLayoutRect& area, int nMargin, const VXWndRef& refChild);
    void PlaceChildLeft(VXLayoutRect& area, int nMargin, const VXWndRef& refChild);
    void PlaceChildRight(VXLayoutRect& area, int nMargin, const VXWndRef& refChild);
    void PlaceChildCentered(VXLayoutRect& area, const VXWndRef& refChild);
    void PlaceLabeledRow(VXLayoutRect& area, int nMargin, const VXWndRef& refLabel, int nLabelColumnWidth,
                         const VXWndRef& refControl);
    void PlaceHeadingWithRule(VXLayoutRect& area, int nMargin, const VXWndRef& refHeading, const VXWndRef& refRule);
    void PlaceFramed(VXLayoutRect& area, const VXWndRef& refFrame);

    VXSize idealSize{-1, -1};

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    static int ResolveMargin(int nMargin) { return nMargin == -1 ? kVXDefaultLayoutSpacing : nMargin; }
    void PlaceSide(VXLayoutRect& area, int nMargin, const VXWndRef& refChild, bool bLeft);
};

// A measuring area: when it ends, the height it used (less the trailing gap) is added to the
// window's idealSize.
class VXLayoutHeightScope : public VXLayoutRect {
public:
    explicit VXLayoutHeightScope(VXLayoutWnd* pWnd) : m_pWnd(pWnd) {}
    VXLayoutHeightScope(const VXLayoutHeightScope&) = delete;
    VXLayoutHeightScope& operator=(const VXLayoutHeightScope&) = delete;
    ~VXLayoutHeightScope() override;

private:
    VXLayoutWnd* m_pWnd;
};

// A heading row with the rows below it indented by 16 until the scope ends.
class VXLayoutHeadingScope {
public:
    VXLayoutHeadingScope(VXLayoutWnd* pContainer, VXLayoutRect& area, const VXWndRef& refHeading);
    VXLayoutHeadingScope(const VXLayoutHeadingScope&) = delete;
    VXLayoutHeadingScope& operator=(const VXLayoutHeadingScope&) = delete;
    ~VXLayoutHeadingScope();

private:
    VXLayoutRect& m_area;
};

// Moves the area's left edge back by the indent the caller applied, unless disarmed.
class VXLayoutIndentScope {
public:
    VXLayoutIndentScope(VXLayoutRect& area, int nIndent) : m_area(area), m_nIndent(nIndent) {}
    VXLayoutIndentScope(const VXLayoutIndentScope&) = delete;
    VXLayoutIndentScope& operator=(const VXLayoutIndentScope&) = delete;
    ~VXLayoutIndentScope()
    {
        if (m_bArmed)
            m_area.InsetLeft(-m_nIndent);
    }
    void Disarm() { m_bArmed = false; }

private:
    VXLayoutRect& m_area;
    int m_nIndent;
    bool m_bArmed = true;
};
