// The wave reader on wave files built byte by byte: the chunks it walks, the data it finds and
// the headers it refuses; and the size of the encode thread's reads.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disc/encode/EncodeThread.h"
#include "disc/encode/WaveFileReader.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

// Lowest byte first, as RIFF stores numbers: 44100 is 0xAC44 and becomes 44 AC 00 00.
std::string Le32(uint32_t n)
{
    return {char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24 & 0xFF)};
}

std::string Le16(uint16_t n)
{
    return {char(n & 0xFF), char(n >> 8)};
}

// Builds an id, a size and the data. The default nClaimed means the real size; another value is
// written as it stands, to fake a wrong size field. No padding is added after odd data, so the
// caller must append it.
std::string Chunk(const std::string& strId, const std::string& strData, uint32_t nClaimed = 0xFFFFFFFF)
{
    return strId + Le32(nClaimed == 0xFFFFFFFF ? static_cast<uint32_t>(strData.size()) : nClaimed) + strData;
}

// Builds a 16-byte format chunk at 44100 Hz. The byte rate follows from the block align, 176400
// for 4, while block align, channels and bits are independent, so cases can contradict each other.
std::string Format(uint16_t nTag, uint16_t nChannels, uint16_t nBlockAlign, uint16_t nBits)
{
    return Chunk("fmt ", Le16(nTag) + Le16(nChannels) + Le32(44100) + Le32(44100u * nBlockAlign) + Le16(nBlockAlign) +
                             Le16(nBits));
}

// The RIFF size counts the four bytes of "WAVE" and the chunks, but not the eight bytes before
// them.
std::string Riff(const std::string& strChunks)
{
    return "RIFF" + Le32(static_cast<uint32_t>(4 + strChunks.size())) + "WAVE" + strChunks;
}

// nDataSize is compared only when bOpens is true.
struct SWaveCase {
    const char* pszName;
    std::string strBytes;
    bool bOpens;
    int64_t nDataSize;
};

class WaveFileReaderTest : public CHalvoraTest {
protected:
    CWString Write(const std::string& strBytes)
    {
        const fs::path file = HomePath() / "test.wav";
        // The stream is a temporary, so the file is closed at the end of this statement and its
        // bytes are written before a reader opens it. Each call replaces the same file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << strBytes;
        return CWString::FromUtf8(file.string());
    }
};

TEST_F(WaveFileReaderTest, HeadersAreWalkedToTheirDataOrRefused)
{
    const std::string strPcm = Format(1, 2, 4, 16);
    const std::string strData(400, '\x11');
    // The data is 400 bytes, 100 frames of 4. A data chunk claiming 100000 bytes is cut to the 400
    // that exist, and a file without one opens with size 0. The three bytes "abc" are followed by
    // a zero byte because RIFF chunks start at even offsets. The last case swaps the first four
    // letters for "RIFX".
    const SWaveCase aCases[] = {
        {"plain", Riff(strPcm + Chunk("data", strData)), true, 400},
        {"LIST between", Riff(strPcm + Chunk("LIST", "INFOabcd") + Chunk("data", strData)), true, 400},
        {"odd chunk padded", Riff(strPcm + Chunk("junk", "abc") + std::string(1, '\0') + Chunk("data", strData)), true,
         400},
        {"data past the end", Riff(strPcm + Chunk("data", strData, 100000)), true, 400},
        {"no data chunk", Riff(strPcm), true, 0},
        {"float", Riff(Format(3, 2, 8, 32) + Chunk("data", strData)), true, 400},
        {"extensible", Riff(Format(0xFFFE, 2, 4, 16) + Chunk("data", strData)), true, 400},
        {"not fmt first", Riff(Chunk("LIST", "INFO") + strPcm + Chunk("data", strData)), false, 0},
        {"ADPCM", Riff(Format(2, 2, 4, 16) + Chunk("data", strData)), false, 0},
        {"block align 0", Riff(Format(1, 2, 0, 16) + Chunk("data", strData)), false, 0},
        {"4 bits", Riff(Format(1, 2, 1, 4) + Chunk("data", strData)), false, 0},
        {"no channels", Riff(Format(1, 0, 4, 16) + Chunk("data", strData)), false, 0},
        {"not RIFF", "RIFX" + Riff(strPcm).substr(4), false, 0},
    };
    for (const SWaveCase& test : aCases) {
        CWaveFileReader reader;
        // Open returns 0 on success, so the comparison turns its result into the expected bool.
        EXPECT_EQ(reader.Open(Write(test.strBytes)) == 0, test.bOpens) << test.pszName;
        if (!test.bOpens)
            continue;
        EXPECT_EQ(reader.GetDataSize(), test.nDataSize) << test.pszName;
        // The request below is for 1000 frames, which is more than 1000 bytes. The buffer is large
        // enough because a read stops at the end of the data, so test data must stay within 1000
        // bytes.
        std::vector<char> buffer(1000);
        int64_t nBytes = -1;
        EXPECT_EQ(reader.ReadFrames(buffer.data(), 0, 1000, nBytes), 0) << test.pszName;
        EXPECT_EQ(nBytes, test.nDataSize) << test.pszName;
        EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(nBytes)),
                  strData.substr(0, static_cast<size_t>(nBytes)))
            << test.pszName;
    }
}

TEST_F(WaveFileReaderTest, ReadsFromAFrameOnAndStopsAtTheDataEnd)
{
    std::string strData;
    // Each frame holds its own number and that number plus 1000, so a read that starts at a wrong
    // frame shows in the bytes.
    for (int i = 0; i < 100; ++i)
        strData += Le16(static_cast<uint16_t>(i)) + Le16(static_cast<uint16_t>(1000 + i));
    CWaveFileReader reader;
    ASSERT_EQ(reader.Open(Write(Riff(Format(1, 2, 4, 16) + Chunk("data", strData) + Chunk("LIST", "tail")))), 0);
    // The trailing LIST chunk has 8 bytes of header and 4 of content.
    EXPECT_EQ(reader.GetBytesAfterData(), 12);
    std::vector<char> buffer(400);
    int64_t nBytes = 0;
    // Frame 90 starts at byte 90 x 4 = 360. Of the 50 frames asked for 10 are left, so 40 bytes
    // come back and the call still succeeds.
    ASSERT_EQ(reader.ReadFrames(buffer.data(), 90, 50, nBytes), 0);
    EXPECT_EQ(nBytes, 40);
    EXPECT_EQ(std::string(buffer.data(), 40), strData.substr(360));
    // Starting exactly at the end is no error: the result is 0 with no bytes. After Close() the
    // same call returns -1.
    ASSERT_EQ(reader.ReadFrames(buffer.data(), 100, 10, nBytes), 0);
    EXPECT_EQ(nBytes, 0);
    reader.Close();
    EXPECT_EQ(reader.ReadFrames(buffer.data(), 0, 10, nBytes), -1);
}

TEST(EncodeThreadTest, ReadsAQuarterSecondAtLeast1024Frames)
{
    // A quarter of 44100 is 11025 and of 8000 is 2000. A quarter of 3000 would be 750, so the
    // lower limit of 1024 applies.
    for (const auto& [nRate, nFrames] : {std::pair{44100u, 11025}, {8000u, 2000}, {3000u, 1024}}) {
        SWaveFormat format;
        format.nSamplesPerSec = nRate;
        EXPECT_EQ(CEncodeThread::FramesPerRead(format), nFrames) << nRate;
    }
}

} // namespace
