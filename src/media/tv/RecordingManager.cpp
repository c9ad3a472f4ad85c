#include "media/tv/RecordingManager.h"

#include <algorithm>

#include "app/core/HVCommand.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/XMLTV.h"
#include "platform/window/Paint.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr UINT kTickMs = 5000;

CTVRecordingManager* g_pTimerOwner = nullptr;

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
    StopAllRecordings();
}

void CTVRecordingManager::StopAllRecordings()
{
    for (const auto& spPlayer : m_manager.GetPlayers())
        (void)spPlayer->StopRecording();
    m_mapRecording.clear();
}

void CTVRecordingManager::Process()
{
    if (m_bBusy)
        return;
    m_bBusy = true;
    LoadGuideWhenDue();
    m_manager.CreateTVControlForAllDevices(false);
    const auto& aPlayers = m_manager.GetPlayers();
    const double dNow = GetCurrentTimeAsDate().GetValue();
    // Recordings whose action has ended stop.
    for (auto it = m_mapRecording.begin(); it != m_mapRecording.end();) {
        const bool bGone = it->first >= static_cast<int>(aPlayers.size());
        if (!bGone && dNow <= it->second.end.GetValue()) {
            ++it;
            continue;
        }
        if (!bGone)
            (void)aPlayers[static_cast<size_t>(it->first)]->StopRecording();
        it = m_mapRecording.erase(it);
    }
    std::vector<CTVRecordingAction> aActions;
    m_database.GetActions(aActions, true);
    std::stable_sort(aActions.begin(), aActions.end(),
                     [](const auto& a, const auto& b) { return a.nPriority > b.nPriority; });
    HVDB* pDatabase = GetHVDB();
    for (const CTVRecordingAction& action : aActions) {
        const bool bRunning = std::any_of(m_mapRecording.begin(), m_mapRecording.end(), [&](const auto& entry) {
            return entry.second.nRuleID == action.nRuleID && entry.second.nProgramKey == action.nProgramKey;
        });
        CMediaFile* pChannel = pDatabase ? pDatabase->GetFileMap()->GetFile(action.nChannelKey) : nullptr;
        if (!action.nRecord || bRunning || !pChannel)
            continue;
        const CWString strType = pChannel->GetString(u"TV Tuner Input Type");
        const CWString strChannel = pChannel->GetString(u"TV Channel");
        for (size_t i = 0; i < aPlayers.size(); ++i) {
            CTVPlayer& player = *aPlayers[i];
            const int nState = player.GetStatus().nState;
            if (nState == eTVRecordingTimedOut)
                player.ClearRecordingError();
            if ((nState != eTVIdle && nState != eTVWatching) || !player.CanServe(strType, strChannel))
                continue;
            const int64_t nOffset = action.start.GetValue() >= dNow
                                        ? 0
                                        : -static_cast<int64_t>((dNow - action.start.GetValue()) * kSecondsPerDay *
                                                                1000);
            LogLine(eLogTV, u"CTVRecordingManager::Process", u"Action due: %s on %s", action.strName,
                    pChannel->GetString(u"Name"));
            if (!player.Record(action.nChannelKey, action.strName, action.nRuleID, action.strDescription, nOffset,
                               action.nProgramKey))
                continue;
            m_mapRecording[static_cast<int>(i)] = action;
            ITVControl* pControl = player.GetTVCtrl(false);
            if (pControl && !pControl->GetRecordingFile().IsEmpty())
                AddRecordingToLibrary(pControl->GetRecordingFile(), action);
            (void)PostHVCommandArgs(HVC_NOTIFY_TV_SCHEDULE_CHANGED, 0);
            break;
        }
    }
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

int CTVRecordingManager::LoadGuideFromFile(const CWString& strFile)
{
    CLogScope scope(eLogTV, u"CTVRecordingManager::LoadGuideFromFile");
    CXmlDocument document;
    std::map<CWString, CWString> mapChannels;
    if (!ReadXMLTVChannels(strFile, document, mapChannels)) {
        LogLine(eLogTV, u"CTVRecordingManager::LoadGuideFromFile", u"%s is no XMLTV guide; nothing imported", strFile);
        return -1;
    }
    (void)PurgeTVPrograms(14, [this](int nKey) {
        for (const CTVRecordingRulePtr& spRule : m_database.GetAll())
            if (spRule->GetInt(u"Program Database Key", -1) == nKey)
                return true;
        return false;
    });
    const SXMLTVImport import = ImportXMLTVPrograms(document);
    m_database.MarkActionsStale();
    LogLine(eLogTV, u"CTVRecordingManager::LoadGuideFromFile", u"%d programmes imported from %s", import.nWritten,
            strFile);
    return import.nWritten;
}

void CTVRecordingManager::LoadGuideWhenDue()
{
    CSettingsKey key;
    if (!key.Open(u"Properties") || key.ReadInt(u"EPG - Load Recurring", 0) != 1 ||
        key.ReadInt(u"EPG - Load Mode", 0) != 1)
        return;
    const CWString strFile = key.ReadString(u"EPG - XMLTV File");
    const CDateTime last = CDateTime::Parse(key.ReadString(u"EPG - Last Silent Refresh"));
    const CDateTime now = GetCurrentTimeAsDate();
    if (strFile.IsEmpty() ||
        (last.GetValue() != 0 && static_cast<int>(last.GetValue()) == static_cast<int>(now.GetValue())))
        return;
    (void)LoadGuideFromFile(strFile);
    (void)key.WriteString(u"EPG - Last Silent Refresh", FormatDateText(now));
}
