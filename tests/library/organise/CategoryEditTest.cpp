/*
 * Tests what happens to files when a category value is assigned, renamed, moved or removed through
 * ApplyCategoryValue. The kind of category decides where the edit lands: in a list field, a plain
 * field, the field behind a formula, or a playlist. Tests make songs with known tags, apply an
 * edit to them and compare the stored values afterwards. The return value matters too: false
 * stands for an edit the category does not take, and the values must then be unchanged.
 */
#include <memory>
#include <vector>

#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserTestSupport.h"
#include "library/organise/PlaylistsDB.h"

namespace {

// Relies on the base fixture for the Keywords list field and for the product option that makes
// list categories hierarchical.
class CCategoryEditTest : public CBrowseTestBase {
protected:
    // The test keeps ownership here, unlike the base's Field and Location helpers, whose raw
    // pointers are meant for a scheme to take over.
    std::unique_ptr<CBrowserCategory> Category(int nKind, const CWString& strField,
                                               const CWString& strExtra = CWString(), bool bGrouping = false)
    {
        return std::make_unique<CBrowserCategory>(&Db(), nKind, strField, strExtra, bGrouping, 3);
    }

    // Adds one new song per entry, with a semicolon-separated keyword list and the genre "Rock".
    // The returned array holds only these songs, though those of earlier calls stay in the
    // library.
    CMediaInfoArray Tagged(std::initializer_list<const char16_t*> apszKeywords)
    {
        CMediaInfoArray files(&Db());
        for (const char16_t* pszKeywords : apszKeywords) {
            CMediaFile* pFile = AddSong(u"/m/x.mp3", u"Abba");
            pFile->SetString(u"Keywords", pszKeywords, false);
            pFile->SetString(u"Genre", u"Rock", false);
            files.Append(pFile->GetKey());
        }
        return files;
    }

    // Gives one value per file in array order, so expected values are compared by position.
    std::vector<CWString> Values(const CMediaInfoArray& files, const CWString& strField)
    {
        std::vector<CWString> aValues;
        for (int i = 0; i < files.GetCount(); ++i)
            aValues.push_back(files.GetFileAt(i)->GetString(strField));
        return aValues;
    }

    static CWStringArray Strings(std::initializer_list<const char16_t*> apsz)
    {
        CWStringArray a;
        for (const char16_t* psz : apsz)
            a.Add(psz);
        return a;
    }
};

// Levels within a list value are divided by backslashes. A rename or move changes the values named
// in the old list together with everything below them; an assign or remove works with the new
// value alone.
TEST_F(CCategoryEditTest, ListValuesAreAssignedRenamedMovedAndRemoved)
{
    auto pKeywords = Category(BROWSER_CATEGORY_FIELD, u"Keywords");
    // The cases below depend on sub-levels, so the test stops here if lists are flat.
    ASSERT_TRUE(pKeywords->IsHierarchical());
    // The case table stores the addresses of these arrays, so they must outlive the loop.
    const CWStringArray aJazz = Strings({u"Jazz"});
    const CWStringArray aModal = Strings({u"Jazz\\Modal"});
    struct SCase {
        const char16_t* pszBefore;
        int nOperation;
        const char16_t* pszValue;
        const CWStringArray* paOld;
        const char16_t* pszAfter;
        const char* szWhy;
    };
    // A rename swaps the leading part: "Jazz\Modal" becomes "Jazz Fusion\Modal", while "Jazzy"
    // only begins alike and stays. A move keeps the last level of the old value and puts it below
    // the target: "Jazz\Modal" moved to "Favourites" gives "Favourites\Modal". Where an edit
    // yields a value the list already has, one copy remains.
    const SCase kCases[] = {
        {u"Jazz;Jazz\\Modal;Jazzy", CATEGORY_EDIT_RENAME, u"Jazz Fusion", &aJazz,
         u"Jazz Fusion;Jazz Fusion\\Modal;Jazzy", "a rename takes the sub-levels along, not a longer name"},
        {u"jazz\\Modal", CATEGORY_EDIT_RENAME, u"Bop", &aJazz, u"Bop\\Modal", "sub-levels match any case"},
        {u"jazz", CATEGORY_EDIT_RENAME, u"Bop", &aJazz, u"jazz", "the value itself matches exactly"},
        {u"Jazz\\Modal;Pop", CATEGORY_EDIT_MOVE, u"Favourites", &aModal, u"Favourites\\Modal;Pop", "a move"},
        {u"Jazz\\Modal\\Early", CATEGORY_EDIT_MOVE, u"Favourites", &aModal, u"Favourites\\Modal\\Early",
         "a move takes the sub-levels along"},
        {u"Jazz\\Modal", CATEGORY_EDIT_MOVE, u"Unassigned", &aModal, u"Modal", "a move under no value: the top"},
        {u"Bop;Jazz", CATEGORY_EDIT_RENAME, u"Bop", &aJazz, u"Bop", "a rename onto a value the file has"},
        {u"Pop;rock", CATEGORY_EDIT_ASSIGN, u"Rock", nullptr, u"Pop;Rock", "an assign adds the value once"},
        {u"Pop;Rock", CATEGORY_EDIT_ASSIGN, u"Unassigned", nullptr, u"", "the unassigned entry empties the list"},
        {u"Pop;rock;Rock", CATEGORY_EDIT_REMOVE, u"ROCK", nullptr, u"Pop", "a remove ignores case"},
        {u"Pop", CATEGORY_EDIT_RENAME, u"Rock", nullptr, u"Pop", "a rename without old values"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaInfoArray files = Tagged({c.pszBefore});
        // Also true for the rename without old values, although that leaves the list as it was.
        EXPECT_TRUE(ApplyCategoryValue(*pKeywords, files, c.nOperation, c.pszValue, c.paOld));
        EXPECT_EQ(std::vector<CWString>{c.pszAfter}, Values(files, u"Keywords"));
    }
}

// A plain field holds one value, so there is nothing to take out or move within it. Assign and
// rename both write the new value to every file given.
TEST_F(CCategoryEditTest, PlainFieldsTakeAssignedValuesOnly)
{
    auto pGenre = Category(BROWSER_CATEGORY_FIELD, u"Genre");
    CMediaInfoArray files = Tagged({u"", u""});

    EXPECT_FALSE(ApplyCategoryValue(*pGenre, files, CATEGORY_EDIT_REMOVE, u"Rock", nullptr));
    EXPECT_FALSE(ApplyCategoryValue(*pGenre, files, CATEGORY_EDIT_MOVE, u"Rock", nullptr));
    EXPECT_EQ((std::vector<CWString>{u"Rock", u"Rock"}), Values(files, u"Genre")) << "remove and move change nothing";

    // No old values are passed, yet the genre is replaced. The list field above needs them for a
    // rename.
    EXPECT_TRUE(ApplyCategoryValue(*pGenre, files, CATEGORY_EDIT_RENAME, u"Pop", nullptr));
    EXPECT_EQ((std::vector<CWString>{u"Pop", u"Pop"}), Values(files, u"Genre"));
    EXPECT_TRUE(ApplyCategoryValue(*pGenre, files, CATEGORY_EDIT_ASSIGN, pGenre->GetUnassignedLabel(), nullptr));
    EXPECT_EQ((std::vector<CWString>{u"", u""}), Values(files, u"Genre")) << "the unassigned entry clears the field";

    // A value that looks like an expression is a value like any other.
    EXPECT_TRUE(ApplyCategoryValue(*pGenre, files, CATEGORY_EDIT_ASSIGN, u"=1+1", nullptr));
    EXPECT_EQ((std::vector<CWString>{u"=1+1", u"=1+1"}), Values(files, u"Genre"));

    // With no files there is nothing to edit, which counts as a refusal.
    CMediaInfoArray none(&Db());
    EXPECT_FALSE(ApplyCategoryValue(*pGenre, none, CATEGORY_EDIT_ASSIGN, u"Rock", nullptr));
    auto pGrouped = Category(BROWSER_CATEGORY_FIELD, u"Genre", CWString(), true);
    // Loading can drop grouping for a field that does not support it, so this makes sure the
    // refusal below is really tested on a grouped category.
    ASSERT_TRUE(pGrouped->GetGrouping());
    EXPECT_FALSE(ApplyCategoryValue(*pGrouped, files, CATEGORY_EDIT_ASSIGN, u"Rock", nullptr));
    EXPECT_EQ((std::vector<CWString>{u"=1+1", u"=1+1"}), Values(files, u"Genre")) << "grouped: not editable";
}

// The whole edit is one change group: one undo takes it back.
TEST_F(CCategoryEditTest, AnEditIsOneChangeGroup)
{
    auto pGenre = Category(BROWSER_CATEGORY_FIELD, u"Genre");
    CMediaInfoArray files = Tagged({u"", u"", u""});
    // Counted after the songs are made, so their setup cannot affect the comparison. Three changed
    // files must add one entry, not three.
    const int nHistory = FileMap().GetHistoryCount();
    EXPECT_TRUE(ApplyCategoryValue(*pGenre, files, CATEGORY_EDIT_ASSIGN, u"Pop", nullptr));
    EXPECT_EQ(nHistory + 1, FileMap().GetHistoryCount());
    EXPECT_FALSE(FileMap().IsChangeGroupOpen());
    // Undo brings back "Rock", the genre that Tagged had set before the edit.
    ASSERT_TRUE(FileMap().UndoChangeGroup());
    EXPECT_EQ((std::vector<CWString>{u"Rock", u"Rock", u"Rock"}), Values(files, u"Genre"));

    // Inside a group the caller opened, the edit joins it and leaves it open.
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    EXPECT_TRUE(ApplyCategoryValue(*pGenre, files, CATEGORY_EDIT_ASSIGN, u"Pop", nullptr));
    EXPECT_TRUE(FileMap().IsChangeGroupOpen());
    // The edit did not open this group, so the test has to close it itself.
    FileMap().ConfirmChangeGroup(-1);
}

// A formula made of a single field can be written back: a value for "[Artist]" goes into Artist.
// "[Artist] - [Album]" mixes two fields, so "Cher" is refused and both files keep "Beck". Removing
// is refused even for the single field.
TEST_F(CCategoryEditTest, FormulaValuesAreWrittenWhenTheFormulaTakesThem)
{
    CMediaInfoArray files = Tagged({u"", u""});
    auto pArtist = Category(BROWSER_CATEGORY_FORMULA, u"[Artist]", u"Who");
    EXPECT_TRUE(ApplyCategoryValue(*pArtist, files, CATEGORY_EDIT_ASSIGN, u"Beck", nullptr));
    EXPECT_EQ((std::vector<CWString>{u"Beck", u"Beck"}), Values(files, u"Artist"));
    EXPECT_FALSE(ApplyCategoryValue(*pArtist, files, CATEGORY_EDIT_REMOVE, u"Beck", nullptr));

    auto pPair = Category(BROWSER_CATEGORY_FORMULA, u"[Artist] - [Album]", u"Pair");
    EXPECT_FALSE(ApplyCategoryValue(*pPair, files, CATEGORY_EDIT_ASSIGN, u"Cher", nullptr));
    EXPECT_EQ((std::vector<CWString>{u"Beck", u"Beck"}), Values(files, u"Artist"));
}

// For a playlist category the values are playlist paths below a group, and edits change the
// playlists instead of tags. The steps build on each other: Party is filled, loses a file, becomes
// Dance and ends up inside Old.
TEST_F(CCategoryEditTest, PlaylistsGetFilesRenamesAndMoves)
{
    CPlaylistsExDB& playlists = *Db().GetPLDB();
    playlists.GetItems().SeedRandom(3);
    const int nGroup = playlists.CreatePlaylistByPath(u"Mixes", PLAYLIST_KIND_GROUP, 0, true, false, nullptr, 0, false);
    ASSERT_NE(0, nGroup);
    // The category finds its group by the ID, passed as decimal text in the extra argument. A
    // value "Party" therefore means the path "Mixes\Party".
    auto pMixes = Category(BROWSER_CATEGORY_PLAYLIST, CWString(), CWString::FormatNew(u"%d", nGroup));
    CMediaInfoArray files = Tagged({u"", u""});
    // Reads a playlist's file keys by path. A path that does not exist gives an empty list, the
    // same as a playlist without files.
    const auto Keys = [&](const CWString& strPath) {
        CMediaInfoArray list(&Db());
        CRefPtr<CPlaylistEx> spPlaylist = playlists.GetPlaylistByPath(strPath);
        if (spPlaylist)
            playlists.GetPlaylistFiles(spPlaylist->GetID(), list);
        return ListKeys(list);
    };

    // The first call creates the playlist and adds both files; the second must find it and add
    // nothing.
    EXPECT_TRUE(ApplyCategoryValue(*pMixes, files, CATEGORY_EDIT_ASSIGN, u"Party", nullptr));
    EXPECT_TRUE(ApplyCategoryValue(*pMixes, files, CATEGORY_EDIT_ASSIGN, u"Party", nullptr));
    EXPECT_EQ(ListKeys(files), Keys(u"Mixes\\Party")) << "made once, each file added once";

    // Holds only the first of the two files, so the second must remain after the remove.
    CMediaInfoArray first(&Db());
    first.Append(files.GetKeyAt(0));
    EXPECT_TRUE(ApplyCategoryValue(*pMixes, first, CATEGORY_EDIT_REMOVE, u"Party", nullptr));
    EXPECT_EQ(std::vector<int>{files.GetKeyAt(1)}, Keys(u"Mixes\\Party"));
    EXPECT_FALSE(ApplyCategoryValue(*pMixes, first, CATEGORY_EDIT_REMOVE, u"Nowhere", nullptr));
    EXPECT_FALSE(playlists.GetPlaylistByPath(u"Mixes\\Nowhere")) << "no playlist is made to take files out of";

    const CWStringArray aParty = Strings({u"Party"});
    // Both files are passed, but the result still holds only the second. Renaming acts on the
    // playlist itself and does not bring back the file removed above.
    EXPECT_TRUE(ApplyCategoryValue(*pMixes, files, CATEGORY_EDIT_RENAME, u"Dance", &aParty));
    EXPECT_EQ(std::vector<int>{files.GetKeyAt(1)}, Keys(u"Mixes\\Dance"));
    ASSERT_NE(0, playlists.CreatePlaylistByPath(u"Mixes\\Old", PLAYLIST_KIND_GROUP, 0, true, false, nullptr, 0, false));
    const CWStringArray aDance = Strings({u"Dance"});
    // The target is a group, so the playlist goes below it under its own name, again with its
    // content unchanged.
    EXPECT_TRUE(ApplyCategoryValue(*pMixes, files, CATEGORY_EDIT_MOVE, u"Old", &aDance));
    EXPECT_EQ(std::vector<int>{files.GetKeyAt(1)}, Keys(u"Mixes\\Old\\Dance"));

    // A group is no target for files.
    EXPECT_FALSE(ApplyCategoryValue(*pMixes, files, CATEGORY_EDIT_ASSIGN, u"Old", nullptr));
}

} // namespace
