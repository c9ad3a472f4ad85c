#include "media/tv/GuideWindow.h"

#include "app/core/HVCommand.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Static.h"
#include "platform/controls/TabControl.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

constexpr const char16_t* kGuideClass = u"Vantrel EPG Class";
constexpr UINT kChannelListId = 101;
constexpr UINT kProgramListId = 102;
constexpr UINT kSetToNowId = 103;
constexpr UINT kStatusId = 104;
constexpr UINT kFiltersId = 105;
// Three rows of tabs in the narrow column, plus the gap under them.
constexpr int kFiltersHeight = 3 * 22 + 12;
constexpr UINT_PTR kSelectionTimer = 1;
constexpr UINT kSelectionDelayMs = 50;
constexpr int kMargin = 8;
constexpr int kRowHeight = 24;
constexpr int kChannelColumnWidth = 130;
constexpr int kSetToNowWidth = 90;
constexpr intptr_t kTrackChangeBit = 0x40;
constexpr int HVC_NOTIFY_SEARCH_CHANGED = 34060;

HWND MakeControl(HWND hParent, const char16_t* pszClass, const CWString& strText, DWORD dwStyle, UINT nId)
{
    RegisterStandardControls();
    const HWND hWnd = ::CreateWindowExW(0, pszClass, strText.GetString(), WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10,
                                        hParent, reinterpret_cast<HMENU>(static_cast<intptr_t>(nId)), nullptr, nullptr);
    if (hWnd)
        ::SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return hWnd;
}

void Place(HWND hWnd, int x, int y, int cx, int cy)
{
    if (hWnd)
        ::SetWindowPos(hWnd, nullptr, x, y, std::max(cx, 1), std::max(cy, 1), SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CTVGuideWnd::CTVGuideWnd() = default;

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
    if (!m_spHeader->CreateHeader(refThis) || !m_spChannels->CreateList(refThis, kChannelListId) ||
        !m_spPrograms->CreateList(refThis, kProgramListId))
        return false;
    m_hSetToNow = MakeControl(GetHwnd(), u"Button", Translate(u"Set To Now"), WS_TABSTOP, kSetToNowId);
    m_hStatus = MakeControl(GetHwnd(), u"Static", CWString(), SS_LEFT | SS_NOPREFIX, kStatusId);
    RegisterTabControl();
    m_hFilters = MakeControl(GetHwnd(), WC_TABCONTROLW, CWString(), TCS_MULTILINE, kFiltersId);
    int nFilter = 0;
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
    CDateTime chosen;
    (void)chosen.SetParts(time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                          time.GetMinute() < 30 ? 0 : 30, 0);
    return chosen;
}

void CTVGuideWnd::SetToNow()
{
    m_chosen = HalfHourOf(GetCurrentTimeAsDate());
    RefreshPrograms();
}

CWString CTVGuideWnd::GetStatusText() const
{
    CSettingsKey key;
    const CWString strLast = key.Open(u"Properties") ? key.ReadString(u"EPG - Last Refresh") : CWString();
    const CDateTime last = CDateTime::Parse(strLast);
    CWString strWhen;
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
    const int nShown = m_spHeader->GetShownKey();
    m_spPrograms->Fill();
    m_spHeader->ShowProgram(nShown);
}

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
    Place(m_hSetToNow, rc.right - kSetToNowWidth, y, kSetToNowWidth, kRowHeight);
    y += kRowHeight + kMargin;
    const int nBottom = rc.bottom - kRowHeight - kMargin;
    Place(m_hStatus, rc.left, rc.bottom - kRowHeight, rc.Width(), kRowHeight);
    Place(m_hFilters, rc.left, y, kChannelColumnWidth, kFiltersHeight);
    const int yChannels = y + kFiltersHeight + kMargin;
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
        POINT ptCentre{(rcTab.left + rcTab.right) / 2, (rcTab.top + rcTab.bottom) / 2};
        ::ClientToScreen(m_hFilters, &ptCentre);
        strTabs += CWString::FormatNew(u" %d,%d", static_cast<int>(ptCentre.x), static_cast<int>(ptCentre.y));
    }
    LogLine(eLogTV, u"CTVGuideWnd::Layout", u"Programmes at %d,%d,%d,%d; filters at%s", static_cast<int>(rcList.left),
            static_cast<int>(rcList.top), static_cast<int>(rcList.right), static_cast<int>(rcList.bottom),
            strTabs.GetString());
}

void CTVGuideWnd::OnSize(UINT nType, int cx, int cy)
{
    VXWnd::OnSize(nType, cx, cy);
    if (m_spPrograms && m_spPrograms->GetHwnd() && cx > 0 && cy > 0)
        Layout();
}

void CTVGuideWnd::OnTimer(UINT_PTR nId)
{
    if (nId != kSelectionTimer) {
        VXWnd::OnTimer(nId);
        return;
    }
    ::KillTimer(GetHwnd(), kSelectionTimer);
    OnChannelSelectionChanged();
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
    if (header.idFrom == kChannelListId && !m_spChannels->IsFilling())
        ::SetTimer(GetHwnd(), kSelectionTimer, kSelectionDelayMs, nullptr);
    else if (header.idFrom == kProgramListId)
        m_spHeader->ShowProgram(m_spPrograms->GetSelectedKey());
}

LRESULT CTVGuideWnd::OnHVCommand(int nCode, intptr_t nParam)
{
    switch (nCode) {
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
    if (nMessage == WM_NOTIFY && lParam)
        OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    if (nMessage == WM_COMMAND && LOWORD(wParam) == kSetToNowId && HIWORD(wParam) == BN_CLICKED) {
        SetToNow();
        return 0;
    }
    return VXWnd::WindowProc(nMessage, wParam, lParam);
}
