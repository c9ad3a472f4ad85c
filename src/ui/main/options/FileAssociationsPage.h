#pragma once
// The "File Associations" page of the Options dialog: the known file types as a check tree
// grouped by kind, ticked where the desktop opens the type with the program now; buttons that
// tick all, none or the default types; a line that always tells which types are ticked. OK
// stores the ticked extensions ("File Associations - Selected Media Types") and runs the
// installer helper with "/RegFileAssociations", which makes the desktop follow them.
// Ruling: "File Associations - Set" is 1 only when the helper ended with success; otherwise
// the user is told that the associations could not be changed (the page still closes).
// Thread: the UI thread.

#include "app/core/OptionsDialogRunner.h"
#include "ui/main/options/OptionsPage.h"

class VXFileTypeTree;

inline constexpr int kFileAssociationsHelpTopic = 11;
inline constexpr UINT_PTR kShowSelectedTypesTimer = 1;
inline constexpr int kShowSelectedTypesMs = 100;

class CPropertiesFileAssocDlg : public CPropertiesPageWnd {
public:
    CPropertiesFileAssocDlg();
    ~CPropertiesFileAssocDlg() override;
    const char* GetTypeName() const override { return "CPropertiesFileAssocDlg"; }

    void OnInitialize() override;
    void LayoutChildren(VXLayoutRect& area) override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nId) override;

    VXFileTypeTree* GetTree() const { return m_spTree.get(); }
    // The ticked extensions and whether every entry is ticked.
    void CollectSelectedTypes(bool& bAll);
    const CWStringArray& GetSelectedTypes() const { return m_aSelectedTypes; }
    // Refreshes the selection line; its text.
    CWString ShowSelectedTypes();
    void SelectAllTypes(bool bTick);
    void SelectDefaultTypes();

protected:
    void OnDestroy() override;

private:
    VXWndPtr<VXFileTypeTree> m_spTree;
    VXWndRef m_refLabel;
    VXWndRef m_refSelection;
    VXWndRef m_aButtons[3];
    CWStringArray m_aSelectedTypes;
};

// Start-up: the Options dialog lists the page.
void InstallFileAssociationsPage();
