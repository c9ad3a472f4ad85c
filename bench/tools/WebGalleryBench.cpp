// The web gallery and its FTP upload.
// - A gallery of 4000 x 3000 photos (slides with their image, an index with a thumbnail loop)
//   against GdkPixbuf scaling the same photos alone to the same sizes and saving them as JPEG.
//   Goal: the gallery at least 0.8 of GdkPixbuf's rate (photos per second of wall time: both
//   work on one thread, and the time the gallery waits counts).
// - The index loop over 100 and 1,000 items (links, index words, conditions).
//   Goal: the 1,000-item loop at most 12x the 100-item one.
// - A 100 MB file put by FTP over loopback against curl's own upload of the same file to the
//   same server. Goal: at least 0.8 of curl's rate.
// HALVORA_BENCH_RECORDS sets the photos of the gallery (default 8).

#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "support/AppLibrarySupport.h"
#include "support/BenchSupport.h"
#include "support/FtpTestServer.h"
#include "system/tools/Image.h"
#include "tools/sharing/gallery/WebGalleryGenerator.h"
#include "tools/sharing/transfer/FtpUploader.h"

// Measures gallery generation, the index loop by itself and an FTP upload, with an outside anchor
// for the first and the last. The two photo benchmarks share one fixture, built on first use, and
// must check its ready flag before they touch the photos. The index loop needs no fixture: it
// makes its own list and template text. The two uploads send one file, also made once, each to a
// test server that lives as long as its benchmark.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
// The slide template below spells these two sizes out as 800 and 600; change them together, or the
// anchor scales to another size than the gallery.
constexpr int kSlideWidth = 800;
constexpr int kSlideHeight = 600;
constexpr int kThumbSize = 100;
constexpr int64_t kUploadBytes = 100LL * 1024 * 1024;

// home is declared first and so destroyed last, after the members that refer to files in it.
struct SGalleryFixture {
    CBenchFolder home{"halvora-gallery", true};
    std::vector<fs::path> aPhotos;
    CMediaInfoArray files;
    fs::path templates;
    bool bReady = false;
};

SGalleryFixture& Gallery()
{
    static SGalleryFixture s_fixture;
    // bReady is set only at the end of the set-up, so every early return hands out a fixture that
    // callers must refuse.
    if (s_fixture.bReady || !LoadBenchAppLibrary(s_fixture.home))
        return s_fixture;
    HVDB* pDatabase = g_pCore->GetDBCore()->GetDatabase();
    s_fixture.files = CMediaInfoArray(pDatabase);
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    const int nPhotos = BenchRecordCount(8);
    for (int i = 0; spImage && i < nPhotos; ++i) {
        const fs::path path = s_fixture.home.GetPath() / ("photo" + std::to_string(i) + ".jpg");
        // Red steps by 20 per photo, so the default eight run from 0 to 140; the remainder keeps
        // larger counts in a byte, as 13 gives 260 % 256 = 4.
        if (!spImage->CreateBlank(kPhotoWidth, kPhotoHeight, RGB(i * 20 % 256, 90, 160), 255))
            return s_fixture;
        // The band covers the rows from 1000 to 1500 over the full width.
        const RECT rcBand{0, kPhotoHeight / 3, kPhotoWidth, kPhotoHeight / 2};
        (void)spImage->FillRect(&rcBand, RGB(250, 200, 40));
        (void)spImage->SaveJpeg(CWString::FromUtf8(path.string()).View(), 85);
        // A new list for each photo, so that a count of exactly one proves this photo was added
        // and makes key 0 valid below.
        CMediaInfoArray added(pDatabase);
        if (!pDatabase->GetMFDB()->AddFile(CWString::FromUtf8(path.string()), &added, kSavedInLibrary, kListModeAppend,
                                           false, true, kAnalyzeNew, 0, 0, 0, false) ||
            added.GetCount() != 1)
            return s_fixture;
        // Both lists grow together, so the gallery and the anchor work on the same photos in the
        // same order.
        s_fixture.files.Append(added.GetKeyAt(0));
        s_fixture.aPhotos.push_back(path);
    }
    s_fixture.templates = s_fixture.home.GetPath() / "template";
    fs::create_directories(s_fixture.templates);
    // The stream is a temporary: it is closed, and the template written out, at the end of this
    // statement. The index template below works the same way.
    std::ofstream(s_fixture.templates / "slide.htm")
        << "[CONSTANT:Image:Width:800][CONSTANT:Image:Height:600]<img src=\"[IMAGE]\"><a href=\"[LINK:NEXT]\">next</a>";
    std::ofstream(s_fixture.templates / "index.htm")
        << "[LOOP:all:START:0:COUNT:ALL:INC:1]<a href=\"[LINK:SLIDE]\"><img src=\"[Thumb:this]\"></a>[LOOP:all:END]";
    s_fixture.bReady = true;
    return s_fixture;
}

void BM_GalleryOfPhotos(benchmark::State& state)
{
    SGalleryFixture& fixture = Gallery();
    if (!fixture.bReady) {
        state.SkipWithError("no photos");
        return;
    }
    int nRun = 0;
    for (auto _ : state) {
        // Each pass writes to a folder of its own, gallery0 and then gallery1, so it never meets
        // the pages of an earlier pass.
        const fs::path output = fixture.home.GetPath() / ("gallery" + std::to_string(nRun++));
        CWebGalleryGenerator generator;
        const int nOk = generator.Generate(CWString::FromUtf8(fixture.templates.string() + "/"),
                                           CWString::FromUtf8(output.string() + "/"), u"Bench", u"", &fixture.files,
                                           FALSE, FALSE, FALSE, TRUE);
        // Deleting the output is not the gallery's work, so the clock stands still for it.
        state.PauseTiming();
        fs::remove_all(output);
        state.ResumeTiming();
        if (nOk != 1)
            state.SkipWithError("the gallery failed");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.aPhotos.size()));
}
// Two passes are fixed, as each one handles all the photos; wall time is used so that waiting
// counts.
BENCHMARK(BM_GalleryOfPhotos)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The anchor: each photo decoded by GdkPixbuf straight to the slide's and the thumbnail's size,
// and both saved as JPEG.
void BM_PixbufScalingAlone(benchmark::State& state)
{
    SGalleryFixture& fixture = Gallery();
    if (!fixture.bReady) {
        state.SkipWithError("no photos");
        return;
    }
    const fs::path output = fixture.home.GetPath() / "pixbuf";
    fs::create_directories(output);
    for (auto _ : state) {
        for (size_t i = 0; i < fixture.aPhotos.size(); ++i) {
            // Each size is a separate decode and save, so the default eight photos make 16 of each
            // in a pass.
            const std::pair<int, const char*> kSizes[] = {{kSlideWidth, "85"}, {kThumbSize, "75"}};
            for (const auto& [nWidth, pszQuality] : kSizes) {
                const int nHeight = nWidth == kSlideWidth ? kSlideHeight : kThumbSize;
                // TRUE keeps the proportions: a 4000 x 3000 photo fills 800 x 600 exactly, but
                // becomes 100 x 75 inside the 100 x 100 box.
                GdkPixbuf* pPixbuf = gdk_pixbuf_new_from_file_at_scale(fixture.aPhotos[i].c_str(), nWidth, nHeight,
                                                                       TRUE, nullptr);
                if (!pPixbuf) {
                    state.SkipWithError("GdkPixbuf did not load");
                    return;
                }
                // Width and index make the name, as in 800_0.jpg and 100_0.jpg, so the sizes do
                // not overwrite each other within a pass; the next pass reuses the names.
                const std::string strOut = (output / (std::to_string(nWidth) + "_" + std::to_string(i) + ".jpg"));
                gdk_pixbuf_save(pPixbuf, strOut.c_str(), "jpeg", nullptr, "quality", pszQuality, nullptr);
                g_object_unref(pPixbuf);
            }
        }
    }
    // Counts photos, not saved files, to match the gallery's rate.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.aPhotos.size()));
}
BENCHMARK(BM_PixbufScalingAlone)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The index page's loop alone: text work per item, no pictures.
void BM_GalleryIndexLoop(benchmark::State& state)
{
    // Filled with bare keys from 1 to the item count; this benchmark creates no records for them.
    CMediaInfoArray files;
    for (int i = 0; i < state.range(0); ++i)
        files.Append(i + 1);
    CBenchFolder folder("halvora-gallery-loop");
    const CWString strFolder = CWString::FromUtf8(folder.GetPath().string() + "/");
    // Each item takes a link, two index words and a condition with both of its branches, so the
    // cost per item covers more than copying text.
    const GalleryText strTemplate =
        u"<ul>[LOOP:all:START:0:COUNT:ALL:INC:1]<li><a href=\"[LINK:SLIDE]\">[IDX:this] of [TotalImageCount]</a> "
        u"[IF:n:A:next:CONDITION:EXISTS:B:this]<a href=\"[LINK:NEXT]\">next</a>[ELSE:n]last[IF:n:END]"
        u"<!-- item --></li>[LOOP:all:END]</ul>";
    for (auto _ : state) {
        CWebGalleryGenerator generator;
        // The order matters: the generator is given its folders and list first, then the page's
        // settings are read from the template, and ProcessPage gets those settings.
        generator.Prepare(strFolder, strFolder, u"Bench", u"", &files, false);
        // The page is worked on in strText, so each pass starts from a new copy of the untouched
        // template.
        GalleryText strText = strTemplate;
        const SGalleryPageSettings page = generator.ReadPageTemplate(strText, false);
        generator.ProcessPage(strText, page, 0);
        benchmark::DoNotOptimize(strText.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// With a constant cost per item the second time would be 10 times the first; growth with the
// square of the count would make it 100 times.
BENCHMARK(BM_GalleryIndexLoop)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

const fs::path& UploadFile()
{
    static CBenchFolder s_folder("halvora-ftp");
    // The folder above is a static declared first, so it exists before this runs and outlives the
    // path.
    static const fs::path s_path = [] {
        const fs::path path = s_folder.GetPath() / "upload.bin";
        std::ofstream out(path, std::ios::binary);
        std::string strBlock(1 << 20, '\0');
        // 31 is odd, so the low byte goes through all 256 values before it repeats: 7, 38, 69 and
        // so on.
        for (size_t i = 0; i < strBlock.size(); ++i)
            strBlock[i] = static_cast<char>(i * 31 + 7);
        // The size is a whole number of blocks, 100 writes of 1 MiB; another size would be rounded
        // up to a full block and no longer match kUploadBytes. The stream closes when the lambda
        // returns, before the file is used.
        for (int64_t n = 0; n < kUploadBytes; n += static_cast<int64_t>(strBlock.size()))
            out.write(strBlock.data(), static_cast<std::streamsize>(strBlock.size()));
        return path;
    }();
    return s_path;
}

void BM_FtpUpload(benchmark::State& state)
{
    CFtpTestServer server;
    const CWString strFile = CWString::FromUtf8(UploadFile().string());
    for (auto _ : state) {
        // A new uploader each pass, so connecting is timed along with the transfer, as it is for
        // curl.
        CFtpUploader uploader;
        // PutFile runs only if Connect succeeded.
        if (!uploader.Connect(u"127.0.0.1", CWString(), CWString(), server.GetPort()) ||
            !uploader.PutFile(strFile, u"ours.bin"))
            state.SkipWithError("the upload failed");
    }
    state.SetBytesProcessed(state.iterations() * kUploadBytes);
}
BENCHMARK(BM_FtpUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: curl's own upload of the same file to the same server.
void BM_CurlUpload(benchmark::State& state)
{
    CFtpTestServer server;
    std::string strUrl = "ftp://127.0.0.1:" + std::to_string(server.GetPort()) + "/curl.bin";
    std::string strFile = UploadFile().string();
    std::string aArgs[] = {"curl", "-s", "-T", strFile, strUrl};
    // posix_spawnp takes writable strings and a null at the end. The pointers lead into aArgs,
    // which must stay unchanged while the loop runs.
    char* apArgs[] = {aArgs[0].data(), aArgs[1].data(), aArgs[2].data(), aArgs[3].data(), aArgs[4].data(), nullptr};
    for (auto _ : state) {
        pid_t nPid = 0;
        int nStatus = 0;
        // The order of the tests matters: nPid is waited for only after a successful start, and
        // the exit code is read only if the process ended by exiting. Waiting here puts curl's
        // whole run, its start included, inside the pass.
        if (posix_spawnp(&nPid, "curl", nullptr, nullptr, apArgs, environ) != 0 || waitpid(nPid, &nStatus, 0) != nPid ||
            !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * kUploadBytes);
}
BENCHMARK(BM_CurlUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
