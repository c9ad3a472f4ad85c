#include "support/ThreadStartRecorder.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The ThreadSanitizer build takes the tests that the optimised run saw starting threads: that
// run must see a thread started inside the C++ library, not only the ones our code starts.
TEST(ThreadStartRecorderTest, CountsAThreadThatTheStandardLibraryStarts)
{
    if (!CanCountThreadStarts())
        GTEST_SKIP() << "the sanitizer builds start threads through their own runtime";
    const unsigned long nBefore = GetThreadStartCount();
    std::thread([] {}).join();
    EXPECT_EQ(nBefore + 1, GetThreadStartCount());
}

} // namespace
