/*
 * Copies a file to the first free name beside it, unless a copy met on the way already holds the
 * same bytes.
 */
#include "library/storage/DamagedFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"

namespace {

// More copies of one file than this are not kept: something keeps damaging it.
constexpr int kMaxKeptCopies = 100;

bool SameBytes(const CWString& strFirst, const CWString& strSecond)
{
    std::ifstream first(strFirst.ToUtf8(), std::ios::binary);
    std::ifstream second(strSecond.ToUtf8(), std::ios::binary);
    if (!first || !second)
        return false;
    // With both ends given, a copy that is only the file's beginning compares as different.
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

} // namespace

CWString KeepDamagedFile(const CWString& strPath)
{
    if (!FileExists(strPath))
        return CWString();
    for (int n = 0; n < kMaxKeptCopies; ++n) {
        // For "a.zrd": "a.zrd.damaged", then "a.zrd (1).damaged" up to "a.zrd (99).damaged".
        const CWString strKept = n == 0 ? strPath + u".damaged" : CWString::FormatNew(u"%s (%d).damaged", strPath, n);
        // A failed copy ends the search with an empty path; later names are not tried.
        if (!FileExists(strKept) && !FolderExists(strKept))
            return CopyFileW(strPath, strKept, TRUE) ? strKept : CWString();
        if (SameBytes(strPath, strKept))
            return strKept;
    }
    return CWString();
}
