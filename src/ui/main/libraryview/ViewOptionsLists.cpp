/*
 * Supplies the content of the two list editors in the view options and carries out what the user
 * does in them, on the categories of the scheme or on the columns of the current location. The
 * lists are fetched from the dialog's model on each call and not cached, so a switch of location
 * is followed without further notice. An editing call changes the model's working copy first and
 * then has it applied to the view; a call that is cancelled or finds no list returns false and
 * applies nothing. InstallViewSchemeItemEditor stands apart and registers the dialog in which a
 * category is edited.
 */
#include "ui/main/libraryview/ViewOptionsLists.h"

#include <algorithm>
#include <memory>

#include "library/expressions/FileColumn.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/editors/ViewSchemeItemDlg.h"
#include "ui/main/libraryview/ViewOptions.h"
#include "ui/main/panes/PaneMenuSection.h"
#include "ui/main/viewsettings/ListEditors.h"
#include "ui/main/viewsettings/ViewPresets.h"

namespace {

// Shared by the entries of both preset menus, columns as well as categories; the entry's value
// tells which preset was chosen.
constexpr int kCategoryPresetItem = 1;

// The category editor of the panes and the view options.
class CSchemeItemEditor final : public ICategoryEditor {
public:
    CSchemeItemEditor(HVDB* pDatabase, const CBrowserCategory* pCategory, uint32_t nMediaMask)
        : m_spDialog(MakeVXWnd<CCategoryEditDlg>(pDatabase, pCategory, nMediaMask))
    {
    }
    int DoModal() override { return m_spDialog->DoModal(VXWndRef::NoWindow()); }
    std::unique_ptr<CBrowserCategory> GetCategory() const override { return m_spDialog->GetCategory(); }

private:
    // Lives as long as the editor, because GetCategory asks the dialog for its result after
    // DoModal has returned.
    VXWndPtr<CCategoryEditDlg> m_spDialog;
};

} // namespace

void InstallViewSchemeItemEditor()
{
    // The maker captures nothing, so it can be kept and called after this function has returned,
    // and each call builds an editor with a dialog of its own.
    SetCategoryEditorMaker([](HVDB* pDatabase, const CBrowserCategory* pCategory, uint32_t nMediaMask) {
        return std::make_unique<CSchemeItemEditor>(pDatabase, pCategory, nMediaMask);
    });
}

int CViewOptionsListSource::GetCount(VXListEditor* pEditor)
{
    // An editor that is not the categories' one, null included, is taken for the columns editor.
    // The other methods decide the same way.
    if (IsCategories(pEditor)) {
        const CBrowserScheme* pScheme = m_dialog.GetModel().GetSettings().GetSchemeCopy();
        return pScheme ? pScheme->GetCategories().GetCount() : 0;
    }
    const CFileColumnArray* pColumns = m_dialog.GetModel().GetLocationList().GetColumns();
    return pColumns ? pColumns->GetColumnCount() : 0;
}

CWString CViewOptionsListSource::GetText(VXListEditor* pEditor, int nIndex)
{
    if (IsCategories(pEditor)) {
        const CBrowserScheme* pScheme = m_dialog.GetModel().GetSettings().GetSchemeCopy();
        // The category is looked up again by index and may be missing, which gives an empty text
        // instead of a failure.
        const CBrowserCategory* pCategory = pScheme ? pScheme->GetCategory(nIndex) : nullptr;
        return pCategory ? pCategory->GetDisplayName(CWString(), 0) : CWString();
    }
    const CFileColumnArray* pColumns = m_dialog.GetModel().GetLocationList().GetColumns();
    const CFileColumn* pColumn = pColumns ? pColumns->GetColumn(nIndex) : nullptr;
    return pColumn ? pColumn->GetNameText() : CWString();
}

bool CViewOptionsListSource::Add(VXListEditor* pEditor, int nInsertIndex, const VXRect& rcAnchor, int& nNewIndex)
{
    if (IsCategories(pEditor)) {
        CBrowserScheme* pScheme = m_dialog.GetModel().GetSettings().GetSchemeCopy();
        if (!pScheme)
            return false;
        // Passing no category, where Edit passes the old one, starts a new one. A null result
        // leaves the list as it was.
        std::unique_ptr<CBrowserCategory> spCategory = RunCategoryEditor(pScheme->GetDatabase(), nullptr,
                                                                         kAllPaneMediaTypes);
        if (!spCategory)
            return false;
        CBrowserCategoryArray& aCategories = pScheme->GetCategories();
        // Keeps the index within the list, its end included: with 3 categories, -1 becomes 0 and 9
        // becomes 3, which appends.
        nNewIndex = std::clamp(nInsertIndex, 0, aCategories.GetCount());
        // The array takes a raw pointer, so the unique_ptr has to give the category up here.
        aCategories.InsertAt(nNewIndex, spCategory.release());
        m_dialog.Refresh(true);
        return true;
    }
    CFileColumnArray* pColumns = m_dialog.GetModel().GetLocationList().GetColumns();
    if (!pColumns)
        return false;
    std::unique_ptr<CFileColumn> spColumn = ShowAddColumnMenu(*pColumns, VXWndRef::FromWnd(&m_dialog),
                                                              VXPoint(rcAnchor.left, rcAnchor.bottom));
    if (!spColumn)
        return false;
    // The index reported to the editor is the one InsertColumn returns, not the one asked for.
    nNewIndex = pColumns->InsertColumn(std::clamp(nInsertIndex, 0, pColumns->GetColumnCount()), std::move(spColumn),
                                       false);
    // Passing true reads the property rows into the copy before they are reloaded; values entered
    // there but not yet read would otherwise be lost.
    m_dialog.Refresh(true);
    return true;
}

bool CViewOptionsListSource::Edit(VXListEditor* pEditor, int nIndex, const VXRect&)
{
    if (IsCategories(pEditor)) {
        CBrowserScheme* pScheme = m_dialog.GetModel().GetSettings().GetSchemeCopy();
        const CBrowserCategory* pOld = pScheme ? pScheme->GetCategory(nIndex) : nullptr;
        if (!pOld)
            return false;
        std::unique_ptr<CBrowserCategory> spCategory = RunCategoryEditor(pScheme->GetDatabase(), pOld,
                                                                         kAllPaneMediaTypes);
        if (!spCategory)
            return false;
        CBrowserCategoryArray& aCategories = pScheme->GetCategories();
        // The edited category replaces the old one at the same index, so the others keep their
        // places: [A, B, C] with index 1 becomes [A, C] and then [A, new B, C]. pOld must not be
        // used after the removal.
        aCategories.RemoveAt(nIndex);
        aCategories.InsertAt(nIndex, spCategory.release());
        m_dialog.Refresh(true);
        return true;
    }
    CFileColumnArray* pColumns = m_dialog.GetModel().GetLocationList().GetColumns();
    // A column is changed in place within the array, so nothing is removed or inserted here. A
    // result other than 1 counts as no change.
    if (!pColumns || EditExpressionColumn(*pColumns, nIndex, VXWndRef::FromWnd(&m_dialog)) != 1)
        return false;
    m_dialog.Refresh(true);
    return true;
}

bool CViewOptionsListSource::Remove(VXListEditor* pEditor, int nIndex, const VXRect&)
{
    if (IsCategories(pEditor)) {
        CBrowserScheme* pScheme = m_dialog.GetModel().GetSettings().GetSchemeCopy();
        // Categories are checked against the range here, while for columns the result of
        // RemoveColumn decides.
        if (!pScheme || nIndex < 0 || nIndex >= pScheme->GetCategories().GetCount())
            return false;
        pScheme->GetCategories().RemoveAt(nIndex);
    } else {
        CFileColumnArray* pColumns = m_dialog.GetModel().GetLocationList().GetColumns();
        if (!pColumns || !pColumns->RemoveColumn(nIndex))
            return false;
    }
    m_dialog.Refresh(true);
    return true;
}

bool CViewOptionsListSource::Move(VXListEditor* pEditor, int nFrom, int nTo)
{
    if (IsCategories(pEditor)) {
        CBrowserScheme* pScheme = m_dialog.GetModel().GetSettings().GetSchemeCopy();
        CBrowserCategoryArray* pCategories = pScheme ? &pScheme->GetCategories() : nullptr;
        if (!pCategories || nFrom < 0 || nFrom >= pCategories->GetCount() || nTo < 0 || nTo >= pCategories->GetCount())
            return false;
        // The copy is made before the removal, so the insertion does not depend on the old entry
        // still existing.
        auto* pCopy = new CBrowserCategory(*pCategories->GetAt(nFrom));
        pCategories->RemoveAt(nFrom);
        // nTo is the final index, counted after the removal: moving 0 to 2 in [A, B, C, D] gives
        // [B, C, D] and then [B, C, A, D]. That is why the count itself is refused as a target.
        pCategories->InsertAt(nTo, pCopy);
        m_dialog.Refresh(true);
        return true;
    }
    CFileColumnArray* pColumns = m_dialog.GetModel().GetLocationList().GetColumns();
    const CFileColumn* pColumn = pColumns ? pColumns->GetColumn(nFrom) : nullptr;
    if (!pColumn || nTo < 0 || nTo >= pColumns->GetColumnCount())
        return false;
    // Cloned while the column is still in the array; pColumn is not used once it has been removed.
    std::unique_ptr<CFileColumn> spMoved = pColumn->Clone();
    (void)pColumns->RemoveColumn(nFrom);
    (void)pColumns->InsertColumn(nTo, std::move(spMoved), false);
    // A moved column needs no new rows: the copy only reaches the view.
    m_dialog.GetModel().ReadRows(m_dialog.GetRows());
    // ApplyLive writes the copy alone, so the rows have to be read into it beforehand.
    m_dialog.GetModel().ApplyLive();
    return true;
}

bool CViewOptionsListSource::Command(VXListEditor* pEditor, int, const CWString& strText, const VXRect& rcAnchor)
{
    // Commands are told apart by their shown text, so the editor's button must carry the same
    // translation of "Preset".
    if (strText != Translate(u"Preset"))
        return false;
    return ApplyPreset(IsCategories(pEditor), rcAnchor);
}

bool CViewOptionsListSource::ApplyPreset(bool bCategories, const VXRect& rcAnchor)
{
    const int nType = bCategories ? eViewPresetSchemeItems : eViewPresetColumns;
    CWStringArray aNames;
    CWStringArray aValues;
    // Names and values grow in step, the lists for false and true one after the other. With 3 and
    // 2 presets, menu value 3 is the first of the second list. Choosing by index also keeps two
    // presets of the same name apart.
    for (const bool bStored : {false, true}) {
        const CViewPresetList presets(nType, bStored);
        for (const CWString& strName : presets.GetNames()) {
            aNames.Add(strName);
            aValues.Add(presets.GetPreset(strName));
        }
    }
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_dialog), nullptr);
    for (int i = 0; i < aNames.GetCount(); ++i)
        pRoot->AddItem(kCategoryPresetItem, aNames[i], 0, i);
    const VXMenuItem* pChosen = TrackViewSettingsMenu(menu, rcAnchor);
    // A menu closed without a choice ends here, before the list is touched.
    if (!pChosen || pChosen->id != kCategoryPresetItem || pChosen->value < 0 || pChosen->value >= aValues.GetCount())
        return false;
    const CWString& strValue = aValues[pChosen->value];
    if (bCategories) {
        CBrowserScheme* pScheme = m_dialog.GetModel().GetSettings().GetSchemeCopy();
        if (!pScheme)
            return false;
        LoadCategoryList(strValue, pScheme->GetDatabase(), pScheme->GetCategories());
    } else {
        CFileColumnArray* pColumns = m_dialog.GetModel().GetLocationList().GetColumns();
        if (!pColumns)
            return false;
        (void)pColumns->LoadFromString(strValue);
    }
    m_dialog.Refresh(true);
    return true;
}
