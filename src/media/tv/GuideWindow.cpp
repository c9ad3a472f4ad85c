/*
 * Arranges the guide's panes and controls as child windows and refills the programme list when the
 * channel selection or the chosen half hour changes. That half hour lives in m_chosen: SetToNow
 * and SetChosenTime set it, refill the two boxes and refresh the list, and a choice in a box comes
 * back through OnDateOrTimeChanged to SetChosenTime. Messages enter at WindowProc, which sends
 * control notifications to OnNotify and application commands to OnHVCommand. OnCreate has to build
 * the children before layout or refresh can work, so both are guarded against an unfinished
 * window.
 */
#include "media/tv/GuideWindow.h"

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "media/tv/ChannelListDialogs.h"
#include "media/tv/ChannelScanWizard.h"
#include "media/tv/GuideLoading.h"
#include "media/tv/GuideScanner.h"
#include "media/tv/TelevisionOptionsPage.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Static.h"
#include "platform/controls/TabControl.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"

namespace {

constexpr const char16_t* kGuideClass = u"Vantrel EPG Class";
constexpr UINT kChannelListId = 101;
constexpr UINT kProgramListId = 102;
constexpr UINT kSetToNowId = 103;
constexpr UINT kStatusId = 104;
constexpr UINT kFiltersId = 105;
constexpr UINT kDateBoxId = 106;
constexpr UINT kTimeBoxId = 107;
constexpr UINT kConfigureId = 108;
constexpr int kConfigureLoadGuide = 1001;
constexpr int kConfigureSettings = 1000;
constexpr int kConfigureScanChannels = 1002;
constexpr int kConfigureEditChannels = 1003;
constexpr int kDateBoxWidth = 220;
constexpr int kTimeBoxWidth = 110;
constexpr int kBoxLabelWidth = 40;
constexpr int kDaysBefore = 2;
constexpr int kDaysAfter = 6;
// Three rows of tabs in the narrow column, plus the gap under them.
constexpr int kFiltersHeight = 3 * 22 + 12;
constexpr UINT_PTR kSelectionTimer = 1;
// Moving through the channel list raises a run of changes; setting the timer again restarts the
// wait, so the programme list is refilled once, 50 ms after the last one.
constexpr UINT kSelectionDelayMs = 50;
constexpr int kMargin = 8;
constexpr int kRowHeight = 24;
constexpr int kChannelColumnWidth = 130;
constexpr int kSetToNowWidth = 90;
constexpr intptr_t kTrackChangeBit = 0x40;
constexpr int HVC_NOTIFY_SEARCH_CHANGED = 34060;

// The 10 by 10 size is provisional until Layout places the control. For a child window the menu
// argument carries the control id. A failed creation returns null, which Place, UpdateStatusText
// and FillDateTimeBoxes accept.
HWND MakeControl(HWND hParent, const char16_t* pszClass, const CWString& strText, DWORD dwStyle, UINT nId)
{
    RegisterStandardControls();
    const HWND hWnd = ::CreateWindowExW(0, pszClass, strText.GetString(), WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10,
                                        hParent, reinterpret_cast<HMENU>(static_cast<intptr_t>(nId)), nullptr, nullptr);
    if (hWnd)
        ::SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return hWnd;
}

// Sizes are raised to at least 1, since Layout's subtractions go negative in a small window.
// Stacking order and activation stay untouched.
void Place(HWND hWnd, int x, int y, int cx, int cy)
{
    if (hWnd)
        ::SetWindowPos(hWnd, nullptr, x, y, std::max(cx, 1), std::max(cy, 1), SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CTVGuideWnd::CTVGuideWnd() = default;

// Destroy runs in this body, while the members still exist and virtual calls such as OnDestroy
// still reach this class.
CTVGuideWnd::~CTVGuideWnd()
{
    MarkDeleting();
    Destroy();
}

bool CTVGuideWnd::CreateGuide(const VXWndRef& refParent)
{
    return Create(this, 0, kGuideClass, CWString(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, true, true,
                  VXRect(), refParent);
}

bool CTVGuideWnd::OnCreate(CREATESTRUCTW* pCreate)
{
    if (!VXWnd::OnCreate(pCreate))
        return false;
    const VXWndRef refThis = VXWndRef::FromHwnd(GetHwnd());
    m_spHeader = MakeVXWnd<CTVProgramHeaderWnd>(this);
    m_spChannels = MakeVXWnd<CTVChannelListCtrl>(this);
    m_spPrograms = MakeVXWnd<CTVProgramListCtrl>(this);
    // A pane that cannot be made fails the whole creation, so Layout can use the three pointers
    // without testing them.
    if (!m_spHeader->CreateHeader(refThis) || !m_spChannels->CreateList(refThis, kChannelListId) ||
        !m_spPrograms->CreateList(refThis, kProgramListId))
        return false;
    m_hDateLabel = MakeControl(GetHwnd(), u"Static", Translate(u"Date:"), SS_LEFT | SS_NOPREFIX, 0);
    m_hDateBox = MakeControl(GetHwnd(), u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                             kDateBoxId);
    m_hTimeLabel = MakeControl(GetHwnd(), u"Static", Translate(u"Time:"), SS_LEFT | SS_NOPREFIX, 0);
    m_hTimeBox = MakeControl(GetHwnd(), u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                             kTimeBoxId);
    m_hSetToNow = MakeControl(GetHwnd(), u"Button", Translate(u"Set To Now"), WS_TABSTOP, kSetToNowId);
    m_hConfigure = MakeControl(GetHwnd(), u"Button", Translate(u"Configure..."), WS_TABSTOP, kConfigureId);
    m_hStatus = MakeControl(GetHwnd(), u"Static", CWString(), SS_LEFT | SS_NOPREFIX, kStatusId);
    RegisterTabControl();
    m_hFilters = MakeControl(GetHwnd(), WC_TABCONTROLW, CWString(), TCS_MULTILINE, kFiltersId);
    int nFilter = 0;
    // Insertion order fixes the index GetFilter returns: 0, 1 and 2. The control copies the text
    // during the call, so strText may end with the loop pass.
    for (const char16_t* pszFilter : {u"All Programs", u"To Be Recorded", u"Recordings"}) {
        CWString strText = Translate(pszFilter);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(strText.GetString());
        ::SendMessageW(m_hFilters, TCM_INSERTITEMW, static_cast<WPARAM>(nFilter++), reinterpret_cast<LPARAM>(&item));
    }
    UpdateStatusText();
    m_spChannels->Fill(false, true);
    SetToNow();
    // Registered last, so that commands from the router find finished lists and boxes.
    if (CHVRouter* pRouter = GetRouter())
        (void)pRouter->RegisterWindow(GetHwnd());
    return true;
}

void CTVGuideWnd::OnDestroy()
{
    if (CHVRouter* pRouter = GetRouter())
        (void)pRouter->UnregisterWindow(GetHwnd());
    ::KillTimer(GetHwnd(), kSelectionTimer);
    VXWnd::OnDestroy();
}

// The manager's database is preferred on each call. The window's own one is loaded once, on the
// first call that finds no manager, and the returned reference lives no longer than its owner.
CTVRecordingDatabase& CTVGuideWnd::GetRecordingDatabase()
{
    if (CTVDeviceManager* pManager = GetTVDeviceManager(true))
        return pManager->GetRecordingDatabase();
    if (!m_spOwnDatabase) {
        m_spOwnDatabase = std::make_unique<CTVRecordingDatabase>();
        (void)m_spOwnDatabase->Load();
    }
    return *m_spOwnDatabase;
}

CDateTime CTVGuideWnd::HalfHourOf(const CDateTime& time)
{
    // Built from parts, which also clears the seconds: 14:47:20 gives 14:30:00 and 14:29:59 gives
    // 14:00:00.
    CDateTime chosen;
    (void)chosen.SetParts(time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                          time.GetMinute() < 30 ? 0 : 30, 0);
    return chosen;
}

void CTVGuideWnd::SetToNow()
{
    m_chosen = HalfHourOf(GetCurrentTimeAsDate());
    FillDateTimeBoxes();
    RefreshPrograms();
}

void CTVGuideWnd::SetChosenTime(const CDateTime& time)
{
    m_chosen = HalfHourOf(time);
    FillDateTimeBoxes();
    RefreshPrograms();
}

void CTVGuideWnd::FillDateTimeBoxes()
{
    if (!m_hDateBox || !m_hTimeBox)
        return;
    // While this is set OnDateOrTimeChanged does nothing, so refilling cannot feed back into
    // SetChosenTime and start the fill again.
    m_bFilling = true;
    ::SendMessageW(m_hDateBox, CB_RESETCONTENT, 0, 0);
    const CDateTime now = GetCurrentTimeAsDate();
    CDateTime today;
    (void)today.SetParts(now.GetYear(), now.GetMonth(), now.GetDay());
    // Nine days, from two before today to six after. A chosen day outside them selects nothing,
    // which leaves the date box blank.
    for (int nDay = -kDaysBefore; nDay <= kDaysAfter; ++nDay) {
        const CDateTime day(today.GetValue() + nDay);
        CWString strText;
        (void)day.FormatLocale(strText, u"dddd, MMMM d, yyyy", CWString(), CWString(), false);
        // The item data keeps the whole day number, so the choice is read back without parsing the
        // localized text.
        const LRESULT nIndex = ::SendMessageW(m_hDateBox, CB_ADDSTRING, 0,
                                              reinterpret_cast<LPARAM>(strText.GetString()));
        ::SendMessageW(m_hDateBox, CB_SETITEMDATA, static_cast<WPARAM>(nIndex),
                       static_cast<LPARAM>(static_cast<int64_t>(day.GetValue())));
        if (day.GetYear() == m_chosen.GetYear() && day.GetMonth() == m_chosen.GetMonth() &&
            day.GetDay() == m_chosen.GetDay())
            ::SendMessageW(m_hDateBox, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
    }
    ::SendMessageW(m_hTimeBox, CB_RESETCONTENT, 0, 0);
    // Slot n is n half hours after midnight: slot 29 gives 29 / 2 = 14 and 29 % 2 * 30 = 30, so
    // 14:30. The box is unsorted, so the slot number is also the item index.
    for (int nSlot = 0; nSlot < 48; ++nSlot) {
        CDateTime slot;
        (void)slot.SetParts(today.GetYear(), today.GetMonth(), today.GetDay(), nSlot / 2, nSlot % 2 * 30);
        const CWString strText = GetFriendlyTimeOfDayText(slot);
        ::SendMessageW(m_hTimeBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
    }
    const int nChosenSlot = m_chosen.GetHour() * 2 + (m_chosen.GetMinute() >= 30 ? 1 : 0);
    ::SendMessageW(m_hTimeBox, CB_SETCURSEL, static_cast<WPARAM>(nChosenSlot), 0);
    m_bFilling = false;
}

void CTVGuideWnd::OnDateOrTimeChanged()
{
    if (m_bFilling)
        return;
    const LRESULT nDate = ::SendMessageW(m_hDateBox, CB_GETCURSEL, 0, 0);
    const LRESULT nSlot = ::SendMessageW(m_hTimeBox, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 without a selection, as in the date box when the chosen day is not
    // listed; a new time alone then changes nothing.
    if (nDate < 0 || nSlot < 0)
        return;
    const auto nDay = static_cast<int64_t>(::SendMessageW(m_hDateBox, CB_GETITEMDATA, static_cast<WPARAM>(nDate), 0));
    // Both boxes are read whichever one changed. A slot adds 1/48 of a day, so day 45000 with slot
    // 29 becomes 45000 + 29/48, 14:30 on that day.
    SetChosenTime(CDateTime(static_cast<double>(nDay) + static_cast<double>(nSlot) / 48.0));
}

void CTVGuideWnd::ShowConfigureMenu()
{
    RECT rcButton{};
    ::GetWindowRect(m_hConfigure, &rcButton);
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromHwnd(GetHwnd()), nullptr);
    pRoot->AddItem(kConfigureSettings, Translate(u"Settings..."));
    pRoot->AddSeparator();
    // Asked without creating, since a missing scanner means no scan is running. Both labels share
    // one id and lead to the same LoadProgramGuide call.
    const CTVGuideScanner* pScanner = GetTVGuideScanner(false);
    pRoot->AddItem(kConfigureLoadGuide, Translate(pScanner && pScanner->IsRunning() ? u"Cancel Loading Program Guide"
                                                                                    : u"Load Program Guide..."));
    pRoot->AddSeparator();
    pRoot->AddItem(kConfigureScanChannels, Translate(u"Scan for Channels..."));
    pRoot->AddItem(kConfigureEditChannels, Translate(u"Edit Channel List..."));
    VXMenuResult result;
    menu.Track(result, VXRect(rcButton.left, rcButton.top, rcButton.right, rcButton.bottom));
    if (result.m_nId == kConfigureSettings)
        (void)ShowTelevisionOptions();
    if (result.m_nId == kConfigureLoadGuide) {
        SetProgramGuideWizardOwner(VXWndRef::FromHwnd(::GetAncestor(GetHwnd(), GA_ROOT)));
        (void)LoadProgramGuide(true, false);
    }
    if (result.m_nId == kConfigureScanChannels)
        OpenTVChannelScan();
    if (result.m_nId == kConfigureEditChannels)
        ShowTVChannelListDialog(VXWndRef::FromHwnd(::GetAncestor(GetHwnd(), GA_ROOT)));
}

CWString CTVGuideWnd::ScanStatusText(int nScanned, int nTotal)
{
    CWString strLoading = Translate(u"Loading program guide... (may take several minutes)");
    // A total of 0, as before the first result file, leaves the count out; 3 and 12 append " (3 of
    // 12 complete)".
    if (nTotal > 0)
        strLoading += CWString::FormatNew(Translate(u" (%d of %d complete)").GetString(), nScanned, nTotal);
    return strLoading;
}

CWString CTVGuideWnd::GetStatusText() const
{
    if (const CTVGuideScanner* pScanner = GetTVGuideScanner(false); pScanner && pScanner->IsRunning())
        return ScanStatusText(pScanner->GetAlreadyScanned(), pScanner->GetTotal());
    CSettingsKey key;
    const CWString strLast = key.Open(u"Properties") ? key.ReadString(u"EPG - Last Refresh") : CWString();
    const CDateTime last = CDateTime::Parse(strLast);
    CWString strWhen;
    // A time whose value is 0 and one that cannot be formatted both read as "Never refreshed".
    if (last.GetValue() == 0 || !last.FormatLocale(strWhen, CWString(), CWString(), CWString(), true))
        strWhen = Translate(u"Never refreshed");
    return CWString::FormatNew(Translate(u"Program guide last refreshed: %s").GetString(), strWhen.GetString());
}

void CTVGuideWnd::UpdateStatusText()
{
    if (m_hStatus)
        ::SetWindowTextW(m_hStatus, GetStatusText().GetString());
}

int CTVGuideWnd::GetFilter() const
{
    const LRESULT nFilter = m_hFilters ? ::SendMessageW(m_hFilters, TCM_GETCURSEL, 0, 0) : 0;
    // The tab control answers -1 when no tab is selected; that counts as All Programs.
    return nFilter < 0 ? 0 : static_cast<int>(nFilter);
}

void CTVGuideWnd::OnChannelSelectionChanged()
{
    RefreshPrograms();
}

void CTVGuideWnd::RefreshPrograms()
{
    if (!m_spPrograms || !m_spPrograms->GetHwnd())
        return;
    // The key is taken before filling, because selection changes raised by the fill reach OnNotify
    // and can switch the header to another programme.
    const int nShown = m_spHeader->GetShownKey();
    m_spPrograms->Fill();
    m_spHeader->ShowProgram(nShown);
}

// Works from the top down: header, time and date row, then two columns that end above the status
// line. The left column stacks filters, "Configure..." and channels; the programmes take the
// remaining width.
void CTVGuideWnd::Layout()
{
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    VXRect rc(rcClient.left, rcClient.top, rcClient.right, rcClient.bottom);
    rc.left += kMargin;
    rc.top += kMargin;
    rc.right -= kMargin;
    rc.bottom -= kMargin;
    const int nHeader = m_spHeader->GetPreferredHeight();
    Place(m_spHeader->GetHwnd(), rc.left, rc.top, rc.Width(), nHeader);
    m_spHeader->Layout();
    int y = rc.top + nHeader + kMargin;
    int x = rc.left;
    Place(m_hTimeLabel, x, y + 4, kBoxLabelWidth, kRowHeight - 4);
    x += kBoxLabelWidth;
    // A combo box's height includes its dropped list, so eight rows here and ten for the date are
    // room for the list, not the closed box.
    Place(m_hTimeBox, x, y, kTimeBoxWidth, kRowHeight * 8);
    x += kTimeBoxWidth + kMargin;
    Place(m_hDateLabel, x, y + 4, kBoxLabelWidth, kRowHeight - 4);
    x += kBoxLabelWidth;
    // The date box gives way to Set To Now but keeps 40 pixels. With x = 206, a client width of
    // 800 leaves 488 and gives 220, 400 leaves 88 and gives 88, and 300 leaves -12 and gives 40.
    Place(m_hDateBox, x, y, std::max(std::min(kDateBoxWidth, rc.right - kSetToNowWidth - kMargin - x), 40),
          kRowHeight * 10);
    Place(m_hSetToNow, rc.right - kSetToNowWidth, y, kSetToNowWidth, kRowHeight);
    y += kRowHeight + kMargin;
    const int nBottom = rc.bottom - kRowHeight - kMargin;
    Place(m_hStatus, rc.left, rc.bottom - kRowHeight, rc.Width(), kRowHeight);
    Place(m_hFilters, rc.left, y, kChannelColumnWidth, kFiltersHeight);
    const int yConfigure = y + kFiltersHeight;
    Place(m_hConfigure, rc.left, yConfigure, kChannelColumnWidth, kRowHeight);
    const int yChannels = yConfigure + kRowHeight + kMargin;
    Place(m_spChannels->GetHwnd(), rc.left, yChannels, kChannelColumnWidth, nBottom - yChannels);
    const int xPrograms = rc.left + kChannelColumnWidth + kMargin;
    Place(m_spPrograms->GetHwnd(), xPrograms, y, rc.right - xPrograms, nBottom - y);
    LogLayout();
}

void CTVGuideWnd::LogLayout()
{
    RECT rcList{};
    ::GetWindowRect(m_spPrograms->GetHwnd(), &rcList);
    CWString strTabs;
    for (int nTab = 0; nTab < 3; ++nTab) {
        RECT rcTab{};
        ::SendMessageW(m_hFilters, TCM_GETITEMRECT, static_cast<WPARAM>(nTab), reinterpret_cast<LPARAM>(&rcTab));
        // Tab rectangles are relative to the tab control, so the centre is converted before it is
        // logged beside the screen rectangles.
        POINT ptCentre{(rcTab.left + rcTab.right) / 2, (rcTab.top + rcTab.bottom) / 2};
        ::ClientToScreen(m_hFilters, &ptCentre);
        strTabs += CWString::FormatNew(u" %d,%d", static_cast<int>(ptCentre.x), static_cast<int>(ptCentre.y));
    }
    RECT rcConfigure{};
    ::GetWindowRect(m_hConfigure, &rcConfigure);
    LogLine(eLogTV, u"CTVGuideWnd::Layout", u"Programmes at %d,%d,%d,%d; filters at%s; configure at %d,%d",
            static_cast<int>(rcList.left), static_cast<int>(rcList.top), static_cast<int>(rcList.right),
            static_cast<int>(rcList.bottom), strTabs.GetString(),
            static_cast<int>((rcConfigure.left + rcConfigure.right) / 2),
            static_cast<int>((rcConfigure.top + rcConfigure.bottom) / 2));
}

void CTVGuideWnd::OnSize(UINT nType, int cx, int cy)
{
    VXWnd::OnSize(nType, cx, cy);
    // Sizes can arrive during creation. m_spPrograms is created last of the three panes, so its
    // window proves the other two exist; a zero size, as when minimized, is ignored.
    if (m_spPrograms && m_spPrograms->GetHwnd() && cx > 0 && cy > 0)
        Layout();
}

// The selection timer serves as a one-shot: Windows would repeat it, so it is killed before the
// refresh.
void CTVGuideWnd::OnTimer(UINT_PTR nId)
{
    if (nId != kSelectionTimer) {
        VXWnd::OnTimer(nId);
        return;
    }
    ::KillTimer(GetHwnd(), kSelectionTimer);
    OnChannelSelectionChanged();
}

void PaintGuideFace(const PAINTSTRUCT& paint)
{
    ::FillRect(paint.hdc, &paint.rcPaint, ::GetSysColorBrush(COLOR_BTNFACE));
}

void CTVGuideWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    PaintGuideFace(*pPaint);
}

void CTVGuideWnd::OnNotify(const NMHDR& header)
{
    // Another filter starts again from "All Channels".
    if (header.idFrom == kFiltersId && header.code == TCN_SELCHANGE) {
        m_spChannels->Fill(true, false);
        return;
    }
    if (header.code != LVN_ITEMCHANGED)
        return;
    // Changes caused by filling the channel list are skipped. Other channel changes wait for the
    // timer because they refill the programme list; a programme change just updates the header and
    // is handled at once.
    if (header.idFrom == kChannelListId && !m_spChannels->IsFilling())
        ::SetTimer(GetHwnd(), kSelectionTimer, kSelectionDelayMs, nullptr);
    else if (header.idFrom == kProgramListId)
        m_spHeader->ShowProgram(m_spPrograms->GetSelectedKey());
}

LRESULT CTVGuideWnd::OnHVCommand(int nCode, intptr_t nParam)
{
    switch (nCode) {
    // A player notification counts if bit 0x40 is set: 0x41 goes on to the refresh, 0x01 is
    // dropped.
    case HVC_NOTIFY_PLAYER:
        if (!(nParam & kTrackChangeBit))
            return 0;
        [[fallthrough]];
    case HVC_NOTIFY_SEARCH_CHANGED:
    case HVC_NOTIFY_TV_SCHEDULE_CHANGED:
    case HVC_NOTIFY_TV_GUIDE_CHANGED:
        UpdateStatusText();
        RefreshPrograms();
        return 0;
    case HVC_NOTIFY_TV_CHANNELS_CHANGED:
        m_spChannels->Fill(true, true);
        return 0;
    default:
        return 0;
    }
}

LRESULT CTVGuideWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND)
        return OnHVCommand(static_cast<int>(wParam), static_cast<intptr_t>(lParam));
    // The notification goes on to the base class too, unlike the clicks and choices below, which
    // end here with 0.
    if (nMessage == WM_NOTIFY && lParam)
        OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    if (nMessage == WM_COMMAND && LOWORD(wParam) == kSetToNowId && HIWORD(wParam) == BN_CLICKED) {
        SetToNow();
        return 0;
    }
    if (nMessage == WM_COMMAND && LOWORD(wParam) == kConfigureId && HIWORD(wParam) == BN_CLICKED) {
        ShowConfigureMenu();
        return 0;
    }
    if (nMessage == WM_COMMAND && (LOWORD(wParam) == kDateBoxId || LOWORD(wParam) == kTimeBoxId) &&
        HIWORD(wParam) == CBN_SELCHANGE) {
        OnDateOrTimeChanged();
        return 0;
    }
    return VXWnd::WindowProc(nMessage, wParam, lParam);
}
