// The recorder's normaliser on wave files built byte by byte: golden gain bytes, the 92/93 %
// threshold, saturation, silent and full-scale files, damaged headers and odd chunks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/LittleEndian.h"
#include "dialogs/recorder/WaveNormalizer.h"
#include "support/HalvoraTest.h"

namespace {

// Composes wave files in memory, normalises them on disk and compares the result byte for byte
// with a second file built from the expected samples. A test fills the specification, BuildWave
// turns it into bytes and Write stores them under one fixed name, so each write replaces the file
// before it. Most tests then call the fixture's Normalize, which fixes the threshold at 92 and
// collects the progress reports; two call NormalizeWaveFile directly to use another threshold or
// callback.
struct SWaveSpec {
    int nBits = 16;
    int nChannels = 1;
    std::string strData;
    std::string strExtraChunk; // an odd-sized chunk before "data"
    int nRiffSizeDelta = 0;
};

// The length is passed to append because the bytes may be zero, which would end a plain C string
// early.
void Put32(std::string& str, uint32_t n)
{
    char ab[4];
    WriteLE<uint32_t>(ab, n);
    str.append(ab, 4);
}

void Put16(std::string& str, uint16_t n)
{
    char ab[2];
    WriteLE<uint16_t>(ab, n);
    str.append(ab, 2);
}

std::string Samples16(const std::vector<int16_t>& anSamples)
{
    std::string str;
    for (int16_t n : anSamples)
        Put16(str, uint16_t(n));
    return str;
}

std::string BuildWave(const SWaveSpec& spec)
{
    std::string strBody = "WAVEfmt ";
    Put32(strBody, 16);
    Put16(strBody, 1);
    Put16(strBody, uint16_t(spec.nChannels));
    Put32(strBody, 44100);
    // Byte rate and block size follow from the specification: 16-bit mono gives 88200 bytes per
    // second and 2 bytes per frame.
    Put32(strBody, uint32_t(44100 * spec.nChannels * spec.nBits / 8));
    Put16(strBody, uint16_t(spec.nChannels * spec.nBits / 8));
    Put16(strBody, uint16_t(spec.nBits));
    if (!spec.strExtraChunk.empty()) {
        strBody += "LIST";
        Put32(strBody, uint32_t(spec.strExtraChunk.size()));
        strBody += spec.strExtraChunk;
        // A chunk of odd size is followed by one pad byte that its size field does not count:
        // "odd" is stored with size 3 but takes 4 bytes.
        if (spec.strExtraChunk.size() % 2)
            strBody += '\0';
    }
    strBody += "data";
    Put32(strBody, uint32_t(spec.strData.size()));
    strBody += spec.strData;
    std::string strFile = "RIFF";
    // The body begins with "WAVE", so its length is the correct RIFF size. The sum is made in int
    // so that a negative delta would work as well.
    Put32(strFile, uint32_t(int(strBody.size()) + spec.nRiffSizeDelta));
    return strFile + strBody;
}

class WaveNormalizerTest : public CHalvoraTest {
protected:
    std::filesystem::path Write(const std::string& strBytes)
    {
        const std::filesystem::path path = HomePath() / "track.wav";
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the path is handed to the normaliser.
        std::ofstream(path, std::ios::binary) << strBytes;
        return path;
    }
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Each report is stored as one number, pass times 1000 plus percent, so 2050 is the second
    // pass at 50 percent. The list is cleared first and holds the reports of the latest call
    // alone.
    int Normalize(const std::filesystem::path& path, int nTarget, int& nPeak)
    {
        m_anProgress.clear();
        return NormalizeWaveFile(CWString::FromUtf8(path.string()), nTarget, 92, nPeak,
                                 [this](int nPass, int nPercent) { m_anProgress.push_back(nPass * 1000 + nPercent); });
    }

    std::vector<int> m_anProgress;
};

} // namespace

TEST_F(WaveNormalizerTest, SixteenBitGainGivesTheGoldenBytes)
{
    SWaveSpec spec;
    spec.strData = Samples16({1000, -1000, 16384, -16384, 3, 0});
    spec.strExtraChunk = "odd";
    const auto path = Write(BuildWave(spec));
    int nPeak = 0;
    ASSERT_EQ(0, Normalize(path, 95, nPeak));
    EXPECT_EQ(16384, nPeak);
    // The gain is 33554432 / 16384 = 2048, times 95 / 100 = 1945. Sample 1000 gives 1945000, plus
    // 512 and shifted right by 10 is 1899. For -1000 the 512 is subtracted and the shift rounds
    // down, which gives -1900; in the same way -16384 becomes -31121 although the product divides
    // evenly.
    spec.strData = Samples16({1899, -1900, 31120, -31121, 6, 0});
    EXPECT_EQ(BuildWave(spec), Read(path)) << "the pad byte after the odd chunk is read past";
    EXPECT_EQ((std::vector<int>{1100, 2100}), m_anProgress) << "short files report only the ends of the passes";
}

TEST_F(WaveNormalizerTest, EverySampleWithinThePeakTakesTheGainRoundedHalfAwayFromZero)
{
    // Each row's wave holds every sample from -peak to +peak; each comes back as sample x gain
    // / 1024 rounded half away from zero and held to 16 bits, the gain 2^25 / peak x target.
    struct SRow {
        int nPeak;
        int nTarget;
    };
    for (const SRow row : {SRow{1, 100}, SRow{3, 60}, SRow{1000, 98}, SRow{1024, 50}, SRow{12345, 100}, SRow{32767, 99},
                           SRow{32768, 100}}) {
        std::vector<int16_t> anSamples;
        // The loop counts in int and stops at 32767, because +32768 does not fit a 16-bit sample.
        // In the last row the peak is reached by -32768 alone.
        for (int n = -row.nPeak; n <= std::min(row.nPeak, 32767); ++n)
            anSamples.push_back(int16_t(n));
        SWaveSpec spec;
        spec.strData = Samples16(anSamples);
        const auto path = Write(BuildWave(spec));
        int nPeak = 0;
        // A threshold of 100 lets the rows with peaks 32767 and 32768 be processed too; with the
        // 92 used elsewhere they would count as loud enough and stay unchanged.
        ASSERT_EQ(0, NormalizeWaveFile(CWString::FromUtf8(path.string()), row.nTarget, 100, nPeak, [](int, int) {}));
        ASSERT_EQ(nPeak, row.nPeak);
        // The order of the two divisions matters, as each one truncates: peak 1000 with target 98
        // gives 33554 and then 32882. The 64-bit type is needed because peak 1 with target 100
        // reaches 3355443200 before the second division.
        const int64_t nGain = (int64_t{33554432} / row.nPeak) * row.nTarget / 100;
        std::vector<int16_t> anExpected;
        for (const int16_t n : anSamples) {
            const int64_t nProduct = n * nGain;
            anExpected.push_back(
                int16_t(std::clamp<int64_t>((nProduct + (nProduct < 0 ? -512 : 512)) >> 10, -32768, 32767)));
        }
        spec.strData = Samples16(anExpected);
        // Comparing inside EXPECT_TRUE keeps a failure message down to the peak and target, where
        // EXPECT_EQ would print both files.
        EXPECT_TRUE(BuildWave(spec) == Read(path)) << "peak " << row.nPeak << ", target " << row.nTarget;
    }
}

TEST_F(WaveNormalizerTest, GainSaturatesAndTheTargetIsClamped)
{
    SWaveSpec spec;
    spec.strData = Samples16({16384, -16384, 8192});
    const auto path = Write(BuildWave(spec));
    int nPeak = 0;
    ASSERT_EQ(0, Normalize(path, 250, nPeak));
    // A target of 250 acts as 100, so the gain is exactly 2. The third sample proves it: 8192
    // becomes 16384, while a gain of 5 would have driven it to 32767. The first sample would reach
    // 32768 and is held at 32767.
    spec.strData = Samples16({32767, -32768, 16384});
    EXPECT_EQ(BuildWave(spec), Read(path));

    SWaveSpec eight;
    eight.nBits = 8;
    // Eight-bit samples are unsigned around 128, so these stand for +64, -64 and +32. Doubled they
    // are +128, -128 and +64; the first is held at 255, the others become 0 and 192.
    eight.strData = std::string{char(192), char(64), char(160)};
    const auto path8 = Write(BuildWave(eight));
    ASSERT_EQ(0, Normalize(path8, 100, nPeak));
    EXPECT_EQ(64, nPeak);
    eight.strData = std::string{char(255), char(0), char(192)};
    EXPECT_EQ(BuildWave(eight), Read(path8));
}

TEST_F(WaveNormalizerTest, FilesAreLeftAsTheyAreWhereTheRulesSaySo)
{
    struct SCase {
        const char* szWhy;
        std::vector<int16_t> anSamples;
        int nBits;
        int nRiffSizeDelta;
        int nResult;
        bool bChanged;
    };
    // The percentage is cut to a whole number: 30147 of 32768 is just over 92 percent and 30475
    // just over 93. They are the smallest peaks with those percentages, so the two rows sit right
    // at the edge of the rule. In the 24-bit row the three 16-bit values supply 6 bytes, two whole
    // samples.
    const SCase kCases[] = {
        {"silence is a success, unchanged", {0, 0, 0}, 16, 0, 0, false},
        {"-32768 is full scale", {-32768, 100}, 16, 0, 0, false},
        {"92 percent is normalised", {30147, 10}, 16, 0, 0, true},
        {"93 percent is not", {30475, 10}, 16, 0, 0, false},
        {"a wrong RIFF size", {1000}, 16, 2, kNormalizeOpenFailure, false},
        {"24-bit samples", {1000, 1000, 1000}, 24, 0, kNormalizeWidthFailure, false},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SWaveSpec spec;
        spec.nBits = c.nBits;
        spec.strData = Samples16(c.anSamples);
        spec.nRiffSizeDelta = c.nRiffSizeDelta;
        const std::string strBefore = BuildWave(spec);
        const auto path = Write(strBefore);
        int nPeak = 0;
        EXPECT_EQ(c.nResult, Normalize(path, 98, nPeak));
        // The whole file is compared, so a changed header byte would count as a change just as a
        // sample would.
        EXPECT_EQ(c.bChanged, Read(path) != strBefore);
    }
    int nPeak = 0;
    EXPECT_EQ(kNormalizeOpenFailure, Normalize(HomePath() / "missing.wav", 98, nPeak));
}

TEST_F(WaveNormalizerTest, LongFilesReportProgressPerBlock)
{
    SWaveSpec spec;
    std::vector<int16_t> anSamples(65536 * 2 + 10, 100);
    spec.strData = Samples16(anSamples);
    const auto path = Write(BuildWave(spec));
    int nPeak = 0;
    ASSERT_EQ(0, Normalize(path, 50, nPeak));
    // The 131082 samples are twice 65536 and ten more. Each pass reports 0, 50 and 100 and then
    // 100 once more at its end, so a receiver has to accept a repeated value.
    EXPECT_EQ((std::vector<int>{1000, 1050, 1100, 1100, 2000, 2050, 2100, 2100}), m_anProgress);
}

TEST_F(WaveNormalizerTest, AFileCutShortAfterTheScanDoesNotGrowAgain)
{
    // The scan holds the data it read; the file is then cut to half its data: the gain pass
    // writes the half that is left and nothing past it.
    SWaveSpec spec;
    std::vector<int16_t> anSamples(65536 * 2 + 10, 1000);
    spec.strData = Samples16(anSamples);
    const auto path = Write(BuildWave(spec));
    const std::string strBefore = Read(path);
    // The data takes 262164 bytes after a 44-byte header. Cutting off half leaves 131082 bytes of
    // data, 65541 whole samples, so the last two bytes of the file are still one complete sample.
    const auto nCut = std::uintmax_t(strBefore.size() - spec.strData.size() / 2);
    int nPeak = 0;
    ASSERT_EQ(0, NormalizeWaveFile(CWString::FromUtf8(path.string()), 50, 92, nPeak, [&](int nPass, int nPercent) {
                  // The end of pass 1 is the moment between scanning and writing. A long file
                  // reports it twice, and the second resize to the same length changes nothing.
                  if (nPass == 1 && nPercent == 100)
                      std::filesystem::resize_file(path, nCut);
              }));
    const std::string strAfter = Read(path);
    ASSERT_EQ(strAfter.size(), nCut);
    // The samples left took the gain: 1000 x 16777 / 1024.
    int16_t nFirst = 0, nLast = 0;
    std::memcpy(&nFirst, strAfter.data() + (strBefore.size() - spec.strData.size()), 2);
    std::memcpy(&nLast, strAfter.data() + strAfter.size() - 2, 2);
    // The gain is 33554 x 50 / 100 = 16777. The product 16777000 plus 512, shifted right by 10, is
    // 16384, and the last sample shows that the pass reached the new end of the file.
    EXPECT_EQ(nFirst, 16384);
    EXPECT_EQ(nLast, 16384);
}
