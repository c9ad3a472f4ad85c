// The package installer: descriptions read as XML or INI, packages found beside the
// description or fetched from a loopback server (checked against their SHA-256), unpacked and
// carried out file action by file action, with the version and the uninstall list recorded
// last step first; and every way a package could reach outside its folders refused.
// The built program, headless: Tools > "Skin Manager...", "Browse..." on a skin package the user
// picks installs it through the installer into the user's skins folder, and the list shows it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialogs/packages/PackageFixtures.h"
#include "dialogs/packages/PackageInstaller.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/selection/SkinSelection.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so comparing the result with expected text
// also proves that the file is there.
std::string PackageReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct SPackageFileEntry {
    std::string strFile;
    std::vector<std::pair<std::string, std::string>> aActions;
    bool bUrl = false;
};

// Runs the installer in this process with its folders below the test's home: packages are written
// to Packages(), and most results are looked for in Data(). Message boxes are collected in
// m_astrBoxes, so a test can tell a silent run from a reported failure.
class PackageInstallerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Sends skins to "program" below the home folder; TearDown sets the empty string again so
        // that the next test does not inherit this root.
        SetSkinsRootForTest(CWString::FromUtf8((HomePath() / "program").string()));
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = IDYES;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        SetSkinsRootForTest(CWString());
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }

    fs::path Data() const { return HomePath() / "data"; }
    fs::path Packages() const { return HomePath() / "packages"; }

    // Builds a ZNPF description. strActions is the package's Action list joined by "|", such as
    // "UNZIPDIR|SAVE_DIR_STRUCT", and strExtra is placed as it is inside Package for elements such
    // as Version or SHA256. Nothing is escaped, so the arguments must already be valid XML text.
    static std::string Description(const std::string& strActions, const std::string& strName, const std::string& strUrl,
                                   const std::vector<SPackageFileEntry>& aEntries,
                                   const std::string& strExtra = std::string(), const char* pszVersion = "2.0")
    {
        std::string strXml = std::string("<ZNPF version=\"") + pszVersion + "\"><Package><Name>" + strName +
                             "</Name><URL>" + strUrl + "</URL><Action>" + strActions + "</Action>" + strExtra +
                             "</Package><Actions>";
        for (const SPackageFileEntry& entry : aEntries) {
            strXml += "<FileEntry><File>" + entry.strFile + "</File>";
            if (entry.bUrl)
                strXml += "<FileType>url</FileType>";
            for (const auto& [strCommand, strParam] : entry.aActions)
                strXml += "<Action><Command>" + strCommand + "</Command><Param>" + strParam + "</Param></Action>";
            strXml += "</FileEntry>";
        }
        return strXml + "</Actions></ZNPF>";
    }
    CWString WriteDescription(const std::string& strText, const char* pszName = "package.xml")
    {
        fs::create_directories(Packages());
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before the path is returned.
        std::ofstream(Packages() / pszName) << strText;
        return CWString::FromUtf8((Packages() / pszName).string());
    }
    void WritePackage(const char* pszName, const std::string& strBytes)
    {
        fs::create_directories(Packages());
        std::ofstream(Packages() / pszName, std::ios::binary) << strBytes;
    }
    int Install(const CWString& strDescription, CPackageInstaller& installer)
    {
        EXPECT_TRUE(installer.LoadDescription(strDescription));
        return installer.InstallPackage();
    }
    std::vector<std::string> UninstallValues(const char16_t* pszName)
    {
        std::vector<std::string> aValues;
        CSettingsKey key;
        if (!key.Open(CWString(u"Plugins\\Uninstall\\") + pszName))
            return aValues;
        // The entries are named 0, 1, 2 and so on. Reading stops at the first number without a
        // value, so the list has to be free of gaps; a package without a key gives an empty list.
        for (int i = 0;; ++i) {
            CWString strName;
            strName.SetInt(i);
            if (key.ValueExists(strName) < 0)
                return aValues;
            aValues.push_back(key.ReadString(strName).ToUtf8());
        }
    }
    // Every file below the home, outside the folders a package may write to.
    std::vector<std::string> StrayFiles() const
    {
        std::vector<std::string> aStray;
        for (const auto& entry : fs::recursive_directory_iterator(HomePath())) {
            const std::string strPath = entry.path().string();
            // Packages, data and config are the folders where files are expected, so a regular
            // file found elsewhere below the home is one that got out.
            if (entry.is_regular_file() && strPath.find("/packages/") == std::string::npos &&
                strPath.find("/data/") == std::string::npos && strPath.find("/config/") == std::string::npos)
                aStray.push_back(strPath);
        }
        return aStray;
    }

    std::vector<std::string> m_astrBoxes;
};

TEST_F(PackageInstallerTest, DescriptionsAreReadFromXmlOrIni)
{
    // The cases that matter lie close together. Version "2" counts like "2.0", but "2.0.1" and "3"
    // are refused; a trailing "|" in the Action is accepted; an INI file with an empty Action
    // takes ActionOpt instead; and without a URL neither format loads.
    const struct {
        const char* pszText;
        bool bLoaded;
        const char* pszName;
    } aCases[] = {
        {"<ZNPF version=\"2.0\"><Package><Name>Alpha</Name><URL>a.zip</URL><Action>UNZIPDIR | </Action>"
         "</Package></ZNPF>",
         true, "Alpha"},
        {"<ZNPF version=\"2\"><Package><Name>Beta</Name><URL>b.zip</URL><Action>NONE</Action></Package></ZNPF>", true,
         "Beta"},
        {"<ZNPF version=\"3\"><Package><Name>Gamma</Name><URL>c.zip</URL><Action>NONE</Action></Package></ZNPF>", false,
         ""},
        {"<ZNPF version=\"2.0.1\"><Package><Name>Delta</Name><URL>d.zip</URL><Action>NONE</Action></Package></ZNPF>",
         false, ""},
        {"<ZNPF version=\"2.0\"><Package><Name>NoUrl</Name><Action>NONE</Action></Package></ZNPF>", false, "NoUrl"},
        {"<Other version=\"2.0\"><Package><Name>X</Name><URL>x</URL><Action>NONE</Action></Package></Other>", false,
         ""},
        {"[Package]\r\nName = Epsilon\r\nUrl=e.zip\r\nAction=\r\nActionOpt=NONE\r\n", true, "Epsilon"},
        {"[Package]\r\nName=Zeta\r\nAction=NONE\r\n", false, "Zeta"},
    };
    for (const auto& c : aCases) {
        CPackageInstaller installer;
        EXPECT_EQ(c.bLoaded, installer.LoadDescription(WriteDescription(c.pszText))) << c.pszText;
    }
}

TEST_F(PackageInstallerTest, AZipBesideItsDescriptionIsUnpackedCopiedAndRecordedLastStepFirst)
{
    // The URL in the description is a web address, but its file name, tools.zip, matches this file
    // beside the description, so the package is taken from there without a download.
    WritePackage("tools.zip", PackageZipBytes({{"a.so", "alpha"}, {"sub/b.so", "beta"}, {"readme.txt", "read me"}}));
    const CWString strDescription = WriteDescription(
        Description("UNZIPDIR", "Tools", "https://example.org/dl/tools.zip",
                    {{"a.so", {{"COPY_PLUGINDIR", ""}, {"DELETE_ORIGINAL", ""}}},
                     {"b.so", {{"COPY_PLUGINDIR", ""}}},
                     {"readme.txt", {{"copy_helpdir", ""}, {"REGISTRY", "HKEY_CURRENT_USER|Tools|Only three"}}}},
                    "<Version>12.0.1.0</Version>"));
    CPackageInstaller installer;
    ASSERT_EQ(1, Install(strDescription, installer)) << installer.GetMoreInfo().ToUtf8();

    // Unpacked flat (no SAVE_DIR_STRUCT); the copy's original went; the local zip stays.
    const fs::path unpacked = Data() / "Temp" / "Tools";
    EXPECT_FALSE(fs::exists(unpacked / "a.so"));
    // The zip held sub/b.so; without SAVE_DIR_STRUCT only the file name is kept, which is why the
    // description can call it b.so.
    EXPECT_EQ("beta", PackageReadFile(unpacked / "b.so"));
    EXPECT_EQ("alpha", PackageReadFile(Data() / "Plugins" / "a.so"));
    EXPECT_EQ("beta", PackageReadFile(Data() / "Plugins" / "b.so"));
    // Two actions on readme.txt do nothing and still do not fail the install: the command
    // copy_helpdir is in lower case, and the REGISTRY parameter has only three fields.
    EXPECT_FALSE(fs::exists(Data() / "Help"));
    EXPECT_TRUE(fs::exists(Packages() / "tools.zip"));

    CSettingsKey plugins;
    ASSERT_TRUE(plugins.Open(u"Plugins"));
    EXPECT_EQ("12.0.1.0", plugins.ReadString(u"Tools").ToUtf8());
    // V marks the version value, F a file. The copies of a.so and b.so and then the version are
    // listed in reverse, and the DELETE_ORIGINAL step leaves no entry.
    const std::vector<std::string> aExpected = {"VPlugins\\Tools", "F" + (Data() / "Plugins" / "b.so").string(),
                                                "F" + (Data() / "Plugins" / "a.so").string()};
    EXPECT_EQ(aExpected, UninstallValues(u"Tools"));
    EXPECT_TRUE(m_astrBoxes.empty());
}

TEST_F(PackageInstallerTest, AWholeFolderCopyRecordsEachFolderBeforeItsFiles)
{
    WritePackage("vis.zip", PackageZipBytes({{"vis/scene.txt", "scene"}, {"vis/art/logo.png", "png"}}));
    // "*.*" names no single file but the whole unpacked folder. With SAVE_DIR_STRUCT its
    // sub-folders are kept, so vis/art/logo.png lands at the same path below Visualizations/Glow.
    const CWString strDescription = WriteDescription(
        Description("UNZIPDIR|SAVE_DIR_STRUCT", "Glow", "vis.zip", {{"*.*", {{"COPY_VISUALIZATIONS", ""}}}}));
    CPackageInstaller installer;
    ASSERT_EQ(1, Install(strDescription, installer)) << installer.GetMoreInfo().ToUtf8();
    const fs::path target = Data() / "Visualizations" / "Glow";
    EXPECT_EQ("png", PackageReadFile(target / "vis" / "art" / "logo.png"));
    const std::vector<std::string> aValues = UninstallValues(u"Glow");
    // Read back to front: the order the copy made them in, each folder before what it holds.
    const std::vector<std::string> aMade(aValues.rbegin(), aValues.rend());
    const std::string strVis = (target / "vis").string();
    // Two folders, marked D and ending in a slash, and two files. This is an ASSERT because
    // aMade[0] is read next.
    ASSERT_EQ(4u, aMade.size());
    EXPECT_EQ("D" + strVis + "/", aMade[0]);
    const auto Position = [&](const std::string& strEntry) { return std::find(aMade.begin(), aMade.end(), strEntry); };
    EXPECT_LT(Position("D" + strVis + "/art/"), Position("F" + strVis + "/art/logo.png"));
    EXPECT_NE(aMade.end(), Position("F" + strVis + "/scene.txt"));
}

TEST_F(PackageInstallerTest, APackageThatReachesOutsideItsFoldersIsRefused)
{
    // The cases try different ways out: the names inside the zip, the parameter of a command, the
    // file named by an entry, and a command whose target folder lies elsewhere. pszMoreInfo tells
    // a refusal at unpacking from one at a file action, where the text contains "outside".
    const struct {
        const char* pszCase;
        TPackageEntries aZip;
        std::vector<SPackageFileEntry> aEntries;
        const char* pszMoreInfo;
    } aCases[] = {
        {"zip entry with ..",
         {{"ok.so", "ok"}, {"../../../escaped.so", "bad"}},
         {{"ok.so", {{"COPY_PLUGINDIR", ""}}}},
         "Failed to unzip file"},
        {"zip entry absolute", {{"/tmp/escaped-abs.so", "bad"}}, {}, "Failed to unzip file"},
        {"DELETE_DIRECTORY ../..", {{"ok.so", "ok"}}, {{"ok.so", {{"DELETE_DIRECTORY", "../.."}}}}, "outside"},
        {"COPY_DIRECTORY ../", {{"ok.so", "ok"}}, {{"ok.so", {{"COPY_DIRECTORY", "../../escaped"}}}}, "outside"},
        {"COPY_DIRECTORY absolute", {{"ok.so", "ok"}}, {{"ok.so", {{"COPY_DIRECTORY", "/tmp"}}}}, "outside"},
        {"file value with ..", {{"ok.so", "ok"}}, {{"../../packages/x.xml", {{"COPY_PLUGINDIR", ""}}}}, "outside"},
        {"COPY_SYSDIR", {{"ok.so", "ok"}}, {{"ok.so", {{"COPY_SYSDIR", ""}}}}, "outside"},
    };
    // Counted from Temp/Bad below Data(), "../.." is Data() itself. The file placed here would be
    // lost if DELETE_DIRECTORY went that far.
    fs::create_directories(Data() / "Keep");
    std::ofstream(Data() / "Keep" / "mine.txt") << "mine";
    for (const auto& c : aCases) {
        m_astrBoxes.clear();
        WritePackage("bad.zip", PackageZipBytes(c.aZip));
        const CWString strDescription = WriteDescription(
            Description("UNZIPDIR|SAVE_DIR_STRUCT", "Bad", "bad.zip", c.aEntries, "<Version>1.0</Version>"));
        CPackageInstaller installer;
        EXPECT_EQ(0, Install(strDescription, installer)) << c.pszCase;
        EXPECT_NE(std::string::npos, installer.GetMoreInfo().ToUtf8().find(c.pszMoreInfo)) << c.pszCase;
        ASSERT_EQ(1u, m_astrBoxes.size()) << c.pszCase;
        EXPECT_NE(std::string::npos, m_astrBoxes[0].find("Failed to install package.")) << c.pszCase;
        // The description has a version, yet a refused package may leave neither an uninstall list
        // nor, as checked after the loop, a value under Plugins.
        EXPECT_TRUE(UninstallValues(u"Bad").empty()) << c.pszCase;
    }
    EXPECT_EQ(std::vector<std::string>(), StrayFiles());
    // This target lies outside the home folder, where StrayFiles does not look, so it needs a
    // check of its own.
    EXPECT_FALSE(fs::exists("/tmp/escaped-abs.so"));
    EXPECT_EQ("mine", PackageReadFile(Data() / "Keep" / "mine.txt"));
    CSettingsKey plugins;
    // ValueExists gives a negative number for an absent value. A Plugins key that cannot be opened
    // will do too, since then nothing was recorded in it.
    EXPECT_TRUE(!plugins.Open(u"Plugins") || plugins.ValueExists(u"Bad") < 0);
}

TEST_F(PackageInstallerTest, FileActionsGoOnOrStopAsTheirCommandSays)
{
    // "NONE": the entries are the description's neighbours; nothing is deleted afterwards.
    WritePackage("notes.txt", "notes");
    WritePackage("blocker.txt", "blocked");
    fs::create_directories(Data() / "Help" / "blocker.txt"); // a folder where the copy must go
    // The cases share one package name and the same folders, so their order matters: the checks
    // after the loop look at what all four runs left together.
    const struct {
        const char* pszCase;
        std::vector<SPackageFileEntry> aEntries;
        int nResult;
        const char* pszMoreInfo;
    } aCases[] = {
        {"main-program actions left alone",
         {{"notes.txt", {{"CLOSE_HV", ""}, {"START_HV", ""}, {"RESTART_HV", ""}}}},
         1,
         "none"},
        {"lower-case copy and a short REGISTRY do nothing",
         {{"notes.txt", {{"copy_plugindir", ""}, {"REGISTRY", "HKEY_CURRENT_USER|Keys|Name"}, {"COPY_HELPDIR", ""}}}},
         1,
         "none"},
        {"copy over a folder fails",
         {{"notes.txt", {{"COPY_PLUGINDIR", ""}}}, {"blocker.txt", {{"COPY_HELPDIR", ""}}}},
         0,
         "Destination file is in use.\r\n"},
        {"classic plug-in registration is not available",
         {{"notes.txt", {{"REG_WA_IN", ""}}}},
         0,
         "Failed to register object."},
    };
    for (const auto& c : aCases) {
        const CWString strDescription = WriteDescription(
            Description("NONE", "Notes", "unused.zip", c.aEntries, "<Version>3.1</Version>"));
        CPackageInstaller installer;
        // With this set, CLOSE_HV, START_HV and RESTART_HV are passed over and the first case
        // succeeds without them. The error box is turned off as well, which is why m_astrBoxes
        // stays empty although two cases fail.
        installer.SetLeaveMainProgramAlone(1);
        installer.SetShowErrorBox(0);
        EXPECT_EQ(c.nResult, Install(strDescription, installer)) << c.pszCase;
        EXPECT_EQ(0u, installer.GetMoreInfo().ToUtf8().find(c.pszMoreInfo)) << c.pszCase;
        // With "NONE" the entries lie in the description's own folder, so clearing up after the
        // install would hit files that the package did not bring.
        EXPECT_TRUE(fs::exists(Packages() / "notes.txt")) << c.pszCase;
    }
    // From the second case, whose COPY_HELPDIR is in capitals and so is carried out after two
    // actions that did nothing.
    EXPECT_EQ("notes", PackageReadFile(Data() / "Help" / "notes.txt"));
    // The failed run wrote no records, though its first copy stays.
    EXPECT_EQ("notes", PackageReadFile(Data() / "Plugins" / "notes.txt"));
    // The third case copied notes.txt before blocker.txt failed, which is why that file is in
    // Plugins though this list does not hold it.
    const std::vector<std::string> aValues = UninstallValues(u"Notes");
    EXPECT_EQ(2u, aValues.size()); // from the first run: its version and its help file
    EXPECT_TRUE(m_astrBoxes.empty());
}

TEST_F(PackageInstallerTest, AnUnknownActionFailsWithTheBoxNamingTheUrl)
{
    CPackageInstaller installer;
    // SetPackage takes the action, name and URL without a description and accepts an action that
    // the installer does not know; the refusal comes only from InstallPackage.
    ASSERT_TRUE(installer.SetPackage(u"UNPACK", u"Odd", u"/nowhere/odd.zip"));
    EXPECT_EQ(0, installer.InstallPackage());
    ASSERT_EQ(1u, m_astrBoxes.size());
    EXPECT_EQ("Failed to install package.\r\n\r\nMore Info: none\r\nURL: /nowhere/odd.zip", m_astrBoxes[0]);
}

// A description as the format has it carries no hash: its package, fetched only over https, is
// installed; a hash it does carry must match.
TEST_F(PackageInstallerTest, ADownloadedPackageWithoutAHashInstallsAndOneWithAHashOnlyWhenItMatches)
{
    CHttpTestServer server;
    const std::string strZip = PackageZipBytes({{"c.so", "gamma"}});
    server.AddFile("c.zip", strZip);
    // Half of a zip lacks the directory at its end, so it cannot be opened. The case below gives
    // the hash of this very half, which gets it past the hash check and makes the unpacking fail.
    server.AddFile("partial.zip", strZip.substr(0, strZip.size() / 2));
    server.AddFile("noext", strZip);
    const std::vector<SPackageFileEntry> aEntries = {{"c.so", {{"COPY_PLUGINDIR", ""}}}};
    const struct {
        const char* pszCase;
        std::string strPath;
        std::string strHash;
        const char* pszActions;
        int nResult;
        const char* pszLeft; // the download left in the temporary folder, or null
    } aCases[] = {
        {"no hash", "/files/c.zip", "", "UNZIPDIR", 1, nullptr},
        {"wrong hash", "/files/c.zip", PackageSha256("other"), "UNZIPDIR", 0, nullptr},
        {"partial package", "/files/partial.zip", PackageSha256(strZip.substr(0, strZip.size() / 2)), "UNZIPDIR", 0,
         nullptr},
        {"kept download", "/files/c.zip", PackageSha256(strZip), "UNZIPDIR|DONT_CLEANUP", 1, "InstallPackage.zip"},
        {"no extension", "/files/noext", PackageSha256(strZip), "UNZIPDIR|DONT_CLEANUP", 1, "InstallPackage.tmp"},
    };
    for (const auto& c : aCases) {
        m_astrBoxes.clear();
        // Both folders are emptied first, so a c.so or a download left by an earlier case cannot
        // pass for this one's.
        fs::remove_all(Data() / "Plugins");
        fs::remove_all(Data() / "Temp");
        const CWString strDescription = WriteDescription(
            Description(c.pszActions, "Gamma", server.Url(c.strPath), aEntries,
                        c.strHash.empty() ? "" : "<SHA256>" + c.strHash + "</SHA256>"));
        CPackageInstaller installer;
        EXPECT_EQ(c.nResult, Install(strDescription, installer)) << c.pszCase;
        // The plug-in exists exactly when the install succeeded, so a wrong hash has to stop the
        // package before its file is copied.
        EXPECT_EQ(c.nResult == 1, fs::exists(Data() / "Plugins" / "c.so")) << c.pszCase;
        EXPECT_EQ(c.nResult == 1 ? 0u : 1u, m_astrBoxes.size()) << c.pszCase;
        std::vector<std::string> aLeft;
        // Only regular files directly in Temp count; sub-folders with unpacked files are passed
        // over. The iterator throws on an absent folder, so it relies on the installer having made
        // Temp again after remove_all.
        for (const auto& entry : fs::directory_iterator(Data() / "Temp"))
            if (entry.is_regular_file())
                aLeft.push_back(entry.path().filename().string());
        // Downloads are removed after success and failure alike unless DONT_CLEANUP is given. The
        // kept file takes its extension from the URL, .zip for c.zip, and gets .tmp where the URL
        // has none.
        EXPECT_EQ(c.pszLeft ? std::vector<std::string>{c.pszLeft} : std::vector<std::string>{}, aLeft) << c.pszCase;
    }
}

TEST_F(PackageInstallerTest, AnFtpOrPlainHttpPackageIsNeverFetched)
{
    for (const char* pszUrl : {"ftp://example.org/p.zip", "http://example.org/p.zip"}) {
        m_astrBoxes.clear();
        CPackageInstaller installer;
        ASSERT_TRUE(installer.SetPackage(u"UNZIPDIR", u"Remote", CWString::FromUtf8(pszUrl)));
        EXPECT_EQ(0, installer.InstallPackage()) << pszUrl;
        EXPECT_EQ(1u, m_astrBoxes.size()) << pszUrl;
    }
    CPackageInstaller installer;
    // The rule holds for the description as well: a plain http address is not loaded.
    EXPECT_FALSE(installer.LoadDescription(u"http://example.org/package.xml"));
}

TEST_F(PackageInstallerTest, SkinsGoToTheFolderOfTheirKind)
{
    // The installer is told only INSTALLSKIN; what the zip holds decides the folder. The one with
    // skin.xml goes to MegaSkins, the one with main.xml to MiniSkins.
    const struct {
        const char* pszFile;
        const char* pszText;
        const char* pszFolder;
    } aCases[] = {{"skin.xml", "<Skin Name=\"Big\"/>", "MegaSkins"},
                  {"main.xml", "<ZNS Version=\"1.0\"><Skin Name=\"Small\"/></ZNS>", "MiniSkins"}};
    for (const auto& c : aCases) {
        const std::string strName = std::string("Skin ") + c.pszFolder;
        WritePackage("skin.zip", PackageZipBytes({{c.pszFile, c.pszText}}));
        CPackageInstaller installer;
        ASSERT_TRUE(installer.SetPackage(u"INSTALLSKIN", CWString::FromUtf8(strName),
                                         CWString::FromUtf8((Packages() / "skin.zip").string())));
        ASSERT_EQ(1, installer.InstallPackage()) << c.pszFolder;
        const fs::path folder = HomePath() / "program" / c.pszFolder / strName;
        EXPECT_EQ(folder.string() + "/", installer.GetWorkFolder().ToUtf8());
        EXPECT_TRUE(fs::exists(folder / c.pszFile)) << c.pszFolder;
    }
    EXPECT_TRUE(fs::exists(Packages() / "skin.zip")) << "a local package is never deleted";
}

// The skin manager (centred over the main window of the 1920 x 1080 headless desktop): its "Browse..."
// button.
constexpr int kSkinPackageManagerCommand = 23010;
// Fixed screen positions: a change to the dialog's size or layout, or to the size of the headless
// desktop, needs new values here.
constexpr int kSkinBrowseX = 1014;
constexpr int kSkinBrowseY = 617;
constexpr int kSkinEnterKey = 0x0D;
constexpr int kSkinEscapeKey = 0x1B;

// Tests the started program and not the installer class, so the in-process hooks of
// PackageInstallerTest do not apply here; the dialogs are worked by lines of mouse and key input.
class SkinPackageProcessTest : public CHalvoraTest {
protected:
    static bool Input(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return bWritten;
    }
};

TEST_F(SkinPackageProcessTest, BrowseInstallsTheChosenSkinPackageIntoTheUsersSkinsFolder)
{
    const fs::path package = HomePath() / "Harbour.zip";
    {
        std::ofstream file(package, std::ios::binary);
        file << PackageZipBytes({{"Harbour/skin.xml", "<Skin Name=\"Harbour Lights\"/>"}});
    }
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "start.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    // The folder is called Harbour, not Harbour Lights: the Name inside skin.xml has no part in
    // the path.
    const fs::path installed = HomePath() / "data" / "MegaSkins" / "Harbour" / "skin.xml";
    const fs::path manager = HomePath() / "manager.png";
    const fs::path listed = HomePath() / "listed.png";
    // Each step is sent only if the ones before it worked. The same holds for the install below:
    // type the path and Enter in the chooser, wait for the file, Enter to answer the question,
    // take a snapshot, Escape to close the manager.
    const bool bOpened = WaitForScreenshot(start.screenshot) &&
                         Input(input, "command " + std::to_string(kSkinPackageManagerCommand) + '\n') &&
                         Input(input, "snapshot " + manager.string() + '\n') && WaitForScreenshot(manager);
    // "Do you want to apply it now?": No, the default.
    const bool bInstalled =
        bOpened && Input(input, "move " + std::to_string(kSkinBrowseX) + ' ' + std::to_string(kSkinBrowseY) + '\n') &&
        Input(input, "click " + std::to_string(kSkinBrowseX) + ' ' + std::to_string(kSkinBrowseY) + '\n') &&
        Input(input, "snapshot " + (HomePath() / "chooser.png").string() + '\n') &&
        Input(input, "text " + package.string() + "\ntype " + std::to_string(kSkinEnterKey) + '\n') &&
        WaitUntil([&] { return fs::exists(installed); }, std::chrono::seconds(30)) &&
        Input(input, "type " + std::to_string(kSkinEnterKey) + '\n') &&
        Input(input, "snapshot " + listed.string() + '\n') && WaitForScreenshot(listed) &&
        Input(input, "type " + std::to_string(kSkinEscapeKey) + '\n');
    // The program is ended before the ASSERTs, so a failed step does not leave it running.
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bOpened) << "the skin manager did not open";
    ASSERT_TRUE(bInstalled) << "Browse did not install the package into " << installed;
    EXPECT_EQ(PackageReadFile(installed), "<Skin Name=\"Harbour Lights\"/>");
}

} // namespace
