#pragma once
// CFileTypeSettingsWnd: the pane under the File Types page's list. It shows the selected types
// at once: their names, their association (a third state when they differ), the playback
// methods the first of them allows and, for the custom external program, its program and
// arguments, and for the DirectShow methods the filter choice of all their extensions (saved
// as it is made). Edits are written into every selected type as they are made; the page hands
// the types back on OK.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "ui/framework/ContainerWnd.h"

class CExpressionEdit;
class CFileTypeSettings;
class CFileTypeSettingsDirectShowDetailsWnd;

inline constexpr int kFileTypePaneHeight = 250;
inline constexpr int kPlaybackMethodCount = 9;
inline constexpr int kPlaybackMethodCustomProgram = 8;
inline constexpr char16_t kExternalArgumentsRecentName[] = u"Playback Type External Program Arguments";

class CFileTypeSettingsWnd : public VXContainerWnd {
public:
    CFileTypeSettingsWnd();
    ~CFileTypeSettingsWnd() override;
    const char* GetTypeName() const override { return "CFileTypeSettingsWnd"; }

    bool Create(const VXWndRef& refParent);
    // Writes the current edits into the previous selection, then shows this one.
    void ShowSelection(const std::vector<CFileTypeSettings*>& aSelection);
    // Writes the current edits into every selected type; bLayout redoes the layout after.
    void ApplyEdits(bool bLayout);
    // Runs after edits were written (the list redraws its cells).
    std::function<void()> onTypesEdited;

    const std::vector<CFileTypeSettings*>& GetSelection() const { return m_aSelection; }
    const std::vector<int>& GetAllowedMethods() const { return m_anAllowedMethods; }
    // The method choice, the association box, the program and the arguments, as a user sets them.
    VXWndRef GetMethodChoice() const { return m_refMethod; }
    VXWndRef GetAssociationBox() const { return m_refAssociate; }
    VXWndRef GetProgramBrowse() const { return m_refProgram; }
    CExpressionEdit* GetArgumentsEdit() const { return m_spArguments.get(); }
    CWString GetSelectedNamesText() const { return m_refNames.GetText(); }
    // The "Program:" and "Arguments:" rows are shown.
    bool ShowsProgramRows() const;
    // The filter choice is shown (the first type plays through a DirectShow method).
    bool ShowsFilterSelection() const;
    CFileTypeSettingsDirectShowDetailsWnd* GetFilterWnd() const { return m_spFilters.get(); }

    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;

protected:
    void OnDestroy() override;

private:
    int FirstMethod() const;
    void FillMethodChoice();
    void OnMethodChosen();
    void OnEdited();
    // Shows the filter choice of the selection's extensions when a DirectShow method is chosen.
    void LoadFilterSelection();

    std::vector<CFileTypeSettings*> m_aSelection;
    std::vector<int> m_anAllowedMethods;
    bool m_bUpdating = false;
    VXWndRef m_refHeading;
    VXWndRef m_refNamesLabel;
    VXWndRef m_refNames;
    VXWndRef m_refAssociateLabel;
    VXWndRef m_refAssociate;
    VXWndRef m_refExplanation;
    VXWndRef m_refMethodLabel;
    VXWndRef m_refMethod;
    VXWndRef m_refProgramLabel;
    VXWndRef m_refProgram;
    VXWndRef m_refArgumentsLabel;
    VXWndPtr<CExpressionEdit> m_spArguments;
    VXWndPtr<CFileTypeSettingsDirectShowDetailsWnd> m_spFilters;
};
