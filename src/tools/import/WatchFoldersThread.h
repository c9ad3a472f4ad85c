#pragma once
// CWatchFoldersThread: the auto-import folder watch. It watches each folder of the library's
// watch list and every folder below with inotify (one watch per folder, new folders joining
// as they appear) and, once the folders have been quiet for 20 s, has its owner run a
// background auto-import on the UI thread; changes that never stop post at the latest 300 s
// after the first of them. When the kernel's limit of watches is reached the log says so, and
// the folders left unwatched are covered by a rescan every five minutes instead. Changes the
// program makes itself are ignored while the ignore flag is set and for five seconds after it
// was last set or cleared (and after the watch began). Times come from the program's clock.
// Thread: made, deleted and notified on the UI thread; SetIgnoreChanges from any thread.

#include <atomic>
#include <cstdint>

#include "core/WStringArray.h"
#include "system/threads/Thread.h"

class CSynchronizeDatabase;

// Changes within this time of the last one are taken together.
inline constexpr DWORD kWatchQuietMs = 20000;
// A stream of changes posts at the latest this long after its first change.
inline constexpr DWORD kWatchMaxDelayMs = 300000;
// After the ignore flag is set or cleared, changes are ignored this long.
inline constexpr DWORD kWatchIgnoreMs = 5000;
// Folders that could not be watched are rescanned this often.
inline constexpr DWORD kWatchRescanMs = 300000;

class CWatchFoldersThread : public CThread {
public:
    // Reads the watch list of the current library; starts when it names a folder to search.
    explicit CWatchFoldersThread(CSynchronizeDatabase* pOwner);
    // Also with a given list of folders (tests).
    CWatchFoldersThread(CSynchronizeDatabase* pOwner, const CWStringArray& astrFolders);
    ~CWatchFoldersThread() override;

    void SetIgnoreChanges(bool bIgnore);
    // Whether the folders are those of the library's watch list now.
    bool WatchesTheList() const;
    // The folders being watched, and those left to the rescan (after the thread has set up).
    int GetWatchedCount() const { return m_nWatched.load(); }
    int GetUnwatchedCount() const { return m_nUnwatched.load(); }
    bool IsSetUp() const { return m_bSetUp.load(); }
    // The auto-imports asked for so far, the changes counted and ignored, and the passes of
    // the watch loop (each looks at the clock once).
    int GetTriggerCount() const { return m_nTriggers.load(); }
    int GetChangeCount() const { return m_nChanges.load(); }
    int GetIgnoredCount() const { return m_nIgnored.load(); }
    int GetPassCount() const { return m_nPasses.load(); }

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    struct SWatchState;
    bool IsIgnoring() const;
    void Trigger();

    CSynchronizeDatabase* m_pOwner;
    CWStringArray m_astrFolders;
    std::atomic<bool> m_bIgnore{false};
    std::atomic<DWORD> m_nIgnoreTick{0};
    std::atomic<int> m_nWatched{0};
    std::atomic<int> m_nUnwatched{0};
    std::atomic<bool> m_bSetUp{false};
    std::atomic<int> m_nTriggers{0};
    std::atomic<int> m_nChanges{0};
    std::atomic<int> m_nIgnored{0};
    std::atomic<int> m_nPasses{0};
};
