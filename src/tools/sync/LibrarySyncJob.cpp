#include "tools/sync/LibrarySyncJob.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/Encoding.h"
#include "core/ScopedLock.h"
#include "core/TextFormat.h"
#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ActionProgress.h"
#include "library/organise/LibraryServerClient.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/net/HttpRequest.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/sync/SyncFromLibraryServerDlg.h"
#include "tools/tagging/FilePathRules.h"
#include "ui/main/commands/FileCommandHelper.h"

namespace {

constexpr int kCodeFinished = 1;
constexpr char16_t kJobName[] = u"Library Sync";
// The views an import refreshes when it ends: the lists of files and their categories.
constexpr intptr_t kUpdateViewsForLibraryFiles = 14;

const char16_t* const kUnmergedFields[] = {u"Filename",
                                           u"Thumbnail Info",
                                           u"Thumbnail Info (Local)",
                                           u"Thumbnail Offset Small",
                                           u"Thumbnail Offset Medium",
                                           u"Thumbnail Offset Large"};

bool IsUnmergedField(const CLibraryField* pField)
{
    return std::any_of(std::begin(kUnmergedFields), std::end(kUnmergedFields),
                       [&](const char16_t* pszName) { return pField->m_strName.CompareNoCase(pszName) == 0; });
}

// The folder the rule's text names before its first expression: every target must stay in it.
CWString FixedFolderOf(const CWString& strRule)
{
    const int nBracket = strRule.Find(u'[');
    const CWString strFixed = nBracket < 0 ? strRule : strRule.Left(nBracket);
    const int nSlash = strFixed.ReverseFind(u'/');
    return nSlash < 0 ? CWString() : strFixed.Left(nSlash + 1);
}

bool IsUnderFolder(const CWString& strPath, const CWString& strFolder)
{
    // Without "." or ".." levels and doubled separators the texts are already normal: the
    // folder (ending in "/") must lead the path.
    const auto fnPlain = [](const CWString& str) {
        const std::u16string_view sv = str.View();
        for (size_t i = 1; i < sv.size(); ++i)
            if (sv[i - 1] == u'/' && (sv[i] == u'.' || sv[i] == u'/'))
                return false;
        return true;
    };
    if (strFolder.GetLength() > 0 && strFolder[strFolder.GetLength() - 1] == u'/' && fnPlain(strPath) &&
        fnPlain(strFolder))
        return strPath.GetLength() > strFolder.GetLength() && strPath.StartsWith(strFolder, ECase::Sensitive);
    const std::filesystem::path path = std::filesystem::path(strPath.ToUtf8()).lexically_normal();
    const std::filesystem::path folder = std::filesystem::path(strFolder.ToUtf8()).lexically_normal();
    const auto [itFolder, itPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    // A folder path ends in an empty component after its last "/".
    return (itFolder == folder.end() || (std::next(itFolder) == folder.end() && itFolder->empty())) &&
           itPath != path.end();
}

// The title of the name part of a path on the other PC, whichever separator it uses: the name
// without its extension (a name that starts with its only dot keeps it).
std::u16string_view RemoteTitle(std::u16string_view svPath)
{
    const size_t nSlash = svPath.find_last_of(u"/\\");
    const std::u16string_view svName = nSlash == std::u16string_view::npos ? svPath : svPath.substr(nSlash + 1);
    const size_t nDot = svName.rfind(u'.');
    return nDot == std::u16string_view::npos || nDot == 0 ? svName : svName.substr(0, nDot);
}

// Whether two texts are the same, compared as one block, not unit by unit: the long folder
// texts an album's files share are compared file after file.
bool SameText(std::u16string_view svA, std::u16string_view svB)
{
    return svA.size() == svB.size() && std::memcmp(svA.data(), svB.data(), svA.size() * sizeof(char16_t)) == 0;
}

// Whether a file is on this PC. A missing folder settles every file below it with one look,
// so a first sync into an empty location costs a stat per folder, not per file.
class CLocalPresence {
public:
    bool FileExists(const CWString& strPath)
    {
        const int nSlash = strPath.ReverseFind(u'/');
        if (nSlash > 0 && !FolderMayExist(strPath.View().substr(0, size_t(nSlash))))
            return false;
        return ::FileExists(strPath);
    }

private:
    bool FolderMayExist(std::u16string_view svFolder)
    {
        // An album's files come one after another: the last folder answers most.
        if (!m_pLast || !SameText(m_pLast->first, svFolder))
            m_pLast = &LookAt(svFolder);
        return m_pLast->second;
    }

    // A folder below a missing one is missing too: each level is looked at once, from the
    // top, so a first sync into an empty location costs a stat for its first missing level.
    const std::pair<const std::u16string, bool>& LookAt(std::u16string_view svFolder)
    {
        std::u16string strFolder(svFolder);
        auto it = m_mapFolders.find(strFolder);
        if (it != m_mapFolders.end())
            return *it;
        const size_t nSlash = svFolder.rfind(u'/');
        bool bMayExist = nSlash == 0 || nSlash == std::u16string_view::npos ||
                         LookAt(svFolder.substr(0, nSlash)).second;
        if (bMayExist) {
            struct stat st {};
            const std::string strUtf8 = CWString(svFolder.data(), int(svFolder.size())).ToUtf8();
            bMayExist = ::stat(strUtf8.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
        }
        return *m_mapFolders.emplace(std::move(strFolder), bMayExist).first;
    }

    std::unordered_map<std::u16string, bool> m_mapFolders;
    const std::pair<const std::u16string, bool>* m_pLast = nullptr;
};

// Analysed files waiting for their records in the local library: a batch takes its lock once,
// briefly enough that its other users hardly wait.
class CLocalFileBatch {
public:
    bool IsFull() const { return m_aFiles.size() >= kSize; }
    void Add(CLibrarySyncJob::SMergeFile&& file)
    {
        m_astrPaths.push_back(file.strLocalPath);
        m_aFiles.push_back(std::move(file));
    }

    // Each file's local record goes into the key maps, the file into aExisting when it is on
    // this PC, else into aNew, in their order.
    void Settle(CMediaDatabase& local, CHashMap<int, int>& mapRemoteToLocal, CHashMap<int, int>& mapLocalToRemote,
                std::vector<CLibrarySyncJob::SMergeFile>& aExisting, std::vector<CLibrarySyncJob::SMergeFile>& aNew)
    {
        local.FindFiles(m_astrPaths, kSavedInLibrary, m_apFound);
        for (size_t i = 0; i < m_aFiles.size(); ++i) {
            CLibrarySyncJob::SMergeFile& file = m_aFiles[i];
            const int nLocalKey = m_apFound[i] ? m_apFound[i]->GetKey() : -1;
            mapRemoteToLocal.SetAt(file.nRemoteKey, nLocalKey);
            if (nLocalKey >= 0)
                mapLocalToRemote.SetAt(nLocalKey, file.nRemoteKey);
            (m_presence.FileExists(file.strLocalPath) ? aExisting : aNew).push_back(std::move(file));
        }
        m_aFiles.clear();
        m_astrPaths.clear();
    }

private:
    static constexpr size_t kSize = 256;
    std::vector<CLibrarySyncJob::SMergeFile> m_aFiles;
    std::vector<CWString> m_astrPaths;
    std::vector<CMediaFile*> m_apFound;
    CLocalPresence m_presence;
};

// A folder that the path rules leave as it stands, whatever safe name follows it: rooted, no
// character to replace, no level to trim, and its end joins a name without a boundary to trim.
bool IsCleanFolder(const CWString& strFolder)
{
    const int nLength = strFolder.GetLength();
    if (nLength < 2 || strFolder[0] != u'/' || strFolder[1] == u'/')
        return false;
    const char16_t chLast = strFolder[nLength - 1];
    return chLast != u'/' && chLast != u' ' && chLast != u'.' && IsSafePath(strFolder);
}

// strFolder + "/" + svName + strSuffix, made in one buffer.
CWString JoinTarget(const CWString& strFolder, std::u16string_view svName, const CWString& strSuffix)
{
    const int nLength = strFolder.GetLength() + 1 + int(svName.size()) + strSuffix.GetLength();
    CWString strPath;
    char16_t* pOut = strPath.GetBuffer(nLength);
    pOut = std::copy(strFolder.View().begin(), strFolder.View().end(), pOut);
    *pOut++ = u'/';
    pOut = std::copy(svName.begin(), svName.end(), pOut);
    std::copy(strSuffix.View().begin(), strSuffix.View().end(), pOut);
    strPath.ReleaseBuffer(nLength);
    return strPath;
}

// One location rule as the analysis applies it, file after file. An album's files come one
// after another and share the folder the rule gives: what is made of a folder is kept for the
// next file with the same one.
class CSyncTargetRule {
public:
    CSyncTargetRule(HVDB* pDatabase, const CWString& strRule) : m_strBase(FixedFolderOf(strRule))
    {
        // A compilation's tracks share the album artist's folder.
        m_strRule = strRule;
        m_strRule.Replace(u"[Artist]", u"[Album Artist (auto)]");
        // Compiled as the rules compile a directory rule: "/" levels as "\\", as "/" escapes.
        CWString strCompiled = m_strRule;
        (void)strCompiled.ReplaceChar(u'/', u'\\');
        CScopedLock lock(pDatabase->GetLock());
        m_bReadsFilename = CExpression(pDatabase, strCompiled).MayReadFilename();
    }

    // The target with strSuffix (its extension) behind the safe name.
    CWString Build(CMediaFile* pRemote, const CWString& strRemotePath, const CWString& strSuffix)
    {
        // Expanded into the same buffer file after file.
        CWString& strExpanded = m_strExpanded;
        // Most rules never read the file name: those are evaluated without setting it and back.
        if (m_bReadsFilename) {
            const CWString strSavedName = pRemote->GetString(kFieldFilename);
            (void)pRemote->SetString(kFieldFilename, strRemotePath, false);
            (void)ExpandFileRule(pRemote, strExpanded, m_strRule, false, true, eFileRuleDirectory);
            (void)pRemote->SetString(kFieldFilename, strSavedName, false);
        } else {
            (void)ExpandFileRule(pRemote, strExpanded, m_strRule, false, true, eFileRuleDirectory);
        }
        // Most titles are safe names already: those are joined as they stand.
        const std::u16string_view svRawTitle = RemoteTitle(strRemotePath.View());
        const bool bSafeTitle = IsSafeName(svRawTitle);
        const CWString strMadeTitle = bSafeTitle ? CWString() : MakeSafePath(CWString(svRawTitle), eSafeName);
        const std::u16string_view svTitle = bSafeTitle ? svRawTitle : strMadeTitle.View();
        if (svTitle.empty() || svTitle == u"." || svTitle == u"..")
            return CWString();
        if (m_bLastClean && SameText(strExpanded.View(), m_strLastExpanded.View()))
            return m_bLastAccepted ? JoinTarget(m_strLastFolder, svTitle, strSuffix) : CWString();
        std::swap(m_strLastExpanded, strExpanded);
        m_strLastFolder = FolderOf(m_strLastExpanded);
        const CWString strPath = MakeSafePath(JoinTarget(m_strLastFolder, svTitle, CWString()), eSafePath);
        const bool bAccepted = strPath.StartsWith(u"/", ECase::Sensitive) && m_strBase.IsNotEmpty() &&
                               IsUnderFolder(strPath, m_strBase);
        // Below a clean folder, the path and whether it stays under the location do not
        // depend on the safe name.
        m_bLastClean = IsCleanFolder(m_strLastFolder);
        m_bLastAccepted = bAccepted;
        return bAccepted ? strPath + strSuffix : CWString();
    }

private:
    // The expanded rule with "/" levels, in one pass.
    static CWString FolderOf(const CWString& strExpanded)
    {
        CWString strFolder;
        char16_t* const pStart = strFolder.GetBuffer(strExpanded.GetLength());
        char16_t* pOut = pStart;
        for (char16_t ch : strExpanded.View()) {
            ch = ch == u'\\' ? u'/' : ch;
            // A value that came out empty leaves no empty level behind.
            if (ch != u'/' || pOut == pStart || pOut[-1] != u'/')
                *pOut++ = ch;
        }
        if (pOut != pStart && pOut[-1] == u'/')
            --pOut;
        strFolder.ReleaseBuffer(int(pOut - pStart));
        return strFolder;
    }

    CWString m_strRule;
    // Every target must stay in it.
    CWString m_strBase;
    bool m_bReadsFilename = true;
    CWString m_strExpanded;
    CWString m_strLastExpanded;
    CWString m_strLastFolder;
    bool m_bLastClean = false;
    bool m_bLastAccepted = false;
};

// Where each file of the other library goes on this PC and how it is fetched, file after file
// (the other library's lock held by the caller).
class CRemoteFileTargets {
public:
    CRemoteFileTargets(const SLibrarySyncOptions& options, HVDB* pRemote)
        : m_options(options),
          m_pRemote(pRemote),
          m_bEncoder(options.strEncoderName.IsNotEmpty()),
          m_strConvertedExtension(u"." + options.strEncoderExtension),
          m_strConversionQuery(
              m_bEncoder ? CLibrarySyncJob::BuildConversionQuery(options.strEncoderName, options.strEncoderSettings)
                         : CWString()),
          m_pFilenameField(CFieldRef(kFieldFilename).Resolve(pRemote)),
          m_pMediaTypeField(CFieldRef(kFieldMediaType).Resolve(pRemote))
    {
    }

    // False, with a log line for a file whose target is not safe, when the file is skipped.
    bool Analyze(CMediaFile* pRemote, CLibrarySyncJob::SMergeFile& file, CLogScope& scope)
    {
        if (!pRemote)
            return false;
        pRemote->GetFieldValue(m_pFilenameField, &m_strDecoded, nullptr, kValueStored);
        DecodeServerUrlPath(m_strDecoded);
        const std::optional<std::u16string_view> svPath = ServerUrlPath(m_strDecoded.View());
        if (!svPath)
            return false;
        m_strRemotePath = *svPath;
        const CFileName remotePath(m_strRemotePath);
        const CWString& strRemotePath = remotePath.GetPath();
        pRemote->GetFieldValue(m_pMediaTypeField, &m_strMediaType, nullptr, kValueStored);
        const int nType = GetSyncMediaTypeOf(m_strMediaType);

        file.nRemoteKey = pRemote->GetKey();
        const std::u16string_view svWrittenType = remotePath.GetWrittenFileType();
        if (m_strLastExtension.IsEmpty() || svWrittenType != m_strLastWrittenType.View()) {
            m_strLastWrittenType = svWrittenType;
            m_strLastFileType = remotePath.GetFileType();
            m_strLastExtension = u"." + MakeSafePath(m_strLastFileType, eSafeName);
        }
        if (m_bEncoder && nType == eSyncAudio) {
            file.bConvert = m_options.nConvertMode == kSyncAlwaysConvert ||
                            (m_options.nConvertMode == kSyncConvertIfNecessary &&
                             m_strLastFileType.CompareNoCase(m_options.strEncoderExtension) != 0);
        }
        if (file.bConvert)
            file.strDownloadParameters = m_strConversionQuery;
        std::unique_ptr<CSyncTargetRule>& spRule = m_aspRules[size_t(nType)];
        if (!spRule)
            spRule = std::make_unique<CSyncTargetRule>(m_pRemote, m_options.astrLocations[nType]);
        file.strLocalPath = spRule->Build(pRemote, strRemotePath,
                                          file.bConvert ? m_strConvertedExtension : m_strLastExtension);
        if (file.strLocalPath.IsEmpty()) {
            scope.Log(u"Skipped: no safe local path for %s", strRemotePath);
            return false;
        }
        return true;
    }

private:
    const SLibrarySyncOptions& m_options;
    HVDB* m_pRemote;
    const bool m_bEncoder;
    const CWString m_strConvertedExtension;
    const CWString m_strConversionQuery;
    // Resolved once for every file, not by name for each.
    CLibraryField* const m_pFilenameField;
    CLibraryField* const m_pMediaTypeField;
    std::array<std::unique_ptr<CSyncTargetRule>, eSyncMediaTypeCount> m_aspRules;
    // A library's files share a few types: the last type as written, in lower case and as a
    // safe extension answers most.
    CWString m_strLastWrittenType;
    CWString m_strLastFileType;
    CWString m_strLastExtension;
    // The texts each file's fields and its path on the other PC are read into, file after file
    // into the same buffers.
    CWString m_strDecoded;
    CWString m_strRemotePath;
    CWString m_strMediaType;
};

} // namespace

CLibrarySyncJob::CLibrarySyncJob(const SLibrarySyncOptions& options, HVDB* pLocal)
    : m_options(options), m_pLocal(pLocal), m_spRequest(std::make_unique<CHttpRequest>())
{
}

CLibrarySyncJob::~CLibrarySyncJob()
{
    Stop(10000);
}

bool CLibrarySyncJob::Launch()
{
    m_spProgress = std::make_unique<CActionWindowProgress>(Translate(kJobName));
    return Start(THREAD_PRIORITY_IDLE) != FALSE;
}

void CLibrarySyncJob::SetStopFlag(BOOL bStop)
{
    CThread::SetStopFlag(bStop);
    if (bStop)
        m_spRequest->SetCancel(true);
}

void CLibrarySyncJob::ShowText(const CWString& strText)
{
    if (m_spProgress)
        m_spProgress->SetText(strText);
}

CWString CLibrarySyncJob::BuildConversionQuery(const CWString& strEncoder, const CWString& strSettings)
{
    return u"?codec=" + UrlEncodeUtf8(strEncoder) + u"&settings=" + UrlEncodeUtf8(strSettings);
}

CWString CLibrarySyncJob::BuildDownloadAddress(const CWString& strRemoteFilename, const CWString& strParameters)
{
    CWString strAddress = strRemoteFilename;
    EncodeServerUrlPath(strAddress);
    return CFileName(strAddress).GetHttpPath() + strParameters;
}

CWString CLibrarySyncJob::BuildTargetPath(CMediaFile* pRemote, const CWString& strRemotePath, const CWString& strRule)
{
    return CSyncTargetRule(pRemote->GetDatabase(), strRule).Build(pRemote, strRemotePath, CWString());
}

int CLibrarySyncJob::Thread()
{
    CLogScope scope(eLogDatabase, u"LibrarySync");
    const ULONGLONG nStart = GetTickCount64();
    m_mapRemoteToLocal.RemoveAll();
    m_mapLocalToRemote.RemoveAll();

    scope.Log(u"Loading library");
    ShowText(Translate(u"Loading library..."));
    auto spRemote = std::make_unique<HVDB>(CWString(), m_options.strServerAddress);
    spRemote->SetMergeBuiltInFields(true);
    m_bLoaded = spRemote->Load() && spRemote->IsServerClient();
    if (m_bLoaded) {
        scope.Log(u"Gathering files");
        ShowText(Translate(u"Gathering files..."));
        CMediaInfoArray files(spRemote.get());
        (void)GetSearchResults(spRemote.get(), m_options.BuildMediaTypeSearch(), &files, false, nullptr, true, 1,
                               nullptr);

        scope.Log(u"Sorting files");
        std::vector<std::pair<double, int>> aByDate;
        for (int i = 0; i < files.GetCount(); ++i)
            if (CMediaFile* pFile = files.GetFileAt(i))
                aByDate.emplace_back(pFile->GetNumber(kFieldDateImported), pFile->GetKey());
        std::stable_sort(aByDate.begin(), aByDate.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        CMediaInfoArray sorted(spRemote.get());
        for (const auto& [dDate, nKey] : aByDate)
            sorted.Append(nKey);

        scope.Log(u"Getting fields");
        CDynArray<CLibraryField*> apFields;
        spRemote->GetFieldArray()->GetFields(apFields, false);
        for (CLibraryField* pField : apFields) {
            if (IsUnmergedField(pField))
                continue;
            m_apAllFields.push_back(pField);
            if (!pField->HasFlag(FlagFileProperty | FlagFileDate) &&
                pField->m_strName.CompareNoCase(u"Image File") != 0)
                m_apReducedFields.push_back(pField);
        }

        scope.Log(u"Analyzing files");
        ShowText(Translate(u"Analyzing files..."));
        std::vector<SMergeFile> aExisting;
        std::vector<SMergeFile> aNew;
        AnalyzeFiles(sorted, aExisting, aNew);

        if (!IsStopRequested()) {
            scope.Log(u"Building playlist of files not in sync");
            ShowText(Translate(u"Building playlist of files not in sync..."));
            BuildOutOfSyncPlaylist();
        }
        if (m_options.bMergeFiles && !IsStopRequested())
            MergeFiles(*spRemote, aExisting, aNew);
        if (m_options.bMergePlaylists && !IsStopRequested()) {
            scope.Log(u"Merging playlists");
            ShowText(Translate(u"Merging playlists..."));
            CDynArray<int> anPlaylists;
            (void)m_pLocal->GetPLDB()->MergeFromLibrary(spRemote.get(), m_mapRemoteToLocal, anPlaylists);
        }
        // The shown lists take the merged files in now, not when the page is closed.
        (void)PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateViewsForLibraryFiles);
    }

    if (!IsStopRequested()) {
        const CWString strElapsed = FormatDuration(int64_t((GetTickCount64() - nStart) / 1000));
        const CWString strFinal =
            m_bLoaded ? CWString::FormatNew(Translate(u"Complete (%s)").GetString(), strElapsed)
                      : CWString::FormatNew(Translate(u"Failed: the library at %s could not be loaded.").GetString(),
                                            m_options.strServerAddress);
        scope.Log(u"%s", strFinal);
        if (m_spProgress)
            m_spProgress->Finish(strFinal, Translate(u"Close"), *this);
    }
    CThreadNotificationWindow::Post(this, kCodeFinished, 0);
    spRemote.reset();
    scope.Log(u"Finish (%d ms)", int(GetTickCount64() - nStart));
    return 1;
}

void CLibrarySyncJob::AnalyzeFiles(const CMediaInfoArray& files, std::vector<SMergeFile>& aExisting,
                                   std::vector<SMergeFile>& aNew)
{
    CLogScope scope(eLogDatabase, u"LibrarySync");
    HVDB* pRemoteDatabase = files.GetDatabase();
    if (!pRemoteDatabase)
        return;
    CRemoteFileTargets targets(m_options, pRemoteDatabase);
    m_mapRemoteToLocal.Rehash(m_mapRemoteToLocal.GetCount() + files.GetCount());
    m_mapLocalToRemote.Rehash(m_mapLocalToRemote.GetCount() + files.GetCount());
    aExisting.reserve(aExisting.size() + size_t(files.GetCount()));
    aNew.reserve(aNew.size() + size_t(files.GetCount()));
    CLocalFileBatch batch;
    for (int i = 0; i < files.GetCount() && !IsStopRequested();) {
        {
            // The other library is the job's own: held for a batch, its reads do not take it
            // again for each record.
            CScopedLock remoteLock(pRemoteDatabase->GetLock());
            for (; i < files.GetCount() && !batch.IsFull() && !IsStopRequested(); ++i) {
                SMergeFile file;
                if (targets.Analyze(files.GetFileAt(i), file, scope))
                    batch.Add(std::move(file));
            }
        }
        // Never inside the other library's lock: the local library's is taken here.
        batch.Settle(*m_pLocal->GetMFDB(), m_mapRemoteToLocal, m_mapLocalToRemote, aExisting, aNew);
    }
}

void CLibrarySyncJob::BuildOutOfSyncPlaylist()
{
    CMediaInfoArray local(m_pLocal);
    (void)GetSearchResults(m_pLocal, m_options.BuildMediaTypeSearch(), &local, false, nullptr, true, 1, nullptr);
    CMediaInfoArray outOfSync(m_pLocal);
    for (int i = 0; i < local.GetCount(); ++i) {
        const int nKey = local.GetKeyAt(i);
        const auto* pNode = m_mapLocalToRemote.Find(nKey);
        if (!pNode || pNode->m_value < 0)
            outOfSync.Append(nKey);
    }
    CPlaylistsExDB* pPlaylists = m_pLocal->GetPLDB();
    const int nId = pPlaylists->CreatePlaylistByPath(Translate(u"Library Sync - Files Not In Sync"),
                                                     PLAYLIST_KIND_PLAYLIST, 1, true, false, CRefPtr<CPlaylistEx>(), 0,
                                                     false);
    if (nId == 0)
        return;
    if (CRefPtr<CPlaylistEx> spList = pPlaylists->GetPlaylistByID(nId))
        spList->SetProperty(u"Notes",
                            Translate(u"This playlist contains files in the local library that are not in the sync "
                                      u"library."));
    pPlaylists->SetPlaylistFiles(nId, outOfSync, false);
    pPlaylists->SetChanged();
}

void CLibrarySyncJob::MergeFiles(HVDB& remote, const std::vector<SMergeFile>& aExisting,
                                 const std::vector<SMergeFile>& aNew)
{
    CLogScope scope(eLogDatabase, u"LibrarySync");
    CMediaFileMap* pRemoteMap = remote.GetFileMap();
    scope.Log(u"Merging existing files");
    for (size_t i = 0; i < aExisting.size() && !IsStopRequested(); ++i) {
        ShowText(CWString::FormatNew(Translate(u"Merging existing files (%d of %d)").GetString(), int(i + 1),
                                     int(aExisting.size())));
        scope.Log(u"Updating file: %s", aExisting[i].strLocalPath);
        if (CMediaFile* pRemote = pRemoteMap->GetFile(aExisting[i].nRemoteKey))
            m_nMerged += MergeFile(pRemote, aExisting[i], m_apReducedFields, false) ? 1 : 0;
    }
    scope.Log(u"Merging new files");
    for (size_t i = 0; i < aNew.size() && !IsStopRequested(); ++i) {
        ShowText(CWString::FormatNew(Translate(u"Downloading new files (%d of %d)").GetString(), int(i + 1),
                                     int(aNew.size())));
        CMediaFile* pRemote = pRemoteMap->GetFile(aNew[i].nRemoteKey);
        if (!pRemote)
            continue;
        const CWString strSource = BuildDownloadAddress(pRemote->GetString(kFieldFilename),
                                                        aNew[i].strDownloadParameters);
        scope.Log(u"Downloading file: %s", aNew[i].strLocalPath);
        if (!m_spRequest->DownloadResumable(strSource, aNew[i].strLocalPath)) {
            scope.Log(u"Download failed (HTTP %d): %s", int(m_spRequest->GetStatus()), aNew[i].strLocalPath);
            continue;
        }
        scope.Log(u"Updating file: %s", aNew[i].strLocalPath);
        m_nMerged += MergeFile(pRemote, aNew[i], m_apAllFields, true) ? 1 : 0;
    }
}

bool CLibrarySyncJob::MergeFile(CMediaFile* pRemote, const SMergeFile& file,
                                const std::vector<CLibraryField*>& apFields, bool bSaveTags)
{
    CLogScope scope(eLogDatabase, u"LibrarySync");
    if (!pRemote)
        return false;
    scope.Log(u"    Getting file");
    CMediaFileMap* pLocalMap = m_pLocal->GetFileMap();
    const auto* pNode = m_mapRemoteToLocal.Find(file.nRemoteKey);
    CMediaFile* pLocal = pNode && pNode->m_value >= 0 ? pLocalMap->GetFile(pNode->m_value) : nullptr;
    if (!pLocal) {
        scope.Log(u"    File not found, creating file");
        pLocal = pLocalMap->CreateFile(kSourceLibrary, kSavedInLibrary);
        if (!pLocal)
            return false;
        (void)pLocal->SetString(kFieldFilename, file.strLocalPath, false);
        m_mapRemoteToLocal.SetAt(file.nRemoteKey, pLocal->GetKey());
    }
    scope.Log(u"    Merging fields");
    for (CLibraryField* pField : apFields)
        (void)pLocal->SetString(pField->m_strName, pRemote->GetValueOfField(pField), false);
    if (bSaveTags && file.bConvert) {
        scope.Log(u"    Saving tag");
        (void)pLocal->WriteTags(nullptr, 0);
    }
    return true;
}

void CLibrarySyncJob::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    if (nCode != kCodeFinished)
        return;
    // The tools core deletes the job once this notification is over.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
}

void RunLibrarySyncCommand(HWND hOwner)
{
    HVDB* pLocal = GetHVDB();
    if (!pLocal)
        return;
    if (pLocal->IsServerClient()) {
        ShowMessageBox(
            Translate(u"Library Sync can only be run when not already connected to a Library Server.\r\n\r\n") +
                Translate(u"Please load a local library, and try again."),
            Translate(u"Information"));
        return;
    }
    SLibrarySyncOptions options;
    if (!RunSyncFromLibraryServerDialog(hOwner, options))
        return;
    auto spJob = std::make_unique<CLibrarySyncJob>(options, pLocal);
    if (!spJob->Launch())
        return;
    if (CHVToolsCore* pTools = GetToolsCore())
        (void)pTools->AddWorkerThread(spJob.release(), kJobName);
    else
        spJob->WaitForExit();
}

void InstallLibrarySync()
{
    SetLibrarySyncCommand([](HWND hOwner) { RunLibrarySyncCommand(hOwner); });
}
