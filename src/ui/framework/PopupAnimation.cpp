#include "ui/framework/PopupAnimation.h"

#include <cmath>

#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/KitMessages.h"

VXPopupAnimation::~VXPopupAnimation()
{
    Stop();
}

void VXPopupAnimation::Start(const VXDrawContext& dc, int nDuration, const VXRect& rc)
{
    if (!dc.TestImageFlag())
        return;
    StartFromDC(dc.GetDC(), rc, nDuration, rc);
}

void VXPopupAnimation::StartFromDC(HDC hSource, const VXRect& rcSource, int nDuration, const VXRect& rc)
{
    if (!m_bEnabled || nDuration <= 0 || rc.Width() <= 0 || rc.Height() <= 0 || !::IsWindow(m_hWnd) || !hSource)
        return;
    if (!m_snapshot.SetSize(rc.Width(), rc.Height()))
        return;
    BitBlt(m_snapshot.GetDC(), 0, 0, rc.Width(), rc.Height(), hSource, rcSource.left, rcSource.top, SRCCOPY);
    m_rect = rc;
    m_nStart = GetTickCount64();
    m_nDuration = nDuration;
    m_bRunning = true;
    SetTimer(m_hWnd, m_nTimerId, c_nFrameInterval, nullptr);
}

int VXPopupAnimation::GetOpacity() const
{
    if (!m_bRunning)
        return 0;
    const ULONGLONG nElapsed = GetTickCount64() - m_nStart;
    if (nElapsed >= static_cast<ULONGLONG>(m_nDuration))
        return 0;
    const double dProgress = static_cast<double>(nElapsed) / m_nDuration;
    const double dShown = m_eCurve == ECurve::SquareRoot ? std::sqrt(dProgress) : dProgress;
    return static_cast<int>(255 * (1.0 - dShown));
}

void VXPopupAnimation::DrawFrame(VXDrawContext& dc)
{
    const int nOpacity = GetOpacity();
    if (nOpacity <= 0 || !dc.TestImageFlag())
        return;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(nOpacity), 0};
    AlphaBlend(dc.GetDC(), m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_snapshot.GetDC(), 0, 0,
               m_rect.Width(), m_rect.Height(), blend);
}

bool VXPopupAnimation::OnTimer(UINT_PTR nId)
{
    if (nId != m_nTimerId)
        return false;
    if (GetOpacity() <= 0)
        Stop();
    const RECT rc = m_rect.ToRECT();
    InvalidateRect(m_hWnd, &rc, FALSE);
    return true;
}

void VXPopupAnimation::Stop()
{
    if (m_bRunning && ::IsWindow(m_hWnd))
        KillTimer(m_hWnd, m_nTimerId);
    m_bRunning = false;
}
