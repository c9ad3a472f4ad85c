/*
 * Keeps the list of CD tracks to rip, feeds it to a CRipQueue and turns the queue's events into
 * status texts and program notifications. StartRip cleans the list, reads the options, makes the
 * queue on first use and adds the tracks; from then on the queue reports through QueueCallback to
 * OnQueueEvent, which updates rows, progress and the end state. The end state lives in m_bDone,
 * m_strStatus and m_nFollowUp, which the rip pages read through ICDRipJobs. InstallRipManager must
 * run first, because it registers the creators of the list and the manager and the adapter the
 * pages call.
 */
#include "disc/rip/RipManager.h"
#include "disc/rip/DiscOptionsPage.h"
#include "disc/rip/EncoderSettingsDlg.h"
#include "disc/rip/OptionsEncoderSection.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/startup/AppCommandLineActions.h"
#include "disc/encode/EncoderPlugin.h"
#include "disc/rip/RipOptions.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "platform/volumes/VolumeProvider.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/filelist/ServiceColumnTypes.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/explorer/DiscViewInfo.h"
#include "ui/main/jobpages/DiscAnalyzer.h"

namespace {

constexpr int kNotifyFileStatusChanged = 34013;
constexpr int kNotifyRipListChanged = 34028;
// Both intervals limit how often progress events redraw: one for the track rows of a task, one for
// the overall progress notice.
constexpr uint64_t kTrackRowEveryMs = 250;
constexpr uint64_t kProgressEveryMs = 501;

} // namespace

// ---- CRipTrackList

CRipTrackList::CRipTrackList() : m_tracks(GetHVDB())
{
}

// True means the track is on the list afterwards. The lookup comes before the type and exclusion
// tests, so a track already listed takes the new status even if it has since been excluded.
bool CRipTrackList::AddTrack(CMediaFile* pRecord, const CWString& strStatus)
{
    if (!pRecord)
        return false;
    const int nIndex = m_tracks.FindKey(pRecord->GetKey());
    if (nIndex >= 0) {
        m_astrStatus[static_cast<size_t>(nIndex)] = strStatus;
        return true;
    }
    if (pRecord->GetString(u"File Type").CompareNoCase(u"cda") != 0 ||
        pRecord->CPropertyObject::GetInt(kRipExcludeProperty, 0) != 0)
        return false;
    // Track and status are added together: entry i of m_astrStatus belongs to entry i of m_tracks,
    // and each change of one array must be matched in the other.
    m_tracks.Append(pRecord->GetKey());
    m_astrStatus.push_back(strStatus);
    return true;
}

// The empty status also wipes the text of a track that was already listed. One notification covers
// the whole batch, and none goes out when no track was taken.
void CRipTrackList::AddTracks(const CMediaInfoArray& list)
{
    bool bAdded = false;
    // AddTrack stands left of the ||, so it runs for each file; the other way round, the first
    // success would skip the rest.
    for (int i = 0; i < list.GetCount(); ++i)
        bAdded = AddTrack(list.GetFileAt(i), CWString()) || bAdded;
    if (!bAdded)
        return;
    LogLine(eLogGeneral, u"CRipTrackList::AddTracks", u"Rip list: %d tracks", m_tracks.GetCount());
    (void)PostHVCommandArgs(kNotifyRipListChanged);
}

void CRipTrackList::RemoveMissingTracks()
{
    // Goes from the end, because removing entry i shifts later ones down. With entries 1 and 2
    // both missing, a forward loop would remove 1 and then step over the old 2.
    for (int i = m_tracks.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pFile = m_tracks.GetFileAt(i);
        if (!pFile || pFile->GetString(u"Filename").IsEmpty()) {
            (void)m_tracks.RemoveAt(i);
            m_astrStatus.erase(m_astrStatus.begin() + i);
        }
    }
}

void CRipTrackList::SetTrackStatus(int nKey, const CWString& strText)
{
    // Key -1 sets the text of the whole list. A key that is not listed changes nothing.
    for (int i = 0; i < m_tracks.GetCount(); ++i) {
        if (nKey == -1 || m_tracks.GetKeyAt(i) == nKey)
            m_astrStatus[static_cast<size_t>(i)] = strText;
    }
}

CWString CRipTrackList::GetTrackStatus(int nKey) const
{
    // An unknown key gives an empty text, the same as a listed track without a status.
    const int nIndex = m_tracks.FindKey(nKey);
    return nIndex >= 0 ? m_astrStatus[static_cast<size_t>(nIndex)] : CWString();
}

void CRipTrackList::Clear()
{
    m_tracks.Clear();
    m_astrStatus.clear();
}

CRipTrackList* GetRipTrackList()
{
    CHVToolsCore* pTools = GetToolsCore();
    // The unchecked cast relies on InstallRipManager having registered CRipTrackList as the rip
    // list tool; a creator for another type would break it. GetRipManager relies on its own
    // creator in the same way.
    return pTools ? static_cast<CRipTrackList*>(pTools->GetRipList(true)) : nullptr;
}

CHVRipManager* GetRipManager()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? static_cast<CHVRipManager*>(pTools->GetRipHelper()) : nullptr;
}

// ---- CHVRipManager

CHVRipManager::CHVRipManager() = default;

CHVRipManager::~CHVRipManager()
{
    // Going away with the program: no report is shown.
    if (m_spQueue)
        m_spQueue->Cancel(false);
}

void CHVRipManager::QueueCallback(int nMessage, intptr_t wParam, const CWString& strText, CRipTask* pTask, void* pUser)
{
    // pUser is the manager that StartRip passed when it made the queue, which lets this static
    // function reach the object.
    if (pUser)
        static_cast<CHVRipManager*>(pUser)->OnQueueEvent(nMessage, wParam, strText, pTask);
}

namespace {

// A CD track playing in the current zone slows the drive down: the user may stop it first.
void OfferToStopCDPlayback()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    if (!pZone)
        return;
    // A zone that is not in play still counts as busy when it has an engine whose state is not 0.
    if (!pZone->IsInPlay() && (!pZone->GetPlaybackEngine(false) || pZone->GetEngineState() == 0))
        return;
    CMediaFile* pFile = pZone->GetNowPlayingFile(false);
    // Only the last three characters are compared, so a longer type text ending in "cda" matches
    // too, whereas AddTrack wants the whole text to be "cda".
    if (!pFile || pFile->GetString(u"File Type").Right(3).CompareNoCase(u"cda") != 0)
        return;
    if (AskMessageBox(Translate(u"A CD track is currently playing, which may degrade the ripping performance.\r\n"
                                u"Would you like to stop playback?"),
                      Translate(u"Confirm Action"), MB_YESNO, IDYES, u"StopCDPlaybackBeforeRip") == IDYES)
        (void)pZone->Stop(1);
}

} // namespace

void CHVRipManager::StartRip(bool bRestart)
{
    // The last run's cancel flag and error text go first: OnRipComplete takes a leftover text for
    // a failure of the new rip.
    m_bCancelled = false;
    m_strStatus.Empty();
    OfferToStopCDPlayback();
    CRipTrackList* pList = GetRipTrackList();
    HVDB* pLibrary = GetHVDB();
    if (!pList || !pLibrary)
        return;
    pList->RemoveMissingTracks();
    CMediaInfoArray list(pLibrary);
    // The queue is given a copy of the list, taken after the missing tracks were dropped.
    list.Append(pList->GetTracks());
    if (list.GetCount() == 0) {
        pList->Clear();
        (void)SendHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
        // FillRipList works only on an empty list, hence the Clear above. It looks for audio CDs
        // again before the question appears, so tracks found now are listed when the user answers.
        FillRipList();
        SMessageBoxRequest request;
        request.m_strText = Translate(u"There are no tracks available to rip.  Please ensure an audio CD is in the "
                                      u"drive and that tracks are selected.")
                                .View();
        request.m_strCaption = Translate(u"Confirm Action").View();
        for (const char16_t* pszButton : {u"Insert CD", u"Retry", u"Cancel"})
            request.m_astrButtons.emplace_back(Translate(pszButton).View());
        request.m_strDefaultButton = request.m_astrButtons[2];
        // The answer is compared with the translated button texts. Anything but the first two,
        // such as closing the box without a choice, counts as Cancel.
        const CWString strChosen = ShowCustomMessageBox(request);
        // The page's follow-up: Insert CD (OK), Retry or Cancel.
        m_nFollowUp = strChosen == CWString(request.m_astrButtons[0])   ? IDOK
                      : strChosen == CWString(request.m_astrButtons[1]) ? IDRETRY
                                                                        : IDCANCEL;
        return;
    }
    if (!m_spQueue)
        m_spQueue = std::make_unique<CRipQueue>(&QueueCallback, this);
    m_nAutoRipMode = GetSettingsHelper().GetInt(kRipAutoRipModeId);
    {
        // Constructing the page loads the stored settings, so each start uses the current ones.
        // The block ends the page's life before any track is queued.
        const CRipOptionsPage options;
        m_bCueFiles = options.bCueFiles;
        // With more than one combined process, GetProgress asks the queue instead of using the
        // percentage of the latest event.
        m_bParallel = options.nMaxCombined > 1;
    }
    const bool bBusy = !m_spQueue->IsIdle();
    // Cleared before the queue is touched, so an error reported during AddTracks or Start can set
    // it again and be noticed below.
    m_bDone = false;
    bool bOk = false;
    if (bBusy) {
        // A busy queue gets the tracks added and is told to continue; bRestart matters only here.
        // An idle queue is started, and only if adding worked.
        bOk = m_spQueue->AddTracks(list, m_bCueFiles, false, bRestart);
        if (bOk)
            m_spQueue->Continue();
    } else {
        bOk = m_spQueue->AddTracks(list, m_bCueFiles, true, false);
        bOk = bOk && m_spQueue->Start();
    }
    m_nFollowUp = 0;
    // If an event has already set m_bDone, its more exact error text is kept and the general one
    // is not written over it.
    if (!bOk && !m_bDone)
        SetStatus(u"Ripping error.");
    (void)SendHVCommandArgs(kNotifyRipStarted);
}

// Replaces the whole rip list with this drive's tracks. A drive without audio content adds
// nothing, so StartRip then finds an empty list and asks the user what to do.
void CHVRipManager::RipDrive(const CWString& strDrive)
{
    ClearRipList();
    CMediaInfoArray files(GetHVDB());
    IDiscAnalyzer* pAnalyzer = GetDiscAnalyzer();
    if (pAnalyzer && pAnalyzer->GetDiscType(strDrive) == kDiscContentAudio)
        (void)pAnalyzer->Analyze(strDrive, CWString(), files);
    CRipTrackList* pList = GetRipTrackList();
    if (pList)
        pList->AddTracks(files);
    // The two counts differ when AddTrack refuses tracks, for example 12 on the disc and 10 to rip
    // with two excluded.
    LogLine(eLogGeneral, u"CRipManager::RipDrive", u"%s: %d tracks on the disc, %d to rip", strDrive, files.GetCount(),
            pList ? pList->GetTracks().GetCount() : 0);
    StartRip(false);
}

void CHVRipManager::CancelRip()
{
    m_bCancelled = true;
    if (m_spQueue) {
        m_spQueue->Cancel(true);
        m_spQueue.reset();
    }
    // Set after the queue is gone, so this text replaces any that an event raised by Cancel has
    // stored.
    SetStatus(u"Rip cancelled.");
}

// Unlike CancelRip, this stores no status and posts no end notification itself, and it passes
// false to Cancel, as the destructor does.
void CHVRipManager::StopForExit()
{
    m_bCancelled = true;
    if (m_spQueue)
        m_spQueue->Cancel(false);
    m_spQueue.reset();
}

// Drops the queue without marking the rip as cancelled or storing a status; the next StartRip
// makes a new queue.
void CHVRipManager::ReleaseQueue()
{
    if (m_spQueue)
        m_spQueue->Cancel(true);
    m_spQueue.reset();
}

void CHVRipManager::SetStatus(const CWString& strText)
{
    // State is written before the notification is posted, so a handler that reads IsIdle or
    // GetLastError sees the final values.
    m_bDone = true;
    m_strStatus = strText;
    (void)PostHVCommandArgs(kNotifyRipEnded);
}

void CHVRipManager::OnRipComplete()
{
    if (CRipTrackList* pList = GetRipTrackList())
        pList->RemoveMissingTracks();
    m_nPercent = 100;
    // Taking over the mode makes IsAutoRip true when the mode is not 0. StartRip sets the
    // follow-up back to 0 for the next rip.
    m_nFollowUp = m_nAutoRipMode;
    m_bDone = true;
    // A rip in which a track failed does not end as complete: its failure stays shown.
    if (m_strStatus.IsNotEmpty()) {
        LogLine(eLogGeneral, u"CRipManager::OnRipComplete", u"Rip ended: %s", m_strStatus);
        (void)PostHVCommandArgs(kNotifyRipEnded);
        return;
    }
    LogLine(eLogGeneral, u"CRipManager::OnRipComplete", u"Rip complete");
    (void)PostHVCommandArgs(kNotifyRipComplete);
}

int CHVRipManager::GetProgress()
{
    // The clamp keeps odd reports within the range: -1 gives 0 and 104 gives 100. Without a queue
    // the last stored percentage is used, even in parallel mode.
    const int nPercent = m_bParallel && m_spQueue ? m_spQueue->GetProgress() : m_nPercent;
    return std::clamp(nPercent, 0, 100);
}

void CHVRipManager::GetStatusText(CWString& strFirst, CWString& strSecond)
{
    if (m_spQueue)
        m_spQueue->GetStatusText(strFirst, strSecond);
}

// Progress events take a short path and return early because they come often. Other events, except
// RIP_EVENT_FAILED, go on to refresh the status of the queue's tracks.
void CHVRipManager::OnQueueEvent(int nMessage, intptr_t wParam, const CWString& strText, CRipTask* pTask)
{
    CRipTrackList* pList = GetRipTrackList();
    switch (nMessage) {
    case RIP_EVENT_PROGRESS: {
        m_nPercent = static_cast<int>(wParam);
        const uint64_t nNow = GetTickCount64();
        // The map makes a 0 entry for a task seen for the first time, so its first event normally
        // passes the interval test at once.
        uint64_t& nLast = m_trackUpdateTicks[pTask];
        // Each task has its own clock, so parallel tasks do not hold back each other's rows. After
        // an update at tick 1000, an event at 1250 is skipped and one at 1251 is shown.
        if (pTask && pList && nNow - nLast > kTrackRowEveryMs) {
            nLast = nNow;
            // Builds texts such as "Ripping 42%", or "Encoding 42%" once the task is encoding. All
            // tracks of the task get the same text.
            const CWString strRow = CWString::FormatNew(
                u"%s %d%%", Translate(pTask->state == eRipEncoding ? u"Encoding" : u"Ripping"), m_nPercent);
            for (int i = 0; i < pTask->settings.tracks.GetCount(); ++i) {
                pList->SetTrackStatus(pTask->settings.tracks.GetKeyAt(i), strRow);
                (void)SendHVCommandArgs(kNotifyFileStatusChanged, pTask->settings.tracks.GetKeyAt(i));
            }
        }
        // One clock is shared by all tasks here: after a notice at tick 1000, the next goes out at
        // 1501 or later.
        if (nNow - m_nLastProgressPost >= kProgressEveryMs) {
            m_nLastProgressPost = nNow;
            (void)SendHVCommandArgs(kNotifyRipProgress);
        }
        return;
    }
    case RIP_EVENT_ALL_DONE:
        OnRipComplete();
        break;
    case RIP_CALLBACK_ERROR_RIPPING:
        // An ejected disc gets a fixed message; other reading errors show the text that came with
        // the event.
        SetStatus(wParam == kCDCopyEjected ? CWString(u"The CD was ejected unexpectedly.") : strText);
        break;
    case RIP_EVENT_FAILED:
        SetStatus(strText);
        return;
    default:
        break;
    }
    // The queue can be gone by now, since CancelRip and ReleaseQueue drop it; the rows then keep
    // their last texts.
    if (m_spQueue && pList) {
        CMediaInfoArray files(GetHVDB());
        std::vector<CWString> astrStates;
        // The keys and states come back as a pair of arrays matched by index. States of tracks
        // that are no longer listed are ignored by SetTrackStatus.
        m_spQueue->GetTrackStates(files, astrStates);
        for (int i = 0; i < files.GetCount(); ++i)
            pList->SetTrackStatus(files.GetKeyAt(i), astrStates[static_cast<size_t>(i)]);
    }
    (void)SendHVCommandArgs(kNotifyFileStatusChanged, -1);
    (void)SendHVCommandArgs(kNotifyRipProgress);
}

void CHVRipManager::ClearRipList()
{
    if (CRipTrackList* pList = GetRipTrackList())
        pList->Clear();
}

void CHVRipManager::FillRipList()
{
    CRipTrackList* pList = GetRipTrackList();
    // A list that already holds tracks is left alone, so calling this again does not disturb it or
    // its status texts.
    if (!pList || pList->GetTracks().GetCount() > 0)
        return;
    CMediaInfoArray tracks(GetHVDB());
    GetDiscTracks(tracks);
    pList->AddTracks(tracks);
}

void CHVRipManager::GetRipList(CMediaInfoArray& files)
{
    if (CRipTrackList* pList = GetRipTrackList())
        files.Append(pList->GetTracks());
}

void CHVRipManager::GetDiscTracks(CMediaInfoArray& files)
{
    IDiscAnalyzer* pAnalyzer = GetDiscAnalyzer();
    if (!pAnalyzer)
        return;
    // Non-audio discs are skipped before Analyze, and the tracks of several drives are gathered in
    // the same array.
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_bOptical && pAnalyzer->GetDiscType(volume.m_strDevice) == kDiscContentAudio)
            (void)pAnalyzer->Analyze(volume.m_strDevice, CWString(), files);
    }
}

bool CHVRipManager::IsRipping(const CWString& strDrive)
{
    if (strDrive.IsEmpty())
        return !m_bDone;
    return m_spQueue && m_spQueue->IsDriveActive(strDrive);
}

CWString CHVRipManager::GetTrackStatus(int nFileKey)
{
    CRipTrackList* pList = GetRipTrackList();
    return pList ? pList->GetTrackStatus(nFileKey) : CWString();
}

void CHVRipManager::OnRipSelectionChanged()
{
    CRipTrackList* pList = GetRipTrackList();
    if (!pList)
        return;
    CMediaInfoArray tracks(GetHVDB());
    // The tracks are copied before the list is cleared. Adding them again repeats AddTrack's
    // checks, which drops newly excluded tracks and leaves the others with empty status texts.
    tracks.Append(pList->GetTracks());
    pList->Clear();
    pList->AddTracks(tracks);
}

void InstallRipManager()
{
    RegisterBuiltInEncoders();
    InstallEncoderSettingsHost();
    InstallOptionsEncoderSections();
    InstallDiscOptionsPage();
    CHVToolsCore::SetToolCreator(EHVTool::RipHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CHVRipManager; });
    CHVToolsCore::SetToolCreator(EHVTool::RipList,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CRipTrackList; });
    // The adapter is static because JobServices keeps its address after this function returns. It
    // looks the manager up on each call and falls back to an idle, empty answer without one, so
    // the pages need no check.
    static struct CToolsCoreRips final : public ICDRipJobs {
        static CHVRipManager* Manager() { return GetRipManager(); }
        bool IsIdle() override { return !Manager() || Manager()->IsIdle(); }
        void SetIdle() override
        {
            if (Manager())
                Manager()->SetIdle();
        }
        bool IsCancelled() override { return Manager() && Manager()->IsCancelled(); }
        int GetRetryRequest() override { return Manager() ? Manager()->GetRetryRequest() : 0; }
        bool IsAutoRip() override { return Manager() && Manager()->IsAutoRip(); }
        CWString GetLastError() override { return Manager() ? Manager()->GetLastError() : CWString(); }
        int GetProgress() override { return Manager() ? Manager()->GetProgress() : 0; }
        bool HasQueue() override { return Manager() && Manager()->HasQueue(); }
        bool IsQueueIdle() override { return !Manager() || Manager()->IsQueueIdle(); }
        double GetSpeed() override { return Manager() ? Manager()->GetSpeed() : 0.0; }
        bool IsRipping(const CWString& strDrive) override { return Manager() && Manager()->IsRipping(strDrive); }
        void GetStatusText(CWString& strFirst, CWString& strSecond) override
        {
            if (Manager())
                Manager()->GetStatusText(strFirst, strSecond);
        }
        void ReleaseQueue() override
        {
            if (Manager())
                Manager()->ReleaseQueue();
        }
        void StartRip(bool bRestart) override
        {
            if (Manager())
                Manager()->StartRip(bRestart);
        }
        void CancelRip() override
        {
            if (Manager())
                Manager()->CancelRip();
        }
        void ClearRipList() override
        {
            if (Manager())
                Manager()->ClearRipList();
        }
        void FillRipList() override
        {
            if (Manager())
                Manager()->FillRipList();
        }
        void GetRipList(CMediaInfoArray& files) override
        {
            if (Manager())
                Manager()->GetRipList(files);
        }
        void GetDiscTracks(CMediaInfoArray& files) override
        {
            if (Manager())
                Manager()->GetDiscTracks(files);
        }
        CWString GetTrackStatus(int nFileKey) override
        {
            return Manager() ? Manager()->GetTrackStatus(nFileKey) : CWString();
        }
        void OnRipSelectionChanged() override
        {
            if (Manager())
                Manager()->OnRipSelectionChanged();
        }
    } s_rips;
    JobServices().pCDRips = &s_rips;
    // "/Rip <drive>": the disc's view comes up in the active view tab, and its rip starts.
    InstallRipDiscAction([](const CWString& strDrive) {
        auto spDisc = std::make_unique<CHVDiscViewInfo>(strDrive, CWString());
        // A non-zero result means that the receiver has taken the view info, so it is released
        // here; otherwise the unique_ptr deletes it. The rip starts in both cases.
        if (SendHVCommandArgs(HVC_SHOW_VIEW_INFO, reinterpret_cast<intptr_t>(spDisc.get())))
            (void)spDisc.release();
        if (CHVRipManager* pManager = CToolsCoreRips::Manager())
            pManager->RipDrive(strDrive);
    });
}
