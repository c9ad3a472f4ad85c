// A Music Giants purchase to its end, against the loopback server and the real download queue:
// the signed-in user confirms the price, the cart is bought, the bought track's file comes from
// the order's address into the music folder, and its record is an ordinary library record whose
// file TagLib reads with the tags the store wrote. A purchase the store confirmed is never lost:
// one whose order gives no address, or whose download fails, is told with the order's reference,
// kept on disk and fetched at the next start.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadQueue.h"
#include "MGFakeStore.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/WinUser.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StorePendingPurchases.h"
#include "store/giants/MGStore.h"
#include "support/GeneratedTags.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/commands/HVCommand.h"
#include "system/log/DebugLog.h"
#include "system/log/LogCategories.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"

namespace {

// The tests run purchases from login to finished file. The host lends the store a real download
// queue, while the fixture supplies the core, a loaded library and the fake server with its
// prepared answers. Purchase returns once the order is placed; the download then runs in the queue
// and its results reach this thread as window messages, so the tests wait with PumpUntil, which
// dispatches them. Replacing the store over the same folders shows what a purchase left on disk
// and what the next start makes of it.
class CMGPurchaseHost final : public IStoreHost {
public:
    explicit CMGPurchaseHost(CHVDownloadQueue* pQueue) : m_pQueue(pQueue) {}
    bool OpenStoreLink(VXStore*, const VXStoreLink&) override { return false; }
    CHVDownloadQueue* GetDownloadQueue() override { return m_pQueue; }
    HWND GetMainWindow() override { return nullptr; }
    void PostStoreNotification(intptr_t) override {}

private:
    // Not owned: the fixture's m_spQueue owns the queue, and this pointer is good only as long as
    // that one is.
    CHVDownloadQueue* m_pQueue;
};

class MGStorePurchaseTest : public CHalvoraTest {
protected:
    // The order matters: the UI thread and the notification window come first, then the core with
    // its factory and database, then the library in a folder that has to exist. The
    // LoginApplication answer is set before the store is built, so the store finds it whenever it
    // makes that call.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateFactory());
        ASSERT_TRUE(g_pCore->CreateDB());
        std::filesystem::create_directories(HomePath() / "Library");
        ASSERT_EQ(
            GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1),
            eLibraryLoaded);
        m_fake.Answer("LoginApplication", {"<ResultCode>Success</ResultCode>"});
        m_spStore = std::make_unique<MGStore>(&m_host, m_fake.Config());
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        m_spQueue.reset();
        m_spStore.reset();
        MSG msg;
        // Messages still waiting are removed without being dispatched, so none of them is handled
        // on behalf of the queue or the store, which are already gone.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        DestroyHVCore();
        ResetFactoryMakers();
        // The shutdown flag is not part of any object here and would outlast the test, so it is
        // cleared for the next one.
        SetShutdownStarted(false);
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    bool PumpUntil(const std::function<bool()>& fnDone)
    {
        // Each pass moves the test clock on by 500, dispatches the waiting messages and only then
        // asks fnDone, so the condition sees what the worker threads have posted so far. The limit
        // is 30 seconds, and callers have to check the returned bool.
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
    // The library's record of the track, or null.
    CMediaFile* LibraryTrack(const CWString& strTrackId)
    {
        HVDB* pLibrary = GetHVDB();
        // The library's lock covers the walk over its records but ends with the method. The
        // pointer handed back is therefore good only while the library keeps that record.
        CScopedLock lock(pLibrary->GetLock());
        CDynArray<CMediaFile*> apFiles;
        pLibrary->GetFileMap()->GetAllFiles(apFiles, kSavedInLibrary);
        for (int i = 0; i < apFiles.GetSize(); ++i)
            if (apFiles[i]->GetString(kStoreFieldTrackId) == strTrackId)
                return apFiles[i];
        return nullptr;
    }

    // Answers the login and cart calls; the order names track 101 with this address.
    void AnswerPurchase(const std::string& strItems)
    {
        m_fake.Answer("LoginUser", {"<ResultCode>Success</ResultCode>", "<LoginUserResult>sess-7</LoginUserResult>"});
        m_fake.Answer("ClearShoppingCart", {"<ClearShoppingCartResult>true</ClearShoppingCartResult>"});
        m_fake.Answer("AddAudioTrackToShoppingCart", {"<ResultCode>Success</ResultCode>"});
        // strItems goes into the Items element as raw XML, so each test decides whether its order
        // has a usable address, a transaction reference or neither.
        m_fake.Answer("PurchaseShoppingCart",
                      {"<ResultCode>Success</ResultCode>",
                       "<PurchaseShoppingCartResult><ItemGroups><MGItemGroup><Items>" + strItems +
                           "</Items></MGItemGroup></ItemGroups>"
                           "</PurchaseShoppingCartResult>"});
    }
    // Logs in and answers every box, keeping their texts.
    void LogInAndAnswerBoxes()
    {
        VXStoreLoginInfo info(false, u"ann", u"pw");
        CWString strMessage;
        ASSERT_TRUE(m_spStore->GetCommerce()->Login(&info, strMessage));
        // A box with Yes and No is the price question and gets a Yes; the others get an OK. The
        // texts pile up in m_strBoxes until a test clears it.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_strBoxes += CWString(request.m_strText.c_str()).ToUtf8() + "\n";
            SMessageBoxAnswer answer;
            answer.m_nResult = request.m_nButtonSet == MB_YESNO ? IDYES : IDOK;
            return answer;
        });
    }
    CMediaFile* NewStoreTrack()
    {
        HVDB* pStoreDatabase = m_spStore->GetStoreDatabase(true);
        // The id 101 set below is the one the prepared orders name. Name and Artist later make up
        // the name of the downloaded file.
        CMediaFile* pTrack = pStoreDatabase->GetFileMap()->CreateFile(kSourceLibrary,
                                                                      kSavedStoreTrack | kSavedInLibrary);
        (void)pTrack->SetString(kStoreFieldTrackId, u"101", false);
        (void)pTrack->SetString(u"Name", u"Morning Tide", false);
        (void)pTrack->SetString(u"Artist", u"Harbour Lights", false);
        return pTrack;
    }
    static VXStoreAsset Mp3Asset()
    {
        VXStoreAsset asset;
        asset.kind = kAssetMp3Download;
        asset.mediaType = u"Audio";
        asset.price = u"0.99";
        asset.currency = u"USD";
        return asset;
    }
    // The program starting again: a new store over the same folders.
    void RestartStore()
    {
        // The new store is built before the assignment destroys the old one, so for a moment both
        // exist over the same folders. Initialize runs here and not in SetUp, which is why the
        // first store of a test has not gone through it.
        m_spStore = std::make_unique<MGStore>(&m_host, m_fake.Config());
        m_spStore->Initialize();
    }

    CMGFakeStore m_fake;
    std::string m_strBoxes;
    // Has to stand before m_host, which takes the raw pointer in its initializer: members are
    // built in the order of their declaration.
    std::unique_ptr<CHVDownloadQueue> m_spQueue = std::make_unique<CHVDownloadQueue>();
    CMGPurchaseHost m_host{m_spQueue.get()};
    std::unique_ptr<MGStore> m_spStore;
};

TEST_F(MGStorePurchaseTest, ABoughtTrackArrivesInTheMusicFolderAsALibraryRecordWithItsTagsAndTheLogKeepsNoSecret)
{
    m_fake.Server().AddFile("101.mp3", TaggedMp3Bytes("Morning Tide", "Harbour Lights", "Harbour Songs"));
    m_fake.Answer("LoginUser",
                  {"<ResultCode>Success</ResultCode>", "<LoginUserResult>sess-secret-7</LoginUserResult>"});
    m_fake.Answer("ClearShoppingCart", {"<ClearShoppingCartResult>true</ClearShoppingCartResult>"});
    m_fake.Answer("AddAudioTrackToShoppingCart", {"<ResultCode>Success</ResultCode>"});
    m_fake.Answer("PurchaseShoppingCart",
                  {"<ResultCode>Success</ResultCode>",
                   "<PurchaseShoppingCartResult><ItemGroups><MGItemGroup><Items><MGPurchasedItem><ID>101</ID>"
                   "<DownloadUrl>" +
                       m_fake.Server().Url("/files/101.mp3") +
                       "</DownloadUrl></MGPurchasedItem></Items></MGItemGroup></ItemGroups>"
                       "</PurchaseShoppingCartResult>"});
    CDebugLog::Instance().SaveSettings(eLogStore, false, true);
    // The general category is logged too, so the search for the session and the password covers
    // more than the store's own lines. The log starts before Login, the first call that handles
    // both.
    CDebugLog::Instance().SaveSettings(eLogGeneral, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    VXStoreLoginInfo info(false, u"ann", u"Tide-Secret-9");
    CWString strMessage;
    ASSERT_TRUE(m_spStore->GetCommerce()->Login(&info, strMessage));
    std::string strAsked;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        strAsked += CWString(request.m_strText.c_str()).ToUtf8();
        SMessageBoxAnswer answer;
        answer.m_nResult = request.m_nButtonSet == MB_YESNO ? IDYES : IDOK;
        return answer;
    });
    HVDB* pStoreDatabase = m_spStore->GetStoreDatabase(true);
    CMediaFile* pTrack = pStoreDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack | kSavedInLibrary);
    (void)pTrack->SetString(kStoreFieldTrackId, u"101", false);
    (void)pTrack->SetString(u"Name", u"Morning Tide", false);
    (void)pTrack->SetString(u"Artist", u"Harbour Lights", false);
    (void)pTrack->SetString(u"File Type", u"wma", false);
    VXStoreAsset asset;
    asset.kind = kAssetMp3Download;
    asset.mediaType = u"Audio";
    asset.price = u"0.99";
    asset.currency = u"USD";

    // A 0 means that the order went through, not that the file is there. The download is still to
    // come and is awaited below.
    ASSERT_EQ(m_spStore->Purchase(pTrack, asset), 0) << strAsked;
    EXPECT_NE(strAsked.find("$0.99 (USD)"), std::string::npos) << strAsked;
    CMediaFile* pBought = nullptr;
    // The record is the store's until the download is done; the last step makes it a library
    // record of Media Type "Audio".
    ASSERT_TRUE(PumpUntil([&] {
        // The record is looked up afresh in each pass, and the null test comes first because early
        // passes may not find one in the library.
        pBought = LibraryTrack(u"101");
        return pBought && std::filesystem::exists(pBought->GetString(u"Filename").ToUtf8()) &&
               pBought->GetString(u"Media Type") == u"Audio";
    })) << "the bought track never reached the library as an audio record";
    const std::filesystem::path file = pBought->GetString(u"Filename").ToUtf8();
    // The file is named from the record's Artist and Name with the extension of the file that
    // came, and lies in a folder named after the store.
    EXPECT_EQ(file.filename().string(), "Harbour Lights - Morning Tide.mp3");
    EXPECT_EQ(file.parent_path().filename().string(), "Music Giants");
    EXPECT_EQ(ReadTagLibValues(file, "TITLE"), std::vector<std::string>{"Morning Tide"});
    // The album was never set on the record, only in the tags of the served bytes. Finding it here
    // shows that the tagging kept what the file brought along.
    EXPECT_EQ(ReadTagLibValues(file, "ALBUM"), std::vector<std::string>{"Harbour Songs"});
    // The catalog's record names the store's usual type; the file that came is an MP3.
    EXPECT_EQ(pBought->GetString(u"File Type"), CWString(u"mp3"));
    EXPECT_EQ(pBought->GetString(kStoreFieldStoreName), CWString(u"Music Giants"));
    EXPECT_TRUE(m_fake.Server().GetLastRequest().strPath.find("/files/101.mp3") != std::string::npos);

    CDebugLog::Instance().Stop();
    std::ifstream log(GetLogFilePath().ToUtf8(), std::ios::binary);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("MGDownloadFile::PreProcess"), std::string::npos) << "the purchase is logged";
    EXPECT_EQ(text.str().find("sess-secret-7"), std::string::npos);
    EXPECT_EQ(text.str().find("Tide-Secret-9"), std::string::npos);
}

TEST_F(MGStorePurchaseTest, AConfirmedPurchaseWhoseOrderGivesNoAddressIsToldWithItsReferenceAndKept)
{
    // The order holds an address, but a local file one, which counts as none. The transaction's
    // id, tx-77, becomes the reference the buyer is told.
    AnswerPurchase("<MGPurchasedItem><ID>101</ID><ItemDownloadState><TransactionItemGuid>tx-77</TransactionItemGuid>"
                   "</ItemDownloadState><DownloadUrl>file:///etc/passwd</DownloadUrl></MGPurchasedItem>");
    LogInAndAnswerBoxes();

    EXPECT_EQ(m_spStore->Purchase(NewStoreTrack(), Mp3Asset()), 0) << "the account is charged: not a failure";
    EXPECT_EQ(m_strBoxes.find("An error occurred"), std::string::npos) << m_strBoxes;
    EXPECT_NE(m_strBoxes.find("Order reference: tx-77"), std::string::npos) << m_strBoxes;
    EXPECT_EQ(m_spQueue->GetTaskCount(), 0) << "nothing is fetched from a local address";

    // Cleared so that the text found after the restart can come only from the new store.
    m_strBoxes.clear();
    RestartStore();
    const auto& purchases = m_spStore->GetPendingPurchases().GetPurchases();
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0].strItemId, CWString(u"101"));
    EXPECT_EQ(purchases[0].strReference, CWString(u"tx-77"));
    EXPECT_NE(m_strBoxes.find("Morning Tide (tx-77)"), std::string::npos) << "told again at the next start";
}

TEST_F(MGStorePurchaseTest, AConfirmedPurchaseWhoseDownloadFailedArrivesAtTheNextStart)
{
    AnswerPurchase("<MGPurchasedItem><ID>101</ID><DownloadUrl>" + m_fake.Server().Url("/files/101.mp3") +
                   "</DownloadUrl></MGPurchasedItem>");
    LogInAndAnswerBoxes();

    // The file is not served yet: the download fails.
    ASSERT_EQ(m_spStore->Purchase(NewStoreTrack(), Mp3Asset()), 0);
    // An empty queue says that the download has ended, not how. The missing file and the purchase
    // still pending, both checked below, show that it failed.
    ASSERT_TRUE(PumpUntil([&] { return m_spQueue->GetTaskCount() == 0; }));
    CMediaFile* pTried = LibraryTrack(u"101");
    ASSERT_NE(pTried, nullptr) << "the queue lists the record that did not arrive";
    EXPECT_FALSE(std::filesystem::exists(pTried->GetString(u"Filename").ToUtf8()));
    EXPECT_EQ(m_spStore->GetPendingPurchases().GetPurchases().size(), 1u);
    // The notice is awaited separately, as it need not have been shown by the time the queue is
    // empty.
    ASSERT_TRUE(PumpUntil([&] { return m_strBoxes.find("its download failed") != std::string::npos; }))
        << "the buyer hears at once: " << m_strBoxes;
    // This order has no transaction id, so the reference falls back to the track's own id; compare
    // tx-77 in the test before.
    EXPECT_NE(m_strBoxes.find("Order reference: track 101"), std::string::npos) << m_strBoxes;

    // The file has to be on the server before the restart, because the new store fetches the kept
    // purchase without being asked.
    m_fake.Server().AddFile("101.mp3", TaggedMp3Bytes("Morning Tide", "Harbour Lights", "Harbour Songs"));
    RestartStore();
    CMediaFile* pBought = nullptr;
    // The record, the file and the list of pending purchases need not change in the same pass, so
    // the wait covers all of them together.
    ASSERT_TRUE(PumpUntil([&] {
        pBought = LibraryTrack(u"101");
        return pBought && pBought->GetString(u"Media Type") == u"Audio" &&
               std::filesystem::exists(pBought->GetString(u"Filename").ToUtf8()) &&
               m_spStore->GetPendingPurchases().GetPurchases().empty();
    })) << "the kept purchase never arrived, or was not given up when it did";
    EXPECT_EQ(ReadTagLibValues(pBought->GetString(u"Filename").ToUtf8(), "TITLE"),
              std::vector<std::string>{"Morning Tide"});
    // The pointers can be compared across the restart because the library belongs to the core,
    // which stays, and not to the store, which was replaced.
    EXPECT_EQ(pBought, pTried) << "one record of the track, not a second";
    // Another restart reads the list from disk again, so this shows that the purchase was also
    // removed there and not just in memory.
    RestartStore();
    EXPECT_TRUE(m_spStore->GetPendingPurchases().GetPurchases().empty()) << "given up once it arrived";
}

// The store can go while its download runs (the program ends, the library switches): the
// download finishes without it, and the purchase stays kept for the next start.
TEST_F(MGStorePurchaseTest, AStoreThatGoesWhileItsDownloadRunsKeepsThePurchaseForTheNextStart)
{
    AnswerPurchase("<MGPurchasedItem><ID>101</ID><DownloadUrl>" + m_fake.Server().Url("/files/101.mp3") +
                   "</DownloadUrl></MGPurchasedItem>");
    LogInAndAnswerBoxes();
    // Joins the server's handler and the test: the handler sets bAsked, the test sets bOpen.
    // strBytes is filled before the handler is installed and not written afterwards, so it needs
    // no lock. The handler holds its own shared pointer and can still use the gate if the test has
    // already left.
    struct SGate {
        std::atomic<bool> bAsked{false};
        std::atomic<bool> bOpen{false};
        std::string strBytes;
    };
    const auto spGate = std::make_shared<SGate>();
    spGate->strBytes = TaggedMp3Bytes("Morning Tide", "Harbour Lights", "Harbour Songs");
    m_fake.SetFileHandler([spGate](const CHttpTestServer::SRequest& request, std::string& strBody) {
        if (request.strPath != "/files/101.mp3")
            return false;
        spGate->bAsked = true;
        // Holding the answer back keeps the download running for as long as the test needs to
        // destroy the store under it.
        while (!spGate->bOpen)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        strBody = spGate->strBytes;
        return true;
    });

    ASSERT_EQ(m_spStore->Purchase(NewStoreTrack(), Mp3Asset()), 0);
    // The outcome is kept and asserted only after the gate is open. An ASSERT right here would
    // leave the test with the gate shut, and the handler would wait in its loop without end.
    const bool bStarted = PumpUntil([&] { return spGate->bAsked.load(); });
    m_spStore.reset();
    spGate->bOpen = true;
    ASSERT_TRUE(bStarted) << "the download never started";
    // The queue belongs to the fixture and has to finish this task although the store that started
    // it is gone.
    ASSERT_TRUE(PumpUntil([&] { return m_spQueue->GetTaskCount() == 0; }));

    RestartStore();
    // The restarted store asks for the same address again. The gate is still open, so this time
    // the handler answers at once.
    ASSERT_TRUE(PumpUntil([&] { return m_spStore->GetPendingPurchases().GetPurchases().empty(); }))
        << "the kept purchase was not fetched again and given up at the next start";
}

} // namespace
