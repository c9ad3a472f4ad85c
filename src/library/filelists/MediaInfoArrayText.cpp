/*
 * Saves a list of keyed entries with flags as text and reads it back. The text holds a version
 * number, the property text, the entry count and one counted token with the entries, so loading
 * must take them in that order. An entry is a decimal key, with a colon and the flags added only
 * when the flags are not zero. Loading clears the list first, and a failure part way leaves the
 * entries read so far, so the result must be checked.
 */
#include "library/filelists/MediaInfoArray.h"

#include <algorithm>

namespace {

constexpr int kListTextVersion = 1;
constexpr char16_t kEntrySeparator = u',';
constexpr char16_t kFlagsSeparator = u':';

void AppendDecimal(std::u16string& strOut, uint32_t nValue)
{
    // Ten places fit the largest uint32_t, 4294967295. The digits come lowest first, so 305 is
    // kept as 5, 0, 3 and pushed from the end; the do loop gives zero its one digit.
    char16_t aDigits[10];
    int nDigits = 0;
    do {
        aDigits[nDigits++] = char16_t(u'0' + nValue % 10);
        nValue /= 10;
    } while (nValue != 0);
    while (nDigits > 0)
        strOut.push_back(aDigits[--nDigits]);
}

// Reads a decimal number at nPos (an optional "-" for keys); false when there is none or it
// overflows 32 bits.
bool ReadDecimal(std::u16string_view sv, size_t& nPos, bool bSigned, int64_t& nValue)
{
    bool bNegative = false;
    if (bSigned && nPos < sv.size() && sv[nPos] == u'-') {
        bNegative = true;
        ++nPos;
    }
    const size_t nStart = nPos;
    nValue = 0;
    while (nPos < sv.size() && sv[nPos] >= u'0' && sv[nPos] <= u'9') {
        nValue = nValue * 10 + (sv[nPos] - u'0');
        // Tested after each digit, so the product stays far inside int64_t however long the run of
        // digits is.
        if (nValue > 0xFFFFFFFFLL)
            return false;
        ++nPos;
    }
    if (nPos == nStart)
        return false;
    if (bNegative)
        nValue = -nValue;
    return true;
}

} // namespace

CWString CMediaInfoArray::SaveListToText() const
{
    CWString strOut;
    strOut.AppendCountedInt(kListTextVersion);
    SaveToTextAsLoaded(strOut);
    strOut.AppendCountedInt(GetCount());
    std::u16string strEntries;
    strEntries.reserve(m_aEntries.size() * 8);
    for (const SMediaInfoEntry& entry : m_aEntries) {
        if (!strEntries.empty())
            strEntries.push_back(kEntrySeparator);
        if (entry.m_nKey < 0)
            strEntries.push_back(u'-');
        // Widened before the sign is turned, because INT32_MIN has no positive 32-bit int: it is
        // written as "-" and 2147483648.
        AppendDecimal(strEntries, entry.m_nKey < 0 ? uint32_t(-int64_t(entry.m_nKey)) : uint32_t(entry.m_nKey));
        if (entry.m_nFlags != 0) {
            strEntries.push_back(kFlagsSeparator);
            AppendDecimal(strEntries, entry.m_nFlags);
        }
    }
    strOut.AppendCountedToken(strEntries);
    return strOut;
}

bool CMediaInfoArray::LoadListFromText(const CWString& strText)
{
    Clear();
    CPropertyObject::RemoveAll();
    if (strText.IsEmpty())
        return true;
    int nPos = 0;
    if (strText.ReadCountedInt(nPos, -1) != kListTextVersion)
        return false;
    if (!CPropertyObject::LoadFromText(strText, nPos))
        return false;
    // The clamp keeps a damaged count from making Reserve ask for a negative or huge size.
    const int nCount = std::clamp(strText.ReadCountedInt(nPos, 0), 0, kMaxStreamEntries);
    if (!strText.StartsWithCountedToken(nPos))
        return false;
    const CWString strEntries = strText.ReadCountedToken(nPos);
    const std::u16string_view sv = strEntries.View();
    Reserve(nCount);
    size_t nAt = 0;
    while (nAt < sv.size() && GetCount() < kMaxStreamEntries) {
        int64_t nKey = 0;
        int64_t nFlags = 0;
        if (!ReadDecimal(sv, nAt, true, nKey) || nKey < INT32_MIN || nKey > INT32_MAX)
            return false;
        // The colon is stepped over before the read, so "12:" without digits fails. "12:3,-7"
        // gives key 12 with flags 3, then key -7 with flags 0.
        if (nAt < sv.size() && sv[nAt] == kFlagsSeparator && !ReadDecimal(sv, ++nAt, false, nFlags))
            return false;
        Append(int(nKey), uint32_t(nFlags));
        if (nAt < sv.size() && sv[nAt++] != kEntrySeparator)
            return false;
    }
    return GetCount() == nCount;
}
