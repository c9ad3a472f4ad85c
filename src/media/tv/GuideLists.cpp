#include "media/tv/GuideLists.h"

#include <cmath>

#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/ChannelListDialogs.h"
#include "media/tv/GuideWindow.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "platform/controls/ListView.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr double kGuideWindowDays = 0.5;
constexpr double kToleranceDays = kTVTimeToleranceSeconds / kSecondsPerDay;
constexpr int kPartialSeconds = 300;
constexpr int kFilterToBeRecorded = 1;
constexpr int kFilterRecordings = 2;

// The library's recording files, newest first.
void GetRecordingFiles(CMediaInfoArray& files)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return;
    files = CMediaInfoArray(pDatabase);
    CMediaInfoArray all(pDatabase);
    CMediaInfoArray::FillFromFileMap(all, pDatabase->GetFileMap(), kLibraryFlag);
    for (int i = all.GetCount() - 1; i >= 0; --i)
        if (IsTVRecordingFile(all.GetFileAt(i)))
            files.CopyEntry(all, i);
}

// "Duration" as the library shows it, with the file's size or "missing".
CWString SizeText(CMediaFile* pFile)
{
    const int64_t nSize = pFile->GetInt64(u"File Size");
    const CWString strSize = nSize > 0 ? FormatByteSize(nSize) : Translate(u"missing");
    return FormatDuration(pFile->GetInt64(u"Duration")) + u" (" + strSize + u")";
}

bool IsSubscription(CTVRecordingDatabase& database, int nRuleID)
{
    const CTVRecordingRulePtr spRule = database.GetRule(nRuleID);
    if (!spRule)
        return false;
    return spRule->GetType() == eRuleByName || spRule->GetType() == eRuleTimeSlot || spRule->nParentID != 0;
}

// The status a tuner showing the programme's channel gives; empty when none does.
STVProgramStatus TunerStatus(CMediaFile* pChannel, const std::vector<CTVStatus>& aTuners)
{
    for (size_t i = 0; i < aTuners.size(); ++i) {
        const CTVStatus& status = aTuners[i];
        if (status.strChannel != pChannel->GetString(u"TV Channel") ||
            status.strTunerInputType != pChannel->GetString(u"TV Tuner Input Type"))
            continue;
        const int nTuner = static_cast<int>(i) + 1;
        if (status.nState == eTVRecording)
            return {CWString::FormatNew(Translate(u"Currently recording with tuner %d.").GetString(), nTuner),
                    u"TVNowRecording"};
        if (status.nState == eTVWatching || status.nState == eTVWatchingAndRecording)
            return {CWString::FormatNew(Translate(u"Currently watching with tuner %d.").GetString(), nTuner),
                    u"TVNowPlaying"};
    }
    return {};
}

STVProgramStatus ActionStatus(const CTVRecordingAction& action, double dStart, double dEnd,
                              CTVRecordingDatabase& database)
{
    const double dActionStart = action.start.GetValue();
    const double dActionEnd = action.end.GetValue();
    if (dActionEnd <= dStart - kToleranceDays || dActionStart >= dEnd + kToleranceDays)
        return {};
    const bool bSubscription = IsSubscription(database, action.nRuleID);
    // Whole seconds: day fractions would truncate 900 s to 899.
    int nCoveredSeconds = 0;
    bool bFirstPart = false;
    if (dActionEnd <= dEnd - kToleranceDays) {
        nCoveredSeconds = static_cast<int>(std::lround((dActionEnd - dStart) * kSecondsPerDay));
        bFirstPart = true;
    } else if (dActionStart < dStart + kToleranceDays) {
        if (action.nRecord == 0)
            return {Translate(u"Part of a subscription, but the recording has been cancelled."), u"TVSubscriptionSkip"};
        if (bSubscription)
            return {Translate(u"Scheduled to be recorded as part of a subscription."), u"TVSubscription"};
        return {Translate(u"Scheduled to be recorded."), u"TVRecord"};
    } else {
        nCoveredSeconds = static_cast<int>(std::lround((dEnd - dActionStart) * kSecondsPerDay));
    }
    if (action.nRecord != 1 || nCoveredSeconds <= kPartialSeconds)
        return {};
    const char16_t* pszText = bFirstPart ? u"Scheduled to record the first %d minutes."
                                         : u"Scheduled to record the last %d minutes.";
    return {CWString::FormatNew(Translate(pszText).GetString(), nCoveredSeconds / 60),
            bSubscription ? u"TVSubscriptionPartial" : u"TVRecordPartial"};
}

} // namespace

STVProgramStatus GetTVProgramStatus(CMediaFile* pProgram, bool bRecordingsFilter, const std::vector<CTVStatus>& aTuners,
                                    const std::vector<CTVRecordingAction>& aActions, CTVRecordingDatabase& database,
                                    const CDateTime& now)
{
    if (!pProgram)
        return {};
    if (IsTVRecordingFile(pProgram))
        return {Translate(u"Recorded to disk."), u"TVRecorded"};
    STVProgramStatus status{Translate(u"Not scheduled to be recorded."), CWString()};
    CMediaFile* pChannel = GetTVProgramChannel(pProgram);
    if (!pChannel)
        return status;
    CDateTime start;
    CDateTime end;
    (void)GetTVProgramTimes(pProgram, start, end);
    if (!bRecordingsFilter && start.GetValue() < now.GetValue() && now.GetValue() < end.GetValue()) {
        const STVProgramStatus tuner = TunerStatus(pChannel, aTuners);
        if (tuner.strText.IsNotEmpty())
            return tuner;
    }
    for (const CTVRecordingAction& action : aActions) {
        if (action.nChannelKey != pChannel->GetKey())
            continue;
        const STVProgramStatus byAction = ActionStatus(action, start.GetValue(), end.GetValue(), database);
        if (byAction.strText.IsNotEmpty())
            return byAction;
    }
    return status;
}

// ---- Channels

bool CTVChannelListCtrl::CreateList(const VXWndRef& refParent, UINT nId)
{
    if (!CreateWithStyle(refParent, kListStyle | LVS_SINGLESEL, VXRect(0, 0, 0, 0), nId))
        return false;
    if (m_pDialog)
        SetShowChecks(1);
    return true;
}

void CTVChannelListCtrl::SaveFavoriteChannels()
{
    for (size_t i = 0; i < m_anKeys.size(); ++i) {
        VXViewItem* pItem = GetItemByIndex(static_cast<int>(i));
        if (pItem)
            (void)SetFavoriteTVChannel(m_anKeys[i], pItem->GetCheckBits() == 1);
    }
}

int CTVChannelListCtrl::OnSelectionChanged()
{
    const int nResult = VXListCtrl::OnSelectionChanged();
    if (!m_pDialog || m_bFilling)
        return nResult;
    std::vector<int> anKeys;
    (void)GetSelectedChannels(anKeys);
    HVDB* pDatabase = GetHVDB();
    m_pDialog->OnSelectionChanged(pDatabase && !anKeys.empty() ? pDatabase->GetFileMap()->GetFile(anKeys.front())
                                                               : nullptr);
    return nResult;
}

void CTVChannelListCtrl::Fill(bool bNotify, bool bKeepSelection)
{
    m_bFilling = true;
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, FALSE, 0);
    int nSelected = 0;
    if (bKeepSelection) {
        VXListPosition position = GetFirstSelectedPosition();
        nSelected = std::max(0, GetNextSelectedIndex(position));
    }
    DeleteAllItems();
    DeleteAllColumns();
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    InsertColumn(Translate(u"Channel").GetString(), 0, 0, std::max<int>(rcClient.right - rcClient.left, 100));
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, true, CWString());
    m_anKeys.clear();
    m_bAllChannels = m_pGuide && channels.GetCount() > 0;
    int nRow = 0;
    if (m_bAllChannels)
        (void)InsertTextItem(nRow++, Translate(u"All Channels"));
    for (int i = 0; i < channels.GetCount(); ++i) {
        CMediaFile* pChannel = channels.GetFileAt(i);
        if (!pChannel)
            continue;
        m_anKeys.push_back(pChannel->GetKey());
        VXViewItem* pItem = InsertTextItem(nRow++, pChannel->GetString(u"Name"));
        if (m_pDialog && pItem)
            (void)SetCheck(pItem, IsFavoriteTVChannel(pChannel->GetKey()) ? 1 : 0);
    }
    if (nSelected < nRow)
        (void)SetItemState(nSelected, LVIS_SELECTED, LVIS_SELECTED);
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, TRUE, 0);
    Invalidate();
    m_bFilling = false;
    if (bNotify && m_pGuide)
        m_pGuide->OnChannelSelectionChanged();
    if (bNotify && m_pDialog)
        (void)OnSelectionChanged();
}

bool CTVChannelListCtrl::GetSelectedChannels(std::vector<int>& anChannelKeys)
{
    anChannelKeys.clear();
    VXListPosition position = GetFirstSelectedPosition();
    for (int nRow = GetNextSelectedIndex(position); nRow >= 0; nRow = GetNextSelectedIndex(position)) {
        if (m_bAllChannels && nRow == 0) {
            anChannelKeys.clear();
            return true;
        }
        const int nIndex = nRow - (m_bAllChannels ? 1 : 0);
        if (nIndex >= 0 && nIndex < static_cast<int>(m_anKeys.size()))
            anChannelKeys.push_back(m_anKeys[static_cast<size_t>(nIndex)]);
    }
    return false;
}

// ---- Programmes

bool CTVProgramListCtrl::CreateList(const VXWndRef& refParent, UINT nId)
{
    return CreateWithStyle(refParent, kListStyle | LVS_SINGLESEL, VXRect(0, 0, 0, 0), nId);
}

void CTVProgramListCtrl::Fill()
{
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, FALSE, 0);
    DeleteAllItems();
    DeleteAllColumns();
    m_anKeys.clear();
    std::vector<int> anChannelKeys;
    (void)m_pGuide->GetChannelList().GetSelectedChannels(anChannelKeys);
    CMediaInfoArray channels;
    for (const int nKey : anChannelKeys)
        channels.Append(nKey);
    const CDateTime chosen = m_pGuide->GetChosenTime();
    const int nFilter = m_pGuide->GetFilter();
    const bool bRecordings = nFilter == kFilterRecordings;
    CMediaInfoArray programmes;
    if (bRecordings)
        GetRecordingFiles(programmes);
    else
        (void)GetTVPrograms(&channels, programmes, chosen, CDateTime(chosen.GetValue() + kGuideWindowDays), true);
    const bool bChannelColumn = anChannelKeys.empty() && !bRecordings;
    int nColumn = 0;
    InsertColumn(Translate(u"Time").GetString(), nColumn++, 0, 65);
    if (bChannelColumn)
        InsertColumn(Translate(u"Channel").GetString(), nColumn++, 0, 85);
    const int nStatusColumn = nColumn;
    InsertColumn(u"", nColumn++, 0, 75);
    InsertColumn(Translate(u"Program").GetString(), nColumn++, 0, 150);
    if (bRecordings)
        InsertColumn(Translate(u"Size").GetString(), nColumn++, 0, 100);
    InsertColumn(Translate(u"Description").GetString(), nColumn++, 0, 150);

    std::vector<CTVStatus> aTuners;
    if (CTVDeviceManager* pManager = GetTVDeviceManager(false))
        for (const auto& spPlayer : pManager->GetPlayers())
            aTuners.push_back(spPlayer->GetStatus());
    CTVRecordingDatabase& database = m_pGuide->GetRecordingDatabase();
    std::vector<CTVRecordingAction> aActions;
    database.GetActions(aActions, false);
    CWString strPreviousTime;
    for (int i = 0; i < programmes.GetCount(); ++i) {
        CMediaFile* pProgram = programmes.GetFileAt(i);
        if (!pProgram)
            continue;
        CDateTime start;
        CDateTime end;
        (void)GetTVProgramTimes(pProgram, start, end);
        const bool bShowing = IsTVProgramShowing(pProgram, chosen);
        CWString strTime;
        if (bShowing)
            strTime = Translate(u"Showing");
        else
            GetTimeOfDayText(start, strTime);
        CWString strStart;
        GetTimeOfDayText(start, strStart);
        CWString strName = pProgram->GetString(u"Name");
        if (bShowing && (chosen.GetValue() - start.GetValue()) * kSecondsPerDay > 300)
            strName = CWString::FormatNew(Translate(u"%s (started at %s)").GetString(), strName.GetString(),
                                          strStart.GetString());
        const STVProgramStatus status = GetTVProgramStatus(pProgram, bRecordings, aTuners, aActions, database, chosen);
        if (nFilter == kFilterToBeRecorded && status.strIcon.IsEmpty())
            continue;
        VXViewItem* pItem = InsertTextItem(GetRowCount(), strTime == strPreviousTime ? CWString() : strTime);
        strPreviousTime = strTime;
        if (!pItem)
            continue;
        m_anKeys.push_back(pProgram->GetKey());
        nColumn = 1;
        if (bChannelColumn) {
            CMediaFile* pChannel = GetTVProgramChannel(pProgram);
            SetItemText(pItem, nColumn++, pChannel ? pChannel->GetString(u"Name") : CWString());
        }
        SetItemText(pItem, nStatusColumn, status.strText);
        SetItemText(pItem, nStatusColumn + 1, strName);
        if (bRecordings)
            SetItemText(pItem, nStatusColumn + 2, SizeText(pProgram));
        SetItemText(pItem, nStatusColumn + (bRecordings ? 3 : 2), pProgram->GetString(u"Description"));
    }
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, TRUE, 0);
    Invalidate();
    LogLine(eLogTV, u"CTVProgramListCtrl::Fill", u"%d rows with filter %d", GetRowCount(), nFilter);
}

int CTVProgramListCtrl::GetSelectedKey()
{
    VXListPosition position = GetFirstSelectedPosition();
    const int nRow = GetNextSelectedIndex(position);
    return nRow >= 0 && nRow < GetRowCount() ? m_anKeys[static_cast<size_t>(nRow)] : -1;
}

void CTVProgramListCtrl::PaintEmptyList(HDC hDC, const VXRect& rc)
{
    CWString strText;
    if (m_pGuide->GetChannelList().GetRowCount() == 0)
        strText = Translate(u"There are no channels configured.\r\nDouble-click here to scan for channels.");
    else
        strText = Translate(u"There are no programs available.\r\nDouble-click here to load the program guide.");
    RECT rcText{rc.left + 12, rc.top + 12, rc.right - 12, rc.bottom - 12};
    (void)DrawTextW(hDC, strText.GetString(), -1, &rcText, DT_CENTER | DT_WORDBREAK);
}
