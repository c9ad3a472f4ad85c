#pragma once
// The font service of the tools module: pango over cairo with fontconfig, at 96 DPI.

#include "system/modules/IToolsImage.h"

// A new font service; the caller owns it.
CFontHelper* NewFontService();
