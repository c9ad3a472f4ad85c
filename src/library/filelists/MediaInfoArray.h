#pragma once
// CMediaInfoArray: a list of files of one library: entries {file key, flag word (bits 0-23
// the sequence number, 0x1000000 current), optional per-entry properties}, at most one
// current entry, a change counter, list properties ("Sorted", "Has Sequence" ...) and a key
// index for quick lookups. Its stream form "MFIA" is written through the container streams.
// Rulings:
// - "Fields" texts (RemoveDuplicates, KeepDuplicates) name fields separated by "," or ";",
//   each trimmed of blanks, double quotes, "[" and "]"; the value of an entry is the display
//   text of those fields, compared ignoring case. A text that names no field of the library
//   makes the file key the value.
// - An entry appended or inserted with the current bit becomes the current entry; entries
//   appended from another list come without it.
// - A list bound to no library has no records: record reads give null or empty.
// Thread: the owner's; record reads take the database lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Forward.h"
#include "core/HashMap.h"
#include "core/PropertyObject.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

inline constexpr uint32_t kEntrySequenceMask = 0xFFFFFF;
inline constexpr uint32_t kEntryCurrent = 0x1000000;
inline constexpr int kMaxStreamEntries = 4194304;

// Media-type bits of GetMediaTypeMask.
inline constexpr uint32_t kMediaTypeAudio = 0x1;
inline constexpr uint32_t kMediaTypeImage = 0x2;
inline constexpr uint32_t kMediaTypeVideo = 0x4;
inline constexpr uint32_t kMediaTypeData = 0x8;
inline constexpr uint32_t kMediaTypeTV = 0x10;

// CopyRange's "to the end".
inline constexpr int kRangeToEnd = 0x7FFFFFFF;

// One entry of a file list: the file key, the flag word (sequence number and current bit) and
// the entry's own values (names ignore case), made on first use.
struct SMediaInfoEntry {
    SMediaInfoEntry(int nKey, uint32_t nFlags) : m_nKey(nKey), m_nFlags(nFlags) {}
    SMediaInfoEntry(const SMediaInfoEntry& other);
    SMediaInfoEntry& operator=(const SMediaInfoEntry& other);
    SMediaInfoEntry(SMediaInfoEntry&&) noexcept = default;
    SMediaInfoEntry& operator=(SMediaInfoEntry&&) noexcept = default;

    uint32_t GetSequence() const { return m_nFlags & kEntrySequenceMask; }
    // Empty when unset.
    CWString GetValue(const CWString& strName) const;
    // An empty value removes the name; the map goes with its last name.
    void SetValue(const CWString& strName, const CWString& strValue);

    int m_nKey;
    uint32_t m_nFlags;
    std::unique_ptr<CPropertyObject> m_spValues;
};

class CMediaInfoArray : public CPropertyObject {
public:
    // A list of the library (null: the current library).
    explicit CMediaInfoArray(HVDB* pDatabase = nullptr);
    CMediaInfoArray(const CMediaInfoArray& other);
    CMediaInfoArray& operator=(const CMediaInfoArray& other);
    // Takes the other list's entries without copying their values; the other list is left
    // empty.
    CMediaInfoArray& operator=(CMediaInfoArray&& other);
    ~CMediaInfoArray() override;

    HVDB* GetDatabase() const { return m_pDatabase; }
    int GetCount() const;
    int GetKeyAt(int nIndex) const;
    uint32_t GetFlagsAt(int nIndex) const;
    // The record of the entry (null when the key names none).
    CMediaFile* GetFileAt(int nIndex) const;
    int FindKey(int nKey) const;
    int GetCurrent() const;
    int GetCurrentKey() const;
    void SetCurrent(int nIndex);
    int GetChangeCount() const;

    void Clear();
    // Keeps the first n entries.
    void Truncate(int nCount);
    // A list of the file's library holding one entry for it (none for a null file).
    static CMediaInfoArray ConstructFromFile(CMediaFile* pFile);
    // Appends the source's entry with its flags and per-entry values.
    void CopyEntry(const CMediaInfoArray& source, int nIndex);
    // Appends one entry {key, sequence}; key -1 is not appended.
    void Append(int nKey, uint32_t nFlags = 0);
    // Room for nCount entries in all, so that appending that many moves none.
    void Reserve(int nCount);
    void Append(const CMediaInfoArray& other);
    void InsertAt(int nIndex, int nKey, uint32_t nFlags = 0);
    bool RemoveAt(int nIndex);
    int RemoveKey(int nKey);

    // Every record of the map whose saved flags share a bit with the mask, in map order;
    // with a field name, only records whose text equals the value ignoring case.
    static void FillFromFileMap(CMediaInfoArray& out, CMediaFileMap* pMap, uint32_t nSavedMask,
                                const CWString* pFieldName = nullptr, const CWString* pValue = nullptr);

    // The text of the field for the entry's file; empty out of range.
    CWString GetFieldByNameAt(int nIndex, const CWString& strFieldName, int nMode = 0) const;
    // The value of the field over all the files: the one they share, "[Varies]" (number 0) when
    // they differ, empty for no files.
    void GetValueOverFiles(CLibraryField* pField, int nMode, CWString* pText, double* pNumber) const;

    // The entry's own values (names ignore case); empty out of range or when unset.
    CWString GetFilePropertyAt(int nIndex, const CWString& strName) const;
    // An empty value removes the name.
    void SetFilePropertyAt(int nIndex, const CWString& strName, const CWString& strValue);

    // h = count - 33, then h x 33 + the current index when asked, then h x 33 + each key.
    uint64_t GetHash(bool bWithCurrent) const;
    // The kMediaType bits of the files' "Media Type"; 0 for an empty list.
    uint32_t GetMediaTypeMask() const;
    // Whether every file may take a new name: its record is there, is no CD track, its name is
    // no volume-number path and it is no television pseudo-file ("tvlb").
    bool CanRenameAll() const;

    // Replaces the entries by source entries nFirst..nLast (inclusive, clamped), with their
    // flags and values; 0..kRangeToEnd copies all.
    void CopyRange(const CMediaInfoArray& source, int nFirst, int nLast);
    // Moves an entry to nTo (clamped to the list); the new index, -1 when nFrom is outside.
    int Move(int nFrom, int nTo);
    // Every sequence number becomes the position + 1.
    void Renumber();

    // True when both lists hold the same keys in the same order.
    bool HasSameKeys(const CMediaInfoArray& other) const;
    // Keeps the entries whose key the other list holds.
    void Intersect(const CMediaInfoArray& other);
    // Appends the other list's entries whose key is not present yet.
    void Union(const CMediaInfoArray& other);

    // Walking in order, keeps an entry while its value was kept fewer than nPerValue times
    // and, for a new value, while fewer than nDistinct values were kept (-1: unlimited).
    // Unless bAllAlike, the current entry's value counts as kept beforehand and the current
    // entry always stays. Returns the number removed.
    int RemoveDuplicates(bool bAllAlike, const CWString& strFields, int nPerValue, int nDistinct);
    // Keeps the entries whose value occurs more than once. Returns the number removed.
    int KeepDuplicates(const CWString& strFields);
    // Removes entries without a record, of another source kind (nSourceKind -1: any) and,
    // with bDropRemoved, records that carry the removed flag. Returns the number removed.
    int RemoveMissingFiles(int nSourceKind, bool bDropRemoved);

    // Keeps the files the search selects (SearchHelper.h), in their order.
    void FilterBySearch(const CWString& strSearch, int nFileSourceMask, CPlaylistChain* pChain);
    // Replaces the list by the complete albums of its files, taken from the pool (all Main
    // files of the library when null), in the order of each album's first file, by track.
    static void ExpandToAlbums(CMediaInfoArray& list, const CMediaInfoArray* pPool);
    // Writes the files as an M3U playlist (folders made as needed); false when it could not.
    bool ExportM3U(const CWString& strPath) const;

    // Random order; with a field, neighbours with equal values (ignoring case) are pulled
    // apart. Without a generator a freshly seeded one is used.
    void Shuffle(const CWString& strFieldName, CRandom* pRandom = nullptr);
    // The same for the entries after nStart only.
    void ShuffleAfter(int nStart, const CWString& strFieldName, CRandom* pRandom = nullptr);

    // The entry itself; null out of range.
    SMediaInfoEntry* GetEntryAt(int nIndex);
    const SMediaInfoEntry* GetEntryAt(int nIndex) const;
    // The entries at the given former indices, in that order; indices outside the list are
    // skipped. The current entry stays current wherever it goes.
    void ReorderEntries(const std::vector<int>& anIndices);

    // ---- Sorting
    // "Shuffle" shuffles by "Artist"; "Default" picks a preset by the media types in the list;
    // otherwise the columns, with "Disc #" before every "Track #" and without invalid or
    // duplicate columns, order the list (stable), through the stored orders when asked.
    void Sort(const CSortInfo& description, bool bUseCache = true);
    void SortByText(const CWString& strSortText, bool bUseCache = true);
    // The description the list was last sorted by (null before the first sort).
    const CSortInfo* GetSortInfo() const { return m_spSortInfo.get(); }
    void SetSortInfo(const CSortInfo* pDescription);
    // Newest first, at most eight: the column-array texts of the descriptions sorted by.
    const CWStringArray& GetSortHistory() const { return m_aSortHistory; }

    // ---- Text form (MediaInfoArrayText.cpp): counted tokens "(1:1)" (version 1), the list's
    // properties (CPropertyObject's counted form), the entry count, then one token holding the
    // entries joined by ",", each its decimal key followed by ":" and its decimal flag word
    // when that is not 0. Per-entry values and the sort description do not travel.
    CWString SaveListToText() const;
    // Replaces the list by the text's; an empty text gives an empty list. A damaged or cut
    // text keeps what came before the damage and answers false; another version gives an empty
    // list and false.
    [[nodiscard]] bool LoadListFromText(const CWString& strText);

    // The stream form: "MFIA", 2, count, current index, the keys.
    void Save(CMediaFileIOSave& stream) const;
    // Throws CFileException for a damaged stream; a stream that breaks among the keys leaves
    // the keys read before it in the list.
    void Load(CMediaFileIOLoad& stream);

    // Private members are the implementation's; see MediaInfoArray.cpp.

private:
    bool IsValidIndex(int nIndex) const { return nIndex >= 0 && nIndex < GetCount(); }
    void AddEntry(SMediaInfoEntry entry);
    bool PermuteEntries(const std::vector<int>& anIndices);
    // After entries moved or went: finds the current entry again, drops the key index and
    // counts the change.
    void OnEntriesReordered();
    template <typename TPredicate>
    int RemoveEntriesIf(TPredicate predicate);
    void ShuffleRange(int nStart, const CWString& strFieldName, CRandom* pRandom);
    // The values of the fields text for every entry (see the ruling above).
    std::vector<CWString> GetEntryValues(const CWString& strFields) const;
    std::vector<CWString> GetFieldValues(const CWString& strFieldName, int nMode, int nStart) const;

    HVDB* m_pDatabase;
    std::vector<SMediaInfoEntry> m_aEntries;
    int m_nCurrent = -1;
    int m_nChangeCount = 0;
    // Key -> first index, made for long lists on the first lookup and kept by Append.
    mutable std::unique_ptr<CHashMap<int, int>> m_spKeyIndex;
    std::unique_ptr<CSortInfo> m_spSortInfo;
    CWStringArray m_aSortHistory;
};
