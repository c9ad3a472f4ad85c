/*
 * Keeps a player for each tuner found and picks the one that fits a request. FindTVPlayer and
 * GetTVPlayer first run CreateTVControlForAllDevices, which adds players for new devices and
 * leaves existing ones alone. Players are removed in the destructor only, and sorting moves their
 * owning pointers, so a CTVPlayer pointer stays valid for the manager's lifetime. The order of the
 * player list decides which of several matching tuners wins. The recording database supplies the
 * times from which the standby wake-up is worked out.
 */
#include "media/tv/TVManager.h"

#include <algorithm>
#include <cmath>

#include "app/core/PlayerAccess.h"
#include "library/storage/MediaFile.h"
#include "media/tv/ChannelScanWizard.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

// Large enough to put unlisted devices behind listed ones with ordinary positions. Unlisted
// devices tie with each other.
constexpr int kMissingDevicePosition = 1000000;

} // namespace

CTVDeviceOrderComparator::CTVDeviceOrderComparator(const CWString& strOrderBag) : m_order(strOrderBag)
{
}

int CTVDeviceOrderComparator::GetPosition(const CWString& strSerializedName) const
{
    return m_order.GetValue(strSerializedName, kMissingDevicePosition);
}

// The difference of the positions gives the order: position 2 against an unlisted device is 2 -
// 1000000 = -999998, so the listed one comes first. Two unlisted devices give 0 and rely on the
// stable sort to keep their present order.
int CTVDeviceOrderComparator::Compare(const CTVPlayer& a, const CTVPlayer& b) const
{
    return GetPosition(a.GetDevice().strSerializedName) - GetPosition(b.GetDevice().strSerializedName);
}

// Wakes 30 seconds ahead of the recording, within limits of 20 seconds and 365 days. A recording
// 600000 ms away gives 570000; one 40000 ms away would give 10000 and is raised to 20000. The test
// for zero or less must come before the clamp, which would otherwise turn "none" into a 20-second
// wake-up.
int64_t ClampWakeDelay(double dMilliseconds)
{
    if (dMilliseconds <= 0)
        return -1;
    const double dDelay = std::clamp(dMilliseconds - 30000.0, 20000.0, 31536000000.0);
    return std::llround(dDelay);
}

// No tuner is looked for here; the player list stays empty until the first
// CreateTVControlForAllDevices. The recording manager receives this object while it is still being
// built.
CTVDeviceManager::CTVDeviceManager(std::unique_ptr<ITunerEnumerator> spEnumerator)
    : m_spEnumerator(std::move(spEnumerator)), m_spRecordingManager(std::make_unique<CTVRecordingManager>(*this))
{
}

// The wizard is moved out of its member before it is destroyed, so that a ReleaseChannelScanWindow
// call made while it closes finds no match and does not free it a second time.
CTVDeviceManager::~CTVDeviceManager()
{
    // An open scan wizard lets its tuner go before the players do.
    if (VXWndPtr<CTVScanWizardWnd> spWizard = std::move(m_spScanWizard))
        spWizard->Destroy();
    // The recording manager works on this manager, so it has to go while the players still exist.
    m_spRecordingManager.reset();
    m_aPlayers.clear();
}

// A player whose state is an error or a timed-out recording does not count as recording here.
bool CTVDeviceManager::IsRecording() const
{
    return std::any_of(m_aPlayers.begin(), m_aPlayers.end(), [](const auto& spPlayer) {
        const int nState = spPlayer->GetStatus().nState;
        return nState == eTVRecording || nState == eTVWatchingAndRecording;
    });
}

// Everything but idle counts, so a tuner that is scanning, in error or waiting after a timed-out
// recording is active too.
bool CTVDeviceManager::IsAnyTunerActive() const
{
    return std::any_of(m_aPlayers.begin(), m_aPlayers.end(),
                       [](const auto& spPlayer) { return spPlayer->GetStatus().nState != eTVIdle; });
}

void CTVDeviceManager::StopRecordingManager()
{
    m_spRecordingManager->StopAllRecordings();
}

void CTVDeviceManager::CreateTVControlForAllDevices(bool bRefresh)
{
    // A refresh forgets the device lists but not the players. Tuners found again are matched to
    // their players below, so a running recording is not disturbed.
    if (bRefresh) {
        m_aDigital.clear();
        m_aAnalog.clear();
    }
    // An empty list is the mark for "not asked yet". A machine without digital tuners is therefore
    // enumerated again on each call, and the same holds for the analog list.
    if (m_aDigital.empty())
        m_aDigital = m_spEnumerator->EnumerateDigital();
    if (m_aAnalog.empty())
        m_aAnalog = m_spEnumerator->EnumerateAnalog();
    CLogScope scope(eLogTV, u"CTVManager::CreateTVControlForAllDevices");
    bool bAdded = false;
    for (const std::vector<STunerDevice>* pList : {&m_aDigital, &m_aAnalog}) {
        for (const STunerDevice& device : *pList) {
            // A device is known by its serialized name together with its kind. Hardware that
            // offers the same name as digital and as analog gets two players.
            const bool bKnown = std::any_of(m_aPlayers.begin(), m_aPlayers.end(), [&](const auto& spPlayer) {
                return spPlayer->GetDevice().strSerializedName == device.strSerializedName &&
                       spPlayer->IsDigital() == device.bDigital;
            });
            if (bKnown)
                continue;
            // The default input type is stored before the player exists, because GetStatus of a
            // player without a control reads the configured type.
            SetDefaultTunerInputType(device.strSerializedName, device.bDigital, device.nNetworkType);
            m_aPlayers.push_back(std::make_unique<CTVPlayer>(device));
            LogLine(eLogTV, u"CTVManager::CreateTVControlForAllDevices",
                    device.bDigital ? u"Digital Device Friendly name: %s" : u"Analog Device Friendly name: %s",
                    GetTVDeviceDisplayName(*m_aPlayers.back()));
            LogLine(eLogTV, u"CTVManager::CreateTVControlForAllDevices", u"Serialized Name: %s",
                    device.strSerializedName);
            bAdded = true;
        }
    }
    // Without a new device the list keeps its order, even if the user has changed the setting
    // since; SortPlayersByDeviceOrder applies such a change.
    if (bAdded)
        SortByDeviceOrder();
}

void CTVDeviceManager::SortByDeviceOrder()
{
    const CTVDeviceOrderComparator order(CTVSettings().strDeviceOrder);
    // The sort is stable so that devices with equal positions stay as found, digital before analog
    // on the first run.
    std::stable_sort(m_aPlayers.begin(), m_aPlayers.end(),
                     [&](const auto& a, const auto& b) { return order.Compare(*a, *b) < 0; });
}

// Returns the first player in list order that meets all conditions; -1 and empty strings mean
// "any". For "AuxIn" the zone, digital and state arguments are not looked at: an analog device is
// chosen by its friendly name appearing in the channel text, after the first character.
CTVPlayer* CTVDeviceManager::FindTVPlayer(int nZone, int nDigital, const CWString& strInputType,
                                          const CWString& strChannel, int nState)
{
    CreateTVControlForAllDevices(false);
    if (strInputType == Translate(u"AuxIn")) {
        for (const auto& spPlayer : m_aPlayers)
            if (!spPlayer->IsDigital() && !strChannel.IsEmpty() &&
                strChannel.Find(spPlayer->GetDevice().strFriendlyName) >= 1)
                return spPlayer.get();
        return nullptr;
    }
    for (const auto& spPlayer : m_aPlayers) {
        // A player without a channel in its status matches any channel. For channel "7" a player
        // on "7" or on none fits, while one on "9" does not.
        const CTVStatus status = spPlayer->GetStatus();
        if ((nZone == -1 || nZone == spPlayer->GetZone()) &&
            (nDigital == -1 || nDigital == (spPlayer->IsDigital() ? 1 : 0)) &&
            (nState == -1 || nState == status.nState) &&
            (strInputType.IsEmpty() || strInputType == status.strTunerInputType) &&
            (strChannel.IsEmpty() || status.strChannel.IsEmpty() || status.strChannel == strChannel))
            return spPlayer.get();
    }
    return nullptr;
}

// Searches the players already made and does not look for new tuners.
CTVPlayer* CTVDeviceManager::FindPlayerById(int nId) const
{
    for (const auto& spPlayer : m_aPlayers)
        if (spPlayer->GetId() == nId)
            return spPlayer.get();
    return nullptr;
}

// Zone -1 becomes the current zone, or 0 when there is no player access. Idle, scanning, timed-out
// and failed players are passed over, so null means that the zone shows and records nothing.
CTVPlayer* CTVDeviceManager::GetTVPlayer(int nZone)
{
    if (nZone == -1) {
        const IHVPlayerAccess* pAccess = GetPlayerAccess();
        nZone = pAccess ? pAccess->GetCurrentZoneIndex() : 0;
    }
    CreateTVControlForAllDevices(false);
    for (const auto& spPlayer : m_aPlayers) {
        const int nState = spPlayer->GetStatus().nState;
        if (spPlayer->GetZone() == nZone &&
            (nState == eTVWatching || nState == eTVWatchingAndRecording || nState == eTVRecording))
            return spPlayer.get();
    }
    return nullptr;
}

int64_t CTVDeviceManager::GetMillisecondsToNextWake()
{
    CTVRecordingActionArray aActions;
    GetRecordingDatabase().GetActions(aActions, false);
    const double dNow = GetCurrentTimeAsDate().GetValue();
    double dBest = -1;
    for (const CTVRecordingAction& action : aActions) {
        // Date values count days, so the difference is multiplied by the 86400000 ms of a day:
        // half an hour is 1/48 day, or 1800000 ms.
        const double dDelta = (action.start.GetValue() - dNow) * 86400000.0;
        // Keeps the nearest future start; -1 in dBest stands for "none yet". With starts 10
        // minutes ago, in 30 minutes and in 2 hours, 1800000 remains and the clamp makes it
        // 1770000. Recordings already under way need no wake-up and are skipped.
        if (action.nRecord && dDelta > 0 && (dBest < 0 || dDelta < dBest))
            dBest = dDelta;
    }
    return ClampWakeDelay(dBest);
}

// Lists the players that exist now without looking for tuners, so the report changes nothing.
void CTVDeviceManager::DumpStatus(CWStringArray& astrLines)
{
    astrLines.Add(Translate(u"=== Television Devices ==="));
    astrLines.Add(CWString());
    for (size_t i = 0; i < m_aPlayers.size(); ++i) {
        const CTVStatus status = m_aPlayers[i]->GetStatus();
        // The translated text serves as the format string, so each translation must keep the
        // placeholders in the same number, kind and order. This goes for the lines below as well.
        astrLines.Add(CWString::FormatNew(Translate(u"Device %d: %s").GetString(), static_cast<int>(i),
                                          GetTVDeviceDisplayName(*m_aPlayers[i]).GetString()));
        astrLines.Add(
            CWString::FormatNew(Translate(u"State: %s").GetString(), GetTVStateName(status.nState).GetString()));
        if (status.nState != eTVIdle) {
            astrLines.Add(CWString::FormatNew(Translate(u"Channel: %s").GetString(), status.strChannel.GetString()));
            astrLines.Add(
                CWString::FormatNew(Translate(u"Recording Rule ID: %d").GetString(), status.nRecordingRuleID));
            astrLines.Add(
                CWString::FormatNew(Translate(u"Tuner Type: %s").GetString(), status.strTunerInputType.GetString()));
        }
        astrLines.Add(CWString());
    }
    astrLines.Add(Translate(u"=== Actions ==="));
    astrLines.Add(CWString());
    CTVRecordingActionArray aActions;
    GetRecordingDatabase().GetActions(aActions, true);
    for (size_t i = 0; i < aActions.size(); ++i) {
        const CTVRecordingAction& action = aActions[i];
        astrLines.Add(CWString::FormatNew(Translate(u"Action %d: %s").GetString(), static_cast<int>(i),
                                          action.strName.GetString()));
        astrLines.Add(CWString::FormatNew(Translate(u"Record: %d").GetString(), action.nRecord));
        astrLines.Add(CWString::FormatNew(Translate(u"Recording Rule ID: %d").GetString(), action.nRuleID));
        astrLines.Add(
            CWString::FormatNew(Translate(u"Start Time: %s").GetString(), action.start.Format(u"%x %X").GetString()));
        astrLines.Add(
            CWString::FormatNew(Translate(u"End Time: %s").GetString(), action.end.Format(u"%x %X").GetString()));
        astrLines.Add(
            CWString::FormatNew(Translate(u"Description: %s").GetString(), action.strDescription.GetString()));
        astrLines.Add(CWString());
    }
}

bool CTVDeviceManager::PlayTVChannel(CMediaFile* pChannel)
{
    if (!pChannel)
        return false;
    const CWString strChannel = pChannel->GetString(u"TV Channel");
    const CWString strType = pChannel->GetString(u"TV Tuner Input Type");
    // An idle tuner is tried first so that watching does not take over a busy one. The second
    // search drops the state condition and can also return a player already on this channel.
    CTVPlayer* pPlayer = FindTVPlayer(-1, -1, CWString(), strChannel, eTVIdle);
    if (!pPlayer)
        pPlayer = FindTVPlayer(-1, -1, CWString(), strChannel, -1);
    const bool bWatching = pPlayer && pPlayer->Watch(pChannel->GetKey());
    LogLine(eLogTV, u"CTVManager::PlayTVChannel", u"Channel %s (%s) %s", pChannel->GetString(u"Name"), strType,
            CWString(bWatching ? u"playing" : u"not playing: no tuner could show it"));
    return bWatching;
}

CWString GetTVDeviceDisplayName(const CTVPlayer& player)
{
    return player.GetDevice().strFriendlyName + Translate(player.IsDigital() ? u" (digital)" : u" (analog)");
}

// An open wizard is returned whatever bCreate says, so there is at most one at a time.
CTVScanWizardWnd* CTVDeviceManager::GetChannelScanWindow(bool bCreate)
{
    if (m_spScanWizard || !bCreate)
        return m_spScanWizard.get();
    m_spScanWizard = MakeVXWnd<CTVScanWizardWnd>(*this);
    // A wizard that could not be created is dropped at once; the call returns null and the next
    // one can try again.
    if (!m_spScanWizard->Create(true, VXWndRef(), VXSize(0, 0)))
        m_spScanWizard.reset();
    return m_spScanWizard.get();
}

// The comparison keeps a late call from a wizard that is no longer the current one from releasing
// its successor.
void CTVDeviceManager::ReleaseChannelScanWindow(CTVScanWizardWnd* pWizard)
{
    if (m_spScanWizard.get() == pWizard)
        m_spScanWizard.reset();
}
