/*
 * Funnels three input channels, registered hot keys, application commands and remote reports, into
 * ProcessHVC, which filters out echoes and repeats and posts what is left to the command bus.
 * ApplySettings reads the mode, registers the hot keys again and rebuilds the remote window; the
 * constructor runs it, so a new helper is ready at once. The channels share two maps of send times
 * by command code and the time of the last command sent, and the filter works on these alone. Code
 * 0 means "no command" throughout and makes ProcessHVC return false.
 */
#include "ui/main/commands/HotKeyHelper.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "core/NumberText.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/settings/SettingsHelper.h"
#include "ui/main/commands/RemoteInputWnd.h"

namespace {

// Fields: key, modifiers, command, parameter, foreground-only. An entry's position becomes its
// hot-key ID, so the order here decides what ProcessHotKey looks up.
constexpr SHotKeyRecord kDefaultHotKeys[] = {
    {VK_MEDIA_PLAY_PAUSE, 0, 10000, 0, false},
    {VK_MEDIA_NEXT_TRACK, 0, 10003, 0, false},
    {VK_MEDIA_PREV_TRACK, 0, 10004, 0, false},
    {VK_MEDIA_STOP, 0, 10002, 0, false},
};

struct SAppCommandEntry {
    int nAppCommand;
    int nCode;
    int nParam;
};

// The two channel keys are left out because their command depends on the UI mode; MapAppCommand
// handles them before it searches here.
constexpr SAppCommandEntry kAppCommands[] = {
    {1, 22005, 0},  {2, 22006, 0},  {3, 22007, 0},  {8, 10017, 0},  {9, 10019, 5},
    {10, 10018, 5}, {11, 10003, 0}, {12, 10004, 0}, {13, 10002, 0}, {14, 10000, 0},
    {46, 10001, 0}, {47, 10000, 0}, {48, 23023, 0}, {49, 10008, 0}, {50, 10009, 0},
};
constexpr int kAppCommandChannelUp = 51;
constexpr int kAppCommandChannelDown = 52;
// In the television mode the channel keys press Page Up and Page Down.
constexpr int kPressKeyCommand = 27000;
constexpr int kDivantaUIMode = 3;

// Remote reports: 3-byte report 2 and 2-byte report 3, by the bytes after the report number.
struct SRemoteEntry {
    uint8_t nReport;
    uint8_t anBytes[2];
    SRemoteButton button;
};

// A 2-byte report has no second data byte, so the 0 in the report 3 entries is filler that
// DecodeRemoteReport does not compare.
constexpr SRemoteEntry kRemoteButtons[] = {
    {2, {0x8D, 0x00}, {22001, 9, false}}, {2, {0x09, 0x02}, {22001, 2, false}}, {2, {0xB5, 0x00}, {10003, 0, true}},
    {2, {0xB6, 0x00}, {10004, 0, true}},  {3, {0x48, 0}, {22001, 10, false}},   {3, {0x25, 0}, {30002, 0, false}},
    {3, {0x24, 0}, {10033, 0, false}},    {3, {0x46, 0}, {22001, 8, false}},    {3, {0x47, 0}, {22001, 3, false}},
    {3, {0x49, 0}, {22001, 4, false}},    {3, {0x4A, 0}, {22001, 5, false}},    {3, {0x50, 0}, {10047, 1, false}},
    {3, {0x0D, 0}, {22001, 0, false}},
};

// The unsigned subtraction stays right when the tick counter wraps: a stamp of 0xFFFFFF00 and a
// time of 0x100 give 512 ms. A code without a stamp is never within the limit, and neither is an
// age of exactly nLimitMs.
bool WithinMs(const std::map<int, uint32_t>& mapTicks, int nCode, uint32_t nNow, uint32_t nLimitMs)
{
    const auto it = mapTicks.find(nCode);
    return it != mapTicks.end() && nNow - it->second < nLimitMs;
}

} // namespace

// ---- The running program's services

bool IHVHotKeyServices::PostCommand(int nCode, int nParam)
{
    return PostHVCommandArgs(nCode, nParam, -1) != FALSE;
}

int IHVHotKeyServices::GetHotKeyMode()
{
    return GetSettingsHelper().GetInt(kHotKeyModeSetting);
}

int IHVHotKeyServices::GetUIMode()
{
    CHVUICore* pUICore = GetUICore();
    return pUICore ? NormalizeUIMode(pUICore->GetMode()) : 0;
}

// The engine reports its kind as text, of which the leading number counts.
int IHVHotKeyServices::GetEngineKind()
{
    CPlayerZone* pZone = GetPlayerZone(-1);
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    return pEngine ? ParseLeadingInt(pEngine->GetInfo(eEngineInfoKind)) : -1;
}

HWND IHVHotKeyServices::GetFrameWindow()
{
    return GetCommandFrameWindow();
}

// Compares process IDs, so any window of this process counts, not just the main frame.
bool IHVHotKeyServices::IsFocusInProgram()
{
    const HWND hFocus = GetFocus();
    DWORD nProcess = 0;
    return hFocus && GetWindowThreadProcessId(hFocus, &nProcess) && nProcess == GetCurrentProcessId();
}

// ---- The helper

CHVHotKeyHelper::CHVHotKeyHelper(IHVHotKeyServices* pServices) : m_pServices(pServices ? pServices : &m_defaultServices)
{
    ApplySettings();
}

// The remote window was built on this helper, so it goes first, while the maps and the hot-key
// list its reports lead to still exist.
CHVHotKeyHelper::~CHVHotKeyHelper()
{
    m_spRemoteWnd.reset();
    UnregisterHotKeys();
}

// The texts stand in the order of the mode values 0 to 3; a reordering here would make the options
// name the wrong modes.
CWString CHVHotKeyHelper::HotKeyModeChoices()
{
    return u"Automatic (recommended)|Disabled|App commands|Hot keys";
}

// Can be called again at any time on the UI thread: each part replaces what the previous call set
// up. Automatic turns on both application commands and hot keys, Disabled neither; the remote
// window is started in every mode.
void CHVHotKeyHelper::ApplySettings()
{
    m_threadChecker.Check();
    m_mapHotKeyTicks.clear();
    // With 0 here the elapsed time in ProcessHVC is the whole tick count, so the anti-repeat check
    // does not hold back the next command once that count is above 200.
    m_nLastSent = 0;
    const int nMode = m_pServices->GetHotKeyMode();
    m_bAppCommandsOn = nMode == kHotKeyModeAutomatic || nMode == kHotKeyModeAppCommands;
    m_bHotKeysOn = nMode == kHotKeyModeAutomatic || nMode == kHotKeyModeHotKeys;
    RegisterHotKeys();
    // The old window lets the remote's collections go before the new one takes them.
    m_spRemoteWnd.reset();
    m_spRemoteWnd = std::make_unique<CRemoteInputWnd>(*this);
    if (!m_spRemoteWnd->Start()) {
        LogLine(eLogGeneral, u"CHotKeyHelper::ApplySettings", u"No remote input");
        m_spRemoteWnd.reset();
    }
}

// The frame may already be destroyed, hence the IsWindow check. IDs whose registration failed are
// tried too, which merely fails again. The list is cleared last because its size gives the IDs to
// release.
void CHVHotKeyHelper::UnregisterHotKeys()
{
    if (m_hRegisteredOn && IsWindow(m_hRegisteredOn)) {
        for (int nId = 0; nId < static_cast<int>(m_aHotKeys.size()); ++nId)
            UnregisterHotKey(m_hRegisteredOn, nId);
    }
    m_hRegisteredOn = nullptr;
    m_aHotKeys.clear();
}

void CHVHotKeyHelper::RegisterHotKeys()
{
    // Must come before the list is refilled, since the old list's size tells which IDs to release
    // on the old window.
    UnregisterHotKeys();
    if (m_bHotKeysOn)
        m_aHotKeys.assign(std::begin(kDefaultHotKeys), std::end(kDefaultHotKeys));
    const HWND hFrame = m_pServices->GetFrameWindow();
    // Without a frame the list stays filled but nothing is registered, and m_hRegisteredOn stays
    // null; another ApplySettings is needed once the frame exists.
    if (!hFrame || !IsWindow(hFrame))
        return;
    m_hRegisteredOn = hFrame;
    int nRegistered = 0;
    for (int nId = 0; nId < static_cast<int>(m_aHotKeys.size()); ++nId) {
        const SHotKeyRecord& record = m_aHotKeys[static_cast<size_t>(nId)];
        // A key another program holds leaves that channel silent.
        if (RegisterHotKey(hFrame, nId, record.fsModifiers, record.nVirtualKey))
            ++nRegistered;
    }
    LogLine(eLogGeneral, u"CHotKeyHelper::RegisterHotKeys", u"Media hot keys registered: %d", nRegistered);
}

// nId is the index that RegisterHotKeys used as the ID. False means the key was not handled: an
// unknown ID, or a foreground-only key while the focus is elsewhere.
bool CHVHotKeyHelper::ProcessHotKey(int nId)
{
    m_threadChecker.Check();
    if (nId < 0 || nId >= static_cast<int>(m_aHotKeys.size()))
        return false;
    const SHotKeyRecord& record = m_aHotKeys[static_cast<size_t>(nId)];
    if (record.bForegroundOnly && !m_pServices->IsFocusInProgram())
        return false;
    return ProcessHVC(record.nCode, record.nParam, kHotKeySource);
}

// Channel up and down become Page Up and Page Down in UI mode 3 and otherwise 10003 and 10004, the
// same commands as application commands 11 and 12.
std::pair<int, int> CHVHotKeyHelper::MapAppCommand(int nAppCommand, int nUIMode)
{
    if (nAppCommand == kAppCommandChannelUp || nAppCommand == kAppCommandChannelDown) {
        const bool bUp = nAppCommand == kAppCommandChannelUp;
        if (nUIMode == kDivantaUIMode)
            return {kPressKeyCommand, bUp ? VK_PRIOR : VK_NEXT};
        return {bUp ? 10003 : 10004, 0};
    }
    const auto* pEnd = std::end(kAppCommands);
    const auto* pFound = std::find_if(std::begin(kAppCommands), pEnd, [nAppCommand](const SAppCommandEntry& entry) {
        return entry.nAppCommand == nAppCommand;
    });
    return pFound == pEnd ? std::pair{0, 0} : std::pair{pFound->nCode, pFound->nParam};
}

// Does not look at the mode itself; the caller asks AreAppCommandsOn first.
bool CHVHotKeyHelper::ProcessAppCommand(LPARAM lParam)
{
    m_threadChecker.Check();
    // The mask drops the top four bits of the high word, which tell the input device. An lParam of
    // 0x000B0000 gives 11, which maps to command 10003.
    const int nAppCommand = static_cast<int>((static_cast<uint64_t>(lParam) >> 16) & 0x0FFF);
    const auto [nCode, nParam] = MapAppCommand(nAppCommand, m_pServices->GetUIMode());
    return ProcessHVC(nCode, nParam, kAppCommandSource);
}

// The length decides which report number is expected: 3 bytes need report 2, 2 bytes need report
// 3. So 02 8D 00 gives command 22001 with parameter 9, while 02 8D 01 matches no entry and gives
// code 0.
SRemoteButton CHVHotKeyHelper::DecodeRemoteReport(std::span<const uint8_t> report)
{
    if (report.size() != 2 && report.size() != 3)
        return {};
    const uint8_t nReport = report.size() == 3 ? 2 : 3;
    if (report[0] != nReport)
        return {};
    for (const SRemoteEntry& entry : kRemoteButtons) {
        if (entry.nReport != nReport || entry.anBytes[0] != report[1])
            continue;
        // The test for report 3 must come first: such a report has two bytes, and report[2] would
        // read past its end.
        if (nReport == 3 || entry.anBytes[1] == report[2])
            return entry.button;
    }
    return {};
}

// nAlsoCode is a second command that the same button may cause on another channel. Stamping it in
// both maps makes ProcessHVC swallow that echo for 5 s, although it was not sent from here; 0
// means there is none.
void CHVHotKeyHelper::ProcessRemoteCommand(int nCode, int nParam, int nAlsoCode)
{
    m_threadChecker.Check();
    ProcessHVC(nCode, nParam, kRemoteSource);
    if (nAlsoCode != 0) {
        const uint32_t nNow = GetTickCount();
        m_mapHotKeyTicks[nAlsoCode] = nNow;
        m_mapRemoteTicks[nAlsoCode] = nNow;
    }
}

// True means the input is used up, also when the command was dropped, so the caller does not pass
// it on.
bool CHVHotKeyHelper::ProcessHVC(int nCode, int nParam, const char16_t* pszSource)
{
    m_threadChecker.Check();
    CLogScope scope(eLogGeneral, u"CHotKeyHelper::ProcessHVC");
    const CWString strSource(pszSource);
    scope.Log(u"Hot key type: %s; Command: %d, %d", strSource, nCode, nParam);
    if (nCode == 0)
        return false;
    const uint32_t nNow = GetTickCount();
    // Application commands yield to hot keys and the remote, hot keys to the remote alone, and the
    // remote to neither. Only the same command code counts as an echo.
    const bool bOtherChannelSent =
        (strSource == kAppCommandSource && WithinMs(m_mapHotKeyTicks, nCode, nNow, kHotKeyOtherChannelMs)) ||
        (strSource == kHotKeySource && WithinMs(m_mapRemoteTicks, nCode, nNow, kHotKeyOtherChannelMs));
    if (bOtherChannelSent) {
        scope.Log(u"Ignoring (because of user options or different handler)");
        return true;
    }
    const uint32_t nElapsed = nNow - m_nLastSent;
    scope.Log(u"Elapsed time since last hot key: %d ms", static_cast<int>(nElapsed));
    // Dropped commands do not move m_nLastSent, so a held key still gets through at intervals: of
    // presses at 0, 150 and 250 ms, the first and third are sent.
    if (nElapsed <= kHotKeyAntiRepeatMs) {
        scope.Log(u"Ignoring because anti-repeat time has not elapsed");
        return true;
    }
    scope.Log(u"Sending HVC (%d, %d)", nCode, nParam);
    m_pServices->PostCommand(nCode, nParam);
    m_nLastSent = nNow;
    if (strSource == kHotKeySource)
        m_mapHotKeyTicks[nCode] = nNow;
    else if (strSource == kRemoteSource) {
        // Both maps are needed: application commands are checked against the first and hot keys
        // against the second. A hot key stamps just the first, or it would block its own next
        // press for 5 s.
        m_mapHotKeyTicks[nCode] = nNow;
        m_mapRemoteTicks[nCode] = nNow;
    }
    return true;
}

void InstallHotKeyHelper()
{
    CHVToolsCore::SetToolCreator(EHVTool::HotKeyHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CHVHotKeyHelper; });
}
