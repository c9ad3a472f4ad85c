/*
 * Finds and decodes a record's cover on a worker thread, then posts a notice that brings control
 * back to the UI thread, where the now-playing state is told and can take the image. The worker
 * writes the image member before it posts, so the UI thread should take it only after the notice.
 */
#include "playback/zones/CoverImageThread.h"

#include "library/media/FileImageHelper.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/NowPlayingState.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Image.h"

namespace {

constexpr int kCoverStopTimeoutMs = 2500;
constexpr int kCoverLoadedNotice = 1;

} // namespace

CCoverImageThread::CCoverImageThread(CNowPlayingState* pState, CMediaFile* pRecord)
    : m_pState(pState), m_pRecord(pRecord), m_spImage(CreateVXImage())
{
    m_nStopTimeout = kCoverStopTimeoutMs;
    // A stopped loader's image is no longer wanted.
    m_bDeliverOnStop = false;
}

CCoverImageThread::~CCoverImageThread() = default;

CCoverImageThreadPtr CCoverImageThread::StartFor(CNowPlayingState* pState, CMediaFile* pRecord)
{
    CCoverImageThreadPtr spThread(new CCoverImageThread(pState, pRecord));
    spThread->Start(THREAD_PRIORITY_BELOW_NORMAL);
    return spThread;
}

std::unique_ptr<CVXImage> CCoverImageThread::TakeImage()
{
    return std::move(m_spImage);
}

int CCoverImageThread::Thread()
{
    // Drops the image made in the constructor, so that a record without a cover, or a failed load,
    // leaves null.
    m_spImage.reset();
    // Every step first looks whether the cover is still wanted.
    if (m_pRecord && !IsStopRequested() && m_pRecord->GetString(u"Media Type").CompareNoCase(u"Image") != 0) {
        const CWString strPicture =
            CFileImageHelper(m_pRecord->GetDatabase()).GetImageFile(m_pRecord, eImageFilePicture);
        if (strPicture.IsNotEmpty() && !IsStopRequested()) {
            // Decoded into a local first, so a failed or stopped load never reaches the member.
            std::unique_ptr<CVXImage> spImage = CreateVXImage();
            if (spImage && spImage->LoadFile(strPicture.View()) && !IsStopRequested())
                m_spImage = std::move(spImage);
        }
    }
    // Posted without an image as well, so the state also learns that there is no cover.
    if (!IsStopRequested())
        CThreadNotificationWindow::Post(this, kCoverLoadedNotice, 0);
    return 0;
}

void CCoverImageThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    (void)nArgument;
    // A stop can be requested while the notice is still queued, so the flag is checked again
    // before the state is called.
    if (nCode == kCoverLoadedNotice && !IsStopRequested())
        m_pState->OnCoverLoaded(this);
}
