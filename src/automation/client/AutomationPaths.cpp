/*
 * Builds the paths of the automation socket and the registration record, and reads, writes and
 * removes that record, a file with the program's path on its first line.
 */
#include "automation/client/AutomationPaths.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>

#include "system/folders/Folders.h"

std::string GetAutomationSocketPath()
{
    const CWString strFolder = GetRuntimeFolder();
    return strFolder.IsEmpty() ? std::string() : strFolder.ToUtf8() + "automation";
}

std::string GetAutomationRecordPath()
{
    const CWString strFolder = GetApplicationDataFolder();
    return strFolder.IsEmpty() ? std::string() : strFolder.ToUtf8() + "Automation Server";
}

// A missing file leaves the string empty, which callers take as no registration.
std::string ReadAutomationRecord()
{
    std::ifstream in(GetAutomationRecordPath());
    std::string strPath;
    std::getline(in, strPath);
    return strPath;
}

bool WriteAutomationRecord()
{
    char szSelf[PATH_MAX];
    // readlink adds no terminating zero, so the length n decides how much of the buffer is used.
    const ssize_t n = readlink("/proc/self/exe", szSelf, sizeof szSelf - 1);
    const std::string strRecord = GetAutomationRecordPath();
    if (n <= 0 || strRecord.empty())
        return false;
    // Written beside the record and renamed over it, so a reader finds the old record or the new
    // one, never half a line. The inner block closes the file before the rename.
    const std::string strTemp = strRecord + ".new";
    {
        std::ofstream out(strTemp, std::ios::trunc);
        out << std::string(szSelf, static_cast<size_t>(n)) << '\n';
        if (!out.flush())
            return false;
    }
    return std::rename(strTemp.c_str(), strRecord.c_str()) == 0;
}

bool RemoveAutomationRecord()
{
    const std::string strRecord = GetAutomationRecordPath();
    // A record that is already gone counts as removed.
    return !strRecord.empty() && (std::remove(strRecord.c_str()) == 0 || access(strRecord.c_str(), F_OK) != 0);
}
