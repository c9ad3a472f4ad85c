#pragma once
// The Sound Recorder's settings as the Recorder page keeps them, read without a window: the
// device and source choice, volume, waiting for sound, the maximum track length and the
// splitting values handed to the recording engine; and the "Recording" encoder settings.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"

inline constexpr int kMixerSourceType = 0x1000;

struct SRecordingSource {
    int nComponentType = kMixerSourceType;
    CWString strLineName;
    CWString strDisplayName;
};

struct SRecordingDevice {
    CWString strName;
    int nWaveInId = 0;
    int nMixerId = 0;
};

class CRecorderSettings {
public:
    // Reads every setting and the device and source lists.
    CRecorderSettings();

    void LoadSettings();
    void SaveSettings() const;

    // Line-In, Microphone and CD Audio as the device's mixer has them, then always "Mixer".
    void RebuildSources();
    const SRecordingSource& GetSource() const;
    // 0 when the index is outside the list.
    int GetMixerId() const;
    // 0 (the first device) when the index is outside the list.
    int GetWaveInId() const;
    CWString GetDeviceName() const;

    int nMinimumGapMs = 2200;
    int nMaximumGapLevel = 7;
    bool bSplitTracks = true;
    bool bTrimGapSilence = true;
    bool bWaitForSound = false;
    bool bEnableMaximumLength = false;
    int nMaximumTrackMinutes = 90;
    int nMinimumTrackMs = 4000;
    int nVolume = 0x8000;
    int nDevice = 0;
    int nSource = 0;
    std::vector<SRecordingDevice> aDevices;
    std::vector<SRecordingSource> aSources;
};

// The "Recording" purpose's encoder settings.
struct SRecordingEncoderSettings {
    CWString strEncoder;
    bool bNormalize = false;
    int nNormalizeLevel = 95;
    bool bDeleteWaveFiles = true;

    static SRecordingEncoderSettings Load();
};
