#pragma once
// CSearchLibraryTest: a fixed library of 50 records for search, modifier and playlist tests.
// It uses the built-in field definitions (types, search keywords, "searched by default"),
// a clock set to kSearchNow and a seeded generator, so every run sees the same library.
//
// Record i (0..49), key Key(i):
//   Artist      kSearchArtists[i % 10]: "Lumen", "LUMEN", "The Lumen", "Theta Waves",
//               "Ash Grove", "Birch", "Cedar Lane", "Dune", "" (empty), "Echo"
//   Album       kSearchAlbums[i % 10] (one album per artist, 5 tracks each)
//   Name        "Song NN" (NN = i, two digits), except record 17: "Under Lumen Skies"
//   Track #     i / 10 + 1
//   Genre       (text) "Rock", "Pop", "Jazz", "Classical", "Electronic" by i % 5
//   Keywords    (list) by i % 4: "rock;pop", "rock", "pop;live", "" (empty)
//   Rating      i % 6 (0: not set)
//   Duration    120 + 5 * i seconds
//   File Size   (i + 1) * 262,144 bytes
//   Date Imported  kSearchNow - i days - 1 hour (Unix seconds)
//   Last Played    kSearchNow - i hours, not set when i % 5 == 4
//   Date        (date number) year 1970 + i, month i % 12 + 1, day i % 28 + 1
//   Media Type  "Audio" for i < 40, "Video" for 40..44, "Image" for 45..49
//   Bitrate     audio only: 128, 192, 320 by i % 3
//   Width/Height  video 1920 x 1080, image 800 + i x 600
//   Number Plays  i % 7
//   Filename    "/media/music/NN.mp3", "/media/video/NN.mkv", "/media/pictures/NN.jpg"
//   Saved flags Main (0x1), except 45 Store Track (0x8000), 46 CD (0x4), 47 CD and Main,
//               48 Playing Now (0x2), 49 Explorer (0x8)

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/WString.h"
#include "library/support/LibraryTest.h"

class CMediaInfoArray;

inline constexpr int kSearchRecordCount = 50;
// 2025-06-15 14:13:20 UTC.
inline constexpr int64_t kSearchNow = 1750000000;
inline constexpr uint32_t kSearchSeed = 12345;

extern const char16_t* const kSearchArtists[10];
extern const char16_t* const kSearchAlbums[10];

class CSearchLibraryTest : public CLibraryTest {
protected:
    void SetUp() override;

    // The key of record i.
    int Key(int nIndex) const { return m_anKeys[nIndex]; }
    CMediaFile* Record(int nIndex);
    // The record indexes of a list's files, in list order (-1 for a key of no record).
    std::vector<int> Indexes(const CMediaInfoArray& list) const;
    // The indexes of the records for which the predicate holds, ascending.
    template <typename TPredicate>
    static std::vector<int> IndexesWhere(TPredicate predicate)
    {
        std::vector<int> anOut;
        for (int i = 0; i < kSearchRecordCount; ++i)
            if (predicate(i))
                anOut.push_back(i);
        return anOut;
    }
    // Runs the search over the library files of the mask (GetSearchResults) and gives the
    // record indexes of the result in result order (the file map's order unless modifiers
    // reorder it; that is not the index order).
    std::vector<int> Search(const CWString& strSearch, int nFileSourceMask = 1);
    // The Main files in file map order (every record but 45, 46, 48 and 49).
    static std::vector<int> MainIndexes();

private:
    std::vector<int> m_anKeys;
};
