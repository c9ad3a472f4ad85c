/*
 * Loads and decodes page text, cuts pieces out of it and decides whether a link is a media stream.
 * LinkContains and IsStreamLink share a per-thread cache of the last link's answers, which a
 * question about another link discards. FindStreamLinkInText looks for the same kStreamExtensions
 * in a page that ClassifyStreamLink compares with a link's file type.
 */
#include "media/webmedia/PageText.h"

#include <utility>
#include <vector>

#include "core/Encoding.h"
#include "core/TextCleanup.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/net/HttpRequest.h"

namespace {

bool IsDigits(std::u16string_view sv)
{
    if (sv.empty())
        return false;
    for (const char16_t ch : sv) {
        if (ch < u'0' || ch > u'9')
            return false;
    }
    return true;
}

// The quoted text that ends at nEnd (the closing quote's index): from after the quote of the
// same kind before it.
CWString QuotedTextEndingAt(const CWString& strText, int nEnd, char16_t chQuote)
{
    int nStart = nEnd - 1;
    while (nStart >= 0 && strText[nStart] != chQuote)
        --nStart;
    // In x="ab" the closing quote is at 5 and the scan stops at 2, giving two characters from 3:
    // ab. Without an earlier quote nStart is -1 and the text is taken from its beginning.
    return strText.Mid(nStart + 1, nEnd - nStart - 1);
}

// The last link asked about and what was found of it. The copy holds a reference to the link's
// text, so the same text is known by its address.
struct SLinkCache {
    CWString strLink;
    CWString strLower;
    int nStream = -1; // -1: not asked yet
    // The markers asked about (by their text's address: each is a literal of one handler, and
    // several handlers of one kind ask the same) and the answers.
    std::vector<std::pair<const char16_t*, bool>> aMarkers;
};

SLinkCache& CachedLink(const CWString& strLink)
{
    // One cache per thread needs no lock. The returned reference holds another link's answers
    // after a call with a different link.
    thread_local SLinkCache s_cache;
    if (s_cache.strLink.GetString() != strLink.GetString() || s_cache.strLink.GetLength() != strLink.GetLength()) {
        s_cache.strLink = strLink;
        s_cache.strLower.Empty();
        s_cache.nStream = -1;
        s_cache.aMarkers.clear();
    }
    return s_cache;
}

bool ClassifyStreamLink(const CWString& strLink)
{
    // A stream comes from the network: a local playlist plays as the browser's link.
    if (strLink.StartsWith(u"file:", ECase::Insensitive) || strLink.StartsWith(u"/", ECase::Sensitive))
        return false;
    const CWString strType = GetFileTypeOfPath(strLink);
    for (const char16_t* pszExtension : kStreamExtensions) {
        if (strType.CompareNoCase(pszExtension) == 0)
            return true;
    }
    return strLink.StartsWith(u"mms://", ECase::Insensitive) || IsNumericAddressWithPort(strLink);
}

} // namespace

bool LinkContains(const CWString& strLink, std::u16string_view svLowerMarker)
{
    SLinkCache& cache = CachedLink(strLink);
    for (const auto& [pszMarker, bFound] : cache.aMarkers) {
        // Only the address is compared, so a marker must outlive the cache and no different marker
        // may begin at the same address.
        if (pszMarker == svLowerMarker.data())
            return bFound;
    }
    // The lower-case copy is made for the first marker and reused for later ones of the same link.
    if (cache.strLower.IsEmpty() && strLink.IsNotEmpty()) {
        cache.strLower = strLink;
        cache.strLower.MakeLower();
    }
    const bool bFound = cache.strLower.View().find(svLowerMarker) != std::u16string_view::npos;
    cache.aMarkers.emplace_back(svLowerMarker.data(), bFound);
    return bFound;
}

CWString TextBetween(const CWString& strText, std::u16string_view svOpen, std::u16string_view svClose)
{
    const int nOpen = strText.FindNoCase(svOpen);
    if (nOpen < 0)
        return CWString();
    const int nStart = nOpen + static_cast<int>(svOpen.size());
    const int nClose = strText.FindNoCase(svClose, nStart);
    // Without a closing marker the rest of the text is returned. For x[a]y between [ and ], nStart
    // is 2 and nClose 3, giving a.
    return nClose < 0 ? strText.MidFrom(nStart) : strText.Mid(nStart, nClose - nStart);
}

CWString ReadPageText(const CWString& strPathOrUrl)
{
    if (strPathOrUrl.Find(u"://") < 0)
        return LoadTextFromFileOrUrl(strPathOrUrl);
    CHttpRequest request;
    CWString strText;
    return request.GetToText(strPathOrUrl, strText) ? strText : CWString();
}

CWString DecodePageText(const CWString& strText)
{
    CWString strDecoded = strText;
    // The order matters: %26amp%3B becomes &amp; and then &, while the reverse order would stop at
    // &amp;.
    UrlDecode(strDecoded);
    DecodeHtmlEntities(strDecoded);
    return strDecoded;
}

CWString FindStreamLinkInText(const CWString& strText)
{
    // The order of kStreamExtensions decides, not the position in the text; for each extension a
    // double quote is tried before a single one.
    for (const char16_t* pszExtension : kStreamExtensions) {
        const CWString strExtension(pszExtension);
        int nAt = -1;
        char16_t chQuote = u'"';
        for (const char16_t ch : {u'"', u'\''}) {
            nAt = strText.FindNoCase(strExtension + CWString(ch));
            if (nAt >= 0) {
                chQuote = ch;
                break;
            }
        }
        if (nAt < 0)
            continue;
        const CWString strCandidate = QuotedTextEndingAt(strText, nAt + strExtension.GetLength(), chQuote);
        // The first extension found settles the result: when its candidate fails this test,
        // neither later extensions nor mms links are tried.
        return strCandidate.StartsWith(u"http:/", ECase::Insensitive) ? strCandidate : CWString();
    }
    const int nMms = strText.FindNoCase(u"mms://");
    if (nMms < 0)
        return CWString();
    const int nDouble = strText.Find(u'"', nMms);
    const int nSingle = strText.Find(u'\'', nMms);
    if (nDouble < 0 && nSingle < 0)
        return CWString();
    const int nEnd = nDouble < 0 ? nSingle : nSingle < 0 ? nDouble : std::min(nDouble, nSingle);
    return strText.Mid(nMms, nEnd - nMms);
}

bool IsNumericAddressWithPort(const CWString& strLink)
{
    CWString strRest = strLink;
    if (strRest.StartsWith(u"http://", ECase::Insensitive))
        strRest = strRest.MidFrom(7);
    if (strRest.GetLength() <= 6)
        return false;
    const std::u16string_view sv = strRest.View();
    const size_t nColon = sv.find(u':');
    if (nColon == std::u16string_view::npos || !IsDigits(sv.substr(nColon + 1)))
        return false;
    std::u16string_view svHost = sv.substr(0, nColon);
    for (int nPart = 0; nPart < 4; ++nPart) {
        const size_t nDot = svHost.find(u'.');
        // The fourth part takes all that remains, so a fifth number leaves a dot in it and fails.
        const std::u16string_view svNumber = nPart < 3 ? svHost.substr(0, nDot) : svHost;
        if ((nPart < 3 && nDot == std::u16string_view::npos) || !IsDigits(svNumber))
            return false;
        if (nPart < 3)
            svHost = svHost.substr(nDot + 1);
    }
    return true;
}

bool IsStreamLink(const CWString& strLink)
{
    SLinkCache& cache = CachedLink(strLink);
    // A negative answer is stored as 0, so such a link is not classified again either.
    if (cache.nStream < 0)
        cache.nStream = ClassifyStreamLink(strLink) ? 1 : 0;
    return cache.nStream != 0;
}
