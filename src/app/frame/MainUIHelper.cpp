/*
 * Builds the pane layout of the main window to suit the skin family and the UI mode. BuildLayout
 * picks the case, creates or destroys the windows that belong to particular families, and then
 * hands the root layout to one builder, which adds the panes in a fixed order. The builders fetch
 * those windows through GetFamilyWindow, so they must exist before a builder runs. The handles and
 * the frame insets stay in the helper between layouts.
 */
#include "app/frame/MainUIHelper.h"

#include <algorithm>
#include <utility>

#include "app/core/Factory.h"
#include "app/core/UICore.h"
#include "platform/window/Window.h"

namespace {

// The constructor writes these properties and BuildStandard reads them back, so both must use the
// same string; a mismatch would make the read fall back to 0.
constexpr const char16_t* kMUIMinimumTreeWidth = u"HV: Minimum Tree Width";
constexpr const char16_t* kMUIMinimumRightViewWidth = u"HV: Minimum Right View Width";

CPaneSplitter MainUISplit(int nDefault, int nMinimum1, int nMinimum2, int nFlag1, int nFlag2, int nPreferred1,
                          int nPreferred2)
{
    CPaneSplitter split;
    split.nDefaultPosition = nDefault;
    split.nMinimum1 = nMinimum1;
    split.nMinimum2 = nMinimum2;
    split.nFlag1 = nFlag1;
    split.nFlag2 = nFlag2;
    split.nPreferred1 = nPreferred1;
    split.nPreferred2 = nPreferred2;
    return split;
}

// default -1, minimums 0, the flags given, preferred 1 and 1.
CPaneSplitter MainUIFixedSplit(int nFlags)
{
    return MainUISplit(-1, 0, 0, nFlags, nFlags, 1, 1);
}

// A pane target carries either a window or a nested layout; this fills the window side and leaves
// the other null.
SPaneTarget MainUIWindowTarget(HWND hWnd)
{
    return SPaneTarget{hWnd, nullptr};
}

} // namespace

CHVPlayerAppMainUIHelper::CHVPlayerAppMainUIHelper(IMainUIParts& parts) : m_parts(parts)
{
    const struct {
        const char16_t* pszName;
        int nValue;
    } kProperties[] = {
        {u"Visualizations Visible", 1},
        {kMUIMinimumTreeWidth, 190},
        {kMUIMinimumRightViewWidth, 150},
    };
    // A missing property reads as 0, differs from its value here and gets written. A differing
    // stored value is overwritten too: a tree width of 250 goes back to 190.
    for (const auto& property : kProperties) {
        if (m_parts.GetMUIProperty(property.pszName, 0) != property.nValue)
            m_parts.SetMUIProperty(property.pszName, property.nValue);
    }
}

CHVPlayerAppMainUIHelper::~CHVPlayerAppMainUIHelper()
{
    Drop(EFamilyWindow::Source);
    Drop(EFamilyWindow::TopBar);
    Drop(EFamilyWindow::Logo);
}

HWND CHVPlayerAppMainUIHelper::GetFamilyWindow(EFamilyWindow eWindow) const
{
    return m_ahFamily[static_cast<int>(eWindow)];
}

// Creates the window only while its slot is empty, so repeated layouts reuse it. If creation
// returns null, the next call tries again.
void CHVPlayerAppMainUIHelper::Ensure(EFamilyWindow eWindow)
{
    HWND& hWnd = m_ahFamily[static_cast<int>(eWindow)];
    if (!hWnd)
        hWnd = m_parts.CreateFamilyWindow(eWindow);
}

void CHVPlayerAppMainUIHelper::Drop(EFamilyWindow eWindow)
{
    HWND& hWnd = m_ahFamily[static_cast<int>(eWindow)];
    // The window may already be gone, for instance destroyed together with its parent, so the
    // handle is checked first.
    if (hWnd && IsWindow(hWnd))
        DestroyWindow(hWnd);
    // The slot is a reference into the array; clearing it lets a later Ensure create a fresh
    // window.
    hWnd = nullptr;
}

int CHVPlayerAppMainUIHelper::BuildLayout(CPaneLayout& root)
{
    const CWString strFamily = m_parts.GetSkinFamily();
    // This family is settled before the UI mode is read, so the mode cases below don't apply to
    // it.
    if (strFamily == kSkinFamilyHV12) {
        Ensure(EFamilyWindow::Logo);
        Drop(EFamilyWindow::TopBar);
        Drop(EFamilyWindow::Source);
        return m_parts.BuildBaseLayout(root);
    }
    // Cleared here because some of the layouts below never fill the insets and would otherwise
    // keep those of the previous layout.
    m_rcFrameInsets = RECT{};
    const int nRawMode = m_parts.GetUIMode();
    const int nMode = NormalizeUIMode(nRawMode);
    if (nMode == 3) {
        root.SetContent(u"Main Frame - Divanta", MainUIWindowTarget(m_parts.GetFullScreenContainer()));
        return 1;
    }
    // Tested on the raw mode, after full screen: a mode that normalizes to 3 has already returned.
    // Neither of these two paths touches the family windows.
    if (nRawMode == -997)
        return m_parts.BuildBaseLayout(root);
    if (nMode == 2) {
        BuildDisplay(root, strFamily);
        return 1;
    }
    // Must come before the builders: AddTreeColumn adds a logo pane only if the logo exists, and
    // the Diziv builder uses the source window and top bar without a null test.
    if (strFamily == kSkinFamilyFamily) {
        Ensure(EFamilyWindow::Logo);
        Drop(EFamilyWindow::TopBar);
        Drop(EFamilyWindow::Source);
    } else if (strFamily == kSkinFamilyDiziv) {
        Ensure(EFamilyWindow::TopBar);
        Ensure(EFamilyWindow::Source);
        Drop(EFamilyWindow::Logo);
    } else {
        Drop(EFamilyWindow::Logo);
        Drop(EFamilyWindow::TopBar);
        Drop(EFamilyWindow::Source);
    }
    if (strFamily == kSkinFamilyDiziv)
        BuildDizivStandard(root);
    else
        BuildStandard(root);
    return 1;
}

// Makes the tree the root's content, with the action windows below it and the logo, if there is
// one, on top. The tree's ideal width goes back through nTreeWidth for the caller's splitter.
int CHVPlayerAppMainUIHelper::AddTreeColumn(CPaneLayout& root, int& nTreeWidth)
{
    nTreeWidth = -1;
    const HWND hTree = m_parts.GetTree();
    root.SetContent(u"Main Frame - Tree", MainUIWindowTarget(hTree));
    const SIZE size = m_parts.GetIdealSize(hTree);
    const HWND hActions = m_parts.GetActionWindows();
    root.AddBottom(3, u"Main Frame - Action Window", 0, -1, MainUIWindowTarget(hActions),
                   MainUISplit(-1, 0, 0, 1, 1, size.cy, m_parts.GetActionWindowsPreferredHeight()));
    root.SetResizeNotify(hActions);
    if (const HWND hLogo = GetFamilyWindow(EFamilyWindow::Logo)) {
        root.AddTop(1, u"Main Frame - Logo Window", 0, m_parts.GetIdealSize(hLogo).cy, MainUIWindowTarget(hLogo),
                    MainUIFixedSplit(0));
        root.SetResizeNotify(hLogo);
    }
    nTreeWidth = size.cx;
    return 1;
}

void CHVPlayerAppMainUIHelper::BuildStandard(CPaneLayout& root)
{
    CPaneLayout* pViewArea = m_parts.CreateViewArea(root);
    int nTreeWidth = -1;
    AddTreeColumn(root, nTreeWidth);
    const int nMinimumTree = m_parts.GetMUIProperty(kMUIMinimumTreeWidth, 0);
    const int nMinimumRight = m_parts.GetMUIProperty(kMUIMinimumRightViewWidth, 0);
    const SPaneTarget view{nullptr, pViewArea};
    if (m_parts.IsAutoSizeTree()) {
        // The tree gets its ideal width but no less than the minimum: with a minimum of 190, an
        // ideal width of 160 gives 190 and one of 240 stays 240. Without auto-sizing, the ideal
        // width is not used.
        const int nWidth = std::max(nTreeWidth, nMinimumTree);
        root.AddRight(3, u"Main Frame - Right View", -1, -1, view,
                      MainUISplit(nMinimumTree, nMinimumTree, nMinimumRight, 1, 0, nWidth, 65536));
    } else {
        root.AddRight(1, u"Main Frame - Right View", -1, -1, view,
                      MainUISplit(nMinimumTree, nMinimumTree, nMinimumRight, 1, 0, 1, 1));
    }
    m_parts.AddFramePanes(root, m_rcFrameInsets);
}

// The tree's ideal width is ignored here, since the splitter takes the fixed column width as its
// first minimum. The insets stay empty, as BuildLayout left them.
void CHVPlayerAppMainUIHelper::BuildDizivStandard(CPaneLayout& root)
{
    CPaneLayout* pViewArea = m_parts.CreateViewArea(root);
    int nUnused = -1;
    AddTreeColumn(root, nUnused);
    const HWND hSource = GetFamilyWindow(EFamilyWindow::Source);
    root.AddTop(1, u"Main Frame - Source Window", 0, m_parts.GetIdealSize(hSource).cy, MainUIWindowTarget(hSource),
                MainUIFixedSplit(0));
    root.SetResizeNotify(hSource);
    root.AttachBorderPainter(u"MainFrame", u"LeftTreeBorder");
    const HWND hPlayer = m_parts.GetPlayerBar();
    root.AddTop(1, u"Main Frame - Player", 0, m_parts.GetIdealSize(hPlayer).cy, MainUIWindowTarget(hPlayer),
                MainUIFixedSplit(1));
    root.AttachBorderPainter(u"MainFrame", u"ViewBorder");
    root.AddRight(1, u"Main Frame - Right View", 2, -1, SPaneTarget{nullptr, pViewArea},
                  MainUISplit(-1, kDizivLeftColumnWidth, 0, 1, 1, 1, 1));
    AddDizivFrame(root);
}

// Both callers must have ensured the top bar first, as its ideal height sizes the top pane. The
// other three borders take their thickness from skin items.
void CHVPlayerAppMainUIHelper::AddDizivFrame(CPaneLayout& root)
{
    const CPaneSplitter rest = MainUIFixedSplit(1);
    root.AddLeft(1, u"Main Frame - Left Border", 0, m_parts.GetSkinItemSize(u"MainFrame", u"LeftBorder").cx,
                 MainUIWindowTarget(m_parts.GetLeftBorder()), rest);
    root.AddRight(2, u"Main Frame - Right Border", 0, m_parts.GetSkinItemSize(u"MainFrame", u"RightBorder").cx,
                  MainUIWindowTarget(m_parts.GetRightBorder()), rest);
    root.AddBottom(2, u"Main Frame - Status", 0, m_parts.GetSkinItemSize(u"MainFrame", u"BottomBorder").cy,
                   MainUIWindowTarget(m_parts.GetStatusBar()), rest);
    const HWND hTopBar = GetFamilyWindow(EFamilyWindow::TopBar);
    root.AddTop(1, u"Main Frame - Top Border", 0, m_parts.GetIdealSize(hTopBar).cy, MainUIWindowTarget(hTopBar), rest);
}

// BuildLayout comes here before its own choice of family windows, so the Diziv branch makes that
// choice itself; other families keep whatever windows they have.
void CHVPlayerAppMainUIHelper::BuildDisplay(CPaneLayout& root, const CWString& strFamily)
{
    const HWND hDisplay = m_parts.GetPlaybackDisplay();
    if (strFamily == kSkinFamilyDiziv) {
        Ensure(EFamilyWindow::TopBar);
        Drop(EFamilyWindow::Logo);
        Drop(EFamilyWindow::Source);
        if (!m_parts.AreFramePartsShown()) {
            // Without the frame parts the display alone fills the window, as in other families.
            root.SetContent(u"Main Frame - Playback Display", MainUIWindowTarget(hDisplay));
            m_parts.ComputeFrameInsets(m_rcFrameInsets);
            return;
        }
        // The player bar becomes the root's content, so the display needs a nested layout of its
        // own to sit to its right.
        CPaneLayout* pDisplay = root.AddSubLayout();
        pDisplay->SetContent(u"Main Frame - Playback Display", MainUIWindowTarget(hDisplay));
        root.SetContent(u"Main Frame - Player", MainUIWindowTarget(m_parts.GetPlayerBar()));
        root.AddRight(1, u"Main Frame - Right View", 0, kDizivLeftColumnWidth, SPaneTarget{nullptr, pDisplay},
                      MainUIFixedSplit(1));
        AddDizivFrame(root);
        m_rcFrameInsets = RECT{}; // the Diziv display layout keeps no insets
        return;
    }
    root.SetContent(u"Main Frame - Playback Display", MainUIWindowTarget(hDisplay));
    if (!m_parts.AreFramePartsShown()) {
        m_parts.ComputeFrameInsets(m_rcFrameInsets);
        return;
    }
    m_parts.AddFramePanes(root, m_rcFrameInsets);
    // Asks for the raw mode again, because normalizing has folded -995 into 2. The margins use the
    // insets, so this has to follow AddFramePanes.
    if (m_parts.GetUIMode() == -995)
        root.SetPaneMargins(MainUIWindowTarget(hDisplay), m_rcFrameInsets, RECT{});
}

// The top bar is only dropped here; the next Diziv layout that needs it creates the new one
// through Ensure.
int CHVPlayerAppMainUIHelper::RecreateBars()
{
    Drop(EFamilyWindow::TopBar);
    m_parts.RecreateSearchAndPlayerBar();
    return 1;
}

void InstallMainUIHelperMaker()
{
    SHVFactoryMakers makers;
    // The helper is returned as a raw pointer and nothing here deletes it.
    makers.fnMainUIHelper = [](IMainUIParts& parts) { return new CHVPlayerAppMainUIHelper(parts); };
    InstallFactoryMakers(std::move(makers));
}
