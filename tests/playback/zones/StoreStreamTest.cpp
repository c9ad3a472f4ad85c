#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/PlayerZone.h"
#include "system/files/FileName.h"
#include "ZonesTestSupport.h"

namespace {

constexpr char16_t kStreamTestStore[] = u"Calvent Halvora";
constexpr char16_t kStreamTestAddress[] = u"http://store.example/media/201/WMA_STREAM";

class StoreStreamTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        // The field the stores declare in the library.
        auto* pField = new CLibraryField(&Db());
        pField->m_strName = u"Store Field: Store Name";
        pField->m_strDisplayName = pField->m_strName;
        Db().GetFieldArray()->AddField(pField, MergeNone);
    }

    // The store answers with its stream while it has one; every record asked for is kept.
    void InstallStore()
    {
        SPlayerZoneServices services;
        services.fnGetStoreStream = [this](CMediaFile* pRecord, CWString& strAddress, CWString& strFileType,
                                           CWString& strMediaType) {
            m_aAsked.push_back(pRecord->GetString(u"Name"));
            if (!m_bHasStream)
                return false;
            strAddress = kStreamTestAddress;
            strFileType = u"wma";
            strMediaType = u"Audio";
            return true;
        };
        AddPlayerZoneServices(std::move(services));
    }

    CMediaFile* AddStoreTrack(const char16_t* pszName, const char16_t* pszFileName)
    {
        CMediaFile* pRecord = AddAudio(pszFileName, u"");
        pRecord->SetString(u"Name", pszName, false);
        pRecord->SetString(u"Store Field: Store Name", kStreamTestStore, false);
        return pRecord;
    }

    // The store gives the licence while it has one; called on the zone's licence thread.
    void InstallLicences()
    {
        SPlayerZoneServices services;
        services.fnAcquireStoreLicence = [this](CMediaFile*) {
            ++m_nLicenceRequests;
            return m_bHasLicence.load();
        };
        AddPlayerZoneServices(std::move(services));
    }

    // The engine fails the playing track for its licence and ends it.
    void FailForTheLicence()
    {
        Zone().VXPlaybackEngine_PlaybackError(&Engine(), 0, u"DRM License Acquisition Error");
        Engine().m_nState = eEngineStopped;
        int nCanPlayNext = -1;
        Zone().OnEnginePlaybackComplete(&Engine(), &nCanPlayNext);
        Pump();
    }

    // Waits until the licence thread's answer reached the command bus as that command.
    bool WaitForBusCommand(int nCode)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Commands(nCode).empty() && std::chrono::steady_clock::now() < deadline) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !Commands(nCode).empty();
    }

    std::vector<CWString> m_aAsked;
    bool m_bHasStream = true;
    std::atomic<int> m_nLicenceRequests{0};
    std::atomic<bool> m_bHasLicence{true};
};

TEST_F(StoreStreamTest, AStoreTrackWithoutAFilePlaysTheStreamItsStoreGivesAndOneWithAFilePlaysTheFile)
{
    MakeZones(1);
    InstallStore();
    CMediaFile* pSample = AddStoreTrack(u"Harbour Wind", u"");
    CMediaFile* pBought = AddStoreTrack(u"Morning Tide", u"/music/Morning Tide.mp3");
    CMediaFile* pRadio = AddAudio(u"http://radio.example/live");
    CMediaInfoArray& list = Playlist().GetList();
    list.Clear();
    for (CMediaFile* pRecord : {pSample, pBought, pRadio})
        list.Append(pRecord->GetKey());

    ASSERT_EQ(1, Zone().PlayIndex(0));
    EXPECT_EQ(CWString(kStreamTestAddress), Engine().m_aPlayed.back());
    CFileName played(Engine().m_aPackedNames.back());
    EXPECT_EQ(CWString(u"wma"), played.GetFileType());
    EXPECT_EQ(CWString(u"Audio"), pSample->GetString(u"Media Type")) << "the store's media type is the record's";
    EXPECT_EQ(std::vector<CWString>{u"Harbour Wind"}, m_aAsked);

    // A bought track plays its file, and a stream of no store is nobody's to give.
    ASSERT_EQ(1, Zone().PlayIndex(1));
    EXPECT_EQ(CWString(u"/music/Morning Tide.mp3"), Engine().m_aPlayed.back());
    ASSERT_EQ(1, Zone().PlayIndex(2));
    EXPECT_EQ(CWString(u"http://radio.example/live"), Engine().m_aPlayed.back());
    EXPECT_EQ(1U, m_aAsked.size());
}

TEST_F(StoreStreamTest, AStoreTrackWhoseStoreHasNoStreamIsNotPlayedAndTheZoneStops)
{
    MakeZones(1);
    InstallStore();
    m_bHasStream = false;
    CMediaFile* pSample = AddStoreTrack(u"Harbour Wind", u"");
    CMediaFile* pNext = AddAudio(u"/music/next.mp3");
    CMediaInfoArray& list = Playlist().GetList();
    list.Clear();
    list.Append(pSample->GetKey());
    list.Append(pNext->GetKey());

    EXPECT_EQ(0, Zone().PlayIndex(0));
    EXPECT_EQ(std::vector<CWString>{u"Harbour Wind"}, m_aAsked);
    EXPECT_TRUE(Engine().m_aPlayed.empty()) << "nothing reached the engine";
    Pump();
    EXPECT_TRUE(Commands(10003).empty()) << "the zone went on to the next entry";
    EXPECT_TRUE(Engine().m_aPlayed.empty());
}

// An entry the download queue is still bringing plays nothing, its store is not asked for a
// stream, and the zone goes on; once the file is in, the same entry plays it.
TEST_F(StoreStreamTest, AnEntryStillBeingDownloadedPlaysNothingAndTheZoneGoesOnUntilItsFileIsIn)
{
    MakeZones(1);
    InstallStore();
    bool bDownloaded = false;
    CMediaFile* pBought = AddStoreTrack(u"Morning Tide", u"/music/Morning Tide.mp3");
    SPlayerZoneServices services;
    services.fnIsFilePlayable = [&](int nFileKey) { return bDownloaded || nFileKey != pBought->GetKey(); };
    AddPlayerZoneServices(std::move(services));
    CMediaFile* pComing = AddStoreTrack(u"Harbour Wind", u"");
    CMediaInfoArray& list = Playlist().GetList();
    list.Clear();
    for (CMediaFile* pRecord : {AddAudio(u"/music/first.mp3"), pBought, pComing, AddAudio(u"/music/last.mp3")})
        list.Append(pRecord->GetKey());

    EXPECT_EQ(0, Zone().PlayIndex(1));
    EXPECT_TRUE(Engine().m_aPlayed.empty()) << "a file still coming reached the engine";
    Pump();
    ASSERT_EQ(1U, Engine().m_aPlayed.size()) << "the zone did not go on to the next entry";
    EXPECT_EQ(CWString(kStreamTestAddress), Engine().m_aPlayed.back()) << "a track not queued streams as before";

    bDownloaded = true;
    ASSERT_EQ(1, Zone().PlayIndex(1));
    EXPECT_EQ(CWString(u"/music/Morning Tide.mp3"), Engine().m_aPlayed.back());
    EXPECT_EQ(std::vector<CWString>{u"Harbour Wind"}, m_aAsked) << "the store was asked for the queued file";
}

// A track that failed for its licence has the store fetch it once and plays again; failing once
// more, the zone goes on to the next entry. A licence the store cannot give is a Next at once.
TEST_F(StoreStreamTest, ALicenceErrorFetchesTheLicenceOnceOnTheZonesThreadAndPlaysTheTrackAgainThenMovesOn)
{
    MakeZones(1);
    InstallStore();
    InstallLicences();
    CMediaFile* pSample = AddStoreTrack(u"Harbour Wind", u"");
    CMediaInfoArray& list = Playlist().GetList();
    list.Clear();
    list.Append(pSample->GetKey());
    for (const char16_t* pszFile : {u"/music/next.mp3", u"/music/last.mp3"})
        list.Append(AddAudio(pszFile)->GetKey());
    ASSERT_EQ(1, Zone().PlayIndex(0));

    FailForTheLicence();
    ASSERT_TRUE(WaitForBusCommand(10045)) << "the track was not played again after its licence came";
    EXPECT_EQ(1, m_nLicenceRequests.load());
    EXPECT_TRUE(Commands(10003).empty());
    Zone().OnCommand(10045, 0);
    ASSERT_EQ(2U, Engine().m_aPlayed.size());
    EXPECT_EQ(CWString(kStreamTestAddress), Engine().m_aPlayed.back());

    FailForTheLicence();
    EXPECT_EQ(CWString(u"/music/next.mp3"), Engine().m_aPlayed.back()) << "the zone did not go on";
    EXPECT_EQ(1, m_nLicenceRequests.load()) << "the licence was fetched again for the same file";

    m_bHasLicence = false;
    ASSERT_EQ(1, Zone().PlayIndex(0));
    FailForTheLicence();
    ASSERT_TRUE(WaitForBusCommand(10003)) << "a refused licence did not move on";
    EXPECT_EQ(2, m_nLicenceRequests.load());
    EXPECT_EQ(1U, Commands(10045).size());
}

} // namespace
