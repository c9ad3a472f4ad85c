// The stack indicator as a user meets it: pictures stacked in the library show in Images as
// thumbnails, the closed stack as its top alone with the closed stack's overlay in the top right
// corner of its picture. A click on the overlay opens the stack: the top gets the open stack's
// overlay and each member the member's.

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ScopedLock.h"
#include "DesktopTest.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 3;
constexpr int kPictureSide = 120;
// The pictures' brown, far from the overlays' colours and the window's greys and blues.
constexpr uint32_t kPictureColour = 0xA05A32;
constexpr int kPictureTolerance = 12;
// The overlays' fills (scripts/make-stack-overlays).
constexpr uint32_t kClosedStackColour = 0xFF8C00;
constexpr uint32_t kOpenStackColour = 0x00AA50;
constexpr uint32_t kMemberColour = 0x963CC8;
// Images in the tree, from the tree's top left corner: the row below Audio.
constexpr POINT kImagesInTree{kAudioInTree.x, kAudioInTree.y + 17};
bool IsEmptyBox(const RECT& rc)
{
    return rc.right <= rc.left;
}

class DesktopStackIndicatorTest : public CDesktopTest {
protected:
    // The imported pictures stacked into one closed stack, as the file list's "Stack Files" does.
    void StackThePictures()
    {
        HVDB library(u"Library", CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
        ASSERT_TRUE(library.Load());
        CMediaInfoArray pictures(&library);
        {
            CScopedLock lock(library.GetLock());
            library.GetFileMap()->ForEachFileLocked([&](const CMediaFile* pFile) {
                if (const_cast<CMediaFile*>(pFile)->GetString(u"Media Type") == u"Image")
                    pictures.Append(pFile->GetKey());
            });
        }
        ASSERT_EQ(pictures.GetCount(), kPictures) << "the pictures were not imported";
        CFileStackHelper stacks(&library);
        ASSERT_TRUE(stacks.StackFiles(pictures, pictures.GetKeyAt(0)));
        ASSERT_TRUE(library.Save(true, true));
    }
};

TEST_F(DesktopStackIndicatorTest, AClosedStackShowsItsOverlayWhichOpensItToTheMembersOverlays)
{
    const fs::path pictures = HomePath() / "pictures";
    fs::create_directories(pictures);
    for (int i = 0; i < kPictures; ++i)
        std::ofstream(pictures / ("Picture " + std::to_string(i) + ".bmp"), std::ios::binary)
            << SolidBmpBytes(kPictureColour, kPictureSide);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", pictures.string()})));
    ASSERT_NO_FATAL_FAILURE(StackThePictures());
    ASSERT_TRUE(StartOnDesktop());

    const POINT ptImages = PointIn("Main Frame - Tree", kImagesInTree);
    Desktop().Click(ptImages.x, ptImages.y);
    const POINT ptView = PointIn("Main Frame - HV View 1", POINT{0, 0});
    const RECT rcView{ptView.x, ptView.y, MainWindow().right, MainWindow().bottom};
    RECT rcPicture{};
    RECT rcOverlay{};
    // One tile, the top's: its picture with the overlay in its top right corner, a fifth of the
    // picture's size (the picture's room reaches 4 pixels right of the picture).
    EXPECT_TRUE(WaitForScreen("closed-stack", [&](const SScreenImage& screen) {
        rcPicture = ColourBox(screen, rcView, kPictureColour, kPictureTolerance);
        rcOverlay = ColourBox(screen, rcView, kClosedStackColour);
        return !IsEmptyBox(rcPicture) && !IsEmptyBox(rcOverlay);
    })) << "the closed stack showed no overlay";
    ASSERT_FALSE(IsEmptyBox(rcOverlay));
    const int nPictureWidth = rcPicture.right - rcPicture.left;
    EXPECT_GE(rcOverlay.left, rcPicture.left + nPictureWidth / 2) << "the overlay is not in the right half";
    EXPECT_LE(rcOverlay.right, rcPicture.right + 4);
    EXPECT_LT(rcOverlay.top, rcPicture.top + (rcPicture.bottom - rcPicture.top) / 4) << "the overlay is not at the top";
    EXPECT_LE(rcOverlay.right - rcOverlay.left, nPictureWidth / 5 + 2);

    Desktop().Click((rcOverlay.left + rcOverlay.right) / 2, (rcOverlay.top + rcOverlay.bottom) / 2);
    EXPECT_TRUE(WaitForScreen("open-stack", [&](const SScreenImage& screen) {
        return !IsEmptyBox(ColourBox(screen, rcView, kOpenStackColour)) &&
               !IsEmptyBox(ColourBox(screen, rcView, kMemberColour)) &&
               IsEmptyBox(ColourBox(screen, rcView, kClosedStackColour));
    })) << "a click on the overlay did not open the stack";
}

} // namespace
