/*
 * Tests how a second start finds the running instance, hands over its command line and UI mode,
 * and ends. Second starts run as forked children or as threads, while the test plays the running
 * instance: its frame window receives the messages, and calling HandleSecondInstanceLaunched gives
 * the answer a waiting start needs. A test therefore handles the launch before it waits for the
 * child to end. The window procedure and the fixture share file-level variables that SetUp
 * prepares. Time comes from a clock the tests advance by hand, except where the real clock is
 * installed.
 */
#include "app/startup/SingleInstance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "system/commands/HVCommand.h"
#include "system/ipc/FileCommand.h"
#include "system/ipc/PostString.h"
#include "system/tools/MessageBox.h"

namespace {

constexpr const char16_t* kSingleInstanceFrameClass = u"Halvora Single Instance Test Frame";

// What the running instance was asked to do.
class CSingleInstanceTestHost : public ISecondInstanceHost {
public:
    bool IsShuttingDown() override { return m_bShuttingDown; }
    int GetUIMode() override { return m_nUIMode; }
    void ShowStartupViews() override { m_aCalls.push_back(u"views"); }
    // Differs from the initial mode 0, so the hidden-instance test can tell that the mode came
    // from this setting.
    int GetStartupModeSetting() override { return 2; }
    bool SetUIMode(int nMode) override
    {
        m_aCalls.emplace_back(CWString::FormatNew(u"mode %d", nMode).View());
        // Stored as well as logged, so that a later GetUIMode sees the change.
        m_nUIMode = nMode;
        // Handling a launch goes on to RestoreWindow after this false, as the expected call lists
        // show.
        return false;
    }
    void RestoreWindow() override { m_aCalls.push_back(u"restore"); }
    void ExecuteCommandLine(const CWString& strCommandLine) override
    {
        m_aCalls.push_back(u"run " + std::u16string(strCommandLine.View()));
    }

    bool m_bShuttingDown = false;
    int m_nUIMode = 0;
    // All calls share one list, so tests check their order too, such as views, then mode, then
    // restore.
    std::vector<std::u16string> m_aCalls;
};

// The window procedure is a plain function and has no fixture to work with, so it reaches the
// current receivers and host through these pointers.
CInstanceReceivers* g_pSingleInstanceTestReceivers = nullptr;
CSingleInstanceTestHost* g_pSingleInstanceTestHost = nullptr;
// Launches are stored as wParam (the command) and lParam (the mode) and are not handled on
// arrival, so each test decides when the waiting start gets its answer.
std::vector<std::pair<WPARAM, LPARAM>> g_aSingleInstanceTestCommands;
std::vector<bool> g_aSingleInstanceTestFileResults;

LRESULT SingleInstanceTestFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND) {
        g_aSingleInstanceTestCommands.emplace_back(wParam, lParam);
        return 0;
    }
    // TearDown clears the pointer before it destroys the window and pumps, so a string message
    // that comes this late goes to the default procedure.
    if (nMessage == kPostStringMessage && g_pSingleInstanceTestReceivers) {
        // Refused commands add an entry as well, a false one, which lets a test wait for a
        // refusal.
        g_aSingleInstanceTestFileResults.push_back(
            g_pSingleInstanceTestReceivers->OnFileCommand(wParam, lParam, *g_pSingleInstanceTestHost));
        EXPECT_FALSE(g_pSingleInstanceTestReceivers->OnFileCommand(wParam, lParam, *g_pSingleInstanceTestHost))
            << "a file command is taken once";
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class SingleInstanceTestFixture : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = SingleInstanceTestFrameProc;
        wc.lpszClassName = kSingleInstanceFrameClass;
        RegisterClassW(&wc);
        // Created without the visible style; it is needed only as a target for messages.
        m_hFrame = CreateWindowExW(0, kSingleInstanceFrameClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
        ASSERT_NE(m_hFrame, nullptr);
        g_pSingleInstanceTestReceivers = &m_receivers;
        g_pSingleInstanceTestHost = &m_host;
        // These lists outlive the fixture, so entries from an earlier test have to be dropped.
        g_aSingleInstanceTestCommands.clear();
        g_aSingleInstanceTestFileResults.clear();
        // Answers with OK at once, so no test blocks on a box, and keeps the request so that a
        // test can check how many boxes came up and what they said.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request);
            SMessageBoxAnswer answer;
            answer.m_nResult = IDOK;
            return answer;
        });
    }

    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        // The receivers were created with the frame's handle, so they go before the window does.
        m_receivers.Destroy();
        g_pSingleInstanceTestReceivers = nullptr;
        g_pSingleInstanceTestHost = nullptr;
        DestroyWindow(m_hFrame);
        Pump();
        // By the Win32 rules a class can be unregistered only when its windows are gone, hence the
        // order.
        UnregisterClassW(kSingleInstanceFrameClass, nullptr);
        CHalvoraTest::TearDown();
    }

    // Empties the queue without waiting, as PeekMessageW returns false once no message is left.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Pumps in real time until the condition holds or 10 s have passed.
    template <typename TCondition>
    static bool PumpUntil(TCondition fnCondition)
    {
        // Measured with steady_clock, because the fixture's clock moves only when a test advances
        // it and could not end this wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before each pump, so one that already holds returns without
        // dispatching anything.
        while (!fnCondition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    HWND m_hFrame = nullptr;
    CInstanceReceivers m_receivers;
    CSingleInstanceTestHost m_host;
    std::vector<SMessageBoxRequest> m_aBoxes;
};

// A child that starts as a second instance on the real clock: its outcome as exit code,
// plus 10 when it showed a message. It is forked before the running instance starts its
// receiver thread (a fork while a thread starts can inherit the sanitizer's allocator lock
// held), so it first waits for the receiver to listen.
// With bWaitForReceiver false it starts at once, as a start at the same moment as the running
// instance's does.
int RunSingleInstanceChild(int nRequestedMode, const CWString& strCommandLine = CWString(),
                           bool bWaitForReceiver = true)
{
    // The child has its own copy of the hand-moved clock, which nobody in the child would advance,
    // so its waits need real time.
    CClock::Install(nullptr);
    // Gives the receiver 1000 tries of 10 ms, about 10 s. When nTry reaches 1000 the child gives
    // up with exit code 20.
    for (int nTry = 0; bWaitForReceiver && !CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); ++nTry) {
        if (nTry == 1000)
            return 20;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool bShown = false;
    // The responder copied by the fork would record into the child's own memory, where the test
    // cannot look. This one sets a flag that travels back in the exit code.
    SetMessageBoxResponder([&bShown](const SMessageBoxRequest&) {
        bShown = true;
        SMessageBoxAnswer answer;
        answer.m_nResult = IDOK;
        return answer;
    });
    CInstanceMutex mutex;
    const ESecondInstanceOutcome eOutcome = CheckSecondInstance(mutex, nRequestedMode, strCommandLine);
    // Because a shown message adds 10, comparing the exit code with the bare HandedOver value
    // checks both the outcome and the silence.
    return static_cast<int>(eOutcome) + (bShown ? 10 : 0);
}

struct SSingleInstanceHandOverCase {
    const char* pszName;
    int nRequestedMode; // what the second start's command line asks for
    std::vector<std::u16string> aExpectedCalls;
};

void PrintTo(const SSingleInstanceHandOverCase& c, std::ostream* pStream)
{
    *pStream << c.pszName;
}

class SingleInstanceProcessTest : public SingleInstanceTestFixture,
                                  public ::testing::WithParamInterface<SSingleInstanceHandOverCase> {};

TEST_P(SingleInstanceProcessTest, SecondStartHandsOverItsUIModeAndEndsSilently)
{
    const SSingleInstanceHandOverCase& c = GetParam();
    CInstanceMutex mutex;
    // The mutex is taken before the child is started, so the child is certain to find another
    // instance.
    ASSERT_EQ(CheckSecondInstance(mutex, kUIModeUnset), ESecondInstanceOutcome::FirstInstance);
    ASSERT_TRUE(mutex.IsHeld());
    const pid_t nChild = StartChildProcess([&c] { return RunSingleInstanceChild(c.nRequestedMode); });
    ASSERT_GT(nChild, 0);
    auto created = m_receivers.CreateHandOver(m_hFrame);
    ASSERT_TRUE(created.IsOk()) << created.Error().m_strMessage;
    ASSERT_TRUE(PumpUntil([] { return !g_aSingleInstanceTestCommands.empty(); }));
    ASSERT_EQ(g_aSingleInstanceTestCommands.size(), 1u);
    EXPECT_EQ(g_aSingleInstanceTestCommands[0].first, static_cast<WPARAM>(HVC_SECOND_INSTANCE_LAUNCHED));
    const int nMode = static_cast<int>(g_aSingleInstanceTestCommands[0].second);
    EXPECT_EQ(nMode, c.nRequestedMode);

    // Has to come before the wait for the child. The child ends as HandedOver only once its launch
    // is handled, and the wait blocks the thread that would do it.
    HandleSecondInstanceLaunched(nMode, m_host);
    const int nStatus = WaitForChildProcess(nChild);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), static_cast<int>(ESecondInstanceOutcome::HandedOver))
        << "the second start ends without a message once the launch is handled";
    EXPECT_EQ(m_host.m_aCalls, c.aExpectedCalls);
    // A hand-over passes on the request, not the mutex; the running instance still holds it.
    EXPECT_TRUE(mutex.IsHeld());
}

// A start that asks for mode 1 changes the mode and then restores the window. With kUIModeUnset
// there is no mode to set, so only the restore is expected.
INSTANTIATE_TEST_SUITE_P(Modes, SingleInstanceProcessTest,
                         ::testing::Values(SSingleInstanceHandOverCase{"Mini", 1, {u"mode 1", u"restore"}},
                                           SSingleInstanceHandOverCase{"FilesOnly", kUIModeUnset, {u"restore"}}),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(SingleInstanceTestFixture, ASecondStartWaitsForTheReceiversAndItsCommandLineRunsBeforeItsModeArrives)
{
    CInstanceMutex mutex;
    ASSERT_EQ(CheckSecondInstance(mutex, kUIModeUnset), ESecondInstanceOutcome::FirstInstance);
    // The last argument, false, skips the child's wait for a listening receiver, so it can begin
    // its check while none exists.
    const pid_t nChild = StartChildProcess(
        [] { return RunSingleInstanceChild(kUIModeUnset, u"/Play /m/b.wav|Zone=1", false); });
    ASSERT_GT(nChild, 0);
    // Still starting: the receivers come a moment after the second start began to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The file command channel is opened before the hand-over channel, so the command line has
    // somewhere to go by the time the mode can be handed over.
    auto created = m_receivers.CreateFileCommands(m_hFrame);
    ASSERT_TRUE(created.IsOk()) << created.Error().m_strMessage;
    created = m_receivers.CreateHandOver(m_hFrame);
    ASSERT_TRUE(created.IsOk()) << created.Error().m_strMessage;

    ASSERT_TRUE(PumpUntil([] { return !g_aSingleInstanceTestCommands.empty(); }));
    // The launch has arrived but is not handled yet, so the list holds the command line and no
    // restore. The restore is added only by the call below.
    EXPECT_EQ(m_host.m_aCalls, std::vector<std::u16string>{u"run /Play /m/b.wav|Zone=1"});
    HandleSecondInstanceLaunched(static_cast<int>(g_aSingleInstanceTestCommands[0].second), m_host);
    const int nStatus = WaitForChildProcess(nChild);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), static_cast<int>(ESecondInstanceOutcome::HandedOver));
    EXPECT_EQ(m_host.m_aCalls, (std::vector<std::u16string>{u"run /Play /m/b.wav|Zone=1", u"restore"}));
}

TEST_F(SingleInstanceTestFixture, HiddenRunningInstanceShowsItsViewsInTheStartupMode)
{
    // A hidden instance that is asked for no mode shows its views, takes the startup setting (2)
    // and restores its window last.
    m_host.m_nUIMode = kUIModeHidden;
    HandleSecondInstanceLaunched(kUIModeUnset, m_host);
    EXPECT_EQ(m_host.m_aCalls, (std::vector<std::u16string>{u"views", u"mode 2", u"restore"}));

    m_host.m_aCalls.clear();
    // Even an explicit request for mode 1 is ignored once the host reports that it is shutting
    // down.
    m_host.m_bShuttingDown = true;
    HandleSecondInstanceLaunched(1, m_host);
    EXPECT_TRUE(m_host.m_aCalls.empty()) << "a closing instance does nothing";
}

TEST_F(SingleInstanceTestFixture, SecondStartBecomesTheOnlyInstanceWhenTheFirstGoesMidWait)
{
    // The pipe tells the test when the child has the mutex. Without that signal the test could
    // take the mutex first and would have nothing to wait for.
    int aPipe[2];
    ASSERT_EQ(pipe(aPipe), 0);
    const pid_t nChild = StartChildProcess([&aPipe] {
        CInstanceMutex first;
        CreateInstanceMutex(GetInstanceMutexName(), first);
        const char chReady = IsAnotherInstance(first) ? 'n' : 'y';
        if (write(aPipe[1], &chReady, 1) != 1)
            return 3;
        // Keeps the mutex for another 300 ms after the signal, to give the test time to start
        // waiting.
        usleep(300 * 1000);
        return 0; // the kernel frees the lock with the process
    });
    ASSERT_GT(nChild, 0);
    char chReady = 0;
    ASSERT_EQ(read(aPipe[0], &chReady, 1), 1);
    close(aPipe[0]);
    close(aPipe[1]);
    ASSERT_EQ(chReady, 'y');

    CClock::Install(nullptr); // the child leaves in real time
    CInstanceMutex mutex;
    // Nobody answers this start. Its wait ends because the mutex becomes free, and the outcome
    // differs from the FirstInstance of a start that found no other.
    const ESecondInstanceOutcome eOutcome = CheckSecondInstance(mutex, 1);
    // The hand-moved clock is put back as soon as the timed part is over, before the checks.
    CClock::Install(&Clock());
    EXPECT_EQ(eOutcome, ESecondInstanceOutcome::BecameOnlyInstance);
    EXPECT_TRUE(mutex.IsHeld());
    EXPECT_FALSE(IsAnotherInstance(mutex));
    EXPECT_TRUE(m_aBoxes.empty());
    const int nStatus = WaitForChildProcess(nChild);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
}

// Two second starts at once: the first one's launch is handled while the second begins to
// wait; the first ends on that answer, and the second on its own, neither as a problem.
TEST_F(SingleInstanceTestFixture, TwoSecondStartsAtOnceBothEndHandedOver)
{
    CInstanceMutex running;
    ASSERT_EQ(CheckSecondInstance(running, kUIModeUnset), ESecondInstanceOutcome::FirstInstance);
    auto created = m_receivers.CreateHandOver(m_hFrame);
    ASSERT_TRUE(created.IsOk()) << created.Error().m_strMessage;
    constexpr int kWaiting = -1;
    // Atomic because the threads write the outcomes while the test polls them; -1 marks a start
    // that has not ended.
    std::atomic<int> anOutcomes[2] = {kWaiting, kWaiting};
    auto fnStart = [&](int nIndex) {
        return std::thread([&anOutcomes, nIndex] {
            CInstanceMutex mutex;
            // Start 0 asks for mode 1 and start 1 for mode 2, so the recorded calls show whose
            // launch was handled.
            anOutcomes[nIndex] = static_cast<int>(CheckSecondInstance(mutex, nIndex + 1));
        });
    };
    // Moves the clock on in small steps until the start ended (at most 6 s of it).
    auto fnAdvanceUntilEnded = [&](int nIndex) {
        // The real pause of 1 ms after each 10 ms step lets the waiting thread notice its answer
        // before much clock time has gone by; one large jump could push it past its time limit.
        for (int nMs = 0; anOutcomes[nIndex] == kWaiting && nMs <= 6000; nMs += 10) {
            Clock().Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Pump();
        }
        return anOutcomes[nIndex].load();
    };

    std::thread first = fnStart(0);
    ASSERT_TRUE(PumpUntil([] { return g_aSingleInstanceTestCommands.size() == 1; }));
    HandleSecondInstanceLaunched(static_cast<int>(g_aSingleInstanceTestCommands[0].second), m_host);
    std::thread second = fnStart(1);
    // The clock has not been advanced yet, and the second launch is in before the first start is
    // driven to its end, so the two waits overlap.
    ASSERT_TRUE(PumpUntil([] { return g_aSingleInstanceTestCommands.size() == 2; }));
    EXPECT_EQ(fnAdvanceUntilEnded(0), static_cast<int>(ESecondInstanceOutcome::HandedOver));
    first.join();

    HandleSecondInstanceLaunched(static_cast<int>(g_aSingleInstanceTestCommands[1].second), m_host);
    EXPECT_EQ(fnAdvanceUntilEnded(1), static_cast<int>(ESecondInstanceOutcome::HandedOver));
    second.join();
    EXPECT_EQ(m_host.m_aCalls, (std::vector<std::u16string>{u"mode 1", u"restore", u"mode 2", u"restore"}));
    EXPECT_TRUE(m_aBoxes.empty()) << "a hand-over that was taken is no problem";
}

// The clock moves on a thread of its own while the start-up waits.
class SingleInstanceThreadTest : public SingleInstanceTestFixture {};

TEST_F(SingleInstanceThreadTest, UnansweredSecondStartShowsTheProblemAfterFiveSeconds)
{
    CInstanceMutex running;
    // Only the mutex is taken. No receivers are created, so the start finds a running instance but
    // no one to hand over to.
    CreateInstanceMutex(GetInstanceMutexName(), running);
    ASSERT_FALSE(IsAnotherInstance(running));

    // The running instance never answers; the clock moves on another thread.
    std::atomic<bool> bDone = false;
    // Adds up the clock time that has passed, so the test can check that the start used its whole
    // time limit before it reported a problem.
    std::atomic<uint64_t> nAdvanced = 0;
    std::thread mover([&] {
        while (!bDone) {
            Clock().Advance(100);
            nAdvanced += 100;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    CInstanceMutex mutex;
    const ESecondInstanceOutcome eOutcome = CheckSecondInstance(mutex, kUIModeUnset);
    bDone = true;
    // Joined before the checks, because an ASSERT that returned with the thread still joinable
    // would end the whole process.
    mover.join();

    EXPECT_EQ(eOutcome, ESecondInstanceOutcome::Problem);
    EXPECT_GT(nAdvanced.load(), kSecondInstanceTimeoutMs);
    EXPECT_FALSE(mutex.IsHeld());
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_strCaption, u"Problem Running Halvora");
    // The first 50 characters reach up to the P that opens the second sentence; the rest of the
    // text is checked only for one phrase.
    EXPECT_EQ(std::u16string_view(m_aBoxes[0].m_strText).substr(0, 50),
              u"Halvora is running, but there may be a problem.  P");
    EXPECT_NE(m_aBoxes[0].m_strText.find(u"2.  Halvora and Quillon"), std::u16string::npos);
}

TEST_F(SingleInstanceTestFixture, FileCommandsRunWithoutTheirQuotesAndOverlongOnesAreRefused)
{
    auto created = m_receivers.CreateFileCommands(m_hFrame);
    ASSERT_TRUE(created.IsOk()) << created.Error().m_strMessage;
    // A file command brings a hidden instance to mode 0, unlike a launch, which uses the startup
    // setting.
    m_host.m_nUIMode = kUIModeHidden;

    // One quote opens before /Play and the other closes after the path, so they are split over the
    // two arguments. The host has to get the joined text without them and with the space in the
    // path kept.
    ASSERT_TRUE(ExecuteZNFileCommand(u"\"/Play", u"/home/x/a b.mp3\""));
    ASSERT_TRUE(PumpUntil([] { return !g_aSingleInstanceTestFileResults.empty(); }));
    EXPECT_EQ(m_host.m_aCalls, (std::vector<std::u16string>{u"mode 0", u"run /Play /home/x/a b.mp3"}))
        << "a hidden instance shows itself first";

    m_host.m_aCalls.clear();
    // "/Play " adds six characters to a run that already has the full permitted length, so the
    // command is six over the limit.
    const CWString strLong = CWString(u"/Play ") + CWString(std::u16string(kMaxFileCommandLength, u'a').c_str());
    (void)CPostString::Send(GetFileCommandChannelName(), strLong);
    // Waits for a result and not for a host call, since a refused command makes no call.
    ASSERT_TRUE(PumpUntil([] { return g_aSingleInstanceTestFileResults.size() == 2; }));
    EXPECT_FALSE(g_aSingleInstanceTestFileResults[1]);
    EXPECT_TRUE(m_host.m_aCalls.empty());
}

struct SSingleInstanceModeTextCase {
    const char16_t* pszText;
    bool bValid;
    int nMode;
};

void PrintTo(const SSingleInstanceModeTextCase& c, std::ostream* pStream)
{
    *pStream << '"' << CWString(c.pszText).ToUtf8() << '"';
}

class SingleInstanceModeTextTest : public ::testing::TestWithParam<SSingleInstanceModeTextCase> {};

TEST_P(SingleInstanceModeTextTest, OnlyABoundedNumberIsAMode)
{
    // No case expects this start value, so a valid text passes only if the parser really wrote its
    // number.
    int nMode = 12345;
    EXPECT_EQ(ParseHandOverMode(GetParam().pszText, nMode), GetParam().bValid) << CWString(GetParam().pszText).ToUtf8();
    // For a refused text nothing is required of nMode; the 0 in those rows is not compared.
    if (GetParam().bValid) {
        EXPECT_EQ(nMode, GetParam().nMode);
    }
}

// The limits are those of a 32-bit int: -2147483648 is accepted, while 2147483648, one above the
// largest value, is refused. A number followed by other text is refused as a whole and not read up
// to its last digit.
INSTANTIATE_TEST_SUITE_P(Texts, SingleInstanceModeTextTest,
                         ::testing::Values(SSingleInstanceModeTextCase{u"1", true, 1},
                                           SSingleInstanceModeTextCase{u"-2000", true, -2000},
                                           SSingleInstanceModeTextCase{u"-2147483648", true, INT32_MIN},
                                           SSingleInstanceModeTextCase{u"2147483648", false, 0},
                                           SSingleInstanceModeTextCase{u"", false, 0},
                                           SSingleInstanceModeTextCase{u"-", false, 0},
                                           SSingleInstanceModeTextCase{u"1; rm -rf ~", false, 0},
                                           SSingleInstanceModeTextCase{u"/Mini", false, 0}));

} // namespace
