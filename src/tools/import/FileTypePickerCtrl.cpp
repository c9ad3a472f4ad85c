/*
 * Shows file extensions as a check box tree, grouped into media branches, and reads the ticked
 * ones back. CreateOver swaps the tree in for a placeholder control and has to succeed first;
 * Rebuild then fills it from the association table and the lists of checked and excluded types.
 * The tree holds the ticks, while m_aBranches keeps the item handles and what each branch box last
 * showed. SyncBranches uses that memory to tell a click on a branch from one on a type.
 */
#include "tools/import/FileTypePickerCtrl.h"

#include <iterator>

#include "platform/controls/ListView.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/associations/FileAssociations.h"
#include "system/tools/Translation.h"

namespace {

// The branches in the order of the table's media types 1 to 6; the last takes the rest.
constexpr const char16_t* kBranchNames[] = {u"Audio", u"Image", u"Video", u"Data", u"Playlists", u"Other"};
constexpr size_t kBranchCount = std::size(kBranchNames);
constexpr size_t kOtherBranch = kBranchCount - 1;
// State image numbers of a check box tree: 1 is the empty box, 2 the ticked one; 0 would show no
// box.
constexpr UINT kUnchecked = 1;
constexpr UINT kChecked = 2;

// Types 1 to 6 map to positions 0 to 5; 0, 7 or a negative number lands in Other. The test against
// 1 comes before the cast, which would turn a negative number into a huge one.
size_t BranchOfMediaType(int nMediaType)
{
    return nMediaType >= 1 && static_cast<size_t>(nMediaType) <= kBranchCount ? static_cast<size_t>(nMediaType) - 1
                                                                              : kOtherBranch;
}

} // namespace

bool CFileTypePickerCtrl::CreateOver(HWND hDialog, int nPlaceholderId)
{
    const HWND hPlaceholder = ::GetDlgItem(hDialog, nPlaceholderId);
    if (!hPlaceholder)
        return false;
    RECT rc{};
    ::GetWindowRect(hPlaceholder, &rc);
    // GetWindowRect answers in screen coordinates, but a child window is placed in its parent's
    // client coordinates.
    POINT aCorners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::ScreenToClient(hDialog, &aCorners[0]);
    ::ScreenToClient(hDialog, &aCorners[1]);
    const DWORD nStyle = WS_CHILD | WS_TABSTOP | WS_BORDER | TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_HASLINES |
                         TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                         (::IsWindowVisible(hPlaceholder) ? static_cast<DWORD>(WS_VISIBLE) : 0);
    m_hWnd = ::CreateWindowExW(0, WC_TREEVIEWW, u"", nStyle, aCorners[0].x, aCorners[0].y,
                               aCorners[1].x - aCorners[0].x, aCorners[1].y - aCorners[0].y, hDialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(nPlaceholderId)), nullptr, nullptr);
    if (!m_hWnd)
        return false;
    ::SendMessageW(m_hWnd, WM_SETFONT, ::SendMessageW(hDialog, WM_GETFONT, 0, 0), FALSE);
    // The tree takes the placeholder's place in the tab order, then its id alone.
    ::SetWindowPos(m_hWnd, hPlaceholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::DestroyWindow(hPlaceholder);
    return true;
}

_TREEITEM* CFileTypePickerCtrl::InsertNode(_TREEITEM* hParent, const CWString& strText, bool bChecked) const
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(strText.GetString());
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    insert.item.state = INDEXTOSTATEIMAGEMASK(bChecked ? kChecked : kUnchecked);
    return reinterpret_cast<HTREEITEM>(::SendMessageW(m_hWnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

bool CFileTypePickerCtrl::IsNodeChecked(_TREEITEM* hItem) const
{
    const auto nState = static_cast<UINT>(
        ::SendMessageW(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), TVIS_STATEIMAGEMASK));
    return nState == INDEXTOSTATEIMAGEMASK(kChecked);
}

void CFileTypePickerCtrl::SetNodeChecked(_TREEITEM* hItem, bool bChecked) const
{
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_STATE;
    item.hItem = hItem;
    item.stateMask = TVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(bChecked ? kChecked : kUnchecked);
    ::SendMessageW(m_hWnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

bool CFileTypePickerCtrl::AreAllChecked(const SBranch& branch) const
{
    for (const SType& type : branch.aTypes)
        if (!IsNodeChecked(type.hItem))
            return false;
    return true;
}

// Later changes of a branch box by code go through here, so bShownChecked and the box agree until
// the user clicks.
void CFileTypePickerCtrl::ShowBranchState(SBranch& branch)
{
    branch.bShownChecked = AreAllChecked(branch);
    SetNodeChecked(branch.hItem, branch.bShownChecked);
}

void CFileTypePickerCtrl::Rebuild()
{
    // The handles die with the items deleted below, so the branches are dropped first. New ticks
    // come from m_astrChecked, not from the old tree, so clicks made there are not carried over.
    m_aBranches.clear();
    if (!m_hWnd)
        return;
    ::SendMessageW(m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    std::vector<CWStringArray> aTypesOf(kBranchCount);
    CWStringArray astrOffered;
    const auto Offer = [&](const CWString& strType, size_t nBranch) {
        // The first offer wins: an extension listed under two entries appears once, in the branch
        // of the earlier one. Letter case is ignored.
        if (m_astrExcluded.ContainsNoCase(strType.View()) || astrOffered.ContainsNoCase(strType.View()))
            return;
        astrOffered.Add(strType);
        aTypesOf[nBranch].Add(strType);
    };
    if (const auto spTable = GetFileAssociationTable())
        for (const SFileTypeEntry& entry : spTable->GetEntries())
            for (int i = 0; i < entry.m_aExtensions.GetCount(); ++i)
                Offer(entry.m_aExtensions[i], BranchOfMediaType(entry.m_nMediaType));
    // Runs after the table, so only checked types that the table does not list land in Other.
    // Without a box here, GetSelectedTypes would drop them.
    for (int i = 0; i < m_astrChecked.GetCount(); ++i)
        Offer(m_astrChecked[i], kOtherBranch);
    for (size_t nBranch = 0; nBranch < kBranchCount; ++nBranch) {
        if (aTypesOf[nBranch].GetCount() == 0)
            continue;
        SBranch branch;
        branch.hItem = InsertNode(TVI_ROOT, Translate(kBranchNames[nBranch]), false);
        for (int i = 0; i < aTypesOf[nBranch].GetCount(); ++i) {
            const CWString& strType = aTypesOf[nBranch][i];
            branch.aTypes.push_back(
                {strType, InsertNode(branch.hItem, strType, m_astrChecked.ContainsNoCase(strType.View()))});
        }
        ShowBranchState(branch);
        m_aBranches.push_back(std::move(branch));
    }
}

// Types still ticked keep the order and spelling of m_astrChecked, and new ones follow in tree
// order: with "mp3, flac" checked before and "flac, mp3, wav" ticked now, the result is "mp3,
// flac, wav". bAllChecked looks at the shown types only and is true for an empty tree.
void CFileTypePickerCtrl::GetSelectedTypes(CWStringArray& astrTypes, bool& bAllChecked) const
{
    astrTypes.RemoveAll();
    bAllChecked = true;
    CWStringArray astrChecked;
    for (const SBranch& branch : m_aBranches) {
        for (const SType& type : branch.aTypes) {
            if (IsNodeChecked(type.hItem))
                astrChecked.Add(type.strExtension);
            else
                bAllChecked = false;
        }
    }
    for (int i = 0; i < m_astrChecked.GetCount(); ++i)
        if (astrChecked.ContainsNoCase(m_astrChecked[i].View()) && !astrTypes.ContainsNoCase(m_astrChecked[i].View()))
            astrTypes.Add(m_astrChecked[i]);
    for (int i = 0; i < astrChecked.GetCount(); ++i)
        if (!astrTypes.ContainsNoCase(astrChecked[i].View()))
            astrTypes.Add(astrChecked[i]);
}

void CFileTypePickerCtrl::SetAllChecked(bool bChecked)
{
    for (SBranch& branch : m_aBranches) {
        for (const SType& type : branch.aTypes)
            SetNodeChecked(type.hItem, bChecked);
        // Updating bShownChecked as well keeps the next SyncBranches from taking this change for a
        // click.
        ShowBranchState(branch);
    }
}

// Has to run after the user may have changed a tick. A branch box that differs from bShownChecked
// was clicked itself, and its value goes to all its types. If one type was unticked instead, the
// box still equals bShownChecked, the types are left alone and ShowBranchState clears the branch.
void CFileTypePickerCtrl::SyncBranches()
{
    for (SBranch& branch : m_aBranches) {
        const bool bBoxChecked = IsNodeChecked(branch.hItem);
        if (bBoxChecked != branch.bShownChecked) {
            for (const SType& type : branch.aTypes)
                SetNodeChecked(type.hItem, bBoxChecked);
        }
        ShowBranchState(branch);
    }
}
