#pragma once
// CFileTypePickerCtrl: the file types of the Import Folder dialog as a tree, one branch per
// media type ("Audio", "Image", "Video", "Data", "Playlists", "Other") with a check box per
// type. It takes the place (rectangle, id and tab position) of a placeholder control of the
// dialog. A branch's box stands for all of its types: checking or unchecking it does the same
// to them (at the next SyncBranches), and it is checked while they all are.
// Rulings:
// - A checked type that the file-type table does not know is offered under "Other", so that a
//   folder's types survive a visit to the dialog.
// - GetSelectedTypes keeps the checked types given to the last rebuild in their order and puts
//   the types checked since after them, so unchanged choices store the same text.
// Thread: the UI thread.

#include <vector>

#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"

struct _TREEITEM;

class CFileTypePickerCtrl {
public:
    CFileTypePickerCtrl() = default;
    CFileTypePickerCtrl(const CFileTypePickerCtrl&) = delete;
    CFileTypePickerCtrl& operator=(const CFileTypePickerCtrl&) = delete;

    // Replaces the dialog's placeholder child with the tree; false when it could not be made.
    bool CreateOver(HWND hDialog, int nPlaceholderId);
    HWND GetHwnd() const { return m_hWnd; }

    void SetCheckedTypes(const CWStringArray& astrTypes) { m_astrChecked = astrTypes; }
    // Types never offered, checked or not.
    void SetExcludedTypes(const CWStringArray& astrTypes) { m_astrExcluded = astrTypes; }
    // Fills the tree again from the file-type table and the checked types.
    void Rebuild();
    // The checked types, each once (case-insensitive); bAllChecked when every offered type is.
    void GetSelectedTypes(CWStringArray& astrTypes, bool& bAllChecked) const;
    void SetAllChecked(bool bChecked);
    // A branch box the user changed passes to its types; each box then shows its types.
    void SyncBranches();

private:
    struct SType {
        CWString strExtension;
        _TREEITEM* hItem = nullptr;
    };
    struct SBranch {
        _TREEITEM* hItem = nullptr;
        std::vector<SType> aTypes;
        bool bShownChecked = false;
    };

    _TREEITEM* InsertNode(_TREEITEM* hParent, const CWString& strText, bool bChecked) const;
    bool IsNodeChecked(_TREEITEM* hItem) const;
    void SetNodeChecked(_TREEITEM* hItem, bool bChecked) const;
    bool AreAllChecked(const SBranch& branch) const;
    void ShowBranchState(SBranch& branch);

    HWND m_hWnd = nullptr;
    CWStringArray m_astrChecked;
    CWStringArray m_astrExcluded;
    std::vector<SBranch> m_aBranches;
};
