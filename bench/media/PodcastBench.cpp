// The podcast engine's hot paths, each beside its yardstick in the same run:
// - a 4 MB feed of 5,000 items parsed to episodes, against pugixml's bare load of the same
//   bytes (goal: at most 2x), and against that load plus one pass over the items' texts, the
//   floor of the work (goal: at most 2.5x);
// - UpdateDB of those 5,000 episodes into a library of 100,000 records, against the batch
//   AddFile of 5,000 small tagged files into a library of as many (goal: at most 1.5x);
// - TallyAndPurge over 50,000 downloaded episodes, and ScheduleDownload's pass over 200 feeds of
//   500 episodes, against one pass over the same records (goal: at most 5x each).

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/AddFileBatch.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastScheduler.h"
#include "support/BenchSupport.h"
#include "support/TagFixtures.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kFeedItems = 5000;
constexpr int kPurgeEpisodes = 50000;
constexpr int kScheduleFeeds = 200;
constexpr int kEpisodesPerFeed = 500;
// Not constexpr like the counts above: the number comes from a call, with 100,000 as its argument.
const int kLibraryRecords = BenchRecordCount(100000);

// Each item is about 790 bytes, 560 of them padding in the description, so 5,000 items come to
// roughly 4 MB. The padding sets the feed's size: changing it shifts the balance between bytes to
// scan and items to build.
std::string MakeFeedText()
{
    std::string strText = "<?xml version=\"1.0\"?><rss xmlns:itunes=\"x\"><channel><title>Bench Feed</title>"
                          "<description>A feed of many items.</description>";
    const std::string strPadding(560, 'x');
    // The day runs from 1 to 28 and starts over (item 27 is dated the 28th, item 28 the 1st), so
    // each date is a valid one in November and many items share a date.
    for (int i = 0; i < kFeedItems; ++i) {
        const std::string strNumber = std::to_string(i);
        strText += "<item><title>Episode " + strNumber + "</title><pubDate>" + std::to_string(1 + i % 28) +
                   " Nov 2026 10:00:00 GMT</pubDate><description>" + strPadding +
                   "</description><enclosure url=\"http://bench.invalid/" + strNumber +
                   ".mp3\" type=\"audio/mpeg\" length=\"1234567\"/><itunes:duration>12:34</itunes:duration></item>";
    }
    return strText + "</channel></rss>";
}

// Built on the first call and kept, so the rows share the same bytes. The rows that parse it fetch
// it before their loop or while the clock is paused, which keeps the building out of the measured
// time.
const std::string& FeedText()
{
    static const std::string s_strText = MakeFeedText();
    return s_strText;
}

// A library in a home of its own, with the podcast fields, for the run.
struct SBenchLibrary {
    // Declared before the core on purpose of order: members are destroyed in reverse, so the core
    // goes while its home folder object still exists.
    CBenchFolder home{"halvora-podcast", true};
    std::unique_ptr<CHVDBCore> spCore = std::make_unique<CHVDBCore>();
    bool bLoaded = false;
    // A failed load leaves bLoaded false and adds no fields. Each row has to check it before it
    // touches GetHVDB(), and the fields are in place before a row makes its first record.
    SBenchLibrary()
    {
        std::filesystem::create_directories(home.GetPath() / "Library");
        bLoaded = spCore->LoadLibrary(u"Bench", CWString::FromUtf8((home.GetPath() / "Library").string() + "/"), false,
                                      -1) == eLibraryLoaded;
        if (bLoaded)
            GetHVDB()->GetFieldArray()->AddPodcastFields();
    }
};

// The bytes as the worker hands them to the feed, parsed and read into episodes.
void BM_ParseFeedToEpisodes(benchmark::State& state)
{
    const std::string& strText = FeedText();
    CPodcast podcast;
    auto spFeed = std::make_shared<CPodcastFeed>(&podcast, u"Bench", u"http://bench.invalid/feed.xml");
    // The document is new in each iteration, so making and freeing it is part of the time, as it
    // is in the pugixml rows. The feed object is the same throughout: from the second iteration
    // on, ParseChannel meets a feed that has been parsed before.
    for (auto _ : state) {
        CXmlDocument document;
        CWString strError;
        if (!document.ParseUtf8(strText) || !spFeed->ParseChannel(document, strError)) {
            state.SkipWithError("the feed did not parse");
            return;
        }
        benchmark::DoNotOptimize(spFeed->GetEpisodes().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FeedText().size()));
}
BENCHMARK(BM_ParseFeedToEpisodes)->Unit(benchmark::kMillisecond);

void BM_PugixmlBareLoad(benchmark::State& state)
{
    const std::string& strText = FeedText();
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer parses a copy of its own, so the shared text is intact for the next
        // iteration. An in-place load would write into it.
        benchmark::DoNotOptimize(document.load_buffer(strText.data(), strText.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(strText.size()));
}
BENCHMARK(BM_PugixmlBareLoad)->Unit(benchmark::kMillisecond);

// The floor of the feed's work: pugixml's load of the same bytes and one pass over every item's
// element texts and attributes, as UTF-16 (goal for BM_ParseFeedToEpisodes: at most 2.5x this).
void BM_PugixmlLoadAndItemTexts(benchmark::State& state)
{
    const std::string& strText = FeedText();
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(strText.data(), strText.size())) {
            state.SkipWithError("the feed did not load");
            return;
        }
        // The summed lengths have no use as a number. They give the conversions a result that
        // DoNotOptimize can hold on to, so the compiler cannot drop the pass.
        size_t nUnits = 0;
        for (const pugi::xml_node item : document.child("rss").child("channel").children("item")) {
            // An item has five child elements, and the enclosure among them carries three
            // attributes: eight conversions an item, 40,000 a pass. The enclosure's own text is
            // empty; what it tells is in its attributes, hence the inner loop.
            for (const pugi::xml_node child : item.children()) {
                nUnits += CWString::FromUtf8(child.child_value()).GetLength();
                for (const pugi::xml_attribute attribute : child.attributes())
                    nUnits += CWString::FromUtf8(attribute.value()).GetLength();
            }
        }
        benchmark::DoNotOptimize(nUnits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(strText.size()));
}
BENCHMARK(BM_PugixmlLoadAndItemTexts)->Unit(benchmark::kMillisecond);

// Records of ordinary songs, as a library holds them beside its podcasts.
void AddLibraryRecords(int nCount)
{
    HVDB* pDatabase = GetHVDB();
    // Held once around the whole loop, not taken again for each record.
    CScopedLock lock(pDatabase->GetLock());
    for (int i = 0; i < nCount; ++i) {
        CMediaFile* pRecord = pDatabase->GetFileMap()->CreateFile(kSourceLibrary, 0x1);
        // Twelve songs share an album folder and 997 artist names take turns. Record 1000 is
        // /music/Album 83/1000.mp3 by "Artist 3", since 1000 / 12 is 83 and 1000 % 997 is 3.
        const std::string strNumber = std::to_string(i);
        (void)pRecord->SetString(
            u"Filename", CWString::FromUtf8("/music/Album " + std::to_string(i / 12) + "/" + strNumber + ".mp3"),
            false);
        (void)pRecord->SetString(u"Name", CWString::FromUtf8("Song " + strNumber), false);
        (void)pRecord->SetString(u"Artist", CWString::FromUtf8("Artist " + std::to_string(i % 997)), false);
        (void)pRecord->SetInt64(u"File Size", 4000000, false);
    }
}

// The parsed feed's episodes into the library, each run under a feed address of its own so that
// every run makes its 5,000 records.
void BM_UpdateDBIntoLibrary(benchmark::State& state)
{
    SBenchLibrary library;
    if (!library.bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    AddLibraryRecords(kLibraryRecords);
    CPodcast podcast;
    (void)podcast.ReadConfiguration();
    int nRun = 0;
    for (auto _ : state) {
        // Parsing and registering the feed stay outside the clock, so that UpdateDB is the work
        // compared with the batch AddFile.
        state.PauseTiming();
        auto spFeed = std::make_shared<CPodcastFeed>(
            &podcast, u"Bench", CWString::FromUtf8("http://bench.invalid/feed" + std::to_string(nRun++) + ".xml"));
        CXmlDocument document;
        CWString strError;
        if (!document.ParseUtf8(FeedText()) || !spFeed->ParseChannel(document, strError)) {
            state.SkipWithError("the feed did not parse");
            return;
        }
        // The text was parsed here and not fetched, so the row sets this mark itself before
        // UpdateDB.
        spFeed->loaded = 1;
        podcast.AddFeed(spFeed);
        state.ResumeTiming();
        if (!spFeed->UpdateDB(false)) {
            state.SkipWithError("no record was made");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFeedItems);
}
// The count is fixed because each run leaves its records in the library: the first meets 100,000
// songs by default, the second 5,000 episodes more, the third 10,000 more. A free count would let
// the library grow with the speed of the machine.
BENCHMARK(BM_UpdateDBIntoLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// The batch AddFile of as many small tagged songs into a library of as many records.
void BM_AddFileIntoLibrary(benchmark::State& state)
{
    SBenchLibrary library;
    if (!library.bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    AddLibraryRecords(kLibraryRecords);
    const std::filesystem::path folder = library.home.GetPath() / "songs";
    std::vector<CWString> aNames;
    // Three folders of 5,000 songs, one for each of the three iterations set at the registration
    // below. The two numbers belong together: a fourth iteration would find no names left and time
    // an empty batch, yet count 5,000 items.
    for (int nRun = 0; nRun < 3; ++nRun) {
        std::filesystem::create_directories(folder / std::to_string(nRun));
        for (int i = 0; i < kFeedItems; ++i) {
            const std::filesystem::path path = folder / std::to_string(nRun) / (std::to_string(i) + ".mp3");
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, well before AddFile reads it.
            std::ofstream(path, std::ios::binary)
                << TaggedMp3Bytes("Song " + std::to_string(i), "Artist " + std::to_string(i % 37), "Album");
            aNames.push_back(CWString::FromUtf8(path.string()));
        }
    }
    CMediaDatabase* pMFDB = GetHVDB()->GetMFDB();
    size_t nNext = 0;
    for (auto _ : state) {
        // The batch lives for one iteration, so whatever its destructor does is timed with the
        // adds.
        CAddFileBatch batch(GetHVDB());
        // nNext carries on from one iteration to the next: the first takes names 0 to 4,999, the
        // second 5,000 to 9,999. No file is added twice, which would be a different path from
        // adding a new one.
        for (int i = 0; i < kFeedItems && nNext < aNames.size(); ++i) {
            if (!pMFDB->AddFile(aNames[nNext++], nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0,
                                0, 0, false)) {
                state.SkipWithError("AddFile failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFeedItems);
}
BENCHMARK(BM_AddFileIntoLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// Downloaded episodes of one feed, all within its limits (so the tally keeps them all).
void AddDownloadedEpisodes(const CWString& strFeedUrl, int nCount, uint32_t nFlags)
{
    HVDB* pDatabase = GetHVDB();
    CScopedLock lock(pDatabase->GetLock());
    // Read once, so the episodes' dates lie whole days apart: number 301 is dated one day back, as
    // 301 % 300 is 1, and none is older than 299 days.
    const double dNow = GetLocalTimeAsDate().GetValue();
    for (int i = 0; i < nCount; ++i) {
        CMediaFile* pRecord = pDatabase->GetFileMap()->CreateFile(kSourceLibrary, nFlags);
        const std::string strNumber = std::to_string(i);
        (void)pRecord->SetString(u"Filename", strFeedUrl + CWString::FromUtf8("/" + strNumber + ".mp3"), false);
        (void)pRecord->SetString(u"Feed URL", strFeedUrl, false);
        (void)pRecord->SetString(u"Episode URL", strFeedUrl + CWString::FromUtf8("#" + strNumber), false);
        (void)pRecord->SetInt64(u"File Size", 1000, false);
        (void)pRecord->SetDateTime(u"Date", dNow - i % 300, false);
    }
}

// The yardstick for both scheduler rows: it gathers the episodes and reads a number, a date and a
// text from each. Gathering them is inside the measured time. The sum it returns means nothing and
// only keeps the reads from being optimised away.
int64_t OnePassOverEpisodes()
{
    HVDB* pDatabase = GetHVDB();
    CScopedLock lock(pDatabase->GetLock());
    CMediaInfoArray files(pDatabase);
    // The mask shares bits with both sets of flags the rows give their records, 0x401 and 0x400.
    CMediaInfoArray::FillFromFileMap(files, pDatabase->GetFileMap(), 0xD01);
    int64_t nBytes = 0;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pRecord = files.GetFileAt(i);
        nBytes += pRecord->GetInt64(u"File Size") + static_cast<int64_t>(pRecord->GetDateTime(u"Date"));
        nBytes += pRecord->GetString(u"Feed URL").GetLength();
    }
    return nBytes;
}

void BM_TallyAndPurge(benchmark::State& state)
{
    SBenchLibrary library;
    if (!library.bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    CPodcast podcast;
    (void)podcast.ReadConfiguration();
    // The feed's address has to be the one the records below carry in "Feed URL", as that is what
    // ties them to it.
    podcast.AddFeed(std::make_shared<CPodcastFeed>(&podcast, u"Bench", u"/bench/feed"));
    // The limit equals the number of episodes, so none is over it and each iteration meets the
    // same 50,000 records. With a lower limit the first pass could purge some and leave less work
    // for the rest. It is set after ReadConfiguration, so that what is read there does not replace
    // it.
    podcast.downloadSettings.Set(u"purge_max_episodes", kPurgeEpisodes);
    AddDownloadedEpisodes(u"/bench/feed", kPurgeEpisodes, 0x1 | 0x400);
    CPodcastScheduler scheduler(&podcast);
    for (auto _ : state)
        scheduler.TallyAndPurge();
}
BENCHMARK(BM_TallyAndPurge)->Unit(benchmark::kMillisecond);

void BM_OnePassOverPurgeEpisodes(benchmark::State& state)
{
    SBenchLibrary library;
    if (!library.bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    // The same address, count and flags as in BM_TallyAndPurge: change them together, or the ratio
    // of the two rows compares different work.
    AddDownloadedEpisodes(u"/bench/feed", kPurgeEpisodes, 0x1 | 0x400);
    for (auto _ : state)
        benchmark::DoNotOptimize(OnePassOverEpisodes());
}
BENCHMARK(BM_OnePassOverPurgeEpisodes)->Unit(benchmark::kMillisecond);

// 200 feeds of 500 episodes not downloaded, none of which may start (beyond "auto_max_episodes").
void BM_ScheduleDownloadPass(benchmark::State& state)
{
    SBenchLibrary library;
    if (!library.bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    CPodcast podcast;
    (void)podcast.ReadConfiguration();
    // The items are the same for each feed, so their text is built once; the loop below only
    // changes the host in it.
    std::string strItems;
    for (int i = 0; i < kEpisodesPerFeed; ++i)
        strItems += "<item><title>E" + std::to_string(i) + "</title><enclosure url=\"http://e.invalid/" +
                    std::to_string(i) + ".mp3\"/></item>";
    for (int nFeed = 0; nFeed < kScheduleFeeds; ++nFeed) {
        const std::string strFeed = "http://f.invalid/" + std::to_string(nFeed);
        auto spFeed = std::make_shared<CPodcastFeed>(&podcast, CWString::FromUtf8(strFeed),
                                                     CWString::FromUtf8(strFeed));
        CXmlDocument document;
        CWString strError;
        std::string strText = "<rss><channel><title>F</title>" + strItems + "</channel></rss>";
        for (size_t nAt = strText.find("e.invalid"); nAt != std::string::npos; nAt = strText.find("e.invalid", nAt + 1))
            strText.replace(nAt, 1, std::to_string(nFeed % 10));
        if (!document.Parse(CWString::FromUtf8(strText)) || !spFeed->ParseChannel(document, strError)) {
            state.SkipWithError("a feed did not parse");
            return;
        }
        spFeed->loaded = 1;
        (void)spFeed->UpdateDB(false);
        podcast.AddFeed(spFeed);
    }
    // One moment for all iterations, so the episodes' age does not shift from pass to pass.
    const double dNow = GetLocalTimeAsDate().GetValue();
    for (auto _ : state) {
        // The candidate starts empty in each pass and the same pointer is handed to feed after
        // feed. The row runs this analysis itself, without a CPodcastScheduler, so that deciding
        // is timed and no download is begun.
        std::shared_ptr<CPodcastItem> spBest;
        for (const auto& spFeed : podcast.GetFeeds())
            spFeed->AnalyzeFeedAndEpisodes(dNow, 0, spBest, -1, true);
        benchmark::DoNotOptimize(spBest.get());
    }
}
BENCHMARK(BM_ScheduleDownloadPass)->Unit(benchmark::kMillisecond);

void BM_OnePassOverScheduleEpisodes(benchmark::State& state)
{
    SBenchLibrary library;
    if (!library.bLoaded) {
        state.SkipWithError("no library");
        return;
    }
    // 200 feeds of 500 make 100,000 records, as many episodes as BM_ScheduleDownloadPass analyses.
    // They are written straight to the library, without feed objects, since the pass reads records
    // only.
    for (int nFeed = 0; nFeed < kScheduleFeeds; ++nFeed)
        AddDownloadedEpisodes(CWString::FromUtf8("http://f.invalid/" + std::to_string(nFeed)), kEpisodesPerFeed, 0x400);
    for (auto _ : state)
        benchmark::DoNotOptimize(OnePassOverEpisodes());
}
BENCHMARK(BM_OnePassOverScheduleEpisodes)->Unit(benchmark::kMillisecond);

} // namespace
