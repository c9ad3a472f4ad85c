#pragma once
// CRadio: the chooser of radio mode. It learns from the files a playback zone reports as
// played or skipped (counts per artist, album, genre, year and intensity), scores every audio
// file of the library against what it learned, turns the scores into probabilities and draws
// the next file with the library's generator. Nothing it learns is saved: Reset forgets it.
// Thread: the playback zone's; record reads hold the database lock for each batch, and the
// draw takes it around the library's generator.

#include <cstdint>
#include <vector>

#include "core/HashMap.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/Forward.h"

struct SRadioFileValues;

// How often files with one value were liked (played) and skipped.
struct CRadioCounts {
    int m_nLiked = 0;
    int m_nSkipped = 0;
};

inline constexpr int kRadioRecentCount = 4;

class CRadio {
public:
    explicit CRadio(HVDB* pDatabase);
    CRadio(const CRadio&) = delete;
    CRadio& operator=(const CRadio&) = delete;

    // Forgets the lists, the counts and the recent keys.
    void Reset();
    // Appends the files to the played list and learns them as liked.
    void RecordPlayed(const CMediaInfoArray& files);
    // Counts each file's artist, album, genre, year and intensity as liked or skipped.
    void LearnFromFiles(const CMediaInfoArray& files, int bSkipped);
    // Empties the destination and appends one audio file of the library (narrowed by the
    // radio search); 1 when the destination then holds exactly one entry, 0 when there was
    // nothing to choose.
    int PickNext(CMediaInfoArray& destination);

    // "Radio - All Files Search" under the library's own settings key (default empty).
    CWString GetRadioSearch() const;
    void SetRadioSearch(const CWString& strSearch);

    // The files recorded so far; the zone appends a skipped file before learning it.
    CMediaInfoArray& GetPlayed() { return m_played; }
    CMediaInfoArray& GetSkipped() { return m_skipped; }
    // A file that ended in radio mode becomes the newest recent key; the oldest drops.
    void PushRecentKey(int nKey);
    // Newest first (index 0); -1 when empty or outside the four.
    int GetRecentKey(int nIndex) const
    {
        return nIndex >= 0 && nIndex < kRadioRecentCount ? m_anRecentKeys[nIndex] : -1;
    }

    // ---- Scoring
    // r x= (c - 1)w + 1 for a liked value, r /= (c - 1)w + 1 for one skipped four times as
    // often, with c from a = liked - 4 x skipped.
    static void ApplyPreference(double dWeight, const CRadioCounts& counts, double& dScore);
    // 1.0 changed by every count record that the values have.
    double GetAffinity(const CWString& strArtist, const CWString& strAlbum, const CWString& strGenre, int nYear,
                       int nIntensity) const;
    // One weight per candidate, in list order: affinity, rating, recency and recent artists,
    // squared.
    void ComputeWeights(const CMediaInfoArray& candidates, std::vector<double>& adWeights) const;
    // Scales the weights to add up to exactly 1.0 (the last takes the rest).
    static void NormalizeWeights(std::vector<double>& adWeights);

private:
    void Learn(const SRadioFileValues& values, bool bSkipped);
    double GetScore(const SRadioFileValues& values, int64_t nNow, const CWString* pRecentArtists) const;
    // The index the draw chooses among the normalised weights.
    int DrawIndex(const std::vector<double>& adWeights) const;

    HVDB* m_pDatabase;
    CMediaInfoArray m_played;
    CMediaInfoArray m_skipped;
    int m_anRecentKeys[kRadioRecentCount];
    CStringMapNoCase<CRadioCounts> m_mapArtists;
    CStringMapNoCase<CRadioCounts> m_mapAlbums;
    CStringMapNoCase<CRadioCounts> m_mapGenres;
    CHashMap<int, CRadioCounts> m_mapYears;
    CHashMap<int, CRadioCounts> m_mapIntensities;
};

// The zone's playlist generator of mode 1 is known by this name.
using CAutomaticPlaylist = CRadio;
