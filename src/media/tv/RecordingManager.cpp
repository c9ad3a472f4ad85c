/*
 * Compares the due actions of the recording database with what the players are doing, and stops or
 * starts recordings until the two agree. A timer calls the registered manager; Process fetches the
 * actions, gives the recurring guide load its turn, then stops unwanted recordings before it
 * starts due ones, so the disk test of the first step also governs the second. No link from a
 * recording to its action is stored here: the two are matched anew by rule ID, channel and tuner
 * input type. m_bBusy keeps passes from overlapping, and shutdown sets it.
 */
#include "media/tv/RecordingManager.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/GuideLoadTask.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/XMLTV.h"
#include "platform/window/Paint.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr UINT kTickMs = 5000;

constexpr double kMsPerDay = 86400000.0;
constexpr uint64_t kMegabyte = 1048576;
// One per cent of the total meets this floor at 20000 MB and the ceiling below at 409600 MB;
// between them the threshold grows with the disk.
constexpr uint64_t kMinLowSpace = 200 * kMegabyte;
constexpr uint64_t kMaxLowSpace = 4096 * kMegabyte;

CTVRecordingManager* g_pTimerOwner = nullptr;

bool ReadDiskSpace(const CWString& strFolder, uint64_t& nFree, uint64_t& nTotal)
{
    // The folder may not exist yet: its nearest existing parent tells the file system.
    std::filesystem::path folder(strFolder.ToUtf8());
    std::error_code error;
    // A folder that cannot be examined counts as missing and the search climbs on. The root is its
    // own parent, which ends the loop; a relative path may end up empty and fails below.
    while (!folder.empty() && !std::filesystem::exists(folder, error) && folder != folder.parent_path())
        folder = folder.parent_path();
    struct statvfs info {};
    if (folder.empty() || ::statvfs(folder.c_str(), &info) != 0)
        return false;
    // f_bavail leaves out the blocks reserved for the superuser. The cast comes before the product
    // to keep it in 64 bits.
    nFree = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    nTotal = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
    return true;
}

FReadDiskSpace g_fnReadDiskSpace = ReadDiskSpace;

CMediaFile* ChannelOf(const CTVRecordingAction& action)
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetFileMap()->GetFile(action.nChannelKey) : nullptr;
}

void CALLBACK OnRecordingTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_pTimerOwner)
        g_pTimerOwner->Process();
}

} // namespace

CTVRecordingManager::CTVRecordingManager(CTVDeviceManager& manager) : m_manager(manager)
{
    (void)m_database.Load();
    g_pTimerOwner = this;
    m_nTimer = SetTimer(nullptr, 0, kTickMs, OnRecordingTimer);
}

CTVRecordingManager::~CTVRecordingManager()
{
    if (m_nTimer)
        (void)KillTimer(nullptr, static_cast<UINT_PTR>(m_nTimer));
    if (g_pTimerOwner == this)
        g_pTimerOwner = nullptr;
    // Keeps out a pass while the stops below run. The guide load was started with a reference to
    // this manager, so it must go before the members do.
    m_bBusy = true;
    StopGuideLoad();
    StopPlayersRecording();
}

void CTVRecordingManager::StopGuideLoad()
{
    CHVToolsCore* pTools = GetToolsCore();
    // The task is found by its translated name, which must be the same text LoadGuideWhenDue added
    // it under.
    if (CThread* pTask = pTools ? pTools->FindWorkerThread(Translate(kTVGuideLoadTaskName)) : nullptr)
        (void)pTools->RemoveWorkerThread(pTask);
}

void CTVRecordingManager::StopAllRecordings()
{
    m_bBusy = true;
    m_manager.CreateTVControlForAllDevices(false);
    StopPlayersRecording();
}

void CTVRecordingManager::StopPlayersRecording()
{
    for (const auto& spPlayer : m_manager.GetPlayers()) {
        const int nState = spPlayer->GetStatus().nState;
        if (nState == eTVRecording || nState == eTVWatchingAndRecording)
            (void)spPlayer->StopRecording();
    }
}

void CTVRecordingManager::SetDiskSpaceReader(FReadDiskSpace fnReader)
{
    g_fnReadDiskSpace = fnReader ? fnReader : ReadDiskSpace;
}

uint64_t GetLowDiskSpaceThreshold(uint64_t nTotal)
{
    // 100000 MB gives 1000 MB; 10000 MB gives 100, raised to 200; 1000000 MB gives 10000, lowered
    // to 4096.
    return std::clamp<uint64_t>(nTotal / 100, kMinLowSpace, kMaxLowSpace);
}

bool CTVRecordingManager::GetIsDiskSpaceLow()
{
    CLogScope scope(eLogTV, u"CTVRecordingManager::GetIsDiskSpaceLow");
    uint64_t nFree = 0;
    uint64_t nTotal = 0;
    // A failed reading counts as enough space, so it neither stops a recording nor holds one back.
    if (!g_fnReadDiskSpace(CTVSettings().strRecordingFolder, nFree, nTotal))
        return false;
    scope.Log(u"Free %d MB, total %d MB", static_cast<int64_t>(nFree / kMegabyte),
              static_cast<int64_t>(nTotal / kMegabyte));
    return nFree <= GetLowDiskSpaceThreshold(nTotal);
}

// The result points into aActions and is valid only as long as that list. A recording whose rule
// has no action left gets null.
const CTVRecordingAction* CTVRecordingManager::FindServedAction(CTVPlayer& player,
                                                                const CTVRecordingActionArray& aActions)
{
    const CTVStatus status = player.GetStatus();
    for (const CTVRecordingAction& action : aActions) {
        CMediaFile* pChannel = ChannelOf(action);
        if (action.nRecord == 1 && pChannel && action.nRuleID == status.nRecordingRuleID &&
            pChannel->GetString(u"TV Channel") == status.strChannel &&
            player.CanServe(pChannel->GetString(u"TV Tuner Input Type"), status.strChannel))
            return &action;
    }
    return nullptr;
}

// Returns whether a stop was attempted. bLow is written only when the space was tested, so the
// caller sets it to false first.
bool CTVRecordingManager::StopUnwantedRecordings(const CTVRecordingActionArray& aActions, bool& bLow)
{
    bool bChanged = false;
    bool bTested = false;
    for (const auto& spPlayer : m_manager.GetPlayers()) {
        const CTVStatus status = spPlayer->GetStatus();
        if (status.nState == eTVRecordingTimedOut) {
            spPlayer->ClearRecordingError();
            continue;
        }
        if (status.nState != eTVRecording && status.nState != eTVWatchingAndRecording)
            continue;
        const bool bServes = FindServedAction(*spPlayer, aActions) != nullptr;
        // The space is read once in a pass, at the first recording player, and the answer holds
        // for the rest: when it is low, even served recordings stop.
        if (!bTested) {
            bLow = GetIsDiskSpaceLow();
            bTested = true;
        }
        if (bServes && !bLow)
            continue;
        const int nResult = spPlayer->StopRecording();
        LogLine(eLogTV, u"CTVRecordingManager::Process", u"StopRecording on channel %s returned %d", status.strChannel,
                nResult);
        bChanged = true;
    }
    // Nothing is recording, but actions are waiting, so the start step still needs the answer.
    if (!bTested && !aActions.empty())
        bLow = GetIsDiskSpaceLow();
    return bChanged;
}

// Tries the players until one accepts; false leaves the action to a later pass. An action due 90
// seconds ago gives an offset of -90000 ms, one due in 10 seconds gives 0.
bool CTVRecordingManager::StartRecording(const CTVRecordingAction& action, CMediaFile* pChannel)
{
    const CWString strType = pChannel->GetString(u"TV Tuner Input Type");
    const CWString strChannel = pChannel->GetString(u"TV Channel");
    // A recording that should have begun already starts with a negative offset.
    const int64_t nOffset = std::min<int64_t>(
        0, static_cast<int64_t>((action.start.GetValue() - GetCurrentTimeAsDate().GetValue()) * kMsPerDay));
    LogLine(eLogTV, u"CTVRecordingManager::Process", u"Action due: %s on %s", action.strName,
            pChannel->GetString(u"Name"));
    // The same channel first, then an idle tuner, then one watching another channel (its
    // player asks before switching).
    for (int nPass = 0; nPass < 3; ++nPass) {
        for (const auto& spPlayer : m_manager.GetPlayers()) {
            if (!spPlayer->CanServe(strType, strChannel))
                continue;
            const CTVStatus status = spPlayer->GetStatus();
            // Pass 2 takes any watching player that can serve the channel, also one that refused
            // in pass 0, and is the only pass to hand over the programme key; the others give -1.
            const bool bTake = nPass == 0   ? status.nState == eTVWatching && status.strChannel == strChannel
                               : nPass == 1 ? status.nState == eTVIdle
                                            : status.nState == eTVWatching;
            if (!bTake)
                continue;
            const int nStarted = spPlayer->Record(pChannel->GetKey(), action.strName, action.nRuleID,
                                                  action.strDescription, nOffset, nPass == 2 ? action.nProgramKey : -1);
            LogLine(eLogTV, u"CTVRecordingManager::Process", u"Record on channel %s returned %d",
                    pChannel->GetString(u"Name"), nStarted);
            if (!nStarted)
                continue;
            ITVControl* pControl = spPlayer->GetTVCtrl(false);
            if (pControl && !pControl->GetRecordingFile().IsEmpty())
                AddRecordingToLibrary(pControl->GetRecordingFile(), action);
            return true;
        }
    }
    return false;
}

bool CTVRecordingManager::StartDueRecordings(CTVRecordingActionArray& aActions)
{
    bool bChanged = false;
    // Sorts the caller's list in place. Earlier actions get the first choice of tuners, so high
    // priority goes first; equal priorities keep the order the database gave.
    std::stable_sort(aActions.begin(), aActions.end(),
                     [](const auto& a, const auto& b) { return a.nPriority > b.nPriority; });
    for (const CTVRecordingAction& action : aActions) {
        CMediaFile* pChannel = ChannelOf(action);
        if (action.nRecord != 1 || !pChannel)
            continue;
        const bool bServed = std::any_of(m_manager.GetPlayers().begin(), m_manager.GetPlayers().end(),
                                         [&](const auto& spPlayer) {
                                             const int nState = spPlayer->GetStatus().nState;
                                             // The action goes in as a temporary list, so the
                                             // returned pointer is dead after this expression and
                                             // is only compared with null. Without this test the
                                             // next tick could start the same action again on
                                             // another tuner.
                                             return (nState == eTVRecording || nState == eTVWatchingAndRecording) &&
                                                    FindServedAction(*spPlayer, {action}) != nullptr;
                                         });
        if (!bServed && StartRecording(action, pChannel))
            bChanged = true;
    }
    return bChanged;
}

void CTVRecordingManager::Process()
{
    // Starting a recording may ask the user; a message loop run meanwhile would deliver the next
    // tick inside this pass.
    if (m_bBusy)
        return;
    m_bBusy = true;
    CTVRecordingActionArray aActions;
    m_database.GetActions(aActions, true);
    LoadGuideWhenDue(!aActions.empty());
    // Both must be empty: with players but no actions, running recordings still have to be
    // stopped. A return from here on has to clear m_bBusy.
    if (aActions.empty() && m_manager.GetPlayers().empty()) {
        m_bBusy = false;
        return;
    }
    CLogScope scope(eLogTV, u"CTVRecordingManager::Process");
    m_manager.CreateTVControlForAllDevices(false);
    bool bLow = false;
    bool bChanged = StopUnwantedRecordings(aActions, bLow);
    // StartDueRecordings stands left of the || so that it runs even when a stop has already set
    // bChanged.
    if (!aActions.empty() && !bLow && !m_manager.GetPlayers().empty())
        bChanged = StartDueRecordings(aActions) || bChanged;
    if (bChanged)
        (void)PostHVCommandArgs(HVC_NOTIFY_TV_SCHEDULE_CHANGED, 0);
    m_bBusy = false;
}

void CTVRecordingManager::AddRecordingToLibrary(const CWString& strFile, const CTVRecordingAction& action)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return;
    CMediaInfoArray added(pDatabase);
    if (!pDatabase->GetMFDB()->AddFile(strFile, &added, kLibraryFlag, 0, false, true, 0, 0, 0, 0, false) ||
        added.GetCount() == 0) {
        LogLine(eLogTV, u"CTVRecordingManager::AddRecordingToLibrary", u"%s did not enter the library", strFile);
        return;
    }
    CMediaFile* pRecord = added.GetFileAt(0);
    (void)pRecord->SetString(u"Name", action.strName, true);
    (void)pRecord->SetString(u"Media Type", u"Video", true);
    (void)pRecord->SetString(u"Genre", u"TV Recordings", true);
    (void)pRecord->SetString(u"Description", action.strDescription, true);
    LogLine(eLogTV, u"CTVRecordingManager::AddRecordingToLibrary", u"Recording %s is in the library: %s",
            action.strName, strFile);
}

int CTVRecordingManager::PurgeGuide(int nDays)
{
    // The callback answers whether a rule still names the programme, in which case its record is
    // kept.
    return PurgeTVPrograms(nDays, [this](int nKey) {
        for (const CTVRecordingRulePtr& spRule : m_database.GetAll())
            if (spRule->GetInt(u"Program Database Key", -1) == nKey)
                return true;
        return false;
    });
}

int CTVRecordingManager::ImportGuide(const CXmlDocument& document, int nKeepDays, const CWString& strSource)
{
    CLogScope scope(eLogTV, u"CTVRecordingManager::ImportGuide");
    (void)PurgeGuide(nKeepDays);
    const SXMLTVImport import = ImportXMLTVPrograms(document);
    // The cached actions were worked out from the guide before the purge and import, so they must
    // be built again.
    m_database.MarkActionsStale();
    LogLine(eLogTV, u"CTVRecordingManager::ImportGuide", u"%d programmes imported from %s", import.nWritten, strSource);
    return import.nWritten;
}

void CTVRecordingManager::LoadGuideWhenDue(bool bActionsDue)
{
    CSettingsKey key;
    if (!key.Open(u"Properties") || key.ReadInt(u"EPG - Load Recurring", 0) == 0)
        return;
    // Differences of these dates are in days: 1.0 / 3 is eight hours, 1.0 / 24 one hour. A last
    // refresh of 0 stops the recurring load, so it waits until a load has left a date.
    const double dNow = GetCurrentTimeAsDate().GetValue();
    const double dLastRefresh = CDateTime::Parse(key.ReadString(u"EPG - Last Refresh")).GetValue();
    if (dLastRefresh == 0 || dNow - dLastRefresh <= 1.0)
        return;
    // A due recording waits for its tuner before the guide is read.
    if (bActionsDue && !m_manager.IsAnyTunerActive())
        return;
    // A zero here sets no limit. With a silent load 6 hours ago, 0.25 is not above a third, so the
    // next one waits two more hours.
    const double dLastSilent = CDateTime::Parse(key.ReadString(u"EPG - Last Silent Refresh")).GetValue();
    const double dLastDialog = CDateTime::Parse(key.ReadString(u"EPG - Last User Dialog")).GetValue();
    if ((dLastSilent != 0 && dNow - dLastSilent <= 1.0 / 3) || (dLastDialog != 0 && dNow - dLastDialog <= 1.0 / 24))
        return;
    (void)key.WriteString(u"EPG - Last Silent Refresh", FormatDateText(GetCurrentTimeAsDate()));
    // The silent date was written before this start, so a load that fails also waits out the eight
    // hours.
    std::unique_ptr<CTVGuideLoadTask> spTask = StartTVGuideLoadTask(*this);
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools) {
        // Without the tools core to keep it, the load is waited for here.
        spTask->WaitForExit();
        spTask->FinishLoad();
        return;
    }
    (void)pTools->AddWorkerThread(spTask.release(), Translate(kTVGuideLoadTaskName));
}
