#pragma once
// CDShowZoneFilters: the user's media filter choices for one file type in one zone, kept in
// the settings store under "Playback Engine\DirectX Playback\Zone <n> Filters\<type>" (n is
// the zone index + 1), with "Playback Engine\DirectX Playback\Filters\<type>" for every zone
// that has nothing of its own. Filters are stored as moniker display names (element
// factories, platform/media), the transform filters under value names listed in
// "TransformFilters". Windows Media types (wmv, asf, wvx, wsx) keep no source filter.
// Thread: the thread that uses the settings (the UI thread).

#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/media/MediaMoniker.h"

class CDShowZoneFilters {
public:
    static constexpr int kZoneIndependent = -1;

    CDShowZoneFilters(const CWString& strFileType, int nZone);
    virtual ~CDShowZoneFilters();

    void Clear();
    // Once: the zone's settings, or the zone-independent ones when the zone has nothing
    // configured.
    int Load();
    // Reads one key; false when nothing is configured there (no source, no transform, and
    // the video renderer automatic, or for audio types no own audio renderer chosen).
    bool LoadFrom(int nZone);
    int GetVideoRenderer();
    int GetBitrateMonitor();
    // Appends a transform filter; its value name is the name with ";" replaced by "_".
    bool AddTransformFilter(const CMediaMonikerPtr& spMoniker, const CWString& strName);
    // Writes the zone's key (never the zone-independent one), replacing its values.
    int Save();

    // The settings key of a zone (or kZoneIndependent) for a file type.
    static CWString GetKeyName(int nZone, const CWString& strFileType);
    static bool IsWindowsMediaType(const CWString& strFileType);

    CWString m_strFileType;
    bool m_bLoaded = false;
    CMediaMonikerPtr m_spSourceFilter;
    std::vector<CMediaMonikerPtr> m_aTransformFilters;
    CWStringArray m_aTransformNames;
    int m_nVideoRenderer = 6;
    int m_nBitrateMonitor = 1;
    int m_nAudioRenderer = 1;
    int m_nZone;
};

// The filter selection page knows a zone's choice by this name.
using CZoneFilterSettings = CDShowZoneFilters;
