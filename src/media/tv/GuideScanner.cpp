/*
 * Runs one over-the-air guide scan at a time on a borrowed ATSC tuner. StartScan ends an earlier
 * scan, takes a tuner reference, writes the channel list to a file and sets its path on the
 * tuner's control. The control answers through OnGenericCallback, which passes result file paths
 * to OnScanData; that adds the programmes and posts the guide notification, and an empty value
 * ends the scan. m_pTuner holds the reference until Fail or StopScan gives it back, while
 * m_bRunning and the two counts feed the guide window's status line.
 */
#include "media/tv/GuideScanner.h"

#include <cstdlib>
#include <string>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/DateTime.h"
#include "library/storage/MediaFile.h"
#include "media/tv/SimulatedScan.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/XMLTV.h"
#include "system/commands/HVCommand.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kScannerGuideData = 0;
// Day number of 1 January 1970 when day 0 is 30 December 1899, the scale on which OnScanData
// builds its CDateTime.
constexpr double kUnixEpochDay = 25569.0;

CWString AtscName()
{
    return GetTunerInputTypeStoredName(eInputATSC);
}

} // namespace

CTVGuideScanner::CTVGuideScanner(CTVDeviceManager& manager) : m_manager(manager)
{
}

CTVGuideScanner::~CTVGuideScanner()
{
    (void)StopScan();
}

// A silent scan takes an idle tuner or none, so it does not disturb viewing or recording.
// Otherwise busy tuners are tried too, in the order watching, recording, both, and StartScan must
// then ask before it touches the tuner.
CTVPlayer* CTVGuideScanner::FindTuner(bool bSilent)
{
    const CWString strAtsc = AtscName();
    CTVPlayer* pTuner = m_manager.FindTVPlayer(-1, 1, strAtsc, CWString(), eTVIdle);
    if (bSilent)
        return pTuner;
    for (const int nState : {eTVWatching, eTVRecording, eTVWatchingAndRecording})
        if (!pTuner)
            pTuner = m_manager.FindTVPlayer(-1, 1, strAtsc, CWString(), nState);
    return pTuner;
}

bool CTVGuideScanner::AskToStop(CTVPlayer& tuner)
{
    const CTVStatus status = tuner.GetStatus();
    if (status.nState != eTVWatching && status.nState != eTVWatchingAndRecording && status.nState != eTVRecording)
        return true;
    // The channel may have no record in the library; the question then shows its raw channel text.
    CMediaFile* pChannel = FindTVChannelRecord(status.strChannel, status.strTunerInputType);
    const CWString strLabel = pChannel ? pChannel->GetString(u"Name") : status.strChannel;
    const CWString strDoing = Translate(status.nState == eTVWatching ? u"watching the channel"
                                                                     : u"recording the channel");
    const CWString strText = CWString::FormatNew(
        Translate(u"You are currently %s %s. Stop it and start scanning for TV guide data?").GetString(),
        strDoing.GetString(), strLabel.GetString());
    return AskMessageBoxCustom(strText, Translate(u"Information"), Translate(u"Scan"), Translate(u"Cancel"));
}

int CTVGuideScanner::StartScan(intptr_t hWindow, bool bSilent)
{
    CLogScope scope(eLogTV, u"CTVGuideScanner::StartScan");
    (void)StopScan();
    // Raised before the tuner search, so each failing exit below must lower it again: Fail does
    // so, and the refused question does it by hand.
    m_bRunning = true;
    CTVPlayer* pTuner = FindTuner(bSilent);
    if (!pTuner)
        return Fail();
    if (!bSilent && !AskToStop(*pTuner)) {
        m_bRunning = false;
        return 0;
    }
    // The reference is counted before m_pTuner is set, because Fail and StopScan release whatever
    // m_pTuner holds. Before this point Fail finds it null and just lowers the flag.
    pTuner->AddRef();
    m_pTuner = pTuner;
    pTuner->HideTVCtrl();
    (void)pTuner->AttachToWindow(hWindow, this);
    ITVControl* pControl = pTuner->GetTVCtrl(true);
    if (!pControl)
        return Fail();
    pTuner->SetZone(-1);
    (void)pControl->SetOwnerWindow(hWindow);

    CMediaInfoArray channels;
    (void)GetTVChannels(channels, false, CWString());
    CXmlDocument document;
    (void)document.AddElement(CWString(), u"TVChannels");
    (void)document.SetAttribute(u"version", u"1.0");
    (void)document.EnterElement();
    int nChannels = 0;
    for (int i = 0; i < channels.GetCount(); ++i) {
        CMediaFile* pChannel = channels.GetFileAt(i);
        if (!pChannel || pChannel->GetString(u"TV Tuner Input Type") != AtscName())
            continue;
        (void)document.AddElement(CWString::FormatNew(u"%d", pChannel->GetKey()), u"ShortString");
        (void)document.SetAttribute(u"Channel", pChannel->GetString(u"TV Channel"));
        (void)document.SetAttribute(u"Name", pChannel->GetString(u"Name"));
        (void)document.SetAttribute(u"TunerInputType", AtscName());
        ++nChannels;
    }
    if (nChannels == 0) {
        if (!bSilent)
            ShowMessageBox(Translate(u"You have no ATSC channel in the database.  Please scan for channels first."),
                           Translate(u"Information"));
        return Fail();
    }
    CWString strFile;
    MakeUniqueFileName(strFile, u"TVChannelData", u"xml", false, true);
    if (!document.SaveFile(strFile))
        return Fail();
    LogLine(eLogTV, u"CTVGuideScanner::StartScan", u"%d channels to scan in %s", nChannels, strFile);
    // Setting this property hands over the job, so the file has to be saved first. The 1 means
    // handed over, not finished; results come through OnGenericCallback.
    pControl->SetProperty(u"EPGScan", strFile);
    return 1;
}

int CTVGuideScanner::Fail()
{
    if (m_pTuner) {
        (void)m_pTuner->DetachFromWindow();
        (void)m_pTuner->Release();
    }
    m_pTuner = nullptr;
    m_bRunning = false;
    return 0;
}

int CTVGuideScanner::StopScan()
{
    if (m_pTuner) {
        // A tuner without a created control has no scan to stop, so it is just detached and
        // released.
        if (ITVControl* pControl = m_pTuner->IsTVCtrlCreated() ? m_pTuner->GetTVCtrl(false) : nullptr)
            pControl->SetProperty(u"StopButtonPressed", CWString());
        (void)m_pTuner->DetachFromWindow();
        (void)m_pTuner->Release();
        m_pTuner = nullptr;
    }
    m_nAlreadyScanned = 0;
    m_nTotal = 0;
    m_bRunning = false;
    return 1;
}

bool CTVGuideScanner::OnGenericCallback(int nType, const CWString& strValue)
{
    LogLine(eLogTV, u"CTVGuideScanner::OnGenericCallback", u"Type: %d, value: %s", nType, strValue);
    if (nType != kScannerGuideData)
        return false;
    OnScanData(strValue);
    return true;
}

void CTVGuideScanner::OnScanData(const CWString& strValue)
{
    // An empty value marks the end. The flag drops before the notification is posted, so the guide
    // window's status line finds no running scan and shows the refresh time, which is renewed if
    // programmes were collected.
    if (strValue.IsEmpty()) {
        m_bRunning = false;
        if (m_programs.GetCount() > 0)
            SetGuideLastRefreshNow();
        (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
        return;
    }
    CXmlDocument document;
    if (!IsTVScanFile(strValue) || !document.LoadFile(strValue))
        return;
    const CXmlElementView root = document.GetRootView();
    // A file with another root or version is dropped whole: the counts stay as they were and no
    // notification goes out.
    if (!root.NameIs("TVEPGEvents") || root.GetAttribute("version") != u"1.0")
        return;
    // Empty or non-numeric text becomes 0, and a total of 0 makes ScanStatusText leave the
    // progress out.
    m_nAlreadyScanned = std::atoi(std::string(root.GetAttributeUtf8("AlreadyScanned")).c_str());
    m_nTotal = std::atoi(std::string(root.GetAttributeUtf8("TotalNumberToBeScanned")).c_str());
    // The ATSC channels by their channel text, once for the whole file.
    std::map<CWString, int> mapChannels;
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, false, CWString());
    for (int i = 0; i < channels.GetCount(); ++i) {
        CMediaFile* pChannel = channels.GetFileAt(i);
        // emplace keeps the first entry, so of two ATSC channels with the same text the earlier
        // one receives the events.
        if (pChannel && pChannel->GetString(u"TV Tuner Input Type").CompareNoCase(AtscName()) == 0)
            mapChannels.emplace(pChannel->GetString(u"TV Channel"), pChannel->GetKey());
    }
    int nWritten = 0;
    for (CXmlElementView event = root.FirstChild("Event"); event; event = event.NextSibling("Event")) {
        const auto it = mapChannels.find(event.GetAttribute("Channel"));
        if (it == mapChannels.end())
            continue;
        const int64_t nStart = std::strtoll(std::string(event.GetAttributeUtf8("Start")).c_str(), nullptr, 10);
        // Start counts seconds since 1970 in UTC. For 129600 the value is 1.5 + 25569 = 25570.5,
        // noon UTC on 2 January 1970, which is then moved to local time.
        CDateTime start(static_cast<double>(nStart) / 86400.0 + kUnixEpochDay);
        start.UtcToLocal();
        const int64_t nDuration = std::strtoll(std::string(event.GetAttributeUtf8("Duration")).c_str(), nullptr, 10);
        if (AddTVProgram(it->second, nDuration, event.GetAttribute("Title"), event.GetAttribute("Description"),
                         &m_programs, start))
            ++nWritten;
    }
    LogLine(eLogTV, u"CTVGuideScanner::OnScanData", u"%d programmes from %s (%d of %d)", nWritten, strValue,
            m_nAlreadyScanned, m_nTotal);
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
}

CTVGuideScanner* GetTVGuideScanner(bool bCreate)
{
    // Null without a tools core, so callers have to test the result.
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? static_cast<CTVGuideScanner*>(pTools->GetTVGuideScanner(bCreate)) : nullptr;
}
