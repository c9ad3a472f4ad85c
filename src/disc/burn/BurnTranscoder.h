#pragma once
// CBurnTranscoder: whether an audio file goes to a data disc as it is or converted into the
// target format, by "Transcoding - Audio Format" (0 none, 1 MP3 keeping mp3, 2 Windows Media
// keeping wma, 3 MP3 keeping mp3 and wma, 4 Windows Media keeping wma and mp3) and "Transcoding -
// Force Reduced Bitrates" (files of a kept type above the target's bitrate are converted too),
// both under "CD Writer". The encoders are those of the "Burning" section; one transcoder is made
// per pass over a list, never per file (it loads the encoder plug-ins).
// Thread: the UI thread.

#include "core/WString.h"
#include "disc/encode/EncoderPlugin.h"
#include "platform/disc/CdWriter.h"

inline constexpr char16_t kMp3EncoderName[] = u"MP3 Encoder";
inline constexpr char16_t kWindowsMediaEncoderName[] = u"Windows Media";

class CBurnTranscoder : public CEncoderManager {
public:
    CBurnTranscoder();
    void LoadSettings();
    void SaveAudioFormat();
    bool IsAllowedFormat(const CWString& strFile) const;
    bool NeedsTranscoding(const CWString& strFile, const CWString& strBitrate) const;
    CWString GetTargetExtension() const { return GetCurrentEncoderExt(); }
    CWString GetTargetSettings() const { return GetCurrentEncoderSettings(); }
    // The target encoder's estimated output rate in kbit/s; 0 when unknown.
    int GetEstimatedBitrate() const;
    int GetAudioFormat() const { return m_nAudioFormat; }
    bool GetForceReducedBitrates() const { return m_bForceReducedBitrates; }
    void SetForceReducedBitrates(bool bForce) { m_bForceReducedBitrates = bForce; }
    // Sets the format and selects its encoder; false (format 4, Windows Media) when the MP3
    // encoder was wanted but is not installed.
    bool SelectAudioFormat(int nFormat);

private:
    int m_nAudioFormat = 0;
    bool m_bForceReducedBitrates = false;
};

// The burn dialogs know the transcoding options by this name.
using CBurnTranscodeOptions = CBurnTranscoder;

// The writer control's conversion of a data track into the target format (MP3 by GStreamer's
// LAME at the target's bitrate); an error for a target this system cannot write.
CdTrackTranscoder CreateBurnTrackTranscoder(const CWString& strTargetExtension, int nBitrate);
