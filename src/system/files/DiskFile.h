#pragma once
// CDiskFile: one open file with 64-bit positions, opened with access, share and creation
// values. Thread: the owner's.
//
// Sharing becomes an advisory flock(2) taken without waiting, so it binds every holder that
// locks (other CDiskFile objects, CanWriteFile, other processes doing the same):
//   - an opener that lets others write takes no lock;
//   - an opener that writes, or lets nobody read, takes the exclusive lock;
//   - a reader that lets others read takes the shared lock.
// Opening fails when the lock is held against it. Truncation waits for the lock, so a file
// in use is never cut short. Delete-on-close removes the name when the file is closed.

#include <cstdint>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

enum EDiskFileAccess : DWORD {
    eDiskFileRead = 1,
    eDiskFileWrite = 2,
    eDiskFileAttributes = 4, // attribute reading only: no data access and no lock
};

enum EDiskFileShare : DWORD {
    eDiskFileShareRead = 1,
    eDiskFileShareWrite = 2,
    eDiskFileShareDelete = 4, // a name can always be deleted on Linux
};

// Any other value means eDiskFileOpenExisting.
enum EDiskFileCreation : int {
    eDiskFileCreateAlways = 0,     // create, or truncate an existing file
    eDiskFileCreateNew = 1,        // create; fail when the file exists
    eDiskFileOpenAlways = 2,       // open, or create when missing
    eDiskFileOpenExisting = 3,     // open; fail when missing
    eDiskFileTruncateExisting = 4, // open and truncate; fail when missing (needs write access)
};

class CDiskFile {
public:
    CDiskFile();
    ~CDiskFile();
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    // Stores the settings and opens the file; false when it cannot be opened.
    bool Open(const CWString& strPath, DWORD nAccess, DWORD nShare, int nCreation, bool bRandomAccess = false,
              bool bSequentialScan = false, bool bDeleteOnClose = false);
    // Opens the file again with the stored settings (after Close); 1 on success.
    int OpenHandle();
    void Close();
    bool IsOpen() const;
    // The errno of the last failed call, 0 after a success.
    int GetLastError() const { return m_nLastError; }

    // Moves to a position from the start; false for a negative position or a closed file.
    bool Seek(int64_t nPosition);
    int64_t GetPosition() const;
    // The length in bytes; -1 when closed.
    int64_t GetLength() const;
    // Reads up to nBytes at the position; the bytes read (fewer at the end, 0 on error).
    DWORD Read(void* pBuffer, DWORD nBytes);
    // Writes at the position; the bytes written (fewer only on error).
    DWORD Write(const void* pBuffer, DWORD nBytes);
    // Makes the current position the end of the file: grows (with zeros) or cuts it.
    bool SetEndOfFile();

private:
    int OpenFlags() const;
    int LockOperation() const;
    bool Fail(int nError);

    CWString m_strPath;
    DWORD m_nAccess = 0;
    DWORD m_nShare = 0;
    int m_nCreation = eDiskFileOpenExisting;
    bool m_bRandomAccess = false;
    bool m_bSequentialScan = false;
    bool m_bDeleteOnClose = false;
    int m_fd = -1;
    int m_nLastError = 0;
};
