/*
 * Keeps a stack of named panes and shares one file list among them, with at most one pane expanded
 * at a time. Router commands and direct calls lead to ShowPage, which finds or creates a pane and
 * normally hands it to ExpandPane; that saves the old pane, moves the new one to the front and
 * updates its page. Structural changes set layoutDirty and then call Relayout, which measures the
 * panes and asks the main window for room when the total height changed. While a page is being
 * updated, layout is held back and invalid panes are closed by posted message, so the pane list
 * keeps its shape during the update.
 */
#include "ui/main/actionwindow/ActionWindows.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/NavigationHistory.h"
#include "ui/main/uicore/UICoreWindows.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"

namespace {

constexpr int kCommandCamera = 20014;
constexpr int kCommandDeviceActions = 20016;
constexpr int kCommandShowPlaylist = 21023;
constexpr int kCommandShowPlayingNow = 21024;
constexpr int kNotifyViewStatusChanged = 34011;
constexpr int kNotifyBurnQueueChanged = 34016;
constexpr int kNotifyPlaylistAdded = 34050;
constexpr int kNotifyTransferStarting = 34054;
constexpr int kUpdatePlaylistsMask = 16;
constexpr int kUpdatePlaylistsTarget = 3;

// Holds the instance that GetActionWindows returns: null until Create succeeds, and null again
// once that instance is destroyed.
CActionWindows*& LiveActionWindows()
{
    static CActionWindows* s_pLive = nullptr;
    return s_pLive;
}

FTransferDeviceResolver& TransferDeviceResolver()
{
    static FTransferDeviceResolver s_fnResolve;
    return s_fnResolve;
}

} // namespace

// A sentinel that is only compared, never dereferenced. It lets ToggleFileProperties tell "close
// if already expanded" from null, which means "show, but leave the file list alone".
const CMediaInfoArray* const CActionWindows::kToggleClose = reinterpret_cast<const CMediaInfoArray*>(-1);

CActionWindows* GetActionWindows()
{
    return LiveActionWindows();
}

void SetTransferDeviceResolver(FTransferDeviceResolver fnResolve)
{
    TransferDeviceResolver() = std::move(fnResolve);
}

CActionWindows::CActionWindows(const VXWndRef& refParent)
    : parent(refParent), files(std::make_unique<CMediaInfoArray>(GetHVDB())), m_metrics(ReadActionWindowMetrics())
{
}

CActionWindows::~CActionWindows()
{
    DestroyPanes();
    // The comparison keeps a dying instance from clearing the pointer when a later Create has
    // already put another instance there.
    if (LiveActionWindows() == this)
        LiveActionWindows() = nullptr;
}

int CActionWindows::Create()
{
    if (!VXWnd::CreateChildWindow(this, CWString(), kActionWindowsClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                  VXRect(), parent))
        return 0;
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterWindow(m_hWnd);
    LiveActionWindows() = this;
    ShowPage(u"Navigation", CWString(), false, false, nullptr, true);
    return 1;
}

// Returns the pane, or null when a new pane's window could not be made. With bForceNew a second
// pane of the same name can exist, and FindPane then returns whichever stands first. Files given
// for an existing pane are dropped on its page, while a new pane receives them as its page is
// created.
CActionWindowPane* CActionWindows::ShowPage(const CWString& strName, const CWString& strParameter, bool bForceNew,
                                            bool bBringIntoView, const CMediaInfoArray* pFiles, bool bExpand)
{
    CActionWindowPane* pPane = bForceNew ? nullptr : FindPane(strName);
    const bool bNew = pPane == nullptr;
    if (bNew) {
        auto spPane = MakeVXWnd<CActionWindowPane>(*this, strName, strParameter);
        pPane = spPane.get();
        panes.push_back(std::move(spPane));
        if (!pPane->CreatePane(pFiles)) {
            // The pane was appended just above, so the last element is the failed one; removing it
            // also frees the object pPane points to.
            panes.pop_back();
            return nullptr;
        }
    } else if (pFiles) {
        pPane->DropFiles(*pFiles);
    }
    if (bExpand) {
        ExpandPane(IndexOf(pPane), bBringIntoView);
    } else {
        layoutDirty = true;
        Relayout();
    }
    // A new pane took the parameter in its constructor. An existing one gets it only now, after
    // ExpandPane has saved the previously expanded pane and updated this page.
    if (!bNew) {
        if (IActionWindowPage* pPage = pPane->GetLivePage())
            pPage->SetParameter(strParameter);
    }
    return pPane;
}

CActionWindowPane* CActionWindows::OpenPage(const CWString& strName, const CWString& strParameter)
{
    return ShowPage(strName, strParameter, false, true, nullptr, true);
}

CActionWindowPane* CActionWindows::FindPane(const CWString& strName) const
{
    for (const auto& spPane : panes) {
        if (spPane->GetName() == strName)
            return spPane.get();
    }
    return nullptr;
}

CActionWindowPane* CActionWindows::GetPane(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPaneCount())
        return nullptr;
    return panes[static_cast<size_t>(nIndex)].get();
}

int CActionWindows::IndexOf(const CActionWindowPane* pPane) const
{
    for (int i = 0; i < GetPaneCount(); ++i) {
        if (panes[static_cast<size_t>(i)].get() == pPane)
            return i;
    }
    return -1;
}

int CActionWindows::IndexOfOwner(const IVXActionWindowPageOwner* pOwner) const
{
    for (int i = 0; i < GetPaneCount(); ++i) {
        if (static_cast<const IVXActionWindowPageOwner*>(panes[static_cast<size_t>(i)].get()) == pOwner)
            return i;
    }
    return -1;
}

// Returns 0 for an index outside the list, else 1. Closing the expanded pane, or any pane while
// none is expanded, passes the expansion to a neighbour unless the user minimised that neighbour.
int CActionWindows::ClosePane(int nIndex)
{
    CActionWindowPane* pPane = GetPane(nIndex);
    if (!pPane)
        return 0;
    // Saving has to come before the pane leaves the list: a pane saves only while expanded, and
    // that is looked up through panes and expandedIndex.
    if (pPane->GetLivePage())
        pPane->SaveChanges(true, false);
    // Ownership moves to a local first, so that anything looking through panes while the window is
    // being destroyed no longer finds this one.
    VXWndPtr<CActionWindowPane> spPane = std::move(panes[static_cast<size_t>(nIndex)]);
    panes.erase(panes.begin() + nIndex);
    // The name is copied while the pane still exists, because the check at the end needs it after
    // the reset. A pane without a window keeps "None" and so never triggers the view tab refresh.
    CWString strName(u"None");
    if (spPane->IsWindow()) {
        strName = spPane->GetName();
        spPane->Destroy();
    }
    spPane.reset();
    if (nIndex == expandedIndex || expandedIndex == -1) {
        // Must be cleared before ExpandPane, which returns at once for an index that is already
        // expanded; closing pane 0 and then expanding the new pane 0 would otherwise do nothing.
        expandedIndex = -1;
        // The pane that slid into the gap is preferred, else the new last one. Closing index 0 of
        // 3 gives min(0, 1) = 0; closing index 2 of 3 gives min(2, 1) = 1. With no panes left the
        // result is 0, for which GetPane returns null.
        const int nNext = std::max(0, std::min(nIndex, GetPaneCount() - 1));
        CActionWindowPane* pNext = GetPane(nNext);
        if (!pNext || pNext->IsMinimisedByUser()) {
            layoutDirty = true;
            Relayout();
        } else {
            ExpandPane(nNext, false);
        }
    } else {
        if (nIndex < expandedIndex)
            --expandedIndex;
        layoutDirty = true;
        Relayout();
    }
    if (strName == u"Download") {
        if (CHVUICore* pUICore = GetUICore()) {
            for (const auto& spTab : pUICore->GetViewTabs())
                spTab->MarkForUpdate();
        }
    }
    return 1;
}

void CActionWindows::ClosePage(const CWString& strName)
{
    if (CActionWindowPane* pPane = FindPane(strName))
        ClosePane(IndexOf(pPane));
}

// A negative index collapses everything and one past the end is clamped to the last pane. The old
// pane is saved while expandedIndex still names it, since a pane that is not expanded refuses to
// save.
void CActionWindows::ExpandPane(int nIndex, bool bBringIntoView)
{
    if (nIndex == expandedIndex && nIndex != -1)
        return;
    if (CActionWindowPane* pExpanded = GetExpandedPane())
        pExpanded->SaveChanges(true, false);
    expandedIndex = nIndex < 0 || GetPaneCount() == 0 ? -1 : std::min(nIndex, GetPaneCount() - 1);
    if (expandedIndex == -1)
        LogLine(eLogGeneral, u"CActionWindows::ExpandPane", u"No pane expanded");
    if (expandedIndex != -1) {
        auto it = panes.begin() + expandedIndex;
        // Moves the chosen pane to the front and keeps the order of the others: expanding index 2
        // of A, B, C gives C, A, B. Indexes taken before this call may therefore name other panes
        // afterwards; pane pointers stay good.
        std::rotate(panes.begin(), it, it + 1);
        expandedIndex = 0;
        CActionWindowPane* pPane = panes.front().get();
        LogLine(eLogGeneral, u"CActionWindows::ExpandPane", u"Expanded '%s'", pPane->GetName());
        pPane->SetMinimisedByUser(false);
        if (IActionWindowPage* pPage = pPane->GetLivePage())
            pPage->OnExpanded();
        if (bBringIntoView)
            pPane->BringIntoView();
    }
    layoutDirty = true;
    UpdateExpandedPage(kActionPageUpdateShown);
}

CActionWindowPane* CActionWindows::GetExpandedPane() const
{
    return GetPane(expandedIndex);
}

bool CActionWindows::IsExpandedPane(const CActionWindowPane* pPane) const
{
    return pPane && GetExpandedPane() == pPane;
}

// With inUpdate set, Relayout returns early but layoutDirty stays set, so height changes reported
// by the page during its update are gathered into the single Relayout at the end. Closing is
// posted here because a direct ClosePane could expand another pane and re-enter this method.
void CActionWindows::UpdateExpandedPage(int nReason)
{
    inUpdate = true;
    CloseInvalidPanes(true);
    if (CActionWindowPane* pPane = GetExpandedPane())
        pPane->UpdatePage(nReason);
    inUpdate = false;
    Relayout();
}

// Does nothing unless layoutDirty was set first, so callers must set it. The flag is cleared only
// after the layout has run.
void CActionWindows::Relayout()
{
    if (!layoutDirty || inUpdate)
        return;
    const int nHeight = GetContentHeight();
    if (nHeight == contentHeight) {
        RecalcLayout(true);
    } else {
        contentHeight = nHeight;
        GetMainUIWindowHost().RequestLayout();
        // The main window may keep our rectangle; the panes still follow the new heights.
        RecalcLayout(true);
    }
    layoutDirty = false;
}

// Only the expanded pane is asked for its height; the others pass 0. Both the total height and the
// pane rectangles are worked out from this list, so the two agree.
std::vector<SActionPaneExtent> CActionWindows::PaneExtents()
{
    std::vector<SActionPaneExtent> aExtents;
    for (const auto& spPane : panes) {
        const bool bExpanded = IsExpandedPane(spPane.get());
        aExtents.push_back(SActionPaneExtent{bExpanded, bExpanded ? spPane->GetHeight() : 0});
    }
    return aExtents;
}

int CActionWindows::GetContentHeight()
{
    return ActionWindowContentHeight(m_metrics, PaneExtents());
}

int CActionWindows::GetCachedContentHeight()
{
    // -1 marks a height that has not been measured yet.
    if (contentHeight == -1)
        contentHeight = GetContentHeight();
    return contentHeight;
}

VXSize CActionWindows::GetIdealSize()
{
    return VXSize(-1, GetCachedContentHeight());
}

// With bOwned the array belongs to this method from the call on, and is freed even when a page
// refuses the change. Without it the contents are assigned to the existing list and the caller
// keeps the array. A null pFiles empties the list. Returns false, with nothing changed, if any
// live page cannot change files.
bool CActionWindows::SetFileList(CMediaInfoArray* pFiles, bool bOwned)
{
    std::unique_ptr<CMediaInfoArray> spOwned(bOwned ? pFiles : nullptr);
    for (const auto& spPane : panes) {
        IActionWindowPage* pPage = spPane->GetLivePage();
        if (pPage && !pPage->CanChangeFiles())
            return false;
    }
    // Pending edits are saved before the list is replaced, while files still holds what the page
    // was working on. The view update is sent only when the change group was confirmed.
    if (CActionWindowPane* pExpanded = GetExpandedPane();
        pExpanded && pExpanded->MaySave() && pExpanded->SaveInChangeGroup())
        SendHVCommandArgs(HVC_UPDATE_VIEW, 0, -1);
    if (spOwned)
        files = std::move(spOwned);
    else if (pFiles)
        *files = *pFiles;
    else
        files->Clear();
    UpdateExpandedPage(kActionPageUpdateFiles);
    return true;
}

void CActionWindows::ToggleFileProperties(const CMediaInfoArray* pFiles)
{
    CActionWindowPane* pExpanded = GetExpandedPane();
    if (pExpanded && pExpanded->GetName() == u"File Properties") {
        if (pFiles == kToggleClose) {
            ::PostMessageW(m_hWnd, CActionWindowPage::GetCloseMessage(),
                           reinterpret_cast<WPARAM>(static_cast<IVXActionWindowPageOwner*>(pExpanded)), 0);
            return;
        }
        pExpanded->BringIntoView();
    } else {
        OpenPage(u"File Properties");
    }
    // The sentinel is filtered out here as well, since it also arrives when another pane was
    // expanded and the page has just been opened.
    if (pFiles && pFiles != kToggleClose)
        SetFileList(const_cast<CMediaInfoArray*>(pFiles), false);
}

int CActionWindows::ShowBurner()
{
    ShowPage(u"Burner", CWString(), false, true, nullptr, true);
    return 1;
}

int CActionWindows::ShowBurnerForFiles(const CMediaInfoArray& files)
{
    ShowPage(u"Burner", CWString(), false, true, &files, true);
    return 1;
}

// Returns 0, adding nothing, for a negative ID, when there is no library or playlist database, or
// when the ID names no playlist.
int CActionWindows::AddFilesToPlaylist(int nPlaylistID, const CMediaInfoArray& files)
{
    HVDB* pLibrary = GetHVDB();
    CPlaylistsExDB* pPlaylists = pLibrary ? pLibrary->GetPLDB() : nullptr;
    if (nPlaylistID < 0 || !pPlaylists || !pPlaylists->GetPlaylistByID(nPlaylistID))
        return 0;
    pPlaylists->AddFilesToPlaylist(nPlaylistID, files, false);
    SendHVCommandArgs(HVC_UPDATE_VIEW, kUpdatePlaylistsMask, kUpdatePlaylistsTarget);
    layoutDirty = true;
    Relayout();
    return 1;
}

int CActionWindows::ShowDevice(const CWString& strDevice, bool /*bMayBeCamera*/)
{
    // Closes invalid panes directly instead of by message, so the expanded pane tested next is one
    // that remains after the clean-up.
    CloseInvalidPanes(false);
    if (CActionWindowPane* pExpanded = GetExpandedPane(); pExpanded && pExpanded->GetName() == u"Camera")
        return 1;
    // Without a camera engine no device is treated as a camera: its handheld page opens.
    ShowPage(u"Handheld\\" + strDevice, CWString(), false, true, nullptr, true);
    return 1;
}

// The shared list is pruned before the pages are asked whether they are valid. A pane without a
// live page counts as invalid. The loop runs backwards because ClosePane erases from the list,
// which would shift the panes after the closed one.
void CActionWindows::CloseInvalidPanes(bool bPost)
{
    files->RemoveMissingFiles(0, true);
    for (int i = GetPaneCount() - 1; i >= 0; --i) {
        CActionWindowPane* pPane = GetPane(i);
        IActionWindowPage* pPage = pPane->GetLivePage();
        if (pPage && pPage->IsValid())
            continue;
        if (bPost)
            ::PostMessageW(m_hWnd, CActionWindowPage::GetCloseMessage(),
                           reinterpret_cast<WPARAM>(static_cast<IVXActionWindowPageOwner*>(pPane)), 0);
        else
            ClosePane(i);
    }
}

// An unknown ID or another kind of playlist returns before anything is closed. Otherwise both
// pages are closed first, so OpenPage builds a new one that gets the ID as text, 7 becoming "7",
// through its constructor.
void CActionWindows::ShowPlaylistPage(int nPlaylistID)
{
    HVDB* pLibrary = GetHVDB();
    CPlaylistsExDB* pPlaylists = pLibrary ? pLibrary->GetPLDB() : nullptr;
    CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nPlaylistID) : CRefPtr<CPlaylistEx>();
    if (!spPlaylist || spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
        return;
    ClosePage(u"Playlist");
    ClosePage(u"Playing Now");
    CWString strID;
    strID = IntToText(nPlaylistID);
    OpenPage(u"Playlist", strID);
}

// Does nothing when no resolver is set or it yields an empty ID. Any pane already open for the
// device is closed first, so the new page is created with "Progress" as its parameter instead of
// being switched to it later.
void CActionWindows::ShowTransferProgress(int nDeviceNumber)
{
    const CWString strUID = TransferDeviceResolver() ? TransferDeviceResolver()(nDeviceNumber) : CWString();
    if (strUID.IsEmpty())
        return;
    const CWString strName = u"Handheld\\" + strUID;
    ClosePage(strName);
    ShowPage(strName, u"Progress", false, false, nullptr, true);
}

void CActionWindows::TakeCurrentViewFiles()
{
    auto spFiles = std::make_unique<CMediaInfoArray>(GetHVDB());
    if (CHVViewInfo* pView = GetCurrentViewInfo())
        pView->GetSelectedFiles(*spFiles, pView->GetSavedState(false), false);
    // Without a current view an empty list is passed on, which clears the files shown. The release
    // hands ownership to SetFileList, matching the true argument.
    SetFileList(spFiles.release(), true);
}

// Returns 1 for the codes handled here and 0 for the rest. For the playlist codes lParam carries
// the playlist ID, and for a starting transfer the device number.
LRESULT CActionWindows::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    switch (nCode) {
    case kCommandCamera:
        OpenPage(u"Camera");
        return 1;
    case kCommandDeviceActions:
        OpenPage(u"Navigation", SaveNavigationHistory({CTwoStringRecord{kNavDevice, CWString(), 0, CWString()},
                                                       CTwoStringRecord{kNavPrint, CWString(), 0, CWString()}}));
        return 1;
    case kCommandShowPlaylist:
        ShowPlaylistPage(static_cast<int>(lParam));
        return 1;
    case kCommandShowPlayingNow:
        ClosePage(u"Playlist");
        ClosePage(u"Playing Now");
        OpenPage(u"Playing Now");
        return 1;
    case kNotifyViewStatusChanged:
        TakeCurrentViewFiles();
        return 1;
    case kNotifyBurnQueueChanged:
        OpenPage(u"Burner");
        return 1;
    case HVC_NOTIFY_SKIN_CHANGED:
        // The metrics are held as a copy, so they have to be read again when the skin changes.
        m_metrics = ReadActionWindowMetrics();
        InvalidateRect(nullptr, false);
        return 1;
    case kNotifyPlaylistAdded:
        ShowPlaylistPage(static_cast<int>(lParam));
        return 1;
    case kNotifyTransferStarting:
        ShowTransferProgress(static_cast<int>(lParam));
        return 1;
    default:
        return 0;
    }
}

LRESULT CActionWindows::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == CActionWindowPage::GetCloseMessage()) {
        // The close request names the pane as its pages know it, their owner; only compared,
        // since the pane may have gone since the request was posted.
        const int nIndex = IndexOfOwner(reinterpret_cast<const IVXActionWindowPageOwner*>(wParam));
        if (nIndex >= 0)
            ClosePane(nIndex);
        return 0;
    }
    return VXSkinWnd::WindowProc(nMessage, wParam, lParam);
}

void CActionWindows::RenderBackground(VXDrawContext& dc, const VXRect& rc)
{
    // The solid colour goes down first, so the area is covered even when the skin has no
    // background item.
    FillSolidRect(dc.GetDC(), rc, ActionWindowColour(kActionColourBackground));
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(u"ActionWindow", u"Background") : nullptr)
        pItem->Draw(dc.GetDC(), rc.ToRECT(), 0, 255);
}

bool CActionWindows::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint /*ptCursor*/)
{
    RenderBackground(dc, rcClient);
    return true;
}

void CActionWindows::LayoutChildren(VXLayoutRect& /*area*/)
{
    const std::vector<RECT> arcPanes = ActionWindowPaneRects(m_metrics, GetClientRect().ToRECT(), PaneExtents());
    for (size_t i = 0; i < arcPanes.size() && i < panes.size(); ++i) {
        CActionWindowPane& pane = *panes[i];
        const VXRect rcOld = pane.GetWindowRectInParent();
        const VXRect rcNew(arcPanes[i]);
        pane.SetWindowPosRect(VXWndRef(), rcNew, SWP_NOZORDER | SWP_NOACTIVATE);
        // Windows sends no WM_SIZE when a window keeps its size, yet the content may have changed,
        // so a pane that was only moved, or not moved at all, is laid out explicitly.
        if (rcOld.Width() == rcNew.Width() && rcOld.Height() == rcNew.Height())
            pane.RecalcLayout(true);
    }
    InvalidateRect(nullptr, false);
}

// Saves and destroys each pane in turn without expanding a successor, as ClosePane would.
// OnDestroy and the destructor both call it; the second call finds the list empty.
void CActionWindows::DestroyPanes()
{
    for (auto& spPane : panes) {
        if (spPane->MaySave() && spPane->SaveInChangeGroup())
            SendHVCommandArgs(HVC_UPDATE_VIEW, 0, -1);
        if (spPane->IsWindow())
            spPane->Destroy();
        spPane.reset();
    }
    panes.clear();
    expandedIndex = -1;
}

void CActionWindows::OnDestroy()
{
    // Unregistering needs the window handle, so it happens here, before the base class handles the
    // destruction.
    if (CHVRouter* pRouter = GetRouter(); pRouter && m_hWnd)
        pRouter->UnregisterWindow(m_hWnd);
    DestroyPanes();
    if (LiveActionWindows() == this)
        LiveActionWindows() = nullptr;
    VXSkinWnd::OnDestroy();
}
