#include "modules/tools/PlaylistFile.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/ByteBuffer.h"
#include "core/Encoding.h"
#include "core/NumberText.h"
#include "core/Utf8.h"
#include "core/WStringArray.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"

namespace {

// Far above any real playlist; a larger file is not read into memory.
constexpr int64_t kMaxPlaylistBytes = int64_t{64} << 20;

constexpr char16_t kFileScheme[] = u"file://";

// "file:///music/a%20b.mp3" is "/music/a b.mp3"; the escapes are UTF-8 bytes.
CWString PathOfFileAddress(const CWString& strAddress)
{
    CWString strPath = strAddress.MidFrom(static_cast<int>(std::size(kFileScheme)) - 1);
    if (strPath.StartsWith(u"localhost/", ECase::Insensitive))
        strPath = strPath.MidFrom(9);
    UrlDecode(strPath);
    return FromStandardUtf8(TextToBytes(strPath.View()));
}

CWString ResolveEntry(const CWString& strFolder, const CWString& strEntry)
{
    if (strEntry.StartsWith(kFileScheme, ECase::Insensitive))
        return PathOfFileAddress(strEntry);
    return CombinePath(strFolder, strEntry);
}

bool IsDigits(std::u16string_view sv)
{
    return !sv.empty() && std::all_of(sv.begin(), sv.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; });
}

// M3U: one name per line; "#" lines are directives and comments.
void ParseM3u(const CWStringArray& aLines, std::vector<CWString>& aNames)
{
    for (const CWString& strLine : aLines) {
        if (!strLine.StartsWith(u"#", ECase::Sensitive))
            aNames.push_back(strLine);
    }
}

// PLS: "FileN=name" lines, ordered by N whatever order they come in.
void ParsePls(const CWStringArray& aLines, std::vector<CWString>& aNames)
{
    std::vector<std::pair<int64_t, CWString>> aNumbered;
    for (const CWString& strLine : aLines) {
        const int nEquals = strLine.Find(u'=');
        if (nEquals < 0 || !strLine.StartsWith(u"File", ECase::Insensitive))
            continue;
        const CWString strNumber = strLine.Mid(4, nEquals - 4);
        if (!IsDigits(strNumber.View()))
            continue;
        CWString strName = strLine.MidFrom(nEquals + 1);
        strName.Trim();
        aNumbered.emplace_back(TextToInt64(strNumber), std::move(strName));
    }
    std::stable_sort(aNumbered.begin(), aNumbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [nNumber, strName] : aNumbered)
        aNames.push_back(std::move(strName));
}

} // namespace

bool IsPlaylistFileType(const CWString& strFileType)
{
    return strFileType == u"m3u" || strFileType == u"m3u8" || strFileType == u"pls";
}

bool ReadPlaylistEntries(const CWString& strPath, const CWString& strFileType, std::vector<CWString>& aEntries)
{
    const int64_t nSize = GetFileSizeByName(strPath);
    CByteBuffer buffer;
    if (nSize < 0 || nSize > kMaxPlaylistBytes || !buffer.LoadFromFileOrUrl(strPath))
        return false;
    const int nMode = strFileType == u"m3u8" ? eTextFileUtf8 : 0;
    CWStringArray aPieces;
    aPieces.Split(DecodeTextFileBytes(buffer.GetData(), buffer.GetLength(), nMode).View(), u"\n", false,
                  ESplitEmpty::DropAll);
    // Lines may end in "\r\n".
    CWStringArray aLines;
    for (CWString strLine : aPieces) {
        strLine.Trim();
        if (strLine.IsNotEmpty())
            aLines.Add(strLine);
    }
    std::vector<CWString> aNames;
    if (strFileType == u"pls")
        ParsePls(aLines, aNames);
    else
        ParseM3u(aLines, aNames);
    const CWString strFolder = GetPathFolder(strPath);
    for (const CWString& strName : aNames) {
        if (strName.IsNotEmpty())
            aEntries.push_back(ResolveEntry(strFolder, strName));
    }
    return true;
}
