/*
 * Checks that a creation hook ties the first window made on its thread to a waiting C++ object and
 * then steps aside. Each test puts hooks on the stack, makes a plain popup and looks at which
 * object received the handle. TakePending shows whether an object is still waiting, and a hook
 * that leaves its scope, normally or by an exception, must not touch later windows.
 */
#include "ui/framework/CreationHook.h"

#include <chrono>
#include <future>
#include <stdexcept>

#include "KitTestSupport.h"

namespace {

class CreationHookTest : public kit_test::CKitTest {
protected:
    static HWND MakePlain()
    {
        return CreateWindowExW(0, kit_test::kForeignClass, u"plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    }
};

TEST_F(CreationHookTest, OnlyTheFirstWindowAfterInstallIsBoundBeforeItsFirstMessage)
{
    kit_test::CRecordingWnd wnd;
    VXCreateHook hook(&wnd, true);
    HWND hFirst = MakePlain();
    EXPECT_EQ(hFirst, wnd.GetHwnd());
    ASSERT_FALSE(wnd.m_anMessages.empty());
    EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), wnd.m_anMessages.front()) << "bound before its first message";
    EXPECT_FALSE(hook.IsHooked()) << "the hook removed itself";
    EXPECT_EQ(nullptr, hook.TakePending());

    HWND hSecond = MakePlain();
    m_ahWnd.push_back(hSecond);
    EXPECT_EQ(hFirst, wnd.GetHwnd()) << "a later window is not bound";
    // Remove has to accept a hook that is already out, here twice in a row.
    hook.Remove();
    hook.Remove();
    DestroyWindow(hFirst);
}

TEST_F(CreationHookTest, AnInnerCreationGivesTheOuterOneItsPendingObjectBack)
{
    kit_test::CRecordingWnd outer;
    kit_test::CRecordingWnd inner;
    VXCreateHook outerHook(&outer, false);
    {
        VXCreateHook innerHook(&inner, true);
        HWND hInner = MakePlain();
        EXPECT_EQ(hInner, inner.GetHwnd());
        DestroyWindow(hInner);
    }
    // The inner hook used up the only window, so the outer object still waits and has no handle.
    EXPECT_EQ(&outer, outerHook.TakePending());
    EXPECT_EQ(nullptr, outer.GetHwnd());
}

TEST_F(CreationHookTest, ACreationLeftByAnExceptionUnhooksAndNoCreationHoldsUpAnotherThread)
{
    kit_test::CRecordingWnd wnd;
    try {
        VXCreateHook hook(&wnd, true);
        throw std::runtime_error("creation failed");
    } catch (const std::runtime_error&) {
    }
    // A creation under way here leaves another thread's creation free to run.
    kit_test::CRecordingWnd pending;
    VXCreateHook current(&pending, false);
    auto other = std::async(std::launch::async, [] {
        VXCreateHook hook(nullptr, false);
        return hook.TakePending();
    });
    ASSERT_EQ(std::future_status::ready, other.wait_for(std::chrono::seconds(30)));
    EXPECT_EQ(nullptr, other.get());
    EXPECT_EQ(&pending, current.TakePending());
    current.Remove();
    // With current removed, only a hook left behind by the throw could bind this window to wnd.
    HWND hPlain = MakePlain();
    m_ahWnd.push_back(hPlain);
    EXPECT_EQ(nullptr, wnd.GetHwnd()) << "the hook went with the exception";
}

} // namespace
