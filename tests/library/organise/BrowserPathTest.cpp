/*
 * Walks CBrowserPath through a small tree of schemes with four songs behind it. A path starts from
 * a scheme ID or a list of names, child paths are entered from its child list, and the tests read
 * back the chain of names, the searches of its levels and the files these find. Scheme properties
 * and the global filter live in the database and are shared by the paths of a test, so changing
 * one can alter the result of a path that already exists.
 */
#include <memory>
#include <vector>

#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserTestSupport.h"
#include "library/search/SortInfo.h"

namespace {

// The child list mixes schemes and category values. The owner word of a scheme also carries its
// ID, so the bit is tested with a mask and not by equality.
bool IsSchemeChild(const CBrowserCategoryValue* pValue)
{
    return (pValue->m_nOwner & kOwnerScheme) != 0;
}

// Top "Library" (with a category of its own) > "Audio" (Artist, Album) > "Rock" (Album) and
// the hidden "Secret"; "Library" > "Files" (location below /music/, then Artist) and "Video".
class CBrowserPathTest : public CBrowseTestBase {
protected:
    // Parents are added before their children because AddScheme needs the parent's ID; 0 puts
    // "Library" at the top. The base set-up has to come first.
    void SetUp() override
    {
        CBrowseTestBase::SetUp();
        m_nTop = AddScheme(0, u"Library", {Field(u"Genre")});
        m_nAudio = AddScheme(m_nTop, u"Audio", {Field(u"Artist"), Field(u"Album")}, u"[Media Type]=[Audio]");
        m_nRock = AddScheme(m_nAudio, u"Rock", {Field(u"Album")}, u"[Genre]=Rock");
        m_nSecret = AddScheme(m_nAudio, u"Secret", {Field(u"Album")});
        SchemeProperties(m_nSecret).SetInt(kSchemeHidden, 1);
        m_nFiles = AddScheme(m_nTop, u"Files", {Location(u"/music/"), Field(u"Artist")});
        m_nVideo = AddScheme(m_nTop, u"Video", {Field(u"Artist")}, u"[Media Type]=[Video]");

        // The files are laid out for the folder test: "/music/Live" has a subfolder and a song of
        // its own, "/music/Abba" has only a song. Cher is the one video, which the search of
        // "Audio" must keep out.
        m_nAbbaGold = Song(u"/music/Abba/gold.mp3", u"Abba", u"Gold", u"Pop");
        m_nAbbaLive = Song(u"/music/Live/2001/abba.mp3", u"Abba", u"Live", u"Rock");
        m_nBeck = Song(u"/music/Live/beck.mp3", u"Beck", u"Odelay", u"Rock");
        m_nCherVideo = Song(u"/video/cher.mkv", u"Cher", u"Believe", u"Pop", u"Video");
    }

    // Returns the file's key, so the tests can compare lists by identity and not by names that
    // songs share, such as the artist Abba.
    int Song(const CWString& strFile, const CWString& strArtist, const CWString& strAlbum, const CWString& strGenre,
             const CWString& strType = u"Audio")
    {
        CMediaFile* pFile = AddSong(strFile, strArtist, strType);
        pFile->SetString(u"Album", strAlbum, false);
        pFile->SetString(u"Genre", strGenre, false);
        return pFile->GetKey();
    }

    // Picks either the schemes or the values, in list order and by raw name. The row for all
    // values counts as a value, so callers that get one have to step over it.
    static std::vector<CWString> ChildNames(CBrowserPath& path, bool bSchemes)
    {
        std::vector<CWString> aNames;
        for (int i = 0; i < path.GetChildCount(); ++i) {
            if (IsSchemeChild(path.GetChildValue(i)) == bSchemes)
                aNames.push_back(path.GetChildName(i, false));
        }
        return aNames;
    }

    // The child path of the child of that raw name (the test fails without one).
    static std::unique_ptr<CBrowserPath> Enter(CBrowserPath& path, const CWString& strName)
    {
        // Takes the first match, and child schemes are listed before values, so a scheme would win
        // over a value of the same name.
        for (int i = 0; i < path.GetChildCount(); ++i) {
            if (path.GetChildName(i, false) == strName)
                return std::unique_ptr<CBrowserPath>(path.GetChildPath(i));
        }
        // ADD_FAILURE does not stop the test, so a copy of the path is returned to let the caller
        // go on without dereferencing null.
        ADD_FAILURE() << "no child " << strName.ToUtf8();
        return std::make_unique<CBrowserPath>(path);
    }

    // Copies into a std::vector so that EXPECT_EQ can compare the whole chain with a braced list.
    static std::vector<CWString> ChainNames(CBrowserPath& path)
    {
        CWStringArray aNames;
        path.GetNames(aNames, false);
        return std::vector<CWString>(aNames.begin(), aNames.end());
    }

    // Gives one entry for each scheme or level that takes part, outermost first. A scheme without
    // a search adds an empty string, but one whose search is not honoured is missing altogether.
    static std::vector<CWString> Searches(CBrowserPath& path)
    {
        CWStringArray aSearches;
        path.GetSearches(aSearches);
        return std::vector<CWString>(aSearches.begin(), aSearches.end());
    }

    // Asks for no sorting and ignores the result of GetFiles, so a path without files simply gives
    // an empty vector.
    std::vector<int> Files(CBrowserPath& path)
    {
        CMediaInfoArray files(&Db());
        path.GetFiles(files, nullptr, false);
        return ListKeys(files);
    }

    // IDs handed out by AddScheme; the tests compare against these and not against fixed numbers.
    int m_nTop = 0;
    int m_nAudio = 0;
    int m_nRock = 0;
    int m_nSecret = 0;
    int m_nFiles = 0;
    int m_nVideo = 0;
    // Keys of the four songs, as returned by Song.
    int m_nAbbaGold = 0;
    int m_nAbbaLive = 0;
    int m_nBeck = 0;
    int m_nCherVideo = 0;
};

TEST_F(CBrowserPathTest, SchemeIDPicksItsChainOrTheFirstScheme)
{
    // The ID alone is enough: the chain above "Rock" is filled in from its parents.
    CBrowserPath rock(&Db(), m_nRock, 0);
    EXPECT_EQ((std::vector<CWString>{u"Library", u"Audio", u"Rock"}), ChainNames(rock));
    EXPECT_EQ(m_nRock, rock.GetSchemeNodeID());

    // An ID that no scheme has leads to the first scheme, not to an empty path.
    CBrowserPath unknown(&Db(), 987654, 0);
    EXPECT_EQ((std::vector<CWString>{u"Library"}), ChainNames(unknown));
    EXPECT_EQ(m_nTop, unknown.GetSchemeNodeID());
}

// A browse position keeps a scheme's ID in the 24 bits of a value's owner word: the
// database gives out no larger ID, also for a scheme that arrives with one.
TEST_F(CBrowserPathTest, SchemeIDsFitTheOwnerWord)
{
    auto spScheme = MakeRef<CBrowserScheme>(&Db());
    spScheme->SetName(u"Twin");
    // This ID needs 26 bits. Cut to the low 24 it would become 5, which could be the ID of some
    // other scheme.
    spScheme->SetID(0x2000005);
    spScheme->GetCategories().Add(Field(u"Artist"));
    // The returned ID is the one that counts from here on, since the one set above does not fit
    // and has to be replaced.
    const int nID = BSDB().AddScheme(m_nAudio, spScheme);
    ASSERT_GT(nID, 0);
    ASSERT_LE(nID, 0xFFFFFF);
    CBrowserPath audio(&Db(), m_nAudio, 0);
    // Entering through the child list takes the ID from the owner word, so a lost bit would lead
    // to the wrong scheme or to none.
    std::unique_ptr<CBrowserPath> pTwin = Enter(audio, u"Twin");
    EXPECT_EQ(nID, pTwin->GetSchemeNodeID());
    EXPECT_EQ(CWString(u"Artist"), pTwin->GetCurrentCategory()->GetField());
}

TEST_F(CBrowserPathTest, ChildSchemesFollowHiddenAndFullScreenRules)
{
    // "Rock" is not shown full-screen; "Video" is not either, but the first level lists all.
    SchemeProperties(m_nRock).SetInt(kSchemeShowInDivanta, 0);
    SchemeProperties(m_nVideo).SetInt(kSchemeShowInDivanta, 0);
    struct SCase {
        int nScheme;
        uint16_t nFlags;
        std::vector<CWString> aExpected;
        const char* szWhy;
    };
    // With the full-screen flag alone "Audio" lists nothing: "Rock" is switched off for it above
    // and "Secret" is hidden. "Video" is switched off too, yet appears because it hangs directly
    // below the top. Adding kPathListHidden overrides both rules.
    const SCase kCases[] = {
        {m_nTop, 0, {u"Audio", u"Files", u"Video"}, "the top lists child schemes"},
        {m_nTop, kPathFullScreen, {u"Audio", u"Files", u"Video"}, "full-screen: the first level lists every scheme"},
        {m_nAudio, 0, {u"Rock"}, "hidden schemes are left out"},
        {m_nAudio, kPathListHidden, {u"Rock", u"Secret"}, "bit 3 lists hidden schemes"},
        {m_nAudio, kPathFullScreen, {}, "full-screen: deeper schemes only when shown there"},
        {m_nAudio, kPathFullScreen | kPathListHidden, {u"Rock", u"Secret"}, "bit 3 lists every child"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CBrowserPath path(&Db(), c.nScheme, c.nFlags);
        EXPECT_EQ(c.aExpected, ChildNames(path, true));
    }
}

TEST_F(CBrowserPathTest, ValuesOfTheCurrentCategoryFollowTheChildSchemes)
{
    // "Library" has a Genre category, but as the top item it still lists only schemes.
    CBrowserPath top(&Db(), m_nTop, 0);
    EXPECT_EQ(std::vector<CWString>{}, ChildNames(top, false)) << "the top item lists no values";

    CBrowserPath audio(&Db(), m_nAudio, 0);
    // The four are "Rock", the row for all values, Abba and Beck. "Secret" is hidden, and Cher
    // fails the media type search of "Audio".
    ASSERT_EQ(4, audio.GetChildCount());
    EXPECT_TRUE(IsSchemeChild(audio.GetChildValue(0)));
    EXPECT_EQ(kValueAllRow, audio.GetChildValue(1)->m_nFlags);
    EXPECT_EQ(CWString(u"Abba"), audio.GetChildName(2, false));
    EXPECT_EQ(CWString(u"Beck"), audio.GetChildName(3, false));
    EXPECT_EQ(2u, audio.GetChildValue(2)->GetCount()) << "Cher is video";
    // Starts at 1 to pass over the scheme "Rock". The row for all values has the same owner word
    // as ordinary values, so it has to be told apart by its flags.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(kOwnerCategoryLevel, audio.GetChildValue(i)->m_nOwner);
    EXPECT_EQ(CWString(u"MediaLibraryArtist"), audio.GetChildIcon(2));

    // Starting at -1 shows that GetChildFlags really writes both outputs.
    int nPopulate = -1;
    int bHasChildren = -1;
    audio.GetChildFlags(2, nPopulate, bHasChildren);
    EXPECT_EQ(1, nPopulate);
    EXPECT_EQ(1, bHasChildren) << "albums follow";
}

TEST_F(CBrowserPathTest, PopulateTreeZeroListsValuesOnlyWhenAsked)
{
    // Setting this to 0 keeps the values of "Audio" out of its child list; kPathPopulateAlways
    // brings them back for one path without touching the property.
    SchemeProperties(m_nAudio).SetInt(kSchemePopulateTree, 0);
    CBrowserPath plain(&Db(), m_nAudio, 0);
    EXPECT_EQ(std::vector<CWString>{}, ChildNames(plain, false));
    CBrowserPath always(&Db(), m_nAudio, kPathPopulateAlways);
    const std::vector<CWString> aValues = ChildNames(always, false);
    // Guards the begin() + 1 below, which skips the row for all values and would be invalid on an
    // empty vector.
    ASSERT_FALSE(aValues.empty());
    EXPECT_EQ((std::vector<CWString>{u"Abba", u"Beck"}), std::vector<CWString>(aValues.begin() + 1, aValues.end()));

    // The top lists "Audio" as a scheme that has children only through its child schemes.
    CBrowserPath top(&Db(), m_nTop, 0);
    int nPopulate = 0;
    int bHasChildren = 0;
    top.GetChildFlags(0, nPopulate, bHasChildren);
    EXPECT_EQ(1, bHasChildren);
    // With both child schemes gone and its values switched off, "Audio" has nothing left to list,
    // so the flag must turn to 0.
    BSDB().RemoveScheme(m_nRock);
    BSDB().RemoveScheme(m_nSecret);
    // The path has already answered for its children once; it is invalidated so that the next call
    // sees the schemes removed since.
    top.Invalidate();
    top.GetChildFlags(0, nPopulate, bHasChildren);
    EXPECT_EQ(0, bHasChildren);
}

TEST_F(CBrowserPathTest, PathByNamesMatchesExactlyOrFallsBackToTheFirstScheme)
{
    struct SCase {
        std::vector<CWString> aNames;
        std::vector<CWString> aExpected;
        const char* szWhy;
    };
    // The leading "Library" may be given or left out. Matching is all or nothing: for "Audio",
    // "Abbba" the first name is found, but the result is the first scheme alone and not the part
    // that matched.
    const SCase kCases[] = {
        {{u"Library", u"Audio", u"Abba"}, {u"Library", u"Audio", u"Abba"}, "the root-view text is dropped"},
        {{u"Audio", u"Abba", u"Gold"}, {u"Library", u"Audio", u"Abba", u"Gold"}, "values of two levels"},
        {{u"Audio", u"Secret"}, {u"Library", u"Audio", u"Secret"}, "hidden schemes are found by name"},
        {{u"Audio", u"abba"}, {u"Library"}, "names match case-sensitively"},
        {{u"Audio", u"Abbba"}, {u"Library"}, "a misspelled name"},
        {{}, {u"Library"}, "no names"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWStringArray aNames;
        for (const CWString& strName : c.aNames)
            aNames.Add(strName);
        CBrowserPath path(&Db(), aNames, true, 0);
        EXPECT_EQ(c.aExpected, ChainNames(path));
        // "Secret" is found although the path was made with flags 0, so the lookup sees hidden
        // schemes. That must not stay behind in the path's flags, or its child list would show
        // them too.
        EXPECT_EQ(0, path.GetFlags() & kPathListHidden);
    }
}

// A folder with subfolders is a step inside the location level; one without completes it and
// the next category's values follow. Each level adds its search.
TEST_F(CBrowserPathTest, FolderStepsStayInsideTheLevel)
{
    CBrowserPath files(&Db(), m_nFiles, 0);
    ASSERT_GT(files.GetChildCount(), 0);
    EXPECT_EQ(CWString(u"Folder"), files.GetIconName());
    std::unique_ptr<CBrowserPath> pLive = Enter(files, u"Live");
    int nLevel = -1;
    int nPartial = -1;
    CLevelRecordArray aRecords;
    // "Live" contains "2001", so the step is unfinished: still level 0, with partial set to 1 and
    // the location as the current category.
    ASSERT_TRUE(pLive->Locate(nullptr, &nLevel, &nPartial, &aRecords));
    EXPECT_EQ(0, nLevel);
    EXPECT_EQ(1, nPartial);
    ASSERT_EQ(1, aRecords.GetCount());
    EXPECT_EQ(CWString(u"Live"), aRecords[0]->GetFullPath(u'/'));
    EXPECT_EQ(BROWSER_CATEGORY_LOCATION, pLive->GetCurrentCategory()->GetKind());
    // An unfinished folder step already finds files, both those directly in "Live" and those in
    // its subfolder.
    EXPECT_EQ((std::vector<int>{m_nAbbaLive, m_nBeck}), Files(*pLive));

    // "2001" has no subfolders and completes the location level. The level moves from 0 to 1,
    // partial returns to 0, and Artist becomes the current category.
    std::unique_ptr<CBrowserPath> p2001 = Enter(*pLive, u"2001");
    ASSERT_TRUE(p2001->Locate(nullptr, &nLevel, &nPartial, nullptr));
    EXPECT_EQ(1, nLevel);
    EXPECT_EQ(0, nPartial);
    EXPECT_EQ(CWString(u"Live"), p2001->GetCurrentValuePrefix());
    EXPECT_EQ(CWString(u"Artist"), p2001->GetCurrentCategory()->GetField());
    // The two empty entries belong to "Library" and "Files", which have no search. The steps
    // "Live" and "2001" form one level and so give a single search, for the deepest folder.
    EXPECT_EQ(
        (std::vector<CWString>{
            u"", u"", u"[Filename (path)]=[//music//Live//2001],[//music//Live//2001//],[//music//Live//2001//\""}),
        Searches(*p2001));
    // A single artist is listed without a row for all values in front, unlike the list of "Audio"
    // with its two artists.
    EXPECT_EQ((std::vector<CWString>{u"Abba"}), ChildNames(*p2001, false));
    EXPECT_TRUE(p2001->IsLastLevel());

    // Going up undoes one folder step, not the whole level, so the parent is "Live" and not
    // "Files".
    std::unique_ptr<CBrowserPath> pParent(p2001->GetParentPath());
    EXPECT_EQ(ChainNames(*pLive), ChainNames(*pParent));
}

TEST_F(CBrowserPathTest, SearchesListHonouredAncestorsFirstThenLevels)
{
    SchemeProperties(m_nTop).SetString(kSchemeExtraSearch, u"[Genre]=Pop,Rock");
    CBrowserPath rock(&Db(), m_nRock, 0);
    std::unique_ptr<CBrowserPath> pLive = Enter(rock, u"Live");
    EXPECT_EQ((std::vector<CWString>{u"[Genre]=Pop,Rock", u"[Media Type]=[Audio]", u"[Genre]=Rock", u"[Album]=[Live]"}),
              Searches(*pLive));
    // Abba's live song and Beck's both pass the Audio and Rock searches; the album search then
    // leaves only the first.
    EXPECT_EQ((std::vector<int>{m_nAbbaLive}), Files(*pLive));

    // The property changes after pLive was made, and the same object gives the new list, so
    // searches have to be worked out on each call. "Audio" no longer takes over the search of
    // "Library", whose entry disappears.
    SchemeProperties(m_nAudio).SetInt(kSchemeHonorParentSearch, 0);
    EXPECT_EQ((std::vector<CWString>{u"[Media Type]=[Audio]", u"[Genre]=Rock", u"[Album]=[Live]"}), Searches(*pLive));
    // Now the chain is cut at "Rock", which drops the search of "Audio" as well. The search of the
    // album value is not affected by the property.
    SchemeProperties(m_nRock).SetInt(kSchemeHonorParentSearch, 0);
    EXPECT_EQ((std::vector<CWString>{u"[Genre]=Rock", u"[Album]=[Live]"}), Searches(*pLive));
}

TEST_F(CBrowserPathTest, FilesComeFromSearchesFixedFilesOrTheValue)
{
    CBrowserPath audio(&Db(), m_nAudio, 0);
    std::unique_ptr<CBrowserPath> pAbba = Enter(audio, u"Abba");
    EXPECT_EQ((std::vector<int>{m_nAbbaGold, m_nAbbaLive}), Files(*pAbba));

    // Sorted when asked: the given description, else media type, album artist, album ...
    CMediaInfoArray sorted(&Db());
    CSortInfo byName(&Db());
    // The second argument asks for descending order, which puts the song under "/music/Live"
    // before the one under "/music/Abba".
    byName.AddFieldColumn(u"Name", true);
    EXPECT_TRUE(pAbba->GetFiles(sorted, &byName, true));
    EXPECT_EQ((std::vector<int>{m_nAbbaLive, m_nAbbaGold}), ListKeys(sorted)) << "/music/Live > /music/Abba";
    // The array still holds the two files from the call before; the result is again two and not
    // four, so GetFiles replaces its content.
    EXPECT_TRUE(pAbba->GetFiles(sorted, nullptr, true));
    EXPECT_EQ((std::vector<int>{m_nAbbaGold, m_nAbbaLive}), ListKeys(sorted)) << "album Gold before Live";

    Db().SetGlobalFilter(true, u"[Album]=Gold");
    EXPECT_EQ((std::vector<int>{m_nAbbaGold}), Files(*pAbba)) << "the global filter applies";
    // The filter belongs to the database and not to the path. Left on, it would also remove the
    // Live album from the checks that follow.
    Db().SetGlobalFilter(false, CWString());

    CMediaInfoArray fixed(&Db());
    fixed.Append(m_nAbbaLive);
    fixed.Append(m_nBeck);
    pAbba->SetFixedFiles(&fixed);
    // The gold song matches the search too, but it is not among the fixed files and so stays out.
    EXPECT_EQ((std::vector<int>{m_nAbbaLive}), Files(*pAbba)) << "searches run over the fixed files";

    // A value that kept its files hands them over as they are.
    CBrowserPath keeping(&Db(), m_nAudio, kPathKeepFiles);
    std::unique_ptr<CBrowserPath> pKept = Enter(keeping, u"Beck");
    // The flag was given to the parent path. The entry at the end of the child's chain has to hold
    // the files, or the next check would pass through the searches without proving anything.
    ASSERT_NE(nullptr, pKept->GetChain().GetAt(pKept->GetChain().GetCount() - 1)->m_pFiles);
    EXPECT_EQ((std::vector<int>{m_nBeck}), Files(*pKept));
    CBrowserPath video(&Db(), m_nVideo, 0);
    std::unique_ptr<CBrowserPath> pCher = Enter(video, u"Cher");
    // The fixed files are both audio, so none of them passes the searches for video and Cher.
    pCher->SetFixedFiles(&fixed);
    CMediaInfoArray none(&Db());
    EXPECT_FALSE(pCher->GetFiles(none, nullptr, true)) << "no file: false";
}

TEST_F(CBrowserPathTest, NamesRenamesAndTypes)
{
    CBrowserPath audio(&Db(), m_nAudio, 0);
    std::unique_ptr<CBrowserPath> pAbba = Enter(audio, u"Abba");
    CWStringArray aNames;
    pAbba->GetNames(aNames, true);
    EXPECT_EQ((std::vector<CWString>{u"Library", u"Audio", u"Abba"}),
              std::vector<CWString>(aNames.begin(), aNames.end()));
    EXPECT_EQ(CWString(u"Abba"), pAbba->GetLastName(true));
    // Only values are returned: the scheme names are left out and the earlier content of the array
    // is replaced.
    pAbba->GetValueNames(aNames);
    EXPECT_EQ(std::vector<CWString>{u"Abba"}, std::vector<CWString>(aNames.begin(), aNames.end()));
    // The last category is the one Abba was picked from, the current one is what the path lists
    // next.
    EXPECT_EQ(CWString(u"Artist"), pAbba->GetLastCategory()->GetField());
    EXPECT_EQ(CWString(u"Album"), pAbba->GetCurrentCategory()->GetField());

    // Renaming replaces the last value itself and not just its label, so the search follows and
    // the files become Beck's.
    pAbba->RenameLast(u"Beck");
    EXPECT_EQ((std::vector<CWString>{u"Library", u"Audio", u"Beck"}), ChainNames(*pAbba));
    EXPECT_EQ((std::vector<int>{m_nBeck}), Files(*pAbba));

    // The standard media-type scheme of the first scheme.
    BSDB().RemoveScheme(m_nAudio);
    const int nStandard = BSDB().GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_AUDIO);
    CBrowserPath standard(&Db(), nStandard, 0);
    EXPECT_TRUE(standard.IsMediaTypeRoot(MEDIA_TYPE_SCHEME_AUDIO));
    // -1 accepts any media type scheme, but still not an ordinary one such as "Library", as the
    // last check shows.
    EXPECT_TRUE(standard.IsMediaTypeRoot(-1));
    EXPECT_FALSE(standard.IsMediaTypeRoot(MEDIA_TYPE_SCHEME_VIDEO));
    CBrowserPath top(&Db(), m_nTop, 0);
    EXPECT_FALSE(top.IsMediaTypeRoot(-1));
}

} // namespace
