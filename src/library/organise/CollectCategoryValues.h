#pragma once
// Filling a value array with the values of one category over a list of files: distinct field
// values with their counts, the folders one level down, child playlists, letters that go on
// from a typed prefix, formula results, custom-list entries; grouped by leading letter or
// number range, thinned by pane filter words and by the position's conditions, sorted and
// headed by an "All %s (%d)" row. Distinct names are found through a 64-bit hash index.
// Polls the calling thread's cancel flag every 100 items; a cancelled collection leaves what
// it found so far, unsorted and without the "All" row.
// Thread: any; takes the database lock only through the record and column accessors. Text
// fields and locations collected without the files per value read the records on several
// threads while the calling thread holds the lock.

#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

class CBrowserCategoryValueArray;

// The index of distinct names (ignoring case) of one collection into its array.
class CBrowserValueIndex {
public:
    explicit CBrowserValueIndex(CBrowserCategoryValueArray& aValues);
    ~CBrowserValueIndex();
    CBrowserValueIndex(const CBrowserValueIndex&) = delete;
    CBrowserValueIndex& operator=(const CBrowserValueIndex&) = delete;

    CBrowserCategoryValueArray& GetValues() { return m_aValues; }
    // The value with that name ignoring case, or null.
    CBrowserCategoryValue* Find(const CWString& strName) const;
    void Add(CBrowserCategoryValue* pValue);
    // As above with the name's hash ignoring case (HashString64) already made.
    CBrowserCategoryValue* Find(const CWString& strName, uint64_t nHash) const;
    void Add(CBrowserCategoryValue* pValue, uint64_t nHash);

private:
    struct SImpl;
    CBrowserCategoryValueArray& m_aValues;
    std::unique_ptr<SImpl> m_spImpl;
};

// Threshold that never adds an "All" row.
inline constexpr int kNoAllRow = 2147483647;

// True when the collection ran (false when cancelled).
bool CollectValues(CBrowserCategory& category, CBrowserCategoryValueArray& aValues, const CMediaInfoArray& files,
                   bool bKeepFiles, int nAllThreshold, const CWString& strFilter, bool bSort);
bool CollectRawValues(CBrowserCategory& category, CBrowserValueIndex& index, const CMediaInfoArray& files,
                      bool bKeepFiles, const CWString& strFilter);
// Null when the filter words refuse the name. pEntry null: no file is recorded.
CBrowserCategoryValue* AddValue(CBrowserCategory& category, CBrowserValueIndex& index, const CWString& strName,
                                const CWString& strExtra, uint32_t nIncrement, bool bHasSubLevels, uint32_t nClassBits,
                                const SMediaInfoEntry* pEntry, const CWStringArray& aFilterWords);
// The group a text falls in ("A-C", "0-9", "1990-1999" ...), with class bits for "Others".
CWString GroupLabel(const CBrowserCategory& category, const CWString& strText, int nGroupSize, bool bNumbers,
                    uint32_t& nClassBits);
