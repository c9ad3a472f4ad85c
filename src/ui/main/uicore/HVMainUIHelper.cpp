#include "ui/main/uicore/HVMainUIHelper.h"

#include <algorithm>
#include <memory>

#include "app/core/UICore.h"
#include "app/frame/MainUIHelper.h"
#include "platform/base/Time.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegion.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "system/window/WindowRelations.h"
#include "ui/framework/kit/LayeredWindows.h"
#include "ui/framework/PopupAnimation.h"
#include "ui/main/playerbar/PlayerBarFamilies.h"
#include "ui/main/uicore/LayoutRow.h"
#include "ui/main/uicore/MainLayout.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

constexpr int kSettingAlwaysOnTop = 4;
constexpr int kModeSlim = -997;
constexpr int kModeDisplayFullScreen = -995;
constexpr int kModeDivanta = -994;
constexpr const char16_t* kFrameSkinWindow = u"MainFrame";

// The sizes the stand-ins ask for.
const VXSize kTreeSize{190, 240};
const VXSize kActionSize{190, 160};
const VXSize kStatusSize{-1, 24};
const VXSize kBorderSize{6, -1};

// Describes a strip with one fixed size: nSize is the second of the nine layout values and the
// other eight are the same for every frame part, so callers differ in name, kind, size and window
// alone.
SMainLayoutOptions FramePartOptions(const char16_t* pszName, int nKind, int nSize, HWND hWnd)
{
    SMainLayoutOptions options;
    options.strName = pszName;
    options.nKind = nKind;
    const int anValues[9] = {0, nSize, -1, 0, 0, 1, 1, 1, 1};
    std::copy(std::begin(anValues), std::end(anValues), options.anValues);
    options.content.hWnd = hWnd;
    return options;
}

bool IsFullScreenMode(int nMode)
{
    return nMode == kModeDisplayFullScreen || nMode == kModeDivanta;
}

// The full-screen player bar floats translucent over the display.
constexpr int kFloatingPlayerBarAlpha = 210;
// Idle time is checked on timer ticks 250 ms apart, so hiding happens on the first tick that finds
// more than this much time gone, not at the exact limit.
constexpr DWORD kIdleHideMs = 500;
constexpr DWORD kIdleHideOverFramePartsMs = 10000;
constexpr const char16_t* kMenuWindowClass = u"Vantrel Menu Class";
constexpr const char16_t* kFrameWindowClass = u"ZNFrame";

// A static inside the function is built on first use, so a setter may run during another file's
// static initialisation. The maker stays empty until one is installed, and callers test it before
// calling.
FNavigationTreeMaker& NavigationTreeMaker()
{
    static FNavigationTreeMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

void SetNavigationTreeMaker(FNavigationTreeMaker fnMaker)
{
    NavigationTreeMaker() = std::move(fnMaker);
}

namespace {
FActionWindowsMaker& ActionWindowsMaker()
{
    static FActionWindowsMaker s_fnMaker;
    return s_fnMaker;
}
} // namespace

void SetActionWindowsMaker(FActionWindowsMaker fnMaker)
{
    ActionWindowsMaker() = std::move(fnMaker);
}

namespace {
FSearchBoxMaker& SearchBoxMaker()
{
    static FSearchBoxMaker s_fnMaker;
    return s_fnMaker;
}
} // namespace

namespace {

FStatusBarMaker& StatusBarMaker()
{
    static FStatusBarMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

void SetStatusBarMaker(FStatusBarMaker fnMaker)
{
    StatusBarMaker() = std::move(fnMaker);
}

void SetSearchBoxMaker(FSearchBoxMaker fnMaker)
{
    SearchBoxMaker() = std::move(fnMaker);
}

// Computes the rectangle in the monitor's own coordinates. For a monitor 1920 by 1080 at the
// origin, 0.65 of the width is 1248, the left edge is (1920 - 1248) / 2 = 336 and the top is 5; a
// negative nHeight then gives a height of 1075.
RECT FloatingPlayerBarRect(const RECT& rcMonitor, int nHeight)
{
    const int cx = rcMonitor.right - rcMonitor.left;
    const int cy = rcMonitor.bottom - rcMonitor.top;
    double dWidth = 600;
    if (cx * 0.65 > 600)
        dWidth = cx * 0.65;
    // The floor of 240 is applied after the 0.95 cap and wins over it: on a width of 200 the cap
    // gives 190, the result is 240, and the centred bar sticks out 20 on each side.
    dWidth = std::max(std::min(dWidth, cx * 0.95), 240.0);
    const int nWidth = static_cast<int>(dWidth);
    const int nTop = rcMonitor.top + static_cast<int>(cy * 0.005);
    const int nBarHeight = nHeight < 0 ? rcMonitor.bottom - nTop : nHeight;
    const int nLeft = rcMonitor.left + (cx - nWidth) / 2;
    return RECT{nLeft, nTop, nLeft + nWidth, nTop + nBarHeight};
}

CHVMainUIHelper::CHVMainUIHelper(CMainUIWnd& mainUI) : m_mainUI(mainUI)
{
    m_mainUI.WriteMUIInt(u"Visualizations Visible", 1, true);
    // Layout and LayoutViews read these two widths back with a fallback of 0, so without the
    // stored values the tree column and the views would have no minimum.
    m_mainUI.WriteMUIInt(kMUIMinimumTreeWidth, 190, true);
    m_mainUI.WriteMUIInt(kMUIMinimumRightViewWidth, 150, true);
}

CHVMainUIHelper::~CHVMainUIHelper() = default;

VXWndPtr<CMainUIPartWnd> CHVMainUIHelper::MakePart(const CWString& strCaption, COLORREF crFill, VXSize idealSize)
{
    auto spPart = MakeVXWnd<CMainUIPartWnd>(strCaption, crFill, idealSize);
    if (!spPart->CreatePart(VXWndRef::FromHwnd(m_mainUI.GetHwnd())))
        return nullptr;
    return spPart;
}

// Leaves m_spSearchBox null when no maker is installed or the maker fails; the code that uses the
// box has to accept that.
void CHVMainUIHelper::CreateSearchBox()
{
    if (const FSearchBoxMaker& fnSearch = SearchBoxMaker()) {
        m_spSearchBox = fnSearch(VXWndRef::FromHwnd(m_mainUI.GetHwnd()));
        if (m_spSearchBox)
            ::ShowWindow(m_spSearchBox->GetHwnd(), SW_HIDE);
    }
}

// Needs the search box to have been made already, because the bar receives a plain pointer to it,
// null if there is none. The box itself stays owned by this helper.
void CHVMainUIHelper::CreatePlayerBar()
{
    auto spPlayerBar = MakePlayerBarForSkinFamily(GetCurrentSkinFamily());
    if (spPlayerBar->Create(VXWndRef::FromHwnd(m_mainUI.GetHwnd()))) {
        // The bar lays the search box out, or hides it where it has no place for it.
        if (m_mainUI.GetUIMode() != kModeSlim || spPlayerBar->HostsSearchBoxInSlimView())
            spPlayerBar->HostSearchBox(m_spSearchBox.get());
        // The member is set only after the window exists, so a failed creation leaves it null and
        // the layout and size code treats the bar as absent.
        m_spPlayerBar = std::move(spPlayerBar);
    }
}

// The order matters: the search box comes before the player bar that hosts it, and the player bar
// before the menu bar, which may become its child.
void CHVMainUIHelper::CreateParts()
{
    CreateSearchBox();
    if (const FStatusBarMaker& fnStatus = StatusBarMaker())
        m_spStatusBar = fnStatus(VXWndRef::FromHwnd(m_mainUI.GetHwnd()));
    if (!m_spStatusBar)
        m_spStatusBar = MakePart(Translate(u"Ready"), kMainUIStatusColor, kStatusSize);
    if (const FNavigationTreeMaker& fnTree = NavigationTreeMaker())
        m_spTree = fnTree(VXWndRef::FromHwnd(m_mainUI.GetHwnd()));
    if (!m_spTree)
        m_spTree = MakePart(Translate(u"Navigation"), kMainUITreeColor, kTreeSize);
    if (const FActionWindowsMaker& fnActions = ActionWindowsMaker())
        m_spActionWindows = fnActions(VXWndRef::FromHwnd(m_mainUI.GetHwnd()));
    if (!m_spActionWindows)
        m_spActionWindows = MakePart(Translate(u"Actions"), kMainUIActionColor, kActionSize);
    CreatePlayerBar();
    // A skinned bar places the menu bar in its top row; otherwise it stands in its own strip
    // until the top bar that hosts it exists.
    CreateMenuBar(m_spPlayerBar && m_spPlayerBar->GetMenuBarHost() ? m_spPlayerBar.get() : nullptr);
    m_spLeftBorder = MakeBorder(u"LeftBorder");
    m_spRightBorder = MakeBorder(u"RightBorder");
}

// The menu bar goes before the player bar because it may be a child window of it, and destroying a
// parent window destroys its children too. Creation then follows the same order as in CreateParts.
void CHVMainUIHelper::RecreateBars()
{
    CLogScope scope(eLogGeneral, u"CHVMainUIHelper::RecreateBars");
    DestroyPart(m_spSearchBox);
    DestroyPart(m_spMenuBar);
    DestroyPart(m_spPlayerBar);
    CreateSearchBox();
    CreatePlayerBar();
    // The new bar was not there for the last OnModeChanged, so the floating or docked state and
    // the animation setting of the current mode are applied to it here.
    PlacePlayerBarForMode();
    CreateMenuBar(m_spPlayerBar && m_spPlayerBar->GetMenuBarHost() ? m_spPlayerBar.get() : nullptr);
}

// The host bar decides both the parent window and the skin data passed to Create. With a null host
// the menu bar is a child of the main UI window and LayoutFrameParts or the slim layout gives it a
// strip.
void CHVMainUIHelper::CreateMenuBar(CPlayerBarWnd* pHostBar)
{
    m_spMenuBar = MakeVXWnd<CHVToolbarWnd>(BarKindTop);
    const HWND hParent = pHostBar ? pHostBar->GetHwnd() : m_mainUI.GetHwnd();
    if (!m_spMenuBar->Create(VXWndRef::FromHwnd(hParent), pHostBar ? pHostBar->GetMenuBarHost() : nullptr, nullptr)) {
        m_spMenuBar.reset();
        return;
    }
    if (pHostBar)
        pHostBar->HostMenuBar(m_spMenuBar.get());
    const VXToolbarItemList& items = m_spMenuBar->GetItems();
    CWString strTitles;
    for (int i = 0; i < items.GetSize(); ++i)
        strTitles += (i ? u", " : u"") + items[i].m_strTooltip;
    LogLine(eLogGeneral, u"CHVMainUIHelper::CreateMenuBar", u"Menu bar: %s", strTitles);
}

VXWndPtr<CSkinBarWnd> CHVMainUIHelper::MakeBorder(const char16_t* pszItem)
{
    auto spBar = MakeVXWnd<CSkinBarWnd>();
    spBar->SetSkinNames(kFrameSkinWindow, pszItem);
    if (!VXWnd::CreateChildWindow(spBar.get(), CWString(), CMainUIPartWnd::c_pszClassName,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                                  VXWndRef::FromHwnd(m_mainUI.GetHwnd())))
        return nullptr;
    return spBar;
}

// Takes the menu bar down before the player bar that may be its parent. DestroyPart checks that
// each window still exists and clears the pointer, so a repeated call does no harm.
void CHVMainUIHelper::Destroy()
{
    CLogScope scope(eLogGeneral, u"CHVMainUIHelper::Destroy");
    scope.Log(u"Destroying action windows");
    DestroyPart(m_spActionWindows);
    scope.Log(u"Destroying menu bars");
    DestroyPart(m_spMenuBar);
    scope.Log(u"Destroying player");
    DestroyPart(m_spPlayerBar);
    scope.Log(u"Destroying borders");
    DestroyPart(m_spLeftBorder);
    DestroyPart(m_spRightBorder);
    scope.Log(u"Destroying search control");
    DestroyPart(m_spSearchBox);
    scope.Log(u"Destroying status bar");
    DestroyPart(m_spStatusBar);
    scope.Log(u"Destroying tree");
    DestroyPart(m_spTree);
    scope.Log(u"Destroying playback display");
    DestroyPart(m_spPlaybackDisplay);
    // A full-screen mode that hid the cursor does not leave it hidden.
    m_bCursorShown = true;
    ApplyCursorState();
}

// Each mode takes its own branch: Divanta and the display view fill the root with one window, the
// slim view with the player bar, and the standard modes build tree column, views and frame parts.
int CHVMainUIHelper::Layout(CPaneLayout& root)
{
    // Cleared first so that the modes that return early do not leave the strips of an earlier mode
    // for IsCursorOverFrameParts.
    m_rcFrameSizes = RECT{};
    const int nMode = m_mainUI.GetUIMode();
    const int nBase = NormalizeUIMode(nMode);
    ShowSearchBoxForMode();
    if (nBase == 3) {
        root.SetContent(u"Main Frame - Divanta", SPaneTarget{m_mainUI.GetFullScreenContainer(), nullptr});
        return 1;
    }
    if (nMode == kModeSlim) {
        root.SetContent(u"Main Frame - Player", SPaneTarget{GetPlayerBar(), nullptr});
        if (const int nMenuHeight = GetSlimMenuBarHeight(); nMenuHeight > 0)
            AddMainLayoutPane(root, EMainLayoutSide::Above,
                              FramePartOptions(u"Main Frame - Menu Bar", 1, nMenuHeight, GetMenuBar()));
        return 1;
    }
    if (nBase == 2) {
        const HWND hDisplay = GetPlaybackDisplay();
        root.SetContent(u"Main Frame - Playback Display", SPaneTarget{hDisplay, nullptr});
        if (!m_bPlayerBarShown) {
            // The bar gets no pane while hidden, yet its size is still recorded:
            // IsCursorOverFrameParts needs the strip to know when the mouse has reached the place
            // that brings the bar back.
            GetFrameSizes(m_rcFrameSizes);
            return 1;
        }
        LayoutFrameParts(root, m_rcFrameSizes);
        if (IsFullScreenMode(nMode))
            root.SetPaneMargins(SPaneTarget{hDisplay, nullptr}, RECT{}, m_rcFrameSizes);
        return 1;
    }
    // The sub-layout is built now but placed further down, to the right of the tree column, once
    // that column has become the root's content. The frame parts follow last and so surround both.
    CPaneLayout* pViews = LayoutViews(root);
    int nTreeWidth = -1;
    // The application's helper gives the tree column: it puts the logo window of some skins
    // over the tree.
    if (CHVPlayerAppMainUIHelper* pAppHelper = m_mainUI.GetAppHelper())
        pAppHelper->AddTreeColumn(root, nTreeWidth);
    else
        LayoutTreeColumn(root, nTreeWidth);
    const int nMinimumTree = m_mainUI.ReadMUIInt(kMUIMinimumTreeWidth, 0);
    const int nMinimumRight = m_mainUI.ReadMUIInt(kMUIMinimumRightViewWidth, 0);
    SMainLayoutOptions options;
    options.strName = u"Main Frame - Right View";
    options.content.pLayout = pViews;
    if (m_mainUI.IsAutoSizeTree()) {
        options.nKind = 3;
        // The tree's preferred width is raised to the minimum: a tree that asks for 150 with a
        // minimum of 190 passes 190. A width still at -1 ends at the minimum as well.
        const int anValues[9] = {
            -1, -1, nMinimumTree, nMinimumTree, nMinimumRight, 1, 0, std::max(nTreeWidth, nMinimumTree), 0x10000};
        std::copy(std::begin(anValues), std::end(anValues), options.anValues);
    } else {
        options.nKind = 1;
        const int anValues[9] = {-1, -1, nMinimumTree, nMinimumTree, nMinimumRight, 1, 0, 1, 1};
        std::copy(std::begin(anValues), std::end(anValues), options.anValues);
    }
    AddMainLayoutPane(root, EMainLayoutSide::Right, options);
    LayoutFrameParts(root, m_rcFrameSizes);
    return 1;
}

// The tree's ideal height and the action window's preferred height go into the last two values of
// the pane; the ideal width returns through nTreeWidth for the split that Layout makes afterwards.
int CHVMainUIHelper::LayoutTreeColumn(CPaneLayout& root, int& nTreeWidth)
{
    const HWND hTree = GetTree();
    root.SetContent(u"Main Frame - Tree", SPaneTarget{hTree, nullptr});
    const SIZE treeSize = m_mainUI.GetIdealSize(hTree);
    SMainLayoutOptions options;
    options.strName = u"Main Frame - Action Window";
    options.nKind = 3;
    const int anValues[9] = {0, -1, -1, 0, 0, 1, 1, treeSize.cy, m_mainUI.GetActionWindowsPreferredHeight()};
    std::copy(std::begin(anValues), std::end(anValues), options.anValues);
    options.content.hWnd = GetActionWindows();
    AddMainLayoutPane(root, EMainLayoutSide::Below, options);
    root.SetResizeNotify(GetActionWindows());
    nTreeWidth = treeSize.cx;
    return 1;
}

// Tries the skin item's width, then the border window's ideal width, then 6. Without a skin width
// and without a border window the result is 0, since nothing could fill the strip.
int CHVMainUIHelper::BorderWidth(const char16_t* pszItem, const VXWndPtr<CSkinBarWnd>& spBorder)
{
    const SIZE size = m_mainUI.GetSkinItemSize(kFrameSkinWindow, pszItem);
    if (size.cx > 0)
        return size.cx;
    if (!spBorder)
        return 0;
    // A skin without the border item keeps a plain strip of the kit's face.
    const int nWidth = spBorder->GetIdealSize().cx;
    return nWidth > 0 ? nWidth : kBorderSize.cx;
}

// The RECT carries four thicknesses, not corners. A missing status bar, or one with a negative
// ideal height, falls back to the height of the skin's bottom border.
void CHVMainUIHelper::GetFrameSizes(RECT& rcSizes)
{
    rcSizes.left = BorderWidth(u"LeftBorder", m_spLeftBorder);
    rcSizes.top = m_spPlayerBar ? m_spPlayerBar->GetIdealSize().cy : 0;
    rcSizes.right = BorderWidth(u"RightBorder", m_spRightBorder);
    rcSizes.bottom = m_spStatusBar ? m_spStatusBar->GetIdealSize().cy : -1;
    if (rcSizes.bottom < 0)
        rcSizes.bottom = m_mainUI.GetSkinItemSize(kFrameSkinWindow, u"BottomBorder").cy;
}

bool CHVMainUIHelper::HasFullScreenPlayerItem() const
{
    // The frame's top border is the skin's full-screen player only in the full-screen modes.
    const CVXSkinning* pSkinning = GetSkinning(false);
    return IsFullScreenMode(m_mainUI.GetUIMode()) && pSkinning &&
           pSkinning->GetItem(kFrameSkinWindow, u"FullscreenPlayer") != nullptr;
}

// Every pane is added around what the tree already holds, so the order of the calls sets the
// nesting: the status strip runs below both borders, and the menu bar, added last, stands above
// the player.
void CHVMainUIHelper::LayoutFrameParts(CPaneLayout& root, RECT& rcSizes)
{
    GetFrameSizes(rcSizes);
    if (IsFullScreenMode(m_mainUI.GetUIMode())) {
        if (HasFullScreenPlayerItem()) {
            // Here the bar is a floating window outside the layout, so no pane is added and the
            // reported sizes are zero.
            rcSizes = RECT{};
            return;
        }
        AddMainLayoutPane(root, EMainLayoutSide::Above,
                          FramePartOptions(u"Main Frame - Player", 1, rcSizes.top, GetPlayerBar()));
        rcSizes.left = rcSizes.right = rcSizes.bottom = 0;
        return;
    }
    AddMainLayoutPane(root, EMainLayoutSide::Left,
                      FramePartOptions(u"Main Frame - Left Border", 1, rcSizes.left, GetLeftBorder()));
    AddMainLayoutPane(root, EMainLayoutSide::Right,
                      FramePartOptions(u"Main Frame - Right Border", 2, rcSizes.right, GetRightBorder()));
    AddMainLayoutPane(root, EMainLayoutSide::Below,
                      FramePartOptions(u"Main Frame - Status", 2, rcSizes.bottom, GetStatusBar()));
    root.SetResizeNotify(GetStatusBar());
    // A bar that asks for a width of its own is an upright panel: it stands at the left.
    const int nPanelWidth = m_spPlayerBar ? m_spPlayerBar->GetIdealSize().cx : -1;
    if (nPanelWidth > 0)
        AddMainLayoutPane(root, EMainLayoutSide::Left,
                          FramePartOptions(u"Main Frame - Player", 1, nPanelWidth, GetPlayerBar()));
    else
        AddMainLayoutPane(root, EMainLayoutSide::Above,
                          FramePartOptions(u"Main Frame - Player", 1, rcSizes.top, GetPlayerBar()));
    // A menu bar hosted by the player bar is already placed inside it; a strip of its own would
    // lay the same window out twice.
    if (m_spMenuBar && !(m_spPlayerBar && m_spPlayerBar->IsHostingMenuBar()))
        AddMainLayoutPane(root, EMainLayoutSide::Above,
                          FramePartOptions(u"Main Frame - Menu Bar", 1, m_spMenuBar->GetIdealSize().cy, GetMenuBar()));
}

// Builds one tab set per group and puts them in a row. The row and tab cells are handed to pViews
// through AdoptCell, while the returned layout is a plain pointer that Layout places.
CPaneLayout* CHVMainUIHelper::LayoutViews(CPaneLayout& root)
{
    CPaneLayout* pViews = root.AddSubLayout();
    const SMainUISplitViews views = m_mainUI.GetSplitViews();
    const int nMinimum = std::max(m_mainUI.ReadMUIInt(kMUIMinimumRightViewWidth, 0), 0);
    auto spRow = std::make_unique<CLayoutRow>(views.bSideBySide, false);
    std::vector<HWND> ahInRow;
    for (size_t nGroup = 0; nGroup < views.ahGroupViews.size(); ++nGroup) {
        if (!views.ahGroupViews[nGroup])
            continue;
        // A group without its tabs' list (a source of its own) shows its current view alone.
        const bool bHasTabs = nGroup < views.aahGroupTabs.size() && nGroup < views.anGroupCurrent.size();
        const std::vector<HWND> ahTabs = bHasTabs ? views.aahGroupTabs[nGroup]
                                                  : std::vector<HWND>{views.ahGroupViews[nGroup]};
        const int nCurrent = bHasTabs ? views.anGroupCurrent[nGroup] : 0;
        // Another tab becoming current builds the tree again.
        auto spTabs = std::make_unique<CLayoutTabSet>([nCurrent] { return nCurrent; });
        for (const HWND hView : ahTabs) {
            spTabs->AddCell(SLayoutCell{hView});
            ahInRow.push_back(hView);
        }
        CPaneLayout* pGroup = pViews->AddSubLayout();
        // The number comes from the group's index, not from its place in the row: with the second
        // of three groups empty, the names end in 1 and 3.
        pGroup->SetContent(CWString::FormatNew(u"Main Frame - HV View %d", static_cast<int>(nGroup) + 1),
                           SPaneTarget{nullptr, nullptr, pViews->AdoptCell(std::move(spTabs))});
        // Equal shares: a row fits its cells to the area from there.
        spRow->AddCell(SLayoutCell{nullptr, pGroup}, nMinimum, nMinimum);
    }
    // Views outside the row have no pane that could hide them, so they are hidden here. Tabs that
    // are not current count as being in the row and are left to their tab set. IsWindow skips
    // handles of windows already destroyed.
    for (const HWND hView : views.ahAllViews) {
        if (hView && std::find(ahInRow.begin(), ahInRow.end(), hView) == ahInRow.end() && IsWindow(hView))
            ShowWindow(hView, SW_HIDE);
    }
    if (!ahInRow.empty())
        pViews->SetContent(u"Main Frame - HV Views",
                           SPaneTarget{nullptr, nullptr, pViews->AdoptCell(std::move(spRow))});
    return pViews;
}

// A value of -1 leaves that direction free. In the slim view a bar 60 high under a separate menu
// strip of 20 gives (-1, 80), using the same strip height as Layout.
SIZE CHVMainUIHelper::GetFixedSize()
{
    if (m_mainUI.GetUIMode() == kModeSlim)
        return SIZE{-1, m_spPlayerBar ? m_spPlayerBar->GetIdealSize().cy + GetSlimMenuBarHeight() : -1};
    return SIZE{-1, -1};
}

int CHVMainUIHelper::GetSlimMenuBarHeight() const
{
    if (!m_spMenuBar || !m_spMenuBar->GetHwnd() || m_spMenuBar->GetItems().GetSize() == 0 ||
        (m_spPlayerBar && m_spPlayerBar->IsHostingMenuBar()))
        return 0;
    return m_spMenuBar->GetIdealSize().cy;
}

RECT CHVMainUIHelper::GetFrameInsets(const RECT& rc)
{
    return m_mainUI.GetUIMode() == kModeSlim ? rc : RECT{};
}

bool CHVMainUIHelper::StaysOnTop()
{
    return GetSettingsHelper().GetInt(kSettingAlwaysOnTop) != 0 && m_mainUI.GetUIMode() == kModeSlim;
}

void CHVMainUIHelper::SetStatusText(const CWString& strText, bool bSharedMemoryName)
{
    // A caller's text naming a block of shared memory would let any text pick what is read;
    // nothing in this program writes such blocks, so those requests show nothing.
    IMainUIStatusText* pStatus = GetStatusBarText();
    if (!pStatus || bSharedMemoryName)
        return;
    pStatus->SetStatusText(strText);
}

// Tests the strips from the outside in and cuts each one off the window rectangle after its test,
// so the side strips cover only the height between top and bottom. The sizes are those of the last
// layout.
bool CHVMainUIHelper::IsCursorOverFrameParts()
{
    POINT pt{};
    GetCursorPos(&pt);
    RECT rc{};
    if (!GetWindowRect(m_mainUI.GetHwnd(), &rc))
        return false;
    // Right and bottom edges are exclusive, so a strip of size 0 contains no point.
    const auto inside = [&pt](const RECT& rcStrip) {
        return pt.x >= rcStrip.left && pt.x < rcStrip.right && pt.y >= rcStrip.top && pt.y < rcStrip.bottom;
    };
    // A negative player height stands for the whole window, so any point inside the window then
    // counts as over the frame parts.
    const int nTop = m_rcFrameSizes.top < 0 ? rc.bottom - rc.top : m_rcFrameSizes.top;
    if (inside(RECT{rc.left, rc.top, rc.right, rc.top + nTop}))
        return true;
    rc.top += nTop;
    if (inside(RECT{rc.left, rc.bottom - m_rcFrameSizes.bottom, rc.right, rc.bottom}))
        return true;
    rc.bottom -= m_rcFrameSizes.bottom;
    if (inside(RECT{rc.left, rc.top, rc.left + m_rcFrameSizes.left, rc.bottom}))
        return true;
    rc.left += m_rcFrameSizes.left;
    return inside(RECT{rc.right - m_rcFrameSizes.right, rc.top, rc.right, rc.bottom});
}

// The flags are reset first, then the playback display is made or dropped, the bar placed and the
// menu reloaded. The shown state is settled before the caller lays the window out, because Layout
// reads it.
void CHVMainUIHelper::OnModeChanged()
{
    m_bPlayerBarShown = true;
    m_bCursorShown = true;
    const int nMode = m_mainUI.GetUIMode();
    const int nBase = NormalizeUIMode(nMode);
    if (nBase == 2 && !m_spPlaybackDisplay) {
        m_spPlaybackDisplay = MakeVXWnd<CPlaybackDisplayHost>();
        if (!m_spPlaybackDisplay->CreateHost(VXWndRef::FromHwnd(m_mainUI.GetHwnd())))
            m_spPlaybackDisplay.reset();
    } else if (nBase != 2)
        DestroyPart(m_spPlaybackDisplay);
    PlacePlayerBarForMode();
    // The menu bar's titles follow the mode: the slim view has no Edit, and none without the
    // product's slim-view menus.
    if (m_spMenuBar && m_spMenuBar->GetHwnd())
        m_spMenuBar->Reload();
    if (nBase == 2 || nBase == 3) {
        m_bPlayerBarShown = m_bCursorShown = !IsFullScreenMode(nMode);
        // With 0 as the last activity the idle time is normally far past both limits, so the first
        // tick keeps bar and cursor hidden if the mouse rests.
        m_nLastActivity = m_bPlayerBarShown ? GetTickCount() : 0;
        // The timer also runs in the windowed display view, where each tick merely keeps bar and
        // cursor shown. Setting it again under the same id replaces the running one.
        SetTimer(m_mainUI.GetHwnd(), kMainUIFullScreenTimer, kMainUIFullScreenTimerMs, nullptr);
    } else {
        KillTimer(m_mainUI.GetHwnd(), kMainUIFullScreenTimer);
    }
    ApplyCursorState();
}

// ShowCursor moves a counter, and the cursor is visible while that is 0 or more. The early return
// keeps repeated ticks from moving the counter further and further.
void CHVMainUIHelper::ApplyCursorState()
{
    if (m_bCursorShown == !m_bCursorHidden)
        return;
    m_bCursorHidden = !m_bCursorShown;
    if (m_bCursorShown) {
        while (ShowCursor(TRUE) < 0) {
        }
    } else {
        // Counts down until the cursor is really gone: from 0 one call gives -1 and ends the loop,
        // from 2 it takes three calls.
        while (ShowCursor(FALSE) >= 0) {
        }
    }
}

void CHVMainUIHelper::PlacePlayerBarForMode()
{
    const HWND hBar = GetPlayerBar();
    if (!hBar)
        return;
    ShowWindow(hBar, SW_HIDE);
    // No fades over the video of the display view.
    const int nMode = m_mainUI.GetUIMode();
    if (m_spPlayerBar)
        m_spPlayerBar->GetAnimation().SetEnabled(nMode != -996 && nMode != -995);
    const VXWndRef refBar = VXWndRef::FromHwnd(hBar);
    const VXWndRef refMainUI = VXWndRef::FromHwnd(m_mainUI.GetHwnd());
    if (HasFullScreenPlayerItem()) {
        // A tool window of its own, floated over the full-screen display.
        (void)MakeFloating(refBar, true, refMainUI);
        return;
    }
    (void)MakeDocked(VXLayeredWindowApi(), refBar, true, refMainUI);
    // A region set while the bar floated would go on clipping it as a docked child, so it is
    // removed.
    SetWindowRgn(hBar, nullptr, TRUE);
}

// Walks from the focused window up through its parents, and the first popup found decides. Focus
// in a dialog's edit field leads to the dialog and gives true; the main frame and the floating
// player bar do not count. GetFocus sees this thread's windows only, so focus elsewhere gives
// false.
bool CHVMainUIHelper::IsPopupHoldingTheCursor() const
{
    for (HWND hWnd = GetFocus(); hWnd; hWnd = GetParent(hWnd)) {
        if (!(GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_POPUP))
            continue;
        char16_t szClass[64] = {};
        GetClassNameW(hWnd, szClass, 64);
        return CWString(szClass) != kFrameWindowClass && hWnd != GetPlayerBar();
    }
    return false;
}

// Works out the wanted state of bar and cursor from movement and idle time, applies the cursor at
// once and touches the bar only when its state changes.
void CHVMainUIHelper::OnFullScreenTimer(bool bMoved)
{
    if (!IsFullScreenMode(m_mainUI.GetUIMode())) {
        m_bPlayerBarShown = m_bCursorShown = true;
        ApplyCursorState();
        return;
    }
    POINT pt{};
    GetCursorPos(&pt);
    // A caller that reports no movement is checked against the position of the last tick, so
    // movement over windows that send nothing here is noticed too.
    if (!bMoved)
        bMoved = pt.x != m_ptLastCursor.x || pt.y != m_ptLastCursor.y;
    m_ptLastCursor = pt;
    bool bShowBar = false;
    bool bShowCursor = false;
    const DWORD nNow = GetTickCount();
    if (bMoved) {
        bShowCursor = true;
        // Any movement shows the cursor, but a hidden bar returns only when the pointer is over a
        // frame strip and the main UI window is the one under it. A bar already shown stays.
        bShowBar = m_bPlayerBarShown || (IsCursorOverFrameParts() && IsPointOverWindow(m_mainUI.GetHwnd(), 0, pt));
        m_nLastActivity = nNow;
    } else {
        const DWORD nIdleLimit = IsCursorOverFrameParts() ? kIdleHideOverFramePartsMs : kIdleHideMs;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 it is 512. An open menu or popup keeps the present state without renewing the
        // activity time, so hiding can follow on the first tick after it closes.
        if (nNow - m_nLastActivity <= nIdleLimit || FindWindowW(kMenuWindowClass, nullptr) ||
            IsPopupHoldingTheCursor()) {
            bShowCursor = true;
            bShowBar = m_bPlayerBarShown;
        }
    }
    const bool bBarChanged = bShowBar != m_bPlayerBarShown;
    // Stored before the layout request below, because Layout reads this flag to decide whether the
    // player bar gets a pane.
    m_bPlayerBarShown = bShowBar;
    m_bCursorShown = bShowCursor;
    ApplyCursorState();
    if (!bBarChanged)
        return;
    if (!HasFullScreenPlayerItem()) {
        // The display layout holds the player bar only while it is shown.
        if (CMainLayout* pLayout = m_mainUI.GetLayoutIfAny())
            pLayout->ShowAll(false);
        m_mainUI.RequestLayout();
        return;
    }
    ShowFloatingPlayerBar(bShowBar);
}

// Runs at the start of every Layout, which is how a box created hidden appears in the standard
// modes. Position, size, order and activation are left untouched.
void CHVMainUIHelper::ShowSearchBoxForMode()
{
    const HWND hSearch = GetSearchBox();
    if (!hSearch)
        return;
    const int nMode = m_mainUI.GetUIMode();
    const int nBase = NormalizeUIMode(nMode);
    const bool bShow = nMode != kModeSlim && nBase != 2 && nBase != 3;
    ::SetWindowPos(hSearch, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CHVMainUIHelper::ShowFloatingPlayerBar(bool bShow)
{
    const HWND hBar = GetPlayerBar();
    if (!hBar)
        return;
    if (!bShow) {
        ShowWindow(hBar, SW_HIDE);
        return;
    }
    RECT rcMonitor{};
    GetWindowRect(m_mainUI.GetHwnd(), &rcMonitor);
    const SIZE item = m_mainUI.GetSkinItemSize(kFrameSkinWindow, u"FullscreenPlayer");
    // The main UI window's rectangle serves as the monitor's. A skin item without a height passes
    // -1, which lets the bar reach down to the bottom edge.
    const RECT rc = FloatingPlayerBarRect(rcMonitor, item.cy > 0 ? item.cy : -1);
    const VXWndRef refBar = VXWndRef::FromHwnd(hBar);
    (void)ShowFloating(VXLayeredWindowApi(), kFrameSkinWindow, u"FullscreenPlayer", kFloatingPlayerBarAlpha, refBar,
                       refBar, 0, VXRect(rc));
}
