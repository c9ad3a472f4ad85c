/*
 * Builds the redirect address by appending percent-encoded values to a base text taken from the
 * product strings.
 */
#include "system/net/RedirectUrl.h"

#include "core/Encoding.h"
#include "system/tools/ProductInfo.h"

namespace {

// The key goes in as written, with its own "&" and "=", so only the value is encoded.
void AddValue(CWString& strUrl, const char16_t* pszKey, const CWString& strValue)
{
    strUrl += pszKey;
    strUrl += UrlEncodeUtf8(strValue);
}

// "?" before the first query key, "&" after an existing query, nothing after a ready "?" or "&".
CWString QueryStart(const CWString& strBase)
{
    if (strBase.Find(u'?') < 0)
        return strBase + u"?";
    // A "?" was found above, so the text is not empty and the last index is valid. "base?a=1"
    // becomes "base?a=1&", while "base?" stays as it is.
    const char16_t chLast = strBase[strBase.GetLength() - 1];
    if (chLast == u'?' || chLast == u'&')
        return strBase;
    return strBase + u"&";
}

} // namespace

CWString BuildRedirectUrl(const CWString& strType, const CWString& strCommand, const CWString& strService)
{
    CProductInfo* pInfo = GetProductInfo();
    const CWString strBase = GetProductString(c_nRedirectServiceString);
    if (!pInfo || strBase.IsEmpty())
        return CWString();
    CWString strUrl = QueryStart(strBase);
    AddValue(strUrl, u"prodname=", CWString(pInfo->GetProductName()));
    AddValue(strUrl, u"&version=", CWString(pInfo->GetVersionText()));
    AddValue(strUrl, u"&type=", strType);
    if (!strCommand.IsEmpty())
        AddValue(strUrl, u"&command=", strCommand);
    if (!strService.IsEmpty())
        AddValue(strUrl, u"&service=", strService);
    return strUrl;
}
