/*
 * Converts between text and file bytes and carries the bytes to and from storage in a CByteBuffer.
 * Loading fetches the bytes, then DecodeTextFileBytes picks the encoding. Saving encodes first and
 * only then calls WriteBufferToFile, so a refused mode or failed encoding leaves the disk alone.
 */
#include "system/files/TextFile.h"

#include <string>
#include <string_view>

#include "core/Encoding.h"
#include "core/LittleEndian.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"

namespace {

CWString DecodeUtf16(const unsigned char* p, size_t n, bool bBigEndian)
{
    if (!bBigEndian)
        return CWString(std::u16string_view(Utf16FromLEBytes(p, n)));
    // The division drops an odd last byte. High byte first: 0x00 0x41 gives 0x0041, "A".
    std::u16string str(n / 2, u'\0');
    for (size_t i = 0; i < str.size(); ++i)
        str[i] = static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1]);
    return CWString(std::u16string_view(str));
}

} // namespace

CWString DecodeTextFileBytes(const unsigned char* pBytes, size_t nLength, int nMode)
{
    // Byte-order marks are tested before nMode is looked at, and skipped so that they do not show
    // up as a character in the text.
    if (nLength >= 2 && pBytes[0] == 0xFF && pBytes[1] == 0xFE)
        return DecodeUtf16(pBytes + 2, nLength - 2, false);
    if (nLength >= 2 && pBytes[0] == 0xFE && pBytes[1] == 0xFF)
        return DecodeUtf16(pBytes + 2, nLength - 2, true);
    const bool bUtf8Mark = nLength >= 3 && pBytes[0] == 0xEF && pBytes[1] == 0xBB && pBytes[2] == 0xBF;
    if (bUtf8Mark) {
        pBytes += 3;
        nLength -= 3;
    }
    const std::string_view svBytes(reinterpret_cast<const char*>(pBytes), nLength);
    // Only valid UTF-8 comes back byte for byte: a bad sequence would return as U+FFFD.
    const CWString strUtf8 = CWString::FromUtf8(svBytes);
    // The round trip is the validity test: a lone byte E9 decodes to U+FFFD, which encodes as EF
    // BF BD and differs, so the bytes are read as Windows-1252 instead.
    if (bUtf8Mark || nMode == eTextFileUtf8 || strUtf8.ToUtf8() == svBytes)
        return strUtf8;
    return AnsiToWide(svBytes);
}

int WriteBufferToFile(const CWString& strPath, const CByteBuffer& buffer)
{
    const CWString strFolder = GetPathFolder(strPath);
    // A bare file name has no folder part, so there is nothing to prepare.
    if (strFolder.IsNotEmpty() && !IsFolderWritable(strFolder, false))
        return 0;
    return buffer.SaveToFile(strPath).IsOk() ? 1 : 0;
}

bool SaveTextFile(const CWString& strText, const CWString& strPath, int nMode)
{
    std::string strBytes;
    if (nMode == eTextFileAnsi) {
        CResult<std::string> ansi = WideToAnsi(strText.View());
        if (!ansi)
            return false;
        strBytes = std::move(ansi).Value();
    } else if (nMode == eTextFileUtf8) {
        strBytes = strText.ToUtf8();
    } else {
        return false;
    }
    CByteBuffer buffer;
    // An empty text skips Append and is still written, as an empty buffer.
    if (!strBytes.empty() && !buffer.Append(0, strBytes.data(), strBytes.size()))
        return false;
    return WriteBufferToFile(strPath, buffer) == 1;
}

int LoadTextFromFileOrUrl(const CWString& strPathOrUrl, CWString& strText, int nMode)
{
    // Emptied before anything can fail, so the caller never keeps the text of an earlier load.
    strText.Empty();
    if (strPathOrUrl.IsEmpty())
        return 1;
    CByteBuffer buffer;
    if (!buffer.LoadFromFileOrUrl(strPathOrUrl))
        return 0;
    strText = DecodeTextFileBytes(buffer.GetData(), buffer.GetLength(), nMode);
    return 1;
}

CWString LoadTextFromFileOrUrl(const CWString& strPathOrUrl)
{
    // The result code is dropped here: an unreadable file and an empty one look the same to the
    // caller.
    CWString strText;
    (void)LoadTextFromFileOrUrl(strPathOrUrl, strText);
    return strText;
}
