#pragma once

// Album records over a file list: the album thumbnail mode of the file lists and the
// automation's AlbumGroup fold files into one aggregate record per album.

#include <vector>

#include "library/filelists/MediaInfoArray.h"

class HVDB;

// Replaces the entries by one album record per album (album artist and album; a file without
// an album stands alone), its files ordered by disc and track number; with bSort the albums
// go in the order of album artist and album, else in the order of their first file. The new
// records' keys are added to anAlbumKeys: they are the caller's to remove. False when the
// library makes no records.
bool FoldIntoAlbums(CMediaInfoArray& files, bool bSort, std::vector<int>& anAlbumKeys);
// Removes the album records of those keys from the library's file map.
void RemoveAlbumRecordsOf(HVDB* pDatabase, const std::vector<int>& anKeys);
// Replaces every album entry by the files it stands for, in place; other entries stay.
void ExpandAlbumEntries(CMediaInfoArray& files);
