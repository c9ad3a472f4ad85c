/*
 * These tests check where the program finds its folders, data files, mount points and version
 * details. Most build a small tree below the test home, point environment variables or a user-dirs
 * file at it, and compare the returned paths as UTF-8 text. Folder getters return paths ending in
 * a slash, and an empty string when there is no such folder. The getters follow changes to the
 * environment between calls, so the tests can switch variables midway. Environment, data file
 * language and main thread id are shared by the whole process, so each test that changes one puts
 * it back.
 */
#include "system/folders/Folders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/NumberText.h"
#include "support/HalvoraTest.h"
#include "system/folders/ProcessInfo.h"
#include "system/folders/VersionInfo.h"

namespace fs = std::filesystem;

namespace {

// Sets or unsets environment variables for one scope and restores them after.
class CScopedEnvironment {
public:
    // Restores in reverse order because a variable may be saved more than once. After Set and then
    // Unset of XDG_CONFIG_HOME, the later entry holds the test value and the earlier one the
    // original, which must be written last.
    ~CScopedEnvironment()
    {
        for (auto it = m_aSaved.rbegin(); it != m_aSaved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    // The old value has to be saved before it is overwritten.
    void Set(const std::string& strName, const std::string& strValue)
    {
        Save(strName);
        setenv(strName.c_str(), strValue.c_str(), 1);
    }
    void Unset(const std::string& strName)
    {
        Save(strName);
        unsetenv(strName.c_str());
    }

private:
    // Copies the value, since the pointer from getenv may not survive the next setenv. A variable
    // that was not set is stored as nullopt, so it is later unset rather than set to empty.
    void Save(const std::string& strName)
    {
        const char* psz = std::getenv(strName.c_str());
        m_aSaved.emplace_back(strName, psz ? std::optional<std::string>(psz) : std::nullopt);
    }
    // One entry for each change, in order; repeated names are kept on purpose.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_aSaved;
};

std::string Utf8(const CWString& str)
{
    return str.ToUtf8();
}

// Follows symbolic links, so a link to a folder also counts; a path that does not exist gives
// false.
bool IsFolder(const std::string& strPath)
{
    struct stat st;
    return stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the parent folders first, because ofstream does not. The default text serves where only
// the file's existence matters.
void WriteFolderFile(const fs::path& path, const std::string& strText = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << strText;
}

class CFoldersTest : public CHalvoraTest {
protected:
    // Ends in a slash, as the returned folder paths do, so expected values can be built by
    // appending.
    std::string Home() const { return HomePath().string() + "/"; }
};

} // namespace

TEST_F(CFoldersTest, HalvoraHomeHoldsEveryFolderAndCreatesThem)
{
    struct SCase {
        // The getters share one signature, so a table of function pointers can run them through
        // the same checks.
        CWString (*pfnFolder)();
        const char* szBelowHome;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {GetSettingsFolder, "config/", "settings"},
        {GetApplicationDataFolder, "data/", "data"},
        {GetSharedDataFolder, "data/", "shared data is the data folder"},
        {GetCacheFolder, "cache/", "cache"},
        {GetRuntimeFolder, "runtime/", "runtime"},
        {GetTempFolder, "data/Temp/", "temporary folder inside the data folder"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const std::string strExpected = Home() + c.szBelowHome;
        EXPECT_EQ(strExpected, Utf8(c.pfnFolder()));
        // Asking for the folder is enough to create it; nothing made it beforehand.
        EXPECT_TRUE(IsFolder(strExpected));
    }
    // These two folders have no counterpart on this platform and stay empty.
    EXPECT_TRUE(GetWindowsFolder().IsEmpty());
    EXPECT_TRUE(GetSystemFolder().IsEmpty());
}

TEST_F(CFoldersTest, XdgBaseDirectoriesGetTheProductFolder)
{
    CScopedEnvironment env;
    // Has to go first: while HALVORA_HOME is set, it takes precedence over the XDG variables.
    env.Unset("HALVORA_HOME");
    env.Set("HOME", Home() + "home");
    env.Set("XDG_CONFIG_HOME", Home() + "xdg-config");
    // Ends in a slash on purpose; the result must still have a single separator before the product
    // folder.
    env.Set("XDG_DATA_HOME", Home() + "xdg-data/");
    env.Set("XDG_CACHE_HOME", "relative/cache"); // not absolute: ignored
    env.Set("XDG_RUNTIME_DIR", Home() + "run");

    EXPECT_EQ(Home() + "xdg-config/halvora/", Utf8(GetSettingsFolder()));
    EXPECT_EQ(Home() + "xdg-data/halvora/", Utf8(GetApplicationDataFolder()));
    // The relative XDG_CACHE_HOME was ignored, so the cache falls back to .cache below HOME.
    EXPECT_EQ(Home() + "home/.cache/halvora/", Utf8(GetCacheFolder()));
    EXPECT_EQ(Home() + "run/halvora/", Utf8(GetRuntimeFolder()));
    EXPECT_EQ(Home() + "xdg-data/halvora/Temp/", Utf8(GetTempFolder()));
    EXPECT_TRUE(IsFolder(Home() + "home/.cache/halvora"));

    // With the variables gone, the defaults below HOME apply: .config and .local/share.
    env.Unset("XDG_CONFIG_HOME");
    env.Unset("XDG_DATA_HOME");
    EXPECT_EQ(Home() + "home/.config/halvora/", Utf8(GetSettingsFolder()));
    EXPECT_EQ(Home() + "home/.local/share/halvora/", Utf8(GetApplicationDataFolder()));
}

TEST_F(CFoldersTest, RuntimeFallbackIsPrivateAndRefusesAPlantedFolder)
{
    CScopedEnvironment env;
    env.Unset("HALVORA_HOME");
    // Without a runtime directory the folder is placed in TMPDIR, under a name that carries the
    // user id so that users sharing it do not collide.
    env.Unset("XDG_RUNTIME_DIR");
    env.Set("TMPDIR", Home() + "tmp");
    const std::string strExpected = Home() + "tmp/halvora-" + std::to_string(getuid()) + "/";

    EXPECT_EQ(strExpected, Utf8(GetRuntimeFolder()));
    struct stat st;
    ASSERT_EQ(0, stat(strExpected.c_str(), &st));
    // The mask keeps only the permission bits, as st_mode also holds the file type.
    EXPECT_EQ(0700u, st.st_mode & 0777);

    chmod(strExpected.c_str(), 0755);
    EXPECT_EQ(strExpected, Utf8(GetRuntimeFolder())) << "a loosened mode is tightened again";
    ASSERT_EQ(0, stat(strExpected.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);

    // Works because the folder is empty; fs::remove does not delete a folder with contents.
    fs::remove(strExpected);
    fs::create_directories(Home() + "elsewhere");
    // The link's name is built again without the trailing slash, since a link cannot be created
    // under a name that ends in one. Its target is a real folder of the same user, so being a link
    // is the only reason for the refusal.
    fs::create_directory_symlink(Home() + "elsewhere", Home() + "tmp/halvora-" + std::to_string(getuid()));
    EXPECT_TRUE(GetRuntimeFolder().IsEmpty()) << "a symbolic link in place of the folder is not ours";
}

TEST_F(CFoldersTest, UserFoldersComeFromTheUserDirsFileInsideHalvoraHome)
{
    EXPECT_TRUE(GetMyMusicFolder().IsEmpty()) << "no user-dirs file";

    // The folders named by the entries must exist to be returned. Missing is deliberately not
    // created.
    fs::create_directories(HomePath() / "Musik");
    fs::create_directories(HomePath() / "elsewhere" / "Bilder");
    WriteFolderFile(HomePath() / "config" / "user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                                              "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                                                              "XDG_PICTURES_DIR=\"" +
                                                                  HomePath().string() +
                                                                  "/elsewhere/Bilder\"\n"
                                                                  "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"
                                                                  "XDG_VIDEOS_DIR=\"$HOME/Missing\"\n");

    // $HOME in an entry stands for the test home here, while the pictures entry shows that an
    // absolute path is taken as it is.
    EXPECT_EQ(Home() + "Musik/", Utf8(GetMyMusicFolder()));
    EXPECT_EQ(Home() + "elsewhere/Bilder/", Utf8(GetMyPicturesFolder()));
    EXPECT_TRUE(GetMyDocumentsFolder().IsEmpty()) << "the home itself means the folder is disabled";
    EXPECT_TRUE(GetMyVideosFolder().IsEmpty()) << "a folder that does not exist";
}

// Without an entry the standard folder of the home stands in, once it exists; an entry that
// switches the folder off or names a missing one leaves none.
TEST_F(CFoldersTest, UserFoldersWithoutAnEntryAreTheStandardFoldersOfTheHome)
{
    EXPECT_TRUE(GetMyPicturesFolder().IsEmpty()) << "no entry and no ~/Pictures";
    // Creates all four standard folders, so the empty results further down come from the entries
    // in the file and not from absent folders.
    for (const char* pszFolder : {"Music", "Documents", "Pictures", "Videos"})
        fs::create_directories(HomePath() / pszFolder);
    EXPECT_EQ(Home() + "Music/", Utf8(GetMyMusicFolder())) << "no user-dirs file";
    WriteFolderFile(HomePath() / "config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                              "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"
                                                              "XDG_VIDEOS_DIR=\"$HOME/Missing\"\n");
    EXPECT_EQ(Home() + "Music/", Utf8(GetMyMusicFolder())) << "the file names no music folder";
    EXPECT_EQ(Home() + "Pictures/", Utf8(GetMyPicturesFolder()));
    EXPECT_TRUE(GetMyDocumentsFolder().IsEmpty()) << "switched off";
    // The standard Videos folder exists by now, yet it does not stand in for an entry that names
    // another folder.
    EXPECT_TRUE(GetMyVideosFolder().IsEmpty()) << "named, but missing";
}

TEST_F(CFoldersTest, FindDataFileSearchesTheFoldersOfItsModeInOrder)
{
    // Resource.xml and the Start page exist in two places and Logo in two picture types, so each
    // result shows which folder was searched first.
    const fs::path data = HomePath() / "data" / "Data";
    WriteFolderFile(data / "Default Resources" / "Resource.xml");
    WriteFolderFile(data / "Custom Resources" / "Resource.xml");
    WriteFolderFile(data / "Default Resources" / "Only Default.xml");
    WriteFolderFile(data / "Default Art" / "Logo.gif");
    WriteFolderFile(data / "Custom Art" / "Logo.jpg");
    WriteFolderFile(data / "Default Art" / "Backdrop.bmp");
    WriteFolderFile(data / "Default Webpages" / "Podcasts" / "index.html");
    WriteFolderFile(data / "Custom Webpages" / "English" / "Start.html");
    WriteFolderFile(data / "Custom Webpages" / "Deutsch" / "Start.html");

    struct SCase {
        const char16_t* szName;
        int nMode;
        const char* szExpectedBelowData; // empty: not found
        const char* szWhy;
    };
    // A name starting with "image:" carries no extension: image:Logo finds Logo.jpg in Custom Art
    // before Logo.gif in Default Art. Seen from Default Webpages, Podcasts/../../Custom
    // Art/Logo.jpg leads to a file that was written above, so its empty result shows a refusal and
    // not a failed search.
    const SCase kCases[] = {
        {u"Resource.xml", eFindDataFileAll, "Custom Resources/Resource.xml", "custom before default"},
        {u"Resource.xml", eFindDataFileDefaultOnly, "Default Resources/Resource.xml", "mode 1: defaults only"},
        {u"Only Default.xml", eFindDataFileCustomOnly, "", "mode 2: custom only"},
        {u"Only Default.xml", eFindDataFileAll, "Default Resources/Only Default.xml", "all folders"},
        {u"image:Logo", eFindDataFileArt, "Custom Art/Logo.jpg", "custom art first, any picture type"},
        {u"image:Backdrop", eFindDataFileAll, "Default Art/Backdrop.bmp", "picture types beyond png"},
        {u"image:Missing", eFindDataFileAll, "", "no picture of that name"},
        {u"Podcasts/index.html", eFindDataFileWebPages, "Default Webpages/Podcasts/index.html", "sub-folders"},
        {u"Start.html", eFindDataFileWebPages, "Custom Webpages/English/Start.html", "English by default"},
        {u"../data/Data/Custom Art/Logo.jpg", eFindDataFileAll, "", "a climbing name is refused"},
        {u"Podcasts/../../Custom Art/Logo.jpg", eFindDataFileAll, "", "a climb inside the name is refused"},
        {u"image:../Custom Art/Logo", eFindDataFileAll, "", "a climbing picture name is refused"},
        {u"/etc/passwd", eFindDataFileAll, "", "an absolute name is refused"},
        {u"", eFindDataFileAll, "", "an empty name"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // An empty expectation means not found and must stay empty, without the data folder in
        // front.
        const std::string strExpected = *c.szExpectedBelowData ? data.string() + "/" + c.szExpectedBelowData : "";
        EXPECT_EQ(strExpected, Utf8(FindDataFile(c.szName, c.nMode)));
    }

    // The language picks the sub-folder of the web pages, so the same name and mode now lead to
    // another file.
    SetDataFileLanguage(u"Deutsch");
    EXPECT_EQ(data.string() + "/Custom Webpages/Deutsch/Start.html",
              Utf8(FindDataFile(u"Start.html", eFindDataFileWebPages)));
    SetDataFileLanguage(u"../Custom Art");
    // The search falls back to English instead of keeping Deutsch from the previous call.
    EXPECT_EQ(data.string() + "/Custom Webpages/English/Start.html",
              Utf8(FindDataFile(u"Start.html", eFindDataFileWebPages)))
        << "a language that climbs is not searched";
    // The setting outlives this test, so the default is put back for the ones that follow.
    SetDataFileLanguage(u"English");
}

TEST_F(CFoldersTest, ProcessInfoComesFromTheProgramPath)
{
    const fs::path program = HomePath() / "app" / "halvora";
    // The content is irrelevant and the file need not be executable; the folders are worked out
    // from its path.
    WriteFolderFile(program);

    CProcessInfo info(CWString::FromUtf8(program.string()));
    EXPECT_EQ(Home() + "app/", Utf8(info.GetInstallFolder()));
    EXPECT_EQ(Home() + "app/", Utf8(info.GetModuleFolder()));
    EXPECT_FALSE(info.IsPortable());
    const std::string strDrive = Utf8(info.GetInstallDriveFolder());
    // Stops the test here if the string is empty, because back() on an empty string is undefined.
    ASSERT_FALSE(strDrive.empty());
    EXPECT_EQ('/', strDrive.back());
    // rfind with position 0 can match only at the start, so a result of 0 means the install path
    // begins with the mount point.
    EXPECT_EQ(0u, (Home() + "app/").rfind(strDrive, 0)) << "the mount point holds the install folder";

    // A file named Portable.dat beside the program marks the installation as portable. A new
    // object is built afterwards, so the result does not depend on what the earlier one has
    // already read.
    WriteFolderFile(HomePath() / "app" / "Portable.dat");
    EXPECT_TRUE(CProcessInfo(CWString::FromUtf8(program.string())).IsPortable());
}

TEST_F(CFoldersTest, OwnProcessInfoAndMainThread)
{
    CProcessInfo& info = CProcessInfo::Instance();
    // The link /proc/self/exe names the running test binary, whose folder is the expected install
    // folder; the substring keeps the last slash.
    const std::string strProgram = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(strProgram.substr(0, strProgram.rfind('/') + 1), Utf8(GetInstallFolder()));
    EXPECT_EQ(GetInstallFolder(), GetProgramFolder());
    EXPECT_EQ(GetInstallFolder(), GetModuleFolder());
    // The data folder follows the test home and not the place of the program.
    EXPECT_EQ(Home() + "data/", Utf8(info.GetDataFolder()));

    // Instance returns one shared object, so the old id is kept and put back for later tests.
    const DWORD nOld = info.GetMainThreadId();
    info.SetMainThreadId(4242);
    EXPECT_EQ(4242u, GetMainThreadId());
    info.SetMainThreadId(nOld);
}

TEST_F(CFoldersTest, MountPointOfPath)
{
    EXPECT_EQ(u"/", GetMountPointOfPath(u"/"));
    // A path that does not exist gives an empty result, and so does a relative one.
    EXPECT_TRUE(GetMountPointOfPath(CWString::FromUtf8(Home() + "missing")).IsEmpty());
    EXPECT_TRUE(GetMountPointOfPath(u"relative").IsEmpty());
    fs::create_directories(HomePath() / "made" / "inside");
    // Compares two lookups instead of naming a mount point, since that differs from machine to
    // machine.
    EXPECT_EQ(GetMountPointOfPath(CWString::FromUtf8(Home())),
              GetMountPointOfPath(CWString::FromUtf8(Home() + "made/inside/")))
        << "a folder made inside lies on the same file system";
}

TEST_F(CFoldersTest, VersionInfoKnowsOnlyOurOwnProgram)
{
    CVersionInfo own;
    // The running test binary counts as our own program, so its version details can be loaded.
    ASSERT_TRUE(own.Load(CWString::FromUtf8(fs::read_symlink("/proc/self/exe").string())));
    EXPECT_NE(0u, own.GetProductVersion());
    const CWString strVersion = own.GetFileVersion();
    // Three dots mean four parts, as in 1.2.3.4.
    EXPECT_EQ(3, std::count(strVersion.View().begin(), strVersion.View().end(), u'.')) << strVersion.ToUtf8();
    // Parsing the text must give back the same number, which ties the two forms of the version
    // together.
    EXPECT_EQ(own.GetProductVersion(), ParseVersionNumber(strVersion));
    // The language part may be the unfilled %04x%04x pattern or a concrete value; both lead to the
    // same version text, while an unknown value name gives an empty string.
    EXPECT_EQ(strVersion, own.GetString(u"\\StringFileInfo\\%04x%04x\\ProductVersion"));
    EXPECT_EQ(strVersion, own.GetString(u"\\StringFileInfo\\040904b0\\ProductVersion"));
    EXPECT_TRUE(own.GetString(u"\\StringFileInfo\\040904b0\\NoSuchValue").IsEmpty());

    const fs::path other = HomePath() / "other.so";
    WriteFolderFile(other);
    CVersionInfo foreign;
    // The file exists but is not our program, so loading fails and the getters give empty text and
    // zero.
    EXPECT_FALSE(foreign.Load(CWString::FromUtf8(other.string())));
    EXPECT_TRUE(foreign.GetFileVersion().IsEmpty());
    EXPECT_EQ(0u, foreign.GetProductVersion());
    EXPECT_FALSE(foreign.Load(u"/no/such/file"));
}
