#include "library/root/HVDB.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "library/databases/CurPlaylistDB.h"
#include "library/databases/DatabaseRights.h"
#include "library/databases/RemovableDB.h"
#include "library/databases/ViewStateDB.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/PendingTagWrites.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/organise/FileColumnFactory.h"
#include "library/organise/LibraryServerClient.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/root/DamagedRecords.h"
#include "library/root/DamagedStores.h"
#include "library/root/FieldRef.h"
#include "library/search/KeyCache.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/CommitBehind.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/ThreadId.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kMediaFilesName[] = u"mediafiles.zrd";
constexpr char16_t kBrowserName[] = u"browser.zrd";
constexpr char16_t kRemovableName[] = u"removable.zrd";
constexpr char16_t kPlaylistsName[] = u"playlistx.zrd";
// The list of a save's files while they are put in place as one.
constexpr char16_t kCommitListName[] = u"commit.zrl";
constexpr char16_t kSettingsKey[] = u"HVDB";
constexpr char16_t kGlobalFilterEnabled[] = u"Global Filter Enabled";
constexpr char16_t kGlobalFilter[] = u"Global Filter";

std::optional<std::pair<uint64_t, uint64_t>> FolderIdentity(const CWString& strFolder)
{
    struct stat st;
    if (strFolder.IsEmpty() || ::stat(strFolder.ToUtf8().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return std::pair<uint64_t, uint64_t>(st.st_dev, st.st_ino);
}

// The names RefreshFieldRefs looks up, in the order of EWellKnownField.
constexpr const char16_t* kWellKnownFieldNames[eWellKnownFieldCount] = {
    kFieldFilename,
    kFieldArtist,
    kFieldAlbum,
    kFieldGenre,
    kFieldAlbumArtist,
    kFieldMediaType,
    kFieldTrackNumber,
    kFieldDiscNumber,
    kFieldDuration,
    kFieldDate,
    kFieldImageFile,
    kFieldFileType,
    kFieldDateCreated,
    kFieldMixAlbum,
    kFieldCompleteAlbum,
    kFieldReplayGain,
    kFieldAlbumGain,
    kFieldName,
    kFieldFeedURL,
    kFieldMediaSubType,
    kFieldThumbnailInfo,
    kFieldThumbnailInfoLocal,
    kFieldThumbnailOffsetSmall,
    kFieldThumbnailOffsetMedium,
    kFieldThumbnailOffsetLarge,
    kFieldStackTop,
    kFieldStackFiles,
    kFieldStackView,
};

// Unique over the process, so that a stamp never matches another library's table even when
// that library lives at the same address later.
std::atomic<uint64_t> g_nLastFieldTableStamp{0};

CWString WithTrailingSlash(const CWString& strFolder)
{
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] == u'/')
        return strFolder;
    return strFolder + u'/';
}

bool IsLibraryFileName(const std::string& strName)
{
    const size_t nDot = strName.rfind('.');
    if (nDot == std::string::npos)
        return false;
    const std::string_view svType = std::string_view(strName).substr(nDot + 1);
    return svType == "zrd" || svType == "xml" || svType == "tmp";
}

// The first file of the library (or its folder) that this user may not read, described;
// empty when all can be read.
CWString FindUnreadableLibraryFile(const CWString& strFolder)
{
    if (strFolder.IsEmpty())
        return CWString();
    if (CWString strDenied = DescribeUnreadableForRights(strFolder); strDenied.IsNotEmpty())
        return strDenied;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(strFolder.ToUtf8(), ec)) {
        if (!IsLibraryFileName(entry.path().filename().string()) || !entry.is_regular_file(ec))
            continue;
        if (CWString strDenied = DescribeUnreadableForRights(CWString::FromUtf8(entry.path().string()));
            strDenied.IsNotEmpty())
            return strDenied;
    }
    return CWString();
}

// Removes the library files directly in the folder; a link is removed itself.
bool DeleteLibraryFiles(const std::string& strFolder)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(strFolder, ec);
    if (ec)
        return ec == std::errc::no_such_file_or_directory;
    bool bAllDeleted = true;
    for (const auto& entry : it) {
        const std::string strName = entry.path().filename().string();
        if (!IsLibraryFileName(strName))
            continue;
        const std::filesystem::file_type eType = entry.symlink_status(ec).type();
        if (ec || eType == std::filesystem::file_type::directory)
            continue;
        if (::unlink(entry.path().c_str()) != 0 && errno != ENOENT)
            bAllDeleted = false;
    }
    return bAllDeleted;
}

} // namespace

HVDB::HVDB(const CWString& strName, const CWString& strFolder)
    : m_strName(strName), m_strFolder(WithTrailingSlash(strFolder))
{
    m_spColumnFactory = std::make_unique<CFileColumnFactory>(this);
    m_spPlaylistFactory = std::make_unique<CPlaylistFactory>();
    m_spServerClient = std::make_unique<CLibraryServerClient>(this);
    m_spCommitBehind = std::make_unique<CCommitBehind>();
    m_spDamagedRecords = std::make_unique<CDamagedRecords>(this);
    NewFieldTableStamp();
    CSettingsKey key;
    if (OpenSettingsKey(kSettingsKey, key)) {
        m_bGlobalFilterEnabled = key.ReadInt(kGlobalFilterEnabled, 0) != 0;
        m_strGlobalFilter = key.ReadString(kGlobalFilter);
    }
}

HVDB::~HVDB()
{
    DropThumbnailsDB();
    if (m_spMFDB)
        m_spMFDB->GetFileMap()->StopTagSaveHelper();
    CScopedLock lock(m_csDatabase);
    DropDatabasesLocked();
}

// ---- Names and folders

CWString HVDB::GetLibraryName() const
{
    CScopedLock lock(m_csDatabase);
    return m_strName;
}

void HVDB::SetLibraryName(const CWString& strName)
{
    CScopedLock lock(m_csDatabase);
    m_strName = strName;
}

CWString HVDB::GetLibraryFolder() const
{
    CScopedLock lock(m_csDatabase);
    return m_strFolder;
}

void HVDB::SetLibraryFolder(const CWString& strFolder)
{
    CScopedLock lock(m_csDatabase);
    m_strFolder = WithTrailingSlash(strFolder);
}

CWString HVDB::GetLibrarySettingsPath() const
{
    const CWString strName = GetLibraryName();
    return CWString(u"Library Specific\\") + (strName.IsEmpty() ? CWString(u"Invalid Library") : strName);
}

CWString HVDB::GetConnectedLibraryFolder()
{
    return GetSharedDataFolder() + u"Connected Library/";
}

CWString HVDB::GetReadOnlyFolder()
{
    return GetSharedDataFolder() + u"Read-Only Library/";
}

CWString HVDB::GetPartyModeFolder()
{
    return GetSharedDataFolder() + u"Party Mode Library/";
}

bool HVDB::ClearLibraryFolder(const CWString& strFolder)
{
    if (strFolder.IsEmpty())
        return false;
    const CWString strRoot = WithTrailingSlash(strFolder);
    bool bCleared = true;
    for (const char16_t* pszSubFolder : {u"Cache", u"Thumbnails", u"Logs"}) {
        if (!DeleteFolderTree(strRoot + pszSubFolder))
            bCleared = false;
    }
    return DeleteLibraryFiles(strRoot.ToUtf8()) && bCleared;
}

// ---- Databases

CMediaDatabase* HVDB::GetMFDB()
{
    CScopedLock lock(m_csDatabase);
    if (!m_spMFDB) {
        m_spMFDB = std::make_unique<CMediaDatabase>(this);
        NewFieldTableStamp();
    }
    return m_spMFDB.get();
}

CFieldArray* HVDB::GetFieldArray()
{
    return GetMFDB()->GetFieldArray();
}

CMediaFileMap* HVDB::GetFileMap()
{
    return GetMFDB()->GetFileMap();
}

CBrowserDB* HVDB::GetBSDB()
{
    CScopedLock lock(m_csDatabase);
    if (!m_spBSDB)
        m_spBSDB = std::make_unique<CBrowserDB>(this);
    return m_spBSDB.get();
}

CPlaylistsExDB* HVDB::GetPLDB()
{
    CScopedLock lock(m_csDatabase);
    if (!m_spPLDB)
        m_spPLDB = std::make_unique<CPlaylistsExDB>(this);
    return m_spPLDB.get();
}

CRemovableDB* HVDB::GetRMDB()
{
    CScopedLock lock(m_csDatabase);
    if (!m_spRMDB)
        m_spRMDB = std::make_unique<CRemovableDB>(this);
    return m_spRMDB.get();
}

CViewStateDB* HVDB::GetVSDB()
{
    CScopedLock lock(m_csDatabase);
    if (!m_spVSDB)
        m_spVSDB = std::make_unique<CViewStateDB>(this);
    return m_spVSDB.get();
}

CCurPlaylistDB* HVDB::GetCPLDB(int nZone)
{
    CScopedLock lock(m_csDatabase);
    nZone = std::max(nZone, 0);
    while (m_aCPLDBs.GetCount() <= nZone)
        m_aCPLDBs.Add(nullptr);
    if (!m_aCPLDBs[nZone])
        m_aCPLDBs[nZone] = std::make_unique<CCurPlaylistDB>(this, nZone);
    return m_aCPLDBs[nZone].get();
}

void HVDB::RemoveFromZonePlaylists(int nKey)
{
    // The host hears of stopped zones without this lock held: stopping a zone may wait for
    // another thread.
    std::vector<CCurPlaylistDB*> apPlaylists;
    {
        CScopedLock lock(m_csDatabase);
        for (const auto& spPlaylist : m_aCPLDBs) {
            if (spPlaylist)
                apPlaylists.push_back(spPlaylist.get());
        }
    }
    for (CCurPlaylistDB* pPlaylist : apPlaylists)
        (void)pPlaylist->RemoveKey(nKey);
}

CDatabaseRights* HVDB::GetDatabaseRights()
{
    CScopedLock lock(m_csDatabase);
    if (!m_spRights)
        m_spRights = std::make_unique<CDatabaseRights>(this);
    return m_spRights.get();
}

CThumbnailsDatabase* HVDB::GetThumbnailsDB()
{
    CScopedLock lock(m_csDatabase);
    if (!m_spThumbnailsDB)
        m_spThumbnailsDB = std::make_unique<CThumbnailsDatabase>(this);
    return m_spThumbnailsDB.get();
}

void HVDB::DropThumbnailsDB()
{
    std::unique_ptr<CThumbnailsDatabase> spThumbnails;
    {
        CScopedLock lock(m_csDatabase);
        spThumbnails = std::move(m_spThumbnailsDB);
    }
    spThumbnails.reset();
}

bool HVDB::IsServerClient() const
{
    return m_spServerClient && m_spServerClient->IsConnected();
}

bool HVDB::IsPartyMode()
{
    return GetDatabaseRights()->IsPartyMode();
}

// ---- Load, save, unload

void HVDB::SetRequestedRights(bool bReadOnly, int nPartyMode)
{
    CScopedLock lock(m_csDatabase);
    m_bReadOnlyRequested = bReadOnly;
    m_nPartyModeRequested = nPartyMode;
}

bool HVDB::Load()
{
    CScopedLock lock(m_csDatabase);
    CLogScope scope(eLogDatabase, u"HVDB::Load");
    m_strLastError.Empty();
    {
        std::lock_guard damagedLock(m_mutexDamaged);
        m_aDamagedFiles.clear();
    }
    m_spDamagedRecords->Clear();
    // What was loaded before goes unsaved, as Unload(false) lets it go; a save's files still
    // on their way land first.
    (void)m_spCommitBehind->Wait();
    m_bLoaded = false;
    if (IsServerLibraryPath(m_strFolder) && !ConnectToServer(scope))
        return false;
    // A file this user may not read is no damage: nothing is loaded, set aside or written.
    if (const CWString strDenied = FindUnreadableLibraryFile(m_strFolder); strDenied.IsNotEmpty()) {
        m_bLoadFailed = true;
        m_strLastError = CWString::FormatNew(
            Translate(u"The library cannot be read: you lack the right to read %s. Nothing in the library was "
                      u"changed.")
                .GetString(),
            strDenied);
        scope.Log(u"Result: 0 (%s)", m_strLastError);
        return false;
    }
    CDatabaseRights* pRights = GetDatabaseRights();
    if (m_nPartyModeRequested >= 0)
        pRights->SetPartyMode(m_nPartyModeRequested != 0);
    // May switch the library folder to a read-only or party-mode copy: paths come after it.
    if (!pRights->UpdateBeforeLoad(m_bReadOnlyRequested)) {
        m_bLoadFailed = true;
        scope.Log(u"Result: 0 (rights)");
        return false;
    }
    m_oFolderIdentity = FolderIdentity(m_strFolder);
    // The folder is this process's now (or its own copy): no save but a killed one left these.
    // A group that was being put in place is finished first; the rest never reached its list.
    if (FinishInterruptedCommit(m_strFolder + kCommitListName))
        scope.Log(u"The files of an interrupted save were put in place");
    if (const int nRemoved = RemoveUnfinishedSaveFiles(m_strFolder))
        scope.Log(u"%d files of unfinished saves removed", nRemoved);
    (void)GetRMDB()->Load(m_strFolder + kRemovableName);
    (void)GetPLDB()->Load(m_strFolder + kPlaylistsName);
    const CWString strFileName = m_strFolder + kMediaFilesName;
    const bool bLoaded = GetMFDB()->Load(strFileName);
    RefreshFieldRefs();
    // All the stores at once, in parallel, rather than one by one as each is first read.
    if (bLoaded) {
        // The thumbnails' stores are written beside them, but by this library only when it
        // is not a copy: only then are unfinished saves there its own.
        if (!pRights->IsReadOnly() && !pRights->IsPartyMode()) {
            if (const int nRemoved = RemoveUnfinishedSaveFiles(GetThumbnailsDB()->GetThumbnailFolder()))
                scope.Log(u"%d files of unfinished saves removed beside the thumbnails", nRemoved);
        }
        GetFieldArray()->LoadDataHolders();
        NoteDamagedStores(*this);
        m_spDamagedRecords->LoadSaved(m_strFolder);
        AddLegacyMemberships();
    }
    const int nResumedTagWrites = bLoaded ? ResumePendingTagWrites(*this, m_strFolder) : 0;
    // The view schemes are not the library: without them it still opens, with its defaults.
    if (!GetBSDB()->LoadFile(m_strFolder + kBrowserName))
        scope.Log(u"The view schemes could not be read");
    // A store that could not be read starts empty: the views fall back to their defaults.
    if (!GetVSDB()->Open(m_strFolder))
        scope.Log(u"The view state could not be read");
    // A damaged current playlist loads empty and is not written over until it changes.
    for (int nZone = 0; nZone < std::max(m_nZoneCount, 1); ++nZone) {
        if (!GetCPLDB(nZone)->Load())
            scope.Log(u"The current playlist of zone %d could not be read", nZone);
    }

    m_bLoadFailed = !bLoaded;
    m_bLoaded = bLoaded;
    // Once the library is usable: the upgrade reads and writes records like any user.
    if (bLoaded) {
        m_spServerClient->AdaptPathsToServer();
        UpgradeStackFields(this);
    }
    // The edits a killed run saved but never wrote go to their files now.
    if (nResumedTagWrites > 0)
        (void)GetFileMap()->FlushPendingTagWrites(false, 1);
    if (!bLoaded && m_strLastError.IsEmpty())
        m_strLastError = CWString::FormatNew(Translate(u"The library file %s could not be read.").GetString(),
                                             strFileName);
    scope.Log(u"Result: %d", bLoaded ? 1 : 0);
    return bLoaded;
}

bool HVDB::ConnectToServer(CLogScope& scope)
{
    // Without a connection there is no library to load: the folder stays empty.
    const CWString strServerPath = m_strFolder;
    m_strFolder.Empty();
    if (m_spServerClient->SetPath(strServerPath))
        (void)m_spServerClient->Connect();
    if (m_strFolder.IsEmpty()) {
        m_bLoadFailed = true;
        m_strLastError = CWString::FormatNew(Translate(u"The library file %s could not be read.").GetString(),
                                             strServerPath);
        scope.Log(u"Result: 0 (no library server)");
        return false;
    }
    return true;
}

bool HVDB::Save(bool bCleanUp, bool bForce, ECommit eCommit)
{
    CScopedLock lock(m_csDatabase);
    // The files of the saves before go in place first, in their order: what they could not
    // put there so far is written again now.
    (void)MarkUncommitted(m_spCommitBehind->TakeFailed());
    CLogScope scope(eLogDatabase, u"HVDB::Save");
    m_strSaveError.Empty();
    if (m_bLoadFailed || m_strFolder.IsEmpty()) {
        scope.Log(u"No library folder, or the last load failed: nothing is written");
        return false;
    }
    // Written there, the changed files alone would stand for the whole library at the next load.
    if (!IsLibraryFolderInPlace()) {
        m_strSaveError = Translate(u"the folder is gone, or another folder stands in its place, since the library "
                                   u"was loaded (it was removed or renamed, or its disk unmounted), so nothing was "
                                   u"written there");
        scope.Log(u"The library folder %s is gone or replaced: nothing is written, the library stays in memory",
                  m_strFolder);
        return false;
    }
    bool bSaved = true;
    if (bCleanUp && m_spPLDB)
        m_spPLDB->CleanUpAllPlaylists(false);
    if (bCleanUp)
        GetThumbnailsDB()->CleanUp();
    // Scroll positions, selections and searches live only until a save with clean-up.
    if (bCleanUp && m_spVSDB)
        m_spVSDB->Clear(true);
    if (m_spMFDB)
        (void)m_spMFDB->GetFileMap()->FlushPendingTagWrites(false, 1);
    CMediaInfoArray zoneFiles(this);
    for (int nZone = 0; nZone < m_aCPLDBs.GetCount(); ++nZone) {
        if (CCurPlaylistDB* pPlaylist = m_aCPLDBs[nZone].get()) {
            if (!pPlaylist->Save())
                bSaved = false;
            zoneFiles.Append(pPlaylist->GetList());
        }
    }
    if (m_spMFDB) {
        m_spMFDB->RemoveTemporaryFiles(&zoneFiles);
        // Before the records: a kill between the two then rewrites a tag at worst, and never
        // leaves a saved edit that no file will get.
        if (!SavePendingTagWrites(*this, m_strFolder))
            bSaved = false;
    }
    // The playlists go in place with the records and stores, as one group: now or behind.
    std::vector<CWrittenContainer> aWritten;
    if (m_spPLDB && m_spPLDB->IsSaveHeldBack()) {
        scope.Log(u"The damaged playlists file is not written over without the user's leave");
    } else if (m_spPLDB && (bForce || m_spPLDB->IsChanged())) {
        if (m_spPLDB->Save(m_strFolder + kPlaylistsName, bForce, &aWritten.emplace_back()) == 0) {
            aWritten.pop_back();
            bSaved = false;
        }
    }
    if (m_spMFDB ? !SaveMediaDatabase(bForce, eCommit, std::move(aWritten))
                 : !CommitSaved(std::move(aWritten), eCommit))
        bSaved = false;
    // Like the media database, the removable media answer false when nothing was written.
    if (m_spRMDB && (bForce || m_spRMDB->IsChanged()) && !m_spRMDB->Save(m_strFolder + kRemovableName, bForce))
        bSaved = false;
    if (m_spBSDB && (bForce || m_spBSDB->IsDirty()) && !m_spBSDB->SaveFile(m_strFolder + kBrowserName))
        bSaved = false;
    if (m_spVSDB && !m_spVSDB->SaveIndexes(bForce))
        bSaved = false;
    scope.Log(u"Result: %d", bSaved ? 1 : 0);
    return bSaved;
}

bool HVDB::IsLibraryFolderInPlace() const
{
    CScopedLock lock(m_csDatabase);
    return !m_oFolderIdentity || FolderIdentity(m_strFolder) == m_oFolderIdentity;
}

CWString HVDB::GetSaveError() const
{
    CScopedLock lock(m_csDatabase);
    return m_strSaveError;
}

bool HVDB::IsClearable()
{
    const CDatabaseRights* pRights = GetDatabaseRights();
    CScopedLock lock(m_csDatabase);
    return IsLoaded() && !m_bLoadFailed && !IsServerClient() && !pRights->IsReadOnly() && !pRights->IsPartyMode();
}

bool HVDB::ClearLibrary(bool bRevertFields)
{
    CLogScope scope(eLogDatabase, u"HVDB::ClearLibrary");
    if (!IsClearable()) {
        scope.Log(u"The library may not be cleared: nothing changes");
        return false;
    }
    CMediaDatabase* pMFDB = GetMFDB();
    // Tag edits made before the clear still reach their files.
    (void)pMFDB->GetFileMap()->FlushPendingTagWrites(true, 1);
    std::vector<CCurPlaylistDB*> apZones;
    {
        CScopedLock lock(m_csDatabase);
        for (const auto& spPlaylist : m_aCPLDBs) {
            if (spPlaylist)
                apZones.push_back(spPlaylist.get());
        }
    }
    // The host stops a zone without the lock held: stopping may wait for another thread.
    for (CCurPlaylistDB* pPlaylist : apZones) {
        CallHost(eHostStopZone, pPlaylist->GetZone());
        CScopedLock lock(m_csDatabase);
        pPlaylist->SetFiles(CMediaInfoArray(this));
    }
    {
        CScopedLock lock(m_csDatabase);
        pMFDB->RemoveAllFiles();
        m_spDamagedRecords->Clear();
        if (bRevertFields)
            pMFDB->GetFieldArray()->RevertToDefaultFields();
    }
    CThumbnailsDatabase* pThumbnails = GetThumbnailsDB();
    pThumbnails->ResetPartialThumbnails();
    (void)pThumbnails->EraseAll(false);
    const bool bSaved = Save(true, true);
    scope.Log(u"Fields reverted: %d; saved: %d", bRevertFields ? 1 : 0, bSaved ? 1 : 0);
    CallHost(eHostPlaylistsChanged);
    return bSaved;
}

bool HVDB::SaveMediaDatabase(bool bForce, ECommit eCommit, std::vector<CWrittenContainer> aWritten)
{
    CLogScope scope(eLogDatabase, u"HVDB::SaveMediaDatabase");
    if (m_spMFDB->IsSaveHeldBack()) {
        scope.Log(u"The library file read in part is not written over without the user's leave");
        return CommitSaved(std::move(aWritten), eCommit);
    }
    // The marks go first: stores written without them would leave names that hide their loss.
    if (!m_spDamagedRecords->Save(m_strFolder)) {
        scope.Log(u"The marks of damaged file names could not be written: the records are not saved");
        (void)CommitSaved(std::move(aWritten), eCommit);
        return false;
    }
    // CMediaDatabase::Save answers false also when it had nothing to write.
    bool bSaved = !(bForce || m_spMFDB->IsChanged()) ||
                  m_spMFDB->Save(bForce, m_strFolder + kMediaFilesName, &aWritten);
    if (!CommitSaved(std::move(aWritten), eCommit))
        bSaved = false;
    if (bSaved)
        m_spDamagedRecords->RemoveFileWhenUnmarked(m_strFolder);
    return bSaved;
}

bool HVDB::CommitSaved(std::vector<CWrittenContainer> aWritten, ECommit eCommit)
{
    m_spCommitBehind->Start(std::move(aWritten), m_strFolder + kCommitListName);
    return eCommit == ECommit::Behind || FinishCommitsBehind();
}

bool HVDB::FinishCommitsBehind()
{
    CScopedLock lock(m_csDatabase);
    return MarkUncommitted(m_spCommitBehind->Wait());
}

bool HVDB::MarkUncommitted(const std::vector<CWString>& astrFailed)
{
    for (const CWString& strTarget : astrFailed) {
        LogLine(eLogDatabase, u"HVDB::FinishCommitsBehind", u"Not put in place: %s", strTarget);
        if (strTarget == m_strFolder + kPlaylistsName) {
            if (m_spPLDB)
                m_spPLDB->MarkUnsaved();
        } else if (m_spMFDB) {
            m_spMFDB->MarkUnsaved(strTarget, m_strFolder + kMediaFilesName);
        }
    }
    return astrFailed.empty();
}

// ---- Damaged files

CWString HVDB::NoteDamagedFile(const CWString& strPath, const CWString& strLost)
{
    SDamagedFile damaged{strPath, KeepDamagedFile(strPath), strLost};
    NoteDamagedFile(damaged);
    return damaged.m_strKeptAs;
}

void HVDB::NoteDamagedFile(const SDamagedFile& damaged)
{
    LogLine(eLogDatabase, u"HVDB::NoteDamagedFile", u"Damaged file: %s; not read: %s; kept as: %s", damaged.m_strPath,
            damaged.m_strLost,
            damaged.m_strKeptAs.IsEmpty() ? CWString(u"(no copy could be made)") : damaged.m_strKeptAs);
    std::lock_guard lock(m_mutexDamaged);
    m_aDamagedFiles.push_back(damaged);
}

std::vector<SDamagedFile> HVDB::GetDamagedFiles() const
{
    std::lock_guard lock(m_mutexDamaged);
    return m_aDamagedFiles;
}

void HVDB::ReportDamagedFiles()
{
    const std::vector<SDamagedFile> aDamaged = GetDamagedFiles();
    if (aDamaged.empty())
        return;
    CWString strText = Translate(u"Some files of the library are damaged. Everything that could be read was loaded, "
                                 u"and each damaged file was kept beside it as it was.");
    strText += u"\r\n";
    for (const SDamagedFile& damaged : aDamaged) {
        strText += u"\r\n";
        if (damaged.m_strKeptAs.IsNotEmpty())
            strText += CWString::FormatNew(Translate(u"%s: could not read %s. Kept as %s.").GetString(),
                                           damaged.m_strPath, damaged.m_strLost, damaged.m_strKeptAs);
        else
            strText += CWString::FormatNew(
                Translate(u"%s: could not read %s. No copy of it could be kept.").GetString(), damaged.m_strPath,
                damaged.m_strLost);
    }
    const CWString strCaption = Translate(u"Damaged Library Files");
    // What waits for the user's leave: the files read in part, and the records showing a loss.
    int nUnreadRecords = 0;
    bool bPlaylistsHeldBack = false;
    int nMarkedNames = 0;
    int nLostValues = 0;
    {
        CScopedLock lock(m_csDatabase);
        nUnreadRecords = m_spMFDB && m_spMFDB->IsSaveHeldBack() ? m_spMFDB->GetFileMap()->GetUnreadRecordCount() : 0;
        bPlaylistsHeldBack = m_spPLDB && m_spPLDB->IsSaveHeldBack();
        nMarkedNames = m_spDamagedRecords->GetMarkedCount();
        nLostValues = m_spDamagedRecords->GetLostValueCount();
    }
    if (nUnreadRecords == 0 && !bPlaylistsHeldBack && nMarkedNames == 0 && nLostValues == 0) {
        ShowMessageBox(strText, strCaption);
        return;
    }
    strText += u"\r\n";
    auto addCounted = [&strText](int nCount, const CWString& strFormat) {
        if (nCount > 0)
            strText += u"\r\n" + CWString::FormatNew(strFormat.GetString(), nCount);
    };
    addCounted(nUnreadRecords, Translate(u"The library file could be read only in part: %d files were not read, and "
                                         u"saving what was read in its place takes them out of the library."));
    if (bPlaylistsHeldBack)
        strText += u"\r\n" + Translate(u"The playlists file could be read only in part.");
    addCounted(nMarkedNames, Translate(u"The file names of %d files are built from values that were lost. Until a "
                                       u"sound copy of the damaged file is put back, they show \"<damaged ...>\" for "
                                       u"the lost part, and no library check removes them."));
    addCounted(nLostValues, Translate(u"%d files lack values that the damaged files may have held. Until a sound copy "
                                      u"of the damaged file is put back, or the values are given again, each load "
                                      u"tells of them."));
    strText += u"\r\n\r\n";
    strText += Translate(u"Accept what was read, and save it in place of the damaged files (file names keep what they "
                         u"show now)? If not, a file read in part is left as it is, changes to what it holds are not "
                         u"saved until the library is loaded again, and the names and values showing a loss stay "
                         u"marked.");
    if (AskMessageBox(strText, strCaption, MB_YESNO, IDNO) != IDYES)
        return;
    CScopedLock lock(m_csDatabase);
    if (m_spMFDB)
        m_spMFDB->AllowRepairedSave();
    if (m_spPLDB)
        m_spPLDB->AllowRepairedSave();
    m_spDamagedRecords->AcceptLoss();
}

bool HVDB::Unload(bool bSave)
{
    bool bSaved = true;
    if (bSave) {
        CScopedLock lock(m_csDatabase);
        // A library that did not load has nothing to write: that is no failed save.
        bSaved = Save(false, false) || !m_bLoaded.load();
    }
    DropThumbnailsDB();
    if (m_spMFDB)
        m_spMFDB->GetFileMap()->StopTagSaveHelper();
    CScopedLock lock(m_csDatabase);
    DropDatabasesLocked();
    // After the save: releasing puts the root back on the folder it was asked to load.
    if (m_spRights)
        m_spRights->Release();
    m_bLoadFailed = false;
    return bSaved;
}

void HVDB::DropDatabasesLocked()
{
    // A save's files still on their way land before anything is dropped or loaded again.
    (void)m_spCommitBehind->Wait();
    // Unloaded first: nothing is written while the records go.
    m_bLoaded = false;
    m_spVSDB.reset();
    // Views, their history and the tree keep the view-scheme database by its address, also
    // while another library (or the party copy) loads: it stays, emptied.
    if (m_spBSDB)
        m_spBSDB->Clear();
    m_spPLDB.reset();
    m_aCPLDBs.RemoveAll();
    m_spRMDB.reset();
    // Their indexes are written while the media database still knows its identity.
    m_mapCaches.RemoveAll();
    std::fill(std::begin(m_apCachedFields), std::end(m_apCachedFields), nullptr);
    if (m_spMFDB) {
        // Records reach their stores through the field table: they go first.
        m_spMFDB->GetFileMap()->RemoveAll();
        m_spMFDB.reset();
    }
    NewFieldTableStamp();
}

// ---- Fields

void HVDB::NewFieldTableStamp()
{
    m_nFieldTableStamp.store(g_nLastFieldTableStamp.fetch_add(1) + 1, std::memory_order_release);
}

void HVDB::RefreshFieldRefs()
{
    CScopedLock lock(m_csDatabase);
    const CFieldArray* pFields = GetFieldArray();
    for (int i = 0; i < eWellKnownFieldCount; ++i)
        m_apCachedFields[i] = pFields->FindField(kWellKnownFieldNames[i]);
    NewFieldTableStamp();
}

CLibraryField* HVDB::ResolveFieldRef(const CFieldRef& ref)
{
    CScopedLock lock(m_csDatabase);
    const CFieldArray* pFields = GetFieldArray();
    const int nIndex = ref.GetIndex();
    if (nIndex >= 0)
        return nIndex < pFields->GetCount() ? pFields->GetAt(nIndex) : nullptr;
    return pFields->FindField(ref.GetName());
}

void HVDB::InvalidateCachedField(const CWString& strFieldName)
{
    CScopedLock lock(m_csDatabase);
    for (auto& node : m_mapCaches)
        node.m_value->InvalidateField(strFieldName);
}

CKeyCache* HVDB::GetCache(const CWString& strName)
{
    CScopedLock lock(m_csDatabase);
    auto* pNode = m_mapCaches.Find(strName);
    if (pNode)
        return pNode->m_value.get();
    auto pCache = std::make_unique<CKeyCache>(this, GetLibraryFolder() + u"Cache/" + strName + u"/");
    CKeyCache* pResult = pCache.get();
    m_mapCaches.SetAt(strName, std::move(pCache));
    return pResult;
}

CWString HVDB::GetLibraryIdentity()
{
    CScopedLock lock(m_csDatabase);
    return GetMFDB()->GetGuid();
}

void HVDB::SetColumnFactory(std::unique_ptr<CFileColumnFactory> pFactory)
{
    CScopedLock lock(m_csDatabase);
    m_spColumnFactory = std::move(pFactory);
}

void HVDB::SetPlaylistFactory(std::unique_ptr<CPlaylistFactory> pFactory)
{
    CScopedLock lock(m_csDatabase);
    m_spPlaylistFactory = std::move(pFactory);
}

// Records of old libraries delivered their playlist memberships: they fill the playlists.
void HVDB::AddLegacyMemberships()
{
    CMediaFileMap* pMap = GetFileMap();
    const CDynArray<SPlaylistMembership>& aMemberships = pMap->GetLegacyMemberships();
    if (aMemberships.IsEmpty())
        return;
    CPlaylistsExDB* pPlaylists = GetPLDB();
    for (const SPlaylistMembership& membership : aMemberships)
        pPlaylists->AddFileToPlaylist(pMap->GetFile(membership.m_nKey), membership.m_nPlaylistId,
                                      membership.m_nPosition, false, true);
    pPlaylists->CleanUpAllPlaylists(true);
    pMap->ClearLegacyMemberships();
}

// ---- Cancel flags

void HVDB::RegisterSearchThread(uint64_t nThreadId)
{
    CScopedLock lock(m_csDatabase);
    m_mapSearchThreads.SetAt(nThreadId, 0);
}

void HVDB::UnregisterSearchThread(uint64_t nThreadId)
{
    CScopedLock lock(m_csDatabase);
    m_mapSearchThreads.RemoveKey(nThreadId);
}

void HVDB::CancelSearchThread(uint64_t nThreadId)
{
    CScopedLock lock(m_csDatabase);
    if (auto* pNode = m_mapSearchThreads.Find(nThreadId))
        pNode->m_value = 1;
}

bool HVDB::IsSearchCancelled(uint64_t nThreadId)
{
    CScopedLock lock(m_csDatabase);
    const auto* pNode = m_mapSearchThreads.Find(nThreadId);
    return pNode && pNode->m_value != 0;
}

bool HVDB::IsCurrentThreadCancelled()
{
    return IsSearchCancelled(GetCurrentThreadId());
}

// ---- The global filter

CWString HVDB::GetGlobalFilter(bool bEnabledOnly) const
{
    CScopedLock lock(m_csDatabase);
    if (bEnabledOnly && !m_bGlobalFilterEnabled)
        return CWString();
    return m_strGlobalFilter;
}

void HVDB::SetGlobalFilter(bool bEnabled, const CWString& strSearch)
{
    {
        CScopedLock lock(m_csDatabase);
        m_bGlobalFilterEnabled = bEnabled;
        m_strGlobalFilter = strSearch;
    }
    CSettingsKey key;
    if (!OpenSettingsKey(kSettingsKey, key, kSettingsCreate))
        return;
    key.WriteInt(kGlobalFilterEnabled, bEnabled ? 1 : 0);
    key.WriteString(kGlobalFilter, strSearch);
}

// ---- Host callback

void HVDB::SetHostCallback(HostCallback pCallback, void* pContext)
{
    CScopedLock lock(m_csDatabase);
    m_pHostCallback = pCallback;
    m_pHostContext = pContext;
}

int64_t HVDB::CallHost(int nCode, intptr_t nValue1, intptr_t nValue2) const
{
    HostCallback pCallback;
    void* pContext;
    {
        CScopedLock lock(m_csDatabase);
        pCallback = m_pHostCallback;
        pContext = m_pHostContext;
    }
    return pCallback ? pCallback(pContext, nCode, nValue1, nValue2) : 0;
}

// ---- Files being moved

void HVDB::AddMovingFile(const CWString& strPath)
{
    CScopedLock lock(m_csDatabase);
    m_setMovingFiles.SetAt(strPath, 1);
}

void HVDB::RemoveMovingFile(const CWString& strPath)
{
    CScopedLock lock(m_csDatabase);
    m_setMovingFiles.RemoveKey(strPath);
}

bool HVDB::IsFileMoving(const CWString& strPath)
{
    CScopedLock lock(m_csDatabase);
    return m_setMovingFiles.Contains(strPath);
}
