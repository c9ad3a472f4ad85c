#pragma once
// The CD ripping control over libcdio-paranoia: reads the audio tracks of a drive ("/dev/sr0")
// or of a CD image (a ".cue" sheet with its BIN file). Mode 4 reads with paranoia off, mode 5
// with full paranoia; mode 3 (analog) has the drive play each track while the desktop's
// recording source records it (a disc image cannot play: error 721).
// Thread: the UI thread; the reading runs on the control's thread.

#include <functional>
#include <vector>

#include "disc/rip/ThreadedRipper.h"

typedef struct _CdIo CdIo_t;

// Secure mode: the paranoia reports of each sector, joined into stretches of one kind (1 re-read,
// 2 unreliable after re-reading, 3 skipped) for the secure-rip report.
class CSecureStretches {
public:
    using Sink = std::function<void(int nType, int nRereads, int nSkipped, int nStart, int nCount)>;
    explicit CSecureStretches(Sink fnSink) : m_fnSink(std::move(fnSink)) {}
    // One sector read, counted from the start of the read, with what paranoia reported for it.
    void OnSector(int nSector, int nRereads, int nSkipped, bool bReadError);
    void Flush();

private:
    Sink m_fnSink;
    int m_nType = 0;
    int m_nRereads = 0;
    int m_nSkipped = 0;
    int m_nStart = 0;
    int m_nCount = 0;
};

class CCdioRipper final : public CThreadedRipper {
public:
    using CThreadedRipper::CThreadedRipper;
    ~CCdioRipper() override;

    void SetReadSpeed(int nSpeed) override { m_nSpeed = nSpeed; }
    void SetAnalyzeAudio(bool) override {}
    int OpenDrive(const CWString& strDrive) override;
    int SetReadMode(int nMode) override;
    CWString GetAnalysisValue(int) override { return CWString(); }
    void Eject() override;
    int ReadTracks(const CWString& strTracks, const CWString& strTarget, CWString& strLengths) override;

private:
    bool ReadAudio(IRipAudioSink& sink, int64_t& nBytes) override;
    bool RecordAnalog(IRipAudioSink& sink, int64_t& nBytes);
    void Close();

    CdIo_t* m_pCdio = nullptr;
    // The device or cue sheet the drive opened as.
    CWString m_strSource;
    int m_nMode = 4;
    int m_nSpeed = 0;
    // The sectors to read, [first, last] per track.
    std::vector<std::pair<int32_t, int32_t>> m_aRanges;
};
