/*
 * Checks a seeded integer and float generator for repeatable sequences, independent copies,
 * bounded ranges and distinct automatic seeds. The tests outside the fixture construct generators
 * with fixed seeds, so their statistical limits give the same result on each run. Seeding from the
 * clock is checked in a fixture whose clock the test moves by hand. The helper that collects draws
 * works on the caller's generator, so each call carries on where the last one stopped.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>
#include <vector>

#include "core/Random.h"
#include "support/HalvoraTest.h"

namespace {

// Takes the generator by reference: a copy would leave the caller's sequence where it was, and the
// tests on copies and reseeding depend on it advancing.
std::vector<int> Draws(CRandom& random, int nCount)
{
    std::vector<int> an;
    for (int i = 0; i < nCount; ++i)
        an.push_back(random.Draw());
    return an;
}

} // namespace

TEST(CRandomTest, SameSeedSameSequence)
{
    CRandom a(42);
    CRandom b(42);
    CRandom c(43);
    const std::vector<int> anA = Draws(a, 50);
    EXPECT_EQ(anA, Draws(b, 50));
    EXPECT_NE(anA, Draws(c, 50));

    // By now a is 50 draws into its sequence, so equality below shows that Seed goes back to the
    // start.
    a.Seed(42);
    EXPECT_EQ(anA, Draws(a, 50));
    for (int n : anA) {
        EXPECT_GE(n, 0);
        EXPECT_LE(n, CRandom::kMaxDraw);
    }
}

// A copy, an assignment or a move takes the generator's place in its sequence, and each then
// draws on its own.
TEST(CRandomTest, CopiesContinueTheSameSequence)
{
    CRandom a(11);
    // Moves a off its starting point, so that a copy which merely repeated the seed 11 would be
    // caught.
    Draws(a, 5);
    CRandom b(a);
    EXPECT_EQ(Draws(a, 20), Draws(b, 20));

    CRandom c(99);
    c = b;
    EXPECT_EQ(Draws(b, 20), Draws(c, 20));

    CRandom d(std::move(c));
    EXPECT_EQ(Draws(b, 20), Draws(d, 20));
}

TEST(CRandomTest, RandomInRangeStaysInsideAndReachesBothBounds)
{
    struct SCase {
        int nHigh;
        int nLow;
        int nMin;
        int nMax;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {6, 1, 1, 6, "a die"},
        {1, 6, 1, 6, "bounds in the other order"},
        {0, -3, -3, 0, "negative"},
        {7, 7, 7, 7, "one value"},
    };
    CRandom random(7);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::map<int, int> mapSeen;
        for (int i = 0; i < 2000; ++i) {
            const int n = random.RandomInRange(c.nHigh, c.nLow);
            ASSERT_GE(n, c.nMin);
            ASSERT_LE(n, c.nMax);
            ++mapSeen[n];
        }
        // Both bounds count, so -3 to 0 needs 0 - (-3) + 1 = 4 distinct values.
        EXPECT_EQ(static_cast<size_t>(c.nMax - c.nMin + 1), mapSeen.size());
    }
}

TEST(CRandomTest, RandomInRangeIsEvenAndCoversWideRanges)
{
    CRandom random(99);
    int anCount[10] = {};
    for (int i = 0; i < 20000; ++i)
        ++anCount[random.RandomInRange(9, 0)];
    for (int n : anCount) {
        // An even spread puts 20000 / 10 = 2000 draws on each digit. The limits allow 300 either
        // way, about seven standard deviations.
        EXPECT_GT(n, 1700);
        EXPECT_LT(n, 2300);
    }

    // Beyond 30 bits: the upper part of the range must be reachable.
    bool bAboveHalf = false;
    bool bNegative = false;
    for (int i = 0; i < 200; ++i) {
        const int n = random.RandomInRange(INT_MAX, INT_MIN);
        bAboveHalf = bAboveHalf || n > (1 << 30);
        bNegative = bNegative || n < -(1 << 30);
    }
    EXPECT_TRUE(bAboveHalf);
    EXPECT_TRUE(bNegative);
}

TEST(CRandomTest, RandomFloatIsHalfOpen)
{
    CRandom random(5);
    bool bLowHalf = false;
    bool bHighHalf = false;
    for (int i = 0; i < 2000; ++i) {
        const float f = random.RandomFloat(-1.0f, 3.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LT(f, 3.0f);
        bLowHalf = bLowHalf || f < 1.0f;
        bHighHalf = bHighHalf || f >= 1.0f;
    }
    EXPECT_TRUE(bLowHalf && bHighHalf);
    // With equal bounds the half-open range would be empty, so the bound itself is the result.
    EXPECT_EQ(2.5f, random.RandomFloat(2.5f, 2.5f));

    // Float spacing here is 8: half the draws would round up onto max itself.
    const float fMin = 1.0e8f;
    // fMax is the very next float after fMin, which leaves fMin as the sole value that passes both
    // asserts.
    const float fMax = fMin + 8.0f;
    for (int i = 0; i < 200; ++i) {
        const float f = random.RandomFloat(fMin, fMax);
        ASSERT_GE(f, fMin);
        ASSERT_LT(f, fMax);
    }
}

class CRandomSeedTest : public CHalvoraTest {};

TEST_F(CRandomSeedTest, SeedingsInTheSameMillisecondDiffer)
{
    CRandom a(1);
    CRandom b(1);
    const uint32_t nFirst = a.SeedRandom();
    const uint32_t nSecond = b.SeedRandom();
    // The clock has not moved between the two calls, yet the second seed is one higher.
    EXPECT_EQ(nFirst + 1, nSecond);
    EXPECT_NE(Draws(a, 20), Draws(b, 20));

    Clock().Advance(10);
    // Ten of the 11 match the clock's advance and one the further seeding.
    EXPECT_EQ(nSecond + 11, a.SeedRandom());

    // Default construction seeds the same way.
    CRandom c;
    CRandom d;
    EXPECT_NE(Draws(c, 20), Draws(d, 20));
}
