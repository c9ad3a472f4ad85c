/*
 * Follows one event handle through CHandlePtr owners and asks the handle table whether it is still
 * open after a move, a reset, a release and the end of the owner's scope.
 */
#include "platform/base/HandleOwner.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/base/Event.h"

namespace {

bool IsHandleOpen(HANDLE h)
{
    return CHandleTable::Reference(h) != nullptr;
}

TEST(HandleOwnerTest, TheLastOwnerClosesTheHandleAndAMovedFromOneNothing)
{
    // A plain copy that outlives the owners, so the handle can be looked up after they are gone.
    HANDLE h = nullptr;
    {
        CHandlePtr spFirst(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        h = spFirst.get();
        ASSERT_NE(nullptr, h);
        CHandlePtr spSecond = std::move(spFirst);
        spFirst.reset();
        EXPECT_TRUE(IsHandleOpen(h)) << "the moved-from owner closed the handle";
        EXPECT_EQ(h, spSecond.get());
    }
    EXPECT_FALSE(IsHandleOpen(h)) << "the owner left the handle open";
}

TEST(HandleOwnerTest, AReleasedHandleStaysOpenForItsNewOwner)
{
    HANDLE h = nullptr;
    {
        CHandlePtr spEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        h = spEvent.release();
    }
    ASSERT_NE(nullptr, h);
    EXPECT_TRUE(IsHandleOpen(h));
    EXPECT_TRUE(CloseHandle(h));
}

} // namespace
