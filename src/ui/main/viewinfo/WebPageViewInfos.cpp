/*
 * Makes the views that show a single web page and works out the address each one opens. For the
 * two pages tied to the playing track, the track's fields become an encoded query that is appended
 * to a product address when the view is created. Link views instead keep their address and texts
 * as string properties, which CreateView reads back. The factory can make these kinds by number
 * once InstallWebPageViewInfos has run.
 */
#include "ui/main/viewinfo/WebPageViewInfos.h"

#include "core/Encoding.h"
#include "core/ScopedLock.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/PlayerZone.h"
#include "system/folders/Folders.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// The text numbers go to GetProductText and the address numbers to GetProductString, so a number
// has its meaning only with its own function.
constexpr int kFindCDText = 18;
constexpr int kArtistInfoText = 17;
constexpr int kDrivesText = 11;
constexpr int kDrivesTooltipText = 45;
constexpr int kFindCDAddress = 1;
constexpr int kArtistInfoAddress = 2;
constexpr int kDrivesAddress = 41;
constexpr char16_t kCommandPart[] = u"&command=";

// The current entry of the current zone's list; null when it has none.
CMediaFile* GetNowPlayingFile()
{
    CPlayerZone* pZone = GetPlayerZone(-1);
    HVDB* pDatabase = GetHVDB();
    CCurPlaylistDB* pList = pZone && pDatabase ? pDatabase->GetCPLDB(pZone->GetZoneIndex()) : nullptr;
    // A negative index means no entry is current, so it has to be ruled out before GetFileAt is
    // asked for one.
    if (!pList || pList->GetList().GetCurrent() < 0)
        return nullptr;
    return pList->GetList().GetFileAt(pList->GetList().GetCurrent());
}

} // namespace

CWString MakePlayingTrackQuery(CMediaFile* pFile)
{
    if (!pFile)
        return {};
    CWString strQuery;
    {
        // One lock spans all three field reads, so artist, album and title belong to the same
        // state of the track. The inner braces release it before the second encoding, which needs
        // only the local string.
        CScopedLock lock(pFile->GetDatabase()->GetLock());
        // An artist "A&B" becomes "Artist=A%26B" here and "Artist%3DA%2526B" after the second
        // encoding. Decoding the command value once therefore gives back a query whose separators
        // are still distinct from the "&" in the name.
        strQuery = u"Artist=" + UrlEncodeUtf8(pFile->GetString(u"Artist")) + u"&Album=" +
                   UrlEncodeUtf8(pFile->GetString(u"Album")) + u"&Title=" + UrlEncodeUtf8(pFile->GetString(u"Name"));
    }
    return UrlEncodeUtf8(strQuery);
}

// ---- FindCD and artist information

CWString CHVFindCDViewInfo::GetDisplayName() const
{
    return GetProductText(kFindCDText);
}

CWString CHVFindCDViewInfo::GetTooltip() const
{
    return Translate(u"Find CDs of the currently playing artist");
}

CWString CHVFindCDViewInfo::GetFindCDUrl()
{
    // There is no check for a missing track: the query is then empty and the address ends in
    // "&command=".
    return GetProductString(kFindCDAddress) + kCommandPart + MakePlayingTrackQuery(GetNowPlayingFile());
}

std::unique_ptr<CHVViewContent> CHVFindCDViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    // The address is worked out once, at this call, so a later track change does not alter the
    // string passed here.
    return CreateWebViewContent(refParent, nParam, Clone(), GetFindCDUrl());
}

CViewHeaderWnd* CHVFindCDViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t)
{
    return CreateLinkFilesHeader(*this, refParent);
}

CWString CHVArtistInfoViewInfo::GetDisplayName() const
{
    return GetProductText(kArtistInfoText);
}

CWString CHVArtistInfoViewInfo::GetTooltip() const
{
    return Translate(u"Find information about the currently playing artist");
}

CWString CHVArtistInfoViewInfo::GetArtistInfoUrl()
{
    // Fetched once, so that the null check and the query refer to the same track. Without a track
    // the plain address is used, with no "&command=" at the end as FindCD has.
    CMediaFile* pFile = GetNowPlayingFile();
    if (!pFile)
        return GetProductString(kArtistInfoAddress);
    return GetProductString(kArtistInfoAddress) + kCommandPart + MakePlayingTrackQuery(pFile);
}

std::unique_ptr<CHVViewContent> CHVArtistInfoViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreateWebViewContent(refParent, nParam, Clone(), GetArtistInfoUrl());
}

CViewHeaderWnd* CHVArtistInfoViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t)
{
    return CreateLinkFilesHeader(*this, refParent);
}

// ---- Links

CHVLinkViewInfo::CHVLinkViewInfo(const CWString& strName, const CWString& strUrl, const CWString& strIcon,
                                 const CWString& strTooltip, int nKind, const CMediaInfoArray* pLinkFiles)
    : CHVViewInfo(nKind)
{
    SetString(kViewInfoDisplayName, strName);
    SetString(kViewInfoSmallIcon, strIcon);
    SetString(kViewInfoTooltip, strTooltip);
    // The files are stored as text, so the view information keeps no pointer to the caller's
    // array.
    SetString(kViewInfoLinkFiles, pLinkFiles ? pLinkFiles->SaveListToText() : CWString());
    SetString(kViewInfoUrl, strUrl);
}

std::unique_ptr<CHVViewContent> CHVLinkViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreateWebViewContent(refParent, nParam, Clone(), GetString(kViewInfoUrl));
}

CViewHeaderWnd* CHVLinkViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t)
{
    return CreateLinkFilesHeader(*this, refParent);
}

CHVDrivesAndDevicesViewInfo::CHVDrivesAndDevicesViewInfo()
    : CHVLinkViewInfo(GetProductText(kDrivesText), CWString(), u"Album", GetProductText(kDrivesTooltipText),
                      eViewKindDrivesAndDevices, nullptr)
{
    // The base constructor was given an empty address, which is filled in here. A page found in
    // the data folders wins, and the product address serves only when the search returns nothing.
    const CWString strPage = FindDataFile(u"Drives and Devices/index.html", eFindDataFileWebPages);
    SetString(kViewInfoUrl, strPage.IsEmpty() ? GetProductString(kDrivesAddress) : strPage);
}

void InstallWebPageViewInfos()
{
    RegisterViewInfoKind(eViewKindFindCD, [](int) { return std::make_unique<CHVFindCDViewInfo>(); });
    RegisterViewInfoKind(eViewKindArtistInfo, [](int) { return std::make_unique<CHVArtistInfoViewInfo>(); });
    RegisterViewInfoKind(eViewKindLink, [](int) { return std::make_unique<CHVLinkViewInfo>(); });
    // A new Drives and Devices place takes its texts and page; one read from its text form has
    // them in its properties.
    RegisterViewInfoKind(eViewKindDrivesAndDevices,
                         [](int) { return std::make_unique<CHVDrivesAndDevicesViewInfo>(); });
}
