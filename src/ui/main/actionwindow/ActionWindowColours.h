#pragma once
// The colours of the action window: product-definition colours by id, with plain colours of
// our own where the definition has none (or there is no definition).
// Thread: any.

#include "platform/gdi/WinGdi.h"

struct VXListColours;

enum EActionWindowColour {
    kActionColourBackground,   // product colour 19: the host's background
    kActionColourTitleBack,    // 46: the header of the expanded pane
    kActionColourTitleText,    // 45
    kActionColourTitleHilight, // 41
    kActionColourListBack,     // 43: the navigation list
    kActionColourListText,     // 44
    kActionColourDropText,     // 40: the file-list page's drop band
    // Without product ids: the plain face of a collapsed header, a page and a pane's frame.
    kActionColourCollapsed,
    kActionColourPageFace,
    kActionColourPaneFrame,
};

COLORREF ActionWindowColour(EActionWindowColour eColour);
// The action window's lists: the list colours on every row, hot or not.
void ApplyActionListColours(VXListColours& colours);
// Whether a product definition is loaded: without one every product option counts as on.
bool HasProductDefinition();
bool IsActionProductOptionOn(int nOption);
