/*
 * Runs the options form, which edits a private copy of the host's command table. The copy is taken
 * when the form opens and goes back to the host and the settings only through Save, while plug-in
 * and anti-repeat changes act straight away. Control notifications enter through OnCmdMsg; learned
 * codes, the learn timer and destruction enter through OnMessage. Learning is one shared state:
 * OnLearn sets m_nLearnRow, the host's learn window and the timer together, OnDone clears them
 * together, and removing a row has to end it first. The outer page window owns the form.
 */
#include "automation/plugins/RemoteControlPage.h"

#include "app/core/HVCore.h"
#include "app/core/OptionsDialogRunner.h"
#include "automation/objects/PlaylistsAutomation.h"
#include "automation/plugins/EditRemoteCommandDlg.h"
#include "automation/plugins/RemoteControlHost.h"
#include "library/organise/PlaylistsDB.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Beep.h"
#include "platform/window/Message.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/net/HelpTopics.h"
#include "system/process/RunProgram.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/options/OptionsDlgHelper.h"
#include "ui/main/uicore/UIModes.h"

namespace {

constexpr UINT_PTR kLearnTimer = 1;
constexpr UINT kLearnTimerMs = 100;
constexpr int kDownloadUrlString = 5;

// The result is -1 both for a missing key or value and for a stored automatic choice, so settings
// without the value show "Automatic".
int ReadAntiRepeatSetting()
{
    CSettingsKey key;
    return OpenSettingsKey(kRemoteControlKey, key) ? key.ReadInt(kAntiRepeatSetting, -1) : -1;
}

} // namespace

HWND CRemoteControlOptionsForm::Item(int nId) const
{
    return ::GetDlgItem(m_hWnd, nId);
}

BOOL CRemoteControlOptionsForm::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pHost)
        m_pHost->GetMappings(m_aTable);
    const HWND hList = Item(kRemoteCommandListViewId);
    ::SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    int nColumn = 0;
    for (const char16_t* pszColumn : {u"Command", u"Status"}) {
        const CWString strTitle = Translate(pszColumn);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = nColumn == 0 ? 160 : 110;
        column.pszText = const_cast<LPWSTR>(strTitle.GetString());
        ::SendMessageW(hList, LVM_INSERTCOLUMNW, nColumn++, reinterpret_cast<LPARAM>(&column));
    }
    FillList();
    ::SendMessageW(Item(kRemoteAutoAdvanceId), BM_SETCHECK, m_nAutoAdvance ? BST_CHECKED : BST_UNCHECKED, 0);
    RefreshPlugins();
    FillAntiRepeat();
    return TRUE;
}

// Combo positions equal the positions in kAntiRepeatChoices, which OnCmdMsg relies on to turn the
// chosen position back into a time.
void CRemoteControlOptionsForm::FillAntiRepeat()
{
    const HWND hCombo = Item(kRemoteAntiRepeatId);
    const int nStored = ReadAntiRepeatSetting();
    int nSelect = -1;
    for (size_t i = 0; i < std::size(kAntiRepeatChoices); ++i) {
        const int nChoice = kAntiRepeatChoices[i];
        const CWString strText = nChoice == -1 ? Translate(u"Automatic") : CWString::FormatNew(u"%d", nChoice);
        ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
        if (nChoice == nStored)
            nSelect = static_cast<int>(i);
    }
    ::SendMessageW(hCombo, CB_SETCURSEL, nSelect < 0 ? 0 : nSelect, 0);
    // A stored time that is not in the list, such as 75, matches no entry: the first entry is
    // shown and its -1 replaces the 75, so that display and setting agree.
    if (nSelect < 0)
        ApplyAntiRepeat(kAntiRepeatChoices[0]);
}

void CRemoteControlOptionsForm::ApplyAntiRepeat(int nMs)
{
    CSettingsKey key;
    if (OpenSettingsKey(kRemoteControlKey, key, kSettingsCreate))
        key.WriteInt(kAntiRepeatSetting, nMs);
    if (m_pHost)
        m_pHost->SetAntiRepeatTime(nMs);
}

// Command 0 marks an entry with no command chosen yet. Three commands get the name behind their
// parameter added in brackets; when the lookup gives no object or an empty name, the plain text
// stays.
CWString CRemoteControlOptionsForm::CommandText(const RemoteMapping& mapping) const
{
    if (mapping.nCommand == 0)
        return u"?";
    CWString strText = GetRemoteCommandText(mapping.nCommand, mapping.nParameter);
    CWString strDetail;
    if (mapping.nCommand == 30007) {
        if (CPlaylistsExDB* pPlaylists = GetAutomationPlaylists())
            strDetail = pPlaylists->GetPlaylistName(mapping.nParameter);
    } else if (mapping.nCommand == 10011 && mapping.nParameter >= 0) {
        CHVPlayerCore* pPlayer = GetPlayerCore();
        if (CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(mapping.nParameter) : nullptr)
            strDetail = pZone->GetZoneName(false);
    } else if (mapping.nCommand == 22009 && mapping.nParameter >= 0) {
        strDetail = GetUIModeName(mapping.nParameter);
    }
    if (strDetail.IsNotEmpty())
        strText += CWString(u" [") + strDetail + u"]";
    return strText;
}

void CRemoteControlOptionsForm::ShowStatus(int nRow, const CWString& strStatus)
{
    LVITEMW item{};
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(strStatus.GetString());
    ::SendMessageW(Item(kRemoteCommandListViewId), LVM_SETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item));
}

// nRow indexes both the table and the list, so the two must keep the same rows in the same order.
// It is not checked here.
void CRemoteControlOptionsForm::UpdateRow(int nRow)
{
    const RemoteMapping& mapping = m_aTable[nRow];
    const CWString strCommand = CommandText(mapping);
    LVITEMW item{};
    item.pszText = const_cast<LPWSTR>(strCommand.GetString());
    ::SendMessageW(Item(kRemoteCommandListViewId), LVM_SETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item));
    ShowStatus(nRow, mapping.strCode == kNoButton
                         ? CWString(u"?")
                         : CWString::FormatNew(Translate(u"Learned (%s)").GetString(), mapping.strCode));
}

void CRemoteControlOptionsForm::FillList()
{
    const HWND hList = Item(kRemoteCommandListViewId);
    ::SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < m_aTable.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        // The row is inserted empty because the set-text messages in UpdateRow need an existing
        // item.
        item.pszText = const_cast<LPWSTR>(u"");
        ::SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        UpdateRow(static_cast<int>(i));
    }
}

CWString CRemoteControlOptionsForm::GetRowText(int nRow, int nColumn) const
{
    char16_t szText[512] = {};
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = szText;
    item.cchTextMax = 512;
    ::SendMessageW(Item(kRemoteCommandListViewId), LVM_GETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item));
    return CWString(szText);
}

int CRemoteControlOptionsForm::SelectedRow() const
{
    return static_cast<int>(::SendMessageW(Item(kRemoteCommandListViewId), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void CRemoteControlOptionsForm::SelectRow(int nRow)
{
    const HWND hList = Item(kRemoteCommandListViewId);
    LVITEMW item{};
    // state is still 0 here, so with this mask and item -1 the message clears selection and focus
    // on every row. A negative nRow stops after that and leaves nothing selected.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(hList, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&item));
    if (nRow < 0)
        return;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(hList, LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(&item));
    ::SendMessageW(hList, LVM_ENSUREVISIBLE, nRow, FALSE);
}

// Combo positions are the host's plug-in positions, which OnStartStop and OnConfigure use as
// indexes. The controls are first reset and then adjusted to what the host reports.
void CRemoteControlOptionsForm::RefreshPlugins()
{
    const HWND hCombo = Item(kRemotePluginComboId);
    ::SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    ::EnableWindow(Item(kRemoteConfigureId), FALSE);
    ::EnableWindow(Item(kRemoteStartId), TRUE);
    m_bActive = false;
    CRCPluginsZN* pHost = m_pHost;
    const size_t nCount = pHost ? pHost->GetPlugins().size() : 0;
    int nActive = -1;
    int nSelected = -1;
    for (size_t i = 0; i < nCount; ++i) {
        const RemotePlugin& plugin = *pHost->GetPlugins()[i];
        const char16_t* pszState = plugin.nStarted ? (plugin.nFailed ? u" [Error - retrying]" : u" [Active]")
                                                   : u" [Inactive]";
        const CWString strText = plugin.strName + Translate(pszState);
        ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
        if (plugin.nStarted) {
            m_bActive = true;
            nActive = static_cast<int>(i);
        }
        if (plugin.nSelected)
            nSelected = static_cast<int>(i);
    }
    ::EnableWindow(hCombo, TRUE);
    // A running plug-in is shown before a merely selected one, and that before the first. With
    // plug-in 2 started and 0 selected, entry 2 is shown; with neither, entry 0.
    const int nShown = nActive >= 0 ? nActive : nSelected >= 0 ? nSelected : 0;
    if (nCount == 0) {
        // This text takes position 0 although there is no plug-in 0; the range checks in
        // OnStartStop and OnConfigure reject it.
        const CWString strNone = Translate(u"No remote plugins installed.");
        ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strNone.GetString()));
        ::SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
        for (int nId : {kRemotePluginComboId, kRemoteConfigureId, kRemoteStartId})
            ::EnableWindow(Item(nId), FALSE);
    } else {
        ::SendMessageW(hCombo, CB_SETCURSEL, nShown, 0);
        const RemotePlugin& shown = *pHost->GetPlugins()[nShown];
        ::EnableWindow(Item(kRemoteConfigureId), shown.nConfigurable != 0);
        SetDlgItemText(kRemoteStartId, Translate(shown.nStarted ? u"Stop" : u"Start").GetString());
    }
    UpdateLearnButtons();
}

// All three follow m_bActive first; then either Learn or Done is switched off, according to
// whether a row is learning. Without a running plug-in both stay off.
void CRemoteControlOptionsForm::UpdateLearnButtons()
{
    for (int nId : {kRemoteLearnId, kRemoteDoneId, kRemoteAutoAdvanceId})
        ::EnableWindow(Item(nId), m_bActive);
    if (m_nLearnRow < 0)
        ::EnableWindow(Item(kRemoteDoneId), FALSE);
    else
        ::EnableWindow(Item(kRemoteLearnId), FALSE);
}

// Serves both the button and a new choice in the combo: a running plug-in is stopped, any other is
// selected and started. If SelectPlugin fails, StartPlugin is not tried.
void CRemoteControlOptionsForm::OnStartStop()
{
    CRCPluginsZN* pHost = m_pHost;
    const int nIndex = static_cast<int>(::SendMessageW(Item(kRemotePluginComboId), CB_GETCURSEL, 0, 0));
    if (!pHost || nIndex < 0 || nIndex >= static_cast<int>(pHost->GetPlugins().size()))
        return;
    // The message box below handles messages while it is open. This flag makes OnCmdMsg ignore a
    // combo change arriving then, which would otherwise start a second run inside this one.
    m_bBusy = true;
    if (pHost->GetPlugins()[nIndex]->nStarted) {
        pHost->StopAllPlugins();
        // Cleared before OnDone because OnDone sets the learn buttons from it. No plug-in is left
        // to send codes, so learning ends too.
        m_bActive = false;
        OnDone();
    } else if (pHost->SelectPlugin(nIndex, 1, 1) && pHost->StartPlugin(nIndex)) {
        m_bActive = true;
    } else {
        ShowMessageBox(Translate(u"Unable to communicate with this remote control device.\r\n") +
                           Translate(u"Please ensure it's plugged into the correct port and configured correctly."),
                       Translate(u"Information"));
    }
    RefreshPlugins();
    m_bBusy = false;
}

void CRemoteControlOptionsForm::OnConfigure()
{
    CRCPluginsZN* pHost = m_pHost;
    const int nIndex = static_cast<int>(::SendMessageW(Item(kRemotePluginComboId), CB_GETCURSEL, 0, 0));
    if (pHost && nIndex >= 0 && nIndex < static_cast<int>(pHost->GetPlugins().size()))
        pHost->ConfigurePluginByName(pHost->GetPlugins()[nIndex]->strName);
}

// mapping is written only after a confirmed dialog, so on false the caller's entry is as before.
bool CRemoteControlOptionsForm::EditEntry(RemoteMapping& mapping)
{
    CEditRemoteCommandDlg dialog(mapping.nCommand, mapping.nParameter, mapping.strCode, this);
    if (dialog.DoModal() != IDOK || !dialog.m_bOK)
        return false;
    mapping = {dialog.m_nCommand, dialog.m_nParameter, dialog.m_strCode};
    return true;
}

void CRemoteControlOptionsForm::OnAdd()
{
    RemoteMapping mapping{0, 0, CWString(kNoButton)};
    if (!EditEntry(mapping))
        return;
    // Appending keeps the index of each earlier row, so learning need not stop here. The new row
    // is selected below, and a running learn timer then moves learning to it.
    m_aTable.push_back(mapping);
    FillList();
    SelectRow(static_cast<int>(m_aTable.size()) - 1);
}

void CRemoteControlOptionsForm::OnModify()
{
    const int nRow = SelectedRow();
    if (nRow < 0 || nRow >= static_cast<int>(m_aTable.size()))
        return;
    RemoteMapping mapping = m_aTable[nRow];
    if (!EditEntry(mapping))
        return;
    m_aTable[nRow] = mapping;
    UpdateRow(nRow);
    SelectRow(nRow);
}

void CRemoteControlOptionsForm::OnDelete()
{
    const int nRow = SelectedRow();
    if (nRow < 0 || nRow >= static_cast<int>(m_aTable.size()))
        return;
    if (AskMessageBox(Translate(u"Are you sure you want to delete this command?"), Translate(u"Confirm Action"),
                      MB_YESNO, IDYES) != IDYES)
        return;
    // m_nLearnRow is a table index that the erase could leave on the wrong row: with row 3
    // learning, deleting row 1 makes it row 2. Learning therefore ends first, while the index
    // still fits.
    if (m_nLearnRow >= 0)
        OnDone();
    m_aTable.erase(m_aTable.begin() + nRow);
    ::SendMessageW(Item(kRemoteCommandListViewId), LVM_DELETEITEM, nRow, 0);
}

void CRemoteControlOptionsForm::OnClear()
{
    if (AskMessageBox(Translate(u"Are you sure you want to clear all learned codes for this remote?"),
                      Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES)
        return;
    // Ends learning before FillList rewrites the status texts, so that no row goes on learning
    // behind a "?".
    OnDone();
    for (RemoteMapping& mapping : m_aTable)
        mapping.strCode = kNoButton;
    FillList();
}

// Starts at the selected row, or at row 0 when none is selected. Row 0 is then really selected,
// because the timer compares the selection with m_nLearnRow and would end learning on a mismatch.
void CRemoteControlOptionsForm::OnLearn()
{
    int nRow = SelectedRow();
    if (nRow < 0) {
        if (m_aTable.empty())
            return;
        nRow = 0;
        SelectRow(0);
    }
    m_nLearnRow = nRow;
    ShowStatus(nRow, Translate(u"Learning..."));
    ::SendMessageW(Item(kRemoteCommandListViewId), LVM_ENSUREVISIBLE, nRow, FALSE);
    if (m_pHost)
        m_pHost->SetLearnWindow(m_hWnd);
    ::SetTimer(m_hWnd, kLearnTimer, kLearnTimerMs, nullptr);
    UpdateLearnButtons();
}

// May be called when nothing is learning. The learn window is reset only if it is this form's, so
// another window that has taken over keeps receiving codes.
void CRemoteControlOptionsForm::OnDone()
{
    if (m_hWnd)
        ::KillTimer(m_hWnd, kLearnTimer);
    if (m_pHost && m_pHost->GetLearnWindow() == m_hWnd)
        m_pHost->SetLearnWindow(nullptr);
    if (m_nLearnRow >= 0 && m_nLearnRow < static_cast<int>(m_aTable.size()))
        UpdateRow(m_nLearnRow);
    m_nLearnRow = -1;
    UpdateLearnButtons();
}

// A click on another row moves learning there: OnDone restores the old row's status, then OnLearn
// reads the new selection. Losing the selection ends learning.
void CRemoteControlOptionsForm::OnLearnTimer()
{
    const int nRow = SelectedRow();
    if (nRow == m_nLearnRow)
        return;
    OnDone();
    if (nRow >= 0)
        OnLearn();
}

// The result tells whether a row was learning, not whether the code was stored: a refused
// replacement also returns true, and the row goes on waiting.
bool CRemoteControlOptionsForm::OnIncomingCode(const CWString& strCode)
{
    if (m_nLearnRow < 0 || m_nLearnRow >= static_cast<int>(m_aTable.size())) {
        OnDone();
        return false;
    }
    for (int i = 0; i < static_cast<int>(m_aTable.size()); ++i) {
        RemoteMapping& other = m_aTable[i];
        // Unlearned rows share the kNoButton text and must not count as holding this code. The
        // comparison is by exact text; the host's MatchCode is not asked.
        if (i == m_nLearnRow || other.strCode == kNoButton || other.strCode != strCode)
            continue;
        const CWString strQuestion =
            CWString::FormatNew(
                Translate(u"This button is already assigned to the following command:\n%s\n").GetString(),
                CommandText(other)) +
            Translate(u"Do you want to replace that command?");
        // Each row holding the code is asked about separately; a row released before a refusal
        // stays released.
        if (AskMessageBox(strQuestion, Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES)
            return true;
        other.strCode = kNoButton;
        UpdateRow(i);
    }
    (void)MessageBeep(0);
    m_aTable[m_nLearnRow].strCode = strCode;
    UpdateRow(m_nLearnRow);
    if (!m_nAutoAdvance)
        return true;
    // With 3 rows and row 1 learning, 1 + 1 is below 3 and learning moves to row 2; there 2 + 1
    // reaches 3 and learning ends instead of wrapping round.
    if (m_nLearnRow + 1 >= static_cast<int>(m_aTable.size())) {
        OnDone();
        return true;
    }
    ++m_nLearnRow;
    // The selection has to follow m_nLearnRow, or the next timer tick would take the old row as
    // the user's choice and go back to it.
    SelectRow(m_nLearnRow);
    ShowStatus(m_nLearnRow, Translate(u"Learning..."));
    return true;
}

void CRemoteControlOptionsForm::OnAutoAdvance()
{
    m_nAutoAdvance = m_nAutoAdvance ? 0 : 1;
    ::SendMessageW(Item(kRemoteAutoAdvanceId), BM_SETCHECK, m_nAutoAdvance ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CRemoteControlOptionsForm::Save()
{
    // The host takes the table first, so new codes work in this run whatever the result of storing
    // them.
    if (m_pHost) {
        m_pHost->SetMappings(m_aTable);
        (void)m_pHost->SaveMappings(kCurrentMappingSetting);
    }
}

BOOL CRemoteControlOptionsForm::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == CBN_SELCHANGE && nID == UINT(kRemotePluginComboId)) {
        if (!m_bBusy)
            OnStartStop();
        return TRUE;
    }
    if (nCode == CBN_SELCHANGE && nID == UINT(kRemoteAntiRepeatId)) {
        const auto nIndex = static_cast<int>(::SendMessageW(Item(kRemoteAntiRepeatId), CB_GETCURSEL, 0, 0));
        if (nIndex >= 0 && nIndex < static_cast<int>(std::size(kAntiRepeatChoices)))
            ApplyAntiRepeat(kAntiRepeatChoices[nIndex]);
        return TRUE;
    }
    // STN_CLICKED and BN_CLICKED are both 0, so the link has to be picked out by its id before the
    // button switch.
    if (nCode == STN_CLICKED && nID == UINT(kRemoteDownloadLinkId)) {
        if (const CWString strUrl = GetProductString(kDownloadUrlString); strUrl.IsNotEmpty())
            (void)OpenUrl(strUrl);
        return TRUE;
    }
    if (nCode != BN_CLICKED)
        return CDialog::OnCmdMsg(nID, nCode);
    switch (nID) {
    case kRemoteStartId:
        OnStartStop();
        return TRUE;
    case kRemoteConfigureId:
        OnConfigure();
        return TRUE;
    case kRemoteAddId:
        OnAdd();
        return TRUE;
    case kRemoteDeleteId:
        OnDelete();
        return TRUE;
    case kRemoteModifyId:
        OnModify();
        return TRUE;
    case kRemoteClearAllId:
        OnClear();
        return TRUE;
    case kRemoteLearnId:
        OnLearn();
        return TRUE;
    case kRemoteDoneId:
        OnDone();
        return TRUE;
    case kRemoteAutoAdvanceId:
        OnAutoAdvance();
        return TRUE;
    default:
        return CDialog::OnCmdMsg(nID, nCode);
    }
}

bool CRemoteControlOptionsForm::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage == GetRemoteIncomingCodeMessage()) {
        // Each code comes as a copy of its own, which the page deletes.
        std::unique_ptr<CWString> spCode(reinterpret_cast<CWString*>(wParam));
        // The result is 0 for a null pointer and for a code that arrives when no row is learning;
        // the copy is deleted in that case as well.
        nResult = spCode && OnIncomingCode(*spCode) ? 1 : 0;
        return true;
    }
    if (nMessage == WM_TIMER && wParam == kLearnTimer) {
        OnLearnTimer();
        nResult = 0;
        return true;
    }
    // Has to run while the window handle is still valid, since it stops the timer and makes the
    // host drop this window. The base class still gets the message.
    if (nMessage == WM_DESTROY)
        OnDone();
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}

void CPropertiesRemoteControlDlg::OnInitialize()
{
    CPropertiesPageWnd::OnInitialize();
    m_spForm = std::make_unique<CRemoteControlOptionsForm>(GetRemoteControlHost());
    // When creation fails the form is dropped, and the null pointer then makes OnOK and OnDestroy
    // skip it.
    if (!m_spForm->Create(kRemoteControlOptionsId, CWnd::FromHandle(GetHwnd()))) {
        m_spForm.reset();
        return;
    }
    SetFormWindow(m_spForm->GetSafeHwnd());
    m_spForm->ShowWindow(SW_SHOW);
}

void CPropertiesRemoteControlDlg::OnDestroy()
{
    // The window goes before the object, because its WM_DESTROY calls OnDone on the form.
    if (m_spForm && m_spForm->GetSafeHwnd())
        (void)m_spForm->DestroyWindow();
    m_spForm.reset();
    CPropertiesPageWnd::OnDestroy();
}

void CPropertiesRemoteControlDlg::OnHelp()
{
    (void)OpenHelpTopic(kRemoteControlHelpTopic);
}

int CPropertiesRemoteControlDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (m_spForm)
        m_spForm->Save();
    return 1;
}

// A factory is registered, not a page: each call makes a new one, and release hands its ownership
// to the base-class pointer.
void InstallRemoteControlOptionsPage()
{
    RegisterOptionsPage(kOptionsPageRemoteControl, [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesRemoteControlDlg>().release());
    });
}
