// Adding tagged files to a library, one thread, page cache warm: AddFile against TagLib's own
// FileRef reading of the same files in the same run.
// Corpora, made at run time: 10,000 MP3 and FLAC files in 100 album folders, and 5,000 in one
// folder; every fourth file carries an embedded cover, every other album folder a
// "folder.jpg". HALVORA_BENCH_RECORDS sets the nested size (the one-folder size is half).
// Goals: AddFile at least 70% of TagLib's rate; the one-folder case within 20% of the nested.

#include <benchmark/benchmark.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "library/root/HVDB.h"
#include "library/storage/AddFileBatch.h"
#include "library/storage/MediaDatabase.h"
#include "support/BenchSupport.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

// Writes tagged MP3 and FLAC files to a benchmark folder and measures how fast two readers get
// through them. Byte builders derive a file's tags from its file and album numbers,
// MakeAddFileBenchCorpus writes the files into album folders, and AddFileBenchCorpus keeps the
// path lists for the rest of the process. Both benchmarks fetch their list before the timed loop,
// so corpus creation is not measured. BM_AddFile also makes a library per iteration under the same
// home folder, apart from the media files.
const int kAddFileBenchNested = BenchRecordCount(10000);
constexpr int kAddFileBenchFolders = 100;

CBenchFolder& AddFileBenchHome()
{
    static CBenchFolder s_home("halvora-addfile", true);
    return s_home;
}

// A JPEG's first bytes and some filler: the analyzer copies a picture, it never decodes one.
std::string AddFileBenchPicture()
{
    // The explicit length of 11 keeps the two zero bytes; without it the string would end before
    // the first one, after four bytes. The whole picture has 11 + 3,000 + 2 = 3,013 bytes.
    return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(3000, '\x55') + "\xFF\xD9";
}

std::string AddFileBenchApic(const std::string& strPicture)
{
    // The 14 bytes are the text encoding (1), the MIME type with its closing zero (11), picture
    // type 3 for the front cover (1) and the zero that ends an empty description (1). The length
    // must be given because the first byte is already a zero.
    return Id3v2Frame("APIC", std::string("\0image/jpeg\0\x03\0", 14) + strPicture);
}

std::string AddFileBenchFlacPicture(const std::string& strPicture)
{
    std::string str;
    AppendBigEndian(str, 3, 4);
    AppendBigEndian(str, 10, 4);
    str += "image/jpeg";
    AppendBigEndian(str, 0, 4);
    for (int i = 0; i < 4; ++i)
        AppendBigEndian(str, 0, 4);
    AppendBigEndian(str, static_cast<uint32_t>(strPicture.size()), 4);
    return str + strPicture;
}

std::string AddFileBenchMp3(int nFile, int nAlbum, bool bPicture)
{
    const std::string strNumber = std::to_string(nFile);
    std::string strFrames = Id3v2TextFrame("TIT2", "Song " + strNumber) +
                            Id3v2TextFrame("TPE1", "Artist " + std::to_string(nAlbum % 37)) +
                            Id3v2TextFrame("TALB", "Album " + std::to_string(nAlbum)) +
                            Id3v2TextFrame("TRCK", std::to_string(nFile % 20 + 1)) + Id3v2TextFrame("TYER", "1999") +
                            Id3v2TextFrame("TCON", "Rock");
    if (bPicture)
        strFrames += AddFileBenchApic(AddFileBenchPicture());
    return Id3v23Tag(strFrames) + MpegFrames(24);
}

std::string AddFileBenchFlac(int nFile, int nAlbum, bool bPicture)
{
    const std::string strNumber = std::to_string(nFile);
    std::string str = "fLaC" + FlacBlock(0, false, FlacStreamInfo(44100, 441000));
    // In FLAC only the last metadata block carries the "last" mark: the comments when no picture
    // follows, otherwise the picture.
    str += FlacBlock(4, !bPicture,
                     FlacComments({"TITLE=Song " + strNumber, "ARTIST=Artist " + std::to_string(nAlbum % 37),
                                   "ALBUM=Album " + std::to_string(nAlbum),
                                   "TRACKNUMBER=" + std::to_string(nFile % 20 + 1), "DATE=1999", "GENRE=Rock"}));
    if (bPicture)
        str += FlacBlock(6, true, AddFileBenchFlacPicture(AddFileBenchPicture()));
    return str;
}

void AddFileBenchWrite(const fs::path& path, const std::string& strBytes)
{
    std::ofstream(path, std::ios::binary) << strBytes;
}

// The files of a corpus, made on first use.
struct SAddFileBenchCorpus {
    std::vector<std::string> m_aPaths;
};

SAddFileBenchCorpus MakeAddFileBenchCorpus(const char* pszName, int nFiles, int nFolders)
{
    SAddFileBenchCorpus corpus;
    const fs::path root = AddFileBenchHome().GetPath() / "media" / pszName;
    // Rounded up so that album numbers stay below nFolders: 250 files in 100 folders give 3 a
    // folder and albums 0 to 83, while rounding down would give 2 and reach album 124. With no
    // files this can be 0, but then the loop that divides by it does not run.
    const int nPerFolder = (nFiles + nFolders - 1) / nFolders;
    for (int nFile = 0; nFile < nFiles; ++nFile) {
        const int nAlbum = nFile / nPerFolder;
        const fs::path folder = root / ("Artist " + std::to_string(nAlbum % 37) + " - Album " + std::to_string(nAlbum));
        // True for the first file of each folder, so the folder exists before anything is written
        // into it.
        if (nFile % nPerFolder == 0) {
            fs::create_directories(folder);
            if (nAlbum % 2 == 0)
                AddFileBenchWrite(folder / "folder.jpg", AddFileBenchPicture());
        }
        // File 4, for example, is an MP3 with a picture, file 5 a FLAC and file 6 an MP3 without
        // one.
        const bool bPicture = nFile % 4 == 0;
        const std::string strTitle = std::to_string(nFile % nPerFolder + 1) + " Song " + std::to_string(nFile);
        const fs::path path = folder / (strTitle + (nFile % 2 ? ".flac" : ".mp3"));
        AddFileBenchWrite(path, nFile % 2 ? AddFileBenchFlac(nFile, nAlbum, bPicture)
                                          : AddFileBenchMp3(nFile, nAlbum, bPicture));
        corpus.m_aPaths.push_back(path.string());
    }
    return corpus;
}

const SAddFileBenchCorpus& AddFileBenchCorpus(int nFolders)
{
    // The first call makes both corpora, whichever one is asked for. Being static, they keep the
    // returned reference valid for later benchmarks.
    static const SAddFileBenchCorpus s_nested = MakeAddFileBenchCorpus("nested", kAddFileBenchNested,
                                                                       kAddFileBenchFolders);
    static const SAddFileBenchCorpus s_single = MakeAddFileBenchCorpus("single", kAddFileBenchNested / 2, 1);
    return nFolders == 1 ? s_single : s_nested;
}

// TagLib alone: the tags and the stream facts of every file.
void BM_TagLibFileRef(benchmark::State& state)
{
    const SAddFileBenchCorpus& corpus = AddFileBenchCorpus(int(state.range(0)));
    for (auto _ : state) {
        for (const std::string& strPath : corpus.m_aPaths) {
            const TagLib::FileRef ref(strPath.c_str());
            // Tested before tag() is used, since a null reference has no tag to read. The run ends
            // here because the rate below counts every file as read.
            if (ref.isNull()) {
                state.SkipWithError("TagLib could not read a file");
                return;
            }
            benchmark::DoNotOptimize(ref.tag()->title());
            benchmark::DoNotOptimize(ref.tag()->artist());
            benchmark::DoNotOptimize(ref.tag()->album());
            benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(corpus.m_aPaths.size()));
}
BENCHMARK(BM_TagLibFileRef)
    ->ArgName("folders")
    ->Arg(kAddFileBenchFolders)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Every file of the corpus into a new empty library, in one batch as an import adds them.
void BM_AddFile(benchmark::State& state)
{
    const SAddFileBenchCorpus& corpus = AddFileBenchCorpus(int(state.range(0)));
    std::vector<CWString> aNames;
    // Converted before the loop, so the measured time holds no conversion of these names.
    for (const std::string& strPath : corpus.m_aPaths)
        aNames.push_back(CWString::FromUtf8(strPath));
    int nLibrary = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = AddFileBenchHome().GetPath() / ("Library " + std::to_string(nLibrary++));
        fs::create_directories(folder);
        auto spLibrary = std::make_unique<HVDB>(u"Bench", CWString::FromUtf8(folder.string() + "/"));
        if (!spLibrary->Load()) {
            state.SkipWithError("the library did not load");
            return;
        }
        CMediaDatabase* pMFDB = spLibrary->GetMFDB();
        state.ResumeTiming();
        {
            // The inner block ends the batch before the clock is paused, so whatever work its end
            // does is timed, and before the library it was given is destroyed.
            CAddFileBatch batch(spLibrary.get());
            for (const CWString& strName : aNames) {
                if (!pMFDB->AddFile(strName, nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0, 0,
                                    0, false)) {
                    state.SkipWithError("AddFile failed");
                    return;
                }
            }
        }
        state.PauseTiming();
        // A wrong count does not return at once, so the cleanup below still runs.
        if (pMFDB->CountFiles(0xFFFFFFFF) != int(aNames.size()))
            state.SkipWithError("not every file was added");
        // The library is closed before its folder is deleted, and both happen while the clock is
        // paused.
        spLibrary.reset();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(aNames.size()));
}
BENCHMARK(BM_AddFile)
    ->ArgName("folders")
    ->Arg(kAddFileBenchFolders)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
