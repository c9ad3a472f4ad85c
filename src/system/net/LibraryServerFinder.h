#pragma once
// Finding a library server (the Quillon product) on the local network. The server's discovery
// protocol belongs to the server product and is not known here, so no discovery exists: without
// an installed finder the search finds nothing. Tests install a finder to drive the search.
// Thread: the finder is installed before use; FindLocalLibraryServer runs on any thread.

#include <functional>

#include "core/WString.h"

// Fills strPath with a server path ("d01o://host:port/"); false when none was found.
using LibraryServerFinder = std::function<bool(CWString& strPath)>;

// The path of a library server on the local network; false (strPath emptied) when none.
[[nodiscard]] bool FindLocalLibraryServer(CWString& strPath);

// Tests: the finder to ask (an empty one restores "none found").
void SetLibraryServerFinderForTests(LibraryServerFinder fnFinder);
