/*
 * Takes addresses apart, puts them together and resolves references against a base, all by
 * searching the text. CSimpleUrl needs "://" and stores its parts as it goes. CCrackedUrl also
 * takes "scheme:rest", checks the scheme and port, and stores its parts only once these checks
 * have passed; Compose joins them again. ResolveUrlReference uses neither class: it slices the
 * base and the reference, picks a rule by the reference's first characters and clears the merged
 * path of dot segments.
 */
#include "system/net/SimpleUrl.h"

#include <array>
#include <string>
#include <vector>

#include "core/Encoding.h"

namespace {

constexpr char16_t kSchemeEnd[] = u"://";

// A default port of 0 means that the scheme has none; Compose then writes no port unless the
// address gave one.
struct SSchemeInfo {
    const char16_t* pszName;
    int nScheme;
    uint16_t nDefaultPort;
};
constexpr std::array<SSchemeInfo, 7> kSchemes = {{
    {u"ftp", eInternetSchemeFtp, 21},
    {u"gopher", eInternetSchemeGopher, 70},
    {u"http", eInternetSchemeHttp, 80},
    {u"https", eInternetSchemeHttps, 443},
    {u"file", eInternetSchemeFile, 0},
    {u"news", eInternetSchemeNews, 119},
    {u"mailto", eInternetSchemeMailto, 0},
}};

// Case is ignored, so "HTTP" finds the http row. Null means a scheme outside the table, which
// CCrackedUrl still accepts as eInternetSchemeUnknown.
const SSchemeInfo* FindScheme(const CWString& strScheme)
{
    for (const SSchemeInfo& info : kSchemes) {
        if (strScheme.CompareNoCase(info.pszName) == 0)
            return &info;
    }
    return nullptr;
}

bool IsSchemeText(const CWString& strScheme)
{
    if (strScheme.IsEmpty())
        return false;
    for (char16_t ch : strScheme.View()) {
        const bool bLetter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
        const bool bOther = (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || ch == u'.';
        if (!bLetter && !bOther)
            return false;
    }
    return true;
}

// Decimal port text: 0..65535, else false.
bool ParsePort(const CWString& strPort, uint16_t& nPort)
{
    // At most five digits keep nValue within 99999, far from overflow; the range check below then
    // turns down 65536 and above. Empty text fails too, so "host:" makes a failed address.
    if (strPort.IsEmpty() || strPort.GetLength() > 5)
        return false;
    int nValue = 0;
    for (char16_t ch : strPort.View()) {
        if (ch < u'0' || ch > u'9')
            return false;
        nValue = nValue * 10 + (ch - u'0');
    }
    if (nValue > 0xFFFF)
        return false;
    nPort = static_cast<uint16_t>(nValue);
    return true;
}

} // namespace

// ---- CSimpleUrl

CSimpleUrl::CSimpleUrl(const CWString& strUrl)
{
    (void)Parse(strUrl);
}

bool CSimpleUrl::Parse(const CWString& strUrl)
{
    m_strUrl = strUrl;
    const int nSchemeEnd = strUrl.Find(kSchemeEnd);
    if (strUrl.IsEmpty() || nSchemeEnd < 0)
        return false;
    m_strScheme = strUrl.Left(nSchemeEnd);
    CWString strWork = strUrl;
    strWork.Replace((m_strScheme + kSchemeEnd).View(), u"");
    // The query is cut off before the first slash is looked for, so a slash inside a query value
    // cannot end the host.
    const int nQuestion = strUrl.Find(u'?');
    if (nQuestion >= 0) {
        const CWString strQuery = strUrl.MidFrom(nQuestion + 1);
        m_astrQuery.RemoveAll();
        m_astrQuery.Split(strQuery.View(), u"&", false, ESplitEmpty::DropAll);
        strWork.Replace((u"?" + strQuery).View(), u"");
    }
    const int nSlash = strWork.Find(u'/');
    if (nSlash >= 0) {
        m_strHost = strWork.Left(nSlash);
        strWork = strWork.MidFrom(nSlash);
    } else {
        if (strWork.IsEmpty())
            return false;
        m_strHost = strWork;
    }
    const int nColon = m_strHost.Find(u':');
    if (nColon >= 0) {
        m_strPort = m_strHost.MidFrom(nColon + 1);
        m_strHost = m_strHost.Left(nColon);
    }
    m_strPath = strWork;
    return true;
}

CWString CSimpleUrl::GetQueryValue(const CWString& strName, bool bDecode) const
{
    // The "=" belongs to the prefix, so asking for "id" does not match the pair "idx=5".
    const CWString strPrefix = strName + u"=";
    for (int i = 0; i < m_astrQuery.GetCount(); ++i) {
        const CWString& strPair = m_astrQuery[i];
        if (!strPair.StartsWith(strPrefix.View(), ECase::Insensitive))
            continue;
        CWString strValue = strPair;
        for (int nAt = strValue.FindNoCase(strPrefix.View()); nAt >= 0;
             nAt = strValue.FindNoCase(strPrefix.View(), nAt))
            strValue.ReplaceRange(nAt, nAt + strPrefix.GetLength(), u"");
        if (bDecode)
            UrlDecode(strValue);
        return strValue;
    }
    return CWString();
}

// ---- CCrackedUrl

CCrackedUrl::CCrackedUrl(const CWString& strUrl)
{
    (void)Parse(strUrl);
}

// Starts from an empty object, so reuse leaves nothing of an earlier address. After a failure only
// m_strUrl and m_bFailed are set.
bool CCrackedUrl::Parse(const CWString& strUrl)
{
    *this = CCrackedUrl();
    m_strUrl = strUrl;
    m_bFailed = true;
    const int nSchemeEnd = strUrl.Find(u':');
    if (nSchemeEnd <= 0 || !IsSchemeText(strUrl.Left(nSchemeEnd)))
        return false;
    const CWString strScheme = strUrl.Left(nSchemeEnd);
    CWString strRest = strUrl.MidFrom(nSchemeEnd + 1);
    CWString strAuthority;
    if (strRest.StartsWith(u"//", ECase::Sensitive)) {
        strRest = strRest.MidFrom(2);
        // The authority ends at the earliest of the three marks, or at the end of the text:
        // "host?q=/x" gives "host" although a slash follows later.
        int nEnd = strRest.GetLength();
        for (char16_t ch : {u'/', u'?', u'#'}) {
            const int nAt = strRest.Find(ch);
            if (nAt >= 0 && nAt < nEnd)
                nEnd = nAt;
        }
        strAuthority = strRest.Left(nEnd);
        strRest = strRest.MidFrom(nEnd);
    }
    CWString strUser;
    CWString strPassword;
    // The last "@" divides, so "me:p@ss@host" gives the user "me", the password "p@ss" and the
    // host "host".
    const int nAt = strAuthority.ReverseFind(u'@');
    if (nAt >= 0) {
        const CWString strUserInfo = strAuthority.Left(nAt);
        strAuthority = strAuthority.MidFrom(nAt + 1);
        const int nColon = strUserInfo.Find(u':');
        strUser = nColon >= 0 ? strUserInfo.Left(nColon) : strUserInfo;
        strPassword = nColon >= 0 ? strUserInfo.MidFrom(nColon + 1) : CWString();
    }
    const SSchemeInfo* pScheme = FindScheme(strScheme);
    uint16_t nPort = pScheme ? pScheme->nDefaultPort : 0;
    CWString strHost = strAuthority;
    // An IPv6 host has colons of its own, so the port's colon is searched from the closing bracket
    // on: in "[::1]:8080" the bracket is at 4 and the colon at 5. The brackets stay in the host.
    const int nClose = strHost.Find(u']');
    const int nColon = strHost.Find(u':', nClose >= 0 ? nClose : 0);
    if (nColon >= 0) {
        if (!ParsePort(strHost.MidFrom(nColon + 1), nPort))
            return false;
        strHost = strHost.Left(nColon);
    }
    int nExtra = strRest.GetLength();
    for (char16_t ch : {u'?', u'#'}) {
        const int nPos = strRest.Find(ch);
        if (nPos >= 0 && nPos < nExtra)
            nExtra = nPos;
    }
    m_bFailed = false;
    m_strScheme = strScheme;
    m_nScheme = pScheme ? pScheme->nScheme : eInternetSchemeUnknown;
    m_strHost = strHost;
    m_nPort = nPort;
    m_strUserName = strUser;
    m_strPassword = strPassword;
    m_strUrlPath = strRest.Left(nExtra);
    m_strExtra = strRest.MidFrom(nExtra);
    if (m_strExtra.StartsWith(u"#", ECase::Sensitive)) {
        m_strFragment = m_strExtra.MidFrom(1);
    } else if (m_strExtra.StartsWith(u"?", ECase::Sensitive)) {
        m_strQuery = m_strExtra.MidFrom(1);
        CWStringArray astrPieces;
        astrPieces.Split(m_strQuery.View(), u"&", false, ESplitEmpty::DropAll);
        for (int i = 0; i < astrPieces.GetCount(); ++i) {
            const int nEquals = astrPieces[i].Find(u'=');
            // A name and its value share one index, so both arrays must grow together. "a=b=c"
            // splits at the first "=" into "a" and "b=c"; a piece without "=" gets an empty value.
            m_astrQueryNames.Add(nEquals >= 0 ? astrPieces[i].Left(nEquals) : astrPieces[i]);
            m_astrQueryValues.Add(nEquals >= 0 ? astrPieces[i].MidFrom(nEquals + 1) : CWString());
        }
    }
    return true;
}

CWString CCrackedUrl::Compose() const
{
    CWString strUrl = m_strScheme + kSchemeEnd;
    // Either one present writes both with the colon, so a password without a user name comes out
    // as ":pw@", which Parse reads back the same way.
    if (!m_strUserName.IsEmpty() || !m_strPassword.IsEmpty())
        strUrl += m_strUserName + u":" + m_strPassword + u"@";
    strUrl += m_strHost;
    if (m_nPort != 0)
        strUrl += CWString::FormatNew(u":%d", static_cast<int>(m_nPort));
    return strUrl + m_strUrlPath + m_strExtra;
}

namespace {

// Whether the text starts with "scheme:".
bool HasUrlScheme(std::u16string_view sv)
{
    for (size_t i = 0; i < sv.size(); ++i) {
        const char16_t ch = sv[i];
        // Only scheme characters can have come before this colon. In "a/b:c" the slash ends the
        // search first, so that text counts as a relative reference.
        if (ch == u':')
            return i > 0;
        const bool bLetter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
        if (!bLetter && (i == 0 || !((ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || ch == u'.')))
            return false;
    }
    return false;
}

// "/a/b/../c/./d" to "/a/c/d".
std::u16string RemoveDotSegments(std::u16string_view svPath)
{
    std::vector<std::u16string_view> aSegments;
    size_t nStart = 1;
    // The "<=" lets a path ending in "/" run one more round with an empty segment, which keeps the
    // final slash: "/a/" gives "a" and "", joined again as "/a/".
    while (nStart <= svPath.size()) {
        size_t nEnd = svPath.find(u'/', nStart);
        const bool bLast = nEnd == std::u16string_view::npos;
        if (bLast)
            nEnd = svPath.size();
        const std::u16string_view svSegment = svPath.substr(nStart, nEnd - nStart);
        if (svSegment == u"..") {
            // At the root there is nothing to drop, so "/../a" becomes "/a". A closing ".." leaves
            // an empty segment, and "/a/b/.." becomes "/a/".
            if (!aSegments.empty())
                aSegments.pop_back();
            if (bLast)
                aSegments.emplace_back();
        } else if (svSegment == u".") {
            if (bLast)
                aSegments.emplace_back();
        } else {
            aSegments.push_back(svSegment);
        }
        nStart = nEnd + 1;
    }
    std::u16string strPath;
    for (const std::u16string_view svSegment : aSegments) {
        strPath += u'/';
        strPath += svSegment;
    }
    return strPath.empty() ? std::u16string(u"/") : strPath;
}

} // namespace

CWString ResolveUrlReference(const CWString& strBase, const CWString& strReference)
{
    const std::u16string_view svBase = strBase.View();
    const std::u16string_view svRef = strReference.View();
    const size_t nScheme = svBase.find(u"://");
    if (HasUrlScheme(svRef) || nScheme == std::u16string_view::npos || !HasUrlScheme(svBase))
        return strReference;
    // The search starts behind "://" so that its slashes do not count as the path. A miss gives
    // npos, which std::min turns into the base's length.
    const size_t nPathStart = std::min(svBase.find_first_of(u"/?#", nScheme + 3), svBase.size());
    const std::u16string_view svOrigin = svBase.substr(0, nPathStart);
    const size_t nPathEnd = std::min(svBase.find_first_of(u"?#", nPathStart), svBase.size());
    const std::u16string_view svBasePath = svBase.substr(nPathStart, nPathEnd - nPathStart);
    if (svRef.empty())
        return strBase.SpanExcluding(u"#");
    // This test must come before the one for a single "/", which would keep the base's host. The
    // base lends only its scheme and colon.
    if (svRef.starts_with(u"//"))
        return CWString(svBase.substr(0, nScheme + 1)) + strReference;
    if (svRef[0] == u'#')
        return strBase.SpanExcluding(u"#") + strReference;
    if (svRef[0] == u'?')
        return CWString(svBase.substr(0, nPathEnd)) + strReference;
    // The reference's query and fragment are set aside and added back at the end, so a ".." inside
    // them is not taken for a path step.
    const size_t nRefPathEnd = std::min(svRef.find_first_of(u"?#"), svRef.size());
    std::u16string strPath;
    if (svRef[0] == u'/') {
        strPath = svRef.substr(0, nRefPathEnd);
    } else {
        // The base path is kept up to its last slash: "/a/b/c.xml" with "../d.mp3" gives
        // "/a/b/../d.mp3", which becomes "/a/d.mp3".
        const size_t nSlash = svBasePath.rfind(u'/');
        strPath = nSlash == std::u16string_view::npos ? std::u16string(u"/")
                                                      : std::u16string(svBasePath.substr(0, nSlash + 1));
        strPath += svRef.substr(0, nRefPathEnd);
    }
    std::u16string strResult(svOrigin);
    strResult += RemoveDotSegments(strPath);
    strResult += svRef.substr(nRefPathEnd);
    return CWString(std::u16string_view(strResult));
}
