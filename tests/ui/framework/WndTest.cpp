/*
 * Exercises the kit's window object against live Win32 windows: how it is bound to a handle, how
 * messages reach its handlers, and how subclassing passes on what the object leaves. The recording
 * window logs the messages and handler calls it gets, and the tests compare those logs with what
 * they sent. Binding during creation or after it decides whether the object sees WM_CREATE, and
 * with that whether it counts as alive and gets notices. The handle map, the subclass map and the
 * user alert are shared between windows, so some tests check that entries are gone or put the old
 * value back.
 */
#include <future>
#include <thread>

#include "KitTestSupport.h"
#include "platform/gdi/Icon.h"
#include "platform/window/Paint.h"
#include "system/tools/ToolsModule.h"
#include "ui/framework/HiddenWnd.h"
#include "ui/framework/SubclassMap.h"
#include "ui/framework/UserAlert.h"

using namespace kit_test;

namespace {

class WndTest : public CKitTest {};

// True when the wanted messages occur in this order, with others allowed in between. Seen 1, 9, 2
// matches wanted 1, 2, since 9 is skipped; an empty wanted list matches anything.
bool KitWndTestSawInOrder(const std::vector<UINT>& anSeen, const std::vector<UINT>& anWanted)
{
    size_t nNext = 0;
    for (UINT n : anSeen) {
        if (nNext < anWanted.size() && n == anWanted[nNext])
            ++nNext;
    }
    return nNext == anWanted.size();
}

} // namespace

TEST_F(WndTest, EarlyBindingDeliversTheCreationMessagesToTheHandlers)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 300, 200), true, WS_OVERLAPPEDWINDOW));
    // An overlapped window gets WM_GETMINMAXINFO even before WM_NCCREATE, so the object must be
    // bound before the first message, not on WM_NCCREATE.
    EXPECT_TRUE(KitWndTestSawInOrder(wnd.m_anMessages, {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(wnd.m_astrCalls, (std::vector<std::string>{"OnGetMinMaxInfo", "OnCreate"}));
    EXPECT_TRUE(wnd.IsAlive());
    EXPECT_TRUE(wnd.IsCreated());
    EXPECT_EQ(VXWnd::FromHandle(wnd.GetHwnd()), &wnd);
}

TEST_F(WndTest, LateBindingMissesTheCreationMessagesButGetsTheRest)
{
    CRecordingWnd wnd;
    // With false the object is bound only once the window exists, so whatever was sent during
    // creation has already gone by.
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 300, 200), false, WS_OVERLAPPEDWINDOW));
    EXPECT_FALSE(wnd.Saw(WM_NCCREATE));
    EXPECT_FALSE(wnd.Saw(WM_CREATE));
    EXPECT_TRUE(wnd.m_astrCalls.empty());
    SendMessageW(wnd.GetHwnd(), WM_USER + 1, 0, 0);
    EXPECT_TRUE(wnd.Saw(WM_USER + 1));
}

TEST_F(WndTest, ASubclassedForeignWindowForwardsWhatTheObjectLeaves)
{
    HWND hForeign = MakeForeign();
    CRecordingWnd wnd;
    // Attach only ties the object to the handle; messages reach it once Subclass has put the kit's
    // procedure in place.
    wnd.Attach(hForeign);
    ASSERT_TRUE(wnd.Subclass());
    // Saving the current procedure a second time would record the kit's own as the previous one,
    // and forwarding would then call itself without end.
    ASSERT_TRUE(wnd.Subclass()) << "a second subclass changes nothing";
    EXPECT_EQ(wnd.GetPrevWndProc(), &ForeignProc);
    EXPECT_FALSE(wnd.Saw(WM_CREATE));

    ForeignLog().clear();
    EXPECT_EQ(SendMessageW(hForeign, WM_USER + 77, 0, 0), 770) << "the class procedure still answers";
    EXPECT_TRUE(wnd.Saw(WM_USER + 77));
    // Exactly one entry: the object saw the message first and passed it on once, without a second
    // call to the class procedure.
    EXPECT_EQ(ForeignLog(), std::vector<UINT>{WM_USER + 77}) << "the class procedure got it once";

    // Unsubclass comes before the handle is let go, since the object needs the handle to put the
    // class procedure back.
    EXPECT_TRUE(wnd.Unsubclass());
    wnd.Attach(nullptr);
    EXPECT_EQ(SendMessageW(hForeign, WM_USER + 77, 0, 0), 770);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hForeign, GWLP_WNDPROC)), &ForeignProc);
}

TEST_F(WndTest, OnlyKitWindowsAnswerTheKitTest)
{
    HWND hForeign = MakeForeign();
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    EXPECT_TRUE(IsKitWindow(wnd.GetHwnd()));
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_VX_ISKITWINDOW, 0, 0), 1);
    EXPECT_FALSE(IsKitWindow(hForeign));
    // The class procedure does not know this message and returns 0, which is what tells a foreign
    // window from the kit's 1.
    EXPECT_EQ(SendMessageW(hForeign, WM_VX_ISKITWINDOW, 0, 0), 0);
    EXPECT_FALSE(IsKitWindow(nullptr));
}

TEST_F(WndTest, CreatingAgainForALiveWindowFailsAndCreatingNothing)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    HWND hFirst = wnd.GetHwnd();
    // The second attempt must fail without touching the binding, or the first window would be left
    // without its object.
    EXPECT_FALSE(CreateTop(&wnd));
    EXPECT_EQ(wnd.GetHwnd(), hFirst);
}

TEST_F(WndTest, ARefusedCreateFailsTheCreationAndLeavesTheObjectUnbound)
{
    CRecordingWnd wnd;
    // Refusing in the create handler makes Windows destroy the half-made window, so the object
    // must not keep its handle.
    wnd.m_bCreateResult = false;
    EXPECT_FALSE(CreateTop(&wnd));
    EXPECT_FALSE(wnd.IsWindow());
    EXPECT_FALSE(wnd.IsCreated());
}

TEST_F(WndTest, ANestedSendKeepsTheCurrentMessage)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    UINT nAfterNested = 0;
    WPARAM nWParamAfter = 0;
    // The handler sends its own window a second command while the first is still being handled.
    // The inner call has wParam 2 and returns at once, so the nesting stops there; afterwards the
    // current message must be the outer one again, with wParam 1.
    wnd.m_fnOnHVCommand = [&](WPARAM wParam, LPARAM) -> LRESULT {
        if (wParam == 1) {
            SendMessageW(wnd.GetHwnd(), WM_HVCOMMAND, 2, 0);
            nAfterNested = wnd.GetCurrentMessage();
            nWParamAfter = wnd.GetCurrentWParam();
        }
        return 0;
    };
    SendMessageW(wnd.GetHwnd(), WM_HVCOMMAND, 1, 0);
    EXPECT_EQ(nAfterNested, WM_HVCOMMAND);
    EXPECT_EQ(nWParamAfter, 1u);
}

TEST_F(WndTest, AWorkerThreadsSendReturnsTheUiThreadsResult)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    std::thread::id idHandler;
    wnd.m_fnOnHVCommand = [&](WPARAM wParam, LPARAM) -> LRESULT {
        idHandler = std::this_thread::get_id();
        return static_cast<LRESULT>(wParam) * 6;
    };
    HWND hWnd = wnd.GetHwnd();
    // A send from another thread is answered only when the window's own thread looks at its
    // messages. The loop below therefore alternates short waits with pumping; waiting on the
    // result alone would block both threads. The worker is given a copy of the handle and does not
    // touch the object. The answer is 7 * 6 = 42.
    auto result = std::async(std::launch::async, [hWnd] { return SendMessageW(hWnd, WM_HVCOMMAND, 7, 0); });
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        Pump();
    EXPECT_EQ(result.get(), 42);
    EXPECT_EQ(idHandler, std::this_thread::get_id());
}

TEST_F(WndTest, AMessageHandlerTakesOverFromTheDispatcher)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    int nHandled = 0;
    wnd.AddMessageHandler(WM_PAINT, [&](WPARAM, LPARAM) -> LRESULT {
        ++nHandled;
        // The handler replaces the normal painting, so it has to validate the window itself;
        // otherwise the area stays invalid and WM_PAINT keeps coming.
        ValidateRect(wnd.GetHwnd(), nullptr);
        return 0;
    });
    wnd.m_astrCalls.clear();
    InvalidateRect(wnd.GetHwnd(), nullptr, FALSE);
    UpdateWindow(wnd.GetHwnd());
    EXPECT_EQ(nHandled, 1);
    EXPECT_TRUE(wnd.m_astrCalls.empty()) << "OnPaint is not called";
}

TEST_F(WndTest, CommandsAndNoticesReachTheirHandlers)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    CRecordingWnd child;
    // The child's id 12 is the low word of the WM_COMMAND cases below, and is how a command leads
    // to the handler registered for this child.
    ASSERT_TRUE(VXWnd::Create(&child, 0, kKitClass, u"", WS_CHILD | WS_VISIBLE, 12, nullptr, true, true,
                              VXRect(0, 0, 10, 10), VXWndRef::FromWnd(&wnd)));
    int nCommands = 0;
    int nEditChanges = 0;
    wnd.AddCommandHandler(VXWndRef::FromWnd(&child), [&] { ++nCommands; });
    wnd.AddEditHandler(VXWndRef::FromWnd(&child), [&] { ++nEditChanges; });
    wnd.m_astrCalls.clear();

    struct SCase {
        UINT nMessage;
        WPARAM wParam;
        LPARAM lParam;
        std::vector<std::string> astrCalls;
        int nCommands;
        int nEditChanges;
        LRESULT nResult;
        const char* szWhy;
    };
    // The cast to the base comes before the integer, because a base can sit at another address
    // than the whole object and the conversion to LPARAM would not adjust it.
    const auto lChild = reinterpret_cast<LPARAM>(static_cast<VXMessageWnd*>(&child));
    // For WM_COMMAND the low word of wParam is the id and the high word the code, so (1 << 16) |
    // 12 means code 1 from control 12. An edit notice carries its kind in wParam and its sender in
    // lParam, and is answered with 1.
    const SCase kCases[] = {
        {WM_COMMAND, 12, 0, {}, 1, 0, 0, "code 0 runs the registered command handler"},
        {WM_COMMAND, (1u << 16) | 12, 0, {"SelChange 12", "Accelerator 12"}, 0, 0, 0, "code 1: both, in order"},
        {WM_COMMAND, (5u << 16) | 12, 0, {}, 0, 0, 0, "an unknown code calls nothing"},
        {WM_VX_EDITNOTIFY, 2, lChild, {"EditNotify 2"}, 0, 0, 1, "focus lost runs no registered handler"},
        {WM_VX_EDITNOTIFY, 1, lChild, {"EditNotify 1"}, 0, 1, 1, "a change runs the sender's handler"},
        {WM_VX_EDITNOTIFY, 1, 0, {"EditNotify 1"}, 0, 0, 1, "another sender's change runs nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The log and both counters start afresh for each case, so the expected numbers are per
        // message, not running totals.
        wnd.m_astrCalls.clear();
        nCommands = 0;
        nEditChanges = 0;
        EXPECT_EQ(SendMessageW(wnd.GetHwnd(), c.nMessage, c.wParam, c.lParam), c.nResult);
        EXPECT_EQ(wnd.m_astrCalls, c.astrCalls);
        EXPECT_EQ(nCommands, c.nCommands);
        EXPECT_EQ(nEditChanges, c.nEditChanges);
    }
}

TEST_F(WndTest, NoticesBeforeCreationGoToDefaultProcessing)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 300, 200), false));
    EXPECT_FALSE(wnd.IsAlive()) << "bound late, it never saw WM_CREATE";
    // An alive window answers this notice with 1; the 0 shows that it went past the handlers to
    // default processing.
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_VX_EDITNOTIFY, 1, 0), 0);
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_COMMAND, 12, 0), 0);
    EXPECT_TRUE(wnd.m_astrCalls.empty());
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_VX_ISKITWINDOW, 0, 0), 1) << "the kit test answers all the same";
}

TEST_F(WndTest, TheWheelDeltaArrivesUnsignedWithAClientPoint)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(100, 50, 400, 250)));
    // The wheel delta travels in the high word: -120 as 16 bits is 65416, and the handler receives
    // it without sign extension.
    const WPARAM wParam = static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16;
    SendMessageW(wnd.GetHwnd(), WM_MOUSEWHEEL, wParam, MAKELPARAM(110, 70));
    EXPECT_EQ(wnd.m_nWheelDelta, 65416u);
    // The message carries screen coordinates; with the window at (100, 50), the point (110, 70)
    // becomes (10, 20).
    EXPECT_EQ(wnd.m_ptWheel, VXPoint(10, 20));
}

TEST_F(WndTest, AClickOnAModalPopupsDisabledOwnerBringsThePopupForward)
{
    // Records beeps and flashes instead of making them, so the test can check them without sound
    // or timing.
    struct SKitWndTestAlert : IVXUserAlert {
        void Beep(UINT nType) override { anBeeps.push_back(nType); }
        void Flash(HWND hWnd, DWORD, UINT nCount, DWORD nRate) override
        {
            hFlashed = hWnd;
            nFlashes = nCount;
            nFlashRate = nRate;
        }
        std::vector<UINT> anBeeps;
        HWND hFlashed = nullptr;
        UINT nFlashes = 0;
        DWORD nFlashRate = 0;
    } alert;
    // The alert lives on this test's stack, so the old one must be put back before the test ends.
    IVXUserAlert* pOldAlert = SetUserAlert(&alert);

    CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(0, 0, 300, 300)));
    HWND hPopup = MakeForeign(WS_POPUP | WS_VISIBLE, owner.GetHwnd(), RECT{400, 0, 500, 100});
    HWND hOther = MakeForeign(WS_POPUP | WS_VISIBLE, nullptr, RECT{600, 0, 700, 100});
    // A disabled owner with an enabled popup is the state a modal dialog leaves. The third window
    // takes the foreground so that the first click has something to change.
    EnableWindow(owner.GetHwnd(), FALSE);
    SetForegroundWindow(hOther);

    // (50, 50) lies in the owner and outside the popup, which starts at x 400. The first click
    // only brings the popup forward; the second finds it already there, so it beeps and flashes
    // instead.
    CInputInjector::Click(50, 50);
    Pump();
    EXPECT_EQ(GetForegroundWindow(), hPopup);
    EXPECT_TRUE(alert.anBeeps.empty());

    CInputInjector::Click(50, 50);
    Pump();
    EXPECT_EQ(alert.anBeeps, std::vector<UINT>{kVXBeepInformation});
    EXPECT_EQ(alert.hFlashed, hPopup);
    EXPECT_EQ(alert.nFlashes, 3u);
    EXPECT_EQ(alert.nFlashRate, 150u);
    SetUserAlert(pOldAlert);
}

TEST_F(WndTest, AnUnsubclassBeneathAnotherSubclassForwardsUntilTheWindowIsGone)
{
    HWND hForeign = MakeForeign();
    {
        CRecordingWnd wnd;
        wnd.Attach(hForeign);
        ASSERT_TRUE(wnd.Subclass());
        // Another component subclasses over the kit, calling on to the kit's procedure.
        static WNDPROC s_pfnBelow = nullptr;
        // The plus turns the lambda into a plain function pointer, which is possible only because
        // it captures nothing; the procedure below is therefore kept in a static.
        s_pfnBelow = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            hForeign, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT n, WPARAM w, LPARAM l) -> LRESULT {
                return CallWindowProcW(s_pfnBelow, h, n, w, l);
            })));
        // The kit's procedure is no longer the outermost, so restoring the old one would cut the
        // other component out of the chain. An entry stays in the map instead and keeps
        // forwarding.
        EXPECT_TRUE(wnd.Unsubclass());
        EXPECT_EQ(CSubclassMap::Get().GetCount(), 1);
        wnd.Attach(nullptr);
    }
    EXPECT_EQ(SendMessageW(hForeign, WM_USER + 77, 0, 0), 770) << "the object is gone; the forwarding entry routes";

    DestroyWindow(hForeign);
    HWND hOther = MakeForeign();
    CRecordingWnd unbound;
    unbound.Attach(hOther);
    ASSERT_TRUE(unbound.Subclass());
    unbound.Attach(nullptr); // the kit procedure stays, the object leaves: the next message is unbound
    // The purge is set off by a message that reaches the kit's procedure with no object bound,
    // once the clock has moved on.
    Clock().Advance(1001);
    SendMessageW(hOther, WM_USER, 0, 0);
    EXPECT_EQ(CSubclassMap::Get().GetCount(), 0) << "the dead window's entry is purged";
}

TEST_F(WndTest, TheHiddenWindowIsAMessageOnlyKitWindow)
{
    VXHiddenWnd hidden;
    ASSERT_TRUE(hidden.CreateHidden());
    EXPECT_TRUE(hidden.CreateHidden()) << "made once";
    // Message-only windows are left out of ordinary searches and are found only under
    // HWND_MESSAGE.
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kVXNotificationClass, kVXNotificationTitle), hidden.GetHwnd());
    EXPECT_TRUE(IsKitWindow(hidden.GetHwnd()));
    EXPECT_FALSE(IsWindowVisible(hidden.GetHwnd()));
}

TEST_F(WndTest, ThePreTranslationChainClimbsToTheTopWindowAndStops)
{
    // Counts each message it is offered and takes only WM_USER + 1, so the counts show how far a
    // walk got.
    struct SKitWndTestTaker : CRecordingWnd {
        bool PreTranslateMessage(MSG* pMsg) override
        {
            ++nOffered;
            return pMsg->message == WM_USER + 1;
        }
        int nOffered = 0;
    };
    SKitWndTestTaker top;
    SKitWndTestTaker middle;
    ASSERT_TRUE(CreateTop(&top));
    ASSERT_TRUE(VXWnd::CreateChildWindow(&middle, u"", kKitClass, WS_CHILD | WS_VISIBLE, VXRect(0, 0, 50, 50),
                                         VXWndRef::FromWnd(&top)));
    HWND hLeaf = MakeForeign(WS_CHILD | WS_VISIBLE, middle.GetHwnd(), RECT{0, 0, 10, 10});

    MSG msg{hLeaf, WM_USER + 2, 0, 0, 0, {}};
    // The second argument is the window where the climb ends: starting at the leaf, the walk
    // offers the message to middle and goes no further.
    EXPECT_FALSE(PreTranslateChain(&msg, middle.GetHwnd()));
    EXPECT_EQ(middle.nOffered, 1);
    EXPECT_EQ(top.nOffered, 0) << "the chain ends after the top window";

    msg.message = WM_USER + 1;
    EXPECT_TRUE(PreTranslateChain(&msg, top.GetHwnd()));
    // This walk could have reached top, but middle took the message first, so top's count is still
    // 0.
    EXPECT_EQ(top.nOffered, 0) << "the first taker ends the walk";
    // A message without a window gives the walk nowhere to start, so nobody takes it.
    msg.hwnd = nullptr;
    EXPECT_FALSE(PreTranslateChain(&msg, top.GetHwnd()));
}

TEST_F(WndTest, AForeignClassCreatedWithEarlyBindingIsSubclassedFromItsFirstMessage)
{
    CRecordingWnd wnd;
    // Windows of this class start out with ForeignProc, so the kit's procedure has to be put in
    // place during creation, before WM_NCCREATE arrives, with ForeignProc kept as the one to
    // forward to.
    ASSERT_TRUE(VXWnd::Create(&wnd, 0, kForeignClass, u"", WS_POPUP, 0, nullptr, false, true, VXRect(0, 0, 50, 50),
                              VXWndRef()));
    m_ahWnd.push_back(wnd.GetHwnd());
    EXPECT_TRUE(wnd.Saw(WM_NCCREATE));
    EXPECT_EQ(wnd.GetPrevWndProc(), &ForeignProc);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd.GetHwnd(), GWLP_WNDPROC)), &KitWindowProc);
    EXPECT_NE(std::find(ForeignLog().begin(), ForeignLog().end(), WM_NCCREATE), ForeignLog().end())
        << "what the object leaves reaches the class procedure";
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_USER + 77, 0, 0), 770);
}

TEST_F(WndTest, DestroyingAWindowThatIsAlreadyGoneOnlyUnbinds)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    int nDestroyed = 0;
    wnd.m_fnOnDestroyed = [&](CRecordingWnd&) { ++nDestroyed; };
    HWND hWnd = wnd.GetHwnd();
    DestroyWindow(hWnd);
    EXPECT_EQ(VXWnd::FromHandle(hWnd), &wnd) << "destroyed from outside, it stays bound";
    // There is no window left to destroy, so the call returns false and the destroyed callback
    // does not run, yet the stale binding is removed.
    EXPECT_FALSE(wnd.Destroy());
    EXPECT_EQ(nDestroyed, 0);
    EXPECT_EQ(VXWnd::FromHandle(hWnd), nullptr);
    EXPECT_EQ(wnd.GetHwnd(), nullptr);
}

TEST_F(WndTest, TheHandleMapIsReadFromAnotherThreadWhileWindowsComeAndGo)
{
    std::atomic<bool> bStop{false};
    std::atomic<HWND> hLatest{nullptr};
    // Looks up handles while the main thread adds and removes them. The result is discarded,
    // because the object behind it may be gone by the time the lookup returns.
    std::thread reader([&] {
        while (!bStop) {
            (void)VXWnd::FromHandle(hLatest.load());
            (void)GetHandleMapCount();
        }
    });
    for (int i = 0; i < 50; ++i) {
        CRecordingWnd wnd;
        // EXPECT rather than ASSERT: an early return would destroy the reader while it is still
        // joinable, which ends the whole program.
        EXPECT_TRUE(CreateTop(&wnd));
        hLatest = wnd.GetHwnd();
    }
    bStop = true;
    reader.join();
    // Each window took itself out of the map at the end of its turn in the loop, so none is left.
    EXPECT_EQ(GetHandleMapCount(), 0);
}

TEST_F(WndTest, TheApplicationIconIsSetOnlyWhenAskedWithTheToolsModuleLoaded)
{
    // Notes each WM_SETICON with its kind and icon handle, then passes the message on to the
    // recording window as usual.
    struct CIconWnd : CRecordingWnd {
        LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
        {
            if (nMessage == WM_SETICON)
                m_anIconKinds.push_back({wParam, lParam});
            return CRecordingWnd::WindowProc(nMessage, wParam, lParam);
        }
        std::vector<std::pair<WPARAM, LPARAM>> m_anIconKinds;
    };
    CIconWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    // Loaded before both calls, so the first one is refused because of its flag and not because
    // the module is absent.
    ASSERT_TRUE(CToolsModule::Load());

    EXPECT_FALSE(VXWnd::SetApplicationIcon(VXWndRef::FromWnd(&wnd), false));
    EXPECT_TRUE(wnd.m_anIconKinds.empty());

    EXPECT_TRUE(VXWnd::SetApplicationIcon(VXWndRef::FromWnd(&wnd), true));
    // One call sends two messages, the big icon first and the small one second.
    ASSERT_EQ(2U, wnd.m_anIconKinds.size());
    EXPECT_EQ(static_cast<WPARAM>(ICON_BIG), wnd.m_anIconKinds[0].first);
    EXPECT_EQ(static_cast<WPARAM>(ICON_SMALL), wnd.m_anIconKinds[1].first);
    EXPECT_EQ(0, wnd.m_anIconKinds[1].second) << "the small icon is left to the system";
}
