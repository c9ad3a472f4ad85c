#pragma once
// CDXPlaybackSettings: the video mixing options of one zone's DirectX playback, with their
// defaults before the zone's settings are read. YUV mixing is on only for systems older than
// Windows Vista, which this program never runs on.
// Thread: any; one object per caller.

#include "core/WString.h"

class CDXPlaybackSettings {
public:
    CDXPlaybackSettings();
    virtual ~CDXPlaybackSettings() = default;

    int GetUseYUVMixingMode() const { return m_bUseYUVMixingMode; }
    int GetDynamicDecimation() const { return m_bDynamicDecimation; }
    int GetDynamicSwitchToBOB() const { return m_bDynamicSwitchToBOB; }
    const CWString& GetKeyPath() const { return m_strKeyPath; }

private:
    int m_bUseYUVMixingMode;
    int m_bDynamicDecimation = 0;
    int m_bDynamicSwitchToBOB = 1;
    CWString m_strKeyPath; // chosen with the zone and the kind of playback
};
