#pragma once
// The CD ripping control of the folder disc (HALVORA_FOLDER_DISC): a track is the folder's
// audio file of that number, decoded through GStreamer to 44,100 Hz 16-bit stereo, as a
// drive's reader would deliver it. Other drives give "no disc".
// Thread: the UI thread; the decoding runs on the control's thread.

#include <mutex>
#include <vector>

#include "disc/rip/CdRipper.h"
#include "system/threads/Thread.h"

class CFolderDiscRipper final : public ICdRipper, private CThread {
public:
    explicit CFolderDiscRipper(IRipControlCallback& callback);
    ~CFolderDiscRipper() override;

    void SetReadSpeed(int) override {}
    void SetAnalyzeAudio(bool) override {}
    int OpenDrive(const CWString& strDrive) override;
    void Stop() override;
    void Abort(int nCode) override;
    int SetReadMode(int nMode) override;
    CWString GetAnalysisValue(int) override { return CWString(); }
    void Eject() override {}
    int ReadTracks(const CWString& strTracks, const CWString& strTarget, CWString& strLengths) override;

private:
    int Thread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;
    // Appends the decoded samples of one file to the wave; false on a decoding error.
    bool DecodeInto(const CWString& strFile, std::FILE* pWave, int64_t& nBytes, int nFirstPercent, int nPercentSpan);
    void PostError(int nCode, const CWString& strText);

    IRipControlCallback& m_callback;
    CWString m_strDrive;
    std::vector<CWString> m_astrFiles;
    CWString m_strTarget;
    std::mutex m_lock;
    CWString m_strError;
};
