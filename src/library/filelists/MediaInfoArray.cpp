/*
 * Keeps an ordered list of file keys with flags and optional named values, and edits, filters,
 * sorts, shuffles, exports and streams it. Records are not held: GetFileAt looks the key up in the
 * database's file map, so an entry may have no record. The current entry is kept twice, as
 * m_nCurrent and as the flag kEntryCurrent. Edits such as InsertAt, Move and RemoveEntriesIf end
 * in OnEntriesReordered, which finds the flag again, drops the key index and raises the change
 * count. FindKey rebuilds the index when needed, so code that shifts positions must reset it.
 */
#include "library/filelists/MediaInfoArray.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/NumberText.h"
#include "core/Random.h"
#include "core/ScopedLock.h"
#include "core/StringMaps.h"
#include "core/TextCleanup.h"
#include "core/WStringArray.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/ValueChoices.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/search/MediaInfoArraySort.h"
#include "library/search/SortInfo.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/TextFile.h"
#include "system/modules/FieldNames.h"
#include "system/threads/SimpleWorker.h"

namespace {

constexpr char16_t kStreamTag[] = u"MFIA";
constexpr int kStreamVersion = 2;
// Short lists are searched directly; an index pays off above this.
constexpr int kKeyIndexThreshold = 64;
constexpr int kShuffleLookAheadBase = 150000;
constexpr int kShuffleMinLookAhead = 4;
constexpr int kMaxSortHistory = 8;
// Below this many entries a reorder stays on the calling thread.
constexpr int kPermuteMinChunk = 16384;
// Joins the parts of an album's identity; no value holds it.
constexpr char16_t kAlbumKeySeparator = u'\x1F';

struct SMediaTypeName {
    const char16_t* m_pszName;
    uint32_t m_nBit;
};
constexpr SMediaTypeName kMediaTypes[] = {
    {u"Audio", kMediaTypeAudio}, {u"Image", kMediaTypeImage}, {u"Video", kMediaTypeVideo},
    {u"Data", kMediaTypeData},   {u"TV", kMediaTypeTV},
};

// The field names of a "fields" text: "[Artist],[Album]", "Artist;Album".
CWStringArray SplitFieldNames(const CWString& strFields)
{
    CWString strText = strFields;
    // Both separators become commas before the split, and brackets go after it, so "[A,B]" gives
    // the two names A and B.
    strText.ReplaceChar(u';', u',');
    CWStringArray aNames;
    aNames.Split(strText.View(), u",", true, ESplitEmpty::DropAll);
    for (CWString& strName : aNames)
        strName.TrimSet(u" \t\"[]");
    return aNames;
}

// The columns of the default order: the album order for audio, by date for only pictures or
// only videos, else by name.
void SetDefaultColumns(CSortInfo& sortInfo, uint32_t nMask)
{
    // The whole mask is compared, so a mix such as audio and video falls through to the order by
    // name, as does a list without a known media type.
    if (nMask == kMediaTypeAudio) {
        sortInfo.SetPreset(eSortPresetAlbum);
        return;
    }
    if (nMask == kMediaTypeImage || nMask == kMediaTypeVideo) {
        sortInfo.SetPreset(eSortPresetDate);
        return;
    }
    sortInfo.RemoveAllColumns();
    sortInfo.AddFieldColumn(kFieldName, false);
}

// Tracks sort within their disc: a "Disc #" column of the same direction goes before every
// "Track #" column.
void InsertDiscColumns(CSortInfo& sortInfo)
{
    CFileColumnFactory* pFactory = sortInfo.GetDatabase() ? sortInfo.GetDatabase()->GetColumnFactory() : nullptr;
    if (!pFactory)
        return;
    // Runs from the last column to the first, so an insertion shifts just the columns already
    // handled. A forward loop would meet the same "Track #" column again after each insertion.
    for (int i = sortInfo.GetColumnCount() - 1; i >= 0; --i) {
        const CFileColumn* pColumn = sortInfo.GetColumn(i);
        if (CFileColumn::GetName(pColumn, true).CompareNoCase(kFieldTrackNumber) != 0)
            continue;
        const bool bDescending = pColumn->GetInt(kSortDescending) != 0;
        if (std::unique_ptr<CFileColumn> pDisc = pFactory->CreateFieldColumn(kFieldDiscNumber))
            sortInfo.InsertColumn(i, std::move(pDisc), bDescending);
    }
}

// Newest first; sorting again by an earlier order moves it to the front.
void AddToSortHistory(CWStringArray& aHistory, const CWString& strColumnText)
{
    // Removed before it is put in front, so a text stands in the history once and the cap drops
    // the oldest.
    aHistory.RemoveValue(strColumnText.View(), ECase::Sensitive);
    aHistory.InsertAt(0, strColumnText);
    if (aHistory.GetCount() > kMaxSortHistory)
        aHistory.SetSize(kMaxSortHistory);
}

// The album identity of every entry: album artist and album, compared ignoring case; empty
// for a file without an album, which stands for itself.
std::vector<CWString> MakeAlbumKeys(const std::vector<CWString>& aArtists, const std::vector<CWString>& aAlbums)
{
    // Both vectors must have the same length, as GetFieldValues gives for one list.
    std::vector<CWString> aKeys(aAlbums.size());
    for (size_t i = 0; i < aAlbums.size(); ++i)
        if (aAlbums[i].IsNotEmpty())
            aKeys[i] = aArtists[i] + kAlbumKeySeparator + aAlbums[i];
    return aKeys;
}

// The one media type all the texts share; empty when they differ or there are none.
CWString GetSharedValue(const std::vector<CWString>& aValues)
{
    // The comparison ignores case and the first spelling is returned: "Audio" and "audio" give
    // "Audio". An empty text beside a filled one counts as a difference.
    if (aValues.empty())
        return CWString();
    for (const CWString& strValue : aValues)
        if (strValue.CompareNoCase(aValues.front().View()) != 0)
            return CWString();
    return aValues.front();
}

} // namespace

SMediaInfoEntry::SMediaInfoEntry(const SMediaInfoEntry& other) : m_nKey(other.m_nKey), m_nFlags(other.m_nFlags)
{
    // The copy gets its own value set, so changing a value in one entry leaves the other alone.
    if (other.m_spValues)
        m_spValues = std::make_unique<CPropertyObject>(*other.m_spValues);
}

SMediaInfoEntry& SMediaInfoEntry::operator=(const SMediaInfoEntry& other)
{
    // The temporary goes to the move assignment; without one this line would call itself. The copy
    // is complete before the old values are given up.
    if (this != &other)
        *this = SMediaInfoEntry(other);
    return *this;
}

CWString SMediaInfoEntry::GetValue(const CWString& strName) const
{
    return m_spValues ? m_spValues->GetString(strName) : CWString();
}

void SMediaInfoEntry::SetValue(const CWString& strName, const CWString& strValue)
{
    // An empty value and a missing one are the same here: setting "" removes the name, and the set
    // is freed with its last name, so an entry without values holds a null pointer.
    if (strValue.IsNotEmpty()) {
        if (!m_spValues)
            m_spValues = std::make_unique<CPropertyObject>();
        m_spValues->SetString(strName, strValue);
        return;
    }
    if (!m_spValues)
        return;
    m_spValues->Remove(strName);
    if (m_spValues->GetCount() == 0)
        m_spValues.reset();
}

CMediaInfoArray::CMediaInfoArray(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

// The key index is left out, as FindKey builds it anew when it is needed.
CMediaInfoArray::CMediaInfoArray(const CMediaInfoArray& other)
    : CPropertyObject(other),
      m_pDatabase(other.m_pDatabase),
      m_aEntries(other.m_aEntries),
      m_nCurrent(other.m_nCurrent),
      m_nChangeCount(other.m_nChangeCount),
      m_aSortHistory(other.m_aSortHistory)
{
    SetSortInfo(other.m_spSortInfo.get());
}

CMediaInfoArray& CMediaInfoArray::operator=(const CMediaInfoArray& other)
{
    if (this == &other)
        return *this;
    CPropertyObject::operator=(other);
    m_pDatabase = other.m_pDatabase;
    m_aEntries = other.m_aEntries;
    m_nCurrent = other.m_nCurrent;
    // The index holds positions of the replaced entries.
    m_spKeyIndex.reset();
    // Has to follow the change of m_pDatabase, because SetSortInfo makes its copy for that
    // database.
    SetSortInfo(other.m_spSortInfo.get());
    m_aSortHistory = other.m_aSortHistory;
    // The count goes on from this list's own number instead of taking the other's, so code that
    // compares it with an earlier reading sees the change.
    ++m_nChangeCount;
    return *this;
}

CMediaInfoArray& CMediaInfoArray::operator=(CMediaInfoArray&& other)
{
    if (this == &other)
        return *this;
    // The named source is an lvalue here, so its properties are copied; the sort history below is
    // copied as well. Entries and sort order are moved.
    CPropertyObject::operator=(other);
    m_pDatabase = other.m_pDatabase;
    m_aEntries = std::move(other.m_aEntries);
    // A moved-from vector need not be empty, and the source's current index is set to -1 to match
    // an empty list.
    other.m_aEntries.clear();
    m_nCurrent = std::exchange(other.m_nCurrent, -1);
    m_spKeyIndex.reset();
    other.m_spKeyIndex.reset();
    m_spSortInfo = std::move(other.m_spSortInfo);
    m_aSortHistory = other.m_aSortHistory;
    ++m_nChangeCount;
    ++other.m_nChangeCount;
    return *this;
}

CMediaInfoArray::~CMediaInfoArray() = default;

// ---- Reading

int CMediaInfoArray::GetCount() const
{
    return static_cast<int>(m_aEntries.size());
}

int CMediaInfoArray::GetKeyAt(int nIndex) const
{
    // -1 stands for no entry, and Append and InsertAt refuse it as a key.
    return IsValidIndex(nIndex) ? m_aEntries[size_t(nIndex)].m_nKey : -1;
}

uint32_t CMediaInfoArray::GetFlagsAt(int nIndex) const
{
    return IsValidIndex(nIndex) ? m_aEntries[size_t(nIndex)].m_nFlags : 0;
}

CMediaFile* CMediaInfoArray::GetFileAt(int nIndex) const
{
    if (!m_pDatabase || !IsValidIndex(nIndex))
        return nullptr;
    CMediaFileMap* pMap = m_pDatabase->GetFileMap();
    return pMap ? pMap->GetFile(m_aEntries[size_t(nIndex)].m_nKey) : nullptr;
}

int CMediaInfoArray::FindKey(int nKey) const
{
    if (GetCount() <= kKeyIndexThreshold) {
        for (int i = 0; i < GetCount(); ++i)
            if (m_aEntries[size_t(i)].m_nKey == nKey)
                return i;
        return -1;
    }
    if (!m_spKeyIndex) {
        m_spKeyIndex = std::make_unique<CHashMap<int, int>>(GetCount());
        // Filled from the end, so for a key that comes twice the lowest position is written last
        // and stays: the keys 5, 7, 5 give position 0 for 5, the same answer as the direct search
        // above.
        for (int i = GetCount() - 1; i >= 0; --i)
            m_spKeyIndex->SetAtIntKey(m_aEntries[size_t(i)].m_nKey, i);
    }
    const auto* pNode = m_spKeyIndex->FindIntKey(nKey);
    return pNode ? pNode->m_value : -1;
}

int CMediaInfoArray::GetCurrent() const
{
    return m_nCurrent;
}

int CMediaInfoArray::GetCurrentKey() const
{
    return GetKeyAt(m_nCurrent);
}

void CMediaInfoArray::SetCurrent(int nIndex)
{
    // The flag comes off the old entry first, which keeps at most one entry flagged. An index out
    // of range leaves no current entry. The change count is not raised.
    if (IsValidIndex(m_nCurrent))
        m_aEntries[size_t(m_nCurrent)].m_nFlags &= ~kEntryCurrent;
    m_nCurrent = IsValidIndex(nIndex) ? nIndex : -1;
    if (m_nCurrent >= 0)
        m_aEntries[size_t(m_nCurrent)].m_nFlags |= kEntryCurrent;
}

int CMediaInfoArray::GetChangeCount() const
{
    return m_nChangeCount;
}

// ---- Editing

void CMediaInfoArray::Clear()
{
    m_aEntries.clear();
    m_nCurrent = -1;
    m_spKeyIndex.reset();
    ++m_nChangeCount;
}

void CMediaInfoArray::Truncate(int nCount)
{
    if (nCount >= GetCount())
        return;
    // A negative count empties the list. If the current entry is cut off, its flag goes with it
    // and OnEntriesReordered sets -1.
    m_aEntries.erase(m_aEntries.begin() + std::max(nCount, 0), m_aEntries.end());
    OnEntriesReordered();
}

CMediaInfoArray CMediaInfoArray::ConstructFromFile(CMediaFile* pFile)
{
    CMediaInfoArray list(pFile ? pFile->GetDatabase() : nullptr);
    if (pFile)
        list.Append(pFile->GetKey());
    return list;
}

void CMediaInfoArray::CopyEntry(const CMediaInfoArray& source, int nIndex)
{
    if (!source.IsValidIndex(nIndex))
        return;
    SMediaInfoEntry entry = source.m_aEntries[size_t(nIndex)];
    // The copy keeps its other flags and named values but does not take the current place from
    // this list's own entry.
    entry.m_nFlags &= ~kEntryCurrent;
    AddEntry(std::move(entry));
}

void CMediaInfoArray::AddEntry(SMediaInfoEntry entry)
{
    // The flag is taken off and set again through SetCurrent, which also clears it on the former
    // current entry. Pushing the entry with its flag would leave two entries marked.
    const bool bCurrent = (entry.m_nFlags & kEntryCurrent) != 0;
    entry.m_nFlags &= ~kEntryCurrent;
    m_aEntries.push_back(std::move(entry));
    const int nIndex = GetCount() - 1;
    if (bCurrent)
        SetCurrent(nIndex);
    if (m_spKeyIndex) {
        // An existing index is kept up instead of dropped. A key already in it keeps its earlier
        // position, since FindKey answers with the first one.
        bool bNew = false;
        auto* pNode = m_spKeyIndex->GetOrAddIntKey(m_aEntries.back().m_nKey, &bNew);
        if (bNew)
            pNode->m_value = nIndex;
    }
    ++m_nChangeCount;
}

void CMediaInfoArray::Append(int nKey, uint32_t nFlags)
{
    if (nKey != -1)
        AddEntry(SMediaInfoEntry(nKey, nFlags));
}

void CMediaInfoArray::Reserve(int nCount)
{
    m_aEntries.reserve(size_t(std::max(nCount, 0)));
}

void CMediaInfoArray::Append(const CMediaInfoArray& other)
{
    if (&other == this) {
        // Copied first: the entries move as the array grows.
        const CMediaInfoArray copy(other);
        Append(copy);
        return;
    }
    m_aEntries.reserve(m_aEntries.size() + other.m_aEntries.size());
    for (const SMediaInfoEntry& entry : other.m_aEntries) {
        SMediaInfoEntry added(entry);
        added.m_nFlags &= ~kEntryCurrent;
        AddEntry(std::move(added));
    }
}

void CMediaInfoArray::InsertAt(int nIndex, int nKey, uint32_t nFlags)
{
    if (nKey == -1)
        return;
    // An index below 0 inserts at the start and one past the end appends.
    nIndex = std::clamp(nIndex, 0, GetCount());
    // Inserted without the current flag, because OnEntriesReordered takes the first flagged entry
    // and could otherwise meet two. SetCurrent then moves the mark.
    m_aEntries.insert(m_aEntries.begin() + nIndex, SMediaInfoEntry(nKey, nFlags & ~kEntryCurrent));
    OnEntriesReordered();
    if (nFlags & kEntryCurrent)
        SetCurrent(nIndex);
}

bool CMediaInfoArray::RemoveAt(int nIndex)
{
    if (!IsValidIndex(nIndex))
        return false;
    m_aEntries.erase(m_aEntries.begin() + nIndex);
    OnEntriesReordered();
    return true;
}

int CMediaInfoArray::RemoveKey(int nKey)
{
    return RemoveEntriesIf([nKey](const SMediaInfoEntry& entry) { return entry.m_nKey == nKey; });
}

template <typename TPredicate>
int CMediaInfoArray::RemoveEntriesIf(TPredicate predicate)
{
    // The filters below pass predicates that step through a prepared vector with a counter, so the
    // predicate has to run once per entry from first to last. The counter is captured by
    // reference, so copies of the predicate share it.
    const auto itEnd = std::remove_if(m_aEntries.begin(), m_aEntries.end(), predicate);
    const int nRemoved = static_cast<int>(m_aEntries.end() - itEnd);
    // When nothing goes, the change count and the key index stay as they are.
    if (nRemoved == 0)
        return 0;
    m_aEntries.erase(itEnd, m_aEntries.end());
    OnEntriesReordered();
    return nRemoved;
}

void CMediaInfoArray::OnEntriesReordered()
{
    // The flag travels with its entry, so this finds the current entry wherever it went. Code that
    // replaces m_aEntries must therefore leave at most one entry flagged.
    const auto it = std::find_if(m_aEntries.begin(), m_aEntries.end(),
                                 [](const SMediaInfoEntry& entry) { return (entry.m_nFlags & kEntryCurrent) != 0; });
    m_nCurrent = it == m_aEntries.end() ? -1 : static_cast<int>(it - m_aEntries.begin());
    m_spKeyIndex.reset();
    ++m_nChangeCount;
}

void CMediaInfoArray::CopyRange(const CMediaInfoArray& source, int nFirst, int nLast)
{
    // Both ends are included, so 2 to 4 takes three entries, and the range is cut to the source.
    // An empty range empties this list.
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, source.GetCount() - 1);
    std::vector<SMediaInfoEntry> aEntries;
    if (nFirst <= nLast)
        aEntries.assign(source.m_aEntries.begin() + nFirst, source.m_aEntries.begin() + nLast + 1);
    // The entries were collected in a separate vector first, so the source may be this list. The
    // source's current flag comes along when it lies in the range.
    m_aEntries = std::move(aEntries);
    OnEntriesReordered();
}

int CMediaInfoArray::Move(int nFrom, int nTo)
{
    if (!IsValidIndex(nFrom))
        return -1;
    nTo = std::clamp(nTo, 0, GetCount() - 1);
    const auto itFrom = m_aEntries.begin() + nFrom;
    const auto itTo = m_aEntries.begin() + nTo;
    // The rotation shifts the entries between the two places by one. In A, B, C, D a move from 0
    // to 2 gives B, C, A, D, and one from 3 to 1 gives A, D, B, C.
    if (nFrom < nTo)
        std::rotate(itFrom, itFrom + 1, itTo + 1);
    else
        std::rotate(itTo, itFrom, itFrom + 1);
    OnEntriesReordered();
    return nTo;
}

void CMediaInfoArray::Renumber()
{
    // Numbers run from 1 in list order and replace just the sequence bits; the other flags stay. A
    // number too large for the mask wraps.
    uint32_t nSequence = 0;
    for (SMediaInfoEntry& entry : m_aEntries)
        entry.m_nFlags = (entry.m_nFlags & ~kEntrySequenceMask) | (++nSequence & kEntrySequenceMask);
    ++m_nChangeCount;
}

// ---- Whole lists

void CMediaInfoArray::FillFromFileMap(CMediaInfoArray& out, CMediaFileMap* pMap, uint32_t nSavedMask,
                                      const CWString* pFieldName, const CWString* pValue)
{
    out.Clear();
    if (!pMap)
        return;
    CDynArray<CMediaFile*> aRecords;
    pMap->GetAllFiles(aRecords, nSavedMask);
    // With just one of name and value given, nothing is filtered.
    const bool bFilter = pFieldName && pValue;
    const CFieldRef field(bFilter ? *pFieldName : CWString());
    // Filled directly: a new list has no current entry and no key index to keep up.
    out.m_aEntries.reserve(size_t(aRecords.GetCount()));
    for (CMediaFile* pRecord : aRecords) {
        if (pRecord->GetKey() == -1)
            continue;
        if (bFilter && !pRecord->FieldEquals(field, *pValue, false))
            continue;
        out.m_aEntries.emplace_back(pRecord->GetKey(), 0u);
    }
    ++out.m_nChangeCount;
}

bool CMediaInfoArray::HasSameKeys(const CMediaInfoArray& other) const
{
    // Same keys in the same order: flags, named values and the current entry do not count, and
    // lists of different length are unequal.
    return std::equal(m_aEntries.begin(), m_aEntries.end(), other.m_aEntries.begin(), other.m_aEntries.end(),
                      [](const SMediaInfoEntry& a, const SMediaInfoEntry& b) { return a.m_nKey == b.m_nKey; });
}

void CMediaInfoArray::Intersect(const CMediaInfoArray& other)
{
    std::unordered_set<int> setKeys;
    for (const SMediaInfoEntry& entry : other.m_aEntries)
        setKeys.insert(entry.m_nKey);
    // The order stays, and so do repeated entries of a key that the other list holds.
    RemoveEntriesIf([&setKeys](const SMediaInfoEntry& entry) { return !setKeys.contains(entry.m_nKey); });
}

void CMediaInfoArray::Union(const CMediaInfoArray& other)
{
    std::unordered_set<int> setKeys;
    for (const SMediaInfoEntry& entry : m_aEntries)
        setKeys.insert(entry.m_nKey);
    std::vector<SMediaInfoEntry> aEntries = other.m_aEntries; // the other list may be this one
    for (SMediaInfoEntry& entry : aEntries) {
        // The insert fails for keys of this list and also for a key that came earlier in the other
        // list, so each added key is added once.
        if (!setKeys.insert(entry.m_nKey).second)
            continue;
        entry.m_nFlags &= ~kEntryCurrent;
        AddEntry(std::move(entry));
    }
}

// ---- Values

CWString CMediaInfoArray::GetFieldByNameAt(int nIndex, const CWString& strFieldName, int nMode) const
{
    CMediaFile* pRecord = GetFileAt(nIndex);
    return pRecord ? pRecord->GetString(CFieldRef(strFieldName), nMode) : CWString();
}

void CMediaInfoArray::GetValueOverFiles(CLibraryField* pField, int nMode, CWString* pText, double* pNumber) const
{
    CWString strShared;
    double dShared = 0;
    bool bFirst = true;
    if (m_pDatabase && pField) {
        // Held over the whole loop, so that the values compared belong to one state of the
        // library.
        CScopedLock lock(m_pDatabase->GetLock());
        for (int i = 0; i < GetCount(); ++i) {
            CMediaFile* pRecord = GetFileAt(i);
            if (!pRecord)
                continue;
            CWString strValue;
            double dValue = 0;
            pRecord->GetFieldValue(pField, &strValue, &dValue, nMode);
            // The first record sets the value and the exact text of the later ones is compared
            // with it; the numbers are not compared. Without records the result is an empty text
            // and 0.
            if (bFirst) {
                strShared = std::move(strValue);
                dShared = dValue;
                bFirst = false;
            } else if (strValue != strShared) {
                strShared = GetVariesText();
                dShared = 0;
                break;
            }
        }
    }
    if (pText)
        *pText = strShared;
    if (pNumber)
        *pNumber = dShared;
}

CWString CMediaInfoArray::GetFilePropertyAt(int nIndex, const CWString& strName) const
{
    return IsValidIndex(nIndex) ? m_aEntries[size_t(nIndex)].GetValue(strName) : CWString();
}

void CMediaInfoArray::SetFilePropertyAt(int nIndex, const CWString& strName, const CWString& strValue)
{
    // The value belongs to this list's entry, not to the record. Setting it does not raise the
    // change count, and Save does not write it.
    if (IsValidIndex(nIndex))
        m_aEntries[size_t(nIndex)].SetValue(strName, strValue);
}

SMediaInfoEntry* CMediaInfoArray::GetEntryAt(int nIndex)
{
    // The pointer leads into the entry vector, so it is good until entries are added, removed or
    // reordered.
    return IsValidIndex(nIndex) ? &m_aEntries[size_t(nIndex)] : nullptr;
}

const SMediaInfoEntry* CMediaInfoArray::GetEntryAt(int nIndex) const
{
    return IsValidIndex(nIndex) ? &m_aEntries[size_t(nIndex)] : nullptr;
}

uint64_t CMediaInfoArray::GetHash(bool bWithCurrent) const
{
    // Unsigned arithmetic: the hash wraps by design.
    uint64_t nHash = static_cast<uint64_t>(static_cast<int64_t>(GetCount()) - 33);
    if (bWithCurrent)
        nHash = nHash * 33 + static_cast<uint64_t>(static_cast<int64_t>(m_nCurrent));
    // Each step multiplies before it adds, so the order counts: the keys 1, 2 start from 2 - 33 =
    // -31 and give -33724, while 2, 1 give -33692 (both modulo 2^64).
    for (const SMediaInfoEntry& entry : m_aEntries)
        nHash = nHash * 33 + static_cast<uint64_t>(static_cast<int64_t>(entry.m_nKey));
    return nHash;
}

uint32_t CMediaInfoArray::GetMediaTypeMask() const
{
    uint32_t nMask = 0;
    // Bits add up over the entries; an unknown or empty type adds none.
    for (const CWString& strType : GetFieldValues(kFieldMediaType, kValueStored, 0)) {
        for (const SMediaTypeName& type : kMediaTypes)
            if (strType.CompareNoCase(type.m_pszName) == 0)
                nMask |= type.m_nBit;
    }
    return nMask;
}

bool CMediaInfoArray::CanRenameAll() const
{
    // Without a database there are no records to rename, so just an empty list passes.
    if (!m_pDatabase)
        return GetCount() == 0;
    CScopedLock lock(m_pDatabase->GetLock());
    for (int i = 0; i < GetCount(); ++i) {
        CMediaFile* pRecord = GetFileAt(i);
        // One entry that cannot be renamed refuses the whole list.
        if (!pRecord || (pRecord->GetSavedFlags() & kSavedCD) != 0)
            return false;
        if (IsVolumeIdPath(pRecord->GetString(kFieldFilename)) ||
            pRecord->GetString(kFieldFileType).CompareNoCase(u"tvlb") == 0)
            return false;
    }
    return true;
}

// The field's text of the entries from nStart on (empty for an entry without a record).
std::vector<CWString> CMediaInfoArray::GetFieldValues(const CWString& strFieldName, int nMode, int nStart) const
{
    std::vector<CWString> aValues;
    // The result has one text per entry from nStart on, also without a database or a record.
    // Callers rely on this when they read several such vectors by the same index.
    const size_t nValues = size_t(std::max(GetCount() - nStart, 0));
    if (!m_pDatabase) {
        aValues.resize(nValues);
        return aValues;
    }
    aValues.reserve(nValues);
    const CFieldRef field(strFieldName);
    CScopedLock lock(m_pDatabase->GetLock());
    for (int i = nStart; i < GetCount(); ++i) {
        CMediaFile* pRecord = GetFileAt(i);
        aValues.push_back(pRecord ? pRecord->GetString(field, nMode) : CWString());
    }
    return aValues;
}

std::vector<CWString> CMediaInfoArray::GetEntryValues(const CWString& strFields) const
{
    CWStringArray aFields;
    if (m_pDatabase) {
        CScopedLock lock(m_pDatabase->GetLock());
        CFieldArray* pFields = m_pDatabase->GetFieldArray();
        // Names the library does not know are left out, so a text with none but unknown names acts
        // like an empty one.
        for (const CWString& strName : SplitFieldNames(strFields))
            if (pFields && pFields->FindField(strName))
                aFields.Add(strName);
    }
    std::vector<CWString> aValues(m_aEntries.size());
    // Without fields the key is the value, so two entries are alike when they stand for the same
    // file.
    if (aFields.IsEmpty()) {
        for (size_t i = 0; i < m_aEntries.size(); ++i)
            aValues[i] = IntToText(m_aEntries[i].m_nKey);
        return aValues;
    }
    for (const CWString& strName : aFields) {
        // The display form is compared, so values that show the same text count as equal even if
        // they are stored differently.
        const std::vector<CWString> aFieldValues = GetFieldValues(strName, kValueDisplay, 0);
        for (size_t i = 0; i < aValues.size(); ++i) {
            aValues[i] += aFieldValues[i];
            aValues[i] += u'\x1F'; // a unit no value holds keeps "a"+"bc" apart from "ab"+"c"
        }
    }
    return aValues;
}

// ---- Filters

int CMediaInfoArray::RemoveDuplicates(bool bAllAlike, const CWString& strFields, int nPerValue, int nDistinct)
{
    // Each text may stay nPerValue times and nDistinct different texts may stay; a negative number
    // means no limit. With 2 and 2 and no current entry, the values A, A, B, A, C keep A, A, B:
    // the next A is over its count and C would be a third text.
    const std::vector<CWString> aValues = GetEntryValues(strFields);
    CStringMapNoCase<int> mapKept;
    const bool bKeepCurrent = !bAllAlike && m_nCurrent >= 0;
    // The current entry takes its place before the loop, so it also stays when like entries come
    // before it: with one per value, the earlier one goes.
    if (bKeepCurrent)
        mapKept.GetOrAdd(aValues[size_t(m_nCurrent)])->m_value = 1;
    std::vector<bool> abKeep(aValues.size());
    for (size_t i = 0; i < aValues.size(); ++i) {
        // It was counted before the loop and must not be counted again.
        if (bKeepCurrent && int(i) == m_nCurrent) {
            abKeep[i] = true;
            continue;
        }
        auto* pNode = mapKept.Find(aValues[i]);
        // Looked up with Find and added further down, so a rejected text does not enter the map
        // and use up one of the distinct places.
        if (!pNode && nDistinct >= 0 && mapKept.GetCount() >= nDistinct)
            continue;
        const int nKept = pNode ? pNode->m_value : 0;
        if (nPerValue >= 0 && nKept >= nPerValue)
            continue;
        mapKept.GetOrAdd(aValues[i])->m_value = nKept + 1;
        abKeep[i] = true;
    }
    // The verdicts go by the positions before the removal, so a counter is used rather than the
    // place of an entry that may already have moved.
    size_t nIndex = 0;
    return RemoveEntriesIf([&abKeep, &nIndex](const SMediaInfoEntry&) { return !abKeep[nIndex++]; });
}

int CMediaInfoArray::KeepDuplicates(const CWString& strFields)
{
    const std::vector<CWString> aValues = GetEntryValues(strFields);
    CStringMapNoCase<int> mapCounts;
    // The counting needs new map nodes to start at 0.
    for (const CWString& strValue : aValues)
        ++mapCounts.GetOrAdd(strValue)->m_value;
    size_t nIndex = 0;
    return RemoveEntriesIf([&aValues, &mapCounts, &nIndex](const SMediaInfoEntry&) {
        // Each value was counted above, so Find gives a node. All entries of a repeated value
        // stay, not just the extra ones: A, B, a keeps A and a.
        return mapCounts.Find(aValues[nIndex++])->m_value < 2;
    });
}

int CMediaInfoArray::RemoveMissingFiles(int nSourceKind, bool bDropRemoved)
{
    std::vector<bool> abDrop(m_aEntries.size());
    {
        // Optional because a list without a database has no lock to take; its entries have no
        // records then, so all of them are dropped.
        std::optional<CScopedLock> lock;
        if (m_pDatabase)
            lock.emplace(m_pDatabase->GetLock());
        for (int i = 0; i < GetCount(); ++i) {
            const CMediaFile* pRecord = GetFileAt(i);
            // A negative source kind accepts all kinds.
            abDrop[size_t(i)] = !pRecord || (nSourceKind >= 0 && pRecord->GetSourceKind() != nSourceKind) ||
                                (bDropRemoved && (pRecord->GetSavedFlags() & kSavedRemoved));
        }
    }
    size_t nIndex = 0;
    return RemoveEntriesIf([&abDrop, &nIndex](const SMediaInfoEntry&) { return abDrop[nIndex++]; });
}

// ---- Albums and export

void CMediaInfoArray::ExpandToAlbums(CMediaInfoArray& list, const CMediaInfoArray* pPool)
{
    HVDB* pDatabase = list.m_pDatabase;
    CMediaInfoArray allFiles(pDatabase);
    if (!pPool) {
        FillFromFileMap(allFiles, pDatabase ? pDatabase->GetFileMap() : nullptr, kSavedInLibrary);
        pPool = &allFiles;
    }
    const std::vector<CWString> aListKeys = MakeAlbumKeys(list.GetFieldValues(kFieldAlbumArtistAuto, kValueStored, 0),
                                                          list.GetFieldValues(kFieldAlbum, kValueStored, 0));
    const std::vector<CWString> aPoolKeys = MakeAlbumKeys(pPool->GetFieldValues(kFieldAlbumArtistAuto, kValueStored, 0),
                                                          pPool->GetFieldValues(kFieldAlbum, kValueStored, 0));
    // When the list has one media type throughout, the pool adds files of that type alone; a mixed
    // list takes the albums whole.
    const CWString strMediaType = GetSharedValue(list.GetFieldValues(kFieldMediaType, kValueStored, 0));
    const std::vector<CWString> aPoolTypes = strMediaType.IsEmpty()
                                                 ? std::vector<CWString>()
                                                 : pPool->GetFieldValues(kFieldMediaType, kValueStored, 0);

    // One group per album in the order of its first file; a file without an album is a group
    // of its own. An album is its album artist and name, as the album order sorts them.
    CStringMapNoCase<int> mapGroups;
    // The map holds group numbers, as the groups move when the vector grows.
    std::vector<CMediaInfoArray> aGroups;
    int nCurrentGroup = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CWString& strKey = aListKeys[size_t(i)];
        bool bNew = true;
        auto* pNode = strKey.IsEmpty() ? nullptr : mapGroups.GetOrAdd(strKey, &bNew);
        // An album's group starts empty and is filled by the two passes below. A file without an
        // album is put in right away, since both passes skip empty keys.
        if (bNew) {
            aGroups.emplace_back(pDatabase);
            if (pNode)
                pNode->m_value = int(aGroups.size()) - 1;
            else
                aGroups.back().CopyEntry(list, i);
        }
        if (i == list.m_nCurrent)
            nCurrentGroup = pNode ? pNode->m_value : int(aGroups.size()) - 1;
    }
    for (int i = 0; i < pPool->GetCount(); ++i) {
        const CWString& strKey = aPoolKeys[size_t(i)];
        if (strKey.IsEmpty() || (!aPoolTypes.empty() && aPoolTypes[size_t(i)].CompareNoCase(strMediaType.View()) != 0))
            continue;
        if (const auto* pNode = mapGroups.Find(strKey))
            aGroups[size_t(pNode->m_value)].CopyEntry(*pPool, i);
    }
    // The list's own files belong to their albums also where the pool lacks them.
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto* pNode = aListKeys[size_t(i)].IsEmpty() ? nullptr : mapGroups.Find(aListKeys[size_t(i)]);
        CMediaInfoArray* pGroup = pNode ? &aGroups[size_t(pNode->m_value)] : nullptr;
        // The key check keeps a file that the pool has already supplied from standing twice in its
        // album.
        if (pGroup && pGroup->FindKey(list.GetKeyAt(i)) < 0)
            pGroup->CopyEntry(list, i);
    }

    std::vector<SMediaInfoEntry> aEntries;
    for (int nGroup = 0; nGroup < int(aGroups.size()); ++nGroup) {
        CMediaInfoArray& group = aGroups[size_t(nGroup)];
        // Sort puts a "Disc #" column before "Track #", so albums of several discs come out disc
        // by disc.
        if (group.GetCount() > 1)
            group.SortByText(u"[Track #]", false);
        if (nGroup == nCurrentGroup) {
            // The playing file leads its album.
            group.Move(group.FindKey(list.GetCurrentKey()), 0);
            // Set directly on the entry: CopyEntry dropped the flags on the way into the groups,
            // so this is the one flagged entry when OnEntriesReordered looks for it.
            group.m_aEntries.front().m_nFlags |= kEntryCurrent;
        }
        std::move(group.m_aEntries.begin(), group.m_aEntries.end(), std::back_inserter(aEntries));
    }
    // The list is replaced after the last read of the pool, so the pool may be the list itself.
    list.m_aEntries = std::move(aEntries);
    list.OnEntriesReordered();
}

bool CMediaInfoArray::ExportM3U(const CWString& strPath) const
{
    const std::vector<CWString> aNames = GetFieldValues(kFieldFilename, kValueStored, 0);
    const std::vector<CWString> aArtists = GetFieldValues(kFieldArtist, kValueStored, 0);
    const std::vector<CWString> aTitles = GetFieldValues(kFieldName, kValueStored, 0);
    const std::vector<CWString> aDurations = GetFieldValues(kFieldDuration, kValueStored, 0);
    CWString strText(u"#EXTM3U\n");
    for (size_t i = 0; i < aNames.size(); ++i) {
        // An entry without a record has an empty name here and is skipped; the four vectors still
        // match by index.
        if (aNames[i].IsEmpty())
            continue;
        // Fractions are cut off, so "215.9" gives 215. A value that is not finite is written as 0,
        // because converting it to an integer would be undefined.
        const double dSeconds = std::trunc(TextToDouble(aDurations[i]));
        strText += u"#EXTINF:" + Int64ToText(std::isfinite(dSeconds) ? int64_t(dSeconds) : 0) + u"," + aArtists[i] +
                   u" - " + aTitles[i] + u"\n";
        strText += aNames[i] + u"\n";
    }
    return SaveTextFile(strText, strPath, eTextFileUtf8);
}

// ---- Order

void CMediaInfoArray::Shuffle(const CWString& strFieldName, CRandom* pRandom)
{
    ShuffleRange(0, strFieldName, pRandom);
}

void CMediaInfoArray::ShuffleAfter(int nStart, const CWString& strFieldName, CRandom* pRandom)
{
    // Entries up to and including nStart stay. -1, the index of no current entry, shuffles the
    // whole list.
    ShuffleRange(std::max(nStart + 1, 0), strFieldName, pRandom);
}

void CMediaInfoArray::ShuffleRange(int nStart, const CWString& strFieldName, CRandom* pRandom)
{
    const int nCount = GetCount() - nStart;
    if (nCount < 2)
        return;
    CRandom randomOwn;
    CRandom& random = pRandom ? *pRandom : randomOwn;
    const auto itStart = m_aEntries.begin() + nStart;
    // From the last place down, each place swaps with a random one from 0 to itself, so a place
    // already drawn is not touched again.
    for (int i = nCount - 1; i > 0; --i)
        std::swap(itStart[i], itStart[random.RandomInRange(i, 0)]);

    if (strFieldName.IsNotEmpty()) {
        // Pull equal neighbours apart: swap in the next different entry within the window;
        // places without one are swapped with random places at the end.
        std::vector<CWString> aValues = GetFieldValues(strFieldName, kValueStored, nStart);
        // The window shrinks as the list grows, to bound the search: 1,000 entries look 150 places
        // ahead, while 50,000 would look 3 and are raised to 4.
        const int nLookAhead = std::max(kShuffleMinLookAhead, kShuffleLookAheadBase / nCount);
        std::vector<int> anLeftovers;
        for (int i = 1; i < nCount; ++i) {
            if (aValues[size_t(i)].CompareNoCase(aValues[size_t(i - 1)].View()) != 0)
                continue;
            // Added in 64 bits so that the sum cannot overflow. The end is excluded: from i = 1
            // with a window of 4, the places 2 to 5 are tried.
            const int nEnd = int(std::min<int64_t>(nCount, int64_t(i) + 1 + nLookAhead));
            int j = i + 1;
            while (j < nEnd && aValues[size_t(j)].CompareNoCase(aValues[size_t(i - 1)].View()) == 0)
                ++j;
            if (j >= nEnd) {
                anLeftovers.push_back(i);
                continue;
            }
            std::swap(itStart[i], itStart[j]);
            // The values are swapped along with the entries, so the next comparison sees the new
            // order.
            std::swap(aValues[size_t(i)], aValues[size_t(j)]);
        }
        // These swaps are not compared again, so some equal neighbours may remain.
        for (const int i : anLeftovers)
            std::swap(itStart[i], itStart[random.RandomInRange(nCount - 1, 0)]);
    }
    OnEntriesReordered();
}

// Entries of a long list, each index given once (as a sort gives them), move on several
// threads; false, with nothing moved, when an index is not valid or comes twice.
bool CMediaInfoArray::PermuteEntries(const std::vector<int>& anIndices)
{
    const int nCount = GetCount();
    if (anIndices.size() != m_aEntries.size())
        return false;
    // One mark per entry. Threads may meet the same index at once, and the atomic exchange lets
    // just one of them see 0. As many valid, different indices as entries means that each entry is
    // used once.
    std::vector<int> anTaken(m_aEntries.size(), 0);
    std::atomic<bool> bPermutation{true};
    RunInChunks(nCount, kPermuteMinChunk, [&](int nBegin, int nEnd) {
        for (int nAt = nBegin; nAt < nEnd && bPermutation.load(std::memory_order_relaxed); ++nAt) {
            const int nIndex = anIndices[size_t(nAt)];
            if (!IsValidIndex(nIndex) || std::atomic_ref<int>(anTaken[size_t(nIndex)]).exchange(1) != 0)
                bPermutation.store(false, std::memory_order_relaxed);
        }
    });
    // Decided before the first move, so ReorderEntries can fall back to its own loop with the
    // entries intact.
    if (!bPermutation.load())
        return false;
    std::vector<SMediaInfoEntry> aEntries(m_aEntries.size(), SMediaInfoEntry(-1, 0));
    // No lock is needed: each chunk writes its own places, and the check above showed that no two
    // places take from the same entry.
    RunInChunks(nCount, kPermuteMinChunk, [&](int nBegin, int nEnd) {
        for (int nAt = nBegin; nAt < nEnd; ++nAt)
            aEntries[size_t(nAt)] = std::move(m_aEntries[size_t(anIndices[size_t(nAt)])]);
    });
    m_aEntries = std::move(aEntries);
    OnEntriesReordered();
    return true;
}

void CMediaInfoArray::ReorderEntries(const std::vector<int>& anIndices)
{
    // From 32,768 entries on, the threaded way is tried first. Indices that are not a full
    // permutation go on to the loop below.
    if (anIndices.size() >= 2 * size_t(kPermuteMinChunk) && PermuteEntries(anIndices))
        return;
    std::vector<SMediaInfoEntry> aEntries;
    aEntries.reserve(anIndices.size());
    // An entry is moved the first time its index comes (a sort gives each index once), and
    // copied from where it went should the index come again.
    std::vector<int> anMovedTo(m_aEntries.size(), -1);
    bool bCurrentSeen = false;
    // A sorted order visits a long list far from the way it lies: the entries a few places
    // ahead are fetched meanwhile.
    constexpr size_t kFetchAhead = 16;
    for (size_t nAt = 0; nAt < anIndices.size(); ++nAt) {
        if (nAt + kFetchAhead < anIndices.size() && IsValidIndex(anIndices[nAt + kFetchAhead])) {
            __builtin_prefetch(&m_aEntries[size_t(anIndices[nAt + kFetchAhead])]);
            __builtin_prefetch(&anMovedTo[size_t(anIndices[nAt + kFetchAhead])]);
        }
        const int nIndex = anIndices[nAt];
        // Invalid indices are skipped, and entries whose index does not come are dropped from the
        // list.
        if (!IsValidIndex(nIndex))
            continue;
        // Remembers the new place of an entry. With the indices 2, 0, 2, entry 2 moves to place 0
        // and the third step copies it from there, because the old place has lost its named values
        // to the move.
        int& nMovedTo = anMovedTo[size_t(nIndex)];
        if (nMovedTo < 0) {
            nMovedTo = int(aEntries.size());
            aEntries.push_back(std::move(m_aEntries[size_t(nIndex)]));
        } else {
            aEntries.push_back(SMediaInfoEntry(aEntries[size_t(nMovedTo)]));
        }
        // An index given twice makes a copy: only the first copy of the current entry stays current.
        if (aEntries.back().m_nFlags & kEntryCurrent) {
            if (bCurrentSeen)
                aEntries.back().m_nFlags &= ~kEntryCurrent;
            bCurrentSeen = true;
        }
    }
    m_aEntries = std::move(aEntries);
    OnEntriesReordered();
}

// ---- Sorting

void CMediaInfoArray::Sort(const CSortInfo& description, bool bUseCache)
{
    // A shuffle leaves the sort order and the sort history as they were.
    if (description.IsShuffle()) {
        Shuffle(kFieldArtist);
        return;
    }
    // Works on a copy, so the description may be the list's own sort info, which SetSortInfo
    // replaces below.
    CSortInfo sortInfo(m_pDatabase);
    sortInfo.CopyFrom(&description);
    if (description.IsDefault())
        SetDefaultColumns(sortInfo, GetMediaTypeMask());
    if (sortInfo.GetColumnCount() == 0)
        return;

    SetSortInfo(&sortInfo);
    // Recorded before the added "Disc #" columns, so the history holds the order as it was asked
    // for.
    AddToSortHistory(m_aSortHistory, sortInfo.SaveToString());
    m_spSortInfo->RemoveInvalidAndDuplicateColumns();
    InsertDiscColumns(*m_spSortInfo);
    // Needed a second time: an order that already had "Disc #" before "Track #" has it twice after
    // the insertion.
    m_spSortInfo->RemoveInvalidAndDuplicateColumns();
    CMediaInfoArraySort(m_pDatabase, *m_spSortInfo).Sort(*this, bUseCache);
    // The sort moved entries, so the positions in the index no longer hold.
    m_spKeyIndex.reset();
    ++m_nChangeCount;
}

void CMediaInfoArray::SortByText(const CWString& strSortText, bool bUseCache)
{
    CSortInfo sortInfo(m_pDatabase);
    sortInfo.SetFromString(strSortText);
    Sort(sortInfo, bUseCache);
}

void CMediaInfoArray::SetSortInfo(const CSortInfo* pDescription)
{
    if (!pDescription) {
        m_spSortInfo.reset();
        return;
    }
    // Given its own sort info there is nothing to do. Any other description is copied in full
    // before the old one is released.
    if (pDescription == m_spSortInfo.get())
        return;
    auto pCopy = std::make_unique<CSortInfo>(m_pDatabase);
    pCopy->CopyFrom(pDescription);
    m_spSortInfo = std::move(pCopy);
}

// ---- Stream form

void CMediaInfoArray::Save(CMediaFileIOSave& stream) const
{
    // Load reads in this order: tag, version, count, current index, keys. Flags and named values
    // are not written; the current entry survives through its index.
    stream.WriteString(kStreamTag);
    stream.WriteInt(kStreamVersion);
    stream.WriteInt(GetCount());
    stream.WriteInt(m_nCurrent);
    for (const SMediaInfoEntry& entry : m_aEntries)
        stream.WriteInt(entry.m_nKey);
}

void CMediaInfoArray::Load(CMediaFileIOLoad& stream)
{
    // Emptied first, so a stream with a bad header leaves an empty list.
    Clear();
    if (stream.ReadString() != kStreamTag || stream.ReadInt() != kStreamVersion)
        throw CFileException();
    const int32_t nCount = stream.ReadInt();
    // Checked before the reserve below, so a damaged count cannot ask for a negative or huge
    // amount of memory.
    if (nCount < 0 || nCount > kMaxStreamEntries)
        throw CFileException();
    const int32_t nCurrent = stream.ReadInt();
    std::vector<SMediaInfoEntry> aEntries;
    aEntries.reserve(size_t(nCount));
    // Shared by the full and the broken read. SetCurrent comes last because it checks the index
    // against the entries in place: a current index beyond those that were read becomes -1.
    auto keep = [&] {
        m_aEntries = std::move(aEntries);
        ++m_nChangeCount;
        SetCurrent(nCurrent);
    };
    try {
        for (int32_t i = 0; i < nCount; ++i)
            aEntries.emplace_back(stream.ReadInt(), 0);
    } catch (const CFileException&) {
        keep(); // the entries read before the stream broke stay
        throw;
    }
    keep();
}
