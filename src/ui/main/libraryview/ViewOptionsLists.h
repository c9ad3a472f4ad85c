#pragma once
// CViewOptionsListSource: the two list editors of the view options, the view scheme's
// categories and the location's columns: adding and editing (the category editor, the column
// menu and expression columns), removing, moving and the presets menus. Every change reaches
// the view at once through the dialog's refresh; a moved column only applies the copy.
// InstallViewSchemeItemEditor: the View Scheme Item dialog becomes the category editor of the
// panes' menu and of the view options.
// Thread: the UI thread.

#include "ui/framework/lists/ListEditor.h"

class CViewOptionsDlg;

class CViewOptionsListSource final : public VXListEditorHandler {
public:
    explicit CViewOptionsListSource(CViewOptionsDlg& dialog) : m_dialog(dialog) {}

    void SetEditors(VXListEditor* pCategories, VXListEditor* pColumns)
    {
        m_pCategories = pCategories;
        m_pColumns = pColumns;
    }

    int GetCount(VXListEditor* pEditor) override;
    CWString GetText(VXListEditor* pEditor, int nIndex) override;
    bool Add(VXListEditor* pEditor, int nInsertIndex, const VXRect& rcAnchor, int& nNewIndex) override;
    bool Edit(VXListEditor* pEditor, int nIndex, const VXRect& rcAnchor) override;
    bool Remove(VXListEditor* pEditor, int nIndex, const VXRect& rcAnchor) override;
    bool Move(VXListEditor* pEditor, int nFrom, int nTo) override;
    // "Preset": column presets, or category presets.
    bool Command(VXListEditor* pEditor, int nIndex, const CWString& strText, const VXRect& rcAnchor) override;

private:
    bool IsCategories(const VXListEditor* pEditor) const { return pEditor && pEditor == m_pCategories; }
    bool ApplyPreset(bool bCategories, const VXRect& rcAnchor);

    CViewOptionsDlg& m_dialog;
    VXListEditor* m_pCategories = nullptr;
    VXListEditor* m_pColumns = nullptr;
};

void InstallViewSchemeItemEditor();
