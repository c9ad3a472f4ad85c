// The full-screen interface's own tree of library views: the stock tree that the build writes,
// its first-start install, the fall-back from an old, tiny or damaged user tree (kept), the
// views shown beside one another, the remembered choice, the menu path resolution, and the
// menu levels that the tree nests.

#include "ui/fullscreen/DivantaViewTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "DivantaLibraryFixture.h"
#include "library/databases/LibraryTreeNode.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/DivantaActions.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

namespace fs = std::filesystem;

std::string ReadViewTreeBytes(const fs::path& path)
{
    // Opened as binary, so the bytes compare exactly. A file that can't be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds user tree files of a chosen content and looks up views and menu entries by name. The
// tests get their media records and entry names from the library fixture it derives from.
class DivantaViewTreeTest : public CDivantaLibraryTest {
protected:
    fs::path LibraryFolder() const { return HomePath() / "Library"; }
    // The one file that the view tree loads and saves; its older version is kept beside it with
    // ".old" added to the name.
    fs::path UserFile() const { return LibraryFolder() / "browser (divanta).zrd"; }
    // A user tree of the named schemes under the root, with the stock version or without.
    static void WriteUserTree(const std::vector<const char16_t*>& apszNames, bool bVersioned, const fs::path& file)
    {
        CBrowserDB database(GetHVDB());
        // A new database already has its root as the first scheme, so the named views can be hung
        // below it without loading anything.
        CRefPtr<CBrowserScheme> spRoot = database.GetFirstScheme();
        for (const char16_t* pszName : apszNames) {
            auto spScheme = MakeRef<CBrowserScheme>(GetHVDB());
            spScheme->SetName(pszName);
            (void)database.AddScheme(spRoot->GetID(), spScheme);
        }
        // The version is a property of the root. A tree saved without it is later taken for an old
        // one and the stock tree is used instead.
        if (bVersioned)
            spRoot->GetProperties().SetInt(DivantaSettingName(u"Stock Views Version"), 1);
        // ASSERT_TRUE needs a function that returns void, and a failure leaves just this helper;
        // the calling test is marked as failed but runs on.
        ASSERT_TRUE(database.SaveFile(CWString::FromUtf8(file.string())));
    }
    static int IndexOf(const CDivantaMenuList& list, const CWString& strName)
    {
        // Compares the shown names. The first match wins, and -1 means that the list has no such
        // entry.
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetEntry(i)->GetName() == strName)
                return i;
        return -1;
    }
    static bool HasScheme(CDivantaViewTree& tree, const char16_t* pszPath)
    {
        // The lookup answers with a reference pointer, which is empty when a part of the path is
        // missing.
        return bool(tree.GetDatabase().FindSchemeByPath(pszPath));
    }
};

TEST_F(DivantaViewTreeTest, TheStockTreeIsInstalledOnFirstStartAndStandsInForAnOldTinyOrDamagedTreeWhichIsKept)
{
    {
        // No user file exists yet, so making the tree writes one. The block ends the first tree's
        // life before the second one reads that file.
        CDivantaViewTree tree(GetHVDB());
        EXPECT_TRUE(HasScheme(tree, u"Library\\Audio\\Album"));
        EXPECT_TRUE(HasScheme(tree, u"Library\\Audio\\Artist"));
        EXPECT_TRUE(HasScheme(tree, u"Library\\Images\\Folder"));
        EXPECT_TRUE(fs::exists(UserFile())) << "the first start installs the stock tree";
    }
    {
        // The file written above is now found, carries the version and has views, so it is used as
        // it stands.
        CDivantaViewTree tree(GetHVDB());
        EXPECT_FALSE(tree.UsesStockTree()) << "the installed tree is the user's own";
    }

    struct SCase {
        const char* pszName;
        std::vector<const char16_t*> apszSchemes;
        bool bVersioned;
        bool bDamaged;
    };
    // Each case fails for one reason alone: the first has a view but no version, the second a
    // version but no views, and the third can't be read as a tree at all.
    const SCase aCases[] = {
        {"an older tree without the version", {u"Mine"}, false, false},
        {"a tree of the root alone", {}, true, false},
        {"a damaged tree", {}, false, true},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszName);
        // Removes the copy kept in the round before, so that the ".old" file compared below can
        // only come from this round. Removing a file that isn't there does no harm.
        fs::remove(UserFile().string() + ".old");
        if (test.bDamaged) {
            std::ofstream(UserFile(), std::ios::binary | std::ios::trunc) << "ZND-0018 not a view tree";
        } else {
            WriteUserTree(test.apszSchemes, test.bVersioned, UserFile());
        }
        // Taken after the case's file is written and before a tree is made, as the reference for
        // both comparisons below.
        const std::string strBefore = ReadViewTreeBytes(UserFile());
        {
            CDivantaViewTree tree(GetHVDB());
            EXPECT_TRUE(tree.UsesStockTree());
            EXPECT_TRUE(HasScheme(tree, u"Library\\Audio\\Genre"));
            EXPECT_EQ(strBefore, ReadViewTreeBytes(UserFile())) << "loading leaves the user's file as it was";
            // Until this call the stock tree stands in only in memory. The save puts it into the
            // user's file and moves the former content to the ".old" name.
            EXPECT_EQ(1, tree.Save());
        }
        EXPECT_EQ(strBefore, ReadViewTreeBytes(UserFile().string() + ".old")) << "the save keeps the older tree";
        CDivantaViewTree again(GetHVDB());
        EXPECT_FALSE(again.UsesStockTree());
        EXPECT_TRUE(HasScheme(again, u"Library\\Audio\\Album"));
    }
}

TEST_F(DivantaViewTreeTest, TheTreeListsTheShownSiblingsResolvesPathsAndRemembersTheChosenView)
{
    // One view and the version are enough for the file to count as the user's own, so the stock
    // views are absent and the test controls what lies under the root.
    WriteUserTree({u"Mine"}, true, UserFile());
    CDivantaViewTree tree(GetHVDB());
    ASSERT_FALSE(tree.UsesStockTree());
    CBrowserDB& database = tree.GetDatabase();
    const int nRoot = database.GetFirstScheme()->GetID();
    const int nAudio = tree.AddItem(nRoot, u"Audio", nullptr)->GetID();
    const int nAlbum = tree.AddItem(nAudio, u"Album", nullptr)->GetID();
    const int nArtist = tree.AddItem(nAudio, u"Artist", nullptr)->GetID();
    // There are two separate ways to hide a view: "Show In Divanta" set to 0, here, and "Hidden"
    // set to 1, on the next line. Both views must be missing from the siblings below.
    tree.AddItem(nAudio, u"Composer", nullptr)->GetProperties().SetInt(u"Show In Divanta", 0);
    tree.AddItem(nAudio, u"Genre", nullptr)->GetProperties().SetInt(u"Hidden", 1);
    // 4711 is no scheme's ID. The stray view lands under the root and so does not disturb the
    // children of Audio.
    EXPECT_EQ(nRoot, tree.AddItem(4711, u"Stray", nullptr)->GetParentID()) << "an unknown parent is the root";

    CDivantaMenuItem item;
    item.SetKind(eDivantaItemView);
    (void)item.SetPath(eDivantaItemView, LevelPath({u"Library", u"Audio", u"Artist"}));
    CWStringArray astrNames;
    CDynArray<int> anIDs;
    int nCurrent = -1;
    // The item's path is the view itself, which makes this a place below a view, where there is
    // nothing to choose between.
    EXPECT_FALSE(tree.GetVisibleChildren(item, astrNames, anIDs, nCurrent)) << "a level below a view has none";
    // A view shown at the audio level (no theme resolves the item's paths here).
    (void)item.SetFiles(LevelPath({u"Library", u"Audio"}), LevelPath({u"Library", u"Audio", u"Artist"}));
    // The call above sets the location and the tree path apart: the location is the Audio level
    // and the tree path ends in the view shown there. The kind is then set to a view again, as the
    // lookup is for views.
    item.SetKind(eDivantaItemView);
    ASSERT_TRUE(tree.GetVisibleChildren(item, astrNames, anIDs, nCurrent));
    // Composer and Genre are left out, so Artist is at index 1 among the names that remain, not
    // among the children in the database.
    EXPECT_EQ("Album|Artist", astrNames.Join(u"|").ToUtf8());
    EXPECT_EQ(1, nCurrent);

    struct SResolve {
        const char* pszName;
        int nLastSelected;
        CWStringArray astrTree;
        std::string strTree;
        int bReplaced;
    };
    // The remembered choice is the ID of a child of Audio. 0 and an ID that no longer exists both
    // fall back to the first child, Album. A path under another root is returned unchanged, with
    // bReplaced 0.
    const SResolve aCases[] = {
        {"no choice yet: the first child", 0, LevelPath({u"Library", u"Audio"}), "Library\\Audio\\Album", 1},
        {"the remembered choice", nArtist, LevelPath({u"Library", u"Audio"}), "Library\\Audio\\Artist", 1},
        {"a choice that is gone", 99999, LevelPath({u"Library", u"Audio"}), "Library\\Audio\\Album", 1},
        {"another root", nArtist, LevelPath({u"Playlists", u"Audio"}), "Playlists\\Audio", 0},
    };
    for (const SResolve& test : aCases) {
        SCOPED_TRACE(test.pszName);
        // Written before each case, because the choice is read from the parent's properties while
        // the path is resolved.
        database.GetScheme(nAudio)->GetProperties().SetInt(u"Last Selected Child ID", test.nLastSelected);
        // Both arrays are changed in place, so each case works on copies and keeps its input for
        // the comparison.
        CWStringArray astrTree = test.astrTree;
        CWStringArray astrDisplay = test.astrTree;
        // Both flags start at -1, a value the call never leaves behind, so a flag that isn't
        // written would show.
        int bLeaf = -1;
        int bReplaced = -1;
        EXPECT_EQ(1, tree.ResolveMenuPath(astrTree, astrDisplay, bLeaf, bReplaced));
        EXPECT_EQ(test.strTree, astrTree.Join(u"\\").ToUtf8());
        EXPECT_EQ(test.astrTree.Join(u"\\"), astrDisplay.Join(u"\\")) << "a view's location stays as asked";
        EXPECT_EQ(test.bReplaced, bReplaced);
        EXPECT_EQ(0, bLeaf);
    }
    (void)nAlbum;

    // A state of the test's own, apart from the shared one, so that choosing a view here touches
    // nothing outside this test.
    CDivantaState state;
    EXPECT_FALSE(tree.SelectChild(state, 99999));
    EXPECT_FALSE(tree.SelectChild(state, nRoot)) << "the root has no parent";
    // A choice has two effects: the parent remembers the child's ID for the next visit, and the
    // state's tree path moves to the child at once.
    EXPECT_TRUE(tree.SelectChild(state, nArtist));
    EXPECT_EQ(nArtist, database.GetScheme(nAudio)->GetProperties().GetInt(u"Last Selected Child ID", 0));
    EXPECT_EQ("Library\\Audio\\Artist", state.GetCurrent().GetTreePath().Join(u"\\").ToUtf8());
}

TEST_F(DivantaViewTreeTest, TheLibraryLevelsNestAsTheStockViewsSayAndTheViewRollerChoiceReopensTheLevel)
{
    // Added out of order: the stock views list their values by name.
    AddMedia(u"Song 4", u"Bob", u"Third");
    // Two songs of one album, so that the album appears once in the list and later opens on two
    // files.
    AddMedia(u"Song 1", u"Ann", u"First");
    AddMedia(u"Song 3", u"Bob", u"Second");
    AddMedia(u"Song 2", u"Ann", u"First");
    CDivantaTheme theme(nullptr);
    // The state is shared, so it is bound to this test's theme before a path is set; binding is
    // what lets SetPath find the view for a level.
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    CDivantaViewTree* pViews = theme.GetOptions().GetViewTree();
    ASSERT_NE(nullptr, pViews);
    CDivantaMenuList& list = theme.GetMenuList();

    (void)state.GetCurrent().SetPath(eDivantaItemView, LevelPath({u"Library", u"Audio"}));
    // The entries are made by Layout. It has to be called again after each change of level, view
    // or caption before the names are read.
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    EXPECT_EQ("Library\\Audio", state.GetCurrent().GetPath().Join(u"\\").ToUtf8());
    // The location has two parts while the tree path has three: no view was chosen before, so the
    // first child, Album, is filled in.
    EXPECT_EQ("Library\\Audio\\Album", state.GetCurrent().GetTreePath().Join(u"\\").ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"First", "Second", "Third"}), EntryNames(list));

    CWStringArray astrNames;
    CDynArray<int> anIDs;
    int nCurrent = -1;
    ASSERT_TRUE(pViews->GetVisibleChildren(state.GetCurrent(), astrNames, anIDs, nCurrent));
    // These are the stock tree's audio views in its own order. The IDs run parallel to the names,
    // so anIDs[1] below is the Artist view.
    EXPECT_EQ("Album|Artist|Genre|Showroom", astrNames.Join(u"|").ToUtf8());
    EXPECT_EQ(0, nCurrent);
    ASSERT_TRUE(pViews->SelectChild(state, anIDs[1]));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    EXPECT_EQ("Library\\Audio", state.GetCurrent().GetPath().Join(u"\\").ToUtf8()) << "the view is not a level";
    // The same level now lists artists, with each name once although both have two songs.
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bob"}), EntryNames(list));

    // Ann has one album: her level is skipped and her album's files open.
    (void)list.ActivateEntry(0);
    EXPECT_EQ(eDivantaItemFiles, state.GetCurrent().GetKind());
    // The path has gained the artist and the album in one step, without the name of the view
    // between them.
    EXPECT_EQ("Library\\Audio\\Ann\\First", state.GetCurrent().GetPath().Join(u"\\").ToUtf8());
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    EXPECT_EQ((std::vector<std::string>{"Song 1", "Song 2"}), EntryNames(list));
    // The files are captioned by the "File caption" expression.
    (void)theme.GetOptions().GetRows().SetRowValueText(u"Advanced\\File caption", u"[Name] ([Artist])");
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    EXPECT_EQ((std::vector<std::string>{"Song 1 (Ann)", "Song 2 (Ann)"}), EntryNames(list));

    // The next Divanta (a new settings object) opens the audio level on the chosen view.
    EXPECT_EQ(1, pViews->Save());
    CDivantaTheme next(nullptr);
    (void)state.BindWindow(&next);
    (void)state.GetCurrent().SetPath(eDivantaItemView, LevelPath({u"Library", u"Audio"}));
    // Only "Library\Audio" was asked for. The saved choice completes the tree path, where a tree
    // without one would give Album as at the start.
    EXPECT_EQ("Library\\Audio\\Artist", state.GetCurrent().GetTreePath().Join(u"\\").ToUtf8());
}

TEST_F(DivantaViewTreeTest, InTheThirdDisplayModeRowsAreTallerAndAStripShowsOneFileForEachOfAtMost64Albums)
{
    // Ann gets 100 albums of one song each, well over the limit of 64. Bob gets one album of two
    // songs, to show that a second song of an album adds nothing.
    for (int i = 0; i < 100; ++i) {
        const CWString strName = CWString::FormatNew(u"Song %d", i);
        // Padded to three digits, so that the albums sort by number and their names stay distinct.
        const CWString strAlbum = CWString::FormatNew(u"Album %03d", i);
        AddMedia(strName.GetString(), u"Ann", strAlbum.GetString());
    }
    AddMedia(u"Solo Song", u"Bob", u"Solo");
    AddMedia(u"Solo Song 2", u"Bob", u"Solo");
    CDivantaTheme theme(nullptr);
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    CDivantaViewTree* pViews = theme.GetOptions().GetViewTree();
    ASSERT_NE(nullptr, pViews);
    CDivantaMenuList& list = theme.GetMenuList();
    (void)state.GetCurrent().SetPath(eDivantaItemView, LevelPath({u"Library", u"Audio"}));
    CWStringArray astrNames;
    CDynArray<int> anIDs;
    int nCurrent = -1;
    ASSERT_TRUE(pViews->GetVisibleChildren(state.GetCurrent(), astrNames, anIDs, nCurrent));
    // Switches to the Artist view, where a row stands for an artist and can have several albums to
    // show.
    ASSERT_TRUE(pViews->SelectChild(state, anIDs[1]));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 800, 600)));
    ASSERT_EQ((std::vector<std::string>{"Ann", "Bob"}), EntryNames(list));
    EXPECT_EQ(0, list.GetDisplayMode());
    // The height in mode 0 is the measure for both other modes below.
    const int nRowHeight = list.GetRowHeight();

    // Modes count from 0, so "2" is the third one. The key is asked of the state because it
    // depends on the view shown; the row height changes with the next Layout.
    state.GetCurrent().SetSetting(state.GetListModeKey(), u"2");
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 800, 600)));
    EXPECT_EQ(2, list.GetDisplayMode());
    // With 2.75 lines of text instead of one, a row is more than twice as high as before.
    EXPECT_GT(list.GetRowHeight(), 2 * nRowHeight) << "2.75 lines of text";
    const std::vector<int>& anAnn = list.GetPreviewFiles(0);
    ASSERT_EQ(64U, anAnn.size());
    std::set<std::string> setAlbums;
    // The set drops repeated names, so 64 entries from 64 files mean that no two files share an
    // album.
    for (int nKey : anAnn)
        setAlbums.insert(GetHVDB()->GetFileMap()->GetFile(nKey)->GetString(u"Album").ToUtf8());
    EXPECT_EQ(64U, setAlbums.size()) << "one file per album";
    EXPECT_EQ(1U, list.GetPreviewFiles(1).size()) << "Bob's two songs share their album";

    state.GetCurrent().SetSetting(state.GetListModeKey(), u"1");
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 800, 600)));
    // Mode 1 goes back to the height of mode 0, so the tall rows belong to the third mode alone.
    EXPECT_EQ(nRowHeight, list.GetRowHeight());
}

} // namespace

namespace {

TEST_F(DivantaViewTreeTest, ImagesByFolderOpenAtTheFolderThatHoldsTheImportedPictures)
{
    // Pictures imported from one folder deep under the temporary folder: the folders above it
    // are one way down, so the level opens where the choice is, and a folder of pictures alone
    // opens on its pictures.
    for (const char16_t* pszFile : {u"/tmp/halvora-x/pictures/Trip/A.jpg", u"/tmp/halvora-x/pictures/Trip/B.jpg",
                                    u"/tmp/halvora-x/pictures/Home/C.jpg"})
        AddMedia(pszFile, u"", u"", u"Image")->SetString(u"Filename", pszFile, false);
    CDivantaTheme theme(nullptr);
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    CDivantaMenuList& list = theme.GetMenuList();
    (void)state.GetCurrent().SetPath(eDivantaItemView, LevelPath({u"Library", u"Images", u"Folder"}));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    EXPECT_EQ(eDivantaItemView, GetDivantaCurrentItem().GetKind());
    // The folders that the three pictures share are passed over, and the first place with a choice
    // is listed, sorted by name although Trip was added first.
    EXPECT_EQ((std::vector<std::string>{"Home", "Trip"}), EntryNames(list));
    // Entry 1 is Trip. It holds pictures and no folders, so the next level is one of files and not
    // another list of folders.
    ASSERT_EQ(1, list.ActivateEntry(1));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    EXPECT_EQ(eDivantaItemFiles, GetDivantaCurrentItem().GetKind());
    EXPECT_EQ(2, list.GetCount()) << "Trip's two pictures";
}

TEST_F(DivantaViewTreeTest, EachLibraryViewKeepsItsOwnListMode)
{
    AddMedia(u"Song", u"Ann", u"First");
    CDivantaTheme theme(nullptr);
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    CDivantaViewTree& tree = *theme.GetOptions().GetViewTree();
    // The location stays "Library\Audio" and only the tree path differs between calls, so a
    // difference in the keys comes from the view alone.
    const auto KeyAt = [&](std::initializer_list<const char16_t*> apszTreePath) {
        (void)state.GetCurrent().SetView(LevelPath({u"Library", u"Audio"}), LevelPath(apszTreePath));
        return state.GetListModeKey();
    };
    const CWString strAlbums = KeyAt({u"Library", u"Audio", u"Album"});
    // The key contains the view's node ID in the tree, so a mode follows the view and not its
    // name.
    EXPECT_EQ(strAlbums, CWString::FormatNew(u"List Mode (1) (Library View %d)",
                                             tree.GetNodeID(LevelPath({u"Library", u"Audio", u"Album"}))));
    const CWString strArtists = KeyAt({u"Library", u"Audio", u"Artist"});
    EXPECT_NE(strAlbums, strArtists) << "two views, two modes";
    // Sets the mode under the key of the Artist view, which is still the one shown; GetViewMode
    // then reads it back as a number.
    state.GetCurrent().SetSetting(strArtists, u"2");
    EXPECT_EQ(2, state.GetViewMode());
    // The mode is the Artist view's own, kept with the tree.
    const CRefPtr<CBrowserScheme> spArtists = tree.GetDatabase().GetScheme(
        tree.GetNodeID(LevelPath({u"Library", u"Audio", u"Artist"})));
    ASSERT_TRUE(spArtists);
    // The setting is a property of the view's scheme, under the name that DivantaSettingName makes
    // from the key.
    EXPECT_EQ(u"2", spArtists->GetProperties().GetString(DivantaSettingName(strArtists)));
    // A changed mode marks the tree as changed, but it reaches the file only with the save that
    // follows.
    EXPECT_TRUE(tree.GetDatabase().IsDirty());
    ASSERT_EQ(1, tree.Save());
    {
        // This theme ends with the block, so the shared state is bound to the first theme again
        // right after it.
        CDivantaTheme next(nullptr);
        (void)state.BindWindow(&next);
        (void)KeyAt({u"Library", u"Audio", u"Artist"});
        EXPECT_EQ(2, state.GetViewMode()) << "the next Divanta reads it from the saved tree";
    }
    (void)state.BindWindow(&theme);
    (void)KeyAt({u"Library", u"Audio", u"Album"});
    EXPECT_NE(2, state.GetViewMode()) << "the albums keep theirs";
    (void)state.GetCurrent().SetFiles(LevelPath({u"Library", u"Audio", u"First"}),
                                      LevelPath({u"Library", u"Audio", u"Album", u"First"}));
    // A level of files has a key of its own kind with this ending, so its mode is separate from
    // that of the view above it. CompareEnd gives 0 for a match.
    EXPECT_EQ(0, state.GetListModeKey().CompareEnd(u") (Files)", ECase::Sensitive)) << state.GetListModeKey().ToUtf8();
}

TEST_F(DivantaViewTreeTest, AJumpFromADeepLevelLeavesHomeWhereTheUserLeftIt)
{
    AddMedia(u"Song", u"Ann", u"First");
    CDivantaTheme theme(nullptr);
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    (void)state.GetCurrent().Reset();
    CDivantaMenuList& list = theme.GetMenuList();
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    // The selection below goes to index 3, which needs at least four entries on the home level.
    ASSERT_GT(list.GetCount(), 3);
    ASSERT_EQ(1, list.SetSelection(3, false));
    // The list's state with entry 3 selected, taken as text before leaving, is what home must show
    // again at the end.
    const CWString strHome = list.GetListState();
    // Into Audio by its entry, then the list shows Audio's views; a jump to Video from there.
    ASSERT_EQ(1, list.ActivateEntry(IndexOf(list, GetProductText(kDivantaAudioText))));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    // Moves the selection on the deeper level, so that a state stored for the wrong level would
    // differ from home's.
    ASSERT_EQ(1, list.SetSelection(1, false));
    ASSERT_EQ(1, state.JumpToView(5));
    // The jump starts from home and not from Audio, so there is one level above home and a single
    // exit leads back.
    ASSERT_EQ(1, state.GetLevelCount());
    ASSERT_EQ(1, state.ExitLevel());
    EXPECT_EQ(strHome, state.GetCurrent().GetState().GetString(u"List")) << "home as it was left";
}

// Gives the ordering test a suite name of its own on the plain library fixture, as it needs no
// tree files.
class DivantaFileLevelOrderTest : public CDivantaLibraryTest {};

TEST_F(DivantaFileLevelOrderTest, AnAlbumsFilesGoByDiscTrackAndNameAndTheAlbumOrderSettlesTheirTies)
{
    // Two artists' albums of one name make one album level; the songs of one name and track
    // tie, and the album order (by album artist) settles them, whatever order they came in.
    const struct {
        const char16_t* pszName;
        const char16_t* pszArtist;
        const char16_t* pszTrack;
        const char16_t* pszDisc;
    } kSongs[] = {
        {u"Song", u"Zulu", u"1", u""},    {u"Coda", u"Zulu", u"2", u""}, {u"Song", u"Alpha", u"1", u""},
        {u"Bonus", u"Alpha", u"1", u"2"}, {u"Aria", u"Mike", u"1", u""},
    };
    for (const auto& song : kSongs) {
        CMediaFile* pRecord = AddMedia(song.pszName, song.pszArtist, u"Hits");
        // Track and disc are set as text after the record is added. Four of the songs have an
        // empty disc, which sorts before disc 2.
        pRecord->SetString(u"Track #", song.pszTrack, false);
        pRecord->SetString(u"Disc #", song.pszDisc, false);
    }
    // A second album gives the level two entries, so Hits is a row that can be activated.
    AddMedia(u"Other Song", u"Ann", u"Other");
    CDivantaTheme theme(nullptr);
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    CDivantaMenuList& list = theme.GetMenuList();
    (void)state.GetCurrent().SetPath(eDivantaItemView, LevelPath({u"Library", u"Audio"}));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    ASSERT_EQ((std::vector<std::string>{"Hits", "Other"}), EntryNames(list));
    (void)theme.GetOptions().GetRows().SetRowValueText(u"Advanced\\File caption", u"[Name] ([Artist])");
    ASSERT_EQ(1, list.ActivateEntry(0));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    // The songs without a disc come first. Track 1 gives Aria and then the two named Song, where
    // Alpha goes before Zulu although Zulu was added first. Coda follows with track 2, and Bonus
    // is last for its disc 2 in spite of its track 1.
    EXPECT_EQ((std::vector<std::string>{"Aria (Mike)", "Song (Alpha)", "Song (Zulu)", "Coda (Zulu)", "Bonus (Alpha)"}),
              EntryNames(list));
}

} // namespace

TEST_F(DivantaViewTreeTest, AViewEntryWithoutLevelsBelowPlaysItsFilesOnlyWhenAskedToPlay)
{
    AddMedia(u"Song 1", u"Ann", u"First");
    AddMedia(u"Song 2", u"Ann", u"First");
    AddMedia(u"Song 3", u"Bob", u"Second");
    CDivantaTheme theme(nullptr);
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    (void)state.GetCurrent().SetPath(eDivantaItemView, LevelPath({u"Library", u"Audio"}));
    ASSERT_EQ("Library\\Audio\\Album", state.GetCurrent().GetTreePath().Join(u"\\").ToUtf8());
    // Collects the length of each list handed over for playing, so both the number of calls and
    // the number of files can be checked.
    struct SPlayed {
        std::vector<int> anCounts;
    } played;
    // The callback is a plain function pointer and can't capture anything, so the record travels
    // as the context pointer. Other codes are ignored, and 0 is returned for each.
    GetHVDB()->SetHostCallback(
        [](void* pContext, int nCode, intptr_t nValue1, intptr_t) -> int64_t {
            if (nCode == eHostPlayList)
                static_cast<SPlayed*>(pContext)->anCounts.push_back(
                    reinterpret_cast<const CMediaInfoArray*>(nValue1)->GetCount());
            return 0;
        },
        &played);

    // The album's index among the view's children (an "All" row may stand first).
    const std::unique_ptr<CLibraryTreeNode> spNode = theme.GetOptions().GetViewTree()->MakeNode(
        state.GetCurrent().GetTreePath());
    ASSERT_NE(nullptr, spNode);
    int nFirst = -1;
    // Stops at the first child of that name. The index is looked up instead of written as 0,
    // because it has to be right even with a row before the albums.
    for (int i = 0; i < spNode->GetChildCount() && nFirst < 0; ++i)
        if (spNode->GetChildName(i) == u"First")
            nFirst = i;
    // The entry names its child twice, by name and by index, the way the menu list would hand it
    // over.
    const CDivantaEntry first{eDivantaEntryView, u"First", 0, nFirst, CWString()};
    // The first of the three flags is the wish to play. Without it the entry is declined and the
    // host hears nothing.
    EXPECT_EQ(0, DivantaExecuteItem(state, first, VXRect(), false, false, false)) << "not asked to play";
    EXPECT_TRUE(played.anCounts.empty());
    EXPECT_EQ(1, DivantaExecuteItem(state, first, VXRect(), true, false, false));
    // A single value of 2 means one call with both songs, not one call for each song.
    EXPECT_EQ(std::vector<int>{2}, played.anCounts) << "the album's two songs play";
    EXPECT_EQ("Library\\Audio", state.GetCurrent().GetPath().Join(u"\\").ToUtf8()) << "the level stays";
    // The view has no child called "None", so even a request to play answers 0.
    const CDivantaEntry missing{eDivantaEntryView, u"None", 0, 7, CWString()};
    EXPECT_EQ(0, DivantaExecuteItem(state, missing, VXRect(), true, false, false)) << "no such child";
    // The callback holds a pointer to the local record, so it is taken out before the test
    // returns.
    GetHVDB()->SetHostCallback(nullptr, nullptr);
}

TEST_F(DivantaViewTreeTest, TheViewChooserOffersTheStylesAndTheViewsBesideTheOneShown)
{
    AddMedia(u"Song 1", u"Ann", u"First");
    CDivantaTheme theme(nullptr);
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    (void)state.GetCurrent().SetPath(eDivantaItemView, LevelPath({u"Library", u"Audio"}));
    ASSERT_EQ("Library\\Audio\\Album", state.GetCurrent().GetTreePath().Join(u"\\").ToUtf8());
    std::vector<std::u16string> astrOffered;
    std::u16string strAnswer;
    // Replaces the real dialog. The answer is captured by reference, so changing strAnswer between
    // two calls changes the button that is pressed next.
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrOffered = request.m_astrButtons;
        SMessageBoxAnswer answer;
        answer.m_strButton = strAnswer;
        return answer;
    });
    strAnswer = u"Cancel";
    EXPECT_EQ(0, DivantaChooseView(theme));
    // The style switch comes first, then the views of this level in the tree's order, and Cancel
    // last.
    EXPECT_EQ((std::vector<std::u16string>{u"Toggle Thumbnails/Details/Lineup", u"Album", u"Artist", u"Genre",
                                           u"Showroom", u"Cancel"}),
              astrOffered);
    EXPECT_EQ("Library\\Audio\\Album", state.GetCurrent().GetTreePath().Join(u"\\").ToUtf8()) << "Cancel";
    strAnswer = u"Artist";
    EXPECT_EQ(1, DivantaChooseView(theme));
    // Choosing a view changes the tree path, as SelectChild does, while the location stays on the
    // audio level.
    EXPECT_EQ("Library\\Audio\\Artist", state.GetCurrent().GetTreePath().Join(u"\\").ToUtf8());
    EXPECT_EQ("Library\\Audio", state.GetCurrent().GetPath().Join(u"\\").ToUtf8()) << "the view is not a level";
    // The responder refers to locals of this test, so it is removed before they go away.
    SetMessageBoxResponder(nullptr);
}

TEST_F(DivantaViewTreeTest, SavingALevelAsAPlaylistAndGoingThereListsTheSavedFiles)
{
    AddMedia(u"Song 1", u"Ann", u"First");
    AddMedia(u"Song 2", u"Ann", u"First");
    AddMedia(u"Song 3", u"Bob", u"Second");
    CDivantaTheme theme(nullptr);
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    CDivantaMenuList& list = theme.GetMenuList();
    (void)state.GetCurrent().SetPath(eDivantaItemView, LevelPath({u"Library", u"Audio"}));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    (void)list.ActivateEntry(0);
    // The first album has no further levels, so activating it opens its files, which are what gets
    // saved below.
    ASSERT_EQ(eDivantaItemFiles, state.GetCurrent().GetKind());
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    ASSERT_EQ((std::vector<std::string>{"Song 1", "Song 2"}), EntryNames(list));
    // Presses the second button offered, whatever its label is, and types the name. The backslash
    // in it makes "Mixes" a group and "Ann's" the playlist inside; at() throws if there are fewer
    // than two buttons.
    SetMessageBoxResponder([](const SMessageBoxRequest& request) {
        SMessageBoxAnswer answer;
        answer.m_strButton = request.m_astrButtons.at(1);
        answer.m_strInput = u"Mixes\\Ann's";
        return answer;
    });
    EXPECT_EQ(1, DivantaSavePlaylist(theme));
    SetMessageBoxResponder(nullptr);
    const CRefPtr<CPlaylistEx> spPlaylist = GetHVDB()->GetPLDB()->GetPlaylistByPath(u"Mixes\\Ann's");
    ASSERT_TRUE(spPlaylist);
    // Reads the files back from the playlist database, independent of what the menu list shows.
    CMediaInfoArray saved(GetHVDB());
    (void)GetHVDB()->GetPLDB()->GetPlaylistFiles(spPlaylist->GetID(), saved);
    EXPECT_EQ(2, saved.GetCount());
    // The root is the product's own text for playlists, so the expected path is put together from
    // it and the typed name.
    EXPECT_EQ(GetProductText(kDivantaPlaylistsText) + u"\\Mixes\\Ann's", state.GetCurrent().GetPath().Join(u"\\"));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    EXPECT_EQ((std::vector<std::string>{"Song 1", "Song 2"}), EntryNames(list)) << "the new level shows them";
    // The playlist was opened as a level of its own on top of the album's, so one exit is enough
    // to get back.
    EXPECT_EQ(1, state.ExitLevel());
    EXPECT_EQ("Library\\Audio\\First", state.GetCurrent().GetPath().Join(u"\\").ToUtf8()) << "Back returns";
}

TEST_F(DivantaViewTreeTest, ThePlaylistsLevelListsThePlaylistsAndAPlaylistOpensOnItsFiles)
{
    CMediaFile* pFirst = AddMedia(u"Song 1", u"Ann", u"First");
    CMediaFile* pSecond = AddMedia(u"Song 2", u"Bob", u"Second");
    // A song outside the playlist, which must not turn up when the playlist is opened.
    AddMedia(u"Song 3", u"Cy", u"Third");
    CPlaylistsExDB& playlists = *GetHVDB()->GetPLDB();
    const int nID = playlists.CreatePlaylistByPath(u"Mix", PLAYLIST_KIND_PLAYLIST, 0, true, true,
                                                   CRefPtr<CPlaylistEx>(), 0, true);
    ASSERT_NE(0, nID);
    CMediaInfoArray files(GetHVDB());
    // The second song goes in first, so the playlist's order differs from the order by name and
    // from the order in which the songs were added.
    files.Append(pSecond->GetKey());
    files.Append(pFirst->GetKey());
    playlists.SetPlaylistFiles(nID, files, false);
    CDivantaTheme theme(nullptr);
    CDivantaState& state = GetDivantaState();
    (void)state.BindWindow(&theme);
    CDivantaMenuList& list = theme.GetMenuList();
    // Jumps to the playlists level, whose entries come from the playlist database and not from the
    // media records.
    ASSERT_EQ(1, state.JumpToView(6));
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    EXPECT_EQ(std::vector<std::string>{"Mix"}, EntryNames(list));
    (void)list.ActivateEntry(0);
    EXPECT_EQ(eDivantaItemFiles, state.GetCurrent().GetKind());
    ASSERT_EQ(1, list.Layout(VXRect(0, 0, 400, 600)));
    // "Song 2" before "Song 1" shows that the level keeps the order stored above and leaves the
    // songs unsorted.
    EXPECT_EQ((std::vector<std::string>{"Song 2", "Song 1"}), EntryNames(list)) << "in the playlist's order";
}
