/*
 * Checks how folder numbers, XDG variables and the HALVORA_HOME setting turn into paths, with the
 * test's own home folder as the root of what is expected. The fixture builds expected paths with
 * Home, writes a user-dirs file where a test wants one, and folds a failed lookup into the text
 * "<failed>" so that results compare as plain strings. The last two tests change process-wide
 * state (environment variables, the working folder), so they collect their results first, put the
 * state back and compare afterwards.
 */
#include "platform/shell/KnownFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/HalvoraTest.h"

namespace {

class KnownFolderTest : public CHalvoraTest {
protected:
    // An empty strBelow gives the home with a trailing slash, because joining a path with ""
    // appends a separator; the profile check depends on that.
    CWString Home(const std::string& strBelow) const { return CWString::FromUtf8((HomePath() / strBelow).string()); }

    void WriteUserDirs(const std::string& strText) const
    {
        std::filesystem::create_directories(HomePath() / "config");
        std::ofstream(HomePath() / "config/user-dirs.dirs") << strText;
    }

    CWString PathOf(int nCsidl) const
    {
        // Filled beforehand so that a call which reports success without writing a path shows up
        // as "stale" in the comparison.
        WCHAR szPath[MAX_PATH] = u"stale";
        const HRESULT hr = SHGetFolderPathW(nullptr, nCsidl, nullptr, SHGFP_TYPE_CURRENT, szPath);
        return SUCCEEDED(hr) ? CWString(szPath) : CWString(u"<failed>");
    }
};

TEST_F(KnownFolderTest, FoldersLieUnderTheTestHome)
{
    std::filesystem::create_directories(HomePath() / "Music");
    EXPECT_EQ(Home("Music"), PathOf(CSIDL_MYMUSIC)) << "the standard folder when user-dirs names none";
    // Has to come before the lookup with the create flag, which makes Pictures and would turn this
    // failure into a success.
    EXPECT_EQ(u"<failed>", PathOf(CSIDL_MYPICTURES)) << "a missing folder fails without the create flag";
    EXPECT_EQ(Home("Pictures"), PathOf(CSIDL_MYPICTURES | CSIDL_FLAG_CREATE));
    EXPECT_TRUE(std::filesystem::is_directory(HomePath() / "Pictures"));
    EXPECT_EQ(Home("data"), PathOf(CSIDL_APPDATA | CSIDL_FLAG_CREATE));
    EXPECT_EQ(Home(""), PathOf(CSIDL_PROFILE) + u"/");
    EXPECT_EQ(u"<failed>", PathOf(CSIDL_DRIVES)) << "a virtual folder has no path";
    EXPECT_EQ(u"<failed>", PathOf(CSIDL_WINDOWS));

    WCHAR szPath[MAX_PATH];
    // szPath is uninitialised here, so the check that follows expects the failing call itself to
    // write the empty string.
    EXPECT_EQ(E_INVALIDARG, SHGetFolderPathW(nullptr, 0x7F, nullptr, SHGFP_TYPE_CURRENT, szPath));
    EXPECT_EQ(0, szPath[0]);
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, szPath, CSIDL_MYVIDEO, TRUE));
    EXPECT_EQ(Home("Videos"), CWString(szPath));
}

TEST_F(KnownFolderTest, UserDirsFileNamesTheFolders)
{
    std::filesystem::create_directories(HomePath() / "Musik");
    std::filesystem::create_directories(HomePath() / "elsewhere/Bilder");
    WriteUserDirs("# written by xdg-user-dirs-update\n"
                  "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                  "XDG_PICTURES_DIR=\"" +
                  (HomePath() / "elsewhere/Bilder").string() +
                  "\"\n"
                  "XDG_VIDEOS_DIR=\"$HOME/\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n");
    EXPECT_EQ(Home("Musik"), PathOf(CSIDL_MYMUSIC));
    EXPECT_EQ(Home("elsewhere/Bilder"), PathOf(CSIDL_MYPICTURES));
    // Both entries are well formed and still give an empty string: one resolves to the home
    // itself, the other to a folder this test does not create.
    EXPECT_EQ("", ReadXdgUserDirUtf8("XDG_VIDEOS_DIR")) << "the home itself names no folder";
    EXPECT_EQ("", ReadXdgUserDirUtf8("XDG_DOCUMENTS_DIR")) << "a folder that does not exist";
    EXPECT_EQ(u"<failed>", PathOf(CSIDL_MYVIDEO));
}

TEST_F(KnownFolderTest, XdgBasesWithoutHalvoraHome)
{
    // Copied before the variable changes, since the pointer from getenv need not survive setenv or
    // unsetenv. The variable must be set at this point: a std::string cannot be built from null.
    const std::string strHalvoraHome = std::getenv("HALVORA_HOME");
    ::unsetenv("HALVORA_HOME");
    const char* pszOldData = std::getenv("XDG_DATA_HOME");
    const std::string strOldData = pszOldData ? pszOldData : "";
    ::setenv("XDG_DATA_HOME", (HomePath() / "xdg-data").c_str(), 1);
    const std::string strData = GetXdgBaseFolderUtf8(EXdgBase::Data);
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    const std::string strRelative = GetXdgBaseFolderUtf8(EXdgBase::Data);
    // The old pointer is merely tested for null, which tells an unset variable from an empty one;
    // the value itself comes from the copy.
    pszOldData ? ::setenv("XDG_DATA_HOME", strOldData.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    ::setenv("HALVORA_HOME", strHalvoraHome.c_str(), 1);

    EXPECT_EQ((HomePath() / "xdg-data").string() + "/", strData);
    EXPECT_NE(std::string::npos, strRelative.find("/.local/share/"));
}

TEST_F(KnownFolderTest, ARelativeHalvoraHomeIsTakenFromTheWorkingFolder)
{
    const std::string strHalvoraHome = std::getenv("HALVORA_HOME");
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(HomePath());
    ::setenv("HALVORA_HOME", "portable/home", 1);
    const std::string strHome = GetHalvoraHomeUtf8();
    const std::string strData = GetXdgBaseFolderUtf8(EXdgBase::Data);
    // Pinning has to happen while the working folder is still the test home, because the relative
    // value is resolved against the folder current at that moment.
    PinHalvoraHome();
    const std::string strPinned = std::getenv("HALVORA_HOME");
    std::filesystem::current_path(working);
    const std::string strAfterMove = GetHalvoraHomeUtf8();
    ::setenv("HALVORA_HOME", strHalvoraHome.c_str(), 1);

    const std::string strExpected = (HomePath() / "portable/home").string() + "/";
    EXPECT_EQ(strExpected, strHome);
    EXPECT_EQ(strExpected + "data/", strData);
    EXPECT_EQ(strExpected, strPinned) << "pinned as an absolute folder";
    EXPECT_EQ(strExpected, strAfterMove) << "a later change of folder keeps the pinned home";
}

} // namespace
