// "Play artist" over a fake store with a graph of similar artists: the shares of the artist and
// its similar or same-genre artists, the 99 tracks after the first, the filters, a cancel that
// keeps only the first track, the UI thread's loop running while the store is asked, and the
// same seed giving the same list.

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/UiThread.h"
#include "store/framework/SimilarArtistPlayer.h"
#include "store/framework/StoreLink.h"
#include "store/framework/WebStores.h"
#include "support/HalvoraTest.h"
#include "system/modules/IToolsModule.h"
#include "system/tools/BusyWindow.h"
#include "system/tools/ToolsModule.h"

namespace {

// Runs VXSimilarArtistPlayer::PlayArtist against a store held in memory and records every list it
// hands to its play callback. MakeGraph gives artist "A" its tracks and similar artists, then Play
// runs the player and copies the outcome into m_aPlayed and m_mapShares. The library database
// holds the tracks, the catalog the artist records with their genres. The store's hooks run in the
// middle of a query or a page request, which lets a test cancel or post to the UI thread at a
// known point.
constexpr int kTracksPerArtist = 30;

// Answers from maps that the test fills, and keeps a record of the track queries and page requests
// it gets.
class CArtistGraphStore final : public WebStore {
public:
    CArtistGraphStore(HVDB* pLibrary, HVDB* pCatalog)
        : WebStore(nullptr, u"Graph"), m_pLibrary(pLibrary), m_pCatalog(pCatalog)
    {
    }
    HVDB* GetLibrary() override { return m_pLibrary; }
    HVDB* GetStoreDatabase(bool) override { return m_pCatalog; }
    int RunQuery(VXStoreQuery& query, CMediaInfoArray& aResults) override
    {
        // This branch returns before the recording and the hook, so m_mapQueries and
        // m_fnDuringQuery see track queries only. The genre itself is not looked at: the same
        // artists come back for whatever is asked.
        if (query.type == kGenreArtistsQuery) {
            CScopedLock lock(m_pCatalog->GetLock());
            for (int i = 0; i < static_cast<int>(m_astrGenreArtists.size()) && i < query.maxCount; ++i) {
                // Each artist is returned as the key of a new catalog record that carries nothing
                // but the artist's id.
                CMediaFile* pArtist = m_pCatalog->GetFileMap()->CreateFile(kSourceLibrary, 0);
                (void)pArtist->SetString(kStoreFieldArtistId, m_astrGenreArtists[static_cast<size_t>(i)], false);
                aResults.Append(pArtist->GetKey());
            }
            return 1;
        }
        {
            // The lock covers the recording only and is released before the hook, which may wait
            // for the UI thread.
            std::lock_guard lock(m_queryLock);
            m_mapQueries[query.text.ToUtf8()].push_back(query.maxCount);
        }
        if (m_fnDuringQuery)
            m_fnDuringQuery();
        // The query's text is the artist's id. An unknown id gives 0 and no tracks.
        const auto it = m_mapTracks.find(query.text.ToUtf8());
        if (it == m_mapTracks.end())
            return 0;
        // Cut off at maxCount: a query for 2 gets the artist's first two tracks.
        for (size_t i = 0; i < it->second.size() && static_cast<int>(i) < query.maxCount; ++i)
            aResults.Append(it->second[i]);
        return 1;
    }
    int FillPageRecord(int, const CWString& strId, CMediaFile* pRecord) override
    {
        ++m_nPages;
        // The hook runs before the library is locked, so a hook that waits for the UI thread does
        // not hold the lock meanwhile.
        if (m_fnDuringPage)
            m_fnDuringPage();
        CScopedLock lock(m_pLibrary->GetLock());
        // An id without an entry gets an empty list, because operator[] adds one.
        return pRecord->SetString(u"Store Field: Similar Artists", CWString::FromUtf8(m_mapSimilar[strId.ToUtf8()]),
                                  false)
                   ? 1
                   : 0;
    }
    bool GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList*, uint64_t) override
    {
        CScopedLock lock(m_pLibrary->GetLock());
        // The name alone decides: AddArtist's "Not streamable" track is refused and the others are
        // accepted.
        return !pFile->GetString(u"Name").StartsWith(u"Not streamable", ECase::Sensitive);
    }

    std::map<std::string, std::vector<int>> m_mapTracks;
    std::map<std::string, std::string> m_mapSimilar;
    std::vector<CWString> m_astrGenreArtists;
    // The maxCount of each query by artist id, in the order asked.
    std::map<std::string, std::vector<int>> m_mapQueries;
    std::mutex m_queryLock;
    // Both hooks are empty unless a test sets them, and they run on the thread that asks the
    // store.
    std::function<void()> m_fnDuringQuery;
    std::function<void()> m_fnDuringPage;
    int m_nPages = 0;

private:
    // Borrowed from the fixture, which destroys the store before either database.
    HVDB* m_pLibrary;
    HVDB* m_pCatalog;
};

// One call of the play callback: the tracks and where they were to be inserted.
struct SPlayed {
    std::vector<int> anKeys;
    int nInsert;
};

class SimilarArtistPlayerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The tests post tasks to the UI thread, so this thread is attached before any list is
        // built.
        ASSERT_TRUE(AttachUiThread());
        m_spLibrary = std::make_unique<HVDB>(u"Library", CWString::FromUtf8((HomePath() / "library").string() + "/"));
        (void)m_spLibrary->Load();
        DeclareLibraryStoreFields(*m_spLibrary);
        m_spCatalog = std::make_unique<HVDB>(u"Catalog", CWString::FromUtf8((HomePath() / "catalog").string() + "/"));
        (void)m_spCatalog->Load();
        DeclareCatalogStoreFields(*m_spCatalog, false);
        m_spStore = std::make_unique<CArtistGraphStore>(m_spLibrary.get(), m_spCatalog.get());
    }
    void TearDown() override
    {
        // The store goes first because it holds plain pointers to both databases.
        m_spStore.reset();
        m_spCatalog.reset();
        m_spLibrary.reset();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // The artist's tracks in the store: those that pass the filters, then three that do not.
    void AddArtist(const std::string& strId, int nSongs = kTracksPerArtist)
    {
        CScopedLock lock(m_spLibrary->GetLock());
        // A reference into the store's map, so the tracks land there directly. The size before
        // each push numbers the track ids: "B-0", "B-1" and so on.
        std::vector<int>& anKeys = m_spStore->m_mapTracks[strId];
        const auto fnTrack = [&](const std::string& strName, double dDuration, int nAlbum) {
            CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Name", CWString::FromUtf8(strName), false);
            (void)pFile->SetString(u"Album", CWString::FromUtf8(strId + " album " + std::to_string(nAlbum)), false);
            (void)pFile->SetString(kStoreFieldArtistId, CWString::FromUtf8(strId), false);
            (void)pFile->SetString(kStoreFieldTrackId, CWString::FromUtf8(strId + "-" + std::to_string(anKeys.size())),
                                   false);
            (void)pFile->SetNumber(u"Duration", dDuration, 0, false);
            anKeys.push_back(pFile->GetKey());
        };
        // i % 3 spreads the songs over three albums, all with the same duration.
        for (int i = 0; i < nSongs; ++i)
            fnTrack("Song " + std::to_string(i), 200, i % 3);
        // Each of these fails a different filter: the first by its name, the second by a duration
        // of 20 against 200, the third by the store's answer about its assets.
        fnTrack("Karaoke night", 200, 0);
        fnTrack("Short", 20, 0);
        fnTrack("Not streamable", 200, 0);
    }
    // The page's artist "A" with its similar artists, each with tracks.
    void MakeGraph(const std::vector<std::string>& astrSimilar, int nSongsOfA = kTracksPerArtist)
    {
        AddArtist("A", nSongsOfA);
        std::string strList;
        for (const std::string& strId : astrSimilar) {
            // An artist listed twice gets its tracks once but still appears twice in the list,
            // which lets a test check for duplicates.
            if (!m_spStore->m_mapTracks.contains(strId))
                AddArtist(strId);
            // Each part carries its length in front: B and C give "(1:B)(4:Name);(1:C)(4:Name)".
            strList += (strList.empty() ? "" : ";") + std::string("(") + std::to_string(strId.size()) + ":" + strId +
                       ")(4:Name)";
        }
        m_spStore->m_mapSimilar["A"] = strList;
    }
    int Play(bool bRadio, uint32_t nSeed = 7)
    {
        // The played lists and the shares start afresh on each call, but the store's recorded
        // queries, its page count and m_cancel carry over.
        m_aPlayed.clear();
        VXSimilarArtistPlayer player(
            m_spStore.get(), m_cancel,
            [this](const CMediaInfoArray& files, int nInsert) {
                // The keys are copied out, so nothing refers to the array after the callback
                // returns.
                SPlayed played{{}, nInsert};
                for (int i = 0; i < files.GetCount(); ++i)
                    played.anKeys.push_back(files.GetKeyAt(i));
                m_aPlayed.push_back(played);
            },
            nSeed);
        VXStoreLink link(kStoreLinkKindArtist, 1, CWString());
        link.artistId = u"A";
        link.artistName = u"Artist A";
        const int nResult = player.PlayArtist(link, bRadio);
        // The shares are copied as well, since the player ends with this call.
        m_mapShares.clear();
        for (const auto& [strId, nShare] : player.GetShares())
            m_mapShares[strId.ToUtf8()] = nShare;
        return nResult;
    }
    std::string TrackText(int nKey, const char16_t* pszField)
    {
        // Takes the library's lock itself, so callers need not hold it.
        CScopedLock lock(m_spLibrary->GetLock());
        return m_spLibrary->GetFileMap()->GetFile(nKey)->GetString(pszField).ToUtf8();
    }

    std::unique_ptr<HVDB> m_spLibrary;
    std::unique_ptr<HVDB> m_spCatalog;
    std::unique_ptr<CArtistGraphStore> m_spStore;
    // Shared with the player, so a hook can stop a list that is being built by setting it to 1.
    std::atomic<int> m_cancel{0};
    std::vector<SPlayed> m_aPlayed;
    std::map<std::string, int> m_mapShares;
};

TEST_F(SimilarArtistPlayerTest, WithoutRadioTheFirstTrackPlaysAtOnceAndNinetyNineFilteredTracksFollow)
{
    MakeGraph({}, 150);
    ASSERT_EQ(Play(false), 1);
    // Two queries for the same artist: a short one for 2 tracks, so that the first can play at
    // once, then one up to the ceiling for the rest.
    EXPECT_EQ(m_spStore->m_mapQueries["A"], (std::vector<int>{2, kArtistQueryCeiling}));
    // Without radio there are no other artists, and the whole share of 200 goes to A.
    EXPECT_EQ(m_mapShares["A"], 200);
    ASSERT_EQ(m_aPlayed.size(), 2u);
    ASSERT_EQ(m_aPlayed[0].anKeys.size(), 1u);
    // The first track comes with -1, the list after it with kPlayAfterCurrent.
    EXPECT_EQ(m_aPlayed[0].nInsert, -1);
    EXPECT_EQ(m_aPlayed[1].nInsert, kPlayAfterCurrent);
    // 150 tracks pass the filters; one of them already plays, 99 follow.
    EXPECT_EQ(m_aPlayed[1].anKeys.size(), 99u);
    std::set<std::string> astrTracks;
    for (int nKey : m_aPlayed[1].anKeys) {
        EXPECT_TRUE(TrackText(nKey, u"Name").starts_with("Song ")) << TrackText(nKey, u"Name");
        astrTracks.insert(TrackText(nKey, kStoreFieldTrackId));
    }
    EXPECT_EQ(astrTracks.size(), m_aPlayed[1].anKeys.size()) << "a track came twice";
    // The track that already plays must not come again in the list that follows; the store's track
    // id tells.
    EXPECT_FALSE(astrTracks.contains(TrackText(m_aPlayed[0].anKeys[0], kStoreFieldTrackId)));
}

TEST_F(SimilarArtistPlayerTest, WithRadioSevenSimilarArtistsShareTheListWhileTheUiLoopRuns)
{
    // C is named twice, so eight names give seven similar artists.
    MakeGraph({"B", "C", "D", "E", "F", "G", "H", "C"});
    // The store's answers come while the UI thread's loop runs tasks.
    std::atomic<int> nUiTasks{0};
    // Each track query posts a task and waits until it has run, which works only while the UI
    // thread's loop is turning. The limit of 60 seconds makes a stuck loop fail the test and not
    // hang it.
    m_spStore->m_fnDuringQuery = [&nUiTasks] {
        std::promise<void> ran;
        std::future<void> done = ran.get_future();
        if (PostToUiThread([&ran, &nUiTasks] {
                ++nUiTasks;
                ran.set_value();
            }))
            (void)done.wait_for(std::chrono::seconds(60));
    };
    ASSERT_EQ(Play(true), 1);
    // Two queries for A, the short one and the full one, and one for each of the seven others: 2 +
    // 7 = 9.
    EXPECT_EQ(nUiTasks.load(), 9) << "the UI thread's loop did not run while the store was asked";
    EXPECT_EQ(m_spStore->m_nPages, 1) << "the walk went deeper than the similar artists";
    EXPECT_EQ(m_mapShares.size(), 8u) << "an artist listed twice was taken twice";
    // A gets 24 and each of the others 25, in all 24 + 7 * 25 = 199.
    EXPECT_EQ(m_mapShares["A"], 24);
    for (const char* pszId : {"B", "C", "D", "E", "F", "G", "H"})
        EXPECT_EQ(m_mapShares[pszId], 25) << pszId;
    ASSERT_EQ(m_aPlayed.size(), 2u);
    EXPECT_EQ(m_aPlayed[1].anKeys.size(), 99u);
    std::map<std::string, int> mapPerArtist;
    for (int nKey : m_aPlayed[1].anKeys)
        ++mapPerArtist[TrackText(nKey, kStoreFieldArtistId)];
    EXPECT_EQ(mapPerArtist.size(), 8u);
    // Taken only now, after the TrackText calls, to read the file map directly.
    CScopedLock lock(m_spLibrary->GetLock());
    CMediaInfoArray temporary(m_spLibrary.get());
    // Collects whatever is still saved as a store track; the record that the artist page was read
    // into must be gone.
    CMediaInfoArray::FillFromFileMap(temporary, m_spLibrary->GetFileMap(), kSavedStoreTrack);
    EXPECT_EQ(temporary.GetCount(), 0) << "the walk's page record stayed in the library";
}

TEST_F(SimilarArtistPlayerTest, OneSimilarArtistIsFilledUpWithArtistsOfTheSameGenre)
{
    MakeGraph({"B"});
    {
        CScopedLock lock(m_spCatalog->GetLock());
        // The genre comes from A's own tracks in the catalog: Jazz twice, Blues once.
        for (const char* pszGenre : {"Jazz", "Jazz", "Blues"}) {
            CMediaFile* pRecord = m_spCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pRecord->SetString(kStoreFieldArtistId, u"A", false);
            (void)pRecord->SetString(u"Genre", CWString::FromUtf8(pszGenre), false);
        }
    }
    // The genre's artists include A and B, which are already in the list and must not be taken
    // again. With J1 to J6 that makes eight, so J7 is left out.
    for (const char* pszId : {"A", "B", "J1", "J2", "J3", "J4", "J5", "J6", "J7"}) {
        m_spStore->m_astrGenreArtists.push_back(CWString::FromUtf8(pszId));
        if (!m_spStore->m_mapTracks.contains(pszId))
            AddArtist(pszId);
    }
    ASSERT_EQ(Play(true), 1);
    EXPECT_EQ(m_mapShares.size(), 8u);
    EXPECT_EQ(m_mapShares["A"], 24) << "the page's artist lost its own share";
    for (const char* pszId : {"B", "J1", "J2", "J3", "J4", "J5", "J6"})
        EXPECT_EQ(m_mapShares[pszId], 25) << pszId;
    EXPECT_FALSE(m_mapShares.contains("J7")) << "more than eight artists";
}

TEST_F(SimilarArtistPlayerTest, NoArtistPageDoesNothingAndACancelKeepsOnlyTheFirstTrack)
{
    MakeGraph({"B", "C"});
    // This callback fails the test if anything is played, because neither of the next two links
    // names an artist to start from.
    VXSimilarArtistPlayer player(
        m_spStore.get(), m_cancel, [](const CMediaInfoArray&, int) { FAIL(); }, 1);
    EXPECT_EQ(player.PlayArtist(VXStoreLink(kStoreLinkKindAlbum, 1, CWString()), true), 0);
    EXPECT_EQ(player.PlayArtist(VXStoreLink(kStoreLinkKindArtist, 1, CWString()), true), 0) << "an artist without id";
    // The player must give up before its first query, not merely return 0 after it.
    EXPECT_TRUE(m_spStore->m_mapQueries.empty());

    // The user cancels while the walk runs.
    m_spStore->m_fnDuringPage = [this] { m_cancel = 1; };
    EXPECT_EQ(Play(true), 0);
    // The first track was handed over before the page was asked, so it stays although the result
    // is 0.
    ASSERT_EQ(m_aPlayed.size(), 1u) << "a list followed the cancel";
    EXPECT_EQ(m_aPlayed[0].anKeys.size(), 1u);
}

TEST_F(SimilarArtistPlayerTest, TheBusyDisplaySaysWhoseListIsBuiltAndItsCancelButtonStopsTheWalk)
{
    MakeGraph({"B", "C"});
    CVXMessageBoxHelper* pBoxes = CToolsModule::Get()->GetMessageBoxHelper();
    CBusyDisplay* pBusy = nullptr;
    std::u16string strText;
    bool bCancelButton = false;
    // Notes the busy display and opens no window. The pointer is used only while the walk runs,
    // since the display belongs to the code that shows it.
    pBoxes->SetBusyWindowPresenter([&](HWND, CBusyDisplay& display, int) -> std::unique_ptr<IBusyWindow> {
        pBusy = &display;
        strText = display.GetText();
        bCancelButton = display.HasCancelButton();
        return nullptr;
    });
    // The user presses Cancel on the UI thread while the walk asks the store.
    bool bPressed = false;
    m_spStore->m_fnDuringPage = [&] {
        std::promise<void> pressed;
        std::future<void> done = pressed.get_future();
        if (PostToUiThread([&] {
                // Every condition must hold for a press to count: the display was presented, is
                // still open and accepts the cancel.
                bPressed = pBusy && pBusy->IsOpen() && pBusy->PressCancel();
                // Releases the walk only after the press, so the cancel is in place when the
                // store's answer returns.
                pressed.set_value();
            }))
            (void)done.wait_for(std::chrono::seconds(60));
    };
    const int nResult = Play(true);
    // Restored before the checks, because a failed ASSERT leaves the test at once and the
    // presenter refers to its local variables.
    pBoxes->SetBusyWindowPresenter(&PresentBusyWindow);
    EXPECT_EQ(strText, u"Building a list of Artist A and similar artists...");
    EXPECT_TRUE(bCancelButton) << "the busy display has no Cancel button";
    EXPECT_TRUE(bPressed) << "the busy display was not open during the walk";
    EXPECT_EQ(nResult, 0);
    ASSERT_EQ(m_aPlayed.size(), 1u) << "a list followed the cancel";
    EXPECT_EQ(m_aPlayed[0].anKeys.size(), 1u) << "the first track did not play";
    // B is asked for tracks only after the page, so a cancel during the page leaves no query for
    // it.
    EXPECT_TRUE(m_spStore->m_mapQueries["B"].empty()) << "a similar artist was asked after the cancel";
}

TEST_F(SimilarArtistPlayerTest, TheSameSeedGivesTheSameList)
{
    MakeGraph({"B", "C", "D"});
    ASSERT_EQ(Play(true, 42), 1);
    // A copy, since the next Play clears m_aPlayed. back() is the long list that follows the first
    // track.
    const std::vector<int> anFirst = m_aPlayed.back().anKeys;
    ASSERT_EQ(Play(true, 42), 1);
    // Compares the order as well as the tracks, so every random choice must come from the seed.
    EXPECT_EQ(m_aPlayed.back().anKeys, anFirst);
}

} // namespace
