/*
 * Keeps a map from album id to file key, filled on a worker thread and read through Lookup. Each
 * run empties the map, then takes it from the table file if that is newer than the column file,
 * else walks the records and writes a new table file. The worker holds m_lock for its whole run,
 * and Lookup takes the same lock to read the map. Both ways of filling let the last record of an
 * album id win.
 */
#include "store/giants/MGAlbumTable.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/NumberText.h"
#include "core/Utf8.h"
#include "system/log/LogScope.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kAlbumTableRecordBytes = 8;
constexpr size_t kAlbumTableGrowBytes = 16384;

void AppendInt32LE(std::string& strBuffer, int32_t nValue)
{
    // Shifting the unsigned form keeps negative numbers well defined; 258 becomes the bytes 2, 1,
    // 0, 0.
    const auto n = static_cast<uint32_t>(nValue);
    for (int nShift = 0; nShift < 32; nShift += 8)
        strBuffer.push_back(static_cast<char>((n >> nShift) & 0xFF));
}

int32_t ReadInt32LE(const char* p)
{
    uint32_t n = 0;
    // Starts at the highest byte, p[3]. The unsigned char cast stops a byte of 0x80 or more from
    // being sign-extended over the bytes already gathered.
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<int32_t>(n);
}

bool ReadWholeFile(const std::string& strPath, std::string& strBytes)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff nSize = file.tellg();
    if (nSize < 0)
        return false;
    strBytes.resize(static_cast<size_t>(nSize));
    file.seekg(0);
    return static_cast<bool>(file.read(strBytes.data(), nSize));
}

} // namespace

MGAlbumTable::MGAlbumTable(IMGAlbumRecords* pRecords) : m_pRecords(pRecords)
{
    // The index is read through Lookup, never through notifications.
    m_bNotify = false;
    if (m_pRecords)
        Start();
}

MGAlbumTable::~MGAlbumTable()
{
    // The worker uses the lock and the index, so it has to end before these members are destroyed.
    Stop();
}

BOOL MGAlbumTable::Restart()
{
    return Start(THREAD_PRIORITY_NORMAL, TRUE);
}

int MGAlbumTable::Lookup(const CWString& strAlbumId)
{
    if (GetThreadState() > 0)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto* pNode = m_index.Find(ParseLeadingInt(strAlbumId.View()));
    return pNode ? pNode->m_value : -1;
}

void MGAlbumTable::ReadTableBytes(std::string_view svBytes, CHashMap<int, int>& index)
{
    // The division drops a partial record at the end: 20 bytes give 2 records and the last 4 are
    // ignored.
    const size_t nRecords = svBytes.size() / kAlbumTableRecordBytes;
    index.Rehash(static_cast<int>(std::min<size_t>(nRecords, 1 << 28)));
    for (size_t i = 0; i < nRecords; ++i) {
        const char* p = svBytes.data() + i * kAlbumTableRecordBytes;
        index.SetAt(ReadInt32LE(p + 4), ReadInt32LE(p));
    }
}

bool MGAlbumTable::LoadValidTable(const std::string& strTablePath, const std::string& strColumnPath)
{
    std::error_code error;
    const auto tableTime = fs::last_write_time(strTablePath, error);
    if (error)
        return false;
    // Equal times count as stale, because the column may have been written after the table within
    // the same clock tick.
    const auto columnTime = fs::last_write_time(strColumnPath, error);
    // A missing column counts as older than any table.
    if (!error && !(columnTime < tableTime))
        return false;
    std::string strBytes;
    if (!ReadWholeFile(strTablePath, strBytes) || strBytes.empty())
        return false;
    ReadTableBytes(strBytes, m_index);
    return true;
}

void MGAlbumTable::BuildFromRecords(const std::string& strTablePath)
{
    std::error_code error;
    // The old table goes first, so a run that is stopped or finds no albums leaves no file behind
    // and the next run walks the records again.
    fs::remove(strTablePath, error);
    std::string strBuffer;
    const int nCount = m_pRecords->GetRecordCount();
    m_index.Rehash(nCount);
    CWString strImage;
    for (int i = 0; i < nCount && !IsStopRequested(); ++i) {
        int nFileKey = 0;
        int nAlbumId = 0;
        if (!m_pRecords->GetRecord(i, nFileKey, nAlbumId, strImage) || nAlbumId == 0)
            continue;
        // Album pages show the medium picture; writing an unchanged text back would only
        // mark the store database as changed.
        if (strImage.Find(u"Large") >= 0) {
            strImage.Replace(u"Large", u"Medium");
            m_pRecords->SetImageFile(i, strImage);
        }
        m_index.SetAt(nAlbumId, nFileKey);
        // Grows by a fixed 16384 bytes, room for 2048 records.
        if (strBuffer.size() + kAlbumTableRecordBytes > strBuffer.capacity())
            strBuffer.reserve(strBuffer.capacity() + kAlbumTableGrowBytes);
        AppendInt32LE(strBuffer, nFileKey);
        AppendInt32LE(strBuffer, nAlbumId);
    }
    // A stopped walk has seen only some of the records; saved, its table would pass the time check
    // later and hide the rest.
    if (IsStopRequested() || strBuffer.empty())
        return;
    // Written whole under a temporary name, so a reader never takes a torn file as valid.
    const std::string strTemporary = strTablePath + ".tmp";
    {
        std::ofstream file(strTemporary, std::ios::binary | std::ios::trunc);
        file.write(strBuffer.data(), static_cast<std::streamsize>(strBuffer.size()));
        if (!file.flush())
            return;
    }
    // A failed rename costs only the file: the index in memory is already complete, and the next
    // run builds again.
    fs::rename(strTemporary, strTablePath, error);
}

int MGAlbumTable::Thread()
{
    CLogScope scope(eLogStore, u"MGAlbumTable::Thread");
    std::lock_guard<std::mutex> guard(m_lock);
    m_index.RemoveAll();
    const CWString strFolder = m_pRecords->GetFolder();
    const std::string strTablePath = TextToUtf8((strFolder + c_szTableFile).View());
    const std::string strColumnPath = TextToUtf8((strFolder + c_szAlbumIdColumnFile).View());
    if (LoadValidTable(strTablePath, strColumnPath)) {
        scope.Log(u"table file exists and is valid, using it");
    } else {
        scope.Log(u"building table file from scratch");
        m_index.RemoveAll();
        BuildFromRecords(strTablePath);
    }
    if (IsStopRequested())
        scope.Log(u"thread was canceled");
    else if (m_index.IsEmpty())
        scope.Log(u"something wrong, no albums were found in store database");
    else
        scope.Log(u"%d albums", m_index.GetCount());
    return 0;
}
