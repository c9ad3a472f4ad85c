/*
 * Grows lists of files to whole albums and checks the smaller list operations and the M3U export
 * that go with them. The tests name files by their index in a prepared search library; indexes are
 * turned into keys on the way in and back into indexes for the comparison. Expansion works on the
 * list in place, with an optional pool that limits which files may join, and has to keep the
 * current file current wherever it ends up. The export is checked byte by byte by reading the
 * written file back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "library/support/SearchLibrary.h"

namespace {

class MediaInfoArrayAlbumsTest : public CSearchLibraryTest {
protected:
    // Takes library indexes and stores keys, so the expectations do not depend on which keys the
    // records were given.
    CMediaInfoArray ListOf(const std::vector<int>& anIndexes)
    {
        CMediaInfoArray list(&Db());
        for (const int i : anIndexes)
            list.Append(Key(i));
        return list;
    }

    std::string ReadFile(const std::filesystem::path& path)
    {
        // Binary mode keeps line ends and UTF-8 bytes as written. A file that cannot be opened
        // reads as an empty string, which then fails the comparison.
        std::ifstream file(path, std::ios::binary);
        std::stringstream stream;
        stream << file.rdbuf();
        return stream.str();
    }
};

TEST_F(MediaInfoArrayAlbumsTest, ListsGrowToTheirAlbums)
{
    struct SCase {
        const char* m_pszName;
        std::vector<int> m_anList;
        // Position in m_anList, not a library index; -1 means no current entry.
        int m_nCurrent;
        std::vector<int> m_anPool; // empty: all Main files
        std::vector<int> m_anExpected;
        int m_nExpectedCurrent;
    };
    // In the first case 20 brings in its whole album and 1 brings in the next, so 30, already
    // taken with the first, adds nothing. In the second, 20 is current and moves ahead of 0, 10
    // and 30, landing at position 4 behind the four files of the other album. With the pool {30,
    // 10, 5} the result is 10, 30: the pool decides who may join, the album decides the order.
    const SCase kCases[] = {
        // "First Light" by track; its video file 40 stays out of an audio list. Then "Bright".
        {"albums in first-file order", {20, 1, 30}, -1, {}, {0, 10, 20, 30, 1, 11, 21, 31}, -1},
        {"current leads its album", {1, 20}, 1, {}, {1, 11, 21, 31, 20, 0, 10, 30}, 4},
        {"mixed media types take every file", {0, 40}, -1, {}, {0, 10, 20, 30, 40}, -1},
        {"the pool limits the albums", {10}, -1, {30, 10, 5}, {10, 30}, -1},
        // The playing file stays, ahead of its album, though the pool lacks it.
        {"current file outside the pool", {20}, 0, {30, 0, 10}, {20, 0, 10, 30}, 0},
        // An image list takes only images: the album's audio files stay out.
        {"one media type", {48}, -1, {}, {48}, -1},
        {"empty list", {}, -1, {}, {}, -1},
    };
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(testCase.m_pszName);
        CMediaInfoArray list = ListOf(testCase.m_anList);
        list.SetCurrent(testCase.m_nCurrent);
        const CMediaInfoArray pool = ListOf(testCase.m_anPool);
        CMediaInfoArray::ExpandToAlbums(list, testCase.m_anPool.empty() ? nullptr : &pool);
        EXPECT_EQ(Indexes(list), testCase.m_anExpected);
        EXPECT_EQ(list.GetCurrent(), testCase.m_nExpectedCurrent);
        // The current entry is held as a bit in its flags as well as by position. Counting the
        // bits catches one left behind on an entry that has moved, which GetCurrent alone might
        // not show.
        int nCurrentBits = 0;
        for (int i = 0; i < list.GetCount(); ++i)
            nCurrentBits += (list.GetFlagsAt(i) & kEntryCurrent) != 0;
        EXPECT_EQ(nCurrentBits, testCase.m_nExpectedCurrent >= 0 ? 1 : 0);
    }
}

TEST_F(MediaInfoArrayAlbumsTest, FileWithoutAlbumStandsAlone)
{
    // An empty album name must not act as a name that files share: 3 stays alone in its place,
    // while 0 grows to its four tracks.
    Record(3)->SetString(u"Album", u"", false);
    CMediaInfoArray list = ListOf({3, 0});
    CMediaInfoArray::ExpandToAlbums(list, nullptr);
    EXPECT_EQ(Indexes(list), (std::vector<int>{3, 0, 10, 20, 30}));
}

TEST_F(MediaInfoArrayAlbumsTest, AlbumsOfOneNameButAnotherArtistStayApart)
{
    Record(1)->SetString(u"Album", kSearchAlbums[0], false); // "First Light" by "LUMEN"
    Record(2)->SetString(u"Album", kSearchAlbums[0], false); // and by "The Lumen"
    // Starting from file 2, neither the four tracks of the original album nor file 1 may join,
    // although the album name is now the same on them.
    CMediaInfoArray list = ListOf({2});
    CMediaInfoArray::ExpandToAlbums(list, nullptr);
    EXPECT_EQ(Indexes(list), (std::vector<int>{2}));
}

TEST_F(MediaInfoArrayAlbumsTest, SmallListOperations)
{
    CMediaInfoArray list = ListOf({0, 1, 2, 3});
    list.SetCurrent(3);
    list.SetFilePropertyAt(1, u"Note", u"kept");
    // A length beyond the end changes nothing.
    list.Truncate(10);
    EXPECT_EQ(list.GetCount(), 4);
    // Cuts off position 3, the current entry, so the list is left without one.
    list.Truncate(2);
    EXPECT_EQ(Indexes(list), (std::vector<int>{0, 1}));
    EXPECT_EQ(list.GetCurrent(), -1);
    // A negative length counts as 0 and empties the list.
    list.Truncate(-1);
    EXPECT_EQ(list.GetCount(), 0);

    CMediaInfoArray source = ListOf({5, 6});
    source.SetCurrent(0);
    source.SetFilePropertyAt(0, u"Note", u"copied");
    CMediaInfoArray target(&Db());
    target.CopyEntry(source, 0);
    // The source has two entries, so index 7 copies nothing and the target stays at one.
    target.CopyEntry(source, 7);
    ASSERT_EQ(Indexes(target), (std::vector<int>{5}));
    EXPECT_EQ(target.GetFilePropertyAt(0, u"Note"), CWString(u"copied"));
    EXPECT_EQ(target.GetCurrent(), -1); // entries from another list come without the current bit

    // The list takes its database from the record. A null record gives an empty list.
    const CMediaInfoArray single = CMediaInfoArray::ConstructFromFile(Record(7));
    EXPECT_EQ(single.GetDatabase(), &Db());
    EXPECT_EQ(Indexes(single), (std::vector<int>{7}));
    EXPECT_EQ(CMediaInfoArray::ConstructFromFile(nullptr).GetCount(), 0);
}

TEST_F(MediaInfoArrayAlbumsTest, ExportsM3U)
{
    Record(1)->SetString(u"Artist", u"Åsa", false);
    CMediaInfoArray list = ListOf({0, 1});
    list.Append(987654); // no record: no line
    // The test creates neither "Export" nor "Sub", so the export has to make the folders itself.
    const std::filesystem::path path = HomePath() / "Export" / "Sub" / "list.m3u";
    ASSERT_TRUE(list.ExportM3U(CWString::FromUtf8(path.string())));
    // The artist must come out as UTF-8, C3 85 for the first letter. A hex escape takes in as many
    // hex digits as follow it, so this literal works because "s" is not one; a name going on with
    // a to f or a digit would need the string split there.
    EXPECT_EQ(ReadFile(path), "#EXTM3U\n"
                              "#EXTINF:120,Lumen - Song 00\n/media/music/00.mp3\n"
                              "#EXTINF:125,\xC3\x85sa - Song 01\n/media/music/01.mp3\n");

    // An empty list is still a successful export and leaves a file with just the header line.
    EXPECT_TRUE(CMediaInfoArray(&Db()).ExportM3U(CWString::FromUtf8((HomePath() / "empty.m3u").string())));
    EXPECT_EQ(ReadFile(HomePath() / "empty.m3u"), "#EXTM3U\n");

    // A file where the folder should be: nothing can be written.
    std::ofstream(HomePath() / "blocker") << "x";
    // The temporary stream above closes at the end of its own statement, so "blocker" is already a
    // plain file on disk here and no folder of that name can be made.
    EXPECT_FALSE(list.ExportM3U(CWString::FromUtf8((HomePath() / "blocker" / "list.m3u").string())));
}

} // namespace
