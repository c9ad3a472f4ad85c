#pragma once
// CRecordingMixer: the recording devices that take CD-quality stereo, and the recording
// source lines of a device's mixer: a snapshot of their volume and mute, one line made the
// recording source (the others muted, synthesizer and wave-out lines aside), and everything
// put back afterwards. It talks to the sound system through IMixerBackend; the program's
// backend is installed with SetMixerBackend (none: no device has a mixer).
// errorStage after a failure: 1 mixer id out of range, 2 open failed, 3 capabilities, 4 no
// wave-in destination, 5 a source line, 6 a control missing, 7 reading a value, 8 setting one.
// Thread: the UI thread; one enumeration at a time.

#include <vector>

#include "core/WString.h"

inline constexpr int kComponentLine = 0x1002;
inline constexpr int kComponentMicrophone = 0x1003;
inline constexpr int kComponentSynthesizer = 0x1004;
inline constexpr int kComponentCompactDisc = 0x1005;
inline constexpr int kComponentWaveOut = 0x1008;
inline constexpr int kComponentAuxiliary = 0x1009;
inline constexpr int kMaxSnapshotLines = 50;

enum class EMixerControl { Volume, Mute };

struct SMixerControlInfo {
    int nChannels = 1; // 1 for a uniform control
    int nMinimum = 0;
    int nMaximum = 65535;
};

// The sound system as the mixer sees it: wave-in devices, mixers and the source lines of a
// mixer's recording destination, each with a volume and a mute control, and the
// destination's input list.
class IMixerBackend {
public:
    virtual ~IMixerBackend() = default;
    virtual int GetWaveInCount() = 0;
    // Opens the device in 44.1 kHz 16-bit stereo and closes it again; false when refused.
    virtual bool ProbeWaveIn(int nWaveIn, CWString& strName, int& nMixerId) = 0;
    virtual int GetMixerCount() = 0;
    virtual bool OpenMixer(int nMixerId) = 0;
    virtual bool ReadCapabilities() = 0;
    virtual void CloseMixer() = 0;
    // The wave-in destination: its source count and channel count.
    virtual bool GetDestination(int& nSources, int& nChannels) = 0;
    virtual bool GetSourceLine(int nIndex, int& nComponentType, CWString& strName) = 0;
    virtual bool GetControl(int nLine, EMixerControl eControl, SMixerControlInfo& info) = 0;
    virtual bool GetValues(int nLine, EMixerControl eControl, std::vector<int>& anValues) = 0;
    virtual bool SetValues(int nLine, EMixerControl eControl, const std::vector<int>& anValues) = 0;
    // The destination's list control: item texts and one value per item and channel.
    virtual bool GetInputList(std::vector<CWString>& astrItems, std::vector<int>& anValues) = 0;
    virtual bool SetInputList(const std::vector<int>& anValues) = 0;
};

// The installed backend; null when none is (no mixer).
IMixerBackend* GetMixerBackend();
void SetMixerBackend(IMixerBackend* pBackend);

struct WaveInDeviceInfo {
    CWString name;
    int waveInId = 0;
    int mixerId = 0;
};

struct MixerSourceLine {
    int componentType = 0;
    CWString name;
    int volume = 0;
    int mute = 0;
};

class CRecordingMixer {
public:
    explicit CRecordingMixer(IMixerBackend* pBackend = GetMixerBackend()) : m_pBackend(pBackend) {}
    ~CRecordingMixer();
    CRecordingMixer(const CRecordingMixer&) = delete;
    CRecordingMixer& operator=(const CRecordingMixer&) = delete;

    int EnumerateDevices();
    bool GetDevice(int nIndex, CWString& strName, int& nMixerId, int& nWaveIn) const;
    bool GetDeviceInfo(int nIndex, WaveInDeviceInfo& info) const;
    bool OpenMixer(int nMixerId, int& nCount);
    void CloseMixer();
    bool IsOpen() const { return m_bOpen; }
    bool NextSourceLine(bool bFirst, int& nComponentType, CWString& strName);
    bool LineVolume(bool bSet, int& nValue, int& nMinimum, int& nMaximum);
    bool LineMute(bool bSet, int& nMuted);
    bool SelectInputLine(const CWString& strName);
    bool SelectSource(int nComponentType, const CWString& strLineName, int nVolume);
    void RestoreSources();
    bool FindMicrophoneLine(int& nComponentType, CWString& strName) const;
    bool FindLineInLine(int& nComponentType, CWString& strName) const;
    bool FindCDLine(int& nComponentType, CWString& strName) const;
    bool OpenCDSource(int nVolume, int& nWaveIn);

    int GetErrorStage() const { return m_nErrorStage; }
    int GetSourceCount() const { return m_nSourceCount; }
    const MixerSourceLine& GetSource(int nIndex) const { return m_aSources[size_t(nIndex)]; }
    const std::vector<WaveInDeviceInfo>& GetDevices() const { return m_aDevices; }

private:
    bool Fail(int nStage);
    void TakeSnapshot(int nComponentType, const CWString* pLineName, int nVolume, bool& bFound);
    bool ControlValues(EMixerControl eControl, std::vector<int>& anValues, SMixerControlInfo& info);

    IMixerBackend* m_pBackend;
    bool m_bOpen = false;
    int m_nErrorStage = 0;
    int m_nMixerId = 0;
    int m_nSourceCount = 0;
    MixerSourceLine m_aSources[kMaxSnapshotLines];
    std::vector<WaveInDeviceInfo> m_aDevices;
    // The enumeration position and the current line.
    int m_nLineCount = 0;
    int m_nNextLine = 0;
    int m_nCurrentLine = -1;
};

// The recorder knows its analog input by this name.
using CWaveInMixer = CRecordingMixer;
