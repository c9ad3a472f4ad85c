#pragma once
// How the items a list lets go of leave the screen: each item's effect object ends with an exit
// effect of the list's transition. "Explode Selection" explodes the selected item (four times
// its size while it fades) in 500 ms and shrinks the others away in 400 ms; "Shrink All" shrinks
// and "Fade All" fades every item in 400 ms.
// Thread: any.

#include "core/WString.h"

inline constexpr double kDivantaExplodeMs = 500.0;
inline constexpr double kDivantaShrinkMs = 400.0;

// The effect object's exit effect and its time under the transition's name (compared without
// case); false for a name that is no transition.
bool GetDivantaRowExit(const CWString& strTransition, bool bSelected, const char16_t** ppszEffect, double* pdMs);
