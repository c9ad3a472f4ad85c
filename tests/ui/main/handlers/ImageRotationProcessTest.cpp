// The built program turns a picture of its library: with the picture listed in the Images view,
// the user's shortcut for "rotate right" reaches the tools command handler, which turns the
// JPEG losslessly on its worker thread and replaces the file with the whole turned copy.

#include <cairo.h>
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
    static bool WriteInput(const fs::path& input, const std::string& strLines)
    {
        int nPipe = -1;
        if (!WaitUntil([&] { return (nPipe = open(input.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }))
            return false;
        const bool bWritten = write(nPipe, strLines.data(), strLines.size()) == static_cast<ssize_t>(strLines.size());
        close(nPipe);
        return bWritten;
    }
    // The lowest line of dark text in the band of columns (the last row of the list), or -1.
    static int LowestTextLine(const fs::path& png, int x0, int x1, int y0, int y1)
    {
        cairo_surface_t* pPng = cairo_image_surface_create_from_png(png.c_str());
        int nLine = -1;
        if (cairo_surface_status(pPng) == CAIRO_STATUS_SUCCESS) {
            const auto* pData = cairo_image_surface_get_data(pPng);
            const int nStride = cairo_image_surface_get_stride(pPng);
            for (int y = y1 - 1; y >= y0 && nLine < 0; --y) {
                for (int x = x0; x < x1; ++x) {
                    const uint32_t nPixel = reinterpret_cast<const uint32_t*>(pData + y * nStride)[x];
                    if (((nPixel >> 16) & 0xFF) < 80 && ((nPixel >> 8) & 0xFF) < 80 && (nPixel & 0xFF) < 80) {
                        nLine = y;
                        break;
                    }
                }
            }
        }
        cairo_surface_destroy(pPng);
        return nLine;
    }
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
    bool bListed = false;
    if (WaitForScreenshot(start.screenshot)) {
        const std::map<std::string, RECT> mapParts = ReadScreenshotLayout(start.screenshot);
        if (mapParts.count("Main Frame - Tree")) {
            const RECT rcTree = mapParts.at("Main Frame - Tree");
            // The tree's items from the top until the Images view lists the picture.
            const auto Views = [&] {
                const std::string strLog = ReadTextFile(log);
                size_t nViews = 0;
                for (size_t n = strLog.find("View info name: "); n != std::string::npos;
                     n = strLog.find("View info name: ", n + 1))
                    ++nViews;
                return nViews;
            };
            // Each click shows a view; the Images view lists the picture.
            for (int y = rcTree.top + 8; y < rcTree.top + 120 && !bListed; y += 13) {
                const size_t nBefore = Views();
                (void)WriteInput(input, "click " + std::to_string(rcTree.left + 30) + ' ' + std::to_string(y) + '\n');
                (void)WaitUntil([&] { return Views() > nBefore; }, std::chrono::seconds(2));
                bListed = ReadTextFile(log).find("View info name: Images") != std::string::npos &&
                          WaitUntil([&] { return ReadTextFile(log).find("Status: photo (") != std::string::npos; });
            }
        }
    }
    bool bTurned = false;
    if (bListed) {
        // The user clicks the picture's row (the lowest text in the Name column once the list is
        // painted), then presses Ctrl+R; a press that found nothing selected is tried again.
        const RECT rcView = ReadScreenshotLayout(start.screenshot).at("Main Frame - HV View 1");
        for (int nTry = 0; nTry < 5 && !bTurned; ++nTry) {
            const fs::path listed = HomePath() / ("listed" + std::to_string(nTry) + ".png");
            int nRow = -1;
            if (WriteInput(input, "snapshot " + listed.string() + '\n') && WaitForScreenshot(listed))
                nRow = LowestTextLine(listed, rcView.left + 170, rcView.left + 205, rcView.top, rcView.bottom);
            const std::string strClick = "click " + std::to_string(rcView.left + 190) + ' ' + std::to_string(nRow - 3) +
                                         '\n';
            bTurned = nRow > 0 && WriteInput(input, strClick + "press 17\ntype 82\nrelease 17\n") &&
                      WaitUntil(
                          [&] {
                              const std::vector<uint8_t> aNow = ReadBytes(photo);
                              return aNow != aJpeg && DecodeTestJpeg(aNow).nWidth == 32;
                          },
                          std::chrono::seconds(3));
        }
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bListed) << "the Images view never listed the picture";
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

} // namespace
