#pragma once
// A writer drive's burn queue: the files queued for its next disc, in virtual disc folders.
// Folder paths start with the burner's drive and end in one "\" (the disc root of /dev/sr0 is
// "/dev/sr0\", a subfolder "/dev/sr0\Music\Live\"); they are disc paths, not file paths, so "\"
// stays. Each queued entry carries "Burn Queue Data (!$#@)", the id of its CBurnQueueData in
// the burn manager, which holds its folder, its name on the disc and its disc assignment.
// Update works out the discs (AssignDiscs), asking once when the files need exactly two; a
// queued file that is gone from the disk is taken out first, and the user is told its name.
// Folder schemes ("*.znf") keep a queue between runs: a container file with "MFIA", version 2,
// the count, the current index and per file its key, folder and disc name. A loaded folder is
// re-based on this burner's drive; a folder with a ".." part is refused.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"

class CHVBurnManager;
class CCDWriterDlg;
class CMediaFile;

inline constexpr const char16_t* kBurnQueueDataProperty = u"Burn Queue Data (!$#@)";
// The same name made once, for lookups of every queued file.
const CWString& BurnQueueDataKey();

struct CBurnQueueData {
    int nFileKey = -1;
    CWString strFolder;
    CWString strDiscName;
    int64_t nBurnBytes = 0;
    CWString strDiscNumbers;
    CWString strSplitRanges;
};

// The overflow answers: 0 none, 1 span discs, 2 overburn, 3 remove files.
inline constexpr int kOverflowNone = 0;
inline constexpr int kOverflowSpan = 1;
inline constexpr int kOverflowOverburn = 2;
inline constexpr int kOverflowRemoveFiles = 3;
// A queued file's status (GetFileStatus).
inline constexpr int kBurnFileReady = 0;
inline constexpr int kBurnFileRefused = 1;
inline constexpr int kBurnFileNotQueued = 4;

// Asks the user what to do with files that need two discs; installed by the dialogs.
using DiscOverflowAsker = std::function<int()>;
void SetDiscOverflowAsker(DiscOverflowAsker fnAsk);

// A folder path in the queue's form: one trailing "\".
CWString BurnFolderPath(const CWString& strPath);

class CBurnFolderTable {
public:
    bool AddFolder(const CWString& strPath, std::unique_ptr<CMediaInfoArray> spList);
    CWString GetFolderName(int nIndex) const;
    CMediaInfoArray* GetList(const CWString& strPath) const;
    int IndexOf(const CWString& strPath) const;
    bool RemoveFolder(const CWString& strPath);
    bool RenameFolder(const CWString& strOld, const CWString& strNew);
    int GetCount() const { return m_astrOrder.GetCount(); }

private:
    std::map<CWString, std::unique_ptr<CMediaInfoArray>> m_mapFiles; // keys upper-cased
    CWStringArray m_astrOrder;
};

class CBurnQueue : public CHVTool {
public:
    CBurnQueue(CHVBurnManager& manager, CCDWriterDlg& burner, const CWString& strDrive);

    const CWString& GetDrive() const { return m_strDrive; }
    CWString GetRootFolder() const { return BurnFolderPath(m_strDrive); }

    // The entry (in the folder's list, index) of the file; -1 when the key is -1.
    int AddFile(const CWString& strFolder, CMediaFile* pFile, bool bAllowDuplicate, const CWString& strDiscName,
                CMediaInfoArray* pOutList);
    void AddFolder(const CWString& strFolder);
    int AddFiles(const CMediaInfoArray& files, const CWString& strFolder, bool bAllowDuplicate,
                 const CWString& strDiscName, CMediaInfoArray* pOutList);
    void MoveFile(CBurnQueueData& data, const CWString& strFolder, bool bNoUpdate);
    void RemoveFile(const CBurnQueueData& data, bool* pFolderRemoved);
    void RemoveFolder(const CWString& strFolder, bool bRecursive);
    void RenameFolder(const CWString& strOld, const CWString& strNew);
    void ReorderFolder(const CWString& strFolder, const CMediaInfoArray& order);
    int GetFiles(CMediaInfoArray& out, const CWString& strFolder, bool bRecursive, bool bClearFirst);
    int CountFiles(const CWString& strFolder, bool bRecursive) const;
    bool IsFolderEmpty(const CWString& strFolder, bool bRecursive) const
    {
        return CountFiles(strFolder, bRecursive) == 0;
    }
    bool HasFolder(const CWString& strFolder) const;
    CWStringArray GetSubfolders(const CWString& strFolder) const;
    CWStringArray GetSortedSubfolders(const CWString& strFolder) const;
    void Update(bool bNotify, int nParam);
    // Works out the discs of the queued files, which it collects into files.
    void UpdateDiscAssignment(CMediaInfoArray& files);
    void UpdateDiscAssignment();
    // Appends the burn data ids of every queued entry.
    void CollectBurnDataIds(std::vector<int>& anIds) const;
    // The queued file's status for the burner's disc type: kBurnFileReady with "In Queue",
    // kBurnFileRefused with the reason it cannot be burned, kBurnFileNotQueued (no text) for
    // a file not in the queue.
    int GetFileStatus(CMediaFile* pFile, CWString& strText) const;
    int GetFileCount() const { return m_nFileCount; }
    int GetDiscsNeeded() const { return m_nDiscsNeeded; }

    // Disc assignment, number prefixes and folder schemes.
    // pResolved: the files' burn data by position, as EstimateSizes found them.
    int AssignDiscs(CMediaInfoArray& files, int64_t nCapacityBytes, int nCapacitySeconds,
                    const std::vector<CBurnQueueData*>* pResolved = nullptr);
    void ApplyNumberPrefixes(CMediaInfoArray& files);
    // With a file chooser; and by path. True when a scheme was written or read.
    bool SaveFolderScheme();
    bool LoadFolderScheme();
    bool SaveFolderSchemeTo(const CWString& strPath);
    bool LoadFolderSchemeFrom(const CWString& strPath);

private:
    CBurnQueueData* DataOf(CMediaInfoArray& list, int nIndex, bool bCreate);
    // Takes out the files that are gone from the disk, naming them to the user.
    void DropVanishedFiles();
    // The stored folder re-based on this drive; empty when refused.
    CWString RebaseFolder(const CWString& strStored) const;

    CHVBurnManager& m_manager;
    CCDWriterDlg& m_burner;
    CWString m_strDrive;
    CBurnFolderTable m_folders;
    int m_nFileCount = 0;
    int m_nDiscsNeeded = 0;
};

// The tools core knows a writer's disc layout by this name.
using CBurnFolderLayout = CBurnQueue;
