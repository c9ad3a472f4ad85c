#pragma once
// Sort descriptions. CFileColumnArray: an ordered list of owned columns with a name index
// (the visible columns of list views too); CSortInfo: a column array used as a sort order,
// with the two special orders "Shuffle" (random) and "Default" (album order) as properties.
// Text forms:
// - sort text: "random", "default" or "[Artist],[Album]-d" ("[Sequence]" for the sequence
//   column); what names no field is dropped when read;
// - column-array text: (3)(count) then (kind)(column text) per column, then (properties);
//   versions 2 and 3 read alike.
// Thread: the owner's; a sort brackets its use with BeginSort/EndSort.

#include <memory>
#include <vector>

#include "core/PropertyObject.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "library/Forward.h"

inline constexpr const char16_t* kSortShuffle = u"Shuffle";
inline constexpr const char16_t* kSortDefault = u"Default";
inline constexpr const char16_t* kSortDescending = u"Sort Descending";

// Presets of CSortInfo::SetPreset.
enum ESortPreset : int {
    eSortPresetMediaTypeAlbum = 0, // Media Type, Album Artist (auto), Album, Disc #, Track #, Name
    eSortPresetAlbum = 1,          // Album Artist (auto), Album, Disc #, Track #, Name
    eSortPresetDate = 2,           // Date, Name
    eSortPresetName = 5,           // Name
    eSortPresetSequence = 6,       // the sequence column
    eSortPresetNewest = 8,         // Date descending
};

class CFileColumnArray : public CPropertyObject {
public:
    explicit CFileColumnArray(HVDB* pDatabase);
    ~CFileColumnArray() override;
    CFileColumnArray(const CFileColumnArray&) = delete;
    CFileColumnArray& operator=(const CFileColumnArray&) = delete;

    HVDB* GetDatabase() const { return m_pDatabase; }
    int GetColumnCount() const { return static_cast<int>(m_aColumns.size()); }
    CFileColumn* GetColumn(int nIndex) const;

    // Takes the column; a negative or too large index appends. Returns its index.
    int InsertColumn(int nIndex, std::unique_ptr<CFileColumn> pColumn, bool bDescending);
    bool RemoveColumn(int nIndex);
    // Every column and every property of the array.
    bool RemoveAllColumns();
    // By the name index (any case; a later column of one name hides the earlier); -1 when absent.
    int IndexOfColumnName(const CWString& strName) const;
    // The first column whose text form without properties equals the given one's; -1 when none.
    int IndexOfEqualColumn(const CFileColumn* pColumn) const;
    // Orders the columns by name (the string helper's name comparison).
    void SortColumnsByName();
    // A copy of the other array's library, columns (clones) and properties; null empties.
    void CopyFrom(const CFileColumnArray* pOther);

    virtual CWString SaveToString() const;
    // The version read goes to *pnVersion (-1 for an empty text); false for an empty text or
    // a version other than 2 or 3 (the array is then empty).
    virtual bool LoadFromString(const CWString& strText, int* pnVersion = nullptr);
    virtual bool BeginUse();
    virtual bool EndUse();

protected:
    void RebuildNameIndex();

    HVDB* m_pDatabase;
    std::vector<std::unique_ptr<CFileColumn>> m_aColumns;
    CStringMapNoCase<CFileColumn*> m_mapNames;
};

class CSortInfo : public CFileColumnArray {
public:
    explicit CSortInfo(HVDB* pDatabase) : CFileColumnArray(pDatabase) {}

    void SetPreset(int nPreset);
    void AddFieldColumn(const CWString& strFieldName, bool bDescending);
    void SetFromString(const CWString& strSortText);
    CWString GetString() const;

    bool IsShuffle() const { return GetInt(kSortShuffle) != 0; }
    bool IsDefault() const { return GetInt(kSortDefault) != 0; }
    // Valid between BeginSort and EndSort: true where column i sorts ascending.
    bool IsAscending(int nColumn) const { return m_abAscending[size_t(nColumn)]; }

    bool BeginSort();
    bool EndSort();
    bool BeginUse() override { return BeginSort(); }
    bool EndUse() override { return EndSort(); }
    // Drops field columns whose field does not exist and columns of a name seen before.
    void RemoveInvalidAndDuplicateColumns();

private:
    std::vector<bool> m_abAscending;
};

// The sort text of a column-array text.
CWString SortTextFromColumnText(HVDB* pDatabase, const CWString& strColumnText);
