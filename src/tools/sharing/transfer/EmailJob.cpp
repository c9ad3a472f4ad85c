/*
 * Sends files by mail through the desktop's xdg-email program. The constructors prepare the
 * subject, body and attachments on the calling thread, and the list version may show dialogs while
 * doing so. StartJob then starts the worker and hands the job to the tools core; Thread runs the
 * mail program and posts its result back to ProcessMainThreadMessage, which reports a failure and
 * has the job removed. Temporary archives and resized copies are tracked in m_astrTemporary, apart
 * from the user's own files, so that cleaning up cannot touch the originals.
 */
#include "tools/sharing/transfer/EmailJob.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/archive/Zip.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

extern char** environ;

namespace {

// Codes the worker posts to ProcessMainThreadMessage; after a failure both are sent, the failure
// first.
constexpr int kCodeFailed = 1;
constexpr int kCodeDone = 2;
constexpr int kStopTimeoutMs = 1000;
constexpr int kJpegQuality = 75;
constexpr int kZipLevel = 9;
constexpr int kProductNameText = 5;
constexpr int kProductWebText = 11;

constexpr int kOptimizeId = 1640;
constexpr int kCustomWidthId = 1656;
constexpr int kCustomHeightId = 1657;
// The position in this array is the mode number that is stored in the settings, and modes 0 to 3
// share it with the rows of kModeSizes. Mode 4 has no row because its size comes from the edit
// fields. The size 0 by 0 of mode 0 means that pictures are not resized.
constexpr int kModeButtons[] = {1765, 1766, 1767, 1768, 1831};
constexpr int kModeSizes[][2] = {{0, 0}, {640, 480}, {800, 600}, {1024, 768}};
constexpr int kCustomMode = 4;

constexpr char16_t kModeSetting[] = u"Email Image - Mode";
constexpr char16_t kOptimizeSetting[] = u"Email Image - Optimize";
constexpr char16_t kWidthSetting[] = u"Email Image - Custom Image Width";
constexpr char16_t kHeightSetting[] = u"Email Image - Custom Image Height";

CWString PathFileName(const CWString& strPath)
{
    return strPath.MidFrom(strPath.ReverseFind(u'/') + 1);
}

// The test is for a dot after the first character, so "a.b.png" gives "a.b" while ".png" stays
// whole instead of becoming empty.
CWString PathTitle(const CWString& strPath)
{
    const CWString strName = PathFileName(strPath);
    const int nDot = strName.ReverseFind(u'.');
    return nDot > 0 ? strName.Left(nDot) : strName;
}

bool IsPicture(CMediaFile* pFile)
{
    return pFile && pFile->GetString(kFieldMediaType).CompareNoCase(u"Image") == 0;
}

// Runs the program with the arguments and waits for it; its exit code, or -1 when it could
// not be started.
int RunAndWait(const std::vector<std::string>& aArguments)
{
    // The pointers lead into the strings of aArguments, which must stay unchanged until the
    // program has been started. The list has to end with a null pointer. No shell is involved, so
    // spaces and quotes in file names need no escaping.
    std::vector<char*> apArguments;
    for (const std::string& strArgument : aArguments)
        apArguments.push_back(const_cast<char*>(strArgument.c_str()));
    apArguments.push_back(nullptr);
    pid_t nPid = 0;
    if (posix_spawnp(&nPid, apArguments[0], nullptr, nullptr, apArguments.data(), environ) != 0)
        return -1;
    int nStatus = 0;
    // A signal can interrupt the wait, which is then repeated; another error gives -1, as does a
    // program that was ended by a signal.
    while (waitpid(nPid, &nStatus, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // The shell's 127: the mail program itself was not found.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

} // namespace

// Assumes one byte for five pixels: 640 by 480 gives 307200 / 5 = 61440 bytes. Widening before the
// multiplication keeps large custom sizes from overflowing an int.
int64_t EstimateResizedSize(int nWidth, int nHeight)
{
    return static_cast<int64_t>(nWidth) * static_cast<int64_t>(nHeight) / 5;
}

// ---- CEmailImageSizeDlg

CEmailImageSizeDlg::CEmailImageSizeDlg(int* pnSize, CWnd* pParent)
    : CDialog(kEmailPicturesDlgId, pParent), m_pnSize(pnSize)
{
}

BOOL CEmailImageSizeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    CSettingsKey key;
    // If the settings cannot be opened, the dialog starts with mode 0, no optimizing and 320 by
    // 240 as the custom size. With open settings but no stored value, optimizing starts switched
    // on.
    const bool bOpen = key.Open(kPreferencesKeyName);
    const int nMode = bOpen ? key.ReadInt(kModeSetting, 0) : 0;
    (void)SendDlgItemMessageW(m_hWnd, kOptimizeId, BM_SETCHECK, bOpen && key.ReadInt(kOptimizeSetting, 1) ? 1 : 0, 0);
    ApplyMode(nMode);
    const CWString strHeight = bOpen ? key.ReadString(kHeightSetting) : CWString();
    const CWString strWidth = bOpen ? key.ReadString(kWidthSetting) : CWString();
    SetDlgItemText(kCustomHeightId, strHeight.IsEmpty() ? u"240" : strHeight.GetString());
    SetDlgItemText(kCustomWidthId, strWidth.IsEmpty() ? u"320" : strWidth.GetString());
    return TRUE;
}

// Sets all five buttons itself so that one at most is checked, then enables optimizing for the
// resizing modes and the two edit fields for the custom mode alone.
void CEmailImageSizeDlg::ApplyMode(int nMode)
{
    for (int i = 0; i <= kCustomMode; ++i)
        (void)SendDlgItemMessageW(m_hWnd, kModeButtons[i], BM_SETCHECK, i == nMode ? BST_CHECKED : BST_UNCHECKED, 0);
    if (CWnd* pOptimize = GetDlgItem(kOptimizeId))
        pOptimize->EnableWindow(nMode > 0);
    for (int nId : {kCustomWidthId, kCustomHeightId})
        if (CWnd* pEdit = GetDlgItem(nId))
            pEdit->EnableWindow(nMode == kCustomMode);
}

void CEmailImageSizeDlg::OnSizeChoice(int nButtonId)
{
    for (int i = 0; i <= kCustomMode; ++i)
        if (kModeButtons[i] == nButtonId)
            ApplyMode(i);
}

BOOL CEmailImageSizeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    for (int nButton : kModeButtons) {
        if (nButton == nId && HIWORD(wParam) == BN_CLICKED) {
            OnSizeChoice(nId);
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CEmailImageSizeDlg::OnOK()
{
    // Mode 0 stands if no button is checked, so the table lookup below stays within its four rows.
    int nMode = 0;
    for (int i = 0; i <= kCustomMode; ++i)
        if (SendDlgItemMessageW(m_hWnd, kModeButtons[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
            nMode = i;
    CSettingsKey key;
    const bool bOpen = key.Open(kPreferencesKeyName, kSettingsCreate);
    if (nMode == kCustomMode) {
        const CWString strWidth = GetDlgItemText(kCustomWidthId);
        const CWString strHeight = GetDlgItemText(kCustomHeightId);
        // The result goes into the caller's array of two ints, which must outlive the dialog.
        // Prepare resizes when both numbers are above 0, so a custom width of 0 leaves the
        // pictures as they are.
        m_pnSize[0] = static_cast<int>(TextToInt64(strWidth));
        m_pnSize[1] = static_cast<int>(TextToInt64(strHeight));
        if (bOpen) {
            (void)key.WriteString(kHeightSetting, strHeight);
            (void)key.WriteString(kWidthSetting, strWidth);
        }
    } else {
        m_pnSize[0] = kModeSizes[nMode][0];
        m_pnSize[1] = kModeSizes[nMode][1];
    }
    m_nOptimize = SendDlgItemMessageW(m_hWnd, kOptimizeId, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    if (bOpen) {
        (void)key.WriteInt(kModeSetting, nMode);
        (void)key.WriteInt(kOptimizeSetting, m_nOptimize);
    }
    CDialog::OnOK();
}

// ---- CEmailJob

CEmailJob::CEmailJob(const CMediaInfoArray& files, const CWString& strBody, const CWString& strSubject, bool bZip,
                     bool bAllowNoFiles)
{
    // Prepare may open dialogs, so the job has to be built on the UI thread. A refusal or a cancel
    // leaves m_bPrepared false, and StartJob then drops the job.
    m_bPrepared = Prepare(files, strBody, strSubject, bZip, bAllowNoFiles) == 1;
}

CEmailJob::CEmailJob(const std::vector<CWString>& astrPaths, const CWString& strBody, const CWString& strSubject)
{
    m_strSubject = strSubject.IsEmpty() ? GetFlavorOrBase().GetEmailSubjectFormat() : strSubject;
    m_strBody = strBody;
    CWString strNames;
    for (const CWString& strPath : astrPaths) {
        struct stat info {};
        // Paths that are empty, missing, no regular file or zero bytes long are left out without a
        // message. The job counts as prepared even when none remain, and the mail then goes out
        // without attachments.
        if (strPath.IsEmpty() || stat(strPath.ToUtf8().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size == 0)
            continue;
        m_astrAttachments.push_back(strPath);
        m_astrOriginals.push_back(strPath);
        strNames += (strNames.IsEmpty() ? CWString() : CWString(u"; ")) + PathFileName(strPath);
    }
    SetSubjectNames(strNames);
    m_bPrepared = true;
}

CEmailJob::~CEmailJob()
{
    Stop(kStopTimeoutMs);
}

void CEmailJob::Launch(const CMediaInfoArray& files, const CWString& strBody, const CWString& strSubject, bool bZip,
                       bool bAllowNoFiles)
{
    StartJob(std::make_unique<CEmailJob>(files, strBody, strSubject, bZip, bAllowNoFiles));
}

void CEmailJob::LaunchWithFiles(const std::vector<CWString>& astrPaths, const CWString& strBody,
                                const CWString& strSubject)
{
    StartJob(std::make_unique<CEmailJob>(astrPaths, strBody, strSubject));
}

void CEmailJob::StartJob(std::unique_ptr<CEmailJob> spJob)
{
    // A job that is unprepared or does not start is destroyed on return, since the unique_ptr
    // still owns it.
    if (!spJob->IsPrepared() || !spJob->Start())
        return;
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools) {
        // Without a tools core nobody would hold the job, so the call waits for the worker to end
        // before the job is destroyed.
        spJob->WaitForExit();
        return;
    }
    (void)pTools->AddWorkerThread(spJob.release(), u"Email");
}

int CEmailJob::Prepare(const CMediaInfoArray& files, const CWString& strBody, const CWString& strSubject, bool bZip,
                       bool bAllowNoFiles)
{
    m_astrAttachments.clear();
    m_strSubject = strSubject.IsEmpty() ? GetFlavorOrBase().GetEmailSubjectFormat() : strSubject;
    m_strBody = strBody;
    // The default text is used for an empty body, including a mail without files; the constructor
    // that takes paths leaves the body as given.
    if (m_strBody.IsEmpty())
        m_strBody = Translate(u"Your files are attached and ready to send with this message.\n\n") +
                    Translate(u"Message sent by my favorite media player:") +
                    CWString::FormatNew(u"\n%s ( %s ).", GetProductText(kProductNameText),
                                        GetProductText(kProductWebText));
    if (files.GetCount() == 0 && !bAllowNoFiles) {
        ShowMessageBox(Translate(u"Please select the files you want to email."), Translate(u"Information"));
        return 0;
    }
    std::vector<CWString> astrPaths;
    std::vector<CMediaFile*> apFiles;
    bool bAnyPicture = false;
    // Both vectors grow together, so the same index means the same file in each; the loops below
    // rely on that.
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        apFiles.push_back(pFile);
        astrPaths.push_back(pFile->GetString(kFieldFilename));
        bAnyPicture = bAnyPicture || IsPicture(pFile);
    }
    // Recorded before zipping and resizing, so that a failure message can name the user's own
    // files and not temporary copies that are gone by then.
    m_astrOriginals = astrPaths;

    // These values stay negative when the list has no picture and the dialog is not shown; the
    // later tests for sizes above 0 then rule out resizing.
    int anSize[2] = {-1, -1};
    int nOptimize = 0;
    if (bAnyPicture) {
        CEmailImageSizeDlg dialog(anSize);
        if (dialog.DoModal() != IDOK)
            return 0;
        nOptimize = dialog.GetOptimize();
    }

    if (bZip && !astrPaths.empty()) {
        CWStringArray aZipPaths;
        for (const CWString& strPath : astrPaths)
            aZipPaths.Add(strPath);
        CWString strArchive;
        MakeUniqueFileName(strArchive, u"Email", u"zip", false, true, GetTempFolder());
        // On success the archive replaces the whole list, and apFiles is emptied so that the
        // archive is not treated as a picture. If zipping fails, the files are attached one by one
        // instead.
        if (ZipFiles(strArchive, aZipPaths, kZipLevel) == 1) {
            m_astrTemporary.push_back(strArchive);
            apFiles.clear();
            astrPaths = {strArchive};
        }
    }

    // Adds the estimate for pictures to be resized and the stored size for other files. Three
    // pictures at 640 by 480 count as 3 * 61440 = 184320 bytes, about 0.18 MB, however large the
    // originals are.
    if (astrPaths.size() > 1) {
        int64_t nTotal = 0;
        for (CMediaFile* pFile : apFiles) {
            const bool bResized = IsPicture(pFile) && anSize[0] > 0 && anSize[1] > 0;
            nTotal += bResized ? EstimateResizedSize(anSize[0], anSize[1]) : pFile->GetInt64(kFieldFileSize);
        }
        const double dMegabytes = static_cast<double>(nTotal) / 1048576.0;
        if (dMegabytes > kLargeEmailMegabytes) {
            const CWString strQuestion = CWString::FormatNew(
                Translate(u"You are attempting to email %d files which consume %.1f MB of disk space.  This is a "
                          u"large email.\r\n\r\nAre you sure you want to continue?")
                    .GetString(),
                static_cast<int>(astrPaths.size()), dMegabytes);
            // Refusing needs no cleanup: a list that was zipped has a single entry and skips this
            // block, and resized copies are made further down.
            if (AskMessageBox(strQuestion, Translate(u"Confirm Send Large Email"), MB_YESNO, IDYES) != IDYES)
                return 0;
        }
    }

    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    CWString strNames;
    for (size_t i = 0; i < astrPaths.size(); ++i) {
        CWString strPath = astrPaths[i];
        CMediaFile* pFile = i < apFiles.size() ? apFiles[i] : nullptr;
        // A picture that cannot be loaded falls through and is attached in its original form. A
        // loaded one is saved as a JPEG in the temporary folder under a unique name, so pictures
        // with equal names from different folders do not overwrite each other.
        if (spImage && IsPicture(pFile) && anSize[0] > 0 && anSize[1] > 0 &&
            spImage->LoadFile(strPath.View(), anSize[0], anSize[1])) {
            CWString strTarget = GetTempFolder() + PathTitle(strPath) + u".jpg";
            MakeFileNameUnique(strTarget);
            if (nOptimize)
                (void)spImage->Sharpen(1);
            if (spImage->SaveJpeg(strTarget.View(), kJpegQuality)) {
                m_astrTemporary.push_back(strTarget);
                strPath = strTarget;
            } else {
                const CWString strQuestion = CWString::FormatNew(
                    Translate(u"Failed to resize image:\r\n%s\r\n\r\nDo you want to continue?").GetString(), strTarget);
                if (AskMessageBox(strQuestion, Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES) {
                    // Copies made for earlier pictures in this loop are removed too, since the job
                    // will not run.
                    RemoveTemporaryCopies();
                    return 0;
                }
                // Going on after a failed save leaves this picture out of the mail altogether; its
                // original is not attached in its place.
                continue;
            }
        }
        if (strPath.IsEmpty())
            continue;
        m_astrAttachments.push_back(strPath);
        if (strNames.IsNotEmpty())
            strNames += u"; ";
        strNames += PathFileName(strPath);
    }
    SetSubjectNames(strNames);
    // With bAllowNoFiles the mail may go out empty; otherwise at least one attachment must have
    // survived the loop.
    return bAllowNoFiles || !m_astrAttachments.empty() ? 1 : 0;
}

// The subject's "%s" takes the names; any other "%" stays text as the user typed it.
void CEmailJob::SetSubjectNames(const CWString& strNames)
{
    const char16_t* apszFind[] = {u"%s"};
    const char16_t* apszReplace[] = {strNames.GetString()};
    (void)m_strSubject.ReplaceMulti(apszFind, apszReplace, 1, ECase::Sensitive);
}

// Clearing the list makes a second call harmless. After a successful handover this is not called,
// because xdg-email can return while the mail program still has to read the attachments.
void CEmailJob::RemoveTemporaryCopies()
{
    for (const CWString& strPath : m_astrTemporary)
        (void)unlink(strPath.ToUtf8().c_str());
    m_astrTemporary.clear();
}

int CEmailJob::Thread()
{
    CLogScope scope(eLogGeneral, u"CEmailJob::Thread");
    std::vector<std::string> aArguments = {"xdg-email",           "--utf8", "--subject",
                                           m_strSubject.ToUtf8(), "--body", m_strBody.ToUtf8()};
    // Each path gets an "--attach" of its own, so the number of attachments is not fixed and a
    // path may contain spaces.
    for (const CWString& strPath : m_astrAttachments) {
        aArguments.push_back("--attach");
        aArguments.push_back(strPath.ToUtf8());
    }
    const int nExit = RunAndWait(aArguments);
    // 0: handed over; 1 and 2 are the mail program's own refusals, reported like a missing one.
    scope.Log(u"%d attachments, xdg-email ended with %d", static_cast<int>(m_astrAttachments.size()), nExit);
    // The failure is posted before the done code, because handling the done code gives up the job
    // and the message still needs its list of originals.
    if (nExit != 0)
        CThreadNotificationWindow::Post(this, kCodeFailed, nExit);
    CThreadNotificationWindow::Post(this, kCodeDone, 0);
    return 0;
}

void CEmailJob::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (nCode == kCodeFailed) {
        RemoveTemporaryCopies();
        CWString strText = Translate(u"Failed to email items.");
        // -1 means the program could not be run to a normal end and 127 that it was not found. In
        // these cases the user gets the original paths to attach by hand; other exit codes show
        // the short message alone.
        if (nArgument == -1 || nArgument == 127) {
            strText += u"\r\n\r\n" + Translate(u"No mail program could be started (xdg-email, from xdg-utils). "
                                               u"Attach these files to a message in your mail program by hand:");
            for (const CWString& strPath : m_astrOriginals)
                strText += u"\r\n" + strPath;
        }
        ShowMessageBox(strText, Translate(u"Error"));
        return;
    }
    if (nCode != kCodeDone)
        return;
    // The removal is posted and not called directly, so that the tools core does not drop the job
    // while one of its own methods is still running. The tools core is looked up again at that
    // time, as it may be gone by then.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
}
