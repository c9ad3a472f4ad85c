/*
 * Plays timed steps that imitate download and burn jobs. One thread timer serves all running
 * scripts: Start enters a script in a shared list, each tick runs what is due, and Stop takes the
 * script out and ends the timer with the last one. The steps change a job's counters and post
 * notifications, and the job's state is then read through the interface pointers in JobServices.
 * InstallScriptedJobs therefore sets that pointer before it starts a script.
 */
#include "ui/main/jobpages/ScriptedJobs.h"

#include <algorithm>
#include <memory>

#include "library/filelists/MediaInfoArray.h"
#include "platform/base/Time.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/jobpages/BurnProgressPage.h"
#include "ui/main/jobpages/DownloadProgressPage.h"
#include "ui/main/jobpages/StartPages.h"

namespace {

constexpr UINT kLookIntervalMs = 50;

// The pointers are not owned. A script is listed exactly while its m_bRunning is set, and its
// destructor takes it out.
std::vector<CJobScript*>& RunningScripts()
{
    static std::vector<CJobScript*> s_apScripts;
    return s_apScripts;
}

UINT_PTR& LookTimer()
{
    static UINT_PTR s_nTimer = 0;
    return s_nTimer;
}

void LookAtScripts(HWND, UINT, UINT_PTR, DWORD)
{
    // A copy: a step may stop its own or another script.
    const std::vector<CJobScript*> apScripts = RunningScripts();
    // Each pointer is looked up in the live list before use: if the first script's step destroys
    // the second, the copy still holds the second's address, but the list no longer does.
    for (CJobScript* pScript : apScripts)
        if (std::find(RunningScripts().begin(), RunningScripts().end(), pScript) != RunningScripts().end())
            pScript->RunDue();
}

} // namespace

CJobScript::~CJobScript()
{
    Stop();
}

void CJobScript::Add(uint64_t nAtMs, std::function<bool()> fnStep)
{
    // Steps must be added in order of time, because RunDue stops at the first one not yet due. A
    // step for 100 ms added after one for 200 ms would wait until 200.
    m_aSteps.push_back(SStep{nAtMs, std::move(fnStep)});
}

void CJobScript::Start()
{
    // Starting a running script again rewinds it to its first step with a new time base, without
    // listing it twice.
    m_nStartTicks = GetTickCount64();
    m_nNext = 0;
    if (!m_bRunning) {
        m_bRunning = true;
        RunningScripts().push_back(this);
    }
    // The first script of a run sets the timer anew: an earlier run's may have gone with the
    // thread that had it, while its number was kept.
    if (RunningScripts().size() == 1) {
        if (LookTimer())
            KillTimer(nullptr, LookTimer());
        LookTimer() = SetTimer(nullptr, 0, kLookIntervalMs, LookAtScripts);
    }
}

void CJobScript::Stop()
{
    if (!m_bRunning)
        return;
    m_bRunning = false;
    auto& apScripts = RunningScripts();
    apScripts.erase(std::remove(apScripts.begin(), apScripts.end(), this), apScripts.end());
    // After the UI thread detached (at exit) its timers are gone with it.
    if (apScripts.empty() && LookTimer() && GetUiThreadId() != 0) {
        KillTimer(nullptr, LookTimer());
        LookTimer() = 0;
    }
}

void CJobScript::RunDue()
{
    const uint64_t nElapsed = GetTickCount64() - m_nStartTicks;
    // Late looks catch up: with steps at 0, 200, 400 and 600 ms and 650 ms elapsed, all four run
    // in one call. m_bRunning is tested each time round because a step may stop the script.
    while (m_bRunning && m_nNext < m_aSteps.size() && m_aSteps[m_nNext].nAtMs <= nElapsed) {
        // m_nNext stays put, so this step is tried again at the next look and the later ones wait
        // behind it.
        if (!m_aSteps[m_nNext].fnStep())
            return;
        ++m_nNext;
    }
    if (IsDone())
        Stop();
}

// At least one part is kept, so GetProgress does not divide by zero.
CScriptedDownloads::CScriptedDownloads(const CWString& strName, int nParts, uint64_t nIntervalMs, bool bOpenPage)
    : m_strName(strName), m_nParts(std::max(1, nParts))
{
    if (bOpenPage)
        m_script.Add(0, [] {
            // Until there is an action window this step holds up the parts. Their times still
            // count from Start, so those that fell due meanwhile follow at once.
            CActionWindows* pActions = GetActionWindows();
            if (!pActions)
                return false;
            pActions->ShowPage(kDownloadPageName, CWString(), false, true, nullptr, true);
            return true;
        });
    for (int i = 1; i <= m_nParts; ++i)
        m_script.Add(nIntervalMs * static_cast<uint64_t>(i), [this, i] {
            // True lets a cancelled script run through its remaining steps and stop by itself.
            if (m_bCancelled)
                return true;
            m_nDone = i;
            // The task count drops before anything is posted, so whoever handles the messages
            // finds the final state. Ten parts at 200 ms finish 2000 ms after Start.
            if (m_nDone == m_nParts)
                m_nTasks = 0;
            PostHVCommandArgs(kNotifyDownloadProgress, 0);
            if (m_nTasks == 0)
                PostHVCommandArgs(kNotifyDownloadFinished, 0);
            return true;
        });
}

void CScriptedDownloads::GetProgressText(CWString& strFirst, CWString& strSecond)
{
    strFirst.Format(u"Downloading %s", m_strName);
    // Adding 0.5 rounds to the nearest percent: 2 of 3 parts is 66.7, shown as 67%.
    strSecond.Format(u"%d%% %d of %d parts", static_cast<int>(GetProgress() * 100.0 + 0.5), m_nDone, m_nParts);
}

double CScriptedDownloads::GetProgress()
{
    return static_cast<double>(m_nDone) / m_nParts;
}

bool CScriptedDownloads::CancelAll(bool /*bAsk*/)
{
    // A refusal changes nothing, and the parts go on arriving. A cancel posts -1 where a normal
    // end posts 0.
    if (!m_bCancelAnswer)
        return false;
    m_bCancelled = true;
    m_nTasks = 0;
    PostHVCommandArgs(kNotifyDownloadFinished, -1);
    return true;
}

CScriptedBurns::CScriptedBurns(const CWString& strDrive, uint64_t nIntervalMs) : m_strDrive(strDrive)
{
    m_script.Add(0, [this] {
        CActionWindows* pActions = GetActionWindows();
        if (!pActions)
            return false;
        pActions->ShowPage(kBurnerPageName, kBurnProgressPrefix + m_strDrive, true, true, nullptr, true);
        return true;
    });
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i)
        m_script.Add(nIntervalMs * static_cast<uint64_t>(i), [this, i] {
            if (m_bCancelled)
                return true;
            m_nPercent = i * 100 / kSteps;
            PostHVCommandArgs(kNotifyBurnProgress, m_nPercent);
            if (i == kSteps) {
                // The queue is emptied before the completion is posted, so IsBurning is already
                // false when the message is handled.
                m_anQueue.clear();
                PostHVCommandArgs(kNotifyBurnComplete);
            }
            return true;
        });
}

CWString CScriptedBurns::GetProgressText(const CWString&)
{
    constexpr int kTracks = 12;
    // The track follows the percentage: 50 * 12 / 100 gives track 6. At 0% the result would be 0,
    // so it is raised to 1.
    return CWString::FormatNew(u"Writing track %d of %d", std::max(1, m_nPercent * kTracks / 100), kTracks);
}

bool CScriptedBurns::GetQueueStatus(const CWString&, CWString& strStatus)
{
    strStatus = CWString::FormatNew(u"%d files queued", static_cast<int>(m_anQueue.size()));
    return !m_anQueue.empty();
}

bool CScriptedBurns::CheckQueueBeforeBurn(const CWString&, bool& bShowDrive)
{
    bShowDrive = false;
    return !m_anQueue.empty();
}

bool CScriptedBurns::AddToQueue(const CWString&, const CMediaInfoArray& files)
{
    for (int i = 0; i < files.GetCount(); ++i)
        m_anQueue.push_back(m_anQueue.empty() ? 1 : m_anQueue.back() + 1);
    return true;
}

std::vector<std::pair<CWString, CWString>> CScriptedBurns::GetBurners()
{
    return {{m_strDrive, u"Drive " + m_strDrive}};
}

bool CScriptedBurns::IsWriterBusy(const CWString&, bool& bQueueState)
{
    bQueueState = true;
    // Entries in the queue are enough to be busy, even when no burn has begun; IsBurning also
    // needs progress and no cancel.
    return !m_anQueue.empty();
}

bool CScriptedBurns::IsBurning(const CWString&)
{
    return m_nPercent > 0 && !m_anQueue.empty() && !m_bCancelled;
}

bool CScriptedBurns::HasQueueEntry(const CWString&, int nEntry)
{
    return std::find(m_anQueue.begin(), m_anQueue.end(), nEntry) != m_anQueue.end();
}

void CScriptedBurns::RemoveQueueEntry(const CWString&, int nEntry)
{
    std::erase(m_anQueue, nEntry);
}

void CScriptedBurns::SetQueueOrder(const CWString&, const std::vector<int>& anEntries)
{
    // Replaces the whole queue, so an entry left out of anEntries is dropped.
    m_anQueue = anEntries;
}

void InstallScriptedJobs(const CWString& strJobs)
{
    // The names are searched for as substrings, so one text can install several jobs. "burn" and
    // "writer" both set pBurns, and the writer, coming later, wins. The static pointers keep the
    // jobs alive after this function returns, since JobServices holds only raw pointers.
    if (strJobs.View().find(u"download") != std::u16string_view::npos) {
        static std::unique_ptr<CScriptedDownloads> s_spDownloads;
        s_spDownloads = std::make_unique<CScriptedDownloads>(u"Episode 1", 10, 200, true);
        JobServices().pDownloads = s_spDownloads.get();
        LogLine(eLogGeneral, u"InstallScriptedJobs", u"Scripted download queue installed");
        s_spDownloads->GetScript().Start();
    }
    if (strJobs.View().find(u"burn") != std::u16string_view::npos) {
        static std::unique_ptr<CScriptedBurns> s_spBurns;
        s_spBurns = std::make_unique<CScriptedBurns>(u"/dev/sr0", 200);
        JobServices().pBurns = s_spBurns.get();
        LogLine(eLogGeneral, u"InstallScriptedJobs", u"Scripted burner installed");
        s_spBurns->GetScript().Start();
    }
    // A burner that waits on its start page: its script does not run.
    if (strJobs.View().find(u"writer") != std::u16string_view::npos) {
        static std::unique_ptr<CScriptedBurns> s_spWriter;
        static CJobScript s_showStart;
        s_spWriter = std::make_unique<CScriptedBurns>(u"/dev/sr0", 200);
        JobServices().pBurns = s_spWriter.get();
        // Only this small script runs, to open the start page. The burner's percentage stays 0, so
        // IsBurning answers false while its twelve queued entries remain.
        s_showStart.Add(0, [] {
            CActionWindows* pActions = GetActionWindows();
            if (!pActions)
                return false;
            pActions->ShowPage(kBurnerPageName, kBurnerDrivePrefix + CWString(u"/dev/sr0"), true, true, nullptr, true);
            return true;
        });
        LogLine(eLogGeneral, u"InstallScriptedJobs", u"Scripted writer installed");
        s_showStart.Start();
    }
}
