#pragma once
// VXWheelAccumulator: turns mouse-wheel deltas into whole notches of 120. Precise wheels
// and touchpads send deltas under 120; they add up until a notch is complete instead of
// being dropped, and the part of a notch left over waits for the next delta. A turn in the
// other direction starts from nothing, so a reversal never has to undo the old remainder.
// The kit's scrolling controls (scroll bars, the report control's wheel) step by what it
// returns.
// Thread: the UI thread.

class VXWheelAccumulator {
public:
    static constexpr int kNotch = 120;

    // The whole notches this delta completes (negative towards the user); 0 while a notch
    // is still incomplete.
    int Add(int nDelta);
    void Reset() { m_nRemainder = 0; }
    int GetRemainder() const { return m_nRemainder; }

private:
    int m_nRemainder = 0;
};
