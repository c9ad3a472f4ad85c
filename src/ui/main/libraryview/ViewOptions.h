#pragma once
// The view options of the current view: a working copy of its settings (CViewSettings, with the
// untouched copy for Cancel) shown as the "Options" rows of a property list, changed live, kept
// on OK and put back on Cancel. CViewOptionsModel holds the copy and the location being edited;
// CViewOptionsDlg shows it. RunViewOptions is the command behind "view options" in the pane and
// tree menus and after a blank library view was added.
// Rulings:
// - Rows that are not shown are not read back; an unparsable "Size" or "Spacing" keeps the
//   defaults (160 x -1, 0 x 0).
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/main/libraryview/ViewOptionsLists.h"
#include "ui/main/viewsettings/ViewSettings.h"

class CExpressionEdit;
class CHVViewInfo;
class VXComboBox;
class VXListEditor;
class VXMenuLevel;
class VXPropertyList;

inline constexpr int kViewOptionsColumnWidth = 280;
inline constexpr int kViewOptionsColumnGap = 24;
inline constexpr int kViewOptionsHeight = 400;

// Two whole numbers of a text split at "x", each clamped to the range; the defaults unless there
// are exactly two numbers.
std::pair<int, int> ParseViewOptionsPair(const CWString& strText, int nMinimum, int nMaximum, int nDefaultX,
                                         int nDefaultY);
// The dialog's width for its number of columns.
int ViewOptionsDialogWidth(int nColumns);

class CViewOptionsModel {
public:
    // Captures the view's settings with the untouched copy and picks the location. false
    // without a view.
    bool Capture(CHVViewInfo* pViewInfo);

    CViewSettings& GetSettings() { return m_settings; }
    bool IsLibraryView() const;
    // Whether the view is a library view whose current mode has a top and a bottom part.
    bool IsTwoPart();
    // 0 the only list, 1 "Top" (the categories), 2 "Bottom" (the files).
    int GetLocation() const { return m_nLocation; }
    // Reads the rows into the copy and applies it, then switches.
    void SwitchLocation(int nLocation, const VXPropertyList& rows);
    CListSettings& GetLocationList();
    bool Is3D();
    bool ThumbnailsApply();
    bool ColumnsApply();
    // Columns of the dialog: the first, the columns list's, the options'.
    int GetColumnCount(const VXPropertyList& rows);

    // Replaces the rows by those the location shows.
    void FillRows(VXPropertyList& rows);
    // Reads the shown rows back into the copy.
    void ReadRows(const VXPropertyList& rows);
    // Writes the copy into the view so the user sees it, without the locked-view question.
    void ApplyLive();
    // OK: the copy for good, asking first when the view is locked.
    void ApplyForGood();
    // Cancel: the untouched copy back.
    void Restore();

    // "Top" for a two-part library view, else the only list.
    void PickLocation();

private:
    CWString Path(const char16_t* pszGroup, const char16_t* pszLabel) const;

    CViewSettings m_settings;
    CHVViewInfo* m_pViewInfo = nullptr;
    int m_nLocation = 0;
};

class CViewOptionsDlg : public VXFrameDlg {
public:
    // The drop-down boxes.
    static constexpr int c_nLocationId = 1101;
    static constexpr int c_nViewAsId = 1102;
    static constexpr int c_nGroupById = 1106;
    static constexpr int c_nSortId = 1107;

    CViewOptionsDlg();
    ~CViewOptionsDlg() override;
    const char* GetTypeName() const override { return "CViewOptionsDlg"; }

    // Runs over the current view: 1 OK, 2 Cancel or no view.
    int DoModal(const VXWndRef& refOwner);
    // Runs over the view given (DoModal's body; tests use it).
    int DoModalOn(CHVViewInfo* pViewInfo, const VXWndRef& refOwner);

    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    CViewOptionsModel& GetModel() { return m_model; }
    VXPropertyList& GetRows() { return *m_spRows; }
    VXListEditor* GetCategoriesEditor() const;
    VXListEditor* GetColumnsEditor() const;
    // The entries of Group By and Sort: their shown texts and what they store.
    const CWStringArray& GetGroupByValues() const { return m_aGroupByValues; }
    const CWStringArray& GetSortValues() const { return m_aSortValues; }
    void ChooseGroupBy(int nIndex);
    void ChooseSort(int nIndex);
    // Reads the rows (when asked), applies the copy live, reloads the rows and sizes the dialog.
    void Refresh(bool bRead);
    VXSize GetIdealSize();

    // The drop-down boxes (Location, View As, Group By, Sort) show a menu where a list would
    // open; a chosen entry is carried out as the box's choice.
    void ShowDropMenu(int nId);
    void BuildDropMenu(int nId, VXMenuLevel& root);
    void RunDropChoice(int nId, int nChoice, const CWString& strData);

protected:
    void OnComboNotify(VXMessageWnd* pSender, UINT nCode) override;

private:
    HWND Control(int nId) const;
    void AddDropMenuBox(int nId);
    VXComboBox* DropMenuBox(int nId) const;
    void SetDropMenuBoxText(int nId, const CWString& strText);
    void FillViewAs();
    void FillGroupByAndSort();
    // "Set rules for file display...": the scheme's extra search in the search editor.
    void EditFileDisplayRules();
    // "Load a view...": a template of the view's kind in the templates dialog, applied live.
    void LoadViewTemplate();
    // "Save this view...": the working copy as a saved view in the library's "Saved Views".
    void SaveView();
    // Hides the dialog while the view draws, then takes the view's picture.
    std::vector<uint8_t> CapturePreviewWithoutDialog();
    // "Text" is edited in a multi-line expression edit.
    void OpenThumbnailTextEditor(const CWString& strPath);
    // The view scheme's categories and the location's columns.
    void FillLists();
    void OnRowNotice(int nCode, const CWString& strPath);
    // "Save View" in the folder, then the view saved where the user chose.

    CViewOptionsModel m_model;
    VXWndPtr<VXPropertyList> m_spRows;
    CViewOptionsListSource m_listSource{*this};
    VXWndRef m_categories;
    VXWndRef m_columns;
    CWStringArray m_aGroupByValues;
    CWStringArray m_aGroupByTexts;
    int m_nGroupBy = -1;
    CWStringArray m_aSortValues;
    CWStringArray m_aSortTexts;
    int m_nSort = -1;
    VXWndPtr<CExpressionEdit> m_spThumbnailText;
    bool m_bRefreshing = false;
};

// The 3D wall knows the view-options popup by this name.
using CViewOptionsPopup = CViewOptionsDlg;

// The command's body: the dialog over the current view. 1 OK, 2 Cancel or no view.
int RunViewOptions();
