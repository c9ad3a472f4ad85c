#pragma once
// CViewTemplatesDlg: saved views offered as templates. "Add Library View" (add mode) makes a
// new library view from a template or blank, with its name and its place among the view
// schemes; "Views" only picks a template. AddLibraryView is the operation behind the tree's
// command that adds a library view.
// The rows are those of its CViewTemplateList.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/RefCounted.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "system/modules/IToolsImage.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/main/editors/SavedViewFile.h"
#include "ui/main/editors/ViewTemplateList.h"

class CHVViewInfo;
class CBrowserDB;
struct DRAWITEMSTRUCT;

inline constexpr int kLibraryViewKind = 2;

// The places a new view may go: ID 0 "(Root)" first, then every scheme below the root by its
// path under the root ("Audio\Albums"); the root itself (a path of one part) is not repeated.
std::vector<std::pair<int, CWString>> ViewTemplateLocations(CBrowserDB& schemes);

class CViewTemplatesDlg : public VXFrameDlg {
public:
    // The templates offered fit the view kind and media types (0: any).
    CViewTemplatesDlg(HVDB* pLibrary, bool bAddMode, int nLocationID, int nViewKind = kLibraryViewKind,
                      uint32_t nMediaTypes = 0);
    const char* GetTypeName() const override { return "CViewTemplatesDlg"; }

    // Modal at 640 x 480; 1 for OK.
    int DoModal(const VXWndRef& refOwner);

    bool IsResizable() override { return true; }
    CWString GetTitle() override;
    CWString GetPlacementName() override { return u"Window Placement - Views"; }
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // The rows: the templates, then "Empty View" (no template).
    void FillTemplates();
    const std::vector<CSavedView>& GetTemplates() const { return m_list.GetTemplates(); }
    const CViewTemplateList& GetList() const { return m_list; }
    const std::vector<std::pair<int, CWString>>& GetLocations() const { return m_aLocations; }
    void SelectRow(int nRow);
    void SelectLocation(int nIndex);

    // Results after OK.
    const CSavedView* GetChosenTemplate() const
    {
        return m_nChosen >= 0 ? &m_list.GetTemplates()[size_t(m_nChosen)] : nullptr;
    }
    const CWString& GetName() const { return m_strName; }
    int GetLocationID() const { return m_nLocationID; }

protected:
    void OnSelChangeCommand(UINT nId) override;
    void OnDoubleClickCommand(UINT nId) override;

private:
    HWND Control(int nId) const;
    int SelectedRow() const;

    HVDB* m_pLibrary;
    bool m_bAddMode;
    int m_nLocationID;
    int m_nViewKind;
    uint32_t m_nMediaTypes;
    std::vector<std::pair<int, CWString>> m_aLocations;
    CViewTemplateList m_list;
    int m_nChosen = -1;
    CWString m_strName;
};

// What the user chose: the template (null: "Empty View"), the name and the location; none
// for Cancel.
struct SViewTemplateChoice {
    std::optional<CSavedView> view;
    CWString strName;
    int nLocationID = 0;
};
// Runs the dialog in add mode over the location; tests put their own.
using FViewTemplateChooser = std::function<std::optional<SViewTemplateChoice>(HVDB& library, int nLocationID)>;
std::optional<SViewTemplateChoice> ChooseViewTemplate(HVDB& library, int nLocationID);

// Adds a library view near the selected place (null or not a library view: near the first
// scheme): the new scheme, added under the chosen location, or null (Cancel, no scheme).
// bOpenOptions asks the caller to open the view options (a blank view was made).
CRefPtr<CBrowserScheme> AddLibraryView(HVDB& library, CHVViewInfo* pSelected, bool& bOpenOptions,
                                       const FViewTemplateChooser& fnChoose = ChooseViewTemplate);
