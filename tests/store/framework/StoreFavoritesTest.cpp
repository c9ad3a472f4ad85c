// A store's favorites and their file "Favorites.xml": which pages and tracks become favorites
// and under which names, the ten recent pages, the file read back (in a fixed time zone) and
// what happens to files this version cannot read.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "store/framework/StoreFavorites.h"
#include "store/framework/StoreFavoritesWnd.h"
#include "store/framework/WebStores.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

// One notch as WM_MOUSEWHEEL reports it. A negative value means the wheel was turned towards the
// user, which scrolls down.
constexpr int kWheelNotch = 120;

// A store over a library of the test that answers a track-id query with the record of that id.
class CFavoritesTestStore final : public WebStore {
public:
    // The library is only borrowed, so it has to outlive the store.
    explicit CFavoritesTestStore(HVDB* pLibrary) : WebStore(nullptr, u"Favorites Test"), m_pLibrary(pLibrary) {}
    HVDB* GetLibrary() override { return m_pLibrary; }
    // Finds tracks by comparing the query's text with the track id in each registered record. It
    // answers 1 even when nothing matches; only the id T-404 in a query of type 2 gives 0, as a
    // store that fails would.
    int RunQuery(VXStoreQuery& query, CMediaInfoArray& aResults) override
    {
        ++m_nQueries;
        if (query.type == 2 && query.text == u"T-404")
            return 0;
        for (int nKey : m_anTrackKeys) {
            // Looked up by key on every query, so a record that has gone is skipped and no stale
            // pointer is used.
            CMediaFile* pRecord = m_pLibrary->GetFileMap()->GetFile(nKey);
            if (pRecord && pRecord->GetString(kStoreFieldTrackId) == query.text)
                aResults.Append(nKey);
        }
        return 1;
    }
    std::vector<int> m_anTrackKeys;
    // Lets a test tell whether a record was found locally or by asking the store.
    int m_nQueries = 0;

private:
    HVDB* m_pLibrary;
};

// Reads in binary, so the bytes are compared exactly as they were saved. A file that cannot be
// opened gives an empty text.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Makes an artist link whose id is derived from the name, such as "id-Björk", so different artists
// never share an id.
VXStoreLink ArtistLink(const char16_t* pszName, int nPage = 1)
{
    VXStoreLink link(kStoreLinkKindArtist, nPage, CWString());
    link.artistName = pszName;
    link.artistId = CWString(u"id-") + pszName;
    return link;
}

VXStoreLink WebPage(const std::string& strAddress)
{
    return VXStoreLink(kStoreLinkWebPage, 0, CWString::FromUtf8(strAddress));
}

class StoreFavoritesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Three hours east of UTC, without daylight saving.
        const char* pszZone = std::getenv("TZ");
        // Unset and empty are different states of TZ, so the flag is kept beside the text. The
        // text is copied before setenv, which may make the pointer from getenv invalid.
        m_bHadZone = pszZone != nullptr;
        m_strOldZone = pszZone ? pszZone : "";
        // POSIX counts hours west of UTC as positive, hence the minus for a zone in the east. No
        // summer name follows, so the offset is the same all year.
        setenv("TZ", "XST-3", 1);
        tzset();
        m_spLibrary = std::make_unique<HVDB>(u"Library", CWString::FromUtf8((HomePath() / "library").string() + "/"));
        (void)m_spLibrary->Load();
        DeclareLibraryStoreFields(*m_spLibrary);
        m_spStore = std::make_unique<CFavoritesTestStore>(m_spLibrary.get());
    }
    void TearDown() override
    {
        // The store goes before the library because it holds a plain pointer to it. The zone is
        // put back afterwards, and tzset makes the C library take note of it.
        m_spStore.reset();
        m_spLibrary.reset();
        if (m_bHadZone)
            setenv("TZ", m_strOldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        CHalvoraTest::TearDown();
    }
    // Asks the store for its data folder, so the tests look exactly where the favorites are saved.
    fs::path FilePath() const
    {
        CWString strFolder;
        m_spStore->GetStoreFolder(strFolder, true);
        return fs::path(strFolder.ToUtf8()) / "Favorites.xml";
    }
    // The folder may not exist yet, since some tests write the file before any favorites object
    // has been made.
    void WriteFile(const std::string& strText) const
    {
        fs::create_directories(FilePath().parent_path());
        std::ofstream(FilePath(), std::ios::binary) << strText;
    }
    // Writes the list as "type:name" joined by "|", in list order, so one comparison checks types,
    // names and order together. The types seen here are 2 for a page, 3 for a track and 4 for a
    // recent page.
    static std::string Names(const VXStoreFavorites& favorites)
    {
        std::string strOut;
        for (const auto& spFavorite : favorites.GetFavorites())
            strOut += (strOut.empty() ? "" : "|") + std::to_string(spFavorite->type) + ":" + spFavorite->name.ToUtf8();
        return strOut;
    }
    // Adds a record to the test's library. Without a track id it gets no store field and is not
    // registered with the store, so it passes for an ordinary file that no query can find.
    CMediaFile* AddTrack(const char16_t* pszName, const char16_t* pszArtist, const char16_t* pszTrackId)
    {
        CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        (void)pFile->SetString(u"Name", pszName, false);
        (void)pFile->SetString(u"Artist", pszArtist, false);
        if (pszTrackId) {
            (void)pFile->SetString(kStoreFieldTrackId, pszTrackId, false);
            m_spStore->m_anTrackKeys.push_back(pFile->GetKey());
        }
        return pFile;
    }
    // Moves the test's clock, without waiting, so that pages shown one after another get different
    // times and have a clear order.
    void NextSecond() { Clock().Advance(1000); }

    // Declared before the store, so that it is also destroyed after it.
    std::unique_ptr<HVDB> m_spLibrary;
    std::unique_ptr<CFavoritesTestStore> m_spStore;
    bool m_bHadZone = false;
    std::string m_strOldZone;
};

TEST_F(StoreFavoritesTest, RecentPagesAddOncePerChangeAndOnlyTheTenNewestStay)
{
    VXStoreFavorites favorites(m_spStore.get());
    // The store's home page is not accepted: 0 comes back and nothing is saved, so the file does
    // not even come into being.
    EXPECT_EQ(favorites.AddLink(VXStoreLink(kStoreLinkHome, 0, CWString()), eFavoritePage), 0);
    EXPECT_FALSE(fs::exists(FilePath())) << "the home page was bookmarked";

    favorites.OnPageShown(WebPage("https://store.example/a"));
    NextSecond();
    // The same page reported again is no change of page, so no second entry is added even though
    // time has passed.
    favorites.OnPageShown(WebPage("https://store.example/a"));
    EXPECT_EQ(favorites.GetFavorites().size(), 1u);
    NextSecond();
    favorites.OnPageShown(WebPage("https://store.example/b"));
    NextSecond();
    favorites.OnPageShown(WebPage("https://store.example/a"));
    // A, B and A again: the second A replaces the first, which has the same name.
    EXPECT_EQ(Names(favorites), "4:WebPage: https://store.example/a|4:WebPage: https://store.example/b");
    // The current link follows the page shown last, whatever happens to the list of recent pages.
    EXPECT_EQ(favorites.GetCurrentLink().text.ToUtf8(), "https://store.example/a");

    // With A and B there are fourteen different pages by now. The ten newest are p3 to p12, so A,
    // B, p1 and p2 have to go.
    for (int i = 1; i <= 12; ++i) {
        NextSecond();
        favorites.OnPageShown(WebPage("https://store.example/p" + std::to_string(i)));
    }
    ASSERT_EQ(favorites.GetFavorites().size(), 10u);
    EXPECT_EQ(favorites.GetFavorites().front()->name.ToUtf8(), "WebPage: https://store.example/p12");
    EXPECT_EQ(favorites.GetFavorites().back()->name.ToUtf8(), "WebPage: https://store.example/p3");
}

TEST_F(StoreFavoritesTest, BookmarksAreNamedByTheirPageAndKeptOnce)
{
    VXStoreFavorites favorites(m_spStore.get());
    EXPECT_EQ(favorites.AddLink(ArtistLink(u"Björk"), eFavoritePage), 1);
    NextSecond();
    // Adding a known bookmark again also answers 1, although the list still holds it once: the
    // result does not say that an entry was added.
    EXPECT_EQ(favorites.AddLink(ArtistLink(u"Björk"), eFavoritePage), 1);
    // The same kind of link as Björk's, but its page number 7 changes the name to "Wikipedia:
    // Sigur Rós".
    EXPECT_EQ(favorites.AddLink(ArtistLink(u"Sigur Rós", 7), eFavoritePage), 1);
    // An album takes its name from two fields: "Homogenic" and "Björk" become "Homogenic by
    // Björk".
    VXStoreLink album(kStoreLinkKindAlbum, 1, CWString());
    album.albumName = u"Homogenic";
    album.artistName = u"Björk";
    EXPECT_EQ(favorites.AddLink(album, eFavoritePage), 1);
    VXStoreLink genre(kStoreLinkKindGenre, 1, CWString());
    genre.genre = u"Jazz";
    EXPECT_EQ(favorites.AddLink(genre, eFavoritePage), 1);
    // No name can be made for this link, and a favorite needs one, so it is turned down.
    EXPECT_EQ(favorites.AddLink(VXStoreLink(12, 0, u"editorial"), eFavoritePage), 0) << "a page without a name";
    // Not the order of the calls: Jazz was added last and stands first, and the two artist links
    // stand together.
    EXPECT_EQ(Names(favorites), "2:Jazz|2:Björk|2:Wikipedia: Sigur Rós|2:Homogenic by Björk");
    EXPECT_EQ(GetFavoriteGroupName(*favorites.GetFavorites()[1]).ToUtf8(), "Artist");
}

TEST_F(StoreFavoritesTest, DroppedStoreTracksAndLinksBecomeFavoritesAndLocalFilesDoNot)
{
    VXStoreFavorites favorites(m_spStore.get());
    // A record without a track id whose file name is an ordinary path. There is nothing the store
    // could find again, so nothing is added or saved.
    CMediaFile* pLocal = AddTrack(u"Local", u"Nobody", nullptr);
    (void)pLocal->SetString(u"Filename", u"/music/local.mp3", false);
    CMediaInfoArray local(m_spLibrary.get());
    local.Append(pLocal->GetKey());
    EXPECT_EQ(favorites.AddFiles(local), 0);
    EXPECT_FALSE(fs::exists(FilePath())) << "a local file was saved as a favorite";

    CMediaFile* pTrack = AddTrack(u"Jóga", u"Björk", u"T-1");
    // This record has no track id either, but its file name is a store command. It becomes a page
    // favorite, named after the artist in the address and not after the record's own name "Link".
    CMediaFile* pLink = AddTrack(u"Link", u"", nullptr);
    (void)pLink->SetString(u"Filename",
                           u"VXStore://command?type=ArtistLink&artist_name=Sigur%20R%C3%B3s&artist_id=a%2F1", false);
    CMediaInfoArray dropped(m_spLibrary.get());
    dropped.Append(pTrack->GetKey());
    dropped.Append(pLink->GetKey());
    // The 1 means success and is no count: two favorites were added.
    EXPECT_EQ(favorites.AddFiles(dropped), 1);
    // The page stands before the track, although the track was dropped first.
    EXPECT_EQ(Names(favorites), "2:Sigur Rós|3:Jóga by Björk");
    // The values of the command are percent-decoded: "a%2F1" becomes "a/1", just as "%C3%B3"
    // became "ó" in the name.
    EXPECT_EQ(favorites.GetFavorites()[0]->link.artistId.ToUtf8(), "a/1");
    EXPECT_TRUE(fs::exists(FilePath()));

    // The track's record is found by its key, then by asking the store when the key is gone.
    VXStoreFavorite& track = *favorites.GetFavorites()[1];
    // The key noted when the track was dropped still leads to the record, so the store is not
    // asked.
    EXPECT_EQ(favorites.FindTrackRecord(track), pTrack);
    EXPECT_EQ(m_spStore->m_nQueries, 0);
    // No record has this key, so the search falls back to the track id T-1. The key it finds is
    // written back into the favorite, which spares the next search a query.
    track.fileKey = 99999;
    EXPECT_EQ(favorites.FindTrackRecord(track), pTrack);
    EXPECT_EQ(m_spStore->m_nQueries, 1);
    EXPECT_EQ(track.fileKey, pTrack->GetKey());
    track.fileKey = -1;
    // The store answers 0 for this id, so there is no record, and the key must stay -1 and not
    // take some invalid value.
    track.trackId = u"T-404";
    EXPECT_EQ(favorites.FindTrackRecord(track), nullptr);
    EXPECT_EQ(track.fileKey, -1);
}

TEST_F(StoreFavoritesTest, TheFileReadsBackWhatWasWrittenInAnyScript)
{
    // Four tenths past the full second: the file holds whole seconds, so 1700000000 is expected
    // both in it and after reading back.
    Clock().SetUnixTimeMicroseconds(1700000000LL * 1000000 + 400000);
    {
        // The block ends the life of these favorites, so what is compared below can only come from
        // the file.
        VXStoreFavorites favorites(m_spStore.get());
        // The text holds every character that could break the XML or the packed link: quotes,
        // angle brackets and an ampersand.
        VXStoreLink album(kStoreLinkKindAlbum, 2, u"a \"quoted\" <text> & more");
        album.albumName = u"Агата Кристи";
        album.artistName = u"東京事変";
        album.artistId = u"42";
        ASSERT_EQ(favorites.AddLink(album, eFavoritePage), 1);
        CMediaFile* pTrack = AddTrack(u"Ἀθῆναι", u"Αρλέτα", u"T-7");
        CMediaInfoArray dropped(m_spLibrary.get());
        dropped.Append(pTrack->GetKey());
        ASSERT_EQ(favorites.AddFiles(dropped), 1);
    }
    const std::string strFile = ReadWhole(FilePath());
    EXPECT_TRUE(strFile.starts_with("<VXStoreFavorites version=\"1.0\"><Item><Name>Агата Кристи by 東京事変</Name>"))
        << strFile;
    EXPECT_NE(strFile.find("<TimeStamp>1700000000</TimeStamp>"), std::string::npos) << strFile;
    // The text is escaped twice, first inside the packed link and then as XML content. A quote
    // becomes "&quot;" and then "&amp;quot;"; the ampersand becomes "&amp;" and then "&amp;amp;".
    // Reading has to undo both steps in reverse order.
    EXPECT_NE(strFile.find("&amp;quot;quoted&amp;quot; &amp;lt;text&amp;gt; &amp;amp; more"), std::string::npos)
        << strFile;

    VXStoreFavorites loaded(m_spStore.get());
    ASSERT_EQ(loaded.GetFavorites().size(), 2u);
    const VXStoreFavorite& album = *loaded.GetFavorites()[0];
    EXPECT_EQ(album.type, eFavoritePage);
    EXPECT_EQ(album.name.ToUtf8(), "Агата Кристи by 東京事変");
    EXPECT_EQ(album.link.text.ToUtf8(), "a \"quoted\" <text> & more");
    EXPECT_EQ(album.link.albumName.ToUtf8(), "Агата Кристи");
    EXPECT_EQ(album.link.page, 2);
    EXPECT_EQ(album.timeStamp.ToUnixTime(), 1700000000);
    const VXStoreFavorite& track = *loaded.GetFavorites()[1];
    EXPECT_EQ(track.type, eFavoriteTrack);
    // The track id is what lasts: with the record key back at -1, FindTrackRecord has to ask the
    // store for this id.
    EXPECT_EQ(track.trackId.ToUtf8(), "T-7");
    EXPECT_EQ(track.name.ToUtf8(), "Ἀθῆναι by Αρλέτα");
    EXPECT_EQ(track.fileKey, -1) << "the record key is not kept in the file";
}

TEST_F(StoreFavoritesTest, FileItemsLoadByTheirRules)
{
    // A packed link is a row of "(length:text)" fields: "VXSVT" has 5 characters, the address has
    // 21, and an empty field is "(0:)". Whoever changes the address has to change its length too.
    const std::string strData = "(5:VXSVT)(1:2)(1:6)(1:0)(21:https://a.example/one)(0:)(0:)(0:)(0:)(0:)(0:)";
    std::string strItems;
    // Adds one item to the file text. Nothing is escaped, so names and data must not contain "<"
    // or "&".
    const auto fnItem = [&strItems](const std::string& strName, int nType, const std::string& strTime,
                                    const std::string& strItemData) {
        strItems += "<Item><Name>" + strName + "</Name><Type>" + std::to_string(nType) + "</Type><TrackId></TrackId>" +
                    "<Data>" + strItemData + "</Data><TimeStamp>" + strTime + "</TimeStamp></Item>";
    };
    // Each item tests one rule: a time of 0 is a real time, an empty time takes the time of
    // loading, names that differ only in case count as one, and an item without data is dropped.
    fnItem("Epoch", 2, "0", strData);
    fnItem("Loaded now", 2, "", strData);
    fnItem("Twice", 2, "100", strData);
    fnItem("twice", 2, "200", strData);
    fnItem("No data", 2, "5", "");
    // Eleven recent pages with the times 1000 to 1010, one more than may stay; "Recent 0" is the
    // oldest.
    for (int i = 0; i < 11; ++i)
        fnItem("Recent " + std::to_string(i), 4, std::to_string(1000 + i), strData);
    WriteFile("<VXStoreFavorites version=\"1.0\">" + strItems + "</VXStoreFavorites>");
    // Set before loading, because the item without a time takes this one while the file is read.
    Clock().SetUnixTimeMicroseconds(1800000000LL * 1000000);

    VXStoreFavorites favorites(m_spStore.get());
    int nRecent = 0;
    for (const auto& spFavorite : favorites.GetFavorites()) {
        const std::string strName = spFavorite->name.ToUtf8();
        EXPECT_NE(strName, "No data");
        EXPECT_NE(strName, "Recent 0") << "the oldest of eleven recent pages stayed";
        nRecent += spFavorite->type == eFavoriteRecent ? 1 : 0;
        // The value counts days in local time, so the three hours add 3/24 = 0.125 to the day of
        // the epoch. ToUnixTime takes the offset off again and must arrive at 0.
        if (strName == "Epoch") {
            // 1970-01-01 00:00 UTC is 03:00 here.
            EXPECT_DOUBLE_EQ(spFavorite->timeStamp.GetValue(), CDateTime::kUnixEpochDays + 3.0 / 24.0);
            EXPECT_EQ(spFavorite->timeStamp.ToUnixTime(), 0) << "a set time of 0 comes back as unset";
        }
        if (strName == "Loaded now")
            EXPECT_EQ(spFavorite->timeStamp.ToUnixTime(), 1800000000);
    }
    EXPECT_EQ(nRecent, 10);
    // Thirteen are left: "Epoch", "Loaded now", one of the two "Twice" items and ten recent pages.
    EXPECT_EQ(favorites.GetFavorites().size(), 13u) << Names(favorites);
}

TEST_F(StoreFavoritesTest, AFileThisVersionCannotReadIsKeptAsABackup)
{
    // Well-formed, but of a higher version than the "1.0" written here. The second text is of the
    // right version and breaks off inside a name.
    const std::string strNewer =
        "<VXStoreFavorites version=\"1.1\"><Item><Name>Kept</Name><Type>2</Type><Data>x</Data></Item>"
        "</VXStoreFavorites>";
    const std::string strDamaged = "<VXStoreFavorites version=\"1.0\"><Item><Name>Cut off";
    int nBackup = 0;
    for (const std::string& strText : {strNewer, strDamaged}) {
        WriteFile(strText);
        VXStoreFavorites favorites(m_spStore.get());
        EXPECT_TRUE(favorites.GetFavorites().empty());
        // Loading left the list empty, and this save now replaces the file. Without a backup, the
        // text that could not be read would be lost here.
        ASSERT_EQ(favorites.AddLink(ArtistLink(u"New"), eFavoritePage), 1);
        // The first backup is "Favorites.xml.bak". That name is taken in the second round, so the
        // next one is "Favorites.xml.1.bak"; an earlier backup is never overwritten.
        const fs::path backup = nBackup == 0 ? fs::path(FilePath().string() + ".bak")
                                             : fs::path(FilePath().string() + "." + std::to_string(nBackup) + ".bak");
        EXPECT_EQ(ReadWhole(backup), strText) << backup;
        EXPECT_NE(ReadWhole(FilePath()).find("<Name>New</Name>"), std::string::npos);
        ++nBackup;
    }
    // Starts that never save keep the same file once, not once per start.
    WriteFile(strNewer);
    // The text is the one already kept in the first backup, and ".2.bak" would be the next free
    // name. It must not appear, however often the file is loaded.
    for (int nStart = 0; nStart < 2; ++nStart)
        EXPECT_TRUE(VXStoreFavorites(m_spStore.get()).GetFavorites().empty());
    EXPECT_FALSE(fs::exists(FilePath().string() + ".2.bak"));
}

TEST_F(StoreFavoritesTest, AddressesThatCarryATokenAreNeverKept)
{
    VXStoreFavorites favorites(m_spStore.get());
    const std::string strToken =
        "https://partner.example/acct/Home_en-US.aspx?ri=LAC&si=merivo&pi=vantrel&ep=x&token=SECRET1&ReturnUrl=19%7C%7C";
    // The token stands in the middle of the query, among harmless parameters. The address must be
    // refused on both ways in, as a recent page and as a bookmark.
    favorites.OnPageShown(WebPage(strToken));
    EXPECT_EQ(favorites.AddLink(WebPage(strToken), eFavoritePage), 0);
    EXPECT_EQ(favorites.AddLink(WebPage("https://shop.example/cart?SessionID=SECRET2"), eFavoritePage), 0);
    // The counterpart: an address with an ordinary query is kept. It also makes sure that a file
    // was written, so that searching it for the secrets means something.
    EXPECT_EQ(favorites.AddLink(WebPage("https://shop.example/genre?g=rock"), eFavoritePage), 1);
    const std::string strFile = ReadWhole(FilePath());
    EXPECT_EQ(strFile.find("SECRET"), std::string::npos) << strFile;
    EXPECT_NE(strFile.find("g=rock"), std::string::npos) << strFile;
    // Parameter names are compared without regard to case. In the next address "tokens" is only
    // part of the path, which does not count.
    EXPECT_TRUE(LinkCarriesSecret(WebPage("https://a.example/?Ticket=1")));
    EXPECT_FALSE(LinkCarriesSecret(WebPage("https://a.example/tokens/list?page=2")));
}

TEST_F(StoreFavoritesTest, TheWindowListsTheAddRowAndTheGroupsAndDeleteRemovesAndSaves)
{
    VXStoreFavorites favorites(m_spStore.get());
    favorites.OnPageShown(WebPage("https://store.example/shown"));
    ASSERT_EQ(favorites.AddLink(ArtistLink(u"Björk"), eFavoritePage), 1);
    VXStoreFavoritesWnd* pWindow = favorites.GetWindow();
    ASSERT_NE(pWindow, nullptr);
    using ERow = VXStoreFavoritesWnd::ERow;
    // Writes the rows as one text: "add", "line", a heading in brackets or the favorite's name.
    // Counting its parts gives the row numbers used below: 0 add, 1 line, 2 [Artist], 3 Björk, 4
    // [Recent], 5 the page.
    const auto fnKinds = [pWindow] {
        std::string strKinds;
        for (const auto& row : pWindow->GetRows())
            strKinds += row.eKind == ERow::Add         ? "add "
                        : row.eKind == ERow::Separator ? "line "
                        : row.eKind == ERow::Header    ? "[" + row.strText.ToUtf8() + "] "
                                                       : row.strText.ToUtf8() + " ";
        return strKinds;
    };
    EXPECT_EQ(fnKinds(), "add line [Artist] Björk [Recent] WebPage: https://store.example/shown ");
    const auto& rows = pWindow->GetRows();
    const int nLine = rows[3].nHeight;
    EXPECT_EQ(rows[0].nHeight, static_cast<int>(std::lround(nLine * 1.2)));
    EXPECT_EQ(rows[1].nHeight, static_cast<int>(std::lround(nLine * 0.5)));
    // One pixel below the top edge of row 3 has to hit row 3. Nothing is scrolled yet, so list and
    // window positions are the same.
    EXPECT_EQ(pWindow->RowAt(rows[3].nTop + 1), 3);

    // The first row bookmarks the page shown.
    EXPECT_TRUE(pWindow->ActivateRow(0));
    // The page is now listed twice under one name, as a bookmark and as a recent page: a name only
    // has to be unique within its type.
    EXPECT_EQ(fnKinds(), "add line [Artist] Björk [Web Page] WebPage: https://store.example/shown "
                         "[Recent] WebPage: https://store.example/shown ");
    EXPECT_FALSE(pWindow->ActivateRow(2)) << "a group heading acts";

    pWindow->Select(3);
    EXPECT_TRUE(pWindow->DeleteSelected());
    // Björk was the only artist, so the heading goes with the entry.
    EXPECT_EQ(fnKinds(), "add line [Web Page] WebPage: https://store.example/shown "
                         "[Recent] WebPage: https://store.example/shown ");
    EXPECT_EQ(ReadWhole(FilePath()).find("Björk"), std::string::npos) << "the deletion was not saved";
    pWindow->Select(0);
    EXPECT_FALSE(pWindow->DeleteSelected()) << "the add row was deleted";

    // Several at once: a range, and a row taken out of it again.
    ASSERT_EQ(favorites.AddLink(ArtistLink(u"Nico"), eFavoritePage), 1);
    ASSERT_EQ(favorites.AddLink(ArtistLink(u"Sade"), eFavoritePage), 1);
    // After filling, the rows are 3 Nico, 4 Sade, 5 [Web Page], 6 the bookmark, 7 [Recent] and 8
    // the recent page. The selections below rely on these numbers.
    pWindow->Fill();
    ASSERT_EQ(fnKinds(), "add line [Artist] Nico Sade [Web Page] WebPage: https://store.example/shown "
                         "[Recent] WebPage: https://store.example/shown ");
    using ESelect = VXStoreFavoritesWnd::ESelect;
    pWindow->SelectRow(3, ESelect::Single);
    // The range runs from row 3, set by the single selection, to row 6. It takes 3, 4 and 6 and
    // leaves out the heading at 5.
    pWindow->SelectRow(6, ESelect::Range);
    EXPECT_TRUE(pWindow->IsSelected(4) && !pWindow->IsSelected(5)) << "a range holds a heading or misses a row";
    // Takes Sade out again, so that rows 3 and 6 are deleted. The recent page has the same name as
    // the deleted bookmark and must stay.
    pWindow->SelectRow(4, ESelect::Toggle);
    EXPECT_TRUE(pWindow->DeleteSelected());
    EXPECT_EQ(fnKinds(), "add line [Artist] Sade [Recent] WebPage: https://store.example/shown ");
    const std::string strFile = ReadWhole(FilePath());
    EXPECT_EQ(strFile.find("Nico"), std::string::npos) << strFile;
    EXPECT_NE(strFile.find("Sade"), std::string::npos) << strFile;
}

TEST_F(StoreFavoritesTest, TheAddRowBookmarksTheStorePageTheViewShowsLast)
{
    VXStoreFavorites favorites(m_spStore.get());
    favorites.OnPageShown(WebPage("https://store.example/earlier"));
    // The store view's own pages arrive as recent pages.
    ASSERT_EQ(favorites.AddRecentPage(ArtistLink(u"Nico")), 1);
    VXStoreFavoritesWnd* pWindow = favorites.GetWindow();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(pWindow->ActivateRow(0));
    // The bookmark is Nico's and not the earlier web page's: a page reported through AddRecentPage
    // also becomes the current one. It stays in the recent pages as well, newest first.
    EXPECT_EQ(Names(favorites), "2:Nico|4:Nico|4:WebPage: https://store.example/earlier");
}

TEST_F(StoreFavoritesTest, FavoritesBeyondTheWindowsHeightScrollIntoViewByKeysAndWheel)
{
    VXStoreFavorites favorites(m_spStore.get());
    // Sixty entries, meant to be more than the window can show. The two digits keep all names the
    // same length, so they sort the same way as text and as numbers.
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(favorites.AddLink(ArtistLink(CWString::FormatNew(u"Artist %02d", i).GetString()), eFavoritePage), 1);
    VXStoreFavoritesWnd* pWindow = favorites.GetWindow();
    ASSERT_NE(pWindow, nullptr);
    const auto& rows = pWindow->GetRows();
    ASSERT_GT(pWindow->GetTotalHeight(), pWindow->GetVisibleHeight()) << "the favorites fit without scrolling";
    const HWND hWnd = pWindow->GetHwnd();
    // A row counts as shown only when it is visible in full: its top not above the scroll
    // position, its bottom not below the window's lower edge.
    const auto fnShown = [pWindow, &rows](int nRow) {
        const auto& row = rows[static_cast<size_t>(nRow)];
        return row.nTop >= pWindow->GetScroll() &&
               row.nTop + row.nHeight <= pWindow->GetScroll() + pWindow->GetVisibleHeight();
    };

    (void)::SendMessageW(hWnd, WM_KEYDOWN, VK_END, 0);
    // The add row, the line, one heading and sixty artists make 63 rows, so this is row 62.
    const int nLast = static_cast<int>(rows.size()) - 1;
    EXPECT_EQ(pWindow->GetSelected(), nLast);
    EXPECT_TRUE(fnShown(nLast)) << "the last favorite stays below the window";
    // Row tops are counted from the start of the list, clicks from the top of the window. With a
    // row at 1200 and a scroll of 900, the click is at 301; RowAt has to add the scroll back.
    EXPECT_EQ(pWindow->RowAt(rows.back().nTop - pWindow->GetScroll() + 1), nLast) << "a click misses what it shows";

    (void)::SendMessageW(hWnd, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(pWindow->GetSelected(), nLast - 1);
    (void)::SendMessageW(hWnd, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(pWindow->GetSelected(), 0) << "Home goes to the add row";
    EXPECT_EQ(pWindow->GetScroll(), 0);
    (void)::SendMessageW(hWnd, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(pWindow->GetSelected(), 3) << "Down skips the line and the heading";

    // The wheel: a notch down moves the rows up, and it stops at either end.
    (void)::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-kWheelNotch)), 0);
    EXPECT_GT(pWindow->GetScroll(), 0);
    // Far more notches than the list needs, so that the scrolling runs into its limit.
    for (int i = 0; i < 100; ++i)
        (void)::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-kWheelNotch)), 0);
    // The lowest position puts the end of the list at the lower edge of the window; further
    // notches must not show empty space below it.
    EXPECT_EQ(pWindow->GetScroll(), pWindow->GetTotalHeight() - pWindow->GetVisibleHeight());
    for (int i = 0; i < 100; ++i)
        (void)::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, kWheelNotch), 0);
    EXPECT_EQ(pWindow->GetScroll(), 0);

    // The bar at the right edge follows, and moving it moves the rows.
    VXScrollBar* pBar = pWindow->GetScrollBar();
    ASSERT_NE(pBar, nullptr);
    // IsWindowVisible also answers no when a parent window is hidden, so the bar is only required
    // to be visible while the list window itself is.
    EXPECT_TRUE(::IsWindowVisible(pBar->GetHwnd()) || !::IsWindowVisible(hWnd)) << "no bar beside rows that do not fit";
    (void)::SendMessageW(hWnd, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(pBar->GetPos(), pWindow->GetScroll());
    // The list was at its end, so arriving at 40 shows that the bar moves the rows and does not
    // merely follow them.
    EXPECT_EQ(pBar->SetPosition(40, true), 1);
    EXPECT_EQ(pWindow->GetScroll(), 40);
}

} // namespace
