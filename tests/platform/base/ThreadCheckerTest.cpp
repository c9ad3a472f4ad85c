/*
 * Follows a thread checker as it passes from its maker to other threads by Detach, IsCurrent,
 * Check and Bind, and checks the abort when the wrong thread asks.
 */
#include "platform/base/ThreadChecker.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/base/ThreadId.h"

namespace {

// Asking is not neutral: a detached checker is bound to the worker by this call. The join comes
// before bCurrent is read.
bool IsCurrentOnAnotherThread(const CThreadChecker& checker)
{
    bool bCurrent = true;
    std::thread([&] { bCurrent = checker.IsCurrent(); }).join();
    return bCurrent;
}

TEST(ThreadCheckerTest, BelongsToItsMakerUntilDetachedThenToTheNextChecker)
{
    CThreadChecker checker;
    EXPECT_EQ(GetCurrentThreadId(), checker.GetThreadId());
    EXPECT_TRUE(checker.IsCurrent());
    EXPECT_FALSE(IsCurrentOnAnotherThread(checker));

    checker.Detach();
    EXPECT_EQ(0u, checker.GetThreadId());
    EXPECT_TRUE(IsCurrentOnAnotherThread(checker)) << "the worker binds it";
    EXPECT_FALSE(checker.IsCurrent());
    EXPECT_NE(GetCurrentThreadId(), checker.GetThreadId());
}

// The optimised build compiles the failure away, never the binding: the thread notification
// window finds its UI thread through it.
TEST(ThreadCheckerTest, ACheckBindsADetachedCheckerWithOrWithoutAssertions)
{
    CThreadChecker checker;
    checker.Detach();
    checker.Check();
    EXPECT_EQ(GetCurrentThreadId(), checker.GetThreadId());

    std::thread([&] { checker.Bind(); }).join();
    EXPECT_FALSE(checker.IsCurrent()) << "Bind takes the checker from its owner";
}

TEST(ThreadCheckerDeathTest, ThreadACheckFromAnotherThreadAbortsNamingTheCaller)
{
    // The threadsafe style runs the test program afresh for the child, which suits a statement
    // that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CThreadChecker checker;
    checker.Check();
    // With NDEBUG defined, the statement merely runs and no death is expected.
    EXPECT_DEBUG_DEATH(std::thread([&] { checker.Check(); }).join(),
                       "ThreadCheckerTest.cpp:[0-9]+: .*belongs to thread");
}

} // namespace
