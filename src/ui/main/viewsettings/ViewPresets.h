#pragma once
// Ready-made choices for a view's columns, sorting and view-scheme categories. CViewPresetList
// is one list of presets by name (names ignore case, kept in the order they came): the user's
// list, kept in the settings store, or the built-in list. Around it: the sort presets as menus
// list them, the name of the preset a list's sort matches, the built-in view-scheme item presets and the view types.
// Stored text: the type's version as a counted integer, then name and value as two counted
// tokens per preset; reading stops at the first empty name, another version reads as empty.
// Thread: the UI thread.

#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"

class CBrowserCategoryArray;
class CListSettings;

enum EViewPresetType : int {
    eViewPresetColumns = 0,
    eViewPresetSorting = 1,
    eViewPresetSchemeItems = 2,
};

// The settings value name of a preset type.
CWString GetPresetValueName(int nType);

class CViewPresetList {
public:
    // A stored list reads the settings value, a built-in list makes its presets.
    CViewPresetList(int nType, bool bStored);
    // Builds the list again; the list settings add the "(Default)" and, for the grouping list,
    // the "Number Of Files" sorting presets to a built-in list.
    void Fill(const CListSettings* pList = nullptr);
    // Writes a stored list back; a built-in list is never written.
    void Save() const;
    int GetType() const { return m_nType; }
    bool IsStored() const { return m_bStored; }
    // Stores the value under the name, replacing a preset whose name differs only in case.
    void SetPreset(const CWString& strName, const CWString& strValue);
    bool RemovePreset(const CWString& strName);
    CWString GetPreset(const CWString& strName) const { return m_map.GetValue(strName); }
    bool HasPreset(const CWString& strName) const { return m_map.Contains(strName); }
    int GetCount() const { return m_aNames.GetCount(); }
    // The names in the order they were added.
    const CWStringArray& GetNames() const { return m_aNames; }

private:
    void FillBuiltIn(const CListSettings* pList);
    void FillBuiltInColumns();
    void FillBuiltInSorts(const CListSettings* pList);
    void FillBuiltInSchemeItems();

    int m_nType;
    bool m_bStored;
    CStringToStringMapNoCase m_map;
    CWStringArray m_aNames;
};

// The user's and the built-in sorting presets, in the order of their names (equal names both
// stay).
void GetAllSortPresets(CWStringArray& aNames, CWStringArray& aValues);
// A one-column sort of the field (none with an empty field) stored under the name.
void AddSortPreset(CViewPresetList& list, const CWString& strField, const CWString& strName, bool bDescending,
                   bool bShuffle);
// "(Default)", the first built-in, then the first user preset with the list's sort, else
// "(Custom)".
CWString GetSortPresetName(const CListSettings& list);
// The built-in view-scheme item preset of the index (0..12); an empty name outside.
CWString GetSchemeItemPreset(int nIndex, CBrowserCategoryArray& aCategories);
// The text, or "None" for an empty one.
CWString GetNameOrNone(const CWString& strText, bool bTranslate);
// The field's display name (the name itself for an unknown field).
CWString GetFieldCaption(const CWString& strField);
// The view types new views may have: ids 0..7 and their names.
void GetViewTypeNames(CDynArray<int>& anIDs, CWStringArray& aNames);
