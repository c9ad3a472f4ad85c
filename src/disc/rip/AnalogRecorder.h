#pragma once
// CAnalogRecorder: the analog copy's recording side. While the drive plays a track through its
// audio output, a GStreamer source records it as CD audio (44,100 Hz 16-bit stereo) into the
// wave being written.
// Thread: the control's reading thread.

#include <cstdint>
#include <functional>
#include <string>

#include "disc/rip/RipAudioSink.h"

class CAnalogRecorder {
public:
    // The desktop's default recording source.
    static constexpr const char* c_pszDefaultSource = "autoaudiosrc";

    // pszSource: a GStreamer source description ("autoaudiosrc", "pulsesrc device=...").
    explicit CAnalogRecorder(std::string strSource = c_pszDefaultSource) : m_strSource(std::move(strSource)) {}

    // Hands nWanted bytes of recorded audio to the sink, telling fnProgress the bytes so far;
    // stops early (false) when fnStop says so, the source fails or the sink refuses.
    bool Record(IRipAudioSink& sink, int64_t nWanted, const std::function<bool()>& fnStop,
                const std::function<void(int64_t)>& fnProgress);

private:
    std::string m_strSource;
};
