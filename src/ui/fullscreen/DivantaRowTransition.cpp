/*
 * Turns a transition's name and whether the item is the selected one into an exit effect and its
 * time; an unknown name returns false and leaves both outputs unwritten.
 */
#include "ui/fullscreen/DivantaRowTransition.h"

bool GetDivantaRowExit(const CWString& strTransition, bool bSelected, const char16_t** ppszEffect, double* pdMs)
{
    if (strTransition.CompareNoCase(u"Explode Selection") == 0) {
        *ppszEffect = bSelected ? u"Explode" : u"Shrink";
        *pdMs = bSelected ? kDivantaExplodeMs : kDivantaShrinkMs;
        return true;
    }
    if (strTransition.CompareNoCase(u"Shrink All") == 0 || strTransition.CompareNoCase(u"Fade All") == 0) {
        *ppszEffect = strTransition.CompareNoCase(u"Shrink All") == 0 ? u"Shrink" : u"Fade Out";
        *pdMs = kDivantaShrinkMs;
        return true;
    }
    return false;
}
