#pragma once
// CHVMediaModeHelper: the media modes of the library and their top-level view schemes (0
// "Audio", 1 "Images", 2 "Video", 3 "Documents" directly below the first scheme): which of
// them exist, which scheme or place is one, the media mode of a file, and showing a media
// mode's view. It keeps no state; the tools core keeps the one object (InstallMediaModeHelper
// registers it) and the start-up updates the schemes after the library is loaded.
// Thread: the UI thread.

#include "app/core/Tools.h"

class CHVViewInfo;

inline constexpr int kMediaModeCount = 4;

class CHVMediaModeHelper final : public CMediaModeHelper {
public:
    // "Image", "Video" and "Data" (case-sensitive) give 1, 2 and 3; anything else 0.
    int GetFileMediaMode(CMediaFile* pFile) override;
    // The existing scheme of any media mode (none is made).
    int IsMediaModeScheme(int nSchemeID) override;
    // A library place at the media mode's scheme (-1: of any mode).
    static int IsMediaModeView(const CHVViewInfo* pViewInfo, int nMode);
    int ShowMediaMode(int nMode) override;
    // Audio, images and video when forced, when the library has such files or has no files;
    // documents exactly while the library has "Data" files. "Advanced" and "All & Other" go.
    int UpdateMediaModeSchemes(bool bForce) override;
};

// The tools core's media-mode helper is this one.
void InstallMediaModeHelper();
