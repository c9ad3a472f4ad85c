#pragma once
// CPaneSearchEdit: the search box above a category pane opened as a drop-down with many
// values. Typing words hides the values that do not contain them all and moves to the value
// where a word occurs earliest; a single letter jumps by first letter. Enter applies the
// current value at once, Escape gives the focus back to the panes, Up and Down walk the list,
// and the context menu offers the letters A to Z and "Clear".
// FilterPaneItems: the filtering over the pane's items.
// Thread: the UI thread.

#include "core/WStringArray.h"
#include "ui/framework/controls/Edit.h"

class CCategoryPaneWnd;
class VXItemView;
class VXViewItem;

inline constexpr int kPaneSearchClear = 1000;
inline constexpr int kPaneSearchLetter = 1001; // "A"; the others follow it

class CPaneSearchEdit final : public VXEdit {
public:
    explicit CPaneSearchEdit(CCategoryPaneWnd& pane) : m_pane(pane) {}
    const char* GetTypeName() const override { return "CPaneSearchEdit"; }

    int NotifyChanged() override;
    int OnKeyDown(UINT nKey, int bCtrl, int bShift) override;
    void ShowContextMenu(VXPoint ptScreen) override;
    // The letter menu's commands (kPaneSearchClear, kPaneSearchLetter + n).
    void RunLetterCommand(int nCommand);

private:
    CCategoryPaneWnd& m_pane;
};

// Hides (kItemHidden) the items the words do not match: one word of one character matches
// first letters, else every word must occur (ignoring case). Special rows and items without
// text stay. The target: the first first-letter match, or the match whose word is found
// earliest (the first on ties); null when none.
VXViewItem* FilterPaneItems(VXItemView& view, const CWStringArray& aWords);
// The search box's height.
int GetPaneSearchBoxHeight();
