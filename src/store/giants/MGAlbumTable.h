#pragma once
// MGAlbumTable: the store album id -> file key of one store-database record of that album, so
// album pages and images come from the store database without a catalog call. A worker thread
// builds it when the store client starts, from "AlbumTable.mg" in the database's folder when
// that file is newer than the album-id column's file, else by walking the records and writing
// the file anew.
// "AlbumTable.mg": 8-byte records {file key, album id}, each a little-endian signed 32-bit
// integer, no header; trailing bytes short of a record are ignored; a later record for an
// album id replaces an earlier one.
// Thread: Lookup from any thread; it answers -1 while the thread runs, never waiting for it.

#include <cstdint>
#include <mutex>
#include <string>

#include "core/HashMap.h"
#include "core/WString.h"
#include "system/threads/Thread.h"

// The store database as the table reads it: its folder and its records in file-list order.
class IMGAlbumRecords {
public:
    virtual ~IMGAlbumRecords() = default;
    // The folder of the database's files, ending in "/".
    virtual CWString GetFolder() const = 0;
    virtual int GetRecordCount() const = 0;
    // False for an entry without a record. The album id is the numeric "Store Field: Album ID";
    // the record's "Image File" goes into the caller's text, which keeps its buffer.
    virtual bool GetRecord(int nIndex, int& nFileKey, int& nAlbumId, CWString& strImageFile) = 0;
    virtual void SetImageFile(int nIndex, const CWString& strImageFile) = 0;
};

class MGAlbumTable : public CThread {
public:
    static constexpr char16_t c_szTableFile[] = u"AlbumTable.mg";
    static constexpr char16_t c_szAlbumIdColumnFile[] = u"field (store field_ album id).zrd";

    // Starts the thread at once when given a database (not owned; it outlives the table).
    explicit MGAlbumTable(IMGAlbumRecords* pRecords);
    ~MGAlbumTable() override;

    // The file key stored for the album id (leading decimal digits of the text), or -1: none,
    // or the thread is still building.
    int Lookup(const CWString& strAlbumId);
    BOOL Restart();

    // The index read from a table file's bytes, whole records only.
    static void ReadTableBytes(std::string_view svBytes, CHashMap<int, int>& index);

protected:
    int Thread() override;

private:
    // True with the index filled from the table file when that file is newer than the column.
    bool LoadValidTable(const std::string& strTablePath, const std::string& strColumnPath);
    void BuildFromRecords(const std::string& strTablePath);

    IMGAlbumRecords* m_pRecords;
    std::mutex m_lock;
    CHashMap<int, int> m_index;
};
