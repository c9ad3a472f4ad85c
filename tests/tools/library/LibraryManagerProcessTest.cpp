// The built program started headless with two libraries listed opens the one the library
// manager keeps as current.

#include <filesystem>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/library/LibraryList.h"
#include "tools/library/LibraryManagerDlg.h"

namespace fs = std::filesystem;

namespace {

class LibraryManagerProcessTest : public CHalvoraTest {
protected:
    static void WriteSetting(const CWString& strKey, const CWString& strName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(strKey, key, kSettingsCreate));
        key.WriteString(strName, strValue);
        key.Close();
        CloseSettingsRegistry();
    }
};

TEST_F(LibraryManagerProcessTest, StartUpLoadsTheLibraryTheManagerKeepsAsCurrent)
{
    const std::string strSecond = (HomePath() / "Second Library").string() + "/";
    WriteSetting(kLibraryListKey, u"Music", CWString::FromUtf8((HomePath() / "Music Library").string() + "/"));
    WriteSetting(kLibraryListKey, u"Second", CWString::FromUtf8(strSecond));
    WriteSetting(kPreferencesKeyName, kLibraryDirectorySetting, CWString::FromUtf8(strSecond));

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const bool bLoaded = WaitForProgramLog("Library: Second Folder: " + strSecond);
    EXPECT_EQ(0, EndProgram(nProgram));
    EXPECT_TRUE(bLoaded) << "the program did not open the second library";
    // The library's files went to its own folder.
    EXPECT_TRUE(fs::is_directory(HomePath() / "Second Library"));
    EXPECT_FALSE(fs::exists(HomePath() / "Music Library"));
}

} // namespace
