/*
 * Builds the child windows of the playlist, Playing Now and display views and places them in
 * panes. Initialize creates the list and then the header, which needs the list's pointer;
 * BuildLayout puts the existing windows into the layout and can run again and again;
 * DestroyChildren takes them down. The display window belongs to the player zone's engine, so the
 * views only attach, show and detach it. m_bDisplayShown keeps the outcome of the last layout, and
 * OnViewNotify compares it with the display's new holder to see whether a rebuild is due.
 */
#include "ui/main/views/PlaylistViews.h"

#include "library/root/HVDBCore.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "system/log/LogScope.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/framework/speciallists/PlaylistFileListCtrl.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/PlaylistViewInfo.h"

namespace {

constexpr int kDisplayDefaultPercent = 50;

// What a view laid out, for the log: "Playing Now View: list, header".
void LogPanes(const char16_t* pszView, const CZNFileListCtrl* pList, const CViewHeaderWnd* pHeader, bool bDisplay)
{
    CWString strPanes;
    for (const auto& [bHas, pszName] : {std::pair{pList != nullptr, u"list"}, std::pair{pHeader != nullptr, u"header"},
                                        std::pair{bDisplay, u"display"}}) {
        if (!bHas)
            continue;
        if (strPanes.IsNotEmpty())
            strPanes += u", ";
        strPanes += pszName;
    }
    LogLine(eLogGeneral, u"BuildLayout", u"%s: %s", pszView, strPanes.GetString());
}

} // namespace

// ---- CListViewParts

CListViewParts::~CListViewParts()
{
    // DestroyChildren may have run Destroy already; a second run finds the pointers empty and does
    // nothing.
    Destroy();
}

bool CListViewParts::CreateList(CHVViewContainerWnd& view, VXWndPtr<CZNFileListCtrl> spList)
{
    // On failure nothing is stored: GetList stays null and the list goes away with the parameter.
    // The rectangle is empty because the layout sizes the window later.
    if (!spList || !spList->Create(VXWndRef::FromHwnd(view.GetHwnd()), VXRect()))
        return false;
    if (CHVViewInfo* pViewInfo = view.GetViewInfo())
        m_spListView = MakePlaceListView(*pViewInfo);
    // Without a place, or when the place yields no list settings, the list takes the default
    // columns.
    if (!m_spListView) {
        if (const std::unique_ptr<CViewColumnArray> spColumns = MakeDefaultListColumns())
            spList->SetColumnSource(spColumns.get());
    }
    // The list gets a plain pointer while m_spListView keeps ownership, so Destroy must free the
    // list before it.
    spList->AttachView(m_spListView.get());
    ::ShowWindow(spList->GetHwnd(), SW_SHOW);
    // Taken before the move empties spList. m_pList and m_spList are set together here and cleared
    // together in Destroy.
    m_pList = spList.get();
    m_spList = std::move(spList);
    return true;
}

void CListViewParts::CreateHeader(CHVViewContainerWnd& view)
{
    // The list pointer travels as an integer and the place casts it back, so CreateList must come
    // first; otherwise the header would get 0. The reset takes ownership of the raw pointer
    // returned.
    if (CHVViewInfo* pViewInfo = view.GetViewInfo())
        m_spHeader.reset(
            pViewInfo->CreateHeaderWnd(VXWndRef::FromHwnd(view.GetHwnd()), reinterpret_cast<intptr_t>(m_pList)));
}

void CListViewParts::Destroy()
{
    // Windows destroys child windows with their parent, so the window may be gone while its object
    // remains; then only the object is freed. The header goes first because it was given the
    // list's pointer.
    if (m_spHeader && m_spHeader->GetHwnd() && ::IsWindow(m_spHeader->GetHwnd()))
        m_spHeader->Destroy();
    m_spHeader.reset();
    if (m_spList && m_spList->GetHwnd() && ::IsWindow(m_spList->GetHwnd()))
        m_spList->Destroy();
    m_spList.reset();
    m_pList = nullptr;
    m_spListView.reset();
}

void CListViewParts::AddPanes(CHVPaneLayout& layout, const CWString& strListPane, const CWString& strHeaderPane)
{
    AddListPane(layout, strListPane);
    AddHeaderPane(layout, strHeaderPane);
}

void CListViewParts::AddListPane(CHVPaneLayout& layout, const CWString& strListPane)
{
    if (m_pList && m_pList->GetHwnd())
        layout.AddRootPane(strListPane, m_pList->GetHwnd());
}

void CListViewParts::AddHeaderPane(CHVPaneLayout& layout, const CWString& strHeaderPane)
{
    if (m_spHeader)
        m_spHeader->AttachToLayout(&layout, strHeaderPane);
}

// ---- CPlaylistView

int CPlaylistView::Initialize(intptr_t)
{
    // The cast refuses a missing place as well as one of another kind.
    auto* pPlace = dynamic_cast<CHVPlaylistViewInfo*>(GetViewInfo());
    if (!pPlace)
        return 0;
    VXWndPtr<CZNFileListCtrl> spList;
    // The root lists the library through the general file list; any other id gets the playlist
    // list, which is told its playlist as text, "12" for id 12.
    if (pPlace->GetPlaylistID() == 0)
        spList.reset(MakeVXWnd<CFileViewListCtrl>(GetHVDB()).release());
    else
        spList.reset(MakeVXWnd<CZNPlaylistFileListCtrl>(GetHVDB(), kPlaylistListPlaylist,
                                                        CWString::FormatNew(u"%d", pPlace->GetPlaylistID()))
                         .release());
    // Only the root's list passes this cast. It gets its place before CreateList creates the
    // window.
    if (auto* pRootList = dynamic_cast<CFileViewListCtrl*>(spList.get()))
        pRootList->SetViewInfo(pPlace);
    if (!m_parts.CreateList(*this, std::move(spList)))
        return 0;
    m_parts.CreateHeader(*this);
    return 1;
}

int CPlaylistView::DestroyChildren()
{
    m_parts.Destroy();
    return 1;
}

int CPlaylistView::BuildLayout()
{
    // The base runs first, and the panes are then added to the layout it leaves.
    CHVViewContainerWnd::BuildLayout();
    if (CHVPaneLayout* pLayout = GetPaneLayout())
        m_parts.AddPanes(*pLayout, kPlaylistViewListPane, kPlaylistViewHeaderPane);
    LogPanes(u"Playlist View", m_parts.GetList(), m_parts.GetHeader(), false);
    return 1;
}

// ---- CDisplayViewBase

void CDisplayViewBase::AttachDisplay(bool bSecond)
{
    if (CMainUIWnd* pMainUI = GetMainUIWnd())
        pMainUI->AttachDisplayWindow(GetHwnd(), bSecond ? GetHwnd() : nullptr, false);
}

void CDisplayViewBase::DetachDisplay()
{
    if (CMainUIWnd* pMainUI = GetMainUIWnd())
        pMainUI->DetachDisplayWindow(GetHwnd());
}

bool CDisplayViewBase::AddDisplayPane(const CWString& strPane)
{
    CPlayerZone* pZone = GetPlayerZone(-1);
    const HWND hDisplay = pZone ? GetZoneEngineWindow(pZone->GetZoneIndex(), 0) : nullptr;
    CHVPaneLayout* pLayout = GetPaneLayout();
    // The window and layout are tested before the display is asked. SendMessage waits for the
    // answer, which decides whether the pane is added.
    if (!hDisplay || !pLayout ||
        ::SendMessageW(hDisplay, kDisplayQueryShowIn, reinterpret_cast<WPARAM>(GetHwnd()), 0) == 0)
        return false;
    // The display window shows where a layout places it.
    ::ShowWindow(hDisplay, SW_SHOWNA);
    // An empty layout gives the display the whole view, as in the playback display view. With a
    // list already there it goes above it, starting at 50 percent.
    if (!pLayout->HasRoot()) {
        pLayout->AddRootPane(strPane, hDisplay);
        return true;
    }
    CHVPaneLayout::SPaneSetup setup;
    setup.nMode = 0;
    setup.nDefaultPosition = kDisplayDefaultPercent;
    setup.abCollapsible[0] = setup.abCollapsible[1] = true;
    setup.anPreferred[0] = setup.anPreferred[1] = 1;
    pLayout->AddPane(CHVPaneLayout::ESide::Top, strPane, hDisplay, setup);
    return true;
}

void CDisplayViewBase::EnableViewDrop()
{
    EnableDrop(GetHwnd(), true, nullptr);
}

int CDisplayViewBase::OnViewNotify(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case kHVCRebuildPlayingNow:
    case kHVCReloadPlayingNow:
        RebuildLayout();
        return 1;
    case kHVCDisplayWindowChanged: {
        const HWND hHolder = reinterpret_cast<HWND>(nParam);
        // Rebuilds only when the layout no longer matches: the display was shown here and another
        // window now holds it, or it was not shown and this window has it now. In the other two
        // cases the layout already fits.
        if ((m_bDisplayShown && hHolder != GetHwnd()) || (!m_bDisplayShown && hHolder == GetHwnd()))
            RebuildLayout();
        return 1;
    }
    default:
        return CHVViewContainerWnd::OnViewNotify(nCode, nParam);
    }
}

// ---- CPlayingNowView

int CPlayingNowView::Initialize(intptr_t)
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    if (!pViewInfo || pViewInfo->GetKind() != eViewKindPlayingNow)
        return 0;
    if (!m_parts.CreateList(
            *this, VXWndPtr<CZNFileListCtrl>(
                       MakeVXWnd<CZNPlaylistFileListCtrl>(GetHVDB(), kPlaylistListPlayingNow, CWString()).release())))
        return 0;
    CMainUIWnd* pMainUI = GetMainUIWnd();
    // A missing setting reads as 0 and leaves the display where it is.
    if (pMainUI && pMainUI->ReadMUIInt(u"Visualizations Visible", 0) != 0)
        AttachDisplay(false);
    m_parts.CreateHeader(*this);
    EnableViewDrop();
    return 1;
}

int CPlayingNowView::DestroyChildren()
{
    m_parts.Destroy();
    // Called whether or not Initialize attached the display, since that setting is not remembered
    // here.
    DetachDisplay();
    return 1;
}

int CPlayingNowView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    CHVPaneLayout* pLayout = GetPaneLayout();
    if (!pLayout)
        return 1;
    // The order of the panes matters: the list must be the root before AddDisplayPane runs, or the
    // display would become the root itself. The header comes last, which is why AddPanes is not
    // used here.
    if (CZNFileListCtrl* pList = m_parts.GetList(); pList && pList->GetHwnd())
        pLayout->AddRootPane(kPlayingNowViewListPane, pList->GetHwnd());
    m_bDisplayShown = AddDisplayPane(kPlayingNowViewDisplayPane);
    if (CViewHeaderWnd* pHeader = m_parts.GetHeader())
        pHeader->AttachToLayout(pLayout, kPlayingNowViewHeaderPane);
    LogPanes(u"Playing Now View", m_parts.GetList(), m_parts.GetHeader(), m_bDisplayShown);
    return 1;
}

// ---- CPlaybackDisplayView

int CPlaybackDisplayView::Initialize(intptr_t)
{
    CMainUIWnd* pMainUI = GetMainUIWnd();
    if (pMainUI && pMainUI->ReadMUIInt(u"Visualizations Visible", 0) != 0)
        AttachDisplay(true);
    EnableViewDrop();
    return 1;
}

int CPlaybackDisplayView::DestroyChildren()
{
    DetachDisplay();
    return 1;
}

int CPlaybackDisplayView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    m_bDisplayShown = AddDisplayPane(kPlaybackDisplayViewPane);
    // Told only once the pane is in place. The message is posted, so the layout does not wait for
    // the display to handle it.
    if (m_bDisplayShown) {
        CPlayerZone* pZone = GetPlayerZone(-1);
        if (const HWND hDisplay = pZone ? GetZoneEngineWindow(pZone->GetZoneIndex(), 0) : nullptr)
            ::PostMessageW(hDisplay, kDisplayShownAlone, 0, 0);
    }
    return 1;
}
