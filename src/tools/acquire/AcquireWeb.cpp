/*
 * Turns the text of a web page into a list of picture addresses, and prepares the addresses a user
 * types or a search needs. The page text is scanned tag by tag: AttributeValue cuts the address
 * out of an image or link tag, Resolve makes it absolute, and GetPictureType decides whether a
 * link is kept. Resolve counts on a page address that starts with a web scheme, which
 * FindPageImageAddresses tests first. The functions keep no state between calls, and an empty
 * string stands for no usable address or type.
 */
#include "tools/acquire/AcquireWeb.h"

#include <algorithm>
#include <string_view>

#include "core/Encoding.h"

namespace {

bool StartsWithNoCase(std::u16string_view sv, std::u16string_view svStart)
{
    return sv.size() >= svStart.size() && CWString(sv.substr(0, svStart.size())).CompareNoCase(svStart) == 0;
}

bool IsWebAddress(std::u16string_view sv)
{
    return StartsWithNoCase(sv, u"http://") || StartsWithNoCase(sv, u"https://");
}

bool IsBlank(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

// The value of the attribute in the tag's text (after its name), empty when it has none.
CWString AttributeValue(std::u16string_view svTag, std::u16string_view svName)
{
    // Names are searched in a lower-case copy, while values are cut from svTag, so an address
    // keeps its upper-case letters.
    CWString strLower(svTag);
    strLower.MakeLower();
    const std::u16string_view svLower = strLower.View();
    // Hits inside longer names are passed over: data-src fails on the character before it, srcset
    // on the one after it.
    for (size_t nAt = svLower.find(svName); nAt != std::u16string_view::npos; nAt = svLower.find(svName, nAt + 1)) {
        // A whole attribute name: white space before it, "=" after it (blanks allowed).
        if (nAt == 0 || !IsBlank(svLower[nAt - 1]))
            continue;
        size_t nPos = nAt + svName.size();
        while (nPos < svTag.size() && (svTag[nPos] == u' ' || svTag[nPos] == u'\t'))
            ++nPos;
        if (nPos >= svTag.size() || svTag[nPos] != u'=')
            continue;
        ++nPos;
        while (nPos < svTag.size() && (svTag[nPos] == u' ' || svTag[nPos] == u'\t'))
            ++nPos;
        if (nPos >= svTag.size())
            return CWString();
        const char16_t chQuote = svTag[nPos];
        if (chQuote == u'"' || chQuote == u'\'') {
            // Without a closing quote the value runs to the end of the tag.
            const size_t nEnd = svTag.find(chQuote, nPos + 1);
            return CWString(svTag.substr(nPos + 1, nEnd == std::u16string_view::npos ? nEnd : nEnd - nPos - 1));
        }
        const size_t nEnd = svTag.find_first_of(u" \t\r\n", nPos);
        return CWString(svTag.substr(nPos, nEnd == std::u16string_view::npos ? nEnd : nEnd - nPos));
    }
    return CWString();
}

// The address made absolute against the page's; empty for any scheme but http and https.
CWString Resolve(CWString strAddress, const CWString& strPage)
{
    strAddress.Trim();
    strAddress.Replace(u"&amp;", u"&");
    // Without their fragments, links to several places in one file become the same address and are
    // listed once.
    if (const int nHash = strAddress.Find(u'#'); nHash >= 0)
        strAddress = strAddress.Left(nHash);
    if (strAddress.IsEmpty())
        return CWString();
    const std::u16string_view svPage = strPage.View();
    const size_t nSchemeEnd = svPage.find(u"://");
    if (IsWebAddress(strAddress.View()))
        return strAddress;
    if (StartsWithNoCase(strAddress.View(), u"//"))
        return CWString(svPage.substr(0, nSchemeEnd + 1)) + strAddress;
    // Any other scheme ("data:", "file:", "javascript:") is no picture of the web.
    const size_t nColon = strAddress.View().find(u':');
    // A colon ahead of the first slash marks a scheme; "/a:b.png" has its slash first and goes on
    // as a path.
    if (nColon != std::u16string_view::npos && nColon < strAddress.View().find(u'/'))
        return CWString();
    const size_t nPathStart = svPage.find(u'/', nSchemeEnd + 3);
    const std::u16string_view svOrigin = svPage.substr(0, nPathStart);
    if (strAddress.View().front() == u'/')
        return CWString(svOrigin) + strAddress;
    // Relative addresses start from the page's folder: "/dir/page.html?x=1" loses its query, then
    // everything after the last slash, leaving "/dir/". A page address with only a host counts as
    // "/".
    std::u16string_view svPath = nPathStart == std::u16string_view::npos ? u"/" : svPage.substr(nPathStart);
    svPath = svPath.substr(0, std::min(svPath.find(u'?'), svPath.find(u'#')));
    svPath = svPath.substr(0, svPath.rfind(u'/') + 1);
    return CWString(svOrigin) + CWString(svPath) + strAddress;
}

} // namespace

std::vector<CWString> FindPageImageAddresses(const CWString& strPage, const CWString& strPageAddress)
{
    std::vector<CWString> aAddresses;
    if (!IsWebAddress(strPageAddress.View()))
        return aAddresses;
    const std::u16string_view svPage = strPage.View();
    for (size_t nOpen = svPage.find(u'<'); nOpen != std::u16string_view::npos; nOpen = svPage.find(u'<', nOpen + 1)) {
        const size_t nClose = svPage.find(u'>', nOpen);
        if (nClose == std::u16string_view::npos)
            break;
        const std::u16string_view svTag = svPage.substr(nOpen + 1, nClose - nOpen - 1);
        // The blank after the name keeps "a" from matching "abbr", and lets through only tags that
        // can hold an attribute.
        const bool bImage = StartsWithNoCase(svTag, u"img") && svTag.size() > 3 && IsBlank(svTag[3]);
        const bool bLink = StartsWithNoCase(svTag, u"a") && svTag.size() > 1 && IsBlank(svTag[1]);
        if (!bImage && !bLink)
            continue;
        const CWString strAddress = Resolve(AttributeValue(svTag, bImage ? u"src" : u"href"), strPageAddress);
        if (strAddress.IsEmpty() || (bLink && GetPictureType(strAddress).IsEmpty()))
            continue;
        if (std::find(aAddresses.begin(), aAddresses.end(), strAddress) == aAddresses.end())
            aAddresses.push_back(strAddress);
    }
    return aAddresses;
}

CWString GetPictureType(const CWString& strAddress)
{
    std::u16string_view sv = strAddress.View();
    // A mark that is not found gives npos, the largest value, so min picks whichever comes first
    // or keeps the whole address.
    sv = sv.substr(0, std::min(sv.find(u'?'), sv.find(u'#')));
    const size_t nDot = sv.rfind(u'.');
    // A slash after the last dot means the dot belongs to a folder or the host, as in
    // "/v1.2/photo".
    if (nDot == std::u16string_view::npos || sv.find(u'/', nDot) != std::u16string_view::npos)
        return CWString();
    CWString strType(sv.substr(nDot + 1));
    strType.MakeLower();
    for (const char16_t* pszType : {u"jpg", u"jpeg", u"png", u"gif", u"bmp"})
        if (strType == pszType)
            return strType;
    return CWString();
}

CWString MakeImageSearchAddress(const CWString& strTemplate, const CWString& strTerm)
{
    const CWString strEscaped = UrlEncodeUtf8(strTerm);
    // Only the first "%s" is replaced, as plain text and not as a format, so other percent escapes
    // in the template stay as they are.
    const int nAt = strTemplate.Find(u"%s");
    if (nAt < 0)
        return strTemplate + strEscaped;
    return strTemplate.Left(nAt) + strEscaped + strTemplate.MidFrom(nAt + 2);
}

CWString MakeWebPageAddress(const CWString& strTyped)
{
    CWString strAddress = strTyped;
    strAddress.Trim();
    if (strAddress.IsEmpty())
        return CWString();
    if (strAddress.Find(u"://") < 0)
        strAddress = u"http://" + strAddress;
    // A typed address that brings another scheme keeps it and is refused here.
    return IsWebAddress(strAddress.View()) ? strAddress : CWString();
}
