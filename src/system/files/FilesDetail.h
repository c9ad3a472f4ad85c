#pragma once
// Helpers shared by the files folder's own .cpp files; not for other folders.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/Result.h"
#include "core/WString.h"

inline CError ErrnoError(const char* szWhat, const std::string& strPath, int nError = errno)
{
    return MakeError(nError, std::string(szWhat) + " " + strPath + ": " + std::strerror(nError));
}

// True for anything at the path, a dangling link included.
inline bool PathExists(const CWString& strPath)
{
    struct stat st;
    return ::lstat(strPath.ToUtf8().c_str(), &st) == 0;
}

inline std::string WithTrailingSlash(std::string str)
{
    if (str.empty() || str.back() != '/')
        str += '/';
    return str;
}
