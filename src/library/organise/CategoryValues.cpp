/*
 * Holds the values a browse category shows, sorts them and turns them into text and back. A
 * value's record and its texts lie in one piece of a pool, while its file list is a separate
 * object that the value array deletes; values therefore must not be used once their pool is freed.
 * SortValues hands the array's pointers to a sorter that reorders them in place, by name or by the
 * category's sort columns. The text form carries names, extras, flags and owners but no files. The
 * helpers at the end build the chain of schemes above a node, fill file lists and compose paths.
 */
#include "library/organise/CategoryValues.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/Stopwatch.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/search/ParallelSorter.h"
#include "library/storage/MediaFile.h"
#include "system/modules/FieldNames.h"
#include "system/threads/SliceSort.h"
#include "system/tools/StringHelper.h"

namespace {

// Used for the pools that hold values and for the one that holds column texts during a sort.
constexpr size_t kPoolBlockSize = 65536;
// SetFromText accepts only this number, so a change to the order or number of tokens in GetText
// needs a new one.
constexpr int kValuesTextVersion = 2;
// Name sorts of this many values and more let the sorter's worker take a share.
constexpr int kWorkerThreshold = 20000;
// Name sorts of this many values and more order by sort keys made once per name.
constexpr int kValueKeyedSortThreshold = 64;

// The size with its closing null: "Rock" takes (4 + 1) * 2 = 10 bytes. NewValue uses it both for
// the size of the piece and to find where the extra text starts.
size_t TextBytes(std::u16string_view sv)
{
    return (sv.size() + 1) * sizeof(char16_t);
}

// The target needs TextBytes of room and the alignment of char16_t. An empty view may have a null
// pointer, which memcpy must not be given, so only the null is written then.
const char16_t* CopyText(char* pTarget, std::u16string_view sv)
{
    auto* pText = reinterpret_cast<char16_t*>(pTarget);
    if (!sv.empty())
        std::memcpy(pText, sv.data(), sv.size() * sizeof(char16_t));
    pText[sv.size()] = u'\0';
    return pText;
}

// Orders the value pointers of one array. In column mode every value's owner word holds its
// index into the side table of cached column texts while the sort runs.
class CBrowserValueSorter final : public IParallelSortComparator<CBrowserCategoryValue*> {
public:
    // Mode 1 sorts names downwards and mode 2 sorts by columns; other modes sort names upwards. In
    // mode 2 each column has its own direction, and the flag set here only places the special
    // values.
    CBrowserValueSorter(CBrowserCategory& category, int nMode)
        : m_pDatabase(category.GetDatabase()),
          m_pStringHelper(GetStringHelper()),
          m_nMode(nMode),
          m_bAscending(nMode != 1),
          m_sort(category.GetSort()),
          m_nCompareType(GetCompareType(category))
    {
    }

    ~CBrowserValueSorter() override
    {
        // A record is still here only if an exception cut a column sort short. Its list belongs to
        // a value and is detached before the record goes.
        if (m_spRecord)
            m_spRecord->AttachFileList(nullptr);
    }

    void Sort(CBrowserCategoryValue** ppFirst, int nCount)
    {
        // Names go by sort keys when there are enough of them and keys can be made; otherwise the
        // same order comes from comparing names directly.
        if (m_nMode == 2)
            SortByColumns(ppFirst, nCount);
        else if (!SortByKeys(ppFirst, nCount))
            RunSorter(ppFirst, nCount, nCount >= kWorkerThreshold);
    }

    // Special values are placed first. Two of them that tie go on to their names, in column mode
    // too, because columns are read for ordinary values only.
    int Compare(CBrowserCategoryValue* const* ppA, CBrowserCategoryValue* const* ppB) override
    {
        const CBrowserCategoryValue* pA = *ppA;
        const CBrowserCategoryValue* pB = *ppB;
        if (pA->IsSpecial() || pB->IsSpecial()) {
            const int nResult = CompareSpecial(pA, pB);
            if (nResult != 0)
                return nResult;
        }
        if (m_nMode == 2 && !pA->IsSpecial() && !pB->IsSpecial())
            return CompareColumns(pA, pB);
        return CompareTexts(pA->m_pszName, pB->m_pszName, m_nCompareType, m_bAscending);
    }

private:
    // The kind decides how names compare, for instance as numbers rather than text. A field or
    // formula column that cannot be found falls back to text, as do the other kinds of category.
    static int GetCompareType(CBrowserCategory& category)
    {
        HVDB* pDatabase = category.GetDatabase();
        if (category.GetKind() == BROWSER_CATEGORY_FIELD) {
            const CLibraryField* pField = pDatabase->GetFieldArray()->FindField(category.GetField());
            return pField ? ToHelperValueKind(pField->GetValueKind(true)) : eValueKindText;
        }
        if (category.GetKind() == BROWSER_CATEGORY_FORMULA) {
            std::unique_ptr<CFileColumn> pColumn = pDatabase->GetColumnFactory()->CreateFormulaColumn(
                category.GetField(), category.GetExtra());
            return pColumn ? ToHelperValueKind(pColumn->GetValueKind()) : eValueKindText;
        }
        return eValueKindText;
    }

    // The sorter takes a pointer to the last value, not one past it, so the count must be at least
    // 1. SortValues lets no array of fewer than two values through.
    void RunSorter(CBrowserCategoryValue** ppFirst, int nCount, bool bUseWorker)
    {
        CParallelSorter<CBrowserCategoryValue*> sorter;
        sorter.SetComparator(this);
        sorter.SetUseWorker(bUseWorker);
        sorter.Sort(ppFirst, ppFirst + nCount - 1);
        sorter.Stop();
    }

    // A value with the service's binary sort key of its name.
    struct SKeyedValue {
        CBrowserCategoryValue* pValue;
        // Points into the key vector of SortByKeys, which must not grow or go away while keyed
        // values are in use.
        const std::string* pKey;
    };

    // Keys compare as the names do, so the keyed sort orders exactly as the name sort.
    class CKeyedComparator final : public IParallelSortComparator<SKeyedValue> {
    public:
        explicit CKeyedComparator(const CBrowserValueSorter& sorter) : m_sorter(sorter) {}

        // Follows the steps of the name comparison, special values first, so both ways of sorting
        // agree.
        int Compare(const SKeyedValue* pA, const SKeyedValue* pB) override
        {
            if (pA->pValue->IsSpecial() || pB->pValue->IsSpecial()) {
                const int nResult = m_sorter.CompareSpecial(pA->pValue, pB->pValue);
                if (nResult != 0)
                    return nResult;
            }
            // The direction is already part of the keys, since MakeSortKeys was given it; turning
            // the result round here would undo a descending sort.
            const int nResult = pA->pKey->compare(*pB->pKey);
            return nResult < 0 ? -1 : nResult > 0 ? 1 : 0;
        }

    private:
        const CBrowserValueSorter& m_sorter;
    };

    // Many names are ordered by sort keys made once per name rather than collated at every
    // comparison; keys are made, and sorted, on the usable cores. False when the string
    // service cannot key them.
    bool SortByKeys(CBrowserCategoryValue** ppFirst, int nCount)
    {
        // Few names are cheaper to compare directly, and without the string service there is
        // nothing to make keys with.
        if (!m_pStringHelper || nCount < kValueKeyedSortThreshold)
            return false;
        std::vector<std::u16string_view> asvNames(static_cast<size_t>(nCount));
        // The views point at the values' own texts. Name, key and value share one index, which
        // pairs them up again below.
        for (int i = 0; i < nCount; ++i)
            asvNames[size_t(i)] = ppFirst[i]->m_pszName;
        std::vector<std::string> aKeys;
        // The caller's pointers have not been touched yet, so after false the name sort starts
        // from the same order.
        if (!MakeSortKeys(*m_pStringHelper, asvNames, m_nCompareType, m_bAscending ? eSortAscending : eSortDescending,
                          -1, aKeys))
            return false;
        std::vector<SKeyedValue> aKeyed(static_cast<size_t>(nCount));
        for (int i = 0; i < nCount; ++i)
            aKeyed[size_t(i)] = SKeyedValue{ppFirst[i], &aKeys[size_t(i)]};
        CKeyedComparator comparator(*this);
        // Without two values that compare equal there is one order, whichever sort finds it;
        // with them, the sorter of the name sort decides where equal values go.
        std::vector<SKeyedValue> aSorted = aKeyed;
        SortInSlices(aSorted, [&comparator](const SKeyedValue& a, const SKeyedValue& b) {
            return comparator.Compare(&a, &b) < 0;
        });
        bool bUnique = true;
        // Values that compare equal stand side by side once sorted, so looking at neighbours is
        // enough to find a tie.
        for (size_t i = 1; i < aSorted.size() && bUnique; ++i)
            bUnique = comparator.Compare(&aSorted[i - 1], &aSorted[i]) != 0;
        if (!bUnique) {
            // Starts again from the first order, which aKeyed still has, with the same comparator
            // and the same worker threshold as the name sort. Equal values then end up where that
            // sort would put them.
            CParallelSorter<SKeyedValue> sorter;
            sorter.SetComparator(&comparator);
            sorter.SetUseWorker(nCount >= kWorkerThreshold);
            sorter.Sort(aKeyed.data(), aKeyed.data() + nCount - 1);
            sorter.Stop();
            aSorted.swap(aKeyed);
        }
        // Only pointers are moved; the value records stay where they are in the pool.
        for (int i = 0; i < nCount; ++i)
            ppFirst[i] = aSorted[size_t(i)].pValue;
        return true;
    }

    // Column texts come from one record and one pool, so the sort stays on this thread.
    void SortByColumns(CBrowserCategoryValue** ppFirst, int nCount)
    {
        // Made directly, never through the file map: the library gains no record and no key.
        m_spRecord = std::make_unique<CAggregateMediaFile>(-1, m_pDatabase, kSavedTemporary);
        // The column texts are read between this call and EndSort, during the comparisons.
        m_sort.BeginSort();
        m_nColumns = std::max(m_sort.GetColumnCount(), 1);
        // One row per value and one slot per column, with null views marking texts not read yet. A
        // slot is filled when a comparison first needs it, so later columns are read only for
        // values that tie on the earlier ones.
        m_aSlots.assign(size_t(nCount) * size_t(m_nColumns), std::u16string_view());
        std::vector<uint32_t> anOwners(static_cast<size_t>(nCount));
        for (int i = 0; i < nCount; ++i) {
            // The index has to travel with the value while the sorter moves the pointers about,
            // and the owner word is the place for it. The real owner waits in anOwners.
            anOwners[size_t(i)] = ppFirst[i]->m_nOwner;
            ppFirst[i]->m_nOwner = uint32_t(i);
        }
        // The slots follow the values' first order; the owners go back to their values.
        std::vector<CBrowserCategoryValue*> apValues(ppFirst, ppFirst + nCount);
        RunSorter(ppFirst, nCount, false);
        // apValues still has the first order, so index i means the same value as when its owner
        // was saved; ppFirst is sorted by now.
        for (int i = 0; i < nCount; ++i)
            apValues[size_t(i)]->m_nOwner = anOwners[size_t(i)];
        m_sort.EndSort();
        // The file lists belong to the values.
        m_spRecord->AttachFileList(nullptr);
        m_spRecord.reset();
        // The views in m_aSlots are dead from here on; another column sort would fill the table
        // afresh before using it.
        m_spTexts->FreeAll();
    }

    // Expects at least one of the two to be special. Ascending order is other special values, then
    // ordinary ones, then those of the "no value" class; descending turns this round. Zero leaves
    // the decision to the names.
    int CompareSpecial(const CBrowserCategoryValue* pA, const CBrowserCategoryValue* pB) const
    {
        const int nDirection = m_bAscending ? 1 : -1;
        const bool bNoValueA = IsSpecialOfClass(pA, kValueClassNoValue);
        const bool bNoValueB = IsSpecialOfClass(pB, kValueClassNoValue);
        // Settles pairs in which only one value is of the "no value" class, so the tests below
        // need not think of it: ascending, that value goes last.
        if (bNoValueA != bNoValueB)
            return bNoValueA ? nDirection : -nDirection;
        if (!pB->IsSpecial())
            return -nDirection;
        if (!pA->IsSpecial())
            return nDirection;
        // While columns are sorted the owner words hold indexes, so special values of the same
        // group keep the order they had before.
        if (pA->m_nOwner != pB->m_nOwner)
            return pA->m_nOwner < pB->m_nOwner ? -nDirection : nDirection;
        return 0;
    }

    // Equal texts need no collating. Without the string service the order is that of the code
    // units, which puts "B" before "a".
    int CompareTexts(std::u16string_view svA, std::u16string_view svB, int nValueKind, bool bAscending) const
    {
        if (svA == svB)
            return 0;
        if (m_pStringHelper)
            return m_pStringHelper->CompareSortKeys(svA, svB, nValueKind, bAscending ? eSortAscending : eSortDescending,
                                                    -1);
        const int nResult = svA.compare(svB);
        return bAscending ? nResult : -nResult;
    }

    // The first column that tells the values apart decides, in its own direction; zero means they
    // agree in each column.
    int CompareColumns(const CBrowserCategoryValue* pA, const CBrowserCategoryValue* pB)
    {
        for (int i = 0; i < m_sort.GetColumnCount(); ++i) {
            CFileColumn* pColumn = m_sort.GetColumn(i);
            const int nResult = CompareTexts(GetColumnText(pA, i, pColumn), GetColumnText(pB, i, pColumn),
                                             ToHelperValueKind(pColumn->GetValueKind()), m_sort.IsAscending(i));
            if (nResult != 0)
                return nResult;
        }
        return 0;
    }

    std::u16string_view GetColumnText(const CBrowserCategoryValue* pValue, int nColumn, CFileColumn* pColumn)
    {
        // The name is in the value already, so neither the record nor a slot is needed.
        if (pColumn->IsFieldColumn(kFieldName))
            return pValue->m_pszName;
        // With 3 columns, column 1 of the value with index 2 is slot 2 * 3 + 1 = 7.
        std::u16string_view& svSlot = m_aSlots[size_t(pValue->m_nOwner) * size_t(m_nColumns) + size_t(nColumn)];
        // The pointer is tested, not the length: a text that was read and found empty has a
        // pointer into the pool and is not read again.
        if (svSlot.data())
            return svSlot;
        // The one record stands for a different value at each read, so its file list is changed
        // before the column looks at it.
        m_spRecord->AttachFileList(pValue->m_pFiles);
        pColumn->GetSortText(m_strScratch, m_spRecord.get(), nullptr, kColumnModeSort);
        const std::u16string_view svText = m_strScratch.View();
        // The scratch string is overwritten by the next read, so the text needs a copy that lasts
        // for the whole sort.
        void* pPiece = m_spTexts->Alloc(svText.data(), svText.size() * sizeof(char16_t));
        // A comparison has no way to report failure, and a made-up text would upset the order, so
        // the sort is left by an exception.
        if (!pPiece)
            throw std::bad_alloc();
        svSlot = std::u16string_view(static_cast<const char16_t*>(pPiece), svText.size());
        return svSlot;
    }

    HVDB* m_pDatabase;
    CStringHelper* m_pStringHelper;
    int m_nMode;
    bool m_bAscending;
    // Refers to the category's own sort settings, so the category has to outlive the sorter.
    CSortInfo& m_sort;
    int m_nCompareType;
    // Stands for one value's files while its column texts are read; never in the file map.
    std::unique_ptr<CAggregateMediaFile> m_spRecord;
    CRefPtr<CBlockAllocator> m_spTexts = CRefPtr<CBlockAllocator>::Adopt(new CBlockAllocator(kPoolBlockSize));
    // Cached column texts, row by row; the characters lie in m_spTexts.
    std::vector<std::u16string_view> m_aSlots;
    int m_nColumns = 1;
    // Kept between reads so that its buffer can be used again.
    CWString m_strScratch;
};

} // namespace

// ---- CBrowserValuePool

CBrowserValuePool::CBrowserValuePool()
    : m_spAllocator(CRefPtr<CBlockAllocator>::Adopt(new CBlockAllocator(kPoolBlockSize)))
{
}

CBrowserValuePool::~CBrowserValuePool() = default;

void* CBrowserValuePool::Alloc(size_t nBytes)
{
    return m_spAllocator->Alloc(nBytes);
}

// Ends the records and texts of the values made from this pool, but not their file lists, which
// have to be deleted before.
void CBrowserValuePool::FreeAll()
{
    m_spAllocator->FreeAll();
}

size_t CBrowserValuePool::GetBytesHeld() const
{
    return m_spAllocator->GetBytesHeld();
}

// A null value has no class and gives false. Bits outside the class mask are ignored in the class
// asked for.
bool IsSpecialOfClass(const CBrowserCategoryValue* pValue, uint32_t nClassBits)
{
    return pValue && pValue->IsSpecial() && pValue->GetClass() == (nClassBits & kValueClassMask);
}

// ---- CBrowserCategoryValueArray

CBrowserCategoryValueArray::CBrowserCategoryValueArray(CBrowserValuePool* pSharedPool) : m_pPool(pSharedPool)
{
    // A shared pool belongs to the caller and must outlive the array; without one the array makes
    // its own.
    if (!m_pPool) {
        m_spOwnPool = std::make_unique<CBrowserValuePool>();
        m_pPool = m_spOwnPool.get();
    }
}

CBrowserCategoryValueArray::~CBrowserCategoryValueArray()
{
    Clear(true);
}

void CBrowserCategoryValueArray::Clear(bool bFreeAll)
{
    // With false the array only forgets its pointers: file lists and pool stay, for a caller that
    // goes on using the values elsewhere.
    if (bFreeAll) {
        // The lists have to go before the pool, because the pointers to them are stored in records
        // inside it.
        for (CBrowserCategoryValue* pValue : m_aValues) {
            delete pValue->m_pFiles;
            pValue->m_pFiles = nullptr;
        }
        // A shared pool is left alone, since values of other arrays may lie in it.
        if (m_spOwnPool)
            m_spOwnPool->FreeAll();
    }
    m_aValues.RemoveAll();
}

void CBrowserCategoryValueArray::CopyFrom(const CBrowserCategoryValueArray& other)
{
    // Without this test, copying an array onto itself would clear the values it is about to read.
    if (&other == this)
        return;
    Clear(true);
    Reserve(other.GetCount());
    for (const CBrowserCategoryValue* pValue : other) {
        // The clone gets its texts from this array's pool and its own copy of the file list, so it
        // does not depend on the other array. A value for which the pool has no memory is left
        // out.
        CBrowserCategoryValue* pClone = NewValue(m_pPool, pValue->GetName(), pValue->GetExtra(), pValue->m_nFlags,
                                                 pValue->m_nOwner, pValue->m_pFiles);
        if (pClone)
            Append(pClone);
    }
}

// The array takes over the value's file list and deletes it on Clear(true) or RemoveAt, so a value
// must not stand in two arrays that both do so.
void CBrowserCategoryValueArray::Append(CBrowserCategoryValue* pValue)
{
    m_aValues.Add(pValue);
}

void CBrowserCategoryValueArray::InsertFront(CBrowserCategoryValue* pValue)
{
    m_aValues.InsertAt(0, pValue);
}

bool CBrowserCategoryValueArray::RemoveAt(int nIndex)
{
    if (!m_aValues.IsValidIndex(nIndex))
        return false;
    CBrowserCategoryValue* pValue = m_aValues[nIndex];
    // Only the file list is freed here; the record and its texts keep their place in the pool
    // until the whole pool is freed.
    delete pValue->m_pFiles;
    pValue->m_pFiles = nullptr;
    m_aValues.RemoveAtOne(nIndex);
    return true;
}

void CBrowserCategoryValueArray::Reserve(int nCount)
{
    m_aValues.Reserve(nCount);
}

// Lays out record, name and extra one behind the other in a single piece. Null means the pool had
// no memory, and nothing has been created then.
CBrowserCategoryValue* CBrowserCategoryValueArray::NewValue(CBrowserValuePool* pPool, const CWString& strName,
                                                            const CWString& strExtra, uint32_t nFlags, uint32_t nOwner,
                                                            const CMediaInfoArray* pFiles)
{
    const std::u16string_view svName = strName.View();
    const std::u16string_view svExtra = strExtra.View();
    size_t nBytes = sizeof(CBrowserCategoryValue) + TextBytes(svName);
    if (!svExtra.empty())
        nBytes += TextBytes(svExtra);
    // A piece is aligned by its size: a multiple of the record's alignment keeps it aligned.
    nBytes = (nBytes + alignof(CBrowserCategoryValue) - 1) & ~(alignof(CBrowserCategoryValue) - 1);
    // The size has been rounded up by now: with an alignment of 8, 50 bytes become 56.
    char* pPiece = static_cast<char*>(pPool->Alloc(nBytes));
    if (!pPiece)
        return nullptr;
    // Built in place inside the pool, so it is never deleted singly and its destructor is not run.
    // This is why the array deletes the file list itself.
    auto* pValue = new (pPiece) CBrowserCategoryValue();
    char* pTexts = pPiece + sizeof(CBrowserCategoryValue);
    pValue->m_pszName = CopyText(pTexts, svName);
    // No extra is stored as null rather than as an empty text; GetText and GetValuePath test for
    // that.
    pValue->m_pszExtra = svExtra.empty() ? nullptr : CopyText(pTexts + TextBytes(svName), svExtra);
    pValue->m_nFlags = nFlags;
    pValue->m_nOwner = nOwner;
    // A copy of its own: the caller keeps its list and may change or delete it.
    pValue->m_pFiles = pFiles ? new CMediaInfoArray(*pFiles) : nullptr;
    return pValue;
}

CBrowserCategoryValue* CBrowserCategoryValueArray::NewSchemeValue(CBrowserValuePool* pPool,
                                                                  const CBrowserScheme* pScheme)
{
    const CWString strName = pScheme ? pScheme->GetName() : CWString();
    const uint32_t nID = pScheme ? uint32_t(pScheme->GetID()) : 0;
    // The ID is cut to the index bits so that it cannot spill into the bits that mark the owner as
    // a scheme. A null scheme gives an empty name and ID 0.
    return NewValue(pPool, strName, CWString(), kValueSchemeItem, (nID & kOwnerIndexMask) | kOwnerScheme, nullptr);
}

// Version and count come first, then name, extra, flags and owner for each value. SetFromText
// reads in this same order, so the two have to change together.
CWString CBrowserCategoryValueArray::GetText() const
{
    CWString strText;
    strText.AppendCountedInt(kValuesTextVersion);
    strText.AppendCountedInt(GetCount());
    for (const CBrowserCategoryValue* pValue : m_aValues) {
        strText.AppendCountedToken(pValue->m_pszName);
        // A missing extra is written as an empty token, which NewValue turns back into null on
        // reading.
        strText.AppendCountedToken(pValue->m_pszExtra ? std::u16string_view(pValue->m_pszExtra)
                                                      : std::u16string_view());
        strText.AppendCountedInt(int(pValue->m_nFlags));
        strText.AppendCountedInt(int(pValue->m_nOwner));
    }
    return strText;
}

bool CBrowserCategoryValueArray::SetFromText(const CWString& strText)
{
    // Done before the text is looked at, so a text that cannot be used leaves an empty array and
    // not the old values.
    Clear(true);
    int nPos = 0;
    const int nVersion = strText.ReadCountedInt(nPos);
    const int nCount = strText.ReadCountedInt(nPos);
    // A text of another version, or one without values, is no failure: the array is just empty.
    if (nVersion != kValuesTextVersion || nCount <= 0)
        return true;
    // The count only bounds the loop: a text holds no more values than tokens.
    for (int i = 0; i < nCount; ++i) {
        // A read that does not move the position means the text has ended, whatever count it
        // claims. A count of 1000 with two values behind it gives two.
        const int nStart = nPos;
        const CWString strName = strText.ReadCountedToken(nPos);
        if (nPos == nStart)
            break;
        const CWString strExtra = strText.ReadCountedToken(nPos);
        const uint32_t nFlags = uint32_t(strText.ReadCountedInt(nPos));
        const uint32_t nOwner = uint32_t(strText.ReadCountedInt(nPos));
        CBrowserCategoryValue* pValue = NewValue(strName, strExtra, nFlags, nOwner);
        // False is kept for lack of memory; the values read so far stay in the array.
        if (!pValue)
            return false;
        Append(pValue);
    }
    return true;
}

void CBrowserCategoryValueArray::SortValues(CBrowserCategory& category, int nMode)
{
    // A category without sort columns keeps its values in the order they came, even when the mode
    // asks for names.
    if (category.GetSort().GetColumnCount() == 0 || GetCount() < 2)
        return;
    CStopwatch stopwatch;
    CBrowserValueSorter sorter(category, nMode);
    sorter.Sort(m_aValues.GetData(), GetCount());
    stopwatch.TraceElapsed(u"Sort item array: ");
}

// ---- Helpers

void FillSchemeChain(CBrowserCategoryValueArray& aValues, CBrowserDB* pBSDB, CBrowserScheme* pScheme)
{
    // Leaves the chain from the topmost ancestor down to the given scheme, for instance "Audio"
    // and then "Artist". A null scheme leaves the array empty.
    aValues.Clear(true);
    CRefPtr<CBrowserScheme> spScheme = CRefPtr<CBrowserScheme>::Share(pScheme);
    CDynArray<int> anSeen;
    // A parent chain that loops back on itself ends where it meets a scheme again.
    while (spScheme && !anSeen.Contains(spScheme->GetID())) {
        anSeen.Add(spScheme->GetID());
        CBrowserCategoryValue* pValue = CBrowserCategoryValueArray::NewSchemeValue(aValues.GetPool(), spScheme.Get());
        if (!pValue)
            return;
        // The walk goes upwards from the scheme, so each parent is put in front of what was found
        // before it.
        aValues.InsertFront(pValue);
        // Without a browser database no parent can be looked up, and the chain is the scheme
        // alone.
        spScheme = pBSDB ? pBSDB->GetScheme(spScheme->GetParentID()) : CRefPtr<CBrowserScheme>();
    }
}

// The list is made with the first file, so a value without files has a null list. Unlike
// SetValueFiles, this leaves the file count in the value's flags as it is.
void AddFileToValue(HVDB* pDatabase, CBrowserCategoryValue* pValue, const SMediaInfoEntry& entry)
{
    if (!pValue->m_pFiles)
        pValue->m_pFiles = new CMediaInfoArray(pDatabase);
    CMediaInfoArray& files = *pValue->m_pFiles;
    // The mark for the current entry belongs to the list the file comes from and is not carried
    // over.
    files.Append(entry.m_nKey, entry.m_nFlags & ~kEntryCurrent);
    if (entry.m_spValues) {
        SMediaInfoEntry* pAdded = files.GetEntryAt(files.GetCount() - 1);
        // Makes sure that the last entry is the one just added before it is overwritten with the
        // full source entry.
        if (pAdded && pAdded->m_nKey == entry.m_nKey) {
            // Copying the whole entry brings the source's flags along, the current mark included,
            // so the flags set by Append are saved here and put back afterwards.
            const uint32_t nFlags = pAdded->m_nFlags;
            *pAdded = entry;
            pAdded->m_nFlags = nFlags;
        }
    }
}

void SetValueFiles(const CBrowserCategory& category, CBrowserCategoryValue* pValue, const CMediaInfoArray& files)
{
    if (!pValue->m_pFiles)
        pValue->m_pFiles = new CMediaInfoArray(category.GetDatabase());
    // The old content goes before the new is copied, so the files passed in must not be the
    // value's own list.
    pValue->m_pFiles->Clear();
    for (int i = 0; i < files.GetCount(); ++i)
        pValue->m_pFiles->CopyEntry(files, i);
    // The count shares a word with other flags: only its own bits are replaced, and the mask keeps
    // a large count from reaching the rest.
    pValue->m_nFlags = (pValue->m_nFlags & ~kValueCountMask) | (uint32_t(files.GetCount()) & kValueCountMask);
}

// The extra follows the prefix directly, and the separator comes only before the name: prefix
// "Rock", no extra and name "Live" give "Rock\Live" when the separator is a backslash.
CWString GetValuePath(const CWString& strPrefix, const CBrowserCategoryValue* pValue, char16_t chSeparator)
{
    CWString strPath = strPrefix;
    if (pValue->m_pszExtra)
        strPath += pValue->m_pszExtra;
    strPath.EnsureTrailingBackslash(chSeparator);
    strPath += pValue->m_pszName;
    return strPath;
}
