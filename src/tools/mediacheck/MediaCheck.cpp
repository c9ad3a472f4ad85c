/*
 * Decides what happens when a disc turns up in a drive. CheckForNewMedia passes the disc through
 * gates in order: settings that could lead to an action, a disc that is neither in a busy burner
 * nor just burned, and a kind that can be told. It then takes the stored action, which the rip
 * page or the user's answer may replace. The actions and ask flags live in two maps keyed by disc
 * kind, filled by the constructor and written back by the destructor. The disc reader, rip page
 * and dialog are reached through one shared set of callbacks, installed beforehand.
 */
#include "tools/mediacheck/MediaCheck.h"

#include <atomic>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "platform/volumes/VolumeProvider.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"

namespace {

constexpr char16_t kAsk[] = u"Ask";
// Written but not compared on loading: whatever follows the comma and is not "Ask" counts as do
// not ask.
constexpr char16_t kDoNotAsk[] = u"DoNotAsk";
// The base UI modes in which nothing is asked (the full-screen and mini modes).
constexpr int kUIModeFullScreen = 2;
constexpr int kUIModeMini = 3;

struct SKindSetting {
    int nKind;
    const char16_t* pszSuffix;
};
// In the order the settings are written; the audio CD's value serves kind 4 too.
constexpr SKindSetting kKindSettings[] = {
    {kDiscAudioCD, u"(AudioCD)"},
    {kDiscDataCD, u"(DataCD)"},
    {kDiscDVD, u"(DVD)"},
    {kDiscBlankCD, u"(BlankCD)"},
};

// Holds one serial at a time, so a second burn before the first disc comes back replaces the first
// serial. Atomic, so that taking the value and setting a new one cannot mix.
std::atomic<int64_t> g_nBurnedVolumeToIgnore{-1};

// A function-local static is built on first use, so installing the callbacks does not depend on
// the order in which static objects are initialised.
SMediaCheckServices& Services()
{
    static SMediaCheckServices s_services;
    return s_services;
}

CWString SettingName(const char16_t* pszSuffix)
{
    return CWString(u"New Media Action ") + pszSuffix;
}

} // namespace

// Replaces the whole set. Installing an empty one makes DetermineDiskType fail and the rip page
// count as not shown.
void InstallMediaCheckServices(SMediaCheckServices services)
{
    Services() = std::move(services);
}

void SetBurnedVolumeToIgnore(int64_t nSerial)
{
    g_nBurnedVolumeToIgnore = nSerial;
}

CWString GetDiscKindText(int nKind)
{
    switch (nKind) {
    case kDiscAudioCD:
    case kDiscEnhancedAudioCD:
        return u"audio CD";
    case kDiscDVD:
        return u"DVD disk";
    case kDiscBlankCD:
        return u"blank CD";
    default:
        return u"data CD";
    }
}

CMediaCheck::CMediaCheck()
{
    LoadSettings();
}

// Writes back this object's own copy of the settings. An instance kept alive while another one
// changes a setting would overwrite that change here.
CMediaCheck::~CMediaCheck()
{
    SaveSettings();
}

void CMediaCheck::LoadSettings()
{
    m_mapMediaTypeToAction.clear();
    m_mapMediaTypeToAsk.clear();
    for (const SKindSetting& setting : kKindSettings) {
        const CWString strValue = g_PreferencesKey.ReadString(SettingName(setting.pszSuffix),
                                                              CWString(kMediaActionNothing) + u"," + kAsk);
        // "Play,DoNotAsk" gives the action "Play" and ask 0. A value without a comma is taken
        // whole as the action, with ask 1; a missing setting reads as "Nothing,Ask".
        const int nComma = strValue.Find(u',');
        const CWString strAction = nComma < 0 ? strValue : strValue.Left(nComma);
        const int nAsk = nComma < 0 || strValue.MidFrom(nComma + 1) == kAsk ? 1 : 0;
        StoreAction(setting.nKind, strAction, nAsk);
        // Kind 4 has no setting of its own, so it gets a copy of the audio CD's entry; without it
        // CheckForNewMedia would find no action for such a disc.
        if (setting.nKind == kDiscAudioCD)
            StoreAction(kDiscEnhancedAudioCD, strAction, nAsk);
    }
}

void CMediaCheck::SaveSettings()
{
    for (const SKindSetting& setting : kKindSettings) {
        const auto it = m_mapMediaTypeToAction.find(setting.nKind);
        const CWString strAction = it == m_mapMediaTypeToAction.end() ? CWString(kMediaActionNothing) : it->second;
        (void)g_PreferencesKey.WriteString(
            SettingName(setting.pszSuffix),
            CWString::FormatNew(u"%s,%s", strAction, CWString(GetAsk(setting.nKind) ? kAsk : kDoNotAsk)));
    }
}

CWStringArray CMediaCheck::GetActionChoices(int nKind)
{
    CWStringArray astrChoices;
    // Must stay at place 0: LookupAction uses that place for a stored action it cannot find.
    astrChoices.Add(kMediaActionLetWindowsHandle);
    astrChoices.Add(kMediaActionNothing);
    if (nKind == kDiscAudioCD || nKind == kDiscEnhancedAudioCD || nKind == kDiscDVD) {
        astrChoices.Add(kMediaActionPlay);
        astrChoices.Add(kMediaActionRip);
    } else if (nKind == kDiscBlankCD) {
        astrChoices.Add(kMediaActionBurn);
    }
    return astrChoices;
}

void CMediaCheck::LookupAction(int nKind, CWStringArray& astrChoices, int& nIndex, int& nAsk) const
{
    astrChoices = GetActionChoices(nKind);
    nIndex = 0;
    const auto it = m_mapMediaTypeToAction.find(nKind);
    // Starts at 1 because 0 is already the answer for no match. For a DVD, a stored "Play" gives
    // 2, while a stored "Burn" is not among the choices and gives 0, so GetAction then returns
    // "Let Windows handle".
    for (int i = 1; it != m_mapMediaTypeToAction.end() && i < astrChoices.GetCount(); ++i) {
        if (astrChoices[i] == it->second) {
            nIndex = i;
            break;
        }
    }
    nAsk = GetAsk(nKind);
}

CWString CMediaCheck::GetAction(int nKind) const
{
    CWStringArray astrChoices;
    int nIndex = 0;
    int nAsk = 0;
    LookupAction(nKind, astrChoices, nIndex, nAsk);
    return astrChoices.GetCount() > 0 ? astrChoices[nIndex] : CWString();
}

// Saves at once instead of waiting for the destructor. Pass kind 1 for both sorts of audio CD: a
// value stored under kind 4 alone is not written to the settings.
void CMediaCheck::SetAction(int nKind, const CWString& strAction, int nAsk)
{
    StoreAction(nKind, strAction, nAsk);
    if (nKind == kDiscAudioCD)
        StoreAction(kDiscEnhancedAudioCD, strAction, nAsk);
    SaveSettings();
}

void CMediaCheck::StoreAction(int nKind, const CWString& strAction, int nAsk)
{
    m_mapMediaTypeToAction[nKind] = strAction;
    m_mapMediaTypeToAsk[nKind] = nAsk;
}

int CMediaCheck::GetAsk(int nKind) const
{
    const auto it = m_mapMediaTypeToAsk.find(nKind);
    return it == m_mapMediaTypeToAsk.end() ? 1 : it->second;
}

// False when each stored kind has ask 0 and the action "Nothing". One kind left at "Nothing,Ask"
// is enough to return true, since the dialog may still yield an action. The range 0 to 6 covers
// the known kinds 1 to 5.
bool CMediaCheck::NeedToCheck() const
{
    for (int nKind = 0; nKind <= 6; ++nKind) {
        const auto itAsk = m_mapMediaTypeToAsk.find(nKind);
        const auto itAction = m_mapMediaTypeToAction.find(nKind);
        if ((itAsk != m_mapMediaTypeToAsk.end() && itAsk->second) ||
            (itAction != m_mapMediaTypeToAction.end() && itAction->second != kMediaActionNothing))
            return true;
    }
    return false;
}

bool CMediaCheck::NewMediaInserted(const CWString& strDrive)
{
    CLogScope scope(eLogGeneral, u"CMediaCheck::NewMediaInserted");
    scope.Log(u"strDrive=%s", strDrive);
    bool bNewMedia = true;
    CHVToolsCore* pToolsCore = GetToolsCore();
    CBurnManager* pBurner = pToolsCore ? pToolsCore->GetCDWriters() : nullptr;
    // A disc showing up in a drive the burner is using belongs to its own work. The serial to
    // ignore is left in place for when the burn is over.
    if (pBurner && pBurner->IsDriveBusy(strDrive)) {
        bNewMedia = false;
    } else {
        SVolumeInfo volume;
        const int64_t nCurrentVolumeID = GetVolumeProvider().ReadVolume(strDrive, volume) ? volume.m_nSerial : -1;
        scope.Log(u"nCurrentVolumeID=%d", nCurrentVolumeID);
        int64_t nIgnore = g_nBurnedVolumeToIgnore.load();
        // The test against -1 keeps an unreadable volume from matching the "none" value. The
        // exchange uses the serial up, so the same disc counts as new the next time, and it leaves
        // alone a serial set by another thread in the meantime.
        if (nCurrentVolumeID != -1 && nIgnore == nCurrentVolumeID &&
            g_nBurnedVolumeToIgnore.compare_exchange_strong(nIgnore, -1))
            bNewMedia = false;
    }
    scope.Log(u"returning bNewMedia=%d", bNewMedia ? 1 : 0);
    return bNewMedia;
}

bool CMediaCheck::DetermineDiskType(const CWString& strDrive, int& nKind)
{
    const auto& fnDetermine = Services().fnDetermineDiskType;
    return fnDetermine && fnDetermine(strDrive, nKind);
}

bool CMediaCheck::CheckForNewMedia(const CWString& strDrive, int& nKind, CWString& strAction)
{
    CLogScope scope(eLogGeneral, u"CMediaCheck::CheckForNewMedia");
    const ERipPage eRipPage = Services().fnGetRipPage ? Services().fnGetRipPage() : ERipPage::NotShown;
    const bool bTempAutoRipEnabled = eRipPage == ERipPage::ShownAutoRipOn;
    const bool bSilentAddToRipQueue = eRipPage == ERipPage::ShownAutoRipOff;
    scope.Log(u" pActionWindow=%d, bTempAutoRipEnabled=%d, bSilentAddToRipQueue=%d",
              eRipPage == ERipPage::NotShown ? 0 : 1, bTempAutoRipEnabled ? 1 : 0, bSilentAddToRipQueue ? 1 : 0);
    // With auto-rip on, an audio CD is ripped whatever the settings say, so they cannot end the
    // check here. With the page shown but auto-rip off they still can, and then nothing is queued.
    if (!bTempAutoRipEnabled && !NeedToCheck()) {
        scope.Log(u"after NeedToCheck() call, returning FALSE");
        return false;
    }
    if (!NewMediaInserted(strDrive)) {
        scope.Log(u"NewMediaInserted() returned FALSE");
        return false;
    }
    if (!DetermineDiskType(strDrive, nKind)) {
        scope.Log(u"DetermineDiskType() returned FALSE");
        return false;
    }
    scope.Log(u"DetermineDiskType() returned TRUE, diskType=%d", nKind);
    // Data and blank discs end here, although actions for them are kept in the settings.
    if (nKind != kDiscAudioCD && nKind != kDiscDVD && nKind != kDiscEnhancedAudioCD)
        return false;
    const auto it = m_mapMediaTypeToAction.find(nKind);
    if (it == m_mapMediaTypeToAction.end()) {
        scope.Log(u"not found in m_mapMediaTypeToAction!!! returning FALSE");
        return false;
    }
    m_strAction = it->second;
    m_strDrive = strDrive;
    m_nMediaType = nKind;
    m_bQueryUser = GetAsk(nKind);
    const bool bAudioCD = nKind == kDiscAudioCD || nKind == kDiscEnhancedAudioCD;
    // An open rip page overrides the stored action for audio CDs and suppresses the question. The
    // override is not saved, because SetAction runs only after the user has been asked.
    if (bAudioCD && eRipPage != ERipPage::NotShown) {
        m_bQueryUser = 0;
        m_strAction = bTempAutoRipEnabled ? kMediaActionRip : kMediaActionAddToRipQueue;
    }
    scope.Log(u"returning TRUE; m_bQueryUser=%d, m_strAction=%s, m_strDrive=%s", m_bQueryUser, m_strAction, m_strDrive);
    if (m_bQueryUser) {
        const CHVUICore* pUICore = GetUICore();
        const int nMode = pUICore ? NormalizeUIMode(pUICore->GetMode()) : 0;
        // No dialog in these modes, and no fallback to the stored action either: the disc is left
        // alone.
        if (nMode == kUIModeFullScreen || nMode == kUIModeMini)
            return false;
        const auto& fnAskUser = Services().fnAskUser;
        int nAsk = m_bQueryUser;
        if (!fnAskUser || !fnAskUser(nKind, strDrive, m_strAction, nAsk))
            return false;
        m_bQueryUser = nAsk;
        // The enhanced audio CD is stored as kind 1, which SetAction copies to kind 4, so both
        // stay equal and the answer reaches the settings.
        SetAction(bAudioCD ? kDiscAudioCD : nKind, m_strAction, m_bQueryUser);
    }
    // Set only on success, whereas nKind may already have changed when false is returned. The
    // action can be "Nothing", for instance when a DVD is stored as "Nothing,DoNotAsk" while
    // another kind still asks.
    strAction = m_strAction;
    return true;
}
