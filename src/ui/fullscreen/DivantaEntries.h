#pragma once
// The entries of the full-screen interface's menu levels: the default root entries, and the
// media files an entry stands for.
//
// Rulings:
// - A view entry's files come with the view tree; until then only file entries (by key) have
//   files.
// Thread: the UI thread.

#include <vector>

#include "ui/fullscreen/ItemRoller.h"

class CDivantaPluginList;
class CMediaInfoArray;

inline constexpr char16_t kDivantaExitValue[] = u"-999";

// Empties the list, then: Audio, Images and Video as the edition has them, Television, Disc,
// Search, Playing Now, Playlists, the full-screen plug-ins and Exit.
void BuildDefaultRootEntries(std::vector<CDivantaEntry>& aEntries, const CDivantaPluginList* pPlugins = nullptr);
// Entries in name order come to the library's name order with digit runs read as numbers
// ("Album 2" before "Album 10"), equal names keeping their order; entries in any other order
// (a view's own sort) stay as they are.
void OrderEntriesNumbersByValue(std::vector<CDivantaEntry>& aEntries);
// By name ignoring case, the numbers in names by their value (Album 2 before Album 10).
void SortEntriesByName(std::vector<CDivantaEntry>& aEntries);
// The entry's files into the list (emptied first); files whose record is gone are skipped.
void GetEntryFiles(CMediaInfoArray& files, const CDivantaEntry& entry);
