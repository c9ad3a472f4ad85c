#pragma once
// CDivantaRowTransition: the rows a menu list lets go of, leaving the screen. Each row is kept
// as a picture of itself as it was last drawn and ends with its own effect: "Explode" grows it
// from its centre to four times its size while it fades out, "Shrink" takes it down to nothing
// while it fades, "Fade Out" only fades it. The list starts one by its transition's name:
// "Explode Selection" explodes the selected row in 500 ms and shrinks the others in 400 ms,
// "Shrink All" shrinks and "Fade All" fades every row in 400 ms.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/Stopwatch.h"
#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

class VXPaintImage;

enum EDivantaRowEffect {
    eDivantaRowExplode,
    eDivantaRowShrink,
    eDivantaRowFadeOut,
};

inline constexpr double kDivantaExplodeMs = 500.0;
inline constexpr double kDivantaShrinkMs = 400.0;
inline constexpr double kDivantaExplodeScale = 4.0;

// Where a leaving row is drawn now and how opaque.
struct SDivantaLeavingRow {
    VXRect rc;
    double dAlpha = 1.0;
};

class CDivantaRowTransition {
public:
    CDivantaRowTransition();
    ~CDivantaRowTransition();
    CDivantaRowTransition(const CDivantaRowTransition&) = delete;
    CDivantaRowTransition& operator=(const CDivantaRowTransition&) = delete;

    // The effect of each row under the transition's name (compared without case); false for a
    // name that is no transition.
    static bool EffectsFor(const CWString& strTransition, bool bSelected, EDivantaRowEffect* pEffect, double* pdMs);
    // A row leaves from its rectangle with its picture.
    void Add(std::unique_ptr<VXPaintImage> spPicture, const VXRect& rc, EDivantaRowEffect eEffect, double dMs);
    // Draws the rows still leaving; those whose effect has ended go.
    void Draw(HDC hdc);
    // Some row is still leaving.
    bool IsRunning();
    // The rows still leaving as they stand after the time so far.
    std::vector<SDivantaLeavingRow> GetRows();

private:
    struct SRow;
    // The row's place and alpha at the time; false once its effect has ended.
    static bool StateAt(const SRow& row, double dMs, SDivantaLeavingRow* pState);
    void DropEnded(double dMs);

    std::vector<SRow> m_aRows;
    CStopwatch m_clock;
};
