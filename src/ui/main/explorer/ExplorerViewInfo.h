#pragma once
// CHVExplorerViewInfo: the view information of a folder of the computer (kind 7), or of the
// computer itself (no folder): the items of the explorer branch of the navigation tree. It
// names the place, shows the explorer view of its folder, lists the folder's media files into
// the library, renames and deletes the folder (to the desktop's trash, or for good with Shift
// held) and copies or moves folders and files dropped on it; the library follows each change.
// Text form: the base form, then the folder path as one counted token.
// InstallExplorer registers the kind, the children of its tree items and its view.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "ui/main/viewinfo/HVViewInfo.h"

class CHVExplorerViewInfo : public CHVViewInfo {
public:
    // The folder (any trailing "/" count); empty: the computer.
    explicit CHVExplorerViewInfo(const CWString& strFolder = CWString());

    // The folder with one trailing "/"; empty for the computer.
    const CWString& GetFolderPath() const { return m_strFolder; }
    bool IsComputerRoot() const { return m_strFolder.IsEmpty(); }
    // The folder the place now stands for (after a rename or move); also its "Path".
    void SetFolderPath(const CWString& strFolder);

    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override;
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    // A plain header; the header pane starts again at its natural height.
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    std::unique_ptr<CHVViewInfo> Clone() const override;
    void SaveExtraText(CWString& strOut) const override;

    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    int GetViewStateKey(CHVViewStateKeyChain& aChain) const override;

    int GetDropChoices(CTransferData& data) override;
    int Drop(CTransferData& data) override;
    // The paths another program drops are copied or moved as they are, never read.
    int GetDropFileMode() const override;
    int CanDrag() const override { return IsComputerRoot() ? 0 : 1; }
    int CanRename() const override;
    int Rename(const CWString& strName) override;
    int RefreshTreeAfterRename() const override { return 1; }
    int CanDelete() const override { return CanRename(); }
    int Delete() override;
    int HasMenu(int /*nMode*/) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int GetStyleFlag() const override { return 0; }

    // Delete with the Shift choice given (true: for good, after asking).
    int DeleteFolder(bool bPermanently);

protected:
    void LoadExtraText(const CWString& strText, int& nPos) override;

private:
    int DropFolder(CTransferData& data, CHVExplorerViewInfo& dragged);
    int DropFiles(CTransferData& data);
    int DropPaths(CTransferData& data);
    // Into the folder, each source by its name; an existing item there is kept and the newcomer
    // takes a free name (astrTaken: each source's, empty when it had none). Whether every
    // source went.
    bool CopyOrMoveHere(const std::vector<CWString>& astrSources, bool bMove, CWStringArray& astrTaken) const;

    CWString m_strFolder;
};

// Registers the explorer and disc kinds with the view-info factory, the children of explorer
// tree items and the in-program file location. Start-up.
void InstallExplorer();
