#pragma once
// The program side of the tools module's image objects and font service. Without the module
// CreateVXImage gives null (callers then skip drawing) and the font accessors answer from a
// built-in default font with estimated sizes.
// Thread: any.

#include <memory>
#include <string_view>

#include "system/modules/IToolsImage.h"

// A new image object that the caller owns; null when the tools module is missing.
std::unique_ptr<CVXImage> CreateVXImage();

// The font service, loading the tools module on first use; null when it is missing.
CFontHelper* GetFontHelper();

// The service's answers, or the built-in default font's when the module is missing.
FontDesc GetDefaultFontDesc();
int GetAverageCharWidth(FontRef pFont = nullptr);
SIZE MeasureText(std::u16string_view strText, FontRef pFont = nullptr, unsigned nFormat = 0x100,
                 int nMaxWidth = kMeasureUnlimited);
// A font scaled from the default font that the caller owns; null when the module is missing.
std::unique_ptr<CVXFont> CreateScaledFont(int nSizePercent, int nWeightPercent, bool bItalic = false,
                                          bool bUnderline = false);

// Tests: forgets the font service; the next GetFontHelper looks for the module anew.
void ResetFontHelperForTests();
