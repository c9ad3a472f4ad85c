// A music store purchase to its end, against the loopback service and the real download queue:
// the signed-in user confirms the price, the cart is bought, and each bought track's file comes
// from its media location into the library as an ordinary library record. A purchase the
// service confirmed is never lost: one whose download fails is kept on disk, named with its
// reference at the next start, and fetched then.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadQueue.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/WinUser.h"
#include "store/account/StoreCredentials.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StorePendingPurchases.h"
#include "store/music/ZezudIriECommerce.h"
#include "store/music/ZezudIriStore.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "support/ImageFixtures.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"

namespace {

// The same code stands in the asset that is bought and in the media given to the fake service. The
// two must agree, or the location of a bought file is not found.
constexpr char kBoughtMp3Code[] = "MP3_DOWNLOAD_UENC_320kb_070";

// Stands in for the program around the store: it passes on the test's download queue, has no
// window and drops notifications. It does not own the queue.
class CMusicPurchaseHost final : public IStoreHost {
public:
    explicit CMusicPurchaseHost(CHVDownloadQueue* pQueue) : m_pQueue(pQueue) {}
    // Nothing is opened. The address is kept for the test to look at, and true tells the store
    // that the link was dealt with.
    bool OpenStoreLink(VXStore*, const VXStoreLink& link) override
    {
        m_astrOpened.push_back(link.text.ToUtf8());
        return true;
    }
    CHVDownloadQueue* GetDownloadQueue() override { return m_pQueue; }
    HWND GetMainWindow() override { return nullptr; }
    void PostStoreNotification(intptr_t) override {}

    std::vector<std::string> m_astrOpened;

private:
    CHVDownloadQueue* m_pQueue;
};

class ZezudIriPurchaseTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The order matters: the thread becomes the UI thread before the notification window is
        // created on it, and the core, its factory and its database exist before a library is
        // loaded into them.
        ASSERT_TRUE(AttachUiThread());
        ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateFactory());
        ASSERT_TRUE(g_pCore->CreateDB());
        std::filesystem::create_directories(HomePath() / "Library");
        ASSERT_EQ(
            GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1),
            eLibraryLoaded);
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_service.ConfigurationUrl())));
        ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_service.RelayUrl())));
        m_service.AddUser("ann", "secret-pw");
        // Every question is answered Yes, so a purchase is confirmed without a user; other boxes
        // get OK. All texts are collected in m_strBoxes, which is how the tests learn what the
        // buyer was told.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_strBoxes += CWString(request.m_strText.c_str()).ToUtf8() + "\n";
            SMessageBoxAnswer answer;
            answer.m_nResult = request.m_nButtonSet == MB_YESNO ? IDYES : IDOK;
            return answer;
        });
        StartStore();
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it is removed before the members it writes to go
        // away.
        SetMessageBoxResponder(nullptr);
        m_spQueue.reset();
        m_spStore.reset();
        MSG msg;
        // Messages still waiting are taken out without being dispatched, because the queue and
        // store they may concern are already gone. Left in place, they could reach the next test.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        DestroyHVCore();
        ResetFactoryMakers();
        SetShutdownStarted(false);
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // The program starting (again): a new store over the same folders, signing in in the
    // background with the stored login.
    void StartStore()
    {
        // The old store is destroyed before the new one is built. With the assignment below alone,
        // the new store would be built while the old one still lived, and two would work on the
        // same folders.
        m_spStore.reset();
        m_spStore = std::make_unique<VXZezudIriStore>(&m_host, u"Calvent Halvora");
        ASSERT_EQ(m_spStore->GetSoap().WaitForWebServiceURLs(), 1);
        // The login has to be stored before Initialize, which starts the sign-in from it. Sign-in
        // is not finished when this returns, so tests wait for IsSignedIn.
        VXStoreCredentials(m_spStore->GetAccount()).SetCredentials(u"ann", u"secret-pw", true);
        m_spStore->Initialize();
    }
    bool PumpUntil(const std::function<bool()>& fnDone)
    {
        // Each pass moves the test clock on by 500, dispatches all waiting messages and only then
        // asks fnDone. Even a condition that is true from the start therefore gets one round of
        // dispatching. The wait gives up after 30 seconds and the result is then false.
        return WaitUntil(
            [&] {
                Clock().Advance(500);
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
                return fnDone();
            },
            std::chrono::seconds(30));
    }
    // The library's ordinary record of the track whose file is on disk, or null.
    CMediaFile* ArrivedTrack(const CWString& strTrackId)
    {
        HVDB* pLibrary = GetHVDB();
        // The lock is held while the file list is walked, since downloads can change the library
        // at the same time.
        CScopedLock lock(pLibrary->GetLock());
        CDynArray<CMediaFile*> apFiles;
        pLibrary->GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
        for (int i = 0; i < apFiles.GetSize(); ++i) {
            CMediaFile* pFile = apFiles[i];
            // A record counts as arrived only if it is not a temporary one and its file is really
            // on disk. A record that exists while its download is still running or has failed is
            // passed over.
            if (pFile->GetString(kStoreFieldTrackId) == strTrackId && !(pFile->GetSavedFlags() & kSavedTemporary) &&
                std::filesystem::exists(pFile->GetString(u"Filename").ToUtf8()))
                return pFile;
        }
        return nullptr;
    }
    // Unlike ArrivedTrack, this counts temporary records and those without a file too, so a
    // leftover duplicate of any kind shows up.
    int LibraryRecordsOf(const CWString& strTrackId)
    {
        HVDB* pLibrary = GetHVDB();
        CScopedLock lock(pLibrary->GetLock());
        CDynArray<CMediaFile*> apFiles;
        pLibrary->GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
        int nCount = 0;
        for (int i = 0; i < apFiles.GetSize(); ++i)
            nCount += apFiles[i]->GetString(kStoreFieldTrackId) == strTrackId ? 1 : 0;
        return nCount;
    }
    CMediaFile* NewCatalogItem(const char16_t* pszTrackId, const char16_t* pszAlbumId, const char16_t* pszName)
    {
        // The item goes into the store's own catalog database and not into the user's library, so
        // it cannot be mistaken for the bought track when the library is searched. The catalog
        // owns the returned record.
        HVDB* pCatalog = m_spStore->GetStoreDatabase(true);
        CMediaFile* pItem = pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack | kSavedInLibrary);
        (void)pItem->SetString(kStoreFieldTrackId, pszTrackId, false);
        (void)pItem->SetString(kStoreFieldAlbumId, pszAlbumId, false);
        (void)pItem->SetString(u"Name", pszName, false);
        (void)pItem->SetString(u"Artist", u"Harbour Lights", false);
        (void)pItem->SetString(u"Media Type", u"Audio", false);
        return pItem;
    }
    static VXStoreAsset Mp3Asset(bool bAlbum)
    {
        VXStoreAsset asset;
        // A whole album is the same MP3 kind with one more flag added, and the price changes with
        // it so that the confirmation text shows which of the two was offered.
        asset.kind = kAssetMp3Download | (bAlbum ? kAssetWholeAlbum : 0);
        asset.code = CWString::FromUtf8(kBoughtMp3Code);
        asset.price = bAlbum ? u"9.99" : u"0.99";
        asset.currency = u"USD";
        asset.fileType = u"mp3";
        asset.mediaType = u"Audio";
        return asset;
    }

    CFakeZezudIriService m_service;
    std::string m_strBoxes;
    // Must stay above m_host, whose initialiser takes the raw pointer from it; members are
    // initialised in the order they are declared.
    std::unique_ptr<CHVDownloadQueue> m_spQueue = std::make_unique<CHVDownloadQueue>();
    CMusicPurchaseHost m_host{m_spQueue.get()};
    std::unique_ptr<VXZezudIriStore> m_spStore;
};

TEST_F(ZezudIriPurchaseTest, ABoughtTrackOrAlbumArrivesInTheLibraryAndAFailedDownloadIsKeptToldAndFetchedAtTheNextStart)
{
    m_service.AddFile("/images/cover.png", OnePixelPng(), "image/png");
    // The album is bought with no track id of its own. Its tracks come from this answer, so one
    // purchase of album 501 has to bring in the two files 601 and 602.
    m_service.SetAnswer("SearchTracks", "<SearchTracksResponse><out><totalResults>2</totalResults><tracks>"
                                        "<item><mnetId>601</mnetId><title>First Light</title></item>"
                                        "<item><mnetId>602</mnetId><title>Second Light</title></item></tracks></out>"
                                        "</SearchTracksResponse>");
    struct SCase {
        const char* pszCase;
        const char16_t* pszTrackId;
        const char16_t* pszAlbumId;
        bool bAlbum;
        bool bServed; // the media location answers at the purchase
        std::vector<const char16_t*> apszArriving;
    };
    // Every row has its own track and album ids, so a file that arrived for an earlier row cannot
    // satisfy a later one. The failing row comes last because it restarts the store.
    const SCase aCases[] = {
        {"a track", u"101", u"500", false, true, {u"101"}},
        {"an album", u"", u"501", true, true, {u"601", u"602"}},
        {"a track whose download fails", u"103", u"503", false, false, {u"103"}},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszCase);
        for (const char16_t* pszTrack : test.apszArriving)
            if (test.bServed)
                m_service.AddMedia(CWString(pszTrack).ToUtf8(), kBoughtMp3Code,
                                   TaggedMp3Bytes(CWString(pszTrack).ToUtf8(), "Harbour Lights", "Harbour Songs"));
        ASSERT_TRUE(PumpUntil([&] { return m_spStore->GetCommerce()->IsSignedIn(); })) << "signed in at the start";
        m_strBoxes.clear();
        CMediaFile* pItem = NewCatalogItem(test.pszTrackId, test.pszAlbumId, u"Morning Tide");
        (void)pItem->SetString(u"Image File", CWString::FromUtf8(m_service.Url("/images/cover.png")), false);

        // The result is 0 in the third row as well: it speaks for the purchase, which the service
        // confirmed, and not for the download that follows.
        ASSERT_EQ(m_spStore->Purchase(pItem, Mp3Asset(test.bAlbum)), 0) << m_strBoxes;
        EXPECT_NE(m_strBoxes.find(test.bAlbum ? "$9.99 (USD)" : "$0.99 (USD)"), std::string::npos) << m_strBoxes;
        EXPECT_EQ(m_strBoxes.find("could not"), std::string::npos) << "the download started: " << m_strBoxes;
        // A failed download leaves the queue just as a finished one does, so an empty queue says
        // only that the outcome is settled.
        ASSERT_TRUE(PumpUntil([&] { return m_spQueue->GetTaskCount() == 0; }));
        for (const char16_t* pszTrack : test.apszArriving) {
            SCOPED_TRACE(CWString(pszTrack).ToUtf8());
            CMediaFile* pArrived = ArrivedTrack(pszTrack);
            EXPECT_EQ(pArrived != nullptr, test.bServed) << "in the library exactly when served";
            if (pArrived)
                EXPECT_EQ(std::filesystem::path(pArrived->GetString(u"Filename").ToUtf8()).parent_path().filename(),
                          "Calvent Halvora")
                    << "in the store's music folder, not a temporary one";
        }
        // A purchase is dropped from the kept list once its files have arrived, and stays there as
        // long as its download has not succeeded.
        EXPECT_EQ(m_spStore->GetPendingPurchases().GetPurchases().size(), test.bServed ? 0U : 1U);
        if (test.bServed) {
            // A track's album picture comes with it as its cover, beside the file.
            if (CMediaFile* pArrived = test.bAlbum ? nullptr : ArrivedTrack(test.apszArriving[0])) {
                const std::filesystem::path file = pArrived->GetString(u"Filename").ToUtf8();
                // The picture takes the name of the music file with .png in place of its
                // extension, in the same folder.
                EXPECT_EQ(pArrived->GetString(u"Image File").ToUtf8(),
                          (file.parent_path() / file.stem()).string() + ".png");
                EXPECT_TRUE(std::filesystem::exists(pArrived->GetString(u"Image File").ToUtf8()));
            }
            // The rest of the loop body is about a kept purchase, which only the unserved row has.
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return m_strBoxes.find("its download failed") != std::string::npos; }))
            << "the buyer hears at once: " << m_strBoxes;
        // The fake numbers its orders in turn, and this is the third purchase made from it, after
        // the track and the album.
        EXPECT_NE(m_strBoxes.find("Order reference: O-3"), std::string::npos) << m_strBoxes;

        // The next start names the kept purchase with its reference, and fetches it.
        m_service.AddMedia("103", kBoughtMp3Code, TaggedMp3Bytes("Morning Tide", "Harbour Lights", "Harbour Songs"));
        // The old texts already contain O-3, so they are cleared; what is found below can then
        // only come from the new start.
        m_strBoxes.clear();
        StartStore();
        EXPECT_TRUE(PumpUntil([&] { return m_strBoxes.find("Morning Tide (O-3)") != std::string::npos; }))
            << m_strBoxes;
        ASSERT_TRUE(PumpUntil([&] { return ArrivedTrack(u"103") != nullptr; })) << "the kept purchase never arrived";
        // The retry must end in the one record for the track and not add a second beside the one
        // from the failed attempt.
        EXPECT_EQ(LibraryRecordsOf(u"103"), 1) << "one record of the track, not a second";
        // The file can be seen in the library before the purchase is taken off the list, so this
        // waits instead of checking at once.
        ASSERT_TRUE(PumpUntil([&] { return m_spStore->GetPendingPurchases().GetPurchases().empty(); }));
        m_strBoxes.clear();
        // A third start reads the list from disk again, which shows that the removal was written
        // and not just made in memory.
        StartStore();
        EXPECT_TRUE(m_spStore->GetPendingPurchases().GetPurchases().empty()) << "given up once it arrived";
        (void)PumpUntil([] { return true; });
        // The single pass before this has dispatched the messages already waiting after the start,
        // so a reminder sent that way would be in the text by now.
        EXPECT_EQ(m_strBoxes.find("kept"), std::string::npos) << m_strBoxes;
    }
}

TEST_F(ZezudIriPurchaseTest, TheAccountMenuCancelsASubscriptionOnThePartnersPage)
{
    ASSERT_TRUE(PumpUntil([&] { return m_spStore->GetCommerce()->IsSignedIn(); }));
    CWString strTitle;
    std::vector<VXStoreMenuItem> aItems;
    ASSERT_TRUE(m_spStore->FillAccountMenu(strTitle, aItems));
    ASSERT_FALSE(aItems.empty());
    // The cancel command is the last entry of the menu, which is why back() is used here and for
    // running it.
    EXPECT_EQ(aItems.back().command, kAccountCancelSubscription);
    EXPECT_EQ(aItems.back().text, u"Cancel Subscription...");
    EXPECT_EQ(m_spStore->HandleAccountCommand(aItems.back()), 0);
    ASSERT_EQ(m_host.m_astrOpened.size(), 1U);
    // Only the last part of the address is compared, because what comes before it depends on the
    // fake service.
    EXPECT_EQ(m_host.m_astrOpened[0].substr(m_host.m_astrOpened[0].rfind('/')), "/Cancel.html");
}

TEST_F(ZezudIriPurchaseTest, APurchaseThatCannotBeNotedOnDiskIsToldAtOnceWithItsReference)
{
    ASSERT_TRUE(PumpUntil([&] { return m_spStore->GetCommerce()->IsSignedIn(); }));
    // A folder where the kept purchases are written: nothing can be noted for the next start.
    CWString strFolder;
    m_spStore->GetStoreFolder(strFolder, true);
    // The folder takes the very name of the file and holds an entry "x". A file cannot be written
    // over it, and since it is not empty it cannot simply be removed either.
    std::filesystem::create_directories((strFolder + CStorePendingPurchases::c_szFileName).ToUtf8() + "/x");
    m_strBoxes.clear();
    // No media was added for track 104, so the download fails later, while the purchase itself
    // still returns 0.
    ASSERT_EQ(m_spStore->Purchase(NewCatalogItem(u"104", u"504", u"Low Water"), Mp3Asset(false)), 0);
    EXPECT_NE(m_strBoxes.find("Your purchase of \"Low Water\" is complete, but it could not be noted on this "
                              "computer"),
              std::string::npos)
        << m_strBoxes;
    // This fixture has a new service, so its first order is O-1. The reference is the buyer's only
    // lasting note of the purchase, as nothing was written to disk.
    EXPECT_NE(m_strBoxes.find("Order reference: O-1"), std::string::npos) << m_strBoxes;
    // Kept for this session all the same: a failed download is told and can be tried again.
    ASSERT_TRUE(PumpUntil([&] { return m_strBoxes.find("its download failed") != std::string::npos; })) << m_strBoxes;
    EXPECT_EQ(m_spStore->GetPendingPurchases().GetPurchases().size(), 1U);
}

} // namespace
