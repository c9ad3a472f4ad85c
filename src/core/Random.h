#pragma once
// CRandom: a seedable generator owned by the code that uses it (never the C library's
// global one). Draws come in 15-bit steps, so the float and range helpers keep their
// classic resolution; sequences are reproducible for a given seed.
// The engine lives in Random.cpp, so the many headers that hold a generator stay clear of
// <random>.
// Thread: one object per user; the seeding counter is shared and atomic.

#include <cstdint>
#include <memory>

class CRandom {
public:
    static constexpr int kMaxDraw = 32767;

    // Seeded through SeedRandom.
    CRandom();
    explicit CRandom(uint32_t nSeed);
    // Copies continue the same sequence; a move copies too, so no generator is ever empty.
    CRandom(const CRandom& other);
    CRandom& operator=(const CRandom& other);
    ~CRandom();

    void Seed(uint32_t nSeed);
    // Seeds from the tick count plus a process-wide counter that grows by one at every
    // seeding, so two seedings in the same millisecond differ; returns the seed used.
    uint32_t SeedRandom();

    // 0 to kMaxDraw.
    int Draw();
    // min + draw / 32768 x (max - min): a value in [min, max) when min < max.
    float RandomFloat(float fMin, float fMax);
    // A uniform integer between the two bounds, both included, in either order.
    int RandomInRange(int nHigh, int nLow);

private:
    struct SEngine;
    std::unique_ptr<SEngine> m_spEngine;
};
