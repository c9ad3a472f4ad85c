// The plug-in thread with the test plug-in: the plug-in lives, is called and dies on its own
// thread; one call at a time (racing callers get exactly one success); a module without the
// entry point or outside the module folder gives no plug-in at once; a call that hangs times
// out and the owner hears of it.

#include <chrono>
#include <filesystem>
#include <latch>
#include <pthread.h>
#include <thread>

#include "devices/engine/HHPluginThread.h"
#include "support/HalvoraTest.h"
#include "support/TestPortableDrive.h"
#include "system/modules/LibraryHandle.h"
#include "system/modules/ModuleLoader.h"

namespace fs = std::filesystem;

namespace {

// The thread under test is given this one object as its owner and, through GetPluginHost, as the
// plug-in's host. Nearly all calls are ignored; retrieved files and timeouts are counted, and the
// counters are atomic so that they may be raised on one thread and read on another.
class CFakeOwner final : public IHHPluginThreadOwner, public IPortableDriveHost {
public:
    IPortableDriveHost* GetPluginHost() override { return this; }
    bool AlwaysPumpMessages() override { return false; }
    void DeliverRetrievedFiles(const CMediaInfoArray&) override { ++nDelivered; }
    bool MergesPlayStats() override { return false; }
    void OnPluginCallFinished(EHHPluginFunction) override {}
    void OnPluginTimeout() override { ++nTimeouts; }
    void RequestRefresh() override {}
    void MarkContentChanged() override {}
    void ReportProgress(int64_t, int64_t, int*) override {}
    void RequestEject() override {}
    void RequestReenumeration() override {}
    void ShowOptions(int) override {}

    std::atomic<int> nDelivered{0};
    std::atomic<int> nTimeouts{0};
};

class HHPluginThreadTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The folder must be set before a thread is made, since a library outside the module
        // folder is refused.
        CModuleLoader::SetModuleFolderForTests(CWString::FromUtf8(HALVORA_TEST_PLUGIN_FOLDER));
        ASSERT_TRUE(m_library.Load(Plugin("HHTestPlugin.so").strPath));
        auto fnControl = reinterpret_cast<TestPortableDriveControlEntry>(
            m_library.GetProc(u"TestPortableDriveControl"));
        ASSERT_NE(nullptr, fnControl);
        m_pControl = fnControl();
        // The control block belongs to the library and not to the fixture, so flags and counters
        // start from a known state here.
        m_pControl->Reset();
    }
    void TearDown() override
    {
        CModuleLoader::SetModuleFolderForTests(CWString());
        CHalvoraTest::TearDown();
    }
    // Fills in the path alone; the registration's other fields keep their defaults.
    static PluginRegistration Plugin(const char* pszFile)
    {
        PluginRegistration registration;
        registration.strPath = CWString::FromUtf8(std::string(HALVORA_TEST_PLUGIN_FOLDER) + "/" + pszFile);
        return registration;
    }
    // Waits until the plug-in blocks in a call.
    bool WaitForBlocking() const
    {
        // At most 5000 rounds of one millisecond or more, so a plug-in that never blocks makes the
        // test fail after some seconds instead of hanging it.
        for (int i = 0; i < 5000 && !m_pControl->bBlocking.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_pControl->bBlocking.load();
    }
    // Lets a blocked test command return. It must come before the join of a thread that sits in
    // such a command, and the flag stays set until someone clears it.
    void Release() const { m_pControl->bRelease = true; }

    CFakeOwner m_owner;
    CLibraryHandle m_library; // keeps the test plug-in's state between the thread's loads
    STestPortableDriveControl* m_pControl = nullptr;
};

TEST_F(HHPluginThreadTest, ThePluginIsMadeCalledAndDeletedOnItsOwnThread)
{
    const uint64_t nTestThread = static_cast<uint64_t>(pthread_self());
    {
        // The inner block ends the plug-in thread, so the checks after it see the plug-in already
        // deleted.
        CHHPluginThreadPtr spThread(new CHHPluginThread(m_owner, Plugin("HHTestPlugin.so")));
        ASSERT_TRUE(spThread->IsValid());
        intptr_t nIcon = 0;
        EXPECT_EQ(0, spThread->GetDeviceIcon(nIcon));
        EXPECT_EQ(7, nIcon);
        CWString strError;
        EXPECT_EQ(0, spThread->GetLastError(strError));
        EXPECT_EQ(CWString(u"Test plug-in failed"), strError);
        // Equal ids show that the calls made from the test's thread were carried over to the
        // thread that made the plug-in.
        EXPECT_EQ(m_pControl->nCreateThread.load(), m_pControl->nCallThread.load());
    }
    EXPECT_NE(nTestThread, m_pControl->nCreateThread.load());
    EXPECT_EQ(m_pControl->nCreateThread.load(), m_pControl->nDeleteThread.load()) << "deleted where it was made";
    EXPECT_EQ(0, m_pControl->nAlive.load());
    EXPECT_EQ(1, m_pControl->nAborts.load()) << "the end first asks a running call to give up";
}

TEST_F(HHPluginThreadTest, ASecondCallWhileOneIsPendingFailsAtOnce)
{
    CHHPluginThreadPtr spThread(new CHHPluginThread(m_owner, Plugin("HHTestPlugin.so")));
    ASSERT_TRUE(spThread->IsValid());
    // The start value -1 is no success, so the 0 checked later must come from the call. It is read
    // only after the join, which makes the other thread's write visible.
    int32_t nBlocked = -1;
    std::thread caller([&] { nBlocked = spThread->ProcessCommand(CWString(), kTestCommandBlock, 0, 0, 0); });
    // Without this wait the icon call could win the race and the blocking command would be the one
    // refused.
    ASSERT_TRUE(WaitForBlocking());
    intptr_t nIcon = 0;
    EXPECT_EQ(kHHPluginFail, spThread->GetDeviceIcon(nIcon));
    Release();
    caller.join();
    EXPECT_EQ(0, nBlocked);
    EXPECT_EQ(0, spThread->GetDeviceIcon(nIcon)) << "idle again once the call ended";
}

TEST_F(HHPluginThreadTest, RacingCallersGetExactlyOneSuccessPerRound)
{
    CHHPluginThreadPtr spThread(new CHHPluginThread(m_owner, Plugin("HHTestPlugin.so")));
    ASSERT_TRUE(spThread->IsValid());
    constexpr int kThreads = 8;
    for (int nRound = 0; nRound < 20; ++nRound) {
        SCOPED_TRACE(nRound);
        // The round before left the flag set. Were it not cleared, the winner would return at once
        // and a second caller could then succeed as well.
        m_pControl->bRelease = false;
        // The latch holds the eight callers until the last has arrived, so their calls start as
        // close together as possible.
        std::latch start(kThreads);
        std::atomic<int> nSuccesses{0};
        std::atomic<int> nRefused{0};
        std::vector<std::thread> aCallers;
        for (int i = 0; i < kThreads; ++i) {
            aCallers.emplace_back([&] {
                start.arrive_and_wait();
                const int32_t nResult = spThread->ProcessCommand(CWString(), kTestCommandBlock, 0, 0, 0);
                // The conditional picks the counter itself, not a copy; a result other than 0
                // counts as refused.
                ++(nResult == 0 ? nSuccesses : nRefused);
            });
        }
        // The winner blocks in the plug-in until every other caller was refused.
        ASSERT_TRUE(WaitForBlocking());
        // With eight callers this waits for seven refusals. The winner is still inside the plug-in
        // meanwhile, so no refused caller can have met an idle thread.
        while (nRefused.load() < kThreads - 1)
            std::this_thread::yield();
        Release();
        for (std::thread& caller : aCallers)
            caller.join();
        EXPECT_EQ(1, nSuccesses.load());
    }
}

TEST_F(HHPluginThreadTest, WithoutTheEntryPointOrOutsideTheModuleFolderThereIsNoPlugin)
{
    // The steady clock is used because a change of the system time must not disturb the measured
    // span.
    const auto tStart = std::chrono::steady_clock::now();
    CHHPluginThreadPtr spMissing(new CHHPluginThread(m_owner, Plugin("HHTestPluginNoExport.so")));
    EXPECT_FALSE(spMissing->IsValid());
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(5)) << "no wait for a plug-in";

    // The copy is the same library that loads in the other tests, so its place outside the module
    // folder is the one reason left for the refusal.
    const fs::path copy = HomePath() / "HHTestPlugin.so";
    fs::copy_file(std::string(HALVORA_TEST_PLUGIN_FOLDER) + "/HHTestPlugin.so", copy);
    PluginRegistration elsewhere;
    elsewhere.strPath = CWString::FromUtf8(copy.string());
    CHHPluginThreadPtr spElsewhere(new CHHPluginThread(m_owner, elsewhere));
    EXPECT_FALSE(spElsewhere->IsValid()) << "a library outside the module folder is not loaded";
    // Zero after both attempts: neither left a plug-in object behind.
    EXPECT_EQ(0, m_pControl->nAlive.load());
}

TEST_F(HHPluginThreadTest, AHangingCallTimesOutAndTheThreadStaysClaimedUntilItReturns)
{
    SHHPluginTimeouts timeouts;
    // The blocked command never ends by itself, so the test waits this long for its timeout; a
    // short limit keeps it quick.
    timeouts.nCallMs = 100;
    CHHPluginThreadPtr spThread(new CHHPluginThread(m_owner, Plugin("HHTestPlugin.so"), timeouts));
    ASSERT_TRUE(spThread->IsValid());
    // The caller gets its thread back with a timeout code although the plug-in has not returned
    // from the command.
    EXPECT_EQ(kHHPluginTimeout, spThread->ProcessCommand(CWString(), kTestCommandBlock, 0, 0, 0));
    EXPECT_EQ(1, m_owner.nTimeouts.load());
    intptr_t nIcon = 0;
    EXPECT_EQ(kHHPluginFail, spThread->GetDeviceIcon(nIcon)) << "the plug-in is still in the call";
    Release();
    // A pending function below zero means idle. The release does not end the call at once, so the
    // test polls for some seconds before it calls again.
    for (int i = 0; i < 5000 && spThread->GetPendingFunction() >= 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(0, spThread->GetDeviceIcon(nIcon));
}

} // namespace
