#pragma once
// CIndexedDataFile: a small persistent key-value store of two files side by side. The index
// file (name + " (index).zrd", a container file) maps each key text to the offset of its
// value in the data file (name + " (data).zrd"), where values are only ever appended, each
// behind a 12-byte "DBHD" header. The index lives in memory; values are read on demand.
// Replaced and removed values stay behind as dead bytes until a compaction rewrites the data
// file (more than 30% dead and more than 8 KB).
//
// Rulings:
// - A new value is appended before the index points at it, and the old one becomes dead only
//   then: a failed write keeps the old value.
// - An index file that exists but cannot be read never costs the data file: the entries read
//   before the damage whose records check out are kept, the rest of the data file counts as
//   dead, and the next index save writes a sound index. Entries whose records are damaged are
//   dropped as the index loads. Either damage keeps the damaged file aside (KeepDamagedFile)
//   and is told by GetLoadDamage, for the owner to report.
// - A compaction changes the offsets in memory only once the new data file is in place, and
//   then writes the index at once, so the two files on disk agree.
// - Lengths read from the data file are checked against its size before anything is read.
// Thread: the owner's (the view state database calls it under the database lock).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "library/storage/DamagedFile.h"
#include "system/Forward.h"

class CIndexedDataEntry {
public:
    int32_t m_nOffset = 0;               // of the value's header in the data file
    std::unique_ptr<uint8_t[]> m_spData; // the value's bytes while loaded
    int32_t m_nLength = -1;              // of the loaded bytes; -1 when not loaded
};

class CIndexedDataFile {
public:
    CIndexedDataFile();
    ~CIndexedDataFile();
    CIndexedDataFile(const CIndexedDataFile&) = delete;
    CIndexedDataFile& operator=(const CIndexedDataFile&) = delete;

    // strFolder ends with '/'. Loads the index; true.
    bool Open(const CWString& strFolder, const CWString& strName);
    void LoadIndex();
    // Writes the index when changed or forced; false when it had to be written and was not
    // (the store then stays changed).
    bool SaveIndex(bool bForce);

    // The key's entry or null; with bLoad its bytes are read first (null when the record is
    // damaged: the key is dropped; not loaded when the data file cannot be opened).
    CIndexedDataEntry* GetEntry(const CWString& strKey, bool bLoad);
    // False when the value could not be written; the old value then stays.
    bool SetEntry(const CWString& strKey, const void* pBytes, int nLength);
    // nCompactThreshold: a percentage of dead bytes, or -1 for never.
    bool Remove(const CWString& strKey, int nCompactThreshold);
    // False when the data file could not be opened or the new one not put in place.
    bool Compact();

    // False (and an empty text) when the key is absent or its record damaged; true with an
    // empty text when the data file cannot be opened.
    bool GetText(const CWString& strKey, CWString* pstrText);
    bool SetText(const CWString& strKey, const CWString& strText);

    int GetCount() const { return m_mapIndex.GetCount(); }
    int32_t GetDeadBytes() const { return m_nDeadBytes; }
    bool IsChanged() const { return m_bChanged; }
    const CWString& GetIndexPath() const { return m_strIndexPath; }
    const CWString& GetDataPath() const { return m_strDataPath; }
    // The damaged files the last LoadIndex met (each kept aside as it loaded).
    const std::vector<SDamagedFile>& GetLoadDamage() const { return m_aLoadDamage; }

private:
    bool OpenDataFile(CDiskFile& file, bool bWrite) const;
    void AddDeadRecord(CDiskFile& file, int32_t nOffset);
    void CompactIfDue(int nCompactThreshold);
    void NoteDamage(const CWString& strPath, const CWString& strLost);
    // Drops the entries whose records are not sound in the data file; their number. nDataSize
    // and nLiveBytes: the data file's size and the bytes of the records kept.
    int DropUnreadableEntries(CStringToObjectMapNoCase<CIndexedDataEntry>& mapRead, int64_t& nDataSize,
                              int64_t& nLiveBytes);

    CStringToObjectMapNoCase<CIndexedDataEntry> m_mapIndex;
    CWString m_strIndexPath;
    CWString m_strDataPath;
    int32_t m_nDeadBytes = 0;
    bool m_bChanged = false;
    std::vector<SDamagedFile> m_aLoadDamage;
};
