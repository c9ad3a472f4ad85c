/*
 * Tests waiting on events, at first with zero time-outs on the test's own thread, where the result
 * shows which signals were there and which were taken. The later tests start waits on other
 * threads and hold to one order: start the wait, let WaitForBlockedWaiters confirm that it sleeps,
 * then set an event or advance the manual clock, and only then ask for the result. Time-outs thus
 * pass without real delay, apart from one test that installs the system clock. The fixture owns
 * most events and can release waits that are stuck.
 */
#include "platform/base/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include "platform/base/Event.h"
#include "support/HalvoraTest.h"

namespace {

// Generous: a bug fails the test instead of hanging it.
constexpr std::chrono::seconds kWaitRealTimeout(20);

// A wait on a thread of its own. If it has not finished when the test ends (a bug), the
// release callback sets everything free so the test fails instead of hanging.
class CWaitThread {
public:
    // The async launch policy starts the wait at once on another thread; a deferred one would not
    // run until its result was asked for.
    CWaitThread(std::function<DWORD()> fnWait, std::function<void()> fnRelease)
        : m_fnRelease(std::move(fnRelease)), m_future(std::async(std::launch::async, std::move(fnWait)))
    {
    }
    // The future of std::async blocks in its destructor until the task ends, so a wait that is
    // still asleep must be released first. After Result has taken the value the future is no
    // longer valid and nothing is left to release.
    ~CWaitThread()
    {
        if (m_future.valid() && m_future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            m_fnRelease();
    }

    // Ask before Result, not after it: once get has emptied the future, wait_for must not be
    // called on it.
    bool IsFinished() { return m_future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // The wait's result, or 0xDEAD when it did not end within the real time-out.
    DWORD Result()
    {
        if (m_future.wait_for(kWaitRealTimeout) != std::future_status::ready)
            return 0xDEAD;
        // Works once, because get takes the value out. After a time-out the future stays valid, so
        // the destructor still releases the wait.
        return m_future.get();
    }

private:
    std::function<void()> m_fnRelease;
    std::future<DWORD> m_future;
};

class CWaitTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        // The test body is over by now and its CWaitThread objects are gone, so no wait of theirs
        // still uses these handles.
        for (HANDLE h : m_ahEvents)
            CloseHandle(h);
        CHalvoraTest::TearDown();
    }

    // The fixture keeps the handle and closes it in TearDown. The list has no lock, so call this
    // on the test's thread only.
    HANDLE NewEvent(bool bManual, bool bInitial)
    {
        HANDLE h = CreateEventW(nullptr, bManual ? TRUE : FALSE, bInitial ? TRUE : FALSE, nullptr);
        EXPECT_NE(nullptr, h);
        m_ahEvents.push_back(h);
        return h;
    }

    // More than a look: a wait of zero takes the signal of an auto-reset event, so a second call
    // would answer false.
    static bool IsSignalled(HANDLE h) { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }

    std::unique_ptr<CWaitThread> StartWait(std::function<DWORD()> fnWait)
    {
        return std::make_unique<CWaitThread>(std::move(fnWait), [this] { ReleaseAll(); });
    }

    // Ends any wait a faulty build left hanging.
    void ReleaseAll()
    {
        // Setting the events ends waits without limit, and the day added below passes the
        // deadlines of the timed ones. An auto-reset event frees one waiter per set, but each
        // unfinished CWaitThread calls this for itself.
        for (HANDLE h : m_ahEvents)
            SetEvent(h);
        Clock().Advance(24ULL * 3600 * 1000);
    }

private:
    std::vector<HANDLE> m_ahEvents;
};

} // namespace

TEST_F(CWaitTest, EventResetModes)
{
    struct SCase {
        bool bManual;
        bool bInitial;
        DWORD dwFirst;
        DWORD dwSecond;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {false, false, WAIT_TIMEOUT, WAIT_TIMEOUT, "auto-reset, created clear"},
        {false, true, WAIT_OBJECT_0, WAIT_TIMEOUT, "auto-reset: a wait takes the signal"},
        {true, false, WAIT_TIMEOUT, WAIT_TIMEOUT, "manual-reset, created clear"},
        {true, true, WAIT_OBJECT_0, WAIT_OBJECT_0, "manual-reset: the signal stays"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HANDLE h = NewEvent(c.bManual, c.bInitial);
        EXPECT_EQ(c.dwFirst, WaitForSingleObject(h, 0));
        EXPECT_EQ(c.dwSecond, WaitForSingleObject(h, 0));

        // The waits above leave the event set or clear depending on the row; setting it first
        // gives the reset a signal to clear each time.
        ASSERT_TRUE(SetEvent(h));
        ASSERT_TRUE(ResetEvent(h));
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(h, 0)) << "reset clears the signal";
    }
}

TEST_F(CWaitTest, WaitAnyTakesOnlyTheLowestSignalledObject)
{
    HANDLE ah[] = {NewEvent(false, false), NewEvent(false, true), NewEvent(true, false), NewEvent(false, true)};
    EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(4, ah, FALSE, 0));
    EXPECT_EQ(WAIT_OBJECT_0 + 3, WaitForMultipleObjects(4, ah, FALSE, 0)) << "index 3 kept its signal";
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(4, ah, FALSE, 0));

    // Index 2 is set before index 0, yet index 0 is reported first: the position in the array
    // decides, not the order of the sets.
    SetEvent(ah[2]);
    SetEvent(ah[0]);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(4, ah, FALSE, 0));
    EXPECT_EQ(WAIT_OBJECT_0 + 2, WaitForMultipleObjects(4, ah, FALSE, 0));
    EXPECT_EQ(WAIT_OBJECT_0 + 2, WaitForMultipleObjects(4, ah, FALSE, 0)) << "a manual event stays signalled";
}

TEST_F(CWaitTest, WaitAllTakesNothingUntilEveryObjectIsSignalled)
{
    HANDLE hAuto = NewEvent(false, true);
    HANDLE hManual = NewEvent(true, false);
    HANDLE ah[] = {hAuto, hManual};

    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, ah, TRUE, 0));
    EXPECT_TRUE(IsSignalled(hAuto)) << "a failed wait-all must not consume the auto event";

    // Needed again, since the IsSignalled check above took the signal.
    SetEvent(hAuto);
    SetEvent(hManual);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, ah, TRUE, 0));
    EXPECT_FALSE(IsSignalled(hAuto));
    EXPECT_TRUE(IsSignalled(hManual));
}

TEST_F(CWaitTest, BadHandlesAndArgumentsFail)
{
    HANDLE hEvent = NewEvent(true, true);
    HANDLE hClosed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(hClosed));
    EXPECT_FALSE(CloseHandle(hClosed)) << "a handle closes once";
    EXPECT_FALSE(SetEvent(hClosed));
    EXPECT_FALSE(CloseHandle(nullptr));
    // Created after the close, when a freed value could be handed out again and make the stale
    // handle reach a new event.
    EXPECT_NE(hClosed, NewEvent(true, true)) << "handle values are not reused";

    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(hClosed, 0));
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(nullptr, 0));
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(INVALID_HANDLE_VALUE, 0));
    HANDLE ahWithClosed[] = {hEvent, hClosed};
    EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(2, ahWithClosed, FALSE, 0)) << "even though index 0 is signalled";
    EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(0, ahWithClosed, FALSE, 0));

    // One more than the limit. The event is signalled and repeats are allowed in a wait-any, so
    // only the count can cause the failure.
    std::vector<HANDLE> ahTooMany(MAXIMUM_WAIT_OBJECTS + 1, hEvent);
    EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(static_cast<DWORD>(ahTooMany.size()), ahTooMany.data(), FALSE, 0));

    HANDLE ahTwice[] = {hEvent, hEvent};
    EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(2, ahTwice, TRUE, 0)) << "one object twice in a wait-all";
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, ahTwice, FALSE, 0)) << "is fine in a wait-any";
}

TEST_F(CWaitTest, NamedEventsAreRefusedRatherThanSilentlyPrivate)
{
    EXPECT_EQ(nullptr, CreateEventW(nullptr, TRUE, FALSE, u"Some Shared Event"));
    HANDLE h = CreateEvent(nullptr, TRUE, FALSE, u"");
    EXPECT_NE(nullptr, h);
    CloseHandle(h);
}

TEST_F(CWaitTest, ThreadTimeOutExpiresOnlyWhenTheClockReachesIt)
{
    HANDLE hEvent = NewEvent(true, false);
    auto spWait = StartWait([&] { return WaitForSingleObject(hEvent, 5000); });

    // The wait must be asleep before the clock moves. Had it started after the advance, its 5000
    // ms would run from the later time and the last millisecond below would not end it.
    ASSERT_TRUE(WaitForBlockedWaiters(1, kWaitRealTimeout));
    Clock().Advance(4999);
    // Woken by the move, it must have re-checked and gone back to sleep.
    ASSERT_TRUE(WaitForBlockedWaiters(1, kWaitRealTimeout)) << "timed out before its deadline";
    EXPECT_FALSE(spWait->IsFinished());

    Clock().Advance(1);
    EXPECT_EQ(WAIT_TIMEOUT, spWait->Result());
}

TEST_F(CWaitTest, ThreadSignalEndsATimedWaitBeforeItsTimeOut)
{
    HANDLE ah[] = {NewEvent(false, false), NewEvent(false, false)};
    auto spWait = StartWait([&] { return WaitForMultipleObjects(2, ah, FALSE, 1000); });

    ASSERT_TRUE(WaitForBlockedWaiters(1, kWaitRealTimeout));
    // The manual clock does not move here, so the 1000 ms cannot run out and only this signal can
    // end the wait.
    SetEvent(ah[1]);
    EXPECT_EQ(WAIT_OBJECT_0 + 1, spWait->Result());
    EXPECT_FALSE(IsSignalled(ah[1]));
}

TEST_F(CWaitTest, ThreadAutoResetReleasesOneWaiterPerSet)
{
    HANDLE hEvent = NewEvent(false, false);
    HANDLE hOneDone = NewEvent(true, false);
    std::atomic<int> nReleased{0};
    auto fnWait = [&] {
        const DWORD dwResult = WaitForSingleObject(hEvent, INFINITE);
        // Counted before hOneDone is set, so the test's thread finds the count raised once its own
        // wait returns.
        ++nReleased;
        SetEvent(hOneDone);
        return dwResult;
    };
    auto spFirst = StartWait(fnWait);
    auto spSecond = StartWait(fnWait);
    ASSERT_TRUE(WaitForBlockedWaiters(2, kWaitRealTimeout));

    SetEvent(hEvent);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hOneDone, 60000));
    // The other waiter re-checks, finds the signal taken and sleeps on.
    ASSERT_TRUE(WaitForBlockedWaiters(1, kWaitRealTimeout));
    EXPECT_EQ(1, nReleased.load());
    EXPECT_FALSE(IsSignalled(hEvent));

    SetEvent(hEvent);
    // Either waiter may have been the first to go, so the results are fetched only after the
    // second set; asking earlier could block on the one still asleep.
    EXPECT_EQ(WAIT_OBJECT_0, spFirst->Result());
    EXPECT_EQ(WAIT_OBJECT_0, spSecond->Result());
    EXPECT_EQ(2, nReleased.load());
}

TEST_F(CWaitTest, ThreadManualResetReleasesEveryWaiter)
{
    HANDLE hEvent = NewEvent(true, false);
    std::vector<std::unique_ptr<CWaitThread>> aspWaits;
    for (int i = 0; i < 3; ++i)
        aspWaits.push_back(StartWait([&] { return WaitForSingleObject(hEvent, INFINITE); }));
    ASSERT_TRUE(WaitForBlockedWaiters(3, kWaitRealTimeout));
    SetEvent(hEvent);
    for (auto& spWait : aspWaits)
        EXPECT_EQ(WAIT_OBJECT_0, spWait->Result());
    EXPECT_TRUE(IsSignalled(hEvent));
}

TEST_F(CWaitTest, ThreadWaitAllWakesOnlyWhenTheLastObjectIsSet)
{
    HANDLE hManual = NewEvent(true, false);
    HANDLE hAuto = NewEvent(false, false);
    auto spWait = StartWait([&] {
        HANDLE ah[] = {hManual, hAuto};
        return WaitForMultipleObjects(2, ah, TRUE, INFINITE);
    });
    ASSERT_TRUE(WaitForBlockedWaiters(1, kWaitRealTimeout));

    SetEvent(hManual);
    // Whether or not the first signal woke it, the waiter has to be asleep again, as hAuto is
    // still clear.
    ASSERT_TRUE(WaitForBlockedWaiters(1, kWaitRealTimeout));
    EXPECT_FALSE(spWait->IsFinished());

    SetEvent(hAuto);
    EXPECT_EQ(WAIT_OBJECT_0, spWait->Result());
    EXPECT_TRUE(IsSignalled(hManual));
    EXPECT_FALSE(IsSignalled(hAuto));
}

TEST_F(CWaitTest, ThreadClosingAHandleDoesNotFreeTheObjectUnderAWait)
{
    // Not made by NewEvent, because the test closes this handle itself. The release callback
    // therefore goes through spObject, which still reaches the event when the handle is gone.
    HANDLE hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto spObject = CHandleTable::ReferenceAs<CEventObject>(hEvent);
    ASSERT_NE(nullptr, spObject);
    auto spWait = std::make_unique<CWaitThread>([&] { return WaitForSingleObject(hEvent, INFINITE); },
                                                [&] { spObject->Event().Set(); });
    // Closing earlier could beat the other thread to the handle lookup, and its wait would then
    // fail instead of sleeping.
    ASSERT_TRUE(WaitForBlockedWaiters(1, kWaitRealTimeout));

    ASSERT_TRUE(CloseHandle(hEvent));
    spObject->Event().Set();
    EXPECT_EQ(WAIT_OBJECT_0, spWait->Result());
}

// The real clock's path: the time-out is a real wait, so keep it short.
TEST_F(CWaitTest, TimeOutOnTheSystemClock)
{
    // Install hands back the clock it replaces, which is put back below. The check between them is
    // an EXPECT, since an ASSERT would return early and leave the system clock installed.
    IClock* pManual = CClock::Install(nullptr);
    HANDLE hEvent = NewEvent(true, false);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hEvent, 20));
    CClock::Install(pManual);
}

TEST_F(CWaitTest, ThreadWaitablesMixWithObjectsOfTheCaller)
{
    // The window layer adds its queue's waitable to the caller's handles this way.
    HANDLE hEvent = NewEvent(false, false);
    // Has no handle and is unknown to ReleaseAll, but setting hEvent would end this wait-any too.
    CWaitEvent queueEvent(CWaitEvent::EReset::Auto);
    auto spWait = StartWait([&] {
        // Shares ownership of the objects, so the plain pointers in apWaitables stay valid for as
        // long as the wait lasts.
        std::vector<std::shared_ptr<CKernelObject>> aspKeep;
        std::vector<CWaitable*> apWaitables;
        const HANDLE ah[] = {hEvent};
        if (!ReferenceWaitables(ah, aspKeep, apWaitables))
            return WAIT_FAILED;
        // Added after the one handle, so it has index 1 in the result.
        apWaitables.push_back(&queueEvent);
        return WaitResultToCode(WaitForWaitables(apWaitables, EWaitFor::Any, INFINITE));
    });
    ASSERT_TRUE(WaitForBlockedWaiters(1, kWaitRealTimeout));
    queueEvent.Set();
    EXPECT_EQ(WAIT_OBJECT_0 + 1, spWait->Result());
    EXPECT_FALSE(queueEvent.IsSet());
}
