/*
 * Fetches a server's whole library over HTTP and makes it the local working copy. SetPath comes
 * first, because the host text it derives is part of each address built later. DownloadLibrary
 * then compares versions, downloads the archive and swaps the unpacked folder in, setting the
 * connected flag as its last step. AdaptPathsToServer depends on that flag and rewrites the loaded
 * records under the library lock. The URL functions at the end keep no state and work on the text
 * they are given.
 */
#include "library/organise/LibraryServerClient.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/DynArray.h"
#include "core/Encoding.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/databases/DatabaseRights.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/archive/Unzip.h"
#include "system/associations/FileAssociations.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/net/DownloadJob.h"
#include "system/net/LibraryServerFinder.h"
#include "system/net/Readers.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kAutoFindPath[] = u"d01o://localservers_autofind";
constexpr char16_t kVersionKey[] = u"Plugins\\Interface\\Library Server";
constexpr int kBusyDelayMs = 250;
constexpr size_t kSchemeLength = 7;

// A busy display for the length of a scope; none without the tools module.
class CBusyScope {
public:
    explicit CBusyScope(const char16_t* pszText)
        : m_spDisplay(CreateBusyDisplay(nullptr, Translate(pszText), kBusyDelayMs))
    {
    }
    ~CBusyScope()
    {
        if (m_spDisplay)
            m_spDisplay->Destroy();
    }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    std::unique_ptr<CBusyDisplay> m_spDisplay;
};

// Empty when the settings key cannot be opened. DownloadLibrary then compares the database version
// alone.
CWString GetClientVersion()
{
    CSettingsKey key;
    if (!OpenSettingsKey(kVersionKey, key))
        return CWString();
    return key.ReadString(u"Version");
}

// The message shown when the server's versions do not fit this client.
CWString MakeVersionMessage(const CWString& strServerVersion, const CWString& strDatabaseVersion,
                            const CWString& strLocalVersion)
{
    CWString strText = Translate(
        u"The Server is a different version or not a Library Server. Please update both "
        u"machines to the current version and ensure Library Server is running on the proper port.");
    if (strServerVersion.IsNotEmpty() && strServerVersion != strLocalVersion) {
        strText += u"\n";
        strText += CWString::FormatNew(Translate(u"Server version: %s\nClient version: %s").GetString(),
                                       strServerVersion, strLocalVersion);
    }
    // A server that reports "17" adds the lines "Server database version: 17" and "Client database
    // version: 18".
    const int nDatabaseVersion = ParseLeadingInt(strDatabaseVersion);
    if (strDatabaseVersion.IsNotEmpty() && nDatabaseVersion != kServerDatabaseVersion) {
        strText += u"\n";
        strText += CWString::FormatNew(
            Translate(u"Server database version: %d\nClient database version: %d").GetString(), nDatabaseVersion,
            kServerDatabaseVersion);
    }
    // A program that sends neither header skips both blocks above, so the general text is followed
    // by this sentence alone.
    if (strServerVersion.IsEmpty() || strDatabaseVersion.IsEmpty()) {
        strText += u"\n";
        strText += Translate(u"The server did not report a version.");
    }
    return strText;
}

// Lets a suffix name a sibling folder: "Lib/" becomes "Lib", then "Lib.old". With the slash kept,
// the suffix would name an entry inside the folder itself.
CWString WithoutTrailingSlash(const CWString& strFolder)
{
    CWString strTrimmed = strFolder;
    strTrimmed.TrimRightSet(u"/");
    return strTrimmed;
}

void DeleteFileQuietly(const CWString& strPath)
{
    // The error-code overload reports a failed delete here instead of throwing, so a leftover
    // archive does not change the outcome of the download.
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(strPath.ToUtf8()), error);
}

// Puts the unpacked copy in the place of the folder; the old copy comes back when the
// new one cannot be moved in.
bool ReplaceFolder(const CWString& strFolder, const CWString& strNewFolder)
{
    const CWString strTarget = WithoutTrailingSlash(strFolder);
    // A leftover from an earlier swap has to go first, since the moves below are asked not to
    // replace anything.
    const CWString strAside = strTarget + u".old";
    (void)DeleteFolderTree(strAside);
    // On a first download there is no old folder, so there is nothing to set aside or to bring
    // back.
    const bool bHadOld = FolderExists(strTarget);
    if (bHadOld && !MovePath(strTarget, strAside, EReplace::No))
        return false;
    if (!MovePath(WithoutTrailingSlash(strNewFolder), strTarget, EReplace::No)) {
        if (bHadOld)
            (void)MovePath(strAside, strTarget, EReplace::No);
        return false;
    }
    (void)DeleteFolderTree(strAside);
    return true;
}

// The path as UTF-8 with one byte per unit, which is what the "^" escapes code.
CWString ToByteUnits(const CWString& strText)
{
    const std::string strBytes = strText.ToUtf8();
    CWString strUnits;
    // "é" is C3 A9 in UTF-8 and becomes the two units 0x00C3 and 0x00A9. Without the step through
    // unsigned char, a signed char would extend to 0xFFC3.
    for (const char ch : strBytes)
        strUnits += static_cast<char16_t>(static_cast<unsigned char>(ch));
    return strUnits;
}

// Inverse of ToByteUnits: the units 0x00C3 and 0x00A9 join to "é" again. Just the low byte of a
// unit is kept, so the input has to be byte units.
CWString FromByteUnits(const CWString& strUnits)
{
    std::string strBytes;
    strBytes.reserve(size_t(strUnits.GetLength()));
    for (const char16_t ch : strUnits.View())
        strBytes += static_cast<char>(ch & 0xFF);
    return CWString::FromUtf8(strBytes);
}

// Both tests must hold: the record's media type is "Video" and its file type is in the DX
// association list.
bool IsListedVideo(CMediaFile* pRecord)
{
    if (!pRecord->FieldEquals(kFieldMediaType, u"Video", false))
        return false;
    return IsFileTypeInAssociationList(eAssociationListDX, pRecord->GetString(kFieldFileType)) != 0;
}

} // namespace

bool IsServerLibraryPath(const CWString& strPath)
{
    return strPath.StartsWith(kServerLibraryScheme, ECase::Insensitive);
}

// The database is borrowed: it is not deleted here and has to outlive the client.
CLibraryServerClient::CLibraryServerClient(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CLibraryServerClient::~CLibraryServerClient() = default;

bool CLibraryServerClient::SetPath(const CWString& strPath)
{
    CWString strServerPath = strPath;
    // The search writes the address it found into strServerPath. When it fails, the return comes
    // before any member is assigned, so an earlier host stays as it was.
    if (strPath.CompareNoCase(kAutoFindPath) == 0) {
        (void)m_pDatabase->CallHost(3, 1, 0);
        CBusyScope busy(u"Attempting to find Quillon...");
        if (!FindLocalLibraryServer(strServerPath)) {
            ShowMessageBox(Translate(u"Failed to find local Quillon."), Translate(u"Information"));
            return false;
        }
    }
    m_strPath = strServerPath;
    m_strHost = strServerPath;
    m_strHost.Remove(u'/');
    m_strHost = m_strHost.MidFrom(std::min(5, m_strHost.GetLength()));
    // A host without a port gets the HTTP default: "media" becomes "media:80".
    if (m_strHost.Find(u':') < 0)
        m_strHost += u":80";
    m_strConnectAddress = u"http://" + m_strHost + u"/Connect?v=3";
    return true;
}

bool CLibraryServerClient::Connect()
{
    CBusyScope busy(u"Connecting to server, please wait...");
    return DownloadLibrary();
}

bool CLibraryServerClient::DownloadLibrary()
{
    CLogScope scope(eLogDatabase, u"CLibraryServerClient::DownloadLibrary");
    // The library folder was emptied for this load: an earlier connection no longer holds.
    m_bConnected = false;
    m_strServerAddress.Empty();
    m_strLastMessage.Empty();

    // This request serves to read the two version headers, before anything large is downloaded.
    std::unique_ptr<IInternetReader> spReader = CreateInternetReader(u"http://" + m_strHost + u"/GetVersion");
    if (!spReader || !spReader->Open()) {
        scope.Log(u"The server %s did not answer", m_strHost);
        return false;
    }
    const CWString strServerVersion(spReader->GetHeader(u"X-Server-Version"));
    const CWString strDatabaseVersion(spReader->GetHeader(u"X-Database-Version"));
    // Released after both headers were taken, so the reader is not held open behind the message
    // box or during the download.
    spReader.reset();
    const CWString strLocalVersion = GetClientVersion();
    // The database version must match exactly. The program version counts only when this client
    // has one in its settings.
    const bool bFits = ParseLeadingInt(strDatabaseVersion) == kServerDatabaseVersion &&
                       (strLocalVersion.IsEmpty() || strLocalVersion == strServerVersion);
    if (!bFits) {
        // Only a version refusal fills this text. A silent server or a failed download leaves it
        // empty.
        m_strLastMessage = MakeVersionMessage(strServerVersion, strDatabaseVersion, strLocalVersion);
        ShowMessageBox(m_strLastMessage, Translate(u"Information"));
        return false;
    }

    CWString strArchive;
    CDownloadJob job(CWString(u"Media Library"));
    // Zero means success. After a failure, whatever file strArchive names is deleted as well.
    if (job.Download(u"http://" + m_strHost + u"/GetLibrary", strArchive) != 0) {
        scope.Log(u"The library could not be downloaded");
        DeleteFileQuietly(strArchive);
        return false;
    }
    // Unpacked beside the old copy first: a bad archive leaves the previous library whole.
    const CWString strFolder = HVDB::GetConnectedLibraryFolder();
    // "Lib/" gives "Lib.new/" next to the library folder. Remains of an earlier attempt are
    // removed before unpacking, so their files cannot mix with the new ones.
    const CWString strNewFolder = WithoutTrailingSlash(strFolder) + u".new/";
    (void)DeleteFolderTree(strNewFolder);
    const bool bUnpacked = IsFolderWritable(strNewFolder) && UnzipFile(strArchive, strNewFolder, eUnzipOverwrite);
    // The archive is no longer needed whether or not it could be unpacked, so it goes before the
    // result is examined.
    DeleteFileQuietly(strArchive);
    if (!bUnpacked || !ReplaceFolder(strFolder, strNewFolder)) {
        scope.Log(u"The library archive could not be unpacked");
        (void)DeleteFolderTree(strNewFolder);
        return false;
    }
    // Address and flag are set after the folder is in place, so a failure at any earlier step
    // leaves the client unconnected.
    m_pDatabase->SetLibraryFolder(strFolder);
    m_strServerAddress = CWString(kServerLibraryScheme) + m_strHost + u"/";
    m_bConnected = true;
    return true;
}

bool CLibraryServerClient::AdaptPathsToServer()
{
    if (!m_bConnected)
        return true;
    CScopedLock lock(m_pDatabase->GetLock());
    CDatabaseRights* pRights = m_pDatabase->GetDatabaseRights();
    // Paired with SetReady(true) below: a return added between the two would leave the rights not
    // ready.
    pRights->SetReady(false);
    const CWString strArtFormat = u"http://" + m_strHost + u"/GetArt?Key=%d";
    CDynArray<CMediaFile*> aFiles;
    m_pDatabase->GetFileMap()->GetAllFiles(aFiles, 0xFFFFFFFF);
    for (CMediaFile* pRecord : aFiles) {
        const CWString strFilename = pRecord->GetString(kFieldFilename);
        if (strFilename.Find(u"://") < 0)
            (void)pRecord->SetString(kFieldFilename, m_strServerAddress + strFilename, false);
        if (IsListedVideo(pRecord) || !pRecord->IsFieldEmpty(kFieldImageFile))
            (void)pRecord->SetString(kFieldImageFile, CWString::FormatNew(strArtFormat.GetString(), pRecord->GetKey()),
                                     false);
    }
    pRights->SetReady(true);
    return true;
}

std::optional<std::u16string_view> ServerUrlPath(std::u16string_view svUrl)
{
    const size_t nSlash = svUrl.size() > kSchemeLength ? svUrl.find(u'/', kSchemeLength) : std::u16string_view::npos;
    if (nSlash == std::u16string_view::npos)
        return std::nullopt;
    const std::u16string_view svPath = svUrl.substr(nSlash + 1);
    return svPath.substr(0, svPath.find(u'?'));
}

bool SplitServerUrl(const CWString& strUrl, CWString& strBase, CWString& strPath, CWString& strQuery)
{
    const std::u16string_view svUrl = strUrl.View();
    const std::optional<std::u16string_view> svPath = ServerUrlPath(svUrl);
    if (!svPath) {
        strBase.Empty();
        strPath.Empty();
        strQuery.Empty();
        return false;
    }
    // The subtraction is valid because the path is a view into the same text. The outputs must be
    // other objects than strUrl, as later lines still read from it. Base, path and query joined
    // give the original URL.
    const size_t nPath = size_t(svPath->data() - svUrl.data());
    strBase = svUrl.substr(0, nPath);
    strPath = *svPath;
    strQuery = svUrl.substr(nPath + svPath->size());
    return true;
}

void EncodeServerUrlPath(CWString& strUrl)
{
    CWString strBase, strPath, strQuery;
    if (!SplitServerUrl(strUrl, strBase, strPath, strQuery))
        return;
    // Bytes come first, as the escapes code bytes: "é" becomes "^c3^a9". "^" is itself escaped, so
    // encoding twice does not give the same text as encoding once.
    CWString strCoded = ToByteUnits(strPath);
    UrlEncode(strCoded, u'^', EUrlSet::Small);
    strUrl = strBase + strCoded + strQuery;
}

void DecodeServerUrlPath(CWString& strUrl)
{
    // Plain ASCII without a "^" escape decodes to itself: most served paths are such.
    const std::u16string_view svUrl = strUrl.View();
    if (std::all_of(svUrl.begin(), svUrl.end(), [](char16_t ch) { return ch < 0x80 && ch != u'^'; }))
        return;
    CWString strBase, strPath, strQuery;
    if (!SplitServerUrl(strUrl, strBase, strPath, strQuery))
        return;
    // Decoding follows the split, so an escaped "?" (^3f) in a file name cannot be taken for the
    // start of the query.
    UrlDecode(strPath, u'^');
    strUrl = strBase + FromByteUnits(strPath) + strQuery;
}
