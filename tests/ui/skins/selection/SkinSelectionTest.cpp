/*
 * Checks which folders count as mini or standard skins, how a saved choice falls back to the
 * default, and how skins are named and listed. The fixture points the skins root at the test's
 * home folder, so the skin functions look at folders the tests make themselves. A test writes
 * small skin folders, turns them into paths that end in a separator, and hands these to the
 * functions under test. The tests of the saved choice also go through the preferences key, which
 * the code under test both reads and writes. The skins root is shared state, so the fixture clears
 * it again after the test.
 */
#include "ui/skins/selection/SkinSelection.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

class CSkinSelectionTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and the root is set from HomePath() after it; TearDown undoes
        // the two in the opposite order.
        CHalvoraTest::SetUp();
        SetSkinsRootForTest(CWString::FromUtf8(HomePath().string()));
    }
    void TearDown() override
    {
        SetSkinsRootForTest(CWString());
        CHalvoraTest::TearDown();
    }
    // A mini skin folder; a "main.xml" text when given, a "main.bmp" when asked.
    fs::path MakeSkin(const std::string& strKind, const std::string& strFolder, const std::string& strXml,
                      bool bBitmap = false)
    {
        const fs::path folder = HomePath() / strKind / strFolder;
        fs::create_directories(folder);
        // An empty text means no main.xml at all, not an empty file. The stream is a temporary, so
        // it is closed, and its text on disk, before the folder is returned. The bitmap's name is
        // written in capitals, so a lookup for main.bmp must ignore case.
        if (!strXml.empty())
            std::ofstream(folder / "main.xml") << strXml;
        if (bBitmap)
            std::ofstream(folder / "MAIN.BMP") << "BM";
        return folder;
    }
    static CWString PathOf(const fs::path& folder) { return CWString::FromUtf8(folder.string() + "/"); }
    static void Choose(const char16_t* pszName, const CWString& strPath)
    {
        // A failed ASSERT leaves only this helper; the calling test would go on with the old
        // preference.
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(pszName, strPath));
    }
};

TEST_F(CSkinSelectionTest, ValidityOfMiniAndStandardSkinFolders)
{
    struct SCase {
        const char* szWhy;
        int nKind;
        std::string strXml;
        bool bBitmap;
        bool bValid;
    };
    // The bitmap saves a folder whose XML has another root, but not one whose ZNS root has the
    // wrong version. 1.005 passes because it is 0.005 away from 1.0, and its row also spells the
    // attribute in lower case.
    const SCase kCases[] = {
        {"a Tessark skin of version 1.0", 1, R"(<ZNS Version="1.0"/>)", false, true},
        {"a version within 0.01 of 1.0", 1, R"(<ZNS version="1.005"/>)", false, true},
        {"a mini skin of version 2.0 is refused even with main.bmp", 1, R"(<ZNS Version="2.0"/>)", true, false},
        {"a mini skin with a style is refused", 1, R"(<ZNS Version="1.0" Style="Dark"/>)", false, false},
        {"a classic player skin holds only main.bmp (any case)", 1, "", true, true},
        {"another root with main.bmp is a classic skin", 1, R"(<Other/>)", true, true},
        {"an empty folder is no skin", 1, "", false, false},
        {"a standard skin of version 3.0 with a main frame", 0, R"(<ZNMS Version="3.0"><MAINFRAME/></ZNMS>)", false,
         true},
        {"a standard skin with a style outside the list", 0, R"(<ZNMS Version="3.0" Style="Wide"><MAINFRAME/></ZNMS>)",
         false, false},
        {"a standard skin without a main frame", 0, R"(<ZNMS Version="3.0"/>)", false, false},
        {"the program's own kit skin file", 0, "", false, false},
    };
    // The counter gives each case a folder of its own (S0, S1 and so on), so files left by one
    // case can't change the next one's answer.
    int nFolder = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const fs::path folder = MakeSkin(c.nKind == 0 ? "MegaSkins" : "MiniSkins", "S" + std::to_string(nFolder++),
                                         c.strXml, c.bBitmap);
        EXPECT_EQ(c.bValid, IsValidSkin(c.nKind, PathOf(folder)));
    }
    // The empty text makes the bare folder, so skin.xml alone is what makes it valid.
    const fs::path kit = MakeSkin("MegaSkins", "Kit", "");
    std::ofstream(kit / "skin.xml") << R"(<Skin Name="Kit Look" Family="F"/>)";
    EXPECT_TRUE(IsValidSkin(0, PathOf(kit)));
    EXPECT_EQ(CWString(u"Kit Look"), GetSkinDisplayName(PathOf(kit), 0));
    EXPECT_FALSE(IsValidSkin(2, PathOf(kit))) << "other kinds have no skins";
    EXPECT_FALSE(IsValidSkin(1, CWString()));
}

TEST_F(CSkinSelectionTest, AnInvalidChoiceFallsBackToTheDefaultWhichIsWrittenBack)
{
    const fs::path broken = MakeSkin("MiniSkins", "Broken", R"(<ZNS Version="2.0"/>)");
    Choose(u"Mini View Skin", PathOf(broken));
    // This call does the writing back, so it must come before the key is read below.
    const CWString strCurrent = GetCurrentSkinPath(1);
    EXPECT_EQ(GetDefaultSkinPath(1), strCurrent);
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
    EXPECT_EQ(strCurrent, key.ReadString(u"Mini View Skin"));

    const fs::path classic = MakeSkin("MiniSkins", "Classic", "", true);
    // Two separators are saved on purpose; the path returned must equal PathOf's, which has one.
    Choose(u"Mini View Skin", CWString::FromUtf8(classic.string() + "//"));
    EXPECT_EQ(PathOf(classic), GetCurrentSkinPath(1)) << "one trailing separator";
    EXPECT_TRUE(IsClassicSkinFolder(GetCurrentSkinPath(1)));
}

TEST_F(CSkinSelectionTest, DisplayNamesAndTheSortedListOfSkins)
{
    MakeSkin("MiniSkins", "one", R"(<ZNS Version="1.0"><Skin Name="Twin"/></ZNS>)");
    MakeSkin("MiniSkins", "two", R"(<ZNS Version="1.0"><Skin Name="Twin"/></ZNS>)");
    MakeSkin("MiniSkins", "nameless", R"(<ZNS Version="1.0"/>)");
    const fs::path classic = MakeSkin("MiniSkins", "amber", "", true);
    MakeSkin("MiniSkins", "not a skin", "");

    EXPECT_EQ(CWString(u"amber"), GetSkinDisplayName(PathOf(classic), 1)) << "a classic skin is named by its folder";
    EXPECT_EQ(CWString(u"Slim"), GetSkinDisplayName(kSlimSkinPath, 1));
    EXPECT_EQ(CWString(u"Unknown"), GetSkinDisplayName(CWString(), 1));

    CWStringArray aNames;
    std::map<CWString, CWString> mapPaths;
    CWString strCurrent;
    ASSERT_EQ(1, EnumerateSkins(1, aNames, mapPaths, strCurrent));
    std::vector<std::string> aSeen;
    for (int i = 0; i < aNames.GetCount(); ++i)
        aSeen.push_back(aNames[i].ToUtf8());
    const std::vector<std::string> aExpected = {"amber", "Twin", "Twin", "Unknown"};
    // A "Slim" entry at the front is optional and is taken out before comparing; the empty check
    // protects front().
    const bool bSlimFirst = !aSeen.empty() && aSeen.front() == "Slim";
    if (bSlimFirst)
        aSeen.erase(aSeen.begin());
    // Compared by character code, "Twin" would come before "amber", since capitals sort first;
    // ignoring case puts it after.
    EXPECT_EQ(aExpected, aSeen) << "the same name twice, sorted ignoring case";
    // Both twins share one key in the map. Had the name been missing, operator[] would add an
    // empty path and the comparison would fail.
    EXPECT_EQ(PathOf(HomePath() / "MiniSkins" / "two"), mapPaths[u"Twin"]) << "the later folder keeps the name";
}

} // namespace
