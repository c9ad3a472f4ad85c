#pragma once
// CLinkManagerDlg ("Manage Links"): edits the web links of the current library on its own
// CLinkManager: the list with add, remove and reorder; each link's name, base and search
// addresses, action and filter; copying a link to the clipboard and pasting one; resetting to
// the six defaults. Edits reach the link while the user types; only OK writes "links.xml"
// (and tells the view headers). A failed write is reported and keeps the dialog open.
// Thread: the UI thread.

#include "dialogs/links/LinkManager.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/framework/lists/ListEditor.h"

class CExpressionEdit;

class CLinkManagerDlg final : public VXFrameDlg, public VXListEditorHandler {
public:
    static constexpr int c_nIdealWidth = 680;
    static constexpr int c_nIdealHeight = 470;

    CLinkManagerDlg();
    ~CLinkManagerDlg() override;
    const char* GetTypeName() const override { return "CLinkManagerDlg"; }

    CLinkManager& GetManager() { return m_manager; }
    VXListEditor* GetListEditor() const;

    // ---- VXFrameDlg
    CWString GetTitle() override;
    VXSize GetIdealSize() override { return VXSize(c_nIdealWidth, c_nIdealHeight); }
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;

    // ---- VXListEditorHandler
    int GetCount(VXListEditor* pEditor) override;
    CWString GetText(VXListEditor* pEditor, int nIndex) override;
    bool Add(VXListEditor* pEditor, int nInsertIndex, const VXRect& rcAnchor, int& nNewIndex) override;
    bool Remove(VXListEditor* pEditor, int nIndex, const VXRect& rcAnchor) override;
    bool Move(VXListEditor* pEditor, int nFrom, int nTo) override;
    bool Command(VXListEditor* pEditor, int nIndex, const CWString& strText, const VXRect& rcAnchor) override;
    void OnSelectionChanged(VXListEditor* pEditor, int nIndex) override;

    // The link of the list's selected row; with bWarn "Please select a link." when none.
    CLink* GetSelectedLink(bool bWarn);
    void LoadControls();
    void StoreControls(bool bRefresh);
    void OnEditSearch();
    void OnCopyLink();
    void OnPasteLink();
    void OnResetLinks();

    // The texts of the controls, for the kit's own tests of the dialog.
    CWString GetNameText() const;
    void SetNameText(const CWString& strText);
    CWString GetBaseUrlText() const;
    CWString GetSearchUrlText() const;
    CWString GetActionText() const;

protected:
    void OnDestroy() override;

private:
    void OnControlChanged(bool bFromName);

    CLinkManager m_manager;
    bool m_bStoring = false;
    bool m_bLoading = false;
    VXWndRef m_refList;
    VXWndRef m_refName;
    VXWndRef m_refAction;
    VXWndRef m_refEditSearch;
    VXWndRef m_refBaseUrl;
    VXWndPtr<CExpressionEdit> m_spSearchUrl;
    VXWndRef m_refCopy;
    VXWndRef m_refPaste;
    VXWndRef m_refNote;
    VXWndRef m_aLabels[6];
};

// Runs the dialog modally; 1 after OK.
int RunLinkManagerDialog(const VXWndRef& refOwner);
// Start-up: the file lists' link menu offers and runs the user's links.
void InstallWebLinks();
