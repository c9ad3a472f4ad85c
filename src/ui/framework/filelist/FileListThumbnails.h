#pragma once
// CFileListThumbnails: the thumbnail support of a file list's thumbnail modes: the thumbnail
// cache (made on first use), the look-ahead that asks the cache for the files around the
// visible rows, and the thumbnail worker that builds the visible range after the view has
// rested. The list mode code calls OnViewMoved when its presenters report that the view
// moved, and OnRestartTimer when the list's timer 2 fires.
//
// Rulings:
// - A look-ahead range is remembered by its centre c as c - r .. c + r; a new range is cut from
//   either side by the remembered ones, so no file is asked for twice while the view pans.
// - The worker is a seam (IFileListThumbnailWorker, made by a factory): the default one hands
//   the range to the cache, whose builder makes the thumbnails on threads of its own, and
//   checks again on a thread which files of the range are missing; it ends with that check,
//   asking for a repaint when a file's missing state changed.
// Thread: the UI thread, except GetThumbnailCache, which workers and drawing threads call too
// (it takes the lock).

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"

class CMediaInfoArray;
class CThumbnailCache;

// Timer 2 restarts the worker after the view rested this long.
inline constexpr UINT kFileListThumbnailRestartMs = 300;
// The default look-ahead radius.
inline constexpr int kFileListLookAheadRadius = 512;

class IFileListThumbnailWorker {
public:
    virtual ~IFileListThumbnailWorker() = default;
    // Asks the worker to end; its completion callback still comes.
    virtual void Stop() = 0;
    // Moves the worker's next file to the row.
    virtual void PointAt(int nRow) = 0;
};

// Called on the UI thread when a worker ended; bRepaint asks for a repaint.
using FileListThumbnailDone = std::function<void(bool bRepaint)>;
// Makes a worker for the files of the range; null when none can run.
using FileListThumbnailWorkerFactory = std::function<std::unique_ptr<IFileListThumbnailWorker>(
    CThumbnailCache& cache, const CMediaInfoArray& files, int nFirst, int nLast, FileListThumbnailDone fnDone)>;

class CFileListThumbnails {
public:
    // The cache notifies hNotify of finished thumbnails.
    CFileListThumbnails(HVDB* pLibrary, HWND hNotify);
    ~CFileListThumbnails();
    CFileListThumbnails(const CFileListThumbnails&) = delete;
    CFileListThumbnails& operator=(const CFileListThumbnails&) = delete;

    // Made on first use (size kind 2), under the lock; null without a library.
    CThumbnailCache* GetThumbnailCache();
    // Commands 34059 and 34007 with mask 1: the pictures and the remembered ranges go.
    void ClearCache();

    void SetLookAheadRadius(int nRadius) { m_nRadius = nRadius; }
    int GetLookAheadRadius() const { return m_nRadius; }
    // Asks for the files around the first visible row that no earlier range covered, then
    // prefers the middle of the visible rows and points a running worker at the first.
    void RequestLookAhead(const CMediaInfoArray& files, int nFirstVisible, int nLastVisible, int nColumns, int nRows);
    // What the look-ahead asked the cache for, in order (first, last).
    const std::vector<std::pair<int, int>>& GetRequestedRanges() const { return m_aRequested; }

    // The view moved: the look-ahead, and the restart timer (timer 2 of hTimerWnd) again.
    void OnViewMoved(HWND hTimerWnd, const CMediaInfoArray& files, int nFirstVisible, int nLastVisible, int nColumns,
                     int nRows);
    // Timer 2: a running worker is told to stop; without one the timer ends and a worker
    // starts for the visible range (nFirst < 0: none visible). fnRepaint runs when a worker
    // that asked for it ends.
    void OnRestartTimer(HWND hTimerWnd, const CMediaInfoArray& files, int nFirst, int nLast,
                        std::function<void()> fnRepaint);
    IFileListThumbnailWorker* GetWorker() const { return m_spWorker.get(); }
    // Stops and forgets the worker (the list goes).
    void Shutdown();

    // Tests and the application: the worker the lists make (empty restores the default).
    static void SetWorkerFactory(FileListThumbnailWorkerFactory fnFactory);

private:
    void OnWorkerDone(bool bRepaint, const std::function<void()>& fnRepaint);

    HVDB* m_pLibrary;
    HWND m_hNotify;
    std::mutex m_lock;
    std::unique_ptr<CThumbnailCache> m_spCache;
    int m_nRadius = kFileListLookAheadRadius;
    std::vector<int> m_anCentres;
    std::vector<std::pair<int, int>> m_aRequested;
    std::unique_ptr<IFileListThumbnailWorker> m_spWorker;
    // Cleared when the owner goes, so a late completion does nothing.
    std::shared_ptr<bool> m_spAlive;
};
