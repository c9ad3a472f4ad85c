#pragma once
// CCategoryValueSet: the values a category pane remembers as selected across a refill. Matching
// a new value is one look-up of its key, folded to lower case, in a hash set (not a walk over
// every remembered value), so restoring 10,000 selected values over 50,000 items stays linear.
// The "All" rows match one another whatever their counts say.
// Thread: the owner's.

#include <string>
#include <unordered_set>

#include "core/WString.h"
#include "library/organise/CategoryValues.h"

class CBrowserCategory;

class CCategoryValueSet {
public:
    void Clear();
    bool IsEmpty() const { return m_aValues.GetCount() == 0; }
    // Keeps a copy of the value.
    void Add(const CBrowserCategory& category, const CBrowserCategoryValue* pValue);
    bool Matches(const CBrowserCategory& category, const CBrowserCategoryValue* pValue) const;
    CBrowserCategoryValueArray& GetValues() { return m_aValues; }

    // The value array's text form ("Selection" of a pane's state).
    CWString GetText() const { return m_aValues.GetText(); }
    // A text that does not read leaves the selection empty.
    void SetFromText(const CBrowserCategory& category, const CWString& strText);

    // The key values are matched by: parent path and name, folded to lower case.
    static std::u16string FoldedKey(const CBrowserCategory& category, const CBrowserCategoryValue* pValue);
    // The same into a buffer the caller keeps.
    static void FoldKeyInto(const CBrowserCategory& category, const CBrowserCategoryValue* pValue,
                            std::u16string& strKey);

private:
    void AddKey(const CBrowserCategory& category, const CBrowserCategoryValue* pValue);

    CBrowserCategoryValueArray m_aValues;
    std::unordered_set<std::u16string> m_setKeys;
    bool m_bHasAllRow = false;
};
