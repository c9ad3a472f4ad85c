/*
 * Writes and reads the library's container files: a signature with a four-digit version, a header
 * word in newer versions, then integers and counted texts with no type marks, so reads must follow
 * the order and kinds of the writes. CMediaFileIOSave buffers its output into a temporary file and
 * hands it to a CWrittenContainer, which syncs it and then renames it over the target, or deletes
 * it. CMediaFileIOLoad reads through a buffer of its own and picks the text layout from the
 * version and its flags. Failed opens, reads and writes and bad counts throw CFileException, while
 * the commit steps answer with a bool.
 */
#include "library/storage/ContainerFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "core/LittleEndian.h"
#include "core/NumberText.h"
#include "core/Utf8.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/FindFile.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"

// UTF-16 units go to and from the file in the host's layout.
static_assert(std::endian::native == std::endian::little, "container files are little-endian");

namespace {

constexpr char kSignature[] = "ZND-";
constexpr size_t kSignatureLength = 4;
// The layout changes by version: from 11 on an integer follows the eight header bytes, up to 10
// ReadString takes one byte per character, and from 9 on a decimal length has eight digits instead
// of four.
constexpr int kFirstHeaderWordVersion = 11;
constexpr int kLastNarrowVersion = 10;
constexpr int kFirstLongDecimalLengthVersion = 9;

[[noreturn]] void Fail()
{
    throw CFileException();
}

// Does not throw bad_alloc: lack of memory reaches the caller as the same CFileException as a disk
// error. The bytes are left uninitialised.
std::unique_ptr<uint8_t[]> NewBuffer(size_t nBytes)
{
    std::unique_ptr<uint8_t[]> pBuffer(new (std::nothrow) uint8_t[nBytes]);
    if (!pBuffer)
        Fail();
    return pBuffer;
}

// Units up to the first zero unit: the writer stores zero-terminated texts.
std::u16string_view UpToZero(std::u16string_view sv)
{
    return sv.substr(0, std::min(sv.find(u'\0'), sv.size()));
}

// Takes 64 bits so that a size is tested before it is narrowed: 2^32 + 5 cut to 32 bits would pass
// as 5. Writer and reader share the limit, so the writer refuses what the reader would not accept.
void CheckCount(int64_t nCount)
{
    if (nCount < 0 || nCount > kMaxContainerString)
        Fail();
}

} // namespace

// Main.zrd (12).tmp loses .tmp, then " (" is found at 8 and the digits start at 10 with length 13
// - 8 - 3 = 2, which leaves Main.zrd. Other names, and a bare .zrd.tmp, give an empty view. The
// result points into the argument, which must outlive it.
std::u16string_view SaveTempFileTarget(std::u16string_view svName)
{
    constexpr std::u16string_view kTemp = u".tmp";
    constexpr std::u16string_view kLibraryFile = u".zrd";
    if (!svName.ends_with(kTemp))
        return {};
    svName.remove_suffix(kTemp.size());
    // A numbered name: " (N)" after the library file's name.
    if (svName.ends_with(u')')) {
        const size_t nOpen = svName.rfind(u" (");
        const std::u16string_view svDigits = nOpen == std::u16string_view::npos
                                                 ? std::u16string_view()
                                                 : svName.substr(nOpen + 2, svName.size() - nOpen - 3);
        if (svDigits.empty() ||
            !std::all_of(svDigits.begin(), svDigits.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; }))
            return {};
        svName = svName.substr(0, nOpen);
    }
    return svName.size() > kLibraryFile.size() && svName.ends_with(kLibraryFile) ? svName : std::u16string_view();
}

bool IsSaveTempFileName(std::u16string_view svName)
{
    return !SaveTempFileTarget(svName).empty();
}

// Must run after FinishInterruptedCommit, because the files a group list still names match this
// pattern too. It cannot tell a leftover from the file of a save in progress, so no save may be
// writing in the folder. Files that cannot be deleted are not counted.
int RemoveUnfinishedSaveFiles(const CWString& strFolder)
{
    int nRemoved = 0;
    for (const CWString& strPath : ListFolderFiles(strFolder, u"*.tmp")) {
        if (!IsSaveTempFileName(GetPathFileName(strPath).View()))
            continue;
        if (::unlink(strPath.ToUtf8().c_str()) != 0)
            continue;
        LogLine(eLogDatabase, u"RemoveUnfinishedSaveFiles", u"Removed the file of an unfinished save: %s", strPath);
        ++nRemoved;
    }
    return nRemoved;
}

// ---- CMediaFileIOSave

CMediaFileIOSave::CMediaFileIOSave() = default;

CMediaFileIOSave::~CMediaFileIOSave()
{
    CloseAndDiscard();
}

void CMediaFileIOSave::Load(const CWString& strName)
{
    CLogScope scope(eLogDatabase, u"CMediaFileIOSave::Load");
    scope.Log(u"Saving: %s", strName);
    m_strTarget = strName;
    // The answer does not matter; the call creates a missing folder.
    (void)IsFolderWritable(GetPathFolder(strName), false);

    m_strTempName = strName + u".tmp";
    MakeFileNameUnique(m_strTempName);
    m_file.Reset(::open(m_strTempName.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!m_file.IsValid()) {
        // The destructor deletes whatever this name holds, so it is emptied when the file was not
        // opened by this object.
        m_strTempName.Empty();
        Fail();
    }
    m_spBuffer = NewBuffer(kContainerBufferSize);
    m_nCapacity = kContainerBufferSize;
    m_nUsed = 0;

    // Padded to four digits because the reader takes exactly eight header bytes: version 11 is
    // written as ZND-0011. The zero written after it fills the header word.
    const CWString strHeader = CWString::FormatNew(u"ZND-%04d", kContainerVersion);
    const std::string strHeaderBytes = TextToBytes(strHeader);
    WriteBytes(strHeaderBytes.data(), strHeaderBytes.size());
    WriteInt(0);
}

void CMediaFileIOSave::WriteBytes(const void* pData, size_t nBytes)
{
    // An empty view may hold a null pointer, which must not reach memcpy even with a size of zero.
    if (nBytes == 0)
        return;
    if (nBytes > GetFreeSpace())
        Flush();
    // Still too large after the flush means larger than the whole buffer. The buffer is empty by
    // now, so writing straight to the file keeps the bytes in order.
    if (nBytes > GetFreeSpace()) {
        WriteToFile(pData, nBytes);
        return;
    }
    std::memcpy(m_spBuffer.get() + m_nUsed, pData, nBytes);
    m_nUsed += nBytes;
}

void CMediaFileIOSave::WriteInt(int32_t nValue)
{
    uint8_t abValue[sizeof(nValue)];
    WriteLE(abValue, nValue);
    WriteBytes(abValue, sizeof(abValue));
}

// The count is in UTF-16 units, not bytes: "abc" is stored as 3 followed by six bytes.
void CMediaFileIOSave::WriteString(std::u16string_view sv)
{
    sv = UpToZero(sv);
    CheckCount(static_cast<int64_t>(sv.size()));
    WriteInt(static_cast<int32_t>(sv.size()));
    WriteBytes(sv.data(), sv.size() * sizeof(char16_t));
}

// The count is in bytes: one "é" is stored as 2 and two bytes. The text is encoded right into the
// buffer to save a copy, so the space is measured only after WriteInt has taken its four bytes.
void CMediaFileIOSave::WriteUtf8String(std::u16string_view sv)
{
    sv = UpToZero(sv);
    CheckCount(static_cast<int64_t>(sv.size())); // each unit takes at least one byte
    const int nBytes = Utf8EncodedSize(sv);
    CheckCount(nBytes);
    WriteInt(nBytes);
    const size_t nSize = static_cast<size_t>(nBytes);
    if (nSize > GetFreeSpace())
        Flush();
    if (nSize <= GetFreeSpace()) {
        Utf8Encode(sv, reinterpret_cast<char*>(m_spBuffer.get() + m_nUsed), nBytes);
        m_nUsed += nSize;
        return;
    }
    // Longer than the whole buffer: encoded on its own, then written straight to the file.
    std::unique_ptr<uint8_t[]> pEncoded = NewBuffer(nSize);
    Utf8Encode(sv, reinterpret_cast<char*>(pEncoded.get()), nBytes);
    WriteToFile(pEncoded.get(), nSize);
}

void CMediaFileIOSave::Flush()
{
    if (m_nUsed == 0)
        return;
    WriteToFile(m_spBuffer.get(), m_nUsed);
    m_nUsed = 0;
}

void CMediaFileIOSave::WriteToFile(const void* pData, size_t nBytes)
{
    if (!m_file.IsValid() || !WriteAllToFd(m_file.Get(), pData, nBytes))
        Fail();
}

// Syncs and renames in one go. On failure the temporary file is deleted when the container goes,
// and the target keeps its old contents.
bool CMediaFileIOSave::Commit()
{
    return Finish().Commit();
}

// The flush comes first, as it needs both the buffer and the descriptor. Taking the temporary name
// away passes on the duty to delete the file; otherwise this object's destructor would remove it
// before it was put in place.
CWrittenContainer CMediaFileIOSave::Finish()
{
    Flush();
    m_spBuffer.reset();
    m_nCapacity = m_nUsed = 0;
    return CWrittenContainer(std::move(m_file), std::exchange(m_strTempName, CWString()), m_strTarget);
}

void CMediaFileIOSave::CloseAndDiscard()
{
    m_spBuffer.reset();
    m_nCapacity = m_nUsed = 0;
    // A written container dropped uncommitted closes and deletes its temporary file.
    (void)CWrittenContainer(std::move(m_file), std::exchange(m_strTempName, CWString()), CWString());
}

// ---- CWrittenContainer

CWrittenContainer::CWrittenContainer(CFileDescriptor file, CWString strTempName, CWString strTarget)
    : m_file(std::move(file)), m_strTempName(std::move(strTempName)), m_strTarget(std::move(strTarget))
{
}

// A name that is not empty means ownership of the temporary file. It is emptied in the source,
// whose destructor would otherwise delete the file that now belongs here.
CWrittenContainer::CWrittenContainer(CWrittenContainer&& other) noexcept
    : m_file(std::move(other.m_file)),
      m_strTempName(std::exchange(other.m_strTempName, CWString())),
      m_strTarget(std::move(other.m_strTarget))
{
}

CWrittenContainer::~CWrittenContainer()
{
    Discard();
}

CWrittenContainer& CWrittenContainer::operator=(CWrittenContainer&& other) noexcept
{
    // Without this test, assigning an object to itself would delete its own file.
    if (this != &other) {
        Discard();
        m_file = std::move(other.m_file);
        m_strTempName = std::exchange(other.m_strTempName, CWString());
        m_strTarget = std::move(other.m_strTarget);
    }
    return *this;
}

bool CWrittenContainer::Commit()
{
    // On disk before the rename, so that a crash leaves the old target or the whole new one.
    return Sync() && PutInPlace();
}

// Works once: it closes the descriptor, so a second call finds none, fails and deletes the
// temporary file. The result of closing counts too, since a write error can show up only there.
bool CWrittenContainer::Sync()
{
    const bool bWritten = m_file.IsValid() && ::fsync(m_file.Get()) == 0 && m_file.Close() == 0;
    m_file.Reset();
    if (!bWritten)
        Discard();
    return bWritten;
}

// Does not sync, so Sync must have succeeded before. The name is given up first, as the replace
// uses up the temporary file either way; after a Discard or an earlier call there is no name and
// the answer is false.
bool CWrittenContainer::PutInPlace()
{
    if (m_strTempName.IsEmpty())
        return false;
    const CWString strTemp = std::exchange(m_strTempName, CWString());
    // Keeps the old target until the new file is in place; deletes the temporary file on failure.
    return ReplaceFileSafely(m_strTarget, strTemp, 0) != 0;
}

// Can be called repeatedly. The target name stays, so that callers can still report which file was
// not replaced.
void CWrittenContainer::Discard()
{
    m_file.Reset();
    if (m_strTempName.IsNotEmpty())
        ::unlink(std::exchange(m_strTempName, CWString()).ToUtf8().c_str());
}

// ---- CMediaFileIOLoad

CMediaFileIOLoad::CMediaFileIOLoad() = default;

CMediaFileIOLoad::~CMediaFileIOLoad() = default;

void CMediaFileIOLoad::Load(const CWString& strName)
{
    CLogScope scope(eLogDatabase, u"CMediaFileIOLoad::Load");
    scope.Log(u"Loading: %s", strName);
    m_file.Reset(::open(strName.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC));
    // Cleared before anything can fail, so that a version from an earlier load is not taken for
    // this file's. Layout flags set before Load are lost here.
    m_nVersion = -1;
    m_bNarrowStrings = m_bDecimalLengthStrings = m_bTextIntegers = false;
    m_nHeaderWord = 0;
    if (!m_file.IsValid())
        Fail();
    m_spBuffer = NewBuffer(kContainerBufferSize);
    // Position and valid end are equal, which marks the buffer as empty; the first read then fills
    // it.
    m_nCapacity = m_nPosition = m_nValid = kContainerBufferSize;

    char achHeader[8];
    ReadBytes(achHeader, sizeof(achHeader));
    if (std::memcmp(achHeader, kSignature, kSignatureLength) != 0)
        Fail();
    const CWString strDigits = BytesToText(std::string_view(achHeader + kSignatureLength, 4));
    // Kept when refused: the owner tells the user that a newer program wrote the file.
    m_nVersion = ParseLeadingInt(strDigits.View());
    // Without the buffer, any later ReadBytes throws instead of reading a layout this program does
    // not know.
    if (m_nVersion > kContainerVersion) {
        m_spBuffer.reset();
        m_file.Reset();
        Fail();
    }
    // Version 10 has no such word, and the bytes after its header are already data. Reading a word
    // there would shift everything after it by four bytes.
    if (m_nVersion >= kFirstHeaderWordVersion)
        m_nHeaderWord = ReadBinaryInt();
    m_bNarrowStrings = m_nVersion <= kLastNarrowVersion;
}

// Gives exactly nBytes or throws. With a buffer of 100 bytes, 10 of them unread, and 250 wanted,
// Refill keeps the 10 and adds 90; the 100 are copied and the other 150 are read straight into the
// destination.
void CMediaFileIOLoad::ReadBytes(void* pDestination, size_t nBytes)
{
    if (!m_spBuffer)
        Fail();
    if (nBytes > GetBufferedBytes())
        Refill();
    auto* pOut = static_cast<uint8_t*>(pDestination);
    const size_t nBuffered = GetBufferedBytes();
    if (nBytes <= nBuffered) {
        std::memcpy(pOut, m_spBuffer.get() + m_nPosition, nBytes);
        m_nPosition += nBytes;
        return;
    }
    std::memcpy(pOut, m_spBuffer.get() + m_nPosition, nBuffered);
    m_nPosition = m_nValid;
    if (ReadFromFile(pOut + nBuffered, nBytes - nBuffered) != nBytes - nBuffered)
        Fail();
}

void CMediaFileIOLoad::Refill()
{
    const size_t nLeft = GetBufferedBytes();
    // The unread bytes move to the front, so no byte is lost or read twice. Source and destination
    // can overlap, hence memmove.
    std::memmove(m_spBuffer.get(), m_spBuffer.get() + m_nPosition, nLeft);
    m_nValid = nLeft + ReadFromFile(m_spBuffer.get() + nLeft, m_nCapacity - nLeft);
    m_nPosition = 0;
}

// Reads until nBytes arrived or the file ended; a failed read throws.
size_t CMediaFileIOLoad::ReadFromFile(void* pDestination, size_t nBytes)
{
    auto* pOut = static_cast<uint8_t*>(pDestination);
    size_t nDone = 0;
    while (nDone < nBytes) {
        // A larger request than SSIZE_MAX has no portable result. A read may also bring less than
        // asked, which is why this loops.
        const ssize_t nRead = ::read(m_file.Get(), pOut + nDone, std::min<size_t>(nBytes - nDone, SSIZE_MAX));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
            Fail();
        // The end of the file is not an error here: Refill accepts a short count, and ReadBytes
        // throws when bytes it needs are missing.
        if (nRead == 0)
            break;
        nDone += static_cast<size_t>(nRead);
    }
    return nDone;
}

int32_t CMediaFileIOLoad::ReadInt()
{
    // A text integer is always a decimal-length text: a length-counted one would read its
    // count as a text integer again, without end.
    if (m_bTextIntegers)
        return ParseLeadingInt(ReadDecimalLengthString().View());
    return ReadBinaryInt();
}

// Kept apart from ReadInt because the header word is binary whatever the integer flag says.
int32_t CMediaFileIOLoad::ReadBinaryInt()
{
    uint8_t abValue[sizeof(int32_t)];
    ReadBytes(abValue, sizeof(abValue));
    return ReadLE<int32_t>(abValue);
}

CWString CMediaFileIOLoad::ReadString()
{
    if (m_bDecimalLengthStrings)
        return ReadDecimalLengthString();
    const int32_t nCount = ReadInt();
    // Checked before any memory is taken, so a damaged count cannot ask for a huge or negative
    // size.
    CheckCount(nCount);
    CWString str;
    if (m_bNarrowStrings) {
        ReadWidenedBytes(str, nCount);
        return str;
    }
    if (nCount == 0)
        return str;
    // The buffer needs room for nCount units and the zero written behind them, which ends the text
    // when the file holds no zero of its own.
    char16_t* pUnits = str.GetBuffer(nCount);
    ReadBytes(pUnits, static_cast<size_t>(nCount) * sizeof(char16_t));
    pUnits[nCount] = 0;
    str.ReleaseBuffer(-1); // an embedded zero unit ends the text
    return str;
}

// The length is written as digits: Hello is 0005Hello in version 8 and 00000005Hello from version
// 9 on. The digits have no closing zero, so their number is passed along.
CWString CMediaFileIOLoad::ReadDecimalLengthString()
{
    char achDigits[8];
    const size_t nDigits = m_nVersion < kFirstLongDecimalLengthVersion ? 4 : 8;
    ReadBytes(achDigits, nDigits);
    const int nCount = ParseLeadingInt(BytesToText(std::string_view(achDigits, nDigits)).View());
    CheckCount(nCount);
    CWString str;
    ReadWidenedBytes(str, nCount);
    return str;
}

// Each byte becomes the unit of the same number, up to the first zero byte.
void CMediaFileIOLoad::ReadWidenedBytes(CWString& strOut, int nCount)
{
    // nCount must have passed CheckCount, as a negative one would turn into a huge size. All
    // nCount bytes are consumed even when a zero ends the text early: A, B, zero, C gives AB, and
    // the next read starts after C.
    std::string strBytes(static_cast<size_t>(nCount), '\0');
    ReadBytes(strBytes.data(), strBytes.size());
    strBytes.resize(std::strlen(strBytes.c_str()));
    strOut = BytesToText(strBytes);
}

// Reads what WriteUtf8String wrote, with the count in bytes. The narrow and decimal-length flags
// do not change this layout, only the integer flag does, through ReadInt.
CWString CMediaFileIOLoad::ReadUtf8String()
{
    const int32_t nBytes = ReadInt();
    CheckCount(nBytes);
    std::string strBytes(static_cast<size_t>(nBytes), '\0');
    ReadBytes(strBytes.data(), strBytes.size());
    CWString str;
    str.SetFromUtf8(strBytes.c_str(), -1);
    return str;
}
