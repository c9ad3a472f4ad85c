/*
 * Works out for each audio record whether its album is complete, whether it is a mix of artists,
 * and its average gain, and writes these values back to the records. An album here is the set of
 * records with the same album name in the same folder. A first pass over the records gathers
 * track, artist and gain figures per album; a second pass judges them and stores what changed. The
 * passes are tied together by a vector with one entry per record, in record order, pointing into
 * the folder map, so both passes need the same record array and a living map. The public entry
 * point decides under the library's lock whether an analysis is due.
 */
#include "library/storage/AlbumAnalyzer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "core/DynArray.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/Stopwatch.h"
#include "core/StringMaps.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"

namespace {

constexpr uint32_t kAnalysisIntervalMs = 10000;
// Higher disc numbers are counted as disc 32, which also bounds the size of the disc vector.
constexpr int kMaxDisc = 32;
// The highest bit of the 32-bit track mask; tracks above it are checked by count and range only.
constexpr int kMaxTrackBit = 31;
constexpr int kNoLowestTrack = 32767;
// An album with this many track numbers in all cannot be a stray pair of files.
constexpr int64_t kLongAlbumTrackSum = 600;
constexpr double kChangeTolerance = 0.0001;

// Enough to tell a full run of tracks from one with gaps or doubles, without keeping the track
// numbers themselves.
struct SDiscStats {
    int m_nTracks = 0;
    int m_nLowestTrack = kNoLowestTrack;
    int m_nHighestTrack = 0;
    uint32_t m_nTrackBits = 0;
};

// The artist is that of the first record met; later records are only compared with it. Discs
// without tracks may stand in the vector before or between used ones.
struct SAlbumInfo {
    CWString m_strArtist; // normalised
    bool m_bMultipleArtists = false;
    std::vector<SDiscStats> m_aDiscs; // disc 1 first
    int64_t m_nTrackSum = 0;
    float m_fGainSum = 0;
    int m_nGainCount = 0;
};

// Albums compare ignoring case; folders exactly, as file names do.
using CAlbumMap = CStringToObjectMapNoCase<SAlbumInfo>;
using CFolderMap = CStringMap<CAlbumMap*>;

// Both pointers stay null for a record that takes no part, which is how the second pass recognises
// it.
struct SRecordAlbum {
    const CAlbumMap* m_pAlbums = nullptr;
    const SAlbumInfo* m_pInfo = nullptr;
};

// The fields are looked up once per analysis instead of once per record. A field the library lacks
// is null: it reads as empty or 0, and StoreResult skips it.
struct SAnalysisFields {
    explicit SAnalysisFields(CFieldArray* pFields)
        : m_pMediaType(pFields->FindField(kFieldMediaType)),
          m_pFilename(pFields->FindField(kFieldFilename)),
          m_pAlbum(pFields->FindField(kFieldAlbum)),
          m_pArtist(pFields->FindField(kFieldArtist)),
          m_pTrack(pFields->FindField(kFieldTrackNumber)),
          m_pDisc(pFields->FindField(kFieldDiscNumber)),
          m_pReplayGain(pFields->FindField(kFieldReplayGain)),
          m_pCompleteAlbum(pFields->FindField(kFieldCompleteAlbum)),
          m_pMixAlbum(pFields->FindField(kFieldMixAlbum)),
          m_pAlbumGain(pFields->FindField(kFieldAlbumGain))
    {
    }

    CLibraryField* m_pMediaType;
    CLibraryField* m_pFilename;
    CLibraryField* m_pAlbum;
    CLibraryField* m_pArtist;
    CLibraryField* m_pTrack;
    CLibraryField* m_pDisc;
    CLibraryField* m_pReplayGain;
    CLibraryField* m_pCompleteAlbum;
    CLibraryField* m_pMixAlbum;
    CLibraryField* m_pAlbumGain;
};

// Only the low 32 bits are kept; in milliseconds they start over after about 49.7 days.
uint32_t GetTicks()
{
    return static_cast<uint32_t>(CClock::Get().GetTickCount64());
}

// A missing field reads empty or 0 (the GET slot answers so for a null field).
CWString GetText(CMediaFile* pRecord, CLibraryField* pField)
{
    CWString strValue;
    pRecord->GetFieldValue(pField, &strValue, nullptr, kValueStored);
    return strValue;
}

double GetNumber(CMediaFile* pRecord, CLibraryField* pField)
{
    double dValue = 0;
    pRecord->GetFieldValue(pField, nullptr, &dValue, kValueStored);
    return dValue;
}

// Truncated toward zero and kept in range, so that no stored text can overflow a count.
int GetInt(CMediaFile* pRecord, CLibraryField* pField)
{
    const double dValue = GetNumber(pRecord, pField);
    // Tested first because std::clamp lets NaN through, and converting NaN to int is undefined.
    // Otherwise 3.9 gives 3 and 1e12 gives 2147483647.
    if (std::isnan(dValue))
        return 0;
    return static_cast<int>(
        std::clamp(dValue, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// "Beatles, The" is the same artist as "The Beatles".
CWString NormalizeArtist(const CWString& strArtist)
{
    const int nLength = strArtist.GetLength();
    // Six characters are the least that leave a name before ", The". In "Beatles, The", of length
    // 12, the comma is at 7, so the first 7 characters follow the article. The article keeps its
    // case, which is harmless as artists are compared ignoring case.
    if (nLength < 6 || strArtist[nLength - 5] != u',' || strArtist[nLength - 4] != u' ' ||
        strArtist.Right(3).CompareNoCase(u"the") != 0)
        return strArtist;
    return strArtist.Right(3) + CWString(u" ") + strArtist.Left(nLength - 5);
}

void AddTrack(SAlbumInfo& info, int nTrack, int nDisc)
{
    info.m_nTrackSum += nTrack;
    // A missing disc number reads 0 and counts as disc 1. A record of disc 3 that comes first
    // makes three entries, two of them still empty.
    const size_t nDiscIndex = size_t(std::clamp(nDisc, 1, kMaxDisc) - 1);
    if (info.m_aDiscs.size() <= nDiscIndex)
        info.m_aDiscs.resize(nDiscIndex + 1);
    SDiscStats& disc = info.m_aDiscs[nDiscIndex];
    ++disc.m_nTracks;
    if (nTrack >= 0 && nTrack <= kMaxTrackBit)
        disc.m_nTrackBits |= uint32_t(1) << nTrack;
    disc.m_nLowestTrack = std::min(disc.m_nLowestTrack, nTrack);
    disc.m_nHighestTrack = std::max(disc.m_nHighestTrack, nTrack);
}

// The bits nFirst..nLast, both in 1..31 (none when nFirst > nLast).
uint32_t TrackBitRange(int nFirst, int nLast)
{
    if (nFirst > nLast)
        return 0;
    // Computed in 64 bits because nLast 31 needs a shift by 32, which a 32-bit value does not
    // allow. For 2..4 the two masks are 31 and 3, which leaves 28, the bits 2, 3 and 4.
    const uint64_t nUpTo = (uint64_t(1) << (nLast + 1)) - 1;
    const uint64_t nBelow = (uint64_t(1) << nFirst) - 1;
    return uint32_t(nUpTo & ~nBelow);
}

bool IsDiscSequenceComplete(const std::vector<SDiscStats>& aDiscs)
{
    // Empty discs at the front are skipped, so a folder that holds only disc 2, numbered from 1,
    // can be complete. An empty disc between used ones fails the checks below.
    auto it = std::find_if(aDiscs.begin(), aDiscs.end(), [](const SDiscStats& d) { return d.m_nTracks != 0; });
    int nPreviousHighest = 0;
    for (bool bFirst = true; it != aDiscs.end(); ++it, bFirst = false) {
        const SDiscStats& disc = *it;
        // A later disc may number its tracks anew or go on from the disc before.
        const bool bStartsRight = disc.m_nLowestTrack == 1 || (!bFirst && disc.m_nLowestTrack == nPreviousHighest + 1);
        // Ten tracks 1 to 10 on disc 1 and 11 to 20 on disc 2 pass, as do two discs that both
        // start at 1. A missing number makes the span larger than the count.
        if (!bStartsRight || disc.m_nHighestTrack - disc.m_nLowestTrack + 1 != disc.m_nTracks)
            return false;
        // Catches a double that hides a gap: tracks 1, 2, 2, 4 have a span of 4 and a count of 4,
        // but bit 3 is not set.
        if (disc.m_nTrackBits != TrackBitRange(disc.m_nLowestTrack, std::min(disc.m_nHighestTrack, kMaxTrackBit)))
            return false;
        nPreviousHighest = disc.m_nHighestTrack;
    }
    return true;
}

bool IsAlbumComplete(const SAlbumInfo& info, int nAlbumsInFolder)
{
    // The disc vector is never empty here, as each album gets its first track right after it is
    // created; the access to disc 0 below relies on that.
    if (!IsDiscSequenceComplete(info.m_aDiscs))
        return false;
    // One or two tracks beside other albums in a folder are more likely strays than an album.
    return nAlbumsInFolder == 1 || info.m_nTrackSum > kLongAlbumTrackSum || info.m_aDiscs.size() > 1 ||
           info.m_aDiscs[0].m_nTracks > 2;
}

// Fills both texts only when it returns true; after false they may hold values of this record or
// of an earlier one.
bool TakesPart(CMediaFile* pRecord, const SAnalysisFields& fields, CWString& strFilename, CWString& strAlbum)
{
    if (!(pRecord->GetSavedFlags() & kAlbumSources) || GetText(pRecord, fields.m_pMediaType) != u"Audio")
        return false;
    // The file name, the dearest value to read, comes last.
    strAlbum = GetText(pRecord, fields.m_pAlbum);
    if (strAlbum.IsEmpty())
        return false;
    strFilename = GetText(pRecord, fields.m_pFilename);
    return strFilename.IsNotEmpty();
}

// First pass: the albums of every folder, with the records that belong to them.
void CollectAlbums(const CDynArray<CMediaFile*>& aRecords, const SAnalysisFields& fields, CFolderMap& mapFolders,
                   std::vector<SRecordAlbum>& aRecordAlbums)
{
    CWString strFilename;
    CWString strAlbum;
    for (int i = 0; i < aRecords.GetCount(); ++i) {
        CMediaFile* pRecord = aRecords[i];
        if (!TakesPart(pRecord, fields, strFilename, strAlbum))
            continue;
        bool bNew = false;
        // Both maps hold pointers to separately allocated objects, so the addresses stored per
        // record stay good while the maps grow.
        auto* pFolderNode = mapFolders.GetOrAdd(GetPathFolder(strFilename), &bNew);
        if (bNew)
            pFolderNode->m_value = new CAlbumMap();
        CAlbumMap* pAlbums = pFolderNode->m_value;
        auto* pAlbumNode = pAlbums->GetOrAdd(strAlbum, &bNew);
        if (bNew) {
            pAlbumNode->m_value = new SAlbumInfo();
            pAlbumNode->m_value->m_strArtist = NormalizeArtist(GetText(pRecord, fields.m_pArtist));
        } else if (!pAlbumNode->m_value->m_bMultipleArtists) {
            // Once a second artist has been found, the artist is not read again for this album.
            const CWString strArtist = NormalizeArtist(GetText(pRecord, fields.m_pArtist));
            pAlbumNode->m_value->m_bMultipleArtists = strArtist.CompareNoCase(pAlbumNode->m_value->m_strArtist) != 0;
        }
        SAlbumInfo& info = *pAlbumNode->m_value;
        AddTrack(info, GetInt(pRecord, fields.m_pTrack), GetInt(pRecord, fields.m_pDisc));
        const double dGain = GetNumber(pRecord, fields.m_pReplayGain);
        // A gain of 0 counts as not measured: gains of -6, -8 and 0 average to -7, not to -4.67.
        if (dGain != 0) {
            ++info.m_nGainCount;
            info.m_fGainSum += float(dGain);
        }
        // Stored at the record's own index, so that records passed over above keep their null
        // entry.
        aRecordAlbums[size_t(i)] = {pAlbums, &info};
    }
}

// A single-precision result in its shortest text, so that -6.9f is written "-6.9".
CWString FloatText(float fValue)
{
    // 64 characters hold any float in its shortest fixed form, even the smallest ones with their
    // long run of zeros, so the result needs no error check.
    char ach[64];
    const auto result = std::to_chars(ach, ach + sizeof(ach), fValue, std::chars_format::fixed);
    return CWString::FromUtf8(std::string_view(ach, size_t(result.ptr - ach)));
}

struct SResult {
    double m_dValue = 0;
    bool m_bSingle = false; // written in single precision
};

// Compares with the stored number first, so that a record whose value has not moved is not
// written.
void StoreResult(CMediaFile* pRecord, CLibraryField* pField, const SResult& result)
{
    if (!pField || std::fabs(GetNumber(pRecord, pField) - result.m_dValue) <= kChangeTolerance)
        return;
    const CWString strValue = result.m_bSingle ? FloatText(float(result.m_dValue)) : DoubleToText(result.m_dValue);
    pRecord->SetFieldValue(pField, strValue, false);
}

// Second pass: every record's values, written where they moved.
void StoreResults(const CDynArray<CMediaFile*>& aRecords, const SAnalysisFields& fields,
                  const std::vector<SRecordAlbum>& aRecordAlbums)
{
    for (int i = 0; i < aRecords.GetCount(); ++i) {
        CMediaFile* pRecord = aRecords[i];
        const SRecordAlbum& album = aRecordAlbums[size_t(i)];
        SResult complete;
        SResult mix;
        SResult gain;
        // A record outside any album gets 0 for complete and mix, which clears values from an
        // earlier analysis, and its own replay gain as album gain.
        if (album.m_pInfo) {
            const SAlbumInfo& info = *album.m_pInfo;
            const int nAlbums = album.m_pAlbums->GetCount();
            complete.m_dValue = IsAlbumComplete(info, nAlbums) ? 1 : 0;
            // Several artists make a mix only when the album is alone in its folder.
            mix.m_dValue = nAlbums < 2 && info.m_bMultipleArtists ? 1 : 0;
            const float fGain = info.m_nGainCount ? info.m_fGainSum / float(info.m_nGainCount) : 0.0f;
            // A sum that overflowed or took in a NaN is stored as 0 rather than as text that is no
            // number.
            gain = {std::isfinite(fGain) ? double(fGain) : 0.0, true};
        } else {
            gain.m_dValue = GetNumber(pRecord, fields.m_pReplayGain);
        }
        StoreResult(pRecord, fields.m_pCompleteAlbum, complete);
        StoreResult(pRecord, fields.m_pMixAlbum, mix);
        StoreResult(pRecord, fields.m_pAlbumGain, gain);
    }
}

} // namespace

CAlbumAnalyzer::CAlbumAnalyzer(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CAlbumAnalyzer::~CAlbumAnalyzer() = default;

void CAlbumAnalyzer::AnalyzeAlbumInfo()
{
    // Checked under the lock: a thread that waited for another's analysis finds it done.
    CScopedLock lock(m_pDatabase->GetLock());
    // Returning here leaves m_bPending set, so a request that comes too early is served by a later
    // call.
    if (m_bBusy || !m_bPending || GetTicks() - m_nLastAnalysisTicks < kAnalysisIntervalMs)
        return;
    m_bBusy = true;
    try {
        Analyze();
    } catch (...) {
        // A failed analysis stays pending and must not block the next one.
        m_bBusy = false;
        throw;
    }
    m_bPending = false;
    // Taken after the work, so the interval runs from the end of one analysis to the start of the
    // next. A failed one does not move it, so the next call may try at once.
    m_nLastAnalysisTicks = GetTicks();
    m_bBusy = false;
}

void CAlbumAnalyzer::Analyze()
{
    CLogScope scope(eLogDatabase, u"CAlbumAnalyzer::AnalyzeAlbumInfo");
    CStopwatch stopwatch;
    CDynArray<CMediaFile*> aRecords;
    m_pDatabase->GetFileMap()->GetAllFiles(aRecords, uint32_t(-1));
    const SAnalysisFields fields(m_pDatabase->GetFieldArray());
    // Owns the album maps and must live until StoreResults is done, since aRecordAlbums points
    // into them.
    CFolderMap mapFolders(1, EOwnership::Owned);
    // Sized in advance because CollectAlbums writes by index and leaves out records that take no
    // part.
    std::vector<SRecordAlbum> aRecordAlbums(size_t(aRecords.GetCount()));
    CollectAlbums(aRecords, fields, mapFolders, aRecordAlbums);
    StoreResults(aRecords, fields, aRecordAlbums);
    scope.Log(u"Analyze time: %.3f seconds", stopwatch.ElapsedMs() / 1000.0);
}
