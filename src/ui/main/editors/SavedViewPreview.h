#pragma once
// The preview picture of a saved view: taken from a view's window when the view is saved
// (a JPEG scaled into 320 x 240, within the size a saved view's reader accepts), and read back,
// bounded by the box it is drawn in, for the templates' rows.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"
#include "system/modules/IToolsImage.h"

inline constexpr int kSavedViewPreviewWidth = 320;
inline constexpr int kSavedViewPreviewHeight = 240;

// The window's client area as it is drawn now; empty when there is nothing to take.
std::vector<uint8_t> CaptureSavedViewPreview(HWND hWnd);
// The picture scaled to fit the box; null when there is none or it does not read.
std::unique_ptr<CVXImage> LoadSavedViewPreview(const std::vector<uint8_t>& aPreview, int nBoxWidth, int nBoxHeight);
