/*
 * Edits one CSchedulerTask through a modal dialog with an embedded child dialog for the chosen
 * task type. Opening copies the task's text properties into the controls, and the type combo's
 * position then decides which editor BuildEditor creates. The values travel back in OnOK, which
 * writes the common properties itself and then has the current editor store its own. The outer
 * dialog and its editor share one task by reference, so the task must outlive both. Dates are
 * handled as doubles counting days, with the time of day as the fraction, and are converted to
 * SYSTEMTIME for the pickers.
 */
#include "dialogs/scheduler/SchedulerTaskDlg.h"

#include <cmath>

#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "dialogs/scheduler/TaskActions.h"
#include "dialogs/scheduler/TaskScheduler.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/base/Time.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/files/PathText.h"
#include "system/tools/Translation.h"

namespace {

// The order is shared: a type's position here is its combo position, the number BuildEditor
// switches on and the index OnOK uses to get the name back. Reordering or adding a type means
// changing all of these together.
constexpr const char16_t* kTaskTypes[] = {kTaskTypePlay, kTaskTypeCommandLine, kTaskTypeRecordStream};

double TaskDateOf(const CWString& strText)
{
    return strText.IsEmpty() ? 0.0 : TextToDouble(strText);
}

// A date that cannot be split into parts becomes the current local time, so a picker still gets a
// valid value. Milliseconds and the day of the week stay zero.
SYSTEMTIME ToSystemTime(double dDate)
{
    SYSTEMTIME st{};
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    if (CDateTime(dDate).GetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond)) {
        st.wYear = WORD(nYear);
        st.wMonth = WORD(nMonth);
        st.wDay = WORD(nDay);
        st.wHour = WORD(nHour);
        st.wMinute = WORD(nMinute);
        st.wSecond = WORD(nSecond);
    } else {
        GetLocalTime(&st);
    }
    return st;
}

// Without seconds the time is cut down to the minute: 20:15:42 becomes 20:15:00. OnOK does this
// for the start time, whose picker format shows no seconds, but keeps them for the date.
double FromSystemTime(const SYSTEMTIME& st, bool bWithSeconds)
{
    CDateTime date;
    (void)date.SetParts(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, bWithSeconds ? st.wSecond : 0);
    return date;
}

SYSTEMTIME PickerTime(HWND hDialog, int nId)
{
    SYSTEMTIME st{};
    (void)SendDlgItemMessageW(hDialog, nId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    return st;
}

void SetPickerTime(HWND hDialog, int nId, double dDate)
{
    SYSTEMTIME st = ToSystemTime(dDate);
    (void)SendDlgItemMessageW(hDialog, nId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

// Drops the fraction of a second. A day has 86400 seconds, so 0.50001 becomes 43200.864 seconds,
// is floored to 43200 and comes back as 0.5, exactly noon.
double NowToTheSecond()
{
    return std::floor(double(GetLocalTimeAsDate()) * 86400.0) / 86400.0;
}

// Gives -1 (CB_ERR) when nothing is selected. Callers rely on that: BuildEditor then makes no
// editor, and the play editor stores -1.
int ComboSelection(HWND hDialog, int nId)
{
    return int(SendDlgItemMessageW(hDialog, nId, CB_GETCURSEL, 0, 0));
}

// Returns the position the combo gave the item, which is where the item data must go. The data
// lets a caller store an ID that differs from the position.
int AddComboItem(HWND hDialog, int nId, const CWString& strText, LPARAM nData)
{
    const int nItem = int(
        SendDlgItemMessageW(hDialog, nId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString())));
    (void)SendDlgItemMessageW(hDialog, nId, CB_SETITEMDATA, WPARAM(nItem), nData);
    return nItem;
}

bool IsButtonChecked(HWND hDialog, int nId)
{
    return SendDlgItemMessageW(hDialog, nId, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckButton(HWND hDialog, int nId, bool bChecked)
{
    (void)SendDlgItemMessageW(hDialog, nId, BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int EditorInt(const CSchedulerTask& task, const CWString& strName)
{
    return ParseLeadingInt(task.GetProperty(strName).View());
}

// ---- The type editors

class CSchedulerTaskPlayDlg final : public CSchedulerTaskEditorDlg {
public:
    CSchedulerTaskPlayDlg(CSchedulerTask& task, CWnd* pParent) : CSchedulerTaskEditorDlg(7090, task, pParent) {}

    // The three radio buttons are set one by one from the stored type name; a type that matches
    // none of them leaves all three clear. The lists are filled here because the combos exist only
    // once the dialog window does.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        const CWString strType = m_task.GetProperty(kPlayType);
        CheckButton(m_hWnd, 1982, strType == u"All");
        CheckButton(m_hWnd, 1983, strType == u"Playlist");
        CheckButton(m_hWnd, 1984, strType == u"Search");
        SetDlgItemText(1667, m_task.GetProperty(kPlaySearch).GetString());
        FillPlaylists();
        FillZones();
        CheckButton(m_hWnd, 1981, EditorInt(m_task, kPlayShuffleFiles) != 0);
        return TRUE;
    }
    // Reads the controls, so it must run while the editor's window still exists. If no radio
    // button is checked, the type property keeps its previous value.
    void Store() override
    {
        if (IsButtonChecked(m_hWnd, 1982))
            m_task.SetProperty(kPlayType, u"All");
        else if (IsButtonChecked(m_hWnd, 1983))
            m_task.SetProperty(kPlayType, u"Playlist");
        else if (IsButtonChecked(m_hWnd, 1984))
            m_task.SetProperty(kPlayType, u"Search");
        // Control 1024 is this editor's playlist combo, while the outer dialog uses the same
        // number for its date picker. The messages must therefore go to the editor's own window
        // handle.
        const int nPlaylist = ComboSelection(m_hWnd, 1024);
        // Stores the playlist's ID from the item data, not its position, since positions change as
        // playlists are added or sorted. No selection is stored as -1.
        m_task.SetIntProperty(
            kPlayPlaylistId,
            nPlaylist < 0 ? -1 : int(SendDlgItemMessageW(m_hWnd, 1024, CB_GETITEMDATA, WPARAM(nPlaylist), 0)));
        m_task.SetProperty(kPlaySearch, GetDlgItemText(1667));
        // Stores the position itself as the zone index, which works because FillZones adds one
        // item per zone in zone order. CPlayTaskAction reads -1, the result without a selection,
        // as the current zone.
        m_task.SetIntProperty(kPlayZoneIndex, ComboSelection(m_hWnd, 1980));
        m_task.SetIntProperty(kPlayShuffleFiles, IsButtonChecked(m_hWnd, 1981) ? 1 : 0);
    }

private:
    void FillPlaylists()
    {
        HVDB* pLibrary = GetHVDB();
        CPlaylistsExDB* pPlaylists = pLibrary ? pLibrary->GetPLDB() : nullptr;
        if (!pPlaylists)
            return;
        CDynArray<int> anIds;
        pPlaylists->GetChildPlaylistIDs(0, anIds, true);
        pPlaylists->SortPlaylistIDs(anIds, true, false);
        // The stored ID is looked for while the combo fills. If it is not among the listed
        // playlists, nSelect stays 0 and the first one is selected.
        const int nWanted = EditorInt(m_task, kPlayPlaylistId);
        int nSelect = 0;
        for (int i = 0; i < anIds.GetCount(); ++i) {
            const int nItem = AddComboItem(m_hWnd, 1024, pPlaylists->GetPlaylistPath(anIds[i]), anIds[i]);
            if (anIds[i] == nWanted)
                nSelect = nItem;
        }
        (void)SendDlgItemMessageW(m_hWnd, 1024, CB_SETCURSEL, WPARAM(nSelect), 0);
    }
    void FillZones()
    {
        CHVPlayerCore* pPlayer = GetPlayerCore();
        if (!pPlayer)
            return;
        // A null zone still gets an item with an empty name. Skipping it would shift the later
        // items, and Store would then save the wrong zone index for them.
        for (int i = 0; i < pPlayer->GetZoneCount(); ++i) {
            const CPlayerZone* pZone = pPlayer->GetZone(i);
            (void)AddComboItem(m_hWnd, 1980, pZone ? pZone->GetZoneName(false) : CWString(), i);
        }
        const int nZone = EditorInt(m_task, kPlayZoneIndex);
        // An index outside the present zones selects the current zone: with three zones, a stored
        // -1 or 5 does so, while 2 selects the third.
        const int nSelect = nZone >= 0 && nZone < pPlayer->GetZoneCount() ? nZone : pPlayer->GetCurrentZone();
        (void)SendDlgItemMessageW(m_hWnd, 1980, CB_SETCURSEL, WPARAM(nSelect), 0);
    }
};

class CSchedulerTaskCommandLineDlg final : public CSchedulerTaskEditorDlg {
public:
    CSchedulerTaskCommandLineDlg(CSchedulerTask& task, CWnd* pParent) : CSchedulerTaskEditorDlg(708, task, pParent) {}

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetDlgItemText(1091, m_task.GetProperty(kCommandLineDescription).GetString());
        SetDlgItemText(1041, m_task.GetProperty(kCommandLineProgram).GetString());
        SetDlgItemText(1042, m_task.GetProperty(kCommandLineArguments).GetString());
        return TRUE;
    }
    // Handles just the browse button, 1086, and passes other commands to the base class. The
    // command counts as handled even when the file dialog is cancelled.
    BOOL OnCmdMsg(UINT nID, int nCode) override
    {
        if (nID != 1086)
            return CDialog::OnCmdMsg(nID, nCode);
        // The buffer must start out empty, because the file dialog takes its content as the
        // initial file name.
        char16_t szFile[4096] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = m_hWnd;
        // Names and patterns separated by zeros; the literal's own zero ends the list.
        ofn.lpstrFilter = u"Program File (*.exe)\0*.exe\0All Files (*.*)\0*.*\0";
        ofn.lpstrFile = szFile;
        ofn.nMaxFile = DWORD(std::size(szFile));
        // Programs here carry no ".exe": all files are shown first.
        ofn.nFilterIndex = 2;
        ofn.Flags = OFN_FILEMUSTEXIST;
        // Zero means cancelled or failed, and both text fields then keep what they had. A chosen
        // file replaces the description as well as the program path.
        if (GetOpenFileNameW(&ofn)) {
            const CWString strPath = szFile;
            SetDlgItemText(1041, strPath.GetString());
            // The file title: the name cut before its last dot, empty without one.
            const CWString strName = GetPathFileName(strPath);
            // For "player.v2.exe" the last dot is at 9, which leaves "player.v2". A name whose
            // only dot comes first, such as ".profile", gives 0 and so an empty description.
            const int nDot = strName.ReverseFind(u'.');
            SetDlgItemText(1091, (nDot > 0 ? strName.Left(nDot) : CWString()).GetString());
        }
        return TRUE;
    }
    void Store() override
    {
        m_task.SetProperty(kCommandLineDescription, GetDlgItemText(1091));
        m_task.SetProperty(kCommandLineProgram, GetDlgItemText(1041));
        m_task.SetProperty(kCommandLineArguments, GetDlgItemText(1042));
    }
};

class CSchedulerTaskRecordDlg final : public CSchedulerTaskEditorDlg {
public:
    CSchedulerTaskRecordDlg(CSchedulerTask& task, CWnd* pParent) : CSchedulerTaskEditorDlg(7094, task, pParent) {}

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // A task that is no recording yet shows the recording's default name.
        const CWString strName = m_task.HasProperty(kRecordStreamName)
                                     ? m_task.GetProperty(kRecordStreamName)
                                     : CreateTaskAction(&m_task, kTaskTypeRecordStream)->GetDefault(kRecordStreamName);
        SetDlgItemText(1008, strName.GetString());
        SetDlgItemText(1009, m_task.GetProperty(kRecordStreamUrl).GetString());
        return TRUE;
    }
    void Store() override
    {
        m_task.SetProperty(kRecordStreamName, GetDlgItemText(1008));
        m_task.SetProperty(kRecordStreamUrl, GetDlgItemText(1009));
    }
};

} // namespace

CSchedulerTaskDlg::CSchedulerTaskDlg(CSchedulerTask& task, CWnd* pParentWnd)
    : CDialog(kSchedulerTaskDlgId, pParentWnd), m_task(task)
{
}

CSchedulerTaskDlg::~CSchedulerTaskDlg() = default;

bool CSchedulerTaskDlg::IsChecked(int nId) const
{
    return IsButtonChecked(m_hWnd, nId);
}

void CSchedulerTaskDlg::SetChecked(int nId, bool bChecked)
{
    CheckButton(m_hWnd, nId, bChecked);
}

// Fills the common controls first and builds the editor last, because BuildEditor reads the type
// combo's selection. The clock test formats 0.5, which is noon, so a 12-hour locale shows its "PM"
// there.
BOOL CSchedulerTaskDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A type that matches none of the three names leaves the combo without a selection, and
    // BuildEditor then makes no editor.
    const CWString strType = m_task.GetProperty(kTaskType);
    for (int i = 0; i < 3; ++i) {
        (void)AddComboItem(m_hWnd, kTaskTypeId, Translate(kTaskTypes[i]), i);
        if (strType == kTaskTypes[i])
            (void)SendDlgItemMessageW(m_hWnd, kTaskTypeId, CB_SETCURSEL, WPARAM(i), 0);
    }
    // The 24-hour clock unless the locale writes "AM"/"PM".
    const CWString strFormat = CDateTime(0.5).GetShortTimeText().Find(u'M') >= 0 ? u"h:mm tt" : u"H:mm   ";
    (void)SendDlgItemMessageW(m_hWnd, kTaskTimeId, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(strFormat.GetString()));
    // An empty start time stands for "Now": the box is checked, the time picker is disabled
    // further down, and it shows the current time.
    const CWString strStart = m_task.GetProperty(kTaskStartTime);
    SetPickerTime(m_hWnd, kTaskTimeId, strStart.IsEmpty() ? NowToTheSecond() : TaskDateOf(strStart));
    SetChecked(kTaskNowId, strStart.IsEmpty());
    // The task keeps its duration in seconds while the field shows whole minutes, so 5400 appears
    // as 90. OnOK multiplies by 60 on the way back.
    SetDlgItemText(kTaskDurationId, CWString::FormatNew(u"%d", EditorInt(m_task, kTaskDuration) / 60).GetString());
    const CWString strOccurrence = m_task.GetProperty(kTaskOccurrenceType);
    SetChecked(kTaskOnceId, strOccurrence == kOccurrenceOnce);
    SetChecked(kTaskReoccurId, strOccurrence == kOccurrenceReoccur);
    const CWString strDate = m_task.GetProperty(kTaskOnceDate);
    SetPickerTime(m_hWnd, kTaskDateId, strDate.IsEmpty() ? NowToTheSecond() : TaskDateOf(strDate));
    // Bit i belongs to the check box kTaskFirstDayId + i, so the seven control IDs must be
    // consecutive. A mask of 5 (binary 101) checks 1061 and 1063.
    const int nDays = EditorInt(m_task, kTaskReoccurDays);
    for (int i = 0; i < 7; ++i)
        SetChecked(kTaskFirstDayId + i, (nDays & (1 << i)) != 0);
    if (CWnd* pTime = GetDlgItem(kTaskTimeId))
        pTime->EnableWindow(strStart.IsEmpty() ? FALSE : TRUE);
    BuildEditor();
    return TRUE;
}

// Setting a combo's selection by message sends no CBN_SELCHANGE, so the editor has to be rebuilt
// explicitly here.
void CSchedulerTaskDlg::SelectType(int nIndex)
{
    (void)SendDlgItemMessageW(m_hWnd, kTaskTypeId, CB_SETCURSEL, WPARAM(nIndex), 0);
    BuildEditor();
}

// Replaces the editor with the one for the combo's present selection. The old window is destroyed
// before its object is released. The new editor fills itself from the task, so input that was
// typed into the old one and not yet stored is not carried over.
void CSchedulerTaskDlg::BuildEditor()
{
    if (m_spEditor) {
        m_spEditor->DestroyWindow();
        m_spEditor.reset();
    }
    const int nType = ComboSelection(m_hWnd, kTaskTypeId);
    if (nType == 0)
        m_spEditor = std::make_unique<CSchedulerTaskPlayDlg>(m_task, this);
    else if (nType == 1)
        m_spEditor = std::make_unique<CSchedulerTaskCommandLineDlg>(m_task, this);
    else if (nType == 2)
        m_spEditor = std::make_unique<CSchedulerTaskRecordDlg>(m_task, this);
    // Only a recording lasts.
    if (CWnd* pDuration = GetDlgItem(kTaskDurationId))
        pDuration->EnableWindow(nType == 2 ? TRUE : FALSE);
    if (!m_spEditor)
        return;
    // The template must agree with the number each editor passes in its constructor. The last case
    // can only be type 2, because other selections have left m_spEditor null and returned above.
    UINT nTemplate = nType == 0 ? 7090 : nType == 1 ? 708 : 7094;
    // Without a window there are no controls to read, so the object is dropped and OnOK finds no
    // editor to store.
    if (!m_spEditor->Create(nTemplate, this)) {
        m_spEditor.reset();
        return;
    }
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
    // client coordinates, hence the conversion. The editor goes below the type combo and ends 6
    // above the group's bottom. With a combo from x 20 to 320 and bottom 50, and a group bottom of
    // 250, it lands at (22, 56), 298 wide and 188 high.
    RECT rcCombo{};
    RECT rcGroup{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, kTaskTypeId), &rcCombo);
    ::GetWindowRect(::GetDlgItem(m_hWnd, kTaskGroupId), &rcGroup);
    POINT ptCombo{rcCombo.left, rcCombo.bottom};
    POINT ptGroup{rcGroup.right, rcGroup.bottom};
    ::ScreenToClient(m_hWnd, &ptCombo);
    ::ScreenToClient(m_hWnd, &ptGroup);
    const int nRight = ptCombo.x + (rcCombo.right - rcCombo.left);
    ::MoveWindow(m_spEditor->GetSafeHwnd(), ptCombo.x + 2, ptCombo.y + 6, nRight - ptCombo.x - 2,
                 ptGroup.y - 6 - (ptCombo.y + 6), TRUE);
    m_spEditor->ShowWindow(SW_SHOW);
}

// Keeps "Now", "Once" and "Reoccur" consistent as the user clicks; commands not listed here go to
// the base class.
BOOL CSchedulerTaskDlg::OnCmdMsg(UINT nID, int nCode)
{
    switch (nID) {
    case kTaskTypeId:
        if (nCode == CBN_SELCHANGE)
            BuildEditor();
        return TRUE;
    case kTaskNowId:
        // Starting now rules out repeating, so "Once" is forced. Both buttons are set explicitly
        // because BM_SETCHECK on one radio button does not clear the others in its group.
        if (IsChecked(kTaskNowId)) {
            SetChecked(kTaskOnceId, true);
            SetChecked(kTaskReoccurId, false);
        }
        if (CWnd* pTime = GetDlgItem(kTaskTimeId))
            pTime->EnableWindow(IsChecked(kTaskNowId) ? FALSE : TRUE);
        return TRUE;
    case kTaskReoccurId:
        // Repeating needs a fixed time of day, so "Now" is cleared and the time picker becomes
        // usable again.
        SetChecked(kTaskNowId, false);
        if (CWnd* pTime = GetDlgItem(kTaskTimeId))
            pTime->EnableWindow(TRUE);
        return TRUE;
    default:
        return CDialog::OnCmdMsg(nID, nCode);
    }
}

// Writes every common property, then those of the type's editor. This has to come before
// CDialog::OnOK, which ends the dialog whose controls are being read.
void CSchedulerTaskDlg::OnOK()
{
    const int nType = ComboSelection(m_hWnd, kTaskTypeId);
    m_task.SetProperty(kTaskType, nType >= 0 && nType < 3 ? CWString(kTaskTypes[nType]) : CWString());
    // "Now" is resolved to the actual time at this moment and not stored as an empty text. Both
    // the start time and the date then come from the clock, whatever the pickers show.
    const bool bNow = IsChecked(kTaskNowId);
    m_task.SetProperty(kTaskStartTime,
                       DoubleToText(bNow ? NowToTheSecond() : FromSystemTime(PickerTime(m_hWnd, kTaskTimeId), false)));
    m_task.SetIntProperty(kTaskDuration, ParseLeadingInt(GetDlgItemText(kTaskDurationId).View()) * 60);
    m_task.SetProperty(kTaskOccurrenceType,
                       IsChecked(kTaskReoccurId) && !IsChecked(kTaskOnceId) ? kOccurrenceReoccur : kOccurrenceOnce);
    m_task.SetProperty(kTaskOnceDate, DoubleToText(bNow ? double(GetLocalTimeAsDate())
                                                        : FromSystemTime(PickerTime(m_hWnd, kTaskDateId), true)));
    // Builds the mask that OnInitDialog reads: checking the second and fourth boxes gives 2 | 8 =
    // 10.
    int nDays = 0;
    for (int i = 0; i < 7; ++i)
        nDays |= IsChecked(kTaskFirstDayId + i) ? 1 << i : 0;
    m_task.SetIntProperty(kTaskReoccurDays, nDays);
    if (m_spEditor)
        m_spEditor->Store();
    CDialog::OnOK();
}

// Registers the dialog as the scheduler's task editor hook. The result is true only for OK, and
// the scheduler adds or saves the task on that answer.
void InstallSchedulerTaskDialog()
{
    SetSchedulerTaskEditor([](CSchedulerTask& task) {
        CSchedulerTaskDlg dialog(task);
        return dialog.DoModal() == IDOK;
    });
}
