/*
 * Publishes a web gallery in the background. Launch and Start run on the UI thread: they show the
 * dialog, open the busy display and start the worker. The worker builds the gallery through the
 * dialog object, uploads it if asked, and reports by posting codes whose texts wait in members
 * under m_lock. ProcessMainThreadMessage shows those texts and, after the finish code and the last
 * open box, has the tools core drop the job. A cancel sets flags that the generator and the upload
 * loops look at.
 */
#include "tools/sharing/gallery/HTMLGalleryJob.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "platform/window/UiThread.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/FtpConnection.h"
#include "system/process/RunProgram.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/sharing/gallery/HTMLGalleryDlg.h"
#include "tools/sharing/gallery/WebGalleryGenerator.h"
#include "tools/sharing/transfer/FtpUploader.h"

namespace {

// The notification codes from the worker to ProcessMainThreadMessage.
constexpr int kCodeFinished = 1;
constexpr int kCodeStatus = 2;
constexpr int kCodeMessage = 3;
constexpr int kJobStopTimeoutMs = 10000;

struct SFolderEntries {
    std::vector<CWString> astrFiles;
    std::vector<CWString> astrFolders;
};

// The names in a local folder, files and folders apart, each in name order.
SFolderEntries ReadFolder(const CWString& strFolder)
{
    // A folder that cannot be opened gives empty lists, the same as an empty folder.
    SFolderEntries entries;
    DIR* pDir = opendir(strFolder.ToUtf8().c_str());
    if (!pDir)
        return entries;
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string strName = pEntry->d_name;
        if (strName == "." || strName == "..")
            continue;
        struct stat info {};
        // The name is appended directly, so strFolder must end in a slash. lstat does not follow
        // links, so a symbolic link is neither a folder nor a regular file here and is left out.
        if (lstat((strFolder.ToUtf8() + strName).c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            entries.astrFolders.push_back(CWString::FromUtf8(strName));
        else if (S_ISREG(info.st_mode))
            entries.astrFiles.push_back(CWString::FromUtf8(strName));
    }
    closedir(pDir);
    // readdir promises no order; sorting makes the upload order the same on each run.
    std::sort(entries.astrFiles.begin(), entries.astrFiles.end());
    std::sort(entries.astrFolders.begin(), entries.astrFolders.end());
    return entries;
}

} // namespace

// Copies the file list, so the worker does not depend on the caller's list. A password given here
// takes precedence over the one typed in the dialog.
CHTMLGalleryJob::CHTMLGalleryJob(const CMediaInfoArray& files, const CWString& strPassword)
    : m_spFiles(std::make_unique<CMediaInfoArray>(files)), m_strPassword(strPassword)
{
    m_nStopTimeout = kJobStopTimeoutMs;
}

CHTMLGalleryJob::~CHTMLGalleryJob()
{
    // Called here and not left to the base class, because the members the worker uses are
    // destroyed as soon as this body ends.
    Stop();
}

// The job belongs to this function until Start succeeds and the tools core takes it over. If the
// user cancels or the thread does not start, it is deleted on return.
void CHTMLGalleryJob::Launch(const CMediaInfoArray& files)
{
    auto spJob = std::make_unique<CHTMLGalleryJob>(files, CWString());
    if (!spJob->Start())
        return;
    CHVToolsCore* pTools = GetToolsCore();
    // With no tools core nobody could own the job, so the call waits for the worker and then
    // deletes the job itself.
    if (!pTools) {
        spJob->WaitForExit();
        return;
    }
    (void)pTools->AddWorkerThread(spJob.release(), u"HTML Gallery");
}

// Returns true only when the worker is running. The dialog object outlives its window: the worker
// reads the entered values from it and calls its BuildGallery.
bool CHTMLGalleryJob::Start()
{
    if (m_spFiles->GetCount() == 0) {
        ShowMessageBox(Translate(u"Please select at least one image file."), Translate(u"Information"));
        return false;
    }
    m_spDialog = std::make_unique<CHTMLGalleryDlg>(m_spFiles.get());
    if (m_spDialog->DoModal() != IDOK)
        return false;
    CLogScope scope(eLogGeneral, u"CHTMLGalleryJob::Start");
    scope.Log(u"Gallery of %d files, %s", m_spFiles->GetCount(),
              CWString(m_spDialog->m_bUpload ? u"uploaded by FTP" : u"kept in a folder"));
    // Created before the thread starts, so the first status text finds a display to go to.
    m_spBusy = CreateBusyDisplay(nullptr, Translate(u"Creating Gallery ..."), 0, kBusyShowCancel, this);
    return CThread::Start() != FALSE;
}

// Only asks for the stop; the display stays until the worker has posted its end.
void CHTMLGalleryJob::OnBusyCancel()
{
    SetStopFlag(TRUE);
}

// Passes a stop on to the upload loops through m_bCancel and to a running generator. Clearing the
// flag reaches just the base class; a cancel once given stays.
void CHTMLGalleryJob::SetStopFlag(BOOL bStop)
{
    CThread::SetStopFlag(bStop);
    if (!bStop)
        return;
    // Set before the generator is looked up: if BuildGallery has not published one yet, it finds
    // this flag afterwards.
    m_bCancel = TRUE;
    if (m_spDialog)
        if (CWebGalleryGenerator* pGenerator = m_spDialog->GetGenerator())
            pGenerator->m_bCancel = TRUE;
}

bool CHTMLGalleryJob::IsCancelled() const
{
    return m_bCancel.load() != FALSE;
}

// Keeps only the newest text. If the UI thread falls behind, older states are overwritten and the
// latest is shown, which is enough for progress.
void CHTMLGalleryJob::PostStatus(const CWString& strText)
{
    {
        std::lock_guard lock(m_lock);
        m_strStatus = strText;
    }
    (void)CThreadNotificationWindow::Post(this, kCodeStatus, 0);
}

// Queues the text, unlike a status, so that no message is lost; each notification takes one from
// the front.
void CHTMLGalleryJob::PostMessageText(const CWString& strText)
{
    {
        std::lock_guard lock(m_lock);
        m_astrMessages.push_back(strText);
    }
    (void)CThreadNotificationWindow::Post(this, kCodeMessage, 0);
}

// The worker's run: build, then upload or open the folder. The finish code is posted last on every
// path, since it leads to the job's removal.
int CHTMLGalleryJob::Thread()
{
    CLogScope scope(eLogGeneral, u"CHTMLGalleryJob::Thread");
    CHTMLGalleryDlg& dialog = *m_spDialog;
    const CWString strIndex = dialog.BuildGallery(&m_bCancel);
    if (strIndex.IsEmpty()) {
        scope.Log(u"The gallery was not created");
        PostMessageText(Translate(u"Unable to Create Gallery"));
    } else if (dialog.m_bUpload) {
        const CWString strPassword = m_strPassword.IsEmpty() ? dialog.m_strPassword : m_strPassword;
        const int nOk = UploadGallery(dialog.GetFtpHost(), dialog.GetFtpFolder(), dialog.m_strLogin, strPassword,
                                      dialog.m_bAnonymous, dialog.m_strPort, dialog.GetOutputFolder());
        scope.Log(u"Upload of %d files: %s", m_nUploadedFiles, CWString(nOk ? u"done" : u"failed"));
        if (nOk && dialog.m_bOpenInBrowser) {
            CWString strUrl = dialog.GetWebUrl();
            strUrl.TrimRight();
            if (strUrl.IsEmpty() || strUrl[strUrl.GetLength() - 1] != u'/')
                strUrl += u"/";
            (void)OpenUrl(strUrl + u"index.html");
        } else if (nOk) {
            PostMessageText(Translate(u"Gallery Created and Uploaded!"));
        } else {
            PostMessageText(Translate(u"Unable to Upload Gallery"));
        }
    } else if (dialog.m_bUseCustomFolder && dialog.m_bOpenInBrowser) {
        scope.Log(u"Created %s", strIndex);
        (void)OpenUrl(dialog.GetOutputFolder());
    }
    // The build was the last use of the list. The dialog still holds a plain pointer to it, so
    // BuildGallery must not be called after this.
    m_spFiles.reset();
    (void)CThreadNotificationWindow::Post(this, kCodeFinished, 0);
    return 1;
}

int CHTMLGalleryJob::UploadGallery(const CWString& strHost, const CWString& strRemoteFolder, const CWString& strLogin,
                                   const CWString& strPassword, int bAnonymous, const CWString& strPort,
                                   const CWString& strLocalFolder)
{
    m_nUploadedFiles = 0;
    m_spUploader = std::make_unique<CFtpUploader>();
    // An empty port means 21; other input is forced into 1 to 65535, so "70000" gives 65535 and
    // text without digits, read as 0, gives 1.
    const int nPort = strPort.IsEmpty() ? 21 : std::max(1, std::min(65535, ReadGalleryNumber(strPort.View())));
    if (!m_spUploader->Connect(strHost, bAnonymous ? CWString() : strLogin, bAnonymous ? CWString() : strPassword,
                               nPort)) {
        m_spUploader.reset();
        return 0;
    }
    PostStatus(Translate(u"Uploading Gallery..."));
    const int nResult = UploadFolderTree(strLocalFolder, strRemoteFolder);
    m_spUploader.reset();
    return nResult;
}

// Sends a folder's files, then its subfolders by recursion. strRemoteFolder is entered from the
// connection's current directory, which is why a subfolder is passed by its bare name. After a
// full pass the connection returns to where it began, so the caller can enter the next sibling;
// the early failure and cancel exits leave it where it stands.
int CHTMLGalleryJob::UploadFolderTree(const CWString& strLocalFolder, const CWString& strRemoteFolder)
{
    CFtpConnection* pConnection = m_spUploader->GetConnection();
    const CWString strStart = pConnection->GetCurrentDirectory();
    if (!ChangeOrCreateFolderPath(strRemoteFolder))
        return 0;
    // Asked for after the change of folder: this is the place to come back to when a subfolder
    // fails, whereas strStart is the parent's.
    const CWString strHere = pConnection->GetCurrentDirectory();
    const SFolderEntries entries = ReadFolder(strLocalFolder);
    for (const CWString& strName : entries.astrFiles) {
        // Our marker stays at home: it says which local folder may be erased.
        if (strName == kGalleryMarkerName)
            continue;
        // Counted before the transfer, so the display starts at 1 and a file that fails is
        // included in the logged number.
        ++m_nUploadedFiles;
        PostStatus(CWString::FormatNew(Translate(u"Uploading File %d").GetString(), m_nUploadedFiles));
        if (!m_spUploader->PutFile(strLocalFolder + strName, strName)) {
            PostMessageText(Translate(u"Unable to upload file."));
            return 0;
        }
        // A cancel counts as an incomplete upload and returns 0 like a failure.
        if (IsCancelled())
            return 0;
    }
    bool bAllFolders = true;
    for (const CWString& strName : entries.astrFolders) {
        const CWString strSub = strLocalFolder + strName + u"/";
        PostStatus(CWString::FormatNew(Translate(u"Uploading Directory %s").GetString(), strSub));
        // A failing folder does not stop its siblings, but the upload is not complete.
        if (!UploadFolderTree(strSub, strName)) {
            bAllFolders = false;
            // The failed folder left the connection inside it: its siblings go beside it.
            if (!strHere.IsEmpty())
                (void)pConnection->ChangeDirectory(strHere);
        }
        if (IsCancelled())
            return 0;
    }
    if (!strStart.IsEmpty())
        (void)pConnection->ChangeDirectory(strStart);
    return bAllFolders ? 1 : 0;
}

// On failure strFailed names the folder for the message; the caller gives up this folder and
// returns 0.
int CHTMLGalleryJob::ChangeOrCreateFolderPath(const CWString& strRemoteFolder)
{
    CWString strFailed;
    if (m_spUploader->GetConnection()->EnterOrCreateFolderPath(strRemoteFolder, strFailed))
        return 1;
    PostMessageText(
        CWString::FormatNew(Translate(u"FTP unable to create or change to directory\n%s").GetString(), strFailed));
    return 0;
}

// Handles the worker's notifications on the UI thread. They carry only a code; the texts are
// fetched from the members under m_lock.
void CHTMLGalleryJob::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    if (nCode == kCodeStatus) {
        std::lock_guard lock(m_lock);
        if (m_spBusy)
            m_spBusy->SetText(m_strStatus.View());
        return;
    }
    if (nCode == kCodeMessage) {
        CWString strText;
        {
            std::lock_guard lock(m_lock);
            if (m_astrMessages.empty())
                return;
            // The text is copied out and the lock released before the box opens; otherwise the
            // worker would block in its next post until the user closed it.
            strText = m_astrMessages.front();
            m_astrMessages.erase(m_astrMessages.begin());
        }
        m_astrShown.push_back(strText);
        // The job's end may come while the box is open: the job goes only after the box.
        ++m_nBoxesShowing;
        ShowMessageBox(strText, Translate(u"Information"));
        --m_nBoxesShowing;
        // If the end came while this box was open, m_bFinished is set but the removal was put off;
        // the last box to close makes up for it.
        if (m_bFinished && m_nBoxesShowing == 0)
            RemoveFromTools();
        return;
    }
    if (nCode != kCodeFinished)
        return;
    if (m_spBusy) {
        m_spBusy->Destroy();
        m_spBusy.reset();
    }
    // Set even when a box is still open, so that the message branch knows the removal is left to
    // it.
    m_bFinished = true;
    if (m_nBoxesShowing == 0)
        RemoveFromTools();
}

void CHTMLGalleryJob::RemoveFromTools()
{
    // The tools core deletes the job once this notification is over.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        // Looked up when the posted call runs, as the tools core may be gone by then.
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
}
