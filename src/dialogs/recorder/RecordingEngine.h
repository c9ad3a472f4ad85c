#pragma once
// The Sound Recorder's recording engine (IRecorder) and the calls it makes back (IRecorderSink).
// CGstRecordingEngine records 44.1 kHz 16-bit stereo from a capture source through GStreamer,
// measures the input levels, finds the gaps between songs by their silence and writes each
// track as a wave file into the temporary folder.
// - The capture source is the capture backend's (CaptureSourceDescription): the simulated
//   device of HALVORA_CAPTURE_FILE (a wave file played in real time) or the desktop's input.
// - Events are queued on the capture thread; the owner is told through the notify function
//   and delivers them on its own thread (DeliverEvents), so the sink's calls arrive there.
// - A track shorter than the minimum length that ends in a gap is discarded
//   (OnWaitingForSound with the discard flag).
// Rulings: SetOutputFolder and SetEncoder are kept but the engine writes wave files only (its
// owner encodes afterwards); the third value of SetGapDetection is ignored.
// Thread: the owner's thread, except the capture thread that fills the queue.

#include <functional>
#include <memory>

#include "core/WString.h"

class IRecorderSink {
public:
    virtual ~IRecorderSink() = default;
    virtual void OnWaitingForSound(bool bDiscardLast) = 0;
    // The file name is relative to the temporary folder.
    virtual void OnTrackStarted(int nIndex, const CWString& strFileName) = 0;
    virtual void OnError(int nIgnored, const CWString& strText) = 0;
    virtual void OnTrackTime(int nIndex, int nSeconds) = 0;
};

class IRecorder {
public:
    virtual ~IRecorder() = default;
    virtual void SetTrimSilence(bool bTrim) = 0;
    virtual void SplitTrack() = 0;
    virtual void SetDevice(int nDevice) = 0;
    virtual void SetWaitForSound(bool bWait) = 0;
    virtual void SetMinimumTrackLength(int nMilliseconds) = 0;
    // 0 to 32,767.
    virtual void GetLevels(int& nLeft, int& nRight) = 0;
    virtual void SetOutputFolder(const CWString& strFolder) = 0;
    virtual void SetGapDetection(int nMaxLevelPercent, int nMinGapMs, int nReserved) = 0;
    virtual void Pause() = 0;
    virtual void SetAlbum(const CWString& strAlbum) = 0;
    virtual void SetArtist(const CWString& strArtist) = 0;
    virtual void GetErrorText(int nCode, CWString& strText) = 0;
    // The file name (without extension) of track nIndex, and its length in seconds (0: none).
    virtual void SetTrackFile(int nIndex, const CWString& strFileName, int nSeconds) = 0;
    virtual void SetTempFolder(const CWString& strFolder) = 0;
    virtual void Stop() = 0;
    // nError 0 when started.
    virtual void Start(int& nError) = 0;
    virtual void SetEncoder(int nMode, const CWString& strEncoder, int nReserved) = 0;
    // The owner's thread: hands the queued events to the sink.
    virtual void DeliverEvents() = 0;
};

// The capture source of a device as a GStreamer description.
CWString CaptureSourceDescription(int nDevice);

// fnNotify is called from the capture thread when events wait for DeliverEvents.
std::unique_ptr<IRecorder> CreateRecordingEngine(IRecorderSink& sink, std::function<void()> fnNotify);
// Tests: the engine that CreateRecordingEngine makes (empty: the GStreamer engine).
using RecordingEngineFactory = std::function<std::unique_ptr<IRecorder>(IRecorderSink& sink)>;
void SetRecordingEngineFactory(RecordingEngineFactory fnFactory);
