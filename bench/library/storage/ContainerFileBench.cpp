/*
 * Times a container file's writer and reader on many small values, reported as values per second.
 * Both rows work in a scratch folder that lives as long as the row and share one writing routine,
 * so the read row meets exactly what the write row produces. Reading has to repeat the writing
 * order value by value.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/storage/ContainerFile.h"

namespace {

// A library file is many small primitives: the buffer must make them cost next to nothing.
constexpr int kContainerRecords = 100000;

class CScratchFile {
public:
    CScratchFile()
    {
        std::string strFolder = (std::filesystem::temp_directory_path() / "halvora-bench-XXXXXX").string();
        // mkdtemp puts the folder's real name over the X's, so it needs the string's own buffer.
        // On failure m_folder stays empty, which makes IsValid false and keeps the destructor from
        // removing anything.
        if (mkdtemp(strFolder.data()))
            m_folder = strFolder;
    }
    ~CScratchFile()
    {
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    bool IsValid() const { return !m_folder.empty(); }
    CWString Path() const { return CWString::FromUtf8((m_folder / "bench.zrd").string()); }

private:
    std::filesystem::path m_folder;
};

void WriteRecords(const CWString& strPath)
{
    CMediaFileIOSave stream;
    stream.Load(strPath);
    for (int i = 0; i < kContainerRecords; ++i) {
        stream.WriteInt(i);
        stream.WriteString(u"Artist name");
        stream.WriteUtf8String(u"/music/album/track.mp3");
    }
    // Throwing keeps a failed write from passing as a fast one.
    if (!stream.Commit())
        throw CFileException();
}

void BM_WriteSmallPrimitives(benchmark::State& state)
{
    CScratchFile file;
    if (!file.IsValid()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    for (auto _ : state)
        WriteRecords(file.Path());
    // Three values a record: 300,000 items an iteration.
    state.SetItemsProcessed(state.iterations() * kContainerRecords * 3);
}
BENCHMARK(BM_WriteSmallPrimitives)->Unit(benchmark::kMillisecond);

void BM_ReadSmallPrimitives(benchmark::State& state)
{
    CScratchFile file;
    if (!file.IsValid()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    WriteRecords(file.Path());
    for (auto _ : state) {
        CMediaFileIOLoad stream;
        stream.Load(file.Path());
        for (int i = 0; i < kContainerRecords; ++i) {
            benchmark::DoNotOptimize(stream.ReadInt());
            benchmark::DoNotOptimize(stream.ReadString());
            benchmark::DoNotOptimize(stream.ReadUtf8String());
        }
    }
    state.SetItemsProcessed(state.iterations() * kContainerRecords * 3);
}
BENCHMARK(BM_ReadSmallPrimitives)->Unit(benchmark::kMillisecond);

} // namespace
