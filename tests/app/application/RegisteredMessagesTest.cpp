/*
 * Checks two startup helpers: the table of registered window messages against the system's own
 * registration, and the episode seed against results worked out by hand from a date.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/application/RegisteredMessages.h"
#include "app/application/StartupStatics.h"
#include "platform/window/Message.h"

TEST(RegisteredMessagesTest, EachNameHasOneNumberSharedByTheProcess)
{
    std::set<UINT> setNumbers;
    for (int i = 0; i < static_cast<int>(ERegisteredMessage::Count); ++i) {
        const auto eMessage = static_cast<ERegisteredMessage>(i);
        SCOPED_TRACE(i);
        const UINT nNumber = RegisteredMessage(eMessage);
        EXPECT_GE(nNumber, kFirstRegisteredMessage);
        // Registering a text again gives back the number it already has, so this holds only if the
        // table registered exactly this name.
        EXPECT_EQ(RegisterWindowMessageW(RegisteredMessageName(eMessage)), nNumber);
        setNumbers.insert(nNumber);
    }
    // The set drops duplicates: two messages sharing a number would leave it smaller than Count.
    EXPECT_EQ(setNumbers.size(), static_cast<size_t>(ERegisteredMessage::Count));
    EXPECT_EQ(std::u16string(RegisteredMessageName(ERegisteredMessage::AcquireImagesProgress)),
              u"Update acquire images progess");
}

TEST(StartupStaticsTest, TheEpisodeSeedFollowsTheClock)
{
    struct SCase {
        double dDate;
        uint32_t nSeed;
        const char* szWhy;
    };
    // 45000 days x 86400 x 13.71 = 53304480000, mod 1e8.
    const SCase kCases[] = {
        {45000.0, 4480000u, "a whole day"},
        {45000.0 + 1.0 / 86400.0, 4480013u, "one second later: 13.71 more, truncated"},
        {0.0, 0u, "no date"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(ComputeEpisodeSeed(c.dDate), c.nSeed);
    }
}
