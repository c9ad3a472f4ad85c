// The folder browser: a tree of the shell's folders, filled as folders are expanded.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/controls/Edit.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/CommonDialogsInternal.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

constexpr int kFolderBrowserTitle = 14145;
constexpr int kFolderBrowserStatus = 14146;
constexpr int kFolderBrowserTree = 14147;
constexpr int kFolderBrowserNameLabel = 14148;
constexpr int kFolderBrowserName = 14149;

// One folder shown in the tree; the item's lParam is its index.
struct SFolderBrowserNode {
    CPidl m_spIdList;
    bool m_bFilled = false;
};

// The object lives on the stack of SHBrowseForFolderW and the window finds it through DWLP_USER.
// Tree items carry an index into m_aNodes instead of a pointer, because AddItem can make the
// vector grow and move its elements. Nodes are appended and not removed, so an index stays valid
// as long as the dialog.
class CFolderBrowserDialog {
public:
    explicit CFolderBrowserDialog(BROWSEINFOW& info) : m_info(info) {}

    static INT_PTR CALLBACK Procedure(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        if (nMessage == WM_INITDIALOG) {
            ::SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
            return reinterpret_cast<CFolderBrowserDialog*>(lParam)->OnInitDialog(hDlg);
        }
        // MakeDialog sends WM_SETFONT before WM_INITDIALOG, while DWLP_USER is still zero, so
        // pThis can be null here; such early messages go on to the default handling.
        auto* pThis = reinterpret_cast<CFolderBrowserDialog*>(::GetWindowLongPtrW(hDlg, DWLP_USER));
        return pThis != nullptr ? pThis->OnMessage(nMessage, wParam, lParam) : FALSE;
    }

    // Hands the list over, so it is good for one call, after the modal loop has ended. It is empty
    // unless OnOK stored a folder.
    CPidl TakeChosen() { return std::move(m_spChosen); }

private:
    HWND Tree() const { return ::GetDlgItem(m_hDlg, kFolderBrowserTree); }

    BOOL OnInitDialog(HWND hDlg)
    {
        // Tree() and UpdateOK reach the window through m_hDlg, so it has to be set before the
        // roots are added.
        m_hDlg = hDlg;
        if (m_info.lpszTitle != nullptr)
            ::SetDlgItemTextW(hDlg, kFolderBrowserTitle, m_info.lpszTitle);
        if (m_info.ulFlags & BIF_EDITBOX) {
            ::ShowWindow(::GetDlgItem(hDlg, kFolderBrowserNameLabel), SW_SHOWNA);
            ::ShowWindow(::GetDlgItem(hDlg, kFolderBrowserName), SW_SHOWNA);
        }
        std::vector<SShellFolderEntry> aRoots;
        // Without a root from the caller the shell's own roots are listed. A given root becomes
        // the single top item and is assumed to have children; Fill corrects that if opening it
        // finds none.
        if (ILIsEmpty(m_info.pidlRoot)) {
            aRoots = GetShellRootFolders();
        } else {
            SShellFolderEntry root;
            root.m_spIdList.reset(ILClone(m_info.pidlRoot));
            root.m_strName = GetShellDisplayName(m_info.pidlRoot);
            root.m_bHasChildren = true;
            aRoots.push_back(std::move(root));
        }
        for (auto& entry : aRoots)
            AddItem(TVI_ROOT, entry);
        UpdateOK();
        // The callback comes after UpdateOK, so a BFFM_ENABLEOK sent from it is not overwritten,
        // and a BFFM_SETSELECTIONW finds the roots already in the tree.
        if (m_info.lpfn != nullptr)
            m_info.lpfn(hDlg, BFFM_INITIALIZED, 0, m_info.lParam);
        // The tree is the first Tab stop: it takes the focus.
        return TRUE;
    }

    HTREEITEM AddItem(HTREEITEM hParent, SShellFolderEntry& entry)
    {
        // Moves the id list out of entry but leaves the name, which is still needed below. The new
        // node is the last one, so its index is size() - 1: the first root gets 0.
        m_aNodes.push_back(SFolderBrowserNode{std::move(entry.m_spIdList)});
        TVINSERTSTRUCTW insert{};
        insert.hParent = hParent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
        CWString strName = entry.m_strName;
        insert.item.pszText = strName.GetBuffer(strName.GetLength() + 1);
        // A count of 1 gives the item an expand button although no child is inserted yet, which is
        // what lets Fill wait until the item opens.
        insert.item.cChildren = entry.m_bHasChildren ? 1 : 0;
        insert.item.lParam = static_cast<LPARAM>(m_aNodes.size() - 1);
        const auto hItem = reinterpret_cast<HTREEITEM>(
            ::SendMessageW(Tree(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        strName.ReleaseBuffer(entry.m_strName.GetLength());
        return hItem;
    }

    // Returns -1 for a null item or one the tree cannot read; callers test for that before they
    // index m_aNodes.
    LPARAM ItemNode(HTREEITEM hItem) const
    {
        TVITEMW item{};
        item.mask = TVIF_PARAM | TVIF_HANDLE;
        item.hItem = hItem;
        if (hItem == nullptr || !::SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
            return -1;
        return item.lParam;
    }

    // The item's sub-folders, read the first time it opens.
    void Fill(HTREEITEM hItem)
    {
        const LPARAM nNode = ItemNode(hItem);
        if (nNode < 0 || m_aNodes[static_cast<size_t>(nNode)].m_bFilled)
            return;
        // Set before reading, so an empty folder is not read again, and the expansion SelectIdList
        // asks for after its own Fill adds no duplicates.
        m_aNodes[static_cast<size_t>(nNode)].m_bFilled = true;
        std::vector<SShellFolderEntry> aChildren = EnumerateChildFolders(
            m_aNodes[static_cast<size_t>(nNode)].m_spIdList.get(), false);
        for (auto& entry : aChildren)
            AddItem(hItem, entry);
        // The zero cChildren of the fresh item removes the expand button from a folder that turned
        // out to have no sub-folders.
        if (aChildren.empty()) {
            TVITEMW item{};
            item.mask = TVIF_CHILDREN | TVIF_HANDLE;
            item.hItem = hItem;
            ::SendMessageW(Tree(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    }

    // The list still belongs to the node, so a caller that keeps it must clone it, as OnOK does.
    // Null means nothing is selected.
    PCIDLIST_ABSOLUTE Selected() const
    {
        const auto hItem = reinterpret_cast<HTREEITEM>(::SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
        const LPARAM nNode = ItemNode(hItem);
        return nNode < 0 ? nullptr : m_aNodes[static_cast<size_t>(nNode)].m_spIdList.get();
    }

    void UpdateOK()
    {
        const PCIDLIST_ABSOLUTE pidl = Selected();
        bool bEnable = pidl != nullptr;
        // With this flag a folder that has no file system path can still be selected and opened,
        // but not accepted.
        if (bEnable && (m_info.ulFlags & BIF_RETURNONLYFSDIRS))
            bEnable = !GetPathFromIdList(pidl).IsEmpty();
        ::EnableWindow(::GetDlgItem(m_hDlg, IDOK), bEnable);
    }

    // Opens the tree down to the folder of pidl and selects it; false when it is not there.
    bool SelectIdList(PCIDLIST_ABSOLUTE pidl)
    {
        HTREEITEM hItem = reinterpret_cast<HTREEITEM>(::SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
        while (hItem != nullptr) {
            const LPARAM nNode = ItemNode(hItem);
            const PCIDLIST_ABSOLUTE pidlItem = nNode < 0 ? nullptr
                                                         : m_aNodes[static_cast<size_t>(nNode)].m_spIdList.get();
            if (pidlItem != nullptr && ILIsEqual(pidlItem, pidl)) {
                ::SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem));
                ::SendMessageW(Tree(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem));
                return true;
            }
            // With FALSE, ILIsParent accepts an ancestor at any depth. For /home/ann/music the
            // walk steps along siblings until it meets an ancestor such as /home, goes down to its
            // first child and repeats; it does not climb back, so running out of siblings ends the
            // search.
            if (pidlItem != nullptr && ILIsParent(pidlItem, pidl, FALSE)) {
                // The children must be in the tree before TVGN_CHILD asks for the first of them.
                Fill(hItem);
                ::SendMessageW(Tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hItem));
                hItem = reinterpret_cast<HTREEITEM>(
                    ::SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(hItem)));
                continue;
            }
            hItem = reinterpret_cast<HTREEITEM>(
                ::SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(hItem)));
        }
        return false;
    }

    void OnSelectionChanged()
    {
        const PCIDLIST_ABSOLUTE pidl = Selected();
        if (m_info.ulFlags & BIF_EDITBOX)
            ::SetDlgItemTextW(m_hDlg, kFolderBrowserName, pidl ? GetShellDisplayName(pidl).GetString() : u"");
        UpdateOK();
        if (m_info.lpfn != nullptr && pidl != nullptr)
            m_info.lpfn(m_hDlg, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl), m_info.lParam);
    }

    // A typed absolute path, or a name below the selected folder, that names a folder.
    CPidl TypedFolder() const
    {
        CWString strTyped;
        const HWND hName = ::GetDlgItem(m_hDlg, kFolderBrowserName);
        const int nLength = ::GetWindowTextLengthW(hName);
        strTyped.ReleaseBuffer(::GetWindowTextW(hName, strTyped.GetBuffer(nLength + 1), nLength + 1));
        strTyped.Trim();
        const PCIDLIST_ABSOLUTE pidlSelected = Selected();
        // OnSelectionChanged puts the selected folder's display name in the box, so the same text
        // means the selection itself. Otherwise "music" with /home/music selected would be looked
        // up as /home/music/music.
        if (strTyped.IsEmpty() || (pidlSelected && strTyped == GetShellDisplayName(pidlSelected)))
            return nullptr;
        if (!strTyped.StartsWith(u"/", ECase::Sensitive)) {
            const CWString strFolder = pidlSelected ? GetPathFromIdList(pidlSelected) : CWString();
            if (strFolder.IsEmpty())
                return nullptr;
            // The root already ends in a slash: "/" and "music" give "/music", while "/home" and
            // "music" give "/home/music".
            strTyped = strFolder == u"/" ? strFolder + strTyped : strFolder + u"/" + strTyped;
        }
        CPidl spIdList = IdListFromPath(strTyped);
        if (spIdList && !(GetShellAttributes(spIdList.get()) & SFGAO_FOLDER))
            spIdList.reset();
        return spIdList;
    }

    void OnOK()
    {
        // IDOK can also arrive from the keyboard, so the button's state is checked here too.
        if (!::IsWindowEnabled(::GetDlgItem(m_hDlg, IDOK)))
            return;
        if (m_info.ulFlags & BIF_EDITBOX) {
            // Typed text wins over the selection; text that names no folder falls through to the
            // selected one.
            if (CPidl spTyped = TypedFolder()) {
                m_spChosen = std::move(spTyped);
                ::EndDialog(m_hDlg, IDOK);
                return;
            }
        }
        if (const PCIDLIST_ABSOLUTE pidl = Selected()) {
            // The node's list goes away with the dialog object, so the result needs its own copy.
            m_spChosen.reset(ILClone(pidl));
            ::EndDialog(m_hDlg, IDOK);
        }
    }

    BOOL OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        switch (nMessage) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK)
                OnOK();
            else if (LOWORD(wParam) == IDCANCEL)
                ::EndDialog(m_hDlg, IDCANCEL);
            return TRUE;
        case WM_NOTIFY: {
            const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
            if (pHeader->idFrom != kFolderBrowserTree)
                return FALSE;
            const auto* pTree = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            // This notice comes before the item opens, so the children are there in time;
            // collapsing is ignored.
            if (pHeader->code == TVN_ITEMEXPANDINGW && (pTree->action & TVE_EXPAND))
                Fill(pTree->itemNew.hItem);
            else if (pHeader->code == TVN_SELCHANGEDW)
                OnSelectionChanged();
            return FALSE;
        }
        case BFFM_SETSELECTIONW: {
            if (lParam == 0)
                return TRUE;
            CPidl spTarget;
            // A nonzero wParam says lParam is a path string, zero says it is an id list. The list
            // is cloned so that spTarget owns what it frees in both cases.
            if (wParam)
                spTarget = IdListFromPath(CWString(reinterpret_cast<LPCWSTR>(lParam)));
            else
                spTarget.reset(ILClone(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam)));
            if (spTarget)
                SelectIdList(spTarget.get());
            return TRUE;
        }
        // Holds until the next selection change, when UpdateOK decides again.
        case BFFM_ENABLEOK:
            ::EnableWindow(::GetDlgItem(m_hDlg, IDOK), lParam != 0);
            return TRUE;
        case BFFM_SETSTATUSTEXTW:
            ::SetDlgItemTextW(m_hDlg, kFolderBrowserStatus, reinterpret_cast<LPCWSTR>(lParam));
            return TRUE;
        default:
            return FALSE;
        }
    }

    BROWSEINFOW& m_info;
    HWND m_hDlg = nullptr;
    std::vector<SFolderBrowserNode> m_aNodes;
    CPidl m_spChosen;
};

} // namespace

// Returns a list the caller must free, or null on cancel or when the dialog could not be made.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW pBrowseInfo)
{
    if (pBrowseInfo == nullptr)
        return nullptr;
    CFolderBrowserDialog dialog(*pBrowseInfo);
    const INT_PTR nResult = ::DialogBoxParamW(nullptr, u"BrowseForFolder", pBrowseInfo->hwndOwner,
                                              &CFolderBrowserDialog::Procedure, reinterpret_cast<LPARAM>(&dialog));
    CPidl spChosen = dialog.TakeChosen();
    if (nResult != IDOK || !spChosen)
        return nullptr;
    if (pBrowseInfo->pszDisplayName != nullptr) {
        const CWString strName = GetShellDisplayName(spChosen.get());
        // The caller's buffer must hold MAX_PATH characters: at most 259 are copied, and the
        // terminator goes no further than index 259.
        const size_t nCopy = std::min<size_t>(static_cast<size_t>(strName.GetLength()), MAX_PATH - 1);
        std::memcpy(pBrowseInfo->pszDisplayName, strName.GetString(), nCopy * sizeof(WCHAR));
        pBrowseInfo->pszDisplayName[nCopy] = 0;
    }
    return spChosen.release();
}
