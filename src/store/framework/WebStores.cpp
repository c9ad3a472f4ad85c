/*
 * Turns what a web store's page hands over into library files. An address or a manifest becomes a
 * temporary library record in CreateDownloadRecord, QueueDownloadFiles wraps it in a download file
 * class, and that class picks the target path and at the end makes the record an ordinary one
 * through MakeLibraryRecord. Hosts and folders come from the settings, with built-in defaults
 * behind them. RegisterWebStores has to run before a VXStoreManager is made, since the manager
 * reads the creators in its constructor.
 */
#include "store/framework/WebStores.h"

#include <filesystem>
#include <system_error>

#include <pugixml.hpp>

#include "core/Encoding.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadQueue.h"
#include "media/webmedia/WebMediaEnds.h"
#include "store/framework/AudibleActivation.h"
#include "store/framework/AudibleFolderDlg.h"
#include "store/framework/StoreManager.h"
#include "system/associations/DesktopAssociations.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/SimpleUrl.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/import/ImportSettings.h"
#include "ui/main/commands/OtherCommandHandler.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kAudibleMimeType[] = u"application/aa-dhelper";
constexpr int kAudibleFolderCommand = 1007;
constexpr int kAudibleActivateCommand = 1010;
constexpr int kAudibleDeactivateCommand = 1011;

// Gives the number of a product text, or -1 for a store without a start page, which the WebStore
// constructor tests before asking for the text.
int StartPageTextOf(const CWString& strName)
{
    const struct {
        const char16_t* m_pszName;
        int m_nText;
    } aPages[] = {{u"Amazon", 35}, {u"Audible", 36}, {u"CD Baby", 37}, {u"Audio Lunchbox", 38}};
    for (const auto& page : aPages) {
        if (strName == page.m_pszName)
            return page.m_nText;
    }
    return -1;
}

CWString ReadPropertiesString(const CWString& strName, const CWString& strDefault)
{
    CSettingsKey key;
    return key.Open(u"Properties") ? key.ReadString(strName, strDefault) : strDefault;
}

// Takes off every slash at the end, so "/music//" becomes "/music" and a path that starts with a
// slash can follow. A text of slashes alone becomes empty.
CWString WithoutTrailingSlash(CWString strText)
{
    while (strText.GetLength() > 0 && strText[strText.GetLength() - 1] == u'/')
        strText = strText.Left(strText.GetLength() - 1);
    return strText;
}

// The address is on the host or one of its sub-domains (scheme and host parsed, any case).
bool IsOnHost(const CWString& strUrl, const CWString& strHost)
{
    const CCrackedUrl url(strUrl);
    // An empty host is refused too: its suffix would be a bare dot.
    if (url.m_bFailed || (url.m_nScheme != eInternetSchemeHttp && url.m_nScheme != eInternetSchemeHttps) ||
        strHost.IsEmpty())
        return false;
    const CWString& strUrlHost = url.m_strHost;
    if (strUrlHost.CompareNoCase(strHost) == 0)
        return true;
    const CWString strSuffix = u"." + strHost;
    return strUrlHost.GetLength() > strSuffix.GetLength() && strUrlHost.CompareEnd(strSuffix, ECase::Insensitive) == 0;
}

// Returns 0 when at least one file was queued and 1 otherwise; callers that report success as 1
// turn it round.
int QueueDownloadFiles(IStoreHost* pHost, CMediaInfoArray& aFiles, bool bAudible)
{
    CHVDownloadQueue* pQueue = pHost ? pHost->GetDownloadQueue() : nullptr;
    if (!pQueue)
        return 1;
    bool bQueued = false;
    for (int i = 0; i < aFiles.GetCount(); ++i) {
        CMediaFile* pRecord = aFiles.GetFileAt(i);
        if (!pRecord)
            continue;
        std::unique_ptr<IDownloadFile> spFile;
        if (bAudible)
            spFile = std::make_unique<AudibleDownloadFile>(pRecord);
        else
            spFile = std::make_unique<AmzDownloadFile>(pRecord);
        bQueued = pQueue->AddFile(std::move(spFile), nullptr, nullptr) || bQueued;
    }
    return bQueued ? 0 : 1;
}

} // namespace

CWString SafeName(const CWString& strName, const char16_t* pszFallback)
{
    // The fallback steps in when cleaning leaves nothing, so that a folder or file name does not
    // come out empty.
    const CWString strSafe = MakeSafePath(strName, eSafeName);
    return strSafe.IsEmpty() ? CWString(pszFallback) : strSafe;
}

// The file's own analysis does not know the store's formats ("aa"): the store's media type holds.
void MakeLibraryRecord(CMediaFile& record, const CWString& strStore, const CWString& strTarget)
{
    (void)record.SetString(u"Media Type", u"Audio", true);
    (void)record.SetSavedFlags(OrdinaryLibraryFlags(record.GetSavedFlags()), true);
    LogLine(eLogStore, u"IDownloadFile::Finalize", u"%s title %s is in the library: %s", strStore,
            record.GetString(u"Name"), strTarget);
}

// ---- WebStore

WebStore::WebStore(IStoreHost* pHost, const CWString& strName) : VXStore(pHost, strName)
{
    UseShippedSmallIcon();
    const int nText = StartPageTextOf(strName);
    SetString(u"VXStore: Simple Web Store URL", nText < 0 ? CWString() : GetProductString(nText));
}

// A web store offers no image address; the caller's text is emptied so that no older one remains.
CWString WebStore::GetImageURL(CWString& strOut, int, const CWString&)
{
    strOut.Empty();
    return strOut;
}

CWString WebStore::GetSiteHost(const CWString& strDefault) const
{
    return WithoutTrailingSlash(ReadPropertiesString(GetStoreName() + u" - Host", strDefault));
}

CMediaFile* WebStore::CreateDownloadRecord(const CWString& strFileType, const CWString& strAddress)
{
    HVDB* pLibrary = GetLibrary();
    if (!pLibrary)
        return nullptr;
    // Held until the return, so the record is made and filled in under one lock and is not seen
    // half filled by code that takes it.
    CScopedLock lock(pLibrary->GetLock());
    DeclareLibraryFields(*pLibrary);
    // Temporary until MakeLibraryRecord changes its saved flags. "Filename" starts as the web
    // address, by which IsRemoteStoreFile knows a file without a local copy.
    CMediaFile* pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
    if (!pRecord)
        return nullptr;
    (void)pRecord->SetString(u"Media Type", u"Audio", false);
    (void)pRecord->SetString(u"File Type", strFileType, false);
    (void)pRecord->SetString(kStoreFieldStoreName, GetStoreName(), false);
    (void)pRecord->SetString(u"Filename", strAddress, false);
    return pRecord;
}

// ---- AmzStore

AmzStore::AmzStore(IStoreHost* pHost) : WebStore(pHost, u"Amazon")
{
    ConfigureAmazonDownloader();
}

CWString GetAmazonDownloaderSettingsPath()
{
    return GetApplicationDataFolder() + u"Amazon/MP3 Downloader/Settings.xml";
}

void ConfigureAmazonDownloader()
{
    CLogScope scope(eLogStore, u"ConfigureAmazonDownloader");
    CSettingsKey key;
    if (!key.Open(u"Properties", kSettingsCreate))
        return;
    // The work is done once, and again when the base folder has moved: with AmazonConfigured at 1
    // and the same path it ends below, with another path the file is rewritten.
    const bool bConfigured = key.ReadInt(u"AmazonConfigured", 0) != 0;
    CFileNamingRules rules;
    const CWString strTarget = rules.GetBaseFolder(false) + u"/Amazon/";
    const bool bChanged = strTarget.CompareNoCase(key.ReadString(u"AmazonBasePath")) != 0;
    // The downloader has no Linux edition, so it is never found installed: only a settings file
    // that is already there is pointed at the program's folder.
    const std::string strPath = GetAmazonDownloaderSettingsPath().ToUtf8();
    if (!fs::exists(strPath) || (bConfigured && !bChanged))
        return;
    pugi::xml_document document;
    pugi::xml_node preferences;
    // A file that does not load leaves preferences null, so the test below covers both a broken
    // file and one without that element.
    if (document.load_file(strPath.c_str()))
        preferences = document.child("preferences");
    if (!preferences) {
        scope.Log(u"The downloader's settings file has no preferences");
        return;
    }
    for (pugi::xml_node setting = preferences.child("setting"); setting;) {
        // Fetched first, because a removed node can no longer lead to its sibling.
        const pugi::xml_node next = setting.next_sibling("setting");
        const std::string strKey = setting.attribute("key").value();
        // The old entries go, so that each of the two keys stands once in the file after the new
        // ones are appended.
        if (strKey == "SelectedMediaLibrary" || strKey == "MusicDirectory")
            preferences.remove_child(setting);
        setting = next;
    }
    pugi::xml_node library = preferences.append_child("setting");
    library.append_attribute("type") = "1";
    library.append_attribute("key") = "SelectedMediaLibrary";
    library.text() = "0";
    pugi::xml_node music = preferences.append_child("setting");
    music.append_attribute("type") = "2";
    music.append_attribute("key") = "MusicDirectory";
    music.text() = strTarget.ToUtf8().c_str();
    // Leaving here keeps both stored settings as they were, so the next run tries again.
    if (!document.save_file(strPath.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        scope.Log(u"The downloader's settings file could not be written");
        return;
    }
    // The stored watch folders are loaded first, so that saving the list with the new entry keeps
    // them.
    CImportFolderSettingsArray aFolders = LoadWatchFolders();
    auto spEntry = std::make_unique<CImportFolderSettings>();
    spEntry->SetString(kImportFolder, strTarget);
    aFolders.push_back(std::move(spEntry));
    (void)SaveWatchFolders(aFolders);
    (void)key.WriteInt(u"AmazonConfigured", 1);
    (void)key.WriteString(u"AmazonBasePath", strTarget);
}

int AmzStore::OnBeforeNavigate(const CWString& strUrl, const CWString&, CWString&)
{
    CLogScope scope(eLogStore, u"AmzStore::OnBeforeNavigate");
    const CWString strHost = ReadPropertiesString(u"Amazon - Download Host", u"amazon.com");
    const CCrackedUrl url(strUrl);
    // The address must lie on the download host and have "full.mp3" in its path. From here on 1
    // means that the download was queued and 0 that it was not.
    if (!IsOnHost(strUrl, strHost) || url.m_strUrlPath.FindNoCase(u"full.mp3") < 0)
        return 0;
    CMediaFile* pRecord = CreateDownloadRecord(u"mp3", strUrl);
    if (!pRecord)
        return 0;
    CMediaInfoArray files(pRecord->GetDatabase());
    files.Append(pRecord->GetKey());
    return QueueDownloads(files, VXStoreAsset(), 0, 0) == 0 ? 1 : 0;
}

int AmzStore::QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset&, int, int)
{
    return QueueDownloadFiles(GetHost(), aFiles, false);
}

void AmzDownloadFile::PrepareTempFilename()
{
    // A working name in the temporary folder; PostProcess moves the finished file to the music
    // folder.
    MakeUniqueFileName(target, u"AmazonDownload", u"mp3", false, true, GetTempLocation());
}

int AmzDownloadFile::PostProcess(bool bSuccess)
{
    if (!bSuccess)
        return IDownloadFile::PostProcess(false);
    const CWString strDownloaded = target;
    const CWString strFolder = GetBaseFolder(false) + u"/Amazon/";
    std::error_code error;
    fs::create_directories(strFolder.ToUtf8(), error);
    // Query and fragment are cut first, so "a/full.mp3?id=1" is named after "a/full.mp3". The next
    // line then keeps an existing file of that name from being overwritten.
    CWString strFinal = strFolder + SafeName(GetPathTitle(source.SpanExcluding(u"?#")), u"Amazon MP3") + u".mp3";
    MakeFileNameUnique(strFinal);
    fs::rename(strDownloaded.ToUtf8(), strFinal.ToUtf8(), error);
    // A rename fails between two file systems, so the file is then copied and the temporary one
    // removed. An error of the removal is not reported: the copy is already complete.
    if (error) {
        fs::copy_file(strDownloaded.ToUtf8(), strFinal.ToUtf8(), error);
        if (error)
            return IDownloadFile::PostProcess(false);
        fs::remove(strDownloaded.ToUtf8(), error);
    }
    // Set before the base step, so that it and Finalize find the final path in target.
    target = strFinal;
    return IDownloadFile::PostProcess(true);
}

int AmzDownloadFile::Finalize(int)
{
    if (CMediaFile* pRecord = GetRecord())
        MakeLibraryRecord(*pRecord, u"Amazon", target);
    return 0;
}

// ---- AudibleStore

CWString GetAudibleDownloadFolder()
{
    CSettingsKey key;
    if (!key.Open(u"Stores\\Audible", kSettingsCreate))
        return CWString();
    CWString strFolder = key.ReadString(u"DownloadBasePath");
    // An empty value leads to the older settings place. What is found there is copied, so later
    // calls find it at once; with neither set the result is empty.
    if (strFolder.IsEmpty()) {
        CSettingsKey older;
        if (older.Open(u"Plugins\\Services\\AudibleService"))
            strFolder = older.ReadString(u"DownloadBasePath");
        if (strFolder.IsNotEmpty())
            (void)key.WriteString(u"DownloadBasePath", strFolder);
    }
    return strFolder;
}

// The folder is asked for here for its side effect, the copying of an older setting. The
// playlist's rule matches the file type "aa" that StartAudibleDownload gives its records.
AudibleStore::AudibleStore(IStoreHost* pHost) : WebStore(pHost, u"Audible")
{
    (void)GetAudibleDownloadFolder();
    LoadServiceList();
    AddStorePlaylist(Translate(u"Audible Titles"), u"[File Type]=[aa] ~sort=[date imported]-d");
}

bool AudibleStore::HandleMimeText(const CWString& strText)
{
    // Other texts reach this store as well, because the manager offers each text to all stores;
    // they are turned down before a busy display appears.
    if (strText.IsEmpty() || strText.FindNoCase(u"assemble_url") < 0)
        return false;
    return StartAudibleDownload(strText) != 0;
}

int AudibleStore::StartAudibleDownload(const CWString& strManifest)
{
    CLogScope scope(eLogStore, u"AudibleStore::StartAudibleDownload");
    const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(GetHost() ? GetHost()->GetMainWindow() : nullptr,
                                                                   Translate(u"Preparing download..."));
    CWString strText = strManifest;
    UrlDecode(strText);
    // Gives the last value an end mark too, as each value is read up to the next "&".
    strText += u"&";
    auto valueOf = [&strText](const char16_t* pszKey) {
        // The key at the text's start or after a separator, so "user_id=" is not read out of
        // "parent_user_id=".
        for (const char16_t* pszBefore : {u"", u"&", u"?", u"\n", u"\r"}) {
            const CWString strKey = CWString(pszBefore) + pszKey;
            // The empty prefix matches at the very start of the text alone; the others are
            // searched for anywhere. In "user_id=7&product_id=B&" the user is found at 0 and the
            // product through "&product_id=" at 9.
            const int nAt = CWString(pszBefore).IsEmpty() ? (strText.StartsWith(strKey, ECase::Sensitive) ? 0 : -1)
                                                          : strText.Find(strKey);
            if (nAt >= 0)
                return strText.ExtractDelimited(strKey, u"&", ECase::Sensitive, false, nAt);
        }
        return CWString();
    };
    const CWString strCodec = valueOf(u"codec=");
    const CWString strUser = valueOf(u"user_id=");
    const CWString strProduct = valueOf(u"product_id=");
    CWString strTitle = valueOf(u"title=");
    // The product alone is required; an empty user or codec goes into the query as it is.
    if (strProduct.IsEmpty()) {
        scope.Log(u"The manifest names no title to download");
        return 0;
    }
    // The values were decoded above, so they are encoded again for the query.
    const CWString strQuery = CWString::FormatNew(u"product_id=%s&user_id=%s&codec=%s", UrlEncodeUtf8(strProduct),
                                                  UrlEncodeUtf8(strUser), UrlEncodeUtf8(strCodec));
    const CWString strEndpoint = WithoutTrailingSlash(
                                     ReadPropertiesString(u"Audible - Download Host", u"https://cds.audible.com")) +
                                 u"/cgi-bin/aw_assemble_title_dynamic.aa";
    const CWString strAddress = CWString::FormatNew(u"%s?%s", strEndpoint, strQuery);
    strTitle.Replace(u"+", u" ");
    // The record's comment later names the download's folder, see PrepareTempFilename. Title "The
    // Book", codec "c1" and user "7" give "TheBook_c1_7", so the same title in another codec gets
    // its own folder.
    CWString strComment = strTitle;
    strComment.Remove(u' ');
    strComment += u"_" + strCodec + u"_" + strUser;

    CMediaFile* pRecord = CreateDownloadRecord(u"aa", strAddress);
    if (!pRecord)
        return 0;
    (void)pRecord->SetString(u"Name", strTitle, false);
    (void)pRecord->SetString(u"Comment", strComment, false);
    CMediaInfoArray files(pRecord->GetDatabase());
    files.Append(pRecord->GetKey());
    scope.Log(u"Downloading %s", strTitle.GetString());
    return QueueDownloads(files, VXStoreAsset(), 0, 0) == 0 ? 1 : 0;
}

int AudibleStore::QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset&, int, int)
{
    const int nResult = QueueDownloadFiles(GetHost(), aFiles, true);
    // Runs whatever the queue answered; nResult is kept so that the caller still gets that answer.
    CreateStorePlaylists();
    return nResult;
}

void AudibleStore::GetServiceListXml(CWString& strOut)
{
    // The %s of each query stays in the address as the place for the search words; nothing is
    // formatted here. Author, for example, ends in "&aff=12&shortAuthor=%s".
    const CWString strBase = GetSiteHost(u"https://www.audible.com") +
                             u"/adbl/site/advancedSearch/advancedSearch.jsp?BV_UseBVCookie=Yes&aff=12";
    strOut = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<HVSS version=\"1.0\">";
    const struct {
        const char16_t* m_pszName;
        const char16_t* m_pszInstructions;
        const char16_t* m_pszQuery;
    } aServices[] = {
        {u"All", u"Search Audible", u"&keyword=%s"},        {u"Author", u"Search Author", u"&shortAuthor=%s"},
        {u"Narrator", u"Search Narrator", u"&narrator=%s"}, {u"Title", u"Search Title", u"&shortTitle=%s"},
        {u"Provider", u"Search Provider", u"&provider=%s"},
    };
    for (const auto& service : aServices)
        WriteServiceItem(strOut, service.m_pszName, 0, strBase + service.m_pszQuery, service.m_pszInstructions);
    strOut += u"</HVSS>";
}

void AudibleStore::Initialize()
{
    (void)RegisterFileAssociations(true);
}

int AudibleStore::RegisterFileAssociations(bool bRegister)
{
    // A request with false changes nothing and returns 1, as does a type that is already
    // associated.
    if (!bRegister || IsMimeTypeAssociated(kAudibleMimeType))
        return 1;
    BeginFileAssociationChanges();
    const bool bNamed = RegisterProtocolHandlers(kAudibleMimeType, true);
    // Called even when the registration failed, so that the change opened above is closed in each
    // case.
    const bool bWritten = FinishFileAssociationChanges();
    return bNamed && bWritten ? 1 : 0;
}

bool AudibleStore::FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems)
{
    strTitle = Translate(u"Preferences");
    aItems.clear();
    aItems.emplace_back(kAudibleFolderCommand, Translate(u"Audible download folder..."), 1);
    // The service's own library activates this computer; without it there is nothing to run.
    const int nWithLibrary = AudibleActivation().HasLibrary() ? 1 : 0;
    // Command 0 without a text stands between the two groups; HandleAccountCommand returns 1 for
    // it.
    aItems.emplace_back(0, CWString(), 1);
    aItems.emplace_back(kAudibleActivateCommand, Translate(u"Activate This Computer..."), nWithLibrary);
    aItems.emplace_back(kAudibleDeactivateCommand, Translate(u"Deactivate This Computer..."), nWithLibrary);
    return true;
}

// Returns 0 for a command of this store and 1 for a foreign one. Activation is posted as a command
// and not run here, while the folder choice is finished before the return.
int AudibleStore::HandleAccountCommand(const VXStoreMenuItem& item)
{
    if (item.command == kAudibleActivateCommand || item.command == kAudibleDeactivateCommand) {
        (void)PostHVCommandArgs(HVC_AUDIOBOOK_ACTIVATION, item.command == kAudibleActivateCommand ? 1 : 0);
        return 0;
    }
    if (item.command != kAudibleFolderCommand)
        return 1;
    CWString strCurrent = GetAudibleDownloadFolder();
    // Shows the folder that downloads use by default, so the dialog does not start with an empty
    // one.
    if (strCurrent.IsEmpty())
        strCurrent = AudibleDownloadFile(nullptr).GetDownloadBaseFolder();
    CAudibleFolderDlg dialog(strCurrent);
    if (dialog.Run(GetHost() ? GetHost()->GetMainWindow() : nullptr))
        (void)SetAudibleDownloadFolder(dialog.GetFolder());
    return 0;
}

bool AudibleStore::SetAudibleDownloadFolder(const CWString& strFolder)
{
    const CWString strChosen = WithoutTrailingSlash(strFolder) + u"/";
    // The given text is tested, not strChosen, since an empty folder has become "/" by then.
    if (strFolder.IsEmpty() || !IsFolderWritable(strChosen)) {
        ShowInformationBox(u"Error creating the selected download folder.");
        return false;
    }
    CSettingsKey key;
    const bool bSaved = key.Open(u"Stores\\Audible", kSettingsCreate) &&
                        key.WriteString(u"DownloadBasePath", strChosen);
    LogLine(eLogStore, u"AudibleStore", u"Download folder %s%s", strChosen.GetString(), bSaved ? u"" : u" not saved");
    return bSaved;
}

CWString AudibleDownloadFile::GetDownloadBaseFolder()
{
    CWString strFolder = GetAudibleDownloadFolder();
    // Without a setting the folder is "Audible" under the base folder. Either way the result ends
    // in exactly one slash, so names can be appended.
    if (strFolder.IsEmpty())
        strFolder = GetBaseFolder(false) + u"/Audible";
    return WithoutTrailingSlash(strFolder) + u"/";
}

void AudibleDownloadFile::PrepareTempFilename()
{
    CMediaFile* pRecord = GetRecord();
    if (!pRecord)
        return;
    // The file is written straight to its final place, unlike the Amazon download. A comment
    // "TheBook_c1_7" and the name "The Book" give "TheBook_c1_7/The Book.aa" under the base
    // folder.
    const CWString strFolder = GetDownloadBaseFolder() + SafeName(pRecord->GetString(u"Comment"), u"Audible") + u"/";
    std::error_code error;
    fs::create_directories(strFolder.ToUtf8(), error);
    target = strFolder + SafeName(pRecord->GetString(u"Name"), u"Audible Title") + u".aa";
}

int AudibleDownloadFile::Finalize(int)
{
    if (CMediaFile* pRecord = GetRecord())
        MakeLibraryRecord(*pRecord, u"Audible", target);
    return 0;
}

// ---- AudioLunchboxStore

AudioLunchboxStore::AudioLunchboxStore(IStoreHost* pHost) : WebStore(pHost, u"Audio Lunchbox")
{
    LoadServiceList();
    // Finds the purchases by the text in their comment field, not by a store name.
    AddStorePlaylist(Translate(u"Purchased Music"),
                     u"[media type]=[Audio] [comment]=audiolunchbox ~sort=[date imported]-d");
}

void AudioLunchboxStore::GetServiceListXml(CWString& strOut)
{
    // searchBy stands last so that each service just adds its number: Album ends in "&searchBy=6".
    // The %s is left for the search words.
    const CWString strBase = GetSiteHost(u"https://www.audiolunchbox.com") + u"/search?terms=%s&aff=12&searchBy=";
    strOut = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<HVSS version=\"1.0\">";
    const struct {
        const char16_t* m_pszName;
        const char16_t* m_pszInstructions;
        const char16_t* m_pszSearchBy;
    } aServices[] = {
        {u"Album", u"Search Album", u"6"}, {u"All", u"Search All", u"0"},     {u"Artist", u"Search Artist", u"1"},
        {u"Label", u"Search Label", u"3"}, {u"Track", u"Search Track", u"2"}, {u"Year", u"Search Year", u"5"},
    };
    for (const auto& service : aServices)
        WriteServiceItem(strOut, service.m_pszName, 0, strBase + service.m_pszSearchBy, service.m_pszInstructions);
    strOut += u"</HVSS>";
}

// The names must be among GetRecognisedStoreNames, or LoadStoreList passes them over. CD Baby has
// no class of its own and uses WebStore with its name.
void RegisterWebStores()
{
    VXStoreManager::SetStoreCreator(u"Amazon", [](IStoreHost* pHost) { return std::make_unique<AmzStore>(pHost); });
    VXStoreManager::SetStoreCreator(u"Audible",
                                    [](IStoreHost* pHost) { return std::make_unique<AudibleStore>(pHost); });
    VXStoreManager::SetStoreCreator(u"CD Baby",
                                    [](IStoreHost* pHost) { return std::make_unique<WebStore>(pHost, u"CD Baby"); });
    VXStoreManager::SetStoreCreator(u"Audio Lunchbox",
                                    [](IStoreHost* pHost) { return std::make_unique<AudioLunchboxStore>(pHost); });
}
