// The built program as a user starts it, headless, on an empty library: the library it leaves
// behind has the audio, images and video schemes and no documents scheme.

#include <filesystem>

#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

class MediaModesProcessTest : public CHalvoraTest {};

TEST_F(MediaModesProcessTest, AnEmptyLibraryGetsTheThreeMediaSchemes)
{
    const fs::path screenshot = HomePath() / "desktop.png";
    const pid_t nProgram = StartProgram({}, {.screenshot = screenshot});
    ASSERT_GT(nProgram, 0);
    const bool bShot = WaitForScreenshot(screenshot);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShot) << "the program wrote no snapshot";

    CHVDBCore core;
    ASSERT_EQ(
        eLibraryLoaded,
        core.LoadLibrary(u"Main", CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"), false, -1));
    CBrowserDB& schemes = *core.GetDatabase()->GetBSDB();
    EXPECT_NE(0, schemes.GetMediaTypeSchemeID(false, MEDIA_TYPE_SCHEME_AUDIO));
    EXPECT_NE(0, schemes.GetMediaTypeSchemeID(false, MEDIA_TYPE_SCHEME_IMAGES));
    EXPECT_NE(0, schemes.GetMediaTypeSchemeID(false, MEDIA_TYPE_SCHEME_VIDEO));
    EXPECT_EQ(0, schemes.GetMediaTypeSchemeID(false, MEDIA_TYPE_SCHEME_DOCUMENTS));
}

} // namespace
