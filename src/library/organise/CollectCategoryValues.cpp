/*
 * Builds the list of values a category shows for a set of files. CollectValues sets the array's
 * old values aside, lets CollectRawValues pick a collector by the category's kind, then thins out,
 * sorts and finishes the result and puts the old values back in front. The collectors turn files
 * into names and pass them to AddValue, which filters a name, looks it up in the
 * CBrowserValueIndex without regard to case, and creates or counts the value. When no file lists
 * are wanted, text fields and folders are first counted by distinct stored key. A collector
 * returns false only on a cancel.
 */
#include "library/organise/CollectCategoryValues.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "core/CharCase.h"
#include "core/Hash.h"
#include "core/HashMap.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/FileColumnFactory.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"
#include "system/modules/FieldNames.h"
#include "system/threads/SimpleWorker.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"

namespace {

// The cancel flag is polled once per this many items.
constexpr int kCancelPollInterval = 100;
// Lies outside the modes 0 to 2 that SortValues takes, so CollectValues has to test for it before
// it calls SortValues.
constexpr int kSortModeNone = 3;
constexpr int kSortModeColumns = 2;
// Clears bits 25, 28 and 29: a fixed-order entry becomes a plain value.
constexpr uint32_t kFixedOrderToPlain = 0x8DFFFFFF;

bool IsCancelPoint(HVDB* pDatabase, int nItem)
{
    // Item 0 is a cancel point too, so a loop entered after a cancel stops before its first item.
    // The remainder is tested first, so the items in between don't ask the database.
    return nItem % kCancelPollInterval == 0 && pDatabase->IsCurrentThreadCancelled();
}

bool EndsWith(const CWString& strText, char16_t ch)
{
    // The empty test has to come first, as an empty text would be indexed at -1.
    return strText.IsNotEmpty() && strText[strText.GetLength() - 1] == ch;
}

// The entry a value records for a file, or null when files are not kept.
const SMediaInfoEntry* EntryFor(const CMediaInfoArray& files, int nIndex, bool bKeepFiles)
{
    // Null makes AddValue and CountIntoValue count only: no file list is made, and the test for a
    // repeated file is off.
    return bKeepFiles ? files.GetEntryAt(nIndex) : nullptr;
}

// Steps for a value that exists: a file counts once per value; then count, sub-levels, class.
void CountIntoValue(HVDB* pDatabase, CBrowserCategoryValue* pValue, uint32_t nIncrement, bool bHasSubLevels,
                    uint32_t nClassBits, const SMediaInfoEntry* pEntry)
{
    // Files come one after the other, so comparing with the last recorded key catches a file that
    // gives the same value twice. If one file yields "Rock" and "rock", the second call finds the
    // file's key at the end of the list and leaves count and flags alone. Without an entry there
    // is nothing to compare, and each call counts.
    if (pEntry && pValue->m_pFiles && pValue->m_pFiles->GetCount() > 0 &&
        pValue->m_pFiles->GetKeyAt(pValue->m_pFiles->GetCount() - 1) == pEntry->m_nKey)
        return;
    // The sum is cut to 24 bits so that it can't carry into the flag bits above. A new value given
    // kValueNotCounted goes from 0 to 0x00FFFFFF, which marks it as uncounted.
    const uint32_t nCount = (pValue->m_nFlags + nIncrement) & kValueCountMask;
    pValue->m_nFlags = (pValue->m_nFlags & ~kValueCountMask) | nCount;
    // Flags are only added here. One file deeper down is enough to give the value sub-levels, and
    // later files without any don't take the bit away.
    if (bHasSubLevels)
        pValue->m_nFlags |= kValueHasSubLevels;
    pValue->m_nFlags |= nClassBits;
    if (pEntry)
        AddFileToValue(pDatabase, pValue, *pEntry);
}

// Everything one raw collection needs.
struct SCollectContext {
    // The three references belong to the caller of CollectRawValues, so a context must not outlive
    // that call.
    CBrowserCategory& category;
    CBrowserValueIndex& index;
    const CMediaInfoArray& files;
    // False lets the collectors for text fields and folders count by stored key, since no entry
    // per file has to be recorded.
    bool bKeepFiles;
    // A plain name must contain all of these words to be listed; an empty array lets every name
    // through.
    CWStringArray aFilterWords;
    CWString strBase;  // the base path with the root (B)
    CWString strExtra; // the base path without the root (E)
    HVDB* pDatabase;

    // Returns null when the filter refuses the name or when no memory is left, so callers that go
    // on to use the value must test it.
    CBrowserCategoryValue* Add(const CWString& strName, uint32_t nIncrement, bool bHasSubLevels, uint32_t nClassBits,
                               const SMediaInfoEntry* pEntry)
    {
        return AddValue(category, index, strName, strExtra, nIncrement, bHasSubLevels, nClassBits, pEntry,
                        aFilterWords);
    }
};

// Remembers the value that a stored value blob went to, so that each distinct blob is read,
// grouped and looked up once per pass. A null value stands for a name the filter refused.
class CBlobValueMemo {
public:
    // Blobs are told apart by address, not by content, which holds for a pass because
    // CollectTextField keeps the database lock until the end. Two blobs with equal text are two
    // entries here, and AddValue brings them together by name.
    bool Find(const uint8_t* pBlob, CBrowserCategoryValue*& pValue) const
    {
        // A run of files that share one blob is answered here without a hash look-up.
        if (m_bHaveLast && pBlob == m_pLastBlob) {
            pValue = m_pLastValue;
            return true;
        }
        const auto* pNode = m_map.Find(pBlob);
        if (!pNode)
            return false;
        Remember(pBlob, pNode->m_value);
        pValue = pNode->m_value;
        return true;
    }

    void Add(const uint8_t* pBlob, CBrowserCategoryValue* pValue)
    {
        m_map.SetAt(pBlob, pValue);
        Remember(pBlob, pValue);
    }

private:
    void Remember(const uint8_t* pBlob, CBrowserCategoryValue* pValue) const
    {
        m_bHaveLast = true;
        m_pLastBlob = pBlob;
        m_pLastValue = pValue;
    }

    CHashTable<const uint8_t*, CBrowserCategoryValue*> m_map;
    // Needed because null is a valid blob, the one of a record without a stored value. m_pLastBlob
    // alone couldn't tell that from nothing remembered yet.
    mutable bool m_bHaveLast = false;
    mutable const uint8_t* m_pLastBlob = nullptr;
    mutable CBrowserCategoryValue* m_pLastValue = nullptr;
};

// Below this many items a pass stays on the calling thread.
constexpr int kCollectMinChunk = 16384;

// fn(begin, end) over [0, nItems) in chunks on several threads. The callers hold the database
// lock, so the records and stores they read do not change meanwhile.
template <typename TFunction>
void CollectInChunks(int nItems, const TFunction& fn, bool bParallel = true)
{
    // Without bParallel the chunk is the whole range, so there is nothing to split. The max keeps
    // the chunk size above 0 for an empty range.
    RunInChunks(nItems, bParallel ? kCollectMinChunk : std::max(nItems, 1), fn);
}

// One distinct key of a pass: the index of its first item and the number of its items.
template <typename TKey>
struct SCollectDistinct {
    TKey key;
    // Kept so that growing a table and merging the runs need not hash the key again.
    uint64_t nHash;
    // The file from which the key's text is read later, and the sort key that brings merged tables
    // back into the order of the files.
    int nFirst;
    int nCount;
};

// An open-addressing table of distinct keys, kept in the order they came.
template <typename TKey>
class CCollectDistinctTable {
public:
    std::vector<SCollectDistinct<TKey>>& Entries() { return m_aEntries; }

    // The entry with that key, made with the item as its first when new.
    template <typename TEqual>
    SCollectDistinct<TKey>& FindOrAdd(const TKey& key, uint64_t nHash, int nItem, const TEqual& equal)
    {
        // Growing at half full means that a probe always meets a free slot, so the loop below
        // ends. An empty table has 0 slots, and 0 >= 0 makes the first 256; the 129th entry (128 *
        // 2 >= 256) doubles them to 512.
        if (m_aEntries.size() * 2 >= m_anSlots.size())
            Grow();
        size_t nSlot = size_t(nHash) & m_nMask;
        // A slot holds an index into m_aEntries, or -1 when free. Taken slots with another key are
        // stepped over, wrapping round by the mask. The first free slot proves the key new,
        // because entries are never removed.
        for (;; nSlot = (nSlot + 1) & m_nMask) {
            const int nEntry = m_anSlots[nSlot];
            if (nEntry < 0)
                break;
            SCollectDistinct<TKey>& entry = m_aEntries[size_t(nEntry)];
            if (entry.nHash == nHash && equal(entry.key, key))
                return entry;
        }
        m_anSlots[nSlot] = int(m_aEntries.size());
        // The count starts at 0 and the caller adds to it: 1 per item, or a run's whole count in a
        // merge. The reference is good only until the next FindOrAdd, which may move the vector.
        return m_aEntries.emplace_back(SCollectDistinct<TKey>{key, nHash, nItem, 0});
    }

private:
    // The size starts at 256 and doubles, so it stays a power of two, as the mask requires. Only
    // the slots are rebuilt; the entries keep their places and with them the order in which the
    // keys came.
    void Grow()
    {
        m_anSlots.assign(std::max<size_t>(m_anSlots.size() * 2, 256), -1);
        m_nMask = m_anSlots.size() - 1;
        for (size_t nEntry = 0; nEntry < m_aEntries.size(); ++nEntry) {
            size_t nSlot = size_t(m_aEntries[nEntry].nHash) & m_nMask;
            while (m_anSlots[nSlot] >= 0)
                nSlot = (nSlot + 1) & m_nMask;
            m_anSlots[nSlot] = int(nEntry);
        }
    }

    std::vector<int> m_anSlots;
    size_t m_nMask = 0;
    std::vector<SCollectDistinct<TKey>> m_aEntries;
};

// The distinct keys of items 0 to nItems - 1 with their counts, in the order of their first
// items. makeKey(i, key, hash) gives an item's key and hash, or false to leave it out;
// equal(a, b) tells whether two keys with equal hashes are one. Each thread counts a run of
// items in tables of its own, one per share of the hashes; then each thread merges one share
// from every run, in the runs' order, so a key keeps its first item.
template <typename TKey, typename TMakeKey, typename TEqual>
std::vector<SCollectDistinct<TKey>> CollectDistinct(int nItems, const TMakeKey& makeKey, const TEqual& equal,
                                                    bool bParallel)
{
    // For 50000 items and four cores this gives 50000 / 16384 = 3 runs of 50000 / 3 + 1 = 16667
    // items. The + 1 makes the runs cover the remainder of the division (3 * 16667 = 50001), and
    // the last run is cut off at nItems.
    const int nRuns = bParallel ? std::clamp(nItems / kCollectMinChunk, 1, GetUsableCoreCount()) : 1;
    const int nRunSize = nItems / nRuns + 1;
    // Scales the upper 32 bits of the hash to 0 up to nRuns - 1: with 4 runs, upper bits of
    // 0xC0000000 give share 3. The tables choose their slots by the low bits, so the keys of one
    // share still spread over its slots.
    const auto shareOf = [nRuns](uint64_t nHash) { return size_t(((nHash >> 32) * uint64_t(nRuns)) >> 32); };
    // Run r's table of share s is aTables[r * nRuns + s].
    std::vector<CCollectDistinctTable<TKey>> aTables(static_cast<size_t>(nRuns) * static_cast<size_t>(nRuns));
    CSimpleWorker(nRuns).Run(
        [&](int nRun) {
            // A run writes only to its own row of nRuns tables, so the threads need no lock among
            // themselves.
            CCollectDistinctTable<TKey>* pTables = &aTables[size_t(nRun) * size_t(nRuns)];
            TKey key{};
            uint64_t nHash = 0;
            for (int i = nRun * nRunSize, nEnd = std::min(nItems, (nRun + 1) * nRunSize); i < nEnd; ++i) {
                if (makeKey(i, key, nHash))
                    ++pTables[shareOf(nHash)].FindOrAdd(key, nHash, i, equal).nCount;
            }
        },
        nRuns - 1);
    // A single run has met the items in order, so its table is already the result and needs
    // neither merge nor sort.
    if (nRuns == 1)
        return std::move(aTables[0].Entries());
    std::vector<CCollectDistinctTable<TKey>> aShares(static_cast<size_t>(nRuns));
    // Equal keys have equal hashes and so fall into the same share in each run, which lets one
    // thread merge a share without a lock. A key met 3 times in run 0 from item 5 on, and twice in
    // run 1, ends with nFirst 5 and nCount 5.
    CSimpleWorker(nRuns).Run(
        [&](int nShare) {
            CCollectDistinctTable<TKey>& share = aShares[size_t(nShare)];
            for (int nRun = 0; nRun < nRuns; ++nRun) {
                for (const SCollectDistinct<TKey>& entry :
                     aTables[size_t(nRun) * size_t(nRuns) + size_t(nShare)].Entries())
                    share.FindOrAdd(entry.key, entry.nHash, entry.nFirst, equal).nCount += entry.nCount;
            }
        },
        nRuns - 1);
    std::vector<SCollectDistinct<TKey>> aOut;
    for (CCollectDistinctTable<TKey>& share : aShares)
        aOut.insert(aOut.end(), share.Entries().begin(), share.Entries().end());
    // The shares are joined in order of hash, so the order of the files has to be restored. An
    // item has one key, so no two entries have the same nFirst, and the result doesn't depend on
    // the number of runs.
    std::sort(aOut.begin(), aOut.end(),
              [](const SCollectDistinct<TKey>& a, const SCollectDistinct<TKey>& b) { return a.nFirst < b.nFirst; });
    return aOut;
}

uint64_t MixCollectHash(uint64_t nHash, uint64_t nValue)
{
    // The multiplication spreads the value into the upper bits, which choose the share, and the
    // shift brings them down to the low bits, which choose the slot. Addresses that lie close
    // together would otherwise crowd into a few places.
    nHash = (nHash ^ nValue) * 0x9E3779B97F4A7C15ull;
    return nHash ^ (nHash >> 31);
}

// Stands for the listed keys the library has no record for: they read as an empty text.
const uint8_t kCollectNoRecordBlob = 0;

// A text field without the files per value: each distinct stored blob is read, grouped and
// counted in once, in the order of its first file, as the pass file by file would count it.
// False when it cannot run so (a blob is a file-name blob, which reads against each record);
// nothing is added then.
bool CollectTextFieldByBlob(SCollectContext& ctx, CLibraryField* pField, CDataHolder* pStore, bool& bFinished)
{
    HVDB* pDatabase = ctx.pDatabase;
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    const std::vector<SCollectDistinct<const uint8_t*>> aCounts = CollectDistinct<const uint8_t*>(
        ctx.files.GetCount(),
        [&](int i, const uint8_t*& pBlob, uint64_t& nHash) {
            // A record without a stored value gives a null key, and its text is still read through
            // the record below. Only a key without a record gets the special address, whose text
            // stays empty.
            CMediaFile* pFile = pMap->GetFileLocked(ctx.files.GetKeyAt(i));
            pBlob = pFile ? pStore->GetBlob(pFile) : &kCollectNoRecordBlob;
            nHash = MixCollectHash(0, reinterpret_cast<uintptr_t>(pBlob));
            return true;
        },
        [](const uint8_t* pA, const uint8_t* pB) { return pA == pB; }, true);
    // This test runs before anything is added, so that on false the caller can start its pass file
    // by file with an untouched array.
    for (const SCollectDistinct<const uint8_t*>& count : aCounts) {
        if (count.key && count.key != &kCollectNoRecordBlob && GetBlobHandler(count.key) == eHandlerFilename)
            return false;
    }
    // The texts are read on several threads, each from the value's first record.
    const int nValues = int(aCounts.size());
    // Sized beforehand, so each thread writes only to its own elements and the vector doesn't move
    // while they run.
    std::vector<CWString> astrTexts(aCounts.size());
    CollectInChunks(nValues, [&](int nBegin, int nEnd) {
        for (int i = nBegin; i < nEnd; ++i) {
            const SCollectDistinct<const uint8_t*>& count = aCounts[size_t(i)];
            if (count.key != &kCollectNoRecordBlob)
                pMap->GetFileLocked(ctx.files.GetKeyAt(count.nFirst))
                    ->GetFieldValue(pField, &astrTexts[size_t(i)], nullptr, kValueStored);
        }
    });
    const bool bGrouping = ctx.category.GetGrouping();
    // The return value tells whether this way could be used, bFinished whether it ran to the end.
    // A cancel gives true with bFinished false, so CollectTextField reports the cancel instead of
    // starting its second pass.
    bFinished = false;
    // Values are added by the calling thread alone, in the order of their first files. Several
    // blobs can end in one name, such as "abba" and "ABBA", or two names of the group A-E;
    // AddValue then adds the later count to the value that exists.
    for (int i = 0; i < nValues; ++i) {
        if (IsCancelPoint(pDatabase, i))
            return true;
        CWString& strText = astrTexts[size_t(i)];
        uint32_t nClassBits = 0;
        if (bGrouping)
            strText = GroupLabel(ctx.category, strText, ctx.category.GetGroupSize(), false, nClassBits);
        ctx.Add(strText, uint32_t(aCounts[size_t(i)].nCount), false, nClassBits, nullptr);
    }
    bFinished = true;
    return true;
}

// A text field, read straight from its store under one lock for the whole pass.
bool CollectTextField(SCollectContext& ctx, CLibraryField* pField)
{
    HVDB* pDatabase = ctx.pDatabase;
    const bool bGrouping = ctx.category.GetGrouping();
    CScopedLock lock(pDatabase->GetLock());
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    // Calculated values and album information depend on more than the stored blob.
    CDataHolder* pStore = pField->m_bCalculated || pField->m_bAlbumInfo ? nullptr : pField->GetDataHolder();
    if (pStore)
        pStore->Load();
    bool bFinished = true;
    // The pass by blob needs a store and no file lists. Calculated fields and album information,
    // for which pStore is null, go file by file below and without the memo.
    if (pStore && pStore->IsLoaded() && !pStore->IsFilenameStore() && !ctx.bKeepFiles &&
        CollectTextFieldByBlob(ctx, pField, pStore, bFinished))
        return bFinished;
    CBlobValueMemo memo;
    CWString strText;
    for (int i = 0; i < ctx.files.GetCount(); ++i) {
        if (IsCancelPoint(pDatabase, i))
            return false;
        const SMediaInfoEntry* pEntry = EntryFor(ctx.files, i, ctx.bKeepFiles);
        CMediaFile* pFile = pMap->GetFileLocked(ctx.files.GetKeyAt(i));
        const uint8_t* pBlob = pFile && pStore ? pStore->GetBlob(pFile) : nullptr;
        // A file-name blob reads against its record.
        const bool bMemo = pFile && pStore && (!pBlob || GetBlobHandler(pBlob) != eHandlerFilename);
        CBrowserCategoryValue* pValue = nullptr;
        // A hit with a null value is a name that the filter refused, so the file is passed over
        // without reading its text again. The class bits can be 0 here, because the value got its
        // own when it was added.
        if (bMemo && memo.Find(pBlob, pValue)) {
            if (pValue)
                CountIntoValue(pDatabase, pValue, 1, false, 0, pEntry);
            continue;
        }
        // Emptied for each file, so a listed key without a record counts under the empty name and
        // not under the previous file's text.
        strText.Empty();
        if (pFile)
            pFile->GetFieldValue(pField, &strText, nullptr, kValueStored);
        uint32_t nClassBits = 0;
        if (bGrouping)
            strText = GroupLabel(ctx.category, strText, ctx.category.GetGroupSize(), false, nClassBits);
        pValue = ctx.Add(strText, 1, false, nClassBits, pEntry);
        if (bMemo)
            memo.Add(pBlob, pValue);
    }
    return true;
}

// One text of a hierarchical category: the level below the base path it falls in.
void AddHierarchicalText(SCollectContext& ctx, const CWString& strText, uint32_t nClassBits,
                         const SMediaInfoEntry* pEntry)
{
    // With the base "Rock\" (nBase 5), the text "Rock\Punk\UK" passes the prefix test, the next
    // separator is found at 9, and units 5 to 8 give the value "Punk" with sub-levels.
    const char16_t chSeparator = ctx.category.GetLevelSeparator();
    const std::u16string_view svText = strText.View();
    const std::u16string_view svBase = ctx.strBase.View();
    const size_t nBase = svBase.size();
    // The base path ends with its separator, so only the nBase - 1 units before it are compared
    // here, without regard to case. The separator is tested further down, after a text that ends
    // just before it has been dealt with.
    if (nBase > 0 &&
        (svText.size() < nBase - 1 || !EqualsNoCaseUnits(svText.substr(0, nBase - 1), svBase.substr(0, nBase - 1))))
        return;
    // A base path of two or more units has already refused an empty text above, so this makes the
    // no-value entry of the top level.
    if (svText.empty()) {
        ctx.Add(strText, 1, false, nClassBits, pEntry);
        return;
    }
    // The text "Rock" under the base "Rock\" names the level itself and nothing below it, so its
    // file goes to the this-folder entry.
    if (nBase > 0 && svText.size() == nBase - 1) {
        ctx.Add(ctx.category.GetThisFolderLabel(), 1, false, nClassBits | kValueThisFolder, pEntry);
        return;
    }
    // Keeps "Rocky" out of the base "Rock\": the first four units agree, but the fifth is no
    // separator.
    if (nBase > 0 && (svText[nBase - 1] != chSeparator || svBase[nBase - 1] != chSeparator))
        return;
    // The search starts one unit after the level's first, so a separator in that first place
    // becomes part of the name instead of ending an empty level.
    size_t nEnd = svText.size() > nBase ? svText.find(chSeparator, nBase + 1) : std::u16string_view::npos;
    const bool bHasSubLevels = nEnd != std::u16string_view::npos;
    if (!bHasSubLevels)
        nEnd = svText.size();
    const std::u16string_view svLevel = nBase < svText.size() ? svText.substr(nBase, nEnd - nBase)
                                                              : std::u16string_view();
    // A text that ends exactly with the base's separator has nothing below it and adds no value.
    if (!svLevel.empty())
        ctx.Add(CWString(svLevel), 1, bHasSubLevels, nClassBits, pEntry);
}

// Other fields and formulas, through a column of the library's column factory.
bool CollectColumnValues(SCollectContext& ctx, CLibraryField* pField)
{
    HVDB* pDatabase = ctx.pDatabase;
    CBrowserCategory& category = ctx.category;
    CFileColumnFactory* pFactory = pDatabase->GetColumnFactory();
    // pField is null when the field array doesn't know the field; the column is then asked for by
    // the category's own name for it.
    std::unique_ptr<CFileColumn> pColumn = category.GetKind() == BROWSER_CATEGORY_FORMULA
                                               ? pFactory->CreateFormulaColumn(category.GetField(), u"Formula")
                                               : pFactory->CreateFieldColumn(pField ? pField->m_strName
                                                                                    : category.GetField());
    // Without a column there is nothing to list. That is no cancel, so the result is true and
    // CollectValues still finishes the array.
    if (!pColumn)
        return true;
    const bool bGrouping = category.GetGrouping();
    // Lets GroupLabel form ranges of numbers such as 1990-1999; for other kinds a text of digits
    // is grouped by its first digit.
    const bool bNumbers = pColumn->GetValueKind() == ValueKindNumber || pColumn->GetValueKind() == ValueKindDisc;
    const bool bHierarchical = category.IsHierarchical();
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    CWStringArray aTexts;
    pColumn->BeginUse();
    bool bFinished = true;
    for (int i = 0; i < ctx.files.GetCount(); ++i) {
        if (IsCancelPoint(pDatabase, i)) {
            // Leaves the loop rather than the function, so that EndUse is still called for the
            // BeginUse above.
            bFinished = false;
            break;
        }
        const SMediaInfoEntry* pEntry = EntryFor(ctx.files, i, ctx.bKeepFiles);
        // GetFile and not GetFileLocked, as this function doesn't take the database lock.
        CMediaFile* pFile = pMap->GetFile(ctx.files.GetKeyAt(i));
        aTexts.RemoveAll();
        pColumn->GetValues(aTexts, pFile, ctx.files.GetEntryAt(i), kValueStored);
        // One file may give several texts, and grouping can bring them together: "Abba" and
        // "Adele" both become A-E with a group size of 5. When file lists are kept, CountIntoValue
        // counts the file once for that value.
        for (CWString& strText : aTexts) {
            uint32_t nClassBits = 0;
            if (bGrouping)
                strText = GroupLabel(category, strText, category.GetGroupSize(), bNumbers, nClassBits);
            if (bHierarchical)
                AddHierarchicalText(ctx, strText, nClassBits, pEntry);
            else
                ctx.Add(strText, 1, false, nClassBits, pEntry);
        }
    }
    pColumn->EndUse();
    if (!bFinished)
        return false;
    const CLibraryField* pColumnField = pColumn->GetField();
    // An increment of 0 creates a predefined value that no file has, with a count of 0, and leaves
    // the count of an existing one as it is. In CollectValues, ThinOutValues later removes field
    // values that still stand at 0.
    if (pColumnField && pColumnField->m_strAcceptableValues.IsNotEmpty()) {
        CWStringArray aPredefined;
        aPredefined.Split(pColumnField->m_strAcceptableValues, u";", true, ESplitEmpty::DropAll);
        for (const CWString& strValue : aPredefined)
            ctx.Add(strValue, 0, false, 0, nullptr);
    }
    return true;
}

bool CollectFieldValues(SCollectContext& ctx)
{
    // Only text fields that the field array knows are read straight from their store. Numbers,
    // other kinds and unknown names go through a column.
    CLibraryField* pField = ctx.pDatabase->GetFieldArray()->FindField(ctx.category.GetField());
    if (pField && pField->GetValueKind(false) == ValueKindText)
        return CollectTextField(ctx, pField);
    return CollectColumnValues(ctx, pField);
}

// Where a folder goes: a value, the this-folder entry, nothing (placed or not).
struct SFolderOutcome {
    // Also null for a placed folder when the filter refused its name, or when it is empty with an
    // empty base path. bPlaced then tells the callers that the file isn't outside the base path.
    CBrowserCategoryValue* pValue = nullptr;
    bool bPlaced = false;
};

SFolderOutcome PlaceFolder(SCollectContext& ctx, std::u16string_view svFolder, uint32_t nIncrement,
                           const SMediaInfoEntry* pEntry)
{
    // With the base "/music/", the folder "/music/Live/1999/" leaves "Live/1999/" and gives the
    // value "Live" with sub-levels.
    SFolderOutcome outcome;
    const std::u16string_view svBase = ctx.strBase.View();
    // File names are case-sensitive: the folder must begin with the base path exactly.
    if (svFolder.size() < svBase.size() || svFolder.substr(0, svBase.size()) != svBase)
        return outcome;
    // From here on the folder counts as placed even if no value comes of it, so the callers don't
    // list it under the empty name as well.
    outcome.bPlaced = true;
    const std::u16string_view svPart = svFolder.substr(svBase.size());
    // At the top without a root, "/music/Live/" lists "/music".
    const size_t nSearchFrom = svBase.empty() && !svPart.empty() && svPart[0] == u'/' ? 1 : 0;
    const size_t nEnd = svPart.find(u'/', nSearchFrom);
    const std::u16string_view svLevel = svPart.substr(0, nEnd);
    // The folder is the base path itself, so its files lie directly in the open folder and go to
    // the this-folder entry.
    if (svLevel.empty()) {
        if (!svBase.empty())
            outcome.pValue = ctx.Add(ctx.category.GetThisFolderLabel(), nIncrement, false, kValueThisFolder, pEntry);
        return outcome;
    }
    // A folder's text ends with a slash, so a slash alone proves no sub-level; something must
    // follow it. For "Live/" 4 + 1 < 5 is false, for "Live/1999/" 4 + 1 < 10 is true.
    const bool bHasSubLevels = nEnd != std::u16string_view::npos && nEnd + 1 < svPart.size();
    outcome.pValue = ctx.Add(CWString(svLevel), nIncrement, bHasSubLevels, 0, pEntry);
    return outcome;
}

using SCollectFolderKey = CFilenameValueHandler::SFolderKey;

// The addresses of the escaped values go in with the bytes, because two names can have the same
// folder bytes and still differ in a value that these refer to.
uint64_t HashCollectFolderKey(const SCollectFolderKey& key)
{
    uint64_t nHash = std::hash<std::string_view>()(key.m_svBytes);
    for (const uint8_t* pValue : key.m_apValues)
        nHash = MixCollectHash(nHash, reinterpret_cast<uintptr_t>(pValue));
    return nHash;
}

// Values are compared by address, so equal texts stored twice make two keys. That costs a second
// look-up but no second value, as AddValue finds the first one by its name.
bool EqualCollectFolderKeys(const SCollectFolderKey& a, const SCollectFolderKey& b)
{
    return a.m_svBytes == b.m_svBytes &&
           std::equal(std::begin(a.m_apValues), std::end(a.m_apValues), std::begin(b.m_apValues));
}

struct SCollectFolderKeyTraits {
    static uint32_t Hash(const SCollectFolderKey& key) { return uint32_t(HashCollectFolderKey(key)); }
    static bool Equal(const SCollectFolderKey& a, const SCollectFolderKey& b) { return EqualCollectFolderKeys(a, b); }
};

// Folders that differ only in case are separate keys, because PlaceFolder compares the base path
// exactly and may accept one and refuse the other.
struct SCollectFolderTextTraits {
    static uint32_t Hash(const CWString& strText) { return HashString(strText, false); }
    static bool Equal(const CWString& a, const CWString& b) { return a == b; }
};

// Whether stored names can be read on worker threads: the fields their escapes read are known
// without a look-up (which would wait for the lock the calling thread holds) and the stores
// of those that are stored are loaded.
bool CollectNamesOnWorkers(HVDB* pDatabase)
{
    for (const EWellKnownField eField : {eFieldName, eFieldArtist, eFieldAlbum, eFieldGenre, eFieldTrackNumber}) {
        CLibraryField* pField = pDatabase->GetCachedField(eField);
        if (!pField)
            return false;
        // Loaded here, on the thread that holds the database lock, so that the workers find the
        // stores ready.
        if (!pField->m_bCalculated && !pField->m_bAlbumInfo)
            pField->GetDataHolder()->Load();
    }
    return true;
}

// Without the files per value: the folder keys of the names are made and counted on several
// threads, each distinct folder is read once from its first file, and the folders are placed
// in the order of their first files with their counts, as the pass file by file places them.
// Names stored otherwise are read whole on the calling thread.
bool CollectLocationsByKey(SCollectContext& ctx, CLibraryField* pField, CDataHolder* pStore, bool bAtRoot)
{
    HVDB* pDatabase = ctx.pDatabase;
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    CFilenameValueHandler handler(pDatabase);
    const int nFiles = ctx.files.GetCount();
    const bool bParallel = CollectNamesOnWorkers(pDatabase);
    // Names read whole are marked to be read on the calling thread.
    std::vector<uint8_t> abByText(static_cast<size_t>(nFiles), 0);
    std::vector<SCollectDistinct<SCollectFolderKey>> aCounts = CollectDistinct<SCollectFolderKey>(
        nFiles,
        [&](int i, SCollectFolderKey& key, uint64_t& nHash) {
            CMediaFile* pFile = pMap->GetFileLocked(ctx.files.GetKeyAt(i));
            const uint8_t* pBlob = pFile && pStore ? pStore->GetBlob(pFile) : nullptr;
            if (!handler.GetFolderKey(pBlob, pFile, key)) {
                // Workers mark different files at the same time. With one byte per file they never
                // write to the same memory location, which the packed bits of a std::vector<bool>
                // would not guarantee.
                abByText[size_t(i)] = 1;
                return false;
            }
            nHash = HashCollectFolderKey(key);
            return true;
        },
        EqualCollectFolderKeys, bParallel);
    // The counting above has no cancel points of its own, so a cancel is asked for once before the
    // folders are read.
    if (pDatabase->IsCurrentThreadCancelled())
        return false;
    // Entries before this index were found by key. Those that the loop over the texts appends have
    // an empty key and take their folder from astrFolders alone.
    const size_t nByKey = aCounts.size();
    std::vector<CWString> astrFolders(nByKey);
    CollectInChunks(
        int(nByKey),
        [&](int nBegin, int nEnd) {
            for (int i = nBegin; i < nEnd; ++i) {
                const SCollectDistinct<SCollectFolderKey>& count = aCounts[size_t(i)];
                handler.GetFolderText(count.key, pMap->GetFileLocked(ctx.files.GetKeyAt(count.nFirst)),
                                      &astrFolders[size_t(i)]);
            }
        },
        bParallel);
    // The rest by their folders' texts.
    CHashTable<CWString, int, SCollectFolderTextTraits> mapByText(64);
    CWString strText;
    for (int i = 0; i < nFiles; ++i) {
        if (!abByText[size_t(i)])
            continue;
        if (IsCancelPoint(pDatabase, i))
            return false;
        strText.Empty();
        CMediaFile* pFile = pMap->GetFileLocked(ctx.files.GetKeyAt(i));
        if (pFile && pField)
            pFile->GetFieldValue(pField, &strText, nullptr, kValueStored);
        // The last slash is kept: "/music/a.flac" gives "/music/". A name without a slash gives -1
        // + 1 = 0 units, an empty folder.
        const CWString strFolder(strText.View().substr(0, size_t(strText.ReverseFind(u'/') + 1)));
        bool bNew = false;
        auto* pNode = mapByText.GetOrAdd(strFolder, &bNew);
        // The map holds an index that is used for both aCounts and astrFolders, so the two must
        // grow together. The new count is 0, because the line after this block counts the file for
        // new and known folders alike.
        if (bNew) {
            pNode->m_value = int(aCounts.size());
            aCounts.push_back(SCollectDistinct<SCollectFolderKey>{SCollectFolderKey(), 0, i, 0});
            astrFolders.push_back(strFolder);
        }
        ++aCounts[size_t(pNode->m_value)].nCount;
    }
    // Indices are sorted instead of entries, so aCounts and astrFolders keep matching each other.
    std::vector<int> anOrder(aCounts.size());
    for (size_t i = 0; i < anOrder.size(); ++i)
        anOrder[i] = int(i);
    // Entries found by key are already in the order of their first files; only those appended by
    // text break it. First files 0 and 7 by key and 3 by text give the order 0, 2, 1.
    if (aCounts.size() > nByKey) {
        std::sort(anOrder.begin(), anOrder.end(),
                  [&](int a, int b) { return aCounts[size_t(a)].nFirst < aCounts[size_t(b)].nFirst; });
    }
    for (size_t i = 0; i < anOrder.size(); ++i) {
        if (IsCancelPoint(pDatabase, int(i)))
            return false;
        const int nIndex = anOrder[i];
        const uint32_t nCount = uint32_t(aCounts[size_t(nIndex)].nCount);
        if (!PlaceFolder(ctx, astrFolders[size_t(nIndex)].View(), nCount, nullptr).bPlaced && bAtRoot)
            ctx.Add(CWString(), nCount, false, 0, nullptr);
    }
    return true;
}

// The folders one level below the base path, from "Filename" read under one lock. Each
// distinct folder is read and placed once, at its first file: most names are told apart by
// the stored bytes of their folder part (with the values it escapes), never decoded per file.
bool CollectLocations(SCollectContext& ctx)
{
    HVDB* pDatabase = ctx.pDatabase;
    // True while no folder below the category's root is open. Files outside the root are then
    // gathered under the empty name; on deeper levels, files outside the base path are left out.
    const bool bAtRoot = ctx.strBase == ctx.category.GetRoot();
    CScopedLock lock(pDatabase->GetLock());
    CLibraryField* pField = pDatabase->GetFieldArray()->FindField(kFieldFilename);
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    CDataHolder* pStore = pField && !pField->m_bCalculated ? pField->GetDataHolder() : nullptr;
    if (pStore)
        pStore->Load();
    if (!ctx.bKeepFiles)
        return CollectLocationsByKey(ctx, pField, pStore, bAtRoot);
    CFilenameValueHandler handler(pDatabase);
    // Outcomes by folder: found by key, or (names stored otherwise) by the folder's text.
    CHashTable<SCollectFolderKey, SFolderOutcome, SCollectFolderKeyTraits> mapByKey(1024);
    CHashTable<CWString, SFolderOutcome, SCollectFolderTextTraits> mapByText(64);
    SCollectFolderKey key;
    CWString strText;
    CWString strFolder;
    for (int i = 0; i < ctx.files.GetCount(); ++i) {
        if (IsCancelPoint(pDatabase, i))
            return false;
        const SMediaInfoEntry* pEntry = EntryFor(ctx.files, i, ctx.bKeepFiles);
        CMediaFile* pFile = pMap->GetFileLocked(ctx.files.GetKeyAt(i));
        const uint8_t* pBlob = pFile && pStore ? pStore->GetBlob(pFile) : nullptr;
        // Points into a table and is used up before the next GetOrAdd, so it need not stay good
        // when the table grows.
        SFolderOutcome* pOutcome;
        bool bNew = false;
        if (handler.GetFolderKey(pBlob, pFile, key)) {
            auto* pNode = mapByKey.GetOrAdd(key, &bNew);
            pOutcome = &pNode->m_value;
            if (bNew)
                handler.GetFolderText(key, pFile, &strFolder);
        } else {
            strText.Empty();
            if (pFile && pField)
                pFile->GetFieldValue(pField, &strText, nullptr, kValueStored);
            strFolder = CWString(strText.View().substr(0, size_t(strText.ReverseFind(u'/') + 1)));
            pOutcome = &mapByText.GetOrAdd(strFolder, &bNew)->m_value;
        }
        // A known folder repeats its outcome without decoding the name. Sub-levels and class are
        // already set in the value, so only the count and the file are new; without a value the
        // file is passed over.
        if (!bNew) {
            if (pOutcome->pValue)
                CountIntoValue(pDatabase, pOutcome->pValue, 1, false, 0, pEntry);
            continue;
        }
        *pOutcome = PlaceFolder(ctx, strFolder.View(), 1, pEntry);
        // Recorded in the outcome although bPlaced stays false, so later files of the same folder
        // are counted into this value.
        if (!pOutcome->bPlaced && bAtRoot)
            pOutcome->pValue = ctx.Add(CWString(), 1, false, 0, pEntry);
    }
    return true;
}

bool CollectPlaylists(SCollectContext& ctx)
{
    CPlaylistsExDB* pPlaylists = ctx.pDatabase->GetPLDB();
    // Stays 0 when the base path is empty, which asks for the playlists of the top level.
    int nParentID = 0;
    if (ctx.strBase.IsNotEmpty()) {
        CRefPtr<CPlaylistEx> spGroup = pPlaylists->GetPlaylistByPath(ctx.strBase);
        // A path that leads to no playlist gives an empty list, not a cancel.
        if (!spGroup)
            return true;
        nParentID = spGroup->GetID();
    }
    CDynArray<int> anChildren;
    pPlaylists->GetChildPlaylistIDs(nParentID, anChildren, false);
    CDynArray<int> anGrandChildren;
    CMediaInfoArray playlistFiles(ctx.pDatabase);
    CMediaInfoArray valueFiles(ctx.pDatabase);
    for (int i = 0; i < anChildren.GetCount(); ++i) {
        if (IsCancelPoint(ctx.pDatabase, i))
            return false;
        const int nID = anChildren[i];
        anGrandChildren.RemoveAll();
        pPlaylists->GetChildPlaylistIDs(nID, anGrandChildren, false);
        // The children of each child are fetched only to learn whether it has sub-levels. The
        // count stays at kValueNotCounted unless files are kept, when SetValueFiles puts in the
        // real number.
        CBrowserCategoryValue* pValue = ctx.Add(pPlaylists->GetPlaylistName(nID), kValueNotCounted,
                                                !anGrandChildren.IsEmpty(), 0, nullptr);
        if (!pValue || !ctx.bKeepFiles)
            continue;
        pPlaylists->GetPlaylistFiles(nID, playlistFiles);
        // Used as a set of the playlist's keys. The value gets the files found both there and in
        // ctx.files, in the order of ctx.files and not of the playlist.
        CHashTable<int, int> setKeys(playlistFiles.GetCount());
        for (int j = 0; j < playlistFiles.GetCount(); ++j)
            setKeys.GetOrAdd(playlistFiles.GetKeyAt(j));
        valueFiles.Clear();
        for (int j = 0; j < ctx.files.GetCount(); ++j) {
            if (setKeys.Contains(ctx.files.GetKeyAt(j)))
                valueFiles.CopyEntry(ctx.files, j);
        }
        SetValueFiles(ctx.category, pValue, valueFiles);
    }
    return true;
}

int CountMatches(HVDB* pDatabase, const CWString& strSearch, CMediaInfoArray& source, CMediaInfoArray& result)
{
    CZNSearchHelper helper(pDatabase, strSearch);
    helper.GetResults(&source, &result, true);
    return result.GetCount();
}

// Letters that go on from the typed prefix.
bool CollectSearchLetters(SCollectContext& ctx)
{
    // Only the last part of the path counts as typed: "a\ab\" becomes "a\ab" and then "ab". In the
    // names '_' stands for a space, so "ab_" is searched as "ab ".
    CWString strLevel = ctx.strBase;
    strLevel.TrimRightSet(u"\\");
    const int nLast = strLevel.ReverseFind(u'\\');
    const CWString strTyped = nLast >= 0 ? strLevel.MidFrom(nLast + 1) : strLevel;
    CWString strQuery = strTyped;
    strQuery.ReplaceChar(u'_', u' ');

    // A copy, because CountMatches takes its source as non-const while ctx.files is const.
    CMediaInfoArray source(ctx.files);
    CMediaInfoArray candidates(ctx.pDatabase);
    // The typed text less its last character is searched first, and its matches are the source for
    // all the tries that follow. For "ab" the files found by "a" are searched for "ab0" up to
    // "abz". With one match or none, no letters are tried.
    if (CountMatches(ctx.pDatabase, strQuery.Left(strQuery.GetLength() - 1), source, candidates) > 1) {
        static constexpr std::u16string_view kNextChars = u"0123456789abcdefghijklmnopqrstuvwxyz";
        CMediaInfoArray matches(ctx.pDatabase);
        for (size_t i = 0; i < kNextChars.size(); ++i) {
            if (IsCancelPoint(ctx.pDatabase, int(i)))
                return false;
            CWString strNext = strQuery;
            strNext += kNextChars[i];
            const int nMatches = CountMatches(ctx.pDatabase, strNext, candidates, matches);
            if (nMatches > 0) {
                CWString strName = strTyped;
                strName += kNextChars[i];
                // The count is a fixed 1. The number of matches only decides about sub-levels: a
                // single match leaves nothing to narrow down.
                ctx.Add(strName, 1, nMatches > 1, 0, nullptr);
            }
        }
    }
    // The space is offered without a search, and not after a '_' that already ends the typed text,
    // so no two follow each other.
    if (strTyped.IsNotEmpty() && !EndsWith(strTyped, u'_')) {
        CWString strName = strTyped;
        strName += u'_';
        ctx.Add(strName, 1, true, 0, nullptr);
    }
    return true;
}

bool CollectCustomList(SCollectContext& ctx)
{
    CWStringArray aNames;
    CWStringArray aSearches;
    ctx.category.GetCustomList(aNames, aSearches);
    std::unique_ptr<CMediaInfoArray> pSource;
    CMediaInfoArray results(ctx.pDatabase);
    // Names and searches belong together by index; what the longer list has beyond the shorter is
    // ignored.
    const int nCount = std::min(aNames.GetCount(), aSearches.GetCount());
    for (int i = 0; i < nCount; ++i) {
        if (IsCancelPoint(ctx.pDatabase, i))
            return false;
        CBrowserCategoryValue* pValue = ctx.Add(aNames[i], kValueNotCounted, false, 0, nullptr);
        if (!pValue)
            continue;
        if (ctx.bKeepFiles) {
            // Copied for the first value that needs it, then used for the searches of all later
            // ones.
            if (!pSource)
                pSource = std::make_unique<CMediaInfoArray>(ctx.files);
            results.Clear();
            GetSearchResults(ctx.pDatabase, aSearches[i], &results, false, pSource.get(), true, 1, nullptr);
            SetValueFiles(ctx.category, pValue, results);
        }
        // The index records the place in the custom list for as long as the value has the
        // fixed-order class. FinishValues clears both once the sorting is done.
        pValue->m_nOwner = uint32_t(i);
        pValue->m_nFlags |= kValueFixedOrder;
    }
    return true;
}

// ---- CollectValues steps

// 3: none; 0/1: by name ascending/descending; 2: by the sort columns.
int GetSortMode(const CBrowserCategory& category)
{
    const CSortInfo& sort = category.GetSort();
    if (sort.GetColumnCount() == 0)
        return kSortModeNone;
    const CFileColumn* pColumn = sort.GetColumn(0);
    // A single name column can be sorted by the names the values already carry. Any other choice
    // of columns gives mode 2, for which CollectValues gathers file lists even if its caller wants
    // none.
    if (sort.GetColumnCount() == 1 && pColumn->IsFieldColumn(kFieldName))
        return pColumn->GetInt(kSortDescending) != 0 ? 1 : 0;
    return kSortModeColumns;
}

// A copy of the value in the pool that takes over its file list.
CBrowserCategoryValue* MoveValue(CBrowserValuePool* pPool, CBrowserCategoryValue* pValue)
{
    CBrowserCategoryValue* pMoved = CBrowserCategoryValueArray::NewValue(pPool, pValue->GetName(), pValue->GetExtra(),
                                                                         pValue->m_nFlags, pValue->m_nOwner, nullptr);
    if (pMoved) {
        // The list changes hands instead of being copied. The source must let go of it, or both
        // arrays would delete it. When no memory is left, the source keeps its list.
        pMoved->m_pFiles = pValue->m_pFiles;
        pValue->m_pFiles = nullptr;
    }
    return pMoved;
}

// The literal values that the position's search gives for the category's field.
void GetPositionValues(const CBrowserCategory& category, CZNSearchHelper& helper, CDynArray<const CSearchValue*>& apOut)
{
    const CLibraryField* pField = category.GetDatabase()->GetFieldArray()->FindField(category.GetField());
    if (!pField)
        return;
    helper.Compile();
    for (const SSearchProgramEntry& entry : helper.GetProgram()) {
        const CSearchTerm* pTerm = entry.m_spTerm.get();
        // A negated term names the values the position leaves out.
        if (!pTerm || (pTerm->m_nFlags & kTermNegated) ||
            !pTerm->m_apFields.Contains(const_cast<CLibraryField*>(pField)))
            continue;
        // The helper's terms still own these values, so ThinOutValues keeps its helper alive for
        // as long as it uses the pointers.
        for (const std::unique_ptr<CSearchValue>& pValue : pTerm->m_apValues)
            apOut.Add(pValue.get());
    }
}

bool MatchesPosition(const CBrowserCategoryValue* pValue, const CDynArray<const CSearchValue*>& apPositionValues)
{
    // The others group is matched as "?" and not by its label, a value with an extra by the extra,
    // and the rest by name. One match is enough to keep the value.
    const std::u16string_view svText = IsSpecialOfClass(pValue, kValueClassOthers) ? std::u16string_view(u"?")
                                       : pValue->m_pszExtra ? std::u16string_view(pValue->m_pszExtra)
                                                            : std::u16string_view(pValue->m_pszName);
    return std::any_of(apPositionValues.begin(), apPositionValues.end(),
                       [&](const CSearchValue* pPositionValue) { return pPositionValue->MatchText(svText); });
}

// Drops field values without files and values the position's conditions rule out.
bool ThinOutValues(CBrowserCategory& category, CBrowserCategoryValueArray& aValues)
{
    HVDB* pDatabase = category.GetDatabase();
    const bool bFieldKind = category.GetKind() == BROWSER_CATEGORY_FIELD;
    std::unique_ptr<CZNSearchHelper> pHelper;
    CDynArray<const CSearchValue*> apPositionValues;
    if (bFieldKind && category.GetPositionSearch().IsNotEmpty()) {
        pHelper = std::make_unique<CZNSearchHelper>(pDatabase, category.GetPositionSearch());
        GetPositionValues(category, *pHelper, apPositionValues);
    }
    int nItem = 0;
    // Runs backwards so that a removal doesn't shift the values still to be visited. nItem counts
    // upwards beside it, so the first cancel point is the first value visited.
    for (int i = aValues.GetCount() - 1; i >= 0; --i, ++nItem) {
        if (IsCancelPoint(pDatabase, nItem))
            return false;
        const CBrowserCategoryValue* pValue = aValues.GetAt(i);
        const bool bNoFiles = bFieldKind && pValue->GetCount() == 0;
        // An empty list means that the position sets no condition on this field, so it must not
        // count as a failed match.
        if (bNoFiles || (!apPositionValues.IsEmpty() && !MatchesPosition(pValue, apPositionValues)))
            aValues.RemoveAt(i);
    }
    return true;
}

void FinishValues(const CBrowserCategory& category, CBrowserCategoryValueArray& aValues, const CMediaInfoArray& files,
                  bool bDropFiles)
{
    const int nKind = category.GetKind();
    // For these kinds the lists are filled by walking the files in order, so they are sorted
    // whenever the files are and may take over the mark.
    const bool bMarkSorted = files.GetInt(u"Sorted") != 0 &&
                             (nKind == BROWSER_CATEGORY_FIELD || nKind == BROWSER_CATEGORY_LOCATION ||
                              nKind == BROWSER_CATEGORY_FORMULA);
    for (CBrowserCategoryValue* pValue : aValues) {
        // While values were sorted this word could hold an index. It is cleared so that nobody
        // later reads that as a scheme ID or a level index.
        pValue->m_nOwner = 0;
        // 0x72000000 & 0x8DFFFFFF is 0, so the class and the special bit go, while the count and
        // the sub-level bit stay.
        if (IsSpecialOfClass(pValue, kValueClassFixedOrder))
            pValue->m_nFlags &= kFixedOrderToPlain;
        if (bDropFiles) {
            // These lists were gathered only for the sort by columns. The pointer is set to null
            // so that the array doesn't delete the list again.
            delete pValue->m_pFiles;
            pValue->m_pFiles = nullptr;
        } else if (bMarkSorted && pValue->m_pFiles) {
            pValue->m_pFiles->SetInt(u"Sorted", 1);
        }
    }
}

void AddAllRow(const CBrowserCategory& category, CBrowserCategoryValueArray& aValues)
{
    const CWString strExtra = category.GetBasePath(false);
    // The number is taken before the row goes in, and before CollectValues brings back the old
    // values, so 12 collected values give 12.
    const CWString strName = CWString::FormatNew(
        Translate(u"All %s (%d)").GetString(),
        category.GetDisplayName(strExtra, kCategoryNameArtistForAlbumArtist | kCategoryNamePlural), aValues.GetCount());
    if (CBrowserCategoryValue* pRow = aValues.NewValue(strName, strExtra, kValueAllRow, 0))
        aValues.InsertFront(pRow);
}

} // namespace

// ---- CBrowserValueIndex

namespace {

struct SValueKey {
    uint64_t nHash;
    const char16_t* pszName;
};

struct SValueKeyTraits {
    // The table gets the low 32 bits; Equal then compares all 64 before it looks at the names.
    static uint32_t Hash(const SValueKey& key) { return uint32_t(key.nHash); }
    // Equal hashes still compare the names, so a collision never merges two values.
    static bool Equal(const SValueKey& a, const SValueKey& b)
    {
        return a.nHash == b.nHash && EqualsNoCaseUnits(a.pszName, b.pszName);
    }
};

} // namespace

struct CBrowserValueIndex::SImpl {
    CHashTable<SValueKey, CBrowserCategoryValue*, SValueKeyTraits> m_map;
};

// Starts empty and doesn't take in values that the array already holds. CollectValues therefore
// clears the array before it makes the index.
CBrowserValueIndex::CBrowserValueIndex(CBrowserCategoryValueArray& aValues)
    : m_aValues(aValues), m_spImpl(std::make_unique<SImpl>())
{
}

CBrowserValueIndex::~CBrowserValueIndex() = default;

CBrowserCategoryValue* CBrowserValueIndex::Find(const CWString& strName) const
{
    // The hash must ignore case just as SValueKeyTraits::Equal does, or "Rock" and "rock" would
    // seldom meet in the table.
    return Find(strName, HashString64(strName, true));
}

// Lets AddValue hash a name once for both the look-up and the Add. The hash must be the one the
// other overload computes.
CBrowserCategoryValue* CBrowserValueIndex::Find(const CWString& strName, uint64_t nHash) const
{
    const auto* pNode = m_spImpl->m_map.Find(SValueKey{nHash, strName.GetString()});
    return pNode ? pNode->m_value : nullptr;
}

void CBrowserValueIndex::Add(CBrowserCategoryValue* pValue)
{
    Add(pValue, HashString64(CWString(pValue->m_pszName), true));
}

void CBrowserValueIndex::Add(CBrowserCategoryValue* pValue, uint64_t nHash)
{
    // The key points to the name in the value's own pool piece, not to the caller's text, so it
    // stays good until the pool is freed.
    m_spImpl->m_map.SetAt(SValueKey{nHash, pValue->m_pszName}, pValue);
}

// ---- Collection

CBrowserCategoryValue* AddValue(CBrowserCategory& category, CBrowserValueIndex& index, const CWString& strName,
                                const CWString& strExtra, uint32_t nIncrement, bool bHasSubLevels, uint32_t nClassBits,
                                const SMediaInfoEntry* pEntry, const CWStringArray& aFilterWords)
{
    // Only names without a class are filtered, so the others group and the this-folder entry stay
    // listed whatever is typed. Every word must occur somewhere in the name, in any order.
    if (!aFilterWords.IsEmpty() && (nClassBits & kValueClassMask) == 0) {
        CStringHelper* pHelper = GetStringHelper();
        for (const CWString& strWord : aFilterWords) {
            const int nFound = pHelper ? pHelper->Find(strName, strWord, 0, kFindIgnoreCaseBits)
                                       : strName.FindNoCase(strWord);
            if (nFound < 0)
                return nullptr;
        }
    }
    const uint64_t nHash = HashString64(strName, true);
    CBrowserCategoryValue* pValue = index.Find(strName, nHash);
    if (!pValue) {
        // Made with a count of 0 and no flags, so a new value and an existing one both go through
        // CountIntoValue below. The extra is used only here, and later calls for the same name
        // don't change it.
        pValue = index.GetValues().NewValue(strName, strExtra, 0, 0);
        if (!pValue)
            return nullptr;
        index.GetValues().Append(pValue);
        index.Add(pValue, nHash);
        // Marks the entry for files that have no value. An existing value got the bits when it was
        // made.
        if (strName.IsEmpty())
            nClassBits |= kValueNoValue;
    }
    CountIntoValue(category.GetDatabase(), pValue, nIncrement, bHasSubLevels, nClassBits, pEntry);
    return pValue;
}

CWString GroupLabel(const CBrowserCategory& category, const CWString& strText, int nGroupSize, bool bNumbers,
                    uint32_t& nClassBits)
{
    // An empty text stays empty, so that AddValue makes it the no-value entry instead of counting
    // it among the others.
    if (strText.IsEmpty())
        return strText;
    CWString strSubject = strText;
    CStringHelper* pHelper = GetStringHelper();
    // Groups "The Beatles" under B if "The" is taken for an article. A name that is nothing but an
    // article stays whole, so the first character read below exists.
    if (pHelper && (pHelper->GetOptions(0) & kStringIgnoreArticles)) {
        const int nArticle = LeadingArticleLength(strSubject);
        if (nArticle > 0 && nArticle < strSubject.GetLength())
            strSubject = strSubject.MidFrom(nArticle);
    }
    const std::u16string_view svSubject = strSubject.View();
    // Up to 18 digits fit a 64-bit number; longer digit runs group by their first digit.
    const bool bDigitsOnly = svSubject.size() <= 18 && std::all_of(svSubject.begin(), svSubject.end(), [](char16_t ch) {
                                 return ch >= u'0' && ch <= u'9';
                             });
    if (bNumbers && bDigitsOnly) {
        int64_t nValue = 0;
        for (char16_t ch : svSubject)
            nValue = nValue * 10 + (ch - u'0');
        if (nValue == 0)
            return category.GetUnassignedLabel();
        // Written out again from the number, so "007" and "7" become one value.
        if (nGroupSize <= 1)
            return CWString::FormatNew(u"%lld", static_cast<long long>(nValue));
        // With a group size of 10, 1994 gives 10 * (1994 / 10) = 1990 and the label "1990-1999".
        const int64_t nStart = nGroupSize * (nValue / nGroupSize);
        return CWString::FormatNew(u"%lld-%lld", static_cast<long long>(nStart),
                                   static_cast<long long>(nStart + nGroupSize - 1));
    }
    const char16_t ch = ToLowerUnit(svSubject[0]);
    // Only the first character counts, and only 0-9 and a-z have groups of their own. A name
    // starting with "É" or a bracket goes to the others.
    const bool bDigit = ch >= u'0' && ch <= u'9';
    const bool bLetter = ch >= u'a' && ch <= u'z';
    if (!bDigit && !bLetter) {
        // The class keeps the group clear of the name filter in AddValue and lets MatchesPosition
        // recognise it whatever its label says.
        nClassBits |= kValueOthersGroup;
        return category.GetOthersLabel();
    }
    if (nGroupSize <= 1)
        return CWString(ToUpperUnit(ch));
    // With a group size above 1 all digits share one group, whatever the size is.
    if (bDigit)
        return u"0-9";
    const int nIndex = ch - u'a';
    // With a size of 5, "h" (index 7) gives 5 to 9, so "F-J". For "z" (index 25) the end would be
    // 29 and is held at 25, which gives "Z-Z".
    const int nFirst = std::clamp(nGroupSize * (nIndex / nGroupSize), 0, 25);
    const int nLast = std::clamp(nFirst + nGroupSize - 1, 0, 25);
    CWString strLabel(char16_t(u'A' + nFirst));
    strLabel += u'-';
    strLabel += char16_t(u'A' + nLast);
    return strLabel;
}

bool CollectRawValues(CBrowserCategory& category, CBrowserValueIndex& index, const CMediaInfoArray& files,
                      bool bKeepFiles, const CWString& strFilter)
{
    category.RefreshLabels();
    // The initialisers go by position and must follow the order of the members. The two base paths
    // have the same type, so swapping them would still compile.
    SCollectContext ctx{category,
                        index,
                        files,
                        bKeepFiles,
                        CWStringArray(),
                        category.GetBasePath(true),
                        category.GetBasePath(false),
                        category.GetDatabase()};
    TokenizeSearchText(strFilter, ctx.aFilterWords);
    switch (category.GetKind()) {
    case BROWSER_CATEGORY_FIELD:
        return CollectFieldValues(ctx);
    case BROWSER_CATEGORY_FORMULA:
        return CollectColumnValues(ctx, nullptr);
    case BROWSER_CATEGORY_LOCATION:
        return CollectLocations(ctx);
    case BROWSER_CATEGORY_PLAYLIST:
        return CollectPlaylists(ctx);
    case BROWSER_CATEGORY_SEARCH:
        return CollectSearchLetters(ctx);
    case BROWSER_CATEGORY_CUSTOM_LIST:
        return CollectCustomList(ctx);
    default:
        // Kinds without a collector, BROWSER_CATEGORY_EMPTY among them, list nothing and count as
        // finished.
        return true;
    }
}

bool CollectValues(CBrowserCategory& category, CBrowserCategoryValueArray& aValues, const CMediaInfoArray& files,
                   bool bKeepFiles, int nAllThreshold, const CWString& strFilter, bool bSort)
{
    HVDB* pDatabase = category.GetDatabase();
    // Has a pool of its own, because Clear(true) below may free the blocks in which the old values
    // lie.
    CBrowserCategoryValueArray aSaved;
    for (CBrowserCategoryValue* pValue : aValues) {
        if (CBrowserCategoryValue* pMoved = MoveValue(aSaved.GetPool(), pValue))
            aSaved.Append(pMoved);
    }
    aValues.Clear(true);

    const int nSortMode = GetSortMode(category);
    // The sort by columns gets file lists even when the caller wants none, and FinishValues
    // deletes them afterwards. This also sends the collectors down their paths file by file.
    const bool bDropFiles = nSortMode == kSortModeColumns && !bKeepFiles;
    aValues.Reserve(files.GetCount() / 3 + aSaved.GetCount() + 16);

    bool bRan = false;
    {
        // Lives only until the values are thinned out. RemoveAt doesn't tell the index, so a later
        // look-up could return a value that has left the array.
        CBrowserValueIndex index(aValues);
        // A cancel in any step makes bRan false, and the question in the middle catches one that
        // came after the last cancel point. What was collected so far then stays in the array,
        // unsorted and without an "All" row.
        bRan = CollectRawValues(category, index, files, bKeepFiles || bDropFiles, strFilter) &&
               !pDatabase->IsCurrentThreadCancelled() && ThinOutValues(category, aValues);
    }
    if (bRan) {
        if (bSort && aValues.GetCount() >= 2 && nSortMode != kSortModeNone)
            aValues.SortValues(category, nSortMode);
        // Has to follow the sort, which still needs the owner words and the file lists that are
        // cleared here.
        FinishValues(category, aValues, files, bDropFiles);
        // With a threshold of 1 the row appears from two values on. The old values aren't back yet
        // and don't count.
        if (aValues.GetCount() > nAllThreshold && category.GetKind() != BROWSER_CATEGORY_EMPTY)
            AddAllRow(category, aValues);
    }

    // Runs whether or not the collection finished. Going from last to first keeps the order: for A
    // and B, B goes to the front, then A before it, and both stand ahead of the "All" row.
    for (int i = aSaved.GetCount() - 1; i >= 0; --i) {
        if (CBrowserCategoryValue* pBack = MoveValue(aValues.GetPool(), aSaved.GetAt(i)))
            aValues.InsertFront(pBack);
    }
    return bRan;
}
