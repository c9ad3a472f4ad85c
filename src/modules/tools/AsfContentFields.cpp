/*
 * Edits the tag objects in an ASF file's header in place. ReadHeader loads the whole header into a
 * string, the two Find functions walk its objects by their size fields, and the writers build a
 * new header from it, then write it back and shift the data behind it. ReadAsfContentFieldLengths
 * gives the lengths that DropAddedEmptyAsfContentFields later compares with, so it must run before
 * the change whose empty fields are to go. Whenever bytes are added or removed, the size of every
 * enclosing object has to follow.
 */
#include "modules/tools/AsfContentFields.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/FileDescriptor.h"

namespace {

// The GUIDs as stored (their first three parts little-endian).
constexpr char kHeaderGuid[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
constexpr char kContentGuid[] = "\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
constexpr char kHeaderExtensionGuid[] = "\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65";
constexpr char kMetadataLibraryGuid[] = "\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54";
// The GUID literals hold zero bytes and end with an extra one, so views of them need this explicit
// length.
constexpr size_t kGuidBytes = 16;
// The data size is the last 4 of these 46 bytes, hence the offset 42 used in AppendAsfPictures.
constexpr size_t kExtensionHeadBytes = 24 + 16 + 2 + 4; // reserved GUID and number, data size
constexpr size_t kLibraryHeadBytes = 24 + 2;            // and the count of records
constexpr size_t kObjectHeadBytes = 24;                 // GUID and size
constexpr size_t kHeaderObjectBytes = 30;               // and the count of objects and two reserved bytes
constexpr size_t kContentHeadBytes = 24 + 10;           // and the five lengths
constexpr size_t kFields = 5;
// A header is the tags and the stream's description; anything larger is not one.
constexpr uint64_t kMaxHeaderBytes = 256u << 20;

// Takes the highest byte first, so the bytes 1E 02 give 0x021E, or 542. The caller must make sure
// that nOffset + nBytes lies within the string.
uint64_t ReadLittle(const std::string& str, size_t nOffset, size_t nBytes)
{
    uint64_t nValue = 0;
    for (size_t i = nBytes; i-- > 0;)
        nValue = (nValue << 8) | static_cast<unsigned char>(str[nOffset + i]);
    return nValue;
}

// Stores the low nBytes bytes of the value, lowest first; higher bits are dropped, so the value
// must fit the field.
void WriteLittle(std::string& str, size_t nOffset, size_t nBytes, uint64_t nValue)
{
    for (size_t i = 0; i < nBytes; ++i, nValue >>= 8)
        str[nOffset + i] = static_cast<char>(nValue & 0xFF);
}

// pread may return less than asked, so it is repeated until all is there. Reaching the end of the
// file early is a failure: true means that all nBytes were read.
bool ReadAt(int fd, std::string& str, size_t nBytes, off_t nOffset)
{
    str.assign(nBytes, '\0');
    size_t nDone = 0;
    while (nDone < nBytes) {
        const ssize_t n = ::pread(fd, str.data() + nDone, nBytes - nDone, nOffset + static_cast<off_t>(nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nDone += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAt(int fd, const char* pData, size_t nBytes, off_t nOffset)
{
    size_t nDone = 0;
    while (nDone < nBytes) {
        const ssize_t n = ::pwrite(fd, pData + nDone, nBytes - nDone, nOffset + static_cast<off_t>(nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nDone += static_cast<size_t>(n);
    }
    return true;
}

// The file's header object; empty when the file is no ASF file.
std::string ReadHeader(int fd)
{
    std::string strHead;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !ReadAt(fd, strHead, kHeaderObjectBytes, 0) ||
        std::string_view(strHead).substr(0, kGuidBytes) != std::string_view(kHeaderGuid, kGuidBytes))
        return {};
    const uint64_t nSize = ReadLittle(strHead, kGuidBytes, 8);
    std::string strHeader;
    // The size comes from the file, so it is checked against the fixed head, the limit and the
    // real file length before a string of that size is allocated.
    if (nSize < kHeaderObjectBytes || nSize > kMaxHeaderBytes || nSize > static_cast<uint64_t>(st.st_size) ||
        !ReadAt(fd, strHeader, nSize, 0))
        return {};
    return strHeader;
}

// Where the content description object starts in the header and its size; false for none.
bool FindContentObject(const std::string& strHeader, size_t& nOffset, size_t& nSize)
{
    const uint64_t nObjects = ReadLittle(strHeader, kObjectHeadBytes, 4);
    size_t nAt = kHeaderObjectBytes;
    for (uint64_t i = 0; i < nObjects && nAt + kObjectHeadBytes <= strHeader.size(); ++i) {
        const uint64_t nObjectSize = ReadLittle(strHeader, nAt + kGuidBytes, 8);
        // A size below 24 could leave nAt standing still, and a larger one than the rest would
        // lead out of the header. Comparing with the remainder avoids adding a huge 64-bit size to
        // nAt, which could wrap.
        if (nObjectSize < kObjectHeadBytes || nObjectSize > strHeader.size() - nAt)
            return false;
        if (std::string_view(strHeader).substr(nAt, kGuidBytes) == std::string_view(kContentGuid, kGuidBytes)) {
            nOffset = nAt;
            nSize = static_cast<size_t>(nObjectSize);
            // An object too short for its five lengths is reported as none, so callers may read
            // all five.
            return nSize >= kContentHeadBytes;
        }
        nAt += static_cast<size_t>(nObjectSize);
    }
    return false;
}

// Where the object of the GUID starts among the objects from nFirst (nCount of them, or up to
// nEnd) and its size; false for none or a broken list.
bool FindObject(const std::string& strHeader, const char* pszGuid, size_t nFirst, size_t nEnd, uint64_t nCount,
                size_t& nOffset, size_t& nSize)
{
    size_t nAt = nFirst;
    // Ends at the count or when no full object head fits before nEnd, whichever comes first. A
    // list without a count is walked with UINT64_MAX, and nEnd, which must lie within the header,
    // then ends it.
    for (uint64_t i = 0; i < nCount && nAt + kObjectHeadBytes <= nEnd; ++i) {
        const uint64_t nObjectSize = ReadLittle(strHeader, nAt + kGuidBytes, 8);
        if (nObjectSize < kObjectHeadBytes || nObjectSize > nEnd - nAt)
            return false;
        if (std::string_view(strHeader).substr(nAt, kGuidBytes) == std::string_view(pszGuid, kGuidBytes)) {
            nOffset = nAt;
            nSize = static_cast<size_t>(nObjectSize);
            return true;
        }
        nAt += static_cast<size_t>(nObjectSize);
    }
    return false;
}

// Moves everything from nFrom to the end of the file nBy bytes on, from the end backwards.
bool MoveTailOn(int fd, off_t nFrom, off_t nBy)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    std::vector<char> aBuffer(1 << 20);
    // Source and target overlap, so the last chunk goes first; from the front, a write would
    // destroy bytes not yet read. A tail of 2.5 MiB moves as 1, 1 and 0.5 MiB.
    for (off_t nEnd = st.st_size; nEnd > nFrom;) {
        const off_t nStart = std::max(nFrom, nEnd - static_cast<off_t>(aBuffer.size()));
        std::string strChunk;
        if (!ReadAt(fd, strChunk, static_cast<size_t>(nEnd - nStart), nStart) ||
            !WriteAt(fd, strChunk.data(), strChunk.size(), nStart + nBy))
            return false;
        nEnd = nStart;
    }
    return true;
}

// Moves everything from nFrom to the end of the file to nTo (before it) and cuts the file.
bool MoveTail(int fd, off_t nFrom, off_t nTo)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    std::vector<char> aBuffer(1 << 20);
    // Here the target lies before the source, so going forwards overwrites only bytes that were
    // already read.
    for (off_t nAt = nFrom; nAt < st.st_size;) {
        const ssize_t n = ::pread(fd, aBuffer.data(), aBuffer.size(), nAt);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !WriteAt(fd, aBuffer.data(), static_cast<size_t>(n), nTo + (nAt - nFrom)))
            return false;
        nAt += n;
    }
    // Cut only after everything has moved: from 5000 to 4998 the file loses its last 2 bytes,
    // which by then are duplicates.
    return ::ftruncate(fd, st.st_size - (nFrom - nTo)) == 0;
}

} // namespace

std::optional<std::array<uint16_t, 5>> ReadAsfContentFieldLengths(const std::string& strPath)
{
    const CFileDescriptor file(::open(strPath.c_str(), O_RDONLY | O_CLOEXEC));
    const std::string strHeader = file.IsValid() ? ReadHeader(file.Get()) : std::string();
    if (strHeader.empty())
        return std::nullopt;
    // Stays all zero for an ASF file without a content description; nullopt is kept for a file
    // whose header cannot be read.
    std::array<uint16_t, 5> anLengths{};
    size_t nOffset = 0;
    size_t nSize = 0;
    if (FindContentObject(strHeader, nOffset, nSize)) {
        for (size_t i = 0; i < kFields; ++i)
            anLengths[i] = static_cast<uint16_t>(ReadLittle(strHeader, nOffset + kObjectHeadBytes + 2 * i, 2));
    }
    return anLengths;
}

bool DropAddedEmptyAsfContentFields(const std::string& strPath, const std::array<uint16_t, 5>& anBefore)
{
    const CFileDescriptor file(::open(strPath.c_str(), O_RDWR | O_CLOEXEC));
    if (!file.IsValid())
        return false;
    const std::string strHeader = ReadHeader(file.Get());
    size_t nOffset = 0;
    size_t nSize = 0;
    // With no header or no content object there is nothing to drop, which counts as success.
    if (strHeader.empty() || !FindContentObject(strHeader, nOffset, nSize))
        return true;
    std::string strFields;
    std::array<uint16_t, 5> anLengths{};
    // The texts follow the five lengths in the same order, so nAt moves on by each length, dropped
    // or not.
    size_t nAt = nOffset + kContentHeadBytes;
    bool bDropped = false;
    for (size_t i = 0; i < kFields; ++i) {
        const size_t nLength = ReadLittle(strHeader, nOffset + kObjectHeadBytes + 2 * i, 2);
        // Lengths that run past the object leave the file as it is.
        if (nAt + nLength > nOffset + nSize)
            return true;
        const std::string_view svField = std::string_view(strHeader).substr(nAt, nLength);
        // Two zero bytes are an empty UTF-16 text with only its terminator. It goes only where the
        // length was 0 before: with 10, 0, 2, 0, 0 before and 10, 2, 2, 2, 2 now, the second,
        // fourth and fifth go and the third stays.
        const bool bDrop = anBefore[i] == 0 && svField == std::string_view("\0\0", 2);
        anLengths[i] = bDrop ? 0 : static_cast<uint16_t>(nLength);
        if (!bDrop)
            strFields.append(svField);
        bDropped = bDropped || bDrop;
        nAt += nLength;
    }
    if (!bDropped)
        return true;
    std::string strObject = strHeader.substr(nOffset, kContentHeadBytes) + strFields;
    WriteLittle(strObject, kGuidBytes, 8, strObject.size());
    for (size_t i = 0; i < kFields; ++i)
        WriteLittle(strObject, kObjectHeadBytes + 2 * i, 2, anLengths[i]);
    std::string strNew = strHeader.substr(0, nOffset) + strObject + strHeader.substr(nOffset + nSize);
    // The header's size shrinks with the object, but its count of objects stays right, because the
    // content object is kept even when all its fields are empty.
    WriteLittle(strNew, kGuidBytes, 8, strNew.size());
    // The shorter header fits within the old one's bytes, so it can be written first without
    // touching the data behind; that data is then pulled up to close the gap.
    return WriteAt(file.Get(), strNew.data(), strNew.size(), 0) &&
           MoveTail(file.Get(), static_cast<off_t>(strHeader.size()), static_cast<off_t>(strNew.size()));
}

bool AppendAsfPictures(const std::string& strPath, const std::vector<std::string>& aPictures)
{
    if (aPictures.empty())
        return true;
    const CFileDescriptor file(::open(strPath.c_str(), O_RDWR | O_CLOEXEC));
    const std::string strHeader = file.IsValid() ? ReadHeader(file.Get()) : std::string();
    if (strHeader.empty())
        return false;
    size_t nExtension = 0;
    size_t nExtensionSize = 0;
    if (!FindObject(strHeader, kHeaderExtensionGuid, kHeaderObjectBytes, strHeader.size(),
                    ReadLittle(strHeader, kObjectHeadBytes, 4), nExtension, nExtensionSize) ||
        nExtensionSize < kExtensionHeadBytes)
        return false;
    // The data size counts only the objects behind the 46-byte head, so this is where the last of
    // them ends.
    const size_t nDataEnd = nExtension + kExtensionHeadBytes + ReadLittle(strHeader, nExtension + 42, 4);
    if (nDataEnd > nExtension + nExtensionSize)
        return false;
    std::string strNew = strHeader;
    size_t nLibrary = 0;
    size_t nLibrarySize = 0;
    if (!FindObject(strHeader, kMetadataLibraryGuid, nExtension + kExtensionHeadBytes, nDataEnd, UINT64_MAX, nLibrary,
                    nLibrarySize)) {
        // Without a library an empty one of 26 bytes is built, its GUID, its size and a count of
        // 0, and becomes the extension's last object.
        std::string strEmpty(std::string_view(kMetadataLibraryGuid, kGuidBytes));
        strEmpty.resize(kLibraryHeadBytes, '\0');
        WriteLittle(strEmpty, kGuidBytes, 8, kLibraryHeadBytes);
        strNew.insert(nDataEnd, strEmpty);
        nLibrary = nDataEnd;
        nLibrarySize = kLibraryHeadBytes;
    }
    if (nLibrarySize < kLibraryHeadBytes)
        return false;
    // Records of no language and no stream, each a byte array of the picture's name.
    const std::string_view svName("W\0M\0/\0P\0i\0c\0t\0u\0r\0e\0\0\0", 22);
    std::string strRecords;
    for (const std::string& strPicture : aPictures) {
        // Twelve bytes of numbers, then the name, then the picture: a picture of 1000 bytes makes
        // a record of 12 + 22 + 1000 = 1034.
        std::string strRecord(12, '\0');
        WriteLittle(strRecord, 4, 2, svName.size());
        WriteLittle(strRecord, 6, 2, 1);
        WriteLittle(strRecord, 8, 4, strPicture.size());
        strRecords += strRecord;
        strRecords += svName;
        strRecords += strPicture;
    }
    // Appended at the library's end. The offsets nLibrary and nExtension lie before this point, so
    // they stay valid for the writes below.
    strNew.insert(nLibrary + nLibrarySize, strRecords);
    // Includes the new library if one was made: one 1034-byte record adds 1034 to an existing
    // library's file, but 1060 where the 26-byte head came with it. The extension and the header
    // grow by this sum, the library only by its records.
    const uint64_t nAdded = strNew.size() - strHeader.size();
    WriteLittle(strNew, nLibrary + kGuidBytes, 8, nLibrarySize + strRecords.size());
    // Read from strNew, because a library made above does not exist in strHeader.
    WriteLittle(strNew, nLibrary + kObjectHeadBytes, 2,
                ReadLittle(strNew, nLibrary + kObjectHeadBytes, 2) + aPictures.size());
    WriteLittle(strNew, nExtension + kGuidBytes, 8, nExtensionSize + nAdded);
    WriteLittle(strNew, nExtension + 42, 4, ReadLittle(strHeader, nExtension + 42, 4) + nAdded);
    WriteLittle(strNew, kGuidBytes, 8, strNew.size());
    // The data behind the header must move first, as the longer header would overwrite its first
    // nAdded bytes.
    return MoveTailOn(file.Get(), static_cast<off_t>(strHeader.size()), static_cast<off_t>(nAdded)) &&
           WriteAt(file.Get(), strNew.data(), strNew.size(), 0);
}
