// The explorer view's folder listing: a folder of 10,000 tagged MP3 files read into the library
// with their tags, as the view lists it. Measured warm (the files were listed once before, as
// when a folder is shown again): the first 50 rows, and every file with its tags.
// Goals: the first rows under 100 ms; all tags within 1 s.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "support/AppLibrarySupport.h"
#include "ui/main/explorer/ExplorerFolders.h"

namespace {

constexpr int kExplorerBenchFiles = 10000;
constexpr int kExplorerBenchFirstRows = 50;

std::string Id3Frame(const char* pszId, const std::string& strText)
{
    const std::string strContent = std::string(1, '\0') + strText;
    std::string str(pszId);
    for (int nShift = 24; nShift >= 0; nShift -= 8)
        str += static_cast<char>((strContent.size() >> nShift) & 0xFF);
    return str + std::string(2, '\0') + strContent;
}

// A small MP3 file with a title, an artist and an album.
void WriteSong(const std::filesystem::path& path, int nIndex)
{
    const std::string strFrames = Id3Frame("TIT2", "Song " + std::to_string(nIndex)) +
                                  Id3Frame("TPE1", "Artist " + std::to_string(nIndex % 97)) +
                                  Id3Frame("TALB", "Album " + std::to_string(nIndex % 13));
    std::string strTag("ID3\x03\x00\x00", 6);
    for (int nShift = 21; nShift >= 0; nShift -= 7)
        strTag += static_cast<char>((strFrames.size() >> nShift) & 0x7F);
    std::string strAudio;
    for (int i = 0; i < 2; ++i)
        strAudio += std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
    std::ofstream(path, std::ios::binary) << strTag + strFrames + strAudio;
}

class CExplorerBenchFolder {
public:
    CExplorerBenchFolder() : m_home("halvora-explorer-bench", true)
    {
        m_bLoaded = LoadBenchAppLibrary(m_home);
        m_music = m_home.GetPath() / "music";
        std::filesystem::create_directories(m_music);
        for (int i = 0; i < kExplorerBenchFiles; ++i)
            WriteSong(m_music / ("song" + std::to_string(i) + ".mp3"), i);
        // Listed once: the view shows a folder again warm.
        CMediaInfoArray files(GetHVDB());
        ExplorerListFolder(*GetHVDB(), Folder(), files, SExplorerListOptions{});
    }
    ~CExplorerBenchFolder() { g_pCore.Reset(); }
    bool IsLoaded() const { return m_bLoaded; }
    CWString Folder() const { return CWString::FromUtf8(m_music.string()); }

private:
    CBenchFolder m_home;
    std::filesystem::path m_music;
    bool m_bLoaded = false;
};

CExplorerBenchFolder& BenchFolder()
{
    static CExplorerBenchFolder s_folder;
    return s_folder;
}

void BM_ExplorerListFirstRows(benchmark::State& state)
{
    if (!BenchFolder().IsLoaded()) {
        state.SkipWithError("no library");
        return;
    }
    for (auto _ : state) {
        CMediaInfoArray files(GetHVDB());
        SExplorerListOptions options;
        options.fnContinue = [&files] { return files.GetCount() < kExplorerBenchFirstRows; };
        ExplorerListFolder(*GetHVDB(), BenchFolder().Folder(), files, options);
        benchmark::DoNotOptimize(files.GetCount());
    }
}
BENCHMARK(BM_ExplorerListFirstRows)->Unit(benchmark::kMillisecond);

void BM_ExplorerListAllTagsWarm(benchmark::State& state)
{
    if (!BenchFolder().IsLoaded()) {
        state.SkipWithError("no library");
        return;
    }
    for (auto _ : state) {
        CMediaInfoArray files(GetHVDB());
        ExplorerListFolder(*GetHVDB(), BenchFolder().Folder(), files, SExplorerListOptions{});
        if (files.GetCount() != kExplorerBenchFiles)
            state.SkipWithError("not every file was listed");
    }
}
BENCHMARK(BM_ExplorerListAllTagsWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
