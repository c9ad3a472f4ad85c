/*
 * Turns an HTML template into the finished page of a store and writes it to a file.
 * RenderStorePage drives it: bracketed count tokens are filled in first, then loops are expanded,
 * then the remaining tokens get their values from the content's lists and page record. This order
 * is needed because loop bounds are computed from the counts, and list tokens get their index from
 * the loop variable. The content's render pass tells ResolveToken which tokens to answer. The link
 * builders at the end make the addresses used in the tokens' values, and StoreAnchorLength
 * recognises their anchors inside longer texts, so both sides must keep the same form.
 */
#include "store/pages/StoreTemplate.h"

#include <string_view>
#include <vector>

#include "core/Encoding.h"
#include "core/MathExpression.h"
#include "core/NumberText.h"
#include "core/Stopwatch.h"
#include "core/TextCleanup.h"
#include "core/WStringArray.h"
#include "library/storage/MediaFile.h"
#include "store/framework/Store.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StoreLink.h"
#include "store/pages/StoreContent.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// The loop markers are searched with Find and the other markers with FindNoCase, so a template has
// to write a loop marker exactly as it stands here.
constexpr char16_t kDrawInfoBegin[] = u"<!-- begin: drawinfo -->";
constexpr char16_t kDrawInfoEnd[] = u"<!-- end: drawinfo -->";
constexpr char16_t kLoopBegin[] = u"<!-- begin: loop(";
constexpr char16_t kLoopEnd[] = u"<!-- end: loop -->";
constexpr char16_t kStylesheetBegin[] = u"<!-- Begin: Stylesheet Link -->";
constexpr char16_t kStylesheetEnd[] = u"<!-- End: Stylesheet Link -->";

CWString Escaped(const CWString& strValue)
{
    CWString strOut = strValue;
    EscapeHtmlEntities(strOut);
    return strOut;
}

// The length of the store link that starts the text, as MakeStoreArtistLink and
// MakeStoreAlbumLink write it (no quote or angle bracket in its address or its text); 0 when
// the text does not start with one.
size_t StoreAnchorLength(std::u16string_view sv)
{
    constexpr std::u16string_view svOpen = u"<a href=\"vxstore://";
    constexpr std::u16string_view svClose = u"</a>";
    if (!sv.starts_with(svOpen))
        return 0;
    const size_t nHrefEnd = sv.find(u"\">", svOpen.size());
    // The address runs to the first quote followed by a closing bracket. If a second attribute
    // follows the address, that pair is found only at the end of the attribute, the range then
    // contains a quote, and the text is not accepted as a store link.
    if (nHrefEnd == std::u16string_view::npos ||
        sv.substr(svOpen.size(), nHrefEnd - svOpen.size()).find_first_of(u"\"<>") != std::u16string_view::npos)
        return 0;
    const size_t nTextEnd = sv.find(svClose, nHrefEnd + 2);
    if (nTextEnd == std::u16string_view::npos ||
        sv.substr(nHrefEnd + 2, nTextEnd - nHrefEnd - 2).find_first_of(u"<>") != std::u16string_view::npos)
        return 0;
    return nTextEnd + svClose.size();
}

// A review or biography keeps two markups of its own, the line breaks that split its paragraphs
// and its links to other artists and albums of the store; everything else in it is text.
CWString EscapedWithBreaks(const CWString& strValue)
{
    const std::u16string_view sv = strValue.View();
    CWString strOut;
    // Start of the text not yet copied. Only an accepted link moves it, so a bracket that starts
    // no link stays in the range that is escaped later.
    size_t nText = 0;
    for (size_t nAt = sv.find(u'<'); nAt != std::u16string_view::npos; nAt = sv.find(u'<', nAt + 1)) {
        const size_t nAnchor = StoreAnchorLength(sv.substr(nAt));
        if (nAnchor == 0)
            continue;
        // The text before the link is escaped, the link itself is copied as it is.
        strOut += Escaped(CWString(sv.substr(nText, nAt - nText))) + CWString(sv.substr(nAt, nAnchor));
        nText = nAt + nAnchor;
        // Set to the link's last character, because the loop searches from nAt + 1; a second link
        // that follows directly is still found.
        nAt = nText - 1;
    }
    // The rest after the last link, or the whole text when it has none.
    strOut += Escaped(CWString(sv.substr(nText)));
    // The line breaks were escaped with the text around them, so they are turned back at the end.
    // Only a break written in exactly this form, without blank or slash, is restored.
    strOut.Replace(u"&lt;br&gt;", u"<br>");
    return strOut;
}

CWString FieldOf(CMediaFile* pFile, const char16_t* pszField)
{
    // A missing record reads as empty fields, so the resolvers can pass the first album or track
    // of an empty list.
    return pFile ? pFile->GetString(pszField) : CWString();
}

CWString OrNoNavigation(const CWString& strValue)
{
    return strValue.IsEmpty() ? CWString(c_pszNoNavigation) : strValue;
}

// The web-search page (4 web, 5 images, 6 retailer, 7 encyclopedia, 8 video) for the artist.
CWString ArtistSearchAddress(int nPage, const CWString& strArtist)
{
    VXStoreLink link(kStoreLinkKindArtist, nPage, CWString());
    link.artistName = strArtist;
    CWString strUrl;
    link.GetWebURL(strUrl);
    return strUrl;
}

constexpr int kProductTextWebLookup = 2;

// The product's web lookup of the record; empty without a record or a lookup address.
CWString BuildWebLookupURL(CMediaFile* pFile)
{
    const CWString strBase = pFile ? GetProductString(kProductTextWebLookup) : CWString();
    // Also the way out for a null record: strBase is then empty, and pFile is not read below.
    if (strBase.IsEmpty())
        return CWString();
    // The three fields form one text that is encoded as a whole, so its ampersands and equal signs
    // stay inside the single command parameter.
    const CWString strCommand = CWString::FormatNew(
        u"Artist=%s&Album=%s&Title=%s", pFile->GetString(u"Artist").GetString(), pFile->GetString(u"Album").GetString(),
        pFile->GetString(u"Name").GetString());
    return strBase + u"&command=" + UrlEncodeUtf8(strCommand);
}

// An entry with a null token appears only in the combined list and cannot be asked for by itself.
struct SArtistSearchLink {
    const char16_t* pszToken;
    const char16_t* pszText;
    int nPage; // 0: the product's web lookup of the album
};

constexpr SArtistSearchLink kArtistSearchLinks[] = {
    {u"ArtistLinkWiki", u"Wikipedia", 7},       {u"ArtistLinkGoogle", u"Google Search", 4},
    {u"ArtistLinkImages", u"Google Images", 5}, {nullptr, u"AMG", 0},
    {u"ArtistLinkYouTube", u"YouTube!", 8},     {u"ArtistLinkAmazon", u"Amazon", 6},
};

// "ArtistLinks" and the single addresses; false for another token.
bool ResolveArtistLinks(const CWString& strToken, CMediaFile* pAlbum, CWString& strOut)
{
    const CWString strArtist = FieldOf(pAlbum, u"Artist");
    if (strToken.CompareNoCase(u"ArtistLinks") == 0) {
        strOut.Empty();
        for (const SArtistSearchLink& entry : kArtistSearchLinks) {
            CWString strAnchor;
            // An entry without an address keeps its place in the list, as a link that leads
            // nowhere.
            const CWString strAddress = entry.nPage ? ArtistSearchAddress(entry.nPage, strArtist)
                                                    : BuildWebLookupURL(pAlbum);
            MakeHtmlAnchor(strAnchor, OrNoNavigation(strAddress), entry.pszText, CWString(), CWString());
            // The separator goes in front of each anchor but the first, so the list does not end
            // with breaks.
            strOut += (strOut.IsEmpty() ? CWString() : CWString(u"<br><br>")) + strAnchor;
        }
        return true;
    }
    for (const SArtistSearchLink& entry : kArtistSearchLinks) {
        // The token is tested for null before the comparison, since one table entry has none.
        if (entry.pszToken && strToken.CompareNoCase(entry.pszToken) == 0) {
            strOut = Escaped(ArtistSearchAddress(entry.nPage, strArtist));
            return true;
        }
    }
    return false;
}

void ReadDrawInfo(const CWString& strText, CPropertyObject& drawInfo)
{
    // Emptied before the search, so a template without the block does not keep the values of the
    // page rendered before.
    drawInfo.RemoveAll();
    const int nBegin = strText.FindNoCase(kDrawInfoBegin);
    if (nBegin < 0)
        return;
    const int nStart = nBegin + static_cast<int>(std::u16string_view(kDrawInfoBegin).size());
    const int nEnd = strText.FindNoCase(kDrawInfoEnd, nStart);
    // Without an end marker the block reaches to the end of the text.
    CWString strBlock = strText.Mid(nStart, (nEnd < 0 ? strText.GetLength() : nEnd) - nStart);
    CWStringArray astrLines;
    (void)astrLines.Split(strBlock, u"\n", true, ESplitEmpty::DropAll);
    for (int i = 0; i < astrLines.GetCount(); ++i) {
        CWString strLine = astrLines[i];
        strLine.Trim();
        const int nOpen = strLine.Find(u"<!--");
        const int nClose = strLine.Find(u"-->", nOpen < 0 ? 0 : nOpen);
        if (nOpen < 0 || nClose < 0)
            continue;
        // The 4 is the length of the opening mark. A comment holding " width: 300 " that opens at
        // 0 and closes at 16 gives the 12 characters from 4 on, which split at the colon into
        // width and 300 after trimming.
        const CWString strPair = strLine.Mid(nOpen + 4, nClose - nOpen - 4);
        // The first colon separates, so a value may contain colons itself, as an address does.
        const int nColon = strPair.Find(u':');
        if (nColon < 0)
            continue;
        CWString strName = strPair.Left(nColon);
        CWString strValue = strPair.MidFrom(nColon + 1);
        strName.Trim();
        strValue.Trim();
        if (strName.IsNotEmpty() && strValue.IsNotEmpty())
            drawInfo.SetString(strName, strValue);
    }
}

// The loop block (its first line the header, its last the end marker) expanded.
CWString ExpandLoop(const CWString& strBlock)
{
    const int nFirstBreak = strBlock.Find(u'\n');
    const int nLastBreak = strBlock.ReverseFind(u'\n');
    // The header, the body and the end marker need lines of their own. A block with fewer than two
    // line breaks has no body and disappears from the page.
    if (nFirstBreak < 0 || nLastBreak <= nFirstBreak)
        return CWString();
    const CWString strBody = strBlock.Mid(nFirstBreak + 1, nLastBreak - nFirstBreak - 1);
    CWString strHeader = strBlock.Left(nFirstBreak);
    const int nOpen = strHeader.Find(u'(');
    // From the first opening parenthesis to the last closing one, so parentheses inside the bounds
    // are kept.
    strHeader = strHeader.MidFrom(nOpen + 1);
    (void)strHeader.TruncateAtLastChar(u')');
    std::vector<CWString> astrParts(1);
    int nDepth = 0;
    for (int i = 0; i < strHeader.GetLength(); ++i) {
        const char16_t ch = strHeader[i];
        // Only a comma outside parentheses separates. The header i,0,f(4,9) gives the parts i, 0
        // and f(4,9), because its last comma is at depth 1.
        nDepth += ch == u'(' ? 1 : ch == u')' ? -1 : 0;
        if (ch == u',' && nDepth == 0)
            astrParts.emplace_back();
        else
            astrParts.back() += ch;
    }
    // Variable, first value and last value; with another number of parts the block is dropped. The
    // variable's name is not trimmed, so a blank in the header would have to stand in the body's
    // brackets too.
    if (astrParts.size() != 3)
        return CWString();
    CMathExpression fromExpression(astrParts[1]);
    CMathExpression toExpression(astrParts[2]);
    // Both bounds are inclusive, and the cast cuts off a fraction.
    const int nFrom = static_cast<int>(fromExpression.Evaluate());
    int nTo = static_cast<int>(toExpression.Evaluate());
    // The normal case for an empty list: a loop from 0 to [TopSongCount]-1 without songs runs from
    // 0 to -1 and leaves nothing.
    if (nFrom > nTo)
        return CWString();
    // Subtracted as long long, since the distance between two int values may not fit an int.
    if (static_cast<long long>(nTo) - nFrom >= c_nMaxLoopIterations) {
        LogLine(eLogStore, u"RenderStorePage", u"Loop %s cut to %d turns", astrParts[0].GetString(),
                c_nMaxLoopIterations);
        // Keeps exactly c_nMaxLoopIterations turns. The sum cannot overflow, because the test has
        // shown that it does not go beyond the old nTo.
        nTo = nFrom + c_nMaxLoopIterations - 1;
    }
    // The variable counts only inside brackets. In turn 3 of a loop over i,
    // [TopSong.TrackName([i])] becomes [TopSong.TrackName(3)], which the last pass can resolve.
    // The bounds of an inner loop are part of the body, so they may use the outer variable.
    const CWString strVariable = u"[" + astrParts[0] + u"]";
    CWString strOut;
    for (int i = nFrom; i <= nTo; ++i) {
        CWString strCopy = strBody;
        (void)strCopy.Replace(strVariable.View(), IntToText(i).View());
        if (i > nFrom)
            strOut += u"\r\n";
        strOut += strCopy;
    }
    return strOut;
}

// Loops nest: each block runs from its begin line to the end marker that balances it.
void ExpandLoops(CWString& strText)
{
    // Each round replaces the first block in the text, so an outer loop goes before the loops in
    // its body, whose copies are found in later rounds. The guard limits the number of blocks
    // expanded; blocks left after that stay in the text as they are.
    for (int nGuard = 0; nGuard < c_nMaxLoopIterations; ++nGuard) {
        const int nBegin = strText.Find(kLoopBegin);
        if (nBegin < 0)
            return;
        // Counts the inner loops still open. For begin, begin, end, end, the second begin raises
        // it to 1, the first end lowers it to 0, and the second end closes the block.
        int nDepth = 0;
        int nPos = nBegin;
        int nEnd = -1;
        while (nPos < strText.GetLength()) {
            // Both searches start one character further on, so the marker at nPos is not found
            // again.
            const int nNextBegin = strText.Find(kLoopBegin, nPos + 1);
            const int nNextEnd = strText.Find(kLoopEnd, nPos + 1);
            if (nNextEnd < 0)
                break;
            if (nNextBegin >= 0 && nNextBegin < nNextEnd) {
                ++nDepth;
                nPos = nNextBegin;
                continue;
            }
            if (nDepth == 0) {
                nEnd = nNextEnd + static_cast<int>(std::u16string_view(kLoopEnd).size());
                break;
            }
            --nDepth;
            nPos = nNextEnd;
        }
        // A loop without its end marker removes everything from its begin line to the end of the
        // text.
        if (nEnd < 0) {
            (void)strText.ReplaceRange(nBegin, strText.GetLength(), u"");
            return;
        }
        (void)strText.ReplaceRange(nBegin, nEnd, ExpandLoop(strText.Mid(nBegin, nEnd - nBegin)).View());
    }
}

void EnsureCharsetMeta(CWString& strText)
{
    // The page is saved as UTF-8, and this line tells the browser so. The word charset anywhere in
    // the text counts as a declaration, and an empty page stays empty.
    if (strText.IsEmpty() || strText.FindNoCase(u"charset") >= 0)
        return;
    const int nHead = strText.FindNoCase(u"<head>");
    // The 6 is the length of the head tag, so the line goes directly behind it.
    if (nHead >= 0)
        strText = strText.Left(nHead + 6) + u"<meta charset=\"utf-8\">" + strText.MidFrom(nHead + 6);
    else
        strText = u"<meta charset=\"utf-8\">" + strText;
}

// Lists of one family share their property names. The featured artists belong to Album, where
// their artist link and picture properties are answered.
enum class EListFamily { Video, Playlist, Album, TopSong };

struct SListPrefix {
    const char16_t* pszPrefix;
    int nSection; // -1 the albums, -2 the tracks
    EListFamily eFamily;
};

// The dot belongs to the prefix: it keeps PopularAlbumCount from being taken for an entry of the
// PopularAlbum list. No prefix begins another one, so the order of the rows does not matter.
constexpr SListPrefix kListPrefixes[] = {
    {u"FeaturedVideo.", eSectionFeaturedVideos, EListFamily::Video},
    {u"PopularVideo.", eSectionPopularVideos, EListFamily::Video},
    {u"FeaturedPlaylist.", eSectionFeaturedPlaylists, EListFamily::Playlist},
    {u"NewReleaseAlbum.", eSectionNewReleases, EListFamily::Album},
    {u"PopularAlbum.", eSectionPopularAlbums, EListFamily::Album},
    {u"FeaturedAlbum.", eSectionFeaturedAlbums, EListFamily::Album},
    {u"DiscographyAlbum.", -1, EListFamily::Album},
    {u"FeaturedArtist.", eSectionFeaturedArtists, EListFamily::Album},
    {u"TopSong.", -2, EListFamily::TopSong},
};

CWString PlayAddress(const char16_t* pszType, const CWString& strId)
{
    // The ampersand is already written as an entity here, so callers return this address without
    // Escaped; a second escape would spoil it. The id is added after the formatting, so percent
    // signs from its encoding are not read as format codes.
    return strId.IsEmpty() ? CWString()
                           : CWString::FormatNew(u"vxstore://command?type=%s&amp;id=", pszType) + UrlEncodeUtf8(strId);
}

// A property its list does not have is empty.
CWString PropertyOfEntry(VXStoreContentInformation& content, CMediaFile* pFile, int nIndex, EListFamily eFamily,
                         const CWString& strProperty)
{
    VXStore* pStore = content.GetStore();
    CWString strImage;
    const auto fnIs = [&strProperty](const char16_t* psz) { return strProperty.CompareNoCase(psz) == 0; };
    const CWString strTrackId = FieldOf(pFile, kStoreFieldTrackId);
    const CWString strArtistId = FieldOf(pFile, kStoreFieldArtistId);
    // The token's own index counts from 0, the number shown from 1: TopSong.Index(0) gives 1.
    if (fnIs(u"Index"))
        return IntToText(nIndex + 1);
    // A playlist has no artist name; the token passes through its case below and ends up empty.
    if (fnIs(u"ArtistName") && eFamily != EListFamily::Playlist)
        return Escaped(FieldOf(pFile, u"Artist"));
    switch (eFamily) {
    case EListFamily::Video:
        if (fnIs(u"Name"))
            return Escaped(FieldOf(pFile, u"Name"));
        if (fnIs(u"ArtistLinkURL"))
            return Escaped(MakeStoreArtistLinkForFile(pFile));
        if (fnIs(u"ImageURL"))
            return Escaped(pStore->GetImageURL(strImage, 4, strTrackId));
        if (fnIs(u"PlayURL"))
            return PlayAddress(u"playvideo", strTrackId);
        break;
    case EListFamily::Playlist: {
        const CWString strPlaylistId = FieldOf(pFile, u"Store Field: Playlist Guid");
        if (fnIs(u"Name"))
            return Escaped(FieldOf(pFile, u"Name"));
        if (fnIs(u"LinkURL"))
            return Escaped(MakeStorePlaylistLink(strPlaylistId, FieldOf(pFile, u"Name")));
        if (fnIs(u"ImageURL"))
            return Escaped(pStore->GetImageURL(strImage, 3, strPlaylistId));
        if (fnIs(u"PlayURL"))
            return PlayAddress(u"playplaylist", strPlaylistId);
        break;
    }
    case EListFamily::Album: {
        if (fnIs(u"AlbumName"))
            return Escaped(FieldOf(pFile, u"Album"));
        // The plain address is asked for, not an anchor. Escaped then takes care of its
        // ampersands, because the template puts it into its own HTML.
        if (fnIs(u"AlbumLink"))
            return Escaped(MakeStoreAlbumLink(FieldOf(pFile, kStoreFieldAlbumId), FieldOf(pFile, u"Album"), strArtistId,
                                              FieldOf(pFile, u"Artist"), false, true));
        if (fnIs(u"ArtistLink"))
            return Escaped(MakeStoreArtistLinkForFile(pFile));
        const CWString strFile = FieldOf(pFile, u"Image File");
        // The record's image file is used only when it is an address already, which the :// shows.
        // For a local path or an empty field the address comes from the store by album id.
        if (fnIs(u"AlbumImageURL"))
            return Escaped(strFile.Find(u"://") >= 0
                               ? strFile
                               : pStore->GetImageURL(strImage, 0, FieldOf(pFile, kStoreFieldAlbumId)));
        if (fnIs(u"ArtistImageURL"))
            return Escaped(pStore->GetImageURL(strImage, 1, strArtistId));
        if (fnIs(u"ArtistImageWideURL"))
            return Escaped(pStore->GetImageURL(strImage, 2, strArtistId));
        break;
    }
    case EListFamily::TopSong:
        if (fnIs(u"TrackId"))
            return Escaped(strTrackId);
        if (fnIs(u"TrackName"))
            return Escaped(FieldOf(pFile, u"Name"));
        // Numbered first and escaped afterwards: entry 0 named Intro gives "1. Intro".
        if (fnIs(u"TrackNameWithIndex"))
            return Escaped(CWString::FormatNew(u"%d. %s", nIndex + 1, FieldOf(pFile, u"Name").GetString()));
        if (fnIs(u"ArtistLink"))
            return Escaped(MakeStoreArtistLinkForFile(pFile));
        if (fnIs(u"TrackPlayLink"))
            return PlayAddress(u"playtrack", strTrackId);
        if (fnIs(u"AlbumImageURL"))
            return Escaped(pStore->GetImageURL(strImage, 0, FieldOf(pFile, kStoreFieldAlbumId)));
        if (fnIs(u"ArtistImageURL"))
            return Escaped(pStore->GetImageURL(strImage, 1, strArtistId));
        break;
    }
    return CWString();
}

// Which empty values become the address that does nothing: a top song's two links; in the
// other lists everything after "Index", a property the list lacks included.
bool EmptyMeansNoNavigation(EListFamily eFamily, const CWString& strProperty)
{
    const auto fnIs = [&strProperty](const char16_t* psz) { return strProperty.CompareNoCase(psz) == 0; };
    // The same property can differ by family: an empty AlbumImageURL stays empty for a top song,
    // but becomes the address that does nothing in an album list.
    switch (eFamily) {
    case EListFamily::TopSong:
        return fnIs(u"ArtistLink") || fnIs(u"TrackPlayLink");
    case EListFamily::Video:
        return !fnIs(u"Name") && !fnIs(u"ArtistName") && !fnIs(u"Index");
    case EListFamily::Playlist:
        return !fnIs(u"Name") && !fnIs(u"Index");
    case EListFamily::Album:
        return !fnIs(u"AlbumName") && !fnIs(u"ArtistName") && !fnIs(u"Index");
    }
    return false;
}

bool ResolveListToken(VXStoreContentInformation& content, const CWString& strToken, CWString& strOut)
{
    for (const SListPrefix& prefix : kListPrefixes) {
        if (!strToken.StartsWith(prefix.pszPrefix, ECase::Insensitive))
            continue;
        strOut.Empty();
        const int nOpen = strToken.Find(u'(');
        const int nClose = nOpen < 0 ? -1 : strToken.Find(u')', nOpen);
        // TopSong.TrackName(2) has its parentheses at 17 and 19, so the index is 2, the third
        // entry. A token without parentheses means entry 0.
        const int nIndex = nClose < 0 ? 0 : ParseLeadingInt(strToken.Mid(nOpen + 1, nClose - nOpen - 1).View());
        // Behind the prefix TrackName(2) is left; the index has to go, because the properties are
        // compared as whole names.
        CWString strProperty = strToken.MidFrom(static_cast<int>(std::u16string_view(prefix.pszPrefix).size()));
        (void)strProperty.RemoveDelimited(u"(", u")", true);
        const CMediaInfoArray* pList = prefix.nSection == -1   ? &content.Albums()
                                       : prefix.nSection == -2 ? &content.Tracks()
                                                               : content.GetSectionList(prefix.nSection);
        // The token is known even when there is no such entry. It is answered with an empty text
        // and so vanishes from the page; this exit also skips the address that does nothing.
        if (!pList || nIndex < 0 || nIndex >= pList->GetCount())
            return true;
        strOut = PropertyOfEntry(content, pList->GetFileAt(nIndex), nIndex, prefix.eFamily, strProperty);
        // Decided here and not in PropertyOfEntry, which reports a missing value and an unknown
        // property alike as empty.
        if (strOut.IsEmpty() && EmptyMeansNoNavigation(prefix.eFamily, strProperty))
            strOut = c_pszNoNavigation;
        return true;
    }
    return false;
}

bool ResolveCountToken(VXStoreContentInformation& content, const CWString& strToken, CWString& strOut)
{
    struct SCount {
        const char16_t* pszName;
        int nSection;
    };
    static constexpr SCount kCounts[] = {
        {u"NewReleaseAlbumCount", eSectionNewReleases},
        {u"FeaturedAlbumCount", eSectionFeaturedAlbums},
        {u"PopularAlbumCount", eSectionPopularAlbums},
        {u"FeaturedArtistCount", eSectionFeaturedArtists},
        {u"FeaturedPlaylistCount", eSectionFeaturedPlaylists},
        {u"FeaturedVideoCount", eSectionFeaturedVideos},
        {u"PopularVideoCount", eSectionPopularVideos},
        {u"DiscographyAlbumCount", -1},
        {u"TopSongCount", -2},
    };
    for (const SCount& count : kCounts) {
        // The whole token has to match, so arithmetic stands outside the brackets, as in
        // [TopSongCount]-1.
        if (strToken.CompareNoCase(count.pszName) != 0)
            continue;
        const int nValue = count.nSection == -1   ? content.Albums().GetCount()
                           : count.nSection == -2 ? content.Tracks().GetCount()
                                                  : content.GetSectionCount(count.nSection);
        strOut = IntToText(nValue);
        return true;
    }
    return false;
}

bool ResolveFixedToken(VXStoreContentInformation& content, const CWString& strToken, CWString& strOut)
{
    const auto fnIs = [&strToken](const char16_t* psz) { return strToken.CompareNoCase(psz) == 0; };
    // The first album speaks for the whole page in the album and artist tokens, and the first
    // track does so in the playlist tokens. With an empty list the pointer is null, and the
    // helpers below turn that into empty text.
    CMediaFile* pAlbum = content.Albums().GetCount() > 0 ? content.Albums().GetFileAt(0) : nullptr;
    CMediaFile* pTrack = content.Tracks().GetCount() > 0 ? content.Tracks().GetFileAt(0) : nullptr;
    const VXStoreLink& link = content.GetLink();
    if (fnIs(u"ThemeName"))
        strOut = Escaped(content.GetThemeName());
    else if (fnIs(u"PageTitle"))
        strOut = Escaped(content.GetTitle());
    else if (fnIs(u"AlbumName"))
        strOut = Escaped(FieldOf(pAlbum, u"Album"));
    else if (fnIs(u"AlbumId"))
        strOut = Escaped(FieldOf(pAlbum, kStoreFieldAlbumId));
    else if (fnIs(u"AlbumYear"))
        strOut = Escaped(pAlbum ? pAlbum->GetString(u"Date", kValueDisplay) : CWString());
    else if (fnIs(u"ArtistName"))
        strOut = Escaped(FieldOf(pAlbum, u"Artist"));
    else if (fnIs(u"ArtistLink"))
        strOut = Escaped(OrNoNavigation(MakeStoreArtistLinkForFile(pAlbum)));
    else if (fnIs(u"AlbumReview")) {
        // The review comes from the page's record, not from the first album. The translated notice
        // takes the same way through the escaping as a real review.
        const CWString strReview = content.GetPageRecordText(u"Store Field: Amg Album Review");
        strOut = EscapedWithBreaks(strReview.IsEmpty() ? Translate(u"No review available.") : strReview);
    } else if (fnIs(u"ArtistBiography")) {
        const CWString strBio = content.GetPageRecordText(u"Store Field: Amg Artist Bio");
        strOut = EscapedWithBreaks(strBio.IsEmpty() ? Translate(u"No biography available.") : strBio);
    } else if (fnIs(u"ArtistSimilar"))
        strOut = MakeSimilarArtistLinks(content.GetPageRecordText(u"Store Field: Similar Artists"));
    else if (ResolveArtistLinks(strToken, pAlbum, strOut))
        return true;
    else if (fnIs(u"PlaylistName"))
        strOut = Escaped(FieldOf(pTrack, u"Store Field: Playlist Name"));
    else if (fnIs(u"PlaylistImageURL"))
        strOut = Escaped(OrNoNavigation(FieldOf(pTrack, u"Store Field: Playlist Image")));
    else if (fnIs(u"PlaylistDescription"))
        strOut = Escaped(FieldOf(pTrack, u"Store Field: Playlist Description"));
    else if (fnIs(u"CurrentGenre"))
        strOut = Escaped(link.kind == kStoreLinkKindGenre ? link.text : link.genre);
    else if (fnIs(u"EditorialType"))
        strOut = Escaped(link.kind == 12 ? link.text : CWString());
    else if (fnIs(u"AccountManagementLinks"))
        MakeHtmlAnchor(strOut, u"vxstore://command?type=purchasehistorylink", Translate(u"Purchase History"),
                       CWString(), CWString());
    else if (fnIs(u"ArtistImageURL"))
        strOut = Escaped(OrNoNavigation(content.GetPageImageURL(kStoreImageArtist)));
    else if (fnIs(u"ArtistImageMissingURL"))
        strOut = Escaped(OrNoNavigation(content.GetPageImageURL(kStoreImageArtistFallback)));
    else if (fnIs(u"AlbumImageURL"))
        strOut = Escaped(OrNoNavigation(content.GetPageImageURL(kStoreImageAlbum)));
    else
        return false;
    // Means that the token is known, not that it has a value: an empty result still replaces the
    // token in the page.
    return true;
}

} // namespace

void VXStoreContentInformation::ResolveToken(const CWString& strToken, CWString& strReplacement)
{
    CWString strValue;
    // strReplacement arrives holding the token with its brackets, so leaving it alone keeps the
    // token in the text. In this pass that happens to everything but the counts, which leaves the
    // other tokens for pass 2.
    if (m_nRenderPass == 0) {
        if (ResolveCountToken(*this, strToken, strValue))
            strReplacement = strValue;
        return;
    }
    if (m_nRenderPass != 2)
        return;
    // The fixed names are compared whole and the list names by their prefix with a dot. A token
    // that neither knows stays visible in the page.
    if (ResolveFixedToken(*this, strToken, strValue) || ResolveListToken(*this, strToken, strValue))
        strReplacement = strValue;
}

void ReplaceDelimitedTokens(CWString& strText, std::u16string_view svOpen, std::u16string_view svClose,
                            const std::function<void(const CWString&, CWString&)>& fnResolve)
{
    struct SSpan {
        int nStart;
        int nEnd;
    };
    std::vector<SSpan> aSpans;
    // The openings not closed yet, innermost last. In "[a [b]" the closing bracket takes the
    // second opening and the first stays open, so no range is recorded; brackets in a template
    // have to balance.
    std::vector<int> anOpen;
    // A view into strText, which therefore must not change before the new text has been put
    // together.
    const std::u16string_view svText = strText.View();
    for (size_t i = 0; i < svText.size();) {
        if (svText.substr(i, svOpen.size()) == svOpen) {
            anOpen.push_back(static_cast<int>(i));
            i += svOpen.size();
        } else if (!anOpen.empty() && svText.substr(i, svClose.size()) == svClose) {
            const int nStart = anOpen.back();
            anOpen.pop_back();
            i += svClose.size();
            // Only outermost ranges: an inner one is part of its outer token.
            if (anOpen.empty())
                aSpans.push_back({nStart, static_cast<int>(i)});
        } else {
            ++i;
        }
    }
    // Resolved last first, then the text is put together once: no replacement moves the rest.
    std::vector<CWString> astrReplacements(aSpans.size());
    const int nOpen = static_cast<int>(svOpen.size());
    const int nClose = static_cast<int>(svClose.size());
    for (size_t i = aSpans.size(); i-- > 0;) {
        const SSpan& span = aSpans[i];
        // The default is the token itself with its delimiters, which stays when fnResolve sets
        // nothing.
        astrReplacements[i] = strText.Mid(span.nStart, span.nEnd - span.nStart);
        // For "x[Name]y" the range is 1 to 7; the resolver gets the 4 characters from 2 on, Name.
        fnResolve(strText.Mid(span.nStart + nOpen, span.nEnd - span.nStart - nOpen - nClose), astrReplacements[i]);
    }
    if (aSpans.empty())
        return;
    CWString strOut;
    int nAt = 0;
    for (size_t i = 0; i < aSpans.size(); ++i) {
        // Text between the ranges comes from the old text and is not searched again. A track title
        // that contains brackets is therefore not taken for a token once it has been inserted.
        strOut += svText.substr(static_cast<size_t>(nAt), static_cast<size_t>(aSpans[i].nStart - nAt));
        strOut += astrReplacements[i];
        nAt = aSpans[i].nEnd;
    }
    strOut += svText.substr(static_cast<size_t>(nAt));
    strText = strOut;
}

void ApplyStoreTheme(const CWString& strTheme, CWString& strText)
{
    const int nBegin = strText.FindNoCase(kStylesheetBegin);
    const int nEnd = nBegin < 0 ? -1 : strText.FindNoCase(kStylesheetEnd, nBegin);
    // Without both markers, or without a theme name, the page keeps the stylesheet of its
    // template.
    if (nEnd < 0 || strTheme.IsEmpty())
        return;
    const CWString strBlock = strText.Mid(nBegin, nEnd - nBegin);
    const CWString strCurrent = strBlock.ExtractDelimited(u"Themes/", u".css");
    if (strCurrent.IsEmpty() || strCurrent == strTheme)
        return;
    // Changed in a copy of the block, which then takes the block's place, so a theme path
    // elsewhere in the page is left alone. With Dark in the template and Light asked for,
    // Themes/Dark.css becomes Themes/Light.css.
    CWString strNewBlock = strBlock;
    (void)strNewBlock.Replace((u"Themes/" + strCurrent + u".css").View(), (u"Themes/" + strTheme + u".css").View());
    (void)strText.Replace(strBlock.View(), strNewBlock.View());
}

CWString RenderStorePage(VXStoreContentInformation& content, const CWString& strTemplatePath)
{
    // Each step is timed: the page is rendered on the UI thread.
    CStopwatch stopwatch;
    CWString strText;
    // The result of loading is not checked. With an empty path the text stays empty, the later
    // steps find nothing to do, and an empty page is written.
    if (strTemplatePath.IsNotEmpty())
        (void)LoadTextFromFileOrUrl(strTemplatePath, strText);
    stopwatch.TraceElapsed(u"Render page 1: ");
    // Read from the raw template, before any token is replaced, so the drawing values are fixed
    // texts and a token among them is kept unresolved.
    ReadDrawInfo(strText, content.DrawInfo());
    stopwatch.TraceElapsed(u"Render page 2: ");
    const auto fnResolve = [&content](const CWString& strToken, CWString& strReplacement) {
        content.ResolveToken(strToken, strReplacement);
    };
    // With 12 top songs, the bound [TopSongCount]-1 becomes 12-1 here, which the loop then
    // computes as 11.
    content.SetRenderPass(0);
    ReplaceDelimitedTokens(strText, u"[", u"]", fnResolve);
    stopwatch.TraceElapsed(u"Render page 3: ");
    content.SetRenderPass(1);
    ExpandLoops(strText);
    stopwatch.TraceElapsed(u"Render page 4: ");
    // Runs after the loops, so each copy of a loop body already carries its own index.
    content.SetRenderPass(2);
    ReplaceDelimitedTokens(strText, u"[", u"]", fnResolve);
    stopwatch.TraceElapsed(u"Render page 5: ");
    ApplyStoreTheme(content.GetThemeName(), strText);
    EnsureCharsetMeta(strText);
    stopwatch.TraceElapsed(u"Render page 6: ");
    CWString strPath;
    // The name passed is the same for every page, so the path does not tell which page was
    // rendered.
    content.GetStore()->GetWebPagePath(strPath, u"current");
    // A failed write is only logged; the caller gets the path in either case.
    if (!SaveTextFile(strText, strPath, eTextFileUtf8))
        LogLine(eLogStore, u"RenderStorePage", u"The page could not be written: %s", strPath.GetString());
    stopwatch.TraceElapsed(u"Render page 7: ");
    return strPath;
}

CWString MakeStorePlaylistLink(const CWString& strId, const CWString& strName)
{
    // Both the id and the name are required here, while the artist and album links need only their
    // id. The empty result is what callers turn into the address that does nothing.
    if (strId.IsEmpty() || strName.IsEmpty())
        return CWString();
    return u"vxstore://command?type=playlistlink&id=" + UrlEncodeUtf8(strId) + u"&playlist_name=" +
           UrlEncodeUtf8(strName);
}

CWString MakeStoreArtistLink(const CWString& strArtistId, const CWString& strArtistName, bool bAnchor, bool bWithName)
{
    if (strArtistId.IsEmpty())
        return CWString();
    CWString strLink = u"vxstore://command?type=artistlink&artist_id=" + UrlEncodeUtf8(strArtistId);
    // The name is an extra: without it the link still works by its id, so the parameter is left
    // out and not sent empty.
    if (bWithName && strArtistName.IsNotEmpty())
        strLink += u"&artist_name=" + UrlEncodeUtf8(strArtistName);
    // The bare address has plain ampersands; whoever puts it into HTML has to escape it, as the
    // token resolvers do.
    if (!bAnchor)
        return strLink;
    // Address and text are escaped separately, so neither brings a quote or bracket of its own
    // into the anchor. StoreAnchorLength relies on that when it looks for the end of each part.
    return u"<a href=\"" + Escaped(strLink) + u"\">" + Escaped(strArtistName) + u"</a>";
}

CWString MakeStoreAlbumLink(const CWString& strAlbumId, const CWString& strAlbumName, const CWString& strArtistId,
                            const CWString& strArtistName, bool bAnchor, bool bWithNames)
{
    if (strAlbumId.IsEmpty())
        return CWString();
    // The artist id is written even when it is empty; only a missing album id prevents the link.
    CWString strLink = u"vxstore://command?type=albumlink&album_id=" + UrlEncodeUtf8(strAlbumId) + u"&artist_id=" +
                       UrlEncodeUtf8(strArtistId);
    if (bWithNames && strAlbumName.IsNotEmpty())
        strLink += u"&album_name=" + UrlEncodeUtf8(strAlbumName);
    if (bWithNames && strArtistName.IsNotEmpty())
        strLink += u"&artist_name=" + UrlEncodeUtf8(strArtistName);
    if (!bAnchor)
        return strLink;
    return u"<a href=\"" + Escaped(strLink) + u"\">" + Escaped(strAlbumName) + u"</a>";
}

CWString MakeStoreArtistLinkForFile(CMediaFile* pFile)
{
    if (!pFile)
        return CWString();
    // Asks for the plain address with the artist's name in it, not for an anchor.
    return MakeStoreArtistLink(pFile->GetString(kStoreFieldArtistId), pFile->GetString(u"Artist"), false, true);
}

CWString MakeSimilarArtistLinks(const CWString& strSimilar)
{
    // Entries are separated by semicolons, and empty ones, such as after a last semicolon, are
    // dropped. The result is finished markup, which ResolveFixedToken inserts without escaping.
    CWStringArray astrPieces;
    (void)astrPieces.Split(strSimilar, u";", true, ESplitEmpty::DropAll);
    CWString strOut;
    for (int i = 0; i < astrPieces.GetCount(); ++i) {
        // Starts again at 0 for each entry. The first read moves it behind the id, so the second
        // read finds the name.
        int nPos = 0;
        const CWString& strPiece = astrPieces[i];
        const CWString strId = strPiece.ReadCountedToken(nPos);
        const CWString strName = strPiece.ReadCountedToken(nPos);
        // The name serves only as the visible text and is left out of the address. The breaks
        // follow every entry, the last one included.
        strOut += MakeStoreArtistLink(strId, strName, true, false) + u"<br><br>";
    }
    return strOut;
}
