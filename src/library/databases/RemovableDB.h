#pragma once
// CRemovableDB: the removable-media database of a library. Files on CDs and DVDs are stored
// with the mount point of the disc replaced by the disc's volume serial, "(0x1234ABCD):" +
// "/" + the path on the disc, so a disc is found again wherever it is mounted next time. It
// keeps the table of optical drives (by device, "/dev/sr0") with what was last read from
// each, the names of the volumes it has met ("removable.zrd"), and turns stored file names
// back into usable ones.
// Drives and volumes come from the platform's volume provider (GetVolumeProvider).
// Thread: any; the state is guarded by the library's database lock.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "platform/Forward.h"
#include "system/Forward.h"

// The web-video resolver (installed by the web-media tools): the playable address and file
// type of a video site's video by its id; false when it gives none.
using FResolveWebVideo = std::function<bool(const CWString& strVideoId, CWString& strUrl, CWString& strFileType)>;
void SetWebVideoResolver(FResolveWebVideo fnResolve);

// Busy bits of a drive: while any is set the drive is not read.
inline constexpr uint32_t kDriveBusyBurning = 0x1; // burning or disc-content analysis
inline constexpr uint32_t kDriveBusyRipping = 0x2;

// One optical drive and what was last read from it.
class CCDInfo {
public:
    explicit CCDInfo(const CWString& strDrive);

    // Whether the drive holds a disc that can be read.
    bool MMCDriveReady(IVolumeProvider& provider) const;
    // Re-reads serial, label and mount point when the last read is 3 s old or more and the
    // drive is not busy; false only when a ready drive's volume could not be read.
    bool Refresh(IVolumeProvider& provider);

    CWString m_strDrive;
    CWString m_strMountPoint; // where the disc is mounted; empty when it is not
    CWString m_strLabel;
    uint32_t m_nSerial = 0;
    bool m_bWriter = false; // one of the writer drives of the burning settings
    uint32_t m_nBusy = 0;
    uint64_t m_nLastRefresh = 0; // tick count of the last read; 0 before the first
};

class CRemovableDB {
public:
    explicit CRemovableDB(HVDB* pDatabase);
    ~CRemovableDB();
    CRemovableDB(const CRemovableDB&) = delete;
    CRemovableDB& operator=(const CRemovableDB&) = delete;

    // ---- The names file
    // Reads the volume names of "removable.zrd" and rescans the drives. A missing or damaged
    // file keeps the names read before the damage; the result is always 1.
    int Load(const CWString& strPath);
    // Writes the names when they changed or bForce. False when nothing had to be written,
    // and false when writing failed (the changed flag then stays set).
    [[nodiscard]] bool Save(const CWString& strPath, bool bForce);
    bool IsChanged() const { return m_bChanged; }

    // ---- Drives
    void RescanDrives();
    // A drive appeared (bRemoved false) or went away: rescans when the table is out of date.
    void OnDeviceChange(const CWString& strDrive, bool bRemoved);
    bool IsCDDrive(const CWString& strDrive);
    // Whether the drive is one of the writer drives of the burning settings (the "DriveLetter"
    // values of the sub-keys of "CD Writer", device paths here). The drives are marked once
    // per rescan, on the first call.
    bool IsWriterDrive(const CWString& strDrive);
    // The first drive of the table marked as a writer; false when none is. It marks nothing
    // itself: callers ask IsWriterDrive first.
    bool FindWriterDrive(CWString& strDrive);
    void SetDriveBusy(const CWString& strDrive, uint32_t nBits, bool bSet);
    // The serial of the disc in the drive (refreshed when due); 0 for no disc or no drive.
    uint32_t GetDriveSerial(const CWString& strDrive);
    // "(0x........):" of the disc in the drive; the drive text for a drive not in the table.
    CWString GetDriveVolumeId(const CWString& strDrive);
    // The drives in order (lowest first) and their display names.
    void GetDriveLists(CWStringArray& aDrives, CWStringArray& aDisplayNames);
    CWString GetDriveDisplayName(const CWString& strDrive, bool bWithDrive);
    // True when the disc of a drive that is not busy changed since it was last read.
    bool HasVolumeChanged();

    // ---- Volume-number paths
    static CWString FormatVolumeId(uint32_t nSerial);
    static uint32_t ParseVolumeId(const CWString& strPath);
    // A path on a mounted disc in the volume-number form; other paths unchanged.
    CWString ResolvePath(const CWString& strPath);

    // ---- Volume names
    // Serial 0 gives "Compact Disc"; a serial without a name "Unnamed Disc" when wanted.
    CWString GetVolumeName(uint32_t nSerial, bool bUnnamedWanted);
    // Remembers the name ("\" stored as "/"); serial 0 is never stored.
    void SetVolumeName(uint32_t nSerial, const CWString& strName);
    CWString GetVolumeNameOfDrive(const CWString& strDrive);
    void SetVolumeNameOfDrive(const CWString& strDrive, const CWString& strName);
    CWString GetVolumeNameOfPath(const CWString& strPath);
    // Where a path lies: the server of a network path, the volume name of a volume-number
    // path, the mount point ("/" or "/media/usb/") of the file system holding any other
    // absolute path (or its nearest existing folder), else the first two characters in
    // upper case.
    CWString GetLocationName(const CWString& strPath);
    // A network path: "//server/share/..." or "smb://server/..." (the scheme in any case).
    static bool IsUNCPath(const CWString& strText);

    // ---- Stored file names
    // Makes a stored file name usable, in place: volume-number paths get the mount point of
    // their disc, "(Install Drive):" its folder, relative names the base folder (on a
    // connected library server: the server's folder, reached by "http://"). With bMustExist a
    // local name whose file is not there (or whose disc is not mounted) becomes empty. A
    // "d01o://" name gets its path escaped for the server (EncodeServerUrlPath), or becomes
    // empty when no server is connected. A "youtube://" id becomes the video's address from
    // the web-video resolver, with its "FileType" item (it stays as it is when the resolver
    // gives none). With a record, the record's type items are added.
    void ResolveFileName(CFileName& name, const CWString& strBaseFolder, bool bMustExist, CMediaFile* pRecord);
    CFileName ResolveFileName(const CWString& strName, const CWString& strBaseFolder, bool bMustExist);
    // The form under which the library stores a file name: a file of a DVD's video folder
    // as the DVD's entry; a connected server's "http://" address, or an escaped "d01o://"
    // name, as the server's unescaped "d01o://" name.
    CWString GetLookupName(const CWString& strName);
    // "d01o://" + host + "/" of the connected library server; empty without one.
    CWString GetServerAddress() const;

private:
    CCDInfo* FindDriveLocked(const CWString& strDrive);
    void MarkWriterDrivesLocked();
    void ResolveVolumePath(CFileName& name, bool bMustExist);
    CWString CombineWithBase(const CWString& strBaseFolder, const CWString& strName) const;

    std::vector<std::unique_ptr<CCDInfo>> m_aDrives; // in the provider's order
    bool m_bWritersMarked = false;                   // since the last rescan
    HVDB* m_pDatabase;
    std::map<uint32_t, CWString> m_mapVolumeNames;
    bool m_bChanged = false;
};
