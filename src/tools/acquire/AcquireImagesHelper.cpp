/*
 * Finds picture sources, brings pictures from the chosen one into a destination folder and enters
 * them in the library. EnumAllDevices fills the device map, SelectSource picks the current device
 * from it, and PrepareRun freezes device and settings into an SAcquireRun. RunAcquisition then
 * branches on the device kind, either on the caller's thread (Acquire, and the clipboard) or on
 * the worker that StartAcquire launches. Status and progress go to the report window as posted
 * messages, errors through a locked text. The counters, the cancel flag and the acquired list are
 * shared by runs, so StartAcquire joins the old worker before PrepareRun resets them.
 */
#include "tools/acquire/AcquireImagesHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "app/application/RegisteredMessages.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "core/FileDescriptor.h"
#include "library/organise/Playlist.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "platform/com/Bstr.h"
#include "platform/imaging/Cameras.h"
#include "platform/window/Message.h"
#include "system/files/FileOps.h"
#include "system/files/FindFile.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/acquire/AcquireDrives.h"
#include "tools/acquire/AcquireImagesOptionsDlg.h"
#include "tools/acquire/AcquireSupport.h"
#include "tools/acquire/ScannerChoice.h"
#include "tools/coverart/CoverArtTools.h"

namespace {

// LoadSettings reads these keys and SaveSettings writes them back, except the search address.
// Changing a text orphans the user's stored value, and the default given in LoadSettings takes its
// place.
constexpr char16_t kSourceNameSetting[] = u"Acquire Image - Source Name";
constexpr char16_t kFolderSetting[] = u"Acquire Image - Folder";
constexpr char16_t kSourceFolderSetting[] = u"Acquire Image - Source Folder";
constexpr char16_t kFileTypesSetting[] = u"Acquire Image - File Types";
constexpr char16_t kDeleteSourceSetting[] = u"Acquire Image - DeleteSource";
constexpr char16_t kSkipImportedSetting[] = u"Acquire Image - Skip Already Imported";
constexpr char16_t kFileSetting[] = u"Acquire Image - File";
constexpr char16_t kSizeSetting[] = u"Acquire Image - Size";
constexpr char16_t kQualitySetting[] = u"Acquire Image - Quality";
constexpr char16_t kSearchAddressSetting[] = u"Acquire Image - Search Address";
// The product options that list the web sources.
constexpr int kProductOptionAcquireWebPage = 142;
constexpr int kProductOptionAcquireImageSearch = 143;

// Whether a path lies inside a folder (whole components; case as the file system's).
bool IsInsideFolder(const CWString& strPath, const CWString& strFolder)
{
    // The added slash makes the match stop at a whole component: "/media/cam" becomes
    // "/media/cam/", which "/media/cam2/x" does not start with. An empty folder stays empty and so
    // contains every path.
    const CWString strBase = WithTrailingSlash(strFolder);
    return strPath.View().substr(0, strBase.GetLength()) == strBase.View();
}

// The records of the library whose fields hold the values, each field narrowing the last.
bool LibraryHasRecord(const std::vector<std::pair<CWString, CWString>>& aFields)
{
    HVDB* pDatabase = GetHVDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    // Without an open library nothing counts as already imported.
    if (!pMap || aFields.empty())
        return false;
    CMediaInfoArray found(pDatabase);
    // The first field selects the candidates from the file map; the loop below tests the remaining
    // fields on each record and stops at the first record that matches them all.
    CMediaInfoArray::FillFromFileMap(found, pMap, kSavedInLibrary, &aFields[0].first, &aFields[0].second);
    for (int i = 0; i < found.GetCount(); ++i) {
        CMediaFile* pRecord = found.GetFileAt(i);
        bool bAll = pRecord != nullptr;
        for (size_t nField = 1; bAll && nField < aFields.size(); ++nField)
            bAll = pRecord->FieldEquals(aFields[nField].first, aFields[nField].second, false);
        if (bAll)
            return true;
    }
    return false;
}

// Web kinds need an address before they run; Acquire and StartAcquire ask for it on their own
// thread, ahead of RunAcquisition.
bool IsWebKind(int nKind)
{
    return nKind == kAcquireKindWebPage || nKind == kAcquireKindImageSearch;
}

void ReplaceNoCase(CWString& strText, const CWString& strWhat, const CWString& strBy)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again and the loop ends.
    for (int nAt = strText.FindNoCase(strWhat.View()); nAt >= 0;
         nAt = strText.FindNoCase(strWhat.View(), nAt + strBy.GetLength()))
        strText = strText.Left(nAt) + strBy + strText.MidFrom(nAt + strWhat.GetLength());
}

} // namespace

CWString WithTrailingSlash(const CWString& strFolder)
{
    if (strFolder.IsEmpty() || strFolder.View().back() == u'/')
        return strFolder;
    return strFolder + u"/";
}

// Posted rather than sent, so that a worker does not wait for the window's thread, which may
// itself be waiting in Join.
void ReportStatus(HWND hReport, const CWString& strText)
{
    const UINT nMessage = RegisteredMessage(ERegisteredMessage::AcquireImagesStatusText);
    // Tested before the text is allocated, so a report that is skipped has nothing to free.
    if (!hReport || nMessage == 0)
        return;
    // The page frees the text; a post that failed leaves it to us.
    BSTR pText = SysAllocString(strText.GetString());
    if (!PostMessageW(hReport, nMessage, 0, reinterpret_cast<LPARAM>(pText)))
        SysFreeString(pText);
}

void ReportProgress(HWND hReport, int nPercent)
{
    const UINT nMessage = RegisteredMessage(ERegisteredMessage::AcquireImagesProgress);
    if (hReport && nMessage != 0)
        (void)PostMessageW(hReport, nMessage, static_cast<WPARAM>(nPercent), 0);
}

CAcquireImagesHelper::CAcquireImagesHelper() : m_acquiredFiles(GetHVDB())
{
    LoadSettings();
}

// The flag is raised before the wait, so that a running drive copy stops at its next block instead
// of finishing. The worker uses this object, so it must have ended before the members are
// destroyed.
CAcquireImagesHelper::~CAcquireImagesHelper()
{
    m_bCancel = true;
    Join();
}

void CAcquireImagesHelper::Join()
{
    // False when no worker was started or the last one is already joined; joining then would
    // throw.
    if (m_worker.joinable())
        m_worker.join();
}

void CAcquireImagesHelper::LoadSettings()
{
    m_strSourceName = g_PreferencesKey.ReadString(kSourceNameSetting);
    // Either value counts as no choice. The name becomes empty, and since AddDevice refuses empty
    // names, a later lookup in the device map finds nothing for it.
    if (m_strSourceName == Translate(u"Generic Scanner") || m_strSourceName == CWString(u"\u0003"))
        m_strSourceName.Empty();
    // The default keeps "[Date]" as plain text; ExpandFolderRule puts the day in when a run is
    // prepared.
    m_strFolderRule = g_PreferencesKey.ReadString(kFolderSetting,
                                                  WithTrailingSlash(GetMyPicturesFolder()) + u"[Date]/");
    if (!m_sourceFolders.FromXml(g_PreferencesKey.ReadString(kSourceFolderSetting)))
        m_sourceFolders = CXmlPropertyHolder();
    m_strFileTypes = g_PreferencesKey.ReadString(kFileTypesSetting, u"jpg;mpg;avi;3gp");
    m_nDeleteSource = g_PreferencesKey.ReadInt(kDeleteSourceSetting, 0);
    m_nSkipAlreadyImported = g_PreferencesKey.ReadInt(kSkipImportedSetting, 1);
    m_strFileName = g_PreferencesKey.ReadString(kFileSetting, u"New Picture.jpg");
    m_nSizeIndex = g_PreferencesKey.ReadInt(kSizeSetting, 0);
    m_nQualityIndex = g_PreferencesKey.ReadInt(kQualitySetting, 1);
    m_strSearchAddress = g_PreferencesKey.ReadString(kSearchAddressSetting);
}

// Writes the whole set, not just the value that changed. SelectSource calls it whenever it is
// given a name, so edits made earlier only in memory are stored at that moment too.
void CAcquireImagesHelper::SaveSettings()
{
    (void)g_PreferencesKey.WriteString(kSourceNameSetting, m_strSourceName);
    (void)g_PreferencesKey.WriteString(kFolderSetting, m_strFolderRule);
    (void)g_PreferencesKey.WriteString(kSourceFolderSetting, m_sourceFolders.ToXml());
    (void)g_PreferencesKey.WriteString(kFileTypesSetting, m_strFileTypes);
    (void)g_PreferencesKey.WriteInt(kDeleteSourceSetting, m_nDeleteSource);
    (void)g_PreferencesKey.WriteInt(kSkipImportedSetting, m_nSkipAlreadyImported);
    (void)g_PreferencesKey.WriteString(kFileSetting, m_strFileName);
    (void)g_PreferencesKey.WriteInt(kSizeSetting, m_nSizeIndex);
    (void)g_PreferencesKey.WriteInt(kQualitySetting, m_nQualityIndex);
}

bool CAcquireImagesHelper::EnumAllDevices()
{
    CLogScope scope(eLogGeneral, u"CAcquireImagesHelper::EnumAllDevices");
    // The array keeps the order for display and the map finds a device by its name; both are
    // rebuilt together so that they hold the same names.
    m_astrDeviceNames.RemoveAll();
    m_mapDevices.clear();
    // Fetched before the drives are walked, because each accepted drive may strike its duplicate
    // from this list; what remains is added after the drives.
    std::vector<SCameraInfo> aCameras = GetCameras().ListCameras();
    for (const SAcquireDrive& drive : ListAcquireDrives()) {
        LogLine(eLogGeneral, kAcquireLogCategory, u"Evaluating drive '%s' as a camera", drive.strMountPoint);
        // The exact spelling is tried first, and the root folder is listed only when that fails.
        CFindFile dcim;
        if (!dcim.Open(WithTrailingSlash(drive.strMountPoint) + u"DCIM") || !dcim.IsFolder()) {
            // "DCIM" is looked up in any case, as cameras write it.
            bool bFound = false;
            CFindFile listing;
            for (bool bMore = listing.FindFirst(WithTrailingSlash(drive.strMountPoint)); bMore && !bFound;
                 bMore = listing.FindNext())
                bFound = listing.IsFolder() && listing.GetFileName().CompareNoCase(u"DCIM") == 0;
            if (!bFound) {
                LogLine(eLogGeneral, kAcquireLogCategory, u"Not a camera - no DCIM folder");
                continue;
            }
        }
        if (drive.nTotalBytes <= kAcquireMinimumCameraBytes) {
            LogLine(eLogGeneral, kAcquireLogCategory, u"Not a camera - total drive space too small");
            continue;
        }
        // Only the vendor and product texts are compared with the camera models, so the label and
        // the general name are filled in after the erase. A drive named "Abc Cam 5" removes a
        // listed model "Cam 5".
        CWString strName = AcquireDriveDisplayName(drive.strVendor, drive.strProduct);
        // A camera seen both over libgphoto2 and as this drive is listed once, as the drive.
        if (strName.IsNotEmpty())
            std::erase_if(aCameras, [&](const SCameraInfo& camera) {
                return camera.strModel.IsNotEmpty() && strName.FindNoCase(camera.strModel.View()) >= 0;
            });
        if (strName.IsEmpty())
            strName = drive.strLabel;
        if (strName.IsEmpty())
            strName = Translate(u"Removable Disk");
        // The mount point tells two drives of the same model apart; with equal names AddDevice
        // would drop the second one.
        const CWString strDisplayName = CWString::FormatNew(u"%s (%s)", strName, drive.strMountPoint);
        LogLine(eLogGeneral, kAcquireLogCategory, u"Device added '%s'", strDisplayName);
        AddDevice(kAcquireKindCamera, strDisplayName, drive.strMountPoint);
    }
    for (const SCameraInfo& camera : aCameras) {
        LogLine(eLogGeneral, kAcquireLogCategory, u"Added camera '%s' at '%s'", camera.strModel, camera.strPort);
        AddDevice(kAcquireKindWia, camera.strModel, camera.strPort);
    }
    // The entries from here on have no path, which GetSourceFolder turns into an empty device
    // folder.
    AddDevice(kAcquireKindScanner, Translate(u"Generic Scanner"), CWString());
    AddDevice(kAcquireKindClipboard, Translate(u"Copy From Clipboard"), CWString());
    if (GetProductOption(kProductOptionAcquireWebPage))
        AddDevice(kAcquireKindWebPage, Translate(u"Webpage"), CWString());
    // The search needs its service's address.
    if (GetProductOption(kProductOptionAcquireImageSearch) && m_strSearchAddress.IsNotEmpty())
        AddDevice(kAcquireKindImageSearch, Translate(u"Google Images"), CWString());
    return m_astrDeviceNames.GetCount() > 1;
}

void CAcquireImagesHelper::AddDevice(int nKind, const CWString& strName, const CWString& strPath)
{
    // The first device with a name wins. Refusing duplicates here keeps the array and the map in
    // step.
    if (strName.IsEmpty() || m_mapDevices.count(strName) != 0)
        return;
    CAcquireDevice device;
    device.strPath = strPath;
    device.nKind = nKind;
    device.strDisplayName = strName;
    m_astrDeviceNames.Add(strName);
    m_mapDevices[strName] = device;
}

// Answers from the last EnumAllDevices; ListDevices uses it to decide on the "Camera Not Found"
// row.
bool CAcquireImagesHelper::HasCameraDevice() const
{
    for (const auto& [strName, device] : m_mapDevices)
        if (device.nKind == kAcquireKindWia || device.nKind == kAcquireKindCamera)
            return true;
    return false;
}

// A name is remembered and saved with all other settings; an empty name means "look up the
// remembered source again" and saves nothing.
void CAcquireImagesHelper::SelectSource(const CWString& strName)
{
    if (strName.IsNotEmpty()) {
        m_strSourceName = strName;
        SaveSettings();
    }
    // The map is the one built by the last EnumAllDevices, so that must have run before a device
    // can be picked.
    const auto it = m_mapDevices.find(m_strSourceName);
    if (it != m_mapDevices.end())
        m_currentDevice = it->second;
}

// With bExpand false the variables stay in the text as written; the path is made safe in both
// cases, after any replacement.
CWString CAcquireImagesHelper::ExpandFolderRule(bool bExpand)
{
    CWString strFolder = m_strFolderRule;
    if (bExpand) {
        // A path is no expression of the language ("/" would divide): only the two variables
        // are put in.
        SYSTEMTIME now{};
        GetLocalTime(&now);
        // Month and day are padded to two digits, so month 3, day 7 ends in "-03-07" and the
        // folders sort by name in order of time.
        ReplaceNoCase(strFolder, u"[Date]",
                      CWString::FormatNew(u"%04d-%02d-%02d", static_cast<int>(now.wYear), static_cast<int>(now.wMonth),
                                          static_cast<int>(now.wDay)));
        ReplaceNoCase(strFolder, u"[Year]", CWString::FormatNew(u"%d", static_cast<int>(now.wYear)));
    }
    return MakeSafePath(strFolder, eSafePath);
}

// Changes the rule in memory only; it lasts beyond this object once SaveSettings has run.
void CAcquireImagesHelper::SetFolder(const CWString& strFolder)
{
    m_strFolderRule = WithTrailingSlash(strFolder);
}

// The folder remembered for this source counts only while it lies under the device's present path.
// If "/media/a/DCIM/" is stored and the camera is now mounted at "/media/b", the result is
// "/media/b/". For a device without a path any stored folder passes the test.
CWString CAcquireImagesHelper::GetSourceFolder() const
{
    const CWString strStored = m_sourceFolders.Get(m_strSourceName);
    const CWString strDevice = WithTrailingSlash(m_currentDevice.strPath);
    if (strStored.IsEmpty() || !IsInsideFolder(WithTrailingSlash(strStored), strDevice))
        return strDevice;
    return WithTrailingSlash(strStored);
}

void CAcquireImagesHelper::SetSourceFolder(const CWString& strFolder)
{
    // Keyed by the source name, so each source keeps its own folder. SaveSettings must follow for
    // it to be stored.
    m_sourceFolders.SetString(m_strSourceName, WithTrailingSlash(strFolder));
}

// Gives two answers: the return value says whether the library has the file, and bReadable whether
// it could be analysed at all. An unreadable file returns false, so callers must look at bReadable
// before taking false for "new".
bool CAcquireImagesHelper::CheckAlreadyImported(const CWString& strFile, bool& bReadable)
{
    CAnalyzerHelper analyzer(strFile);
    bReadable = analyzer.Open() && analyzer.GetInfo() != nullptr;
    if (!bReadable)
        return false;
    const CWString strType = analyzer.GetInfoString(u"Media Type");
    CWString strName = analyzer.GetInfoString(u"Name");
    if (strName.IsEmpty())
        strName = GetPathTitle(strFile);
    const CWString strCamera = analyzer.GetInfoString(u"Camera");
    const CWString strDate = analyzer.GetInfoString(u"Date");
    // A picture with camera and date is recognised by those, so its file size plays no part.
    // Anything else, such as a video or a picture without these fields, is matched by type, name
    // and size.
    if (strType.CompareNoCase(u"Image") == 0 && strCamera.IsNotEmpty() && strDate.IsNotEmpty())
        return LibraryHasRecord(
            {{u"Media Type", strType}, {u"Name", strName}, {u"Camera", strCamera}, {u"Date", strDate}});
    return LibraryHasRecord(
        {{u"Media Type", strType}, {u"Name", strName}, {u"File Size", analyzer.GetInfoString(u"File Size")}});
}

// Returns 1 only for a complete, verified copy. Otherwise it returns 0, and a target begun by this
// call is removed again. A null pCancel means the copy cannot be stopped from outside.
int CAcquireImagesHelper::CopyFileChunked(const CWString& strSource, const CWString& strTarget,
                                          const std::atomic<bool>* pCancel)
{
    const std::string strTargetPath = strTarget.ToUtf8();
    CFileDescriptor source(open(strSource.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceInfo {};
    // Only a regular file is accepted, because its size at this point is the measure for the check
    // at the end.
    if (!source.IsValid() || fstat(source.Get(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode))
        return 0;
    // An existing target is never touched.
    CFileDescriptor target(open(strTargetPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!target.IsValid())
        return 0;
    std::vector<char> aBlock(kAcquireCopyBlock);
    bool bWhole = false;
    int64_t nCopied = 0;
    for (;;) {
        if (pCancel && pCancel->load())
            break;
        const ssize_t nRead = read(source.Get(), aBlock.data(), aBlock.size());
        // A signal interrupted the read before it delivered data, so the same read is tried again.
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
            break;
        // End of file is the one exit that marks the copy whole; cancelling, a read error and a
        // write error leave bWhole false and lead to the removal below.
        if (nRead == 0) {
            bWhole = true;
            break;
        }
        if (!WriteAllToFd(target.Get(), aBlock.data(), static_cast<size_t>(nRead)))
            break;
        nCopied += nRead;
    }
    struct stat targetInfo {};
    // fsync brings out write errors that the system had put off, which matters because a caller
    // may delete the source after success. Both sizes are compared with the size taken at the
    // start: a source of 10 bytes that grows to 12 during the copy gives nCopied 12 and fails.
    const bool bVerified = bWhole && fsync(target.Get()) == 0 && fstat(target.Get(), &targetInfo) == 0 &&
                           targetInfo.st_size == sourceInfo.st_size && nCopied == sourceInfo.st_size;
    target.Reset();
    // O_EXCL guarantees that this call created the target, so the removal cannot hit a file that
    // was there before.
    if (!bVerified) {
        (void)unlink(strTargetPath.c_str());
        return 0;
    }
    return 1;
}

// The worker sets the text while another thread may read it, hence the lock here and in
// GetLastError.
void CAcquireImagesHelper::SetError(const CWString& strText)
{
    const std::lock_guard<std::mutex> guard(m_errorLock);
    m_strError = strText;
}

CWString CAcquireImagesHelper::GetLastError()
{
    const std::lock_guard<std::mutex> guard(m_errorLock);
    // Returned as a copy made under the lock, so the caller's text does not change when a run sets
    // a new error.
    return m_strError;
}

// Runs to the end on the calling thread and returns the result directly, without the finished
// message that StartAcquire posts. Not getting a web address ends it with 0.
int CAcquireImagesHelper::Acquire(HWND hReport, const CWString& strSourceName)
{
    SelectSource(strSourceName);
    SAcquireRun run = PrepareRun();
    if (IsWebKind(run.device.nKind) && !AskForWebAddress(run))
        return 0;
    return RunAcquisition(hReport, run);
}

// Clears what the last run left and copies the settings, so that edits made during a run do not
// reach it. It must not be called while a worker is active, since the worker uses the same
// counters, cancel flag and list.
CAcquireImagesHelper::SAcquireRun CAcquireImagesHelper::PrepareRun()
{
    m_bCancel = false;
    m_nCancelWord = 0;
    m_nTransferred = 0;
    m_nPagesSearched = 0;
    m_nFilesFound = 0;
    SetError(CWString());
    m_acquiredFiles.Clear();
    SAcquireRun run;
    run.device = m_currentDevice;
    run.strSourceFolder = GetSourceFolder();
    // The variables are expanded once per run, so a run that passes midnight still puts its files
    // into one folder.
    run.strDestination = WithTrailingSlash(ExpandFolderRule(true));
    run.strFileTypes = m_strFileTypes;
    run.bDeleteSource = m_nDeleteSource != 0;
    run.bSkipImported = m_nSkipAlreadyImported != 0;
    run.strFileName = m_strFileName;
    run.nSizeIndex = m_nSizeIndex;
    run.nQualityIndex = m_nQualityIndex;
    run.strScanner = g_PreferencesKey.ReadString(kAcquireScannerSetting);
    return run;
}

// The branches get their device and settings from the run and not from the members, which the user
// may change meanwhile. A kind without a branch sets the error text and returns 0.
int CAcquireImagesHelper::RunAcquisition(HWND hReport, const SAcquireRun& run)
{
    switch (run.device.nKind) {
    case kAcquireKindCamera:
        return AcquireFromDrive(hReport, run);
    case kAcquireKindClipboard:
        return AcquireFromClipboard(hReport, run);
    case kAcquireKindScanner:
        return AcquireFromScanner(hReport, run);
    case kAcquireKindWia:
        return AcquireFromCamera(hReport, run);
    case kAcquireKindWebPage:
    case kAcquireKindImageSearch:
        return AcquireFromWeb(hReport, run);
    default:
        SetError(Translate(u"This source cannot be reached on this system."));
        return 0;
    }
}

// Returns 0 when no file was found or the destination cannot be written. After that it returns 1,
// also when the user stopped or files were skipped, so 1 does not promise that anything was
// transferred.
int CAcquireImagesHelper::AcquireFromDrive(HWND hReport, const SAcquireRun& run)
{
    CLogScope scope(eLogGeneral, u"CAcquireImagesHelper::AcquireFromDrive");
    ReportStatus(hReport, Translate(u"Acquiring images..."));
    const CWString& strDestination = run.strDestination;
    CWStringArray astrTypes;
    (void)astrTypes.Split(run.strFileTypes.View(), u";", true, ESplitEmpty::DropAll);
    CFileFinder finder(run.strSourceFolder, CWString(), eFileFinderSubFolders);
    for (int i = 0; i < astrTypes.GetCount(); ++i)
        finder.AddType(astrTypes[i]);
    // Without any type the finder would list every file; a camera search lists none then.
    const int nCount = astrTypes.GetCount() > 0 ? finder.FindAll() : 0;
    const CWString strProduct = GetProductDisplayName();
    if (nCount == 0) {
        SetError(strProduct + Translate(u" was unable to find any image files on your digital camera."));
        return 0;
    }
    if (!IsFolderWritable(strDestination)) {
        SetError(strProduct + Translate(u" was unable to create the output folder and files."));
        return 0;
    }
    // The flag is tested between files here and between blocks inside CopyFileChunked.
    for (int i = 0; i < nCount && !m_bCancel; ++i) {
        const CWString strFile = finder.GetAt(i);
        // The list was made before the loop, so a file may be gone by the time its turn comes.
        CFindFile exists;
        if (!exists.Open(strFile) || exists.IsFolder())
            continue;
        bool bReadable = false;
        // Asked even when imported files are not to be skipped, because the same call tells
        // whether the file is readable.
        const bool bImported = CheckAlreadyImported(strFile, bReadable);
        if (!bReadable || (run.bSkipImported && bImported))
            continue;
        CWString strTarget = strDestination + GetPathFileName(strFile);
        // Two folders of a camera can hold the same file name, and CopyFileChunked refuses a
        // target that exists.
        MakeFileNameUnique(strTarget);
        const bool bCopied = CopyFileChunked(strFile, strTarget, &m_bCancel) != 0;
        if (bCopied && run.bDeleteSource && unlink(strFile.ToUtf8().c_str()) != 0)
            LogLine(eLogGeneral, kAcquireLogCategory, u"Could not delete the source '%s'", strFile);
        if (bCopied && m_bCancel) {
            // The copy was whole, but the user asked to stop: the source stays as it is.
            (void)unlink(strTarget.ToUtf8().c_str());
            break;
        }
        ++m_nTransferred;
        // Counts the place in the list: the third of 8 files reports 3 * 100 / 8 = 37. Skipped
        // files send no report but keep their place, so the value can jump.
        ReportProgress(hReport, (i + 1) * 100 / nCount);
        ReportStatus(hReport,
                     CWString::FormatNew(Translate(u"Transferring image %d of %d").GetString(), i + 1, nCount));
        if (bCopied)
            AddAcquiredFile(strTarget);
    }
    return 1;
}

int CAcquireImagesHelper::AcquireFromClipboard(HWND hReport, const SAcquireRun& run)
{
    ReportStatus(hReport, Translate(u"Acquiring Clipboard Image..."));
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    // Each step runs only if the one before it succeeded; a null image, an unusable clipboard or a
    // failed save all give 0.
    return spImage && LoadImageFromClipboard(*spImage) && SaveAcquiredImage(*spImage, run) ? 1 : 0;
}

bool CAcquireImagesHelper::SaveAcquiredImage(CVXImage& image, const SAcquireRun& run)
{
    static constexpr int kLargest[] = {0, 480, 600, 768};
    static constexpr int kQualities[] = {25, 85, 100};
    if (!IsFolderWritable(run.strDestination))
        return false;
    // An index outside the table falls back to entry 0, which means no resizing; index 2 limits
    // the picture to 600 by 600. The quality below falls back to entry 1, which is 85.
    const int nLargest = kLargest[run.nSizeIndex >= 0 && run.nSizeIndex < 4 ? run.nSizeIndex : 0];
    if (nLargest > 0 && !image.Resize(nLargest, nLargest, true, false))
        return false;
    CWString strTarget = run.strDestination + MakeSafePath(run.strFileName, eSafeName);
    // Every picture saved here starts from the same configured name, so without this step a second
    // one would collide with the first.
    MakeFileNameUnique(strTarget);
    if (!image.SaveJpeg(strTarget.View(),
                        kQualities[run.nQualityIndex >= 0 && run.nQualityIndex < 3 ? run.nQualityIndex : 1]))
        return false;
    ++m_nTransferred;
    AddAcquiredFile(strTarget);
    return true;
}

// Enters the file in the library and in m_acquiredFiles, the list that PrepareRun clears. Without
// a library the file simply stays in the folder, and the result of AddFile is not passed on.
void CAcquireImagesHelper::AddAcquiredFile(const CWString& strFile)
{
    if (HVDB* pDatabase = GetHVDB())
        (void)pDatabase->GetMFDB()->AddFile(strFile, &m_acquiredFiles, kSavedInLibrary, kListModeAppend, false, true,
                                            kAnalyzeNew, 0, 0, 0, false);
}

// ---- IAcquireJobs

std::vector<CWString> CAcquireImagesHelper::ListDevices()
{
    CLogScope scope(eLogGeneral, u"CAcquireImagesHelper::PopulateDeviceList");
    (void)EnumAllDevices();
    std::vector<CWString> aNames;
    // This row is only text for the list: it is not in the device map, so choosing it finds no
    // device.
    if (!HasCameraDevice())
        aNames.push_back(Translate(u"Camera Not Found"));
    for (int i = 0; i < m_astrDeviceNames.GetCount(); ++i)
        aNames.push_back(m_astrDeviceNames[i]);
    return aNames;
}

// Unlike SelectDevice, which saves for any name that is not empty, this saves only on request.
void CAcquireImagesHelper::SetCurrentDevice(const CWString& strName, bool bSave)
{
    m_strSourceName = strName;
    if (bSave)
        SaveSettings();
    // The empty name makes SelectSource look up the name just set without saving.
    SelectSource(CWString());
}

void CAcquireImagesHelper::SelectDevice(const CWString& strName)
{
    SelectSource(strName);
}

// When this returns false, no worker was started and no finished message follows. When it returns
// true, kAcquireFinishedMessage is posted with 1 or 0 as its first parameter; for the clipboard
// that happens before the return.
bool CAcquireImagesHelper::StartAcquire(HWND hReport)
{
    // Waits for the previous run without cancelling it, so the caller is held up until that run
    // ends. Assigning to a thread that is still joinable would end the program.
    Join();
    SelectSource(CWString());
    // The test relies on the numeric order of the kinds: those from kAcquireKindWia to
    // kAcquireKindImageSearch can run. A new kind outside that range is refused here, even with a
    // branch in RunAcquisition.
    if (m_currentDevice.nKind > kAcquireKindImageSearch || m_currentDevice.nKind < kAcquireKindWia) {
        SetError(Translate(u"This source cannot be reached on this system."));
        return false;
    }
    SAcquireRun run = PrepareRun();
    if (IsWebKind(run.device.nKind) && !AskForWebAddress(run))
        return false;
    if (run.device.nKind == kAcquireKindClipboard) {
        // The clipboard belongs to the UI thread: the picture is taken here.
        const int nResult = RunAcquisition(hReport, run);
        (void)PostMessageW(hReport, kAcquireFinishedMessage, nResult != 0 ? 1 : 0, 0);
        return true;
    }
    // The run is moved into the thread and belongs to it; the helper is only pointed to, which is
    // why the destructor joins.
    m_worker = std::thread([this, hReport, run = std::move(run)] {
        const int nResult = RunAcquisition(hReport, run);
        (void)PostMessageW(hReport, kAcquireFinishedMessage, nResult != 0 ? 1 : 0, 0);
    });
    return true;
}

void CAcquireImagesHelper::ShowAcquiredFiles()
{
    // Does nothing when no function for showing the playlist view has been set.
    if (JobServices().fnShowPlaylistView)
        JobServices().fnShowPlaylistView(kPlaylistRecentlyImported);
}

void CAcquireImagesHelper::ShowOptions(HWND hParent)
{
    // The dialog works on this very helper. Its result is dropped, and nothing is reloaded here
    // after it closes.
    auto spDialog = MakeVXWnd<CAcquireImagesOptionsDlg>(*this);
    (void)spDialog->DoModal(VXWndRef::FromHwnd(hParent));
}
