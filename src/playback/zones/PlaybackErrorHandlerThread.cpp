/*
 * Runs a licence request on a worker thread and answers it with a command posted from the main
 * thread. StartFor builds and starts the object, Thread() makes the request and posts a notice
 * with 1 or 0, and ProcessMainThreadMessage turns that notice into the command. A stop request
 * seen on either side drops the answer.
 */
#include "playback/zones/PlaybackErrorHandlerThread.h"

#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

constexpr int kLicenceStopTimeoutMs = 2500;
constexpr int kLicenceAnsweredNotice = 1;
constexpr int kPlayAgainCommand = 10045;
constexpr int kNextCommand = 10003;

} // namespace

CPlaybackErrorHandlerThread::CPlaybackErrorHandlerThread(CMediaFile* pRecord, FAcquireLicence fnAcquire,
                                                         FPostCommand fnPostCommand)
    : m_pRecord(pRecord), m_fnAcquire(std::move(fnAcquire)), m_fnPostCommand(std::move(fnPostCommand))
{
    m_nStopTimeout = kLicenceStopTimeoutMs;
    // A released thread's answer is no longer wanted.
    m_bDeliverOnStop = false;
}

CPlaybackErrorHandlerThread::~CPlaybackErrorHandlerThread() = default;

CPlaybackErrorHandlerPtr CPlaybackErrorHandlerThread::StartFor(CMediaFile* pRecord, FAcquireLicence fnAcquire,
                                                               FPostCommand fnPostCommand)
{
    CPlaybackErrorHandlerPtr spThread(
        new CPlaybackErrorHandlerThread(pRecord, std::move(fnAcquire), std::move(fnPostCommand)));
    spThread->Start();
    return spThread;
}

int CPlaybackErrorHandlerThread::Thread()
{
    CLogScope scope(eLogPlayback, u"CPlaybackErrorHandlerThread::Thread");
    // A null record or an empty function counts as no licence, so the zone goes on to the next
    // track.
    const bool bLicensed = m_pRecord && m_fnAcquire && m_fnAcquire(m_pRecord);
    scope.Log(u"licence %s", bLicensed ? u"acquired" : u"not acquired");
    if (!IsStopRequested())
        CThreadNotificationWindow::Post(this, kLicenceAnsweredNotice, bLicensed ? 1 : 0);
    return 0;
}

void CPlaybackErrorHandlerThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    // The stop flag is tested again because a stop can come after the notice was posted.
    if (nCode == kLicenceAnsweredNotice && !IsStopRequested() && m_fnPostCommand)
        m_fnPostCommand(nArgument != 0 ? kPlayAgainCommand : kNextCommand, 0);
}
