/*
 * Counts the holders of each path in one process-wide map, guarded by one mutex on every access,
 * so calls from different threads may interleave.
 */
#include "system/files/FilesInUse.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct SFilesInUse {
    std::mutex m_mutex;
    std::map<std::u16string, int> m_mapCounts;
};

SFilesInUse& FilesInUse()
{
    static SFilesInUse s_files;
    return s_files;
}

} // namespace

void RegisterFileInUse(const CWString& strPath)
{
    if (strPath.IsEmpty())
        return;
    SFilesInUse& files = FilesInUse();
    std::lock_guard lock(files.m_mutex);
    ++files.m_mapCounts[std::u16string(strPath.View())];
}

void UnregisterFileInUse(const CWString& strPath)
{
    SFilesInUse& files = FilesInUse();
    std::lock_guard lock(files.m_mutex);
    const auto it = files.m_mapCounts.find(std::u16string(strPath.View()));
    // Two registrations need two calls: the count goes 2, 1, then 0, where the entry is erased
    // because IsFileInUse tests for the key, not the count.
    if (it != files.m_mapCounts.end() && --it->second <= 0)
        files.m_mapCounts.erase(it);
}

bool IsFileInUse(const CWString& strPath)
{
    SFilesInUse& files = FilesInUse();
    std::lock_guard lock(files.m_mutex);
    return files.m_mapCounts.contains(std::u16string(strPath.View()));
}
