/*
 * Checks that window objects and posted payloads are released exactly once, even when the release
 * is requested from inside a handler. The window tests send a message whose handler closes or
 * drops its own object, then compare the release counters and the handle map. The payload tests
 * hand ownership to a message and follow it through adoption, window destruction, a failed post
 * and a worker thread.
 */
#include <thread>

#include "KitTestSupport.h"
#include "ui/framework/PostedPayload.h"

using namespace kit_test;

namespace {

class LifetimeTest : public CKitTest {};

// Counts its copies' destruction, to show a payload is freed exactly once.
struct SKitLifetimePayload {
    explicit SKitLifetimePayload(int* pnFreed) : m_pnFreed(pnFreed) {}
    ~SKitLifetimePayload() { ++*m_pnFreed; }
    // Points at a counter in the test, which has to outlive the payload because the destructor
    // writes through it.
    int* m_pnFreed;
};

// Lies in the WM_USER range, which Win32 leaves to a window class for its own messages.
constexpr UINT kKitLifetimePayloadMessage = WM_USER + 40;

} // namespace

TEST_F(LifetimeTest, AHandlerThatClosesItsOwnWindowOutlivesTheRelease)
{
    auto spWnd = MakeVXWnd<CRecordingWnd>();
    ASSERT_TRUE(CreateTop(spWnd.get()));
    // Runs nested inside the button handler: the click sends WM_CLOSE, which destroys the window,
    // which drops the owner. Two message calls are still on the stack at this point, so deleting
    // the object here would leave them running on freed memory.
    spWnd->m_fnOnDestroyed = [&](CRecordingWnd&) { spWnd.reset(); };
    spWnd->m_fnOnLButtonDown = [](CRecordingWnd& self) { SendMessageW(self.GetHwnd(), WM_CLOSE, 0, 0); };
    // Saved up front, because the owning pointer is null after the click.
    HWND hWnd = spWnd->GetHwnd();

    SendMessageW(hWnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(spWnd, nullptr);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(CRecordingWnd::s_nReleased, 1) << "released once, after the outermost handler returned";
    EXPECT_EQ(VXWnd::FromHandle(hWnd), nullptr);
}

TEST_F(LifetimeTest, AHandlerThatReleasesItsObjectDirectlyRunsToItsEnd)
{
    auto spWnd = MakeVXWnd<CRecordingWnd>();
    ASSERT_TRUE(CreateTop(spWnd.get()));
    int nBusyInside = 0;
    spWnd->m_fnOnLButtonDown = [&](CRecordingWnd& self) {
        spWnd.reset();
        // Uses the object after its owner let go of it. This works because the release waits until
        // the busy depth, 1 here, is back to zero; the lambda itself is also stored in that
        // object.
        nBusyInside = self.GetBusyDepth();
        EXPECT_EQ(CRecordingWnd::s_nReleased, 0) << "not while the handler runs";
    };
    SendMessageW(spWnd->GetHwnd(), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(nBusyInside, 1);
    EXPECT_EQ(CRecordingWnd::s_nReleased, 1);
    EXPECT_EQ(GetHandleMapCount(), 0) << "the window went with its object";
}

TEST_F(LifetimeTest, AChildHandlerThatDestroysItsParentReleasesBothOnce)
{
    auto spParent = MakeVXWnd<CRecordingWnd>();
    ASSERT_TRUE(CreateTop(spParent.get()));
    auto spChild = MakeVXWnd<CRecordingWnd>();
    ASSERT_TRUE(VXWnd::CreateChildWindow(spChild.get(), u"", kKitClass, WS_CHILD | WS_VISIBLE, VXRect(0, 0, 20, 20),
                                         VXWndRef::FromWnd(spParent.get())));
    HWND hChild = spChild->GetHwnd();
    // The parent's owner drops both objects when the parent's window goes.
    spParent->m_fnOnDestroyed = [&](CRecordingWnd&) {
        spChild.reset();
        spParent.reset();
    };
    // Destroying the parent window takes the child window with it, so both objects are dropped
    // while this child handler is still running.
    spChild->m_fnOnLButtonDown = [](CRecordingWnd& self) { self.GetParentRef().GetWnd()->Destroy(); };

    SendMessageW(hChild, WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(IsWindow(hChild));
    EXPECT_EQ(CRecordingWnd::s_nReleased, 2);
    EXPECT_EQ(CRecordingWnd::s_nLive, 0);
    EXPECT_EQ(GetHandleMapCount(), 0);
}

TEST_F(LifetimeTest, AnObjectOnAForeignWindowPutsItsProcedureBackWhenReleased)
{
    HWND hForeign = MakeForeign();
    {
        CRecordingWnd wnd;
        wnd.Attach(hForeign);
        ASSERT_TRUE(wnd.Subclass());
    }
    EXPECT_EQ(VXWnd::FromHandle(hForeign), nullptr) << "the map never keeps a freed object";
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hForeign, GWLP_WNDPROC)), &ForeignProc);
    EXPECT_TRUE(IsWindow(hForeign)) << "a window it did not create stays";
}

TEST_F(LifetimeTest, APostedPayloadIsFreedOnceWhateverHappensToTheWindow)
{
    struct SCase {
        bool bPostToDeadWindow;
        bool bDestroyBeforePump;
        bool bAdopt;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {false, false, true, "adopted by the receiver"},
        {false, false, false, "left alone by the receiver: freed with the window"},
        {false, true, false, "the window is gone before the message is handled"},
        {true, false, false, "the post fails"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Declared outside the inner block, since a payload may be freed as late as the
        // destruction of the window.
        int nFreed = 0;
        // Starts at -1 so that a handler that did not run fails the check for 0 below.
        int nFreedWhenAdopted = -1;
        {
            CRecordingWnd wnd;
            ASSERT_TRUE(CreateTop(&wnd));
            wnd.AddMessageHandler(kKitLifetimePayloadMessage, [&](WPARAM, LPARAM lParam) -> LRESULT {
                if (c.bAdopt) {
                    auto spPayload = AdoptPostedPayload<SKitLifetimePayload>(static_cast<UINT_PTR>(lParam));
                    EXPECT_NE(spPayload, nullptr);
                    // The first adoption takes the ownership out, so a second one with the same
                    // value gets null instead of a second owner.
                    EXPECT_EQ(AdoptPostedPayload<SKitLifetimePayload>(static_cast<UINT_PTR>(lParam)), nullptr);
                    // Still 0 here, because the adopted pointer lives until the end of this block.
                    nFreedWhenAdopted = nFreed;
                }
                return 0;
            });
            HWND hTarget = c.bPostToDeadWindow ? reinterpret_cast<HWND>(0x7777) : wnd.GetHwnd();
            const bool bPosted = PostOwnedMessage(hTarget, kKitLifetimePayloadMessage,
                                                  std::make_unique<SKitLifetimePayload>(&nFreed),
                                                  EPayloadParam::LParam);
            // Ownership passes to the call even when the post fails; the count of 1 below covers
            // that row too.
            EXPECT_EQ(bPosted, !c.bPostToDeadWindow);
            if (c.bDestroyBeforePump)
                wnd.Destroy();
            Pump();
        }
        Pump();
        EXPECT_EQ(nFreed, 1);
        if (c.bAdopt) {
            EXPECT_EQ(nFreedWhenAdopted, 0);
        }
        EXPECT_EQ(GetPostedPayloadCount(), 0);
    }
}

TEST_F(LifetimeTest, PayloadsPostedFromAWorkerThreadAreAdoptedOnTheUiThread)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    int nFreed = 0;
    int nAdopted = 0;
    wnd.AddMessageHandler(kKitLifetimePayloadMessage, [&](WPARAM wParam, LPARAM) -> LRESULT {
        // The adopted pointer is a temporary, so each payload is freed at the end of this
        // statement.
        nAdopted += AdoptPostedPayload<SKitLifetimePayload>(static_cast<UINT_PTR>(wParam)) != nullptr;
        return 0;
    });
    constexpr int kPosts = 50;
    std::thread worker([&] {
        for (int i = 0; i < kPosts; ++i)
            PostOwnedMessage(wnd.GetHwnd(), kKitLifetimePayloadMessage, std::make_unique<SKitLifetimePayload>(&nFreed),
                             EPayloadParam::WParam);
    });
    // Joining before pumping queues all 50 messages first and keeps the plain counters free of
    // concurrent access.
    worker.join();
    Pump();
    EXPECT_EQ(nAdopted, kPosts);
    EXPECT_EQ(nFreed, kPosts);
}
