#pragma once
// The recorder control the analog level tests measure with: it records from an input device
// and keeps statistics of what came in (samples, clipped samples, average level on the 16-bit
// scale). CGstRecorder records through a GStreamer capture source. The recording mixer sets an
// input's volume; until the Sound Recorder's mixer is there the program has none (volumes are
// then left as they are).
// Rulings:
// - Statistics: [0] samples (per channel value), [1] clipped (|sample| >= 32767), [2] peak,
//   [3] average absolute level, [4] and [5] 0.
// - Options A and B and the input device number are kept; the capture source is the default
//   one (a description may replace it, for tests).
// Thread: the UI thread; the capture's thread only adds to the statistics.

#include <array>
#include <functional>
#include <memory>

#include "core/WString.h"

using SRecorderStatistics = std::array<int, 6>;

class IRecorderControl {
public:
    virtual ~IRecorderControl() = default;
    virtual void SelectInputDevice(int nDevice) = 0;
    virtual SRecorderStatistics GetStatistics() = 0;
    virtual void SetRecorderOptionA(int nValue) = 0;
    virtual void SetRecorderOptionB(int nValue, int nSecond, int nThird) = 0;
    virtual CWString GetErrorText(int nCode) = 0;
    virtual void StopRecording() = 0;
    // Starts afresh (the statistics restart); nError 0 on success.
    virtual void StartRecording(int& nError) = 0;
};

class CGstRecorder final : public IRecorderControl {
public:
    // The capture source as a GStreamer description; empty: "autoaudiosrc".
    explicit CGstRecorder(const CWString& strSource = CWString());
    ~CGstRecorder() override;
    void SelectInputDevice(int nDevice) override { m_nDevice = nDevice; }
    SRecorderStatistics GetStatistics() override;
    void SetRecorderOptionA(int nValue) override { m_nOptionA = nValue; }
    void SetRecorderOptionB(int nValue, int, int) override { m_nOptionB = nValue; }
    CWString GetErrorText(int nCode) override;
    void StopRecording() override;
    void StartRecording(int& nError) override;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_spImpl;
    int m_nDevice = 0;
    int m_nOptionA = 0;
    int m_nOptionB = 0;
};

using RecorderFactory = std::function<std::unique_ptr<IRecorderControl>()>;
// Null when none can be made.
std::unique_ptr<IRecorderControl> CreateRecorder();
// Tests: null restores the GStreamer recorder.
void SetRecorderFactory(RecorderFactory fnFactory);

// The recording mixer: the volume (0-65535) of the CD audio input, or of a source line.
class IRecordingMixer {
public:
    virtual ~IRecordingMixer() = default;
    virtual bool SetCDInputVolume(int nDevice, int nValue) = 0;
    virtual bool SetSourceVolume(int nDevice, int nControlId, int nValue) = 0;
};
// Null without one.
IRecordingMixer* GetRecordingMixer();
void SetRecordingMixer(IRecordingMixer* pMixer);

// A volume percentage as the mixer takes it (volume x 65535 / 100, truncated).
constexpr int MixerVolume(int nPercent)
{
    return nPercent * 65535 / 100;
}
