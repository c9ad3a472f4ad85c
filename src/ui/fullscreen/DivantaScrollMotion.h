#pragma once
// CDivantaScrollMotion: the menu list's scroll offset under a dragging finger or pointer. A slow
// drag moves the offset with the pointer; a fast one (over 1000 pixels a second) flicks it: the
// offset runs on at a speed that falls by 1.5 of itself a second, bouncing off the ends of the
// scroll range, and every further drag event pushes it 200 pixels a second on. A click stops a
// flick (the speed falls by 20 of itself a second). Offsets grow as the content moves up.
// Thread: the UI thread.

#include "core/Stopwatch.h"

class CDivantaScrollMotion {
public:
    // The scroll range in pixels, from 0.
    void SetRange(double dMax);
    void StartDrag(int y, double dOffset);
    // The offset after the pointer moved to y.
    double DragTo(int y);
    void EndDrag();
    // Runs a flick on by the seconds since the last step; the offset.
    double Step(double dSeconds);
    void StopFlick();
    bool IsDragging() const { return m_bDragging; }
    // A flick still moves the offset.
    bool IsMoving() const;
    double GetOffset() const { return m_dOffset; }
    double GetVelocity() const { return m_dVelocity; }

private:
    double m_dMax = 0;
    double m_dOffset = 0;
    double m_dVelocity = 0;
    double m_dDamping = 0;
    bool m_bDragging = false;
    bool m_bFlicking = false;
    int m_nStartY = 0;
    int m_nLastY = 0;
    double m_dStartOffset = 0;
    CStopwatch m_dragTime;
};
