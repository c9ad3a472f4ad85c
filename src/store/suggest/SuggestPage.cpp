// The suggestion page: "home.html" in the suggestion folder, made from the template's container
// table filled with one cell per suggestion, and the covers it shows (the record's own picture,
// the cache "<product id>.jpg", the retailer's product service, or the library's cover-art
// lookup).

#include <algorithm>
#include <mutex>
#include <string>

#include "core/TextCleanup.h"
#include "library/storage/MediaFile.h"
#include "store/suggest/SuggestHelper.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "tools/coverart/GetCoverArtWorker.h"

namespace {

constexpr char16_t kProductServiceSetting[] = u"Suggest Product Service";
constexpr char16_t kProductServiceDefault[] = u"https://webservices.amazon.com";
constexpr char16_t kAccessKeySetting[] = u"Suggest Access Key ID";
constexpr char16_t kTableTag[] = u"<table border=0 width=100% cellpadding=0 cellspacing=0>";
constexpr char16_t kContainerTag[] = u"<table class=\"container\">";
// The order is the preference: the first element with content wins, so an answer holding only
// LargeImage and SmallImage yields the large one.
constexpr const char16_t* kImageElements[] = {u"MediumImage",    u"LargeImage", u"SmallImage",
                                              u"ThumbnailImage", u"TinyImage",  u"SwatchImage"};

// The image in the suggestion folder, copied from the program's data when missing.
CWString EnsureImage(const CWString& strName)
{
    // The path comes back even when the data file is missing or the copy fails, so a non-empty
    // result does not prove that the image exists. A file already in the folder is kept as it is,
    // even if the program's data holds a different one.
    const CWString strPath = GetSuggestFolder() + strName;
    if (!FileExists(strPath)) {
        const CWString strData = FindDataFile(u"Suggest/" + strName);
        if (strData.IsNotEmpty())
            (void)CopyFileW(strData, strPath, TRUE);
    }
    return strPath;
}

CWString Escaped(const CWString& strText)
{
    // The escaping works in place, so it is done on a copy and the caller's text stays usable as a
    // plain path or address.
    CWString strOut = strText;
    EscapeHtmlEntities(strOut);
    return strOut;
}

} // namespace

CWString GetSuggestFolder()
{
    // The trailing slash lets callers append a file name directly. The result of the folder check
    // is dropped, so an unusable folder shows up only when a later file operation in it fails.
    const CWString strFolder = GetSharedDataFolder() + u"Suggest/";
    (void)IsFolderWritable(strFolder, false);
    return strFolder;
}

CWString CSuggestHelper::GetImagePath(int nKind)
{
    switch (nKind) {
    case 0:
        return EnsureImage(u"Details.png");
    case 1:
        return EnsureImage(u"Preview.png");
    case 2:
        return EnsureImage(u"PreviewSmall.png");
    case 3:
        // The page picks a star image by rating, so all six must be present: the loop copies
        // 5stars.png down to 1stars.png, and the return adds 0stars.png, whose path stands for the
        // set.
        for (int i = 5; i > 0; --i)
            (void)EnsureImage(CWString::FormatNew(u"%d%s", i, u"stars.png"));
        return EnsureImage(u"0stars.png");
    default:
        return CWString();
    }
}

bool CSuggestHelper::DownloadCoverArt(CMediaFile* pRecord)
{
    CLogScope scope(eLogStore, u"CSuggestHelper::DownloadCoverArt");
    if (!pRecord)
        return false;
    // A picture the record already names comes first, but only while its file exists; a stale path
    // falls through to the search below.
    const CWString strImage = pRecord->GetString(u"Image File");
    if (strImage.IsNotEmpty() && FileExists(strImage)) {
        scope.Log(u"using valid mf_imagefile");
        return true;
    }
    const CWString strService = ReadSuggestSetting(kProductServiceSetting, kProductServiceDefault);
    const CWString strKey = ReadSuggestSetting(kAccessKeySetting, u"");
    bool bFound = false;
    int nIndex = 0;
    // The MP3 id is tried before the CD id, and once one gives a cover the other is skipped. Every
    // failure inside the loop moves on to the next id instead of ending the search.
    for (const char16_t* pszProperty : {kMp3AsinProperty, kCdAsinProperty}) {
        const CWString strId = pRecord->CPropertyObject::GetString(pszProperty);
        // The check must come before the id is used, because below it becomes both a file name and
        // part of a request address.
        if (bFound || !IsValidProductId(strId))
            continue;
        const CWString strCache = GetSuggestFolder() + strId + u".jpg";
        // A cached cover needs no request, so it is found even with no access key set; without a
        // key this loop does nothing beyond looking for such files.
        if (FileExists(strCache)) {
            (void)pRecord->SetString(u"Image File", strCache, false);
            scope.Log(u"using existing file..");
            bFound = true;
            continue;
        }
        if (strKey.IsEmpty())
            continue;
        const CWString strUrl = CWString::FormatNew(u"%s%s&ItemId=%s",
                                                    (strService +
                                                     u"/onca/xml?Service=AWSECommerceService&Operation=ItemLookup"
                                                     u"&ResponseGroup=Images&AWSAccessKeyId=")
                                                        .GetString(),
                                                    strKey.GetString(), strId.GetString());
        // The index counts requests sent, not ids: if the MP3 id is invalid, the request for the
        // CD id is logged as 0.
        scope.Log(u"calling LoadString, nASIN=%d", nIndex++);
        m_imageRequest.PrepareGet();
        CWString strAnswer;
        if (!m_imageRequest.GetToText(strUrl, strAnswer))
            continue;
        CWString strElement;
        for (const char16_t* pszElement : kImageElements) {
            const CWString strOpen = CWString(u"<") + pszElement + u">";
            const CWString strClose = CWString(u"</") + pszElement + u">";
            // The image element is cut out first and the URL is then taken from inside it, so the
            // address belongs to the chosen size and not to whichever URL stands first in the
            // answer.
            strElement = strAnswer.ExtractDelimited(strOpen.View(), strClose.View());
            if (strElement.IsNotEmpty())
                break;
        }
        if (strElement.IsEmpty())
            continue;
        scope.Log(u"strImageURL=%s", strElement.GetString());
        const CWString strImageUrl = strElement.ExtractDelimited(u"<URL>", u"</URL>");
        // Only web addresses are fetched; an empty or relative one, or another scheme, counts as
        // no cover for this id.
        if (!strImageUrl.StartsWith(u"https://", ECase::Insensitive) &&
            !strImageUrl.StartsWith(u"http://", ECase::Insensitive))
            continue;
        if (m_imageRequest.DownloadResumable(strImageUrl, strCache)) {
            scope.Log(u"loadfile successful");
            (void)pRecord->SetString(u"Image File", strCache, false);
            bFound = true;
        }
    }
    // A stop ends the search before the library lookup is begun, while a cover already found is
    // still reported.
    if (!bFound && IsStopping())
        return false;
    if (!bFound && GetProductOption(kSuggestCoverLookupOption)) {
        scope.Log(u"asking the library's cover-art lookup");
        bFound = LookUpLibraryCoverArt(pRecord);
    }
    scope.Log(u"returning %s", bFound ? u"true" : u"false");
    return bFound;
}

bool CSuggestHelper::LookUpLibraryCoverArt(CMediaFile* pRecord)
{
    // Storing it as a library picture would name it after the album in the cover-art folder
    // (the user's own album may have its picture there) and queue a tag write for the record.
    CWString strTarget;
    // The target is the same "<product id>.jpg" that DownloadCoverArt looks for, so a stored
    // picture serves as its cache next time. The first valid id names it, MP3 before CD; with
    // neither there is no file name and no lookup.
    for (const char16_t* pszProperty : {kMp3AsinProperty, kCdAsinProperty}) {
        const CWString strId = pRecord->CPropertyObject::GetString(pszProperty);
        if (strTarget.IsEmpty() && IsValidProductId(strId))
            strTarget = GetSuggestFolder() + strId + u".jpg";
    }
    if (strTarget.IsEmpty())
        return false;
    CCoverArtLookup worker(kRequesterSuggestionEngine);
    {
        // The stop check and the publishing of the pointer share one lock, so other code holding
        // that lock sees either no lookup or one that is fully set up.
        std::scoped_lock lock(m_lookupLock);
        if (IsStopping())
            return false;
        m_pLookup = &worker;
    }
    CMediaInfoArray files(m_pLibrary);
    files.Append(pRecord->GetKey());
    (void)worker.PrepareFileList(files, true, true);
    bool bStored = false;
    // The lookup runs only if the prepared list still holds exactly the one record and no stop
    // came meanwhile.
    if (files.GetCount() == 1 && !IsStopping()) {
        (void)worker.LookupFile(pRecord, false, false);
        bStored = worker.ApplyChoiceAsFile(pRecord, strTarget) != 0;
    }
    // The worker is a local object, so the pointer must be cleared under the lock before it is
    // destroyed. Any return added between publishing and this point would leave the pointer
    // dangling.
    std::scoped_lock lock(m_lookupLock);
    m_pLookup = nullptr;
    return bStored;
}

CWString CSuggestHelper::BuildItemCell(CMediaFile* pRecord, int nNumber)
{
    if (!pRecord)
        return CWString();
    // This may wait on the network, since the cover is fetched while the cell is built. Without a
    // cover the cell is still made, with an empty image source.
    const CWString strImage = DownloadCoverArt(pRecord) ? pRecord->GetString(u"Image File") : CWString();
    const CWString strSite = ReadSuggestSetting(kRetailerSiteSetting, kRetailerSiteDefault);
    const CWString strMp3 = pRecord->CPropertyObject::GetString(kMp3AsinProperty);
    const CWString strCd = pRecord->CPropertyObject::GetString(kCdAsinProperty);
    const CWString strMp3Page = strMp3.IsEmpty() ? CWString() : strSite + u"/dp/" + strMp3;
    const CWString strCdPage = strCd.IsEmpty() ? CWString() : strSite + u"/dp/" + strCd;
    // The artist link prefers the MP3 id and the review link the CD id; each falls back to the
    // other when its first choice is empty.
    const CWString strArtistPage = strSite + u"/dp/artist-redirect/" + (strMp3.IsNotEmpty() ? strMp3 : strCd);
    const CWString strReviewPage = strSite + u"/review/product/" + (strCd.IsNotEmpty() ? strCd : strMp3) +
                                   u"/ref=sr_1_1_cm_cr_acr_txt?%5Fencoding=UTF8&showViewpoints=1";
    const CWString strTable = kTableTag;
    CWString strCell = u"<td width=\"33%\" class=\"searchitem\" id=\"search:Td:0\">\n";
    // Four tables are nested from here on: number and content, cover block above text line, cover
    // beside buttons, and the button column. The closing tags in the later pieces must match this
    // nesting, so a change to one piece affects the others.
    strCell += strTable + u"<tr>\n<td valign=top>" + CWString::FormatNew(u"%d", nNumber) + u".</td>\n<td>\n" +
               strTable + u"\n<tr>\n<td>\n" + strTable + u"\n<tr>\n<td>\n";
    if (strCdPage.IsNotEmpty())
        strCell += u"<a href=\"" + Escaped(strCdPage) + u"\">";
    strCell += u"<img src=\"" + Escaped(strImage) + u"\" border=0 alt=\"" + Escaped(pRecord->GetString(u"Album")) +
               u"\" width=150 height=150 /></a>\n</td>\n";
    strCell += u"<td>\n" + strTable + u"\n<tr>\n<td align=left>\n" +
               CWString::FormatNew(u"<a href=suggest://preview?%d> <img src=Preview.png border=0 alt=Preview/></a>\n",
                                   pRecord->GetKey()) +
               u"</td>\n</tr>\n";
    strCell += u"<tr>\n<td align=left>\n";
    if (strMp3Page.IsNotEmpty())
        strCell += u"<a href=\"" + Escaped(strMp3Page) + u"\">";
    strCell += u"<img src=Details.png border=0 alt=Details/></a>\n</td>\n</tr>\n";
    // Clamping keeps the name within the six star images that exist: a rating of 7 shows
    // 5stars.png and -1 shows 0stars.png.
    strCell += u"<tr>\n<td align=left>\n<a href=\"" + Escaped(strReviewPage) + u"\"> <img src=" +
               CWString::FormatNew(u"%d", std::clamp(pRecord->GetInt(u"Rating"), 0, 5)) +
               u"stars.png border=0 /></a>\n</td>\n</tr>\n</table>\n</td>\n</tr>\n</table>\n</td>\n</tr>\n";
    // Titles go in as arguments, so a percent sign in one is not read as a format code. The
    // escaped temporaries live until the whole expression ends, which keeps their GetString
    // pointers valid during formatting.
    strCell += u"<tr height=60px>\n<td valign=top>\n" +
               CWString::FormatNew(u"<a href=\"%s\">%s</a> by <a href=\"%s\">%s</a> from album <a href=\"%s\">%s</a>\n",
                                   Escaped(strMp3Page).GetString(), Escaped(pRecord->GetString(u"Name")).GetString(),
                                   Escaped(strArtistPage).GetString(),
                                   Escaped(pRecord->GetString(u"Artist")).GetString(), Escaped(strCdPage).GetString(),
                                   Escaped(pRecord->GetString(u"Album")).GetString()) +
               u"</td>\n</tr>\n</table>\n</td>\n</tr>\n</table>\n</td>";
    return strCell;
}

bool CSuggestHelper::WriteSuggestionPage(const CWString& strCells)
{
    CLogScope scope(eLogStore, u"CSuggestHelper::WriteSuggestionPage");
    // With no cells the function leaves before touching anything, so an earlier page stays in
    // place.
    if (strCells.IsEmpty())
        return false;
    // A template in the program's data takes precedence over the location given by the product
    // text.
    CWString strTemplate = FindDataFile(u"Suggest/home.html");
    if (strTemplate.IsEmpty())
        strTemplate = GetProductString(kSuggestTemplateText);
    CWString strText = LoadTextFromFileOrUrl(strTemplate);
    if (strText.IsEmpty())
        return false;
    (void)EnsureImage(u"Background.png");
    (void)EnsureImage(u"cd_stack.png");
    for (int nKind = 0; nKind <= 3; ++nKind)
        (void)GetImagePath(nKind);
    const int nOpen = strText.FindNoCase(kContainerTag);
    // A missing tag gives -1, which passes through to nClose, so one test below covers both a
    // missing opening and a missing closing tag.
    const int nInside = nOpen < 0 ? -1 : nOpen + static_cast<int>(std::char_traits<char16_t>::length(kContainerTag));
    // The first closing tag after the opening ends the container, so the template's container must
    // not hold a nested table. The tag is 25 characters long: found at 100, it puts nInside at
    // 125, and with the closing tag at 140 characters 125 to 139 are replaced by the cells.
    const int nClose = nInside < 0 ? -1 : strText.FindNoCase(u"</table>", nInside);
    if (nClose < 0) {
        scope.Log(u"The template has no container table");
        return false;
    }
    strText = strText.Left(nInside) + strCells + strText.MidFrom(nClose);
    const CWString strPage = GetSuggestFolder() + u"home.html";
    const bool bSaved = SaveTextFile(strText, strPage, eTextFileUtf8);
    scope.Log(u"%s %s", bSaved ? u"Wrote" : u"Could not write", strPage.GetString());
    return bSaved;
}
