// Grouping an artist page's tracks under their albums: 30 albums of 10 tracks (300 tracks in
// all, the tracks shuffled across the page) through VXStoreListCtrl::BuildAlbumGroups, the work
// the list does after each fill, against a plain one-pass hash grouping of the same records in
// the same order (albums newest first, each album's tracks by disc, track and name, the same
// headings and years). Goal: at most 1.5x the plain grouping. Its floor is reading the fields
// both need from the records.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "store/framework/StoreFields.h"
#include "store/framework/WebStores.h"
#include "store/pages/StoreNavigator.h"
#include "store/views/StoreListCtrl.h"
#include "support/BenchSupport.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

// Albums on the shared page, each with kGroupingTracksPerAlbum tracks. All the benchmarks below
// work on the one SBenchGroupingPage: the list's grouping, the plain one, the bare field reads,
// and the two groupings side by side for the ratio.
constexpr int kGroupingAlbums = 30;
constexpr int kGroupingTracksPerAlbum = 10;

// A store with a catalog but no service behind it: its queries return 0 and add nothing, so the
// page's albums and tracks are the ones SBenchGroupingPage appends by hand.
class CBenchGroupingStore final : public WebStore {
public:
    CBenchGroupingStore() : WebStore(nullptr, u"Bench Grouping") {}
    ~CBenchGroupingStore() override { SetPageState(nullptr); }
    bool HasStoreDatabase() override { return true; }
    int RunQuery(VXStoreQuery&, CMediaInfoArray&) override { return 0; }
};

struct SBenchGroupingPage {
    SBenchGroupingPage()
    {
        // The notification window exists before the page is opened, since opening may start
        // threads and the loop below waits for them through messages.
        CThreadNotificationWindow::EnsureCreated();
        HVDB* pCatalog = store.GetStoreDatabase(true);
        store.DeclareCatalogFields(*pCatalog, false);
        navigator.Navigate(VXStoreLink(kStoreLinkKindArtist, 1, CWString()));
        navigator.OpenCurrent(CWString());
        VXStoreContentInformation& content = *navigator.GetCurrentContent();
        MSG msg{};
        // Messages are handled until the page has no threads left, so its own loading is over
        // before the lists are filled. GetMessageW returns 0 on a quit message and -1 on an error,
        // and both end the wait.
        while (content.HasThreads() && GetMessageW(&msg, nullptr, 0, 0) > 0)
            (void)DispatchMessageW(&msg);
        std::vector<int> aTrackKeys;
        for (int nAlbum = 0; nAlbum < kGroupingAlbums; ++nAlbum) {
            // The album record and its tracks carry the same id, and the plain grouping joins them
            // by it.
            const CWString strId = CWString::FormatNew(u"AL%d", nAlbum);
            content.Albums().Append(
                AddRecord({{kStoreFieldAlbumId, strId},
                           {u"Album", CWString::FormatNew(u"Album %d", nAlbum)},
                           {u"Date", ParseDateText(CWString::FormatNew(u"%d-05-01", 1980 + nAlbum))},
                           {u"Artist", u"Harbour Lights"},
                           {u"Store Field: Number Of Tracks", CWString::FormatNew(u"%d", kGroupingTracksPerAlbum)}}));
            // Tracks 0 to 5 become disc 1, numbers 1 to 6, and tracks 6 to 9 become disc 2,
            // numbers 1 to 4. Track 7, for example, is disc 2, number 1 + 7 % 6 = 2.
            for (int nTrack = 0; nTrack < kGroupingTracksPerAlbum; ++nTrack)
                aTrackKeys.push_back(AddRecord({{kStoreFieldAlbumId, strId},
                                                {u"Name", CWString::FormatNew(u"Song %d-%d", nAlbum, nTrack)},
                                                {u"Disc #", CWString::FormatNew(u"%d", 1 + nTrack / 6)},
                                                {u"Track #", CWString::FormatNew(u"%d", 1 + nTrack % 6)}}));
        }
        // The fixed seed gives the same mixed order on every run of the same build, so results can
        // be compared between runs.
        std::mt19937 random(7);
        std::shuffle(aTrackKeys.begin(), aTrackKeys.end(), random);
        for (const int nKey : aTrackKeys)
            content.Tracks().Append(nKey);
        // The first grouping picks the recommended songs; every later one reuses them.
        std::vector<SStoreAlbumGroup> aGroups;
        (void)list.BuildAlbumGroups(aGroups);
    }

    // Makes one catalog record, writes the given fields as text and returns its key, which is what
    // the page's lists are filled with.
    int AddRecord(const std::vector<std::pair<const char16_t*, CWString>>& aFields)
    {
        CMediaFile* pRecord = store.GetStoreDatabase(true)->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
        for (const auto& [pszField, strValue] : aFields)
            (void)pRecord->SetString(pszField, strValue, false);
        return pRecord->GetKey();
    }

    // The order of these members matters: the navigator is built from the store, and the list from
    // the store's catalog and the navigator. They are destroyed in the opposite order.
    CBenchFolder home{"halvora-store-grouping", true};
    CBenchGroupingStore store;
    VXStoreNavigator navigator{&store};
    VXStoreListCtrl list{store.GetStoreDatabase(true), &navigator};
};

SBenchGroupingPage& GroupingPage()
{
    // Built by whichever benchmark asks first and then shared, so both groupings work on the same
    // records, the same shuffle and the same recommended songs.
    static SBenchGroupingPage page;
    return page;
}

int GroupedTrackCount(const std::vector<SStoreAlbumGroup>& aGroups)
{
    // Counts the files of every group, so a song in the recommended group is counted there and
    // again under its album. Equal "tracks" counters show that both groupings placed the same
    // number of rows.
    int nCount = 0;
    for (const SStoreAlbumGroup& group : aGroups)
        nCount += group.files.GetCount();
    return nCount;
}

void BM_StoreListGrouping(benchmark::State& state)
{
    SBenchGroupingPage& page = GroupingPage();
    // Kept outside the loop, so later passes can reuse the vector's storage.
    std::vector<SStoreAlbumGroup> aGroups;
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.list.BuildAlbumGroups(aGroups));
        benchmark::ClobberMemory();
    }
    state.counters["tracks"] = GroupedTrackCount(aGroups);
}
BENCHMARK(BM_StoreListGrouping)->Unit(benchmark::kMicrosecond);

// The sort values are read from the record once and kept here, so comparing two tracks does not go
// back to the catalog.
struct SPlainTrack {
    int nKey;
    int nDisc;
    int nTrack;
    CWString strName;
};

// The same groups by hand: the albums sorted on their read values, the tracks hashed by album
// once, each album's tracks sorted; the recommended songs are the page's list as it stands.
void PlainHashGrouping(VXStoreContentInformation& content, CExpression& year, std::vector<SStoreAlbumGroup>& aGroups)
{
    HVDB* pCatalog = content.Albums().GetDatabase();
    aGroups.clear();
    const CMediaInfoArray& albums = content.Albums();
    // Positions are sorted instead of the albums themselves, so the page's list stays as it is and
    // the dates and names read below are found by the same index.
    std::vector<int> aOrder(albums.GetCount());
    std::vector<double> adDates(albums.GetCount());
    std::vector<CWString> astrAlbums(albums.GetCount());
    for (int i = 0; i < albums.GetCount(); ++i) {
        aOrder[i] = i;
        adDates[i] = albums.GetFileAt(i)->GetNumber(u"Date");
        astrAlbums[i] = albums.GetFieldByNameAt(i, u"Album");
    }
    // Later dates come first and equal dates fall back to the name. Here album 29, dated 2009,
    // leads and album 0, dated 1980, comes last.
    std::sort(aOrder.begin(), aOrder.end(), [&](int a, int b) {
        return adDates[a] != adDates[b] ? adDates[a] > adDates[b] : astrAlbums[a] < astrAlbums[b];
    });
    // The artist's name is written out and has to match the "Artist" value SBenchGroupingPage
    // gives its albums, or the two headings would differ.
    SStoreAlbumGroup recommended{CWString::FormatNew(u"Recommended %s Songs", u"Harbour Lights"), CWString(),
                                 kStoreListRecommendedRows, CMediaInfoArray(pCatalog)};
    // The end of the range is an index, hence the -1: three songs give 0 to 2. Without a section
    // list the group keeps its heading and has no files.
    if (const CMediaInfoArray* pRecommended = content.GetSectionList(eSectionRecommendedTracks))
        recommended.files.CopyRange(*pRecommended, 0,
                                    std::min(pRecommended->GetCount(), kStoreListRecommendedRows) - 1);
    aGroups.push_back(std::move(recommended));

    const CMediaInfoArray& tracks = content.Tracks();
    std::unordered_map<std::u16string, std::vector<SPlainTrack>> mapByAlbum;
    // One pass puts each track under its album's id, so the work grows with the number of tracks
    // and not with albums times tracks.
    for (int i = 0; i < tracks.GetCount(); ++i)
        mapByAlbum[tracks.GetFieldByNameAt(i, kStoreFieldAlbumId).GetString()].push_back(
            {tracks.GetKeyAt(i), ParseLeadingInt(tracks.GetFieldByNameAt(i, u"Disc #").View()),
             ParseLeadingInt(tracks.GetFieldByNameAt(i, u"Track #").View()), tracks.GetFieldByNameAt(i, u"Name")});
    for (const int nAlbum : aOrder) {
        SStoreAlbumGroup group{
            astrAlbums[nAlbum], year.Evaluate(albums.GetFileAt(nAlbum)),
            ParseLeadingInt(albums.GetFieldByNameAt(nAlbum, u"Store Field: Number Of Tracks").View()),
            CMediaInfoArray(pCatalog)};
        // find is used because operator[] would add an entry for an album without tracks. Such an
        // album still gets its group, with no files; a track whose id matches no album lands in no
        // group.
        const auto it = mapByAlbum.find(albums.GetFieldByNameAt(nAlbum, kStoreFieldAlbumId).GetString());
        if (it != mapByAlbum.end()) {
            // Disc decides first, then track number, then name, so disc 2, track 1 follows disc 1,
            // track 6. This order also undoes the page's shuffle.
            std::sort(it->second.begin(), it->second.end(), [](const SPlainTrack& a, const SPlainTrack& b) {
                if (a.nDisc != b.nDisc)
                    return a.nDisc < b.nDisc;
                return a.nTrack != b.nTrack ? a.nTrack < b.nTrack : a.strName < b.strName;
            });
            for (const SPlainTrack& track : it->second)
                group.files.Append(track.nKey);
        }
        // Moved, not copied, so the group's file list need not be duplicated; group is not used
        // after this.
        aGroups.push_back(std::move(group));
    }
}

void BM_PlainHashGrouping(benchmark::State& state)
{
    SBenchGroupingPage& page = GroupingPage();
    // The expression is made once, outside the loop, so the timing covers evaluating it for each
    // album but not creating it.
    CExpression year(page.store.GetStoreDatabase(true), u"FormatDate([Date, 0], Year, Unknown year)");
    std::vector<SStoreAlbumGroup> aGroups;
    for (auto _ : state) {
        PlainHashGrouping(*page.navigator.GetCurrentContent(), year, aGroups);
        benchmark::DoNotOptimize(aGroups.data());
        benchmark::ClobberMemory();
    }
    state.counters["tracks"] = GroupedTrackCount(aGroups);
}
BENCHMARK(BM_PlainHashGrouping)->Unit(benchmark::kMicrosecond);

// The floor: the fields both read from the records, and nothing done with them.
void BM_GroupingFieldReads(benchmark::State& state)
{
    SBenchGroupingPage& page = GroupingPage();
    VXStoreContentInformation& content = *page.navigator.GetCurrentContent();
    for (auto _ : state) {
        // Each pass makes 4 reads for each of 30 albums and 4 for each of 300 tracks, 1,320 in
        // all. A field added to the plain grouping belongs here too, or this stops being its
        // floor.
        const CMediaInfoArray& albums = content.Albums();
        for (int i = 0; i < albums.GetCount(); ++i) {
            benchmark::DoNotOptimize(albums.GetFileAt(i)->GetNumber(u"Date"));
            for (const char16_t* pszField : {u"Album", kStoreFieldAlbumId, u"Store Field: Number Of Tracks"})
                benchmark::DoNotOptimize(albums.GetFieldByNameAt(i, pszField));
        }
        const CMediaInfoArray& tracks = content.Tracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            for (const char16_t* pszField : {kStoreFieldAlbumId, u"Disc #", u"Track #", u"Name"})
                benchmark::DoNotOptimize(tracks.GetFieldByNameAt(i, pszField));
    }
}
BENCHMARK(BM_GroupingFieldReads)->Unit(benchmark::kMicrosecond);

// Both groupings in turn in every iteration, so that the load of the machine falls on both
// alike: "ratio" is the list's time over the plain grouping's.
void BM_StoreListGroupingRatio(benchmark::State& state)
{
    SBenchGroupingPage& page = GroupingPage();
    CExpression year(page.store.GetStoreDatabase(true), u"FormatDate([Date, 0], Year, Unknown year)");
    std::vector<SStoreAlbumGroup> aGroups;
    std::chrono::steady_clock::duration list{};
    std::chrono::steady_clock::duration plain{};
    for (auto _ : state) {
        // The middle reading ends the list's share and starts the plain one's, so nothing between
        // them goes unmeasured. The time the benchmark itself reports is both groupings together.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(page.list.BuildAlbumGroups(aGroups));
        const auto middle = std::chrono::steady_clock::now();
        // The plain grouping clears aGroups first, so what the list left there does not reach its
        // result.
        PlainHashGrouping(*page.navigator.GetCurrentContent(), year, aGroups);
        benchmark::DoNotOptimize(aGroups.data());
        list += middle - start;
        plain += std::chrono::steady_clock::now() - middle;
    }
    // A ratio of 1.2 means the list took 20% longer over all passes together. The test keeps a
    // zero plain time from being divided by.
    state.counters["ratio"] = plain.count() > 0 ? double(list.count()) / double(plain.count()) : 0.0;
}
BENCHMARK(BM_StoreListGroupingRatio)->Unit(benchmark::kMicrosecond);

} // namespace
