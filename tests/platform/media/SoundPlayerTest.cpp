// A completion sound plays to its end on the null output of a machine without a sound server;
// a file that is missing or no sound is refused. A sound of the user interface plays on while
// the caller goes on, and a new one takes its place.

#include "platform/media/SoundPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"

namespace {

using SoundPlayerTest = CHalvoraTest;

// A tenth of a second of 8 kHz mono silence.
std::string ShortWave()
{
    const auto le32 = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
    const auto le16 = [](uint16_t n) { return std::string{char(n), char(n >> 8)}; };
    const std::string strData(1600, '\0');
    return "RIFF" + le32(static_cast<uint32_t>(36 + strData.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
           le32(8000) + le32(16000) + le16(2) + le16(16) + "data" + le32(static_cast<uint32_t>(strData.size())) +
           strData;
}

TEST_F(SoundPlayerTest, ASoundPlaysToItsEndAndOtherFilesAreRefused)
{
    struct SCase {
        const char* pszName;
        std::string strBytes;
        bool bPlays;
    };
    const SCase kCases[] = {
        {"done.wav", ShortWave(), true},
        {"text.wav", "no sound in here", false},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::filesystem::path path = HomePath() / c.pszName;
        std::ofstream(path, std::ios::binary) << c.strBytes;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.bPlays, PlaySoundFileToEnd(CWString::FromUtf8(path.string())));
        if (c.bPlays)
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90)) << "ended early";
    }
    EXPECT_FALSE(PlaySoundFileToEnd(CWString::FromUtf8((HomePath() / "missing.wav").string())));
}

TEST_F(SoundPlayerTest, AnInterfaceSoundReturnsAtOnceAndANewOneReplacesIt)
{
    const std::filesystem::path path = HomePath() / "select.wav";
    std::ofstream(path, std::ios::binary) << ShortWave();
    const CWString strPath = CWString::FromUtf8(path.string());
    EXPECT_TRUE(PlaySoundFileAsync(strPath));
    EXPECT_TRUE(PlaySoundFileAsync(strPath)) << "the second takes the first's place";
    EXPECT_FALSE(PlaySoundFileAsync(CWString::FromUtf8((HomePath() / "missing.wav").string())));
    EXPECT_FALSE(PlaySoundFileAsync(CWString()));
    StopSoundFileAsync();
    StopSoundFileAsync();
}

} // namespace
