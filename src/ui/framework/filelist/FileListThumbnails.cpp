/*
 * Requests thumbnails in two steps as a list scrolls. A move asks the cache for the rows around
 * the first visible one that were not requested before, and restarts a timer. When the timer
 * fires, OnRestartTimer starts a worker over the range it is given, or tells a running one to stop
 * and waits for the next tick. The worker's end comes back through OnWorkerDone, which frees it
 * and repaints if asked. Shutdown cuts that path before the owner goes.
 */
#include "ui/framework/filelist/FileListThumbnails.h"

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "library/media/MissingFileCheckThread.h"
#include "library/media/ThumbnailCache.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "ui/framework/filelist/FileListCtrl.h"

namespace {

// Hands the range to the cache, whose builder makes the thumbnails, and checks again which
// files of the range are missing; it ends when that check does, asking for a repaint when a
// file's missing state changed.
class CCacheRangeWorker final : public IFileListThumbnailWorker, private IMissingFileCheckCallback {
public:
    CCacheRangeWorker(CThumbnailCache& cache, const CMediaInfoArray& files, int nFirst, int nLast,
                      FileListThumbnailDone fnDone)
        : m_cache(cache), m_files(files.GetDatabase()), m_fnDone(std::move(fnDone))
    {
        // The worker keeps its own array for the range, whose index 0 is list row nFirst, so it
        // does not depend on the caller's array afterwards.
        m_files.CopyRange(files, nFirst, nLast);
        m_cache.RequestRange(m_files, 0, m_files.GetCount() - 1);
        m_cache.StartMore();
        m_nFirst = nFirst;
        m_spCheck = std::make_unique<CMissingFileCheckThread>(m_files, 0, m_files.GetCount() - 1,
                                                              static_cast<IMissingFileCheckCallback*>(this));
        // Without the check the worker ends at once, as the cache builds on its own threads.
        if (!m_spCheck->IsRunning())
            OnMissingFilesChecked(1);
    }
    // The check sees the flag and reports, unchanged, through OnMissingFilesChecked.
    void Stop() override { m_spCheck->SetStopFlag(TRUE); }
    void PointAt(int nRow) override
    {
        // Turns a list row into an index of the worker's array: with nFirst 40, row 45 is index 5,
        // while row 30 gives -10 and is ignored.
        const int nIndex = nRow - m_nFirst;
        if (nIndex >= 0 && nIndex < m_files.GetCount())
            m_cache.PrioritizeAround(m_files, nIndex, 1);
    }

private:
    // The callback deletes this worker: it runs after the check thread's notification is over.
    void OnMissingFilesChecked(int nChanged) override
    {
        (void)PostToUiThread([fnDone = m_fnDone, bRepaint = nChanged != 0] { fnDone(bRepaint); });
    }

    CThumbnailCache& m_cache;
    CMediaInfoArray m_files;
    FileListThumbnailDone m_fnDone;
    int m_nFirst = 0;
    // Declared last so that it is destroyed first, while the files it was given and the completion
    // its callback copies still exist.
    std::unique_ptr<CMissingFileCheckThread> m_spCheck;
};

FileListThumbnailWorkerFactory& ThumbnailsWorkerFactory()
{
    static FileListThumbnailWorkerFactory s_fnFactory;
    return s_fnFactory;
}

std::unique_ptr<IFileListThumbnailWorker> ThumbnailsMakeWorker(CThumbnailCache& cache, const CMediaInfoArray& files,
                                                               int nFirst, int nLast, FileListThumbnailDone fnDone)
{
    // An installed factory decides alone: a null worker from it is kept, with no fallback to the
    // default one.
    if (ThumbnailsWorkerFactory())
        return ThumbnailsWorkerFactory()(cache, files, nFirst, nLast, std::move(fnDone));
    return std::make_unique<CCacheRangeWorker>(cache, files, nFirst, nLast, std::move(fnDone));
}

} // namespace

CFileListThumbnails::CFileListThumbnails(HVDB* pLibrary, HWND hNotify)
    : m_pLibrary(pLibrary), m_hNotify(hNotify), m_spAlive(std::make_shared<bool>(true))
{
}

CFileListThumbnails::~CFileListThumbnails()
{
    Shutdown();
}

void CFileListThumbnails::SetWorkerFactory(FileListThumbnailWorkerFactory fnFactory)
{
    ThumbnailsWorkerFactory() = std::move(fnFactory);
}

CThumbnailCache* CFileListThumbnails::GetThumbnailCache()
{
    // The mutex is not recursive, so ClearCache and Shutdown, which hold it, use m_spCache
    // directly instead of calling this method.
    std::lock_guard lock(m_lock);
    if (!m_spCache && m_pLibrary) {
        m_spCache = std::make_unique<CThumbnailCache>(m_pLibrary, m_hNotify);
        m_spCache->SetFrameMode(2);
    }
    return m_spCache.get();
}

void CFileListThumbnails::ClearCache()
{
    // With the centres gone the look-ahead asks for the same rows again, which the emptied cache
    // needs.
    m_anCentres.clear();
    std::lock_guard lock(m_lock);
    if (m_spCache)
        m_spCache->GetImageCache().Clear();
}

void CFileListThumbnails::RequestLookAhead(const CMediaInfoArray& files, int nFirstVisible, int nLastVisible,
                                           int nColumns, int nRows)
{
    const int r = m_nRadius;
    if (r <= 0 || nFirstVisible < 0 || files.GetCount() == 0)
        return;
    // With radius 512 and 10000 files, first visible row 1000 gives 488 to 1512. Moving to row
    // 1100 gives 588 to 1612, which the centre 1000 cuts to 1513 to 1612.
    int nFirst = std::max(nFirstVisible - r, 0);
    int nLast = std::min(nFirstVisible + r, files.GetCount() - 1);
    // Cut by the earlier ranges until none trims further.
    for (bool bCut = true; bCut && nFirst <= nLast;) {
        bCut = false;
        // A cut can move an edge into the range of a centre already passed in this loop, hence
        // another pass after a cut. Full coverage leaves nFirst above nLast.
        for (const int c : m_anCentres) {
            const int nEarlyFirst = c - r;
            const int nEarlyLast = c + r;
            if (nEarlyFirst <= nFirst && nEarlyLast >= nFirst) {
                nFirst = nEarlyLast + 1;
                bCut = true;
            }
            if (nEarlyFirst <= nLast && nEarlyLast >= nLast) {
                nLast = nEarlyFirst - 1;
                bCut = true;
            }
        }
    }
    CThumbnailCache* pCache = GetThumbnailCache();
    if (nFirst <= nLast) {
        // The centre stands for its whole range though only a part is requested, as the parts cut
        // away lie in ranges remembered before.
        m_anCentres.push_back(nFirstVisible);
        m_aRequested.emplace_back(nFirst, nLast);
        if (pCache)
            pCache->RequestRange(files, nFirst, nLast);
    }
    if (!pCache)
        return;
    // Reached even when nothing new was requested, so panning back over covered rows still moves
    // the priority there.
    const int nMiddle = nLastVisible >= nFirstVisible ? (nFirstVisible + nLastVisible) / 2 : nFirstVisible;
    pCache->PrioritizeAround(files, nMiddle, std::max(nColumns, 1) * std::max(nRows, 1));
    if (m_spWorker)
        m_spWorker->PointAt(nFirstVisible);
}

void CFileListThumbnails::OnViewMoved(HWND hTimerWnd, const CMediaInfoArray& files, int nFirstVisible, int nLastVisible,
                                      int nColumns, int nRows)
{
    // Setting a timer with the same window and id replaces it, so the wait starts over with a move
    // and the timer fires only after a pause.
    RequestLookAhead(files, nFirstVisible, nLastVisible, nColumns, nRows);
    if (hTimerWnd)
        ::SetTimer(hTimerWnd, kFileListTimerThumbnails, kFileListThumbnailRestartMs, nullptr);
}

void CFileListThumbnails::OnRestartTimer(HWND hTimerWnd, const CMediaInfoArray& files, int nFirst, int nLast,
                                         std::function<void()> fnRepaint)
{
    // The timer is left running here: a later tick finds the worker still ending or, once
    // OnWorkerDone has freed it, starts a new one.
    if (m_spWorker) {
        m_spWorker->Stop();
        return;
    }
    if (hTimerWnd)
        ::KillTimer(hTimerWnd, kFileListTimerThumbnails);
    CThumbnailCache* pCache = GetThumbnailCache();
    if (nFirst < 0 || nLast < nFirst || !pCache)
        return;
    // The completion captures this, so it first checks the token; after Shutdown the weak pointer
    // is expired and the object is not touched.
    std::weak_ptr<bool> wpAlive = m_spAlive;
    m_spWorker = ThumbnailsMakeWorker(*pCache, files, nFirst, nLast,
                                      [this, wpAlive, fnRepaint = std::move(fnRepaint)](bool bRepaint) {
                                          if (wpAlive.lock())
                                              OnWorkerDone(bRepaint, fnRepaint);
                                      });
}

void CFileListThumbnails::OnWorkerDone(bool bRepaint, const std::function<void()>& fnRepaint)
{
    // A completion must come after OnRestartTimer has stored the worker: a call made during its
    // construction would reset nothing and leave the finished worker in place. The default
    // worker's posted call arrives later.
    m_spWorker.reset();
    if (bRepaint && fnRepaint)
        fnRepaint();
}

void CFileListThumbnails::Shutdown()
{
    // Replacing the token first expires the weak pointers of earlier workers, so completions
    // already posted or caused by Stop skip OnWorkerDone. The worker then goes before the cache it
    // refers to is shut down.
    m_spAlive = std::make_shared<bool>(true);
    if (m_spWorker)
        m_spWorker->Stop();
    m_spWorker.reset();
    std::lock_guard lock(m_lock);
    if (m_spCache)
        m_spCache->Shutdown();
}
