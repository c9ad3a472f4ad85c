#pragma once
// CDivantaCustomizePanel: the customisation panel of the "Divanta" options page. It owns what
// the interface's home offers: the visible root entries (stored as "Visible Items (<language>)"
// of the "Divanta" settings) and the view tree of library items below them. Its list editor
// shows one line per root entry and, under a library item, one per view node below it; lines
// are added (a popup of item kinds), removed, moved, nested and un-nested, and "Reset!..."
// puts the defaults back. The right-hand side shows the editor of the selected line.
// The data lives with the settings object, the windows only while the page is shown; nothing
// is written until Save.
//
// Rulings:
// - The view tree is the interface's own (CDivantaViewTree::GetShared): the running interface
//   and the panel edit one tree, so neither save overwrites the other; without a library there
//   is none. Edits the panel leaves unsaved are dropped by reading the tree back.
// - A move or re-parenting that would put a node below itself is refused.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/framework/ContainerWnd.h"
#include "ui/framework/lists/ListEditor.h"
#include "ui/fullscreen/DivantaEntryArray.h"

class CBrowserDB;
class CDivantaViewTree;
class CBrowserScheme;
class CDivantaItemEditor;

inline constexpr char16_t kDivantaNewWebPageAddress[] = u"about:blank";
inline constexpr char16_t kDivantaDefaultProgram[] = u"xdg-open";

// The Add menu's commands.
enum EDivantaAddCommand {
    eDivantaAddLibraryItem = 1000,
    eDivantaAddStandardView = 1001,
    eDivantaAddRootLibraryItem = 1002,
    eDivantaAddDefaultEntry = 2000,
    eDivantaAddWebPage = 3000,
    eDivantaAddProgram = 3001,
};

struct DivantaItemRow {
    int entryIndex = -1;
    int nodeId = 0;
    int depth = 0;
};

class CDivantaCustomizePanel : public VXContainerWnd, public VXListEditorHandler {
public:
    CDivantaCustomizePanel();
    ~CDivantaCustomizePanel() override;
    const char* GetTypeName() const override { return "CDivantaCustomizePanel"; }

    bool Create(const VXWndRef& refParent);
    // Lets the editor commit, saves the view tree and the entries.
    void Save();

    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    virtual void ShowInstructions();

    // ---- The list editor's source
    int GetCount(VXListEditor* pEditor) override;
    CWString GetText(VXListEditor* pEditor, int nIndex) override;
    int GetLevel(VXListEditor* pEditor, int nIndex) override;
    bool Add(VXListEditor* pEditor, int nInsertIndex, const VXRect& rcAnchor, int& nNewIndex) override;
    bool Remove(VXListEditor* pEditor, int nIndex, const VXRect& rcAnchor) override;
    bool Move(VXListEditor* pEditor, int nFrom, int nTo) override;
    bool Nest(VXListEditor* pEditor, bool bTestOnly, int nIndex, int nNewParent, int& nNewIndex) override;
    bool Command(VXListEditor* pEditor, int nIndex, const CWString& strText, const VXRect& rcAnchor) override;
    void OnSelectionChanged(VXListEditor* pEditor, int nIndex) override;

    // ---- The same without a window (the list editor's operations call these)
    // The Add menu's items in order: id, text and value (-1 for none); a separator has id 0
    // and a submenu's items follow its own with depth 1.
    struct SAddChoice {
        int nId = 0;
        CWString strText;
        int nValue = -1;
        int nDepth = 0;
    };
    std::vector<SAddChoice> GetAddChoices();
    // Performs an Add menu choice; the row to select after, -1 when nothing was added.
    int AddByCommand(int nCommand, int nValue);
    bool RemoveRow(int nRow);
    bool MoveRow(int nFrom, int nTo, int& nNewSelection);
    bool ReparentRow(bool bCheckOnly, int nRow, int nTarget, int& nNewSelection);
    // Without asking: the default entries and the standard tree.
    void ResetToDefaults();
    void SelectRow(int nRow);
    int GetSelectedRow() const { return m_nSelected; }

    // For the editors.
    void RenameSelectedEntry(const CWString& strName);
    CDivantaEntryArray& GetEntries() { return m_aEntries; }
    const CDivantaEntryArray& GetEntries() const { return m_aEntries; }
    // The entries were not stored (the defaults stand).
    bool HasDefaultEntries() const { return m_bDefaultEntries; }
    // Null without a library; then no line has a node.
    CBrowserDB* GetViewDatabase() const;
    // An editor changed a node of the tree.
    void MarkViewsEdited();
    const std::vector<DivantaItemRow>& GetRows() const { return m_aRows; }
    CDivantaItemEditor* GetEditor() const { return m_spEditor.get(); }
    VXListEditor* GetListEditor() const;
    bool IsCreatingEditor() const { return m_nCreatingEditor != 0; }

    // The value "Visible Items (%s)" for the current language.
    static CWString VisibleItemsValueName();

protected:
    void OnDestroy() override;

private:
    // Only where a node or the tree is known to exist.
    CBrowserDB& Views() const;
    void FillRows();
    void DestroyEditor();
    void CreateEditor();
    void ShowEditorFor(int nRow);
    int InsertionEntry() const;
    int RowOfNode(int nNodeId) const;
    int FirstRowOfEntry(int nEntry) const;
    int RootNodeId();
    int AddLibraryNode(int nParentId, const CWString& strName, const CBrowserScheme* pTemplate);
    void InsertEntry(int nAt, const CDivantaEntry& entry);
    void RefreshTexts();
    std::vector<CDivantaEntry> MissingDefaultEntries() const;

    std::vector<DivantaItemRow> m_aRows;
    CDivantaEntryArray m_aEntries;
    std::shared_ptr<CDivantaViewTree> m_spViews;
    int m_nRefreshing = 0;
    int m_nCreatingEditor = 0;
    VXWndRef m_refInstructions;
    VXWndRef m_refItemsHeading;
    VXWndRef m_refList;
    VXWndRef m_refDetailsHeading;
    VXWndPtr<CDivantaItemEditor> m_spEditor;
    VXRect m_rcEditor;
    int m_nSelected = -1;
    bool m_bDefaultEntries = true;
    bool m_bViewsEdited = false;
};
