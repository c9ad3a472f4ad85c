// The import settings of a library and its watch-folder list as the settings store keeps them.

#include "tools/import/ImportSettings.h"

#include "tools/import/ImportTestSupport.h"

namespace {

// Checks import settings by saving them through one call and reading them back through another, so
// each expectation covers the stored form as well as the objects in memory. The helpers turn
// folder texts into watch-folder entries, turn entries back into texts for comparison, and open
// the settings key below the current library's path where the list is kept. The tests go through
// defaults, the numbered list and its pruning, the expansion of one entry into folders and
// exclusions, and the settings made from explicit paths.
class ImportSettingsTest : public CImportTest {
protected:
    // Sets only the folder text of each entry, so whatever else a test reads from them comes from
    // the defaults.
    static CImportFolderSettingsArray Entries(std::initializer_list<const char16_t*> apszFolders)
    {
        CImportFolderSettingsArray aEntries;
        for (const char16_t* pszFolder : apszFolders) {
            aEntries.push_back(std::make_unique<CImportFolderSettings>());
            aEntries.back()->SetString(kImportFolder, pszFolder);
        }
        return aEntries;
    }

    static std::vector<CWString> Folders(const CImportFolderSettingsArray& aEntries)
    {
        std::vector<CWString> astrFolders;
        for (const auto& spEntry : aEntries)
            astrFolders.push_back(spEntry->GetString(kImportFolder));
        return astrFolders;
    }

    static std::unique_ptr<CSettingsKey> WatchKey()
    {
        auto spKey = std::make_unique<CSettingsKey>();
        EXPECT_TRUE(spKey->Open(GetImportLibrarySettingsPath() + u"\\Import\\Watch Folders"));
        return spKey;
    }
};

TEST_F(ImportSettingsTest, ALibraryWithoutValuesHasTheDefaults)
{
    EXPECT_EQ(u"Library Specific\\Test", GetImportLibrarySettingsPath());
    CImportSettings settings;
    settings.Load(true);
    EXPECT_EQ(kImportKindAutoBackground, settings.m_nKind);
    EXPECT_TRUE(settings.m_bAutoImportEnabled);
    EXPECT_EQ(2, settings.m_nFixBrokenLinks);
    EXPECT_TRUE(settings.m_bUpdateForExternalChanges);
    EXPECT_TRUE(settings.m_bGetCoverArt);
    EXPECT_FALSE(settings.m_bBuildMissingThumbnails);
    EXPECT_FALSE(settings.m_bAnalyzeAudio);
    EXPECT_TRUE(settings.m_aFolders.empty());
    // Takes no settings object, so it can only answer from what is stored; that is why the change
    // below needs Save() before it shows here.
    EXPECT_TRUE(IsAutoImportEnabled());

    settings.m_bAutoImportEnabled = false;
    settings.Save();
    EXPECT_FALSE(IsAutoImportEnabled());
}

TEST_F(ImportSettingsTest, TheListIsReadUpToTheFirstGap)
{
    CImportFolderSettingsArray aEntries = Entries({u"/a", u"/b"});
    SaveWatchFolders(aEntries);
    {
        const std::unique_ptr<CSettingsKey> spKey = WatchKey();
        // The two entries occupy "Watch 0" and "Watch 1". Copying a valid value to "Watch 3"
        // leaves "Watch 2" empty, so reading must end there and not return "/a" a second time.
        spKey->WriteString(u"Watch 3", spKey->ReadString(u"Watch 0"));
        spKey->Flush();
    }
    const CImportFolderSettingsArray aRead = LoadWatchFolders();
    EXPECT_EQ((std::vector<CWString>{u"/a", u"/b"}), Folders(aRead));
    EXPECT_EQ(1, aRead[0]->GetInt(kImportIgnoreSpecial));
}

TEST_F(ImportSettingsTest, NestedFoldersGoButSiblingsWithLongerNamesStay)
{
    // "/music/rock" lies below "/music" and the last entry repeats it, so both go. "/music2"
    // shares only leading characters, not a path component, and "/Music/x" differs in case, so
    // both stay.
    CImportFolderSettingsArray aEntries = Entries({u"/music", u"/music/rock", u"/music2", u"/Music/x", u"/music"});
    SaveWatchFolders(aEntries);
    EXPECT_EQ((std::vector<CWString>{u"/music", u"/music2", u"/Music/x"}), Folders(LoadWatchFolders()));

    // A shorter list leaves no stale values behind.
    CImportFolderSettingsArray aShorter = Entries({u"/only"});
    SaveWatchFolders(aShorter);
    EXPECT_EQ((std::vector<CWString>{u"/only"}), Folders(LoadWatchFolders()));
    // "Watch 1" held "/music2" after the longer save.
    EXPECT_TRUE(WatchKey()->ReadString(u"Watch 1").IsEmpty());
}

TEST_F(ImportSettingsTest, FolderTextsExpandToFoldersAndExclusions)
{
    // An exclusion comes out with exactly one trailing slash, whether or not its text had one; an
    // included folder comes out as written.
    struct SCase {
        const char16_t* pszFolder;
        std::vector<CWString> astrIncludes;
        std::vector<CWString> astrExcludes;
    } const aCases[] = {
        {u"/media/music", {u"/media/music"}, {}},
        {u"Exclude: /media/music/junk", {}, {u"/media/music/junk/"}},
        {u"Exclude: /media/x/", {}, {u"/media/x/"}},
        // Another case is a path, not the folder word.
        {u"entire computer", {u"entire computer"}, {}},
    };
    for (const SCase& test : aCases) {
        CImportFolderSettings entry;
        entry.SetString(kImportFolder, test.pszFolder);
        CWStringArray astrIncludes;
        CWStringArray astrExcludes;
        entry.GetFolders(astrIncludes, astrExcludes, true);
        EXPECT_EQ(test.astrIncludes, std::vector<CWString>(astrIncludes.begin(), astrIncludes.end()))
            << CWString(test.pszFolder).ToUtf8();
        EXPECT_EQ(test.astrExcludes, std::vector<CWString>(astrExcludes.begin(), astrExcludes.end()))
            << CWString(test.pszFolder).ToUtf8();
    }
}

TEST_F(ImportSettingsTest, APathImportTakesEveryFileAndSwitchesTheClosingStepsOff)
{
    CImportSettings settings;
    CWStringArray astrPaths;
    astrPaths.Add(u"/a.mp3");
    settings.SetFromPaths(astrPaths, true, false, true);
    EXPECT_EQ(kImportKindPaths, settings.m_nKind);
    EXPECT_TRUE(settings.m_bNoTypeFilter && settings.m_bForceUpdate && settings.m_bWaitForFinish);
    // The broken-links setting is a number, 2 by default, so this holds only when it is 0.
    EXPECT_FALSE(settings.m_bGetCoverArt || settings.m_nFixBrokenLinks);
    ASSERT_EQ(1U, settings.m_aFolders.size());
    EXPECT_EQ(0, settings.m_aFolders[0]->GetInt(kImportIgnorePreviouslyRemoved));
}

} // namespace
