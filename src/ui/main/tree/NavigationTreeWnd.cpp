/*
 * Puts a window around a tree whose content comes from a handler object made by the program's
 * factory. Item creation, paths and filling go to the handler, with CHVTreeCtrl or a plain result
 * standing in when there is none. Children are filled when an item is expanded, while certain
 * notices rebuild the tree as a whole. The maker registered at the end creates the window first
 * and fills it afterwards.
 */
#include "ui/main/tree/NavigationTreeWnd.h"

#include <algorithm>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/gdi/Bitmap.h"
#include "platform/window/Message.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/tools/Image.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/tree/TreeRootProvider.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

constexpr int kSmartlistKind = 2;
constexpr UINT kTreeControlId = 0;

// HandleTreeCommand ends with these codes after the rebuild, so a code added here no longer
// reaches CHVTreeCtrl's own handling.
bool IsRepopulatingNotice(int nCode)
{
    switch (nCode) {
    case 34016:
    case kTreeNoticePlaylistInfoChanged:
    case 34049:
    case kTreeNoticePlaylistAdded:
    case kTreeNoticePlaylistRemoved:
    case 34055:
    case 34058:
    case 34070:
        return true;
    default:
        return false;
    }
}

} // namespace

CNavigationTreeWnd::CNavigationTreeWnd()
{
    m_bSelectShowsView = 1;
    topFontHeightPercent = kTreeTopFontHeightPercent;
    topFontWeightPercent = kTreeTopFontWeightPercent;
    // Top-level items carry their expand button at the right end of the row.
    SetFlatTopLevel(1);
    // Stands before the factory check, whose early return would otherwise skip the picture.
    LoadBackgroundPicture();
    CHVFactory* pFactory = GetFactory();
    if (!pFactory)
        return;
    // The handler is stored first because making its root provider takes the handler's pointer.
    m_spHandler.reset(pFactory->CreateTreeHandler(this, u"Navigation"));
    if (m_spHandler)
        m_spHandler->SetRootProvider(
            std::unique_ptr<CTreeRootProvider>(pFactory->CreateTreeRoot(m_spHandler.get(), u"Navigation")));
}

CNavigationTreeWnd::~CNavigationTreeWnd()
{
    // Done in the destructor body, while m_spHandler still exists and virtual calls still reach
    // this class.
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
    DeleteAllItems();
}

void CNavigationTreeWnd::LoadBackgroundPicture()
{
    const CWString strPath = FindDataFile(u"image:TreeBackground");
    std::unique_ptr<CVXImage> spImage = strPath.IsEmpty() ? nullptr : CreateVXImage();
    if (spImage && !spImage->LoadFile(strPath.View()))
        spImage.reset();
    // An empty path and a failed load both arrive here as a null image.
    m_spBackground = MakePaintImage(spImage.get());
}

void CNavigationTreeWnd::DrawListBackground(VXDrawContext& dc, const VXRect& rcItems, const VXRect& rcPaint)
{
    CHVTreeCtrl::DrawListBackground(dc, rcItems, rcPaint);
    if (!m_spBackground || !m_spBackground->GetDC() || !dc.GetDC())
        return;
    // Stretched over the whole client area, so that every partial paint draws its own part; the
    // items are drawn over it, which a picture drawn last would hide.
    RECT rc{};
    ::GetClientRect(VXSkinWnd::GetHwnd(), &rc);
    // Constant alpha 255 leaves the blending to the picture's own alpha, so the base background
    // shows through its transparent parts.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Width and height scale separately: a 200x100 picture on a 300x600 client area grows 1.5
    // times across and 6 times down.
    AlphaBlend(dc.GetDC(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_spBackground->GetDC(), 0, 0,
               m_spBackground->GetWidth(), m_spBackground->GetHeight(), blend);
}

void CNavigationTreeWnd::SetHandler(std::unique_ptr<CHVTreeHandler> spHandler)
{
    // Destroys the former handler but does not refill the tree; that takes a Repopulate.
    m_spHandler = std::move(spHandler);
}

bool CNavigationTreeWnd::CreateTree(const VXWndRef& refParent)
{
    if (!Create(refParent, VXRect(), kTreeControlId))
        return false;
    SetWindowText(u"Navigation Tree");
    Repopulate();
    return true;
}

int CNavigationTreeWnd::Populate()
{
    CLogScope scope(eLogGeneral, u"CNavigationTreeWnd::Populate");
    const int nResult = m_spHandler ? m_spHandler->Populate() : 1;
    CWStringArray aTop;
    for (VXViewItem* pItem = GetFirstItem(); pItem; pItem = pItem->m_pNext)
        aTop.Add(pItem->m_strText);
    scope.Log(u"Top level: %s", aTop.Join(u", ").GetString());
    return nResult;
}

VXViewItem* CNavigationTreeWnd::CreateItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo>& spViewInfo)
{
    // The view info travels as a reference to its owner, so a handler that returns null must leave
    // it in place for the base version.
    if (m_spHandler)
        if (VXViewItem* pItem = m_spHandler->CreateItem(pParent, spViewInfo))
            return pItem;
    return CHVTreeCtrl::CreateItem(pParent, spViewInfo);
}

int CNavigationTreeWnd::GetTreePath(const CHVViewInfo& viewInfo, CWStringArray& aNames)
{
    // Unlike in CreateItem, the handler's answer is final, with no second try by the base.
    return m_spHandler ? m_spHandler->GetTreePath(viewInfo, aNames) : CHVTreeCtrl::GetTreePath(viewInfo, aNames);
}

void CNavigationTreeWnd::SelectCurrentViewItem()
{
    CHVTreeCtrl::SelectCurrentViewItem();
    if (m_spHandler)
        m_spHandler->OnCurrentViewItemSelected();
}

int CNavigationTreeWnd::PrepareChildren(VXViewItem* pItem, int bExpanding)
{
    // The child count keeps a filled item from being filled again on a later expansion; ResetItem
    // makes it eligible once more.
    if (bExpanding && m_spHandler && pItem && pItem->GetChildCount() == 0 && pItem->HasFlag(kItemExpandable))
        m_spHandler->FillChildren(pItem);
    return 1;
}

int CNavigationTreeWnd::OnItemExpanded(VXViewItem* pItem, int bExpand)
{
    if (!bExpand && m_spHandler)
        m_spHandler->OnCollapse(pItem);
    return CHVTreeCtrl::OnItemExpanded(pItem, bExpand);
}

VXSize CNavigationTreeWnd::GetIdealSize()
{
    const VXSize content = CHVTreeCtrl::GetIdealSize();
    return VXSize(std::max(content.cx, kTreeMinimumWidth), std::max(content.cy, kTreeMinimumHeight));
}

void CNavigationTreeWnd::BeginSelecting()
{
    // Needs a matching EndSelecting, or the main window's redraw lock stays held.
    if (CMainUIWnd* pMainUI = GetMainUIWnd())
        pMainUI->LockRedraw();
}

void CNavigationTreeWnd::EndSelecting()
{
    if (CMainUIWnd* pMainUI = GetMainUIWnd())
        pMainUI->UnlockRedraw();
}

int CNavigationTreeWnd::OnSelectionChanged()
{
    const int nResult = CHVTreeCtrl::OnSelectionChanged();
    // While m_bSelecting is set, no layout is requested from here.
    if (!m_bSelecting)
        if (CMainUIWnd* pMainUI = GetMainUIWnd())
            pMainUI->RequestLayout();
    return nResult;
}

int CNavigationTreeWnd::HandleTreeCommand(int nCode, intptr_t nParam)
{
    if (IsRepopulatingNotice(nCode)) {
        // Comes before the rename is posted, so that the new playlist's item can be found. With
        // nParam 57, the tree is rebuilt, then kTreeCmdRenamePlaylist is posted with 57 and later
        // runs RenameNewPlaylist(57).
        Repopulate();
        if (nCode != kTreeNoticePlaylistAdded)
            return 0;
        HVDB* pDatabase = GetHVDB();
        CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
        const int nID = static_cast<int>(nParam);
        const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nID) : CRefPtr<CPlaylistEx>();
        // Posted rather than called, so the rename starts only after this notice has been handled.
        // Playlists of kind 2 get no rename.
        if (spPlaylist && spPlaylist->GetKind() != kSmartlistKind)
            ::PostMessageW(VXSkinWnd::GetHwnd(), WM_HVCOMMAND, kTreeCmdRenamePlaylist, nID);
        return 0;
    }
    if (nCode == kTreeCmdRenamePlaylist)
        return RenameNewPlaylist(static_cast<int>(nParam));
    return CHVTreeCtrl::HandleTreeCommand(nCode, nParam);
}

int CNavigationTreeWnd::RenameNewPlaylist(int nPlaylistID)
{
    const SHVTreePlaylistKind& kind = GetTreePlaylistKind();
    // This view info serves only as a search key for FindItem and is freed on return. The result
    // is 0 when no item matches, for instance if the playlist has gone since the post.
    std::unique_ptr<CHVViewInfo> spPlaylist = kind.fnMake ? kind.fnMake(nPlaylistID) : nullptr;
    VXViewItem* pItem = spPlaylist ? FindItem(*spPlaylist) : nullptr;
    if (!pItem)
        return 0;
    // RenameFocusedItem works on the caret item, so selection and caret must move first.
    SelectItem(pItem, 0, 1, 1);
    SetCaretItem(pItem, 1, 1);
    return RenameFocusedItem();
}

void InstallNavigationTree()
{
    InstallTreeHandlers();
    SetNavigationTreeMaker([](const VXWndRef& refParent) -> VXWndPtr<VXWnd> {
        auto spTree = MakeVXWnd<CNavigationTreeWnd>();
        // On failure the local pointer destroys the half-made tree and the caller gets null.
        if (!spTree->CreateTree(refParent))
            return nullptr;
        return spTree;
    });
}
