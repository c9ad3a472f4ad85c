/*
 * Fills the group-by menu and runs the menu that adds a list column, turning a choice into a new
 * column object. A group-by item carries its whole grouping as saved text, and that text is also
 * what decides the check mark. Columns come either from the factory's default set, by cloning, or
 * from an expression the user types, through the database's column factory. The expression editor
 * and the menu tracker are hooks kept in two shared statics. With no tracker set the menu tracks
 * itself, but with no editor set expression columns can be neither added nor edited.
 */
#include "ui/main/viewsettings/ListEditors.h"

#include <algorithm>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/MenuResult.h"
#include "ui/main/viewinfo/ViewGrouping.h"

namespace {

// Every default column in the add menu shares kAddColumnItem; the item's value tells them apart.
constexpr int kAddExpressionItem = 1;
constexpr int kAddColumnItem = 2;
constexpr char16_t kFormulaKind[] = u"Formula";
constexpr char16_t kColumnWidth[] = u"Column Width";

// The static is built on the first call, so a setter that runs during another file's static
// initialisation still finds it constructed.
FExpressionEditor& ExpressionEditor()
{
    static FExpressionEditor s_fnEditor;
    return s_fnEditor;
}

FViewSettingsMenuTracker& MenuTracker()
{
    static FViewSettingsMenuTracker s_fnTracker;
    return s_fnTracker;
}

// A grouping of one expression and caption, sorted by "Name" (and more columns when given).
CWString MakeGrouping(const CWString& strName, const CWString& strExpression, const CWString& strCaption,
                      bool bDescending, const char16_t* pszThenDescending = nullptr)
{
    CViewGrouping grouping;
    grouping.m_strName = strName;
    grouping.m_strGroupingExpression = strExpression;
    grouping.m_strCaptionExpression = strCaption;
    // The order of these sort columns goes into the saved text, so changing it would also stop
    // earlier saved groupings from matching their menu items.
    grouping.GetSort().AddFieldColumn(u"Name", bDescending);
    if (pszThenDescending)
        grouping.GetSort().AddFieldColumn(pszThenDescending, true);
    return grouping.SaveToText();
}

void AddGrouping(VXMenuLevel& menu, int nCommand, const CWString& strText, const CWString& strGrouping,
                 const CWString& strCurrent)
{
    // The whole text must match. Album under "More" uses the caption [Name] and the plain Album
    // item uses [Album], so choosing one doesn't check the other.
    menu.AddItem(nCommand, strText, strGrouping == strCurrent ? kVXMenuChecked : 0, 0, strGrouping);
}

void AddFieldGroupings(VXMenuLevel& submenu, int nCommand, uint32_t nMediaTypes, bool bDescending,
                       const CWString& strCurrent)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return;
    // Zero media types means no restriction here.
    const uint32_t nMask = nMediaTypes ? nMediaTypes : FlagAllMedia;
    // aFields holds plain pointers to the database's own fields, so the lock is kept until the
    // loop has finished with them.
    CScopedLock lock(pDatabase->GetLock());
    CDynArray<CLibraryField*> aFields;
    pDatabase->GetFieldArray()->GetFields(aFields, true);
    CFieldArray::SortByDisplayName(aFields);
    for (const CLibraryField* pField : aFields) {
        if (pField->HasFlag(FlagHidden) || !pField->HasFlag(nMask))
            continue;
        // A list field named Keywords gives "[Keywords]&DataType=[List]", the same form as the
        // fixed Keywords item; other fields give just the bracketed name.
        CWString strExpression = u"[" + pField->m_strName + u"]";
        if (pField->m_nDataType == TypeList)
            strExpression += u"&DataType=[List]";
        const CWString strName = pField->GetDisplayName(true);
        AddGrouping(submenu, nCommand, strName, MakeGrouping(strName, strExpression, u"[Name]", bDescending),
                    strCurrent);
    }
}

// Returns null without a factory or a database, so callers test the result before use.
std::unique_ptr<CViewColumnArray> MakeAllDefaultColumns()
{
    CHVFactory* pFactory = GetFactory();
    HVDB* pDatabase = GetHVDB();
    std::unique_ptr<CViewColumnArray> spColumns(pFactory && pDatabase ? pFactory->CreateListColumns(pDatabase)
                                                                      : nullptr);
    if (spColumns)
        spColumns->BuildColumns(CWString(), true, 0);
    return spColumns;
}

// Returns null when there is no database or column factory, or when the factory makes no column.
std::unique_ptr<CFileColumn> MakeFormulaColumn(const CWString& strName, const CWString& strExpression)
{
    HVDB* pDatabase = GetHVDB();
    CFileColumnFactory* pFactory = pDatabase ? pDatabase->GetColumnFactory() : nullptr;
    std::unique_ptr<CFileColumn> spColumn = pFactory ? pFactory->CreateFormulaColumn(strExpression, strName) : nullptr;
    if (spColumn)
        spColumn->SetInt(kColumnWidth, 100);
    return spColumn;
}

} // namespace

// Replaces the current editor; an empty function switches expression editing off.
void SetExpressionEditor(FExpressionEditor fnEditor)
{
    ExpressionEditor() = std::move(fnEditor);
}

// Both strings carry the starting values in and the edited ones out. False means that no editor is
// set or that the editor reported no result.
bool RunExpressionColumnEditor(CWString& strName, CWString& strExpression, const VXWndRef& refOwner)
{
    return ExpressionEditor() && ExpressionEditor()(Translate(u"Column"), strName, strExpression, refOwner);
}

void SetViewSettingsMenuTracker(FViewSettingsMenuTracker fnTracker)
{
    MenuTracker() = std::move(fnTracker);
}

VXMenuItem* TrackViewSettingsMenu(VXMenu& menu, const VXRect& rcAnchor)
{
    // A set tracker takes over completely, and its answer is returned unchanged.
    if (const FViewSettingsMenuTracker& fnTracker = MenuTracker())
        return fnTracker(menu, rcAnchor);
    VXMenuResult result;
    bool bDestroyed = false;
    menu.Track(result, rcAnchor, &bDestroyed);
    // If the menu was destroyed while it was open, the item pointer would dangle, so this counts
    // as no choice.
    return bDestroyed ? nullptr : static_cast<VXMenuItem*>(result.m_pItem);
}

// With nMediaTypes 0 both flags are false: the plain Album item appears and the image items don't,
// yet the "More" submenus list fields of all media types.
void FillGroupByMenu(uint32_t nMediaTypes, const CWString& strCurrent, VXMenuLevel& menu, int nCommand)
{
    const bool bAudio = (nMediaTypes & kMediaTypeAudio) != 0;
    const bool bImages = (nMediaTypes & kMediaTypeImage) != 0;
    AddGrouping(menu, nCommand, Translate(u"None"), CViewGrouping().SaveToText(), strCurrent);
    // One object serves both presets; with audio and images together, the second preset is applied
    // over the first.
    CViewGrouping preset;
    if (bAudio) {
        preset.SetAlbumPreset();
        AddGrouping(menu, nCommand, Translate(preset.m_strName), preset.SaveToText(), strCurrent);
    } else {
        AddGrouping(menu, nCommand, Translate(u"Album"), MakeGrouping(u"Album", u"[Album]", u"[Album]", false),
                    strCurrent);
    }
    if (bImages) {
        preset.SetAlbumByDatePreset();
        AddGrouping(menu, nCommand, Translate(preset.m_strName), preset.SaveToText(), strCurrent);
        AddGrouping(menu, nCommand, Translate(u"Keywords"),
                    MakeGrouping(u"Keywords", u"[Keywords]&DataType=[List]", u"[Name]", false, u"Date"), strCurrent);
    }
    // Only the caption treats zero specially: year 0 is headed "No Year" and 2004 is headed
    // "2004", while grouping still uses the plain year.
    AddGrouping(
        menu, nCommand, Translate(u"Year"),
        MakeGrouping(u"Year", u"[Date (year)]", u"If(IsEqual([Date (year)], 0, 2), No Year, [Date (year)])", false),
        strCurrent);
    // The one fixed item built with a descending name sort. A rating of 4 reads "4 stars", and 0
    // reads "? stars".
    AddGrouping(menu, nCommand, Translate(u"Rating"),
                MakeGrouping(u"Rating", u"[Rating]", u"If(IsEqual([Rating], 0, 2), ? stars, [Rating] stars)", true),
                strCurrent);
    if (bImages)
        AddGrouping(menu, nCommand, Translate(u"Camera"), MakeGrouping(u"Camera", u"[Camera]", u"[Camera, 1]", false),
                    strCurrent);
    menu.AddSeparator();
    // Both submenus offer the same fields and differ only in sort direction, which is part of the
    // text, so a current grouping is checked in one of them at most.
    AddFieldGroupings(*menu.AddSubmenu(Translate(u"More (sort groups a-z)")), nCommand, nMediaTypes, false, strCurrent);
    AddFieldGroupings(*menu.AddSubmenu(Translate(u"More (sort groups z-a)")), nCommand, nMediaTypes, true, strCurrent);
}

// Returns a new column owned by the caller, or null when nothing was chosen, the editor was
// cancelled or the column could not be made.
std::unique_ptr<CFileColumn> ShowAddColumnMenu(const CFileColumnArray& columns, const VXWndRef& refOwner,
                                               const VXPoint& ptScreen)
{
    const std::unique_ptr<CViewColumnArray> spDefaults = MakeAllDefaultColumns();
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(refOwner, nullptr);
    pRoot->AddItem(kAddExpressionItem, Translate(u"Add Expression Column..."));
    pRoot->AddSeparator();
    // Each name keeps its index in the default set, because sorting by name loses the original
    // order. Without defaults the list stays empty and only the expression item is offered.
    std::vector<std::pair<CWString, int>> aMissing;
    for (int i = 0; spDefaults && i < spDefaults->GetColumnCount(); ++i) {
        const CFileColumn* pColumn = spDefaults->GetColumn(i);
        if (columns.IndexOfEqualColumn(pColumn) < 0)
            aMissing.emplace_back(pColumn->GetDisplayName(), i);
    }
    std::sort(aMissing.begin(), aMissing.end(),
              [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
    for (const auto& [strText, nIndex] : aMissing)
        pRoot->AddItem(kAddColumnItem, strText, 0, nIndex);

    const VXMenuItem* pChosen = TrackViewSettingsMenu(menu, VXRect(ptScreen.x, ptScreen.y, ptScreen.x, ptScreen.y));
    if (!pChosen)
        return nullptr;
    // An item with value 7 stands for default column 7. It is cloned because the default set is
    // freed on return.
    if (pChosen->id == kAddColumnItem)
        return spDefaults->GetColumn(pChosen->value)->Clone();
    if (pChosen->id != kAddExpressionItem || !ExpressionEditor())
        return nullptr;
    CWString strName = Translate(u"My Column");
    CWString strExpression;
    if (!ExpressionEditor()(Translate(u"Column"), strName, strExpression, refOwner))
        return nullptr;
    return MakeFormulaColumn(strName, strExpression);
}

// Returns 1 when the column was replaced and 0 when the list is unchanged.
int EditExpressionColumn(CFileColumnArray& columns, int nIndex, const VXWndRef& refOwner)
{
    const CFileColumn* pColumn = columns.GetColumn(nIndex);
    if (!pColumn || pColumn->GetKindName() != kFormulaKind) {
        ShowMessageBox(Translate(u"Only expression columns can be edited."), Translate(u"Information"));
        return 0;
    }
    CWString strName = pColumn->GetDisplayName();
    CWString strExpression = pColumn->GetNameText();
    if (!ExpressionEditor() || !ExpressionEditor()(Translate(u"Column"), strName, strExpression, refOwner))
        return 0;
    // The replacement is built before the old column is removed, so a failure here leaves the list
    // intact.
    std::unique_ptr<CFileColumn> spEdited = MakeFormulaColumn(strName, strExpression);
    if (!spEdited)
        return 0;
    // Removing and inserting at the same index keeps the column's position. pColumn must not be
    // used after this.
    columns.RemoveColumn(nIndex);
    columns.InsertColumn(nIndex, std::move(spEdited), false);
    return 1;
}

// Leaves at most one thumbnail column, at the front: small for an empty strText, large for any
// other text.
void SetThumbnailColumn(const CWString& strText, CFileColumnArray& columns)
{
    for (const char16_t* pszColumn : {u"Large Thumbnail", u"Small Thumbnail", u"Small Icon"}) {
        // The search starts again after each removal because the indices shift; this also clears
        // duplicates.
        for (int nAt = columns.IndexOfColumnName(pszColumn); nAt >= 0; nAt = columns.IndexOfColumnName(pszColumn))
            columns.RemoveColumn(nAt);
    }
    const std::unique_ptr<CViewColumnArray> spDefaults = MakeAllDefaultColumns();
    const int nAt = spDefaults
                        ? spDefaults->IndexOfColumnName(strText.IsEmpty() ? u"Small Thumbnail" : u"Large Thumbnail")
                        : -1;
    // Without a default set, or without that column in it, the list ends up with no thumbnail
    // column, since the old ones are already gone.
    if (nAt >= 0)
        columns.InsertColumn(0, spDefaults->GetColumn(nAt)->Clone(), false);
}
