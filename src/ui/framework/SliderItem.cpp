/*
 * Feeds the host's item events into a slider model and sends the outcome back through the host. A
 * press starts a drag and captures the mouse, moves change only the model's tracking value, and
 * the release reports and then commits it; a wheel turn changes the stored value directly.
 * Painting repeats the layout and picks the thumb's state just before drawing.
 */
#include "ui/framework/SliderItem.h"

#include <algorithm>

#include "platform/window/Input.h"
#include "ui/framework/ItemHostWnd.h"

VXSliderItem::VXSliderItem(VXItemHostWnd* pHost, const CVXSkinning* pSkinning) : m_pHost(pHost), m_slider(pSkinning)
{
    m_slider.SetNames(u"Slider", u"HorizontalBackground", u"", u"", u"Slider", u"HorizontalHandle");
    m_slider.SetThumbWidth(10);
    m_slider.SetFreeThumbHeight(false);
    m_slider.SetRange(0, 100);
    m_slider.SetCurvedValue(50, VXSliderModel::ETarget::Value, 1.0F);
}

void VXSliderItem::SetRect(const VXRect& rc)
{
    VXSkinItem::SetRect(rc);
    m_slider.SetRect(rc.left, rc.top, rc.right, rc.bottom);
}

void VXSliderItem::Paint(VXDrawContext& dc, VXPoint ptCursor, int /*nFlags*/)
{
    const VXRect& rc = GetRect();
    if (rc.Width() <= 0 || rc.Height() <= 0 || !GetInt(u"Visible", 1))
        return;
    m_slider.SetRect(rc.left, rc.top, rc.right, rc.bottom);
    m_slider.UpdateThumbState(false, true, ptCursor);
    m_slider.Draw(dc);
}

VXSize VXSliderItem::GetIdealSize() const
{
    return VXSize(-1, m_slider.GetThumbItemSize().cy);
}

int VXSliderItem::OnEvent(int nCode, int nFirst, int nSecond)
{
    switch (nCode) {
    case VXItemHostWnd::MouseMove:
        if (m_slider.IsTracking()) {
            m_slider.DragTo(VXPoint(nFirst, nSecond));
            OnTracking();
        }
        break;
    case VXItemHostWnd::Press:
        m_slider.BeginDrag(VXPoint(nFirst, nSecond));
        if (m_pHost && m_pHost->IsWindow())
            SetCapture(m_pHost->GetHwnd());
        break;
    case VXItemHostWnd::Release:
        if (m_slider.IsTracking()) {
            // The event goes out while the drag still runs, so GetCurrentValue gives the tracking
            // value; the model's GetValue stays old until EndDrag's result is stored below.
            OnChanged();
            m_slider.SetValue(m_slider.EndDrag());
            // Capture is given up only if the host still holds it, so another window's capture is
            // left alone.
            if (m_pHost && GetCapture() == m_pHost->GetHwnd())
                ReleaseCapture();
        }
        break;
    case VXItemHostWnd::Wheel: {
        const VXPoint pt = PointFromLParam(nFirst);
        // A hidden item keeps its last rectangle: it takes no turns.
        if (!HitTest(pt, true))
            break;
        // A delta of 120 gives 4 and -120 gives -4; the division truncates, so 30 gives 1 and 29
        // gives 0.
        const int nStep = nSecond * c_nWheelStep / 120;
        const int nValue = std::clamp(m_slider.GetValue() + nStep, m_slider.GetMin(),
                                      std::max(m_slider.GetMin(), m_slider.GetMax()));
        m_slider.SetCurvedValue(nValue, VXSliderModel::ETarget::Value, 1.0F);
        OnChanged();
        break;
    }
    default:
        break;
    }
    return 0;
}

void VXSliderItem::OnTracking()
{
    Notify(c_nEventTracking);
}

void VXSliderItem::OnChanged()
{
    Notify(c_nEventChanged);
}

void VXSliderItem::Notify(int nCode)
{
    if (m_pHost)
        m_pHost->BroadcastEvent(nCode, m_pHost->FindChild(VXWndRef::FromItem(this)), GetCurrentValue());
}
