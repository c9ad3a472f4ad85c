#pragma once
// The rule form of a search text: what the smartlist and search editor shows in rows. A
// search becomes rules (field, comparison, values, units, group marks) and modifiers (limits,
// sorting, duplicates, ...), and rows are written back into one search text.
//
// Rulings:
// - No term is lost: a term the rows cannot show is a "Custom" rule holding its text, and a
//   search whose grouping the marks cannot express (a stray "or"/"and", an unmatched ")",
//   mixed or missing connectives in a group, more than three nested groups) keeps all its
//   terms as one "Custom" rule; its modifiers still become rows.
// - A playlist term keeps the IDs it names: a playlist that cannot be found by path when the
//   rule is written keeps the ID it was read with, and a term naming an unknown ID stays Custom.
// - "~t" keeps a fractional value ("~t=1.5h").
// - Dates of "is after" and "is before" show as typed in the search.
// Thread: the caller's; the library's fields and playlists are read under their locks.

#include <memory>
#include <vector>

#include "core/DynArray.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

struct CSearchModifier;
class CZNSearchHelper;

enum ESmartlistComparison : int {
    eRuleIs = 0,
    eRuleIsNot = 1,
    eRuleIsTrue = 2,
    eRuleIsFalse = 3,
    eRuleContains = 4,
    eRuleDoesNotContain = 5,
    eRuleStartsWith = 6,
    eRuleDoesNotStartWith = 7,
    eRuleEndsWith = 8,
    eRuleDoesNotEndWith = 9,
    eRuleGreater = 10,
    eRuleGreaterOrEqual = 11,
    eRuleLess = 12,
    eRuleLessOrEqual = 13,
    eRuleInRange = 14,
    eRuleAfter = 15,
    eRuleBefore = 16,
    eRuleInLast = 17,
    eRuleNotInLast = 18,
    eRuleIsAny = 19,
    eRuleIsAll = 20,
    eRuleIsNotAny = 21,
};
inline constexpr int kSmartlistComparisonCount = 22;

enum ESmartlistModifierKind : int {
    eModifyNothing = 0,
    eModifyLimitTime = 1,
    eModifyLimitSize = 2,
    eModifyLimitNumber = 3,
    eModifyLimitDevice = 4,
    eModifyLimitPercentage = 5,
    eModifyLimitAdvanced = 6,
    eModifyLimitDatabase = 7,
    eModifyMix = 8,
    eModifySequence = 9,
    eModifyOnlyDuplicates = 10,
    eModifyRemoveDuplicates = 11,
    eModifyExpandAlbums = 12,
    eModifySortBy = 13,
    eModifyShuffle = 14,
};
inline constexpr int kSmartlistModifierCount = 15;

// Value kinds of a modifier's value control.
inline constexpr int kModifierValuePlain = 0;
inline constexpr int kModifierValueDevice = 4;
inline constexpr int kModifierValueList = 5;

inline constexpr char16_t kRuleFieldCustom[] = u"Custom";
inline constexpr char16_t kRuleFieldPlaylists[] = u"Playlists";
// Untranslated; shown and compared translated.
inline constexpr char16_t kRuleEmptyValue[] = u"<empty>";

// "Complete Album", "Mix Album", "Protected" and "Removable": shown as True or False.
bool IsBooleanRuleField(const CWString& strField);
// The untranslated names of the tables.
const char16_t* GetComparisonName(int nComparison);
const char16_t* GetModifierName(int nKind);
// The comparison whose translated name is the text (-1: none); the modifier kind whose name
// is the text (0: none).
int FindComparison(const CWString& strShown);
int FindModifierKind(const CWString& strShown);

class CSmartlistRule {
public:
    // An empty, representable rule.
    CSmartlistRule();
    // Reads one term; a term that cannot be shown in a row becomes a "Custom" rule.
    CSmartlistRule(HVDB* pDatabase, const CWString& strTerm);
    static std::unique_ptr<CSmartlistRule> MakeCustom(const CWString& strText);

    // The marks as texts: "(" and "[" in position order, ")" and "]" likewise.
    CWString GetOpenMarks() const;
    CWString GetCloseMarks() const;

    char16_t m_achOpen[3] = {0, 0, 0};
    char16_t m_achClose[3] = {0, 0, 0};
    CWString m_strText;
    int m_bRepresentable = 1;
    // The library field's name, "Playlists" or "Custom".
    CWString m_strField;
    CWStringArray m_aValues;
    // For "Playlists": the ID each value was read with.
    CDynArray<int> m_anPlaylistIDs;
    CWString m_strUnits;
    int m_nComparison = eRuleIs;
    int m_nFieldType = 0;

private:
    void Parse(HVDB* pDatabase);
    // The term's row; false when it has none.
    bool ParseTerm(HVDB* pDatabase);
    bool ParsePlaylists(HVDB* pDatabase, const CWString& strRest, bool bNot, bool bAll);
    bool ParseField(CLibraryField& field, const CWString& strRest, bool bNot, bool bAll);
    void MakeUnrepresentable();
    // Whether the rule's row writes it back as one term of the search that reads as this row.
    bool ReadsBackAlike(HVDB* pDatabase) const;
};

class CSmartlistModifier {
public:
    // A modifier the search language parsed.
    explicit CSmartlistModifier(const CSearchModifier& modifier);
    CSmartlistModifier(int nKind, const CWStringArray& aValues);

    int m_nKind = eModifyNothing;
    int m_nValueKind = kModifierValuePlain;
    uint8_t m_bHasValue = 0;
    CWStringArray m_aValues;
    CWString m_strUnits;

private:
    void SetKind(int nKind);
};

class CSmartlistRules {
public:
    CSmartlistRules(HVDB* pDatabase, const CWString& strSearch);
    ~CSmartlistRules();

    // Rebuilds the rules and modifiers from the search text.
    void Parse();
    // The search text (after editing: the composed one).
    const CWString& GetSearch() const { return m_strSearch; }
    void SetSearch(const CWString& strSearch) { m_strSearch = strSearch; }
    HVDB* GetDatabase() const { return m_pDatabase; }
    // A search object of the current text (for its description).
    std::unique_ptr<CZNSearchHelper> MakeSearchObject() const;

    std::vector<std::unique_ptr<CSmartlistRule>> m_aRules;
    std::vector<std::unique_ptr<CSmartlistModifier>> m_aModifiers;

private:
    struct SUnread {};
    // Nothing read yet: the check that the rows write back as themselves reads what it needs.
    CSmartlistRules(HVDB* pDatabase, const CWString& strSearch, SUnread);
    // The modifier rows, and the terms left for the rules.
    CWStringArray ReadModifiersAndTerms();
    void ReadRules(const CWStringArray& aTerms);
    bool HasSameRules(const CSmartlistRules& other) const;
    bool HasSameModifiers(const CSmartlistRules& other) const;

    HVDB* m_pDatabase;
    CWString m_strSearch;
};

// ---- Offers of the rows

// The comparisons offered for a field (library name, "Playlists" or unknown), in order; the
// ...OfType forms take the field's data type (-1: not a library field).
CDynArray<int> GetComparisonKinds(HVDB* pDatabase, const CWString& strField);
CDynArray<int> ComparisonKindsOfType(const CWString& strField, int nType);
// Translated unit names.
CWStringArray GetFieldUnits(HVDB* pDatabase, const CWString& strField, int nComparison);
CWStringArray FieldUnitsOfType(const CWString& strField, int nType, int nComparison);
CWStringArray GetModifierUnits(int nKind);
// Kind 7: the translated scope names; kinds 10 and 11: aFieldNames; kind 4: aDeviceNames.
CWStringArray GetModifierChoices(int nKind, const CWStringArray& aFieldNames, const CWStringArray& aDeviceNames);
// What a unit is written as; empty for an empty unit.
CWString GetUnitSuffix(const CWString& strShownUnit);
// The data type of a library field; -1 for a field the library does not have.
int GetRuleFieldType(HVDB* pDatabase, const CWString& strField);

// ---- Texts

// What one rule row holds when its text is written.
struct SRuleRowText {
    CWString strField;
    int nComparison = eRuleIs;
    CWStringArray aValues;
    // Empty unless the row shows a unit drop-down.
    CWString strUnitSuffix;
    CWString strOpenMarks;
    CWString strCloseMarks;
    bool bHasValueControl = true;
    // The text the rule was read from, and the playlist IDs it named by value.
    CWString strRuleText;
    CWStringArray aReadPlaylistPaths;
    CDynArray<int> anReadPlaylistIDs;
};

struct SModifierRowText {
    int nKind = eModifyNothing;
    CWStringArray aValues;
    CWString strUnitSuffix;
};

// The row of a rule as the editor first shows it.
SRuleRowText RowTextOfRule(const CSmartlistRule& rule);
SModifierRowText RowTextOfModifier(const CSmartlistModifier& modifier);

CWString FormatRuleText(HVDB* pDatabase, const SRuleRowText& row);
CWString FormatModifierText(const SModifierRowText& row);
// The rules joined with their groups; nLeaveOut names a row to skip (-1: none), and
// bMediaTypeOnly keeps only rules whose text holds "[Media Type]".
CWString ComposeRulesText(HVDB* pDatabase, const std::vector<SRuleRowText>& aRows, int nLeaveOut = -1,
                          bool bMediaTypeOnly = false);
// The whole search of untouched rows: rules, then the non-empty modifier texts.
CWString ComposeSearchText(HVDB* pDatabase, const std::vector<SRuleRowText>& aRules,
                           const std::vector<SModifierRowText>& aModifiers);
CWString ComposeSearchText(const CSmartlistRules& rules);
