/*
 * Asks an installed finder for a server path and reports none without one; a lock guards the
 * finder that search and setter share.
 */
#include "system/net/LibraryServerFinder.h"

#include <mutex>

namespace {

std::mutex g_finderLock;
LibraryServerFinder g_fnFinder;

} // namespace

bool FindLocalLibraryServer(CWString& strPath)
{
    LibraryServerFinder fnFinder;
    {
        std::lock_guard<std::mutex> guard(g_finderLock);
        // Copied so that the finder runs without the lock held.
        fnFinder = g_fnFinder;
    }
    strPath.Empty();
    if (fnFinder && fnFinder(strPath) && strPath.IsNotEmpty())
        return true;
    strPath.Empty();
    return false;
}

void SetLibraryServerFinderForTests(LibraryServerFinder fnFinder)
{
    std::lock_guard<std::mutex> guard(g_finderLock);
    g_fnFinder = std::move(fnFinder);
}
