/*
 * Stores byte values under string keys in a data file of appended records, with an index file that
 * maps each key to its record's offset. Setting a value appends a record and then moves the key to
 * it; the replaced record stays as dead bytes until a compaction copies the live records into a
 * new file. The index is worked on in memory and reaches disk through SaveIndex. Values are read
 * when asked for, while record headers are checked as the index loads. Open comes first, since it
 * sets both paths.
 */
#include "library/storage/IndexedDataFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/FileDescriptor.h"
#include "core/LittleEndian.h"
#include "core/Utf8.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DamagedFile.h"
#include "system/files/DiskFile.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

// LoadIndex accepts exactly these two numbers: an index with another one counts as damaged and
// none of its entries are read.
constexpr int32_t kIndexVersion = 1004;
constexpr int32_t kIndexSubVersion = 1001;
constexpr char kRecordSignature[4] = {'D', 'B', 'H', 'D'};
// Four bytes each for signature, length and a zero, so a value of 100 bytes takes 112 in the data
// file.
constexpr int kRecordHeaderSize = 12;
// The percentage of the data file that may be dead before CompactIfDue rewrites it.
constexpr int kDefaultCompactThreshold = 30;
constexpr int64_t kCompactMinimumSize = 8192;

void MakeRecordHeader(uint8_t* pHeader, int32_t nLength)
{
    std::memcpy(pHeader, kRecordSignature, 4);
    WriteLE<int32_t>(pHeader + 4, nLength);
    WriteLE<int32_t>(pHeader + 8, 0);
}

// Reads the record header at the offset and leaves the file at the value's bytes: the value's
// length, or -1 when there is no sound record (signature, or a length beyond the file's end).
int32_t ReadRecordLength(CDiskFile& file, int32_t nOffset, int64_t nFileSize)
{
    // The sum is made in 64 bits, as an offset near INT32_MAX would overflow in 32. In a file of
    // 112 bytes, offset 100 still passes: a header fits there, with an empty value.
    if (nOffset < 0 || nOffset + int64_t(kRecordHeaderSize) > nFileSize || !file.Seek(nOffset))
        return -1;
    uint8_t header[kRecordHeaderSize];
    if (file.Read(header, kRecordHeaderSize) != kRecordHeaderSize || std::memcmp(header, kRecordSignature, 4) != 0)
        return -1;
    const int32_t nLength = ReadLE<int32_t>(header + 4);
    // Callers allocate by this length, so a damaged one must stop here. With 112 bytes in the file
    // and offset 0, a length of 100 passes and 101 does not.
    if (nLength < 0 || nLength > nFileSize - nOffset - kRecordHeaderSize)
        return -1;
    return nLength;
}

// Appends one record to the temporary file of a compaction.
bool WriteRecord(int fd, const uint8_t* pValue, int32_t nLength)
{
    uint8_t header[kRecordHeaderSize];
    MakeRecordHeader(header, nLength);
    return WriteAllToFd(fd, header, kRecordHeaderSize) && WriteAllToFd(fd, pValue, static_cast<size_t>(nLength));
}

} // namespace

CIndexedDataFile::CIndexedDataFile() = default;

CIndexedDataFile::~CIndexedDataFile() = default;

// The names are joined on directly, so strFolder must end with its separator. Damage does not make
// this fail: it is left in m_aLoadDamage.
bool CIndexedDataFile::Open(const CWString& strFolder, const CWString& strName)
{
    m_strIndexPath = strFolder + strName + u" (index).zrd";
    m_strDataPath = strFolder + strName + u" (data).zrd";
    LoadIndex();
    return true;
}

bool CIndexedDataFile::OpenDataFile(CDiskFile& file, bool bWrite) const
{
    const DWORD nAccess = bWrite ? eDiskFileRead | eDiskFileWrite : eDiskFileRead;
    return file.Open(m_strDataPath, nAccess, eDiskFileShareRead, eDiskFileOpenAlways, true);
}

// Reads into a local map, checks each offset against the data file and only then takes the map
// over. After damage the sound entries stay in use and the store is marked changed.
void CIndexedDataFile::LoadIndex()
{
    CLogScope scope(eLogDatabase, u"CIndexedDataFile::LoadIndex");
    m_mapIndex.RemoveAll();
    m_nDeadBytes = 0;
    m_bChanged = false;
    m_aLoadDamage.clear();
    if (!FileExists(m_strIndexPath)) {
        // A new store: nothing can point into an old data file, so it starts empty.
        Compact();
        // Compact writes no index for an empty map, so this mark is what makes the next SaveIndex
        // create the file.
        m_bChanged = true;
        return;
    }
    // Declared outside the try block, so that the entries read before an exception survive it.
    CStringToObjectMapNoCase<CIndexedDataEntry> mapRead;
    int32_t nDeadBytes = 0;
    bool bWhole = false;
    try {
        CMediaFileIOLoad file;
        file.Load(m_strIndexPath);
        if (file.ReadInt() != kIndexVersion || file.ReadInt() != kIndexSubVersion)
            throw CFileException();
        nDeadBytes = file.ReadInt();
        const int32_t nCount = file.ReadInt();
        if (nCount < 0)
            throw CFileException();
        for (int32_t i = 0; i < nCount; ++i) {
            const CWString strKey = file.ReadUtf8String();
            auto pEntry = std::make_unique<CIndexedDataEntry>();
            // The index holds no length: that comes from the record header, and until GetEntry
            // loads the value m_nLength stays negative.
            pEntry->m_nOffset = file.ReadInt();
            mapRead.SetAt(strKey, pEntry.release());
        }
        bWhole = true;
    } catch (const CFileException&) {
        scope.Log(u"The index could not be read whole; %d entries read", mapRead.GetCount());
        NoteDamage(m_strIndexPath,
                   CWString::FormatNew(Translate(u"the entries after the first %d").GetString(), mapRead.GetCount()));
    }
    int64_t nDataSize = 0;
    int64_t nLiveBytes = 0;
    const int nDropped = DropUnreadableEntries(mapRead, nDataSize, nLiveBytes);
    if (nDropped > 0) {
        scope.Log(u"%d entries point at damaged data", nDropped);
        NoteDamage(m_strDataPath, CWString::FormatNew(Translate(u"%d stored values").GetString(), nDropped));
    }
    m_mapIndex = std::move(mapRead);
    // The saved dead count fits only when all entries came through. Otherwise it is worked out
    // from the sizes: 10000 bytes of data with 7000 in live records leave 3000 dead.
    if (bWhole && nDropped == 0) {
        m_nDeadBytes = std::max(nDeadBytes, 0);
        return;
    }
    // The records nothing points at any more are dead; the data file itself is kept, and the
    // next index save writes a sound index.
    m_nDeadBytes = static_cast<int32_t>(std::clamp<int64_t>(nDataSize - nLiveBytes, 0, INT32_MAX));
    m_bChanged = true;
}

void CIndexedDataFile::NoteDamage(const CWString& strPath, const CWString& strLost)
{
    m_aLoadDamage.push_back(SDamagedFile{strPath, KeepDamagedFile(strPath), strLost});
}

// Checks record headers, not the values behind them, and returns how many entries it removed.
// Without a readable data file both sizes stay as given, so the caller starts them at 0.
int CIndexedDataFile::DropUnreadableEntries(CStringToObjectMapNoCase<CIndexedDataEntry>& mapRead, int64_t& nDataSize,
                                            int64_t& nLiveBytes)
{
    CDiskFile file;
    // Without a data file there is nothing to check against: the check on reading stays.
    if (!FileExists(m_strDataPath) || !OpenDataFile(file, false))
        return 0;
    nDataSize = std::max<int64_t>(file.GetLength(), 0);
    // Keys are gathered first and removed after the loop, because removing a node would disturb
    // the walk over the map.
    std::vector<CWString> aDamaged;
    for (const auto& node : mapRead) {
        const int32_t nLength = ReadRecordLength(file, node.m_value->m_nOffset, nDataSize);
        if (nLength < 0)
            aDamaged.push_back(node.m_key);
        else
            nLiveBytes += nLength + kRecordHeaderSize;
    }
    for (const auto& strKey : aDamaged)
        mapRead.RemoveKey(strKey);
    return static_cast<int>(aDamaged.size());
}

// The fields go out in the order LoadIndex reads them: two versions, dead bytes, count, then key
// and offset for each entry. bForce writes even when nothing is marked changed.
bool CIndexedDataFile::SaveIndex(bool bForce)
{
    if (!bForce && !m_bChanged)
        return true;
    CLogScope scope(eLogDatabase, u"CIndexedDataFile::SaveIndex");
    bool bSaved = false;
    try {
        CMediaFileIOSave file;
        file.Load(m_strIndexPath);
        file.WriteInt(kIndexVersion);
        file.WriteInt(kIndexSubVersion);
        file.WriteInt(m_nDeadBytes);
        file.WriteInt(m_mapIndex.GetCount());
        for (const auto& node : m_mapIndex) {
            file.WriteUtf8String(node.m_key.GetString());
            file.WriteInt(node.m_value->m_nOffset);
        }
        bSaved = file.Commit();
    } catch (const CFileException&) {
        bSaved = false;
    }
    // Kept changed on failure, so that the next save tries again.
    if (bSaved)
        m_bChanged = false;
    else
        scope.Log(u"The index could not be written");
    return bSaved;
}

// Null means an unknown key or a damaged record, which is removed here. When the file cannot be
// opened or read, the entry comes back with a negative m_nLength, so callers must test that before
// using m_spData.
CIndexedDataEntry* CIndexedDataFile::GetEntry(const CWString& strKey, bool bLoad)
{
    const auto* pNode = m_mapIndex.Find(strKey);
    if (!pNode)
        return nullptr;
    CIndexedDataEntry* pEntry = pNode->m_value;
    if (!bLoad || pEntry->m_nLength >= 0)
        return pEntry;
    CDiskFile file;
    if (!OpenDataFile(file, false))
        return pEntry;
    const int32_t nLength = ReadRecordLength(file, pEntry->m_nOffset, file.GetLength());
    if (nLength < 0) {
        // Remove opens the file again for writing and may replace it through a compaction, so this
        // handle goes first. It also takes the entry out of the map, so pEntry must not be used
        // afterwards.
        file.Close();
        Remove(strKey, kDefaultCompactThreshold);
        return nullptr;
    }
    auto pData = std::make_unique<uint8_t[]>(static_cast<size_t>(nLength));
    if (file.Read(pData.get(), static_cast<DWORD>(nLength)) != static_cast<DWORD>(nLength))
        return pEntry; // a read error, not a damaged record: the value stays
    // Bytes and length are set together after a full read, as a length of 0 or more tells later
    // calls that the value is in memory.
    pEntry->m_spData = std::move(pData);
    pEntry->m_nLength = nLength;
    return pEntry;
}

// Appends rather than overwrites, so the index on disk still points at the old record until it is
// saved. A false result leaves the key's old value in force. pBytes may be null only for a length
// of 0.
bool CIndexedDataFile::SetEntry(const CWString& strKey, const void* pBytes, int nLength)
{
    if (nLength < 0 || (pBytes == nullptr && nLength > 0))
        return false;
    // A key the index file could not hold would make every later index save fail.
    if (Utf8EncodedSize(strKey.GetString()) > kMaxContainerString)
        return false;
    CDiskFile file;
    if (!OpenDataFile(file, true))
        return false;
    const int64_t nEnd = file.GetLength();
    // Offsets are int32 in the index file.
    if (nEnd < 0 || nEnd + kRecordHeaderSize + int64_t(nLength) > INT32_MAX || !file.Seek(nEnd))
        return false;
    uint8_t header[kRecordHeaderSize];
    MakeRecordHeader(header, nLength);
    if (file.Write(header, kRecordHeaderSize) != kRecordHeaderSize ||
        file.Write(pBytes, static_cast<DWORD>(nLength)) != static_cast<DWORD>(nLength)) {
        // No partial record stays behind; the old value is untouched.
        if (file.Seek(nEnd))
            (void)file.SetEndOfFile();
        return false;
    }
    // Only now that the new value is on file does the index leave the old one.
    const auto* pOld = m_mapIndex.Find(strKey);
    // The offset is copied out before SetAt puts another entry in the old one's place.
    const int32_t nOldOffset = pOld ? pOld->m_value->m_nOffset : -1;
    auto pEntry = std::make_unique<CIndexedDataEntry>();
    pEntry->m_nOffset = static_cast<int32_t>(nEnd);
    m_mapIndex.SetAt(strKey, pEntry.release());
    if (nOldOffset >= 0)
        AddDeadRecord(file, nOldOffset);
    m_bChanged = true;
    // Compact opens and replaces the data file itself, so it is closed here. The value is already
    // stored by then, and a failed compaction does not change the result.
    file.Close();
    CompactIfDue(kDefaultCompactThreshold);
    return true;
}

void CIndexedDataFile::AddDeadRecord(CDiskFile& file, int32_t nOffset)
{
    const int32_t nLength = ReadRecordLength(file, nOffset, file.GetLength());
    if (nLength < 0)
        return;
    const int64_t nDead = int64_t(m_nDeadBytes) + nLength + kRecordHeaderSize;
    // Capped because the index file stores the count as an int32.
    m_nDeadBytes = static_cast<int32_t>(std::min<int64_t>(nDead, INT32_MAX));
}

// Only the key goes; the record's bytes stay in the file and count as dead. An unknown key is a
// success. Entry pointers obtained for the key must not be used after this.
bool CIndexedDataFile::Remove(const CWString& strKey, int nCompactThreshold)
{
    const auto* pNode = m_mapIndex.Find(strKey);
    if (!pNode)
        return true;
    {
        // The inner block closes the file before CompactIfDue may replace it.
        CDiskFile file;
        if (OpenDataFile(file, true))
            AddDeadRecord(file, pNode->m_value->m_nOffset);
    }
    m_mapIndex.RemoveKey(strKey);
    m_bChanged = true;
    CompactIfDue(nCompactThreshold);
    return true;
}

void CIndexedDataFile::CompactIfDue(int nCompactThreshold)
{
    // A threshold of -1 turns compaction off for this call, and the dead bytes just add up.
    if (nCompactThreshold == -1)
        return;
    const int64_t nSize = GetFileSizeByName(m_strDataPath);
    // Whole percent, rounded down, in 64 bits: of 10000 bytes, 3099 dead give 30 and stay, 3100
    // give 31 and compact. Files of 8192 bytes or less are left alone.
    if (nSize > kCompactMinimumSize && int64_t(m_nDeadBytes) * 100 / nSize > nCompactThreshold)
        (void)Compact();
}

// Copies the live records one after another into a temporary file that then replaces the data
// file. Until the replacement succeeds, the map and its offsets stay untouched, so a failure
// leaves the store usable as it was.
bool CIndexedDataFile::Compact()
{
    CLogScope scope(eLogDatabase, u"CIndexedDataFile::Compact");
    CDiskFile fileData;
    if (!OpenDataFile(fileData, true))
        return false;
    // Named as a save's temporary file, so that a load removes it when a kill left it.
    const CWString strTemp = m_strDataPath + u".tmp";
    CFileDescriptor fileTemp(::open(strTemp.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fileTemp.IsValid())
        return false;
    const int64_t nSize = fileData.GetLength();
    std::vector<uint8_t> aValue;
    std::vector<std::pair<CIndexedDataEntry*, int32_t>> aMoved;
    std::vector<CWString> aDamaged;
    int64_t nWritten = 0;
    bool bCopied = true;
    for (const auto& node : m_mapIndex) {
        const int32_t nLength = ReadRecordLength(fileData, node.m_value->m_nOffset, nSize);
        // A damaged record costs only its own key, while a failed read or write below gives up the
        // whole compaction.
        if (nLength < 0) {
            aDamaged.push_back(node.m_key);
            continue;
        }
        aValue.resize(static_cast<size_t>(nLength));
        bCopied = fileData.Read(aValue.data(), static_cast<DWORD>(nLength)) == static_cast<DWORD>(nLength) &&
                  WriteRecord(fileTemp.Get(), aValue.data(), nLength);
        if (!bCopied)
            break;
        // New offsets wait here beside their entries: values of 100 and 50 bytes get 0 and 112,
        // and nWritten ends at 174.
        aMoved.emplace_back(node.m_value, static_cast<int32_t>(nWritten));
        nWritten += kRecordHeaderSize + nLength;
    }
    fileData.Close();
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    bCopied = bCopied && ::fsync(fileTemp.Get()) == 0 && fileTemp.Close() == 0;
    fileTemp.Reset();
    if (!bCopied || !ReplaceFileSafely(m_strDataPath, strTemp, 0)) {
        ::unlink(strTemp.ToUtf8().c_str());
        scope.Log(u"The data file could not be compacted: nothing changed");
        return false;
    }
    // The offsets move only now that the new file is in place.
    for (const auto& [pEntry, nOffset] : aMoved)
        pEntry->m_nOffset = nOffset;
    for (const auto& strKey : aDamaged)
        m_mapIndex.RemoveKey(strKey);
    m_nDeadBytes = 0;
    // Set before the save, so that the mark remains for a later try when SaveIndex fails.
    m_bChanged = true;
    // The index file on disk points at the old offsets: it follows at once.
    if (!m_mapIndex.IsEmpty())
        (void)SaveIndex(true);
    return true;
}

bool CIndexedDataFile::GetText(const CWString& strKey, CWString* pstrText)
{
    pstrText->Empty();
    CIndexedDataEntry* pEntry = GetEntry(strKey, true);
    if (!pEntry)
        return false;
    // The key exists but its value could not be read just now: the result is true with an empty
    // text.
    if (pEntry->m_nLength < 0)
        return true;
    const auto* pch = reinterpret_cast<const char*>(pEntry->m_spData.get());
    // Stops at the zero that SetText stores, and at the record's length for a value without one.
    const size_t nBytes = strnlen(pch, static_cast<size_t>(pEntry->m_nLength));
    *pstrText = Utf8ToText(std::string_view(pch, nBytes));
    // The bytes are not kept once converted. The length must go back to -1 with them, or GetEntry
    // would take the value as loaded and hand out a null buffer.
    pEntry->m_spData.reset();
    pEntry->m_nLength = -1;
    return true;
}

bool CIndexedDataFile::SetText(const CWString& strKey, const CWString& strText)
{
    const std::string strBytes = TextToUtf8(std::u16string_view(strText.GetString()));
    // The closing zero is stored too: "abc" takes 4 bytes, or 16 with its header. An empty text is
    // stored as a single zero byte and does not remove the key.
    return SetEntry(strKey, strBytes.c_str(), static_cast<int>(strBytes.size()) + 1);
}
