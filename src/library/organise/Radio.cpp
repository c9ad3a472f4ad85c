/*
 * Picks audio files by weighted chance, from counts of what was played or skipped before. Learning
 * and choosing are separate paths that meet in the five count maps: LearnFromFiles reads values
 * through CRadioFieldReader and adds to the maps, while PickNext searches the library, has
 * ComputeWeights score the candidates against them, normalises and draws an index. PickNext
 * changes neither the maps nor the recent keys, so two picks in a row weigh by the same state
 * unless played or skipped files are reported and their keys pushed in between.
 */
#include "library/organise/Radio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/Random.h"
#include "core/ScopedLock.h"
#include "core/WStringArray.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/modules/FieldNames.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kRadioSearchSetting[] = u"Radio - All Files Search";
constexpr uint32_t kLibraryFilesOnly = 1;

// A weight says how much of a preference factor takes effect: factor 4.0 becomes 4.0 for the
// artist, 2.5 for the album, 3.25 for the genre and 1.75 for the file's own year.
constexpr double kArtistWeight = 1.0;
constexpr double kAlbumWeight = 0.5;
constexpr double kGenreWeight = 0.75;
constexpr double kYearWeight = 0.25;
constexpr int kYearSpan = 10;
constexpr double kIntensityWeight = 0.15;
constexpr double kNearIntensityWeight = 0.05;
constexpr int kLowestIntensity = 1;
constexpr int kHighestIntensity = 5;

// Score factors by rating 0-5 (other ratings leave the score as it is).
constexpr double kRatingFactors[] = {1.0, 0.1, 0.5, 1.0, 2.0, 4.0};

// A file that ended not long ago steps back: under the minutes, the factor.
struct SRecencyStep {
    int64_t m_nMinutes;
    double m_dFactor;
};
// Must stay in ascending order of minutes, because GetScore stops at the first step that fits: a
// file that ended 90 minutes ago gets 0.1.
constexpr SRecencyStep kRecencySteps[] = {{30, 0.001}, {60, 0.01}, {120, 0.1}, {240, 0.5}};

// The artist of the newest recent file steps back most.
constexpr double kRecentArtistFactors[kRadioRecentCount] = {0.0001, 0.001, 0.01, 0.1};

} // namespace

// What the radio reads of one file.
struct SRadioFileValues {
    CWString m_strArtist;
    CWString m_strAlbum;
    CWString m_strGenre;
    // For year and intensity 0 means no value, which is neither learned nor scored; rating 0 has
    // the neutral factor 1.0.
    int m_nYear = 0;
    int m_nIntensity = 0;
    int m_nRating = 0;
    int64_t m_nLastEnded = 0; // the later of last played and last skipped, Unix seconds
};

namespace {

// The radio's fields, resolved once with the database lock held for a batch of reads.
class CRadioFieldReader {
public:
    explicit CRadioFieldReader(HVDB* pDatabase)
        : m_artist(pDatabase, kFieldArtist),
          m_album(pDatabase, kFieldAlbum),
          m_genre(pDatabase, kFieldGenre),
          m_date(pDatabase, kFieldDate),
          m_intensity(pDatabase, kFieldIntensity),
          m_rating(pDatabase, kFieldRating),
          m_lastPlayed(pDatabase, kFieldLastPlayed),
          m_lastSkipped(pDatabase, kFieldLastSkipped)
    {
    }

    // A null record reads every value empty or 0.
    void Read(CMediaFile* pFile, SRadioFileValues& values)
    {
        // Assigns every member, so callers can reuse one SRadioFileValues for a whole loop without
        // values of the file before leaking in.
        values.m_strArtist = ReadArtist(pFile);
        values.m_strAlbum = m_album.ReadText(pFile);
        values.m_strGenre = m_genre.ReadText(pFile);
        values.m_nYear = CDateTime(m_date.ReadNumber(pFile)).GetYear();
        values.m_nIntensity = static_cast<int>(m_intensity.ReadNumber(pFile));
        values.m_nRating = static_cast<int>(m_rating.ReadNumber(pFile));
        values.m_nLastEnded = static_cast<int64_t>(
            std::max(m_lastPlayed.ReadNumber(pFile), m_lastSkipped.ReadNumber(pFile)));
    }

    CWString ReadArtist(CMediaFile* pFile) const { return m_artist.ReadText(pFile); }

private:
    CLockedFieldAccess m_artist;
    CLockedFieldAccess m_album;
    CLockedFieldAccess m_genre;
    CLockedField m_date;
    CLockedField m_intensity;
    CLockedField m_rating;
    CLockedField m_lastPlayed;
    CLockedField m_lastSkipped;
};

// Adds a record with both counts 0 when the value is new, so this is for learning; scoring goes
// through ApplyIfCounted, which leaves the map as it is.
CRadioCounts& CountsOf(CStringMapNoCase<CRadioCounts>& map, const CWString& strValue)
{
    return map.GetOrAdd(strValue)->m_value;
}

CRadioCounts& CountsOf(CHashMap<int, CRadioCounts>& map, int nValue)
{
    return map.GetOrAdd(nValue)->m_value;
}

void Count(CRadioCounts& counts, bool bSkipped)
{
    if (bSkipped)
        ++counts.m_nSkipped;
    else
        ++counts.m_nLiked;
}

// A value that was never learned has no record and leaves the score unchanged. That also covers
// empty text, since Learn stores no empty keys.
template <typename TMap, typename TKey>
void ApplyIfCounted(const TMap& map, const TKey& key, double dWeight, double& dScore)
{
    if (const auto* pNode = map.Find(key))
        CRadio::ApplyPreference(dWeight, pNode->m_value, dScore);
}

} // namespace

CRadio::CRadio(HVDB* pDatabase) : m_pDatabase(pDatabase), m_played(pDatabase), m_skipped(pDatabase)
{
    // -1 marks a free place; ComputeWeights skips it instead of looking up a file for it.
    std::fill(std::begin(m_anRecentKeys), std::end(m_anRecentKeys), -1);
}

// The database and the stored radio search stay, so the next pick draws from the same candidates,
// but without learned preferences or recent artists.
void CRadio::Reset()
{
    m_played.Clear();
    m_skipped.Clear();
    m_mapArtists.RemoveAll();
    m_mapAlbums.RemoveAll();
    m_mapGenres.RemoveAll();
    m_mapYears.RemoveAll();
    m_mapIntensities.RemoveAll();
    std::fill(std::begin(m_anRecentKeys), std::end(m_anRecentKeys), -1);
}

void CRadio::PushRecentKey(int nKey)
{
    // Copies from the back because source and target overlap; a forward copy would spread the
    // newest key over all places. With 7, 5, -1, -1 stored, pushing 9 gives 9, 7, 5, -1.
    std::copy_backward(m_anRecentKeys, m_anRecentKeys + kRadioRecentCount - 1, m_anRecentKeys + kRadioRecentCount);
    m_anRecentKeys[0] = nKey;
}

void CRadio::RecordPlayed(const CMediaInfoArray& files)
{
    m_played.Append(files);
    LearnFromFiles(files, 0);
}

// Changes the counts and not the played or skipped lists. A file that occurs twice in the list
// counts twice, and null entries are passed over.
void CRadio::LearnFromFiles(const CMediaInfoArray& files, int bSkipped)
{
    CRadioFieldReader reader(m_pDatabase);
    SRadioFileValues values;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        reader.Read(pFile, values);
        Learn(values, bSkipped != 0);
    }
}

void CRadio::Learn(const SRadioFileValues& values, bool bSkipped)
{
    // Missing values are left out, as one shared record for them would make unrelated files
    // without an artist or year raise or lower one another.
    if (values.m_strArtist.IsNotEmpty())
        Count(CountsOf(m_mapArtists, values.m_strArtist), bSkipped);
    if (values.m_strAlbum.IsNotEmpty())
        Count(CountsOf(m_mapAlbums, values.m_strAlbum), bSkipped);
    if (values.m_strGenre.IsNotEmpty())
        Count(CountsOf(m_mapGenres, values.m_strGenre), bSkipped);
    if (values.m_nYear != 0)
        Count(CountsOf(m_mapYears, values.m_nYear), bSkipped);
    if (values.m_nIntensity != 0)
        Count(CountsOf(m_mapIntensities, values.m_nIntensity), bSkipped);
}

// ---- Scoring

void CRadio::ApplyPreference(double dWeight, const CRadioCounts& counts, double& dScore)
{
    static constexpr double kLikedFactors[] = {1.25, 1.75, 2.5, 4.0};
    // One skip outweighs four plays. The sums are 64-bit because four times a large skip count
    // could overflow an int.
    const int64_t nBalance = int64_t(counts.m_nLiked) - 4 * int64_t(counts.m_nSkipped);
    if (nBalance > 0) {
        // The factor stops growing at a balance of 4. Three plays and no skip give 2.5, which at
        // weight 0.5 multiplies the score by 1.75.
        const double dFactor = kLikedFactors[std::min<int64_t>(nBalance, 4) - 1];
        dScore *= (dFactor - 1.0) * dWeight + 1.0;
        return;
    }
    // The division drops the remainder, so balances from -3 to 0 change nothing: one play and one
    // skip give -3 and zero steps. One skip alone gives -4, one step, and divides an artist's
    // score by 4.
    const int64_t nSteps = -(nBalance / 4);
    if (nSteps == 0)
        return;
    // 4, 8, 16 ... for one, two, three ... steps; far beyond the double range it reaches 0.
    const double dFactor = std::ldexp(4.0, static_cast<int>(std::min<int64_t>(nSteps, 4096)) - 1);
    dScore /= (dFactor - 1.0) * dWeight + 1.0;
}

double CRadio::GetAffinity(const CWString& strArtist, const CWString& strAlbum, const CWString& strGenre, int nYear,
                           int nIntensity) const
{
    double dScore = 1.0;
    ApplyIfCounted(m_mapArtists, strArtist, kArtistWeight, dScore);
    ApplyIfCounted(m_mapAlbums, strAlbum, kAlbumWeight, dScore);
    ApplyIfCounted(m_mapGenres, strGenre, kGenreWeight, dScore);
    if (nYear != 0) {
        // Years up to nine away count too, with a weight falling in a straight line: 0.25 for the
        // same year, 0.125 at five years and 0.025 at nine. The factors multiply, so several liked
        // years nearby add to one another's effect.
        for (int nDistance = -(kYearSpan - 1); nDistance < kYearSpan; ++nDistance) {
            const double dWeight = double(kYearSpan - std::abs(nDistance)) / kYearSpan * kYearWeight;
            ApplyIfCounted(m_mapYears, nYear + nDistance, dWeight, dScore);
        }
    }
    if (nIntensity != 0) {
        // Keeps the neighbours within 1 to 5: intensity 1 looks at 1 and 2, intensity 3 at 2, 3
        // and 4.
        const int nFirst = std::max(nIntensity - 1, kLowestIntensity);
        const int nLast = std::min(nIntensity + 1, kHighestIntensity);
        for (int i = nFirst; i <= nLast; ++i)
            ApplyIfCounted(m_mapIntensities, i, i == nIntensity ? kIntensityWeight : kNearIntensityWeight, dScore);
    }
    return dScore;
}

// Multiplies all factors into one score, so their order does not matter. pRecentArtists must point
// to kRadioRecentCount strings, with an empty one for a place that has no artist.
double CRadio::GetScore(const SRadioFileValues& values, int64_t nNow, const CWString* pRecentArtists) const
{
    double dScore = GetAffinity(values.m_strArtist, values.m_strAlbum, values.m_strGenre, values.m_nYear,
                                values.m_nIntensity);
    if (values.m_nRating >= 0 && values.m_nRating < int(std::size(kRatingFactors)))
        dScore *= kRatingFactors[values.m_nRating];
    if (values.m_nLastEnded != 0) {
        // A time later than nNow gives negative minutes and falls under the first step, as if the
        // file had just ended.
        const int64_t nMinutes = (nNow - values.m_nLastEnded) / 60;
        for (const SRecencyStep& step : kRecencySteps) {
            if (nMinutes < step.m_nMinutes) {
                dScore *= step.m_dFactor;
                break;
            }
        }
    }
    // Does not stop at a match: an artist in the two newest places gets 0.0001 x 0.001. Empty
    // names are skipped, or files without an artist would match places without one.
    for (int i = 0; i < kRadioRecentCount; ++i) {
        if (pRecentArtists[i].IsNotEmpty() && values.m_strArtist.CompareNoCase(pRecentArtists[i]) == 0)
            dScore *= kRecentArtistFactors[i];
    }
    return dScore;
}

void CRadio::ComputeWeights(const CMediaInfoArray& candidates, std::vector<double>& adWeights) const
{
    // Read once, so that all candidates are measured against the same moment.
    const int64_t nNow = CClock::Get().GetUnixTimeSeconds();
    CRadioFieldReader reader(m_pDatabase);
    CWString astrRecentArtists[kRadioRecentCount];
    for (int i = 0; i < kRadioRecentCount; ++i) {
        if (m_anRecentKeys[i] != -1)
            astrRecentArtists[i] = reader.ReadArtist(m_pDatabase->GetFileMap()->GetFile(m_anRecentKeys[i]));
    }
    adWeights.assign(static_cast<size_t>(candidates.GetCount()), 0.0);
    SRadioFileValues values;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        reader.Read(candidates.GetFileAt(i), values);
        const double dScore = GetScore(values, nNow, astrRecentArtists);
        // Squaring widens the gaps: a file with twice the score becomes four times as likely. Very
        // small scores can become 0 here, which NormalizeWeights has to handle.
        adWeights[static_cast<size_t>(i)] = dScore * dScore;
    }
}

void CRadio::NormalizeWeights(std::vector<double>& adWeights)
{
    if (adWeights.empty())
        return;
    double dSum = 0.0;
    for (double dWeight : adWeights)
        dSum += dWeight;
    // Weights that all vanished (scores too small to square) leave every file as likely.
    const bool bEven = !(dSum > 0.0) || !std::isfinite(dSum);
    // The even case also catches a sum that is infinite or not a number. Otherwise weights 1, 4, 3
    // add up to 8 and become 0.125, 0.5 and 0.375.
    const double dScale = bEven ? 0.0 : 1.0 / dSum;
    const double dEvenShare = 1.0 / double(adWeights.size());
    double dOthers = 0.0;
    for (size_t i = 0; i + 1 < adWeights.size(); ++i) {
        adWeights[i] = bEven ? dEvenShare : adWeights[i] * dScale;
        dOthers += adWeights[i];
    }
    adWeights.back() = 1.0 - dOthers;
}

// The weights must be normalised and not empty, since the fallback divides by their count;
// PickNext returns before this when there are no candidates. The lock covers the fallback draws as
// well.
int CRadio::DrawIndex(const std::vector<double>& adWeights) const
{
    CScopedLock lock(m_pDatabase->GetLock());
    CRandom& random = m_pDatabase->GetRandom();
    // The point lies from 0 to 32767/32768, below 1.0. With weights 0.125, 0.5, 0.375 and a point
    // of 0.5, the running sum passes it at 0.625, so index 1 is chosen.
    const float fPoint = static_cast<float>(random.Draw() & 0x7FFF) / 32768.0f;
    double dRunning = 0.0;
    for (size_t i = 0; i < adWeights.size(); ++i) {
        dRunning += adWeights[i];
        if (dRunning >= fPoint)
            return static_cast<int>(i);
    }
    // Rounding left the total just below the point: any file, evenly.
    const uint32_t nHigh = static_cast<uint32_t>(random.Draw() & 0x7FFF);
    const uint32_t nLow = static_cast<uint32_t>(random.Draw());
    // Two draws are joined because 15 bits alone would not reach past index 32767.
    return static_cast<int>(((nHigh << 15) | nLow) % adWeights.size());
}

int CRadio::PickNext(CMediaInfoArray& destination)
{
    destination.Clear();
    CWStringArray aSearches;
    aSearches.Add(BuildFieldSearch(kFieldMediaType, u"Audio"));
    const CWString strRadioSearch = GetRadioSearch();
    // An empty radio search adds no condition, which leaves all audio files as candidates.
    if (strRadioSearch.IsNotEmpty())
        aSearches.Add(strRadioSearch);
    CMediaInfoArray candidates(m_pDatabase);
    GetSearchResultsForArray(m_pDatabase, &aSearches, &candidates, true, nullptr, true, kLibraryFilesOnly, nullptr);
    if (candidates.GetCount() == 0)
        return 0;

    std::vector<double> adWeights;
    ComputeWeights(candidates, adWeights);
    NormalizeWeights(adWeights);
    destination.CopyEntry(candidates, DrawIndex(adWeights));
    // Checks the destination itself, so a copy that added nothing is reported as 0.
    return destination.GetCount() == 1 ? 1 : 0;
}

// ---- Settings

CWString CRadio::GetRadioSearch() const
{
    // Opened without kSettingsCreate; if that fails, the empty result means no narrowing to
    // PickNext.
    CSettingsKey key;
    if (!OpenSettingsKey(m_pDatabase->GetLibrarySettingsPath(), key))
        return CWString();
    return key.ReadString(kRadioSearchSetting);
}

void CRadio::SetRadioSearch(const CWString& strSearch)
{
    CSettingsKey key;
    // When the key cannot be opened the text is dropped without a report. PickNext reads the
    // setting on each call, so a stored change applies from the next pick.
    if (OpenSettingsKey(m_pDatabase->GetLibrarySettingsPath(), key, kSettingsCreate))
        key.WriteString(kRadioSearchSetting, strSearch);
}
