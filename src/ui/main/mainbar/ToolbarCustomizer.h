#pragma once
// CToolbarCustomizer: what the Customize Toolbar dialog does, apart from its controls: the
// toolbar being customised, its current entries and the catalogue entries it does not show
// yet (sorted: separators, menu titles, then the rest, each by label), adding, removing and
// moving entries, and applying every change at once (stored layout, text mode, the toolbar
// reloaded and its parent laid out again).
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "ui/framework/kit/ToolbarWnd.h"

// One line of the dialog's lists.
struct SCustomizeLine {
    CWString strText;
    int nIcon = -1;
};

class CToolbarCustomizer {
public:
    // The selected toolbar is the last one whose kind name is strCurrentName (else the first).
    CToolbarCustomizer(std::vector<VXToolbarWnd*> aToolbars, const CWString& strCurrentName);

    const std::vector<VXToolbarWnd*>& GetToolbars() const { return m_aToolbars; }
    int GetSelectedToolbar() const { return m_nSelected; }
    VXToolbarWnd* GetToolbar() const;

    // Loads the toolbar's stored entries and the available ones.
    void SelectToolbar(int nIndex);
    // The current entries' lines (label, or "Separator"), and the available lines: "Separator"
    // first, then the available entries.
    std::vector<SCustomizeLine> GetCurrentLines() const;
    std::vector<SCustomizeLine> GetAvailableLines() const;
    int GetTextMode() const;

    // Inserts the available line after the current line (-1: at the end); the new current
    // line's index, or -1 without an available line.
    int AddEntry(int nAvailableLine, int nCurrentLine);
    // Removes the current line; the line then selected (-1: none left there), or -2 without a
    // current line.
    int RemoveEntry(int nCurrentLine);
    // Moves the current line by the step; its new index, or the old one when it cannot move.
    int MoveEntry(int nCurrentLine, int nStep);
    // Stores the entries (the kind's defaults first with bReset) and the text mode, reloads the
    // toolbar and lets its parent lay out again.
    void ApplyChanges(bool bReset, int nTextMode);

private:
    void FillAvailable();
    static SCustomizeLine LineOf(const VXToolbarItem& item);

    std::vector<VXToolbarWnd*> m_aToolbars;
    int m_nSelected = 0;
    std::unique_ptr<VXToolbarItemList> m_spCurrent;
    std::unique_ptr<VXToolbarItemList> m_spAvailable;
};
