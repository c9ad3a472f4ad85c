/*
 * Lists the player's zones and lets the user add, delete, rename, time, activate, configure and
 * synchronize them. The player core holds the data, and a row's index is its zone number, so
 * FillList rebuilds all rows after a zone is added, removed or activated. Commands and notices
 * arrive in OnCmdMsg and OnNotify, which pass them to the handlers. RefreshFields copies the
 * selected zone into the two edits, and m_bUpdatingName keeps those writes from coming back as
 * user input. Edits take effect in the core at once, not on OK.
 */
#include "playback/dialogs/ZoneManagerDlg.h"

#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kZoneManagerConfigureCommand = 10021;

CZoneSyncMenuHandler& ZoneSyncMenuHandler()
{
    static CZoneSyncMenuHandler s_fnHandler;
    return s_fnHandler;
}

void ZoneManagerSelectionMessage()
{
    GetPlayerZoneServices().fnShowMessage(Translate(u"Please select a zone and then try again."),
                                          Translate(u"Information"));
}

// The leading decimal digits of a text; 0 without any.
int ZoneManagerLeadingNumber(const CWString& strText)
{
    // Text without a leading digit gives 0, and so does "-5", as a sign is no digit; "250 ms"
    // gives 250.
    int nValue = 0;
    for (int i = 0; i < strText.GetLength() && strText[i] >= u'0' && strText[i] <= u'9'; ++i) {
        // Stops before the next step could overflow. The limit is (2147483647 - 9) / 10 =
        // 214748363: that value may still take a digit, up to 2147483639, while 214748364 ends the
        // loop and is returned as it stands.
        if (nValue > (INT32_MAX - 9) / 10)
            break;
        nValue = nValue * 10 + (strText[i] - u'0');
    }
    return nValue;
}

} // namespace

// Builds the synchronize menu around the current zone, each entry with its source and then its
// target. With three zones and zone 1 current the entries are: from 0, from 2, separator, to all
// others, to 0, to 2. The menu handler answers with an index into this list, so its order must
// stay as it is until the answer is used.
std::vector<SZoneSyncEntry> BuildZoneSyncEntries(const CHVPlayerCore& core)
{
    std::vector<SZoneSyncEntry> aEntries;
    const int nCount = core.GetZoneCount();
    const int nCurrent = core.GetCurrentZone();
    // With fewer than two zones there is nothing to copy between, so the list is one disabled
    // note, which OnSynchronize will not act on.
    if (nCount < 2) {
        SZoneSyncEntry note;
        note.strText = Translate(u"requires at least two zones");
        note.bEnabled = false;
        aEntries.push_back(note);
        return aEntries;
    }
    for (int i = 0; i < nCount; ++i) {
        // The current zone is left out, as it would be source and target at once.
        if (i != nCurrent)
            aEntries.push_back({Translate(u"From ") + core.GetZone(i)->GetZoneName(false), i, nCurrent});
    }
    SZoneSyncEntry separator;
    separator.bSeparator = true;
    aEntries.push_back(separator);
    // Target -1 stands for all zones but the source.
    aEntries.push_back({Translate(u"To All Other Zones"), nCurrent, -1});
    for (int i = 0; i < nCount; ++i) {
        if (i != nCurrent)
            aEntries.push_back({Translate(u"To ") + core.GetZone(i)->GetZoneName(false), nCurrent, i});
    }
    return aEntries;
}

// Gives back the handler that was set before, so a caller can restore it later.
CZoneSyncMenuHandler SetZoneSyncMenuHandler(CZoneSyncMenuHandler fnHandler)
{
    CZoneSyncMenuHandler fnPrevious = std::move(ZoneSyncMenuHandler());
    ZoneSyncMenuHandler() = std::move(fnHandler);
    return fnPrevious;
}

CZoneManagerDlg::CZoneManagerDlg(CWnd* pParentWnd) : CDialog(kZoneManagerDlgId, pParentWnd)
{
}

BOOL CZoneManagerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    // The text a control already has serves as the key for its translation.
    for (int nId : {kZoneManagerAddId, kZoneManagerDeleteId, kZoneManagerActivateId, kZoneManagerSynchronizeId,
                    kZoneManagerConfigureId, IDOK})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    CWnd* pList = GetDlgItem(kZoneManagerListId);
    RECT rcClient{};
    ::GetClientRect(pList->m_hWnd, &rcClient);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    // Room for a vertical scroll bar is left free, so the column still fits when the list grows
    // long: a client width of 300 with a 17 pixel bar gives 281.
    column.cx = rcClient.right - rcClient.left - GetSystemMetrics(SM_CXVSCROLL) - 2;
    column.pszText = const_cast<LPWSTR>(u"");
    pList->SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    FillList(0);
    return TRUE;
}

BOOL CZoneManagerDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == EN_CHANGE) {
        if (nID == kZoneManagerNameId)
            OnNameChange();
        else if (nID == kZoneManagerTimingId)
            OnTimingChange();
        // Both edits count as handled even when their handler returned early because of
        // m_bUpdatingName.
        return nID == kZoneManagerNameId || nID == kZoneManagerTimingId;
    }
    if (nCode == BN_CLICKED) {
        switch (nID) {
        case kZoneManagerAddId:
            OnAdd();
            return TRUE;
        case kZoneManagerDeleteId:
            OnDelete();
            return TRUE;
        case kZoneManagerActivateId:
            OnActivate();
            return TRUE;
        case kZoneManagerConfigureId:
            OnConfigure();
            return TRUE;
        case kZoneManagerSynchronizeId:
            OnSynchronize();
            return TRUE;
        // IDOK and other buttons go on to the base class.
        default:
            break;
        }
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CZoneManagerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader->idFrom != UINT_PTR(kZoneManagerListId))
        return CDialog::OnNotify(wParam, lParam, pResult);
    if (pHeader->code == LVN_ITEMCHANGED) {
        const auto* pChange = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // A changed row text alone is no change of selection. While OnNameChange is at work a
        // refresh would also rewrite the edit the user is typing in, hence the flag.
        if ((pChange->uChanged & LVIF_STATE) && !m_bUpdatingName)
            RefreshFields();
        return TRUE;
    }
    if (pHeader->code == NM_DBLCLK) {
        // A double click on empty space has no row.
        if (reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem >= 0)
            OnActivate();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

int CZoneManagerDlg::GetSelectedZone() const
{
    CWnd* pList = GetDlgItem(kZoneManagerListId);
    // Starting from -1 searches from the first row; the answer is -1 when no row is selected,
    // which callers must check before using it as a zone number.
    return pList ? int(pList->SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
}

CWString CZoneManagerDlg::GetRowText(int nZone) const
{
    const CHVPlayerCore* pCore = GetPlayerCore();
    const CPlayerZone* pZone = pCore ? pCore->GetZone(nZone) : nullptr;
    if (!pZone)
        return CWString();
    CWString strText = pZone->GetZoneName(false);
    // The mark belongs to the row text alone; the name edit is filled from GetZoneName, so the
    // mark does not end up in a zone's name.
    if (nZone == pCore->GetCurrentZone())
        strText += Translate(u" (active)");
    return strText;
}

void CZoneManagerDlg::FillList(int nSelect)
{
    CWnd* pList = GetDlgItem(kZoneManagerListId);
    // The selection goes with the rows, so callers pass the row to select afterwards, or -1 for
    // none.
    pList->SendMessage(LVM_DELETEALLITEMS);
    const CHVPlayerCore* pCore = GetPlayerCore();
    const int nCount = pCore ? pCore->GetZoneCount() : 0;
    for (int i = 0; i < nCount; ++i) {
        CWString strText = GetRowText(i);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        // The structure wants a writable pointer, but inserting only reads the text. strText stays
        // alive until SendMessage has returned.
        item.pszText = const_cast<LPWSTR>(strText.GetString());
        pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Our list sends no change notice when its rows go, so the fields are refreshed here
    // rather than left showing a zone that may be gone.
    if (nSelect >= 0 && nSelect < nCount) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        pList->SendMessage(LVM_SETITEMSTATE, WPARAM(nSelect), reinterpret_cast<LPARAM>(&state));
    }
    // This has to follow the selection above, as it reads the selected row back from the list.
    RefreshFields();
}

void CZoneManagerDlg::RefreshFields()
{
    const CHVPlayerCore* pCore = GetPlayerCore();
    // The index may be -1 here, so the zone counts only together with the test of nSelected below.
    const CPlayerZone* pZone = pCore ? pCore->GetZone(GetSelectedZone()) : nullptr;
    // Our own texts are no edits of the user's.
    m_bUpdatingName = true;
    const int nSelected = GetSelectedZone();
    if (pZone && nSelected >= 0) {
        SetDlgItemText(kZoneManagerNameId, pZone->GetZoneName(false).GetString());
        SetDlgItemText(kZoneManagerTimingId, CWString::FormatNew(u"%d", pZone->GetZoneTiming()).GetString());
    } else {
        SetDlgItemText(kZoneManagerNameId, Translate(u"no zone selected").GetString());
        SetDlgItemText(kZoneManagerTimingId, u"n/a");
    }
    // The flag spans both writes: OnNameChange and OnTimingChange return at once while it is up,
    // so "no zone selected" is not taken for a new name.
    m_bUpdatingName = false;
    const BOOL bEnable = pZone && nSelected >= 0;
    ::EnableWindow(GetDlgItem(kZoneManagerNameId)->m_hWnd, bEnable);
    ::EnableWindow(GetDlgItem(kZoneManagerTimingId)->m_hWnd, bEnable);
}

// Tells the user when no row is selected, so it suits commands that need one; where a missing
// selection is fine, as in OnSynchronize, GetSelectedZone asks silently.
int CZoneManagerDlg::TakeSelectedZone()
{
    const int nZone = GetSelectedZone();
    if (nZone < 0)
        ZoneManagerSelectionMessage();
    return nZone;
}

void CZoneManagerDlg::OnAdd()
{
    CHVPlayerCore* pCore = GetPlayerCore();
    // After a zone is added no row is selected, so both edits are disabled until the user picks
    // one.
    if (pCore && pCore->AddZone(true))
        FillList(-1);
}

void CZoneManagerDlg::OnDelete()
{
    const int nZone = TakeSelectedZone();
    CHVPlayerCore* pCore = GetPlayerCore();
    CPlayerZone* pZone = pCore && nZone >= 0 ? pCore->GetZone(nZone) : nullptr;
    if (!pZone)
        return;
    const CWString strQuestion = CWString::FormatNew(
        Translate(u"Are you sure you wish to delete the zone '%s'?").GetString(),
        pZone->GetZoneName(false).GetString());
    // Any answer but IDYES keeps the zone.
    if (GetPlayerZoneServices().fnAskQuestion(strQuestion, Translate(u"Confirm Delete Zone"), MB_YESNO, IDNO) != IDYES)
        return;
    // pZone must not be used once the zone is removed. The rows are rebuilt so that their indexes
    // match the core's zone numbers again.
    if (pCore->RemoveZone(nZone))
        FillList(-1);
}

void CZoneManagerDlg::OnActivate()
{
    const int nZone = TakeSelectedZone();
    CHVPlayerCore* pCore = GetPlayerCore();
    if (nZone < 0 || !pCore)
        return;
    pCore->SetCurrentZone(nZone);
    // The rebuild moves the "(active)" mark to the new row and selects that row again.
    FillList(nZone);
}

void CZoneManagerDlg::OnConfigure()
{
    const int nZone = TakeSelectedZone();
    CHVPlayerCore* pCore = GetPlayerCore();
    CPlayerZone* pZone = pCore && nZone >= 0 ? pCore->GetZone(nZone) : nullptr;
    // SendMessage waits for the zone's window to handle the command, so the dialog is held up
    // until then.
    if (pZone)
        ::SendMessageW(pZone->GetWindow(), WM_HVCOMMAND, kZoneManagerConfigureCommand, 0);
}

void CZoneManagerDlg::OnSynchronize()
{
    // The menu is built around the current zone, so the selected one is made current first.
    // Without a selection the current zone stays. This step takes effect even if the menu is then
    // dismissed or no handler is set.
    if (GetSelectedZone() >= 0)
        OnActivate();
    CHVPlayerCore* pCore = GetPlayerCore();
    const CZoneSyncMenuHandler& fnHandler = ZoneSyncMenuHandler();
    if (!pCore || !fnHandler)
        return;
    const std::vector<SZoneSyncEntry> aEntries = BuildZoneSyncEntries(*pCore);
    CWnd* pButton = GetDlgItem(kZoneManagerSynchronizeId);
    RECT rcButton{};
    ::GetWindowRect(pButton->m_hWnd, &rcButton);
    const int nChosen = fnHandler(pButton->m_hWnd, rcButton, aEntries);
    // An index outside the list means that nothing was chosen.
    if (nChosen < 0 || nChosen >= int(aEntries.size()))
        return;
    const SZoneSyncEntry& entry = aEntries[size_t(nChosen)];
    // The separator and the disabled note have places in the list too, so their indexes are
    // refused here.
    if (!entry.bSeparator && entry.bEnabled)
        pCore->SynchronizeZones(entry.nSource, entry.nTarget);
}

void CZoneManagerDlg::OnNameChange()
{
    if (m_bUpdatingName)
        return;
    // Raised while the row is rewritten, so a notice from the list cannot refresh the edit in the
    // middle of typing.
    m_bUpdatingName = true;
    const int nZone = GetSelectedZone();
    CHVPlayerCore* pCore = GetPlayerCore();
    if (CPlayerZone* pZone = pCore && nZone >= 0 ? pCore->GetZone(nZone) : nullptr) {
        pZone->SetZoneName(GetDlgItemText(kZoneManagerNameId));
        // Built after the rename, so the row gets the new name and keeps its "(active)" mark.
        CWString strText = GetRowText(nZone);
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = const_cast<LPWSTR>(strText.GetString());
        GetDlgItem(kZoneManagerListId)->SendMessage(LVM_SETITEMTEXTW, WPARAM(nZone), reinterpret_cast<LPARAM>(&item));
    }
    m_bUpdatingName = false;
}

// Stores the number on each change but writes nothing back, so it need not raise the flag: "12ab"
// sets a timing of 12, and the edit keeps "12ab" until the next refresh.
void CZoneManagerDlg::OnTimingChange()
{
    if (m_bUpdatingName)
        return;
    const int nZone = GetSelectedZone();
    CHVPlayerCore* pCore = GetPlayerCore();
    if (CPlayerZone* pZone = pCore && nZone >= 0 ? pCore->GetZone(nZone) : nullptr)
        pZone->SetZoneTiming(ZoneManagerLeadingNumber(GetDlgItemText(kZoneManagerTimingId)));
}
