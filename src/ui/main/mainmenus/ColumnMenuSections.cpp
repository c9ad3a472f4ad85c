// The column header's menu: the columns of the list (CColumnsMenuSection) and its presets
// (CColumnPresetsMenuSection).

#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/search/SortInfo.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/mainmenus/ContextMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/mainmenus/ViewMenuSections.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewsettings/ViewPresets.h"

namespace {

constexpr int kMenuCodeAutosizeColumns = 26008;
constexpr int kMenuCodeColumnsChanged = 34078;
constexpr int kMenuColumnsChangedReload = 2;
// Width given both to a hidden column that gets ticked and to a new expression column.
constexpr int kMenuDefaultColumnWidth = 100;
constexpr char16_t kMenuColumnDisableSave[] = u"Column Disable Save";
constexpr char16_t kMenuColumnWidthProperty[] = u"Column Width";
constexpr char16_t kMenuColumnsValue[] = u"Columns";

// Goes through the menu services' command route instead of calling the list, with the list's
// window in withinWindow. The result is dropped, so callers can't tell whether the command was
// handled.
void SendToList(CZNFileListCtrl& list, int nCode, intptr_t nParam)
{
    HVCommand command;
    command.code = nCode;
    command.param = nParam;
    command.withinWindow = list.GetHwnd();
    command.visibleOnly = 0;
    (void)GetMenuServices().SendCommand(command);
}

// Must follow each direct change to the list's columns: the list updates itself first, then its
// client area is marked for repaint.
void ColumnsChanged(CZNFileListCtrl& list)
{
    (void)list.OnColumnsChanged();
    // InvalidateRect with a null handle would repaint all windows on the desktop, so a list
    // without a window is skipped.
    if (list.GetHwnd())
        ::InvalidateRect(list.GetHwnd(), nullptr, FALSE);
}

// Finds the column by the x position alone and gives -1 when none matches. The right edge is
// exclusive: with columns spanning 0 to 100 and 100 to 180, x = 100 belongs to the second, so
// neighbours never both match.
int ClickedColumnAt(CZNFileListCtrl& list, POINT ptScreen)
{
    POINT pt = ptScreen;
    if (list.GetHwnd())
        ::ScreenToClient(list.GetHwnd(), &pt);
    for (int i = 0; i < list.GetFileColumnCount(); ++i) {
        VXRect rc;
        if (list.GetColumnRect(i, rc, 1) && pt.x >= rc.left && pt.x < rc.right)
            return i;
    }
    return -1;
}

} // namespace

// ---- Columns

CColumnsMenuSection::CColumnsMenuSection(CZNFileListCtrl* pList, int nClickedColumn)
    : m_nClickedColumn(nClickedColumn), m_pList(pList)
{
    HVDB* pLibrary = pList ? pList->GetLibrary() : nullptr;
    m_spAll = std::make_unique<CFileColumnArray>(pLibrary);
    CFileColumnFactory* pFactory = pLibrary ? pLibrary->GetColumnFactory() : nullptr;
    // Every field of the library, then the list's own columns (expressions too) in front.
    const CFieldArray* pFields = pFactory ? pLibrary->GetFieldArray() : nullptr;
    // Without a library or its column factory pFields is null, so only the list's own columns are
    // collected.
    for (int i = 0; pFields && i < pFields->GetCount(); ++i)
        if (auto spColumn = pFactory->CreateFieldColumn(pFields->GetAt(i)->m_strName))
            (void)m_spAll->InsertColumn(-1, std::move(spColumn), false);
    // Runs from last to first because each insert goes to index 0: for own columns A, B, C the
    // inserts are C, B, A, which leaves A, B, C in front.
    for (int i = pList ? pList->GetFileColumnCount() - 1 : -1; i >= 0; --i) {
        const CFileColumn* pColumn = pList->GetColumnAt(i);
        // The name text is the identity here, so a shown field that the loop above already added
        // is not taken twice. The clone keeps this array independent of the list's column.
        if (pColumn && m_spAll->IndexOfColumnName(pColumn->GetNameText()) < 0)
            (void)m_spAll->InsertColumn(0, pColumn->Clone(), false);
    }
}

// Defaulted here, where CFileColumnArray is complete, as the unique_ptr needs the full type to
// delete it.
CColumnsMenuSection::~CColumnsMenuSection() = default;

// Returns 0 only without a list; in a mode other than details it returns 1 but adds nothing.
int CColumnsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    if (!m_pList)
        return 0;
    if (m_pList->GetListMode() != kFileListModeDetails)
        return 1;
    pPopup->AddItem(kColumnAutoSize, Translate(u"Auto Size All Columns"));
    pPopup->AddItem(kColumnAddExpression, Translate(u"Add Expression Column..."));
    // The clicked index is -1 when the click hit no column, so pClicked has to be tested before
    // each use.
    const CFileColumn* pClicked = m_pList->GetColumnAt(m_nClickedColumn);
    if (pClicked && pClicked->GetKindName() == u"Formula")
        pPopup->AddItem(kColumnEditExpression,
                        FormatTranslated(u"Edit '%s' Expression Column...", {pClicked->GetDisplayName()}));
    (void)menu.AddSection(Translate(u"Presets"), std::make_unique<CColumnPresetsMenuSection>(m_pList), pPopup);
    pPopup->AddSeparator();
    // Sort before adding items: each item stores its index into m_spAll, and OnItemClicked looks
    // the column up by it. Sorting afterwards would make an item toggle a different column.
    m_spAll->SortColumnsByName();
    auto addColumn = [&](int nIndex) {
        const CFileColumn* pColumn = m_spAll->GetColumn(nIndex);
        DWORD dwFlags = kVXMenuToggle;
        if (pColumn->GetInt(kMenuColumnDisableSave))
            dwFlags |= kVXMenuDisabled;
        if (m_pList->FindColumn(pColumn->GetNameText()) >= 0)
            dwFlags |= kVXMenuChecked;
        const CWString strText = pColumn->GetDisplayName().IsEmpty() ? pColumn->GetNameText()
                                                                     : pColumn->GetDisplayName();
        pPopup->AddItem(kColumnItem, strText, dwFlags, nIndex);
    };
    // The clicked column is offered at the top as well as at its sorted place below; both items
    // carry the same index.
    if (pClicked) {
        const int nIndex = m_spAll->IndexOfColumnName(pClicked->GetNameText());
        if (nIndex >= 0)
            addColumn(nIndex);
    }
    for (int i = 0; i < m_spAll->GetColumnCount(); ++i)
        addColumn(i);
    return 1;
}

// Toggles a column as soon as its item is clicked and updates the item's check flag by hand. Items
// with another identifier give 0 here and are dealt with in Execute.
int CColumnsMenuSection::OnItemClicked(VXMenuItem* pItem, VXMenuItem* /*pClicked*/, CHVMenu& /*menu*/)
{
    if (!pItem || pItem->id != kColumnItem || !m_pList)
        return 0;
    const CFileColumn* pColumn = m_spAll->GetColumn(pItem->value);
    if (!pColumn)
        return 0;
    // The list is searched again by name, because the check flag says nothing about the column's
    // present position.
    const int nShown = m_pList->FindColumn(pColumn->GetNameText());
    if (pItem->flags & kVXMenuChecked) {
        if (nShown >= 0)
            (void)m_pList->RemoveColumnAt(nShown);
        pItem->flags &= ~kVXMenuChecked;
    } else {
        // A ticked column lands right behind the clicked one: a click on column 2 gives index 3.
        // With no clicked column (-1) the column count is used, which is the end.
        const int nAfter = m_nClickedColumn >= 0 ? m_nClickedColumn + 1 : m_pList->GetFileColumnCount();
        (void)m_pList->InsertColumnByName(pColumn->Clone(), kMenuDefaultColumnWidth, 0, nAfter, nAfter);
        pItem->flags |= kVXMenuChecked;
    }
    ColumnsChanged(*m_pList);
    return 1;
}

// Column items give 0 here, since OnItemClicked has already done their work.
int CColumnsMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    if (!m_pList)
        return 0;
    switch (chosen.m_nId) {
    case kColumnAutoSize:
        SendToList(*m_pList, kMenuCodeAutosizeColumns, -1);
        return 1;
    case kColumnAddExpression:
    case kColumnEditExpression:
        RunExpressionEditor(chosen.m_nId);
        return 1;
    default:
        return 0;
    }
}

// Serves both adding and editing; pFormula is non-null only when an existing column is to be
// edited.
void CColumnsMenuSection::RunExpressionEditor(int nId)
{
    auto* pFormula = dynamic_cast<CFormulaColumn*>(m_pList->GetColumnAt(m_nClickedColumn));
    // Adding must drop the clicked column even if it is a formula, otherwise the new expression
    // would overwrite it.
    if (nId != kColumnEditExpression)
        pFormula = nullptr;
    CWString strName = pFormula ? pFormula->GetDisplayName() : Translate(u"My Expression");
    // A formula column's name text is its expression, while the display name is the title the user
    // gave it.
    CWString strExpression = pFormula ? pFormula->GetNameText() : CWString();
    if (!GetContextMenuServices().EditExpression(strName, strExpression))
        return;
    if (pFormula) {
        // Editing changes the list's own column object in place, so its position stays.
        pFormula->SetFormula(strName, strExpression);
    } else if (CFileColumnFactory* pFactory = m_pList->GetLibrary() ? m_pList->GetLibrary()->GetColumnFactory()
                                                                    : nullptr) {
        auto spColumn = pFactory->CreateFormulaColumn(strExpression, strName);
        if (!spColumn)
            return;
        spColumn->SetInt(kMenuColumnWidthProperty, kMenuDefaultColumnWidth);
        // Unlike a ticked field, a new expression takes the clicked column's own index: a click on
        // column 2 gives 2, not 3.
        const int nAt = m_nClickedColumn >= 0 ? m_nClickedColumn : m_pList->GetFileColumnCount();
        (void)m_pList->InsertColumnByName(std::move(spColumn), kMenuDefaultColumnWidth, 0, nAt, nAt);
    }
    ColumnsChanged(*m_pList);
}

// ---- Presets

CColumnPresetsMenuSection::CColumnPresetsMenuSection(CZNFileListCtrl* pList) : m_pList(pList)
{
    // The column layout is captured as text when the section is built; this is the text that
    // kPresetSave stores.
    if (m_pList)
        m_strColumns = m_pList->SaveColumns();
}

int CColumnPresetsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    CViewPresetList builtIn(eViewPresetColumns, false);
    builtIn.Fill();
    CViewPresetList saved(eViewPresetColumns, true);
    // Built-in presets come before saved ones. Each item carries the preset's column text, so
    // applying it needs no lookup by name.
    for (const CViewPresetList* pList : {&builtIn, &saved})
        for (int i = 0; i < pList->GetCount(); ++i)
            pPopup->AddItem(kPresetApply, pList->GetNames()[i], 0, 0, pList->GetPreset(pList->GetNames()[i]));
    pPopup->AddSeparator();
    pPopup->AddItem(kPresetSave, Translate(u"Save..."));
    VXMenuLevel* pDelete = pPopup->AddSubmenu(Translate(u"Delete"));
    // Only saved presets can be deleted, and these items carry the name, because RemovePreset
    // works by name.
    for (int i = 0; i < saved.GetCount(); ++i)
        pDelete->AddItem(kPresetDelete, saved.GetNames()[i], 0, 0, saved.GetNames()[i]);
    return 1;
}

// The meaning of m_strDataText depends on the identifier: column text for kPresetApply, a preset
// name for kPresetDelete.
int CColumnPresetsMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    IContextMenuServices& services = GetContextMenuServices();
    CViewPresetList saved(eViewPresetColumns, true);
    switch (chosen.m_nId) {
    case kPresetSave: {
        CWString strName = Translate(u"My Preset");
        // A cancelled box or an empty name stores nothing, yet counts as handled.
        if (!services.AskForText(strName, Translate(u"Name:"), Translate(u"Enter Preset Name")) || strName.IsEmpty())
            return 1;
        saved.SetPreset(strName, m_strColumns);
        saved.Save();
        return 1;
    }
    case kPresetApply:
        m_strColumns = chosen.m_strDataText;
        if (m_pList && m_pList->GetViewInfo()) {
            // Store the columns before sending the command, which carries only the reload
            // parameter and not the column text.
            m_pList->GetViewInfo()->SetProperty(m_pList->GetListOptions().GetListKey(), kMenuColumnsValue,
                                                m_strColumns);
            SendToList(*m_pList, kMenuCodeColumnsChanged, kMenuColumnsChangedReload);
        }
        return 1;
    case kPresetDelete:
        // The list is written back only if the user agreed and the preset was really removed.
        if (services.AskYesNo(
                FormatTranslated(u"Are you sure you want to delete the preset '%s'?", {chosen.m_strDataText}),
                Translate(u"Confirm Delete")) &&
            saved.RemovePreset(chosen.m_strDataText))
            saved.Save();
        return 1;
    default:
        return 0;
    }
}

// Resolves the clicked column before the menu opens. The result is 1 once the menu was shown, even
// if nothing was chosen, and 0 if the section could not be added.
int ShowColumnMenu(CZNFileListCtrl& list, POINT ptScreen)
{
    CHVMenu menu(1, 1, VXWndRef::FromHwnd(list.GetHwnd()));
    if (!menu.AddSection(CWString(), std::make_unique<CColumnsMenuSection>(&list, ClickedColumnAt(list, ptScreen))))
        return 0;
    LogLine(eLogGeneral, u"ContextMenus", u"Column menu with %d items", menu.GetRootPopup()->GetCount());
    (void)menu.TrackAtPoint(1, ptScreen.x, ptScreen.y);
    return 1;
}
