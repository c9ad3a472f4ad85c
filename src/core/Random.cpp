#include "core/Random.h"

#include <atomic>
#include <cmath>
#include <random>
#include <utility>

#include "core/Clock.h"

namespace {

std::atomic<uint32_t> s_nSeedings{0};

} // namespace

struct CRandom::SEngine {
    std::mt19937 m_engine;
};

CRandom::CRandom() : m_spEngine(std::make_unique<SEngine>())
{
    SeedRandom();
}

CRandom::CRandom(uint32_t nSeed) : m_spEngine(std::make_unique<SEngine>(SEngine{std::mt19937(nSeed)}))
{
}

CRandom::CRandom(const CRandom& other) : m_spEngine(std::make_unique<SEngine>(*other.m_spEngine))
{
}

CRandom& CRandom::operator=(const CRandom& other)
{
    *m_spEngine = *other.m_spEngine;
    return *this;
}

CRandom::~CRandom() = default;

void CRandom::Seed(uint32_t nSeed)
{
    m_spEngine->m_engine.seed(nSeed);
}

uint32_t CRandom::SeedRandom()
{
    const uint32_t nCounter = s_nSeedings.fetch_add(1, std::memory_order_relaxed) + 1;
    const auto nSeed = static_cast<uint32_t>(CClock::Get().GetTickCount64()) + nCounter;
    Seed(nSeed);
    return nSeed;
}

int CRandom::Draw()
{
    // The top bits of the engine are its best ones.
    return static_cast<int>(m_spEngine->m_engine() >> 17);
}

float CRandom::RandomFloat(float fMin, float fMax)
{
    const double dFraction = Draw() / 32768.0;
    const auto fValue = static_cast<float>(fMin + dFraction * (static_cast<double>(fMax) - fMin));
    // Rounding to float can land on max itself.
    if (fMin < fMax && fValue >= fMax)
        return std::nextafter(fMax, fMin);
    return fValue;
}

int CRandom::RandomInRange(int nHigh, int nLow)
{
    if (nHigh < nLow)
        std::swap(nHigh, nLow);
    const uint64_t nSpan = static_cast<uint64_t>(static_cast<int64_t>(nHigh) - nLow) + 1;

    // Two draws give 30 bits; a span wider than that takes a third. Rejecting the top
    // partial run keeps every value equally likely.
    const int nDraws = nSpan > (1ULL << 30) ? 3 : 2;
    const uint64_t nSpace = 1ULL << (15 * nDraws);
    const uint64_t nLimit = nSpace - nSpace % nSpan;
    uint64_t nValue;
    do {
        nValue = 0;
        for (int i = 0; i < nDraws; ++i)
            nValue = (nValue << 15) | static_cast<uint64_t>(Draw());
    } while (nValue >= nLimit);
    return static_cast<int>(nLow + static_cast<int64_t>(nValue % nSpan));
}
