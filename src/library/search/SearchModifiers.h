#pragma once
// Search modifiers: the "~" words of a search text that cut, thin out, complete, sort,
// number or mix the files the terms selected. The helper takes them out of the tokens when
// it compiles and applies them in text order to the result.
// Thread: the search's; record values are read through the locking accessors. Shuffles draw
// from the library's generator under the database lock.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

enum ESearchModifierType : int {
    eModifierCount = 0,        // "~n"
    eModifierTime = 1,         // "~t"
    eModifierSize = 2,         // "~s"
    eModifierPercent = 3,      // "~%"
    eModifierAlbums = 4,       // "~a"
    eModifierSort = 5,         // "~sort"
    eModifierNoDuplicates = 6, // "~nodup"
    eModifierDuplicates = 7,   // "~dup"
    eModifierSequence = 8,     // "~seq"
    eModifierLimit = 9,        // "~limit"
    eModifierMix = 10,         // "~mix"
    eModifierFill = 11,        // "~fill"
};

struct CSearchModifier {
    int m_nType = eModifierCount;
    // What follows the keyword, one leading "=" removed.
    CWString m_strText;
    double m_dValue = 0.0;
};

class CSearchModifierList {
public:
    explicit CSearchModifierList(HVDB* pDatabase) : m_pDatabase(pDatabase) {}

    HVDB* GetDatabase() const { return m_pDatabase; }
    int GetCount() const { return static_cast<int>(m_aEntries.size()); }
    const CSearchModifier& GetAt(int nIndex) const { return *m_aEntries[nIndex]; }
    void RemoveAll() { m_aEntries.clear(); }
    void Add(std::unique_ptr<CSearchModifier> pEntry) { m_aEntries.push_back(std::move(pEntry)); }
    bool HasTypeOtherThan(int nType) const;

    // The order the modifiers leave the result in: the last "~sort" text, or "random" for a
    // limiting type when bConsiderLimits; false (out untouched) when none decides.
    bool GetEffectiveSort(CWString* pOut, bool bConsiderLimits) const;

private:
    std::vector<std::unique_ptr<CSearchModifier>> m_aEntries;
    HVDB* m_pDatabase;
};

// Moves every modifier token into the list (a "~sort" right after another is dropped).
void ParseSearchModifiers(CSearchModifierList& list, CWStringArray& aTokens);
int ApplySearchModifiers(const CSearchModifierList& list, const CMediaInfoArray* pWorking, CMediaInfoArray* pResult);
int ApplySearchModifier(const CSearchModifierList& list, const CMediaInfoArray* pWorking, CMediaInfoArray* pResult,
                        int* pnOrdered, const CSearchModifier& entry);

// The column-array text of the sort a search carries ("~sort" only); empty when none.
CWString GetSortOfSearch(HVDB* pDatabase, const CWString& strSearch);
// The search with its trailing "~sort" tokens replaced by one made from the column-array text.
CWString SetSortInSearch(HVDB* pDatabase, const CWString& strSearch, const CWString& strSortColumns);
// Label and value of one modifier token for display; false for tokens not described.
bool DescribeSearchModifiers(const CWString& strToken, CWString* pLabel, CWString* pValue);
