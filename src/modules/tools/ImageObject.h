#pragma once
// The image objects of the tools module: cairo ARGB32 (premultiplied) surfaces, decoded and
// encoded through GdkPixbuf.

#include "system/modules/IToolsImage.h"

// A new, empty image object; the caller owns it.
CVXImage* NewImageObject();
