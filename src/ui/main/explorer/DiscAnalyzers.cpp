/*
 * Tells what kind of disc a drive holds and lists its files, going by what the volume provider
 * reports. CFolderDisc makes a folder pose as a drive and is both analyser and volume provider.
 * When the folder counts as mounted, its requests go to the base class, which finds the folder's
 * volume again through the installed provider; an audio folder is turned into CD track records
 * instead. That is why InstallDiscAnalyzers registers the same object in both roles.
 */
#include "ui/main/explorer/DiscAnalyzers.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "app/core/Flavor.h"
#include "core/Hash.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/volumes/LinuxVolumeProvider.h"
#include "playback/zones/PlayerCore.h"
#include "system/files/FileOps.h"
#include "ui/main/explorer/ExplorerFolders.h"

namespace {

// The result points into the caller's vector and is valid only as long as that vector, so callers
// keep the volume list in a local instead of passing a temporary.
const SVolumeInfo* FindVolume(const std::vector<SVolumeInfo>& aVolumes, const CWString& strDrive)
{
    const auto it = std::find_if(aVolumes.begin(), aVolumes.end(),
                                 [&](const SVolumeInfo& volume) { return volume.m_strDevice == strDrive; });
    return it == aVolumes.end() ? nullptr : &*it;
}

// The disc's track of an audio file: a CD track record of the drive with the file's tags.
CMediaFile* TrackRecord(HVDB& library, const CWString& strDrive, int nTrack, CMediaFile& source)
{
    const CWString strTrack = MakeAudioCDTrackPath(strDrive, nTrack);
    // Held over both the lookup and the creation, so that no other holder of this lock can add a
    // record for the same track in between.
    CScopedLock lock(library.GetLock());
    CMediaFile* pTrack = library.GetMFDB()->FindFile(strTrack, kSavedCD);
    if (!pTrack)
        pTrack = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedCD);
    if (!pTrack)
        return nullptr;
    (void)pTrack->SetString(u"Filename", strTrack, false);
    (void)pTrack->SetString(u"File Type", u"cda", false);
    (void)pTrack->SetString(u"Media Type", u"Audio", false);
    (void)pTrack->SetInt64(u"Track #", nTrack, false);
    // Copied on each call, also into a record found from an earlier Analyze, so a track shows the
    // tags of the file that now stands for it. The track number above comes from the position in
    // the folder, not from the file's tags.
    for (const char16_t* pszField : {u"Name", u"Artist", u"Album", u"Genre", u"Date", u"Duration"})
        (void)pTrack->SetString(pszField, source.GetString(pszField), false);
    return pTrack;
}

} // namespace

int CVolumeDiscAnalyzer::GetDiscType(const CWString& strDrive)
{
    const std::vector<SVolumeInfo> aVolumes = GetVolumeProvider().GetVolumes();
    const SVolumeInfo* pVolume = FindVolume(aVolumes, strDrive);
    if (!pVolume)
        return kDiscContentNone;
    // A mount point settles the matter before readiness is looked at: the volume is a DVD or a
    // data disc, depending on the VIDEO_TS folder.
    if (pVolume->m_strMountPoint.IsNotEmpty())
        return FolderExists(ExplorerFolderPath(pVolume->m_strMountPoint) + u"VIDEO_TS") ? kDiscContentDVDVideo
                                                                                        : kDiscContentData;
    if (!pVolume->m_bReady)
        return kDiscContentNone;
    // Only a ready volume without a mount point gets here. No file system name means audio tracks;
    // with a name the disc does hold files, but nothing is mounted to look into, so its kind stays
    // unknown.
    return pVolume->m_strFileSystem.IsEmpty() ? kDiscContentAudio : kDiscContentUnknown;
}

// False means that the disc could not be looked at: no library, no such drive or no mount point. A
// mounted disc gives true even when nothing is found. strPath is appended to the mount folder, so
// it is relative to the disc's root and empty for the root itself.
bool CVolumeDiscAnalyzer::Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files)
{
    HVDB* pLibrary = GetHVDB();
    const std::vector<SVolumeInfo> aVolumes = GetVolumeProvider().GetVolumes();
    const SVolumeInfo* pVolume = FindVolume(aVolumes, strDrive);
    if (!pLibrary || !pVolume || pVolume->m_strMountPoint.IsEmpty())
        return false;
    // A disc's files: the media files of the folder, and of its subfolders when the disc
    // header's switch shows them.
    SExplorerListOptions options;
    options.bRecursive = GetFlavorOrBase().GetShowSubfolderFiles() != 0;
    options.bDataFiles = false;
    ExplorerListFolder(*pLibrary, ExplorerFolderPath(pVolume->m_strMountPoint) + strPath, files, options);
    return true;
}

// The provider is kept by reference and must outlive this object. m_strFolder is kept with a
// trailing separator: IsDVD appends folder names to it directly and FolderVolume cuts the last
// character off.
CFolderDisc::CFolderDisc(const CWString& strFolder, IVolumeProvider& volumes, bool bData)
    : m_strFolder(ExplorerFolderPath(strFolder)), m_bData(bData), m_volumes(volumes)
{
}

// Not cached: without bData the folder is looked at on each call, so a VIDEO_TS folder that
// appears later turns the audio CD into a DVD.
bool CFolderDisc::IsMounted() const
{
    return m_bData || IsDVD();
}

bool CFolderDisc::IsDVD() const
{
    return FolderExists(m_strFolder + u"VIDEO_TS") || FolderExists(m_strFolder + u"video_ts");
}

int CFolderDisc::GetDiscType(const CWString& strDrive)
{
    // Only the unmounted folder is answered here. For a mounted one the base class searches
    // GetVolumeProvider for kDevice, so this object must be installed there or the drive reads as
    // empty.
    return strDrive == kDevice && !IsMounted() ? kDiscContentAudio : CVolumeDiscAnalyzer::GetDiscType(strDrive);
}

bool CFolderDisc::Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files)
{
    if (strDrive != kDevice || IsMounted())
        return CVolumeDiscAnalyzer::Analyze(strDrive, strPath, files);
    HVDB* pLibrary = GetHVDB();
    // An audio CD has no subfolders, so a path below the root succeeds with no files added; only a
    // missing library is a failure.
    if (!pLibrary || strPath.IsNotEmpty())
        return pLibrary != nullptr;
    CMediaInfoArray sources(pLibrary);
    SExplorerListOptions options;
    options.bDataFiles = false;
    ExplorerListFolder(*pLibrary, m_strFolder, sources, options);
    std::vector<std::pair<CWString, CMediaFile*>> aByName;
    for (int i = 0; i < sources.GetCount(); ++i) {
        CMediaFile* pFile = sources.GetFileAt(i);
        if (pFile && pFile->GetString(u"Media Type") == u"Audio")
            aByName.emplace_back(pFile->GetString(u"Filename"), pFile);
    }
    std::sort(aByName.begin(), aByName.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    {
        // GetTrackFile may run on another thread, so the list is replaced under the lock. The
        // block ends before TrackRecord takes the library's lock, so the two are not held together
        // here.
        std::lock_guard lock(m_lock);
        m_astrTrackFiles.clear();
        for (const auto& entry : aByName)
            m_astrTrackFiles.push_back(entry.first);
    }
    // Numbers follow the sorted order, as m_astrTrackFiles does: a.flac and b.flac become tracks 1
    // and 2, and GetTrackFile(2) gives b.flac. The number is used up even when TrackRecord returns
    // null, so a failed record leaves a gap and does not shift later tracks away from their files.
    int nTrack = 0;
    for (const auto& [strName, pFile] : aByName) {
        if (CMediaFile* pTrack = TrackRecord(*pLibrary, kDevice, ++nTrack, *pFile))
            files.Append(pTrack->GetKey());
    }
    return true;
}

CWString CFolderDisc::GetTrackFile(int nTrack) const
{
    // Tracks count from 1 and the vector from 0. The range check also covers calls before the
    // first Analyze, when the vector is empty.
    std::lock_guard lock(m_lock);
    return nTrack >= 1 && nTrack <= static_cast<int>(m_astrTrackFiles.size())
               ? m_astrTrackFiles[static_cast<size_t>(nTrack - 1)]
               : CWString();
}

SVolumeInfo CFolderDisc::FolderVolume() const
{
    SVolumeInfo volume;
    volume.m_strDevice = kDevice;
    volume.m_strLabel = ExplorerFolderName(m_strFolder);
    // Derived from the folder's path, with the lowest bit set so that it cannot be 0: a hash of
    // 0x20 gives 0x21.
    volume.m_nSerial = HashString(m_strFolder, false) | 1u;
    volume.m_bOptical = true;
    volume.m_bReady = true;
    // A DVD or data folder stands as a mounted disc; an audio CD has no file system.
    if (IsMounted()) {
        // Cuts off the trailing separator, so "/music/disc/" is mounted at "/music/disc".
        volume.m_strMountPoint = m_strFolder.Left(m_strFolder.GetLength() - 1);
        volume.m_strFileSystem = IsDVD() ? u"udf" : u"iso9660";
    }
    return volume;
}

std::vector<SVolumeInfo> CFolderDisc::GetVolumes()
{
    std::vector<SVolumeInfo> aVolumes = m_volumes.GetVolumes();
    aVolumes.push_back(FolderVolume());
    return aVolumes;
}

bool CFolderDisc::ReadVolume(const CWString& strDevice, SVolumeInfo& out)
{
    if (strDevice != kDevice)
        return m_volumes.ReadVolume(strDevice, out);
    out = FolderVolume();
    return true;
}

bool CFolderDisc::IsDriveReady(const CWString& strDevice)
{
    return strDevice == kDevice || m_volumes.IsDriveReady(strDevice);
}

bool CFolderDisc::OpenTray(const CWString& strDevice)
{
    // The folder's drive has no tray. Testing for it first keeps the machine's provider from being
    // asked about a device it does not have.
    return strDevice != kDevice && m_volumes.OpenTray(strDevice);
}

namespace {
// Owns the folder disc; the analyser and provider registrations get only its plain pointer.
std::unique_ptr<CFolderDisc> s_spFolderDisc;
} // namespace

CFolderDisc* GetFolderDisc()
{
    return s_spFolderDisc.get();
}

void InstallDiscAnalyzers()
{
    // Static because the first is registered by address and the second is held by reference in
    // CFolderDisc, both beyond this call.
    static CVolumeDiscAnalyzer s_volumes;
    static CLinuxVolumeProvider s_machine;
    (void)SetDiscAnalyzer(&s_volumes);
    const char* pszFolder = std::getenv("HALVORA_FOLDER_DISC");
    if (!pszFolder || !*pszFolder)
        return;
    // Only the exact text "1" makes a data disc; any other value counts as unset.
    const char* pszData = std::getenv("HALVORA_FOLDER_DISC_DATA");
    s_spFolderDisc = std::make_unique<CFolderDisc>(CWString::FromUtf8(pszFolder), s_machine,
                                                   pszData && std::string_view(pszData) == "1");
    (void)InstallVolumeProvider(s_spFolderDisc.get());
    (void)SetDiscAnalyzer(s_spFolderDisc.get());
}
