/*
 * Scrolls the text of skin items that it fills or overflows. Start keeps one state per item and
 * sets a timer shared by them all; Tick has Position turn elapsed time into a place from 0 to 1,
 * hands it to the item as properties and redraws it at once. Finished states are dropped, and the
 * timer stops with the last. States are keyed by raw item pointers that Tick dereferences, so an
 * item must outlive its entry.
 */
#include "ui/framework/TextScroller.h"

#include <algorithm>
#include <vector>

#include "platform/base/Time.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/SkinItem.h"

bool VXTextScroller::Start(VXSkinItem* pItem, ULONGLONG nStartTime)
{
    if (!pItem || m_mapStates.count(pItem))
        return false;
    const int nTextWidth = pItem->MeasureTextWidth();
    const int nItemWidth = pItem->GetRect().Width();
    if (nTextWidth < nItemWidth)
        return false;
    auto spState = std::make_unique<SState>();
    spState->hWnd = m_hWnd;
    spState->nStartTime = nStartTime;
    // A cycle takes 25 ms per pixel of text plus a second: 200 pixels take 6000 ms. Text exactly
    // as wide as the item gets 4000 ms.
    spState->nPeriod = nItemWidth < nTextWidth ? static_cast<ULONGLONG>(nTextWidth) * 25 + 1000 : 4000;
    spState->rect = pItem->GetRect();
    m_mapStates[pItem] = std::move(spState);
    SetTimer(m_hWnd, c_nTimerId, c_nInterval, nullptr);
    return true;
}

VXTextScroller::SState* VXTextScroller::GetState(VXSkinItem* pItem)
{
    const auto it = m_mapStates.find(pItem);
    return it == m_mapStates.end() ? nullptr : it->second.get();
}

bool VXTextScroller::Position(SState& state, double& dPosition)
{
    dPosition = 0.0;
    const ULONGLONG nNow = GetTickCount64();
    // A start time still ahead acts as a delay: the text rests at 0, and the unsigned subtraction
    // below cannot wrap.
    if (nNow < state.nStartTime)
        return true;
    ULONGLONG t = nNow - state.nStartTime;
    if (state.nRepeatMode == FixedPasses) {
        if (t / state.nPeriod >= state.nPasses)
            return false;
    } else {
        POINT pt{};
        GetCursorPos(&pt);
        if (state.hWnd)
            ::ScreenToClient(state.hWnd, &pt);
        else
            pt = POINT{0, 0};
        if (!VXRect::PtInRect(&state.rect, pt.x, pt.y)) {
            // The pointer left: finish this pass and stop.
            state.nRepeatMode = FixedPasses;
            // Leaving at 14000 ms with a period of 6000 gives 2 + 1 passes, so scrolling ends at
            // 18000.
            state.nPasses = t / state.nPeriod + 1;
        }
    }
    t %= state.nPeriod;
    const double f = static_cast<double>(t) / static_cast<double>(state.nPeriod);
    // OutAndBack rests for a tenth of the period at the start and again at the far end. OneWay
    // arrives at 0.9 of the period and holds there.
    switch (state.nCurve) {
    case OutAndBack:
        if (f < 0.1)
            dPosition = 0.0;
        else if (f < 0.5)
            dPosition = (f - 0.1) * 2.5;
        else if (f < 0.6)
            dPosition = 1.0;
        else
            dPosition = 1.0 - (f - 0.6) * 2.5;
        break;
    case OneWay:
        dPosition = std::min(1.0, f * 1.1111112);
        break;
    case Random:
        dPosition = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
        break;
    default:
        break;
    }
    return true;
}

void VXTextScroller::Tick(bool bStopAll)
{
    std::vector<VXSkinItem*> apDone;
    for (auto& [pItem, spState] : m_mapStates) {
        double dPosition = 0.0;
        // A finished item still gets position 0 and a last redraw below, which returns its text to
        // the start. Erasing waits until after the loop because it would invalidate the iterator
        // in use.
        if (bStopAll || !Position(*spState, dPosition))
            apDone.push_back(pItem);
        pItem->SetInt(u"Text Scroll Enabled", 1);
        pItem->SetDouble(u"Text Scroll Position", dPosition);
        pItem->SetInt(u"Text Scroll Mode", spState->nCurve);
        const RECT rc = pItem->GetRect().ToRECT();
        RedrawWindow(m_hWnd, &rc, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
    for (VXSkinItem* pItem : apDone)
        m_mapStates.erase(pItem);
    if (m_mapStates.empty())
        KillTimer(m_hWnd, c_nTimerId);
}
