/*
 * Runs an XMLTV guide load in two halves. The worker thread acquires the data into the wizard
 * object the task owns and posts a notification; the UI thread then imports the document and has
 * the tools core drop the task. Two atomic flags join the halves: one says that a guide is
 * waiting, the other keeps the task busy until it is imported. The starting function first decides
 * whether a thread is needed.
 */
#include "media/tv/GuideLoadTask.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "media/tv/GuideLoading.h"
#include "media/tv/GuideScanner.h"
#include "media/tv/RecordingManager.h"
#include "media/tv/TVCommands.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

constexpr int kGuideLoadedCode = 1;
constexpr int kGuideLoadStopTimeoutMs = 10000;

} // namespace

CTVGuideLoadTask::CTVGuideLoadTask(CTVRecordingManager& manager, std::unique_ptr<CLoadProgramGuideWizard> spSettings)
    : m_manager(manager), m_spSettings(std::move(spSettings))
{
    m_nStopTimeout = kGuideLoadStopTimeoutMs;
}

CTVGuideLoadTask::~CTVGuideLoadTask()
{
    // The thread works on this class's members, so it is stopped here, before they are destroyed.
    Stop();
}

int CTVGuideLoadTask::Thread()
{
    CLogScope scope(eLogTV, u"CTVGuideLoadTask::Thread");
    // The wake event is set by the stop: it kills the producer.
    const bool bAcquired = m_spSettings->AcquireXMLTVData(true, GetWakeEvent()) != 0;
    if (IsStopRequested())
        return 0;
    m_bAcquired = bAcquired;
    // Set before the post, so there is no moment between the thread's end and FinishLoad at which
    // the task looks idle.
    m_bFinishPending = true;
    (void)CThreadNotificationWindow::Post(this, kGuideLoadedCode, 0);
    return bAcquired ? 1 : 0;
}

int CTVGuideLoadTask::GetThreadState() const
{
    return CThread::GetThreadState() > 0 || m_bFinishPending ? 1 : 0;
}

void CTVGuideLoadTask::FinishLoad()
{
    m_bFinishPending = false;
    // The exchange hands the guide over once: a second call finds false and imports nothing.
    if (m_bAcquired.exchange(false))
        (void)m_manager.ImportGuide(m_spSettings->document, kGuideKeepDays, m_spSettings->sourceFile);
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
}

void CTVGuideLoadTask::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    // A stopped load (the exit) imports nothing.
    if (nCode != kGuideLoadedCode || IsStopRequested())
        return;
    FinishLoad();
    // The removal waits for a later turn of the UI thread, because it deletes this task while its
    // method is still running.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
}

std::unique_ptr<CTVGuideLoadTask> StartTVGuideLoadTask(CTVRecordingManager& manager)
{
    CLogScope scope(eLogTV, u"StartTVGuideLoadTask");
    CSettingsKey key;
    const bool bRead = key.Open(u"Properties");
    if (!bRead || key.ReadInt(u"EPG - Load Mode", eGuideLoadOverTheAir) == eGuideLoadOverTheAir) {
        (void)LoadProgramGuide(false, true);
        return std::make_unique<CTVGuideLoadTask>(manager, nullptr);
    }
    if (CTVGuideScanner* pScanner = GetTVGuideScanner(false); pScanner && pScanner->IsRunning())
        return std::make_unique<CTVGuideLoadTask>(manager, nullptr);
    auto spTask = std::make_unique<CTVGuideLoadTask>(manager, std::make_unique<CLoadProgramGuideWizard>());
    if (!spTask->Start(THREAD_PRIORITY_LOWEST))
        scope.Log(u"The load's thread could not be started");
    return spTask;
}
