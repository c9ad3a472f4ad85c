#pragma once
// CDXPlaybackSettings: the video mixing options of one zone and one kind of playback, with
// their defaults before the zone's settings are read. YUV mixing is on only for systems older
// than Windows Vista, which this program never runs on. They are kept per zone (n: the zone
// index + 1) and kind: "DVD" under "Playback Engine\DVD Playback\Zone <n>\VMRMixingPrefs", "TV"
// under "TV Settings\Zone <n>", any other kind (a file type of the DirectX playback) under
// "Playback Engine\DirectX Playback\Zone <n> Filters\<kind>\VMRMixingPrefs".
// Thread: any; one object per caller.

#include "core/WString.h"

class CDXPlaybackSettings {
public:
    CDXPlaybackSettings();
    virtual ~CDXPlaybackSettings() = default;

    int GetUseYUVMixingMode() const { return m_bUseYUVMixingMode; }
    int GetDynamicDecimation() const { return m_bDynamicDecimation; }
    int GetDynamicSwitchToBOB() const { return m_bDynamicSwitchToBOB; }
    void SetUseYUVMixingMode(int bValue) { m_bUseYUVMixingMode = bValue; }
    void SetDynamicDecimation(int bValue) { m_bDynamicDecimation = bValue; }
    void SetDynamicSwitchToBOB(int bValue) { m_bDynamicSwitchToBOB = bValue; }
    // Points the object at the zone's key of the kind; an empty kind keeps the path.
    void BuildPath(int nZone, const CWString& strKind);
    // BuildPath, then stored values replace the current ones (missing ones keep them); 0
    // without a path.
    int Load(int nZone, const CWString& strKind);
    // The three values as integers; 0 without a path or when the key cannot be made.
    int Save() const;
    const CWString& GetKeyPath() const { return m_strKeyPath; }

private:
    int m_bUseYUVMixingMode;
    int m_bDynamicDecimation = 0;
    int m_bDynamicSwitchToBOB = 1;
    CWString m_strKeyPath; // chosen with the zone and the kind of playback
};
