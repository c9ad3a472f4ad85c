// The length the analyzer gives an MP3, against a plain walk of every frame header from the
// first frame to the last one TagLib finds: the frames are counted where the bitrate varies
// without a Xing or VBRI header or where the header's frame count is far from the stream's,
// and TagLib's own length stands everywhere else.

#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/mpegproperties.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "library/media/TaggedFileTest.h"
#include "support/AudioFixtures.h"
#include "support/TagFixtures.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

namespace fs = std::filesystem;

struct SMpegFrameKind {
    int m_nVersion = 1; // 1 or 2 (MPEG-2, half the samples a frame)
    int m_nSampleRate = 44100;
    bool m_bPadded = false;
};

// One Layer III frame of silence at the bitrate (kbps), its side info zero.
std::string MpegLengthFrame(int nBitrate, const SMpegFrameKind& kind = {})
{
    static const int kMpeg1Rates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kMpeg2Rates[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const int* pRates = kind.m_nVersion == 1 ? kMpeg1Rates : kMpeg2Rates;
    int nIndex = 1;
    while (nIndex < 15 && pRates[nIndex] != nBitrate)
        ++nIndex;
    const int nRateIndex = kind.m_nSampleRate == 48000 || kind.m_nSampleRate == 24000   ? 1
                           : kind.m_nSampleRate == 32000 || kind.m_nSampleRate == 16000 ? 2
                                                                                        : 0;
    std::string str;
    str += '\xFF';
    str += static_cast<char>(kind.m_nVersion == 1 ? 0xFB : 0xF3);
    str += static_cast<char>((nIndex << 4) | (nRateIndex << 2) | (kind.m_bPadded ? 2 : 0));
    str += '\0';
    const int nSlots = (kind.m_nVersion == 1 ? 144 : 72) * nBitrate * 1000 / kind.m_nSampleRate;
    str.resize(static_cast<size_t>(nSlots + (kind.m_bPadded ? 1 : 0)), '\0');
    return str;
}

// Frames at the bitrates in turn; a padded kind pads two frames of three, as an encoder keeps
// 44.1 kHz frames to the bitrate.
std::string MpegLengthFrames(const std::vector<int>& anBitrates, int nFrames, const SMpegFrameKind& kind = {})
{
    std::string str;
    for (int i = 0; i < nFrames; ++i) {
        SMpegFrameKind frameKind = kind;
        frameKind.m_bPadded = kind.m_bPadded && i % 3 != 0;
        str += MpegLengthFrame(anBitrates[static_cast<size_t>(i) % anBitrates.size()], frameKind);
    }
    return str;
}

// A first frame holding a Xing (or "Info") or VBRI header for the frames after it.
std::string MpegLengthHeaderFrame(const char* pszTag, int nFrames, int nBytes)
{
    std::string str = MpegLengthFrame(128);
    std::string strHeader(pszTag);
    if (strHeader == "VBRI") {
        AppendBigEndian(strHeader, 1, 2);  // version
        AppendBigEndian(strHeader, 0, 2);  // delay
        AppendBigEndian(strHeader, 75, 2); // quality
        AppendBigEndian(strHeader, static_cast<uint32_t>(nBytes), 4);
        AppendBigEndian(strHeader, static_cast<uint32_t>(nFrames), 4);
    } else {
        AppendBigEndian(strHeader, 3, 4); // frames and bytes follow
        AppendBigEndian(strHeader, static_cast<uint32_t>(nFrames), 4);
        AppendBigEndian(strHeader, static_cast<uint32_t>(nBytes), 4);
    }
    // After the four header bytes and MPEG-1 stereo's 32 bytes of side info.
    str.replace(36, strHeader.size(), strHeader);
    return str;
}

std::string Id3v1Tag()
{
    std::string str = "TAG" + std::string("Title");
    str.resize(128, '\0');
    return str;
}

// The old reading: every frame from the first to TagLib's last is walked whenever the stream
// has no Xing or VBRI header, and its count stands once the bitrate varied within the first 33.
int WalkedMilliseconds(const fs::path& path)
{
    TagLib::MPEG::File file(path.c_str(), true);
    const TagLib::MPEG::Properties* pProperties = file.audioProperties();
    if (!file.isValid() || !pProperties)
        return -1;
    const int nTagLib = pProperties->lengthInMilliseconds();
    if (pProperties->xingHeader())
        return nTagLib;
    const long nLast = file.lastFrameOffset();
    long nOffset = file.firstFrameOffset();
    if (nOffset < 0 || nLast < nOffset)
        return nTagLib;
    long long nSamples = 0;
    int nRate = 0;
    int nFirstBitrate = -1;
    bool bVaries = false;
    for (int nFrame = 0; nOffset <= nLast; ++nFrame) {
        const TagLib::MPEG::Header header(&file, nOffset, false);
        if (!header.isValid() || header.frameLength() <= 0)
            break;
        if (nFirstBitrate < 0)
            nFirstBitrate = header.bitrate();
        bVaries = bVaries || header.bitrate() != nFirstBitrate;
        if (nFrame == 32 && !bVaries)
            return nTagLib;
        nSamples += header.samplesPerFrame();
        nRate = header.sampleRate();
        nOffset += header.frameLength();
    }
    return bVaries && nRate > 0 ? static_cast<int>(nSamples * 1000 / nRate) : nTagLib;
}

CWString AnalyzedMpegFact(const fs::path& path, const CWString& strField)
{
    CAnalyzerHelper reader(CWString::FromUtf8(path.string()));
    return reader.Open(false) ? reader.GetInfoString(strField) : CWString(u"<unreadable>");
}

class MpegLengthTest : public CTaggedFileTest {};

TEST_F(MpegLengthTest, AnMp3sLengthIsTheOneTheWholeFrameWalkGives)
{
    const std::string strVaried = MpegLengthFrames({128, 160, 96, 192}, 60, {1, 44100, true});
    const std::string strTag = Id3v23Tag(Id3v2TextFrame("TIT2", "Song"));
    const SMpegFrameKind kMpeg2 = {2, 22050};
    struct SCase {
        const char* m_pszName;
        std::string m_strBytes;
        int m_nFrameMs;              // the frames' own length where they are counted, else -1
        bool m_bHeaderWrong = false; // a Xing or VBRI header that the frames contradict
    };
    const int nVariedMs = 60 * 1152 * 1000 / 44100;
    const int nVariedBytes = int(strVaried.size());
    const SCase kCases[] = {
        {"constant", strTag + MpegFrames(24), -1},
        {"constant, past the probe", MpegFrames(80), -1},
        {"constant, padded now and then", MpegLengthFrames({128}, 50, {1, 44100, true}), -1},
        {"varying", strTag + strVaried, 60 * 1152 * 1000 / 44100},
        {"varying after the probe", MpegFrames(33) + MpegLengthFrames({160, 96}, 20), -1},
        {"varying at the probe's last frame", MpegFrames(32) + MpegLengthFrames({160}, 5), 37 * 1152 * 1000 / 44100},
        {"varying, MPEG-2", MpegLengthFrames({32, 64, 24}, 45, kMpeg2), 45 * 576 * 1000 / 22050},
        {"varying, an ID3v1 tag after", strVaried + Id3v1Tag(), 60 * 1152 * 1000 / 44100},
        {"varying, junk after", strVaried + std::string(300, '\x55'), 60 * 1152 * 1000 / 44100},
        {"varying, the last frame cut short", strVaried + MpegLengthFrame(160).substr(0, 200), -1},
        {"varying, a last frame of another sample rate", strVaried + MpegLengthFrame(160, {1, 48000}),
         60 * 1152 * 1000 / 44100},
        {"constant, a last frame of another rate and bitrate", MpegFrames(20) + MpegLengthFrame(160, {1, 48000}), -1},
        {"varying, a Xing header", MpegLengthHeaderFrame("Xing", 60, int(strVaried.size())) + strVaried, -1},
        {"varying, an Info header", MpegLengthHeaderFrame("Info", 60, int(strVaried.size())) + strVaried, -1},
        {"varying, a VBRI header", MpegLengthHeaderFrame("VBRI", 60, int(strVaried.size())) + strVaried, -1},
        {"varying, a Xing header counting a third of the frames",
         MpegLengthHeaderFrame("Xing", 20, nVariedBytes) + strVaried, nVariedMs, true},
        {"varying, a Xing header counting thrice the frames",
         MpegLengthHeaderFrame("Xing", 180, nVariedBytes) + strVaried, nVariedMs, true},
        {"varying, a VBRI header counting a third of the frames",
         MpegLengthHeaderFrame("VBRI", 20, nVariedBytes) + strVaried, nVariedMs, true},
        {"constant, an Info header counting 6 of 16 frames",
         MpegLengthHeaderFrame("Info", 6, 17 * 417) + MpegFrames(16), 16 * 1152 * 1000 / 44100, true},
        {"varying, a Xing header a little off", MpegLengthHeaderFrame("Xing", 66, nVariedBytes) + strVaried, -1},
        {"one frame", MpegFrames(1), -1},
        {"two frames of two bitrates", MpegLengthFrames({128, 320}, 2), 2 * 1152 * 1000 / 44100},
        {"a tag and no frames", strTag, -1},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszName);
        const fs::path path = s_folder / (std::string(c.m_pszName) + ".mp3");
        std::ofstream(path, std::ios::binary) << c.m_strBytes;
        const int nWalked = c.m_bHeaderWrong ? c.m_nFrameMs : WalkedMilliseconds(path);
        if (c.m_nFrameMs >= 0)
            EXPECT_EQ(nWalked, c.m_nFrameMs) << "the frames are counted";
        const CWString strExpected = nWalked > 0 ? DoubleToText(nWalked / 1000.0) : CWString();
        EXPECT_EQ(AnalyzedMpegFact(path, u"Duration"), strExpected);
        TagLib::MPEG::File file(path.c_str(), true);
        const int nBitrate = file.audioProperties() ? file.audioProperties()->bitrate() : 0;
        EXPECT_EQ(AnalyzedMpegFact(path, u"Bitrate"), nBitrate > 0 ? IntToText(nBitrate) : CWString());
    }

    // An encoder's own stream of a variable bitrate, where GStreamer has one.
    if (!HasGstElement("lamemp3enc"))
        return;
    const fs::path encoded = s_folder / "encoded.mp3";
    const std::string strCommand = "gst-launch-1.0 -q audiotestsrc num-buffers=200 wave=pink-noise ! "
                                   "audio/x-raw,rate=44100 ! audioconvert ! lamemp3enc ! filesink location='" +
                                   encoded.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(strCommand.c_str()), 0);
    EXPECT_EQ(AnalyzedMpegFact(encoded, u"Duration"), DoubleToText(WalkedMilliseconds(encoded) / 1000.0));
}

} // namespace
