#pragma once
// CHTMLGalleryJob: the send-to entry "Local Web Gallery...". It shows the Web Gallery Creator
// for a copy of the selected files; after OK a worker builds the gallery and then uploads the
// output folder with all its sub-folders by FTP (a CWD, else MKD and CWD, per folder level),
// or shows the local result. The tools core keeps the job among its running tools ("HTML
// Gallery") until it has finished.
// Rulings:
// - Message boxes and the busy display belong to the UI thread: the worker posts its status
//   and its messages there, and the busy display's Cancel reaches the worker through a flag.
// - A file that fails inside a sub-folder fails the whole upload ("Unable to Upload Gallery").
// - Files go up through CFtpUploader: a failed transfer keeps the server's old file.
// Thread: the UI thread, but the body.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/threads/Thread.h"

class CBusyDisplay;
class CFtpUploader;
class CHTMLGalleryDlg;

class CHTMLGalleryJob final : public CThread, public CHVTool, private IBusyCancelListener {
public:
    CHTMLGalleryJob(const CMediaInfoArray& files, const CWString& strPassword);
    ~CHTMLGalleryJob() override;

    // Shows the dialog and, after OK, starts the worker; false when nothing started.
    bool Start();
    // The send-to entry: a job for the files, kept by the tools core while it runs.
    static void Launch(const CMediaInfoArray& files);

    // 1 when the whole folder tree reached the server.
    int UploadGallery(const CWString& strHost, const CWString& strRemoteFolder, const CWString& strLogin,
                      const CWString& strPassword, int bAnonymous, const CWString& strPort,
                      const CWString& strLocalFolder);
    int UploadFolderTree(const CWString& strLocalFolder, const CWString& strRemoteFolder);
    int ChangeOrCreateFolderPath(const CWString& strRemoteFolder);

    CHTMLGalleryDlg* GetDialog() { return m_spDialog.get(); }
    // The messages the run showed, in order (UI thread).
    const std::vector<CWString>& GetShownMessages() const { return m_astrShown; }

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;
    void SetStopFlag(BOOL bStop = TRUE) override;

protected:
    int Thread() override;

private:
    void OnBusyCancel() override;
    bool IsCancelled() const;
    // From the worker: a status text or a message for the UI thread.
    void PostStatus(const CWString& strText);
    void PostMessageText(const CWString& strText);
    // Asks the tools core to delete the job (UI thread, once its messages are shown).
    void RemoveFromTools();

    int m_nUploadedFiles = 0;
    std::unique_ptr<CBusyDisplay> m_spBusy;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    std::unique_ptr<CHTMLGalleryDlg> m_spDialog;
    CWString m_strPassword;
    std::unique_ptr<CFtpUploader> m_spUploader;
    std::atomic<BOOL> m_bCancel{FALSE};
    std::mutex m_lock;
    CWString m_strStatus;                 // guarded by m_lock
    std::vector<CWString> m_astrMessages; // guarded by m_lock
    std::vector<CWString> m_astrShown;
    int m_nBoxesShowing = 0;
    bool m_bFinished = false;
};

// The send-to commands know the sharing task by this name.
using CHTMLGalleryTask = CHTMLGalleryJob;
