/*
 * Takes apart the addresses that store pages use. Command addresses are split into a lower-cased
 * name and a raw query, in which values are looked up on demand; web addresses are cut down to
 * scheme and host and matched against the store's own site. Parse has to run before any value
 * lookup, because it fills the query that lookups read. Page matching compares the sites first and
 * looks at path and query text only after that.
 */
#include "store/views/StoreCommands.h"

#include <string>
#include <string_view>

#include "core/NumberText.h"
#include "core/WStringArray.h"

namespace {

constexpr int kPageCodeClearCart = 12;

int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Percent escapes are UTF-8 bytes; "%00" stays as written.
CWString PercentDecodeUtf8(const CWString& strText)
{
    const std::string strIn = strText.ToUtf8();
    std::string strOut;
    for (size_t i = 0; i < strIn.size(); ++i) {
        // The bounds test keeps both digits inside the string: in a text that ends with "%4" the
        // sign is copied as it stands, as is one not followed by two hex digits. "%2F" gives 2 and
        // 15, so 2 * 16 + 15 = 47, a slash.
        const int nHigh = strIn[i] == '%' && i + 2 < strIn.size() ? HexValue(strIn[i + 1]) : -1;
        const int nLow = nHigh >= 0 ? HexValue(strIn[i + 2]) : -1;
        if (nLow >= 0 && (nHigh | nLow) != 0) {
            strOut += static_cast<char>(nHigh * 16 + nLow);
            i += 2;
        } else {
            strOut += strIn[i];
        }
    }
    return CWString::FromUtf8(strOut);
}

} // namespace

bool IsStoreCommandAddress(const CWString& strAddress)
{
    const int nScheme = strAddress.Find(u"://");
    return nScheme > 0 && strAddress.Left(nScheme).CompareNoCase(u"vxstore") == 0;
}

bool IsSafeStorePageName(const CWString& strName)
{
    if (strName.IsEmpty())
        return false;
    for (int i = 0; i < strName.GetLength(); ++i) {
        const char16_t ch = strName[i];
        const bool bAllowed = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
                              ch == u'_' || ch == u'-';
        if (!bAllowed)
            return false;
    }
    return true;
}

bool VXStoreCommand::Parse(const CWString& strAddress)
{
    m_strType.Empty();
    m_strQuery.Empty();
    if (!IsStoreCommandAddress(strAddress))
        return false;
    const int nQuery = strAddress.Find(u'?');
    m_strQuery = nQuery < 0 ? CWString() : strAddress.MidFrom(nQuery + 1);
    // GetValue reads m_strQuery, so the query is set first. An address without a type still parses
    // and has an empty name.
    m_strType = GetValue(u"type", false);
    m_strType.MakeLower();
    return true;
}

CWString VXStoreCommand::GetValue(const char16_t* pszKey, bool bDecode) const
{
    // Splitting comes before decoding, so a "%26" inside a value does not cut it in two.
    CWStringArray astrParts;
    (void)astrParts.Split(m_strQuery, u"&", false, ESplitEmpty::DropAll);
    // With "=" in the prefix, the key "type" does not match a part that begins "types=". A missing
    // key and an empty value both give an empty string.
    const CWString strPrefix = CWString(pszKey) + u"=";
    for (int i = 0; i < astrParts.GetCount(); ++i) {
        if (!astrParts[i].StartsWith(strPrefix.View(), ECase::Insensitive))
            continue;
        CWString strValue = astrParts[i].MidFrom(strPrefix.GetLength());
        if (bDecode)
            strValue = PercentDecodeUtf8(strValue);
        return strValue;
    }
    return CWString();
}

CWString WebAddressOrigin(const CWString& strAddress)
{
    const int nScheme = strAddress.Find(u"://");
    if (nScheme <= 0)
        return CWString();
    CWString strScheme = strAddress.Left(nScheme);
    strScheme.MakeLower();
    if (strScheme != u"http" && strScheme != u"https")
        return CWString();
    // The engine ends the host at a backslash as it does at a slash.
    int nEnd = nScheme + 3;
    constexpr std::u16string_view svHostEnd = u"/\\?#";
    while (nEnd < strAddress.GetLength() && svHostEnd.find(strAddress[nEnd]) == std::u16string_view::npos)
        ++nEnd;
    CWString strOrigin = strAddress.Left(nEnd);
    strOrigin.MakeLower();
    return strOrigin;
}

CWString StorePageCodeText(const CWString& strAddress)
{
    const int nStart = strAddress.Find(u"&pc=");
    if (nStart < 0)
        return CWString();
    const CWString strRest = strAddress.MidFrom(nStart + 4);
    const int nEnd = strRest.Find(u'&');
    return nEnd < 0 ? strRest : strRest.Left(nEnd);
}

EStoreSitePage FindStoreSitePage(const CWString& strAddress, const CWString& strServiceAddress)
{
    const CWString strOrigin = WebAddressOrigin(strAddress);
    // Two empty origins must not count as equal, or a non-web address would match a store that has
    // no site.
    const bool bOwnSite = strOrigin.IsNotEmpty() && strOrigin == WebAddressOrigin(strServiceAddress);
    if (!bOwnSite)
        return EStoreSitePage::None;
    // The page code goes before the path: code 12 means ClearCart even when the address also names
    // the home page.
    if (ParseLeadingInt(StorePageCodeText(strAddress).View()) == kPageCodeClearCart)
        return EStoreSitePage::ClearCart;
    if (strAddress.FindNoCase(u"/Home.aspx") >= 0 || strAddress.FindNoCase(u"/account/blank.html?") >= 0)
        return EStoreSitePage::Home;
    if (strAddress.Find(u"Content.aspx?pn=SignUpOffer") >= 0)
        return EStoreSitePage::SignUp;
    // Tested before the plain sign-in page, whose search text this address contains as well.
    if (strAddress.Find(u"SignIn.aspx?so=1") >= 0)
        return EStoreSitePage::SignOut;
    if (strAddress.Find(u"SignIn.aspx?") >= 0)
        return EStoreSitePage::SignIn;
    return EStoreSitePage::None;
}
