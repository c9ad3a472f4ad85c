// The side panel's picture of a large selection: GetSelectionImage over 10,000 records that
// share one 12-megapixel JPEG, against GdkPixbuf decoding that JPEG alone in the same run.
// The selection reads only fields per file and decodes the picture once.
// Corpus, made at run time: one 4000 x 3000 JPEG with a varied picture (quality 90) and
// 10,000 library records pointing at it (HALVORA_BENCH_RECORDS sets the count).
// Goal: the selection within 1.3 times the plain decode.

#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <memory>
#include <string>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "system/modules/FieldNames.h"
#include "tools/coverart/SelectionImage.h"
#include "tools/library/LibraryBatch.h"

namespace fs = std::filesystem;

namespace {

// Times two ways to a decoded picture, both fed by function-local statics that build the folder,
// the JPEG and the library on first use. The plain decode asks for the JPEG alone; the selection
// asks for the library, whose set-up asks for the same JPEG, so both read one file. Each benchmark
// fetches its data before its loop, which keeps the building out of the times.
const int kSelectionBenchFiles = BenchRecordCount(10000);
constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;

CBenchFolder& SelectionBenchHome()
{
    static CBenchFolder s_home("halvora-selection", true);
    return s_home;
}

// A picture with gradients and a texture, so that the JPEG is of a photograph's size.
std::string SelectionBenchPicture()
{
    static const std::string s_strPath = [] {
        const fs::path path = SelectionBenchHome().GetPath() / "large.jpg";
        GdkPixbuf* pPixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kPictureWidth, kPictureHeight);
        // Rows can be padded, so each row is found by the stride and not by 3 bytes times the
        // width.
        const int nStride = gdk_pixbuf_get_rowstride(pPixbuf);
        guchar* pPixels = gdk_pixbuf_get_pixels(pPixbuf);
        for (int y = 0; y < kPictureHeight; ++y) {
            guchar* pRow = pPixels + static_cast<size_t>(y) * nStride;
            for (int x = 0; x < kPictureWidth; ++x) {
                pRow[x * 3] = static_cast<guchar>(x * 255 / kPictureWidth);
                pRow[x * 3 + 1] = static_cast<guchar>(y * 255 / kPictureHeight);
                // The mask keeps the low byte, so blue wraps often: at x = 100, y = 10 the sum is
                // 700 + 130 + 14 = 844, stored as 76.
                pRow[x * 3 + 2] = static_cast<guchar>((x * 7 + y * 13 + ((x ^ y) & 31)) & 255);
            }
        }
        gdk_pixbuf_save(pPixbuf, path.c_str(), "jpeg", nullptr, "quality", "90", nullptr);
        g_object_unref(pPixbuf);
        return path.string();
    }();
    return s_strPath;
}

// Members are destroyed in reverse order, so the list goes before the core whose database it was
// built on. Keep spCore first.
struct SSelectionBenchLibrary {
    std::unique_ptr<CHVDBCore> spCore;
    std::unique_ptr<CMediaInfoArray> spFiles;
};

SSelectionBenchLibrary& SelectionBenchLibrary()
{
    static SSelectionBenchLibrary s_library = [] {
        SSelectionBenchLibrary library;
        const fs::path folder = SelectionBenchHome().GetPath() / "Library";
        fs::create_directories(folder);
        library.spCore = std::make_unique<CHVDBCore>();
        // There is no benchmark state here to report a failure to, so any result but
        // eLibraryLoaded ends the program.
        if (library.spCore->LoadLibrary(u"Bench", CWString::FromUtf8(folder.string() + "/"), false, -1) !=
            eLibraryLoaded)
            std::abort();
        HVDB* pLibrary = library.spCore->GetDatabase();
        library.spFiles = std::make_unique<CMediaInfoArray>(pLibrary);
        const CWString strPicture = CWString::FromUtf8(SelectionBenchPicture());
        for (int i = 0; i < kSelectionBenchFiles; ++i) {
            CMediaFile* pFile = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            // The songs are names only: no mp3 is written in the folder.
            pFile->SetString(kFieldFilename,
                             CWString::FromUtf8((folder / ("Song " + std::to_string(i) + ".mp3")).string()), false);
            pFile->SetString(kFieldMediaType, u"Audio", false);
            // Every record gets the same path; different pictures would make this another
            // measurement than one decode.
            pFile->SetString(kFieldImageFile, strPicture, false);
            library.spFiles->Append(pFile->GetKey());
        }
        return library;
    }();
    return s_library;
}

void BM_DecodeLargeJpegWithGdkPixbuf(benchmark::State& state)
{
    const std::string strPath = SelectionBenchPicture();
    for (auto _ : state) {
        GdkPixbuf* pPixbuf = gdk_pixbuf_new_from_file(strPath.c_str(), nullptr);
        if (!pPixbuf) {
            // SkipWithError does not leave the loop by itself; without the break the null pixbuf
            // would reach the calls below.
            state.SkipWithError("the picture does not decode");
            break;
        }
        benchmark::DoNotOptimize(gdk_pixbuf_get_pixels(pPixbuf));
        g_object_unref(pPixbuf);
    }
}
BENCHMARK(BM_DecodeLargeJpegWithGdkPixbuf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetSelectionImageOfTenThousandFiles(benchmark::State& state)
{
    SSelectionBenchLibrary& library = SelectionBenchLibrary();
    CLibraryToolContext context;
    // The context only borrows the list, which the static library keeps alive through the loop.
    context.pFiles = library.spFiles.get();
    for (auto _ : state) {
        // Declared inside the loop, so it starts null and the check below judges this pass alone;
        // freeing the picture is part of the timed pass.
        std::unique_ptr<CVXImage> spImage;
        CWString strPath;
        CWString strDescription;
        (void)GetSelectionImage(context, spImage, strPath, strDescription);
        if (!spImage) {
            state.SkipWithError("the selection's picture did not load");
            break;
        }
        benchmark::DoNotOptimize(spImage->GetWidth());
    }
    // The rate counts selected files, not decoded pictures.
    state.SetItemsProcessed(state.iterations() * int64_t(kSelectionBenchFiles));
}
BENCHMARK(BM_GetSelectionImageOfTenThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
