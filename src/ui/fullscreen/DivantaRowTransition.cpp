#include "ui/fullscreen/DivantaRowTransition.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Bitmap.h"
#include "ui/framework/DrawContext.h"

struct CDivantaRowTransition::SRow {
    std::unique_ptr<VXPaintImage> spPicture;
    VXRect rc;
    EDivantaRowEffect eEffect = eDivantaRowFadeOut;
    double dStartMs = 0.0;
    double dMs = 0.0;
};

CDivantaRowTransition::CDivantaRowTransition() = default;

CDivantaRowTransition::~CDivantaRowTransition() = default;

bool CDivantaRowTransition::EffectsFor(const CWString& strTransition, bool bSelected, EDivantaRowEffect* pEffect,
                                       double* pdMs)
{
    if (strTransition.CompareNoCase(u"Explode Selection") == 0) {
        *pEffect = bSelected ? eDivantaRowExplode : eDivantaRowShrink;
        *pdMs = bSelected ? kDivantaExplodeMs : kDivantaShrinkMs;
        return true;
    }
    if (strTransition.CompareNoCase(u"Shrink All") == 0 || strTransition.CompareNoCase(u"Fade All") == 0) {
        *pEffect = strTransition.CompareNoCase(u"Shrink All") == 0 ? eDivantaRowShrink : eDivantaRowFadeOut;
        *pdMs = kDivantaShrinkMs;
        return true;
    }
    return false;
}

void CDivantaRowTransition::Add(std::unique_ptr<VXPaintImage> spPicture, const VXRect& rc, EDivantaRowEffect eEffect,
                                double dMs)
{
    if (m_aRows.empty())
        m_clock.Restart();
    SRow row;
    row.spPicture = std::move(spPicture);
    row.rc = rc;
    row.eEffect = eEffect;
    row.dStartMs = m_clock.ElapsedMs();
    row.dMs = std::max(dMs, 1.0);
    m_aRows.push_back(std::move(row));
}

bool CDivantaRowTransition::StateAt(const SRow& row, double dMs, SDivantaLeavingRow* pState)
{
    const double dDone = (dMs - row.dStartMs) / row.dMs;
    if (dDone >= 1.0)
        return false;
    const double t = std::max(0.0, dDone);
    double dScale = 1.0;
    if (row.eEffect == eDivantaRowExplode)
        dScale = 1.0 + (kDivantaExplodeScale - 1.0) * t;
    else if (row.eEffect == eDivantaRowShrink)
        dScale = 1.0 - t;
    const double dHalfWidth = row.rc.Width() * dScale / 2.0;
    const double dHalfHeight = row.rc.Height() * dScale / 2.0;
    const double dCentreX = (row.rc.left + row.rc.right) / 2.0;
    const double dCentreY = (row.rc.top + row.rc.bottom) / 2.0;
    pState->rc = VXRect(int(std::lround(dCentreX - dHalfWidth)), int(std::lround(dCentreY - dHalfHeight)),
                        int(std::lround(dCentreX + dHalfWidth)), int(std::lround(dCentreY + dHalfHeight)));
    pState->dAlpha = 1.0 - t;
    return true;
}

void CDivantaRowTransition::DropEnded(double dMs)
{
    SDivantaLeavingRow state;
    std::erase_if(m_aRows, [&](const SRow& row) { return !StateAt(row, dMs, &state); });
}

bool CDivantaRowTransition::IsRunning()
{
    if (!m_aRows.empty())
        DropEnded(m_clock.ElapsedMs());
    return !m_aRows.empty();
}

std::vector<SDivantaLeavingRow> CDivantaRowTransition::GetRows()
{
    const double dMs = m_clock.ElapsedMs();
    DropEnded(dMs);
    std::vector<SDivantaLeavingRow> aStates;
    for (const SRow& row : m_aRows) {
        SDivantaLeavingRow state;
        if (StateAt(row, dMs, &state))
            aStates.push_back(state);
    }
    return aStates;
}

void CDivantaRowTransition::Draw(HDC hdc)
{
    const double dMs = m_clock.ElapsedMs();
    DropEnded(dMs);
    for (const SRow& row : m_aRows) {
        SDivantaLeavingRow state;
        if (!row.spPicture || !StateAt(row, dMs, &state) || state.rc.IsRectEmpty())
            continue;
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(std::lround(state.dAlpha * 255.0)), AC_SRC_ALPHA};
        (void)AlphaBlend(hdc, state.rc.left, state.rc.top, state.rc.Width(), state.rc.Height(), row.spPicture->GetDC(),
                         0, 0, row.spPicture->GetWidth(), row.spPicture->GetHeight(), blend);
    }
}
