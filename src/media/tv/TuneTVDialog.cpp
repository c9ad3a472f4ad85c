/*
 * Runs a keypad remote that turns a typed number, a selected list row or a double-click into a
 * playlist position for the current zone and starts playback there. Digits from the keyboard and
 * the buttons meet in OnKey, which edits the display until Enter hands a row index to TuneToItem.
 * TuneToItem reuses the zone's playlist when the channel is already in it, otherwise refills it,
 * and PlayIndex sends the play command and updates the display. A nonzero typing timer id is what
 * marks a number as being typed. The holder window owns the pad, keeps it fitted to its client
 * area and is what ends the modal loop.
 */
#include "media/tv/TuneTVDialog.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/frame/MainFrame.h"
#include "core/NumberText.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/TVPseudoFiles.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Beep.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileName.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kPlayEntryCommand = 10015;
constexpr UINT kTypingMs = 3000;
constexpr UINT kHolderMs = 5000;
// Three digits allow numbers up to 999; OnKey answers a fourth with a beep.
constexpr int kMaxDisplayDigits = 3;
constexpr int kHolderMargin = 4;
// Equals twice kHolderMargin, so the pad keeps its own width between the two margins; change both
// together.
constexpr int kHolderExtraWidth = 8;

// Null when there is no player core or no current zone; TuneToItem then gives up.
CCurPlaylistDB* CurrentPlaylist()
{
    CHVPlayerCore* pCore = GetPlayerCore();
    CPlayerZone* pZone = pCore ? pCore->GetZone(pCore->GetCurrentZone()) : nullptr;
    return pZone ? pZone->GetCPLDB() : nullptr;
}

// The input type number of a stored name; 0 for any other text.
int InputTypeNumber(const CWString& strStored)
{
    // The number found here travels as a list row's lParam and is turned back into the stored name
    // in TuneToItem, so a type outside this range would lose its name on the way.
    for (int nType = eInputCable; nType <= eInputDVBC; ++nType)
        if (GetTunerInputTypeStoredName(nType) == strStored)
            return nType;
    return 0;
}

} // namespace

// ---- The pad

CTuneTVDlg::CTuneTVDlg(CTuneTVHolderDlg* pHolder)
    : CDialog(kTuneTVDlgId, pHolder), m_pHolder(pHolder), m_bEmbedded(pHolder != nullptr)
{
}

BOOL CTuneTVDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kTuneTVEnterId, 1810, kTuneTVWatchId, kTuneTVOptionsId});
    const HWND hList = ::GetDlgItem(m_hWnd, kTuneTVListId);
    RECT rcClient{};
    ::GetClientRect(hList, &rcClient);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Leaves room for a vertical scroll bar, so a long list doesn't bring up a horizontal one too:
    // a client 200 wide with a 17 wide bar gives a column of 181.
    column.cx = rcClient.right - rcClient.left - GetSystemMetrics(SM_CXVSCROLL) - 2;
    (void)::SendMessageW(hList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    (void)::SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    FillChannelList();
    // The pad is a child window, so its root, the holder, is the one brought to the front.
    if (m_bEmbedded)
        (void)::SetForegroundWindow(::GetAncestor(m_hWnd, GA_ROOT));
    return TRUE;
}

// Rebuilds the list from the stored channels. The row index equals the channel's index in the
// array, counted from 0, and this is the number a user types. Any selection is lost.
void CTuneTVDlg::FillChannelList()
{
    const HWND hList = ::GetDlgItem(m_hWnd, kTuneTVListId);
    (void)::SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, true, CWString());
    for (int i = 0; i < channels.GetCount(); ++i) {
        CMediaFile* pChannel = channels.GetFileAt(i);
        // Must live until the insert message returns, because pszText points into it. The
        // const_cast is only for LVITEMW's signature; inserting reads the text.
        CWString strName = pChannel->GetString(u"Name");
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(strName.GetString());
        item.lParam = InputTypeNumber(pChannel->GetString(u"TV Tuner Input Type"));
        (void)::SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

int CTuneTVDlg::GetItemCount() const
{
    return static_cast<int>(::SendDlgItemMessageW(m_hWnd, kTuneTVListId, LVM_GETITEMCOUNT, 0, 0));
}

// Searching from -1 starts before the first row. Without a selection the result is -1, which
// TuneToItem takes as a wish for the last watched channel.
int CTuneTVDlg::GetSelectedItem() const
{
    return static_cast<int>(
        ::SendDlgItemMessageW(m_hWnd, kTuneTVListId, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

CWString CTuneTVDlg::GetItemText(int nIndex) const
{
    // A name longer than 259 characters comes back cut, since the terminator needs the last place.
    // The buffer starts zeroed, so a row that doesn't exist reads as empty text.
    char16_t aText[260] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = aText;
    item.cchTextMax = static_cast<int>(std::size(aText));
    (void)::SendDlgItemMessageW(m_hWnd, kTuneTVListId, LVM_GETITEMTEXTW, static_cast<WPARAM>(nIndex),
                                reinterpret_cast<LPARAM>(&item));
    return CWString(aText);
}

int CTuneTVDlg::GetItemData(int nIndex) const
{
    // Zeroed first, so a failed query yields 0, the same number InputTypeNumber gives an unknown
    // type.
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nIndex;
    (void)::SendDlgItemMessageW(m_hWnd, kTuneTVListId, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return static_cast<int>(item.lParam);
}

CWString CTuneTVDlg::GetDisplayText() const
{
    return GetDlgItemText(kTuneTVDisplayId);
}

void CTuneTVDlg::SetDisplayText(const CWString& strText)
{
    (void)::SetDlgItemTextW(m_hWnd, kTuneTVDisplayId, strText.GetString());
}

// Clearing the id matters as much as killing the timer: IsTyping reads it, and the next digit then
// starts a new number.
void CTuneTVDlg::StopTypingTimer()
{
    if (m_nTypingTimer != 0)
        (void)KillTimer(m_nTypingTimer);
    m_nTypingTimer = 0;
}

// The first digit replaces the display, later ones are appended, and Enter tunes to the number.
// With 12 rows, the keys 0, 7, Enter show "07" and tune to row 7.
void CTuneTVDlg::OnKey(int nKey)
{
    if (m_pHolder)
        m_pHolder->RestartTimer();
    if (!IsTyping()) {
        // Saved only on the first key of a number, so that OnTypingTimer brings back the text from
        // before typing and not a half-typed number.
        m_strRestore = GetDisplayText();
        if (nKey != kTuneTVEnter) {
            SetDisplayText(CWString::FormatNew(u"%d", nKey));
            m_nTypingTimer = SetTimer(kTuneTVTypingTimer, kTypingMs);
            return;
        }
        // Enter without typed digits beeps on a lone "0"; otherwise it goes on below and tunes to
        // the number already shown, an empty display counting as 0.
        if (GetDisplayText() == u"0") {
            (void)MessageBeep(0);
            return;
        }
    }
    StopTypingTimer();
    if (nKey == kTuneTVEnter) {
        CWString strNumber = GetDisplayText();
        strNumber.TrimLeftSet(u"0");
        const int64_t nTyped = strNumber.IsEmpty() ? 0 : TextToInt64(strNumber);
        // Too large a number lands on the last row: 45 with 12 rows becomes 11. With an empty list
        // the result is 0, which is outside the list, so TuneToItem turns to the last watched
        // channel.
        TuneToItem(static_cast<int>(std::clamp<int64_t>(nTyped, 0, std::max(GetItemCount() - 1, 0))));
        return;
    }
    const CWString strText = GetDisplayText() + CWString::FormatNew(u"%d", nKey);
    // "12" and a 3 make "123"; a further digit is dropped and the display stays as it is.
    if (strText.GetLength() <= kMaxDisplayDigits)
        SetDisplayText(strText);
    else
        (void)MessageBeep(0);
    // Restarted after a refused digit as well, so the full wait runs from the latest key.
    m_nTypingTimer = SetTimer(kTuneTVTypingTimer, kTypingMs);
}

// Windows timers repeat, so this one is stopped before the old text returns.
void CTuneTVDlg::OnTypingTimer()
{
    StopTypingTimer();
    SetDisplayText(m_strRestore);
}

// Has three ways: an index outside the list plays the last watched channel, a channel already in
// the playlist is played where it stands, and otherwise the playlist is replaced with all channels
// and the chosen one played.
void CTuneTVDlg::TuneToItem(int nIndex)
{
    CLogScope scope(eLogTV, u"CTuneTVDlg::TuneToItem");
    CCurPlaylistDB* pPlaylist = CurrentPlaylist();
    HVDB* pDatabase = GetHVDB();
    if (!pPlaylist || !pDatabase)
        return;
    // Tells a row that exists from an index outside the list. A row whose name finds no channel
    // still counts as named; channelFile then stays empty and the fallback below plays the first
    // channel.
    bool bNamed = false;
    CFileName channelFile;
    if (nIndex >= 0 && nIndex < GetItemCount()) {
        bNamed = true;
        CWString strChannel;
        CWString strType = GetTunerInputTypeStoredName(GetItemData(nIndex));
        if (FindTVChannelByName(GetItemText(nIndex), strChannel, strType)) {
            channelFile = CFileName(GetTVChannelFileName(strChannel, strType));
            channelFile.SetItem(kTVChannelItem, strChannel);
            channelFile.SetItem(kTVInputTypeItem, strType);
        }
    }
    if (!bNamed) {
        CFileName lastFile(kTVLastChannelFile);
        lastFile.SetItem(kTVChannelItem, CWString());
        // Holds one record, or none when the pseudo-file has no record. The playlist is replaced
        // either way.
        CMediaInfoArray files(pDatabase);
        if (CMediaFile* pRecord = GetTVPseudoFileRecord(lastFile))
            files.Append(pRecord->GetKey());
        pPlaylist->SetFiles(files);
        // -1 leaves the display empty, as this channel has no number in the list.
        PlayIndex(0, -1);
        return;
    }
    if (channelFile.GetPath().IsNotEmpty()) {
        CMediaFile* pRecord = pDatabase->GetFileMap()->FindFileByFilename(channelFile.GetPath(), 0xFFFFFFFF);
        // Finding the channel here keeps the user's playlist, including its other entries and
        // their order.
        const int nPosition = pRecord ? pPlaylist->GetList().FindKey(pRecord->GetKey()) : -1;
        if (nPosition >= 0) {
            PlayIndex(nPosition, nPosition);
            return;
        }
    }
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, true, CWString());
    // Stays 0, the first channel, when no entry matches. Both channel and input type must agree,
    // since the same channel text may occur under two input types; of several matches the last
    // wins.
    int nRemembered = 0;
    for (int i = 0; i < channels.GetCount(); ++i) {
        CMediaFile* pChannel = channels.GetFileAt(i);
        if (channelFile.GetPath().IsNotEmpty() &&
            pChannel->GetString(u"TV Channel") == channelFile.GetItem(kTVChannelItem) &&
            pChannel->GetString(u"TV Tuner Input Type") == channelFile.GetItem(kTVInputTypeItem))
            nRemembered = i;
    }
    pPlaylist->SetFiles(channels);
    if (channels.GetCount() > 0) {
        PlayIndex(nRemembered, nRemembered);
        return;
    }
    scope.Log(u"No TV channels");
    if (AskMessageBox(Translate(u"The list of TV channels is empty.\r\n\r\nDo you want to scan for channels now?"),
                      Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES)
        return;
    StartTVChannelScanPlayback();
    // The window may have been closed during the scan, so the list is refilled only while it
    // exists.
    if (::IsWindow(m_hWnd))
        FillChannelList();
}

void CTuneTVDlg::PlayIndex(int nPosition, int nNumber)
{
    // Copied before the command runs, so the test afterwards can tell whether the window outlived
    // it without reading a member.
    const HWND hWnd = m_hWnd;
    HVCommand command;
    command.code = kPlayEntryCommand;
    command.param = nPosition;
    const LRESULT nResult = SendHVCommand(command);
    if (nResult == 0 || !::IsWindow(hWnd)) {
        LogLine(eLogTV, u"CTuneTVDlg::PlayIndex", u"Position %d: not played", nPosition);
        return;
    }
    // Position 0 shows an empty display, as does -1; position 7 shows "7".
    SetDisplayText(nNumber > 0 ? CWString::FormatNew(u"%d", nNumber) : CWString());
    LogLine(eLogTV, u"CTuneTVDlg::PlayIndex", u"Position %d: playing, the display shows \"%s\"", nPosition,
            GetDisplayText());
}

// The pad runs inside the holder's modal loop, so closing means ending the holder. OnCancel comes
// here too, which makes Esc close with IDOK as well.
void CTuneTVDlg::OnOK()
{
    if (m_bEmbedded && m_pHolder)
        m_pHolder->EndDialog(IDOK);
}

void CTuneTVDlg::OnCancel()
{
    OnOK();
}

BOOL CTuneTVDlg::PreTranslateMessage(MSG* pMsg)
{
    // Acts on release because a held key repeats WM_KEYDOWN but sends a single WM_KEYUP, so
    // holding 5 types one 5. Returning TRUE keeps the message from the dialog's own handling.
    if (pMsg->message == WM_KEYUP) {
        const WPARAM nKey = pMsg->wParam;
        if (nKey >= '0' && nKey <= '9') {
            OnKey(static_cast<int>(nKey - '0'));
            return TRUE;
        }
        if (nKey >= VK_NUMPAD0 && nKey <= VK_NUMPAD9) {
            OnKey(static_cast<int>(nKey - VK_NUMPAD0));
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CTuneTVDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        // Needs the ids of the keys 1 to 9 to be consecutive: 1683 - 1679 + 1 gives 5. Zero has
        // its own id after them and is handled apart.
        if (nId >= kTuneTVFirstDigitId && nId < kTuneTVZeroId) {
            OnKey(nId - kTuneTVFirstDigitId + 1);
            return TRUE;
        }
        if (nId == kTuneTVZeroId) {
            OnKey(0);
            return TRUE;
        }
        if (nId == kTuneTVEnterId) {
            OnKey(kTuneTVEnter);
            return TRUE;
        }
        if (nId == kTuneTVWatchId) {
            TuneToItem(GetSelectedItem());
            return TRUE;
        }
        if (nId == kTuneTVOptionsId) {
            (void)ShowTVEngineOptions(m_hWnd, false, -1);
            // The options may have changed the channels, so the list is read again.
            if (::IsWindow(m_hWnd))
                FillChannelList();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CTuneTVDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader && pHeader->idFrom == static_cast<UINT_PTR>(kTuneTVListId) && pHeader->code == NM_DBLCLK) {
        TuneToItem(GetSelectedItem());
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

bool CTuneTVDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage == WM_TIMER && wParam == kTuneTVTypingTimer) {
        OnTypingTimer();
        nResult = 0;
        return true;
    }
    // Not marked as handled: the base class still gets WM_SIZE after the layout.
    if (nMessage == WM_SIZE)
        Layout(LOWORD(lParam), HIWORD(lParam));
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}

// Keeps the two buttons at the bottom edge and stretches the list down to them; widths and left
// edges stay. With cy 300 and buttons 23 high their top is 275, and a list starting at 150 becomes
// 121 high.
void CTuneTVDlg::Layout(int /*cx*/, int cy)
{
    const HWND hWatch = ::GetDlgItem(m_hWnd, kTuneTVWatchId);
    const HWND hOptions = ::GetDlgItem(m_hWnd, kTuneTVOptionsId);
    const HWND hList = ::GetDlgItem(m_hWnd, kTuneTVListId);
    // A size message can come before the controls exist.
    if (!hWatch || !hOptions || !hList)
        return;
    int nButtonTop = cy;
    for (const HWND hButton : {hWatch, hOptions}) {
        RECT rc{};
        ::GetWindowRect(hButton, &rc);
        POINT pt{rc.left, rc.top};
        ::ScreenToClient(m_hWnd, &pt);
        const int nHeight = rc.bottom - rc.top;
        nButtonTop = cy - 2 - nHeight;
        ::MoveWindow(hButton, pt.x, nButtonTop, rc.right - rc.left, nHeight, TRUE);
    }
    RECT rcList{};
    ::GetWindowRect(hList, &rcList);
    POINT ptList{rcList.left, rcList.top};
    ::ScreenToClient(m_hWnd, &ptList);
    ::MoveWindow(hList, ptList.x, ptList.y, rcList.right - rcList.left, std::max(0, nButtonTop - 4 - ptList.y), TRUE);
}

// ---- The window

CTuneTVHolderDlg::CTuneTVHolderDlg(CWnd* pParent) : CDialog(kTuneTVHolderDlgId, pParent)
{
}

CTuneTVHolderDlg::~CTuneTVHolderDlg() = default;

BOOL CTuneTVHolderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(u"Tune TV").GetString());
    RestartTimer();
    m_spPad = std::make_unique<CTuneTVDlg>(this);
    if (!m_spPad->Create(kTuneTVDlgId, this)) {
        // Without a pad the window still opens; the null pointer makes OnMessage skip the pad's
        // layout and logging.
        m_spPad.reset();
        return TRUE;
    }
    RECT rcPad{};
    RECT rcWindow{};
    RECT rcClient{};
    ::GetWindowRect(m_spPad->GetSafeHwnd(), &rcPad);
    ::GetWindowRect(m_hWnd, &rcWindow);
    ::GetClientRect(m_hWnd, &rcClient);
    // Width of both side borders. With a window of 210, a client of 200 and a pad of 180, the
    // window becomes 180 + 10 + 8 = 198, its client 188, and the pad gets 188 - 8 = 180 again.
    const int nFrame = (rcWindow.right - rcWindow.left) - (rcClient.right - rcClient.left);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, (rcPad.right - rcPad.left) + nFrame + kHolderExtraWidth,
                   rcWindow.bottom - rcWindow.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetClientRect(m_hWnd, &rcClient);
    ::MoveWindow(m_spPad->GetSafeHwnd(), kHolderMargin, kHolderMargin, rcClient.right - 2 * kHolderMargin,
                 rcClient.bottom - 2 * kHolderMargin, TRUE);
    m_spPad->ShowWindow(SW_SHOW);
    LogKeys();
    return TRUE;
}

// Setting a timer under an id in use replaces it, so each key press starts the 5 s anew.
void CTuneTVHolderDlg::RestartTimer()
{
    (void)SetTimer(kTuneTVHolderTimer, kHolderMs);
}

// Needs an existing pad; both callers make sure of it. Window rectangles are already in screen
// coordinates, so the centres need no conversion.
void CTuneTVHolderDlg::LogKeys() const
{
    const auto centre = [this](int nId) {
        RECT rc{};
        ::GetWindowRect(::GetDlgItem(m_spPad->GetSafeHwnd(), nId), &rc);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    };
    const POINT ptOne = centre(kTuneTVFirstDigitId);
    const POINT ptEnter = centre(kTuneTVEnterId);
    const POINT ptOptions = centre(kTuneTVOptionsId);
    LogLine(eLogTV, u"CTuneTVHolderDlg", u"Keys: 1 at %d,%d, Enter at %d,%d, Options at %d,%d",
            static_cast<int>(ptOne.x), static_cast<int>(ptOne.y), static_cast<int>(ptEnter.x),
            static_cast<int>(ptEnter.y), static_cast<int>(ptOptions.x), static_cast<int>(ptOptions.y));
}

bool CTuneTVHolderDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    // The keys are logged where they stand once the move laid the pad out (its WM_SIZE comes
    // from the default handling), never where they stood before it.
    if (nMessage == WM_WINDOWPOSCHANGED && m_spPad && m_spPad->GetSafeHwnd()) {
        nResult = DefWindowProc(nMessage, wParam, lParam);
        LogKeys();
        return true;
    }
    if (nMessage == WM_TIMER && wParam == kTuneTVHolderTimer) {
        (void)KillTimer(kTuneTVHolderTimer);
        nResult = 0;
        return true;
    }
    // The pad is tested because sizes also arrive before OnInitDialog has created it. A client
    // narrower than the margins, such as 0 when minimized, would give -8, hence the lower bound of
    // 0.
    if (nMessage == WM_SIZE && m_spPad && m_spPad->GetSafeHwnd()) {
        ::MoveWindow(m_spPad->GetSafeHwnd(), kHolderMargin, kHolderMargin,
                     std::max(0, static_cast<int>(LOWORD(lParam)) - 2 * kHolderMargin),
                     std::max(0, static_cast<int>(HIWORD(lParam)) - 2 * kHolderMargin), TRUE);
        m_spPad->ShowWindow(SW_SHOW);
    }
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}

void ShowTuneTVDialog()
{
    // Owned by the main window: the pad stays above it when the channel's picture fills it.
    CMainFrame* pFrame = GetMainFrame();
    CTuneTVHolderDlg dialog(pFrame ? CWnd::FromHandle(pFrame->GetSafeHwnd()) : nullptr);
    const INT_PTR nResult = dialog.DoModal();
    LogLine(eLogTV, u"ShowTuneTVDialog", u"Closed: %d", static_cast<int>(nResult));
}
