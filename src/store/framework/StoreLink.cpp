#include "store/framework/StoreLink.h"

#include "core/Encoding.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaFile.h"
#include "store/framework/Store.h"
#include "store/framework/StoreManager.h"
#include "system/commands/HVCommand.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"

namespace {

constexpr char16_t kLinkTag[] = u"VXSVT";
constexpr int kLinkVersion = 2;

// The web-search pages: the host is a setting whose default is the public site.
struct SWebSearchPage {
    int m_nPage;
    const char16_t* m_pszSetting;
    const char16_t* m_pszDefaultHost;
    const char16_t* m_pszPattern;
};

constexpr SWebSearchPage kWebSearchPages[] = {
    {4, u"Store Search Host - Web", u"https://www.google.com", u"/search?q=%s"},
    {5, u"Store Search Host - Images", u"https://images.google.com", u"/images?q=%s"},
    {6, u"Store Search Host - Retailer", u"https://www.amazon.com",
     u"/s/ref=nb_ss_gw?url=search-alias%3Dpopular&field-keywords=%s"},
    {7, u"Store Search Host - Encyclopedia", u"https://en.wikipedia.org", u"/wiki/Special:Search?search=%s&go=Go"},
    {8, u"Store Search Host - Video", u"https://www.youtube.com", u"/results?search_query=%s"},
};

CWString SearchHost(const SWebSearchPage& page)
{
    CSettingsKey key;
    return key.Open(u"Properties") ? key.ReadString(page.m_pszSetting, page.m_pszDefaultHost)
                                   : CWString(page.m_pszDefaultHost);
}

// The first record of the store's catalog that the search finds.
CMediaFile* FindCatalogRecord(VXStore* pStore, const CWString& strSearch)
{
    HVDB* pDatabase = pStore ? pStore->GetStoreDatabase(true) : nullptr;
    if (!pDatabase)
        return nullptr;
    CScopedLock lock(pDatabase->GetLock());
    CMediaInfoArray results(pDatabase);
    GetSearchResults(pDatabase, strSearch, &results, false, nullptr, true, 1, nullptr);
    return results.GetCount() > 0 ? results.GetFileAt(0) : nullptr;
}

bool IsFieldUniform(const CMediaInfoArray& files, const char16_t* pszField)
{
    if (files.GetCount() == 0)
        return false;
    const CWString strFirst = files.GetFieldByNameAt(0, pszField);
    for (int i = 1; i < files.GetCount(); ++i) {
        if (files.GetFieldByNameAt(i, pszField) != strFirst)
            return false;
    }
    return true;
}

} // namespace

bool VXStoreLink::operator==(const VXStoreLink& other) const
{
    return kind == other.kind && page == other.page && text == other.text && artistId == other.artistId &&
           albumId == other.albumId && genre == other.genre && artistName == other.artistName &&
           albumName == other.albumName && fileKeys == other.fileKeys;
}

void VXStoreLink::Save(CWString& strOut) const
{
    strOut.Empty();
    strOut.AppendCountedToken(kLinkTag);
    strOut.AppendCountedInt(kLinkVersion);
    strOut.AppendCountedInt(kind);
    strOut.AppendCountedInt(page);
    for (const CWString* pText : {&text, &artistId, &albumId, &genre, &artistName, &albumName, &fileKeys})
        strOut.AppendCountedToken(pText->View());
}

void VXStoreLink::Load(const CWString& strText)
{
    int nPos = 0;
    if (strText.ReadCountedToken(nPos) != kLinkTag || strText.ReadCountedInt(nPos, -1) != kLinkVersion)
        return;
    kind = strText.ReadCountedInt(nPos);
    page = strText.ReadCountedInt(nPos);
    for (CWString* pText : {&text, &artistId, &albumId, &genre, &artistName, &albumName, &fileKeys})
        *pText = strText.ReadCountedToken(nPos);
}

void VXStoreLink::MakeSearch(VXStoreLink& link, const CWString& strAddress)
{
    link = VXStoreLink(kStoreLinkWebPage, 0, strAddress);
}

void VXStoreLink::GetWebURL(CWString& strOut) const
{
    strOut.Empty();
    if (kind == kStoreLinkWebPage) {
        strOut = text;
        return;
    }
    for (const SWebSearchPage& search : kWebSearchPages) {
        if (search.m_nPage != page)
            continue;
        // Names beyond Latin-1 need their UTF-8 bytes.
        const CWString strName = UrlEncodeUtf8(artistName);
        strOut = SearchHost(search) + search.m_pszPattern;
        strOut.Replace(u"%s", strName);
        return;
    }
}

bool VXStoreLink::HasFileList() const
{
    CWString strUrl;
    GetWebURL(strUrl);
    if (strUrl.IsNotEmpty())
        return false;
    switch (kind) {
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
        return true;
    case kStoreLinkAccount:
        return page == kStoreLinkPageHistory;
    default:
        return false;
    }
}

void VXStoreLink::SetFileKeys(const CMediaInfoArray& files)
{
    if (files.GetCount() <= kMaxLinkFileKeys)
        fileKeys = files.SaveListToText();
}

int MakeAlbumLink(VXStoreLink& link, VXStore* pStore, const CWString& strArtistName, const CWString& strArtistId,
                  const CWString& strAlbumName, const CWString& strAlbumId)
{
    CWString strArtist = strArtistName;
    CWString strArtistKey = strArtistId;
    CWString strAlbum = strAlbumName;
    CWString strAlbumKey = strAlbumId;
    int nFound = 1;
    if (strArtist.IsEmpty() || strArtistKey.IsEmpty() || strAlbum.IsEmpty() || strAlbumKey.IsEmpty()) {
        CMediaFile* pRecord = nullptr;
        if (strAlbumKey.IsNotEmpty())
            pRecord = FindCatalogRecord(pStore, BuildFieldSearch(kStoreFieldAlbumId, strAlbumKey));
        if (!pRecord && strAlbum.IsNotEmpty() && strArtist.IsNotEmpty())
            pRecord = FindCatalogRecord(pStore, BuildFieldSearch(u"Album", strAlbum) + u" " +
                                                    BuildFieldSearch(u"Artist", strArtist));
        if (!pRecord && strAlbum.IsNotEmpty())
            pRecord = FindCatalogRecord(pStore, BuildFieldSearch(u"Album", strAlbum));
        if (pRecord) {
            strAlbumKey = pRecord->GetString(kStoreFieldAlbumId);
            strArtistKey = pRecord->GetString(kStoreFieldArtistId);
            strArtist = pRecord->GetString(u"Artist");
            strAlbum = pRecord->GetString(u"Album");
        } else {
            nFound = 0;
        }
    }
    link = VXStoreLink(kStoreLinkKindAlbum, 2, CWString());
    link.artistId = strArtistKey;
    link.albumId = strAlbumKey;
    link.artistName = strArtist;
    link.albumName = strAlbum;
    return nFound;
}

int MakeArtistLink(VXStoreLink& link, VXStore* pStore, const CWString& strArtistName, const CWString& strArtistId)
{
    CWString strArtist = strArtistName;
    CWString strArtistKey = strArtistId;
    int nFound = 1;
    if (strArtist.IsEmpty() || strArtistKey.IsEmpty()) {
        CMediaFile* pRecord = strArtistKey.IsNotEmpty()
                                  ? FindCatalogRecord(pStore, BuildFieldSearch(kStoreFieldArtistId, strArtistKey))
                                  : FindCatalogRecord(pStore, BuildFieldSearch(u"Artist", strArtist));
        if (pRecord) {
            strArtistKey = pRecord->GetString(kStoreFieldArtistId);
            strArtist = pRecord->GetString(u"Artist");
        } else {
            nFound = 0;
        }
    }
    link = VXStoreLink(kStoreLinkKindArtist, 1, CWString());
    link.artistId = strArtistKey;
    link.artistName = strArtist;
    return nFound;
}

int MakeGenreLink(VXStore* pStore, VXStoreLink& link, const CWString& strGenreName, const CWString& strGenreId)
{
    CWString strGenre = strGenreName;
    int nFound = 1;
    if (strGenre.IsEmpty()) {
        CMediaFile* pRecord = FindCatalogRecord(pStore, BuildFieldSearch(kStoreFieldGenreId, strGenreId));
        strGenre = pRecord ? pRecord->GetString(u"Genre") : CWString();
        nFound = pRecord ? 1 : 0;
    }
    link = VXStoreLink(kStoreLinkKindGenre, 0, strGenreId);
    link.genre = strGenre;
    return nFound;
}

int MakeLinkForFiles(const CWString& strSearch, VXStoreLink& link, const CMediaInfoArray& files)
{
    if (IsFieldUniform(files, u"Album")) {
        link = VXStoreLink(kStoreLinkKindAlbum, 2, CWString());
        link.albumId = files.GetFieldByNameAt(0, kStoreFieldAlbumId);
        link.artistId = files.GetFieldByNameAt(0, kStoreFieldArtistId);
        link.albumName = files.GetFieldByNameAt(0, u"Album");
    } else if (IsFieldUniform(files, u"Artist")) {
        link = VXStoreLink(kStoreLinkKindArtist, 1, CWString());
        link.artistId = files.GetFieldByNameAt(0, kStoreFieldArtistId);
    } else if (strSearch.IsNotEmpty()) {
        link = VXStoreLink(kStoreLinkSearch, 0, strSearch);
        return 1;
    } else if (IsFieldUniform(files, u"Genre")) {
        link = VXStoreLink(kStoreLinkKindGenre, 0, files.GetFieldByNameAt(0, u"Genre"));
        link.genre = link.text;
        return 1;
    } else {
        link = VXStoreLink(kStoreLinkHome, 0, CWString());
        return 1;
    }
    link.artistName = files.GetFieldByNameAt(0, u"Artist");
    link.SetFileKeys(files);
    return 1;
}

void MakeHtmlAnchor(CWString& strOut, const CWString& strAddress, const CWString& strText, const CWString& strClass,
                    const CWString& strStyle)
{
    const CWString strClassPart = strClass.IsEmpty() ? CWString() : u" class=\"" + strClass + u"\" ";
    const CWString strStylePart = strStyle.IsEmpty() ? CWString() : u" style=\"" + strStyle + u"\" ";
    CWString strEscaped = strAddress;
    EscapeHtmlEntities(strEscaped);
    strOut = CWString::FormatNew(u"<a%s href=\"%s\" title=\"%s\"%s>%s</a>", strClassPart, strEscaped, strText,
                                 strStylePart, strText);
}

// ---- The buy menu

bool FillBuyMenu(VXStoreManager& manager, CMediaFile* pFile, VXMenuLevel& level)
{
    VXStore* pStore = pFile ? manager.GetStoreForFile(pFile) : nullptr;
    if (!pStore)
        return false;
    VXStoreAssetList assets;
    (void)manager.GetAvailableAssets(pFile, &assets, kAssetDownloadKinds);
    for (int i = 0; i < assets.GetCount(); ++i) {
        const CWString strText = CWString::FormatNew(Translate(u"Buy %s - %s%s").GetString(),
                                                     assets.GetAssetDescription(i), assets.GetCurrencySymbol(i),
                                                     assets.GetAssetPrice(i));
        const bool bAvailable = assets.GetAsset(i).available != 0;
        VXMenuItem* pItem = level.AddItem(kBuyMenuFirstAsset + i, strText, bAvailable ? 0 : kVXMenuDisabled);
        if (pItem && !bAvailable)
            pItem->tooltip = Translate(u"Not available for this track");
    }
    if (pStore->ShowsRetailerLinks()) {
        if (pFile->GetString(u"Media Type") == u"Audio") {
            (void)level.AddItem(kBuyMenuCd, Translate(u"Buy CD at Amazon"));
            (void)level.AddItem(kBuyMenuMp3, Translate(u"Buy MP3 at Amazon"));
            if (pStore->GetStoreName() != u"Music Giants")
                (void)level.AddItem(kBuyMenuHiDef, Translate(u"Buy HiDef at MusicGiants"));
        }
        (void)level.AddSeparator();
        (void)level.AddItem(kBuyMenuShirt, Translate(u"Buy T-shirt"));
    }
    return true;
}

bool RunBuyMenuChoice(VXStoreManager& manager, CMediaFile* pFile, int nChoice)
{
    VXStore* pStore = pFile ? manager.GetStoreForFile(pFile) : nullptr;
    if (!pStore)
        return false;
    if (nChoice >= kBuyMenuFirstAsset && nChoice < kBuyMenuFirstAsset + 1000) {
        VXStoreAssetList assets;
        (void)manager.GetAvailableAssets(pFile, &assets, kAssetDownloadKinds);
        (void)pStore->Purchase(pFile, assets.GetAsset(nChoice - kBuyMenuFirstAsset));
        return true;
    }
    if (nChoice >= kBuyMenuCd && nChoice <= kBuyMenuHiDef) {
        (void)PostHVCommandArgs(HVC_STORE_SEARCH_CD + (nChoice - kBuyMenuCd), pFile->GetKey(), -1);
        return true;
    }
    return false;
}

int ShowBuyMenu(VXStoreManager& manager, CMediaFile* pFile, HWND hOwner, POINT ptScreen)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromHwnd(hOwner), nullptr);
    if (!pRoot || !FillBuyMenu(manager, pFile, *pRoot))
        return 0;
    VXMenuResult result;
    (void)menu.TrackAt(result, ptScreen.x, ptScreen.y);
    return RunBuyMenuChoice(manager, pFile, result.m_nId) ? 1 : 0;
}
