// Our own IFO parser on IFO files the tests build byte by byte: titles, chapters, sector
// ranges, durations and stream lines; truncated, garbage and self-contradicting files give no
// titles and never read past their data (run under ASan too).

#include <filesystem>
#include <random>

#include "disc/dvd/DVDIfo.h"
#include "disc/dvd/DVDStreamInfo.h"
#include "disc/dvd/LanguageNames.h"
#include "disc/DVDFixtures.h"
#include "support/HalvoraTest.h"
#include "system/files/DVDPaths.h"

namespace fs = std::filesystem;
using namespace dvdtest;

namespace {

// Each fixture test lets the DVDFixtures builders lay out IFO files under the test's own home
// folder, often bends one field or cell first, then constructs CDVDVmgIfo on the path of
// VIDEO_TS.IFO and checks the titles it reports. The title set files are not passed in: the parser
// finds them beside that path, so they have to be on disk before it is constructed. Two plain
// tests need no disc and check the language table and the decoding of stream attribute bytes
// directly.
class DVDIfoTest : public CHalvoraTest {
protected:
    fs::path VideoTS() const { return HomePath() / "disc" / "VIDEO_TS"; }
    CWString Ifo(const char* pszName) const { return CWString::FromUtf8((VideoTS() / pszName).string()); }
    // Writes no .BUP beside the IFO, so a test that damages this file has no copy for the parser
    // to fall back on. A failed ASSERT leaves only this helper; the calling test goes on.
    void WriteSet(int n, const STitleSet& set)
    {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "VTS_%02d_0.IFO", n);
        ASSERT_TRUE(WriteBytes(VideoTS() / szName, MakeVtsIfo(set)));
    }
    // nSets is just the count put into the file. It is not checked against the sets written, which
    // lets tests claim a set that has no file or list a title in a set beyond the count.
    void WriteVmg(int nSets, const std::vector<STitleEntry>& titles)
    {
        ASSERT_TRUE(WriteBytes(VideoTS() / "VIDEO_TS.IFO", MakeVmgIfo(nSets, titles)));
    }
};

TEST(DVDLanguageNames, CodesAreNamedFromTheTableWithoutCase)
{
    // Two spaces and an empty code are different cases: the first has a table entry of its own,
    // the second is simply not found. "de" stands for a real language that the table lacks.
    const std::pair<const char16_t*, const char16_t*> kCases[] = {
        {u"EN", u"English"},       {u"en", u"English"},   {u"es", u"Espanol"},
        {u"  ", u"Not Specified"}, {u"de", u"Undefined"}, {u"", u"Undefined"},
        {u"iw", u"Hebrew"},        {u"zu", u"Zulu"},      {u"bn", u"Bengali; Bangla"}};
    for (const auto& [pszCode, pszName] : kCases)
        EXPECT_EQ(GetLanguageName(pszCode), CWString(pszName)) << CWString(pszCode).ToUtf8();
    EXPECT_EQ(GetLanguageNameFromChars('f', 'r'), CWString(u"Francais"));
    EXPECT_EQ(GetLanguageNameFromChars('D', 'E'), CWString(u"Undefined"));
    // Zero bytes, as an attribute block without a language has them, take the same path as an
    // unknown code.
    EXPECT_EQ(GetLanguageNameFromChars(0, 0), CWString(u"Undefined"));
}

TEST(DVDStreamInfo, AttributesGiveTheirPropertiesAndLines)
{
    // The top three bits of byte 0 are the coding, 0 for AC3. The low three bits of byte 1 are the
    // channels less one, so 5 reads as 6 channels.
    const uint8_t aAc3[8] = {0x00, 0x05, 'e', 'n', 0, 0, 0, 0};
    const CDVDStreamInfo ac3 = CDVDStreamInfo::FromAudioAttributes(0, aAc3);
    EXPECT_EQ(ac3.GetDescription(), CWString(u"AC3 6-ch English"));
    // The substream ID is 128 plus the stream's index: 128 for index 0 here, 130 for the DTS
    // stream of index 2 below. 189 is 0xBD, the MPEG private stream that carries such audio.
    EXPECT_EQ(ac3.GetInt(u"SubStream: ID"), 128);
    EXPECT_EQ(ac3.GetInt(u"Stream: ID"), 189);
    EXPECT_EQ(ac3.GetString(u"Stream: Audio Sample Rate"), CWString(u"48Kbps"));
    EXPECT_EQ(ac3.GetOutputStream(), 0x80);

    // 0xC0 has 6 in its top three bits, which is DTS. 0xC1 has 3 in its top two bits, expected as
    // DRC, and 1 in its low three, so 2 channels. The 3 in byte 5 is the language extension.
    const uint8_t aDts[8] = {0xC0, 0xC1, 'E', 'N', 0, 3, 0, 0};
    const CDVDStreamInfo dts = CDVDStreamInfo::FromAudioAttributes(2, aDts);
    EXPECT_EQ(dts.GetString(u"Stream: Encoding"), CWString(u"DTS"));
    EXPECT_EQ(dts.GetString(u"Stream: Audio BPS"), CWString(u"DRC"));
    EXPECT_EQ(dts.GetString(u"Stream: Lang Extension"), CWString(u"Directors comments"));
    EXPECT_EQ(dts.GetDescription(), CWString(u"DTS 2-ch English"));
    EXPECT_EQ(dts.GetInt(u"SubStream: ID"), 130);

    const uint8_t aGerman[8] = {0x00, 0x01, 'D', 'E', 0, 0, 0, 0};
    EXPECT_EQ(CDVDStreamInfo::FromAudioAttributes(0, aGerman).GetDescription(), CWString(u"AC3 2-ch Undefined"));

    // The two blocks differ only in the last byte, so the comment suffix can come from nothing but
    // the extension value 8.
    const uint8_t aSub7[6] = {0, 0, 'e', 'n', 0, 7};
    const uint8_t aSub8[6] = {0, 0, 'e', 'n', 0, 8};
    EXPECT_EQ(CDVDStreamInfo::FromSubpictureAttributes(1, aSub7).GetDescription(), CWString(u"English"));
    EXPECT_EQ(CDVDStreamInfo::FromSubpictureAttributes(1, aSub8).GetDescription(),
              CWString(u"English - Director comments"));
    EXPECT_EQ(CDVDStreamInfo::FromSubpictureAttributes(1, aSub8).GetInt(u"SubStream: ID"), 33);

    // In 0x10 bits 5-4 are 1, PAL. In 0x18 bits 5-3 are 3, the quarter-size picture, which is 288
    // lines high in PAL.
    const uint8_t aPalQuarter[2] = {0x10, 0x18};
    const CDVDStreamInfo pal = CDVDStreamInfo::FromVideoAttributes(aPalQuarter);
    EXPECT_EQ(pal.GetInt(u"Stream: Video Xres"), 352);
    EXPECT_EQ(pal.GetInt(u"Stream: Video Yres"), 288);
    EXPECT_EQ(pal.GetString(u"Stream: Video Standard"), CWString(u"PAL"));
    // 0x1C keeps the PAL bits and sets bits 3-2 to 3 for 16:9. In 0x04 bit 2 is the letterbox flag
    // and the size bits are 0, the full 720x576.
    const uint8_t aPalWide[2] = {0x1C, 0x04};
    EXPECT_EQ(CDVDStreamInfo::FromVideoAttributes(aPalWide).GetDescription(),
              CWString(u"720x576 PAL 16:9 Letterboxed"));
}

TEST_F(DVDIfoTest, ATitleGetsItsChaptersRangesDurationAndStreams)
{
    // The cell length of 0 seconds is a placeholder; both times are replaced next, so that the
    // title mixes the two frame rates.
    STitleSet set = SimpleTitleSet(2, 100, 0);
    set.pgcs[0].cells[0].time = Time25(0, 1, 0, 0);
    set.pgcs[0].cells[1].time = Time30(0, 0, 30, 15);
    WriteSet(1, set);
    WriteVmg(1, {{1, 1}});
    const CDVDVmgIfo disc(Ifo("VIDEO_TS.IFO"));
    ASSERT_TRUE(disc.IsValid()) << disc.GetError().ToUtf8();
    ASSERT_EQ(disc.GetTitleCount(), 1);
    const CDVDTitle& title = disc.GetTitle(0);
    EXPECT_EQ(title.GetChapterCount(), 2);
    ASSERT_EQ(title.GetChapters().size(), 2u);
    EXPECT_EQ(title.GetChapters()[1].nChapter, 2);
    EXPECT_EQ(title.GetChapters()[1].nFirstSector, 100u);
    // Sectors 0-99 and 100-199 make one range.
    ASSERT_EQ(title.GetRanges().size(), 1u);
    // A range is a first sector and a count, not a first and last sector: 0-199 is (0, 200).
    EXPECT_EQ(title.GetRanges()[0], (std::pair<uint32_t, uint32_t>(0, 200)));
    EXPECT_EQ(title.GetTotalSectors(), 200);
    // 60 s at 25 fps and 30.5 s at 30 fps: each cell at its own rate.
    EXPECT_EQ(title.GetDuration(), 90);
    EXPECT_EQ(title.GetAudioStreamText(0), CWString(u"AC3 6-ch English"));
    EXPECT_EQ(title.GetAudioStreamText(1), CWString(u"AC3 2-ch Francais"));
    // The set has two audio streams, so index 2 is one past the end and gives an empty text.
    EXPECT_EQ(title.GetAudioStreamText(2), CWString());
    ASSERT_EQ(title.GetSubpictureStreams().size(), 1u);
    EXPECT_EQ(title.GetVideoStream().GetDescription(), CWString(u"720x480 NTSC 16:9"));
}

TEST_F(DVDIfoTest, LongTitlesSumEveryChapterAtItsRateAcrossChainsAndDamage)
{
    // 300 chapters over two chains: times of every field and both rates, a gap in the sectors
    // now and then, reversed cells that count for nothing, a chapter that repeats the one
    // before, and in the second chain entry cells with unused cells between them; reckoned
    // here from the chapters' cells in order.
    STitleSet set = SimpleTitleSet(0, 0, 0);
    // The simple set supplies only the stream attributes. A chain's cell count and its map entries
    // are single bytes, so the chapters are split: 200 cells in the first chain, and 100 chapters
    // with 100 unused cells in the second.
    set.pgcs.resize(2);
    set.titles.assign(1, {});
    std::vector<SCell> aChapterCells;
    uint32_t nSector = 0;
    for (int c = 0; c < 300; ++c) {
        const bool bSecond = c >= 200;
        SPgc& pgc = set.pgcs[bSecond ? 1 : 0];
        // Frames stay below 25 so that the same value is valid at either rate.
        const int h = c % 3, m = c * 7 % 60, s = c * 13 % 60, f = c % 25;
        if (c % 29 == 3)
            nSector += 5;
        SCell cell{nSector, nSector + 9, c % 4 == 1 ? Time25(h, m, s, f) : Time30(h, m, s, f)};
        // A reversed cell does not advance nSector. The next cell then starts where the last good
        // one ended, and the range has to run on across the skipped cell, unless a gap falls there
        // too.
        if (c % 37 == 5)
            std::swap(cell.nFirst, cell.nLast);
        else
            nSector += 10;
        // The unused cell comes before each entry cell, so program 1 of the second chain enters at
        // cell 2 and program 100 at cell 200. Its nine hours and far sectors would upset the
        // duration and ranges if it were counted.
        if (bSecond)
            pgc.cells.push_back({900000, 900001, Time30(9, 0, 0)});
        pgc.cells.push_back(cell);
        pgc.programMap.push_back(static_cast<uint8_t>(pgc.cells.size()));
        // Program numbers count within their own chain, so they start at 1 again at c = 200.
        const auto chapter = std::make_pair<uint16_t, uint16_t>(bSecond ? 2 : 1,
                                                                static_cast<uint16_t>(pgc.programMap.size()));
        set.titles[0].push_back(chapter);
        aChapterCells.push_back(cell);
        if (c == 50) {
            // The repeat counts as a chapter again. It starts at sectors already covered, so it
            // opens a new range, which chapter 51 then continues.
            set.titles[0].push_back(chapter);
            aChapterCells.push_back(cell);
        }
    }
    // A tick is 1/150 s, which both rates divide evenly: a frame is 6 ticks at 25 fps and 5 at 30
    // fps.
    int64_t nTicks = 0;
    int nChapters = 0;
    std::vector<std::pair<uint32_t, uint32_t>> aRanges;
    for (const SCell& cell : aChapterCells) {
        // Of the 301 entries, 8 are reversed (c = 5, 42, ... 264), which leaves 293 chapters.
        if (cell.nLast < cell.nFirst)
            continue;
        ++nChapters;
        const auto Bcd = [](uint8_t n) { return (n >> 4) * 10 + (n & 0x0F); };
        // The rate sits in the top two bits of the frame byte, so the tens digit has only two bits
        // and needs the mask. Frame 24 at 25 fps is 0x64: 2 * 10 + 4 frames, rate 1, 144 ticks.
        const int nFrames = ((cell.time[3] >> 4) & 3) * 10 + (cell.time[3] & 0x0F);
        nTicks += ((Bcd(cell.time[0]) * 60 + Bcd(cell.time[1])) * 60 + Bcd(cell.time[2])) * 150 +
                  nFrames * ((cell.time[3] >> 6) == 1 ? 6 : 5);
        if (!aRanges.empty() && aRanges.back().first + aRanges.back().second == cell.nFirst)
            aRanges.back().second += cell.nLast - cell.nFirst + 1;
        else
            aRanges.emplace_back(cell.nFirst, cell.nLast - cell.nFirst + 1);
    }
    WriteSet(1, set);
    WriteVmg(1, {{1, 1}});
    const CDVDVmgIfo disc(Ifo("VIDEO_TS.IFO"));
    ASSERT_EQ(disc.GetTitleCount(), 1) << disc.GetError().ToUtf8();
    const CDVDTitle& title = disc.GetTitle(0);
    EXPECT_EQ(title.GetChapterCount(), nChapters);
    EXPECT_EQ(title.GetChapters().size(), static_cast<size_t>(nChapters));
    // Rounding down happens once, on the whole sum. Dropping the fraction of each cell would fall
    // short over this many chapters.
    EXPECT_EQ(title.GetDuration(), nTicks / 150);
    EXPECT_EQ(title.GetRanges(), aRanges);
}

TEST_F(DVDIfoTest, DamagedTablesAndCellsAreSkippedAsThePartsTheyHurt)
{
    // Cells with a gap form two ranges; a program whose map points to cell 0 or past the cells
    // is skipped while another chapter still counts.
    STitleSet set = SimpleTitleSet(2, 100, 60);
    set.pgcs[0].cells[1].nFirst = 150;
    set.pgcs[0].cells[1].nLast = 199;
    // The map is now {1, 2, 0, 9} over two cells, so programs 3 and 4, which the chapters below
    // name, lead to no cell.
    set.pgcs[0].programMap.push_back(0);
    set.pgcs[0].programMap.push_back(9);
    set.titles[0].emplace_back(1, 3);
    set.titles[0].emplace_back(1, 4);
    set.titles[0].emplace_back(2, 1); // no such PGC
    WriteSet(1, set);
    // Title set 3 of two: skipped; the others stay.
    WriteSet(2, SimpleTitleSet(1, 10, 10));
    WriteVmg(2, {{1, 1}, {3, 1}, {2, 1}});
    const CDVDVmgIfo disc(Ifo("VIDEO_TS.IFO"));
    ASSERT_EQ(disc.GetTitleCount(), 2);
    const CDVDTitle& title = disc.GetTitle(0);
    EXPECT_EQ(title.GetChapters().size(), 2u);
    ASSERT_EQ(title.GetRanges().size(), 2u);
    EXPECT_EQ(title.GetRanges()[1], (std::pair<uint32_t, uint32_t>(150, 50)));
    // The skipped entry leaves no hole: the disc's third entry, in set 2, becomes title index 1.
    EXPECT_EQ(disc.GetTitle(1).GetTitleSetNumber(), 2);
}

TEST_F(DVDIfoTest, AMissingTitleSetEmptiesTheTitlesItsTitlesNeed)
{
    WriteSet(1, SimpleTitleSet(1, 10, 10));
    WriteSet(3, SimpleTitleSet(1, 10, 10));
    // Unlike a title that names a set beyond the count, set 2 is within the count of three but has
    // no file. That empties the whole title list, while sets 1 and 3 are still counted as read.
    WriteVmg(3, {{1, 1}, {2, 1}, {3, 1}});
    const CDVDVmgIfo disc(Ifo("VIDEO_TS.IFO"));
    EXPECT_FALSE(disc.IsValid());
    EXPECT_EQ(disc.GetTitleCount(), 0);
    EXPECT_EQ(disc.GetTitleSetCount(), 2);
    EXPECT_NE(disc.GetError().Find(u"Title set 2"), -1) << disc.GetError().ToUtf8();
}

TEST_F(DVDIfoTest, PttTablesOfNoOrTooManyTitlesOrReversedSpansGiveNoChapters)
{
    for (uint32_t nClaimed : {0u, 100u}) {
        std::vector<uint8_t> vts = MakeVtsIfo(SimpleTitleSet(2, 10, 10));
        // The chapter table starts at sector 1 and opens with its title count. The real table has
        // one title and ends at byte 19, far too short for the offsets of 100.
        Put16(vts, kSector, nClaimed);
        ASSERT_TRUE(WriteBytes(VideoTS() / "VTS_01_0.IFO", vts));
        WriteVmg(1, {{1, 1}});
        const CDVDVmgIfo disc(Ifo("VIDEO_TS.IFO"));
        EXPECT_EQ(disc.GetTitleCount(), 0) << nClaimed << " titles claimed";
    }
    // Two titles whose second starts before the first: the first's span is reversed.
    STitleSet set = SimpleTitleSet(2, 10, 10);
    set.titles.push_back({{1, 1}});
    std::vector<uint8_t> vts = MakeVtsIfo(set);
    // Bytes 8 and 12 of the table hold the offsets of the two titles' chapter lists. The first
    // list starts at 16, so an offset of 4 for the second puts the first one's end before its
    // start.
    Put32(vts, kSector + 12, 4);
    ASSERT_TRUE(WriteBytes(VideoTS() / "VTS_01_0.IFO", vts));
    WriteVmg(1, {{1, 1}});
    EXPECT_EQ(CDVDVmgIfo(Ifo("VIDEO_TS.IFO")).GetTitleCount(), 0);
}

TEST_F(DVDIfoTest, TruncatedGarbageAndOversizedFilesGiveNoTitlesAndAReason)
{
    const std::vector<uint8_t> vts = MakeVtsIfo(SimpleTitleSet(3, 10, 10));
    const std::vector<uint8_t> vmg = MakeVmgIfo(1, {{1, 1}});
    WriteVmg(1, {{1, 1}});
    // Cut at every sector and inside the headers: never a read past the data.
    for (size_t nLength : {size_t{0}, size_t{100}, size_t{2047}, size_t{2048}, size_t{4096}, vts.size() - 2048}) {
        // A cut at 2048 keeps a header whose pointers lead to sectors that are gone; one at 4096
        // keeps the chapter table but loses the program chains.
        ASSERT_TRUE(WriteBytes(VideoTS() / "VTS_01_0.IFO",
                               std::vector<uint8_t>(vts.begin(), vts.begin() + static_cast<long>(nLength))));
        const CDVDVmgIfo disc(Ifo("VIDEO_TS.IFO"));
        EXPECT_EQ(disc.GetTitleCount(), 0) << nLength;
        EXPECT_FALSE(disc.GetError().IsEmpty());
    }
    // A small corpus of damaged copies: random bytes over the tables, every pointer field.
    std::mt19937 random(91);
    // The generator's seed is fixed, so a failing copy comes back on the next run.
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> damaged = vts;
        // Only bytes past the first sector are hit, which keeps the header readable and takes the
        // parser into the tables.
        for (int n = 0; n < 8; ++n)
            damaged[kSector + random() % (damaged.size() - kSector)] = static_cast<uint8_t>(random());
        // A random 32-bit sector number can pass 32 bits once it is multiplied by 2,048.
        if (i % 4 == 0)
            Put32(damaged, 0x0CC, random());
        // The file has three sectors, so 0 points the chapter table at the header itself and 3
        // just past the end.
        if (i % 4 == 1)
            Put32(damaged, 0x0C8, random() % 4);
        ASSERT_TRUE(WriteBytes(VideoTS() / "VTS_01_0.IFO", damaged));
        const CDVDVmgIfo disc(Ifo("VIDEO_TS.IFO"));
        // Some copies still parse, so no title count is expected, only a bound on what damage can
        // make of a chapter list.
        for (int t = 0; t < disc.GetTitleCount(); ++t)
            EXPECT_LE(disc.GetTitle(t).GetChapters().size(), 16384u);
    }
    // The title set is whole again, so what fails next can only come from VIDEO_TS.IFO.
    ASSERT_TRUE(WriteBytes(VideoTS() / "VTS_01_0.IFO", vts));
    std::vector<uint8_t> garbage(4096);
    for (uint8_t& b : garbage)
        b = static_cast<uint8_t>(random());
    ASSERT_TRUE(WriteBytes(VideoTS() / "VIDEO_TS.IFO", garbage));
    EXPECT_EQ(CDVDVmgIfo(Ifo("VIDEO_TS.IFO")).GetTitleCount(), 0);
    std::vector<uint8_t> huge = vmg;
    // The start is still a valid IFO, padded to one byte over the limit, so size is the only
    // ground for refusal.
    huge.resize(kMaxIfoBytes + 1);
    ASSERT_TRUE(WriteBytes(VideoTS() / "VIDEO_TS.IFO", huge));
    const CDVDVmgIfo tooLarge(Ifo("VIDEO_TS.IFO"));
    EXPECT_EQ(tooLarge.GetTitleCount(), 0);
    EXPECT_NE(tooLarge.GetError().Find(u"too large"), -1);
    // Stream counts beyond what a title set can have.
    std::vector<uint8_t> counts = vts;
    counts[0x203] = 9;
    ASSERT_TRUE(WriteBytes(VideoTS() / "VIDEO_TS.IFO", vmg));
    ASSERT_TRUE(WriteBytes(VideoTS() / "VTS_01_0.IFO", counts));
    EXPECT_EQ(CDVDVmgIfo(Ifo("VIDEO_TS.IFO")).GetTitleCount(), 0);
}

TEST_F(DVDIfoTest, AnUnreadableIfoIsReadFromItsBackupCopy)
{
    ASSERT_TRUE(WriteDVDFolder(HomePath() / "dvd", {{40, 20}}));
    const std::filesystem::path videoTS = HomePath() / "dvd" / "VIDEO_TS";
    const CWString strVmg = CWString::FromUtf8((videoTS / "VIDEO_TS.IFO").string());
    const int nChapters = static_cast<int>(CDVDVmgIfo(strVmg).GetTitle(0).GetChapters().size());
    ASSERT_EQ(nChapters, 2);
    // Both IFOs cut short, a sector each, as a scratched disc reads them.
    for (const char* pszName : {"VIDEO_TS.IFO", "VTS_01_0.IFO"}) {
        std::vector<uint8_t> cut = ReadBytes(videoTS / pszName);
        // The first sector keeps its identifier, so the file opens and looks like an IFO; the
        // fallback has to follow from the missing tables.
        cut.resize(kSector);
        ASSERT_TRUE(WriteBytes(videoTS / pszName, cut));
    }
    const CDVDVmgIfo disc(strVmg);
    EXPECT_TRUE(disc.IsValid()) << disc.GetError().ToUtf8();
    ASSERT_EQ(disc.GetTitleCount(), 1);
    EXPECT_EQ(static_cast<int>(disc.GetTitle(0).GetChapters().size()), nChapters);
    // The paths still name the .IFO files although the data came from the .BUP copies.
    EXPECT_EQ(disc.GetPath(), strVmg);
    EXPECT_EQ(disc.GetTitleSet(0).GetPath(), CWString::FromUtf8((videoTS / "VTS_01_0.IFO").string()));
    // A damaged backup too: no titles, and the IFO's own reason.
    ASSERT_TRUE(WriteBytes(videoTS / "VTS_01_0.BUP", std::vector<uint8_t>(kSector, 0)));
    // VIDEO_TS.IFO is still read from its good backup here; title set 1 is the one with neither
    // copy usable.
    const CDVDVmgIfo damaged(strVmg);
    EXPECT_EQ(damaged.GetTitleCount(), 0);
    EXPECT_FALSE(damaged.GetError().IsEmpty());
}

// A disc whose IFOs are gone, their .BUP copies left, is still a DVD and reads from the copies.
TEST_F(DVDIfoTest, AMissingIfoIsReadFromItsBackupCopy)
{
    ASSERT_TRUE(WriteDVDFolder(HomePath() / "dvd", {{40, 20}}));
    const std::filesystem::path videoTS = HomePath() / "dvd" / "VIDEO_TS";
    std::filesystem::remove(videoTS / "VIDEO_TS.IFO");
    std::filesystem::remove(videoTS / "VTS_01_0.IFO");
    const CWString strFolder = CWString::FromUtf8(videoTS.string() + "/");
    CWString strDVD;
    ASSERT_TRUE(GetDVDFolderOfPath(strDVD, strFolder));
    EXPECT_EQ(strDVD, strFolder);
    const CWString strVmg = GetDVDIfoFilename(strDVD);
    // The name given is the .IFO's even though only the .BUP exists; the parser turns to the copy
    // itself.
    EXPECT_EQ(strVmg, CWString::FromUtf8((videoTS / "VIDEO_TS.IFO").string()));
    const CDVDVmgIfo disc(strVmg);
    EXPECT_TRUE(disc.IsValid()) << disc.GetError().ToUtf8();
    ASSERT_EQ(disc.GetTitleCount(), 1);
    EXPECT_EQ(static_cast<int>(disc.GetTitle(0).GetChapters().size()), 2);
    // Without the copy either, there is no DVD.
    std::filesystem::remove(videoTS / "VIDEO_TS.BUP");
    // The title set's .BUP and the VOBs are still there, so they alone do not make the folder a
    // DVD.
    EXPECT_FALSE(GetDVDFolderOfPath(strDVD, strFolder));
    EXPECT_EQ(GetDVDIfoFilename(strFolder), CWString());
}

TEST_F(DVDIfoTest, TitleSetFilesAreFoundWithoutCase)
{
    // The parser looks for VTS_01_0.IFO, so on a case-sensitive file system an exact-name open
    // would miss this file.
    ASSERT_TRUE(WriteBytes(VideoTS() / "vts_01_0.ifo", MakeVtsIfo(SimpleTitleSet(1, 10, 10))));
    WriteVmg(1, {{1, 1}});
    EXPECT_EQ(CDVDVmgIfo(Ifo("VIDEO_TS.IFO")).GetTitleCount(), 1);
}

} // namespace
