#include "media/podcast/EpisodeIndex.h"

#include <cstring>
#include <utility>

#include "media/podcast/PodcastEpisode.h"

namespace {

constexpr size_t kFirstEpisodeSlots = 16;

bool IsAsciiText(std::u16string_view sv)
{
    for (const char16_t ch : sv) {
        if (ch >= 0x80)
            return false;
    }
    return true;
}

char16_t FoldAscii(char16_t ch)
{
    return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
}

// Addresses beyond ASCII are compared by their lower case; ASCII ones letter by letter.
CWString LowerOfAddress(const CWString& strUrl)
{
    CWString strLower = strUrl;
    strLower.MakeLower();
    return strLower;
}

// Four units side by side, each folded as FoldAscii folds it.
uint64_t FoldAsciiWord(uint64_t nUnits)
{
    constexpr uint64_t kLanes = 0x0001000100010001ULL;
    constexpr uint64_t kTop = 0x8000 * kLanes;
    // Without its top bit no unit carries into the next; a unit with it is no letter.
    const uint64_t nLow = nUnits & ~kTop;
    const uint64_t nFromA = nLow + (0x8000 - u'A') * kLanes;
    const uint64_t nBeyondZ = nLow + (0x8000 - u'Z' - 1) * kLanes;
    const uint64_t nUpper = nFromA & ~nBeyondZ & ~nUnits & kTop;
    return nUnits | (nUpper >> 10);
}

bool SameAddress(const CWString& strA, const CWString& strB)
{
    const std::u16string_view svA = strA.View();
    const std::u16string_view svB = strB.View();
    // A feed read again mostly writes each address as it did.
    if (svA.size() == svB.size() && std::memcmp(svA.data(), svB.data(), svA.size() * sizeof(char16_t)) == 0)
        return true;
    if (IsAsciiText(svA) && IsAsciiText(svB)) {
        if (svA.size() != svB.size())
            return false;
        for (size_t i = 0; i < svA.size(); ++i) {
            if (FoldAscii(svA[i]) != FoldAscii(svB[i]))
                return false;
        }
        return true;
    }
    return LowerOfAddress(strA) == LowerOfAddress(strB);
}

} // namespace

void ReleaseEpisodes(std::vector<std::shared_ptr<CPodcastEpisode>>& aEpisodes, bool bTexts)
{
    // The object is fetched first, its texts (read through it) once it has come.
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < aEpisodes.size(); ++i) {
        if (i + 2 * kAhead < aEpisodes.size())
            __builtin_prefetch(aEpisodes[i + 2 * kAhead].get());
        if (bTexts && i + kAhead < aEpisodes.size() && aEpisodes[i + kAhead])
            aEpisodes[i + kAhead]->PrefetchTexts();
        aEpisodes[i].reset();
    }
    aEpisodes.clear();
}

uint64_t CEpisodeIndex::HashOf(const CWString& strUrl)
{
    const std::u16string_view svUrl = strUrl.View();
    const CWString strLower = IsAsciiText(svUrl) ? CWString() : LowerOfAddress(strUrl);
    // FNV-1a over the folded letters, four at a time: an address is read in a quarter of the steps.
    constexpr uint64_t kPrime = 1099511628211ULL;
    const std::u16string_view svText = strLower.IsEmpty() ? svUrl : strLower.View();
    uint64_t nHash = 14695981039346656037ULL;
    size_t i = 0;
    for (; i + 4 <= svText.size(); i += 4) {
        uint64_t nUnits = 0;
        std::memcpy(&nUnits, svText.data() + i, sizeof(nUnits));
        nHash = (nHash ^ FoldAsciiWord(nUnits)) * kPrime;
    }
    for (; i < svText.size(); ++i)
        nHash = (nHash ^ FoldAscii(svText[i])) * kPrime;
    // A product's low bits see only the letters' low bits: the slot is taken from mixed bits.
    nHash ^= nHash >> 33;
    nHash *= 0xFF51AFD7ED558CCDULL;
    nHash ^= nHash >> 33;
    return nHash;
}

int64_t CEpisodeIndex::FindEntry(const CWString& strUrl, uint64_t nHash) const
{
    if (m_aSlots.empty())
        return -1;
    const size_t nMask = m_aSlots.size() - 1;
    const auto nTag = static_cast<uint32_t>(nHash >> 32);
    for (size_t i = nHash & nMask;; i = (i + 1) & nMask) {
        const SSlot slot = m_aSlots[i];
        if (slot.nEntry == 0)
            return -1;
        const std::shared_ptr<CPodcastEpisode>& spEntry = m_aEpisodes[slot.nEntry - 1];
        if (slot.nTag == nTag && spEntry && SameAddress(spEntry->GetUrl(), strUrl))
            return slot.nEntry - 1;
    }
}

std::shared_ptr<CPodcastEpisode> CEpisodeIndex::Find(const CWString& strUrl) const
{
    const int64_t nEntry = FindEntry(strUrl, HashOf(strUrl));
    return nEntry >= 0 ? m_aEpisodes[static_cast<size_t>(nEntry)] : nullptr;
}

std::shared_ptr<CPodcastEpisode> CEpisodeIndex::TakeInOrder(const CWString& strUrl, size_t& nNext)
{
    // Its slot stays, so that the addresses placed after it are still found.
    std::shared_ptr<CPodcastEpisode> spFound;
    if (nNext < m_aEpisodes.size() && m_aEpisodes[nNext] && SameAddress(m_aEpisodes[nNext]->GetUrl(), strUrl)) {
        spFound = std::move(m_aEpisodes[nNext++]);
    } else if (const int64_t nEntry = FindEntry(strUrl, HashOf(strUrl)); nEntry >= 0) {
        nNext = static_cast<size_t>(nEntry) + 1;
        spFound = std::move(m_aEpisodes[static_cast<size_t>(nEntry)]);
    }
    PrefetchFrom(nNext);
    return spFound;
}

void CEpisodeIndex::PrefetchFrom(size_t nNext) const
{
    // A refresh walks thousands of episodes read long before, out of the cache: the one after
    // the next is fetched now, and the next one's texts (its episode fetched the time before),
    // which are compared with those read again.
    if (nNext + 1 < m_aEpisodes.size())
        __builtin_prefetch(m_aEpisodes[nNext + 1].get());
    if (nNext < m_aEpisodes.size() && m_aEpisodes[nNext]) {
        m_aEpisodes[nNext]->PrefetchTexts();
        __builtin_prefetch(m_aEpisodes[nNext]->GetUrl().GetString() + 24);
    }
}

bool CEpisodeIndex::Add(const std::shared_ptr<CPodcastEpisode>& spEpisode)
{
    const CWString& strUrl = spEpisode->GetUrl();
    const uint64_t nHash = HashOf(strUrl);
    if (FindEntry(strUrl, nHash) >= 0)
        return false;
    if ((m_aEpisodes.size() + 1) * 2 > m_aSlots.size())
        Grow();
    const size_t nMask = m_aSlots.size() - 1;
    size_t i = nHash & nMask;
    while (m_aSlots[i].nEntry != 0)
        i = (i + 1) & nMask;
    m_aEpisodes.push_back(spEpisode);
    m_aSlots[i] = SSlot{static_cast<uint32_t>(nHash >> 32), static_cast<uint32_t>(m_aEpisodes.size())};
    return true;
}

void CEpisodeIndex::Reserve(size_t nCount)
{
    m_aEpisodes.reserve(nCount);
    while (nCount * 2 > m_aSlots.size())
        Grow();
}

// The slots again at twice the size; a slot's place comes from the episode's hash.
void CEpisodeIndex::Grow()
{
    m_aSlots.assign(m_aSlots.empty() ? kFirstEpisodeSlots : m_aSlots.size() * 2, SSlot{});
    const size_t nMask = m_aSlots.size() - 1;
    for (size_t nEntry = 0; nEntry < m_aEpisodes.size(); ++nEntry) {
        if (!m_aEpisodes[nEntry])
            continue;
        const uint64_t nHash = HashOf(m_aEpisodes[nEntry]->GetUrl());
        size_t i = nHash & nMask;
        while (m_aSlots[i].nEntry != 0)
            i = (i + 1) & nMask;
        m_aSlots[i] = SSlot{static_cast<uint32_t>(nHash >> 32), static_cast<uint32_t>(nEntry + 1)};
    }
}

void CEpisodeIndex::Clear()
{
    m_aSlots.clear();
    ReleaseEpisodes(m_aEpisodes);
}

void CEpisodeIndex::Swap(CEpisodeIndex& other) noexcept
{
    m_aSlots.swap(other.m_aSlots);
    m_aEpisodes.swap(other.m_aEpisodes);
}
