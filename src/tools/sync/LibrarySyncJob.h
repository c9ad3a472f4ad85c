#pragma once
// CLibrarySyncJob ("Library Sync"): copies the media of a library served by a library server
// into the local library. The worker loads the other library into a second library object that
// is never saved, works out where each file of the chosen media types belongs on this PC,
// downloads the missing files (resumable, through a ".dat" file; converted by the server when
// asked), copies every file's field values into the local library (the other library wins),
// lists the local files the other library lacks in "Library Sync - Files Not In Sync" and can
// copy the other library's playlists.
// Rulings:
// - Values of the other library are outside input: each value in a location rule becomes one
//   folder name ("/" and "\" replaced, no "." or ".." level, an empty value "Unknown <field>"),
//   the file's title one safe name, and a target that does not stay under the rule's own
//   folder, or is not absolute, is skipped with a log line.
// - The conversion query's values are URL-encoded.
// - A library that cannot be loaded is reported as a failure, never as "Complete".
// - The merge's working values (target path, conversion, download query) are kept by the job
//   beside each file, not as fields of the other library.
// Thread: made and deleted on the UI thread; the body runs on its own thread at idle priority
// and reaches the local library through the record accessors.

#include <memory>
#include <vector>

#include "core/HashMap.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "system/threads/Thread.h"
#include "tools/sync/LibrarySyncOptions.h"

class CActionWindowProgress;
class CHttpRequest;
class CLibraryField;

class CLibrarySyncJob final : public CThread {
public:
    // pLocal: the library the files are merged into (kept by the caller).
    CLibrarySyncJob(const SLibrarySyncOptions& options, HVDB* pLocal);
    ~CLibrarySyncJob() override;

    // Opens the progress page and starts the worker at idle priority; false when it did not start.
    bool Launch();
    void SetStopFlag(BOOL bStop = TRUE) override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

    // The local path of a file of the other library under the rule (its "Filename" already the
    // path on the other PC); empty when the file must be skipped.
    static CWString BuildTargetPath(CMediaFile* pRemote, const CWString& strRemotePath, const CWString& strRule);
    // The address a file of the other library is downloaded from, with its query.
    static CWString BuildDownloadAddress(const CWString& strRemoteFilename, const CWString& strParameters);
    // "?codec=...&settings=..." with both values URL-encoded.
    static CWString BuildConversionQuery(const CWString& strEncoder, const CWString& strSettings);

    // Where a file of the other library goes, and how it is fetched.
    struct SMergeFile {
        int nRemoteKey = -1;
        CWString strLocalPath;
        bool bConvert = false;
        CWString strDownloadParameters;
    };
    // The analysis step over the other library's files: each file's local path, sorted into
    // files already on this PC and new ones, and the key maps between the two libraries.
    void AnalyzeFiles(const CMediaInfoArray& files, std::vector<SMergeFile>& aExisting, std::vector<SMergeFile>& aNew);

    // After the body: whether the other library was loaded, and how many files were merged.
    bool WasLoaded() const { return m_bLoaded; }
    int GetMergedCount() const { return m_nMerged; }
    // After the analysis: the local record's key a file of the other library was paired with,
    // and the other way round; -1 for none.
    int GetLocalKey(int nRemoteKey) const { return PairedKey(m_mapRemoteToLocal, nRemoteKey); }
    int GetRemoteKey(int nLocalKey) const { return PairedKey(m_mapLocalToRemote, nLocalKey); }

protected:
    int Thread() override;

private:
    static int PairedKey(const CHashMap<int, int>& map, int nKey)
    {
        const auto* pNode = map.Find(nKey);
        return pNode ? pNode->m_value : -1;
    }
    void ShowText(const CWString& strText);
    void BuildOutOfSyncPlaylist();
    void MergeFiles(HVDB& remote, const std::vector<SMergeFile>& aExisting, const std::vector<SMergeFile>& aNew);
    bool MergeFile(CMediaFile* pRemote, const SMergeFile& file, const std::vector<CLibraryField*>& apFields,
                   bool bSaveTags);

    SLibrarySyncOptions m_options;
    HVDB* m_pLocal;
    std::unique_ptr<CActionWindowProgress> m_spProgress;
    std::unique_ptr<CHttpRequest> m_spRequest;
    CHashMap<int, int> m_mapRemoteToLocal;
    CHashMap<int, int> m_mapLocalToRemote;
    std::vector<CLibraryField*> m_apAllFields;
    std::vector<CLibraryField*> m_apReducedFields;
    bool m_bLoaded = false;
    int m_nMerged = 0;
};

// File > "Synchronize Libraries...": refuses while a library server's library is loaded, else
// asks for the options and starts the job, which the tools core keeps until it has finished.
void RunLibrarySyncCommand(HWND hOwner);
// Start-up: the file commands start the sync through RunLibrarySyncCommand.
void InstallLibrarySync();
