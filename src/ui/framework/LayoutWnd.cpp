/*
 * Sizes a window's children from their preferred extents and places them in an area that shrinks
 * with each placement. A size change runs RecalcLayout, which passes the client area to
 * LayoutChildren, the hook where a derived class can call the Place methods; these ask for the
 * ideal height or width and finish in MoveChild. The same placements can run on an area from
 * GetMeasureArea, where VXLayoutHeightScope adds the height used to idealSize. Such a measuring
 * run goes through MoveChild as well, so a real layout has to follow it.
 */
#include "ui/framework/LayoutWnd.h"

#include <algorithm>

#include "core/WString.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsImage.h"

namespace {

constexpr LONG kLayoutStaticEtchedHorz = 0x10;
constexpr LONG kLayoutStaticSunken = 0x1000;
constexpr LONG kLayoutButtonTypeMask = 0xF;
constexpr LONG kLayoutButtonCheckBox = 2;
constexpr LONG kLayoutButtonAutoCheckBox = 3;
constexpr LONG kLayoutButton3State = 5;
constexpr LONG kLayoutButtonAuto3State = 6;
constexpr int kLayoutSunkenExtra = 6;
constexpr int kLayoutMeasureBase = 640;
constexpr int kLayoutMeasureBaseHeight = 480;
constexpr int kLayoutScrollBarSize = 16;
constexpr int kLayoutHeadingIndent = 16;
constexpr int kLayoutMeasureHeight = 65536;

// Folds A to Z only, so other letters must match exactly. The length test comes first and keeps
// strName[i] in range.
bool LayoutClassIs(std::u16string_view strClass, std::u16string_view strName)
{
    if (strClass.size() != strName.size())
        return false;
    for (size_t i = 0; i < strClass.size(); ++i) {
        char16_t a = strClass[i];
        char16_t b = strName[i];
        if (a >= u'A' && a <= u'Z')
            a = static_cast<char16_t>(a - u'A' + u'a');
        if (b >= u'A' && b <= u'Z')
            b = static_cast<char16_t>(b - u'A' + u'a');
        if (a != b)
            return false;
    }
    return true;
}

bool LayoutIsCheckLike(std::u16string_view strClass, LONG nStyle)
{
    if (LayoutClassIs(strClass, u"Vantrel Checkbox Class") || LayoutClassIs(strClass, u"Vantrel Radio Class"))
        return true;
    if (!LayoutClassIs(strClass, u"Button"))
        return false;
    // The low four bits hold one type number, not separate flags, so they are masked out and
    // compared as a whole.
    const LONG nType = nStyle & kLayoutButtonTypeMask;
    return nType == kLayoutButtonCheckBox || nType == kLayoutButtonAutoCheckBox || nType == kLayoutButton3State ||
           nType == kLayoutButtonAuto3State;
}

} // namespace

int IdealHeightByClass(std::u16string_view strClass, std::u16string_view strText, LONG nStyle, HFONT hFont, int nWidth,
                       const IVXStaticMeasure* pKitStatic)
{
    if (LayoutClassIs(strClass, u"Static")) {
        if (strText.empty() && (nStyle & kLayoutStaticEtchedHorz))
            return 2;
        // A standard static is measured without hFont; only the kit static below uses it.
        const int nHeight = MeasureWindowText(strText, nullptr, 0, nWidth).cy;
        return nHeight + ((nStyle & kLayoutStaticSunken) ? kLayoutSunkenExtra : 0);
    }
    if (LayoutClassIs(strClass, u"Vantrel Static Class")) {
        if (!pKitStatic)
            return -1;
        const unsigned nFormat = pKitStatic->UsesExtraFormat() ? kTextWordWrap : 0;
        const int nHeight = MeasureWindowText(strText, hFont, nFormat, nWidth).cy;
        return nHeight + (pKitStatic->IsSunken() ? kLayoutSunkenExtra : 0);
    }
    if (LayoutIsCheckLike(strClass, nStyle))
        return TextLinesHeight(1) + 2;
    // A class with no case above ends here too; -1 comes only from a kit static that has no
    // measuring interface.
    return GetSkinFrameHeight();
}

void VXLayoutWnd::OnSize(UINT nType, int cx, int cy)
{
    // The base class handles the size first; the layout then runs unforced, so a window reduced to
    // nothing keeps its children where they were.
    VXWnd::OnSize(nType, cx, cy);
    RecalcLayout(false);
}

int VXLayoutWnd::GetChildIdealHeight(const VXWndRef& refChild, int nWidth)
{
    VXBasicWnd* pKit = refChild.GetRegisteredWnd();
    if (pKit) {
        // The child's own answer wins, and -1 means it has none. A height of 0 is an answer as
        // well, and PlaceChild then collapses the child.
        const int nHeight = pKit->GetIdealSize().cy;
        if (nHeight != -1)
            return nHeight;
    }
    VXBasicWnd* pWnd = refChild.GetWnd();
    const CWString strClass = pWnd ? pWnd->GetClassNameText() : CWString();
    // Text and style reach kit windows only; a foreign static reads as empty.
    const CWString strText = pKit ? pKit->GetWindowText() : CWString();
    const LONG nStyle = pKit ? pKit->GetStyle() : 0;
    const HFONT hFont = pKit ? pKit->GetFont() : nullptr;
    // The cast yields null for a foreign child and for a kit window without the interface.
    return IdealHeightByClass(strClass.View(), strText.View(), nStyle, hFont, nWidth,
                              dynamic_cast<const IVXStaticMeasure*>(pKit));
}

int VXLayoutWnd::GetChildIdealWidth(const VXWndRef& refChild)
{
    VXBasicWnd* pKit = refChild.GetRegisteredWnd();
    if (pKit) {
        const int nWidth = pKit->GetIdealSize().cx;
        if (nWidth != -1)
            return nWidth;
    }
    // From here on -1 means no preference: PlaceSide then takes the whole remaining width and
    // PlaceChild keeps the full row.
    VXBasicWnd* pWnd = refChild.GetWnd();
    if (!pWnd || !pWnd->GetHwnd())
        return -1;
    const CWString strClass = pWnd->GetClassNameText();
    const CWString strText = pWnd->GetWindowText();
    // Buttons are handled before the empty text test, so one without a caption still gets its
    // frame width.
    if (LayoutClassIs(strClass.View(), u"Button") || LayoutClassIs(strClass.View(), u"Vantrel Button Class") ||
        LayoutClassIs(strClass.View(), u"Vantrel Checkbox Class") ||
        LayoutClassIs(strClass.View(), u"Vantrel Radio Class"))
        return GetSkinFrameWidth(strText.View());
    if (strText.IsEmpty())
        return -1;
    int nWidth = MeasureWindowText(strText.View(), pWnd->GetFont(), kTextWordWrap, kMeasureUnlimited).cx;
    if (LayoutClassIs(strClass.View(), u"ComboBox")) {
        const VXSize sides = GetComboFrameSides();
        // Both members are added to the width, so cx and cy are two horizontal amounts here.
        nWidth += sides.cx + sides.cy;
    }
    return nWidth;
}

VXSize VXLayoutWnd::ClientToWindowSize(const VXSize& sizeClient, bool bScrollBars)
{
    RECT rc{0, 0, kLayoutMeasureBase, kLayoutMeasureBaseHeight};
    // With FALSE the message turns the window rectangle in rc into the client rectangle, and the
    // difference from 640 x 480 is the frame. If 640 comes back as 624, a client width of 100
    // becomes 116, or 132 with scroll bars. Without a window rc is unchanged and no frame is
    // added.
    if (m_hWnd)
        ::SendMessageW(m_hWnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    VXSize size(sizeClient.cx + kLayoutMeasureBase - (rc.right - rc.left),
                sizeClient.cy + kLayoutMeasureBaseHeight - (rc.bottom - rc.top));
    if (bScrollBars) {
        size.cx += kLayoutScrollBarSize;
        size.cy += kLayoutScrollBarSize;
    }
    return size;
}

void VXLayoutWnd::RecalcLayout(bool bForce)
{
    VXLayoutRect area;
    area.InitFromClient(this);
    // Forcing skips all three tests, AllowChildLayout included, so LayoutChildren must cope with
    // an empty area.
    if (!bForce && (area.GetArea(1).Width() < 1 || area.GetArea(1).Height() < 1 || !AllowChildLayout()))
        return;
    area.spacing = kVXDefaultLayoutSpacing;
    LayoutChildren(area);
    // A forced pass can run without a live window, and then there is nothing to repaint.
    if (!IsWindow())
        return;
    // The children moved: repaint what lies under them too.
    const bool bClipChildren = (GetStyle() & WS_CLIPCHILDREN) != 0;
    if (bClipChildren)
        ModifyStyle(WS_CLIPCHILDREN, 0);
    InvalidateRect(nullptr, true);
    // Put back only when it was taken off, so a window without the style does not gain it.
    if (bClipChildren)
        ModifyStyle(0, WS_CLIPCHILDREN);
}

void VXLayoutWnd::GetMeasureArea(VXLayoutRect& area, int nClientWidth)
{
    const int nWindowWidth = ClientToWindowSize(VXSize(nClientWidth, 0), true).cx;
    // Only ever widens, so several measuring passes with different client widths leave the
    // largest.
    idealSize.cx = std::max(idealSize.cx, nWindowWidth);
    const int nEdge = kVXDefaultLayoutSpacing;
    area.Init(nEdge, nEdge, nEdge + nClientWidth, nEdge + kLayoutMeasureHeight);
    area.spacing = kVXDefaultLayoutSpacing;
}

void VXLayoutWnd::PlaceChildRow(VXLayoutRect& area, int nMargin, const VXWndRef& refChild)
{
    PlaceChild(area, nMargin, refChild, EWidth::Full);
}

void VXLayoutWnd::PlaceChild(VXLayoutRect& area, int nMargin, const VXWndRef& refChild, EWidth eWidth)
{
    const int nRemainingWidth = area.GetArea(1).Width();
    const int nHeight = GetChildIdealHeight(refChild, nRemainingWidth);
    // A child without height is collapsed to an empty rectangle and uses up neither a row nor the
    // margin.
    if (nHeight < 1) {
        MoveChild(refChild, VXRect());
        return;
    }
    int nWidth = nRemainingWidth;
    if (eWidth == EWidth::Ideal) {
        const int nIdeal = GetChildIdealWidth(refChild);
        // An ideal width is capped at the row; one of 0 or -1 leaves the full width.
        if (nIdeal > 0)
            nWidth = std::min(nIdeal, nRemainingWidth);
    }
    // Cut without shrinking, then the area moves by hand: a child 20 high with margin 4 puts the
    // next row 24 lower. With bNoClip set, the child keeps its ideal height even when the area is
    // too short.
    MoveChild(refChild, area.CutTopBox(nHeight, nWidth, 0, false, false, true));
    area.InsetTop(nHeight + ResolveMargin(nMargin));
}

void VXLayoutWnd::PlaceChildBottom(VXLayoutRect& area, int nMargin, const VXWndRef& refChild)
{
    const int nHeight = GetChildIdealHeight(refChild, area.GetArea(1).Width());
    if (nHeight < 1) {
        MoveChild(refChild, VXRect());
        return;
    }
    MoveChild(refChild, area.CutBottomBox(nHeight, -1, 0, false, false, true));
    area.InsetBottom(nHeight + ResolveMargin(nMargin));
}

void VXLayoutWnd::PlaceSide(VXLayoutRect& area, int nMargin, const VXWndRef& refChild, bool bLeft)
{
    int nWidth = GetChildIdealWidth(refChild);
    // Taking the full width leaves the area with a width of minus the gap, so such a child belongs
    // last in its row.
    if (nWidth < 0)
        nWidth = area.GetArea(1).Width();
    const int nGap = ResolveMargin(nMargin);
    const VXRect rc = bLeft ? area.CutLeftBox(nWidth, -1, nGap, false, true, true)
                            : area.CutRightBox(nWidth, -1, nGap, false, true, true);
    MoveChild(refChild, rc);
}

void VXLayoutWnd::PlaceChildLeft(VXLayoutRect& area, int nMargin, const VXWndRef& refChild)
{
    PlaceSide(area, nMargin, refChild, true);
}

void VXLayoutWnd::PlaceChildRight(VXLayoutRect& area, int nMargin, const VXWndRef& refChild)
{
    PlaceSide(area, nMargin, refChild, false);
}

void VXLayoutWnd::PlaceChildCentered(VXLayoutRect& area, const VXWndRef& refChild)
{
    // Negative extents and no margin make the child fill the whole remaining area.
    MoveChild(refChild, area.CenterBox(-1, -1, 0, false));
}

void VXLayoutWnd::PlaceLabeledRow(VXLayoutRect& area, int nMargin, const VXWndRef& refLabel, int nLabelColumnWidth,
                                  const VXWndRef& refControl)
{
    // Both heights are asked for at unlimited width, so text is not wrapped to the column.
    const int nLabelHeight = GetChildIdealHeight(refLabel, kMeasureUnlimited);
    const int nControlHeight = GetChildIdealHeight(refControl, kMeasureUnlimited);
    VXLayoutRect row = area.CutTop(std::max(nLabelHeight, nControlHeight), ResolveMargin(nMargin), true);
    // A label wider than the column pushes its own control to the right instead of being covered
    // by it; other rows keep their column.
    const int nLabelWidth = std::max(nLabelColumnWidth, GetChildIdealWidth(refLabel));
    // Each part is centred in the height of the taller one: a label 13 high beside a control 21
    // high sits 4 lower.
    MoveChild(refLabel, row.CutLeftBox(nLabelWidth, nLabelHeight, kVXDefaultLayoutSpacing, true, true, true));
    MoveChild(refControl, row.CutLeftBox(-1, nControlHeight, kVXDefaultLayoutSpacing, true, true, true));
}

void VXLayoutWnd::PlaceHeadingWithRule(VXLayoutRect& area, int nMargin, const VXWndRef& refHeading,
                                       const VXWndRef& refRule)
{
    const int nHeight = GetChildIdealHeight(refHeading, area.GetArea(1).Width());
    VXLayoutRect row = area.CutTop(nHeight, ResolveMargin(nMargin), true);
    PlaceChildLeft(row, kVXDefaultLayoutSpacing, refHeading);
    // The rule takes the width the heading left over, 2 high and centred on the heading's row.
    MoveChild(refRule, row.CutLeftBox(-1, 2, 0, true, false, false));
}

void VXLayoutWnd::PlaceFramed(VXLayoutRect& area, const VXWndRef& refFrame)
{
    // The frame gets the area before the insets. The area stays reduced on return, ready for the
    // content, so a caller placing something after the frame needs its own copy.
    MoveChild(refFrame, area.GetArea(1));
    const VXRect insets = GetGroupBoxBorders();
    area.InsetLeft(insets.left + kVXDefaultLayoutSpacing);
    area.InsetTop(insets.top + kVXDefaultLayoutSpacing);
    area.InsetRight(insets.right + kVXDefaultLayoutSpacing);
    area.InsetBottom(insets.bottom + kVXDefaultLayoutSpacing);
}

VXLayoutHeightScope::~VXLayoutHeightScope()
{
    // Takes back the gap that the last placement left below itself. With a spacing of 4, two rows
    // of 20 move the top by 48, and 44 is added.
    InsetTop(-kVXDefaultLayoutSpacing);
    if (!m_pWnd)
        return;
    // -1 stands for not measured yet and must not count in the sum. The height is added, not
    // assigned, so scopes that follow each other accumulate, and measuring afresh needs a reset
    // first.
    if (m_pWnd->idealSize.cy < 0)
        m_pWnd->idealSize.cy = 0;
    m_pWnd->idealSize.cy += remainingArea.top - fullArea.top;
}

VXLayoutHeadingScope::VXLayoutHeadingScope(VXLayoutWnd* pContainer, VXLayoutRect& area, const VXWndRef& refHeading)
    : m_area(area)
{
    // Placed before the indent, so the heading keeps the outer left edge.
    pContainer->PlaceChildRow(area, kVXDefaultLayoutSpacing, refHeading);
    area.InsetLeft(kLayoutHeadingIndent);
}

VXLayoutHeadingScope::~VXLayoutHeadingScope()
{
    // Undoes the indent on the caller's own area, which must therefore outlive this scope. The
    // extra spacing below sets the section apart from what follows.
    m_area.InsetLeft(-kLayoutHeadingIndent);
    m_area.InsetTop(kVXDefaultLayoutSpacing);
}
