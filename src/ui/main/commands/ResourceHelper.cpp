/*
 * Reads keyboard shortcuts and command texts from XML and turns key messages into commands. The
 * default file is loaded first and the custom one merged over it, with later files' shortcuts
 * placed in front so that they are found first. A key press is packed into one number of modifier
 * bits and key code; each entry with that number is tried until one's conditions hold, and that
 * one starts a program or sends a command. The same entries supply the system-wide hot keys and
 * the key text beside command names. A separate input hook handles Escape and mouse clicks on the
 * zones' video windows. The running program is reached through a services object, which a caller
 * may replace.
 */
#include "ui/main/commands/ResourceHelper.h"

#include <algorithm>
#include <array>

#include "app/application/PlayerApp.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "core/NumberText.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "system/window/WindowText.h"
#include "system/xml/XmlDocument.h"

namespace {

struct SKeyName {
    const char16_t* pszName;
    uint16_t nCode;
};

// The codes are Windows virtual-key codes. Parsing and display both read this table, so a name
// shown to the user can be parsed back to the same key.
constexpr std::array<SKeyName, 20> kKeyNames{{
    {u"Insert", 45}, {u"Menu", 18},   {u"Delete", 46}, {u"+", 107},           {u"-", 109},
    {u"Left", 37},   {u"Right", 39},  {u"Up", 38},     {u"Down", 40},         {u"Backspace", 8},
    {u"Enter", 13},  {u"Escape", 27}, {u"Apps", 93},   {u"Page Up", 33},      {u"Page Down", 34},
    {u"Home", 36},   {u"End", 35},    {u"Space", 32},  {u"Print Screen", 44}, {u"Tab", 9},
}};

// The main keyboard's minus and plus/equals keys count as the keypad's.
constexpr UINT kOemMinus = 189;
constexpr UINT kOemPlus = 187;

// The code of a key name (any case), the numbered names included; 0 when it names no key.
uint16_t KeyCodeOfName(const CWString& strName)
{
    for (const SKeyName& key : kKeyNames) {
        if (strName.CompareNoCase(key.pszName) == 0)
            return key.nCode;
    }
    for (int n = 0; n <= 9; ++n) {
        // The virtual-key codes run on without gaps, so the number in the name is enough: NumPad7
        // is 96 + 7 = 103, and below, F5 is 111 + 5 = 116.
        if (strName.CompareNoCase(CWString::FormatNew(u"NumPad%d", n)) == 0)
            return static_cast<uint16_t>(96 + n);
    }
    for (int n = 1; n <= 24; ++n) {
        if (strName.CompareNoCase(CWString::FormatNew(u"F%d", n)) == 0)
            return static_cast<uint16_t>(111 + n);
    }
    return 0;
}

CWString NameOfKeyCode(uint16_t nCode)
{
    for (const SKeyName& key : kKeyNames) {
        if (key.nCode == nCode)
            return key.pszName;
    }
    if (nCode >= 96 && nCode <= 105)
        return CWString::FormatNew(u"NumPad%d", nCode - 96);
    if (nCode >= 112 && nCode <= 135)
        return CWString::FormatNew(u"F%d", nCode - 111);
    // Letters and digits have their own character as virtual-key code, so 65 becomes "A".
    return CWString(static_cast<char16_t>(nCode));
}

bool IsReplaceAction(const CWString& strAction)
{
    return strAction.CompareNoCase(u"replace") == 0;
}

bool IsProgramShortcut(const SAccelerator& accelerator)
{
    return accelerator.strType == u"Program";
}

// True when hWnd is the window or holds it.
bool ContainsWindow(HWND hWnd, HWND hInner)
{
    return hWnd && hInner && (hWnd == hInner || IsChild(hWnd, hInner));
}

// hInner is hOuter or lies inside it with no popup window on the way up.
bool IsInsideWithoutPopup(HWND hOuter, HWND hInner)
{
    if (!hOuter || !hInner)
        return false;
    for (HWND hWnd = hInner; hWnd; hWnd = GetParent(hWnd)) {
        // The match is tested before the popup style, so hOuter may be a popup itself. Stopping at
        // a popup in between matters because GetParent gives a popup's owner, and a dialog owned
        // by a window would otherwise seem to lie inside it.
        if (hWnd == hOuter)
            return true;
        if (GetWindowLongW(hWnd, GWL_STYLE) & WS_POPUP)
            return false;
    }
    return false;
}

bool IsCaptionedPopup(HWND hWnd)
{
    const auto nStyle = static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE));
    // WS_CAPTION is made of two style bits, one of them WS_BORDER, so the whole mask is compared;
    // testing for nonzero would accept a popup that merely has a border.
    return (nStyle & WS_POPUP) && (nStyle & WS_CAPTION) == WS_CAPTION;
}

// A captioned popup other than the main frame holds the focus.
bool IsFocusInCaptionedPopup(HWND hFocus, HWND hFrame)
{
    // GA_PARENT follows real parents and not owners, so a popup that the frame merely owns does
    // not lead the walk on into the frame.
    for (HWND hWnd = hFocus; hWnd; hWnd = GetAncestor(hWnd, GA_PARENT)) {
        if (hWnd != hFrame && IsCaptionedPopup(hWnd))
            return true;
    }
    return false;
}

// GetKeyState gives the keys as they were when the current message was queued, which suits the
// message being translated; its high bit means held down. bForceAlt counts Alt as held whatever
// its real state.
uint32_t HeldModifiers(bool bForceAlt)
{
    uint32_t nModifiers = 0;
    if (bForceAlt || (GetKeyState(VK_MENU) & 0x8000))
        nModifiers |= kShortcutAlt;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        nModifiers |= kShortcutCtrl;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        nModifiers |= kShortcutShift;
    return nModifiers;
}

} // namespace

// ---- The running program's services

int IHVResourceHelperServices::GetUIMode()
{
    CHVUICore* pUICore = GetUICore();
    return pUICore ? NormalizeUIMode(pUICore->GetMode()) : 0;
}

LRESULT IHVResourceHelperServices::SendCommand(const HVCommand& command)
{
    return SendHVCommand(command);
}

bool IHVResourceHelperServices::RunProgram(const CWString& strProgram, const CWString& strArguments)
{
    SRunProgram run;
    run.m_strProgram = strProgram;
    run.m_strParameters = strArguments;
    return ::RunProgram(run);
}

bool IHVResourceHelperServices::FindPlaylistId(const CWString& strPath, int& nId)
{
    HVDB* pDatabase = GetHVDB();
    CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
    // nId is written only when the playlist is found, and the false result lets ParameterValue
    // fall back to reading the text as a number.
    const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByPath(strPath) : nullptr;
    if (!spPlaylist)
        return false;
    nId = spPlaylist->GetID();
    return true;
}

CWString IHVResourceHelperServices::GetRouterText(int nCode)
{
    CHVRouter* pRouter = GetRouter();
    return pRouter ? pRouter->GetCommandText(nCode) : CWString();
}

CWString IHVResourceHelperServices::GetProductValue(const CWString& strName)
{
    CProductInfo* pInfo = GetProductInfo();
    if (!pInfo)
        return CWString();
    using Getter = std::u16string (CProductInfo::*)() const;
    // Each name is paired with the getter to call, so a new name needs only a new row. A name that
    // is not listed gives empty text, which ExpandProductNames takes as a sign to leave the
    // brackets as written.
    static const std::pair<const char16_t*, Getter> kValues[] = {
        {u"Product Name", &CProductInfo::GetProductName}, {u"Short Name", &CProductInfo::GetShortName},
        {u"Display Name", &CProductInfo::GetDisplayName}, {u"Application Name", &CProductInfo::GetApplicationName},
        {u"Maker Name", &CProductInfo::GetMakerName},     {u"Web Address", &CProductInfo::GetWebAddress},
        {u"Version", &CProductInfo::GetVersionText},
    };
    for (const auto& [pszName, fnGet] : kValues) {
        if (strName.CompareNoCase(pszName) == 0)
            return CWString((pInfo->*fnGet)());
    }
    return CWString();
}

CWString IHVResourceHelperServices::TranslateText(const CWString& strText)
{
    return Translate(strText);
}

bool IHVResourceHelperServices::IsMessageBoxShowing()
{
    CVXMessageBoxHelper* pHelper = GetMessageBoxHelper(0);
    return pHelper && pHelper->IsShowingBox();
}

bool IHVResourceHelperServices::IsZoneShortcutEnabled(int nCode, intptr_t nParam, HWND hFocus)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    // Code 0 has no distinct negative, and the negated code is what asks the question below.
    if (!pPlayer || nCode == 0 || !pPlayer->GetZone(pPlayer->GetCurrentZone()))
        return false;
    const HWND hVideo = pPlayer->GetZoneEngineWindow(pPlayer->GetCurrentZone(), 0);
    if (!hVideo || !(ContainsWindow(hVideo, hFocus) || GetUIMode() == kDisplayViewUIMode))
        return false;
    // The negated code asks the zone about the command instead of running it, and bit 0 of the
    // answer means enabled.
    return (pPlayer->RouteZoneCommand(-nCode, nParam) & 1) != 0;
}

HWND IHVResourceHelperServices::GetFrameWindow()
{
    return GetCommandFrameWindow();
}

int IHVResourceHelperServices::GetZoneCount()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZoneCount() : 0;
}

HWND IHVResourceHelperServices::GetZoneVideoWindow(int nZone)
{
    return GetZoneEngineWindow(nZone, 0);
}

HWND IHVResourceHelperServices::GetZoneWindow(int nZone)
{
    CPlayerZone* pZone = GetPlayerZone(nZone);
    return pZone ? pZone->GetWindow() : nullptr;
}

void IHVResourceHelperServices::ZoneDisplayClick(int nZone, bool bDouble)
{
    CPlayerZone* pZone = GetPlayerZone(nZone);
    if (pZone && bDouble)
        pZone->OnDisplayDoubleClick();
    else if (pZone)
        pZone->OnDisplayClick();
}

BOOL IHVResourceHelperServices::PostCommand(int nCode, intptr_t nParam)
{
    return PostHVCommandArgs(nCode, nParam);
}

// ---- The helper

CHVResourceHelper::CHVResourceHelper(IHVResourceHelperServices* pServices)
    : m_pServices(pServices ? pServices : &m_defaultServices), m_inputHook(*this, *m_pServices)
{
}

CHVResourceHelper::~CHVResourceHelper()
{
    // The hot keys belong to the frame window, not to this object, and would stay registered after
    // it is gone.
    RegisterGlobalHotKeys(false);
}

bool CHVResourceHelper::Load(const CWString& strPath, bool bMerge)
{
    CXmlDocument xml;
    const bool bRead = xml.LoadFile(strPath);
    // A file that cannot be read is passed on as empty text, so that a load without merging still
    // clears the old lists before it fails.
    return LoadText(bRead ? xml.GetText() : CWString(), bMerge);
}

bool CHVResourceHelper::LoadText(const CWString& strXml, bool bMerge)
{
    m_threadChecker.Check();
    // This happens before the text is parsed: a failed load without merging leaves both lists
    // empty, while a failed merge changes nothing. The hot keys go before the shortcuts, because
    // their ids are positions in that list.
    if (!bMerge) {
        m_aCommandTexts.clear();
        RegisterGlobalHotKeys(false);
        m_aAccelerators.clear();
    }
    CXmlDocument xml;
    if (strXml.IsEmpty() || !xml.Parse(strXml))
        return false;
    const CXmlDocument::Pos posRoot = xml.FindNextMatch(0, 0, u"ZNRS");
    if (!posRoot)
        return false;
    // GetAttribute takes no position, so it is called right after the match it belongs to. With
    // the dots removed, "1.0" reads as 10 and is accepted, while "1.0.2" reads as 102 and is
    // refused.
    CWString strVersion = xml.GetAttribute(u"Version");
    strVersion.Remove(u'.');
    if (strVersion.IsEmpty() || ParseLeadingInt(strVersion) != 10)
        return false;
    LoadCommands(xml);
    LoadAccelerators(xml);
    return true;
}

void CHVResourceHelper::LoadCommands(CXmlDocument& xml)
{
    const CXmlDocument::Pos posRoot = xml.FindNextMatch(0, 0, u"ZNRS");
    const CXmlDocument::Pos posCommands = xml.FindNextMatch(0, posRoot, u"COMMANDS");
    if (!posCommands)
        return;
    // Even in a merging load, a section marked "replace" throws away what earlier files gave;
    // without the mark it adds to it.
    if (IsReplaceAction(xml.GetAttribute(u"Action")))
        m_aCommandTexts.clear();
    for (auto pos = xml.FindNextMatch(0, posCommands, u"Entry"); pos;
         pos = xml.FindNextMatch(pos, posCommands, u"Entry"))
        AddCommandText(xml.GetAttribute(u"Command"), xml.GetAttribute(u"Param"), xml.GetAttribute(u"Text"));
}

void CHVResourceHelper::LoadAccelerators(CXmlDocument& xml)
{
    const CXmlDocument::Pos posRoot = xml.FindNextMatch(0, 0, u"ZNRS");
    const CXmlDocument::Pos posAccelerators = xml.FindNextMatch(0, posRoot, u"ACCELERATORS");
    if (!posAccelerators)
        return;
    if (IsReplaceAction(xml.GetAttribute(u"Action"))) {
        RegisterGlobalHotKeys(false);
        m_aAccelerators.clear();
    }
    // This file's entries go before every earlier one, in their own order: they win lookups.
    size_t nInsertAt = 0;
    for (auto pos = xml.FindNextMatch(0, posAccelerators, u"Entry"); pos;
         pos = xml.FindNextMatch(pos, posAccelerators, u"Entry")) {
        SAccelerator accelerator;
        accelerator.nKey = ParseKey(xml.GetAttribute(u"Key"));
        // An entry with modifiers alone, or without a key, could not be matched to a key press and
        // is left out.
        if ((accelerator.nKey & 0xFFFF) == 0)
            continue;
        accelerator.strType = xml.GetAttribute(u"Type");
        if (accelerator.strType.IsEmpty())
            accelerator.strType = u"HVC";
        accelerator.strCommand = xml.GetAttribute(u"Command");
        accelerator.strParam = xml.GetAttribute(u"Param");
        // A program entry's command is what to run, not a number. Code 0 keeps a name that starts
        // with digits from being taken for a command code.
        accelerator.nCode = IsProgramShortcut(accelerator) ? 0 : ParseLeadingInt(accelerator.strCommand);
        accelerator.nTranslateFlags = static_cast<uint32_t>(ParseLeadingInt(xml.GetAttribute(u"TranslateFlags")));
        accelerator.bHidden = ParseLeadingInt(xml.GetAttribute(u"NoShowAsShortcut")) != 0;
        accelerator.bGlobal = ParseLeadingInt(xml.GetAttribute(u"Global")) != 0;
        // With A and B already in the list, a file holding X and Y gives X, Y, A, B. Inserting
        // each one at position 0 would turn the file's own order round.
        m_aAccelerators.insert(m_aAccelerators.begin() + static_cast<std::ptrdiff_t>(nInsertAt++),
                               std::move(accelerator));
    }
}

void CHVResourceHelper::AddCommandText(const CWString& strCode, const CWString& strParam, const CWString& strText)
{
    SCommandText entry;
    entry.nCode = ParseLeadingInt(strCode);
    entry.nParam = ParseLeadingInt(strParam);
    CWString strTrimmed = strText;
    strTrimmed.Trim();
    entry.strText = ExpandProductNames(strTrimmed, strParam);
    // The older text for the same code and parameter is removed first, so the list holds at most
    // one text per pair and a later file overrides an earlier one.
    std::erase_if(m_aCommandTexts, [&entry](const SCommandText& other) {
        return other.nCode == entry.nCode && other.nParam == entry.nParam;
    });
    m_aCommandTexts.push_back(std::move(entry));
}

CWString CHVResourceHelper::ExpandProductNames(CWString strText, const CWString& strParam)
{
    // One pass from left to right: a value that holds brackets stays as it is.
    CWString strOut;
    int nPos = 0;
    while (nPos < strText.GetLength()) {
        const int nOpen = strText.Find(u'[', nPos);
        const int nClose = nOpen >= 0 ? strText.Find(u']', nOpen + 1) : -1;
        // This covers both text without a further "[" and a "[" that is never closed; the rest is
        // copied unchanged and the loop ends.
        if (nClose < 0) {
            strOut += strText.MidFrom(nPos);
            break;
        }
        strOut += strText.Mid(nPos, nOpen - nPos);
        const CWString strName = strText.Mid(nOpen + 1, nClose - nOpen - 1);
        // [Character] stands for the entry's own parameter text, so "Key [Character]" with
        // parameter 7 becomes "Key 7". Other names are looked up among the product values.
        const CWString strValue = strName == u"Character" ? strParam : m_pServices->GetProductValue(strName);
        // An unknown name stays as written rather than vanishing from the text.
        strOut += strValue.IsEmpty() && strName != u"Character" ? strText.Mid(nOpen, nClose - nOpen + 1) : strValue;
        nPos = nClose + 1;
    }
    return strOut;
}

// Neither load registers hot keys, and the first one drops those in force, so
// RegisterGlobalHotKeys(true) has to follow if global shortcuts are wanted.
void CHVResourceHelper::LoadResourceFiles()
{
    CLogScope scope(eLogGeneral, u"CHVResourceHelper::LoadResourceFiles");
    const CWString strDefault = FindDataFile(u"Resource.xml", eFindDataFileDefaultOnly);
    // The default file replaces everything and must come first; the custom file is merged
    // afterwards, so its shortcuts win lookups and its texts override equal ones.
    if (!Load(strDefault, false))
        scope.Log(u"No default resources: %s", strDefault);
    const CWString strCustom = FindDataFile(u"Resource.xml", eFindDataFileCustomOnly);
    if (strCustom.IsNotEmpty() && !Load(strCustom, true))
        scope.Log(u"Custom resources not read: %s", strCustom);
    scope.Log(u"Shortcuts: %d; command texts: %d", static_cast<int>(m_aAccelerators.size()),
              static_cast<int>(m_aCommandTexts.size()));
}

// Parts are separated by semicolons, in any order and case: "Ctrl;Shift;F5" gives the Ctrl and
// Shift bits with 116 in the low 16 bits. Empty parts are passed over, and a result with zero low
// bits means that no key was named.
uint32_t CHVResourceHelper::ParseKey(const CWString& strKey)
{
    CWString strUpper = strKey;
    strUpper.MakeUpper();
    uint32_t nKey = 0;
    int nPos = 0;
    while (nPos <= strUpper.GetLength()) {
        int nEnd = strUpper.Find(u';', nPos);
        // The last part has no semicolon after it. Taking the text's end instead puts nPos one
        // past the length, which ends the loop.
        if (nEnd < 0)
            nEnd = strUpper.GetLength();
        const CWString strPart = strUpper.Mid(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        if (strPart == u"CTRL")
            nKey |= kShortcutCtrl;
        else if (strPart == u"SHIFT")
            nKey |= kShortcutShift;
        else if (strPart == u"ALT")
            nKey |= kShortcutAlt;
        else if (strPart == u"WIN")
            nKey |= kShortcutWin;
        else if (strPart.IsNotEmpty()) {
            // Names are tried before single characters, so "+" gives the keypad code 107 and not
            // its character code. Text that names no key counts by its first character: "a",
            // already in upper case, gives 65.
            uint16_t nCode = KeyCodeOfName(strPart);
            if (nCode == 0)
                nCode = strPart[0];
            // Only the low half is replaced, so modifiers read earlier survive, and if several
            // keys are named the last one counts.
            nKey = (nKey & 0xFFFF0000u) | nCode;
        }
    }
    return nKey;
}

CWString CHVResourceHelper::KeyText(uint32_t nKey)
{
    // The order of this table fixes the order shown, however the file wrote it: "Shift;Ctrl;F5" is
    // displayed as "Ctrl+Shift+F5".
    static const std::pair<uint32_t, const char16_t*> kModifiers[] = {
        {kShortcutCtrl, u"Ctrl"}, {kShortcutAlt, u"Alt"}, {kShortcutShift, u"Shift"}, {kShortcutWin, u"Win"}};
    CWString strText;
    for (const auto& [nBit, pszName] : kModifiers) {
        if (!(nKey & nBit))
            continue;
        if (strText.IsNotEmpty())
            strText += u'+';
        strText += pszName;
    }
    if (strText.IsNotEmpty())
        strText += u'+';
    strText += NameOfKeyCode(static_cast<uint16_t>(nKey & 0xFFFF));
    return strText;
}

int CHVResourceHelper::FindAccelerator(uint32_t nKey, int nFrom) const
{
    const auto nCount = static_cast<int>(m_aAccelerators.size());
    // nFrom lets a caller go on after an earlier hit, as several entries may share one key; a
    // negative start counts as 0.
    for (int i = std::max(nFrom, 0); i < nCount; ++i) {
        if (m_aAccelerators[static_cast<size_t>(i)].nKey == nKey)
            return i;
    }
    return -1;
}

bool CHVResourceHelper::TranslateKey(const MSG& msg, bool bForceAlt)
{
    m_threadChecker.Check();
    // The full-screen interface owns the keyboard while it is up: its Space, Backspace and
    // arrows are its own actions, not the main window's shortcuts.
    if (m_pServices->GetUIMode() == kFullScreenUIMode)
        return false;
    UINT nVirtualKey = static_cast<UINT>(msg.wParam) & 0xFFFF;
    if (nVirtualKey == kOemMinus)
        nVirtualKey = VK_SUBTRACT;
    else if (nVirtualKey == kOemPlus)
        nVirtualKey = VK_ADD;
    // The number is built just as ParseKey builds it, and the lookup compares it whole: an entry
    // for Ctrl+P does not match while Shift is held as well.
    const uint32_t nKey = nVirtualKey | HeldModifiers(bForceAlt);
    // Entries for the same key can differ in their conditions, so one that declines passes the key
    // on to the next. The first that accepts ends the search, which is why list order decides who
    // wins.
    for (int i = FindAccelerator(nKey); i >= 0; i = FindAccelerator(nKey, i + 1)) {
        if (RunAccelerator(i))
            return true;
    }
    return false;
}

// True means that the key is used up, not that the action succeeded: a program that fails to start
// is logged and still gives true. False is kept for a bad index or unmet conditions, so that
// TranslateKey can try the next entry.
bool CHVResourceHelper::RunAccelerator(int nIndex)
{
    m_threadChecker.Check();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aAccelerators.size()))
        return false;
    const SAccelerator& accelerator = m_aAccelerators[static_cast<size_t>(nIndex)];
    if (IsProgramShortcut(accelerator)) {
        if (!ConditionsHold(accelerator, 0))
            return false;
        if (!m_pServices->RunProgram(accelerator.strCommand, accelerator.strParam))
            LogLine(eLogGeneral, u"CHVResourceHelper::RunAccelerator", u"Shortcut program did not start: %s",
                    accelerator.strCommand);
        return true;
    }
    const int nCode = accelerator.nCode;
    if (!ConditionsHold(accelerator, nCode))
        return false;
    // An entry with code 0 does nothing but still uses up the key once its conditions hold. Placed
    // in front by a custom file, it can therefore silence a default shortcut.
    if (nCode != 0) {
        HVCommand command;
        command.code = nCode;
        command.param = ParameterValue(accelerator);
        command.askFirst = 1;
        LogLine(eLogGeneral, u"CHVResourceHelper::RunAccelerator", u"Shortcut %s: command %d, %d",
                KeyText(accelerator.nKey), nCode, static_cast<int>(command.param));
        m_pServices->SendCommand(command);
    }
    return true;
}

// Each flag set adds a condition and all of them must hold; an entry without flags is stopped only
// by a modal popup. The checks have no side effect on the entry, so a refusal leaves it ready for
// the next key press.
bool CHVResourceHelper::ConditionsHold(const SAccelerator& accelerator, int nCode)
{
    if (GetIsModalPopupShowing())
        return false;
    const uint32_t nFlags = accelerator.nTranslateFlags;
    const HWND hFocus = GetFocus();
    // Window classes that MFC names by itself begin with "Afx:", and focus in one of them is
    // treated like a text field here.
    if ((nFlags & kTranslateNotInTextInput) &&
        (IsTextInputFocused() || GetWindowClassName(hFocus).StartsWith(u"Afx:", ECase::Sensitive)))
        return false;
    // The mode is fetched only when one of the two flags needs it; the 0 used otherwise is never
    // tested. An entry with both flags can never run, because one refuses modes 2 and 3 and the
    // other demands mode 2.
    const int nMode = (nFlags & (kTranslateNotDisplayModes | kTranslateDisplayModeOnly)) ? m_pServices->GetUIMode() : 0;
    if ((nFlags & kTranslateNotDisplayModes) && (nMode == 2 || nMode == 3))
        return false;
    if ((nFlags & kTranslateNotInCaptionedPopup) && IsFocusInCaptionedPopup(hFocus, m_pServices->GetFrameWindow()))
        return false;
    if ((nFlags & kTranslateDisplayModeOnly) && nMode != 2)
        return false;
    if ((nFlags & kTranslateNotInForeignControl) && IsForeignControlFocused())
        return false;
    // Program shortcuts arrive with code 0, so with this flag they never run: there is no command
    // to ask the zone about.
    if ((nFlags & kTranslateZoneVideo) &&
        (nCode == 0 || !m_pServices->IsZoneShortcutEnabled(nCode, ParameterValue(accelerator), hFocus)))
        return false;
    if ((nFlags & kTranslateInActionWindow) && !ContainsWindow(m_pServices->GetActionWindow(), hFocus))
        return false;
    return true;
}

void CHVResourceHelper::BindCommandKey(const CWString& strKey, int nCode, intptr_t nParam)
{
    m_threadChecker.Check();
    const uint32_t nKey = ParseKey(strKey);
    if ((nKey & 0xFFFF) == 0)
        return;
    const CWString strParam = CWString::FormatNew(u"%d", static_cast<int>(nParam));
    // Of this command's entries, those with the same parameter or the same key go, so binding
    // again moves the shortcut rather than adding a second one. Entries of other commands on that
    // key stay.
    std::erase_if(m_aAccelerators, [&](const SAccelerator& accelerator) {
        return accelerator.nCode == nCode && (accelerator.strParam == strParam || accelerator.nKey == nKey);
    });
    SAccelerator accelerator;
    accelerator.nKey = nKey;
    accelerator.strCommand = CWString::FormatNew(u"%d", nCode);
    accelerator.strParam = strParam;
    accelerator.nCode = nCode;
    // The new entry goes to the end, so an older entry of another command on the same key is tried
    // first.
    m_aAccelerators.push_back(accelerator);
}

int CHVResourceHelper::ParameterValue(const SAccelerator& accelerator) const
{
    int nId = 0;
    // A playlist shortcut may name its playlist by path. The path is looked up at each use, so the
    // id is the current one; if nothing is found, the text is read as a number like any other
    // parameter.
    if (accelerator.nCode == kPlayPlaylistCommand && m_pServices->FindPlaylistId(accelerator.strParam, nId))
        return nId;
    return ParseLeadingInt(accelerator.strParam);
}

// The thread matters beyond the lists: Windows refuses to register a hot key for a window that
// another thread created. Without a frame window the call does nothing, not even unregister.
void CHVResourceHelper::RegisterGlobalHotKeys(bool bRegister)
{
    m_threadChecker.Check();
    const HWND hFrame = m_pServices->GetFrameWindow();
    if (!hFrame || !IsWindow(hFrame))
        return;
    // The whole id range is released first, so a repeated call starts afresh and ids left from a
    // longer list do not remain.
    for (int nId = kGlobalShortcutFirstId; nId <= kGlobalShortcutLastId; ++nId)
        UnregisterHotKey(hFrame, nId);
    if (!bRegister)
        return;
    // A hot key's id is the first id plus the entry's position, so the entry at index 3 gets
    // kGlobalShortcutFirstId + 3. The limit therefore counts all entries, global or not, and an id
    // fits its entry only while the list keeps its order.
    const int nLast = std::min(static_cast<int>(m_aAccelerators.size()),
                               kGlobalShortcutLastId - kGlobalShortcutFirstId + 1);
    int nRegistered = 0;
    for (int i = 0; i < nLast; ++i) {
        const SAccelerator& accelerator = m_aAccelerators[static_cast<size_t>(i)];
        if (!accelerator.bGlobal)
            continue;
        // The shortcut bits are this program's own layout and have to be translated to the MOD_
        // flags that RegisterHotKey expects.
        UINT fsModifiers = 0;
        if (accelerator.nKey & kShortcutAlt)
            fsModifiers |= MOD_ALT;
        if (accelerator.nKey & kShortcutCtrl)
            fsModifiers |= MOD_CONTROL;
        if (accelerator.nKey & kShortcutShift)
            fsModifiers |= MOD_SHIFT;
        if (accelerator.nKey & kShortcutWin)
            fsModifiers |= MOD_WIN;
        // A combination another program holds stays a shortcut of our own windows only.
        if (RegisterHotKey(hFrame, kGlobalShortcutFirstId + i, fsModifiers, accelerator.nKey & 0xFFFF))
            ++nRegistered;
    }
    LogLine(eLogGeneral, u"CHVResourceHelper::RegisterGlobalHotKeys", u"Global shortcuts registered: %d", nRegistered);
}

// The router's text comes first, then the list: the exact parameter, then parameter 0, then the
// command's only text. If none fits, the text stays empty, though a shortcut may still be
// appended.
CWString CHVResourceHelper::GetCommandText(int nCode, intptr_t nParam, bool bWithShortcut, bool bTranslate)
{
    m_threadChecker.Check();
    // The sign is dropped for the range test only; the lookups below use the code as it was given.
    const int nAbsolute = nCode < 0 ? -nCode : nCode;
    if ((nAbsolute >= 10000 && nAbsolute <= 10999) || (nAbsolute >= 110000 && nAbsolute <= 110999)) {
        // A zone command's parameter carries its zone in the top bits; bit 22 is the value's sign.
        nParam &= 0xFFFFFF;
        // Parameter -1 for the first zone arrives as 0x1FFFFFF; the mask leaves 0xFFFFFF, bit 22
        // is set, and taking off 0x1000000 gives -1 again. Without this step the value would match
        // neither a listed text nor a shortcut.
        if (nParam & 0x400000)
            nParam -= 0x1000000;
    }
    CWString strText = m_pServices->GetRouterText(nCode);
    if (strText.IsEmpty()) {
        auto itFound = std::find_if(m_aCommandTexts.begin(), m_aCommandTexts.end(), [&](const SCommandText& entry) {
            return entry.nCode == nCode && entry.nParam == nParam;
        });
        if (itFound == m_aCommandTexts.end())
            itFound = std::find_if(m_aCommandTexts.begin(), m_aCommandTexts.end(), [&](const SCommandText& entry) {
                return entry.nCode == nCode && entry.nParam == 0;
            });
        // A command with one text has it whatever its parameter ("Volume Up" by 1 or by 5).
        if (itFound == m_aCommandTexts.end() &&
            std::count_if(m_aCommandTexts.begin(), m_aCommandTexts.end(),
                          [&](const SCommandText& entry) { return entry.nCode == nCode; }) == 1)
            itFound = std::find_if(m_aCommandTexts.begin(), m_aCommandTexts.end(),
                                   [&](const SCommandText& entry) { return entry.nCode == nCode; });
        // Only a listed text is translated here; text from the router is returned as it came.
        if (itFound != m_aCommandTexts.end())
            strText = bTranslate ? m_pServices->TranslateText(itFound->strText) : itFound->strText;
    }
    if (bWithShortcut)
        AppendShortcutText(strText, nCode, nParam);
    return strText;
}

bool CHVResourceHelper::AppendShortcutText(CWString& strText, int nCode, intptr_t nParam) const
{
    CWString strBest;
    for (const SAccelerator& accelerator : m_aAccelerators) {
        // Both sides are compared as numbers after ParameterValue, so a playlist shortcut written
        // with a path is found by the playlist's id.
        if (accelerator.nCode != nCode || accelerator.bHidden || IsProgramShortcut(accelerator) ||
            ParameterValue(accelerator) != nParam)
            continue;
        CWString strKey = KeyText(accelerator.nKey);
        // The shortest key text is shown: "Ctrl+P" wins over "Ctrl+Shift+P". At equal length the
        // earlier entry stays, and that is also the one lookups prefer.
        if (strBest.IsEmpty() || strKey.GetLength() < strBest.GetLength())
            strBest = std::move(strKey);
    }
    if (strBest.IsEmpty())
        return false;
    // A tab is what Windows menus use to set the shortcut apart from the item's name.
    strText += u'\t';
    strText += strBest;
    return true;
}

// True means that the message is used up, which holds for Escape and the double click. A single
// click and a right click are acted on but give false, so the window under the mouse still gets
// them.
bool CInputHook::Translate(const MSG& msg)
{
    const UINT nMessage = msg.message;
    if (nMessage != WM_KEYDOWN && nMessage != WM_LBUTTONDBLCLK && nMessage != WM_RBUTTONUP && nMessage != WM_LBUTTONUP)
        return false;
    const int nZones = m_services.GetZoneCount();
    if (nZones <= 0 || m_shortcuts.IsModalPopupShowing() || m_shortcuts.IsTextInputFocused())
        return false;
    const HWND hFocus = GetFocus();
    if (GetWindowClassName(hFocus).StartsWith(u"Afx:", ECase::Sensitive) ||
        IsFocusInCaptionedPopup(hFocus, m_services.GetFrameWindow()))
        return false;
    // A key belongs to the window with the focus, a mouse message to the window it was sent to.
    const HWND hTarget = nMessage == WM_KEYDOWN ? hFocus : msg.hwnd;
    for (int nZone = 0; nZone < nZones; ++nZone) {
        if (!IsInsideWithoutPopup(m_services.GetZoneVideoWindow(nZone), hTarget))
            continue;
        // The zone is stored plus one above the low 24 bits, so zone 0 gives 0x1000000 and zone 2
        // gives 0x3000000, and the value beside it keeps its own bits.
        const intptr_t nZoneBits = static_cast<intptr_t>(nZone + 1) << 24;
        switch (nMessage) {
        case WM_KEYDOWN:
            // The focus lies in this zone's video window, so no other zone needs a look; any key
            // but Escape is left for others to handle.
            if (msg.wParam != VK_ESCAPE)
                return false;
            m_services.PostCommand(kZoneDisplayClickCommand, nZoneBits | kZoneEscapeValue);
            return true;
        case WM_LBUTTONDBLCLK:
            m_services.ZoneDisplayClick(nZone, true);
            return true;
        case WM_RBUTTONUP: {
            POINT pt{};
            // The message itself holds coordinates relative to its window, so the screen position
            // is fetched instead. Cut to 16 bits, a position left of the main screen such as -5
            // travels as 0xFFFB, and the receiver has to read it as signed.
            GetCursorPos(&pt);
            PostMessageW(m_services.GetZoneWindow(nZone), WM_HVCOMMAND, kZoneContextMenuCommand,
                         MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
            return false;
        }
        default:
            // Of the four messages let in above, only the left button's release is left for this
            // case.
            m_services.ZoneDisplayClick(nZone, false);
            return false;
        }
    }
    return false;
}

bool CHVResourceHelper::GetIsModalPopupShowing()
{
    CLogScope scope(eLogGeneral, u"CHVResourceHelper::GetIsModalPopupShowing", true, false);
    const HWND hFrame = m_pServices->GetFrameWindow();
    // A modal dialog disables its owner while it is open, so a disabled main window is taken as a
    // sign of one, whoever opened it.
    if (hFrame && IsWindow(hFrame) && !IsWindowEnabled(hFrame)) {
        scope.Log(u"Main window disabled");
        return true;
    }
    if (m_pServices->IsMessageBoxShowing()) {
        scope.Log(u"Message box showing");
        return true;
    }
    // The menu is found by its window class alone among the desktop's top-level windows, so no
    // menu has to report that it is open.
    if (FindWindowW(kVantrelMenuClass, nullptr)) {
        scope.Log(u"Menu showing");
        return true;
    }
    return false;
}

bool CHVResourceHelper::IsTextInputFocused()
{
    const HWND hFocus = GetFocus();
    if (!hFocus)
        return false;
    // Known edit classes are recognised by name first, which works even while no caret is visible;
    // the caret test at the end catches text fields of other classes.
    const CWString strClass = GetWindowClassName(hFocus);
    if (strClass.CompareNoCase(u"Edit") == 0 || strClass == kVantrelEditClass || strClass == kVantrelSearchClass)
        return true;
    // A combo box with an edit field of its own has it as a child.
    if (strClass == kVantrelComboBoxClass && FindWindowExW(hFocus, nullptr, kVantrelEditClass, nullptr))
        return true;
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless cbSize is set. Thread 0 stands for the foreground thread, so
    // this asks about the window the user is working in.
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(0, &info) && (info.flags & GUI_CARETBLINKING) && IsWindow(info.hwndCaret);
}

bool CHVResourceHelper::IsForeignControlFocused()
{
    // These classes belong to the embedded web browser control, Visual Basic forms and .NET
    // Windows Forms. The last two are compared by prefix, because the rest of their class names
    // varies.
    const CWString strClass = GetWindowClassName(GetFocus());
    return strClass.CompareNoCase(u"Internet Explorer_Server") == 0 ||
           strClass.StartsWith(u"Thunder", ECase::Insensitive) ||
           strClass.StartsWith(u"WindowsForms", ECase::Insensitive);
}
