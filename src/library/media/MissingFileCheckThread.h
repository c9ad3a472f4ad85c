#pragma once
// CMissingFileCheckThread: re-checks, at the lowest priority, whether the files of a range of
// a list are missing, comparing each record's cached state with a fresh look at the disk,
// and tells its callback on the UI thread whether any of them changed.
// Thread: made and destroyed on the UI thread (the destructor waits up to 1,000 ms for the
// body); the callback is called there too, never after the destructor has begun.

#include <atomic>

#include "library/filelists/MediaInfoArray.h"
#include "system/threads/Thread.h"

class IMissingFileCheckCallback {
public:
    virtual ~IMissingFileCheckCallback() = default;
    // 1 when some file's missing state changed, else 0 (also 0 when the check was stopped).
    virtual void OnMissingFilesChecked(int nChanged) = 0;
};

class CMissingFileCheckThread final : public CThread {
public:
    // Copies the entries nFirst..nLast (clamped) and starts.
    CMissingFileCheckThread(const CMediaInfoArray& files, int nFirst, int nLast, IMissingFileCheckCallback* pCallback);
    ~CMissingFileCheckThread() override;

    // UI thread, message 1 with the result.
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    CMediaInfoArray m_files;
    IMissingFileCheckCallback* m_pCallback;
    std::atomic<bool> m_bDestroying{false};
};
