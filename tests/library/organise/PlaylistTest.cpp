/*
 * Tests single playlist objects: the record text they write and read, the files they hold or find,
 * and how they compare, copy and clean themselves. Make creates a playlist through the database,
 * so it has an ID and a place in the tree, while a few tests construct the object directly to see
 * its bare state. Plain playlists own a stored file list; smartlists fill a cached one on GetFiles
 * and lose it on InvalidateSmartlists; groups find their files by a search for their own path. The
 * last test runs the cache from several threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/DateTime.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistTestSupport.h"
#include "library/search/SearchHelper.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaFileMap.h"

namespace {

// Holds the helpers that build playlists and files. The common fields are needed because the tests
// set "Artist" and the smartlists search it.
class CPlaylistTest : public CPlaylistTestBase {
protected:
    void SetUp() override
    {
        CPlaylistTestBase::SetUp();
        AddCommonFields();
    }

    CRefPtr<CPlaylistEx> Make(const CWString& strPath, int nKind = PLAYLIST_KIND_PLAYLIST)
    {
        // Missing groups on the path are created along the way, so a test can ask for "Rock\One"
        // directly and look up "Rock" afterwards.
        return PLDB().GetPlaylistByID(PLDB().CreatePlaylistByPath(strPath, nKind, 2, true, false, nullptr, 0, false));
    }
    CMediaFile* AddArtist(const CWString& strArtist, uint32_t nFlags = kSavedInLibrary)
    {
        CMediaFile* pFile = AddRecord(nFlags);
        pFile->SetString(u"Artist", strArtist, false);
        return pFile;
    }
    // Reads one record (and its list) written as a playlists-file item.
    CRefPtr<CPlaylistEx> ReadRecord(const CWString& strRecord, int nVersion, bool bWithList)
    {
        // The stream loads from a path, so the bytes go through a real file in the library folder.
        // The list has to follow the record for plain playlists only, as the reading constructor
        // takes a list just for those.
        CPlaylistFileBytes bytes;
        bytes.String(strRecord.View());
        if (bWithList)
            bytes.List({3});
        const CWString strPath = LibraryFolder() + u"record.zrd";
        bytes.WriteTo(strPath);
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        return MakeRef<CPlaylistEx>(&Db(), stream, nVersion);
    }
    static std::vector<int> Keys(const CMediaInfoArray* pList)
    {
        // A missing list gives -999, so in a comparison it differs from an empty list and needs no
        // null check in the test.
        return pList ? ListKeys(*pList) : std::vector<int>{-999};
    }
};

TEST_F(CPlaylistTest, RecordTextOfANewPlaylist)
{
    CRefPtr<CPlaylistEx> spPlaylist = MakeRef<CPlaylistEx>(PLAYLIST_KIND_PLAYLIST, &Db());
    spPlaylist->SetID(123456);
    spPlaylist->SetName(u"Party");
    // The creation date depends on the clock and would make the text below vary. The check also
    // shows that a new playlist has the property.
    EXPECT_TRUE(spPlaylist->GetProperties().Remove(u"Date Created"));
    // The tokens are ID, name, parent ID and properties, each preceded by its length. The
    // properties are themselves counted tokens, and their lengths 5 + 8 + 5 give the 18 in front.
    EXPECT_EQ(CWString(u"(6:123456)(5:Party)(1:0)(18:(1:1)(4:Type)(1:0))"), spPlaylist->GetRecordText());
}

TEST_F(CPlaylistTest, NewPlaylistsByKind)
{
    // Sets a known time, so that the creation date can be compared with the current date below.
    Clock().SetUnixTimeMicroseconds(1800000000LL * 1000000);
    for (int nKind : {PLAYLIST_KIND_PLAYLIST, PLAYLIST_KIND_GROUP, PLAYLIST_KIND_SMARTLIST}) {
        SCOPED_TRACE(nKind);
        CRefPtr<CPlaylistEx> spPlaylist = MakeRef<CPlaylistEx>(nKind, &Db());
        EXPECT_EQ(nKind, spPlaylist->GetProperties().GetInt(u"Type", -1));
        EXPECT_EQ(nKind == PLAYLIST_KIND_GROUP, spPlaylist->IsContainer() != 0);
        // Right after construction only a plain playlist has a file list; for the other kinds the
        // pointer is null.
        EXPECT_EQ(nKind == PLAYLIST_KIND_PLAYLIST, spPlaylist->GetFileList() != nullptr);
        EXPECT_NEAR(double(GetLocalTimeAsDate()), spPlaylist->GetProperties().GetDouble(u"Date Created"), 1e-6);
    }
    EXPECT_EQ(CWString(u"Standard"), MakeRef<CPlaylistEx>(0, &Db())->GetTypeName());
}

TEST_F(CPlaylistTest, ReadsEveryRecordForm)
{
    // The input record with its version, followed by the values expected after reading it.
    struct SCase {
        const char* pszName;
        CWString strRecord;
        int nVersion;
        int nID, nParent, nKind;
        const char16_t* pszName2;
        const char16_t* pszSearch;
    };
    // The first two records are separated by bars and hold ID, name, parent, kind in the fifth
    // field and search in the seventh. They are read with the same version as the third, tokenised
    // one, so the text itself tells these forms apart. A record without Type becomes kind 0, a
    // plain playlist. In the two older versions the fourth token is the kind and the sixth the
    // search.
    const SCase aCases[] = {
        {"legacy", u"5|Old list|0|x|0|7|[Artist]=[Bach]", 1007, 5, 0, 0, u"Old list", u"[Artist]=[Bach]"},
        {"legacy smartlist", u"6|A\\B|3|x|2|7|[Genre]=[Jazz]", 1007, 6, 3, 2, u"A/B", u"[Genre]=[Jazz]"},
        {"current without Type", Tokens({u"9", u"No Type", u"4", Tokens({u"1", u"Notes", u"n"}).View()}), 1007, 9, 4, 0,
         u"No Type", u""},
        {"1006 group", Tokens({u"8", u"Box", u"0", u"1", u"", u"", u"", u"0", u"", u"", u"0"}), 1006, 8, 0, 1, u"Box",
         u""},
        {"1002 smartlist", Tokens({u"7", u"S", u"0", u"2", u"9", u"[Album]=[X]", u"", u"", u"0", u"", u"", u"0"}), 1002,
         7, 0, 2, u"S", u"[Album]=[X]"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        CRefPtr<CPlaylistEx> spRead = ReadRecord(c.strRecord, c.nVersion, c.nKind == PLAYLIST_KIND_PLAYLIST);
        EXPECT_EQ(c.nID, spRead->GetID());
        EXPECT_EQ(c.nParent, spRead->GetParentID());
        EXPECT_EQ(c.nKind, spRead->GetKind());
        // Whatever the form, the kind ends up in the property too; the default of -1 would show a
        // reader that set only the member.
        EXPECT_EQ(c.nKind, spRead->GetProperties().GetInt(u"Type", -1));
        EXPECT_EQ(c.nKind == PLAYLIST_KIND_GROUP, spRead->IsContainer() != 0);
        // Covers the old record named "A\B", which must come out as "A/B" so that the name cannot
        // be taken for a path.
        EXPECT_EQ(CWString(c.pszName2), spRead->GetName());
        EXPECT_EQ(CWString(c.pszSearch), spRead->GetProperties().GetString(u"Search"));
        if (c.nKind == PLAYLIST_KIND_PLAYLIST) {
            EXPECT_EQ((std::vector<int>{3}), Keys(spRead->GetFileList()));
        }
    }
}

TEST_F(CPlaylistTest, NamesKeepNoPathSeparator)
{
    CRefPtr<CPlaylistEx> spPlaylist = Make(u"Rock");
    // The backslash separates the parts of a path, so "AC\DC" would read as a playlist "DC" in a
    // group "AC". The name takes a slash instead, and the path stays a single part.
    spPlaylist->SetName(u"AC\\DC");
    EXPECT_EQ(CWString(u"AC/DC"), spPlaylist->GetName());
    EXPECT_EQ(CWString(u"AC/DC"), PLDB().GetPlaylistPath(spPlaylist->GetID()));
}

TEST_F(CPlaylistTest, AddFilePositionsAndImport)
{
    CRefPtr<CPlaylistEx> spPlaylist = Make(u"List");
    std::vector<int> anKeys;
    for (int i = 0; i < 3; ++i)
        anKeys.push_back(AddArtist(u"A")->GetKey());
    CMediaInfoArray files(&Db());
    for (int nKey : anKeys)
        files.Append(nKey);
    spPlaylist->SetFiles(&files, false, false);
    // Setting three files sends one notification for the whole list, not one per file.
    EXPECT_EQ(1, CountNotifications(HVC_NOTIFY_PLAYLIST_FILES_CHANGED, spPlaylist->GetID()));

    // Starts with flags that do not fit a library file. Adding it to the playlist sets the library
    // flag and clears the temporary and removed ones, while the CD flag survives, as checked
    // below.
    CMediaFile* pFirst = AddArtist(u"B", kSavedTemporary | kSavedRemoved | kSavedCD);
    CMediaFile* pLast = AddArtist(u"C");
    CMediaFile* pKept = AddArtist(u"D");
    // From a0, a1, a2 the three calls lead to F, a0, a1, a2, then to F, a0, a1, a2, L, and
    // position 2 puts the last file between a0 and a1.
    EXPECT_TRUE(spPlaylist->AddFile(pFirst, 0, false));
    EXPECT_TRUE(spPlaylist->AddFile(pLast, kPlaylistAppend, false));
    EXPECT_TRUE(spPlaylist->AddFile(pKept, 2, true));
    const CMediaInfoArray* pList = spPlaylist->GetFileList();
    EXPECT_EQ((std::vector<int>{pFirst->GetKey(), anKeys[0], pKept->GetKey(), anKeys[1], anKeys[2], pLast->GetKey()}),
              Keys(pList));
    // With true as the last argument the given position is also stored as the sequence number of
    // the entry; without it the number stays 0.
    EXPECT_EQ(2u, pList->GetFlagsAt(2) & kEntrySequenceMask);
    EXPECT_EQ(0u, pList->GetFlagsAt(0) & kEntrySequenceMask);
    EXPECT_EQ(kSavedInLibrary | kSavedCD, pFirst->GetSavedFlags());

    // A null file and a smartlist are both refused with false.
    EXPECT_FALSE(spPlaylist->AddFile(nullptr, 0, false));
    EXPECT_FALSE(Make(u"Smart", PLAYLIST_KIND_SMARTLIST)->AddFile(pLast, 0, false));
}

TEST_F(CPlaylistTest, GetFilesReplacingTidiesAPlainPlaylist)
{
    CRefPtr<CPlaylistEx> spPlaylist = Make(u"List");
    CMediaFile* pGone = AddArtist(u"A");
    CMediaFile* pStays = AddArtist(u"B");
    CMediaFile* pRemoved = AddArtist(u"C");
    for (CMediaFile* pFile : {pGone, pStays, pRemoved})
        spPlaylist->AddFile(pFile, kPlaylistAppend, false);
    const int nStays = pStays->GetKey();
    // The list now has a key without a record (pGone) and a record flagged as removed (pRemoved).
    // Both must be left out of the result.
    FileMap().RemoveFile(pGone, true);
    pRemoved->SetSavedFlags(kSavedRemoved, false);

    CMediaInfoArray out(&Db());
    // Filled beforehand with the key that is also expected, so that appending in place of
    // replacing would show as two entries.
    out.Append(nStays);
    EXPECT_EQ(1, spPlaylist->GetFiles(&out, true, true, nullptr));
    EXPECT_EQ((std::vector<int>{nStays}), ListKeys(out));
    // The filled array remembers which playlist it came from, and its entries are numbered from 1
    // although the files were added without a sequence.
    EXPECT_EQ(spPlaylist->GetID(), out.GetInt(u"Player Zone Mode Data"));
    EXPECT_EQ(1u, out.GetFlagsAt(0) & kEntrySequenceMask);
    EXPECT_EQ(1, out.GetInt(u"Has Sequence"));

    // Without replacing, the files are appended to what the array already holds, so the same key
    // appears twice.
    spPlaylist->GetFiles(&out, false, false, nullptr);
    EXPECT_EQ((std::vector<int>{nStays, nStays}), ListKeys(out));
}

TEST_F(CPlaylistTest, SmartlistCachesItsResultPerSource)
{
    CRefPtr<CPlaylistEx> spSmart = Make(u"Bach", PLAYLIST_KIND_SMARTLIST);
    spSmart->SetProperty(u"Search", u"[Artist]=[Bach]");
    const int nFirst = AddArtist(u"Bach")->GetKey();
    const int nOther = AddArtist(u"Mozart")->GetKey();
    // There is no list until the first GetFiles runs the search.
    EXPECT_EQ(nullptr, spSmart->GetFileList());

    CMediaInfoArray out(&Db());
    spSmart->GetFiles(&out, true, false, nullptr);
    EXPECT_EQ((std::vector<int>{nFirst}), ListKeys(out));

    // Cached: a new match is not seen until the source changes or the caches go.
    const int nSecond = AddArtist(u"Bach")->GetKey();
    spSmart->GetFiles(&out, true, false, nullptr);
    EXPECT_EQ((std::vector<int>{nFirst}), ListKeys(out));

    // A source other than the whole library. It holds one file that does not match and one that
    // does; nFirst matches but is not in the source, so it must be missing from the result.
    CMediaInfoArray source(&Db());
    source.Append(nOther);
    source.Append(nSecond);
    CPlaylistChain chain;
    chain.m_pContext = &source;
    // The cached result belongs to another source and may not be reused here. The playlist also
    // enters its ID into the chain.
    spSmart->GetFiles(&out, true, false, &chain);
    EXPECT_EQ((std::vector<int>{nSecond}), ListKeys(out));
    EXPECT_TRUE(chain.Contains(spSmart->GetID()));

    PLDB().InvalidateSmartlists();
    EXPECT_EQ(nullptr, spSmart->GetFileList());
    // Searches the whole library again and now sees the file added after the first result was
    // cached.
    spSmart->GetFiles(&out, true, false, nullptr);
    EXPECT_EQ((std::vector<int>{nFirst, nSecond}), ListKeys(out));
    EXPECT_TRUE(spSmart->ContainsFile(FileMap().GetFile(nSecond), nullptr));
    EXPECT_FALSE(spSmart->ContainsFile(FileMap().GetFile(nOther), nullptr));
}

// Files of equal value keep the order of their keys, so a sorted smartlist reads the same
// after a reload, when the file map holds them in another order.
TEST_F(CPlaylistTest, SmartlistTiesKeepTheirOrderAfterAReload)
{
    // The load comes before anything is added, and the common fields are added again after it.
    ASSERT_TRUE(Db().Load());
    AddCommonFields();
    // Only the ID is kept, since the library object is replaced further down and the playlist has
    // to be looked up again in the new one.
    const int nID = Make(u"By artist", PLAYLIST_KIND_SMARTLIST)->GetID();
    // A search with a sort order and no condition, so it returns each file of the library.
    PLDB().GetPlaylistByID(nID)->SetProperty(u"Search", u"~sort=[Artist]");
    std::vector<int> anExpected;
    std::vector<int> anBach;
    // Every third file is by Abba, 14 of the 40, so the two artists alternate by key. The expected
    // order is the Abba keys in the order of creation, then the Bach keys in theirs.
    for (int i = 0; i < 40; ++i)
        (i % 3 == 0 ? anExpected : anBach).push_back(AddArtist(i % 3 == 0 ? u"Abba" : u"Bach")->GetKey());
    anExpected.insert(anExpected.end(), anBach.begin(), anBach.end());
    CMediaInfoArray out(&Db());
    PLDB().GetPlaylistByID(nID)->GetFiles(&out, true, false, nullptr);
    EXPECT_EQ(anExpected, ListKeys(out));

    // Saving has to come first, as the reopened library reads its files and playlists from the
    // folder.
    ASSERT_TRUE(Db().Save(false, true));
    ReopenLibrary();
    ASSERT_TRUE(Db().Load());
    CMediaInfoArray reloaded(&Db());
    PLDB().GetPlaylistByID(nID)->GetFiles(&reloaded, true, false, nullptr);
    EXPECT_EQ(anExpected, ListKeys(reloaded));
}

TEST_F(CPlaylistTest, SmartlistNamingItselfDoesNotRecurse)
{
    AddArtist(u"Bach");
    CRefPtr<CPlaylistEx> spSelf = Make(u"Self", PLAYLIST_KIND_SMARTLIST);
    // The first term refers to the smartlist that is being evaluated. It must contribute nothing
    // instead of starting the search again, while the artist term still finds its file.
    spSelf->SetProperty(u"Search", u"playlist=[\\Self] or [Artist]=[Bach]");
    CMediaInfoArray out(&Db());
    EXPECT_EQ(1, spSelf->GetFiles(&out, true, false, nullptr));
    EXPECT_EQ(1, out.GetCount());
}

TEST_F(CPlaylistTest, GroupSearchNamesItsEscapedPath)
{
    // The path starts with a separator, as the playlist term matches paths: "\rock\..." .
    EXPECT_EQ(CWString(u"playlist=[\\Rock\\\" ~d=a"), Make(u"Rock", PLAYLIST_KIND_GROUP)->GetSearchText());
    // The equals sign, like the brackets in the next check, has a meaning in searches and is
    // escaped with a slash; the backslashes between the parts stay as they are.
    EXPECT_EQ(CWString(u"playlist=[\\A/=B\\\" ~d=a"), Make(u"A=B", PLAYLIST_KIND_GROUP)->GetSearchText());
    EXPECT_EQ(CWString(u"playlist=[\\Rock\\Live/(x/)\\\" ~d=a"),
              Make(u"Rock\\Live(x)", PLAYLIST_KIND_GROUP)->GetSearchText());
    // A plain playlist keeps its own list and so has no search text.
    EXPECT_EQ(CWString(), Make(u"Plain")->GetSearchText());
}

TEST_F(CPlaylistTest, GroupFilesAreThoseOfItsMembers)
{
    CMediaFile* pA = AddArtist(u"A");
    CMediaFile* pB = AddArtist(u"B");
    // This file is in no playlist and would turn up if the group returned the whole library.
    AddArtist(u"C");
    Make(u"Rock\\One")->AddFile(pA, kPlaylistAppend, false);
    Make(u"Rock\\Two")->AddFile(pB, kPlaylistAppend, false);
    CMediaInfoArray out(&Db());
    PLDB().GetPlaylistFiles(PLDB().GetPlaylistByPath(u"Rock")->GetID(), out);
    std::vector<int> anKeys = ListKeys(out);
    // The order of files in a group is not checked. pA was created first and has the lower key, so
    // the sorted keys match the expected pair.
    std::sort(anKeys.begin(), anKeys.end());
    EXPECT_EQ((std::vector<int>{pA->GetKey(), pB->GetKey()}), anKeys);
}

TEST_F(CPlaylistTest, IsEqualComparesContentNotPlace)
{
    CMediaFile* pFile = AddArtist(u"A");
    CRefPtr<CPlaylistEx> spOne = Make(u"One");
    // Same name but inside a group, and below it gets another creation date; neither may count as
    // a difference.
    CRefPtr<CPlaylistEx> spTwo = Make(u"G\\One");
    spTwo->SetDateCreated(1234.5);
    for (CPlaylistEx* p : {spOne.Get(), spTwo.Get()}) {
        p->AddFile(pFile, kPlaylistAppend, false);
        p->SetProperty(u"Notes", u"n");
    }
    EXPECT_TRUE(spOne->IsEqual(*spTwo, true, true));
    // The third argument decides whether Hidden is compared: the two are equal without it and
    // differ with it.
    spTwo->SetProperty(u"Hidden", u"1");
    EXPECT_TRUE(spOne->IsEqual(*spTwo, true, false));
    EXPECT_FALSE(spOne->IsEqual(*spTwo, true, true));
    spTwo->SetName(u"Other");
    // The second argument does the same for the name.
    EXPECT_TRUE(spOne->IsEqual(*spTwo, false, false));
    EXPECT_FALSE(spOne->IsEqual(*spTwo, true, false));
    // Property values are compared with regard to case, so "N" and "n" differ even with name and
    // Hidden left out.
    spTwo->SetProperty(u"Notes", u"N");
    EXPECT_FALSE(spOne->IsEqual(*spTwo, false, false));
    spTwo->SetProperty(u"Notes", u"n");
    // With the notes equal again, only the missing file is left to make the two differ.
    spTwo->RemoveFileKey(pFile->GetKey(), false);
    EXPECT_FALSE(spOne->IsEqual(*spTwo, false, false));
    EXPECT_FALSE(spOne->IsEqual(*Make(u"S", PLAYLIST_KIND_SMARTLIST), false, false));
}

TEST_F(CPlaylistTest, CloneCopiesContentWithoutID)
{
    CMediaFile* pFile = AddArtist(u"A");
    CRefPtr<CPlaylistEx> spSource = Make(u"G\\Src");
    spSource->AddFile(pFile, kPlaylistAppend, false);
    spSource->SetProperty(u"Image", u"x.png");
    CRefPtr<CPlaylistEx> spCopy = spSource->Clone();
    // The copy is not registered under an ID yet, but it remembers the parent of its source.
    EXPECT_EQ(0, spCopy->GetID());
    EXPECT_EQ(spSource->GetParentID(), spCopy->GetParentID());
    EXPECT_TRUE(spCopy->IsEqual(*spSource, true, true));
    // The pointers must differ: with a shared list, a change to the copy would also change the
    // source.
    EXPECT_NE(spSource->GetFileList(), spCopy->GetFileList());
}

TEST_F(CPlaylistTest, IconNames)
{
    EXPECT_EQ(CWString(u"Playlist"), Make(u"P")->GetIconName());
    EXPECT_EQ(CWString(u"PlaylistGroup"), Make(u"G", PLAYLIST_KIND_GROUP)->GetIconName());
    CRefPtr<CPlaylistEx> spSmart = Make(u"S", PLAYLIST_KIND_SMARTLIST);
    EXPECT_EQ(CWString(u"SmartList"), spSmart->GetIconName());
    spSmart->SetProperty(u"Small Icon Name", u"Star");
    EXPECT_EQ(CWString(u"Star"), spSmart->GetIconName());
    // A special ID wins over the icon property, which is still set to "Star" at this point.
    spSmart->SetID(kPlaylistTopHits);
    EXPECT_EQ(CWString(u"TopHitsPlaylist"), spSmart->GetIconName());
}

TEST_F(CPlaylistTest, CleanUpResortsBySequenceAndRenumbers)
{
    CRefPtr<CPlaylistEx> spPlaylist = Make(u"List");
    std::vector<CMediaFile*> apFiles;
    for (int i = 0; i < 3; ++i)
        apFiles.push_back(AddArtist(u"A"));
    // Stored with the sequence numbers 3, 1 and 2. The positions lie partly beyond the end of the
    // short list, but the numbers are kept, so sorting by them gives files 1, 2, 0.
    spPlaylist->AddFile(apFiles[0], 3, true);
    spPlaylist->AddFile(apFiles[1], 1, true);
    spPlaylist->AddFile(apFiles[2], 2, true);
    spPlaylist->CleanUp(true);
    const CMediaInfoArray* pList = spPlaylist->GetFileList();
    EXPECT_EQ((std::vector<int>{apFiles[1]->GetKey(), apFiles[2]->GetKey(), apFiles[0]->GetKey()}), Keys(pList));
    // After the clean-up the numbers follow the places in the list and start at 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(uint32_t(i + 1), pList->GetFlagsAt(i) & kEntrySequenceMask);
}

} // namespace

namespace {

// Four readers fill their own arrays from one smartlist while the main thread keeps dropping its
// cache. The files do not change meanwhile, so a result has to be the same whether it comes from
// the cache or from a new search.
TEST_F(CPlaylistTest, SmartlistThreadsAndInvalidationShareOneCache)
{
    std::vector<int> anBach;
    for (int i = 0; i < 20; ++i) {
        anBach.push_back(AddArtist(u"Bach")->GetKey());
        AddArtist(u"Other");
    }
    CRefPtr<CPlaylistEx> spSmart = Make(u"Bach", PLAYLIST_KIND_SMARTLIST);
    spSmart->SetProperty(u"Search", u"[Artist]=[Bach]");
    // Atomic because the threads add to it together; the single check of the total is made on the
    // main thread.
    std::atomic<int> nWrong{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 4; ++t) {
        aThreads.emplace_back([&] {
            for (int i = 0; i < 30; ++i) {
                CMediaInfoArray out(&Db());
                spSmart->GetFiles(&out, true, false, nullptr);
                std::vector<int> anKeys = ListKeys(out);
                std::sort(anKeys.begin(), anKeys.end());
                // Adds 1 for a wrong result and 0 for a right one. anBach is in rising key order
                // from its creation, so the sorted keys can be compared with it directly.
                nWrong += anKeys != anBach;
            }
        });
    }
    // Runs between starting and joining the threads, so that the invalidation can fall into the
    // middle of their searches.
    for (int i = 0; i < 30; ++i)
        PLDB().InvalidateSmartlists();
    // The threads use locals of this test by reference, so they have to end before the total is
    // read and before those locals go out of scope.
    for (std::thread& thread : aThreads)
        thread.join();
    EXPECT_EQ(0, nWrong.load());
}

} // namespace
