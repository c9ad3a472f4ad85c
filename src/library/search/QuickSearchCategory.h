#pragma once
// The search-as-you-type engine: one CQuickSearchCategory per category of the popup, each a
// worker thread that scores candidates against the typed text and publishes a results table.
// A category narrows its previous results when the text extends a text of two or more
// characters (unless those were capped), and keeps every table it published since its cache
// was last cleared, by text. A field category scans the distinct display texts of one field
// over the view's files; it keeps the files' keys, their column rows and copies of the texts,
// never records, so files removed meanwhile cost nothing but a rebuild (ResetFiles).
// Thread: the UI thread owns a category (Begin, StopSearch, ClearCache, ResetFiles); the body
// runs on the worker. The lock guards the published results, the cache and the done flag;
// GetState and SetStopFlag from any thread.

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/BlockAllocator.h"
#include "core/DynArray.h"
#include "core/HashMap.h"
#include "core/HashSet64.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/Forward.h"
#include "library/search/QuickSearchMatcher.h"
#include "library/storage/ValueHandlers.h"
#include "system/threads/Thread.h"

struct QuickSearchResult {
    CWString text;
    float score = 0.0f;
    int32_t extra = 0; // the command index for commands, else 0
};

// A published table; shared, so a table the popup lists outlives its replacement.
struct CQuickSearchResults {
    std::vector<QuickSearchResult> results;
    bool capped = false; // the search stopped at the result limit
};
using QuickSearchResultsPtr = std::shared_ptr<const CQuickSearchResults>;

class CQuickSearchCategory : public CThread {
public:
    static constexpr int kResultLimit = 1000;
    // The completion report's code.
    static constexpr int kSearchEnded = 1;

    explicit CQuickSearchCategory(const CWString& strCaption, int nMatchOptions = 0);
    ~CQuickSearchCategory() override;

    virtual CWString GetCaption() const { return m_strCaption; }
    // Carries out a chosen result (UI thread).
    virtual void Choose(const QuickSearchResult& result) = 0;

    // Starts a search for the text: from the cache, by the empty-refine shortcut, or on the
    // thread. A running search is stopped first.
    void Begin(const CWString& strText);
    // Stops the thread (waiting without limit) and empties the working results.
    void StopSearch();
    void ClearCache();
    void SetStopFlag(BOOL bStop = TRUE) override;

    struct SState {
        QuickSearchResultsPtr spResults; // never null
        bool bDone = true;
    };
    SState GetState() const;
    // Whether the search begun last narrows the previous results.
    bool IsRefining() const { return m_bRefine; }
    // UI thread: called whenever the thread ends, whatever it found.
    void SetCompletionHandler(std::function<void()> fnHandler) { m_fnCompleted = std::move(fnHandler); }

protected:
    // Worker: fills the working results; 1 when they are complete.
    virtual int Search() = 0;
    // UI thread, before every threaded search.
    virtual void Prepare() {}
    // Worker, once its results are out and at a lower priority: work that makes later searches
    // quicker, ending early at a stop.
    virtual void PrepareLaterSearches() {}
    // The library whose per-thread cancel flag a stop raises; null for none.
    virtual HVDB* GetCancelLibrary() const { return nullptr; }

    // The text of the search begun last (read while no search runs, or by the search).
    const CWString& GetSearchText() const { return m_strText; }
    // Worker: the current (last published) results.
    QuickSearchResultsPtr GetCurrentResults() const;
    const CQuickSearchMatcher& GetMatcher() const { return m_matcher; }
    CQuickSearchResults& GetWorking() { return *m_spWorking; }

private:
    int Thread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

    CWString m_strCaption;
    int m_nMatchOptions = 0;
    CWString m_strText;
    CQuickSearchMatcher m_matcher;
    bool m_bRefine = false;
    std::shared_ptr<CQuickSearchResults> m_spWorking;
    std::atomic<uint64_t> m_nThreadId{0};
    std::function<void()> m_fnCompleted;

    mutable std::mutex m_lock;
    QuickSearchResultsPtr m_spCurrent;                                 // guarded by m_lock
    std::unordered_map<std::u16string, QuickSearchResultsPtr> m_cache; // guarded by m_lock
    bool m_bDone = true;                                               // guarded by m_lock
};

// Asks every category to stop first, then waits for each in turn, so that they all wind down
// at once; bClearCaches empties their caches. The owner's thread.
void StopQuickSearchCategories(const std::vector<std::unique_ptr<CQuickSearchCategory>>& aCategories,
                               bool bClearCaches);

// The view's files as the field categories of one search share them: their keys, and the
// column-store rows of their records, resolved once for every category by whichever needs
// them first, a block at a time under the library lock, so that the categories read the
// cells of a block while the next is resolved. A record gone since has row -1.
class CQuickSearchFiles {
public:
    CQuickSearchFiles(HVDB* pLibrary, const CMediaInfoArray& files);

    // Worker: resolves the rows of the files before nEnd; false when a stop came first (what
    // was resolved stays for the next caller).
    bool Resolve(size_t nEnd, const std::atomic<BOOL>& bStop);
    const std::vector<int>& GetKeys() const { return m_aKeys; }
    // One row per file; only those before the end of a Resolve that answered true are read.
    std::span<const int> GetRows() const { return std::span<const int>(m_pRows.get(), m_aKeys.size()); }

private:
    HVDB* m_pLibrary;
    std::vector<int> m_aKeys;
    std::unique_ptr<int[]> m_pRows;
    std::mutex m_lock; // one resolver at a time
    std::atomic<size_t> m_nResolved{0};
};
using QuickSearchFilesPtr = std::shared_ptr<CQuickSearchFiles>;

// The distinct display texts of one field over the view's files, in list order, read as far as
// a scan needs them and kept for later scans: the files' cells are read a block at a time, a
// cell met before is passed over, and each new cell is converted to text once. Files whose
// record is gone are skipped; equal texts are kept once. A block's cells stay readable through
// their pool's reference, so they convert without the library lock, which is held to read the
// cells, to format the texts and for the cells that need their record.
class CQuickSearchValueTable {
public:
    // False when the field is gone.
    bool Build(HVDB* pLibrary, const CWString& strField, QuickSearchFilesPtr spFiles);
    // Gives each distinct non-empty text in list order until fnValue answers false. False when
    // the field is gone or a stop came.
    bool Scan(const std::atomic<BOOL>& bStop, const std::function<bool(const CWString&)>& fnValue);
    // As Scan for the texts that may begin with the lower-case letter (or hold a list part
    // that does), in the same order; their cells are told from the others without converting
    // them, and nothing is kept. Texts may come more than once.
    bool ScanLetter(char16_t chLetter, const std::atomic<BOOL>& bStop,
                    const std::function<bool(const CWString&)>& fnValue);
    // Reads and converts every cell not read yet; false when the field is gone or a stop came.
    bool Complete(const std::atomic<BOOL>& bStop);
    bool IsComplete() const;
    bool IsList() const { return m_bList; }

private:
    struct SCell {
        int nKey;
        const uint8_t* pCell; // null: the text comes from the record
    };
    // Reads the cells of the files from nFirst to nEnd (resolved) into m_aBlockCells, with the
    // pool that keeps them readable and whether their texts show as stored (no formatting to
    // apply). m_aBlockCells stays empty for a field without cells of its own; false when the
    // field is gone.
    bool ReadCells(size_t nFirst, size_t nEnd, CRefPtr<CBlockAllocator>& spPool, bool& bShownAsStored);
    // The display texts of the cells; false when the field is gone.
    bool ConvertCells(std::span<const SCell> aCells, std::vector<CWString>& aTexts);
    // One pass over the files' cells: the cells met, and the pool that keeps them readable.
    struct SCellPass {
        CRefPtr<CBlockAllocator> spPool;
        CHashSet64 setCells;
        const uint8_t* pLastCell = nullptr;
        bool bLastCell = false; // pLastCell holds the cell of the last file read
    };
    // Resolves and reads the files from nFirst to nEnd, adding to aCells those whose cells the
    // pass has not met; with a letter, only those whose texts may begin with it. False when
    // the field is gone or a stop came.
    bool ReadNewCells(size_t nFirst, size_t nEnd, SCellPass& pass, char16_t chLetter, std::vector<SCell>& aCells,
                      const std::atomic<BOOL>& bStop);
    // Reads the next block of files' cells, keeping the new ones; false when the field is gone
    // or a stop came.
    bool ReadBlock(const std::atomic<BOOL>& bStop);
    // Converts the next new cells, adding their texts to the values; false when the field is gone.
    bool ConvertPending();

    HVDB* m_pLibrary = nullptr;
    CWString m_strField;
    QuickSearchFilesPtr m_spFiles;
    std::unique_ptr<CValueHandlerSet> m_spHandlers;
    CDynArray<const uint8_t*> m_aBlockCells;
    size_t m_nRead = 0;            // files read so far
    SCellPass m_pass;              // its pool keeps the pending cells readable
    std::vector<SCell> m_aPending; // new cells read and not yet converted, from m_nPending on
    size_t m_nPending = 0;
    std::vector<CWString> m_aValues;
    CHashSet64 m_setTexts;
    bool m_bList = false;
};

class CQuickSearchFieldCategory : public CQuickSearchCategory {
public:
    // The categories of one search share their files.
    CQuickSearchFieldCategory(const CWString& strCaption, HVDB* pLibrary, const CWString& strField,
                              QuickSearchFilesPtr spFiles, bool bStrict);
    ~CQuickSearchFieldCategory() override;

    const CWString& GetFieldName() const { return m_strField; }
    // UI thread, with the thread stopped: new files; the value table and the cache go.
    void ResetFiles(QuickSearchFilesPtr spFiles);
    // Whether the value table exists (tests and benchmarks).
    bool HasValueTable() const { return m_spTable != nullptr; }

protected:
    int Search() override;
    // Converts the rest of the value table.
    void PrepareLaterSearches() override;
    HVDB* GetCancelLibrary() const override { return m_pLibrary; }
    HVDB* GetLibrary() const { return m_pLibrary; }

private:
    // The 64-bit hashes of the lower-cased texts a search took.
    using CSeenTexts = CHashMap<uint64_t, bool>;
    void AddCandidate(const CWString& strText, CSeenTexts& setSeen);
    bool FieldExists() const;

    HVDB* m_pLibrary;
    CWString m_strField;
    QuickSearchFilesPtr m_spFiles;
    std::unique_ptr<CQuickSearchValueTable> m_spTable; // worker while running, else the owner
};
