#pragma once
// The choices of a library sync: the other library's "d01o://" address, whether files and
// playlists are merged, which media types take part and the location rule of each (an
// expression ending in "/"), and the audio conversion (mode and the chosen encoder). They are
// kept in the main preferences under "Library Sync - ..."; the encoder's own values stay in
// the encoder manager's "Library Sync" section.
// Thread: any; one object per thread.

#include <array>

#include "core/WString.h"

enum ESyncMediaType : int { eSyncAudio = 0, eSyncImages = 1, eSyncVideo = 2, eSyncData = 3, eSyncMediaTypeCount = 4 };

// The conversion modes of the "Conversion" row.
inline constexpr int kSyncDontConvert = 0;
inline constexpr int kSyncAlwaysConvert = 1;
inline constexpr int kSyncConvertIfNecessary = 2;

inline constexpr char16_t kLibrarySyncEncoderSection[] = u"Library Sync";

struct SLibrarySyncOptions {
    CWString strServerAddress;
    bool bMergeFiles = false;
    bool bMergePlaylists = false;
    std::array<bool, eSyncMediaTypeCount> abIncluded{true, true, true, true};
    std::array<CWString, eSyncMediaTypeCount> astrLocations;
    int nConvertMode = kSyncDontConvert;
    // The chosen encoder: empty name for none.
    CWString strEncoderName;
    CWString strEncoderExtension;
    CWString strEncoderSettings;

    // The four default locations from the file-location options and the user's folders.
    void SetDefaultLocations();
    // The defaults, then the saved settings over them.
    void LoadSettings();
    void SaveSettings() const;
    // "[Media Type]=[Audio],[Image]" over the included types; "[Media Type]=[]" for none.
    CWString BuildMediaTypeSearch() const;
    // The message that refuses the options on OK; null when they may be used.
    const char16_t* Check() const;
};

// The "Media Type" value of a kind ("Audio", "Image", "Video", "Data").
const char16_t* GetSyncMediaTypeName(int nType);
// The kind whose location a file of that "Media Type" goes to: anything unknown is data.
int GetSyncMediaTypeOf(const CWString& strMediaType);
