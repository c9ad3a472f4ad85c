#pragma once
// CLogoWnd: the logo over the tree that skins of the families "Orvelle - HV12" and "Orvelle -
// Family" show: a background, the logo image centred at the top and a footer strip with the
// caption "Source" (when the footer is more than 8 pixels high), all from the skin section
// "MainFrame". A click on the logo image shows the home view (command 22020). The main UI
// helper makes and places it; the tree column gives it its preferred height.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

inline constexpr int kLogoGoHomeCommand = 22020;
inline constexpr int kLogoSpacing = 8;

// The sizes the logo is laid out from; a missing skin item is 0 x 0.
struct SLogoSizes {
    SIZE logoImage{};
    SIZE footer{};
    SIZE caption{}; // the caption's text size; 0 x 0 without a caption
    bool bHasFooter = false;
};

struct SLogoPlacement {
    RECT rcBackground{};
    RECT rcLogoImage{};
    RECT rcFooter{};
    RECT rcCaption{};
};

// Whether the footer carries the caption: more than 8 pixels high.
bool LogoFooterHasCaption(const SLogoSizes& sizes);
SIZE GetLogoIdealSize(const SLogoSizes& sizes);
SLogoPlacement PlaceLogoItems(const SLogoSizes& sizes, const RECT& rcArea, int nSpacing = kLogoSpacing);

// Makes the window (class "Halvora Logo Window") as a child of the main UI window; null when
// it cannot be made. Its preferred size comes from GetLogoWindowIdealSize.
HWND CreateLogoWindow(HWND hParent);
SIZE GetLogoWindowIdealSize(HWND hLogo);
