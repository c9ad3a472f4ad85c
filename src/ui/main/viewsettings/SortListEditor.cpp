/*
 * Edits a private copy of a list's sort in a list editor panel that calls back into this object.
 * Create makes the window and fills it; the rows come from GetCount and GetText, while Add,
 * Remove, Move and Command change only m_spSort. The list's settings get the result in OnOK, so
 * dropping the object without that call leaves them as they were. Add and the preset command both
 * pick through a tracked menu, whose items carry an index in their value.
 */
#include "ui/main/viewsettings/SortListEditor.h"

#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/viewsettings/ListEditors.h"
#include "ui/main/viewsettings/ViewPresets.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

constexpr int kSequenceText = 53;
constexpr int kAscendingItem = 1;
constexpr int kDescendingItem = 2;
constexpr int kPresetItem = 3;
// The value of the sequence column's item; fields are numbered from 0.
constexpr int kSequenceValue = -1;

// The library's fields that belong to a media type and are not hidden, by display name.
CDynArray<CLibraryField*> SortableFields(HVDB& database)
{
    CDynArray<CLibraryField*> aFields;
    CDynArray<CLibraryField*> aAll;
    database.GetFieldArray()->GetFields(aAll, true);
    // Sorted before filtering; the filter keeps the order, so the menus list the remaining fields
    // by display name.
    CFieldArray::SortByDisplayName(aAll);
    for (CLibraryField* pField : aAll) {
        if (!pField->HasFlag(FlagHidden) && pField->HasFlag(FlagAllMedia))
            aFields.Add(pField);
    }
    return aFields;
}

} // namespace

// The sort is copied by way of its saved text, so edits do not reach the list's own sort. A list
// without a sort starts from a fresh one.
CSortListEditor::CSortListEditor(CListSettings& list, CHVViewInfo* pViewInfo)
    : m_list(list), m_pViewInfo(pViewInfo), m_spSort(std::make_unique<CSortInfo>(GetHVDB()))
{
    if (const CSortInfo* pSort = list.GetSort())
        (void)m_spSort->LoadFromString(pSort->SaveToString());
}

CSortListEditor::~CSortListEditor()
{
    // The window goes while this handler is still whole, since the editor was created with a
    // pointer to it.
    Destroy();
}

bool CSortListEditor::Create(const VXWndRef& refParent, const VXRect& rc)
{
    // A second call leaves the window where it is and ignores the new rectangle.
    if (m_spEditor && m_spEditor->GetHwnd())
        return true;
    m_spEditor = MakeVXWnd<VXListEditor>();
    // On failure the editor object stays without a window, which is why other methods test GetHwnd
    // and not just the pointer.
    if (!m_spEditor->Create(this, refParent))
        return false;
    m_spEditor->CreateButtons(0, 1, 1, 1);
    ::MoveWindow(m_spEditor->GetHwnd(), rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    Refill();
    return true;
}

void CSortListEditor::Destroy()
{
    // The window may already be gone, because Windows destroys child windows along with their
    // parent.
    if (m_spEditor && m_spEditor->GetHwnd() && ::IsWindow(m_spEditor->GetHwnd()))
        m_spEditor->Destroy();
    m_spEditor.reset();
}

int CSortListEditor::OnOK()
{
    m_list.SetSortText(m_spSort->SaveToString());
    // Without a place the sort stays in the list's settings and nothing is announced. With one,
    // Save reports what changed and that value is passed on.
    if (m_pViewInfo) {
        int nChanged = 0;
        m_list.Save(m_pViewInfo, nullptr, nChanged);
        NotifyViewSettingsChanged(nChanged);
    }
    return 1;
}

void CSortListEditor::Refill()
{
    if (m_spEditor && m_spEditor->GetHwnd())
        m_spEditor->FillList(1, -1);
}

int CSortListEditor::GetCount(VXListEditor*)
{
    return m_spSort->GetColumnCount();
}

CWString CSortListEditor::GetText(VXListEditor*, int nIndex)
{
    const CFileColumn* pColumn = m_spSort->GetColumn(nIndex);
    if (!pColumn)
        return {};
    const bool bDescending = pColumn->GetInt(kSortDescending, 0) != 0;
    return CWString::FormatNew(u"%s (%s)", CFileColumn::GetName(pColumn, false), bDescending ? u"z-a" : u"a-z");
}

// The row offered by the editor is ignored: the column is inserted with index -1, and nNewIndex
// reports where it went. A dismissed menu changes nothing.
bool CSortListEditor::Add(VXListEditor*, int, const VXRect& rcAnchor, int& nNewIndex)
{
    HVDB* pDatabase = GetHVDB();
    CFileColumnFactory* pFactory = pDatabase ? pDatabase->GetColumnFactory() : nullptr;
    if (!pFactory)
        return false;
    CDynArray<CLibraryField*> aFields;
    {
        // The lock is released before the menu is tracked, so a menu left open does not hold up
        // other users of the library.
        CScopedLock lock(pDatabase->GetLock());
        aFields = SortableFields(*pDatabase);
    }
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(m_spEditor ? VXWndRef::FromWnd(m_spEditor.get()) : VXWndRef(), nullptr);
    // Both submenus offer the same entries. The item's id carries the direction and its value the
    // position in aFields: the fifth field under "Z-A" has id 2 and value 4, while -1 is left for
    // the sequence.
    for (const auto& [pszText, nId] : {std::pair{u"A-Z", kAscendingItem}, std::pair{u"Z-A", kDescendingItem}}) {
        VXMenuLevel* pSubmenu = pRoot->AddSubmenu(Translate(pszText));
        pSubmenu->AddItem(nId, GetProductText(kSequenceText), 0, kSequenceValue);
        pSubmenu->AddSeparator();
        for (int i = 0; i < aFields.GetCount(); ++i)
            pSubmenu->AddItem(nId, aFields.GetAt(i)->GetDisplayName(true), 0, i);
    }
    const VXMenuItem* pChosen = TrackViewSettingsMenu(menu, rcAnchor);
    if (!pChosen || (pChosen->id != kAscendingItem && pChosen->id != kDescendingItem))
        return false;
    // The column is made from the field's own name; the display name is only what the menu shows.
    std::unique_ptr<CFileColumn> spColumn = pChosen->value == kSequenceValue
                                                ? pFactory->CreateSequenceColumn()
                                                : pFactory->CreateFieldColumn(aFields.GetAt(pChosen->value)->m_strName);
    nNewIndex = m_spSort->InsertColumn(-1, std::move(spColumn), pChosen->id == kDescendingItem);
    Refill();
    return nNewIndex >= 0;
}

bool CSortListEditor::Remove(VXListEditor*, int nIndex, const VXRect&)
{
    return m_spSort->RemoveColumn(nIndex);
}

bool CSortListEditor::Move(VXListEditor*, int nFrom, int nTo)
{
    const CFileColumn* pColumn = m_spSort->GetColumn(nFrom);
    if (!pColumn || nTo < 0 || nTo >= m_spSort->GetColumnCount())
        return false;
    // The copy is taken first because removing the column takes the original out of the sort. The
    // target counts positions after the removal: moving 0 to 2 in A, B, C leaves B, C and then
    // gives B, C, A.
    std::unique_ptr<CFileColumn> spMoved = pColumn->Clone();
    m_spSort->RemoveColumn(nFrom);
    m_spSort->InsertColumn(nTo, std::move(spMoved), false);
    return true;
}

bool CSortListEditor::Command(VXListEditor*, int, const CWString& strText, const VXRect& rcAnchor)
{
    // The command arrives as the button's caption, so it is compared with the translated text.
    if (strText != Translate(u"Preset"))
        return false;
    m_bMenuOpen = true;
    CWStringArray aNames;
    CWStringArray aValues;
    GetAllSortPresets(aNames, aValues);
    const CWString strCurrent = m_spSort->SaveToString();
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(m_spEditor ? VXWndRef::FromWnd(m_spEditor.get()) : VXWndRef(), nullptr);
    // The check mark needs an exactly equal saved text, so presets with different names but the
    // same value are checked together. The item's value leads back to aValues.
    for (int i = 0; i < aNames.GetCount(); ++i)
        pRoot->AddItem(kPresetItem, aNames[i], aValues[i] == strCurrent ? kVXMenuChecked : 0, i);
    const VXMenuItem* pChosen = TrackViewSettingsMenu(menu, rcAnchor);
    if (pChosen && pChosen->id == kPresetItem) {
        (void)m_spSort->LoadFromString(aValues[pChosen->value]);
        Refill();
    }
    m_bMenuOpen = false;
    return pChosen != nullptr;
}
