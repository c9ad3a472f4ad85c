/*
 * Null-tolerant helpers for rectangles and windows, plus a float setting held on an integer
 * trackbar. SetTrackbarValue scales the value to a position and GetTrackbarValue scales it back
 * through the range the control reports, so both need the same fMin and fMax.
 */
#include "ui/framework/KitServices.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "platform/controls/Trackbar.h"
#include "platform/window/Message.h"
#include "ui/framework/KitMessages.h"

bool VXRectEquals(const VXRect* pA, const VXRect* pB)
{
    return pA && pB && *pA == *pB;
}

bool VXRectDiffers(const VXRect* pA, const VXRect* pB)
{
    return !VXRectEquals(pA, pB);
}

LRESULT SendHVCommand(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    return hWnd ? SendMessageW(hWnd, WM_HVCOMMAND, wParam, lParam) : 0;
}

int TrackbarValueToPos(float fValue, float fMin, float fMax, int nSteps)
{
    return static_cast<int>(std::lround(MapLinear(fValue, fMin, fMax, 0.0F, static_cast<float>(nSteps))));
}

void SetTrackbarValue(HWND hTrackbar, int nStepCount, float fValue, float fMin, float fMax)
{
    constexpr int kTrackbarPositions = 100;
    // Set before the position, because a trackbar limits a new position to its current range.
    SendMessageW(hTrackbar, TBM_SETRANGE, FALSE, MAKELONG(0, kTrackbarPositions));
    // The max avoids a division by zero: 0 steps give a page of 100, 8 give 12, and 200 give 0,
    // which the next line raises to 1.
    const int nPage = kTrackbarPositions / std::max(nStepCount, 1);
    SendMessageW(hTrackbar, TBM_SETPAGESIZE, 0, nPage > 1 ? nPage : 1);
    SendMessageW(hTrackbar, TBM_SETPOS, TRUE, TrackbarValueToPos(fValue, fMin, fMax, kTrackbarPositions));
}

float GetTrackbarValue(HWND hTrackbar, float fMin, float fMax)
{
    const auto nPos = static_cast<int>(SendMessageW(hTrackbar, TBM_GETPOS, 0, 0));
    const auto nLow = static_cast<int>(SendMessageW(hTrackbar, TBM_GETRANGEMIN, 0, 0));
    const auto nHigh = static_cast<int>(SendMessageW(hTrackbar, TBM_GETRANGEMAX, 0, 0));
    return MapLinear(static_cast<float>(nPos), static_cast<float>(nLow), static_cast<float>(nHigh), fMin, fMax);
}
