#pragma once
// CBrowserDB: the view-scheme database of one library, kept in "browser.zrd" in the library
// folder: a container file with the string "BSDB", the int32 version 1 and the int32 count of
// the scheme records that follow. It holds no schemes yet, so it writes a count of 0 and
// refuses a file that holds schemes; a file it could not read is never written over.
// Thread: under the database lock.

#include "core/WString.h"

class HVDB;

class CBrowserDB {
public:
    explicit CBrowserDB(HVDB* pDatabase);
    CBrowserDB(const CBrowserDB&) = delete;
    CBrowserDB& operator=(const CBrowserDB&) = delete;

    HVDB* GetDatabase() const { return m_pDatabase; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool bDirty) { m_bDirty = bDirty; }

    // True when the file was read or does not exist. A damaged file, another tag or version,
    // or one that holds schemes gives false; the file is then left alone, also by SaveFile.
    bool LoadFile(const CWString& strPath);
    // Writes the file through a temporary file; true when it is in place (the dirty flag then
    // clears). False without writing for a file that LoadFile could not read.
    bool SaveFile(const CWString& strPath);

private:
    HVDB* m_pDatabase;
    bool m_bDirty = false;
    CWString m_strUnreadFile;  // a file that holds what this database could not read
};
