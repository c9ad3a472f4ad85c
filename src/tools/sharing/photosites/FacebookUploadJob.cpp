/*
 * Sends the images of a selection to one Facebook album. The job's constructor copies and filters
 * the selection, loads the album names and runs the dialog modally, so the user's choice is
 * settled before Thread uses it. Thread then works only if the dialog ended with OK, and takes one
 * image at a time: prepare a copy, upload it, delete it. The dialog object has to outlive its
 * window, because the worker uploads through its client and its m_strTargetAlbum. The first
 * failure or a cancel ends the loop.
 */
#include "tools/sharing/photosites/FacebookUploadJob.h"

#include <unistd.h>

#include "library/expressions/Expression.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaFile.h"
#include "platform/afx/DataExchange.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/sharing/photosites/FacebookClient.h"
#include "tools/sharing/photosites/ServiceFiles.h"

namespace {

constexpr int kExistingAlbumId = 2105;
constexpr int kAlbumListId = 2109;
constexpr int kNewAlbumId = 2107;
constexpr int kAlbumNameId = 2106;
constexpr int kDescriptionId = 1947;
constexpr int kLocationId = 2108;
constexpr int kFacebookStopTimeoutMs = 10000;
constexpr int kFacebookProgressDelayMs = 250;
constexpr int kFacebookJpegQuality = 85;

constexpr char16_t kUseExistingSetting[] = u"Facebook - Use Existing Gallery";
constexpr char16_t kLastAlbumSetting[] = u"Facebook - Last Album";
constexpr char16_t kAlbumNameSetting[] = u"Facebook - Album Name";

} // namespace

// ---- The dialog

CFacebookDlg::CFacebookDlg(CWnd* pParentWnd) : CDialog(kFacebookDlgId, pParentWnd)
{
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName)) {
        // A missing value counts as 1, and any other non-zero number is reduced to 1, so the
        // member holds a plain check state for DDX_Check.
        m_bExistingAlbum = key.ReadInt(kUseExistingSetting, 1) ? 1 : 0;
        m_strTargetAlbum = key.ReadString(kLastAlbumSetting);
    }
    // Set outside the block so that the two flags stay opposites even when the key cannot be
    // opened and m_bExistingAlbum keeps its default.
    m_bNewAlbum = m_bExistingAlbum ? 0 : 1;
}

// Defined here because destroying the unique_ptr needs the complete CFacebookClient, which the
// header only declares.
CFacebookDlg::~CFacebookDlg() = default;

CFacebookClient* CFacebookDlg::GetClient()
{
    // Made on first use and then kept, so listing, creating and uploading all go through one
    // client. The dialog keeps ownership of the returned pointer.
    if (!m_spClient)
        m_spClient = std::make_unique<CFacebookClient>();
    return m_spClient.get();
}

int CFacebookDlg::LoadAlbums()
{
    // Has to run before DoModal, since OnInitDialog fills the list from these names. An empty
    // result still returns 1; OnExistingAlbum then switches the dialog to a new album.
    m_astrAlbumNames = GetClient()->GetAlbumNames();
    return 1;
}

void CFacebookDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, kAlbumNameId, m_strAlbumName);
    DDX_Text(pDX, kLocationId, m_strLocation);
    DDX_Text(pDX, kDescriptionId, m_strDescription);
    DDX_Check(pDX, kExistingAlbumId, m_bExistingAlbum);
    DDX_Check(pDX, kNewAlbumId, m_bNewAlbum);
}

void CFacebookDlg::FillAlbumList()
{
    (void)GetClient();
    CWnd* pList = GetDlgItem(kAlbumListId);
    if (!pList)
        return;
    (void)pList->SendMessage(CB_RESETCONTENT);
    for (const CWString& strName : m_astrAlbumNames)
        (void)pList->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName.GetString()));
    // The start index -1 makes the search cover the whole list. CB_ERR stands for both no
    // remembered album and one that is no longer listed.
    const LRESULT nRow = m_strTargetAlbum.IsEmpty()
                             ? CB_ERR
                             : pList->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(m_strTargetAlbum.GetString()));
    (void)pList->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nRow == CB_ERR ? 0 : nRow));
    // The first row was selected instead, so the target must follow it. With albums "Holiday" and
    // "Home" and a remembered "Trip", the search gives CB_ERR, row 0 is selected and the target
    // becomes "Holiday".
    if (nRow == CB_ERR && m_astrAlbumNames.GetCount() > 0)
        m_strTargetAlbum = pList->GetWindowText();
}

void CFacebookDlg::OnExistingAlbum()
{
    CWnd* pExisting = GetDlgItem(kExistingAlbumId);
    CWnd* pNew = GetDlgItem(kNewAlbumId);
    if (!pExisting || !pNew)
        return;
    // With no album to pick, the check moves to the new-album button before the test below, which
    // then fails and leaves the edit fields usable.
    if (m_astrAlbumNames.GetCount() == 0) {
        (void)pExisting->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        (void)pNew->SendMessage(BM_SETCHECK, BST_CHECKED);
    }
    if (pExisting->SendMessage(BM_GETCHECK) == BST_CHECKED) {
        (void)pNew->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        for (const int nId : {kAlbumNameId, kDescriptionId, kLocationId})
            if (CWnd* pEdit = GetDlgItem(nId))
                (void)::EnableWindow(pEdit->m_hWnd, FALSE);
        if (CWnd* pList = GetDlgItem(kAlbumListId))
            (void)::EnableWindow(pList->m_hWnd, TRUE);
    }
}

void CFacebookDlg::OnNewAlbum()
{
    CWnd* pNew = GetDlgItem(kNewAlbumId);
    // Does nothing unless its button is checked, which lets OnInitDialog call both handlers
    // without asking which mode is on.
    if (!pNew || pNew->SendMessage(BM_GETCHECK) != BST_CHECKED)
        return;
    if (CWnd* pExisting = GetDlgItem(kExistingAlbumId))
        (void)pExisting->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    for (const int nId : {kAlbumNameId, kDescriptionId, kLocationId})
        if (CWnd* pEdit = GetDlgItem(nId))
            (void)::EnableWindow(pEdit->m_hWnd, TRUE);
    if (CWnd* pList = GetDlgItem(kAlbumListId))
        (void)::EnableWindow(pList->m_hWnd, FALSE);
}

BOOL CFacebookDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (const int nId : {kExistingAlbumId, kNewAlbumId, int(IDOK), int(IDCANCEL)})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    FillAlbumList();
    // This order matters: OnExistingAlbum may move the check to the new-album button, and
    // OnNewAlbum then sets the enabled states to match.
    OnExistingAlbum();
    OnNewAlbum();
    return TRUE;
}

BOOL CFacebookDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == UINT(kExistingAlbumId)) {
        OnExistingAlbum();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == UINT(kNewAlbumId)) {
        OnNewAlbum();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CFacebookDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_bNewAlbum) {
        // Returning without EndDialog keeps the dialog open for another try.
        if (m_strAlbumName.IsEmpty()) {
            ShowMessageBox(Translate(u"Please enter a valid album name!"), Translate(u"Information"));
            return;
        }
        const int bCreated = GetClient()->CreateAlbum(m_strAlbumName, m_strLocation, m_strDescription);
        m_strTargetAlbum = m_strAlbumName;
        if (bCreated) {
            CSettingsKey key;
            if (key.Open(kPreferencesKeyName, kSettingsCreate))
                (void)key.WriteString(kAlbumNameSetting, m_strTargetAlbum);
        }
    } else if (m_bExistingAlbum) {
        if (CWnd* pList = GetDlgItem(kAlbumListId))
            m_strTargetAlbum = pList->GetWindowText();
    }
    EndDialog(IDOK);
}

int CFacebookDlg::UploadFile(const CWString& strPath, const CWString& strCaption)
{
    // Called from the worker after the dialog has closed, so it must not touch any control.
    return GetClient()->UploadToAlbum(strPath, m_strTargetAlbum, strCaption);
}

// ---- The job

CFacebookUploadJob::CFacebookUploadJob(const CMediaInfoArray& files)
    : m_spFiles(std::make_unique<CMediaInfoArray>(files))
{
    // Filters the job's own copy; the caller's list keeps its other files.
    m_spFiles->FilterBySearch(BuildFieldSearch(kFieldMediaType, u"Image"), -1, nullptr);
    // Leaves m_spDialog null and m_bConfirmed false. Thread copes with that because it uses the
    // dialog only when confirmed.
    if (m_spFiles->GetCount() == 0) {
        ShowMessageBox(Translate(u"Please select at least one image file."), Translate(u"Information"));
        return;
    }
    m_spDialog = std::make_unique<CFacebookDlg>();
    if (m_spDialog->LoadAlbums())
        m_bConfirmed = m_spDialog->DoModal() == IDOK;
}

CFacebookUploadJob::~CFacebookUploadJob()
{
    // Called here and not left to the base class, because the members Thread works with are
    // destroyed once this body ends.
    Stop(kFacebookStopTimeoutMs);
}

void CFacebookUploadJob::Launch(const CMediaInfoArray& files)
{
    // The constructor runs while the argument is built, so the dialog is already closed when the
    // base class receives the job.
    CServiceUploadJob::Launch(std::make_unique<CFacebookUploadJob>(files), u"Facebook");
}

CWString CFacebookUploadJob::PrepareFile(CMediaFile* pFile)
{
    const CWString strPath = pFile->GetString(kFieldFilename);
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->LoadFile(strPath.View()))
        return CWString();
    // One side over the limit is enough: 1200 by 500 is resized, while exactly 600 by 600 is not.
    if (spImage->GetWidth() > kFacebookMaxSide || spImage->GetHeight() > kFacebookMaxSide) {
        if (m_spProgress)
            m_spProgress->SetText(
                CWString::FormatNew(Translate(u"Resizing %s").GetString(), ServiceFileName(strPath)).View());
        (void)spImage->Resize(kFacebookMaxSide, kFacebookMaxSide, true, false);
    }
    // Small pictures and existing JPEGs are written anew as well, so the upload gets a temporary
    // copy and the caller can delete it without touching the library file.
    CWString strCopy;
    MakeUniqueFileName(strCopy, ServiceFileTitle(strPath), u"jpg", false, true, GetTempFolder());
    return spImage->SaveJpeg(strCopy.View(), kFacebookJpegQuality) ? strCopy : CWString();
}

int CFacebookUploadJob::Thread()
{
    CLogScope scope(eLogGeneral, u"CFacebookUploadJob::Thread");
    if (m_bConfirmed) {
        m_spProgress = CreateBusyDisplay(nullptr, Translate(u"Uploading Images..."), kFacebookProgressDelayMs,
                                         kBusyShowCancel);
        bool bGood = true;
        int nSent = 0;
        for (int i = 0; i < m_spFiles->GetCount() && bGood; ++i) {
            CMediaFile* pFile = m_spFiles->GetFileAt(i);
            // A missing record is skipped; it is neither counted nor treated as a failure.
            if (!pFile)
                continue;
            const CWString strCopy = PrepareFile(pFile);
            const CWString strCaption = EvaluateExpression(u"[CAPTION]", pFile);
            if (m_spProgress && strCopy.IsNotEmpty())
                m_spProgress->SetText(
                    CWString::FormatNew(Translate(u"Uploading %s").GetString(), ServiceFileName(strCopy)).View());
            // An empty copy name skips the upload and counts as a failure, just like a refused
            // upload.
            const int bSent = strCopy.IsNotEmpty() && m_spDialog->UploadFile(strCopy, strCaption);
            // The copy was only made for the upload.
            if (strCopy.IsNotEmpty())
                (void)unlink(strCopy.ToUtf8().c_str());
            if (!bSent) {
                ShowMessageBox(u"Upload Failed", u"Error!");
                bGood = false;
            } else {
                ++nSent;
            }
            // Looked at only between files, so a running upload is finished first. Cancelling
            // during the third of five, if that one succeeds, logs 3 and shows no success message.
            if (m_spProgress && m_spProgress->IsCancelled())
                bGood = false;
        }
        if (m_spProgress)
            m_spProgress->Destroy();
        m_spProgress.reset();
        scope.Log(u"%d photos uploaded", nSent);
        if (bGood)
            ShowMessageBox(Translate(u"Images Uploaded."), Translate(u"Information"));
    } else if (m_spFiles->GetCount() > 0) {
        // Reached when the dialog did not end with OK. An empty selection stays silent here, as
        // the constructor has already reported it.
        ShowMessageBox(Translate(u"Upload Failed"), Translate(u"Information"));
    }
    m_spFiles->RemoveAll();
    // Both paths end here, and FinishJob comes last so that no member is used after it.
    FinishJob();
    return 1;
}
