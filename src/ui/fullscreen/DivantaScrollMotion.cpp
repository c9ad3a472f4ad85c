/*
 * Keeps one offset between 0 and a maximum and moves it in two ways: DragTo sets it from the
 * pointer in a slow drag, while a fast drag just changes the velocity and Step, called with the
 * time passed, moves the offset. SetRange comes first, as the maximum starts at 0. EndDrag leaves
 * the velocity alone, so a flick runs on after the release.
 */
#include "ui/fullscreen/DivantaScrollMotion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFlickSpeed = 1000.0;
constexpr double kFlickDamping = 1.5;
constexpr double kStopDamping = 20.0;
constexpr double kFlickPush = 200.0;
constexpr double kBounce = 0.05;
constexpr double kStillSpeed = 0.001;

} // namespace

void CDivantaScrollMotion::SetRange(double dMax)
{
    m_dMax = std::max(0.0, dMax);
    m_dOffset = std::clamp(m_dOffset, 0.0, m_dMax);
}

void CDivantaScrollMotion::StartDrag(int y, double dOffset)
{
    m_bDragging = true;
    m_bFlicking = false;
    m_nStartY = m_nLastY = y;
    m_dStartOffset = m_dOffset = std::clamp(dOffset, 0.0, m_dMax);
    m_dVelocity = 0;
    m_dragTime.Restart();
}

double CDivantaScrollMotion::DragTo(int y)
{
    if (!m_bDragging)
        return m_dOffset;
    const double dSeconds = m_dragTime.ElapsedMs() / 1000.0;
    // The speed is averaged from the drag's start: 300 pixels in 0.2 s is 1500 and flicks.
    const double dSpeed = dSeconds > 0 ? std::abs(double(y - m_nStartY)) / dSeconds : 0;
    if (m_bFlicking || dSpeed > kFlickSpeed) {
        m_bFlicking = true;
        m_dDamping = kFlickDamping;
        // A pointer moving down lowers the offset, hence the opposite signs.
        if (y > m_nLastY)
            m_dVelocity -= kFlickPush;
        else if (y < m_nLastY)
            m_dVelocity += kFlickPush;
    } else {
        m_dOffset = std::clamp(m_dStartOffset - double(y - m_nStartY), 0.0, m_dMax);
    }
    m_nLastY = y;
    return m_dOffset;
}

void CDivantaScrollMotion::EndDrag()
{
    m_bDragging = false;
    m_bFlicking = false;
}

double CDivantaScrollMotion::Step(double dSeconds)
{
    if (!IsMoving() || dSeconds <= 0)
        return m_dOffset;
    m_dOffset += m_dVelocity * dSeconds;
    // Held at 0, as a long step (over 0.05 s at damping 20) would turn the speed round.
    m_dVelocity *= std::max(0.0, 1.0 - m_dDamping * dSeconds);
    // The ends of the range send it back, a little.
    if (m_dOffset < 0 || m_dOffset > m_dMax) {
        m_dOffset = std::clamp(m_dOffset, 0.0, m_dMax);
        m_dVelocity = -m_dVelocity * kBounce;
    }
    if (!IsMoving())
        m_dVelocity = 0;
    return m_dOffset;
}

void CDivantaScrollMotion::StopFlick()
{
    m_dDamping = kStopDamping;
    m_bFlicking = false;
}

bool CDivantaScrollMotion::IsMoving() const
{
    return std::abs(m_dVelocity) > kStillSpeed;
}
