#pragma once
// CLibraryCheck: the steps of an import run that keep the library in step with the disk. It
// finds library records whose file is gone (missing) or changed on disk (changed), repoints a
// missing record at the same file imported under a new path in this run (the old record keeps
// its play count, rating and history; the new one goes), re-reads changed files, and removes
// the records that stay missing, unless a background run finds too many of them missing. A
// record whose file name shows a value lost to a damaged store is never checked nor removed.
// The import job owns the lists and drives the steps through Run; its progress page, stop
// request and playlist import come in through ILibraryCheckHost.
// Thread: the import job's worker thread; records are read and written through their
// lock-taking accessors.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "system/files/FileOps.h"

// "Import - Fix Broken Links".
inline constexpr int kFixBrokenLinksOff = 0;
inline constexpr int kFixBrokenLinksOn = 1;
inline constexpr int kFixBrokenLinksDriveRule = 2;

struct SLibraryCheckSettings {
    int nFixBrokenLinks = kFixBrokenLinksDriveRule; // "Import - Fix Broken Links"
    bool bUpdateForExternalChanges = true;          // "Import - Update Library For External Changes"
    bool bForceUpdate = false;                      // the job re-reads every file it finds
    bool bBackground = false;                       // an unattended run: the removal guard applies
};

// The import job's side of the check.
class ILibraryCheckHost {
public:
    virtual ~ILibraryCheckHost() = default;
    virtual bool IsStopRequested() const = 0;
    // The background job's pause between items, so that the machine stays usable.
    virtual void Throttle() {}
    virtual void SetProgressCaption(const CWString& /*strCaption*/) {}
    virtual void SetProgressItemText(const CWString& /*strText*/) {}
    // Refills the playlist of a playlist file's record from the file.
    virtual void ImportPlaylistFile(CMediaFile* /*pRecord*/) {}
    // Whether the download queue is fetching the record's file now.
    virtual bool IsBeingDownloaded(int /*nKey*/) { return false; }
    // The check is complete: the repair, update and removal that follow run to their end.
    virtual void BeginRepair() {}
};

// What a whole check did.
struct SLibraryCheckResult {
    int nMissing = 0;          // records found missing by the check
    int nChanged = 0;          // records re-read
    int nFixed = 0;            // missing records repointed at an imported file
    CWStringArray astrRemoved; // file names of the records removed because their file is gone
    bool bStopped = false;
};

class CLibraryCheck {
public:
    CLibraryCheck(HVDB* pDatabase, const SLibraryCheckSettings& settings, ILibraryCheckHost& host);

    // The import's entry point: checks every library record the folder search did not see
    // (seenKeys) into missing and changed (which may already hold what the search's own
    // CheckFile calls found), repairs moved files from imported (the keys this run added;
    // repaired entries leave it), re-reads changed files and removes missing ones. A stop
    // requested during the check ends the run before anything is repaired or removed.
    SLibraryCheckResult Run(CMediaInfoArray& imported, CMediaInfoArray& missing, CMediaInfoArray& changed,
                            const std::unordered_set<int>& seenKeys);

    // The steps, as Run takes them.
    bool GetMissingAndUpdateFiles(CMediaInfoArray& missing, CMediaInfoArray& changed,
                                  const std::unordered_set<int>& seenKeys);
    // The decision for one record; pFound is what the folder search found, else null (with
    // bLookUp the file is looked up now, without it null means the file does not exist).
    bool CheckFile(CMediaFile* pRecord, const SDiskFileInfo* pFound, CMediaInfoArray& missing, CMediaInfoArray& changed,
                   bool bLookUp);
    bool FixBrokenLinks(CMediaInfoArray& imported, CMediaInfoArray& missing, CMediaInfoArray& changed, int& nFixed);
    bool UpdateFiles(CMediaInfoArray& changed);
    // The file names of the records removed are appended to astrRemoved.
    bool RemoveBrokenLinks(CMediaInfoArray& missing, CWStringArray& astrRemoved);

private:
    // Whether a record whose file is not there counts as missing under the drive rule.
    bool IsMissingUnderDriveRule(CMediaFile* pRecord, const CWString& strPath);
    // The record's edit waits for the tag saver; read under the database lock, as edits are made.
    bool IsTagWriteWaiting(const CMediaFile& record) const;
    // Whether the missing records are too many of the library for a background removal.
    bool IsTooManyBroken(const CMediaInfoArray& missing) const;
    void ShowItem(int nIndex, int nCount);

    HVDB* m_pDatabase;
    SLibraryCheckSettings m_settings;
    ILibraryCheckHost& m_host;
    // Whether a missing file in the folder counts as missing, by folder, for one check.
    std::unordered_map<std::u16string, bool> m_mapFolderDecides;
};
