/*
 * Supplies named presets for columns, sorting and view scheme items, plus the names shown for
 * sorts, fields and view types. A CViewPresetList is either stored, read from and saved to the
 * preferences as counted tokens, or built in, filled from the tables here. Both kinds pass through
 * SetPreset, which keeps the map of values and the ordered names together. Sort presets are kept
 * as saved sort text but matched to a list's sort by their shorter sort text. The library is
 * reached through GetHVDB when a sort, column set or category is built.
 */
#include "ui/main/viewsettings/ViewPresets.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/BrowserCategory.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

constexpr char16_t kDefaultPreset[] = u"(Default)";

// The name is translated for display, while the field is used as it stands. An empty field gives a
// sort without columns, as "Random" has.
struct SSortPreset {
    const char16_t* m_pszName;
    const char16_t* m_pszField;
    bool m_bDescending;
    bool m_bShuffle;
};

constexpr SSortPreset kSortPresetsBeforeFiles[] = {{u"Name", u"Name", false, false}};
// Kept apart from the tables because FillBuiltInSorts adds it, between them, only for the grouping
// list.
constexpr SSortPreset kNumberOfFilesPreset = {u"Number Of Files", u"Track #", true, false};
constexpr SSortPreset kSortPresetsAfterFiles[] = {
    {u"Plays", u"Number Plays", true, false},
    {u"Date (newest first)", u"Date", true, false},
    {u"Date (oldest first)", u"Date", false, false},
    {u"Date Imported", u"Date Imported", true, false},
    {u"Date Played", u"Last Played", true, false},
    {u"Rating", u"Rating", true, false},
    {u"Random", u"", false, true},
};

// A scheme item preset's category: a field (kind 0) unless it is a location.
struct SPresetCategory {
    // Empty for the location category, which is told by its kind instead.
    const char16_t* m_pszField;
    bool m_bGrouped = false;
    int m_nGroupSize = 3;
    int m_nKind = BROWSER_CATEGORY_FIELD;
};

struct SSchemeItemPreset {
    const char16_t* m_pszName;
    std::vector<SPresetCategory> m_aCategories;
};

// Built on the first call and kept, so the returned reference stays valid. The position in the
// table is the index GetSchemeItemPreset takes.
const std::vector<SSchemeItemPreset>& SchemeItemPresets()
{
    static const std::vector<SSchemeItemPreset> s_aPresets = {
        {u"Artist/Album", {{u"Artist"}, {u"Album"}}},
        {u"Album Artist (auto)/Album", {{u"Album Artist (auto)"}, {u"Album"}}},
        {u"Calendar", {{u"Date (year)"}, {u"Date (month)"}, {u"Date (day)"}}},
        {u"People/Places/Events", {{u"People"}, {u"Places"}, {u"Events"}}},
        {u"Disk Location", {{u"", false, 3, BROWSER_CATEGORY_LOCATION}}},
        {u"Albums (grouped)", {{u"Album", true, 1}, {u"Album"}}},
        {u"Artists (grouped)", {{u"Artist", true, 1}, {u"Artist"}}},
        {u"Audio Analysis", {{u"BPM"}, {u"Intensity"}, {u"Replay Gain"}, {u"Peak Level"}}},
        {u"Play Stats", {{u"Rating"}, {u"Number Plays"}, {u"Last Played"}}},
        {u"Year/Genre/Comment", {{u"Year"}, {u"Genre"}, {u"Comment"}}},
        {u"Volume Name", {{u"Volume Name"}}},
        {u"File Type/Bitrate/File Size", {{u"File Type"}, {u"Bitrate"}, {u"File Size"}}},
        {u"(Empty)", {}},
    };
    return s_aPresets;
}

// The number leads the stored text, and Fill ignores a text with another one. Raising it therefore
// drops the presets users have stored for that type.
int GetPresetVersion(int nType)
{
    return nType == eViewPresetColumns || nType == eViewPresetSorting ? 3 : 1;
}

// The sort text ("[Artist],[Album]-d", "random") of a sort's saved text.
CWString SortTextOf(const CWString& strValue)
{
    // Going through a sort object brings texts to one form, so two sorts compare by their columns
    // and order and not by how they were saved.
    CSortInfo sort(GetHVDB());
    (void)sort.LoadFromString(strValue);
    return sort.GetString();
}

// The first preset of the list whose sort equals the text; empty when none.
CWString FindSortPreset(const CViewPresetList& list, const CWString& strSortText)
{
    for (const CWString& strName : list.GetNames()) {
        if (SortTextOf(list.GetPreset(strName)) == strSortText)
            return strName;
    }
    return {};
}

} // namespace

// These names are the keys in the preferences. Changing one would leave the presets stored under
// the old key unread.
CWString GetPresetValueName(int nType)
{
    switch (nType) {
    case eViewPresetColumns:
        return u"View Settings - Column Presets";
    case eViewPresetSorting:
        return u"View Settings - Sorting Presets";
    case eViewPresetSchemeItems:
        return u"View Settings - View Scheme Item Presets";
    default:
        return CWString::FormatNew(u"View Settings - View Scheme Unknown %d Presets", nType);
    }
}

// ---- CViewPresetList

CViewPresetList::CViewPresetList(int nType, bool bStored) : m_nType(nType), m_bStored(bStored)
{
    // No list is given here, so presets that depend on one, such as the list's default sort, need
    // a later Fill with that list.
    Fill();
}

// An existing preset gets the new value and the new spelling but keeps its place: setting "MY
// VIEW" over a listed "My View" must not make a second row.
void CViewPresetList::SetPreset(const CWString& strName, const CWString& strValue)
{
    bool bNew = false;
    m_map.GetOrAddValue(strName, &bNew) = strValue;
    if (bNew) {
        m_aNames.Add(strName);
        return;
    }
    for (CWString& strListed : m_aNames) {
        if (strListed.CompareNoCase(strName) == 0)
            strListed = strName;
    }
}

bool CViewPresetList::RemovePreset(const CWString& strName)
{
    if (!m_map.RemoveKey(strName))
        return false;
    // The names follow the map, ignoring case, so that no name is left listed without a value.
    m_aNames.RemoveValue(strName.View(), ECase::Insensitive);
    return true;
}

void CViewPresetList::Fill(const CListSettings* pList)
{
    // Both are emptied first, so filling again replaces the old content, including presets not yet
    // saved.
    m_map.RemoveAll();
    m_aNames.RemoveAll();
    if (!m_bStored) {
        FillBuiltIn(pList);
        return;
    }
    const CWString strText = g_PreferencesKey.ReadString(GetPresetValueName(m_nType));
    int nPos = 0;
    // Missing or unreadable text gives -1, which matches no version, and the list stays empty.
    if (strText.ReadCountedInt(nPos, -1) != GetPresetVersion(m_nType))
        return;
    // Names and values alternate, and nPos moves on with each read. An empty name ends the list,
    // so a preset has to have a name for those after it to be read.
    for (;;) {
        const CWString strName = strText.ReadCountedToken(nPos);
        if (strName.IsEmpty())
            return;
        SetPreset(Translate(strName), strText.ReadCountedToken(nPos));
    }
}

void CViewPresetList::Save() const
{
    // Built-in lists are not written. The layout below, a version and then name and value pairs in
    // listed order, is what Fill reads and must change along with it.
    if (!m_bStored)
        return;
    CWString strText;
    strText.AppendCountedInt(GetPresetVersion(m_nType));
    for (const CWString& strName : m_aNames) {
        strText.AppendCountedToken(strName.View());
        strText.AppendCountedToken(m_map.GetValue(strName).View());
    }
    (void)g_PreferencesKey.WriteString(GetPresetValueName(m_nType), strText);
}

void CViewPresetList::FillBuiltIn(const CListSettings* pList)
{
    switch (m_nType) {
    case eViewPresetColumns:
        FillBuiltInColumns();
        return;
    case eViewPresetSorting:
        FillBuiltInSorts(pList);
        return;
    // Every type other than columns and sorting gets the scheme items here, although
    // GetPresetValueName tells unknown types apart.
    default:
        FillBuiltInSchemeItems();
        return;
    }
}

void CViewPresetList::FillBuiltInColumns()
{
    CHVFactory* pFactory = GetFactory();
    HVDB* pDatabase = GetHVDB();
    if (!pFactory || !pDatabase)
        return;
    const std::pair<const char16_t*, const char16_t*> kPresets[] = {
        {u"(Empty)", nullptr},
        {u"Audio", u"Media Type: Audio"},
        {u"Image", u"Media Type: Image"},
        {u"Video", u"Media Type: Video"},
    };
    for (const auto& [pszName, pszLocation] : kPresets) {
        // A new array for each preset keeps one media type's columns out of the next. "(Empty)"
        // has no location and skips the building step.
        std::unique_ptr<CViewColumnArray> spColumns(pFactory->CreateListColumns(pDatabase));
        if (!spColumns)
            return;
        if (pszLocation)
            spColumns->BuildColumns(pszLocation, false, 0);
        SetPreset(Translate(pszName), spColumns->SaveToString());
    }
}

void CViewPresetList::FillBuiltInSorts(const CListSettings* pList)
{
    for (const SSortPreset& preset : kSortPresetsBeforeFiles)
        AddSortPreset(*this, preset.m_pszField, Translate(preset.m_pszName), preset.m_bDescending, preset.m_bShuffle);
    if (pList && pList->GetListIndex() == kListSettingsGrouping)
        AddSortPreset(*this, kNumberOfFilesPreset.m_pszField, Translate(kNumberOfFilesPreset.m_pszName),
                      kNumberOfFilesPreset.m_bDescending, kNumberOfFilesPreset.m_bShuffle);
    for (const SSortPreset& preset : kSortPresetsAfterFiles)
        AddSortPreset(*this, preset.m_pszField, Translate(preset.m_pszName), preset.m_bDescending, preset.m_bShuffle);
    // Comes last and only for a list that has a default sort; its text is stored as the list gives
    // it.
    if (pList && pList->GetDefaultSort().IsNotEmpty())
        SetPreset(Translate(kDefaultPreset), pList->GetDefaultSort());
}

void CViewPresetList::FillBuiltInSchemeItems()
{
    // Ends at the first index without a name, which is 13 with the thirteen presets of the table.
    // "(Empty)" at 12 has no categories but does have a name, so it is still added.
    for (int i = 0;; ++i) {
        CBrowserCategoryArray aCategories;
        const CWString strName = GetSchemeItemPreset(i, aCategories);
        if (strName.IsEmpty())
            return;
        SetPreset(Translate(strName), SaveCategoryList(aCategories));
    }
}

// ---- Sort presets

void AddSortPreset(CViewPresetList& list, const CWString& strField, const CWString& strName, bool bDescending,
                   bool bShuffle)
{
    CSortInfo sort(GetHVDB());
    // Without a field no column is added, and the shuffle flag alone makes up the sort.
    if (strField.IsNotEmpty())
        sort.AddFieldColumn(strField, bDescending);
    sort.SetInt(kSortShuffle, bShuffle ? 1 : 0);
    list.SetPreset(strName, sort.SaveToString());
}

void GetAllSortPresets(CWStringArray& aNames, CWStringArray& aValues)
{
    aNames.RemoveAll();
    aValues.RemoveAll();
    std::vector<std::pair<CWString, CWString>> aPresets;
    // Stored and built-in presets are both taken and not merged: a stored "Rating" appears next to
    // the built-in one.
    for (const bool bStored : {true, false}) {
        const CViewPresetList list(eViewPresetSorting, bStored);
        for (const CWString& strName : list.GetNames())
            aPresets.emplace_back(strName, list.GetPreset(strName));
    }
    // Names compare without case and equal names by their value, so the order does not depend on
    // how the presets were stored.
    std::stable_sort(aPresets.begin(), aPresets.end(), [](const auto& a, const auto& b) {
        const int nByName = a.first.CompareNoCase(b.first);
        return nByName != 0 ? nByName < 0 : a.second.Compare(b.second.View()) < 0;
    });
    // The two arrays run in parallel; the sort editor's menu uses one index for both.
    for (const auto& [strName, strValue] : aPresets) {
        aNames.Add(strName);
        aValues.Add(strValue);
    }
}

CWString GetSortPresetName(const CListSettings& list)
{
    const CSortInfo* pSort = list.GetSort();
    // A list without a sort is compared as empty text.
    const CWString strSort = pSort ? pSort->GetString() : CWString();
    // Tested on its own because the preset lists below are made without the list's settings and do
    // not hold its default. It also wins over a named preset with the same sort.
    if (list.GetDefaultSort().IsNotEmpty() && SortTextOf(list.GetDefaultSort()) == strSort)
        return Translate(kDefaultPreset);
    // Built-in presets come before stored ones, so a stored copy of "Rating" still shows the
    // built-in name.
    for (const bool bStored : {false, true}) {
        const CWString strName = FindSortPreset(CViewPresetList(eViewPresetSorting, bStored), strSort);
        if (strName.IsNotEmpty())
            return strName;
    }
    return Translate(u"(Custom)");
}

// ---- The other presets and names

CWString GetSchemeItemPreset(int nIndex, CBrowserCategoryArray& aCategories)
{
    // Cleared before the index is tested, so an index out of range gives an empty array along with
    // the empty name.
    aCategories.RemoveAll();
    const std::vector<SSchemeItemPreset>& aPresets = SchemeItemPresets();
    if (nIndex < 0 || nIndex >= static_cast<int>(aPresets.size()))
        return {};
    HVDB* pDatabase = GetHVDB();
    const SSchemeItemPreset& preset = aPresets[static_cast<size_t>(nIndex)];
    for (const SPresetCategory& category : preset.m_aCategories)
        aCategories.Add(new CBrowserCategory(pDatabase, category.m_nKind, category.m_pszField, CWString(),
                                             category.m_bGrouped, category.m_nGroupSize));
    return preset.m_pszName;
}

CWString GetNameOrNone(const CWString& strText, bool bTranslate)
{
    // Only empty text becomes "None"; with bTranslate other names are translated too.
    const CWString strName = strText.IsEmpty() ? CWString(u"None") : strText;
    return bTranslate ? Translate(strName) : strName;
}

CWString GetFieldCaption(const CWString& strField)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return strField;
    // Held until the display name has been read, since the field belongs to the library's array.
    // An unknown field, or no library, gives the name back unchanged.
    CScopedLock lock(pDatabase->GetLock());
    const CLibraryField* pField = pDatabase->GetFieldArray()->FindField(strField);
    return pField ? pField->GetDisplayName(true) : strField;
}

void GetViewTypeNames(CDynArray<int>& anIDs, CWStringArray& aNames)
{
    anIDs.RemoveAll();
    aNames.RemoveAll();
    // The id is the position in the list below, from 0 for "Scheme" to 7 for "TV Channels". A name
    // put in the middle would renumber those after it.
    int nID = 0;
    for (const char16_t* pszName :
         {u"Scheme", u"Scheme Group", u"Audio", u"Image", u"Video", u"CD", u"Folder", u"TV Channels"}) {
        anIDs.Add(nID++);
        aNames.Add(Translate(pszName));
    }
}
