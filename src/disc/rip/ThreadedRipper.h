#pragma once
// CThreadedRipper: the part every CD ripping control of ours shares. ReadTracks' reading runs
// on the control's own thread, which writes the CD wave file (44,100 Hz, 16-bit stereo), or
// with a direct encoder feeds the encoder plug-in as it reads, and only posts its reports;
// they reach the callback on the UI thread in order (the encoder finishes there, before the
// end of reading is told). Reports still queued when the control is deleted are dropped.
// Thread: the UI thread; ReadAudio on the control's thread.

#include <array>
#include <cstdio>
#include <mutex>
#include <vector>

#include "disc/encode/EncoderPlugin.h"
#include "disc/rip/CdRipper.h"
#include "disc/rip/RipAudioSink.h"
#include "system/threads/Thread.h"

// The wave every control writes: CD audio.
inline constexpr int kCDSampleRate = 44100;
inline constexpr int kCDBlockAlign = 4;

class CThreadedRipper : public CDRipper, protected CThread {
public:
    explicit CThreadedRipper(IRipControlCallback& callback);
    ~CThreadedRipper() override;

    void Stop() override;
    void Abort(int nCode) override;
    int SetDirectEncoder(int nOn, const CWString& strEncoder, const CWString& strOutput, const CWString& strBitrate,
                         bool bOverwrite) override;
    CWString GetOutputFileName() override { return m_strOutput; }

protected:
    // Starts the thread that writes the wave; 0 or an error code.
    int StartReading(const CWString& strTarget);
    // Hands the tracks' samples to the sink, counting the bytes; false with an error posted
    // when reading fails.
    virtual bool ReadAudio(IRipAudioSink& sink, int64_t& nBytes) = 0;
    void PostProgress(int nPercent);
    // A secure-mode record for the report (type, re-reads, skipped, start sector, sectors).
    void PostSecureRecord(int nType, int nRereads, int nSkipped, int nStart, int nCount);
    void PostError(int nCode, const CWString& strText);

private:
    int Thread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;
    bool ReadIntoWave();
    bool ReadIntoEncoder();
    // The direct encoder's end; false with the error told when it fails.
    bool FinishDirectEncoder();

    IRipControlCallback& m_callback;
    CWString m_strTarget;
    std::mutex m_lock;
    // The texts of the errors posted and not yet delivered, in order.
    std::vector<CWString> m_astrErrors;
    bool m_bErrorPosted = false;
    std::vector<std::array<int, 5>> m_aSecureRecords;
    int m_nLastPercent = -1;
    std::unique_ptr<CEncoderPlugin> m_spDirect;
    CWString m_strOutput;
};
