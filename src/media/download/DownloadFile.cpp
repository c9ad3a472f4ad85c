/*
 * Works out where a download is written, and sets aside and later restores or drops a file already
 * there. GetDownloadFilename builds a path from a name stored in the record or from the naming
 * rules that CFileNamingRules reads. IDownloadFile keeps the source, target, backup and image
 * paths of one download: PreProcess fills them before the transfer, and PostProcess uses them to
 * update the record or to roll back. Neither holds on to the record itself, which is looked up
 * again by key.
 */
#include "media/download/DownloadFile.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <system_error>

#include "app/core/HVCore.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadTask.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/files/DVDPaths.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "tools/tagging/FilePathRules.h"
#include "ui/main/options/FileLocationPage.h"

namespace fs = std::filesystem;

namespace {

// The longest path the rules build, in UTF-16 units.
constexpr int kMaxDownloadPathLength = 259;

// Keeps at least one character, so the root "/" survives, while "/music//" becomes "/music".
CWString WithoutTrailingSeparator(CWString strFolder)
{
    while (strFolder.GetLength() > 1 && strFolder[strFolder.GetLength() - 1] == u'/')
        strFolder = strFolder.Left(strFolder.GetLength() - 1);
    return strFolder;
}

// A rename cannot cross file systems, so a failed one falls back to copying and then removing the
// source. True means that strTo holds the content; a source that could not be removed after the
// copy does not count as failure.
bool MoveFileAcross(const CWString& strFrom, const CWString& strTo)
{
    std::error_code error;
    fs::rename(strFrom.ToUtf8(), strTo.ToUtf8(), error);
    if (!error)
        return true;
    fs::copy_file(strFrom.ToUtf8(), strTo.ToUtf8(), fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    fs::remove(strFrom.ToUtf8(), error);
    return true;
}

// The error_code overload keeps a failed removal from throwing, and an empty path is skipped.
void DeleteFileQuietly(const CWString& strPath)
{
    std::error_code error;
    if (strPath.IsNotEmpty())
        fs::remove(strPath.ToUtf8(), error);
}

// Stops only zones whose current path equals strPath exactly; without a player core there is
// nothing to stop.
void StopZonesPlayingOnUiThread(const CWString& strPath)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    if (!pPlayer)
        return;
    for (int i = 0; i < pPlayer->GetZoneCount(); ++i) {
        CPlayerZone* pZone = pPlayer->GetZone(i);
        if (pZone && pZone->GetNowPlayingFileName().GetPath() == strPath)
            (void)pZone->Stop(0);
    }
}

// Zones that play the file let go of it before it is moved aside. The zones belong to the UI
// thread: a task's thread asks it and waits a little, never for ever.
void StopZonesPlaying(const CWString& strPath)
{
    // The UI thread does the work directly: waiting here for a task posted to itself would just
    // use up the whole timeout.
    if (IsUiThread()) {
        StopZonesPlayingOnUiThread(strPath);
        return;
    }
    // The promise is shared with the task because the wait may end first, and the task must still
    // have a live promise to set. After two seconds the caller goes on, whether or not the zones
    // have stopped.
    auto spDone = std::make_shared<std::promise<void>>();
    std::future<void> done = spDone->get_future();
    if (PostToUiThread([strPath, spDone] {
            StopZonesPlayingOnUiThread(strPath);
            spDone->set_value();
        }))
        (void)done.wait_for(std::chrono::seconds(2));
}

} // namespace

CWString GetDownloadFilename(CMediaFile* pRecord, CFileNamingRules& rules, bool bUseDownloadName, bool bApplyPrefix,
                             const CWString& strDefaultName, bool bCreateFolder, bool bOmitExtension)
{
    if (!pRecord)
        return strDefaultName;
    CWString strResult;
    const CWString strDownloadName = bUseDownloadName ? pRecord->CPropertyObject::GetString(kDownloadFilenameProperty)
                                                      : CWString();
    // A stored name wins outright: the rules, the prefix and the extension choice then play no
    // part.
    if (strDownloadName.IsNotEmpty()) {
        strResult = MakeSafePath(strDownloadName, eSafePath);
    } else {
        const bool bVideo = pRecord->GetString(u"Media Type") == u"Video";
        const CWString strFilename = pRecord->GetString(u"Filename");
        const bool bDVD = IsDVDFilename(strFilename) || IsDVDFile(strFilename);
        CWString strNameRule = rules.GetFileNameRule(bVideo);
        CWString strDirectoryRule = rules.GetDirectoryRule(bVideo, bDVD);
        // The marker is taken out before any prefix is added, so a rule made of [EMPTY] alone is
        // passed on as an empty string.
        strNameRule.Replace(u"[EMPTY]", u"");
        strDirectoryRule.Replace(u"[EMPTY]", u"");
        if (bApplyPrefix)
            rules.GetFileNamePrefix(pRecord, strNameRule);
        const CWString strExtension = bOmitExtension ? CWString() : pRecord->GetString(u"File Type");
        (void)BuildFilePathFromRules(rules.GetBaseFolder(bVideo), strResult, strFilename, pRecord, strDirectoryRule,
                                     strNameRule, strExtension, false, false, kMaxDownloadPathLength, false);
    }
    // The answer is dropped, so the path is returned even when its folder turns out not to be
    // writable.
    if (bCreateFolder)
        (void)IsFolderWritable(GetPathFolder(strResult));
    return strResult;
}

// The suffix follows the whole name, so "song.mp3" starts out as "song.mp3__duplicateDownloadFile"
// in the same folder, before it is made unique.
CWString MakeDownloadBackupName(const CWString& strTarget)
{
    CWString strBackup = strTarget + u"__duplicateDownloadFile";
    MakeFileNameUnique(strBackup);
    return strBackup;
}

CFileNamingRules::CFileNamingRules() = default;
CFileNamingRules::~CFileNamingRules() = default;

// Each question gets a fresh page object that dies at the end of the calling statement, so the
// getters return strings by value and keep nothing between calls.
std::unique_ptr<CPropertiesFileLocationDlg> CFileNamingRules::Reader()
{
    return std::make_unique<CPropertiesFileLocationDlg>();
}

CWString CFileNamingRules::GetBaseFolder(bool bVideo)
{
    return WithoutTrailingSeparator(bVideo ? Reader()->GetVideoLocation(0) : Reader()->GetRecordedLocation(0));
}

CWString CFileNamingRules::GetFileNameRule(bool bVideo)
{
    return bVideo ? Reader()->GetVideoNameRule() : Reader()->GetAudioNameRule();
}

// The DVD rule takes precedence over the video flag.
CWString CFileNamingRules::GetDirectoryRule(bool bVideo, bool bDVD)
{
    if (bDVD)
        return Reader()->GetDVDDirectoryRule();
    return bVideo ? Reader()->GetVideoDirectoryRule() : Reader()->GetAudioDirectoryRule();
}

CWString CFileNamingRules::GetTempLocation()
{
    return Reader()->GetTempLocation();
}

// Adds placeholders, not numbers, to the front of an audio record's rule. Disc 2, track 5 and the
// rule "[Name]" give "Disc [Disc #] - [Track #] - [Name]"; disc 1 adds no disc part. A rule that
// already contains "disc" or "track" in any case, even inside another word, does not get that part
// again.
void CFileNamingRules::GetFileNamePrefix(CMediaFile* pRecord, CWString& strNameRule)
{
    if (!pRecord || pRecord->GetString(u"Media Type").CompareNoCase(u"Audio") != 0)
        return;
    CWString strPrefix;
    if (pRecord->GetInt(u"Disc #") > 1 && strNameRule.FindNoCase(u"DISC") < 0)
        strPrefix = u"Disc [Disc #] - ";
    if (pRecord->GetInt(u"Track #") > 0 && strNameRule.FindNoCase(u"TRACK") < 0)
        strPrefix += u"[Track #] - ";
    strNameRule = strPrefix + strNameRule;
}

// Keeps the database and the key instead of the record pointer; a null record leaves nullptr and
// -1, for which GetRecord answers null.
IDownloadFile::IDownloadFile(CMediaFile* pRecord)
    : m_pDatabase(pRecord ? pRecord->GetDatabase() : nullptr), m_nFileKey(pRecord ? pRecord->GetKey() : -1)
{
}

IDownloadFile::~IDownloadFile() = default;

CMediaFile* IDownloadFile::GetRecord() const
{
    return m_pDatabase && m_nFileKey >= 0 ? m_pDatabase->GetFileMap()->GetFile(m_nFileKey) : nullptr;
}

// The order matters: the target is chosen first, because the image path is derived from it and the
// backup is taken of whatever lies there. Zero is returned even when the record is gone, and then
// no path has been set.
int IDownloadFile::PreProcess()
{
    CLogScope scope(eLogGeneral, u"IDownloadFile::PreProcess");
    CMediaFile* pRecord = GetRecord();
    if (!pRecord)
        return 0;
    CFileName fileName;
    pRecord->GetFileNameObject(fileName, 0);
    source = fileName.GetPath();
    PrepareTempFilename();
    imageSource = pRecord->GetString(u"Image File");
    // Only an image given as a URL is to be fetched; a local path is cleared, which makes IsValid
    // false.
    if (imageSource.Find(u"://") < 0)
        imageSource.Empty();
    UpdateLibraryFile();
    // An empty backup tells PostProcess that there is no earlier file to put back.
    backup.Empty();
    if (target.IsNotEmpty() && FileExists(target)) {
        // Players have to release the file before it is moved.
        StopZonesPlaying(target);
        backup = MakeDownloadBackupName(target);
        if (!MoveFileAcross(target, backup)) {
            scope.Log(u"The file at the target could not be moved aside");
            backup.Empty();
        }
    }
    (void)IsFolderWritable(GetPathFolder(target));
    return 0;
}

// Sets target to a unique name in the temp folder. Title and extension come from the record's file
// name; failing that, the title is "TempDownload" and the extension is the "File Type" field, or
// empty without a record.
void IDownloadFile::PrepareTempFilename()
{
    CMediaFile* pRecord = GetRecord();
    CFileName fileName;
    if (pRecord)
        pRecord->GetFileNameObject(fileName, 0);
    CWString strTitle = GetPathTitle(fileName.GetPath());
    if (strTitle.IsEmpty())
        strTitle = u"TempDownload";
    CWString strExtension = GetFileTypeOfPath(fileName.GetPath());
    if (strExtension.IsEmpty() && pRecord)
        strExtension = pRecord->GetString(u"File Type");
    // Downloads run side by side, each on its own thread: records without a file name share a title.
    MakeUniqueFileName(target, strTitle, strExtension, true, true, GetTempLocation());
}

// Places the image beside the target under the same title: "/tmp/song.mp3" with a jpg source gives
// "/tmp/song.jpg". If a file with content is already there, both image paths are cleared and
// nothing is fetched; an empty file counts as absent. Needs target to be set.
void IDownloadFile::UpdateLibraryFile()
{
    if (imageSource.IsEmpty())
        return;
    const CWString strImage = GetPathFolder(target) + GetPathTitle(target) + u"." + GetFileTypeOfPath(imageSource);
    if (FileExists(strImage) && GetFileSizeByName(strImage) > 0) {
        imageSource.Empty();
        imageTarget.Empty();
        return;
    }
    imageTarget = strImage;
}

// Speaks of the image alone: true when there is one to fetch and a place for it.
bool IDownloadFile::IsValid()
{
    return imageSource.IsNotEmpty() && imageTarget.IsNotEmpty();
}

// Writes the same two fields as a successful PostProcess, but reads no tags and leaves the backup
// alone.
void IDownloadFile::UpdateRecordFileNames()
{
    CMediaFile* pRecord = GetRecord();
    if (!pRecord)
        return;
    (void)pRecord->SetString(u"Filename", target, true);
    if (IsValid())
        (void)pRecord->SetString(u"Image File", imageTarget, true);
}

// On success the record takes over the target and the backup is deleted; otherwise the target is
// deleted and the backup moved back. A success whose record can no longer be found takes the
// second path. Both return 0.
int IDownloadFile::PostProcess(bool bSuccess)
{
    CMediaFile* pRecord = GetRecord();
    if (bSuccess && pRecord) {
        // The file's own tags are read before the picture that came with it is named: naming it
        // starts a tag write, which must not be read back half done.
        (void)pRecord->SetString(u"Filename", target, true);
        (void)pRecord->UpdateFromFile(true, keepInfo == 0, true);
        if (IsValid())
            (void)pRecord->SetString(u"Image File", imageTarget, true);
        DeleteFileQuietly(backup);
        backup.Empty();
        return 0;
    }
    // The partial download goes first, which frees the path for the earlier file.
    DeleteFileQuietly(target);
    if (backup.IsNotEmpty() && FileExists(backup))
        (void)MoveFileAcross(backup, target);
    backup.Empty();
    return 0;
}

int IDownloadFile::Finalize(int)
{
    return 0;
}

// Zero means no error and gives an empty text; code 5 gives "Failed (5)" where the word is left
// untranslated.
CWString IDownloadFile::GetErrorText(int nCode)
{
    if (nCode == 0)
        return CWString();
    return CWString::FormatNew(u"%s (%d)", Translate(u"Failed"), nCode);
}
