/*
 * Finds the one picture that a list of files shares, decodes it, paints it with its description,
 * and takes dropped pictures and double clicks. Update loads everything into m_image through
 * LoadFileImage, which hands over to an installed loader if there is one. Painting, tooltip,
 * height and double click then read m_image and do not search again, so they show the state of the
 * last Update. AssignDroppedPicture does not need the page: it writes the cover art inside a
 * change group, posts a view update and may pass the files to the submitter.
 */
#include "ui/main/actionwindow/ActionWindowPageImage.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/core/HVCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPageTag.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/transfer/TransferData.h"

namespace {

constexpr char16_t kImageMediaType[] = u"Image";
// EndLibraryBatchUpdate's threshold: the user is asked above this many changed files.
constexpr int kImageConfirmThreshold = 100;
// The preference "submit cover art automatically".
constexpr int kSubmitCoverArtPreference = 9;

std::function<void(const CMediaInfoArray&)>& CoverArtSubmitter()
{
    static std::function<void(const CMediaInfoArray&)> s_fnSubmit;
    return s_fnSubmit;
}

// A null file counts as no image, so callers can pass the result of GetFileAt unchecked.
bool IsImageFile(CMediaFile* pFile)
{
    return pFile && pFile->GetString(u"Media Type").CompareNoCase(kImageMediaType) == 0;
}

// Sizes from 1 MB up get one decimal, so 1572864 bytes give "1.5 MB"; smaller ones are rounded up
// to whole KB, so 1500 bytes give "2 KB". A file whose size cannot be read gives an empty text
// instead of an exception, because the error_code overload is used.
CWString FileSizeText(const CWString& strPath)
{
    std::error_code error;
    const auto nSize = std::filesystem::file_size(std::filesystem::path(strPath.ToUtf8()), error);
    if (error)
        return CWString();
    if (nSize >= 1024 * 1024)
        return CWString::FormatNew(u"%.1f MB", static_cast<double>(nSize) / (1024.0 * 1024.0));
    return CWString::FormatNew(u"%d KB", static_cast<int>((nSize + 1023) / 1024));
}

} // namespace

std::function<SFileImage(const CMediaInfoArray&)>& FileImageLoader()
{
    static std::function<SFileImage(const CMediaInfoArray&)> s_fnLoader;
    return s_fnLoader;
}

void SetCoverArtSubmitter(std::function<void(const CMediaInfoArray& files)> fnSubmit)
{
    CoverArtSubmitter() = std::move(fnSubmit);
}

void SetFileImageLoader(std::function<SFileImage(const CMediaInfoArray& files)> fnLoader)
{
    FileImageLoader() = std::move(fnLoader);
}

SFileImage LoadFileImage(const CMediaInfoArray& files)
{
    // An installed loader replaces the whole search below, including the path and the description
    // texts.
    if (FileImageLoader())
        return FileImageLoader()(files);
    SFileImage result;
    // The list's own database goes before the program's current one.
    HVDB* pLibrary = files.GetDatabase() ? files.GetDatabase() : GetHVDB();
    if (!pLibrary || files.GetCount() == 0) {
        result.strDescription = Translate(u"no files selected");
        return result;
    }
    CFileImageHelper helper(pLibrary);
    CWString strPath;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        const CWString strOwn = pFile ? helper.GetImageFile(pFile, eImageFilePicture) : CWString();
        // The first file's path is the reference for the others. A file without a picture has an
        // empty path, so a selection where only some files have one counts as various images,
        // while one where none has a picture goes on to "no image".
        if (i == 0) {
            strPath = strOwn;
        } else if (strOwn != strPath) {
            result.strDescription = Translate(u"<various images>");
            return result;
        }
    }
    std::unique_ptr<CVXImage> spImage = strPath.IsEmpty() ? nullptr : CreateVXImage();
    if (!spImage || !spImage->LoadFile(strPath.View(), kImagePageDecodeBox, kImagePageDecodeBox) ||
        !spImage->IsValid()) {
        result.strDescription = Translate(u"no image");
        return result;
    }
    // The path is stored only after the picture has loaded; a file that cannot be decoded leaves
    // it empty, and a double click then has nothing to play.
    result.strPath = strPath;
    result.strDescription = strPath + CWString::FormatNew(u"  (%dx%d - %s)", spImage->GetWidth(), spImage->GetHeight(),
                                                          FileSizeText(strPath));
    // Moved last, because the description above still reads the picture's size through spImage.
    result.spImage = std::move(spImage);
    return result;
}

// Fits the picture to the window's width but never asks for more than its own height. A 1600 x 800
// picture in a window 400 wide has ratio 2 and gets min(200, 800) = 200. Sides under 150 are
// raised first, so 100 x 50 counts as 150 x 150 and gets min(400, 150) = 150.
int ImagePagePreferredHeight(bool bHasImage, int nWidth, int nHeight, int nWindowWidth)
{
    if (!bHasImage)
        return kImagePageEmptyHeight;
    const int w = std::max(nWidth, kImagePageMinimumSide);
    const int h = std::max(nHeight, kImagePageMinimumSide);
    double dRatio = static_cast<double>(w) / h;
    // An extremely narrow picture is treated as square, which keeps the division below from giving
    // a huge number.
    if (dRatio <= 0.01)
        dRatio = 1;
    return std::min(static_cast<int>(nWindowWidth / dRatio), h);
}

CActionWindowPageImage::CActionWindowPageImage(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPageImage::~CActionWindowPageImage() = default;

const CMediaInfoArray& CActionWindowPageImage::Files() const
{
    return GetPane().GetOwner().GetFiles();
}

int CActionWindowPageImage::Update(int /*nReason*/)
{
    // The cached bitmap is looked up by the image object, so it has to be dropped before the next
    // line replaces and frees that object.
    if (m_image.spImage)
        ForgetThumbnailBitmap(m_image.spImage.get());
    m_image = LoadFileImage(Files());
    if (HasWindow())
        InvalidateRect(nullptr, false);
    // The new picture may need another height, so the layout follows the load.
    GetPane().RelayoutIfExpanded();
    return 1;
}

int CActionWindowPageImage::FillMenu(CHVMenu& menu)
{
    return menu.AddSection(CWString(), MakeCoverArtSection(Files()));
}

int CActionWindowPageImage::GetPreferredHeight()
{
    const CActionWindows& owner = GetPane().GetOwner();
    // The width is that of the whole action window. Before that window exists it is 0, which gives
    // a page with a picture a height of 0; one without still gets the fixed empty height.
    const int nWindowWidth = owner.IsWindow() ? owner.GetClientRect().Width() : 0;
    return ImagePagePreferredHeight(m_image.spImage != nullptr, m_image.spImage ? m_image.spImage->GetWidth() : 0,
                                    m_image.spImage ? m_image.spImage->GetHeight() : 0, nWindowWidth);
}

void CActionWindowPageImage::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Image");
}

int CActionWindowPageImage::ConfirmClose()
{
    GetPane().GetOwner().ShowPage(kTagPageName, CWString(), false, true, nullptr, true);
    return 1;
}

int CActionWindowPageImage::Drop(CTransferData& drop)
{
    const CMediaInfoArray* pDropped = drop.GetFiles();
    return pDropped ? AssignDroppedPicture(Files(), *pDropped, GetHwnd()) : 0;
}

int AssignDroppedPicture(const CMediaInfoArray& files, const CMediaInfoArray& dropped, HWND hOwner)
{
    // One picture among the files refuses the whole drop. The test runs before the change group
    // opens, so a refusal has written nothing.
    for (int i = 0; i < files.GetCount(); ++i) {
        if (IsImageFile(files.GetFileAt(i)))
            return 0;
    }
    CWString strPicture;
    // The search ends at the first picture with a file name; one whose name is empty is passed
    // over.
    for (int i = 0; i < dropped.GetCount() && strPicture.IsEmpty(); ++i) {
        CMediaFile* pFile = dropped.GetFileAt(i);
        if (IsImageFile(pFile))
            strPicture = pFile->GetString(u"Filename");
    }
    HVDB* pLibrary = files.GetDatabase() ? files.GetDatabase() : GetHVDB();
    if (strPicture.IsEmpty() || !pLibrary)
        return 0;
    CMediaFileMap* pMap = pLibrary->GetFileMap();
    // The result decides whether the group is confirmed below. When it is false the files are
    // still written, but this function confirms no group.
    const bool bGroup = pMap->BeginChangeGroup();
    const CWString strUpdating = Translate(u"Updating Image");
    std::unique_ptr<CBusyDisplay> spBusy;
    if (strUpdating.IsNotEmpty())
        spBusy = CreateBusyDisplay(hOwner, strUpdating + u"...");
    CFileImageHelper helper(pLibrary);
    for (int i = 0; i < files.GetCount(); ++i) {
        // Cancelling stops before the next file. Files already written are not undone here, and
        // the steps after the loop still run.
        if (spBusy && spBusy->IsCancelled())
            break;
        // The counter is one-based: the third of five files shows as 3 of 5.
        if (spBusy)
            spBusy->SetText(
                CWString::FormatNew(Translate(u"%s (%d of %d)...").GetString(), strUpdating, i + 1, files.GetCount())
                    .View());
        if (CMediaFile* pFile = files.GetFileAt(i))
            helper.SetFileImage(pFile, strPicture, nullptr, true, false, true, false);
    }
    // The busy display goes before the change group is confirmed, since confirming can ask the
    // user a question.
    if (spBusy)
        spBusy->Destroy();
    if (bGroup)
        pMap->ConfirmChangeGroup(kImageConfirmThreshold);
    PostHVCommandArgs(HVC_UPDATE_VIEW, 2);
    // Needs both an installed submitter and the preference; the submitter is tested first, as
    // calling an empty std::function throws.
    if (CoverArtSubmitter() && CSettingsHelper(g_PreferencesKey).GetById(kSubmitCoverArtPreference))
        CoverArtSubmitter()(files);
    return 1;
}

bool CActionWindowPageImage::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // The order makes the layers: the base's content, then the picture, then the description on
    // top. Without a picture only the text is drawn over the base.
    CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
    HDC hDC = dc.GetDC();
    if (m_image.spImage)
        DrawThumbnailImage(hDC, *m_image.spImage, rcClient, 255, 0);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, ActionWindowColour(kActionColourDropText));
    RECT rc = rcClient.ToRECT();
    // A text too long for the line ends in an ellipsis, and DT_NOPREFIX keeps an "&" in a path
    // from being drawn as an underline.
    DrawTextW(hDC, m_image.strDescription.GetString(), m_image.strDescription.GetLength(), &rc,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    return true;
}

CWString CActionWindowPageImage::GetToolTipText(VXPoint /*pt*/)
{
    return m_image.strDescription;
}

void CActionWindowPageImage::OnLButtonDblClk(VXPoint pt)
{
    std::error_code error;
    HVDB* pLibrary = Files().GetDatabase() ? Files().GetDatabase() : GetHVDB();
    // The file may have gone since the last Update, so it is checked again; with the error_code
    // overload a failed check just skips the playing.
    if (pLibrary && m_image.strPath.IsNotEmpty() &&
        std::filesystem::is_regular_file(std::filesystem::path(m_image.strPath.ToUtf8()), error)) {
        CMediaInfoArray picture(pLibrary);
        // Puts the picture into a list of its own, which the play request is made from; if that
        // fails nothing is played.
        if (pLibrary->GetMFDB()->AddFile(m_image.strPath, &picture, kSavedInLibrary, kListModeAppend, false, true,
                                         kAnalyzeNew, 0, 0, 0, false)) {
            CPlayRequest request(picture, kInsertReplace);
            request.UseViewWhenEmpty = 0;
            CHVPlayerCore* pPlayerCore = GetPlayerCore();
            if (CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr)
                pZone->PlayFiles(request);
        }
    }
    // The base class gets the double click whether or not anything was played.
    CActionWindowPageBase::OnLButtonDblClk(pt);
}
