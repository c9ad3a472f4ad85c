/*
 * Runs quick searches by category, each on a worker thread of its own, and hands finished results
 * to readers as shared objects under m_lock. Begin ends the previous search, sets the new
 * parameters and either answers at once from m_cache or starts Thread, which calls the derived
 * Search and publishes what it gathered in m_spWorking. The field category draws its texts from a
 * value table kept between searches: files are resolved to rows, rows to stored cells, cells to
 * display texts, and the matcher scores those. The table is read and converted in blocks, so the
 * library lock is given up and the stop flag looked at between them.
 */
#include "library/search/QuickSearchCategory.h"

#include <algorithm>
#include <sys/resource.h>

#include "core/CharCase.h"
#include "core/Hash.h"
#include "core/ScopedLock.h"
#include "core/Stopwatch.h"
#include "core/WStringArray.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/ThreadId.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

// Files whose cells a scan reads per hold of the library lock (a cell is a quick read), and new
// cells converted to text per hold (a scan that ends early converts at most a block too many).
// Fewer, longer holds: ten categories taking turns on the lock lose more to the hand-overs.
constexpr size_t kReadBlock = 65536;
constexpr size_t kConvertBlock = 4096;

QuickSearchResultsPtr EmptyResults()
{
    // One shared empty object stands in before the first search ends, so m_spCurrent can be
    // dereferenced from the start.
    static const QuickSearchResultsPtr s_spEmpty = std::make_shared<CQuickSearchResults>();
    return s_spEmpty;
}

// Whether the field shows a stored text as it is: a text or list field without units.
bool ShowsTextAsStored(const CLibraryField& field)
{
    return (field.m_nDataType == TypeString || field.m_nDataType == TypeList) && field.m_strUnitPrefix.IsEmpty() &&
           field.m_strUnitSingular.IsEmpty() && field.m_strUnitPlural.IsEmpty();
}

// Whether the display text of a cell shown as stored may begin with the lower-case letter, or
// for a list, hold a part that does. Told from ASCII bytes alone; any other byte may fold to
// anything, so such cells and those of other handlers are left to the conversion.
bool MayBeginWith(const uint8_t* pCell, char16_t chLetter, bool bList)
{
    // The text starts at byte 1. An empty one passes too, because ConvertCells still gives it to
    // FormatValue.
    if (GetBlobHandler(pCell) != eHandlerText || pCell[1] == 0)
        return true;
    if (!bList)
        return pCell[1] >= 0x80 || ToLowerUnit(pCell[1]) == chLetter;
    // The letter is looked for anywhere, not just after a separator, so this lets through too much
    // but never too little. For 'b', "Rock;Blues" passes, and so does "Rock;Dub", which is left to
    // the matcher.
    for (const uint8_t* p = pCell + 1; *p; ++p)
        if (*p >= 0x80 || ToLowerUnit(*p) == chLetter)
            return true;
    return false;
}

void Trace(CStopwatch& stopwatch, const char16_t* pszLabel, const CWString& strField)
{
    CWString strLabel = strField;
    strLabel += pszLabel;
    stopwatch.TraceElapsed(strLabel);
}

} // namespace

// ---- CQuickSearchCategory

CQuickSearchCategory::CQuickSearchCategory(const CWString& strCaption, int nMatchOptions)
    : m_strCaption(strCaption),
      m_nMatchOptions(nMatchOptions),
      m_spWorking(std::make_shared<CQuickSearchResults>()),
      m_spCurrent(EmptyResults())
{
    m_bDeliverOnStop = false;
}

CQuickSearchCategory::~CQuickSearchCategory()
{
    // The derived part is already destroyed here, so a derived class whose Search or
    // PrepareLaterSearches reads its own members must stop the thread in its own destructor.
    Stop(0x7FFFFFFF);
}

void CQuickSearchCategory::Begin(const CWString& strText)
{
    bool bDone = false;
    {
        std::lock_guard lock(m_lock);
        bDone = m_bDone;
    }
    // Narrowing the last answer needs m_bDone, which says that m_spCurrent belongs to m_strText.
    // After "be", typing "bea" refines; after "b", typing "be" does not, as the old text has one
    // character. The comparison is exact, so "Be" to "bea" is a new search.
    const bool bRefine = bDone && m_strText.GetLength() >= 2 && strText.View().starts_with(m_strText.View());
    // The search parameters change only once no body reads them.
    StopSearch();
    m_bRefine = bRefine;
    m_strText = strText;
    m_matcher = CQuickSearchMatcher(strText, m_nMatchOptions);
    {
        std::lock_guard lock(m_lock);
        // m_spCurrent is left as it was, so until the new search is published GetState gives the
        // older results with the done flag down.
        m_bDone = false;
        // A cached answer starts no thread and posts no kSearchEnded, so whoever calls Begin has
        // to look at GetState afterwards.
        if (auto it = m_cache.find(std::u16string(strText.View())); it != m_cache.end()) {
            m_spCurrent = it->second;
            m_bDone = true;
            return;
        }
        // Narrowing an empty answer can only give an empty one, so the same object is reused and
        // cached for the longer text.
        if (m_bRefine && m_spCurrent->results.empty()) {
            m_cache[std::u16string(strText.View())] = m_spCurrent;
            m_bDone = true;
            return;
        }
    }
    Prepare();
    Start(THREAD_PRIORITY_NORMAL, TRUE);
}

void CQuickSearchCategory::StopSearch()
{
    Stop(0x7FFFFFFF);
    // A stopped body may have left part of its results behind. They are replaced only after Stop
    // has returned, when nothing appends to them any more.
    m_spWorking = std::make_shared<CQuickSearchResults>();
}

void CQuickSearchCategory::ClearCache()
{
    std::lock_guard lock(m_lock);
    m_cache.clear();
}

void CQuickSearchCategory::SetStopFlag(BOOL bStop)
{
    // The flag goes up before the thread id is read, while Thread stores its id before reading the
    // flag. With either order turned round, both sides could miss each other and a library call
    // would run on uncancelled.
    CThread::SetStopFlag(bStop);
    const uint64_t nThreadId = m_nThreadId.load();
    if (bStop && nThreadId)
        if (HVDB* pLibrary = GetCancelLibrary())
            pLibrary->CancelSearchThread(nThreadId);
}

CQuickSearchCategory::SState CQuickSearchCategory::GetState() const
{
    // Results and flag are copied under one hold, so a reader cannot pair old results with a flag
    // that has just been raised.
    std::lock_guard lock(m_lock);
    return SState{m_spCurrent, m_bDone};
}

QuickSearchResultsPtr CQuickSearchCategory::GetCurrentResults() const
{
    std::lock_guard lock(m_lock);
    return m_spCurrent;
}

int CQuickSearchCategory::Thread()
{
    HVDB* pLibrary = GetCancelLibrary();
    const uint64_t nThreadId = GetCurrentThreadId();
    // Registered before the stop flag is read, so a stop either sees the id or is seen here.
    if (pLibrary)
        pLibrary->RegisterSearchThread(nThreadId);
    m_nThreadId.store(nThreadId);
    const int nResult = IsStopRequested() ? 0 : Search();
    {
        std::lock_guard lock(m_lock);
        // A search that was stopped or failed publishes nothing and leaves m_bDone down. Results,
        // cache entry and flag change under the same hold.
        if (nResult == 1 && !IsStopRequested()) {
            m_spCurrent = m_spWorking;
            // From here on readers may share the published object, so later searches write to a
            // new one.
            m_spWorking = std::make_shared<CQuickSearchResults>();
            m_cache[std::u16string(m_strText.View())] = m_spCurrent;
            m_bDone = true;
        }
    }
    // Posted for failed and stopped searches too, with nResult 0, and before the preparation below
    // so that the answer does not wait for it.
    CThreadNotificationWindow::Post(this, kSearchEnded, nResult);
    if (nResult == 1 && !IsStopRequested()) {
        // This thread ends here: its priority need not come back up.
        setpriority(PRIO_PROCESS, static_cast<id_t>(nThreadId), NiceValueForThreadPriority(THREAD_PRIORITY_LOWEST));
        PrepareLaterSearches();
    }
    // Cleared before unregistering, so a stop that comes later no longer names this thread to the
    // library.
    m_nThreadId.store(0);
    if (pLibrary)
        pLibrary->UnregisterSearchThread(nThreadId);
    return nResult;
}

void CQuickSearchCategory::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    // The handler is not told whether the search succeeded; it has to ask GetState.
    if (nCode == kSearchEnded && m_fnCompleted)
        m_fnCompleted();
}

void StopQuickSearchCategories(const std::vector<std::unique_ptr<CQuickSearchCategory>>& aCategories, bool bClearCaches)
{
    // The flags first: raising a library cancel flag takes the library lock, which the other
    // workers would keep taking until their own flags are up.
    for (const auto& spCategory : aCategories)
        spCategory->CThread::SetStopFlag(TRUE);
    // The override adds the library cancel to the plain flag raised above.
    for (const auto& spCategory : aCategories)
        spCategory->SetStopFlag();
    // Waiting comes last: all workers are already winding down, so the waits overlap instead of
    // adding up.
    for (const auto& spCategory : aCategories) {
        spCategory->StopSearch();
        if (bClearCaches)
            spCategory->ClearCache();
    }
}

// ---- CQuickSearchFiles

CQuickSearchFiles::CQuickSearchFiles(HVDB* pLibrary, const CMediaInfoArray& files)
    : m_pLibrary(pLibrary), m_pRows(new int[size_t(std::max(files.GetCount(), 0))])
{
    // The row array is not filled here; an entry may be read only once Resolve has covered its
    // index.
    m_aKeys.reserve(size_t(files.GetCount()));
    for (int n = 0; n < files.GetCount(); ++n)
        m_aKeys.push_back(files.GetKeyAt(n));
}

// Makes the rows below nEnd readable and returns false if stopped first. It takes m_lock and then
// the library lock, so call it without holding the library lock; the other order could deadlock
// against a second category resolving the same files.
bool CQuickSearchFiles::Resolve(size_t nEnd, const std::atomic<BOOL>& bStop)
{
    nEnd = std::min(nEnd, m_aKeys.size());
    // The acquire pairs with the release store below: whoever sees the count also sees the rows
    // written before it, without taking m_lock.
    if (m_nResolved.load(std::memory_order_acquire) >= nEnd)
        return true;
    std::lock_guard lock(m_lock);
    // The count is read again under the lock, since another category may have done the work during
    // the wait.
    for (size_t nDone = m_nResolved.load(std::memory_order_relaxed); nDone < nEnd;) {
        if (bStop.load())
            return false;
        // Whole blocks are resolved, whatever was asked for. With 100000 keys, nEnd 1 resolves
        // 65536 rows, and nEnd 70000 then resolves the rest.
        const size_t nBlockEnd = std::min(m_aKeys.size(), nDone + kReadBlock);
        if (!m_pLibrary) {
            std::fill(m_pRows.get() + nDone, m_pRows.get() + nBlockEnd, -1);
        } else {
            CScopedLock libraryLock(m_pLibrary->GetLock());
            CMediaFileMap* pMap = m_pLibrary->GetFileMap();
            for (size_t n = nDone; n < nBlockEnd; ++n) {
                CMediaFile* pFile = pMap ? pMap->GetFileLocked(m_aKeys[n]) : nullptr;
                // A file not found gets row -1, which ReadNewCells skips.
                m_pRows[n] = pFile ? pFile->GetRowIndex() : -1;
            }
        }
        nDone = nBlockEnd;
        m_nResolved.store(nDone, std::memory_order_release);
    }
    return true;
}

// ---- CQuickSearchValueTable

bool CQuickSearchValueTable::Build(HVDB* pLibrary, const CWString& strField, QuickSearchFilesPtr spFiles)
{
    // Nothing is read yet; this only checks that the field exists and notes whether it is a list.
    // The cells follow block by block on demand.
    m_pLibrary = pLibrary;
    m_strField = strField;
    m_spFiles = std::move(spFiles);
    m_spHandlers = std::make_unique<CValueHandlerSet>(pLibrary);
    CScopedLock lock(pLibrary->GetLock());
    CFieldArray* pFields = pLibrary->GetFieldArray();
    CLibraryField* pField = pFields ? pFields->FindField(strField) : nullptr;
    if (!pField)
        return false;
    m_bList = pField->m_nDataType == TypeList;
    return true;
}

bool CQuickSearchValueTable::ReadCells(size_t nFirst, size_t nEnd, CRefPtr<CBlockAllocator>& spPool,
                                       bool& bShownAsStored)
{
    const std::span<const int> aRows = m_spFiles->GetRows();
    CScopedLock lock(m_pLibrary->GetLock());
    CFieldArray* pFields = m_pLibrary->GetFieldArray();
    // The field is looked up anew at each hold, because it may have gone or changed while the lock
    // was free.
    CLibraryField* pField = pFields ? pFields->FindField(m_strField) : nullptr;
    if (!pField)
        return false;
    bShownAsStored = ShowsTextAsStored(*pField);
    // Calculated and album fields have no cells of their own.
    CDataHolder* pStore = pField->m_bCalculated || pField->m_bAlbumInfo ? nullptr : pField->GetDataHolder();
    if (pStore)
        pStore->GetRowSnapshot(aRows.subspan(nFirst, nEnd - nFirst), m_aBlockCells, spPool);
    else
        m_aBlockCells.RemoveAll();
    return true;
}

bool CQuickSearchValueTable::ReadNewCells(size_t nFirst, size_t nEnd, SCellPass& pass, char16_t chLetter,
                                          std::vector<SCell>& aCells, const std::atomic<BOOL>& bStop)
{
    const std::vector<int>& aKeys = m_spFiles->GetKeys();
    const std::span<const int> aRows = m_spFiles->GetRows();
    if (!m_spFiles->Resolve(nEnd, bStop))
        return false;
    // Holding the old pool across the read also keeps its address in use, so a new pool cannot
    // turn up at the same address and be taken for the old one.
    const CRefPtr<CBlockAllocator> spLastPool = pass.spPool;
    bool bShownAsStored = false;
    if (!ReadCells(nFirst, nEnd, pass.spPool, bShownAsStored))
        return false;
    const bool bCells = !m_aBlockCells.IsEmpty();
    // A store that reloaded since has a new pool, whose cells may reuse the addresses of the
    // old pool's cells.
    if (bCells && spLastPool && pass.spPool != spLastPool) {
        pass.setCells.Clear();
        pass.bLastCell = false;
    }
    // Equal stored values share one cell of the column store: only the cells' addresses are
    // compared here. Neighbours in a list often share a value (an album's tracks), which the
    // set need not be asked about.
    for (size_t n = nFirst; n < nEnd; ++n) {
        if (aRows[n] < 0)
            continue;
        // Without cells there is nothing to compare, so each file found is given and repeated
        // texts are dropped after conversion.
        if (!bCells) {
            aCells.push_back(SCell{aKeys[n], nullptr});
            continue;
        }
        const uint8_t* pCell = m_aBlockCells[int(n - nFirst)];
        if (pass.bLastCell && pCell == pass.pLastCell)
            continue;
        // The flag is needed beside the pointer because null is a valid last cell. The cell is
        // noted before the letter test, so a run of equal rejected cells is tested once.
        pass.pLastCell = pCell;
        pass.bLastCell = true;
        if (chLetter && pCell && bShownAsStored && !MayBeginWith(pCell, chLetter, m_bList))
            continue;
        // A null cell goes in as address 0, so one file stands for all those with an empty cell.
        // Cells rejected by the letter are not put in the set.
        if (pass.setCells.Insert(reinterpret_cast<uintptr_t>(pCell)))
            aCells.push_back(SCell{aKeys[n], pCell});
    }
    return true;
}

bool CQuickSearchValueTable::ReadBlock(const std::atomic<BOOL>& bStop)
{
    const size_t nEnd = std::min(m_spFiles->GetKeys().size(), m_nRead + kReadBlock);
    // Drops the pending list, so callers convert all of it first; its cells may also belong to a
    // pool that this read replaces.
    m_aPending.clear();
    m_nPending = 0;
    if (!ReadNewCells(m_nRead, nEnd, m_pass, 0, m_aPending, bStop))
        return false;
    // Moves on only after success. ReadNewCells fails before it touches the set of seen cells, so
    // a stopped block can simply be read again. For 150000 files the blocks are 65536, 65536 and
    // 18928.
    m_nRead = nEnd;
    return true;
}

// Fills aTexts in step with aCells, in two passes: texts straight from cells before the library
// lock is taken here, then record reads and formatting under it. A text that cannot be had stays
// empty, and callers skip empty ones.
bool CQuickSearchValueTable::ConvertCells(std::span<const SCell> aCells, std::vector<CWString>& aTexts)
{
    aTexts.assign(aCells.size(), CWString());
    std::vector<bool> abFromRecord(aCells.size(), true);
    // A name that escapes other values of its record, and an empty cell (the field's default),
    // are read through the record; the others straight from the cell.
    for (size_t n = 0; n < aCells.size(); ++n) {
        const uint8_t* pCell = aCells[n].pCell;
        if (pCell && CFilenameValueHandler::GetEscapedFields(pCell) == 0) {
            m_spHandlers->GetText(pCell, &aTexts[n], nullptr);
            abFromRecord[n] = false;
        }
    }
    CScopedLock lock(m_pLibrary->GetLock());
    CFieldArray* pFields = m_pLibrary->GetFieldArray();
    CLibraryField* pField = pFields ? pFields->FindField(m_strField) : nullptr;
    CMediaFileMap* pMap = m_pLibrary->GetFileMap();
    if (!pField || !pMap)
        return false;
    // Most fields show a text as it is stored: the lock is then held for the records alone.
    const bool bShownAsStored = ShowsTextAsStored(*pField);
    for (size_t n = 0; n < aCells.size(); ++n) {
        if (abFromRecord[n]) {
            if (CMediaFile* pFile = pMap->GetFileLocked(aCells[n].nKey))
                pFile->GetFieldValue(pField, &aTexts[n], nullptr, kValueDisplay);
        } else if (!bShownAsStored || aTexts[n].IsEmpty()) {
            pField->FormatValue(aTexts[n], kValueDisplay);
        }
    }
    return true;
}

bool CQuickSearchValueTable::ConvertPending()
{
    const size_t nFirst = m_nPending;
    const size_t nEnd = std::min(m_aPending.size(), nFirst + kConvertBlock);
    std::vector<CWString> aTexts;
    // On failure m_nPending stays put and no text has been added, so the same cells are tried
    // again next time. 10000 pending cells take three calls: 4096, 4096 and 1808.
    if (!ConvertCells(std::span(m_aPending).subspan(nFirst, nEnd - nFirst), aTexts))
        return false;
    // Different cells can show the same text, so texts are deduplicated again, by hash alone.
    for (CWString& strText : aTexts)
        if (strText.IsNotEmpty() && m_setTexts.Insert(HashString64(strText, false)))
            m_aValues.push_back(std::move(strText));
    m_nPending = nEnd;
    return true;
}

bool CQuickSearchValueTable::IsComplete() const
{
    // Both tests are needed: the pending list also runs empty between two blocks.
    return m_nPending == m_aPending.size() && m_nRead == m_spFiles->GetKeys().size();
}

bool CQuickSearchValueTable::Complete(const std::atomic<BOOL>& bStop)
{
    while (!IsComplete()) {
        if (bStop.load())
            return false;
        // One step per round, pending cells before new ones, so the stop flag is seen between
        // steps and ReadBlock never drops unconverted cells.
        if (!(m_nPending < m_aPending.size() ? ConvertPending() : ReadBlock(bStop)))
            return false;
    }
    return true;
}

// Works with a pass and candidate list of its own, so the table's read position and collected
// values stay as they are for Scan and Complete. The same text may reach fnValue more than once.
// False means stopped or failed; fnValue ending the scan early still returns true.
bool CQuickSearchValueTable::ScanLetter(char16_t chLetter, const std::atomic<BOOL>& bStop,
                                        const std::function<bool(const CWString&)>& fnValue)
{
    const size_t nFiles = m_spFiles->GetKeys().size();
    SCellPass pass; // its set holds the cells given, which are few
    std::vector<SCell> aCandidates;
    std::vector<CWString> aTexts;
    for (size_t nFirst = 0; nFirst < nFiles; nFirst += kReadBlock) {
        if (bStop.load())
            return false;
        aCandidates.clear();
        if (!ReadNewCells(nFirst, std::min(nFiles, nFirst + kReadBlock), pass, chLetter, aCandidates, bStop))
            return false;
        for (size_t n = 0; n < aCandidates.size(); n += kConvertBlock) {
            if (bStop.load())
                return false;
            const size_t nCount = std::min(kConvertBlock, aCandidates.size() - n);
            if (!ConvertCells(std::span(aCandidates).subspan(n, nCount), aTexts))
                return false;
            for (const CWString& strText : aTexts)
                if (strText.IsNotEmpty() && !fnValue(strText))
                    return true;
        }
    }
    return true;
}

bool CQuickSearchValueTable::Scan(const std::atomic<BOOL>& bStop, const std::function<bool(const CWString&)>& fnValue)
{
    // Goes by index, since m_aValues grows and may move during the walk. Values collected by
    // earlier searches come first, and the table is extended only when they run out.
    for (size_t n = 0;; ++n) {
        // A loop, not a single step: a block may bring no new text at all.
        while (n == m_aValues.size()) {
            const bool bPending = m_nPending < m_aPending.size();
            if (!bPending && m_nRead == m_spFiles->GetKeys().size())
                return true;
            if (bStop.load())
                return false;
            if (!(bPending ? ConvertPending() : ReadBlock(bStop)))
                return false;
        }
        if (bStop.load())
            return false;
        if (!fnValue(m_aValues[n]))
            return true;
    }
}

// ---- CQuickSearchFieldCategory

CQuickSearchFieldCategory::CQuickSearchFieldCategory(const CWString& strCaption, HVDB* pLibrary,
                                                     const CWString& strField, QuickSearchFilesPtr spFiles,
                                                     bool bStrict)
    : CQuickSearchCategory(strCaption, bStrict ? kQuickMatchWordStart : 0),
      m_pLibrary(pLibrary),
      m_strField(strField),
      m_spFiles(std::move(spFiles))
{
}

CQuickSearchFieldCategory::~CQuickSearchFieldCategory()
{
    // The body reads this object's members.
    Stop(0x7FFFFFFF);
}

void CQuickSearchFieldCategory::ResetFiles(QuickSearchFilesPtr spFiles)
{
    // The body reads m_spFiles and m_spTable without a lock, so it must have ended before they
    // change. The table holds the old file list and goes with it.
    StopSearch();
    m_spFiles = std::move(spFiles);
    m_spTable.reset();
    ClearCache();
}

void CQuickSearchFieldCategory::PrepareLaterSearches()
{
    // A stop here loses nothing: the table keeps what it has, and the next Scan or Complete goes
    // on from there.
    if (m_spTable)
        m_spTable->Complete(m_bStop);
}

bool CQuickSearchFieldCategory::FieldExists() const
{
    CScopedLock lock(m_pLibrary->GetLock());
    CFieldArray* pFields = m_pLibrary->GetFieldArray();
    return pFields && pFields->FindField(m_strField);
}

void CQuickSearchFieldCategory::AddCandidate(const CWString& strText, CSeenTexts& setSeen)
{
    const float fScore = GetMatcher().Score(strText);
    if (fScore <= 0.0f)
        return;
    bool bNew = false;
    // The hash flag differs from the one in ConvertPending, so texts that the table keeps apart
    // may count as one here; the first to arrive is kept.
    setSeen.GetOrAdd(HashString64(strText, true), &bNew);
    if (bNew)
        GetWorking().results.push_back(QuickSearchResult{strText, fScore, 0});
}

int CQuickSearchFieldCategory::Search()
{
    if (!m_pLibrary || !FieldExists())
        return 0;
    CStopwatch stopwatch;
    CQuickSearchResults& working = GetWorking();
    CSeenTexts setSeen;
    const QuickSearchResultsPtr spCurrent = GetCurrentResults();
    // A capped answer left values out, so it cannot be narrowed and the full search runs instead.
    // The old results are already sorted and are filtered in order, which is why this path does
    // not sort.
    if (IsRefining() && !spCurrent->capped) {
        for (const QuickSearchResult& result : spCurrent->results) {
            if (IsStopRequested())
                return 0;
            AddCandidate(result.text, setSeen);
            if (static_cast<int>(working.results.size()) >= kResultLimit) {
                working.capped = true;
                break;
            }
        }
        Trace(stopwatch, u" Refinement Search: ", m_strField);
        return 1;
    }
    if (!m_spTable) {
        auto spTable = std::make_unique<CQuickSearchValueTable>();
        if (!spTable->Build(m_pLibrary, m_strField, m_spFiles))
            return 0;
        m_spTable = std::move(spTable);
        Trace(stopwatch, u" Build Table: ", m_strField);
    }
    const auto fnValue = [&](const CWString& strValue) {
        // Parts are scored and deduplicated one by one: if both match, "Rock;Pop" and "Pop;Jazz"
        // give "Pop" once.
        if (m_spTable->IsList()) {
            CWStringArray aParts;
            aParts.Split(strValue.View(), u";", true, ESplitEmpty::DropAll);
            for (const CWString& strPart : aParts)
                AddCandidate(strPart, setSeen);
        } else {
            AddCandidate(strValue, setSeen);
        }
        // Tested once per value, so a list value with several new parts can take the count past
        // kResultLimit. Reaching the limit exactly also counts as capped, even if nothing more
        // would have followed.
        if (static_cast<int>(working.results.size()) < kResultLimit)
            return true;
        working.capped = true;
        return false;
    };
    // The first key need not wait for the whole table: that is completed once it is answered.
    const char16_t chLetter = GetMatcher().GetSingleLetter();
    // A complete table has its texts ready, so even a single letter is then answered by Scan.
    const bool bScanned = chLetter && !m_spTable->IsComplete() ? m_spTable->ScanLetter(chLetter, m_bStop, fnValue)
                                                               : m_spTable->Scan(m_bStop, fnValue);
    // The scan may have finished just as a stop came in, so the flag is asked once more before
    // sorting.
    if (!bScanned || IsStopRequested())
        return 0;
    Trace(stopwatch, u" Process Data: ", m_strField);
    // Ordered by text without regard to case, not by score. The limit was applied earlier, so a
    // capped answer holds the first matches found, not the first in the alphabet.
    std::sort(working.results.begin(), working.results.end(),
              [](const QuickSearchResult& a, const QuickSearchResult& b) {
                  return CompareNoCaseUnits(a.text.View(), b.text.View()) < 0;
              });
    Trace(stopwatch, u" Sort Results: ", m_strField);
    return 1;
}
