#pragma once
// CDXPlaybackSettings: the video mixing options of one zone's DirectX playback, with their
// defaults before the zone's settings are read. YUV mixing is on only for systems older than
// Windows Vista, which this program never runs on. The Video Mixing Renderer settings keep them
// per zone and file type under "Playback Engine\DirectX Playback\Zone <n> Filters\<type>\
// VMRMixingPrefs" (n: the zone index + 1).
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
    // Points the object at the zone's key of the file type.
    void SetZoneFileType(int nZone, const CWString& strFileType);
    // Stored values replace the current ones; missing ones keep them.
    void Load();
    // The three values as integers; false when the key cannot be made.
    bool Save() const;
    const CWString& GetKeyPath() const { return m_strKeyPath; }

private:
    int m_bUseYUVMixingMode;
    int m_bDynamicDecimation = 0;
    int m_bDynamicSwitchToBOB = 1;
    CWString m_strKeyPath; // chosen with the zone and the kind of playback
};
