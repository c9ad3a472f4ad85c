#pragma once
// The rows of the smartlist and search editor: each rule of its rule set is one row (group
// marks, field, comparison, one or two values, units, remove button) and each modifier
// another (kind, value, units, remove button). A row re-arranges itself when its field,
// comparison or kind changes, fills its drop-downs with suggestions when they open, and gives
// its search text (SRuleRowText / SModifierRowText of the rule model).
//
// Rulings:
// - The rows are standard controls of the editor window: drop-down lists for field,
//   comparison, kind and units, an edit field or an editable drop-down for the value. A value
//   of several entries is written joined by ", "; choosing a suggestion in such a drop-down
//   adds it to the entries.
// - Row ids count on; the control ids of a row fit their ranges only up to id 499, so once
//   those are used up a new row takes the lowest id that no row holds (an array holds at most
//   500 rows).
// - The marks are buttons: a click steps forward, a right click backward.
// - "Sort by" takes the sort text in its own control (CSortControl).
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/DynArray.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "library/search/SmartlistRules.h"
#include "platform/window/WinUser.h"

class CMediaInfoArray;
class CSortControl;

// Control id ranges of the rows (base + row id).
inline constexpr int kRuleFieldIdBase = 1000;
inline constexpr int kRuleComparisonIdBase = 1500;
inline constexpr int kRuleUnitsIdBase = 2000;
inline constexpr int kRuleValueIdBase = 2500;
inline constexpr int kRuleSecondValueIdBase = 3000;
inline constexpr int kRuleRemoveIdBase = 3500;
inline constexpr int kModifierKindIdBase = 4000;
inline constexpr int kModifierUnitsIdBase = 4500;
inline constexpr int kModifierRemoveIdBase = 5000;
inline constexpr int kModifierValueIdBase = 5500;
inline constexpr int kRuleOpenMarkIdBase = 6000;
inline constexpr int kRuleCloseMarkIdBase = 6500;
inline constexpr int kRowIdRange = 500;
// The editor's Apply button, inside the field range: no row takes its id.
inline constexpr int kEditorApplyButtonId = 1122;

// Layout reasons.
inline constexpr int kRowLayoutPlain = -1;
inline constexpr int kRowFieldChanged = 1000;
inline constexpr int kRowComparisonChanged = 1500;
inline constexpr int kRowValueDropDown = 2500;

// Value control kinds.
inline constexpr int kValueControlEdit = 0;
inline constexpr int kValueControlDropDown = 2;
inline constexpr int kValueControlDropList = 4;
inline constexpr int kValueControlMulti = 5;

inline constexpr int kRuleRowHeight = 24;
inline constexpr int kSortRowHeight = 105;
inline constexpr int kRowSpacing = 6;

// Child controls of the editor window: made with the UI font, placed and shown, read.
HWND MakeRowControl(HWND hParent, const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId);
// The line height of the font those controls show their text in.
int RowControlLineHeight();
void PlaceControl(HWND hWnd, int x, int y, int cx, int cy);
CWString GetControlText(HWND hWnd);
// The index of the item, -1 when absent.
int IndexOf(const CWStringArray& aItems, const CWString& strItem, ECase eCase);

// The marks a click steps through.
const CWStringArray& GetOpenMarkSteps();
const CWStringArray& GetCloseMarkSteps();
// The next (or, bBack, previous) text; a text not among the steps counts as the first.
CWString StepMark(const CWStringArray& aSteps, const CWString& strCurrent, bool bBack);

// What the rows share: the editor window, the library, the field list and the files the
// suggestions come from.
struct SRowContext {
    HWND hHost = nullptr;
    // The editor's tooltip, which tells what the group marks mean (null: none).
    HWND hToolTip = nullptr;
    HVDB* pDatabase = nullptr;
    // null: the library.
    const CMediaInfoArray* pSourceFiles = nullptr;
    // The smartlist being edited (left out of the playlist suggestions), or 0.
    int nEditedPlaylistID = 0;
    // "Custom", then the fields and "Playlists" by name: library names and shown names.
    CWStringArray aFieldNames;
    CWStringArray aFieldTexts;
    // The connected portable devices by name ("Limit of device").
    CWStringArray aDeviceNames;
    CWString FieldText(const CWString& strName) const;
    CWString FieldName(const CWString& strText) const;
};
// The field list of the field drop-down.
void BuildRuleFieldList(HVDB* pDatabase, CWStringArray& aNames, CWStringArray& aTexts);
// The kind of a rule row's value control.
int GetValueControlKind(HVDB* pDatabase, const CWString& strField, int nComparison);

class CSmartlistRuleControlSet {
public:
    CSmartlistRuleControlSet(int nId, const CSmartlistRule& rule, const SRowContext& context);
    ~CSmartlistRuleControlSet();
    CSmartlistRuleControlSet(const CSmartlistRuleControlSet&) = delete;
    CSmartlistRuleControlSet& operator=(const CSmartlistRuleControlSet&) = delete;

    void Layout(const RECT& rcArea, int nReason);
    // Layout in the last area given.
    void Relayout(int nReason);
    // Fills the field list (kRowFieldChanged) or the value list (kRowValueDropDown).
    void FillDropDown(int nReason, const CWString& strOtherRules, const CWString& strMediaTypeRules);
    void CycleGroupMark(bool bOpen);
    void CycleGroupMarkBack(bool bOpen);

    int GetId() const { return m_nId; }
    int GetComparison() const;
    CWString GetField() const;
    CWStringArray GetValues() const;
    int GetValueKind() const { return m_nValueKind; }
    SRuleRowText GetRowText() const;
    HWND GetFieldControl() const { return m_hField; }

private:
    void CreateControls();
    void ReadControls(int nReason);
    void FillComparisons(const CDynArray<int>& anOffered);
    void ShowUnits(const CWStringArray& aUnits);
    void EnsureValueControls(bool bFieldChanged);
    void PlaceControls(const RECT& rcArea);

    int m_nId;
    const CSmartlistRule& m_rule;
    const SRowContext& m_context;
    RECT m_rcArea{};
    int m_bInitialised = 0;
    CWStringArray m_aValues;
    CWString m_strUnits;
    // Whether the units show as a drop-down (two or more) rather than a label.
    int m_bUnitsListed = 0;
    CWString m_strField;
    int m_nComparison = eRuleIs;
    int m_nValueKind = -1;
    CWString m_strOpenMarks;
    CWString m_strCloseMarks;
    HWND m_hField = nullptr;
    HWND m_hComparison = nullptr;
    HWND m_hValue = nullptr;
    HWND m_hSecondValue = nullptr;
    HWND m_hTo = nullptr;
    HWND m_hUnitsLabel = nullptr;
    HWND m_hUnits = nullptr;
    HWND m_hRemove = nullptr;
    HWND m_hOpenMark = nullptr;
    HWND m_hCloseMark = nullptr;
};

class CSmartlistRuleControlSetArray {
public:
    CSmartlistRuleControlSetArray(const SRowContext& context, CSmartlistRules& rules);

    // A row for the rule (owned by the rule set); null when every id of the range is held.
    CSmartlistRuleControlSet* AddRow(const CSmartlistRule& rule);
    // A row for a new rule that the array keeps.
    CSmartlistRuleControlSet* AddRow(std::unique_ptr<CSmartlistRule> spRule);
    bool RemoveRowById(int nId);
    // Adds one empty row when there is none; returns the height used.
    int LayoutRows(const RECT& rcArea, int nRowHeight);
    int GetTotalHeight(int nRowHeight) const;
    void OnRuleChanged(int nId, int nReason);
    void OnBeforeShowDropDown(int nId, int nReason);
    CSmartlistRuleControlSet* FindRow(int nId) const;

    std::vector<SRuleRowText> GetRowTexts() const;
    CWString ComposeText(int nLeaveOut = -1, bool bMediaTypeOnly = false) const;
    int GetCount() const { return int(m_aRows.size()); }
    CSmartlistRuleControlSet* GetAt(int nIndex) const { return m_aRows[size_t(nIndex)].get(); }

private:
    const SRowContext& m_context;
    std::vector<std::unique_ptr<CSmartlistRule>> m_aOwnRules;
    std::vector<std::unique_ptr<CSmartlistRuleControlSet>> m_aRows;
    int m_nNextId = 0;
};

class CSmartlistModifierControlSet {
public:
    CSmartlistModifierControlSet(int nId, const CSmartlistModifier& modifier, const SRowContext& context);
    ~CSmartlistModifierControlSet();
    CSmartlistModifierControlSet(const CSmartlistModifierControlSet&) = delete;
    CSmartlistModifierControlSet& operator=(const CSmartlistModifierControlSet&) = delete;

    void Layout(const RECT& rcArea, int nReason);
    int GetHeight(int nRowHeight) const;
    int GetId() const { return m_nId; }
    int GetKind() const;
    SModifierRowText GetRowText() const;

private:
    void CreateValueControl(int nValueKind);
    void DestroyValueControl();
    HWND GetValueWindow() const;

    int m_nId;
    const SRowContext& m_context;
    int m_bInitialised = 0;
    int m_nKind;
    CWStringArray m_aValues;
    CWString m_strUnits;
    int m_nValueKind = -1;
    HWND m_hKind = nullptr;
    HWND m_hValue = nullptr;
    std::unique_ptr<CSortControl> m_spSort;
    HWND m_hUnitsLabel = nullptr;
    HWND m_hUnits = nullptr;
    HWND m_hRemove = nullptr;
};

class CSmartlistModifierControlSetArray {
public:
    explicit CSmartlistModifierControlSetArray(const SRowContext& context);

    CSmartlistModifierControlSet* AddRow(const CSmartlistModifier& modifier);
    bool RemoveRowById(int nId);
    int LayoutRows(const RECT& rcArea, int nRowHeight);
    int GetTotalHeight(int nRowHeight) const;
    CSmartlistModifierControlSet* FindRow(int nId) const;
    std::vector<SModifierRowText> GetRowTexts() const;
    int GetCount() const { return int(m_aRows.size()); }
    CSmartlistModifierControlSet* GetAt(int nIndex) const { return m_aRows[size_t(nIndex)].get(); }

private:
    const SRowContext& m_context;
    std::vector<std::unique_ptr<CSmartlistModifier>> m_aModifiers;
    std::vector<std::unique_ptr<CSmartlistModifierControlSet>> m_aRows;
    int m_nNextId = 0;
};
