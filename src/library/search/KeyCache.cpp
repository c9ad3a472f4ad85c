/*
 * Keeps the orders of slow list sorts on disk and finds them again by key. Add reserves a numbered
 * file and lists it in the index, StoreOrder has SaveCachedOrder fill the file on another thread,
 * and Lookup gives its path for LoadCachedOrder to apply. m_aEntries mirrors the index and
 * m_aWrites holds the writes not yet collected; the two are matched by file name. Anything that
 * tests or deletes an entry's file must finish its write first.
 */
#include "library/search/KeyCache.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/Clock.h"
#include "library/expressions/FileColumn.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

constexpr char16_t kIndexFileName[] = u"Index.dat";
constexpr char16_t kIndexTag[] = u"Cache Index";
// LoadIndex accepts only this exact number: after a change, existing indexes are ignored and the
// cache starts empty.
constexpr int kIndexVersion = 1;
constexpr int kIndexEntryVersion = 1;
constexpr char16_t kDataFileNameFormat[] = u"Cache (%d).dat";
constexpr char16_t kOrderTag[] = u"MFIA CACHE";
constexpr int kOrderVersion = 1;
constexpr char16_t kFieldNameSeparator[] = u"|";

int64_t NowSeconds()
{
    return CClock::Get().GetUnixTimeSeconds();
}

// The index keeps the expiry in 32 bits; read as unsigned they last until 2106.
int32_t ExpiryToStream(int64_t nExpiry)
{
    // Clamping comes first, so a negative expiry becomes 0, which never expires. 3000000000 is
    // stored as -1294967296, and ExpiryFromStream turns that back into 3000000000.
    return static_cast<int32_t>(static_cast<uint32_t>(std::clamp<int64_t>(nExpiry, 0, UINT32_MAX)));
}

int64_t ExpiryFromStream(int32_t nValue)
{
    return static_cast<int64_t>(static_cast<uint32_t>(nValue));
}

// A data file name from the index must stay within the folder.
bool IsPlainFileName(const CWString& strName)
{
    return strName.IsNotEmpty() && strName.Find(u'/') < 0 && strName != u"." && strName != u"..";
}

// The order of a file list must be a permutation of its positions, else the list would lose
// or double entries.
bool IsPermutation(const std::vector<int>& anIndices, int nCount)
{
    // With the count right, no index out of range and none seen twice, every position must occur:
    // {2, 0, 1} passes for 3, {0, 0, 1} fails at its second 0.
    if (static_cast<int>(anIndices.size()) != nCount)
        return false;
    std::vector<bool> abSeen(anIndices.size());
    for (const int nIndex : anIndices) {
        if (nIndex < 0 || nIndex >= nCount || abSeen[size_t(nIndex)])
            return false;
        abSeen[size_t(nIndex)] = true;
    }
    return true;
}

void DeleteFileQuietly(const CWString& strPath)
{
    std::error_code error;
    // The overload with an error code does not throw when the file is missing or cannot be
    // removed; callers carry on either way.
    std::filesystem::remove(std::filesystem::path(strPath.ToUtf8()), error);
}

} // namespace

CKeyCache::CKeyCache(HVDB* pDatabase, const CWString& strFolder) : m_pDatabase(pDatabase), m_strFolder(strFolder)
{
    m_strFolder.EnsureTrailingBackslash(u'/');
    LoadIndex();
    Prune();
}

CKeyCache::~CKeyCache()
{
    // The writes come first, so that no thread is still writing into the folder once the cache is
    // gone.
    FinishWrites();
    SaveIndex();
}

CWString CKeyCache::Lookup(const CWString& strKey)
{
    m_nLastUse = CClock::Get().GetTickCount64();
    for (const CKeyCacheEntry& entry : m_aEntries) {
        if (entry.strKey != strKey)
            continue;
        // Without this wait the file could be missing or incomplete while its thread still writes.
        // A write that failed left no file, so the test below then gives an empty path.
        FinishWrite(entry.strFileName);
        CWString strPath = m_strFolder + entry.strFileName;
        return FileExists(strPath) ? strPath : CWString();
    }
    return CWString();
}

CWString CKeyCache::Add(const CWString& strKey, const CWStringArray* pFieldNames)
{
    // Runs backwards because DeleteEntry shifts the later entries down. It also comes before the
    // marker test, so a key that may no longer be cached loses its old order too.
    for (int i = GetEntryCount() - 1; i >= 0; --i)
        if (m_aEntries[size_t(i)].strKey == strKey)
            DeleteEntry(i);
    if (pFieldNames && pFieldNames->ContainsNoCase(kNotCacheableMarker))
        return CWString();

    CKeyCacheEntry entry;
    entry.strFileName = NewDataFileName();
    CWString strPath = m_strFolder + entry.strFileName;
    entry.strKey = strKey;
    if (pFieldNames)
        entry.aFieldNames.Copy(*pFieldNames);
    else
        entry.aFieldNames.Add(kAllFieldsMarker);
    entry.nExpiry = NowSeconds() + kKeyCacheLifetimeSeconds;
    entry.nFormat = kKeyCacheFormat;
    entry.strIdentity = m_pDatabase ? m_pDatabase->GetLibraryIdentity() : CWString();
    m_aEntries.push_back(std::move(entry));
    // The index is saved before the data exists. Should the program end in between, the next Prune
    // finds the entry without its file and drops it.
    SaveIndex();
    return strPath;
}

bool CKeyCache::StoreOrder(const CWString& strKey, const CWStringArray* pFieldNames, std::vector<int> anOrder)
{
    // Writes that are done need no waiting for.
    std::erase_if(m_aWrites, [](const SPendingWrite& write) {
        // A zero timeout only asks whether the thread is done. Removing a future that is not ready
        // would block here, since a future from std::async waits in its destructor.
        return write.written.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    CWString strPath = Add(strKey, pFieldNames);
    if (strPath.IsEmpty())
        return false;
    const CWString strFileName = GetPathFileName(strPath);
    // Shared with the writing thread rather than copied: a long list's order is megabytes.
    auto spOrder = std::make_shared<const std::vector<int>>(std::move(anOrder));
    try {
        // The future must be kept: dropped at once, it would make this call wait for the whole
        // write. The lambda holds its own path and a share of the order, so the thread touches no
        // member of the cache.
        m_aWrites.push_back(SPendingWrite{strFileName, std::async(std::launch::async, [strPath, spOrder] {
                                              return SaveCachedOrder(strPath, *spOrder);
                                          })});
        return true;
    } catch (const std::system_error&) {
        // No thread to be had: written here.
        return SaveCachedOrder(strPath, *spOrder);
    }
}

void CKeyCache::FinishWrites()
{
    for (SPendingWrite& write : m_aWrites)
        write.written.wait();
    m_aWrites.clear();
}

void CKeyCache::FinishWrite(const CWString& strFileName)
{
    // Removes the write after waiting for it; a name without a pending write, such as one loaded
    // from the index, returns at once.
    std::erase_if(m_aWrites, [&](SPendingWrite& write) {
        if (write.strFileName != strFileName)
            return false;
        write.written.wait();
        return true;
    });
}

CWString CKeyCache::NewDataFileName() const
{
    // With "Cache (1).dat" in an entry and "Cache (2).dat" only on disk, the result is "Cache
    // (3).dat". The name is not reserved until Add appends its entry.
    for (int nNumber = 1;; ++nNumber) {
        CWString strName = CWString::FormatNew(kDataFileNameFormat, nNumber);
        const bool bTaken = std::any_of(m_aEntries.begin(), m_aEntries.end(),
                                        [&](const CKeyCacheEntry& entry) { return entry.strFileName == strName; });
        if (!bTaken && !FileExists(m_strFolder + strName))
            return strName;
    }
}

bool CKeyCache::InvalidateField(const CWString& strFieldName)
{
    for (int i = GetEntryCount() - 1; i >= 0; --i) {
        const CWStringArray& aNames = m_aEntries[size_t(i)].aFieldNames;
        // An entry stored without field names carries the marker for all fields, so a change of
        // any field drops it.
        if (strFieldName.IsEmpty() || aNames.ContainsNoCase(kAllFieldsMarker) ||
            aNames.ContainsNoCase(strFieldName.View()))
            DeleteEntry(i);
    }
    return true;
}

bool CKeyCache::Prune()
{
    // A file still being written may not exist yet, and its entry would be taken for one that lost
    // its file.
    FinishWrites();
    const int64_t nNow = NowSeconds();
    const CWString strIdentity = m_pDatabase ? m_pDatabase->GetLibraryIdentity() : CWString();
    for (int i = GetEntryCount() - 1; i >= 0; --i) {
        const CKeyCacheEntry& entry = m_aEntries[size_t(i)];
        // An entry added at second 1000000 expires at 1604800: it is kept at 1604799 and dropped
        // at 1604800.
        const bool bExpired = entry.nExpiry > 0 && entry.nExpiry <= nNow;
        if (bExpired || !FileExists(m_strFolder + entry.strFileName) || entry.nFormat != kKeyCacheFormat ||
            entry.strIdentity != strIdentity)
            DeleteEntry(i);
    }
    return true;
}

bool CKeyCache::DeleteEntry(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetEntryCount())
        return false;
    // The wait must precede the deletion, or the thread could create the file again after its
    // entry is gone.
    FinishWrite(m_aEntries[size_t(nIndex)].strFileName);
    DeleteFileQuietly(m_strFolder + m_aEntries[size_t(nIndex)].strFileName);
    m_aEntries.erase(m_aEntries.begin() + nIndex);
    return true;
}

// Appends to m_aEntries without clearing it, so it expects an empty list, as in the constructor.
// Entries read before a damaged spot are kept.
void CKeyCache::LoadIndex()
{
    const CWString strPath = m_strFolder + kIndexFileName;
    if (!FileExists(strPath))
        return;
    try {
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        if (stream.ReadString() != kIndexTag || stream.ReadInt() != kIndexVersion)
            return;
        const int32_t nCount = stream.ReadInt();
        for (int32_t i = 0; i < nCount; ++i) {
            // The layout of an entry of another version is unknown, so the entries after it cannot
            // be found either and reading stops.
            if (stream.ReadInt() != kIndexEntryVersion)
                return;
            CKeyCacheEntry entry;
            entry.strFileName = stream.ReadString();
            entry.strKey = stream.ReadString();
            entry.aFieldNames.Split(stream.ReadString().View(), kFieldNameSeparator, false, ESplitEmpty::DropAll);
            entry.nExpiry = ExpiryFromStream(stream.ReadInt());
            entry.nFormat = stream.ReadInt();
            entry.strIdentity = stream.ReadString();
            // Tested only after the whole entry is read, so that a refused one still leaves the
            // stream at the start of the next.
            if (IsPlainFileName(entry.strFileName))
                m_aEntries.push_back(std::move(entry));
        }
    } catch (const CFileException&) {
        LogLine(eLogDatabase, u"CKeyCache::LoadIndex", u"Damaged index: %d entries read", GetEntryCount());
    }
}

// Fields must be written in the order LoadIndex reads them; a change to either side needs a new
// version number.
bool CKeyCache::SaveIndex()
{
    try {
        CMediaFileIOSave stream;
        stream.Load(m_strFolder + kIndexFileName);
        stream.WriteString(kIndexTag);
        stream.WriteInt(kIndexVersion);
        stream.WriteInt(GetEntryCount());
        for (const CKeyCacheEntry& entry : m_aEntries) {
            stream.WriteInt(kIndexEntryVersion);
            stream.WriteString(entry.strFileName.View());
            stream.WriteString(entry.strKey.View());
            stream.WriteString(entry.aFieldNames.Join(kFieldNameSeparator).View());
            stream.WriteInt(ExpiryToStream(entry.nExpiry));
            stream.WriteInt(entry.nFormat);
            stream.WriteString(entry.strIdentity.View());
        }
        return stream.Commit();
    } catch (const CFileException&) {
        LogLine(eLogDatabase, u"CKeyCache::SaveIndex", u"Exception caught");
        return false;
    }
}

// The list is touched only after the whole file is read and checked, so on false it keeps its
// order and the caller can sort it.
bool LoadCachedOrder(CMediaInfoArray& list, const CWString& strPath)
{
    std::vector<int> anIndices;
    try {
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        if (stream.ReadString() != kOrderTag || stream.ReadInt() != kOrderVersion)
            return false;
        const int32_t nCount = stream.ReadInt();
        // Checked before the resize, so that a damaged count cannot ask for a huge or negative
        // size.
        if (nCount < 0 || nCount > kMaxStreamEntries)
            return false;
        anIndices.resize(size_t(nCount));
        for (int& nIndex : anIndices)
            nIndex = stream.ReadInt();
    } catch (const CFileException&) {
        return false;
    }
    if (!IsPermutation(anIndices, list.GetCount()))
        return false;
    list.ReorderEntries(anIndices);
    return true;
}

// Runs on the writing thread as well, so it uses nothing but its arguments.
bool SaveCachedOrder(const CWString& strPath, const std::vector<int>& anOrder)
{
    try {
        CMediaFileIOSave stream;
        stream.Load(strPath);
        stream.WriteString(kOrderTag);
        stream.WriteInt(kOrderVersion);
        stream.WriteInt(static_cast<int32_t>(anOrder.size()));
        for (const int nIndex : anOrder)
            stream.WriteInt(nIndex);
        if (stream.Commit())
            return true;
    } catch (const CFileException&) {
    }
    // Reached by a failed commit and by an exception alike: with no file left, Lookup finds
    // nothing for the key and Prune later drops the entry.
    DeleteFileQuietly(strPath);
    return false;
}
