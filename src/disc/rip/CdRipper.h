#pragma once
// The CD ripping control: reads audio tracks of a drive into a wave file on a thread of its
// own. Its reports reach the callback on the UI thread, in order: the reading thread only
// posts them.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"

// Rip events (window-message numbers of the rip pipeline).
inline constexpr int RIP_EVENT_STARTED = 2024;
inline constexpr int RIP_CALLBACK_ERROR_RIPPING = 2025;
inline constexpr int RIP_CALLBACK_END_RIPPING = 2026;
inline constexpr int RIP_EVENT_TRACK_DONE = 2028;
inline constexpr int RIP_EVENT_STATE_CHANGED = 2029;
inline constexpr int RIP_EVENT_NORMALIZED = 2030;
inline constexpr int RIP_EVENT_ALL_DONE = 2031;
inline constexpr int RIP_EVENT_PROGRESS = 2032;
inline constexpr int RIP_EVENT_EJECT = 2033;
inline constexpr int RIP_EVENT_FAILED = 2034;

// Error codes of the control (GetCDCopyErrorText has their texts).
inline constexpr int kCDCopyInvalidTrack = 683;
inline constexpr int kCDCopyBadMode = 688;
inline constexpr int kCDCopyNoDisc = 690;
inline constexpr int kCDCopyReadError = 694;
inline constexpr int kCDCopyUserBreak = 701;
inline constexpr int kCDCopyWaveOpen = 705;
inline constexpr int kCDCopyRecordFailed = 721;
inline constexpr int kCDCopyEjected = 730;

// The text of an error code of the control: "Unknown error = %d" for a code it does not know.
CWString GetCDCopyErrorText(int nCode);

class IRipControlCallback {
public:
    virtual void Error(int nCode, const CWString& strText) = 0;
    virtual void EndRipping() = 0;
    virtual void Progress(int nPercent) = 0;
    virtual void SecureRipRecord(int a, int b, int c, long d, long e) = 0;

protected:
    ~IRipControlCallback() = default;
};

class CDRipper {
public:
    virtual ~CDRipper() = default;
    virtual void SetReadSpeed(int nSpeed) = 0;
    virtual void SetAnalyzeAudio(bool bAnalyze) = 0;
    // 0 or an error code.
    virtual int OpenDrive(const CWString& strDrive) = 0;
    virtual void Stop() = 0;
    virtual void Abort(int nCode) = 0;
    // Modes 3 analog, 4 normal, 5 secure; 0 or an error code.
    virtual int SetReadMode(int nMode) = 0;
    virtual CWString GetAnalysisValue(int nId) = 0;
    virtual void Eject() = 0;
    // Starts reading the tracks ("1,2,3") into the wave file; 0 or an error code. The lengths
    // text lists each track's length in CD frames when the control knows it.
    virtual int ReadTracks(const CWString& strTracks, const CWString& strTarget, CWString& strLengths) = 0;
    // Encodes while reading: the next ReadTracks hands its audio to the encoder of that name,
    // which writes the output file (its name proposed, made unique unless bOverwrite) instead
    // of the wave. Non-zero when accepted; a control that cannot refuses.
    virtual int SetDirectEncoder(int /*nOn*/, const CWString& /*strEncoder*/, const CWString& /*strOutput*/,
                                 const CWString& /*strBitrate*/, bool /*bOverwrite*/)
    {
        return 0;
    }
    // The file the direct encoder really writes.
    virtual CWString GetOutputFileName() { return CWString(); }
};

using CdRipperFactory = std::function<std::unique_ptr<CDRipper>(IRipControlCallback& callback)>;
// Null restores the program's own control.
void SetCdRipperFactory(CdRipperFactory fnFactory);
// The control for the drive: the folder disc's, else libcdio-paranoia's.
std::unique_ptr<CDRipper> CreateCDRipper(IRipControlCallback& callback, const CWString& strDrive);
