// Removing plug-ins: system plug-ins, both registration entries, and the uninstall record's
// actions, of which file and folder deletions stay inside the plug-in folders and go to the
// trash.

#include "automation/plugins/PluginInstall.h"

#include <filesystem>
#include <fstream>

#include "support/HalvoraTest.h"
#include "system/files/Trash.h"
#include "system/folders/Folders.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Checks how plug-ins are told apart as system ones, how their registration entries are deleted
// and what running an uninstall record may touch. The tests build real files with MakeFile and
// machine-wide keys with Machine, call the function under test, then look at the disk and the
// settings again. TearDown closes the settings registry before the base class finishes.
class PluginInstallTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    static fs::path MakeFile(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "plug-in";
        return path;
    }
    static std::unique_ptr<CSettingsKey> Machine(const CWString& strPath)
    {
        return OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE, strPath, kSettingsCreate);
    }
};

TEST_F(PluginInstallTest, SystemPluginsAreTheBuiltInNamesAndThoseMarkedInstalledExactly)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kSystemPluginsKey, key, kSettingsCreate));
    key.WriteString(u"Marked", u"installed");
    key.WriteString(u"Capital", u"Installed");
    // "Marked" and "Capital" differ in the stored value: the match on "installed" is
    // case-sensitive. "Ogg Vorbis" and "Portable Drives" have no value written here, so they must
    // come from the built-in names, whose spelling counts too.
    const std::pair<const char16_t*, bool> kCases[] = {
        {u"Marked", true},      {u"Capital", false},        {u"Ogg Vorbis", true},
        {u"ogg vorbis", false}, {u"Portable Drives", true}, {u"Other", false},
    };
    for (const auto& [pszName, bSystem] : kCases)
        EXPECT_EQ(bSystem, IsSystemPlugin(pszName)) << CWString(pszName).ToUtf8();
}

TEST_F(PluginInstallTest, DeletingEntriesRemovesTheUsersAndTheMachineWideOne)
{
    OpenSettingsKey(u"Plugins\\DSP\\Echo", kSettingsCreate)->WriteInt(u"IVersion", 1);
    OpenSettingsKey(u"Plugins\\DSP\\Other", kSettingsCreate)->WriteInt(u"IVersion", 1);
    Machine(CWString(kMachinePluginsKeyName) + u"\\DSP\\Echo")->WriteInt(u"IVersion", 1);
    DeletePluginEntries(u"DSP", u"Echo");
    CWStringArray aNames;
    LoadPluginList(u"DSP", aNames, true);
    // "Other" must survive, which shows that the deletion goes by name and does not empty the
    // "DSP" branch.
    ASSERT_EQ(1, aNames.GetCount());
    EXPECT_EQ(CWString(u"Other"), aNames[0]);
}

TEST_F(PluginInstallTest, TheRecordRunsInsideThePluginFoldersOnlyAndIsDeleted)
{
    const fs::path pluginFolder = fs::path(GetApplicationDataFolder().ToUtf8()) / "Plugins";
    const fs::path inside = MakeFile(pluginFolder / "Echo" / "echo.so");
    // MakeFile returns the file's path, so parent_path() yields the "Echo Data" folder that the D
    // record deletes with its content.
    const fs::path insideFolder = MakeFile(pluginFolder / "Echo Data" / "presets.txt").parent_path();
    const fs::path outside = MakeFile(HomePath() / "documents" / "letter.txt");
    const fs::path outsideFolder = outside.parent_path();
    // This path begins with the plug-in folder's own text but leaves it through "..", so a plain
    // prefix comparison would wrongly accept it.
    const fs::path escaping = pluginFolder / ".." / "documents" / "letter.txt";
    Machine(u"SOFTWARE\\Echo\\Settings")->WriteInt(u"Keep", 1);
    auto spValues = Machine(u"SOFTWARE\\Echo Values");
    spValues->WriteInt(u"Gone", 1);
    spValues->WriteInt(u"Kept", 1);
    spValues.reset();

    CSettingsKey record;
    ASSERT_TRUE(OpenSettingsKey(CWString(kUninstallKey) + u"\\Echo", record, kSettingsCreate));
    // The first letter picks the action: F a file, D a folder, K a settings key, V a single value
    // whose name follows the last backslash.
    const CWString kRecords[] = {
        u"F" + CWString::FromUtf8(inside.string()),
        u"D" + CWString::FromUtf8(insideFolder.string()),
        u"F" + CWString::FromUtf8(outside.string()),
        u"D" + CWString::FromUtf8(outsideFolder.string()),
        u"F" + CWString::FromUtf8(escaping.string()),
        u"KSOFTWARE\\Echo\\Settings",
        u"VSOFTWARE\\Echo Values\\Gone",
        u"Xignored",
        CWString(),
    };
    // The values are named "0" to "8" in array order, and the checks on aFailed below rely on that
    // order.
    for (int i = 0; i < static_cast<int>(std::size(kRecords)); ++i)
        record.WriteString(CWString::FormatNew(u"%d", i), kRecords[i]);
    record.Close();

    const CWStringArray aFailed = RunUninstallRecords(u"Echo");
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_FALSE(fs::exists(insideFolder));
    EXPECT_TRUE(fs::exists(fs::path(GetTrashFolder().ToUtf8()) / "files" / "echo.so")) << "deleted into the trash";
    EXPECT_TRUE(fs::exists(outside)) << "a record outside the plug-in folders is refused";
    // The three failures are the outside file, the outside folder and the ".." path. The unknown X
    // record and the empty one are not reported.
    ASSERT_EQ(3, aFailed.GetCount());
    EXPECT_EQ(CWString::FromUtf8(outside.string()), aFailed[0]);
    // Opened without kSettingsCreate, a missing key gives null instead of being made anew by the
    // check.
    EXPECT_EQ(nullptr, OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Echo\\Settings"));
    auto spAfter = OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Echo Values");
    ASSERT_NE(nullptr, spAfter) << "a V record keeps its key";
    EXPECT_EQ(-1, spAfter->ValueExists(u"Gone"));
    EXPECT_NE(-1, spAfter->ValueExists(u"Kept"));
    CSettingsKey uninstall;
    ASSERT_TRUE(OpenSettingsKey(kUninstallKey, uninstall));
    EXPECT_EQ(0, uninstall.GetSubKeyNames().GetCount()) << "the record itself is deleted";
}

} // namespace
