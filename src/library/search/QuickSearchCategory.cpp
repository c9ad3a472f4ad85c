#include "library/search/QuickSearchCategory.h"

#include <algorithm>
#include <thread>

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

// Files read per hold of the library lock: a stop, or another category, waits at most a block.
constexpr int kBuildBlock = 512;

QuickSearchResultsPtr EmptyResults()
{
    static const QuickSearchResultsPtr s_spEmpty = std::make_shared<CQuickSearchResults>();
    return s_spEmpty;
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
    Stop(0x7FFFFFFF);
}

void CQuickSearchCategory::Begin(const CWString& strText)
{
    bool bDone = false;
    {
        std::lock_guard lock(m_lock);
        bDone = m_bDone;
    }
    const bool bRefine = bDone && m_strText.GetLength() >= 2 && strText.View().starts_with(m_strText.View());
    // The search parameters change only once no body reads them.
    StopSearch();
    m_bRefine = bRefine;
    m_strText = strText;
    m_matcher = CQuickSearchMatcher(strText, m_nMatchOptions);
    {
        std::lock_guard lock(m_lock);
        m_bDone = false;
        if (auto it = m_cache.find(std::u16string(strText.View())); it != m_cache.end()) {
            m_spCurrent = it->second;
            m_bDone = true;
            return;
        }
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
    m_spWorking = std::make_shared<CQuickSearchResults>();
}

void CQuickSearchCategory::ClearCache()
{
    std::lock_guard lock(m_lock);
    m_cache.clear();
}

void CQuickSearchCategory::SetStopFlag(BOOL bStop)
{
    CThread::SetStopFlag(bStop);
    const uint64_t nThreadId = m_nThreadId.load();
    if (bStop && nThreadId)
        if (HVDB* pLibrary = GetCancelLibrary())
            pLibrary->CancelSearchThread(nThreadId);
}

CQuickSearchCategory::SState CQuickSearchCategory::GetState() const
{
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
        if (nResult == 1 && !IsStopRequested()) {
            m_spCurrent = m_spWorking;
            m_spWorking = std::make_shared<CQuickSearchResults>();
            m_cache[std::u16string(m_strText.View())] = m_spCurrent;
            m_bDone = true;
        }
    }
    m_nThreadId.store(0);
    if (pLibrary)
        pLibrary->UnregisterSearchThread(nThreadId);
    CThreadNotificationWindow::Post(this, kSearchEnded, nResult);
    return nResult;
}

void CQuickSearchCategory::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    if (nCode == kSearchEnded && m_fnCompleted)
        m_fnCompleted();
}

void StopQuickSearchCategories(const std::vector<std::unique_ptr<CQuickSearchCategory>>& aCategories, bool bClearCaches)
{
    // The flags first: raising a library cancel flag takes the library lock, which the other
    // workers would keep taking until their own flags are up.
    for (const auto& spCategory : aCategories)
        spCategory->CThread::SetStopFlag(TRUE);
    for (const auto& spCategory : aCategories)
        spCategory->SetStopFlag();
    for (const auto& spCategory : aCategories) {
        spCategory->StopSearch();
        if (bClearCaches)
            spCategory->ClearCache();
    }
}

// ---- CQuickSearchValueTable

bool CQuickSearchValueTable::Build(HVDB* pLibrary, const CWString& strField, const CMediaInfoArray& files,
                                   const std::atomic<BOOL>& bStop)
{
    m_aValues.clear();
    const int nCount = files.GetCount();
    // Equal stored values share one cell of the column store: each cell is converted once.
    CHashMap<uint64_t, bool> setCells(nCount);
    CHashMap<uint64_t, bool> setTexts(nCount);
    CDynArray<CMediaFile*> aRecords;
    CDynArray<const uint8_t*> aCells;
    CRefPtr<CBlockAllocator> spPool;
    for (int nFirst = 0; nFirst < nCount; nFirst += kBuildBlock) {
        if (bStop.load())
            return false;
        if (nFirst > 0)
            std::this_thread::yield(); // others waiting for the lock get their turn
        CScopedLock lock(pLibrary->GetLock());
        CFieldArray* pFields = pLibrary->GetFieldArray();
        CLibraryField* pField = pFields ? pFields->FindField(strField) : nullptr;
        CMediaFileMap* pMap = pLibrary->GetFileMap();
        if (!pField || !pMap)
            return false;
        m_bList = pField->m_nDataType == TypeList;
        aRecords.RemoveAll();
        for (int n = nFirst; n < std::min(nCount, nFirst + kBuildBlock); ++n)
            if (CMediaFile* pFile = pMap->GetFileLocked(files.GetKeyAt(n)))
                aRecords.Add(pFile);
        // Calculated and album fields have no cells of their own.
        CDataHolder* pStore = pField->m_bCalculated || pField->m_bAlbumInfo ? nullptr : pField->GetDataHolder();
        if (pStore)
            pStore->GetValueSnapshot(aRecords, aCells, spPool);
        for (int n = 0; n < aRecords.GetCount(); ++n) {
            bool bNew = true;
            if (pStore)
                setCells.GetOrAdd(reinterpret_cast<uintptr_t>(aCells[n]), &bNew);
            if (!bNew)
                continue;
            CWString strText;
            aRecords[n]->GetFieldValue(pField, &strText, nullptr, kValueDisplay);
            if (strText.IsNotEmpty() && (setTexts.GetOrAdd(HashString64(strText, false), &bNew), bNew))
                m_aValues.push_back(std::move(strText));
        }
    }
    return true;
}

// ---- CQuickSearchFieldCategory

CQuickSearchFieldCategory::CQuickSearchFieldCategory(const CWString& strCaption, HVDB* pLibrary,
                                                     const CWString& strField, const CMediaInfoArray& files,
                                                     bool bStrict)
    : CQuickSearchCategory(strCaption, bStrict ? kQuickMatchWordStart : 0),
      m_pLibrary(pLibrary),
      m_strField(strField),
      m_files(files)
{
}

CQuickSearchFieldCategory::~CQuickSearchFieldCategory()
{
    // The body reads this object's members.
    Stop(0x7FFFFFFF);
}

void CQuickSearchFieldCategory::ResetFiles(const CMediaInfoArray& files)
{
    StopSearch();
    m_files = files;
    m_spTable.reset();
    ClearCache();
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
        if (!spTable->Build(m_pLibrary, m_strField, m_files, m_bStop))
            return 0;
        m_spTable = std::move(spTable);
        Trace(stopwatch, u" Build Table: ", m_strField);
    }
    for (const CWString& strValue : m_spTable->GetValues()) {
        if (IsStopRequested())
            return 0;
        if (m_spTable->IsList()) {
            CWStringArray aParts;
            aParts.Split(strValue.View(), u";", true, ESplitEmpty::DropAll);
            for (const CWString& strPart : aParts)
                AddCandidate(strPart, setSeen);
        } else {
            AddCandidate(strValue, setSeen);
        }
        if (static_cast<int>(working.results.size()) >= kResultLimit) {
            working.capped = true;
            break;
        }
    }
    Trace(stopwatch, u" Process Data: ", m_strField);
    std::sort(working.results.begin(), working.results.end(),
              [](const QuickSearchResult& a, const QuickSearchResult& b) {
                  return CompareNoCaseUnits(a.text.View(), b.text.View()) < 0;
              });
    Trace(stopwatch, u" Sort Results: ", m_strField);
    return 1;
}
