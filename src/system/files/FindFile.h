#pragma once
// Finding files: CFindFile (one path looked up, or the entries of a pattern one by one),
// CFileFinder (the files of a folder by pattern or type list, sub-folders on request) and
// ListFolderFiles. Thread: one object per thread.
//
// Rulings:
// - A pattern is an fnmatch(3) pattern for the name, compared ignoring case as on Windows
//   (a listing only looks names up, so no two files are taken for one); "*.*" and "*" match
//   every name, an empty pattern too.
// - Entries come sorted by name (ignoring case, then exactly), so a listing is repeatable.
// - A symbolic link is followed for the data of its target (attributes, size, times), but a
//   sub-folder search never descends through a link.
// - The creation time is the file system's birth time where it keeps one, else the earlier of
//   the last-write and last-change times.

#include <cstdint>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"

// The data of one file as a look-up finds it.
struct SFindData {
    CWString m_strName;
    DWORD m_nAttributes = 0;
    int64_t m_nSize = 0;
    CDateTime m_dtCreation;
    CDateTime m_dtLastWrite;
};

class CFindFile {
public:
    CFindFile() = default;

    // Looks one path up; true when it exists (a file or a folder).
    bool Open(const CWString& strPath);
    // Starts a listing of the entries of a folder that match a name pattern
    // ("/music/*.mp3"; a path ending in "/" lists everything). "." and ".." are skipped.
    // True when there is a first entry.
    bool FindFirst(const CWString& strPattern);
    // Moves to the next entry of the listing; false at the end.
    bool FindNext();
    void Close();

    bool IsFound() const { return m_bFound; }
    const CWString& GetFileName() const { return m_data.m_strName; }
    // The full path of the current entry.
    CWString GetFilePath() const { return m_strFolder + m_data.m_strName; }
    DWORD GetAttributes() const { return m_data.m_nAttributes; }
    bool IsFolder() const { return (m_data.m_nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    int64_t GetFileSize() const { return m_data.m_nSize; }
    CDateTime GetCreationTime() const { return m_data.m_dtCreation; }
    CDateTime GetLastWriteTime() const { return m_data.m_dtLastWrite; }
    const SFindData& GetFindData() const { return m_data; }

private:
    bool MoveTo(size_t nIndex);

    CWString m_strFolder;              // with a trailing '/'
    std::vector<std::string> m_aNames; // the listing, sorted
    size_t m_nNext = 0;
    SFindData m_data;
    bool m_bFound = false;
};

enum EFileFinderFlags : int {
    eFileFinderSubFolders = 1, // files in sub-folders too
};

class CFileFinder {
public:
    // strPatternOrType: a name pattern ("*.xml"), or a file type ("xml" or ".xml"), or empty
    // for every file. The search runs at FindAll, or at the first question about results.
    CFileFinder(const CWString& strFolder, const CWString& strPatternOrType = CWString(), int nFlags = 0);

    // Adds a pattern or type: a file matching any of them is found (every file while there
    // is none).
    void AddType(const CWString& strPatternOrType);
    // Lists the files (never folders); nFlags adds to the constructor's flags. The count.
    int FindAll(int nFlags = 0);

    int GetCount();
    // The full path of result i; empty out of range.
    CWString GetAt(int nIndex);
    // The sum of the results' sizes.
    int64_t GetTotalSize();

private:
    void Search(const std::string& strFolder, bool bSubFolders);
    bool Matches(const std::string& strName) const;
    void EnsureSearched();

    CWString m_strFolder;
    std::vector<std::string> m_aPatterns;
    int m_nFlags = 0;
    bool m_bSearched = false;
    CWStringArray m_aResults;
    int64_t m_nTotalSize = 0;
};

// The full paths of the files (not folders) in a folder whose names match the pattern, sorted.
CWStringArray ListFolderFiles(const CWString& strFolder, const CWString& strPattern);
