/*
 * Runs the web gallery dialog and decides where a gallery is written and which folder may be
 * erased for it. Values travel from the preferences into members, through DoDataExchange to the
 * controls and back, and return to the preferences on OK. A build, for the preview or for the job,
 * first passes PrepareOutputFolder and then runs a generator on the chosen template folder.
 * Control over erasing rests on the marker file, so each path that accepts a folder also writes
 * the marker. The address helpers split the typed FTP path and complete the web address for the
 * job.
 */
#include "tools/sharing/gallery/HTMLGalleryDlg.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/afx/DataExchange.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/FindFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/sharing/gallery/WebGalleryGenerator.h"

namespace {

constexpr int kTemplateComboId = 2047;
constexpr int kTitleId = 2026;
constexpr int kDescriptionId = 2025;
constexpr int kOutputFolderId = 1794;
constexpr int kBrowseId = 2027;
constexpr int kFtpPathId = 2035;
constexpr int kPortId = 2032;
constexpr int kWebUrlId = 1947;
constexpr int kLoginId = 2029;
constexpr int kPasswordId = 2028;
constexpr int kCapFilesId = 2057;
constexpr int kAnonymousId = 2030;
constexpr int kRememberPasswordId = 2036;
constexpr int kUploadId = 2034;
constexpr int kSaveLocalId = 2041;
constexpr int kOpenInBrowserId = 2048;
constexpr int kPreviewId = 2052;

// The controls that matter only for an upload; they are switched on and off together.
constexpr int kUploadControls[] = {kLoginId,  kPortId, kPasswordId, kWebUrlId, kAnonymousId, kRememberPasswordId,
                                   kFtpPathId};

CWString GalleryFolder()
{
    return GetInstallFolder() + u"Data/Web Gallery/";
}

// Brings a folder to exactly one closing slash, so that paths can be compared as text: "/a//" and
// "/a" both give "/a/". The root stays "/", and an empty name becomes "/" too.
CWString WithSlash(const CWString& strFolder)
{
    CWString str = strFolder;
    while (str.GetLength() > 1 && str[str.GetLength() - 1] == u'/')
        str = str.Left(str.GetLength() - 1);
    return str == u"/" ? str : str + u"/";
}

// The entries of a folder but "Thumbs.db" and our marker; -1 when it cannot be read.
int CountOtherEntries(const CWString& strFolder, bool& bMarker)
{
    // The marker is reported apart and not counted, so a folder holding nothing but the marker
    // gives 0 with bMarker set.
    bMarker = false;
    DIR* pDir = opendir(strFolder.ToUtf8().c_str());
    if (!pDir)
        return -1;
    int nCount = 0;
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string strName = pEntry->d_name;
        if (strName == "." || strName == ".." || strName == "Thumbs.db")
            continue;
        if (CWString::FromUtf8(strName) == kGalleryMarkerName)
            bMarker = true;
        else
            ++nCount;
    }
    closedir(pDir);
    return nCount;
}

// Marks a folder as one the program may erase again.
void WriteMarker(const CWString& strFolder)
{
    // The file's presence is the whole message, so nothing is written into it. O_CREAT without
    // O_TRUNC or O_EXCL leaves a marker that is already there as it is.
    const int nFd = open((strFolder + kGalleryMarkerName).ToUtf8().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (nFd >= 0)
        close(nFd);
}

} // namespace

// Takes each subfolder of the gallery folder as a template, in the order the file system lists
// them. An unreadable gallery folder gives an empty list.
CWStringArray GetGalleryTemplateNames()
{
    CWStringArray aNames;
    DIR* pDir = opendir(GalleryFolder().ToUtf8().c_str());
    if (!pDir)
        return aNames;
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string strName = pEntry->d_name;
        if (strName != "." && strName != ".." && FolderExists(GalleryFolder() + CWString::FromUtf8(strName)))
            aNames.Add(CWString::FromUtf8(strName));
    }
    closedir(pDir);
    return aNames;
}

// Both sides go through WithSlash, so a closing slash makes no difference. The match is exact: a
// subfolder of a protected folder is not protected itself. An empty name turns into "/" and is
// therefore refused.
bool IsProtectedFolder(const CWString& strFolder)
{
    const CWString strPath = WithSlash(strFolder);
    const char* pszHome = std::getenv("HOME");
    // Without HOME the entry must stay empty and be skipped below; WithSlash would turn it into
    // "/".
    const CWString strHome = pszHome ? WithSlash(CWString::FromUtf8(pszHome)) : CWString();
    for (const CWString& strProtected :
         {CWString(u"/"), strHome, WithSlash(GetMyMusicFolder()), WithSlash(GetMyDocumentsFolder()),
          WithSlash(GetMyPicturesFolder()), WithSlash(GetMyVideosFolder()), WithSlash(GetApplicationDataFolder()),
          WithSlash(GetSettingsFolder()), WithSlash(GetTempFolder())})
        if (strProtected.GetLength() > 0 && strPath == strProtected)
            return true;
    return false;
}

CHTMLGalleryDlg::CHTMLGalleryDlg(CMediaInfoArray* pFiles, CWnd* pParentWnd)
    : CDialog(kHTMLGalleryDlgId, pParentWnd), m_pFiles(pFiles)
{
    // The settings come first, because GetOutputFolder depends on the custom folder flag and path
    // they load. Without a custom folder the edit field then shows the temporary gallery folder.
    ReadSettings();
    m_strOutputFolder = GetOutputFolder();
}

CHTMLGalleryDlg::~CHTMLGalleryDlg() = default;

// Fills the members with the stored values or their defaults. The password has no entry here, so
// it starts empty each time the dialog is made.
void CHTMLGalleryDlg::ReadSettings()
{
    CSettingsKey& key = g_PreferencesKey;
    m_strTitle = key.ReadString(u"HTML Gallery Creator - Title", u"My Gallery");
    m_strDescription = key.ReadString(u"HTML Gallery Creator - Description");
    m_bUseCustomFolder = key.ReadInt(u"HTML Gallery Upload - Use Custom Directory", 0);
    m_strOutputFolder = key.ReadString(u"HTML Gallery Creator - Output Dir");
    m_strFtpPath = key.ReadString(u"HTML Gallery Upload - Address");
    m_strStoredPath = key.ReadString(u"HTML Gallery Upload - Path");
    m_strWebUrl = key.ReadString(u"HTML Gallery Upload - Web URL");
    m_strPort = key.ReadString(u"HTML Gallery Upload - Port", u"21");
    m_strLogin = key.ReadString(u"HTML Gallery Upload - Login");
    m_bRememberPassword = key.ReadInt(u"HTML Gallery Upload - RMPW", 0);
    m_bAnonymous = key.ReadInt(u"HTML Gallery Upload - Anon", 0);
    m_bUpload = key.ReadInt(u"HTML Gallery Upload - Upload", 0);
    m_strTemplate = key.ReadString(u"HTML Gallery Upload - Template", kDefaultGalleryTemplate);
    m_bOpenInBrowser = key.ReadInt(u"HTML Gallery Upload - Open in Browser", 1);
    m_bCapFiles = key.ReadInt(u"HTML Gallery Creator - Cap Files", 0);
    // Kept apart from m_bCapFiles, which DoDataExchange overwrites; the two radio handlers set the
    // check box from this copy.
    m_bStoredCapFiles = m_bCapFiles;
}

// Called from OnOK alone, after the controls were read, so leaving the dialog by Cancel keeps the
// earlier settings.
void CHTMLGalleryDlg::WriteSettings()
{
    CSettingsKey& key = g_PreferencesKey;
    (void)key.WriteString(u"HTML Gallery Creator - Title", m_strTitle);
    (void)key.WriteString(u"HTML Gallery Creator - Description", m_strDescription);
    (void)key.WriteString(u"HTML Gallery Creator - Output Dir", m_strOutputFolder);
    (void)key.WriteString(u"HTML Gallery Upload - Address", m_strFtpPath);
    (void)key.WriteString(u"HTML Gallery Upload - Path", m_strStoredPath);
    (void)key.WriteString(u"HTML Gallery Upload - Login", m_strLogin);
    (void)key.WriteInt(u"HTML Gallery Upload - RMPW", m_bRememberPassword);
    (void)key.WriteInt(u"HTML Gallery Upload - Anon", m_bAnonymous);
    (void)key.WriteInt(u"HTML Gallery Upload - Upload", m_bUpload);
    (void)key.WriteString(u"HTML Gallery Upload - Port", m_strPort);
    (void)key.WriteInt(u"HTML Gallery Upload - Use Custom Directory", m_bUseCustomFolder);
    (void)key.WriteInt(u"HTML Gallery Upload - Open in Browser", m_bOpenInBrowser);
    (void)key.WriteString(u"HTML Gallery Upload - Web URL", m_strWebUrl);
    // A password is never kept in the settings.
    (void)key.WriteString(u"HTML Gallery Upload - PWD", CWString());
    (void)key.WriteString(u"HTML Gallery Upload - Template", m_strTemplate);
    (void)key.WriteInt(u"HTML Gallery Creator - Cap Files", m_bCapFiles);
}

BOOL CHTMLGalleryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (const int nId : {kBrowseId, kCapFilesId, kAnonymousId, kRememberPasswordId, kUploadId, kSaveLocalId,
                          kOpenInBrowserId, kPreviewId, int(IDOK), int(IDCANCEL)})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    FillTemplateCombo();
    // Both handlers are called, but each returns at once unless its own radio button is checked,
    // so the stored choice decides which controls start enabled.
    OnUploadFtp();
    OnSaveLocal();
    CLogScope scope(eLogGeneral, u"CHTMLGalleryDlg::OnInitDialog");
    scope.Log(u"Web Gallery Creator for %d files", m_pFiles ? m_pFiles->GetCount() : 0);
    return TRUE;
}

// Fills the combo box in the order of m_astrTemplateNames, since DoDataExchange uses the selected
// position as an index into that array. The two must stay in step: sorting one alone would pick
// the wrong template.
void CHTMLGalleryDlg::FillTemplateCombo()
{
    CWnd* pCombo = GetDlgItem(kTemplateComboId);
    m_astrTemplateNames = GetGalleryTemplateNames();
    if (!pCombo)
        return;
    (void)pCombo->SendMessage(CB_RESETCONTENT);
    int nSelect = -1;
    int nDefault = -1;
    for (int i = 0; i < m_astrTemplateNames.GetCount(); ++i) {
        (void)pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_astrTemplateNames[i].GetString()));
        // The stored name is matched without regard to case, and the first hit wins.
        if (nSelect < 0 && m_astrTemplateNames[i].CompareNoCase(m_strTemplate) == 0)
            nSelect = i;
        if (nDefault < 0 && m_astrTemplateNames[i] == kDefaultGalleryTemplate)
            nDefault = i;
    }
    // The stored template is gone, so the default takes its place. With the names "A" and
    // "Slideshow Gray" and a stored "Old", nSelect stays -1, nDefault is 1 and entry 1 is
    // selected; without the default folder the choice falls on entry 0.
    if (nSelect < 0) {
        m_strTemplate = kDefaultGalleryTemplate;
        nSelect = nDefault >= 0 ? nDefault : 0;
    }
    (void)pCombo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect));
}

// Moves the values between members and controls in the direction pDX gives. The template is
// handled apart, and only when saving, because its value comes from a list position and not from
// text.
void CHTMLGalleryDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, kTitleId, m_strTitle);
    DDX_Text(pDX, kDescriptionId, m_strDescription);
    DDX_Text(pDX, kOutputFolderId, m_strOutputFolder);
    DDX_Text(pDX, kFtpPathId, m_strFtpPath);
    DDX_Text(pDX, kPortId, m_strPort);
    DDX_Text(pDX, kWebUrlId, m_strWebUrl);
    DDX_Text(pDX, kLoginId, m_strLogin);
    DDX_Text(pDX, kPasswordId, m_strPassword);
    DDX_Check(pDX, kCapFilesId, m_bCapFiles);
    DDX_Check(pDX, kAnonymousId, m_bAnonymous);
    DDX_Check(pDX, kRememberPasswordId, m_bRememberPassword);
    DDX_Check(pDX, kUploadId, m_bUpload);
    DDX_Check(pDX, kSaveLocalId, m_bUseCustomFolder);
    DDX_Check(pDX, kOpenInBrowserId, m_bOpenInBrowser);
    if (pDX->m_bSaveAndValidate) {
        if (CWnd* pCombo = GetDlgItem(kTemplateComboId)) {
            const int nSelected = static_cast<int>(pCombo->SendMessage(CB_GETCURSEL));
            // With no selection the index is negative and m_strTemplate keeps its value.
            if (nSelected >= 0 && nSelected < m_astrTemplateNames.GetCount())
                m_strTemplate = m_astrTemplateNames[nSelected];
        }
    }
}

// Handles the clicks on the dialog's own buttons; other notifications and ids, OK and Cancel among
// them, go on to the base class.
BOOL CHTMLGalleryDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode != BN_CLICKED)
        return CDialog::OnCmdMsg(nID, nCode);
    switch (static_cast<int>(nID)) {
    case kBrowseId:
        OnBrowse();
        return TRUE;
    case kUploadId:
        OnUploadFtp();
        return TRUE;
    case kSaveLocalId:
        OnSaveLocal();
        return TRUE;
    case kPreviewId:
        OnPreview();
        return TRUE;
    default:
        return CDialog::OnCmdMsg(nID, nCode);
    }
}

void CHTMLGalleryDlg::EnableUploadControls(bool bEnable)
{
    for (const int nId : kUploadControls)
        if (CWnd* pControl = GetDlgItem(nId))
            (void)pControl->EnableWindow(bEnable ? TRUE : FALSE);
}

void CHTMLGalleryDlg::OnUploadFtp()
{
    // The handler is also called while the dialog opens, so it asks the button for its state
    // instead of assuming it was just clicked.
    CWnd* pRadio = GetDlgItem(kUploadId);
    if (!pRadio || pRadio->SendMessage(BM_GETCHECK) != BST_CHECKED)
        return;
    if (CWnd* pCap = GetDlgItem(kCapFilesId)) {
        (void)pCap->EnableWindow(TRUE);
        (void)pCap->SendMessage(BM_SETCHECK, m_bStoredCapFiles ? BST_CHECKED : BST_UNCHECKED);
    }
    EnableUploadControls(true);
    if (CWnd* pOpen = GetDlgItem(kOpenInBrowserId))
        (void)pOpen->EnableWindow(TRUE);
}

// The counterpart of OnUploadFtp for a local gallery: the server fields are disabled, while
// capping and opening the result stay available.
void CHTMLGalleryDlg::OnSaveLocal()
{
    CWnd* pRadio = GetDlgItem(kSaveLocalId);
    if (!pRadio || pRadio->SendMessage(BM_GETCHECK) != BST_CHECKED)
        return;
    if (CWnd* pCap = GetDlgItem(kCapFilesId)) {
        (void)pCap->EnableWindow(TRUE);
        (void)pCap->SendMessage(BM_SETCHECK, m_bStoredCapFiles ? BST_CHECKED : BST_UNCHECKED);
    }
    EnableUploadControls(false);
    if (CWnd* pOpen = GetDlgItem(kOpenInBrowserId))
        (void)pOpen->EnableWindow(TRUE);
}

void CHTMLGalleryDlg::OnBrowse()
{
    const CWString strFolder = BrowseForFolder(
        m_hWnd, Translate(u"Select a directory for your gallery.  (Directory will be erased.)"), m_strOutputFolder);
    // An empty result leaves the folder as it was. A new folder must reach the edit field before
    // the UpdateData below, which would otherwise read the old text back over the member.
    if (!strFolder.IsEmpty()) {
        m_strOutputFolder = strFolder;
        SetDlgItemText(kOutputFolderId, m_strOutputFolder.GetString());
    }
    (void)UpdateData(TRUE);
}

// Reads the controls, settles the output folder, then stores the settings and closes. A custom
// folder is checked and, if need be, erased here on the UI thread. When the worker's BuildGallery
// prepares it again, it finds just the marker and so asks nothing.
void CHTMLGalleryDlg::OnOK()
{
    if (GetDlgItemText(kOutputFolderId).IsEmpty())
        OnBrowse();
    (void)UpdateData(TRUE);
    // A folder that is not ours to erase is refused here, so the user can pick another.
    if (m_bUseCustomFolder && !m_strOutputFolder.IsEmpty() && !PrepareOutputFolder())
        return;
    WriteSettings();
    EndDialog(IDOK);
}

// Builds the whole gallery with the current values before returning, on the UI thread and without
// a cancel flag. It writes to the real output folder, so a custom folder that already holds a
// gallery brings up the erase question.
void CHTMLGalleryDlg::OnPreview()
{
    (void)UpdateData(TRUE);
    if (!m_pFiles || m_pFiles->GetCount() == 0)
        return;
    const CWString strIndex = BuildGallery();
    if (!strIndex.IsEmpty())
        (void)OpenUrl(strIndex);
    else
        ShowMessageBox(Translate(u"Error creating gallery!"), Translate(u"Information"));
}

// The custom folder counts only when its flag is set and a path is given; otherwise the gallery
// goes to "WebGallery/" in the temporary folder. The result ends in a slash, so file names can be
// appended directly.
CWString CHTMLGalleryDlg::GetOutputFolder() const
{
    if (m_bUseCustomFolder && !m_strOutputFolder.IsEmpty())
        return WithSlash(m_strOutputFolder);
    return GetTempFolder() + u"WebGallery/";
}

CWString CHTMLGalleryDlg::GetTemplateFolder() const
{
    return GalleryFolder() + (m_strTemplate.IsEmpty() ? CWString(kDefaultGalleryTemplate) : m_strTemplate) + u"/";
}

// Returns 0 after telling the user when the folder is protected, 1 otherwise. It looks at the path
// alone, not at the contents.
int CHTMLGalleryDlg::CheckOutputFolder(const CWString& strFolder)
{
    if (IsProtectedFolder(strFolder)) {
        ShowMessageBox(CWString::FormatNew(Translate(u"The folder %s cannot hold a gallery: it would have to be "
                                                     u"erased.\nPlease choose another folder.")
                                               .GetString(),
                                           strFolder),
                       Translate(u"Information"));
        return 0;
    }
    return 1;
}

// Decides in order of harm: a protected folder is refused, a new or empty one is taken as it is,
// and one with contents is erased only if it lies in the temporary folder or has the marker and
// the user agrees. Returns 0 when the folder cannot be used; the callers then stop.
int CHTMLGalleryDlg::PrepareOutputFolder()
{
    const CWString strFolder = GetOutputFolder();
    if (!CheckOutputFolder(strFolder))
        return 0;
    if (!FolderExists(strFolder)) {
        const int nWritable = IsFolderWritable(strFolder);
        if (nWritable)
            WriteMarker(strFolder);
        return nWritable;
    }
    bool bMarker = false;
    // An unreadable folder gives -1, not 0, so it is never taken for empty. Its marker is unseen
    // as well, so outside the temporary folder it is refused.
    const int nOthers = CountOtherEntries(strFolder, bMarker);
    if (nOthers == 0) {
        WriteMarker(strFolder);
        return IsFolderWritable(strFolder);
    }
    const CWString strTemp = GetTempFolder();
    // The temporary folder itself was already refused by CheckOutputFolder, so a match here is a
    // folder below it. Such a folder is erased without marker or question.
    const bool bInTemp = strFolder.StartsWith(strTemp.View(), ECase::Sensitive);
    if (!bInTemp) {
        if (!bMarker) {
            ShowMessageBox(CWString::FormatNew(Translate(u"Directory %s is not empty and holds no gallery made "
                                                         u"here.\nPlease choose an empty directory.")
                                                   .GetString(),
                                               strFolder),
                           Translate(u"Information"));
            return 0;
        }
        const CWString strQuestion = CWString::FormatNew(
            Translate(u"Directory %s exists.\nTo continue we will have to erase this directory tree.\nErase "
                      u"directory?")
                .GetString(),
            strFolder);
        if (AskMessageBox(strQuestion, Translate(u"Erase Directory?"), MB_OKCANCEL, IDOK) != IDOK)
            return 0;
    }
    (void)DeleteFolderTree(strFolder);
    // The erase took the old marker along, so it has to be written again for the next run to
    // recognize the folder.
    const int nWritable = IsFolderWritable(strFolder);
    if (nWritable)
        WriteMarker(strFolder);
    return nWritable;
}

// Prepares the folder, runs a generator that lives only for this call and returns its index page.
// An empty path stands for a refused folder as well as for a failed run.
CWString CHTMLGalleryDlg::BuildGallery(std::atomic<BOOL>* pCancel)
{
    CWebGalleryGenerator generator;
    if (!PrepareOutputFolder())
        return CWString();
    // The pointer is published before the flag is read. The job's SetStopFlag does the reverse: it
    // sets the flag, then looks for the generator. Whichever side comes first, a cancel given
    // around this moment reaches the generator.
    m_pGenerator = &generator;
    if (pCancel && pCancel->load())
        generator.m_bCancel = TRUE;
    // Only the result 1 counts as success. The last argument is true for a run with a cancel flag,
    // as the job starts it, and false for a preview.
    const bool bOk = generator.Generate(GetTemplateFolder(), GetOutputFolder(), m_strTitle, m_strDescription, m_pFiles,
                                        m_bCapFiles, FALSE, FALSE, pCancel != nullptr) == 1;
    m_pGenerator = nullptr;
    return bOk ? generator.GetIndexPath() : CWString();
}

CWString CHTMLGalleryDlg::GetWebUrl() const
{
    if (m_strWebUrl.StartsWith(u"http://", ECase::Insensitive) ||
        m_strWebUrl.StartsWith(u"https://", ECase::Insensitive))
        return m_strWebUrl;
    return u"http://" + m_strWebUrl;
}

CWString CHTMLGalleryDlg::NormalizeFtpPath() const
{
    CWString strPath = m_strFtpPath;
    if (strPath.StartsWith(u"ftp://", ECase::Insensitive))
        strPath = strPath.MidFrom(6);
    while (strPath.StartsWith(u"/", ECase::Sensitive))
        strPath = strPath.MidFrom(1);
    (void)strPath.ReplaceChar(u'\\', u'/');
    return strPath;
}

// "host/pics/set" gives "host"; without a slash the whole text is the host.
CWString CHTMLGalleryDlg::GetFtpHost() const
{
    const CWString strPath = NormalizeFtpPath();
    const int nSlash = strPath.Find(u'/');
    return nSlash < 0 ? strPath : strPath.Left(nSlash);
}

// "host/pics/set" gives "pics/set", without a leading slash; an address that names only a host
// gives an empty folder.
CWString CHTMLGalleryDlg::GetFtpFolder() const
{
    const CWString strPath = NormalizeFtpPath();
    const int nSlash = strPath.Find(u'/');
    return nSlash < 0 ? CWString() : strPath.MidFrom(nSlash + 1);
}
