// Store links: the "VXSVT" text form, web-search addresses, which links list files, and the
// links made from a list of store files.

#include <gtest/gtest.h>

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreLink.h"
#include "store/framework/WebStores.h"
#include "support/HalvoraTest.h"

namespace {

// Covers store links in three settings: as saved text and web addresses, as the result of
// examining library files, and as lookups in a store's catalog. FullLink gives the round trip a
// link with most values filled in. StoreLinkFilesTest opens a library and declares its store
// fields before a test runs; AddTrack then creates files there and collects their keys in the
// array that MakeLinkForFiles reads. The catalog test fills the database of a small store and asks
// for links by identifier and by name.
VXStoreLink FullLink()
{
    // The values hold characters the text form uses itself: parentheses, a colon and, in fileKeys,
    // a complete token. Loading has to go by the counts, since a search for the next ")" would cut
    // the text short.
    VXStoreLink link(kStoreLinkKindAlbum, 2, u"text (with) parentheses");
    link.artistId = u"A12";
    link.albumId = u"B34";
    link.genre = u"Rock";
    link.artistName = u"Ärtist";
    link.albumName = u"Album: One";
    link.fileKeys = u"(1:5)";
    return link;
}

TEST(StoreLinkTextTest, SavedLinksLoadBackAndOtherTextsLeaveTheLinkAlone)
{
    CWString strText;
    FullLink().Save(strText);
    // After the mark and the number 2 come the kind, 4 for an album, and the page, 2.
    EXPECT_TRUE(strText.StartsWith(u"(5:VXSVT)(1:2)(1:4)(1:2)", ECase::Sensitive)) << strText.ToUtf8();
    VXStoreLink loaded;
    loaded.Load(strText);
    EXPECT_TRUE(loaded == FullLink());

    const VXStoreLink before(kStoreLinkHome, 3, u"home");
    // In turn: 1 where 2 is expected after the mark, a different mark, no text, and the mark
    // without its count. Load must reject these before it changes a field, so each round starts
    // from a fresh copy.
    for (const char16_t* pszText : {u"(5:VXSVT)(1:1)(1:4)(1:2)", u"(5:VXSVX)(1:2)(1:4)(1:2)", u"", u"VXSVT"}) {
        VXStoreLink link = before;
        link.Load(pszText);
        EXPECT_TRUE(link == before) << CWString(pszText).ToUtf8();
    }
}

TEST(StoreLinkTextTest, WebAddressesAndFileLists)
{
    VXStoreLink artist(kStoreLinkKindArtist, 6, CWString());
    artist.artistName = u"Simon & Garfunkel";
    CWString strUrl;
    // The link has no text, so the artist name becomes the search words. The "&" has to be written
    // as %26, or it would start a new query parameter.
    artist.GetWebURL(strUrl);
    EXPECT_EQ(
        strUrl.ToUtf8(),
        "https://www.amazon.com/s/ref=nb_ss_gw?url=search-alias%3Dpopular&field-keywords=Simon%20%26%20Garfunkel");
    artist.page = 3;
    // strUrl still holds the previous address, so this also shows that the output is emptied when
    // a link has no web address.
    artist.GetWebURL(strUrl);
    EXPECT_TRUE(strUrl.IsEmpty());
    const VXStoreLink web(kStoreLinkWebPage, 7, u"https://example.com/page");
    web.GetWebURL(strUrl);
    EXPECT_EQ(strUrl.ToUtf8(), "https://example.com/page");

    // For kinds 3 and 11 the page decides: 3 lists files on page 1 but not on page 4, and 11 on
    // page 9 but not on page 1.
    const struct {
        int m_nKind;
        int m_nPage;
        bool m_bFiles;
    } aCases[] = {
        {1, 0, false}, {2, 0, false}, {6, 0, false}, {3, 4, false}, {3, 1, true},   {4, 2, true},
        {5, 0, true},  {9, 0, true},  {12, 0, true}, {11, 9, true}, {11, 1, false},
    };
    for (const auto& item : aCases)
        EXPECT_EQ(VXStoreLink(item.m_nKind, item.m_nPage, CWString()).HasFileList(), item.m_bFiles)
            << item.m_nKind << "/" << item.m_nPage;
}

// Owns the library the tests work in. Tests take its lock before they create files.
class StoreLinkFilesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        // The base goes first because the library is placed under HomePath(). The store fields are
        // declared last, on the loaded library, and AddTrack relies on them.
        CHalvoraTest::SetUp();
        m_spLibrary = std::make_unique<HVDB>(u"Library", CWString::FromUtf8((HomePath() / "library").string() + "/"));
        (void)m_spLibrary->Load();
        DeclareLibraryStoreFields(*m_spLibrary);
    }
    void TearDown() override
    {
        // The library is released before the base class tears down the surroundings it was opened
        // in.
        m_spLibrary.reset();
        CHalvoraTest::TearDown();
    }
    // Identifiers are made from the names, "Ann" giving "id-Ann", so tracks with equal names also
    // agree in their identifiers.
    void AddTrack(CMediaInfoArray& files, const char16_t* pszArtist, const char16_t* pszAlbum, const char16_t* pszGenre)
    {
        CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, 0);
        (void)pFile->SetString(u"Artist", pszArtist, false);
        (void)pFile->SetString(u"Album", pszAlbum, false);
        (void)pFile->SetString(u"Genre", pszGenre, false);
        (void)pFile->SetString(kStoreFieldArtistId, CWString(u"id-") + pszArtist, false);
        (void)pFile->SetString(kStoreFieldAlbumId, CWString(u"id-") + pszAlbum, false);
        files.Append(pFile->GetKey());
    }
    std::unique_ptr<HVDB> m_spLibrary;
};

TEST_F(StoreLinkFilesTest, ALinkForFilesIsTheirAlbumArtistSearchGenreOrHome)
{
    CScopedLock lock(m_spLibrary->GetLock());
    CMediaInfoArray oneAlbum(m_spLibrary.get());
    AddTrack(oneAlbum, u"Ann", u"First", u"Jazz");
    AddTrack(oneAlbum, u"Ann", u"First", u"Jazz");
    VXStoreLink link;
    // Both files share artist and album, so the album wins over the search words passed in.
    EXPECT_EQ(MakeLinkForFiles(u"words", link, oneAlbum), 1);
    EXPECT_EQ(link.kind, kStoreLinkKindAlbum);
    EXPECT_EQ(link.page, 2);
    EXPECT_EQ(link.albumId.ToUtf8(), "id-First");
    EXPECT_EQ(link.artistName.ToUtf8(), "Ann");
    EXPECT_EQ(link.fileKeys, oneAlbum.SaveListToText());

    CMediaInfoArray twoAlbums(m_spLibrary.get());
    AddTrack(twoAlbums, u"Ann", u"First", u"Jazz");
    AddTrack(twoAlbums, u"Ann", u"Second", u"Jazz");
    // The albums differ but the artist is shared, so the link falls back to the artist.
    EXPECT_EQ(MakeLinkForFiles(u"words", link, twoAlbums), 1);
    EXPECT_EQ(link.kind, kStoreLinkKindArtist);
    EXPECT_EQ(link.artistId.ToUtf8(), "id-Ann");

    CMediaInfoArray twoArtists(m_spLibrary.get());
    AddTrack(twoArtists, u"Ann", u"First", u"Jazz");
    AddTrack(twoArtists, u"Bob", u"Third", u"Jazz");
    EXPECT_EQ(MakeLinkForFiles(u"words", link, twoArtists), 1);
    EXPECT_EQ(link.kind, kStoreLinkSearch);
    EXPECT_EQ(link.text.ToUtf8(), "words");
    // Without search words the shared genre is the next choice. The "Pop" track added below
    // removes that too, which leaves the home page.
    EXPECT_EQ(MakeLinkForFiles(CWString(), link, twoArtists), 1);
    EXPECT_EQ(link.kind, kStoreLinkKindGenre);
    EXPECT_EQ(link.genre.ToUtf8(), "Jazz");
    AddTrack(twoArtists, u"Cy", u"Fourth", u"Pop");
    EXPECT_EQ(MakeLinkForFiles(CWString(), link, twoArtists), 1);
    EXPECT_EQ(link.kind, kStoreLinkHome);
}

TEST_F(StoreLinkFilesTest, FileKeysAreKeptUpToNineThousandNineHundredNinetyNineFiles)
{
    CScopedLock lock(m_spLibrary->GetLock());
    CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, 0);
    CMediaInfoArray files(m_spLibrary.get());
    // One file's key is enough here, as it is the length of the list that matters.
    for (int i = 0; i < kMaxLinkFileKeys; ++i)
        files.Append(pFile->GetKey());
    VXStoreLink link(kStoreLinkKindAlbum, 2, CWString());
    link.SetFileKeys(files);
    EXPECT_EQ(link.fileKeys, files.SaveListToText());
    const CWString strKept = link.fileKeys;
    files.Append(pFile->GetKey());
    // One key over the limit: the link keeps the keys it had, neither cutting the new list nor
    // clearing the old one.
    link.SetFileKeys(files);
    EXPECT_EQ(link.fileKeys, strKept);
}

// A store with a catalog of two albums whose identifiers differ only by a "]".
class CCatalogStore final : public WebStore {
public:
    CCatalogStore() : WebStore(nullptr, u"Catalog Store") {}
    bool HasStoreDatabase() override { return true; }
    // The identifier fields have to be declared on the catalog before the records below can be
    // written with them.
    void OnStoreDatabaseLoaded() override { DeclareCatalogFields(*GetStoreDatabase(false), false); }
};

TEST_F(StoreLinkFilesTest, LinksFindTheCatalogRecordByItsExactIdentifier)
{
    CCatalogStore store;
    HVDB* pCatalog = store.GetStoreDatabase(true);
    ASSERT_NE(pCatalog, nullptr);
    {
        CScopedLock lock(pCatalog->GetLock());
        // "7]" stands before "7", so a lookup that matched part of an identifier, or tripped over
        // the bracket, would return the wrong album.
        const struct {
            const char16_t* m_pszAlbumId;
            const char16_t* m_pszAlbum;
            const char16_t* m_pszArtist;
        } aRecords[] = {{u"7]", u"Seven Bracket", u"Ann"}, {u"7", u"Seven", u"Bob"}, {u"8", u"Eight", u"Ann"}};
        for (const auto& row : aRecords) {
            CMediaFile* pFile = pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(kStoreFieldAlbumId, row.m_pszAlbumId, false);
            (void)pFile->SetString(kStoreFieldArtistId, CWString(u"artist-") + row.m_pszArtist, false);
            (void)pFile->SetString(u"Album", row.m_pszAlbum, false);
            (void)pFile->SetString(u"Artist", row.m_pszArtist, false);
        }
    }
    VXStoreLink link;
    EXPECT_EQ(MakeAlbumLink(link, &store, CWString(), CWString(), CWString(), u"7]"), 1);
    EXPECT_EQ(link.albumName.ToUtf8(), "Seven Bracket");
    EXPECT_EQ(MakeAlbumLink(link, &store, CWString(), CWString(), CWString(), u"7"), 1);
    EXPECT_EQ(link.albumName.ToUtf8(), "Seven");
    EXPECT_EQ(link.artistId.ToUtf8(), "artist-Bob");
    // By names when the identifier is unknown; the given values stay when nothing is found.
    EXPECT_EQ(MakeAlbumLink(link, &store, u"Ann", CWString(), u"Eight", u"99"), 1);
    // Ann has two records, so the album name picks out "Eight", and its identifier 8 replaces the
    // unknown 99.
    EXPECT_EQ(link.albumId.ToUtf8(), "8");
    EXPECT_EQ(MakeAlbumLink(link, &store, u"Nobody", CWString(), u"Nothing", CWString()), 0);
    EXPECT_EQ(link.albumName.ToUtf8(), "Nothing");
    EXPECT_EQ(link.kind, kStoreLinkKindAlbum);
    // Two records carry this artist identifier; the result is still one artist link, on page 1.
    EXPECT_EQ(MakeArtistLink(link, &store, CWString(), u"artist-Ann"), 1);
    EXPECT_EQ(link.artistName.ToUtf8(), "Ann");
    EXPECT_EQ(link.page, 1);
}

TEST(StoreLinkAnchorTest, AnchorsEscapeTheAddress)
{
    CWString strAnchor;
    // An unescaped quote in the address would end the href attribute early.
    MakeHtmlAnchor(strAnchor, u"vxstore://x?a=1&b=\"2\"", u"Go", u"big", CWString());
    EXPECT_EQ(strAnchor.ToUtf8(), "<a class=\"big\"  href=\"vxstore://x?a=1&amp;b=&quot;2&quot;\" title=\"Go\">Go</a>");
}

} // namespace
