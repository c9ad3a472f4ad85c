#pragma once
// VXListEditor: a composite control for editing an ordered, optionally nested list that a
// host owns: a one-column list on the left and a column of command buttons on the right
// ("Add...", "Edit...", "Remove", optionally "Preset", "Move Up", "Move Down", "Nest",
// "Unnest" and the host's own), a command menu with the same commands, Delete-key removal,
// double-click to edit or add and reordering by dragging. It reads and changes the list only
// through the host's VXListEditorHandler.
//
// Nesting model: entries form a flat sequence with a level each; an entry's children are the
// entries after it with a greater level, up to the next entry whose level is not greater.
//
// Rulings:
// - The command menu goes through menuTracker, so hosts and tests can stand in for the user.
// - Buttons that are not placed in the column (dividers, suppressed Move buttons) stay hidden.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "ui/framework/ContainerWnd.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/ListCtrl.h"

class VXListEditor;

// The host's side of a list editor. Every operation gets the editor first; anchor rectangles
// are in screen coordinates (the clicked button, the selected entry, or a point at the cursor).
class VXListEditorHandler {
public:
    virtual ~VXListEditorHandler() = default;
    virtual int GetCount(VXListEditor* /*pEditor*/) { return 0; }
    virtual CWString GetText(VXListEditor* /*pEditor*/, int /*nIndex*/) { return CWString(); }
    // Nesting depth, 0 at the top level.
    virtual int GetLevel(VXListEditor* /*pEditor*/, int /*nIndex*/) { return 0; }
    // Never called by the editor.
    virtual int Reserved(VXListEditor* /*pEditor*/) { return -1; }
    virtual bool Add(VXListEditor* /*pEditor*/, int /*nInsertIndex*/, const VXRect& /*rcAnchor*/, int& /*nNewIndex*/)
    {
        return false;
    }
    virtual bool Edit(VXListEditor* /*pEditor*/, int /*nIndex*/, const VXRect& /*rcAnchor*/) { return false; }
    virtual bool Remove(VXListEditor* /*pEditor*/, int /*nIndex*/, const VXRect& /*rcAnchor*/) { return false; }
    // Moves an entry with its nested entries to the place of a sibling.
    virtual bool Move(VXListEditor* /*pEditor*/, int /*nFrom*/, int /*nTo*/) { return false; }
    // With bTestOnly only whether the change is allowed; else performs it and reports the
    // entry's new index. nNewParent -1 is the top level.
    virtual bool Nest(VXListEditor* /*pEditor*/, bool /*bTestOnly*/, int /*nIndex*/, int /*nNewParent*/,
                      int& /*nNewIndex*/)
    {
        return false;
    }
    // Every button that is none of the built-in commands ("Preset", the host's own).
    virtual bool Command(VXListEditor* /*pEditor*/, int /*nIndex*/, const CWString& /*strText*/,
                         const VXRect& /*rcAnchor*/)
    {
        return false;
    }
    virtual void OnSelectionChanged(VXListEditor* /*pEditor*/, int /*nIndex*/) {}
};

// Draws a list editor's background in place of the skin.
class IVXListEditorPainter {
public:
    virtual ~IVXListEditorPainter() = default;
    virtual void DrawBackground(VXListEditor& editor, VXDrawContext& dc, const VXRect& rcClient) = 0;
};

// The editor's list: one column, no cell tooltips, Delete removes, dragging reorders.
class VXListEditorList : public VXListCtrl {
public:
    explicit VXListEditorList(VXListEditor& editor) : m_editor(editor) {}
    const char* GetTypeName() const override { return "VXListEditorList"; }

    void OnCreateChildren() override;
    int HandleKey(UINT nKey, int bIsChar) override;
    int IsCellTextTruncated(VXViewItem*, int, VXRect&) override { return 0; }
    int GetItemToolTipText(VXViewItem* pItem, int nColumn, CWString& strText, int nFlags) override;
    int BeginDrag(const VXItemList& items) override;
    // Any press on an entry may start a reordering drag, on its text too.
    int CanStartDrag(POINT pt) override { return VXHeaderListCtrl::CanStartDrag(pt); }
    int ShowItemMenu(const VXItemList& items, POINT ptScreen) override;
    // The entry becomes the pressed one again and the press is re-armed.
    void SetPressed(VXViewItem* pItem);

protected:
    void OnLButtonDblClk(VXPoint pt) override;

private:
    VXListEditor& m_editor;
};

struct ListEditorButton {
    CWString text;    // the translated command text, or "<divider>"
    int topGroup = 0; // 1: stacked from the top of the column, 0: from the bottom
    VXWndRef button;
    int shown = 0; // placed in the column
};

class VXListEditor : public VXContainerWnd {
public:
    static constexpr const char16_t* c_pszDivider = u"<divider>";
    static constexpr int c_nMenuId = 1000;
    static constexpr int c_nColumnGap = 8;
    static constexpr int c_nButtonGap = 2;
    static constexpr float c_fMaxColumnShare = 0.6f;

    VXListEditor();
    ~VXListEditor() override;
    const char* GetTypeName() const override { return "VXListEditor"; }

    bool Create(VXListEditorHandler* pHandler, const VXWndRef& refParent);
    void OnCreateChildren() override;
    void CreateButtons(int bWithEdit, int bWithPreset, int bShowMoveUp, int bShowMoveDown);
    // A host's own button, after CreateButtons.
    void AddButton(const CWString& strText, int bTopGroup, int bShown);
    void FillList(int bRefill, int nSelect);
    int GetButtonColumnHeight() const;
    void Enable(bool bEnable);
    void UpdateButtonState(int nEntry);
    bool CanExecute(const CWString& strText, int nSelected);
    // The sibling of the entry in the direction (-1 up, 1 down), and the entry's index after
    // a move there; -1 when there is none.
    int FindSibling(int nIndex, int nDirection, int& nNewIndex);
    void ExecuteCommand(const CWString& strText, const VXRect& rcAnchor);
    void ShowCommandMenu(const VXRect& rcAnchor);
    // The list's drag step (a pressed entry dragged to the mouse point, client coordinates).
    void DragTo(VXPoint ptMouse);

    int GetSelectedIndex();
    int GetCount();
    int GetLevel(int nIndex);
    int GetParentIndex(int nIndex);
    int GetSubtreeSize(int nIndex);
    VXRect GetEntryScreenRect(int nIndex);

    VXListEditorHandler* GetHandler() const { return handler; }
    VXListEditorList* GetList() const { return m_spList.get(); }
    const std::vector<std::unique_ptr<ListEditorButton>>& GetButtons() const { return buttons; }
    VXButton* GetCommandsButton() const;
    VXButton* FindButton(const CWString& strText) const;

    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // Runs a built command menu at the anchor (screen) and answers the chosen item (null: none).
    std::function<VXMenuItem*(VXMenu&, const VXRect&)> menuTracker;

    VXListEditorHandler* handler = nullptr;
    // Draws the background instead of the skin when set; not owned.
    IVXListEditorPainter* backgroundPainter = nullptr;
    int filling = 0;
    int allowNesting = 0;
    CWString indentText{u"    "};
    VXWndRef commandsButton;
    std::vector<std::unique_ptr<ListEditorButton>> buttons;

protected:
    void OnCommand(UINT nId) override;
    void OnReportNotify(VXMessageWnd* pSender, UINT nCode) override;

private:
    void DestroyButtons();
    VXButton* MakeButton(const CWString& strText);

    VXWndPtr<VXListEditorList> m_spList;
};
