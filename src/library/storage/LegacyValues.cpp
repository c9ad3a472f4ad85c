/*
 * Brings an old value block into UTF-8 and picks single strings out of it by counting terminators.
 * ReadLegacyValueBlock has to run first: it converts the bytes and notes where the middle string
 * starts. GetLegacyValue then counts from there or from the front, so a lookup passes about half
 * the strings at most.
 */
#include "library/storage/LegacyValues.h"

#include <algorithm>
#include <cstdint>

#include "core/LittleEndian.h"
#include "core/Utf8.h"
#include "library/storage/ContainerFile.h"

namespace {

constexpr int kUtf8SectionVersion = 1000;
constexpr size_t kReadChunk = 65536;

// nBytes from the stream, read in chunks: a damaged count cannot claim memory up front.
std::string ReadBlockBytes(CMediaFileIOLoad& stream, size_t nBytes)
{
    std::string strBytes;
    while (strBytes.size() < nBytes) {
        const size_t nOld = strBytes.size();
        const size_t nChunk = std::min(kReadChunk, nBytes - nOld);
        strBytes.resize(nOld + nChunk);
        stream.ReadBytes(strBytes.data() + nOld, nChunk);
    }
    return strBytes;
}

CWString Utf16LeToText(const std::string& strBytes)
{
    return CWString(std::u16string_view(Utf16FromLEBytes(strBytes.data(), strBytes.size())));
}

// The offset just past the first nCount strings; npos when the block ends before.
size_t SkipStrings(const std::string& strBlock, size_t nStart, int nCount)
{
    size_t nPos = nStart;
    for (int i = 0; i < nCount; ++i) {
        const size_t nEnd = strBlock.find('\0', nPos);
        if (nEnd == std::string::npos)
            return std::string::npos;
        nPos = nEnd + 1;
    }
    return nPos;
}

} // namespace

void ReadLegacyValueBlock(CMediaFileIOLoad& stream, SLegacyValueBlock& block, int nSectionVersion, int nStringCount)
{
    const int32_t nLength = stream.ReadInt();
    if (nLength < 0)
        throw CFileException();
    // The narrow mode goes before the section version. In the UTF-16 case the length counts units,
    // and it is widened before doubling so that a large one does not overflow.
    if (stream.m_bNarrowStrings)
        block.m_strUtf8 = TextToUtf8(BytesToText(ReadBlockBytes(stream, size_t(nLength))).View());
    else if (nSectionVersion > kUtf8SectionVersion)
        block.m_strUtf8 = ReadBlockBytes(stream, size_t(nLength));
    else
        block.m_strUtf8 = TextToUtf8(Utf16LeToText(ReadBlockBytes(stream, size_t(nLength) * 2)).View());
    // With 7 strings the second half starts at index 3. GetLegacyValue finds index 5 by skipping 2
    // strings from there.
    block.m_nHalfIndex = std::max(nStringCount, 0) / 2;
    block.m_nHalfOffset = SkipStrings(block.m_strUtf8, 0, block.m_nHalfIndex);
}

CWString GetLegacyValue(const SLegacyValueBlock& block, int nIndex)
{
    if (nIndex < 0)
        return CWString();
    size_t nStart = 0;
    int nFrom = 0;
    if (nIndex >= block.m_nHalfIndex) {
        nStart = block.m_nHalfOffset;
        nFrom = block.m_nHalfIndex;
    }
    nStart = nStart == std::string::npos ? nStart : SkipStrings(block.m_strUtf8, nStart, nIndex - nFrom);
    if (nStart == std::string::npos)
        return CWString();
    // A last string without a terminator runs to the end of the block.
    const size_t nEnd = std::min(block.m_strUtf8.find('\0', nStart), block.m_strUtf8.size());
    return Utf8ToText(std::string_view(block.m_strUtf8).substr(nStart, nEnd - nStart));
}
