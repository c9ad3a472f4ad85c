// The tag panel's update over 1, 1,000 and 100,000 selected songs (what an update reads: the
// format and play-count lines, the rating and the rows of the visible fields) in the visible-
// field modes 0 (default tags), 1 (tags with values) and 3 (all tags); and the playlists check
// states of 1,000 playlists for 10,000 selected files. Goals: the update under 50 ms at 100,000
// files in mode 0; the check states under 100 ms. HALVORA_BENCH_RECORDS sets the library's
// number of songs (100,000 by default).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/Random.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "system/settings/Preferences.h"
#include "ui/main/actionwindow/PlaylistCheckTree.h"
#include "ui/main/actionwindow/TagFieldSelection.h"
#include "ui/main/actionwindow/TagFileValues.h"
#include "ui/main/actionwindow/TagPanelRows.h"

namespace {

// Times two reads behind the tag panel: building its rows for a selection, and working out the
// check states of many playlists. Both share one generated library, filled on first use and kept
// in a function-level static. The playlists are added only when the check-state benchmark asks for
// them. Each benchmark takes its selection from the start of the library's file array, capped at
// the number of songs.
constexpr int kPlaylists = 1000;
constexpr int kFilesPerPlaylist = 200;
constexpr int kCheckedFiles = 10000;

class CTagBenchLibrary {
    CBenchFolder m_home{"halvora-tag-bench", true};

public:
    explicit CTagBenchLibrary(int nSongs)
    {
        (void)OpenPreferencesKey();
        m_spLibrary = std::make_unique<HVDB>(u"Bench", CWString::FromUtf8(m_home.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        struct SColumn {
            const char16_t* pszField;
            CLibraryField* pField;
        };
        // The order must match aValues in the loop below, which is paired with these columns by
        // index. The fields are looked up once here rather than once per song.
        SColumn aColumns[] = {{u"Media Type", nullptr}, {u"Name", nullptr},      {u"Artist", nullptr},
                              {u"Album", nullptr},      {u"Genre", nullptr},     {u"Track #", nullptr},
                              {u"Duration", nullptr},   {u"File Size", nullptr}, {u"Bitrate", nullptr},
                              {u"File Type", nullptr},  {u"Date", nullptr}};
        for (SColumn& column : aColumns)
            column.pField = pFields->FindField(column.pszField);
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        for (int i = 0; i < nSongs; ++i) {
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            // Song 12345 becomes Artist 2345, Album 1234, Genre 5, track 6, duration 265 and size
            // 4012345. The last three values are the same for every song, so a selection has both
            // shared and differing fields.
            const CWString aValues[] = {u"Audio",
                                        CWString::FormatNew(u"Song %d", i),
                                        CWString::FormatNew(u"Artist %d", i % 5000),
                                        CWString::FormatNew(u"Album %d", i / 10),
                                        CWString::FormatNew(u"Genre %d", i % 20),
                                        CWString::FormatNew(u"%d", i % 10 + 1),
                                        CWString::FormatNew(u"%d", 120 + i % 200),
                                        CWString::FormatNew(u"%d", 4000000 + i),
                                        u"320",
                                        u"mp3",
                                        u"2001"};
            for (size_t c = 0; c < std::size(aColumns); ++c)
                pFile->SetFieldValue(aColumns[c].pField, aValues[c], false);
        }
        m_all = CMediaInfoArray(m_spLibrary.get());
        CMediaInfoArray::FillFromFileMap(m_all, pMap, kSavedInLibrary);
    }
    // Members are destroyed only after this body has run, so the library is released by hand to
    // have it gone before the preferences key closes.
    ~CTagBenchLibrary()
    {
        m_spLibrary.reset();
        ClosePreferencesKey();
    }

    HVDB& Library() { return *m_spLibrary; }
    // Asks for indices 0 to nCount - 1, so nCount must be at least 1 and no more than the library
    // holds. The callers cap it with BenchRecordCount().
    CMediaInfoArray First(int nCount)
    {
        CMediaInfoArray files(m_spLibrary.get());
        files.CopyRange(m_all, 0, nCount - 1);
        return files;
    }
    // 1,000 plain playlists of 200 songs each, drawn at random.
    void MakePlaylists()
    {
        // The framework may call a benchmark function several times while it settles the number of
        // iterations. The flag keeps those calls from adding another 1,000 playlists.
        if (m_bPlaylists)
            return;
        m_bPlaylists = true;
        CRandom random(7);
        CPlaylistsExDB* pPlaylists = m_spLibrary->GetPLDB();
        for (int p = 0; p < kPlaylists; ++p) {
            const int nID = pPlaylists->CreatePlaylistByPath(CWString::FormatNew(u"Bench\\List %d", p),
                                                             PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
            CMediaInfoArray list(m_spLibrary.get());
            // Each draw is independent, so the same song can be drawn twice for one list. The
            // upper index is passed first, the lower second.
            for (int f = 0; f < kFilesPerPlaylist; ++f)
                list.Append(m_all.GetKeyAt(random.RandomInRange(m_all.GetCount() - 1, 0)));
            pPlaylists->AddFilesToPlaylist(nID, list, false);
        }
    }

private:
    std::unique_ptr<HVDB> m_spLibrary;
    CMediaInfoArray m_all;
    bool m_bPlaylists = false;
};

CTagBenchLibrary& TagBenchLibrary()
{
    static CTagBenchLibrary s_library(BenchRecordCount());
    return s_library;
}

void BM_TagPanelUpdate(benchmark::State& state)
{
    CTagBenchLibrary& library = TagBenchLibrary();
    // With a library of 5,000 songs, the 100,000 case runs on 5,000.
    const int nFiles = std::min(static_cast<int>(state.range(0)), BenchRecordCount());
    // The mode is a setting outside this function, so it is put back to the default at the end and
    // doesn't carry over into the next benchmark.
    SetTagVisibleFieldsMode(static_cast<int>(state.range(1)));
    const CMediaInfoArray files = library.First(nFiles);
    size_t nRows = 0;
    for (auto _ : state) {
        // Made anew in each pass, so values read for one update can't shorten the next.
        CTagFileValues values(files);
        STagPanelContent content;
        BuildTagPanelContent(values, content);
        nRows = content.aRows.size();
        benchmark::DoNotOptimize(content);
    }
    state.counters["rows"] = static_cast<double>(nRows);
    SetTagVisibleFieldsMode(TagFieldsDefault);
}
// Every file count is paired with every mode, giving nine runs; range(0) is the count and range(1)
// the mode.
BENCHMARK(BM_TagPanelUpdate)
    ->ArgsProduct({{1, 1000, 100000}, {TagFieldsDefault, TagFieldsWithValues, TagFieldsAll}})
    ->Unit(benchmark::kMillisecond);

void BM_PlaylistCheckStates(benchmark::State& state)
{
    CTagBenchLibrary& library = TagBenchLibrary();
    // Done before the loop, so creating the playlists isn't part of the measured time.
    library.MakePlaylists();
    const CMediaInfoArray files = library.First(std::min(kCheckedFiles, BenchRecordCount()));
    CPlaylistsExDB& playlists = *library.Library().GetPLDB();
    for (auto _ : state) {
        // Starts empty in each pass, so every pass computes the states in full.
        CPlaylistCheckStates states;
        ComputePlaylistCheckStates(playlists, files, states);
        benchmark::DoNotOptimize(states);
    }
}
BENCHMARK(BM_PlaylistCheckStates)->Unit(benchmark::kMillisecond);

} // namespace
