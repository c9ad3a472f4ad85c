#pragma once
// MyGalHelper: the worker that puts a gallery on the gallery service: it generates the gallery
// into the work folder ("WebGallery/" of the temporary folder), zips and uploads it and asks
// the service to publish it, telling the user the outcome. The tools core holds one at a time
// (its gallery helper); the share-to-web pane starts and cancels it and shows its status.
// StartGalleryUpload checks the service's limits before it starts the worker.
// Rulings:
// - Message boxes are shown on the UI thread; questions wait for their answer there.
// - The work folder and the archive are removed at the end of every run.
// Thread: the UI thread, but the body; GetStatusText and SetStopFlag from any.

#include <atomic>
#include <memory>
#include <mutex>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/threads/Thread.h"
#include "tools/sharing/service/MyGalSettings.h"

class CWebGalleryGenerator;
class GalleryUpload;

class MyGalHelper final : public CThread, public CHVTool {
public:
    MyGalHelper();
    ~MyGalHelper() override;

    // Takes the list and a copy of the settings (before Start).
    void SetWork(const CMyGalSettings& settings, std::unique_ptr<CMediaInfoArray> spFiles);
    CMyGalSettings& GetSettings() { return m_settings; }
    CWString GetStatusText() const;
    void SetStopFlag(BOOL bStop = TRUE) override;
    // The last result of SendSubmit (empty before).
    CWString GetResult() const;

protected:
    int Thread() override;

private:
    // Shown on the UI thread, in order.
    void ShowMessage(const CWString& strText, const CWString& strCaption);
    CWString GenerateGallery(const CWString& strWorkFolder);

    CMyGalSettings m_settings;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    mutable std::mutex m_lock;
    std::unique_ptr<GalleryUpload> m_spUpload;           // guarded by m_lock
    std::unique_ptr<CWebGalleryGenerator> m_spGenerator; // guarded by m_lock
    CWString m_strResult;                                // guarded by m_lock
    std::atomic<BOOL> m_bCancel{FALSE};
};

// The tools core's table of tools knows it as its gallery helper.
using CGalleryHelper = MyGalHelper;

// Gives the worker the list and the pane's settings and starts it after checking the limits
// (a message tells the user why not). 1 when it started.
int StartGalleryUpload(const CMyGalSettings& settings, MyGalHelper* pThread, const CMediaInfoArray& files);
// The work folder of the runs.
CWString GetMyGalWorkFolder();
