#pragma once
// The web gallery's video conversion: Flash video (flvmux with avenc_flv) or WMV (asfmux with
// avenc_wmv2), the picture only, written by GStreamer. The run is watched every 500 ms for
// the end and for the cancel flag.
// Thread: any; one conversion per call.

#include <atomic>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

enum class EGalleryVideo { Flash, Wmv };

// True when the whole file was written; a failed or cancelled run leaves no target.
bool ConvertGalleryVideo(const CWString& strSource, const CWString& strTarget, EGalleryVideo eKind,
                         const std::atomic<BOOL>& bCancel);
