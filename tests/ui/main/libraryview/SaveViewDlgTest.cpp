// The Save View dialog's proposed file: the name typed (or "View") in the current file's folder
// with its type, counted up while such a file exists.

#include "ui/main/libraryview/SaveViewDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/HalvoraTest.h"

namespace {

class SaveViewDlgTest : public CHalvoraTest {};

TEST_F(SaveViewDlgTest, TheProposedFileFollowsTheNameAndIsCountedUpWhileItExists)
{
    const std::filesystem::path folder = HomePath() / "Saved Views";
    std::filesystem::create_directories(folder);
    const CWString strFolder = CWString::FromUtf8(folder.string() + "/");
    const CWString strCurrent = strFolder + u"My View (1).zpx";
    EXPECT_EQ(strFolder + u"Jazz Вечер.zpx", ProposeSavedViewFile(strCurrent, u"Jazz Вечер"));
    EXPECT_EQ(strFolder + u"View.zpx", ProposeSavedViewFile(strCurrent, CWString()));
    std::ofstream(folder / "View.zpx") << "taken";
    EXPECT_EQ(strFolder + u"View (1).zpx", ProposeSavedViewFile(strCurrent, CWString()));
}

} // namespace
