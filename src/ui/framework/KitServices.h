#pragma once
// Small services of the window kit: rectangle comparison with missing rectangles, the sender of
// the program command message, and a float value on a standard trackbar (option pages, the
// zoom control) through a position range of 0-100.
// Thread: the UI thread (the comparisons: any).

#include "ui/framework/Geometry.h"

// All four edges equal; false when either is missing.
bool VXRectEquals(const VXRect* pA, const VXRect* pB);
// True when either is missing or any edge differs.
bool VXRectDiffers(const VXRect* pA, const VXRect* pB);

// Sends WM_HVCOMMAND (code, parameter) to the window; its answer, 0 for no window.
LRESULT SendHVCommand(HWND hWnd, WPARAM wParam, LPARAM lParam);

// The value's place on [0, nSteps], rounded half away from zero.
int TrackbarValueToPos(float fValue, float fMin, float fMax, int nSteps);
// Range 0-100, a page of 100 / nStepCount (at least 1), the position of the value.
void SetTrackbarValue(HWND hTrackbar, int nStepCount, float fValue, float fMin, float fMax);
// The trackbar's position mapped from its range onto [dMin, dMax].
float GetTrackbarValue(HWND hTrackbar, float fMin, float fMax);
