/*
 * Asks for the Gallery server, login, album and picture options in a dialog, then sends the images
 * of a file list there one after another. The dialog starts from the saved settings and the stored
 * password, and OK writes both back before closing. Album names, titles and display rows are
 * parallel lists: a row number in the combo box is the index of its album name, so their order
 * must stay in step. Looking up albums and uploading use separate clients, each with its own
 * login. The upload reads its choices from the dialog's members after it has closed.
 */
#include "tools/sharing/photosites/GalleryUploadDlg.h"

#include <unistd.h>

#include <memory>

#include "core/NumberText.h"
#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/afx/DataExchange.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/secrets/SecretStore.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/sharing/photosites/GalleryRemoteClient.h"
#include "tools/sharing/photosites/ServiceFiles.h"

namespace {

constexpr int kAlbumComboId = 2018;
constexpr int kAddressId = 2019;
constexpr int kPathId = 2015;
constexpr int kLoginId = 2016;
constexpr int kPasswordId = 2017;
constexpr int kCaptionId = 2020;
constexpr int kMaxHeightId = 1952;
constexpr int kMaxWidthId = 1951;
constexpr int kConvertId = 1978;
constexpr int kVersion2Id = 2065;
constexpr int kFindAlbumsId = 2021;
// Serves both as the "no limit" mark and as the upper bound, so a typed 65535 or more also means
// no limit.
constexpr int kGalleryNoLimit = 65535;
constexpr int kGalleryJpegQuality = 75;

constexpr char16_t kAddressSetting[] = u"Gallery Upload - Address";
constexpr char16_t kPathSetting[] = u"Gallery Upload - Path";
constexpr char16_t kAlbumSetting[] = u"Gallery Upload - Album";
constexpr char16_t kLoginSetting[] = u"Gallery Upload - Login";
constexpr char16_t kCaptionSetting[] = u"Gallery Upload - Caption";
constexpr char16_t kMaxHeightSetting[] = u"Gallery Upload - Max Height";
constexpr char16_t kMaxWidthSetting[] = u"Gallery Upload - Max Width";
constexpr char16_t kConvertSetting[] = u"Gallery Upload - Convert";
constexpr char16_t kVersion2Setting[] = u"Gallery Upload - Version 2";
constexpr char16_t kAlbumNamesSetting[] = u"Gallery Upload - Album Names";
constexpr char16_t kAlbumTitlesSetting[] = u"Gallery Upload - Album Titles";

void ShowGalleryInformation(const CWString& strText)
{
    ShowMessageBox(strText, Translate(u"Information"));
}

CWStringArray SplitBars(const CWString& strText)
{
    // Empty parts are dropped, so an album with an empty title leaves the title list shorter than
    // the name list; the constructor checks for that.
    CWStringArray astrParts;
    astrParts.Split(strText.View(), u"|", false, ESplitEmpty::DropAll);
    return astrParts;
}

// An empty field is no limit; so is one that holds no size (a picture cannot shrink to 0).
int GalleryLimit(const CWString& strText)
{
    // "800" gives 800, while an empty text, "0", "-5" and "70000" all give 65535.
    const int64_t nLimit = TextToInt64(strText);
    return nLimit > 0 && nLimit < kGalleryNoLimit ? static_cast<int>(nLimit) : kGalleryNoLimit;
}

bool IsJpegPath(const CWString& strPath)
{
    // Compares the text after the last dot without regard to case; the file's content is not
    // looked at.
    const CWString strType = strPath.MidFrom(strPath.ReverseFind(u'.') + 1);
    return strType.CompareNoCase(u"jpg") == 0 || strType.CompareNoCase(u"jpeg") == 0 ||
           strType.CompareNoCase(u"jpe") == 0;
}

// A JPEG copy of the picture in the temporary folder, scaled into the limits when it is larger
// and bResize; empty when no copy is needed or none could be made.
CWString MakeUploadCopy(CVXImage* pImage, const CWString& strPath, bool bResize, int nMaxWidth, int nMaxHeight,
                        bool bConvert)
{
    // Conversion alone never touches a file that already has a JPEG extension; such a file is
    // copied only when it has to shrink.
    const bool bToJpeg = bConvert && !IsJpegPath(strPath);
    // The tests run from cheap to costly: the picture is loaded only when a resize or a conversion
    // may be wanted. A missing image object or a failed load gives an empty text, and the caller
    // then sends the original file.
    if (!pImage || (!bResize && !bToJpeg) || !pImage->LoadFile(strPath.View()))
        return CWString();
    // One side over its limit is enough. With a width limit of 800 and no height limit, a 1600 x
    // 1200 picture counts as larger because 1600 > 800, while 1200 stays below 65535.
    const bool bLarger = bResize && (pImage->GetWidth() > nMaxWidth || pImage->GetHeight() > nMaxHeight);
    if (!bLarger && !bToJpeg)
        return CWString();
    if (bLarger && !pImage->Resize(nMaxWidth, nMaxHeight, true, false))
        return CWString();
    CWString strCopy;
    // The copy is a JPEG even when it was made only for its size, so an oversized PNG goes out as
    // a JPEG with conversion switched off. The unique name keeps it from replacing another file in
    // the temporary folder.
    MakeUniqueFileName(strCopy, ServiceFileTitle(strPath), u"jpg", false, true, GetTempFolder());
    return pImage->SaveJpeg(strCopy.View(), kGalleryJpegQuality) ? strCopy : CWString();
}

} // namespace

CGalleryUploadDlg::CGalleryUploadDlg(CWnd* pParentWnd) : CDialog(kGalleryUploadDlgId, pParentWnd)
{
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName)) {
        m_strAddress = key.ReadString(kAddressSetting);
        m_strPath = key.ReadString(kPathSetting);
        m_strAlbumName = key.ReadString(kAlbumSetting);
        m_strLogin = key.ReadString(kLoginSetting);
        m_strCaption = key.ReadString(kCaptionSetting, u"[Caption]");
        m_strMaxHeight = key.ReadString(kMaxHeightSetting);
        m_strMaxWidth = key.ReadString(kMaxWidthSetting);
        m_bConvert = key.ReadInt(kConvertSetting, 0);
        m_bVersion2 = key.ReadInt(kVersion2Setting, 0);
        m_astrAlbumNames = SplitBars(key.ReadString(kAlbumNamesSetting));
        m_astrAlbumTitles = SplitBars(key.ReadString(kAlbumTitlesSetting));
    } else {
        // Same default as in the branch above, so a missing settings key still leaves a usable
        // caption expression.
        m_strCaption = u"[Caption]";
    }
    m_strPassword = LoadSecret(kGalleryPasswordSecret);
    // The lists are saved as two separate texts. Names "a|b" with titles "|Trip" come back as two
    // names and one title, and pairing them would put "Trip" on the wrong album. Dropping both is
    // harmless to the chosen album name, which is stored on its own.
    if (m_astrAlbumNames.GetCount() != m_astrAlbumTitles.GetCount()) {
        m_astrAlbumNames.RemoveAll();
        m_astrAlbumTitles.RemoveAll();
    }
    FillAlbumRows();
}

void CGalleryUploadDlg::FillAlbumRows()
{
    // Rebuilds the display texts from the two lists; call it after either changes and before
    // FillComboBox, which shows these rows and not the lists themselves.
    m_astrAlbumRows.RemoveAll();
    for (int i = 0; i < m_astrAlbumNames.GetCount() && i < m_astrAlbumTitles.GetCount(); ++i)
        m_astrAlbumRows.Add(CWString::FormatNew(u"Title: %s  (Album: %s)", m_astrAlbumTitles[i], m_astrAlbumNames[i]));
}

void CGalleryUploadDlg::FillComboBox()
{
    CWnd* pCombo = GetDlgItem(kAlbumComboId);
    if (!pCombo)
        return;
    (void)pCombo->SendMessage(CB_RESETCONTENT);
    // Rows go in by list order, because OnAlbumSelChange and OnInitDialog use the combo box row as
    // an index into the album names.
    for (const CWString& strRow : m_astrAlbumRows)
        (void)pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strRow.GetString()));
}

BOOL CGalleryUploadDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    // Each control's own text serves as the key for its translation, so this has to run while the
    // controls still hold their original texts.
    for (const int nId : {kFindAlbumsId, kConvertId, kVersion2Id, int(IDOK), int(IDCANCEL)})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    FillComboBox();
    // Selects the first saved album whose name matches without regard to case. Without a match
    // nothing is selected, but m_strAlbumName keeps its value and the upload still uses it.
    for (int i = 0; i < m_astrAlbumNames.GetCount(); ++i) {
        if (m_astrAlbumNames[i].CompareNoCase(m_strAlbumName) == 0) {
            if (CWnd* pCombo = GetDlgItem(kAlbumComboId))
                (void)pCombo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i));
            break;
        }
    }
    return TRUE;
}

BOOL CGalleryUploadDlg::OnCmdMsg(UINT nID, int nCode)
{
    // Handles the two notifications of this dialog itself and reports them as done with TRUE;
    // everything else, including OK and Cancel, goes on to the base class.
    if (nID == UINT(kFindAlbumsId) && nCode == BN_CLICKED) {
        OnFindAlbums();
        return TRUE;
    }
    if (nID == UINT(kAlbumComboId) && nCode == CBN_SELCHANGE) {
        OnAlbumSelChange();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// Moves the values between controls and members in both directions. The album is not among them:
// it reaches m_strAlbumName through OnAlbumSelChange.
void CGalleryUploadDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, kAddressId, m_strAddress);
    DDX_Text(pDX, kPathId, m_strPath);
    DDX_Text(pDX, kLoginId, m_strLogin);
    DDX_Text(pDX, kPasswordId, m_strPassword);
    DDX_Text(pDX, kCaptionId, m_strCaption);
    DDX_Text(pDX, kMaxWidthId, m_strMaxWidth);
    DDX_Text(pDX, kMaxHeightId, m_strMaxHeight);
    DDX_Check(pDX, kConvertId, m_bConvert);
    DDX_Check(pDX, kVersion2Id, m_bVersion2);
    // GetGalleryUrl puts its own "/" between address and path, so slashes typed at the ends would
    // double up: "photos/" is kept as "photos".
    m_strAddress.TrimSet(u"/");
    m_strPath.TrimSet(u"/");
}

void CGalleryUploadDlg::OnAlbumSelChange()
{
    // While a search runs, the combo box and the lists are being replaced, and a row number may
    // not fit the names.
    if (m_bBusy)
        return;
    CWnd* pCombo = GetDlgItem(kAlbumComboId);
    // CB_GETCURSEL gives -1 when no row is selected, the same value as for a missing combo box;
    // the range test then keeps the previous album.
    const int nRow = pCombo ? static_cast<int>(pCombo->SendMessage(CB_GETCURSEL)) : -1;
    if (nRow >= 0 && nRow < m_astrAlbumNames.GetCount())
        m_strAlbumName = m_astrAlbumNames[nRow];
}

CWString CGalleryUploadDlg::GetGalleryUrl() const
{
    if (m_strAddress.IsEmpty())
        return CWString();
    // An address typed with its scheme keeps it: "https://" stays https.
    CWString strUrl = m_strAddress;
    if (!strUrl.StartsWith(u"http://", ECase::Insensitive) && !strUrl.StartsWith(u"https://", ECase::Insensitive))
        strUrl = u"http://" + strUrl;
    if (m_strPath.IsNotEmpty())
        strUrl += u"/" + m_strPath;
    if (strUrl.GetLength() < 4 || strUrl.Right(4).CompareNoCase(u".php") != 0)
        strUrl += u"/";
    return strUrl;
}

void CGalleryUploadDlg::OnFindAlbums()
{
    if (m_bBusy)
        return;
    // Set until the search is over; another click on the button or a change of the selection
    // returns early meanwhile.
    m_bBusy = 1;
    if (CWnd* pCombo = GetDlgItem(kAlbumComboId))
        (void)pCombo->SendMessage(CB_RESETCONTENT);
    (void)UpdateData(TRUE);
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(m_hWnd, Translate(u"Fetching Gallery Album List..."));
    CGalleryRemoteClient client(m_bVersion2);
    // Uses the values just read from the controls, so albums can be looked up before anything has
    // been saved with OK. With a field empty no request is made, and the flag tested below stays
    // 0.
    if (m_strLogin.IsNotEmpty() && m_strPassword.IsNotEmpty() && m_strAddress.IsNotEmpty())
        (void)client.Login(GetGalleryUrl(), m_strLogin, m_strPassword);
    if (client.IsLoggedIn()) {
        // FetchAlbums appends, so the old entries have to go first or they would be listed again
        // beside the new ones.
        m_astrAlbumNames.RemoveAll();
        m_astrAlbumTitles.RemoveAll();
        (void)client.FetchAlbums(m_astrAlbumNames, m_astrAlbumTitles);
        // The rows must be rebuilt before the combo box is filled from them.
        FillAlbumRows();
        FillComboBox();
        CSettingsKey key;
        // The album lists are saved here and not in SaveSettings, so they are kept even when the
        // dialog is cancelled afterwards.
        if (key.Open(kPreferencesKeyName, kSettingsCreate)) {
            (void)key.WriteString(kAlbumNamesSetting, m_astrAlbumNames.Join(u"|"));
            (void)key.WriteString(kAlbumTitlesSetting, m_astrAlbumTitles.Join(u"|"));
        }
    } else {
        ShowGalleryInformation(Translate(u"Unable to login."));
    }
    m_bBusy = 0;
    if (spBusy)
        spBusy->Destroy();
}

void CGalleryUploadDlg::SaveSettings() const
{
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName, kSettingsCreate)) {
        (void)key.WriteString(kAddressSetting, m_strAddress);
        (void)key.WriteString(kPathSetting, m_strPath);
        (void)key.WriteString(kAlbumSetting, m_strAlbumName);
        (void)key.WriteString(kCaptionSetting, m_strCaption);
        (void)key.WriteString(kLoginSetting, m_strLogin);
        (void)key.WriteString(kMaxHeightSetting, m_strMaxHeight);
        (void)key.WriteString(kMaxWidthSetting, m_strMaxWidth);
        (void)key.WriteInt(kConvertSetting, m_bConvert);
        (void)key.WriteInt(kVersion2Setting, m_bVersion2);
    }
    // The password is stored apart from the settings, so it is saved even if their key could not
    // be opened. A failure is only logged, and OK still closes the dialog.
    if (!StoreSecret(kGalleryPasswordSecret, m_strPassword))
        LogLine(eLogGeneral, u"CGalleryUploadDlg::SaveSettings", u"The password could not be stored");
}

void CGalleryUploadDlg::OnOK()
{
    // Brings the members up to date before they are saved. If the exchange fails, the dialog stays
    // open and nothing is written.
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    EndDialog(IDOK);
}

// Runs the dialog, logs in once and reuses that client for the whole list. A picture that fails is
// reported and the loop goes on with the next.
void UploadToGallery(const CMediaInfoArray& files)
{
    CLogScope scope(eLogGeneral, u"UploadToGallery");
    CGalleryUploadDlg dialog;
    if (dialog.DoModal() != IDOK)
        return;
    const CWString strGalleryUrl = dialog.GetGalleryUrl();
    if (strGalleryUrl.IsEmpty())
        return;
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(nullptr, Translate(u"Uploading..."));
    const int nMaxHeight = GalleryLimit(dialog.m_strMaxHeight);
    const int nMaxWidth = GalleryLimit(dialog.m_strMaxWidth);
    // One limit is enough to switch resizing on; the other side then keeps 65535.
    const bool bResize = nMaxHeight != kGalleryNoLimit || nMaxWidth != kGalleryNoLimit;
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    CGalleryRemoteClient client(dialog.m_bVersion2);
    if (!client.Login(strGalleryUrl, dialog.m_strLogin, dialog.m_strPassword)) {
        ShowGalleryInformation(Translate(u"Unable to login to gallery."));
    } else {
        CExpression caption(GetHVDB(), dialog.m_strCaption);
        // The fields are bound once, ahead of the loop; the expression is then evaluated for each
        // image, so captions can differ.
        caption.BindFields();
        bool bFailed = false;
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            // Entries without a file and media other than images are passed over without counting
            // as failures.
            if (!pFile || pFile->GetString(kFieldMediaType) != u"Image")
                continue;
            const CWString strCaption = caption.Evaluate(pFile);
            const CWString strPath = pFile->GetString(kFieldFilename);
            const CWString strCopy = MakeUploadCopy(spImage.get(), strPath, bResize, nMaxWidth, nMaxHeight,
                                                    dialog.m_bConvert != 0);
            // An empty copy name means that none was needed or none could be made; the original is
            // sent in both cases.
            const CWString strSent = strCopy.IsNotEmpty() ? strCopy : strPath;
            // AddItem returns after its request has ended, so the copy may be deleted below.
            // Deleting it earlier would take away the file being read. An empty album name also
            // makes it return 0.
            const int bAdded = client.AddItem(strSent, dialog.m_strAlbumName, strCaption);
            // The copy was only made for the upload.
            if (strCopy.IsNotEmpty())
                (void)unlink(strCopy.ToUtf8().c_str());
            if (!bAdded) {
                bFailed = true;
                ShowGalleryInformation(CWString::FormatNew(u"Failed to upload %s to gallery.\nMake sure the URL, "
                                                           u"username/password and album are correct.\nurl:%s\n",
                                                           ServiceFileName(strSent), strGalleryUrl));
            }
        }
        scope.Log(u"Upload finished%s", CWString(bFailed ? u" with failures" : u""));
        if (!bFailed)
            ShowGalleryInformation(Translate(u"Upload Success."));
    }
    // Reached after a failed login as well as after the uploads, so the busy display is closed on
    // both paths.
    if (spBusy)
        spBusy->Destroy();
}
