// The built program turns a picture of its library: with the picture listed in the start view,
// the user's shortcut for "rotate right" reaches the tools command handler, which turns the
// JPEG losslessly on its worker thread and replaces the file with the whole turned copy.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "JpegTestSupport.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/folders/Folders.h"

namespace fs = std::filesystem;

namespace {

class ImageRotationProcessTest : public CHalvoraTest {
protected:
    static std::vector<uint8_t> ReadBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(ImageRotationProcessTest, TheRotateShortcutTurnsTheListedPictureOnDisk)
{
    const fs::path pictures = HomePath() / "pictures";
    fs::create_directories(pictures);
    const fs::path photo = pictures / "photo.jpg";
    const std::vector<uint8_t> aJpeg = MakeTestJpeg(48, 32);
    std::ofstream(photo, std::ios::binary)
        .write(reinterpret_cast<const char*>(aJpeg.data()), std::streamsize(aJpeg.size()));
    const pid_t nImport = StartProgram({"/SilentImport", pictures.string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));

    const fs::path custom = fs::path(GetApplicationDataFolder().ToUtf8()) / "Data" / "Custom Resources";
    fs::create_directories(custom);
    std::ofstream(custom / "Resource.xml")
        << "<ZNRS Version=\"1.0\"><ACCELERATORS><Entry Key=\"Ctrl;R\" Command=\"31002\" Param=\"0\"/>"
           "</ACCELERATORS></ZNRS>";
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const fs::path log = HomePath() / "data" / "Log.txt";
    // The start view lists the library's one file, the picture, in its first row.
    const bool bListed = WaitForScreenshot(start.screenshot) &&
                         ReadScreenshotLayout(start.screenshot).count("Main Frame - HV View 1") != 0;
    bool bTurned = false;
    if (bListed) {
        // The user clicks the picture's row below the column header, then presses Ctrl+R; a
        // click that selected nothing yet (the list still filling) is tried again.
        const RECT rcView = ReadScreenshotLayout(start.screenshot).at("Main Frame - HV View 1");
        const std::string strClick = "click " + std::to_string(rcView.left + 60) + ' ' +
                                     std::to_string(rcView.top + 30) + '\n';
        for (int nTry = 0; nTry < 5 && !bTurned; ++nTry) {
            bTurned = WriteProgramInput(input, strClick) &&
                      WaitUntil([&] { return ReadTextFile(log).find("Status: photo (") != std::string::npos; },
                                std::chrono::seconds(3)) &&
                      WriteProgramInput(input, "press 17\ntype 82\nrelease 17\n") &&
                      WaitUntil(
                          [&] {
                              const std::vector<uint8_t> aNow = ReadBytes(photo);
                              return aNow != aJpeg && DecodeTestJpeg(aNow).nWidth == 32;
                          },
                          std::chrono::seconds(3));
        }
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bListed) << "the program never showed its view";
    ASSERT_TRUE(bTurned) << "the shortcut did not turn the picture";
    const STestImage turned = DecodeTestJpeg(ReadBytes(photo));
    EXPECT_EQ(turned.nWidth, 32);
    EXPECT_EQ(turned.nHeight, 48);
    EXPECT_TRUE(fs::is_regular_file(photo));
    size_t nLeftovers = 0;
    for (const auto& entry : fs::directory_iterator(pictures))
        nLeftovers += entry.path() != photo ? 1 : 0;
    EXPECT_EQ(nLeftovers, 0u) << "no temporary file is left beside the picture";
}

// A picture another program wrote is imported with its size: the status of the listed picture
// gives its width and height, not a bare "x".
TEST_F(ImageRotationProcessTest, AnImportedPicturesStatusGivesItsSize)
{
    const fs::path pictures = HomePath() / "pictures";
    fs::create_directories(pictures);
    const std::vector<uint8_t> aJpeg = MakeTestJpeg(1600, 1200);
    std::ofstream(pictures / "photo.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(aJpeg.data()), std::streamsize(aJpeg.size()));
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", pictures.string()})));
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const fs::path log = HomePath() / "data" / "Log.txt";
    const bool bListed = WaitForScreenshot(start.screenshot) &&
                         ReadScreenshotLayout(start.screenshot).count("Main Frame - HV View 1") != 0;
    bool bStatus = false;
    if (bListed) {
        const RECT rcView = ReadScreenshotLayout(start.screenshot).at("Main Frame - HV View 1");
        const std::string strClick = "click " + std::to_string(rcView.left + 60) + ' ' +
                                     std::to_string(rcView.top + 30) + '\n';
        // A click that selected nothing yet (the list still filling) is given again.
        for (int nTry = 0; nTry < 5 && !bStatus; ++nTry)
            bStatus = WriteProgramInput(input, strClick) &&
                      WaitUntil([&] { return ReadTextFile(log).find("Status: photo (") != std::string::npos; },
                                std::chrono::seconds(3));
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bListed) << "the program never showed its view";
    ASSERT_TRUE(bStatus) << "the picture's row gave no status";
    const std::string strLog = ReadTextFile(log);
    EXPECT_NE(std::string::npos, strLog.find("Status: photo (JPG - 1600x1200 - "))
        << strLog.substr(strLog.find("Status: photo ("), 80);
}

} // namespace
