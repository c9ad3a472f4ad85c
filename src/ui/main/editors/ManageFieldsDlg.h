#pragma once
// CManageFieldsDlg: "Manage Library Fields": the library's fields listed by a filter, one
// field's properties shown beside the list, fields added, deleted and stock fields reverted,
// all on a working copy (CFieldTableDraft) that only OK brings into the library.
// The media types are the check items of the "Flags:" box.
// Thread: the UI thread.

#include <memory>
#include <utility>
#include <vector>

#include "core/WStringArray.h"
#include "library/Forward.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/main/editors/ExpressionEdit.h"

class CFieldTableDraft;
class VXComboBox;

// Control ids.
enum EManageFieldsControl : int {
    kFieldsFilterId = 1000,
    kFieldsListId,
    kFieldsAddId,
    kFieldsDeleteId,
    kFieldsNameId,
    kFieldsDisplayId,
    kFieldsPluralId,
    kFieldsFlagsId,
    kFieldsUserDataId,
    kFieldsCalculatedId,
    kFieldsDataTypeId,
    kFieldsEditTypeId,
    kFieldsAcceptableId,
    kFieldsInTagsId,
    kFieldsExpressionId,
    kFieldsKeywordsId,
    kFieldsDefaultSearchId,
};

// The data-type codes the dialog offers, in the order of its box.
inline constexpr int kManagedDataTypes[] = {0, 1, 2, 7, 11};

class CManageFieldsDlg : public VXFrameDlg {
public:
    explicit CManageFieldsDlg(HVDB& library);
    ~CManageFieldsDlg() override;
    const char* GetTypeName() const override { return "CManageFieldsDlg"; }

    // Modal at 700 x 545; IDOK once the changes went into the library.
    int DoModal(const VXWndRef& refOwner);

    bool IsResizable() override { return true; }
    VXSize GetMinTrackSize() override { return VXSize(400, 500); }
    CWString GetTitle() override;
    bool HasLeftButton() override { return true; }
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    void OnLeftButton() override;

    void FillList(const CWString& strSelect, bool bForce);
    void LoadField();
    void StoreField(bool bWriteBack);
    void UpdateEnabling();
    void AddNewField();
    void DeleteField();
    void SelectFilter(int nFilter);
    void SelectField(const CWString& strName);

    CFieldTableDraft& GetDraft() const { return *m_spDraft; }
    CLibraryField& GetEditedField() const { return *m_spEdited; }
    CWStringArray GetListedNames() const;
    HWND Control(int nId) const;

protected:
    void OnDestroy() override;
    void OnCommand(UINT nId) override;
    void OnSelChangeCommand(UINT nId) override;

private:
    HWND AddControl(const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId);
    void AddLabel(const CWString& strText, int nRow, bool bHeading);
    CWString SelectedName() const;
    bool IsChecked(int nId) const;
    void SetChecked(int nId, bool bChecked);
    CWString ControlText(int nId) const;
    void EnableControl(int nId, bool bEnable);
    VXComboBox* FlagsBox() const;
    // The width the field list asks for.
    int PreferredListWidth() const;

    HVDB& m_library;
    std::unique_ptr<CFieldTableDraft> m_spDraft;
    std::unique_ptr<CLibraryField> m_spEdited;
    VXWndPtr<CExpressionEdit> m_spExpression;
    VXWndRef m_refFlags;
    CWStringArray m_aFilterTexts;
    CWStringArray m_aDataTypeTexts;
    CWStringArray m_aEditTypeTexts;
    // The property rows' labels and headings with their row numbers.
    std::vector<std::pair<HWND, int>> m_aLabels;
    std::vector<std::pair<HWND, int>> m_aHeadings;
    int m_nFilter = 0;
    bool m_bFilling = false;
    int m_nListWidth = 220; // the field list's preferred width
};

// The library commands know the field manager by this name.
using CManageLibraryFieldsDlg = CManageFieldsDlg;

// Runs the dialog over the library; true when OK changed it.
bool RunManageLibraryFields(HVDB& library, const VXWndRef& refOwner);
