/*
 * Builds and reads the data that file lists and list rows take on the clipboard. One pair of
 * functions writes a binary record stamped with a process id and recognises it again, both through
 * the same little-endian helpers. Another turns list rows into tab and semicolon text. Two parsers
 * turn pasted text into local paths and are all or nothing: one unacceptable line empties the
 * result and returns false, as does text without a path.
 */
#include "ui/main/transfer/ClipboardFormats.h"

#include <cstring>
#include <string>

#include "core/NumberText.h"

namespace {

// Stores the value low byte first whatever the machine's byte order; the caller must leave four
// bytes of room at the offset.
void PutWord(std::vector<uint8_t>& aBytes, size_t nOffset, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        aBytes[nOffset + i] = static_cast<uint8_t>(nValue >> (8 * i));
}

uint32_t WordAt(const uint8_t* pBytes, size_t nOffset)
{
    uint32_t nValue = 0;
    // The cast comes before the shift because a byte of 0x80 or more, promoted to int, would not
    // fit when shifted by 24.
    for (int i = 0; i < 4; ++i)
        nValue |= static_cast<uint32_t>(pBytes[nOffset + i]) << (8 * i);
    return nValue;
}

void AppendLine(CWString& strText, const std::vector<CWString>& astrCells, char16_t chSeparator)
{
    for (size_t i = 0; i < astrCells.size(); ++i) {
        if (i)
            strText += chSeparator;
        strText += astrCells[i];
    }
    strText += u"\r\n";
}

// The local path of a "file://" address (host empty or "localhost"), its escapes UTF-8 bytes.
bool FileUriToPath(std::u16string_view svUri, CWString& strPath)
{
    constexpr std::u16string_view kScheme = u"file://";
    if (svUri.size() <= kScheme.size() || svUri.substr(0, kScheme.size()) != kScheme)
        return false;
    std::u16string_view svRest = svUri.substr(kScheme.size());
    const size_t nSlash = svRest.find(u'/');
    if (nSlash == std::u16string_view::npos)
        return false;
    const std::u16string_view svHost = svRest.substr(0, nSlash);
    if (!svHost.empty() && svHost != u"localhost")
        return false;
    // The path keeps its leading slash. Escapes are decoded on UTF-8 bytes and converted back at
    // the end, so "%C3%A9" becomes two bytes that join into one character.
    const CWString strUtf8Source(svRest.substr(nSlash));
    const std::string strSource = strUtf8Source.ToUtf8();
    std::string strBytes;
    strBytes.reserve(strSource.size());
    for (size_t i = 0; i < strSource.size(); ++i) {
        // A "%" without two hex digits after it is copied as it stands.
        if (strSource[i] == '%' && i + 2 < strSource.size() && HexDigitValue(strSource[i + 1]) >= 0 &&
            HexDigitValue(strSource[i + 2]) >= 0) {
            const char chByte = static_cast<char>(HexDigitValue(strSource[i + 1]) * 16 +
                                                  HexDigitValue(strSource[i + 2]));
            // "%00" refuses the address, so no path holds a null character.
            if (chByte == 0)
                return false;
            strBytes += chByte;
            i += 2;
        } else {
            strBytes += strSource[i];
        }
    }
    strPath = CWString::FromUtf8(strBytes);
    return strPath.GetLength() > 0;
}

} // namespace

// Layout: the mark text as UTF-16 in bytes 0 to 7, then three words: the record mark at 8, the
// copy flag at 12, the process id at 16.
std::vector<uint8_t> MakeOwnClipboardRecord(bool bCopy, uint32_t nProcessId)
{
    std::vector<uint8_t> aBytes(kOwnClipboardRecordSize, 0);
    const char16_t szMark[] = u"HVCF";
    for (size_t i = 0; i < 4; ++i) {
        aBytes[2 * i] = static_cast<uint8_t>(szMark[i] & 0xFF);
        aBytes[2 * i + 1] = static_cast<uint8_t>(szMark[i] >> 8);
    }
    PutWord(aBytes, 8, static_cast<uint32_t>(kOwnClipboardRecordMark));
    PutWord(aBytes, 12, bCopy ? 1 : 0);
    PutWord(aBytes, 16, nProcessId);
    return aBytes;
}

bool IsOwnClipboardRecord(const uint8_t* pBytes, size_t nBytes, uint32_t nProcessId)
{
    // The size is checked before any byte is read; a longer block passes, and bytes past the
    // record are ignored.
    if (!pBytes || nBytes < kOwnClipboardRecordSize)
        return false;
    return pBytes[0] == 'H' && pBytes[1] == 0 && pBytes[2] == 'V' && pBytes[3] == 0 &&
           WordAt(pBytes, 8) == static_cast<uint32_t>(kOwnClipboardRecordMark) && WordAt(pBytes, 16) == nProcessId;
}

SListText MakeListText(const SListTextColumns& columns, const std::vector<int>& anRows,
                       const std::function<CWString(int nRow, int nColumn)>& fnCell)
{
    SListText text;
    AppendLine(text.strTabs, columns.astrTitles, u'\t');
    AppendLine(text.strSemicolons, columns.astrTitles, u';');
    std::vector<CWString> astrCells(columns.anColumns.size());
    // Each cell is fetched once and used for both texts, which therefore hold the same rows in the
    // order of anRows. Without rows, only the title line remains.
    for (int nRow : anRows) {
        for (size_t i = 0; i < columns.anColumns.size(); ++i)
            astrCells[i] = fnCell(nRow, columns.anColumns[i]);
        AppendLine(text.strTabs, astrCells, u'\t');
        AppendLine(text.strSemicolons, astrCells, u';');
    }
    return text;
}

bool ParseDesktopFileList(const CWString& strText, std::vector<CWString>& aPaths)
{
    aPaths.clear();
    const std::u16string_view svText = strText.View();
    size_t nStart = 0;
    bool bHeaderAllowed = true;
    // With "<=", empty text and text ending in a line break give one last empty line, which is
    // skipped; nStart then passes the size and ends the loop.
    while (nStart <= svText.size()) {
        size_t nEnd = svText.find(u'\n', nStart);
        if (nEnd == std::u16string_view::npos)
            nEnd = svText.size();
        std::u16string_view svLine = svText.substr(nStart, nEnd - nStart);
        if (!svLine.empty() && svLine.back() == u'\r')
            svLine.remove_suffix(1);
        nStart = nEnd + 1;
        if (svLine.empty() || svLine.front() == u'#')
            continue;
        const bool bHeader = svLine == u"copy" || svLine == u"cut" || svLine.substr(0, 10) == u"x-special/";
        if (bHeader && bHeaderAllowed)
            continue;
        bHeaderAllowed = false;
        CWString strPath;
        if (!FileUriToPath(svLine, strPath)) {
            aPaths.clear();
            return false;
        }
        aPaths.push_back(strPath);
    }
    return !aPaths.empty();
}

bool ParseAbsolutePathLines(const CWString& strText, std::vector<CWString>& aPaths)
{
    aPaths.clear();
    const std::u16string_view svText = strText.View();
    size_t nStart = 0;
    while (nStart < svText.size()) {
        size_t nEnd = svText.find(u'\n', nStart);
        if (nEnd == std::u16string_view::npos)
            nEnd = svText.size();
        std::u16string_view svLine = svText.substr(nStart, nEnd - nStart);
        if (!svLine.empty() && svLine.back() == u'\r')
            svLine.remove_suffix(1);
        nStart = nEnd + 1;
        if (svLine.empty())
            continue;
        // A tab refuses the text, so tab-separated rows are not taken for paths even when the
        // first cell starts with a slash.
        if (svLine.front() != u'/' || svLine.find(u'\t') != std::u16string_view::npos) {
            aPaths.clear();
            return false;
        }
        aPaths.emplace_back(svLine);
    }
    return !aPaths.empty();
}
