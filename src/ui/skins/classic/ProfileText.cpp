/*
 * Keeps the whole file as one string and scans it from the top at each lookup, so there is no
 * index to keep in step with the text. The first matching key wins, also when its section appears
 * more than once.
 */
#include "ui/skins/classic/ProfileText.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

bool IsValidUtf8(const std::string& str)
{
    // The bytes count as UTF-8 when decoding and encoding them again gives back exactly the same
    // bytes.
    return CWString::FromUtf8(str).ToUtf8() == str;
}

} // namespace

bool CProfileText::LoadFile(const CWString& strPath)
{
    std::ifstream file(strPath.ToUtf8(), std::ios::binary);
    if (!file)
        return false;
    const std::string strBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    m_strText = IsValidUtf8(strBytes) ? CWString::FromUtf8(strBytes) : CWString::FromAnsi(strBytes);
    return true;
}

CWString CProfileText::GetValue(const CWString& strSection, const CWString& strKey, const CWString& strDefault,
                                int nMaxChars) const
{
    bool bInSection = false;
    int nStart = 0;
    const int nLength = m_strText.GetLength();
    while (nStart < nLength) {
        int nEnd = m_strText.Find(u'\n', nStart);
        if (nEnd < 0)
            nEnd = nLength;
        CWString strLine = m_strText.Mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        strLine.Trim();
        if (strLine.IsEmpty() || strLine[0] == u';')
            continue;
        if (strLine[0] == u'[') {
            const int nClose = strLine.Find(u']');
            // Without a closing bracket the rest of the line is the name: "[Text" has five
            // characters, so Mid(1, 4) gives "Text".
            CWString strName = strLine.Mid(1, (nClose < 0 ? strLine.GetLength() : nClose) - 1);
            strName.Trim();
            bInSection = strName.CompareNoCase(strSection) == 0;
            continue;
        }
        const int nEquals = strLine.Find(u'=');
        if (!bInSection || nEquals < 0)
            continue;
        CWString strName = strLine.Left(nEquals);
        strName.Trim();
        if (strName.CompareNoCase(strKey) != 0)
            continue;
        // Only the first equals sign splits the line, so "A=b=c" gives the value "b=c".
        CWString strValue = strLine.MidFrom(nEquals + 1);
        strValue.Trim();
        return strValue.Left(nMaxChars);
    }
    return strDefault;
}
