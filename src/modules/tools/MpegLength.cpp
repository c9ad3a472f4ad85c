#include "modules/tools/MpegLength.h"

#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/mpegproperties.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// What a frame header says; a header is a function of its four bytes alone.
struct SMpegFrameFacts {
    uint32_t m_nWord = 0;
    bool m_bValid = false;
    int m_nLength = 0;
    int m_nBitrate = 0;
    int m_nSamples = 0;
    int m_nSampleRate = 0;
};

// The frame headers of one stream, read a block at a time rather than four bytes at a time;
// TagLib parses each header word once (a stream has a few: its bitrates, padding and modes).
class CMpegFrameWalk {
public:
    explicit CMpegFrameWalk(TagLib::MPEG::File& file) : m_file(file) {}

    // The header at nOffset; invalid where the bytes there are not one or the stream ends.
    SMpegFrameFacts At(long nOffset)
    {
        if (nOffset < m_nBlockStart || nOffset + 4 > m_nBlockStart + static_cast<long>(m_block.size())) {
            m_file.seek(nOffset);
            m_block = m_file.readBlock(kBlockBytes);
            m_nBlockStart = nOffset;
        }
        const long nIn = nOffset - m_nBlockStart;
        if (nIn + 4 > static_cast<long>(m_block.size()))
            return {};
        const auto* pBytes = reinterpret_cast<const unsigned char*>(m_block.data()) + nIn;
        const uint32_t nWord = (uint32_t(pBytes[0]) << 24) | (uint32_t(pBytes[1]) << 16) | (uint32_t(pBytes[2]) << 8) |
                               uint32_t(pBytes[3]);
        for (const SMpegFrameFacts& facts : m_aKnown) {
            if (facts.m_nWord == nWord)
                return facts;
        }
        const TagLib::MPEG::Header header(&m_file, nOffset, false);
        SMpegFrameFacts facts{nWord,
                              header.isValid(),
                              header.frameLength(),
                              header.bitrate(),
                              header.samplesPerFrame(),
                              header.sampleRate()};
        if (m_aKnown.size() < kMaxKnown)
            m_aKnown.push_back(facts);
        return facts;
    }

private:
    static constexpr unsigned long kBlockBytes = 16384;
    // A damaged stream of ever new words is parsed header by header past this.
    static constexpr size_t kMaxKnown = 64;

    TagLib::MPEG::File& m_file;
    // The bytes from m_nBlockStart on.
    TagLib::ByteVector m_block;
    long m_nBlockStart = 0;
    std::vector<SMpegFrameFacts> m_aKnown;
};

} // namespace

// Such a file's frames are counted, unless its first frames share one bitrate (a constant
// bitrate, which TagLib reckons right). The walk ends at the stream's last frame, which is
// looked for only once the bitrate varies: a stream of one bitrate gives 0 wherever it ends.
int MpegMillisecondsByFrames(TagLib::File& file)
{
    constexpr int kConstantProbeFrames = 32;
    auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(&file);
    const TagLib::MPEG::Properties* pProperties = pMpeg ? pMpeg->audioProperties() : nullptr;
    if (!pProperties || pProperties->xingHeader())
        return 0;
    long nOffset = pMpeg->firstFrameOffset();
    if (nOffset < 0)
        return 0;
    CMpegFrameWalk walk(*pMpeg);
    std::optional<long> oLast;
    long long nSamples = 0;
    int nRate = 0;
    int nFirstBitrate = -1;
    for (int nFrame = 0; !oLast || nOffset <= *oLast; ++nFrame) {
        const SMpegFrameFacts frame = walk.At(nOffset);
        if (!frame.m_bValid || frame.m_nLength <= 0)
            break;
        if (nFirstBitrate < 0)
            nFirstBitrate = frame.m_nBitrate;
        if (!oLast && frame.m_nBitrate != nFirstBitrate) {
            oLast = pMpeg->lastFrameOffset();
            // Past the last frame: the frames up to it share one bitrate.
            if (nOffset > *oLast)
                return 0;
        }
        if (nFrame == kConstantProbeFrames && !oLast)
            return 0;
        nSamples += frame.m_nSamples;
        nRate = frame.m_nSampleRate;
        nOffset += frame.m_nLength;
    }
    return oLast && nRate > 0 ? static_cast<int>(nSamples * 1000 / nRate) : 0;
}
