#pragma once
// IDownloadNotify: what a download task reports, to the queue's sink and to an optional
// caller. CDownloadOptions: the eight words a caller gives a download.
// Thread: the notifications arrive on the UI thread.

#include "core/WString.h"

class IDownloadNotify {
public:
    virtual ~IDownloadNotify() = default;
    virtual void OnAttach(int) {}
    virtual void OnStart(int nFileKey) { (void)nFileKey; }
    // 0 asks the task to cancel.
    virtual int OnProgress(int nFileKey, float fFraction, int nReserved)
    {
        (void)nFileKey;
        (void)fFraction;
        (void)nReserved;
        return 1;
    }
    virtual void OnComplete(int nFileKey, const CWString& strTargetPath)
    {
        (void)nFileKey;
        (void)strTargetPath;
    }
    virtual void OnFailed(int nFileKey, int nError)
    {
        (void)nFileKey;
        (void)nError;
    }
};

// The download's callers know it by this name.
using IDownloadNotifyTarget = IDownloadNotify;

struct CDownloadOptions {
    int nPriority = 0; // higher starts first
    int bPlayWhileDownloading = 0;
    int bRemoveRecordOnFailure = 0;
    int bNeverOverwrite = 0;
    int bExtensionFromSource = 0;
    int nRecordFlags = 0x201;
    int bTempLocation = 0;
    int bVisible = 1; // shows the download pane; invisible ones run in the background
};

// Task errors.
inline constexpr int kDownloadErrorPreProcess = 2;
inline constexpr int kDownloadErrorPostProcess = 3;
inline constexpr int kDownloadErrorDiskFull = 4;
inline constexpr int kDownloadErrorNoInternet = 5;
inline constexpr int kDownloadErrorTransfer = 10;
inline constexpr int kDownloadErrorCanceled = 13;

// Notifications of the main window that downloads and podcasts post.
inline constexpr int HVC_FILE_STATUS_CHANGED = 34013; // word 1: the file key, -1 for all
inline constexpr int HVC_PODCAST_STATUS_CHANGED = 34071;
inline constexpr int HVC_PODCAST_OPML_IMPORTED = 34070;
