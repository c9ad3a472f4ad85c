/*
 * Shows one programme's title, time and description above a row of action buttons. The window
 * keeps only the programme's database key and looks the record up anew on each use, so a record
 * that has gone simply reads as no programme. ShowProgram sets key and texts and ends in Layout,
 * which decides what buttons are visible; clicks come back through WindowProc to OnButton. With no
 * programme, Record and Cancel work on the guide's selected channel. m_pGuide must be set before
 * CreateHeader, because the first Layout already uses it.
 */
#include "media/tv/ProgramHeader.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/GuideWindow.h"
#include "media/tv/ProgramActions.h"
#include "media/tv/RecordWizard.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr const char16_t* kHeaderClass = u"Vantrel Owner Draw Class";
constexpr int kGap = 8;
constexpr int kTextHeight = 18;
constexpr int kButtonHeight = 24;
constexpr int kButtonWidth = 110;
constexpr int kTitleId = 201;
constexpr int kTimeId = 202;
constexpr int kDescriptionId = 203;

// Ties a control ID to the action that decides its visibility and to its label, which is
// translated on use.
struct SHeaderButton {
    int nId;
    int nAction;
    const char16_t* pszText;
};

// The order here is the order on screen, from left to right. OnButton repeats the IDs as plain
// numbers and WindowProc takes only IDs above 300, so a changed or added ID must be matched in
// both.
constexpr SHeaderButton kButtons[] = {{301, eActionWatch, u"Watch"},
                                      {302, eActionRecord, u"Record"},
                                      {303, eActionConfigure, u"Configure Recording"},
                                      {304, eActionCancel, u"Cancel Recording"},
                                      {305, eActionDelete, u"Delete"}};

// The position and the 10 by 10 size are placeholders until Layout places the control. For a child
// window the menu argument carries the control ID, by which GetDlgItem finds it later.
HWND MakeHeaderControl(HWND hParent, const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId)
{
    // Comes first because a window can only be created from a class that is already registered.
    RegisterStandardControls();
    const HWND hWnd = ::CreateWindowExW(0, pszClass, strText.GetString(), WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10,
                                        hParent, reinterpret_cast<HMENU>(static_cast<intptr_t>(nId)), nullptr, nullptr);
    // New controls use the old system font until they are sent another one.
    if (hWnd)
        ::SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return hWnd;
}

CWString TimeLine(CMediaFile* pProgram)
{
    CDateTime start;
    CDateTime end;
    (void)GetTVProgramTimes(pProgram, start, end);
    CMediaFile* pChannel = GetTVProgramChannel(pProgram);
    const CWString strChannel = pChannel ? pChannel->GetString(u"Name") : CWString();
    CWString strDay;
    (void)start.FormatLocale(strDay, u"dddd, MMMM dd");
    CWString strStart;
    CWString strEnd;
    GetTimeOfDayText(start, strStart);
    GetTimeOfDayText(end, strEnd);
    // Day fractions are not exact in binary, so half a second is added to round to the nearest
    // second rather than cut one off.
    const int64_t nSeconds = static_cast<int64_t>((end.GetValue() - start.GetValue()) * kSecondsPerDay + 0.5);
    // Rounds to whole minutes: 1769 seconds become 1740 (29 minutes), while 1770 become 1800 (30
    // minutes).
    const CWString strLength = FormatDuration((nSeconds + 30) / 60 * 60, 1);
    // The joined channel text is a temporary; it lives until the whole expression ends, so its
    // pointer stays valid during the call.
    return CWString::FormatNew(u"%s%s,  %s to %s  (%s)", strChannel.IsEmpty() ? u"" : (strChannel + u":  ").GetString(),
                               strDay.GetString(), strStart.GetString(), strEnd.GetString(), strLength.GetString());
}

} // namespace

bool CTVProgramHeaderWnd::CreateHeader(const VXWndRef& refParent)
{
    if (!Create(this, 0, kHeaderClass, CWString(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, true, true,
                VXRect(), refParent))
        return false;
    m_hTitle = MakeHeaderControl(GetHwnd(), u"Static", CWString(), SS_LEFT | SS_NOPREFIX, kTitleId);
    m_hTime = MakeHeaderControl(GetHwnd(), u"Static", CWString(), SS_LEFT | SS_NOPREFIX, kTimeId);
    m_hDescription = MakeHeaderControl(GetHwnd(), u"Static", CWString(), SS_LEFT | SS_NOPREFIX, kDescriptionId);
    for (const SHeaderButton& button : kButtons)
        (void)MakeHeaderControl(GetHwnd(), u"Button", Translate(button.pszText), WS_TABSTOP, button.nId);
    // Puts the header into its empty state and runs the first Layout, so it has to follow the
    // creation of the labels and buttons.
    ShowProgram(-1);
    return true;
}

// Comes to 54 + 24 + 24 = 102 pixels. Layout puts the text rows at 0, 26 and 52 and the buttons at
// 102 - 24 = 78, exactly one gap below the last row. The two methods must change together.
int CTVProgramHeaderWnd::GetPreferredHeight() const
{
    return 3 * kTextHeight + 3 * kGap + kButtonHeight;
}

CMediaFile* CTVProgramHeaderWnd::ShownProgram() const
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase && m_nProgramKey >= 0 ? pDatabase->GetFileMap()->GetFile(m_nProgramKey) : nullptr;
}

void CTVProgramHeaderWnd::ShowProgram(int nProgramKey)
{
    m_nProgramKey = nProgramKey;
    CMediaFile* pProgram = ShownProgram();
    // A key that finds no record is reset to -1, so the header does not pick up a record that
    // takes that key later.
    if (!pProgram)
        m_nProgramKey = -1;
    const CWString strTitle = pProgram ? pProgram->GetString(u"Name") : Translate(u"No program selected");
    CWString strDescription = pProgram ? pProgram->GetString(u"Description") : CWString();
    if (pProgram && strDescription.IsEmpty())
        strDescription = Translate(u"No description available");
    ::SetWindowTextW(m_hTitle, strTitle.GetString());
    ::SetWindowTextW(m_hTime, pProgram ? TimeLine(pProgram).GetString() : u"");
    ::SetWindowTextW(m_hDescription, strDescription.GetString());
    // Runs after the key is set, since the buttons to show depend on the programme.
    Layout();
}

void CTVProgramHeaderWnd::Layout()
{
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    VXRect rc(rcClient.left, rcClient.top, rcClient.right, rcClient.bottom);
    int y = rc.top;
    // Rows are stacked from the top, with a width of at least 1 even when the client area has
    // none; the buttons hang from the bottom edge instead.
    for (const HWND hText : {m_hTitle, m_hTime, m_hDescription}) {
        ::SetWindowPos(hText, nullptr, rc.left, y, std::max(rc.Width(), 1), kTextHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        y += kTextHeight + kGap;
    }
    CMediaFile* pProgram = ShownProgram();
    CTVRecordingDatabase& database = m_pGuide->GetRecordingDatabase();
    // Without a programme, Record and Cancel Recording act on the one selected channel.
    std::vector<int> anChannels;
    // The call must return zero and leave exactly one key. bOneChannel is only true without a
    // programme, so the two exceptions in the loop never override a programme's own availability.
    const bool bOneChannel = !pProgram && !m_pGuide->GetChannelList().GetSelectedChannels(anChannels) &&
                             anChannels.size() == 1;
    int x = rc.left;
    CWString strPlaces;
    for (const SHeaderButton& button : kButtons) {
        const HWND hButton = ::GetDlgItem(GetHwnd(), button.nId);
        bool bShown = pProgram && IsTVProgramActionAvailable(database, pProgram, button.nAction);
        if (bOneChannel && button.nAction == eActionRecord)
            bShown = true;
        // Cancel on a channel makes sense only if there is a manual rule to cancel.
        if (bOneChannel && button.nAction == eActionCancel)
            bShown = !database.GetManualRulesOnChannel(anChannels.front()).empty();
        ::SetWindowPos(hButton, nullptr, x, rc.bottom - kButtonHeight, kButtonWidth, kButtonHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE | (bShown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        // A hidden button does not advance x, so the visible ones close up: with only Watch and
        // Cancel shown, they stand at 0 and 118.
        if (!bShown)
            continue;
        // GetWindowRect gives screen coordinates, so the logged centre of each button is a
        // position on the screen, read after the move.
        RECT rcButton{};
        ::GetWindowRect(hButton, &rcButton);
        strPlaces += CWString::FormatNew(u" %s %d,%d", Translate(button.pszText).GetString(),
                                         static_cast<int>((rcButton.left + rcButton.right) / 2),
                                         static_cast<int>((rcButton.top + rcButton.bottom) / 2));
        x += kButtonWidth + kGap;
    }
    LogLine(eLogTV, u"CTVProgramHeaderWnd::Layout", u"Header of %s:%s",
            pProgram ? pProgram->GetString(u"Name").GetString() : u"no programme", strPlaces.GetString());
}

// Must be called with a programme, as pProgram is used without a test. Any answer other than Yes
// leaves everything as it was.
void CTVProgramHeaderWnd::DeleteRecording(CMediaFile* pProgram)
{
    const CWString strText =
        CWString::FormatNew(Translate(u"This will permanently delete the program '%s' from disk.\r\n\r\n").GetString(),
                            pProgram->GetString(u"Name").GetString()) +
        Translate(u"Are you sure you want to continue?");
    if (::MessageBoxW(GetHwnd(), strText.GetString(), Translate(u"Confirm Delete Program").GetString(), MB_YESNO) !=
        IDYES)
        return;
    CHVToolsCore* pTools = GetToolsCore();
    CMediaInfoArray files = CMediaInfoArray::ConstructFromFile(pProgram);
    // The file list is taken from the record first, then the key is dropped before the deletion,
    // so a Layout or click during it does not look up the record being deleted.
    m_nProgramKey = -1;
    if (pTools)
        (void)pTools->DeleteFiles(files, GetHwnd(), true, false, false, CWString(), kDeleteFilesFromDisk);
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
}

// Refuses only if the times are known, the end has passed and no rule covers the programme; with a
// rule the wizard still opens. The top-level window is passed along, not this child window.
void CTVProgramHeaderWnd::RunRecordWizard(CMediaFile* pProgram, int nAction)
{
    CTVRecordingDatabase& database = m_pGuide->GetRecordingDatabase();
    CDateTime start;
    CDateTime end;
    if (GetTVProgramTimes(pProgram, start, end) && GetCurrentTimeAsDate().GetValue() > end.GetValue() &&
        !database.FindRuleForProgram(pProgram->GetKey())) {
        ShowMessageBox(Translate(u"This program has already finished."), Translate(u"Information"));
        return;
    }
    (void)RunTVProgramRecordWizard(database, pProgram, nAction, VXWndRef::FromHwnd(::GetAncestor(GetHwnd(), GA_ROOT)));
}

void CTVProgramHeaderWnd::OnButton(int nId)
{
    CMediaFile* pProgram = ShownProgram();
    // Without a programme, Record and Cancel go to the first selected channel. The other buttons
    // need a programme and are ignored by the test that follows.
    if (!pProgram && (nId == 302 || nId == 304)) {
        std::vector<int> anChannels;
        HVDB* pDatabase = GetHVDB();
        if (pDatabase && !m_pGuide->GetChannelList().GetSelectedChannels(anChannels) && !anChannels.empty())
            (void)RunTVRecordingWizard(pDatabase->GetFileMap()->GetFile(anChannels.front()),
                                       nId == 302 ? eActionRecord : eActionCancel);
        return;
    }
    if (!pProgram)
        return;
    switch (nId) {
    case 301:
        if (CTVDeviceManager* pManager = GetTVDeviceManager(true))
            (void)pManager->PlayTVChannel(GetTVProgramChannel(pProgram));
        break;
    case 302:
    // The three recording buttons share one path and differ only in the action given to the
    // wizard.
    case 303:
    case 304:
        RunRecordWizard(pProgram, nId == 302 ? eActionRecord : nId == 303 ? eActionConfigure : eActionCancel);
        break;
    case 305:
        DeleteRecording(pProgram);
        break;
    default:
        break;
    }
}

LRESULT CTVProgramHeaderWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The high word holds the notification and the low word the control ID. The labels' IDs, 201
    // to 203, stay below the limit; whatever is not a button click goes to the base class.
    if (nMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) > 300) {
        OnButton(LOWORD(wParam));
        return 0;
    }
    return VXWnd::WindowProc(nMessage, wParam, lParam);
}

// Paints only the background, as the texts and buttons are child windows that draw themselves.
void CTVProgramHeaderWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    PaintGuideFace(*pPaint);
}
