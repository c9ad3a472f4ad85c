#pragma once
// The small icon list of the user interface: the interface registers the index of each named
// icon when it builds its list, and views ask for an index by name (names ignore case).
// Thread: any.

#include "core/WString.h"

// The index of the named icon; -1 when none is registered under that name.
int GetSmallIconIndex(const CWString& strName);

// The interface registers its icons (a name registered again takes the new index).
void RegisterSmallIcon(const CWString& strName, int nIndex);
// Forgets every registered icon (the interface rebuilds its list; tests).
void ClearSmallIcons();
