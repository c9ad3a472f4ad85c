/*
 * Sends the pictures of a selection's albums to the server, one album at a time. SetFiles reduces
 * the files to one per album, and SubmitAll takes each through a fixed sequence: ask by checksum
 * whether the picture is known, upload it if not, then send artist and album.
 * CSubmitCoverArtThread runs this on a worker thread and posts progress and completion to the UI
 * thread, where the busy display is updated and the thread object finally given up. Cancelling
 * works through one word shared by the loop and both requests.
 */
#include "tools/coverart/CoverArtSubmitter.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/ByteBuffer.h"
#include "core/Crc64.h"
#include "core/Encoding.h"
#include "core/StringMaps.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/window/UiThread.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtFiles.h"
#include "tools/coverart/GetCoverArtWorker.h"
#include "tools/coverart/InternetImage.h"
#include "ui/main/uicore/UICoreWindows.h"

namespace {

constexpr auto kTagWritePoll = std::chrono::milliseconds(50);

constexpr int kSubmitCodeFinished = 1;
constexpr int kSubmitCodeProgress = 2;
constexpr int kSubmitStopTimeoutMs = 10000;

bool IsJpegType(const CWString& strType)
{
    return strType.CompareNoCase(u"jpg") == 0 || strType.CompareNoCase(u"jpeg") == 0 ||
           strType.CompareNoCase(u"jpe") == 0;
}

// Both sides have to lie within the limits, ends included; an image with only one fitting side is
// refused.
bool IsWithinAutomaticLimits(const CVXImage& image, int64_t nBytes)
{
    const auto fits = [](int n) { return n >= kCoverArtSubmitMinSide && n <= kCoverArtSubmitMaxSide; };
    return fits(image.GetWidth()) && fits(image.GetHeight()) && nBytes <= kCoverArtSubmitMaxBytes;
}

CWString ChecksumQuery(uint64_t nCrc)
{
    // The 64-bit checksum travels as two decimal halves: 0x0000000100000002 becomes High=1&Low=2.
    return CWString::FormatNew(u"High=%u&Low=%u", static_cast<unsigned>(nCrc >> 32),
                               static_cast<unsigned>(nCrc & 0xFFFFFFFFu));
}

void SendAndForget(const CWString& strUrl)
{
    CHttpRequest request;
    CWString strIgnored;
    (void)request.GetToText(strUrl, strIgnored, 2);
}

} // namespace

void SendCoverArtChosen(const CWString& strServerUrl)
{
    // The address is encoded because a "&" inside it would otherwise end the URL parameter early.
    SendAndForget(GetKordexCgiBase() + u"CoverArtChosen.cgi?URL=" + UrlEncodeUtf8(strServerUrl));
}

void ReportOffensiveCoverArt(const CWString& strServerUrl)
{
    SendAndForget(GetKordexCgiBase(true) + u"ReportCoverArt.cgi?URL=" + UrlEncodeUtf8(strServerUrl));
}

// ---- CCoverArtSubmitter

CCoverArtSubmitter::CCoverArtSubmitter(ICoverArtSubmitProgress* pProgress, bool bAutomatic)
    : m_pProgress(pProgress), m_bAutomatic(bAutomatic), m_albums(GetHVDB())
{
    // Both requests watch the same word, so a single store in Cancel reaches whichever of them is
    // running.
    m_query.SetCancelWord(&m_nCancel);
    m_upload.SetCancelWord(&m_nCancel);
}

void CCoverArtSubmitter::SetFiles(const CMediaInfoArray& files)
{
    // File keys only have meaning within their database, so the new list takes the database of the
    // incoming one and falls back to the current one.
    m_albums = CMediaInfoArray(files.GetDatabase() ? files.GetDatabase() : GetHVDB());
    CStringSetNoCase setSeen;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile || !setSeen.Add(pFile->GetCoverArtKey()))
            continue;
        if (IsTVGuideEntry(pFile) || pFile->FieldEquals(kFieldMediaType, u"Audio", false))
            m_albums.Append(files.GetKeyAt(i));
    }
    m_nTotal = m_albums.GetCount();
    m_nAlreadyOnServer = m_nSubmitted = m_nFailed = m_nNotSubmittable = 0;
}

void CCoverArtSubmitter::SubmitAll()
{
    // Progress is reported before each album and once at the end, also after a cancel: two albums
    // give (0, 2), (1, 2) and (2, 2).
    const int nCount = m_albums.GetCount();
    for (int i = 0; i < nCount && !IsCancelled(); ++i) {
        if (m_pProgress)
            m_pProgress->OnSubmitProgress(i, nCount);
        SubmitAlbum(m_albums.GetFileAt(i));
    }
    if (m_pProgress)
        m_pProgress->OnSubmitProgress(nCount, nCount);
}

void CCoverArtSubmitter::Cancel()
{
    m_nCancel.store(1);
    m_query.SetCancel(true);
    m_upload.SetCancel(true);
}

CWString CCoverArtSubmitter::Ask(CHttpRequest& request, const CWString& strUrl)
{
    CWString strAnswer;
    // A failed transfer, a status of 400 or more and an empty reply all come back as an empty
    // string, which the callers treat as no answer.
    if (!request.GetToText(strUrl, strAnswer, 2) || request.GetStatus() >= 400)
        return CWString();
    return strAnswer;
}

void CCoverArtSubmitter::SubmitAlbum(CMediaFile* pFile)
{
    if (!pFile)
        return;
    CFileImageHelper helper(m_albums.GetDatabase());
    // Decides both the wait for the tag writer and the deletion at the end. Files of media type
    // Image are left out, so their picture file is not deleted here.
    const bool bExtracted = pFile->FieldEquals(kFieldImageFile, kImageFileInternal, false) &&
                            !pFile->FieldEquals(kFieldMediaType, u"Image", false);
    // A picture just put into the file may still be on its way there: the tag saver has it.
    while (bExtracted && (pFile->GetStateFlags() & kStateQueuedForTags) != 0 && !IsCancelled())
        std::this_thread::sleep_for(kTagWritePoll);
    // The wait also ends on a cancel, while the tags may still be unwritten, so the file is not
    // read then.
    if (IsCancelled())
        return;
    const CWString strPicture = helper.GetImageFile(pFile, eImageFilePicture);
    if (strPicture.IsEmpty())
        return;
    // SubmitPicture returns from many places; deleting the extracted picture here, after the call,
    // covers them all.
    SubmitPicture(pFile, strPicture);
    if (bExtracted)
        DeleteCoverArtTempFile(strPicture);
}

void CCoverArtSubmitter::SubmitPicture(CMediaFile* pFile, const CWString& strPicture)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->LoadFile(strPicture.View()) || !spImage->IsValid())
        return;
    // The checksum and the upload use the file's own bytes. The decoded image above serves only to
    // test that it is a picture and to measure it.
    CByteBuffer bytes;
    const bool bRead = bytes.LoadFromFileOrUrl(strPicture);
    // An unreadable file enters as 0 bytes, so the size limit does not stop it and the next test
    // counts it as not submittable. A picture outside the automatic limits is left uncounted.
    if (m_bAutomatic && !IsWithinAutomaticLimits(*spImage, bRead ? static_cast<int64_t>(bytes.GetLength()) : 0))
        return;
    if (!IsJpegType(GetFileTypeOfPath(strPicture)) || !bRead || bytes.GetLength() == 0) {
        ++m_nNotSubmittable;
        return;
    }
    const bool bTV = IsTVGuideEntry(pFile);
    const CWString strArtist = bTV ? CWString(kTelevisionProgramArtist) : pFile->GetAlbumArtist();
    const CWString strAlbum = pFile->GetString(bTV ? kFieldName : kFieldAlbum);
    // The same checksum goes into all three requests; it is what links the uploaded bytes to the
    // artist and album sent last.
    const CWString strChecksum = ChecksumQuery(CCrc64Table::Shared().Compute(bytes.GetData(), bytes.GetLength()));
    const CWString strBase = GetKordexCgiBase();

    const CWString strExists = Ask(m_query, strBase + u"CoverArtExists.cgi?" + strChecksum);
    // Tested before the empty answer, so a request broken off by a cancel is not counted as a
    // failure.
    if (IsCancelled())
        return;
    if (strExists.IsEmpty()) {
        // No answer says nothing about the server's pictures.
        ++m_nFailed;
        return;
    }
    // An answer containing "no" leads to the upload; any other non-empty answer counts as already
    // there.
    if (strExists.Find(u"no") >= 0) {
        m_upload.PreparePut(bytes.GetData(), bytes.GetLength());
        const CWString strUploaded = Ask(m_upload, strBase + u"CoverArtSubmitFile.cgi?" + strChecksum);
        if (strUploaded.IsEmpty() || strUploaded.FindNoCase(u"fail") >= 0) {
            ++m_nFailed;
            return;
        }
        if (IsCancelled())
            return;
    } else {
        // A known picture still goes on to the metadata request, so one album can raise both this
        // counter and m_nSubmitted.
        ++m_nAlreadyOnServer;
    }
    const CWString strAnswer = Ask(m_query, strBase + u"CoverArtSubmitMetadata.cgi?" + strChecksum + u"&Artist=" +
                                                UrlEncodeUtf8(strArtist) + u"&Album=" + UrlEncodeUtf8(strAlbum));
    if (strAnswer.FindNoCase(u"success") >= 0)
        ++m_nSubmitted;
    else
        ++m_nFailed;
}

// ---- CSubmitCoverArtThread

CSubmitCoverArtThread::CSubmitCoverArtThread(const CMediaInfoArray& files, bool bAutomatic)
    : m_submitter(this, bAutomatic), m_bAutomatic(bAutomatic)
{
    m_submitter.SetFiles(files);
    m_nStopTimeout = kSubmitStopTimeoutMs;
}

CSubmitCoverArtThread::~CSubmitCoverArtThread()
{
    // Members are destroyed after this body, so the thread has to end here, while the m_submitter
    // it works on still exists.
    Stop();
}

void CSubmitCoverArtThread::Launch(const CMediaInfoArray& files, bool bAutomatic)
{
    auto spThread = std::make_unique<CSubmitCoverArtThread>(files, bAutomatic);
    // Created before the thread starts, so the first progress message finds it.
    if (!bAutomatic) {
        // The display lives on the UI thread; the body reports its progress there.
        spThread->m_spBusy = CreateBusyDisplay(nullptr, Translate(u"Submitting cover art") + u"...");
    }
    if (!spThread->Start(THREAD_PRIORITY_LOWEST))
        return;
    // With a tools core, ownership passes to it through release(), and the completion message
    // later asks it to remove the thread. Without one, this call waits for the body to end and the
    // unique_ptr deletes the object.
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools) {
        spThread->WaitForExit();
        return;
    }
    (void)pTools->AddWorkerThread(spThread.release(), u"Submit Cover Art");
}

void CSubmitCoverArtThread::SetStopFlag(BOOL bStop)
{
    CThread::SetStopFlag(bStop);
    // Clearing the flag does not take back a cancel.
    if (bStop)
        m_submitter.Cancel();
}

int CSubmitCoverArtThread::Thread()
{
    CLogScope scope(eLogImport, u"CSubmitCoverArtThread::Thread");
    m_submitter.SubmitAll();
    scope.Log(u"Submitted %d, already on server %d, failed %d, not submittable %d of %d", m_submitter.GetSubmitted(),
              m_submitter.GetAlreadyOnServer(), m_submitter.GetFailed(), m_submitter.GetNotSubmittable(),
              m_submitter.GetTotal());
    // Posted last, because handling it leads to the removal of this object. It is also sent after
    // a cancel, so the display closes then too.
    CThreadNotificationWindow::Post(this, kSubmitCodeFinished, 0);
    return 0;
}

void CSubmitCoverArtThread::OnSubmitProgress(int nIndex, int nCount)
{
    if (m_bAutomatic)
        return;
    // Index and count share one argument: album index 2 of 5 is 2 * 65536 + 5 = 131077.
    CThreadNotificationWindow::Post(this, kSubmitCodeProgress, static_cast<LPARAM>(nIndex) << 16 | (nCount & 0xFFFF));
}

void CSubmitCoverArtThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (nCode == kSubmitCodeProgress) {
        if (!m_spBusy)
            return;
        // Reverses the packing: 131077 gives index 2 and count 5, shown as "3 of 5" at 40 percent.
        // The closing report (5, 5) would read 6 of 5, hence the minimum.
        const int nIndex = static_cast<int>(nArgument >> 16);
        const int nCount = static_cast<int>(nArgument & 0xFFFF);
        m_spBusy->SetText(CWString::FormatNew(Translate(u"%s... (%d of %d)").GetString(),
                                              Translate(u"Submitting cover art"), std::min(nIndex + 1, nCount), nCount)
                              .View());
        m_spBusy->SetPercent(nCount > 0 ? nIndex * 100 / nCount : 0);
        return;
    }
    if (nCode != kSubmitCodeFinished)
        return;
    if (m_spBusy) {
        m_spBusy->Destroy();
        m_spBusy.reset();
    }
    if (!IsStopRequested() && !m_bAutomatic)
        GetMainUIWindowHost().SetStatusText(Translate(u"Done submitting cover art."));
    // Removal is posted and not done here, since it may delete this object while its own method is
    // still running. The tools core is fetched again when the posted call runs, as it may be gone
    // by then.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
}
