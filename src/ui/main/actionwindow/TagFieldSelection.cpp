/*
 * Builds the list of field names to show for a set of files, from a stored mode and a stored list
 * of names that are shown in every mode. BuildVisibleFields fills the list from the source the
 * mode selects, strips names that duplicate the format information, appends the always-shown names
 * and hands the result to CleanFieldList. The mode and the always-shown lists live in
 * g_PreferencesKey; ToggleAlwaysShowField rewrites the list that LoadAlwaysShowFields reads. Two
 * special names stand beside the library's own fields and are handled before any field lookup.
 */
#include "ui/main/actionwindow/TagFieldSelection.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/settings/Preferences.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/actionwindow/TagFileValues.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"

namespace {

// Indexed by mode number, so the order must follow the TagFields constants.
constexpr const char16_t* kModeNames[TagFieldsModeCount] = {u"Show Default Tags", u"Show Tags With Values",
                                                            u"Show Tags In Current View", u"Show All Tags"};
// BuildVisibleFields takes these out in every mode but TagFieldsAll.
constexpr const char16_t* kFormatFields[] = {u"File Type",   u"Duration",     u"Dimensions", u"File Size",
                                             u"Last Played", u"Number Plays", u"Rating"};
// Taken out as well, but only under the bFormatRow condition in BuildVisibleFields.
constexpr const char16_t* kFormatDetailFields[] = {u"ISO",        u"Aperture",   u"Shutter Speed", u"Focal Length",
                                                   u"Camera",     u"Latitude",   u"Longitude",     u"Altitude",
                                                   u"Direction",  u"BPM",        u"Intensity",     u"Replay Gain",
                                                   u"Album Gain", u"Peak Level", u"Bitrate",       u"Compression"};

// The context's own library wins over the global one. The result can still be null, so callers
// test it.
HVDB* LibraryOf(const STagFieldContext& context)
{
    return context.pLibrary ? context.pLibrary : GetHVDB();
}

// The whole mask value goes into the name, so a mask of audio and image together has its own list,
// separate from the lists of audio alone and image alone.
CWString AlwaysShowSettingName(const STagFieldContext& context)
{
    return CWString::FormatNew(kTagAlwaysShowSetting, static_cast<int>(context.nMediaMask));
}

void AddAll(CWStringArray& aOut, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* pszName : names)
        aOut.Add(pszName);
}

void RemoveNoCase(CWStringArray& aNames, const CWString& strName)
{
    // Runs backwards so that RemoveAt shifts only entries already tested. It doesn't stop at the
    // first match, so spellings that differ only in case all go.
    for (int i = aNames.GetCount() - 1; i >= 0; --i) {
        if (aNames[i].CompareNoCase(strName.View()) == 0)
            aNames.RemoveAt(i);
    }
}

// Sorts indexes instead of names, so each label is looked up and translated once, not at every
// comparison. Labels Genre, Album, Artist give the order 1, 2, 0, and the names are then copied
// out in that order. The sort is stable: names with equal labels keep their relative order.
void SortByLabel(CWStringArray& aNames, HVDB* pLibrary)
{
    std::vector<CWString> aLabels;
    aLabels.reserve(static_cast<size_t>(aNames.GetCount()));
    for (const CWString& strName : aNames)
        aLabels.push_back(GetFieldLabel(strName, pLibrary));
    std::vector<int> anOrder(aLabels.size());
    std::iota(anOrder.begin(), anOrder.end(), 0);
    CStringHelper* pStrings = GetStringHelper();
    std::stable_sort(anOrder.begin(), anOrder.end(), [&](int a, int b) {
        const CWString& strA = aLabels[static_cast<size_t>(a)];
        const CWString& strB = aLabels[static_cast<size_t>(b)];
        return (pStrings ? pStrings->Compare(strA.View(), strB.View()) : strA.CompareNoCase(strB.View())) < 0;
    });
    CWStringArray aSorted;
    for (const int nIndex : anOrder)
        aSorted.Add(aNames[nIndex]);
    aNames = aSorted;
}

// The current view's list columns; its "Default" columns when it has none that parse (or
// there is no view).
void CurrentViewColumns(HVDB* pLibrary, uint32_t nMediaMask, CWStringArray& aNames)
{
    // Without a library the list stays as it came, and the current-view mode then shows just the
    // always-shown names.
    if (!pLibrary)
        return;
    CViewColumnArray columns(pLibrary);
    const CHVViewInfo* pView = GetCurrentViewInfo();
    if (!pView || !columns.LoadFromString(pView->GetViewState(u"List", u"Columns")))
        columns.BuildColumns(u"Default", false, nMediaMask);
    for (int i = 0; i < columns.GetColumnCount(); ++i) {
        if (CFileColumn* pColumn = columns.GetColumn(i))
            aNames.Add(pColumn->GetNameText());
    }
}

} // namespace

int GetTagVisibleFieldsMode()
{
    // The number is returned unchecked; GetVisibleFieldsModeName answers an out-of-range mode with
    // an empty text, and BuildVisibleFields adds no mode fields for it.
    return g_PreferencesKey.ReadInt(kTagVisibleFieldsModeSetting, TagFieldsDefault);
}

void SetTagVisibleFieldsMode(int nMode)
{
    g_PreferencesKey.WriteInt(kTagVisibleFieldsModeSetting, nMode);
}

bool IsSpecialTagField(const CWString& strName)
{
    return strName == kSpecialFieldPlaylists || strName == kSpecialFieldFormat;
}

CWString GetFieldLabel(const CWString& strName, HVDB* pLibrary)
{
    // The special names are translated first, so they get a label even when there is no library.
    if (strName == kSpecialFieldPlaylists)
        return Translate(u"Playlists");
    if (strName == kSpecialFieldFormat)
        return Translate(u"Format");
    HVDB* pDatabase = pLibrary ? pLibrary : GetHVDB();
    if (!pDatabase)
        return strName;
    // Held until the return, so the field found is also used under the lock.
    CScopedLock lock(pDatabase->GetLock());
    CLibraryField* pField = pDatabase->GetFieldArray()->FindField(strName);
    return pField ? pField->GetDisplayName(true) : strName;
}

CWString GetVisibleFieldsModeName(int nMode)
{
    return nMode >= 0 && nMode < TagFieldsModeCount ? Translate(kModeNames[nMode]) : CWString();
}

// Each media bit adds its own group, so a mixed mask can repeat a name: audio with image adds
// Album twice. CleanFieldList later makes such repeats one.
void GetDefaultFields(const STagFieldContext& context, CWStringArray& aOut)
{
    AddAll(aOut, {u"Name", u"Date"});
    if (context.nMediaMask & kMediaTypeAudio)
        AddAll(aOut, {u"Artist", u"Album", u"Genre", u"Track #"});
    if (context.nMediaMask & kMediaTypeImage)
        AddAll(aOut, {u"Album", u"Caption", u"People", u"Places", u"Events", u"Keywords"});
    if (context.nMediaMask & kMediaTypeVideo)
        AddAll(aOut, {u"Genre", u"Episode", u"Season"});
    if (context.nMediaMask & kMediaTypeData)
        aOut.Add(u"Comment");
}

void GetAllFields(const STagFieldContext& context, CWStringArray& aOut)
{
    if (HVDB* pLibrary = LibraryOf(context)) {
        CScopedLock lock(pLibrary->GetLock());
        CFieldArray* pFields = pLibrary->GetFieldArray();
        for (int i = 0; i < pFields->GetCount(); ++i) {
            const CLibraryField* pField = pFields->GetAt(i);
            // One media bit in common with the mask is enough, so a mixed selection lists fields
            // that fit just some of its types.
            if (pField && (pField->m_nFlags & context.nMediaMask) != 0 && !pField->HasFlag(FlagHidden))
                aOut.Add(pField->m_strName);
        }
    }
    aOut.Add(kSpecialFieldPlaylists);
    aOut.Add(kSpecialFieldFormat);
}

void GetFieldsWithValues(const STagFieldContext& context, CWStringArray& aOut)
{
    CWStringArray aAll;
    GetAllFields(context, aAll);
    // Without values nothing can be tested, so no field is added.
    if (!context.pValues)
        return;
    for (const CWString& strName : aAll) {
        if (IsSpecialTagField(strName))
            continue;
        const CLibraryField* pField = context.pValues->FindField(strName);
        // Fields the user can't edit, and calculated ones, are left out even when they have a
        // value.
        if (!pField || pField->m_nEditType == EditCannotEdit || pField->m_bCalculated)
            continue;
        if (context.pValues->GetEditValue(strName, false).strValue.IsNotEmpty())
            aOut.Add(strName);
    }
}

// Keeps the order of the view's columns; BuildVisibleFields skips the label sort for this mode.
void GetFieldsInCurrentView(const STagFieldContext& context, CWStringArray& aOut)
{
    CWStringArray aColumns;
    CurrentViewColumns(LibraryOf(context), context.nMediaMask, aColumns);
    for (const CWString& strName : aColumns) {
        if (strName.IsNotEmpty())
            aOut.Add(strName);
    }
}

void GetFormatFields(CWStringArray& aOut)
{
    for (const char16_t* pszName : kFormatFields)
        aOut.Add(pszName);
}

void GetFormatDetailFields(CWStringArray& aOut)
{
    for (const char16_t* pszName : kFormatDetailFields)
        aOut.Add(pszName);
}

void LoadAlwaysShowFields(const STagFieldContext& context, CWStringArray& aOut)
{
    const CWString strStored = g_PreferencesKey.ReadString(AlwaysShowSettingName(context), kTagAlwaysShowUnset);
    // Nothing stored for this mask: start with Playlists for audio and Format for images, both for
    // a mixed mask, and none for other types.
    if (strStored == kTagAlwaysShowUnset) {
        if (context.nMediaMask & kMediaTypeAudio)
            aOut.Add(kSpecialFieldPlaylists);
        if (context.nMediaMask & kMediaTypeImage)
            aOut.Add(kSpecialFieldFormat);
        return;
    }
    CWStringArray aStored;
    aStored.Split(strStored.View(), std::u16string_view(&kTagAlwaysShowSeparator, 1), false, ESplitEmpty::DropAll);
    aOut.Append(aStored);
}

void ToggleAlwaysShowField(const STagFieldContext& context, const CWString& strName)
{
    CWStringArray aList;
    LoadAlwaysShowFields(context, aList);
    const int nBefore = aList.GetCount();
    // A result equal to the earlier count means nothing was removed, so the name wasn't listed and
    // is added. On a first toggle the list starts from the built-in names: adding Genre for audio
    // stores Playlists along with it.
    if (aList.RemoveValue(strName.View(), ECase::Sensitive) == nBefore)
        aList.Add(strName);
    CleanFieldList(aList, context, true);
    g_PreferencesKey.WriteString(AlwaysShowSettingName(context),
                                 aList.Join(std::u16string_view(&kTagAlwaysShowSeparator, 1)));
}

void ResetAlwaysShowFields(const STagFieldContext& context)
{
    // With the value gone, the next load falls back to the built-in names.
    g_PreferencesKey.DeleteValue(AlwaysShowSettingName(context));
}

void CleanFieldList(CWStringArray& aNames, const STagFieldContext& context, bool bSort)
{
    for (int i = aNames.GetCount() - 1; i >= 0; --i) {
        if (aNames[i].IsEmpty())
            aNames.RemoveAt(i);
    }
    aNames.RemoveDuplicates();
    HVDB* pLibrary = LibraryOf(context);
    {
        // The block ends the lock before SortByLabel, where GetFieldLabel takes it for each name.
        std::unique_ptr<CScopedLock> spLock;
        CFieldArray* pFields = nullptr;
        if (pLibrary) {
            spLock = std::make_unique<CScopedLock>(pLibrary->GetLock());
            pFields = pLibrary->GetFieldArray();
        }
        for (int i = aNames.GetCount() - 1; i >= 0; --i) {
            // Without a library pFields is null, and just the special names stay.
            if (!IsSpecialTagField(aNames[i]) && !(pFields && pFields->FindField(aNames[i])))
                aNames.RemoveAt(i);
        }
    }
    if (bSort)
        SortByLabel(aNames, pLibrary);
}

void BuildVisibleFields(const STagFieldContext& context, CWStringArray& aOut)
{
    aOut.RemoveAll();
    const int nMode = g_PreferencesKey.IsOpen() ? GetTagVisibleFieldsMode() : TagFieldsDefault;
    switch (nMode) {
    case TagFieldsDefault:
        GetDefaultFields(context, aOut);
        break;
    case TagFieldsWithValues:
        GetFieldsWithValues(context, aOut);
        break;
    case TagFieldsInCurrentView:
        GetFieldsInCurrentView(context, aOut);
        break;
    case TagFieldsAll:
        GetAllFields(context, aOut);
        break;
    default:
        break;
    }
    CWStringArray aAlways;
    LoadAlwaysShowFields(context, aAlways);
    // TagFieldsAll keeps the format fields as separate entries.
    if (nMode != TagFieldsAll) {
        // Tested before any removal, on both lists, since the always-shown names are not merged
        // yet.
        const bool bFormatRow = nMode == TagFieldsWithValues || aOut.ContainsNoCase(kSpecialFieldFormat) ||
                                aAlways.ContainsNoCase(kSpecialFieldFormat);
        RemoveNoCase(aOut, u"Media Type");
        if (nMode == TagFieldsWithValues)
            RemoveNoCase(aOut, u"Filename");
        CWStringArray aRemoved;
        GetFormatFields(aRemoved);
        if (bFormatRow)
            GetFormatDetailFields(aRemoved);
        for (const CWString& strName : aRemoved)
            RemoveNoCase(aOut, strName);
    }
    // Appended after the removals, so an always-shown Rating stays although kFormatFields has just
    // taken Rating out of the mode's own fields.
    aOut.Append(aAlways);
    CleanFieldList(aOut, context, nMode != TagFieldsInCurrentView);
}
