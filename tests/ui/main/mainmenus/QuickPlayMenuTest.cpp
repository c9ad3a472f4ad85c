// The quick-play browser, the file-list and tree-item menus and the folder gathering: the
// playing-now cap, the library path trimmed at its root caption, Shift adding, the "no playable
// files" notice, the image commands by file type, and a link loop that ends.

#include "ui/main/mainmenus/QuickPlayMenuSections.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "MainMenusTestSupport.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListTestSupport.h"
#include "ui/framework/speciallists/SpecialListServices.h"
#include "ui/main/mainmenus/FileListMenuSection.h"
#include "ui/main/mainmenus/FolderGathering.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/viewinfo/HVViewInfo.h"

using namespace mainmenus_test;
namespace fs = std::filesystem;

namespace {

// Runs the menu sections against the shared fixture's recording services and bus. The menu tests
// set what the services will answer, add a section to m_spMenu, open submenus and choose items,
// then read back the plays, sends, messages and paths that were noted. Items are found by text or
// by position, and commands show as "Command code/param", so those checks need no real captions.
// Where one test tries several cases, it puts a new CHVMenu in m_spMenu first, because sections
// add to the menu they are given. The gathering test skips the menu and calls GatherFolderFiles on
// a real folder tree.
class QuickPlayMenuTest : public CMainMenusTest {
protected:
    void SetUp() override
    {
        CMainMenusTest::SetUp();
        m_spLibrary = std::make_unique<filelist_test::CFileListTestLibrary>(HomePath());
        m_spLibrary->AddFiles(2);
        // Tests that check a number of files sent or handed to a hook count on these two.
        m_services.m_library = m_spLibrary->AllFiles();
    }
    // An empty caption puts the browser's items straight into the root level; with a caption they
    // hang in a submenu, which is opened here and returned. The check is an EXPECT because an
    // ASSERT can only stand in a function that returns void.
    VXMenuLevel* FillQuickPlay(const CWString& strCaption = CWString())
    {
        EXPECT_TRUE(m_spMenu->AddSection(strCaption, std::make_unique<CQuickPlayMenuSection>()));
        return strCaption.IsEmpty() ? Root() : OpenSubmenu(Root(), strCaption);
    }
    // The files as images of these types.
    CMediaInfoArray Images(std::initializer_list<const char16_t*> apszTypes)
    {
        m_spLibrary->AddFiles(static_cast<int>(apszTypes.size()));
        CMediaInfoArray all = m_spLibrary->AllFiles();
        CMediaInfoArray images(&m_spLibrary->Library());
        // Takes the files just added, counting on AllFiles to list them last. With two types over
        // the two files of SetUp there are four, and the range 2 to 3, both ends included, is
        // copied; the first two stay as they were.
        images.CopyRange(all, all.GetCount() - static_cast<int>(apszTypes.size()), all.GetCount() - 1);
        int i = 0;
        for (const char16_t* pszType : apszTypes) {
            images.GetFileAt(i)->SetString(u"Media Type", u"Image", false);
            // The index moves on only here, so both fields of one round go to the same file.
            images.GetFileAt(i++)->SetString(u"File Type", pszType, false);
        }
        return images;
    }

    // GoogleTest builds a new fixture for each test, so files that Images adds in one test don't
    // change the counts in another.
    std::unique_ptr<filelist_test::CFileListTestLibrary> m_spLibrary;
};

TEST_F(QuickPlayMenuTest, ThePlayingNowSubmenuListsAtMostFiveThousandEntries)
{
    CMediaInfoArray playing(&m_spLibrary->Library());
    m_services.m_library.GetFileAt(0)->SetString(u"Filename", u"/music/Road Song.mp3", false);
    // One key repeated 6000 times is enough to pass the cap: the list keeps duplicates, so no
    // thousands of files are needed.
    for (int i = 0; i < 6000; ++i)
        playing.Append(m_services.m_library.GetKeyAt(0));
    m_services.m_playingNow = playing;
    VXMenuLevel* pPlaying = OpenSubmenu(FillQuickPlay(), u"Playing Now");
    ASSERT_NE(pPlaying, nullptr);
    // Two items stand before the entries, so the entry numbered n is at index n + 1. The count is
    // asserted first because the lines below index up to the last item.
    ASSERT_EQ(pPlaying->GetCount(), 2 + kQuickPlayMaxEntries);
    EXPECT_EQ(pPlaying->GetItem(0)->text, CWString(u"Command 10005/2"));
    EXPECT_EQ(pPlaying->GetItem(2)->text, CWString(u"1. Road Song.mp3"));
    // Index 5001 carries number 5000: the entries past the cap are dropped from the end, and the
    // numbering starts at 1.
    EXPECT_EQ(pPlaying->GetItem(1 + kQuickPlayMaxEntries)->text, CWString(u"5000. Road Song.mp3"));
    (void)Choose(pPlaying->GetItem(4));
    ASSERT_EQ(m_bus.m_aSent.size(), 1u);
    EXPECT_EQ(m_bus.m_aSent[0].code, HVC_PLAY_ENTRY);
    // The command carries the entry's place counted from zero: item 4 less the two leading items
    // is 2, the entry shown as "3.".
    EXPECT_EQ(m_bus.m_aSent[0].param, 2);
}

TEST_F(QuickPlayMenuTest, TheLibraryPathStartsAtTheLibraryWhereverTheBrowserHangs)
{
    m_services.m_aTreeChildren = {{u"Audio", true}, {u"Loose", false}};
    for (const CWString& strCaption : {CWString(), CWString(u"Quick Play")}) {
        // Each round needs an empty menu, or the second browser would be added beside the first
        // one's items.
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        VXMenuLevel* pLibrary = OpenSubmenu(FillQuickPlay(strCaption), u"Library");
        ASSERT_NE(pLibrary, nullptr);
        EXPECT_EQ(Texts(pLibrary), (std::vector<CWString>{u"All Files", u"-", u"Audio", u"Loose"}));
        // Audio opens a submenu and can still be chosen itself, which plays the whole branch.
        EXPECT_TRUE(FindItem(pLibrary, u"Audio")->flags & kVXMenuChoosable);
        (void)OpenSubmenu(pLibrary, u"Audio");
        (void)Choose(FindItem(pLibrary, u"Audio"));
    }
    // Each round adds three paths: the empty one for opening Library, then Audio for opening that
    // branch and again for choosing it. Neither "Library" nor the "Quick Play" caption gets into a
    // path, so both rounds read the same.
    EXPECT_EQ(m_services.m_astrTreePaths, (std::vector<CWString>{u"", u"Audio", u"Audio", u"", u"Audio", u"Audio"}));
}

TEST_F(QuickPlayMenuTest, ShiftAddsAndAnEmptyChoiceOnlySaysSo)
{
    VXMenuLevel* pLibrary = OpenSubmenu(FillQuickPlay(), u"Library");
    (void)Choose(FindItem(pLibrary, u"All Files"));
    // The level stays open while the state changes, so Shift has to be read when the item is
    // chosen and not when the menu is filled.
    m_services.m_bShift = true;
    (void)Choose(FindItem(pLibrary, u"All Files"));
    // Emptied after the level was filled: the files are fetched at the choice, which is why the
    // third one finds none and leaves two plays.
    m_services.m_library.Clear();
    (void)Choose(FindItem(pLibrary, u"All Files"));
    ASSERT_EQ(m_services.m_aPlays.size(), 2u);
    EXPECT_FALSE(m_services.m_aPlays[0].bAdd);
    EXPECT_TRUE(m_services.m_aPlays[1].bAdd);
    EXPECT_EQ(m_services.m_astrMessages, std::vector<CWString>{u"This selection has no playable files."});
}

TEST_F(QuickPlayMenuTest, PlaylistLevelsAreSortedAndPlayedByTheirPath)
{
    // Given out of order, so that the expected Alpha before Zebra shows the sorting. The same
    // children answer for every group opened, which is how Zebra turns up again inside Alpha.
    m_services.m_aPlaylistChildren = {{u"Zebra", false}, {u"Alpha", true}};
    // The key is the path the menu has to build, group and playlist joined by a backslash.
    m_services.m_mapPlaylists[u"Alpha\\Zebra"] = m_services.m_library;
    VXMenuLevel* pRoot = OpenSubmenu(FillQuickPlay(), u"Playlists");
    EXPECT_EQ(Texts(pRoot), (std::vector<CWString>{u"Alpha", u"Zebra"}));
    VXMenuLevel* pAlpha = OpenSubmenu(pRoot, u"Alpha");
    (void)Choose(FindItem(pAlpha, u"Zebra"));
    // The title itself names the root group, which is no playlist.
    (void)Choose(FindItem(Root(), u"Playlists"));
    EXPECT_EQ(m_services.m_astrOpenedGroups, (std::vector<CWString>{u"", u"Alpha"}));
    // The title's empty path is asked for as well, but finds no playlist: of the two choices one
    // plays and the other ends in a message.
    EXPECT_EQ(m_services.m_astrPlayedPlaylists, (std::vector<CWString>{u"Alpha\\Zebra", u""}));
    EXPECT_EQ(m_services.m_aPlays.size(), 1u);
    EXPECT_EQ(m_services.m_astrMessages.size(), 1u);
}

TEST_F(QuickPlayMenuTest, AFolderChoiceGathersItsPlayableFiles)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music / "Live");
    std::ofstream(music / "one.mp3") << "x";
    std::ofstream(music / "Live" / "two.flac") << "x";
    VXMenuLevel* pFolders = OpenSubmenu(FillQuickPlay(), u"Computer Folders");
    ASSERT_NE(pFolders, nullptr);
    // The choice is built by hand instead of opening the disk level by level down to the test's
    // folder: the data text carries the folder's path.
    VXMenuResult record;
    record.m_nId = kQuickPlayRootItem;
    record.m_strDataText = CWString::FromUtf8(music.string());
    // The stamp leads GetSection back to the section that made the item, so it's taken from an
    // item of this browser.
    record.m_nStamp = FindItem(Root(), u"Computer Folders")->stamp;
    (void)m_spMenu->GetSection(record.m_nStamp)->Execute(record, *m_spMenu);
    EXPECT_EQ(m_services.m_astrGathered.size(), 2u);
    ASSERT_EQ(m_services.m_aPlays.size(), 1u);
    EXPECT_EQ(m_services.m_astrBusyTexts, (std::vector<CWString>{u"Gathering files..."}));
    // Cancelling the gathering plays nothing and says nothing.
    m_services.m_bCancelBusy = true;
    // Emptied so that the check below sees only what the cancelled run gathers.
    m_services.m_astrGathered.clear();
    (void)m_spMenu->GetSection(record.m_nStamp)->Execute(record, *m_spMenu);
    // Still the one play of the first run.
    EXPECT_EQ(m_services.m_aPlays.size(), 1u);
    EXPECT_TRUE(m_services.m_astrGathered.empty());
    // A cancelled gathering differs from one that finds nothing, which would bring the "no
    // playable files" notice.
    EXPECT_TRUE(m_services.m_astrMessages.empty());
}

// ---- Folder gathering

TEST_F(QuickPlayMenuTest, GatheringTakesPlayableFilesOnceAndEndsInALinkLoop)
{
    const fs::path root = HomePath() / "tree";
    fs::create_directories(root / "b" / "deep");
    std::ofstream(root / "a.mp3") << "x";
    std::ofstream(root / "notes.txt") << "x";
    std::ofstream(root / "b" / "c.FLAC") << "x";
    std::ofstream(root / "b" / "deep" / "d.mp3") << "x";
    // Leads from the deepest folder back to the top; a walk that followed it without noting where
    // it had been would go round again.
    fs::create_directory_symlink(root, root / "b" / "deep" / "up");
    // A second way to the same folder. Were it walked too, c.FLAC and d.mp3 would be listed twice.
    fs::create_directory_symlink(root / "b", root / "b-again");
    const std::vector<CWString> astrFiles = GatherFolderFiles(
        CWString::FromUtf8(root.string()),
        [](const CWString& strType) { return strType == u"mp3" || strType == u"flac"; });
    std::vector<std::string> astrNames;
    for (const CWString& strFile : astrFiles)
        astrNames.push_back(fs::path(strFile.ToUtf8()).lexically_relative(root).string());
    // The text file is filtered out, c.FLAC passes a filter that spells its type in small letters,
    // and the files under b are named by the real folder and not by b-again.
    EXPECT_EQ(astrNames, (std::vector<std::string>{"a.mp3", "b/c.FLAC", "b/deep/d.mp3"}));
    // A folder that doesn't exist gives an empty list, even with a filter that takes everything.
    EXPECT_TRUE(GatherFolderFiles(u"/no/such/folder", [](const CWString&) { return true; }).empty());
}

// ---- File list and tree item

TEST_F(QuickPlayMenuTest, ImageFilesGetTheImageCommandsByTypeAndCount)
{
    struct SCase {
        // The list only points at its elements. They live as long as aCases because SCase is an
        // aggregate; with a constructor of its own they would be gone before the loop.
        std::initializer_list<const char16_t*> apszTypes;
        bool bRotate;
        bool bSingle;
    };
    // Rotating depends on the type and the single-image commands on the count: two JPEG files
    // rotate but aren't single, one png is single but doesn't rotate, one jpe is both.
    const SCase aCases[] = {{{u"jpg", u"JPEG"}, true, false}, {{u"png"}, false, true}, {{u"jpe"}, true, true}};
    for (const SCase& test : aCases) {
        CZNFileListCtrl list(&m_spLibrary->Library());
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        ASSERT_TRUE(
            m_spMenu->AddSection(CWString(), std::make_unique<CFileListMenuSection>(&list, Images(test.apszTypes))));
        EXPECT_EQ(m_spMenu->GetRecordRecent(), 1);
        EXPECT_EQ(FindItem(Root(), u"Command 31001/0") != nullptr, test.bRotate);
        EXPECT_EQ(FindItem(Root(), u"Command 31002/0") != nullptr, test.bRotate);
        EXPECT_EQ(FindItem(Root(), u"Command 31000/0") != nullptr, test.bSingle);
        EXPECT_EQ(FindItem(Root(), u"Command 31005/0") != nullptr, test.bSingle);
        EXPECT_NE(FindItem(Root(), u"Command 31004/0"), nullptr);
        EXPECT_NE(FindItem(Root(), u"Send To"), nullptr);
        // Nothing was chosen in this test, so the command comes from building the menu. The bus
        // keeps the commands of earlier rounds, hence the last one is read.
        EXPECT_EQ(m_bus.m_aSent.back().code, 34009);
    }
}

TEST_F(QuickPlayMenuTest, AudioFilesGetPropertiesAndTheMenuFollowsTheirSelection)
{
    CZNFileListCtrl list(&m_spLibrary->Library());
    // The list holds no rows here: the files are handed over beside it, and those are the ones
    // sent.
    ASSERT_TRUE(m_spMenu->AddSection(CWString(), std::make_unique<CFileListMenuSection>(&list, m_services.m_library)));
    EXPECT_NE(FindItem(Root(), u"Command 21012/-1"), nullptr);
    EXPECT_EQ(FindItem(Root(), u"Command 31004/0"), nullptr);
    (void)Choose(FindItem(FindItem(Root(), u"More Play Options")->submenu.get(), u"Add (as next to play)"));
    ASSERT_EQ(m_services.m_aSends.size(), 1u);
    EXPECT_EQ(m_services.m_aSends[0].nFiles, 2);
    EXPECT_EQ(m_services.m_aSends[0].target.GetTargetNumber(), ePlayActionAddNext);
}

// The menu collects the list's files itself: its tools read their fields through the list's
// library, so Locate offers the library's fields.
TEST_F(QuickPlayMenuTest, TheFilesAListsMenuCollectsKeepTheirLibrary)
{
    CZNFileListCtrl list(&m_spLibrary->Library());
    list.StartFileInsertion(true);
    for (int i = 0; i < m_services.m_library.GetCount(); ++i)
        list.InsertFileKey(m_services.m_library.GetKeyAt(i));
    // The insertion is finished before the section is made, since without a files argument the
    // section takes them from the list.
    list.FinishFileInsertion(false, -1, nullptr, nullptr, kFileListAutosizeDefault);
    ASSERT_TRUE(m_spMenu->AddSection(CWString(), std::make_unique<CFileListMenuSection>(&list)));
    const VXMenuLevel* pLocate = OpenSubmenu(Root(), u"Locate");
    ASSERT_NE(pLocate, nullptr);
    EXPECT_NE(FindItem(pLocate, u"Artist"), nullptr);
}

// A list that adds a command of its own to the file context menu.
class CHookedFileList final : public CZNFileListCtrl, public IFileMenuHook {
public:
    using CZNFileListCtrl::CZNFileListCtrl;
    // Returns how many items it added.
    int AddFileMenuItems(IFileMenuSection& menu, const CMediaInfoArray& files, bool bSeparator) override
    {
        m_nFiles = files.GetCount();
        m_bSeparator = bSeparator;
        menu.AddCommand(26002);
        return 1;
    }
    // Starts at a count no selection can have, so a hook that was never called fails the test.
    int m_nFiles = -1;
    bool m_bSeparator = false;
};

TEST_F(QuickPlayMenuTest, AListAddsItsOwnCommandsAfterTheMenusItems)
{
    // The section gets only the list's pointer and finds the hook through it; nothing is
    // registered.
    CHookedFileList list(&m_spLibrary->Library());
    ASSERT_TRUE(m_spMenu->AddSection(CWString(), std::make_unique<CFileListMenuSection>(&list, m_services.m_library)));
    EXPECT_EQ(m_services.m_library.GetCount(), list.m_nFiles);
    EXPECT_FALSE(list.m_bSeparator) << "the menu puts the separator before the list's own items itself";
    const std::vector<CWString> astrTexts = Texts(Root());
    const auto itImport = std::find(astrTexts.begin(), astrTexts.end(), CWString(u"Command 26002/0"));
    ASSERT_NE(itImport, astrTexts.end());
    // If "Send To" were missing, find would give the end, which is not before itImport, so that
    // fails too.
    EXPECT_LT(std::find(astrTexts.begin(), astrTexts.end(), CWString(u"Send To")), itImport);
}

// A place with a menu of one command of its own.
class CMenuPlace final : public CHVViewInfo {
public:
    CMenuPlace() : CHVViewInfo(eViewKindPlaylist) {}
    int HasMenu(int) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int, const VXWndRef&) override
    {
        HVCommand command;
        command.code = 21026;
        // No caption is given, so the text comes from the command: "Command 21026/0".
        return menu.AddCommand(pParent, nullptr, CWString(), command);
    }
};

TEST_F(QuickPlayMenuTest, ATreeItemsMenuIsItsPlacesAndSeveralItemsOnlyGetAnExplanation)
{
    CMenuPlace place;
    ASSERT_TRUE(
        m_spMenu->AddSection(CWString(), std::make_unique<CTreeItemMenuSection>(std::vector<CHVViewInfo*>{&place})));
    EXPECT_EQ(Texts(Root()), std::vector<CWString>{u"Command 21026/0"});
    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    // The same place twice counts as two items; only the number selected matters here.
    ASSERT_TRUE(m_spMenu->AddSection(
        CWString(), std::make_unique<CTreeItemMenuSection>(std::vector<CHVViewInfo*>{&place, &place})));
    EXPECT_EQ(Texts(Root()), std::vector<CWString>{u"Menu only available for single selection"});
    EXPECT_TRUE(Root()->GetItem(0)->flags & kVXMenuDisabled);
}

} // namespace
