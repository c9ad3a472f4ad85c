#include "store/views/StoreCommands.h"

#include <string>

#include "core/WStringArray.h"

namespace {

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
    m_strType = GetValue(u"type", false);
    m_strType.MakeLower();
    return true;
}

CWString VXStoreCommand::GetValue(const char16_t* pszKey, bool bDecode) const
{
    CWStringArray astrParts;
    (void)astrParts.Split(m_strQuery, u"&", false, ESplitEmpty::DropAll);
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
