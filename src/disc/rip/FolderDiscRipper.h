#pragma once
// The CD ripping control of the folder disc (HALVORA_FOLDER_DISC): a track is the folder's
// audio file of that number, decoded through GStreamer to 44,100 Hz 16-bit stereo, as a
// drive's reader would deliver it. Other drives give "no disc".
// Thread: the UI thread; the decoding runs on the control's thread.

#include <vector>

#include "disc/rip/ThreadedRipper.h"

class CFolderDiscRipper final : public CThreadedRipper {
public:
    using CThreadedRipper::CThreadedRipper;

    void SetReadSpeed(int) override {}
    void SetAnalyzeAudio(bool) override {}
    int OpenDrive(const CWString& strDrive) override;
    int SetReadMode(int nMode) override;
    CWString GetAnalysisValue(int) override { return CWString(); }
    void Eject() override {}
    int ReadTracks(const CWString& strTracks, const CWString& strTarget, CWString& strLengths) override;

private:
    bool ReadAudio(IRipAudioSink& sink, int64_t& nBytes) override;
    // Appends the decoded samples of one file; false on a decoding error.
    bool DecodeInto(const CWString& strFile, IRipAudioSink& sink, int64_t& nBytes, int nFirstPercent, int nPercentSpan);

    CWString m_strDrive;
    std::vector<CWString> m_astrFiles;
};
