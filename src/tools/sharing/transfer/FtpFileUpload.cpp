/*
 * Uploads the selected library files to an FTP server, from the dialog to the closing count.
 * UploadFilesByFtp reads the stored servers into the job and the dialog, shows the dialog, copies
 * its answers into the job, saves the server list and starts the transfer; a failed connection
 * leads back to the dialog. The transfer splits the address, connects, enters the server folder
 * and sends the files one after another under names unique within this upload. Host, path and
 * login with the same index belong to one server, in the preferences as in the arrays of job and
 * dialog.
 */
#include "tools/sharing/transfer/FtpFileUpload.h"

#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/afx/DataExchange.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/FtpConnection.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"
#include "tools/sharing/transfer/FtpUploader.h"

namespace {

constexpr int kAddressComboId = 1673;
constexpr int kCountTextId = 1753;
constexpr int kPortId = 1656;
constexpr int kAnonymousId = 1752;
constexpr int kLoginId = 1657;
constexpr int kPathId = 1827;
constexpr int kPasswordId = 1737;
// Bounds the search for a free name, so the loop in MakeRemoteName ends whatever the list holds.
constexpr int kMaxNameSuffix = 9999;

// pszValue is a format with one %i: u"FtpHost%i" and slot 2 give "FtpHost2".
CWString SlotName(const char16_t* pszValue, int nSlot)
{
    return CWString::FormatNew(pszValue, nSlot);
}

void ShowFtpInformation(const CWString& strText)
{
    ShowMessageBox(strText, Translate(u"Information"));
}

} // namespace

ZNFtpUpload::ZNFtpUpload(CWnd* pParentWnd) : CDialog(kFtpUploadDlgId, pParentWnd)
{
}

// The captions already in the dialog serve as the keys for their own translation.
BOOL ZNFtpUpload::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (const int nId : {kAnonymousId, int(IDOK), int(IDCANCEL)})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    return TRUE;
}

// Call this before the dialog first loads its controls, since the combo box is filled from these
// arrays on that load alone. An index outside 0 to 4 is ignored.
void ZNFtpUpload::SetStoredHost(const CWString& strHost, const CWString& strPath, const CWString& strLogin, int nIndex)
{
    if (nIndex < 0 || nIndex >= kFtpStoredServers)
        return;
    m_astrHosts[nIndex] = strHost;
    m_astrPaths[nIndex] = strPath;
    m_astrLogins[nIndex] = strLogin;
}

void ZNFtpUpload::DoDataExchange(CDataExchange* pDX)
{
    // Only the first load takes address, login and path from slot 0; later loads show the members
    // as they stand, so what the user entered is not replaced.
    if (!m_bInitialised && !pDX->m_bSaveAndValidate) {
        m_bInitialised = true;
        if (CWnd* pCombo = GetDlgItem(kAddressComboId)) {
            for (const CWString& strHost : m_astrHosts)
                if (!strHost.IsEmpty())
                    (void)pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strHost.GetString()));
            (void)pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
            (void)pCombo->SendMessage(CB_SETCURSEL, 0);
            // Row 0 is the latest server, so address, login and path are all preset from slot 0.
            // With nothing stored, row 0 is the empty row.
            m_strAddress = m_astrHosts[0];
        }
        m_strLogin = m_astrLogins[0];
        m_strPath = m_astrPaths[0];
    }
    if (CWnd* pCombo = GetDlgItem(kAddressComboId)) {
        if (pDX->m_bSaveAndValidate)
            m_strAddress = pCombo->GetWindowText();
        else
            pCombo->SetWindowText(m_strAddress.GetString());
    }
    DDX_Text(pDX, kPortId, m_strPort);
    DDX_Text(pDX, kPathId, m_strPath);
    DDX_Text(pDX, kLoginId, m_strLogin);
    DDX_Text(pDX, kPasswordId, m_strPassword);
    DDX_Check(pDX, kAnonymousId, m_bAnonymous);
    // The count is display only: it is written in both directions and never read back.
    SetDlgItemText(kCountTextId, m_strCountText.GetString());
    if (!pDX->m_bSaveAndValidate)
        OnAnonymousLogin();
}

BOOL ZNFtpUpload::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == UINT(kAnonymousId) && nCode == BN_CLICKED) {
        OnAnonymousLogin();
        return TRUE;
    }
    if (nID == UINT(kAddressComboId) && nCode == CBN_SELCHANGE) {
        OnHostSelChange();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// The check box, not the member, decides here, so on a load this must run after DDX_Check has set
// the box. The login and password fields are disabled but keep their text.
void ZNFtpUpload::OnAnonymousLogin()
{
    CWnd* pBox = GetDlgItem(kAnonymousId);
    if (!pBox)
        return;
    m_bAnonymous = pBox->SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0;
    for (const int nId : {kLoginId, kPasswordId})
        if (CWnd* pEdit = GetDlgItem(nId))
            (void)pEdit->EnableWindow(m_bAnonymous ? FALSE : TRUE);
}

// Turns the chosen row back into a slot by counting the hosts that are not empty. With slots 0 and
// 1 filled, rows 0 and 1 match them, while row 2, the empty one, matches none and leaves login and
// path cleared. The same happens for -1, when there is no selection.
void ZNFtpUpload::OnHostSelChange()
{
    CWnd* pCombo = GetDlgItem(kAddressComboId);
    const int nSelected = pCombo ? static_cast<int>(pCombo->SendMessage(CB_GETCURSEL)) : -1;
    // The rows follow the stored hosts that are not empty; the last, empty row clears.
    int nRow = 0;
    m_strLogin.Empty();
    m_strPath.Empty();
    for (int i = 0; i < kFtpStoredServers; ++i) {
        if (m_astrHosts[i].IsEmpty())
            continue;
        if (nRow++ == nSelected) {
            m_strLogin = m_astrLogins[i];
            m_strPath = m_astrPaths[i];
        }
    }
    SetDlgItemText(kLoginId, m_strLogin.GetString());
    SetDlgItemText(kPathId, m_strPath.GetString());
}

void ZNFtpUpload::OnOK()
{
    (void)UpdateData(TRUE);
    // The trims work on the members, so the controls have to be read into them first.
    m_strAddress.TrimChar(u'/');
    m_strPath.TrimChar(u'/');
    EndDialog(IDOK);
}

CFtpUploadJob::CFtpUploadJob() = default;

CFtpUploadJob::~CFtpUploadJob() = default;

// Stops at the first slot without a host, so servers stored behind a gap would not be seen;
// SaveServerList numbers its slots without gaps. pDialog may be null, and then only the job's
// lists are filled.
void CFtpUploadJob::ReadStoredServers(ZNFtpUpload* pDialog)
{
    m_astrHosts = {};
    m_astrPaths = {};
    m_astrLogins = {};
    for (int i = 0; i < kFtpStoredServers; ++i) {
        m_astrHosts[i] = g_PreferencesKey.ReadString(SlotName(u"FtpHost%i", i));
        if (m_astrHosts[i].IsEmpty())
            break;
        m_astrPaths[i] = g_PreferencesKey.ReadString(SlotName(u"FtpPath%i", i));
        m_astrLogins[i] = g_PreferencesKey.ReadString(SlotName(u"FtpLogin%i", i));
        if (pDialog)
            pDialog->SetStoredHost(m_astrHosts[i], m_astrPaths[i], m_astrLogins[i], i);
    }
}

// Works from the lists in memory, so ReadStoredServers must have run before; overwriting a slot
// then loses no older server. With A, B, C stored and B chosen, the slots become B, A, C. With
// five others stored, the one in slot 4 drops out.
void CFtpUploadJob::SaveServerList()
{
    const auto fnWrite = [](int nSlot, const CWString& strHost, const CWString& strPath, const CWString& strLogin) {
        (void)g_PreferencesKey.WriteString(SlotName(u"FtpHost%i", nSlot), strHost);
        if (!strPath.IsEmpty())
            (void)g_PreferencesKey.WriteString(SlotName(u"FtpPath%i", nSlot), strPath);
        if (!strLogin.IsEmpty())
            (void)g_PreferencesKey.WriteString(SlotName(u"FtpLogin%i", nSlot), strLogin);
    };
    fnWrite(0, m_strHost, m_strPath, m_strLogin);
    int nNext = 1;
    for (int i = 0; i < kFtpStoredServers && nNext < kFtpStoredServers; ++i) {
        if (m_astrHosts[i].IsEmpty() || m_astrHosts[i] == m_strHost)
            continue;
        fnWrite(nNext++, m_astrHosts[i], m_astrPaths[i], m_astrLogins[i]);
    }
}

void CFtpUploadJob::SplitAddress()
{
    const int nDot = m_strHost.Find(u'.');
    const int nSlash = nDot > 0 ? m_strHost.Find(u'/', nDot + 1) : -1;
    if (nSlash < 0) {
        m_strRemoteFolder = m_strPath;
        return;
    }
    m_strRemoteFolder = m_strHost.MidFrom(nSlash + 1);
    if (!m_strPath.IsEmpty()) {
        CWString strPath = m_strPath;
        strPath.TrimRightSet(u"/");
        if (!strPath.StartsWith(u"/", ECase::Sensitive))
            m_strRemoteFolder += u"/";
        m_strRemoteFolder += strPath;
    }
    m_strHost = m_strHost.Left(nSlash);
}

// The stars around each name make the search match whole names: "b.jpg" is not found in
// "*ab.jpg*". Sending "a.jpg" twice gives "a.jpg" and "a_1.jpg", with the list then
// "*a.jpg*a_1.jpg*". Only the last dot starts the extension, so "a.tar.gz" becomes "a.tar_1.gz".
CWString CFtpUploadJob::MakeRemoteName(const CWString& strFileName, CWString& strUsedNames)
{
    const int nDot = strFileName.ReverseFind(u'.');
    const CWString strExtension = nDot < 0 ? CWString() : strFileName.MidFrom(nDot);
    const CWString strBase = nDot < 0 ? strFileName : strFileName.Left(nDot);
    CWString strSuffix;
    // The first test has an empty suffix and so tries the file's own name.
    for (int n = 0; strUsedNames.Find(u"*" + strBase + strSuffix + strExtension + u"*") >= 0 && n < kMaxNameSuffix;) {
        ++n;
        strSuffix = CWString::FormatNew(u"_%i", n);
    }
    const CWString strRemote = strBase + strSuffix + strExtension;
    strUsedNames += strRemote + u"*";
    return strRemote;
}

// Needs the connected uploader, so Transfer calls it only after Connect has succeeded.
int CFtpUploadJob::EnterRemoteFolder()
{
    CWString strFailed;
    if (m_spUploader->GetConnection()->EnterOrCreateFolderPath(m_strRemoteFolder, strFailed))
        return 1;
    ShowFtpInformation(Translate(u"Unable to create directory"));
    return 0;
}

// Returns 0 only when the connection fails. A server folder that can't be entered still gives 1,
// so the dialog does not come back for it.
int CFtpUploadJob::Transfer(const CMediaInfoArray& files)
{
    CLogScope scope(eLogGeneral, u"CFtpUploadJob::Transfer");
    SplitAddress();
    const int nPortText = ParseLeadingInt(m_strPort.View());
    // A port outside 1 to 65535 falls back to 21: "2121" is used as it is, "0" and "70000" become
    // 21.
    const int nPort = nPortText > 0 && nPortText < 65536 ? nPortText : 21;
    m_spUploader = std::make_unique<CFtpUploader>();
    if (!m_spUploader->Connect(m_strHost, m_bAnonymous ? CWString() : m_strLogin,
                               m_bAnonymous ? CWString() : m_strPassword, nPort)) {
        ShowFtpInformation(Translate(u"Unable to connect to host"));
        m_spUploader.reset();
        return 0;
    }
    m_nTransferred = 0;
    m_nAttempted = 0;
    const int nCount = files.GetCount();
    if (EnterRemoteFolder()) {
        std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(nullptr, Translate(u"Uploading File(s)..."), 0,
                                                                 kBusyShowCancel);
        CWString strUsedNames = u"*";
        for (int i = 0; i < nCount; ++i) {
            const CWString strLocal = files.GetFieldByNameAt(i, u"Filename");
            // Entries without a file record or a path are passed over and not counted as
            // attempted.
            if (!files.GetFileAt(i) || strLocal.IsEmpty())
                continue;
            const int nSlash = strLocal.ReverseFind(u'/');
            // Without a slash nSlash is -1, and MidFrom(0) takes the whole text.
            const CWString strRemote = MakeRemoteName(strLocal.MidFrom(nSlash + 1), strUsedNames);
            if (spBusy)
                spBusy->SetText(
                    CWString::FormatNew(Translate(u"Uploading: %s  (%i of %i)").GetString(), strRemote, i + 1, nCount)
                        .View());
            // PutFile runs on this same thread, so waiting window messages, a click on Cancel
            // among them, are handled here between files.
            PumpWindowMessages();
            if (m_spUploader->PutFile(strLocal, strRemote))
                ++m_nTransferred;
            ++m_nAttempted;
            if (spBusy && spBusy->IsCancelled()) {
                // After a cancel the closing message counts against the whole selection: stopping
                // after 3 good files of 10 reads "3 of 10".
                m_nAttempted = nCount;
                break;
            }
        }
        if (spBusy)
            spBusy->Destroy();
    }
    m_spUploader.reset();
    scope.Log(u"%d of %d files transferred", m_nTransferred, m_nAttempted);
    ShowFtpInformation(
        CWString::FormatNew(Translate(u"%i of %i files transferred").GetString(), m_nTransferred, m_nAttempted));
    return 1;
}

// The returned job is never null, also when nothing was selected or the user cancelled. The dialog
// object outlives each round, so after a failed connection the user's entries are still there;
// only the port is set back to 21.
std::unique_ptr<CFtpUploadJob> UploadFilesByFtp(const CMediaInfoArray& files)
{
    auto spJob = std::make_unique<CFtpUploadJob>();
    if (files.GetCount() == 0) {
        ShowFtpInformation(Translate(u"Please select the files you want to upload."));
        return spJob;
    }
    CFTPUploadDlg dialog;
    for (;;) {
        dialog.m_strPort = u"21";
        dialog.m_strCountText = CWString::FormatNew(u"%i", files.GetCount());
        spJob->ReadStoredServers(&dialog);
        dialog.m_bAnonymous = spJob->m_bAnonymous;
        if (dialog.DoModal() != IDOK)
            return spJob;
        spJob->m_strHost = dialog.m_strAddress;
        spJob->m_strPath = dialog.m_strPath;
        spJob->m_strPort = dialog.m_strPort;
        spJob->m_bAnonymous = dialog.m_bAnonymous;
        spJob->m_strLogin = dialog.m_bAnonymous ? CWString() : dialog.m_strLogin;
        spJob->m_strPassword = dialog.m_bAnonymous ? CWString() : dialog.m_strPassword;
        // Must come before Transfer, where SplitAddress cuts the folder off m_strHost; saved here,
        // the address keeps its folder. It is remembered even if the connection then fails.
        spJob->SaveServerList();
        if (spJob->Transfer(files) != 0)
            return spJob;
    }
}
