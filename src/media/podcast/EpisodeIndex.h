#pragma once
// CEpisodeIndex: a feed's episodes by their address, compared ignoring case. An open-addressed
// table of the addresses' hashes beside the episodes: a refresh of thousands of episodes makes
// no allocation per episode, and a look-up reads one small slot before the address it compares.
// Thread: as its feed (under the feed's lock).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"

class CPodcastEpisode;

// Drops the episodes in order, each fetched a few places ahead (a refresh lets go of thousands
// read long before, and each release would wait on memory out of the cache); with bTexts their
// texts too, for episodes that go with the release.
void ReleaseEpisodes(std::vector<std::shared_ptr<CPodcastEpisode>>& aEpisodes, bool bTexts = true);

class CEpisodeIndex {
public:
    // The episode of that address; null when none.
    std::shared_ptr<CPodcastEpisode> Find(const CWString& strUrl) const;
    // Takes the episode of that address out of the index (null when none), looked for first at
    // nNext, the place after the last one taken: a feed read again lists its items in the order
    // it did, and the episodes are kept in the order added. A taken address is found no more.
    std::shared_ptr<CPodcastEpisode> TakeInOrder(const CWString& strUrl, size_t& nNext);
    bool Contains(const CWString& strUrl) const { return FindEntry(strUrl, HashOf(strUrl)) >= 0; }
    // Adds the episode under its address; false (nothing added) when an episode has it already.
    bool Add(const std::shared_ptr<CPodcastEpisode>& spEpisode);
    void Reserve(size_t nCount);
    void Clear();
    void Swap(CEpisodeIndex& other) noexcept;
    // The episodes added, those taken out included.
    size_t Size() const { return m_aEpisodes.size(); }

private:
    // 8 bytes, so a table of thousands stays in the cache: the high half of the address's hash
    // and the place of its episode (+1; 0 is a free slot).
    struct SSlot {
        uint32_t nTag = 0;
        uint32_t nEntry = 0;
    };

    static uint64_t HashOf(const CWString& strUrl);
    // The episode's place, or -1.
    int64_t FindEntry(const CWString& strUrl, uint64_t nHash) const;
    void Grow();
    void PrefetchFrom(size_t nNext) const;

    std::vector<SSlot> m_aSlots; // a power of two long, at most half full
    std::vector<std::shared_ptr<CPodcastEpisode>> m_aEpisodes;
};
