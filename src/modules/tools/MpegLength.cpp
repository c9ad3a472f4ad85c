#include "modules/tools/MpegLength.h"

#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/mpegproperties.h>
#include <taglib/xingheader.h>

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

// The milliseconds of the frames from nOffset up to the one at nLast; 0 when none is there.
int CountedMilliseconds(CMpegFrameWalk& walk, long nOffset, long nLast)
{
    long long nSamples = 0;
    int nRate = 0;
    while (nOffset <= nLast) {
        const SMpegFrameFacts frame = walk.At(nOffset);
        if (!frame.m_bValid || frame.m_nLength <= 0)
            break;
        nSamples += frame.m_nSamples;
        nRate = frame.m_nSampleRate;
        nOffset += frame.m_nLength;
    }
    return nRate > 0 ? static_cast<int>(nSamples * 1000 / nRate) : 0;
}

// Whether the Xing or VBRI header's frame count fits the stream after it: the stream's bytes over
// the mean length of its first frames give about as many. A damaged or stale header misses by far.
bool HeaderCountFits(CMpegFrameWalk& walk, long nAudio, long nEnd, unsigned nHeaderFrames)
{
    constexpr int kSampleFrames = 64;
    constexpr double kWideMargin = 1.5;
    long nOffset = nAudio;
    int nFrames = 0;
    while (nFrames < kSampleFrames && nOffset < nEnd) {
        const SMpegFrameFacts frame = walk.At(nOffset);
        if (!frame.m_bValid || frame.m_nLength <= 0)
            break;
        nOffset += frame.m_nLength;
        ++nFrames;
    }
    if (nFrames == 0 || nHeaderFrames == 0)
        return true;
    const double dEstimate = static_cast<double>(nEnd - nAudio) * nFrames / static_cast<double>(nOffset - nAudio);
    const double dRatio = dEstimate / nHeaderFrames;
    return dRatio < kWideMargin && dRatio > 1 / kWideMargin;
}

// A Xing or VBRI header's length, unless its frame count contradicts the stream: then the
// stream's own frames after the header's frame (which holds no audio); 0 where the header holds.
int MillisecondsPastHeader(TagLib::MPEG::File& file, const TagLib::MPEG::XingHeader& header)
{
    const long nFirst = file.firstFrameOffset();
    const long nLast = file.lastFrameOffset();
    if (nFirst < 0 || nLast <= nFirst)
        return 0;
    CMpegFrameWalk walk(file);
    const SMpegFrameFacts headerFrame = walk.At(nFirst);
    const SMpegFrameFacts lastFrame = walk.At(nLast);
    if (!headerFrame.m_bValid || headerFrame.m_nLength <= 0 || !lastFrame.m_bValid)
        return 0;
    const long nAudio = nFirst + headerFrame.m_nLength;
    if (HeaderCountFits(walk, nAudio, nLast + lastFrame.m_nLength, header.totalFrames()))
        return 0;
    return CountedMilliseconds(walk, nAudio, nLast);
}

} // namespace

// Such a file's frames are counted, unless its first frames share one bitrate (a constant
// bitrate, which TagLib reckons right). The walk ends at the stream's last frame, which is
// looked for only once the bitrate varies: a stream of one bitrate gives 0 wherever it ends.
int MpegMillisecondsByFrames(TagLib::File& file)
{
    constexpr int kConstantProbeFrames = 32;
    auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(&file);
    const TagLib::MPEG::Properties* pProperties = pMpeg ? pMpeg->audioProperties() : nullptr;
    if (!pProperties)
        return 0;
    if (const TagLib::MPEG::XingHeader* pHeader = pProperties->xingHeader())
        return MillisecondsPastHeader(*pMpeg, *pHeader);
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
