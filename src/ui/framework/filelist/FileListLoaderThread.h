#pragma once
// CFileListLoaderThread: loads a file list's files off the UI thread. Its body registers its
// thread with the library (so that a stop cancels long searches through the library's cancel
// flag), asks the list for its files (LoadFilesInBackground) unless stopped, and reports code
// 1 to the UI thread, where the list takes the result. A result reported after a stop is
// dropped.
// A sort job (the second constructor) sorts a copy of the list's files instead, so a header
// click on a long list keeps the UI thread free; the list takes the order when it is done.
// Thread: Start, Stop and the destructor on the UI thread; the body on its own thread, where
// it touches only its result list, its sort and the library (under the library's lock).

#include <atomic>
#include <cstdint>
#include <memory>

#include "library/filelists/MediaInfoArray.h"
#include "library/search/SortInfo.h"
#include "system/threads/Thread.h"

class CZNFileListCtrl;

inline constexpr int kFileListLoaderDone = 1;

class CFileListLoaderThread : public CThread {
public:
    CFileListLoaderThread(CZNFileListCtrl& list, int nValue, int nLoadValue);
    // A sort job: the files (copied here) in the sort's order.
    CFileListLoaderThread(CZNFileListCtrl& list, const CMediaInfoArray& files, std::unique_ptr<CSortInfo> spSort);
    ~CFileListLoaderThread() override;

    int GetValue() const { return m_nValue; }
    int GetLoadValue() const { return m_nLoadValue; }
    bool IsSortJob() const { return static_cast<bool>(m_spSort); }
    const CSortInfo* GetSort() const { return m_spSort.get(); }
    // The list's change count when the job began.
    int GetSourceChangeCount() const { return m_nSourceChangeCount; }
    // The body's thread id; 0 until the body runs.
    uint64_t GetLoaderThreadId() const { return m_nThreadId.load(); }
    // Valid once the body has ended.
    CMediaInfoArray& GetResult() { return m_aResult; }

    // Also sets the library's cancel flag of the body's thread.
    void SetStopFlag(BOOL bStop = TRUE) override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    CZNFileListCtrl& m_list;
    const int m_nValue;
    const int m_nLoadValue;
    std::atomic<uint64_t> m_nThreadId{0};
    CMediaInfoArray m_aResult;
    std::unique_ptr<CSortInfo> m_spSort;
    int m_nSourceChangeCount = 0;
};
