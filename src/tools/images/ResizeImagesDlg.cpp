/*
 * Lets the user pick a size and quality, then scales each chosen picture and stores it as a JPEG.
 * RunResizeImages runs the dialog and, after OK, passes its m_settings and the files to
 * ResizeImageFiles, which calls ResizeOneFile for one record at a time and counts the outcomes.
 * The settings struct links both halves: it loads and saves itself through the preferences and
 * turns its mode and quality index into pixels and a JPEG quality.
 */
#include "tools/images/ResizeImagesDlg.h"

#include <unistd.h>

#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Wnd.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "system/files/FileCopy.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kSizeSetting[] = u"Resize Images - Size";
constexpr char16_t kQualitySetting[] = u"Resize Images - Quality";
constexpr char16_t kAspectSetting[] = u"Resize Images - Maintain Aspect Ratio";
constexpr char16_t kEnlargeSetting[] = u"Resize Images - Allow Enlarge";
constexpr char16_t kOptimizeSetting[] = u"Resize Images - Optimize";

constexpr int kThumbnailId = 1943;
constexpr int kCustomId = 1775;
constexpr int kWidthId = 1656;
constexpr int kHeightId = 1657;
constexpr int kAspectId = 1744;
constexpr int kEnlargeId = 1745;
constexpr int kQualityId = 1674;
constexpr int kOptimizeId = 1640;

// The radio buttons in template order (Thumbnail first) and the mode each stands for.
constexpr int kModeOfRadio[] = {kResizeThumbnail, kResizeSmall, kResizeMedium, kResizeLarge, kResizeCustom};

// Inverse of kModeOfRadio: Thumbnail is stored as 4 but is radio 0, and Custom is stored as 3 but
// is radio 4. An unknown mode gives 1, the Small button.
int RadioOfMode(int nMode)
{
    for (int i = 0; i < 5; ++i)
        if (kModeOfRadio[i] == nMode)
            return i;
    return 1;
}

bool IsJpegPath(const CWString& strPath)
{
    const CWString strType = GetFileTypeOfPath(strPath);
    return strType.CompareNoCase(u"jpg") == 0 || strType.CompareNoCase(u"jpeg") == 0;
}

// One file: 1 resized, 0 skipped (already the size), -1 failed.
int ResizeOneFile(CVXImage& image, CMediaFile* pRecord, const SResizeImageSettings& settings)
{
    // The original is not touched until the new JPEG has been saved beside it; a failure before
    // that point leaves the old file and its record as they were.
    const CWString strPath = pRecord->GetString(u"Filename");
    if (!image.LoadFile(strPath.View()))
        return -1;
    const int nOldWidth = image.GetWidth();
    const int nOldHeight = image.GetHeight();
    if (!image.Resize(settings.GetWidth(), settings.GetHeight(), settings.bMaintainAspect, settings.bAllowEnlarge))
        return -1;
    // The final size is known only after Resize, which takes the aspect and enlarge options into
    // account. Returning here spares a picture of the right size another JPEG compression, which
    // would cost quality.
    if (image.GetWidth() == nOldWidth && image.GetHeight() == nOldHeight)
        return 0;
    // The .jpg name may be taken, for a source "a.jpg" by the source itself, so MakeFileNameUnique
    // adjusts strNew in place.
    CWString strNew = GetPathFolder(strPath) + GetPathTitle(strPath) + u".jpg";
    MakeFileNameUnique(strNew);
    if (!image.SaveJpeg(strNew.View(), settings.GetJpegQuality()))
        return -1;
    (void)pRecord->WriteTagsToFile(strNew, 0, nullptr);
    if (IsJpegPath(strPath)) {
        // The whole new file takes the old one's place; the record keeps its name.
        if (!ReplaceFileSafely(strPath, strNew, 1))
            return -1;
    } else {
        // The record follows the new JPEG before the old file goes, so it never points at
        // nothing.
        if (!pRecord->SetString(u"Filename", strNew, true)) {
            (void)unlink(strNew.ToUtf8().c_str());
            return -1;
        }
        (void)unlink(strPath.ToUtf8().c_str());
    }
    (void)pRecord->UpdateFromFile(true, false, false);
    // Refreshing the record is best effort: the new picture is already in place, so that result
    // does not change the count.
    return 1;
}

} // namespace

// ---- SResizeImageSettings

void SResizeImageSettings::Load()
{
    ParseSizeValue(g_PreferencesKey.ReadString(kSizeSetting));
    nQualityIndex = g_PreferencesKey.ReadInt(kQualitySetting, 1);
    bMaintainAspect = g_PreferencesKey.ReadInt(kAspectSetting, 1) != 0;
    bAllowEnlarge = g_PreferencesKey.ReadInt(kEnlargeSetting, 0) != 0;
    bOptimize = g_PreferencesKey.ReadInt(kOptimizeSetting, 1) != 0;
}

void SResizeImageSettings::Save() const
{
    (void)g_PreferencesKey.WriteString(kSizeSetting, FormatSizeValue());
    (void)g_PreferencesKey.WriteInt(kQualitySetting, nQualityIndex);
    (void)g_PreferencesKey.WriteInt(kAspectSetting, bMaintainAspect ? 1 : 0);
    (void)g_PreferencesKey.WriteInt(kEnlargeSetting, bAllowEnlarge ? 1 : 0);
    (void)g_PreferencesKey.WriteInt(kOptimizeSetting, bOptimize ? 1 : 0);
}

// Tokens have to be written in the order ParseSizeValue reads them. Custom 800 by 600 is stored as
// 1, 3, 800, 600, while Small is just 1, 0.
CWString SResizeImageSettings::FormatSizeValue() const
{
    CWString strValue;
    strValue.AppendCountedInt(1);
    strValue.AppendCountedInt(nMode);
    if (nMode == kResizeCustom) {
        strValue.AppendCountedInt(nCustomWidth);
        strValue.AppendCountedInt(nCustomHeight);
    }
    return strValue;
}

void SResizeImageSettings::ParseSizeValue(const CWString& strValue)
{
    int nPos = 0;
    // The fields are reset before the first token is read, so the early return for another version
    // leaves Small with no custom size.
    nMode = kResizeSmall;
    nCustomWidth = nCustomHeight = 0;
    if (strValue.ReadCountedInt(nPos, 0) != 1)
        return;
    nMode = strValue.ReadCountedInt(nPos, kResizeSmall);
    if (nMode == kResizeCustom) {
        // Custom sizes are not range checked here; OnOK does that before the dialog can close with
        // them.
        nCustomWidth = strValue.ReadCountedInt(nPos, 0);
        nCustomHeight = strValue.ReadCountedInt(nPos, 0);
    } else if (nMode < kResizeSmall || nMode > kResizeThumbnail) {
        nMode = kResizeSmall;
    }
}

int SResizeImageSettings::GetWidth() const
{
    // Indexed by mode, with an unused slot for Custom, which never reaches the table. A mode
    // outside 0 to 4 gets Small's 320. GetHeight's table has to pair with this one slot by slot:
    // mode 4 gives 80 by 60.
    static constexpr int kWidths[] = {320, 640, 1024, 0, 80};
    return nMode == kResizeCustom ? nCustomWidth : kWidths[nMode >= 0 && nMode <= 4 ? nMode : 0];
}

int SResizeImageSettings::GetHeight() const
{
    static constexpr int kHeights[] = {240, 480, 768, 0, 60};
    return nMode == kResizeCustom ? nCustomHeight : kHeights[nMode >= 0 && nMode <= 4 ? nMode : 0];
}

int SResizeImageSettings::GetJpegQuality() const
{
    static constexpr int kQualities[] = {50, 75, 90};
    // Index 2 gives 90; anything outside 0 to 2, such as the -1 a combo box without a selection
    // reports, gives 75.
    return nQualityIndex >= 0 && nQualityIndex <= 2 ? kQualities[nQualityIndex] : 75;
}

// ---- The run

SResizeImageCounts ResizeImageFiles(CLibraryToolContext& context, const SResizeImageSettings& settings)
{
    SResizeImageCounts counts;
    // One image object serves the whole run; if none could be created, each file is counted as
    // failed without being opened.
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    (void)ForEachLibraryToolFile(context, Translate(u"Resizing image"), [&](int, CMediaFile* pRecord) {
        // Counted before the attempt, as failures are not counted themselves but left over: 10
        // attempted, 6 succeeded and 3 skipped make 1 failed.
        ++counts.nAttempted;
        const int nResult = spImage ? ResizeOneFile(*spImage, pRecord, settings) : -1;
        counts.nSucceeded += nResult > 0 ? 1 : 0;
        counts.nSkipped += nResult == 0 ? 1 : 0;
    });
    if (counts.nSucceeded > 0)
        UpdateLibraryViews(true);
    ShowMessageBox(
        CWString::FormatNew(
            Translate(u"Attempted to resize %d images.\r\n\r\n%d succeeded\r\n%d skipped\r\n%d failed").GetString(),
            counts.nAttempted, counts.nSucceeded, counts.nSkipped, counts.GetFailed()),
        Translate(u"Information"));
    return counts;
}

// ---- CResizeImagesDlg

CResizeImagesDlg::CResizeImagesDlg(CWnd* pParentWnd) : CDialog(kResizeImagesDlgId, pParentWnd)
{
    m_settings.Load();
}

BOOL CResizeImagesDlg::OnInitDialog()
{
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kThumbnailId, 1772, 1773, 1774, kCustomId, kAspectId, kEnlargeId, kOptimizeId, IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    const BOOL bResult = CDialog::OnInitDialog();
    const int nRadio = RadioOfMode(m_settings.nMode);
    // Thumbnail's id stands apart from the others: radio 0 is 1943, while radios 1 to 4 are 1772
    // to 1775, the last being Custom.
    for (int i = 0; i < 5; ++i)
        if (CWnd* pButton = GetDlgItem(i == 0 ? kThumbnailId : 1771 + i))
            (void)pButton->SendMessage(BM_SETCHECK, i == nRadio ? BST_CHECKED : BST_UNCHECKED);
    if (m_settings.nMode == kResizeCustom) {
        SetDlgItemText(kWidthId, CWString::FormatNew(u"%d", m_settings.nCustomWidth).GetString());
        SetDlgItemText(kHeightId, CWString::FormatNew(u"%d", m_settings.nCustomHeight).GetString());
    }
    if (CWnd* pQuality = GetDlgItem(kQualityId)) {
        // The position of an entry is the stored quality index and the slot in kQualities, so the
        // entries may not be reordered.
        for (const char16_t* pszText : {u"Low", u"Normal (recommended)", u"High"})
            (void)pQuality->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(pszText).GetString()));
        (void)pQuality->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(m_settings.nQualityIndex));
    }
    const std::pair<int, bool> aChecks[] = {{kAspectId, m_settings.bMaintainAspect},
                                            {kEnlargeId, m_settings.bAllowEnlarge},
                                            {kOptimizeId, m_settings.bOptimize}};
    for (const auto& [nId, bOn] : aChecks)
        if (CWnd* pButton = GetDlgItem(nId))
            (void)pButton->SendMessage(BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED);
    // Reads the Custom button, so it has to follow the loop that sets the radios.
    EnableCustomSize();
    return bResult;
}

void CResizeImagesDlg::EnableCustomSize()
{
    const CWnd* pCustom = GetDlgItem(kCustomId);
    const bool bCustom = pCustom && pCustom->SendMessage(BM_GETCHECK) == BST_CHECKED;
    for (int nId : {kWidthId, kHeightId})
        if (CWnd* pEdit = GetDlgItem(nId))
            (void)pEdit->EnableWindow(bCustom ? TRUE : FALSE);
}

// Clicks on a size button only refresh the edit boxes here; the message still goes on to the base
// class like the rest.
BOOL CResizeImagesDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && (nID == kThumbnailId || (nID >= 1772 && nID <= kCustomId)))
        EnableCustomSize();
    return CDialog::OnCmdMsg(nID, nCode);
}

void CResizeImagesDlg::OnOK()
{
    const auto IsChecked = [this](int nId) {
        const CWnd* pButton = GetDlgItem(nId);
        return pButton && pButton->SendMessage(BM_GETCHECK) == BST_CHECKED;
    };
    // Starting from a copy keeps the loaded quality index if the combo box is absent.
    SResizeImageSettings settings = m_settings;
    settings.nMode = kResizeSmall;
    for (int i = 0; i < 5; ++i)
        if (IsChecked(i == 0 ? kThumbnailId : 1771 + i))
            settings.nMode = kModeOfRadio[i];
    // Parsed whichever size is chosen; GetWidth and GetHeight use the numbers only in Custom mode.
    settings.nCustomWidth = ParseLeadingInt(GetDlgItemText(kWidthId).View());
    settings.nCustomHeight = ParseLeadingInt(GetDlgItemText(kHeightId).View());
    if (const CWnd* pQuality = GetDlgItem(kQualityId))
        settings.nQualityIndex = static_cast<int>(pQuality->SendMessage(CB_GETCURSEL));
    settings.bMaintainAspect = IsChecked(kAspectId);
    settings.bAllowEnlarge = IsChecked(kEnlargeId);
    settings.bOptimize = IsChecked(kOptimizeId);
    settings.Save();
    m_settings = settings;
    // The check goes through GetWidth and GetHeight, so the preset sizes pass and only a custom
    // side, such as 0 or 5000, is refused; the dialog then stays open.
    if (settings.GetWidth() < 1 || settings.GetWidth() > kResizeMaxSide || settings.GetHeight() < 1 ||
        settings.GetHeight() > kResizeMaxSide) {
        ShowMessageBox(Translate(u"The width and height must be numbers between 1 and 4000"),
                       Translate(u"Information"));
        return;
    }
    CDialog::OnOK();
}

bool RunResizeImages(CMediaInfoArray& files, HWND hOwner)
{
    LogLine(eLogGeneral, u"RunResizeImages", u"Resize Images on %d files", files.GetCount());
    CResizeImagesDlg dialog;
    if (dialog.DoModal() != IDOK)
        return false;
    CLibraryToolContext context;
    context.hOwner = hOwner;
    context.pFiles = &files;
    (void)ResizeImageFiles(context, dialog.m_settings);
    // True means the run was started, not that every picture was resized; the summary box has
    // already reported the failures.
    return true;
}
