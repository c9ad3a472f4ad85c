#pragma once
// CDVDStreamInfo: one stream of a DVD title set described from its attribute bytes (2 bytes
// of video attributes, 8 per audio stream, 6 per sub-picture stream, as the DVD-Video
// standard lays them out) as named properties, and as one line of text ("AC3 6-ch English").
// The output stream number is what a title job writes into the packets it keeps: 0xE0 for
// video, 0x80 for audio, 0x20 for sub-pictures.
// Thread: the owner's.

#include <cstdint>

#include "core/PropertyObject.h"
#include "core/WString.h"

inline constexpr int kDVDStreamVideo = 0;
inline constexpr int kDVDStreamAudio = 1;
inline constexpr int kDVDStreamSubpicture = 2;
inline constexpr int kDVDStreamPadding = 3;
inline constexpr int kDVDStreamNavigation = 4;

class CDVDStreamInfo : public CPropertyObject {
public:
    // pAttributes: 2 bytes.
    static CDVDStreamInfo FromVideoAttributes(const uint8_t* pAttributes);
    // pAttributes: 8 bytes.
    static CDVDStreamInfo FromAudioAttributes(int nIndex, const uint8_t* pAttributes);
    // pAttributes: 6 bytes.
    static CDVDStreamInfo FromSubpictureAttributes(int nIndex, const uint8_t* pAttributes);

    // The one-line text, trimmed.
    CWString GetDescription() const;
    uint8_t GetOutputStream() const { return m_nOutputStream; }

private:
    uint8_t m_nOutputStream = 0;
};
