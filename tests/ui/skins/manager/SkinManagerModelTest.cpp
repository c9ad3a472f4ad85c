/*
 * Exercises the listing, reading, deleting and installing of skins against a scratch folder tree.
 * The fixture points the skins root at a program folder under the test home, and both tests work
 * with its MiniSkins subfolder. One writes tiny XML skins there and tries to delete folders in and
 * around it; the other zips folders and hands the archives to the installer. Results are compared
 * as path strings, so the expected ones go through the same slash-ending form that the tested
 * functions return.
 */
#include "ui/skins/manager/SkinManagerModel.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ClassicSkinFixture.h"
#include "support/HalvoraTest.h"
#include "system/archive/Zip.h"
#include "ui/skins/selection/SkinSelection.h"

namespace fs = std::filesystem;

namespace {

class CSkinManagerModelTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        SetSkinsRootForTest(CWString::FromUtf8((HomePath() / "program").string()));
        m_mini = HomePath() / "program" / "MiniSkins";
    }
    void TearDown() override
    {
        // The root is set through a free function and would outlast the fixture object, so it is
        // put back before the base class tears down.
        SetSkinsRootForTest(CWString());
        CHalvoraTest::TearDown();
    }
    fs::path TessarkSkin(const std::string& strFolder, const std::string& strName)
    {
        const fs::path folder = m_mini / strFolder;
        fs::create_directories(folder);
        // The stream is a temporary: it is flushed and closed at the end of the statement, so
        // main.xml is complete when the path is returned.
        std::ofstream(folder / "main.xml")
            << "<ZNS Version=\"1.0\"><Skin Name=\"" << strName << "\" Author=\"Ana\" EMail=\"ana@example.org\"/></ZNS>";
        return folder;
    }
    static CWString PathOf(const fs::path& folder) { return CWString::FromUtf8(folder.string() + "/"); }
    fs::path m_mini;
};

TEST_F(CSkinManagerModelTest, RowsAreKeyedByFolderAndDeletesAreGuarded)
{
    const fs::path first = TessarkSkin("first", "Twin");
    const fs::path second = TessarkSkin("second", "Twin");
    const fs::path other = TessarkSkin("other", "Other");
    // Has to come before the listing and the deletes: the path set here decides which row carries
    // bCurrent and which delete is refused as Current.
    SetCurrentSkinPath(eSkinKindMini, PathOf(other));

    const std::vector<SSkinRow> aRows = ListSkinRows(eSkinKindMini);
    std::vector<std::string> aFolders;
    for (const auto& row : aRows)
        if (row.strName == u"Twin")
            aFolders.push_back(row.strFolder.ToUtf8());
    // Vector equality also checks the order, so "first" has to be listed before "second".
    const std::vector<std::string> aExpected = {first.string() + "/", second.string() + "/"};
    EXPECT_EQ(aExpected, aFolders) << "one row per folder, though the names are the same";
    const auto itCurrent = std::find_if(aRows.begin(), aRows.end(), [](const SSkinRow& row) { return row.bCurrent; });
    ASSERT_NE(itCurrent, aRows.end());
    EXPECT_EQ(CWString(u"Other"), itCurrent->strName);

    const SSkinDetails details = ReadSkinDetails(PathOf(first));
    EXPECT_EQ(CWString(u"Ana"), details.strAuthor);
    EXPECT_EQ(CWString(u"mailto:ana@example.org"), details.strContact);

    // The folder really exists, so a refusal can only come from where it lies, not from its
    // absence.
    fs::create_directories(HomePath() / "elsewhere");
    struct SCase {
        const char* szWhy;
        CWString strFolder;
        ESkinDelete eExpected;
    };
    // The climbing path starts inside MiniSkins, but its two ".." steps lead through program to
    // the home folder, so it names the same "elsewhere" as the case above it. The one delete that
    // succeeds comes last, after the refusals.
    const SCase kCases[] = {
        {"the built-in skin", kSlimSkinPath, ESkinDelete::BuiltIn},
        {"the skin in use", PathOf(other), ESkinDelete::Current},
        {"a folder outside the skins folder", PathOf(HomePath() / "elsewhere"), ESkinDelete::OutsideSkinsFolder},
        {"a path that climbs out", PathOf(m_mini / ".." / ".." / "elsewhere"), ESkinDelete::OutsideSkinsFolder},
        {"the skins folder itself", PathOf(m_mini), ESkinDelete::OutsideSkinsFolder},
        {"one of the twins", PathOf(second), ESkinDelete::Deleted},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.eExpected, DeleteSkinFolder(eSkinKindMini, c.strFolder));
    }
    EXPECT_TRUE(fs::exists(first)) << "the other twin stays";
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(HomePath() / "elsewhere"));
}

TEST_F(CSkinManagerModelTest, APackageInstallsIntoTheSkinsFolderOfItsKind)
{
    const fs::path classic = HomePath() / "Wood";
    ASSERT_TRUE(MakeClassicSkin(classic, true));
    const fs::path package = HomePath() / "Wood.zip";
    ASSERT_EQ(1, ZipFolder(CWString::FromUtf8(classic.string()), u"*", CWString::FromUtf8(package.string()), 6));
    const SSkinInstall install = InstallSkinPackage(CWString::FromUtf8(package.string()));
    ASSERT_TRUE(install.bInstalled) << install.strError.ToUtf8();
    EXPECT_EQ(eSkinKindMini, install.nKind);
    EXPECT_EQ(PathOf(m_mini / "Wood"), install.strFolder);
    EXPECT_TRUE(IsClassicSkinFolder(install.strFolder));

    const SSkinInstall again = InstallSkinPackage(CWString::FromUtf8(package.string()));
    ASSERT_TRUE(again.bInstalled);
    EXPECT_EQ(PathOf(m_mini / "Wood (2)"), again.strFolder) << "an installed skin is never overwritten";

    // A readable archive without a skin in it, as opposed to the missing archive tried at the end.
    // The install has to fail without leaving a "notes" folder behind.
    const fs::path empty = HomePath() / "notes";
    fs::create_directories(empty);
    std::ofstream(empty / "readme.txt") << "no skin here";
    const fs::path notes = HomePath() / "notes.zip";
    ASSERT_EQ(1, ZipFolder(CWString::FromUtf8(empty.string()), u"*", CWString::FromUtf8(notes.string()), 6));
    const SSkinInstall none = InstallSkinPackage(CWString::FromUtf8(notes.string()));
    EXPECT_FALSE(none.bInstalled);
    EXPECT_FALSE(fs::exists(m_mini / "notes"));
    EXPECT_FALSE(InstallSkinPackage(CWString::FromUtf8((HomePath() / "missing.zip").string())).bInstalled);
}

} // namespace
