/*
 * Finds a video DVD in the optical drives, keeps a library record for it and starts the copy of
 * its files. FillFromDisc sets the drive and the record list that StartRip works on, so it has to
 * run first. MakeDVDRecord finds or creates the record and fills it from a disc scan; an imported
 * folder goes through the same filling. InstallDVDRipping hooks all this into the program through
 * callbacks and puts the DVD analyzer in front of the one already set.
 */
#include "disc/dvd/DVDRipManager.h"

#include <dirent.h>

#include "core/ScopedLock.h"
#include "core/TextFormat.h"
#include "disc/dvd/DVDCopyThread.h"
#include "disc/dvd/DVDIfo.h"
#include "disc/dvd/DVDRipInfo.h"
#include "disc/dvd/DVDTitleRipInfoDlg.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadFile.h"
#include "platform/volumes/VolumeProvider.h"
#include "system/files/DVDPaths.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Translation.h"
#include "tools/import/ImportServices.h"
#include "tools/tagging/FilePathRules.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/transfer/DropMachinery.h"

namespace {

// The mounted optical volume of a drive (its device or its mount point).
bool FindOpticalVolume(const CWString& strDrive, SVolumeInfo& out)
{
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        // An optical volume without a mount point is passed over even when its device matches,
        // since the record's filename is built from the mount point.
        if (volume.m_bOptical && volume.m_strMountPoint.IsNotEmpty() &&
            (volume.m_strDevice == strDrive || volume.m_strMountPoint == strDrive)) {
            out = volume;
            return true;
        }
    }
    return false;
}

bool IsDVDEntry(CMediaFile* pFile)
{
    if (!pFile)
        return false;
    const CWString strType = pFile->GetString(kFieldFileType);
    return IsDVDPath(strType) || strType.CompareNoCase(u"ifo") == 0;
}

} // namespace

// ---- CDVDRipManager

bool CDVDRipManager::FillFromDisc()
{
    // The library of the moment: the manager outlives a library that is closed and opened.
    m_spFiles = std::make_unique<CMediaInfoArray>(GetHVDB());
    m_strDrive.Empty();
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (!volume.m_bOptical || !HasVideoTSFolder(volume.m_strDevice))
            continue;
        m_strDrive = volume.m_strDevice;
        if (CMediaFile* pRecord = MakeDVDRecord(volume.m_strDevice))
            m_spFiles->Append(pRecord->GetKey());
        // Only the first drive with a video DVD counts. If no record could be made for it, the
        // list stays empty and the result is false.
        break;
    }
    return m_spFiles->GetCount() > 0;
}

int CDVDRipManager::FindTitles(CWString& strDrive)
{
    strDrive.Empty();
    if (!FillFromDisc())
        return 0;
    // The drive is reported from here on, even when the record's text does not load and the count
    // is 0.
    strDrive = m_strDrive;
    CDVDRipInfo info;
    CMediaFile* pRecord = m_spFiles->GetFileAt(0);
    if (!pRecord || !info.Load(pRecord->CPropertyObject::GetString(kDVDRipInfoField)))
        return 0;
    return static_cast<int>(info.Titles.size());
}

CWString CDVDRipManager::GetDVDRipFolder(CMediaFile* pRecord)
{
    CFileNamingRules rules;
    return GetPathFolder(GetDownloadFilename(pRecord, rules, false, false, u"Unknown DVD", false, true));
}

bool CDVDRipManager::HasRoomForDVDRip(int64_t nNeededWithMargin, int64_t nFreeBytes)
{
    // Strictly more is required: a need of 5,000 bytes with exactly 5,000 free is refused.
    // StartRip has already added the margin to the need.
    return nFreeBytes > nNeededWithMargin;
}

// Sums the entries directly inside the VIDEO_TS folder, without descending into subfolders. A
// folder that cannot be opened gives 0, so StartRip then asks for the margin alone.
int64_t CDVDRipManager::GetNeededBytes(const CWString& strSourceFolder)
{
    CWString strVideoTS = strSourceFolder;
    // The nine characters include the closing slash, so a source that already is the VIDEO_TS
    // folder is used as it stands. Otherwise the folder is looked up in any case of letters. The
    // fallback needs a source with its own closing slash: /media/disc/ becomes
    // /media/disc/VIDEO_TS/.
    if (strVideoTS.GetLength() < 9 || strVideoTS.Right(9).CompareNoCase(u"VIDEO_TS/") != 0) {
        const CWString strFound = FindFolderNoCase(strSourceFolder, u"VIDEO_TS");
        strVideoTS = (strFound.IsEmpty() ? strSourceFolder + u"VIDEO_TS" : strFound) + u"/";
    }
    int64_t nBytes = 0;
    if (DIR* pFolder = opendir(strVideoTS.ToUtf8().c_str())) {
        while (const dirent* pEntry = readdir(pFolder)) {
            SDiskFileInfo info;
            if (ReadDiskFileInfo(strVideoTS + CWString::FromUtf8(pEntry->d_name), info))
                nBytes += info.m_nSize;
        }
        closedir(pFolder);
    }
    return nBytes;
}

std::unique_ptr<CDVDCopyThread> CDVDRipManager::StartRip(IDVDCopyCallback& callback, CWString& strReason)
{
    CMediaFile* pRecord = nullptr;
    // Before the first FillFromDisc m_spFiles is null and the loop does not run, which ends in the
    // same message as an empty drive.
    for (int i = 0; m_spFiles && i < m_spFiles->GetCount() && !pRecord; ++i)
        if (IsDVDEntry(m_spFiles->GetFileAt(i)))
            pRecord = m_spFiles->GetFileAt(i);
    if (!pRecord) {
        strReason = Translate(u"There is no DVD in the drives.");
        return nullptr;
    }
    const CWString strSource = GetPathFolder(CFileName(pRecord->GetString(kFieldFilename)).GetPath());
    CWString strName = pRecord->GetString(kFieldName);
    if (strName.IsEmpty())
        strName = u"DVDVideo";
    const CWString strDestination = GetDVDRipFolder(pRecord);

    const int64_t nNeeded = GetNeededBytes(strSource) + kDVDRipSpaceMargin;
    int64_t nFree = 0;
    // When the free space cannot be determined, the check is skipped and the copy goes ahead.
    if (GetFreeDiskSpace(strDestination, nFree) && !HasRoomForDVDRip(nNeeded, nFree)) {
        strReason = CWString::FormatNew(
            Translate(u"There is not enough space on drive %s to rip this disc.\r\nNeed: %s, Have: %s").GetString(),
            GetPathFolder(strDestination), FormatByteSize(nNeeded), FormatByteSize(nFree));
        return nullptr;
    }
    LogLine(eLogGeneral, u"CDVDRipManager::StartRip", u"%s -> %s", strSource, strDestination);
    auto spThread = std::make_unique<CDVDCopyThread>(callback, strName, m_strDrive);
    spThread->SetSourceFileKey(pRecord->GetKey());
    if (!spThread->AddJob(strSource, strDestination)) {
        strReason = Translate(u"The DVD copy could not be started.");
        return nullptr;
    }
    return spThread;
}

// ---- The DVD entry

namespace {

// The DVD entry's fields from the disc's titles: the longest is chosen and gives the duration.
void FillDVDRecord(CMediaFile& record, const CWString& strName, const CWString& strTitle)
{
    CDVDRipInfo info;
    (void)info.ScanDisc(GetDVDIfoFilename(GetDVDPathFromFilename(strName).GetFolder()));
    (void)info.SelectLongestTitle();
    LogLine(eLogGeneral, u"MakeDVDRecord", u"%s: %d titles", strName, static_cast<int>(info.Titles.size()));
    // Starting at 0 gives a disc without titles a duration of 0 seconds. Otherwise the maximum
    // equals the duration of the title that SelectLongestTitle marked.
    int nLongest = 0;
    for (const CDVDRipTitle& title : info.Titles) {
        LogLine(eLogGeneral, u"MakeDVDRecord", u"%s", info.GetTitleText(title, true));
        nLongest = std::max(nLongest, title.Duration);
    }
    (void)record.SetString(kFieldFilename, strName, false);
    (void)record.SetString(kFieldFileType, u"dvd", false);
    (void)record.SetString(kFieldMediaType, u"Video", false);
    (void)record.SetString(kFieldName, strTitle, false);
    (void)record.SetString(kFieldDuration, CWString::FormatNew(u"%d", nLongest), false);
    // A " (!$#@)" field is the record's own property, never a column of the library.
    record.CPropertyObject::SetString(kDVDRipInfoField, info.Save());
}

// An imported folder's VIDEO_TS.IFO becomes the DVD entry, named after the folder that holds
// its VIDEO_TS folder.
void MakeDVDFolderEntry(CMediaFile& record)
{
    // Taken before FillDVDRecord replaces the filename field with the entry's own name.
    const CWString strIfo = record.GetString(kFieldFilename);
    CWStringArray astrParts;
    astrParts.Split(strIfo.GetString(), u"/", false, ESplitEmpty::DropAll);
    // The third part from the end is the folder above VIDEO_TS:
    // /films/Holiday/VIDEO_TS/VIDEO_TS.IFO splits into four parts, and part 4 - 3 = 1 is Holiday.
    // A path with fewer than three parts has no such folder.
    const CWString strTitle = astrParts.GetCount() >= 3 ? astrParts[astrParts.GetCount() - 3]
                                                        : Translate(u"DVD Volume");
    FillDVDRecord(record, DVDEntryNameOfIfo(strIfo), strTitle);
    LogLine(eLogGeneral, u"MakeDVDFolderEntry", u"%s: %s, %s seconds", strIfo, record.GetString(kFieldFilename),
            record.GetString(kFieldDuration));
}

} // namespace

CMediaFile* MakeDVDRecord(const CWString& strDrive)
{
    HVDB* pLibrary = GetHVDB();
    SVolumeInfo volume;
    if (!pLibrary || !FindOpticalVolume(strDrive, volume) || !HasVideoTSFolder(volume.m_strDevice))
        return nullptr;
    const CWString strName = MakeDVDLibraryFilename(volume.m_strMountPoint + u"/");
    // The lock spans both the search and the creation, so two callers cannot each miss the record
    // and create it twice. It stays held through the disc scan in FillDVDRecord.
    CScopedLock lock(pLibrary->GetLock());
    CMediaFile* pRecord = pLibrary->GetMFDB()->FindFile(strName, kSavedCD);
    if (!pRecord)
        pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedCD);
    if (!pRecord)
        return nullptr;
    // A name the record already has comes first, so scanning the disc again keeps it; the volume
    // label serves only a record without a name.
    const CWString strTitle = pRecord->GetString(kFieldName).IsNotEmpty() ? pRecord->GetString(kFieldName)
                              : volume.m_strLabel.IsNotEmpty()            ? volume.m_strLabel
                                                                          : Translate(u"DVD Volume");
    FillDVDRecord(*pRecord, strName, strTitle);
    return pRecord;
}

// ---- CDVDDiscAnalyzer

int CDVDDiscAnalyzer::GetDiscType(const CWString& strDrive)
{
    if (HasVideoTSFolder(strDrive))
        return kDiscContentDVDVideo;
    return m_pPrevious ? m_pPrevious->GetDiscType(strDrive) : kDiscContentNone;
}

bool CDVDDiscAnalyzer::Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files)
{
    // Only an empty path, the disc as a whole, is handled here. The answer is true even when no
    // record could be made, so the previous analyzer is not asked about a video DVD.
    if (strPath.IsEmpty() && HasVideoTSFolder(strDrive)) {
        if (CMediaFile* pRecord = MakeDVDRecord(strDrive))
            files.Append(pRecord->GetKey());
        return true;
    }
    return m_pPrevious && m_pPrevious->Analyze(strDrive, strPath, files);
}

// ---- Start-up

void InstallDVDRipping()
{
    static std::unique_ptr<CDVDDiscAnalyzer> s_spAnalyzer;
    // Never deleted, so the callbacks set below can use it for as long as the program runs.
    static CDVDRipManager* const s_pManager = new CDVDRipManager;
    // The analyzer set so far becomes the one to ask next, so it has to be fetched before
    // SetDiscAnalyzer replaces it.
    s_spAnalyzer = std::make_unique<CDVDDiscAnalyzer>(GetDiscAnalyzer());
    (void)SetDiscAnalyzer(s_spAnalyzer.get());
    JobServices().fnEditDVDRipInfo = [](CMediaInfoArray& files) { return EditDVDRipInfo(files); };
    // The whole set is fetched, changed in one member and set again, which keeps the other
    // services.
    SImportServices services = GetImportServices();
    services.fnMakeDVDEntry = MakeDVDFolderEntry;
    SetImportServices(std::move(services));
    SetDroppedDVDEntryMaker(MakeDVDFolderEntry);
    CHVDVDRipHelper::SetTitleFinder([](CWString& strDrive) { return s_pManager->FindTitles(strDrive); });
    CHVDVDRipHelper::SetCopyJobMaker(
        [](IDVDCopyCallback& callback, CWString& strReason) -> std::unique_ptr<IDVDCopyJob> {
            // The drives are searched again for each copy, so a disc changed since its titles were
            // listed is found, and StartRip gets a fresh list and drive.
            if (!s_pManager->FillFromDisc()) {
                strReason = Translate(u"There is no DVD in the drives.");
                return nullptr;
            }
            return s_pManager->StartRip(callback, strReason);
        });
}
