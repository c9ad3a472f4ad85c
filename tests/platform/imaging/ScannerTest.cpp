// Scans put together from a scanner's frames, with every announcement held to the picture's
// bounds, and a scan from SANE's "test" backend, the stand-in for a real scanner.

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/imaging/Scanners.h"
#include "support/HalvoraTest.h"

namespace {

// A scanner that delivers the frames it was given, each in reads of a few bytes at most.
class CFakeSession final : public IScannerSession {
public:
    struct SFrame {
        SScanFrame shape;
        std::vector<uint8_t> aData;
    };
    explicit CFakeSession(std::vector<SFrame> aFrames, int nChunk = 7) : m_aFrames(std::move(aFrames)), m_nChunk(nChunk)
    {
    }

    bool StartFrame(SScanFrame& frame) override
    {
        if (m_nFrame >= m_aFrames.size())
            return false;
        frame = m_aFrames[m_nFrame].shape;
        m_nAt = 0;
        ++m_nFrame;
        return true;
    }
    int Read(uint8_t* pData, int nMax) override
    {
        const std::vector<uint8_t>& aData = m_aFrames[m_nFrame - 1].aData;
        // A scanner may claim more than it was asked for: the reader must not trust it.
        const int nCount = std::min<int>(m_bOverclaim ? m_nChunk : std::min(m_nChunk, nMax),
                                         static_cast<int>(aData.size() - m_nAt));
        std::copy_n(aData.begin() + static_cast<long>(m_nAt), std::min(nCount, nMax), pData);
        m_nAt += static_cast<size_t>(nCount);
        return nCount;
    }

    bool m_bOverclaim = false;

private:
    std::vector<SFrame> m_aFrames;
    int m_nChunk;
    size_t m_nFrame = 0;
    size_t m_nAt = 0;
};

SScanFrame Shape(EScanFormat eFormat, int nWidth, int nLines, int nDepth, bool bLast = true, int nPadding = 0)
{
    SScanFrame frame;
    frame.eFormat = eFormat;
    frame.bLastFrame = bLast;
    frame.nPixelsPerLine = nWidth;
    frame.nLines = nLines;
    frame.nDepth = nDepth;
    const int nSamples = nWidth * (eFormat == EScanFormat::Rgb ? 3 : 1);
    frame.nBytesPerLine = (nSamples * nDepth + 7) / 8 + nPadding;
    return frame;
}

std::vector<uint8_t> Bytes(size_t nCount, uint8_t nFirst = 0)
{
    std::vector<uint8_t> aBytes(nCount);
    for (size_t i = 0; i < nCount; ++i)
        aBytes[i] = static_cast<uint8_t>(nFirst + i);
    return aBytes;
}

TEST(ScanReaderTest, FramesOfEveryFormAndDepthMakeOnePicture)
{
    // Gray, 8 bits, lines padded by one byte: the padding is dropped.
    {
        std::vector<uint8_t> aData = {10, 20, 30, 99, 40, 50, 60, 99};
        CFakeSession session({{Shape(EScanFormat::Gray, 3, 2, 8, true, 1), aData}}, 3);
        SScanImage image;
        ASSERT_TRUE(ReadScan(session, image, nullptr));
        EXPECT_EQ(3, image.nWidth);
        EXPECT_EQ(2, image.nHeight);
        EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 40, 50, 60}), image.aPixels);
        const std::vector<uint8_t> aPnm = image.ToPnm();
        EXPECT_EQ("P5\n3 2\n255\n", std::string(aPnm.begin(), aPnm.begin() + 11));
    }
    // Line art: a set bit is black.
    {
        CFakeSession session({{Shape(EScanFormat::Gray, 10, 1, 1), {0b10100000, 0b01000000}}});
        SScanImage image;
        ASSERT_TRUE(ReadScan(session, image, nullptr));
        EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255, 255, 255, 255, 255, 255, 0}), image.aPixels);
    }
    // RGB of 16 bits a sample (the host's order): the high byte is kept.
    {
        const std::vector<uint16_t> aSamples = {0x1200, 0x34ff, 0x5601, 0xff00, 0x0000, 0x8080};
        std::vector<uint8_t> aData(aSamples.size() * 2);
        std::memcpy(aData.data(), aSamples.data(), aData.size());
        CFakeSession session({{Shape(EScanFormat::Rgb, 2, 1, 16), aData}});
        SScanImage image;
        ASSERT_TRUE(ReadScan(session, image, nullptr));
        EXPECT_EQ(3, image.nChannels);
        EXPECT_EQ((std::vector<uint8_t>{0x12, 0x34, 0x56, 0xff, 0x00, 0x80}), image.aPixels);
    }
    // Three passes, blue first, each into its own place; a hand scanner's unknown length.
    {
        CFakeSession session({{Shape(EScanFormat::Blue, 2, -1, 8, false), {1, 2, 3, 4}},
                              {Shape(EScanFormat::Red, 2, 2, 8, false), {5, 6, 7, 8}},
                              {Shape(EScanFormat::Green, 2, -1, 8, true), {9, 10, 11, 12}}});
        SScanImage image;
        ASSERT_TRUE(ReadScan(session, image, nullptr));
        EXPECT_EQ(2, image.nHeight);
        EXPECT_EQ((std::vector<uint8_t>{5, 9, 1, 6, 10, 2, 7, 11, 3, 8, 12, 4}), image.aPixels);
    }
}

TEST(ScanReaderTest, AScannerThatBreaksItsAnnouncementFailsTheScan)
{
    using SFrame = CFakeSession::SFrame;
    struct SCase {
        std::vector<SFrame> aFrames;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{{Shape(EScanFormat::Gray, 4, 2, 8), Bytes(12)}}, "a line more than announced"},
        {{{Shape(EScanFormat::Gray, 4, 2, 8), Bytes(6)}}, "a frame that ends inside a line"},
        {{{Shape(EScanFormat::Gray, 4, 3, 8), Bytes(8)}}, "fewer lines than announced"},
        {{{Shape(EScanFormat::Gray, 4, 2, 8, true, -1), Bytes(6)}}, "lines shorter than their pixels"},
        {{{Shape(EScanFormat::Gray, 0, 2, 8), {}}}, "no pixels"},
        {{{Shape(EScanFormat::Gray, 4, 2, 12), Bytes(12)}}, "a depth no scanner has"},
        {{{Shape(EScanFormat::Gray, 1 << 20, 1 << 20, 8), Bytes(16)}}, "a picture larger than memory allows"},
        {{{Shape(EScanFormat::Red, 2, 1, 8, false), Bytes(2)}, {Shape(EScanFormat::Green, 2, 1, 8, true), Bytes(2)}},
         "a colour pass missing"},
        {{{Shape(EScanFormat::Red, 2, 1, 8, false), Bytes(2)}, {Shape(EScanFormat::Green, 3, 1, 8, false), Bytes(3)}},
         "passes of different widths"},
        {{{Shape(EScanFormat::Red, 2, 1, 8, false), Bytes(2)}, {Shape(EScanFormat::Red, 2, 1, 8, false), Bytes(2)}},
         "a pass twice"},
        {{{Shape(EScanFormat::Gray, 2, 1, 8, false), Bytes(2)}, {Shape(EScanFormat::Gray, 2, 1, 8), Bytes(2)}},
         "a gray frame after the first"},
        {{{Shape(EScanFormat::Gray, 2, 1, 8, false), Bytes(2)}}, "frames announced that never come"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CFakeSession session(c.aFrames);
        SScanImage image;
        EXPECT_FALSE(ReadScan(session, image, nullptr));
        EXPECT_TRUE(image.aPixels.empty());
    }
    // A read that claims more bytes than it was asked for.
    CFakeSession session({{Shape(EScanFormat::Gray, 2, 4, 8), Bytes(8)}}, 5);
    session.m_bOverclaim = true;
    SScanImage image;
    EXPECT_FALSE(ReadScan(session, image, nullptr));
    // A cancel stops the scan.
    CFakeSession cancelled({{Shape(EScanFormat::Gray, 2, 1, 8), Bytes(2)}});
    const std::atomic<bool> bCancel{true};
    EXPECT_FALSE(ReadScan(cancelled, image, &bCancel));
}

class SaneTestBackendTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Only the "test" backend is loaded: no real scanner is looked for.
        const std::filesystem::path config = HomePath() / "sane";
        std::filesystem::create_directories(config);
        std::ofstream(config / "dll.conf") << "test\n";
        ASSERT_EQ(0, setenv("SANE_CONFIG_DIR", config.c_str(), 1));
        // SANE unloads the backend when it exits, and the test backend leaves its read buffer
        // behind: kept loaded, the leak names its library, which the leak checker then passes over.
        (void)dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    }
};

TEST_F(SaneTestBackendTest, SanesTestScannerScansAGrayPage)
{
#if defined(HALVORA_SANITIZE_THREAD)
    GTEST_SKIP() << "SANE's test backend cancels its reader thread asynchronously, which the ThreadSanitizer "
                    "runtime does not survive (it hangs or crashes at random)";
#endif
    IScanners& scanners = GetScanners();
    const std::vector<SScannerInfo> aScanners = scanners.ListScanners();
    ASSERT_FALSE(aScanners.empty()) << "SANE's test backend (package libsane1) is not there";
    EXPECT_EQ(CWString(u"test:0"), aScanners[0].strName);
    std::unique_ptr<IScannerSession> spSession = scanners.Open(aScanners[0].strName);
    ASSERT_NE(nullptr, spSession);
    SScanImage image;
    ASSERT_TRUE(ReadScan(*spSession, image, nullptr));
    EXPECT_EQ(1, image.nChannels);
    EXPECT_GT(image.nWidth, 0);
    EXPECT_GT(image.nHeight, 0);
    EXPECT_EQ(static_cast<size_t>(image.nWidth) * image.nHeight, image.aPixels.size());
    EXPECT_EQ(nullptr, scanners.Open(u"test:nonesuch"));
}

// The backend ends each page's reader thread as the last bytes are read; caught while it
// frees its buffer, the reader would hold the allocator's lock for ever and the scan wait for it.
TEST_F(SaneTestBackendTest, PageAfterPageEachScanEndsWhileOtherThreadsAllocate)
{
#if defined(HALVORA_SANITIZE_THREAD)
    GTEST_SKIP() << "SANE's test backend cancels its reader thread asynchronously, which the ThreadSanitizer "
                    "runtime does not survive (it hangs or crashes at random)";
#endif
    constexpr int kPages = 2000;
    std::atomic<bool> bDone{false};
    std::thread churn([&] {
        std::vector<std::unique_ptr<uint8_t[]>> aBlocks(16);
        for (size_t n = 64; !bDone.load(); n = n * 7 % 6000 + 64)
            aBlocks[n % aBlocks.size()].reset(new uint8_t[n]);
    });
    IScanners& scanners = GetScanners();
    int nScanned = 0;
    for (; nScanned < kPages; ++nScanned) {
        std::unique_ptr<IScannerSession> spSession = scanners.Open(u"test:0");
        SScanImage image;
        if (!spSession || !ReadScan(*spSession, image, nullptr) || image.nHeight <= 0)
            break;
    }
    bDone = true;
    churn.join();
    EXPECT_EQ(kPages, nScanned);
}

} // namespace
