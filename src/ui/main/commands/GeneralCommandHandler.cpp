/*
 * Runs the program-wide commands: UI modes, full screen, party mode, search, history, refresh and
 * view tabs. HandleCommand is the way in and splits on the sign of the code: a negative one asks
 * whether a command is enabled or checked, any other runs it. The work itself is done through
 * m_services; the handler keeps the full-screen cycle with its tick, and a re-entry flag.
 * CanStepHistory and StepHistory share that flag, because both send their command back through the
 * program so that another handler can take it first, and it may then arrive here again.
 */
#include "ui/main/commands/GeneralCommandHandler.h"

#include <algorithm>

#include "app/core/Factory.h"
#include "app/core/UICore.h"
#include "app/startup/SingleInstance.h"
#include "core/Clock.h"
#include "library/organise/Playlist.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/CommandHandles.h"
#include "ui/main/commands/GeneralCommandServices.h"

namespace {

// The UI-mode request that leaves the display view the way back goes.
constexpr int kUIModeRequestBack = -7;
// What GetBaseUIMode is compared with. Standard and Divanta also serve as requests to SetUIMode,
// while the display view is entered with kUIModeDisplayFullScreen instead.
constexpr int kBaseModeStandard = 0;
constexpr int kBaseModeDisplay = 2;
constexpr int kBaseModeDivanta = 3;
constexpr int kNotifyLayoutChanged = 34000;
// Locations 0 to 11 are accepted, and media types 0 to 3. A new entry at the end of either range
// needs its limit raised here, or its command will do nothing.
constexpr int kLastLocation = 11;
constexpr int kLastMediaType = 3;

HVCommand MakeGeneralCommand(int nCode, intptr_t nParam, int nViewsOnly = 0)
{
    HVCommand command;
    command.code = nCode;
    command.param = nParam;
    command.viewsOnly = nViewsOnly;
    return command;
}

// The step count of back and forward: its absolute value, 0 meaning 1.
int StepCount(intptr_t nParam)
{
    // The sign is dropped because the command code already gives the direction: 0 gives 1, 3 and
    // -3 both give 3. Larger values are cut to the greatest int, so the cast cannot wrap round to
    // a negative count.
    const intptr_t nSteps = nParam < 0 ? -nParam : nParam;
    return nSteps == 0 ? 1 : static_cast<int>(std::min<intptr_t>(nSteps, 0x7fffffff));
}

// The characters a URI may carry unescaped. The ranges are spelled out because isalnum depends on
// the locale and could let other bytes through.
bool IsUnreserved(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' ||
           ch == '_' || ch == '~';
}

} // namespace

CWString PercentEncodeComponent(const CWString& strText)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    CWString strEncoded;
    // Works on UTF-8 bytes, not characters: a space gives %20 and "é", the bytes C3 A9, gives
    // %C3%A9. The bytes must be unsigned, since one from 0x80 up would otherwise be negative and
    // index outside kHex.
    for (const unsigned char ch : strText.ToUtf8()) {
        if (IsUnreserved(ch)) {
            strEncoded += static_cast<char16_t>(ch);
        } else {
            strEncoded += u'%';
            strEncoded += static_cast<char16_t>(kHex[ch >> 4]);
            strEncoded += static_cast<char16_t>(kHex[ch & 0xF]);
        }
    }
    return strEncoded;
}

CWString BuildWebInfoLink(const CWString& strAddress, const CWString& strArtist, const CWString& strAlbum,
                          const CWString& strTitle)
{
    // The address goes in as it is; only the three values are encoded, so that an "&" in a name
    // cannot start a new parameter. Artist "A&B", no album and title "C D" add
    // "&command=Artist=A%26B&Album=&Title=C%20D".
    return strAddress + u"&command=" + u"Artist=" + PercentEncodeComponent(strArtist) + u"&Album=" +
           PercentEncodeComponent(strAlbum) + u"&Title=" + PercentEncodeComponent(strTitle);
}

// A services object passed in is not owned and must outlive the handler. Null picks the program's
// own services.
CHVGeneralCommandHandler::CHVGeneralCommandHandler(IHVGeneralCommandServices* pServices)
    : m_services(pServices ? *pServices : GetProgramGeneralCommandServices())
{
}

LRESULT CHVGeneralCommandHandler::HandleCommand(int nCode, intptr_t nParam)
{
    m_threadChecker.Check();
    // A query carries the command's code negated: -HVC_BACK asks about Back, and AnswerQuery gets
    // the positive code, so both switches use the same constants.
    return nCode < 0 ? AnswerQuery(-nCode, nParam) : RunCommand(nCode, nParam);
}

int CHVGeneralCommandHandler::GetBaseUIMode()
{
    return NormalizeUIMode(m_services.GetUIMode());
}

LRESULT CHVGeneralCommandHandler::AnswerQuery(int nCode, intptr_t nParam)
{
    // The answer 0 differs from kHVQueryDisabled: it says that this handler has nothing to tell
    // about the code. Full screen, refresh and closing a tab, for example, run below but have no
    // case here.
    switch (nCode) {
    case HVC_SET_UI_MODE:
    case HVC_APPLY_UI_MODE:
        return nParam == GetBaseUIMode() ? kHVQueryEnabled | kHVQueryChecked : kHVQueryEnabled;
    case HVC_PARTY_MODE: {
        const LRESULT nOffer = m_services.CanSwitchPartyMode() ? kHVQueryEnabled : kHVQueryDisabled;
        // The check mark is added to either answer, so a party mode that is on but cannot be
        // switched shows as greyed and still checked.
        return m_services.IsPartyModeOn() ? nOffer | kHVQueryChecked : nOffer;
    }
    case HVC_ACCESS_CONTROL:
        return m_services.HasAccessControl() ? kHVQueryEnabled : kHVQueryDisabled;
    case HVC_SHOW_START_PAGE:
        return m_services.HasStartPage() ? kHVQueryEnabled : kHVQueryDisabled;
    case HVC_SEARCH:
        return m_services.HasTabSearch() ? kHVQueryEnabled : kHVQueryDisabled;
    case HVC_SPLIT_VIEW:
        // Cycling needs a second tab; adding to a group and picking one by ID need split groups.
        if (nParam == -1 || nParam == -2)
            return m_services.GetSplitGroupTabCount(-1) > 1 ? kHVQueryEnabled : kHVQueryDisabled;
        return m_services.HasSplitGroups() ? kHVQueryEnabled : kHVQueryDisabled;
    case HVC_BACK:
        return CanStepHistory(-1);
    case HVC_FORWARD:
        return CanStepHistory(1);
    case HVC_SET_MEDIA_MODE:
        return kHVQueryEnabled;
    case HVC_SERVER_MODE:
        return m_services.IsServerModeOn() ? kHVQueryEnabled | kHVQueryChecked : kHVQueryEnabled;
    default:
        return 0;
    }
}

LRESULT CHVGeneralCommandHandler::RunCommand(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case HVC_SET_UI_MODE:
    case HVC_APPLY_UI_MODE:
        // The two codes differ only in the second argument, true for HVC_SET_UI_MODE. The other
        // mode changes in this class pass false.
        m_services.SetUIMode(static_cast<int>(nParam), nCode == HVC_SET_UI_MODE, nullptr);
        return 1;
    case HVC_FULL_SCREEN:
        ToggleFullScreen(nParam);
        return 1;
    case HVC_PARTY_MODE:
        TogglePartyMode();
        return 1;
    case HVC_SHOW_LOCATION:
        ShowLocation(static_cast<int>(nParam));
        return 1;
    case HVC_SEARCH:
        Search(nParam);
        return 1;
    case HVC_BACK:
        return GoBack(StepCount(nParam));
    case HVC_FORWARD:
        return GoForward(StepCount(nParam));
    case HVC_REFRESH:
        RefreshAll(nParam);
        return 1;
    case HVC_WEB_INFO:
        ShowWebInfo();
        return 1;
    case HVC_SHOW_START_PAGE:
        (void)m_services.ShowStartPageView();
        return 1;
    case HVC_SHOW_RECENTLY_IMPORTED:
        ShowSpecialPlaylist(kPlaylistRecentlyImported);
        return 1;
    case HVC_SHOW_TOP_HITS:
        ShowSpecialPlaylist(kPlaylistTopHits);
        return 1;
    case HVC_SHOW_RECENTLY_PLAYED:
        ShowSpecialPlaylist(kPlaylistRecentlyPlayed);
        return 1;
    case HVC_SET_MEDIA_MODE:
        // A type outside 0 to 3 changes nothing, yet the command still counts as taken and answers
        // 1.
        if (nParam >= 0 && nParam <= kLastMediaType)
            m_services.SetMediaMode(static_cast<int>(nParam));
        return 1;
    case HVC_ACCESS_CONTROL:
        ShowAccessControl();
        return 1;
    case HVC_SERVER_MODE:
        SwitchServerMode(nParam);
        return 1;
    case HVC_SET_DIVANTA_MODE:
        SetDivantaMode(nParam);
        return 1;
    case HVC_SECOND_INSTANCE_LAUNCHED:
        return HandOver(nParam);
    case HVC_GO_HOME:
        GoHome();
        return 1;
    case HVC_FOCUS_SEARCH:
        m_services.FocusSearch();
        return 1;
    case HVC_SPLIT_VIEW:
        SplitView(nParam);
        return 1;
    case HVC_CLOSE_TAB:
        CloseTab(nParam);
        return 1;
    default:
        return 0;
    }
}

// ---- Full screen

int CHVGeneralCommandHandler::GetFullScreenState()
{
    // The states the full-screen cycle works with: 3 is the display view, 2 the Divanta interface
    // with opened levels, 1 the same without them. Anything else is 0, including Divanta mode
    // while its container is missing.
    const int nBase = GetBaseUIMode();
    if (nBase == kBaseModeDisplay)
        return 3;
    if (nBase == kBaseModeDivanta && m_services.HasDivantaContainer())
        return m_services.DivantaCurrentHasOpenedLevels() ? 2 : 1;
    return 0;
}

void CHVGeneralCommandHandler::ToggleFullScreen(intptr_t nParam)
{
    // A parameter other than 0 names a Divanta location and bypasses the cycle. The container is
    // looked for after the mode change, as it has to exist in the new mode.
    if (nParam != 0) {
        m_services.SetUIMode(kBaseModeDivanta, false, nullptr);
        if (m_services.HasDivantaContainer())
            m_services.ShowDivantaLocation(static_cast<int>(nParam));
        return;
    }
    const int nCurrent = GetFullScreenState();
    const uint64_t nNow = CClock::Get().GetTickCount64();
    // The tick is renewed at the end of each press, so the time counts from the last press and not
    // from the start of the cycle. Presses that follow quickly keep walking through the same
    // order.
    const bool bExpired = nNow - m_nCycleStartTick > kFullScreenCycleMs;
    // Starting in the display view the order is 3, 2, 1, otherwise 1, 2, 3. The walk begins after
    // the current state: from 3 the first target is 2. State 0 is not in the list, which leaves
    // the index at -1 and makes the first entry the first target.
    if (m_anCycle.empty() || bExpired)
        m_anCycle = nCurrent == 3 ? std::vector<int>{3, 2, 1} : std::vector<int>{1, 2, 3};
    const auto it = std::find(m_anCycle.begin(), m_anCycle.end(), nCurrent);
    int nIndex = it == m_anCycle.end() ? -1 : static_cast<int>(it - m_anCycle.begin());
    const int nLength = std::max<int>(1, static_cast<int>(m_anCycle.size()));
    // Every state is tried at most twice: a walk that finds none reached stops there.
    for (int nTry = 0; nTry < 2 * nLength + 1; ++nTry) {
        nIndex = (nIndex + 1) % nLength;
        const int nTarget = nIndex < static_cast<int>(m_anCycle.size()) ? m_anCycle[static_cast<size_t>(nIndex)] : 1;
        if (TryFullScreenTarget(nTarget, nCurrent, bExpired))
            break;
    }
    m_nCycleStartTick = nNow;
}

bool CHVGeneralCommandHandler::TryFullScreenTarget(int nTarget, int nCurrent, bool bCycleExpired)
{
    const bool bInInterface = nCurrent == 1 || nCurrent == 2;
    // The walk has come round to where it began, so no other state could be reached, and the
    // window is restored instead. In state 1, with no active zone and nothing else to show in
    // Divanta, targets 2 and 3 are refused and the third try lands here.
    if (nTarget == nCurrent) {
        (void)m_services.SendCommand(MakeGeneralCommand(HVC_RESTORE_WINDOW, 0));
        return true;
    }
    switch (nTarget) {
    case 3:
        if (!m_services.IsCurrentZoneActive())
            return false;
        m_services.SetUIMode(kUIModeDisplayFullScreen, false, nullptr);
        return true;
    case 2:
        // Called with false this is only a test; the call with true below makes the change. The
        // positions are stored between the two, while the state they describe still stands.
        if (!m_services.DivantaTryOther(false))
            return false;
        if (bInInterface)
            m_services.DivantaStorePositions();
        (void)m_services.DivantaTryOther(true);
        // Inside the interface it is enough to move to another location; from any other mode the
        // UI has to switch to Divanta first. Target 1 follows the same pattern.
        if (bInInterface)
            m_services.ShowDivantaLocation(kLocationCurrentMenu);
        else
            m_services.SetUIMode(kBaseModeDivanta, false, nullptr);
        return true;
    case 1:
        // On a fresh cycle state 1 gives way when both others are on offer. With an active zone
        // and something to return to, a first press in standard mode skips 1 and takes 2; quick
        // presses after it go on to 3 and then to 1, which is no longer refused.
        if (m_services.IsCurrentZoneActive() && m_services.DivantaTryOther(false) && bCycleExpired)
            return false;
        // State 1 means no opened levels, so if the current side has some, the other side is
        // brought forward. Positions are saved before that switch, and only when the interface is
        // already showing.
        if (m_services.DivantaCurrentHasOpenedLevels()) {
            if (bInInterface)
                m_services.DivantaStorePositions();
            m_services.DivantaSwitchToOther();
        }
        if (bInInterface)
            m_services.ShowDivantaLocation(kLocationStartMenu);
        else
            m_services.SetUIMode(kBaseModeDivanta, false, nullptr);
        return true;
    default:
        return false;
    }
}

// ---- Party mode, locations, search

void CHVGeneralCommandHandler::SwitchServerMode(intptr_t nParam)
{
    // A parameter of 1 works as a toggle: it turns the mode on when it is off, and off when it is
    // on. Any other value turns it off, and turning off shows no message.
    const bool bOn = nParam == 1 && !m_services.IsServerModeOn();
    m_services.SetServerMode(bOn);
    if (!bOn)
        return;
    // This program serves no library of its own: a user must not take Quillon for sharing.
    m_services.ShowInformation(CWString::FormatNew(
        Translate(u"Quillon is on: closing the window keeps %s running in the background. This program does not "
                  u"serve your library itself, so it is not shared. Choose Tools > Advanced Tools > Quillon... "
                  u"again to stop.")
            .GetString(),
        m_services.GetProductName()));
}

void CHVGeneralCommandHandler::TogglePartyMode()
{
    // Read once at the start: the prompt, the status text and the reload must all refer to the
    // mode being left, even after the reload has changed it.
    const bool bOn = m_services.IsPartyModeOn();
    SPartyModePrompt prompt;
    prompt.strCaption = Translate(u"Party Mode");
    prompt.strDescription =
        CWString::FormatNew(
            Translate(u"Party Mode allows you to protect your %s settings while it is in use by others.  ").GetString(),
            m_services.GetProductName()) +
        Translate(u"Enter a password to be used for switching between party and normal modes.");
    prompt.strPrompt = Translate(bOn ? u"Enter a password to switch back to normal mode."
                                     : u"Enter a password to switch to party mode.");
    prompt.strPasswordSetting = u"PartyModePassword";
    // Without an accepted password nothing has been touched yet, so leaving here keeps the present
    // mode.
    if (!m_services.AskPartyModePassword(prompt))
        return;
    m_services.SetStatusText(Translate(bOn ? u"Restoring Owner's Settings..." : u"Saving Owner's Settings..."));
    m_services.ReloadLibrary(!bOn);
    // Only the way back to normal mode lays out the main UI again, and it does so after the
    // reload, when the owner's settings are in place.
    if (bOn) {
        m_services.RelayoutMainUI();
        (void)m_services.SendCommand(MakeGeneralCommand(kNotifyLayoutChanged, 0));
    }
    m_services.SetStatusText(Translate(u"Ready"));
    m_services.RefreshFrameTitle();
}

void CHVGeneralCommandHandler::ShowLocation(int nLocation)
{
    // A number outside the range is dropped without a message, though RunCommand still answers 1
    // for the command.
    if (nLocation < 0 || nLocation > kLastLocation)
        return;
    (void)m_services.ShowLocationView(nLocation);
}

void CHVGeneralCommandHandler::Search(intptr_t nParam)
{
    // Parameter 0 means no text was given and runs the search with an empty string. Any other
    // value is a handle to be exchanged for its text.
    CWString strText;
    // A handle that names no text any more (a stale or made-up parameter) runs nothing.
    if (nParam != 0 && !TakeSearchText(nParam, strText))
        return;
    m_services.SearchActiveTab(strText);
    m_services.FocusSearch();
}

void CHVGeneralCommandHandler::ShowSpecialPlaylist(int nPlaylistId)
{
    (void)m_services.ShowPlaylistView(nPlaylistId);
}

void CHVGeneralCommandHandler::ShowAccessControl()
{
    m_services.ShowAccessControl();
}

void CHVGeneralCommandHandler::ShowWebInfo()
{
    const CWString strAddress = m_services.GetWebInfoAddress();
    SWebInfoFile file;
    // Without a library file to describe, the bare address is opened, with no parameters added.
    if (m_services.GetFirstLibraryFile(file))
        m_services.OpenLink(BuildWebInfoLink(strAddress, file.strArtist, file.strAlbum, file.strName));
    else
        m_services.OpenLink(strAddress);
}

// ---- History and home

LRESULT CHVGeneralCommandHandler::CanStepHistory(int nDirection)
{
    // The query sent below may be routed back to this handler. The 0 given then means "no answer",
    // so the outer call goes on to judge by its own history.
    if (m_nReentry)
        return 0;
    m_nReentry = 1;
    const LRESULT nAnswer = m_services.SendCommand(MakeGeneralCommand(nDirection < 0 ? -HVC_BACK : -HVC_FORWARD, 0));
    m_nReentry = 0;
    // Only a willing answer is final. A handler that greys the command does not settle it, because
    // the tab's history checked below may still have a step to offer.
    if (nAnswer != 0 && (nAnswer & kHVQueryDisabled) == 0)
        return nAnswer;
    const int nBase = GetBaseUIMode();
    // In the display view both directions are enabled, since StepHistory uses either one to leave
    // that view. Modes other than these three grey the command.
    if (nBase != kBaseModeStandard && nBase != kBaseModeDivanta)
        return nBase == kBaseModeDisplay ? kHVQueryEnabled : kHVQueryDisabled;
    if (!m_services.HasActiveViewTab())
        return kHVQueryDisabled;
    // The target must be an existing entry: at index 0 of 3, Back would need -1 and is greyed,
    // while Forward finds 1. At index 2, Forward would need 3 and is greyed.
    const int nTarget = m_services.GetHistoryIndex() + nDirection;
    return nTarget >= 0 && nTarget < m_services.GetHistoryCount() ? kHVQueryEnabled : kHVQueryDisabled;
}

LRESULT CHVGeneralCommandHandler::StepHistory(int nCode, int nSteps)
{
    if (m_nReentry)
        return 0;
    const int nBase = GetBaseUIMode();
    // Outside standard and Divanta mode there is no history to walk. The display view is left
    // whatever the direction or step count; the remaining modes do nothing but still take the
    // command.
    if (nBase != kBaseModeStandard && nBase != kBaseModeDivanta) {
        if (nBase == kBaseModeDisplay)
            m_services.SetUIMode(kUIModeRequestBack, false, nullptr);
        return 1;
    }
    m_nReentry = 1;
    const LRESULT nAnswer = m_services.SendCommand(MakeGeneralCommand(nCode, nSteps));
    m_nReentry = 0;
    // The tab's history moves only if no one else took the command; otherwise one press would step
    // twice. nSteps is positive here, so the sign is added now: three steps back become -3.
    if (nAnswer == 0)
        m_services.StepHistory(nCode == HVC_BACK ? -nSteps : nSteps);
    return 1;
}

LRESULT CHVGeneralCommandHandler::GoBack(int nSteps)
{
    return StepHistory(HVC_BACK, nSteps);
}

LRESULT CHVGeneralCommandHandler::GoForward(int nSteps)
{
    return StepHistory(HVC_FORWARD, nSteps);
}

void CHVGeneralCommandHandler::GoHome()
{
    if (GetBaseUIMode() != kBaseModeStandard)
        return;
    // The command is offered to the views alone first, so that one with a home of its own can go
    // there. The default view opens only when none took it.
    if (m_services.SendCommand(MakeGeneralCommand(HVC_GO_HOME, 0, 1)) == 0)
        m_services.ShowDefaultView();
}

void CHVGeneralCommandHandler::RefreshAll(intptr_t nFlag)
{
    // The library is rechecked before the views refresh, so that they are redrawn from its updated
    // state. The flag only chooses the mask of the final command.
    m_services.RecheckLibrary();
    m_services.RefreshAllViews();
    (void)m_services.SendCommand(MakeGeneralCommand(HVC_UPDATE_VIEW, nFlag ? kRefreshMaskFlagged : kRefreshMaskPlain));
}

// ---- Modes, hand-over, tabs

void CHVGeneralCommandHandler::SetDivantaMode(intptr_t nParam)
{
    // 0 returns to standard mode and 1 enters Divanta, but not while the UI is hidden, so the
    // command cannot bring up a hidden window. Other values do nothing.
    if (nParam == 0)
        m_services.SetUIMode(kBaseModeStandard, false, nullptr);
    else if (nParam == 1 && GetBaseUIMode() != kUIModeHidden)
        m_services.SetUIMode(kBaseModeDivanta, false, nullptr);
}

LRESULT CHVGeneralCommandHandler::HandOver(intptr_t nParam)
{
    // The host is the one set at start-up. Without it the answer is 0, which leaves the command
    // untaken rather than reporting a hand-over that did not happen.
    ISecondInstanceHost* pHost = m_services.GetSecondInstanceHost();
    if (!pHost)
        return 0;
    LogLine(eLogGeneral, u"CHVGeneralCommandHandler", u"A second start handed over (UI mode %d)",
            static_cast<int>(nParam));
    HandleSecondInstanceLaunched(static_cast<int>(nParam), *pHost);
    return 1;
}

void CHVGeneralCommandHandler::SplitView(intptr_t nParam)
{
    // -1, -2 and -3 are actions; every other value is passed on as the ID of the tab to activate,
    // so 7 brings tab 7 forward.
    switch (nParam) {
    case -1:
        m_services.CycleViewTab(1);
        break;
    case -2:
        m_services.CycleViewTab(-1);
        break;
    case -3:
        m_services.AddViewTabToActiveGroup();
        break;
    default:
        m_services.ActivateViewTab(static_cast<int>(nParam));
        break;
    }
}

void CHVGeneralCommandHandler::CloseTab(intptr_t nParam)
{
    const int nTabId = static_cast<int>(nParam);
    // The last tab of a group is not closed by itself: the user is asked whether to end the
    // program instead. The exit is posted, so this handler has returned before the shutdown
    // begins.
    if (m_services.GetSplitGroupTabCount(nTabId) > 1) {
        m_services.CloseViewTab(nTabId);
        return;
    }
    if (m_services.AskYesNo(Translate(u"Would you like to close the program?"), Translate(u"Confirm Close Program")))
        (void)m_services.PostCommand(MakeGeneralCommand(HVC_EXIT, 0));
}

// ---- Start-up

void InstallGeneralCommandHandler(ISecondInstanceHost* pHost)
{
    // The host is stored before the maker is registered, so a handler made from then on finds it
    // when a second start hands over.
    SetProgramSecondInstanceHost(pHost);
    SHVFactoryMakers makers;
    makers.fnGeneralCommandHandler = [] { return std::make_unique<CHVGeneralCommandHandler>(); };
    InstallFactoryMakers(std::move(makers));
}
