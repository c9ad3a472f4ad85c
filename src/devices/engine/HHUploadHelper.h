#pragma once
// CHHUploadHelper: what goes to one device. It merges the files and playlists the user added by
// hand with those the device's sync settings select, drops duplicates and files already on the
// device, builds the list of device files to delete, estimates sizes and the space left, hands
// the list to the transfer status checker and, at an upload, to the transfer worker.
//
// Rulings:
// - The transfer list's order is the sync settings' media types, podcast episodes, sync
//   playlists' files, then the manual files and manual playlists' files; trimming drops from
//   its end.
// - Deleting files not in the sync selection takes only device files below a media type's base
//   folder, the base folder anchored at the device's root and compared by whole components.
// - Device files are matched against the list through a match key -> index table, never by
//   rescanning the list.
// Thread: the UI thread, except GetPlaylistsHash, which the transfer worker also calls while
// the helper is otherwise idle.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "devices/engine/HHManager.h"
#include "devices/engine/HHPlaylistCacheEntry.h"
#include "devices/engine/HHUploadWorker.h"
#include "library/filelists/MediaInfoArray.h"

class CTransferStatusChecker;

inline constexpr char16_t kHHTooManyItems[] = u"<too many items to display>";
inline constexpr int kHHMaxListedNames = 15;

class CHHUploadHelper {
public:
    CHHUploadHelper(CHHManager* pManager, bool bRecalculate);
    ~CHHUploadHelper();

    // ---- Building the transfer list
    // 1 when the transfer list was rebuilt; files or playlists added while a transfer runs wait
    // for the next one.
    int Add(const CMediaInfoArray* pFiles, const std::vector<int>* pPlaylistIDs, bool bClearManual,
            bool bAnnounceAlreadyOnDevice, bool bNotify, bool bForce);
    // Files sent to the device: a DVD among them carries its longest title as the one to
    // transfer (its "DVD Title Rip Info (!$#@)"); a source playlist above 0 joins as one.
    int AddFromTransferData(const CMediaInfoArray& files, int nSourcePlaylistId);
    static void AttachDVDTitleInfo(const CMediaInfoArray& list);
    int Refresh(bool bNotify, bool bClearPlaylistCache);
    int SetTransferFiles(CMediaInfoArray& list, const CMediaInfoArray& manual, bool bAnnounceAlreadyOnDevice,
                         bool bNotify);
    void ResetQueues(bool bNotify, bool bRecalculate);
    bool RemoveFile(int nFileKey, bool& bWasSyncFile);
    void AddPlaylists(std::vector<int> anIDs, std::vector<int>& anPlaylistIDs, CMediaInfoArray& out, bool bLoadFiles);
    int64_t GetPlaylistsHash(const std::vector<int>& anIDs);

    // ---- Sizes and deletes
    int CreateDeleteArray(int64_t& nDeleteBytes, CMediaInfoArray& list, const CHHKeyMap& keyMap,
                          const CMediaInfoArray& deviceFiles, bool bAnnounceAlreadyOnDevice);
    int AnalyzeSizes(const CMediaInfoArray& list, int64_t nDeleteBytes);
    int64_t GetReserveBytes() const;
    static int64_t SumSizes(const std::vector<int64_t>& anSizes, int nLastIndex);

    // ---- The status checker
    CTransferStatusChecker* GetStatusChecker();
    bool IsCheckerRunning() const;
    int SubmitForStatusCheck(int nFileKey);

    // ---- Status, verification, start and end
    bool HasPendingChanges() const;
    CWString GetStatusText() const;
    CWString GetFileStateText(int nFileKey);
    bool InternalVerifyTransferContinue();
    bool ConfirmRemoveUntransferable(const CWStringArray& astrNames, int nTotalCount, const CWString& strReason);
    bool UploadFiles();
    int OnUploadComplete();

    // ---- What the lists hold
    const CMediaInfoArray& GetTransferFiles() const { return m_transferFiles; }
    const CMediaInfoArray& GetSyncFiles() const { return m_syncFiles; }
    const CMediaInfoArray& GetDeleteFiles() const { return m_deleteFiles; }
    const CMediaInfoArray& GetDuplicateFiles() const { return m_duplicateFiles; }
    const CMediaInfoArray& GetRemovedFiles() const { return m_removedFiles; }
    const CMediaInfoArray& GetPendingFiles() const { return m_pendingFiles; }
    const std::vector<int>& GetPlaylistIDs() const { return m_anPlaylistIDs; }
    const std::vector<int64_t>& GetFileSizes() const { return m_anFileSizes; }
    const std::vector<int>& GetNeedsConversion() const { return m_anNeedsConversion; }
    int64_t GetTotalTransferBytes() const { return m_nTotalTransferBytes; }
    int64_t GetAvailableAfterUpload() const { return m_nAvailableAfterUpload; }
    bool ArePlaylistsChanged() const { return m_bPlaylistsChanged; }
    IHHUploadWorker* GetWorker() const { return m_spWorker.get(); }

private:
    // The files the sync settings select by media type and podcast feed.
    void SearchSyncFiles(CMediaInfoArray& out);
    const CMediaInfoArray& LoadPlaylistFiles(int nID);

    CHHManager* m_pManager;
    int64_t m_nTotalTransferBytes = 0;
    int64_t m_nAvailableAfterUpload = 0;
    CMediaInfoArray m_manualFiles;
    std::vector<int> m_anManualPlaylistIDs;
    CMediaInfoArray m_removedFiles;
    std::vector<int> m_anPlaylistIDs;
    CMediaInfoArray m_pendingFiles;
    std::vector<int> m_anPendingPlaylistIDs;
    CMediaInfoArray m_duplicateFiles;
    CMediaInfoArray m_deleteFiles;
    std::map<int, std::unique_ptr<CHHPlaylistCacheEntry>> m_mapPlaylistCache;
    CMediaInfoArray m_transferFiles;
    CMediaInfoArray m_syncFiles;
    std::vector<int64_t> m_anFileSizes;
    std::vector<int> m_anNeedsConversion;
    std::unique_ptr<IHHUploadWorker> m_spWorker;
    std::unique_ptr<CTransferStatusChecker> m_spStatusChecker;
    bool m_bPlaylistsChanged = false;
};

// The device folder of a media type (description keys "AudioBasePath" and the like), "\"
// between components, beginning and ending with "\"; empty for a device that takes no
// playlists.
CWString GetMediaBasePath(const CHHDeviceDescription& description, const CWString& strMediaType);
// Whether a device path lies in a base folder: the base folder's components begin the path's,
// without regard to case ("/" and "\" alike); an empty base folder is the whole device.
bool IsInBasePath(const CWString& strDevicePath, const CWString& strBasePath);
// The space an upload leaves free on a device of that size: a quarter of one per cent, at least
// 8 MiB and at most 1 GiB.
int64_t ReserveBytesFor(int64_t nTotalBytes);
