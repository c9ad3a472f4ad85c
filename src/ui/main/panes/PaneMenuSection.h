#pragma once
// CPaneMenuSection: the items of a pane's "Pane" submenu that arrange the panes: edit
// the pane's category, remove the pane, add a pane to its left or right, and the view options.
// New and edited categories come from the category editor, a seam the editors install; with
// none installed the add and edit items leave the panes as they are.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "library/Forward.h"
#include "ui/main/menus/MenuSection.h"

class CPanesWnd;

inline constexpr int kPaneMenuRemove = 1000;
inline constexpr int kPaneMenuAddLeft = 1001;
inline constexpr int kPaneMenuAddRight = 1002;
inline constexpr int kPaneMenuEdit = 2000;
inline constexpr int kHVCViewOptions = 25001;
// Media types the editor offers fields of when the panes hold no files: audio, image, video,
// data and television.
inline constexpr uint32_t kAllPaneMediaTypes = 31;

// Edits one category modally.
class ICategoryEditor {
public:
    virtual ~ICategoryEditor() = default;
    // 1 when the user confirmed.
    virtual int DoModal() = 0;
    // The edited category, a copy.
    virtual std::unique_ptr<CBrowserCategory> GetCategory() const = 0;
};

// pCategory null: a new category. The mask limits the fields offered.
using FCategoryEditorMaker = std::function<std::unique_ptr<ICategoryEditor>(
    HVDB* pDatabase, const CBrowserCategory* pCategory, uint32_t nMediaMask)>;
// An empty function takes the editor away (tests).
void SetCategoryEditorMaker(FCategoryEditorMaker fnMaker);
// Runs the installed editor; the edited category, or null when cancelled or without an editor.
std::unique_ptr<CBrowserCategory> RunCategoryEditor(HVDB* pDatabase, const CBrowserCategory* pCategory,
                                                    uint32_t nMediaMask);

class CPaneMenuSection final : public VXCommandHandler {
public:
    // The mask is fixed here, from the files the panes filter into the pane (all of them for -1).
    CPaneMenuSection(CPanesWnd& panes, int nPane);

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

    uint32_t GetMediaTypeMask() const { return m_nMediaMask; }

private:
    std::unique_ptr<CBrowserCategory> EditCategory(const CBrowserCategory* pCategory) const;
    void UpdatePanes();

    CPanesWnd& m_panes;
    int m_nPane;
    uint32_t m_nMediaMask;
};
