/*
 * Carries a selection of images through an upload in two stages. The constructor does what needs
 * the user and sets m_bConfirmed only when files, login and dialog all succeeded; Thread does
 * nothing but finish the job without it. The dialog object outlives its window because the worker
 * steps read their options from it. UploadFiles collects photo ids that AddToGroupAndSets then
 * uses, and both report failure or a cancel through their result. m_spProgress may be null, so
 * each use tests it.
 */
#include "tools/sharing/photosites/FlickrUploadJob.h"

#include <unistd.h>

#include "app/core/HVCore.h"
#include "core/DateTime.h"
#include "core/NumberText.h"
#include "library/expressions/Expression.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/process/RunProgram.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/sharing/photosites/FlickrSettingsDlg.h"
#include "tools/sharing/photosites/FlickrUploader.h"
#include "tools/sharing/photosites/ServiceFiles.h"
#include "ui/framework/WndRef.h"

namespace {

// Ten seconds in milliseconds, the time the destructor gives the worker to stop.
constexpr int kFlickrStopTimeoutMs = 10000;
constexpr int kFlickrProgressDelayMs = 250;
// Used in pixels for each side when no limit is set. It still counts as a limit: an image 12000
// wide is reduced even with resizing switched off.
constexpr int kFlickrNoLimit = 10000;
constexpr int kFlickrJpegQuality = 85;
constexpr int kUniquePlaylist = 1;

// Only web pages are opened: a reply's address could name anything else.
bool IsWebAddress(const CWString& strUrl)
{
    return strUrl.StartsWith(u"http://", ECase::Insensitive) || strUrl.StartsWith(u"https://", ECase::Insensitive);
}

// Turns a dialog text into pixels: "800" gives 800, while "0" or "-5" gives kFlickrNoLimit, so
// that a useless entry does not shrink the image to nothing.
int FlickrLimit(const CWString& strText)
{
    const int nValue = static_cast<int>(TextToInt64(strText));
    return nValue > 0 ? nValue : kFlickrNoLimit;
}

} // namespace

// Works on its own copy of the list, so filtering leaves the caller's selection alone. Each early
// return leaves m_bConfirmed false, and with no images or no login m_spDialog stays null; code
// that uses the dialog must therefore run only for a confirmed job.
CFlickrUploadJob::CFlickrUploadJob(const CMediaInfoArray& files) : m_spFiles(std::make_unique<CMediaInfoArray>(files))
{
    m_spFiles->FilterBySearch(BuildFieldSearch(kFieldMediaType, u"Image"), -1, nullptr);
    if (m_spFiles->GetCount() == 0) {
        ShowMessageBox(Translate(u"Please select at least one file."), Translate(u"Information"));
        return;
    }
    m_spUploader = std::make_unique<FlickrUploader>();
    if (!m_spUploader->Authorize())
        return;
    m_spDialog = std::make_unique<CFlickrSettingsDlg>(m_spUploader.get());
    m_bConfirmed = m_spDialog->DoModal(VXWndRef::NoWindow()) == IDOK;
}

// The worker uses the dialog, uploader and file list. It is stopped here because these members are
// already destroyed when the base class destructor runs.
CFlickrUploadJob::~CFlickrUploadJob()
{
    Stop(kFlickrStopTimeoutMs);
}

// The login and the settings dialog run inside make_unique, before the base class receives the
// job. A job the user declined is passed on as well; Thread checks for that.
void CFlickrUploadJob::Launch(const CMediaInfoArray& files)
{
    CServiceUploadJob::Launch(std::make_unique<CFlickrUploadJob>(files), u"Flickr");
}

// Puts each keyword in quotes so that one of several words stays a single tag, then appends the
// additional tags unchanged. Keywords "beach;New York" with additional "sea" give "beach", "New
// York", sea.
CWString CFlickrUploadJob::BuildTags(CMediaFile* pFile)
{
    const SFlickrOptions& options = m_spDialog->GetOptions();
    CWString strTags;
    if (options.bUseKeywords) {
        CWStringArray astrKeywords;
        astrKeywords.Split(EvaluateExpression(u"[keywords]", pFile), u";", false, ESplitEmpty::DropAll);
        for (const CWString& strKeyword : astrKeywords)
            strTags += u"\"" + strKeyword + u"\", ";
    }
    return strTags + options.strAdditionalTags;
}

// A JPEG within the limits, without edit info or rotation, is sent as it is; anything else that
// loads becomes a JPEG copy. With limits of 1024 by 768, a 1600 by 1200 JPEG is resized, and an
// 800 by 600 PNG is converted at its own size.
CWString CFlickrUploadJob::PrepareFile(CMediaFile* pFile, bool& bCopy)
{
    // Must be false on each path that returns the original: the caller deletes the returned file
    // when this is set.
    bCopy = false;
    const SFlickrOptions& options = m_spDialog->GetOptions();
    const CWString strPath = pFile->GetString(kFieldFilename);
    const bool bReencode = pFile->GetString(kFieldEditInfo).IsNotEmpty() || pFile->GetInt(kFieldRotation) != 0;
    const CWString strType = pFile->GetString(kFieldFileType);
    const bool bJpeg = strType.CompareNoCase(u"jpg") == 0 || strType.CompareNoCase(u"jpeg") == 0;
    const int nMaxWidth = options.bResize ? FlickrLimit(options.strMaxWidth) : kFlickrNoLimit;
    const int nMaxHeight = options.bResize ? FlickrLimit(options.strMaxHeight) : kFlickrNoLimit;

    // An image that cannot be loaded here is still sent, in its original form.
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->LoadFile(strPath.View()))
        return strPath;
    // One side over its limit is enough; a size equal to the limit is left alone.
    const bool bResize = spImage->GetWidth() > nMaxWidth || spImage->GetHeight() > nMaxHeight;
    if (bResize) {
        if (m_spProgress)
            m_spProgress->SetText(
                CWString::FormatNew(Translate(u"Resizing %s").GetString(), ServiceFileName(strPath)).View());
        (void)spImage->Resize(nMaxWidth, nMaxHeight, true, false);
    }
    if (!bResize && !bReencode && bJpeg)
        return strPath;
    CWString strCopy;
    // The "jpg" extension matters beyond the name: UploadPhoto derives the content type from it.
    MakeUniqueFileName(strCopy, ServiceFileTitle(strPath), u"jpg", false, true, GetTempFolder());
    // A failed save falls back to the original, with bCopy still false.
    if (!spImage->SaveJpeg(strCopy.View(), kFlickrJpegQuality))
        return strPath;
    (void)pFile->WriteTagsToFile(strCopy, 0, nullptr);
    bCopy = true;
    return strCopy;
}

// Stops at the first failure, but ids already collected stay in the list for the group and sets.
// Three files go up as 2, 1, 0, and the ids are appended in that order.
bool CFlickrUploadJob::UploadFiles(std::vector<CWString>& astrPhotoIds)
{
    const SFlickrOptions& options = m_spDialog->GetOptions();
    for (int i = m_spFiles->GetCount() - 1; i >= 0; --i) {
        CMediaFile* pFile = m_spFiles->GetFileAt(i);
        if (!pFile)
            continue;
        bool bCopy = false;
        const CWString strPath = PrepareFile(pFile, bCopy);
        if (m_spProgress)
            m_spProgress->SetText(
                CWString::FormatNew(Translate(u"Uploading %s").GetString(), ServiceFileName(strPath)).View());
        const CWString strPhotoId = m_spUploader->UploadPhoto(EvaluateExpression(options.strTitleField, pFile), strPath,
                                                              EvaluateExpression(options.strCaptionField, pFile),
                                                              BuildTags(pFile), options.bPublic, options.bFriend,
                                                              options.bFamily, options.bHidden);
        // The copy was only made for the upload.
        if (bCopy)
            (void)unlink(strPath.ToUtf8().c_str());
        // Tested after the copy is deleted, so a failed upload leaves none behind either.
        if (strPhotoId.IsEmpty()) {
            ShowMessageBox(Translate(u"Upload Failed"), Translate(u"Error!"));
            return false;
        }
        astrPhotoIds.push_back(strPhotoId);
        // Starts from the field's present text and sets just the photo id in it.
        CXmlPropertyHolder info(pFile->GetString(kFieldFlickrInfo));
        info.SetString(u"FlickrPhotoId", strPhotoId);
        (void)pFile->SetString(kFieldFlickrInfo, info.ToXml(), true);
        // Checked after the id is recorded, so a cancel does not lose track of a photo already
        // sent.
        if (m_spProgress && m_spProgress->IsCancelled())
            return false;
    }
    return true;
}

// Walks the ids backwards to undo the reversed upload: ids of files 2, 1, 0 are handled as 0, 1,
// 2, which makes the earliest uploaded file of the list the primary photo of a new set.
bool CFlickrUploadJob::AddToGroupAndSets(const std::vector<CWString>& astrPhotoIds, CWString& strSetUrl)
{
    const SFlickrOptions& options = m_spDialog->GetOptions();
    // Means that creation was tried, not that it worked. After a failure strNewSetId stays empty,
    // and the later photos neither try again nor repeat the message.
    bool bSetCreated = false;
    CWString strNewSetId;
    for (auto it = astrPhotoIds.rbegin(); it != astrPhotoIds.rend(); ++it) {
        const CWString& strPhotoId = *it;
        if (options.strGroupNsid.IsNotEmpty())
            (void)m_spUploader->AddPhotoToGroup(strPhotoId, options.strGroupNsid);
        if (options.strNewSetName.IsNotEmpty()) {
            if (!bSetCreated) {
                m_spUploader->CreatePhotoset(options.strNewSetName, CWString(), strPhotoId, strNewSetId, strSetUrl);
                if (strNewSetId.IsEmpty())
                    ShowMessageBox(options.strNewSetName, Translate(u"Unable to create new set."));
                bSetCreated = true;
            } else if (strNewSetId.IsNotEmpty() && !m_spUploader->AddPhotoToSet(strPhotoId, strNewSetId)) {
                ShowMessageBox(options.strNewSetName, Translate(u"Unable to add photo to set."));
            }
        }
        for (const CWString& strSetName : options.astrChosenSets) {
            // A chosen name without an id in the map is skipped without a message.
            const auto* pNode = options.setIds.Find(strSetName);
            if (pNode && !m_spUploader->AddPhotoToSet(strPhotoId, pNode->m_value))
                ShowMessageBox(strSetName, Translate(u"Unable to add photo to set."));
        }
        if (m_spProgress && m_spProgress->IsCancelled())
            return false;
    }
    return true;
}

void CFlickrUploadJob::CreateUploadPlaylist()
{
    HVDB* pDatabase = GetHVDB();
    CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
    if (!pPlaylists)
        return;
    // The date, then the time of day in the user's form after a blank.
    CWString strWhen;
    (void)GetLocalTimeAsDate().FormatLocale(strWhen, u"yyyy-MM-dd", CWString(), CWString(), true);
    // Only the first blank is replaced, so a time such as "10:15 PM" keeps its own: the date is
    // followed by " at 10:15 PM".
    const int nBlank = strWhen.Find(u' ');
    if (nBlank > 0)
        strWhen = strWhen.Left(nBlank) + u" at " + strWhen.MidFrom(nBlank + 1);
    // The playlist this call made is the one that gets the files: another of the same name
    // may exist from an earlier upload.
    const int nId = pPlaylists->CreatePlaylistByPath(u"Flickr Uploads\\" + strWhen, PLAYLIST_KIND_PLAYLIST,
                                                     kUniquePlaylist, true, true, CRefPtr<CPlaylistEx>(), 0, true);
    if (nId == 0)
        return;
    if (CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(nId))
        spPlaylist->SetProperty(u"Notes", u"Flickr Upload on " + strWhen);
    pPlaylists->SetPlaylistFiles(nId, *m_spFiles, true);
    pPlaylists->SetChanged();
}

// The group and set step also runs after a failed upload, for the photos that did arrive. The
// playlist, the closing message and the web page need both steps to succeed.
int CFlickrUploadJob::Thread()
{
    CLogScope scope(eLogGeneral, u"CFlickrUploadJob::Thread");
    if (m_bConfirmed) {
        m_spProgress = CreateBusyDisplay(nullptr, Translate(u"Uploading..."), kFlickrProgressDelayMs, kBusyShowCancel);
        std::vector<CWString> astrPhotoIds;
        bool bGood = UploadFiles(astrPhotoIds);
        CWString strSetUrl;
        // The call has to stand left of &&; the other way round a failed upload would skip it.
        bGood = AddToGroupAndSets(astrPhotoIds, strSetUrl) && bGood;
        if (m_spProgress)
            m_spProgress->Destroy();
        // The progress display goes before the message box and web page appear.
        m_spProgress.reset();
        scope.Log(u"%d photos uploaded", static_cast<int>(astrPhotoIds.size()));
        if (bGood) {
            if (m_spDialog->GetOptions().bCreatePlaylist)
                CreateUploadPlaylist();
            ShowMessageBox(Translate(u"Images Uploaded."), Translate(u"Information"));
            // The page of a newly made set is preferred to the general photos page.
            const CWString strPage = strSetUrl.IsNotEmpty() ? strSetUrl : m_spUploader->GetPhotosUrl();
            if (IsWebAddress(strPage))
                (void)OpenUrl(strPage);
        }
    }
    // Reached for an unconfirmed job too, so that it also ends properly.
    FinishJob();
    return 1;
}
