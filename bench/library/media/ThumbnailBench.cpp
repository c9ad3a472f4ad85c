// Thumbnail storage: appending and reading small records of a blob file, compacting a large
// blob file (its size in MiB is the argument: Arg(1024) is the 1 GB goal), and making the
// thumbnails of 12-megapixel JPEGs on 8 threads (the goal: bound by JPEG decoding).
// Counters: records or thumbnails per second, MiB per second for the compaction.

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/media/ThumbnailBlobFile.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/Image.h"

namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr size_t kSmallRecord = 12000; // about a 160 x 160 JPEG
constexpr int kThreads = 8;

// The benchmarks never call Load on their libraries, so the fields are added by hand here, before
// a blob file or a thumbnails database is used with the library.
void AddThumbnailFields(HVDB& library)
{
    for (const char16_t* pszName : {u"Media Type", u"Thumbnail Info", u"Thumbnail Info (Local)",
                                    u"Thumbnail Offset Small", u"Thumbnail Offset Medium", u"Thumbnail Offset Large"}) {
        auto* pField = new CLibraryField(&library);
        pField->m_strName = pszName;
        pField->m_strDisplayName = pszName;
        // Wrapping the name in a CWString compares its text; two bare char16_t pointers would
        // compare addresses. Only "Media Type" becomes a string field, the other five hold
        // integers.
        pField->m_nDataType = CWString(pszName) == u"Media Type" ? TypeString : TypeInteger;
        library.GetFieldArray()->AddField(pField, MergeNone);
    }
}

// The bytes depend only on size and seed, so runs are repeatable. The shift by 9 moves the pattern
// on by one every 512 bytes: with seed 1, byte 0 is 31 and byte 512 is 32. Seeds 256 apart give
// identical bytes; the 1024 MiB compaction uses seeds 0 to 255, so its records all differ.
std::vector<uint8_t> RecordBytes(size_t nSize, int nSeed)
{
    std::vector<uint8_t> aBytes(nSize);
    for (size_t i = 0; i < nSize; ++i)
        aBytes[i] = static_cast<uint8_t>(nSeed * 31 + i * 7 + (i >> 9));
    return aBytes;
}

CWString PathIn(const CBenchFolder& folder, const char* pszName)
{
    return CWString::FromUtf8((folder.GetPath() / pszName).string());
}

void BM_BlobAppend(benchmark::State& state)
{
    CBenchFolder folder("halvora-bench", true);
    HVDB library(u"Bench", u"/nonexistent/");
    AddThumbnailFields(library);
    // Declared after the folder and the library, so the blob file is destroyed before both of
    // them.
    CThumbnailBlobFile blob(PathIn(folder, "blob.zrd"), u"Thumbnail Offset Medium", &library, false, 160, 160);
    const std::vector<uint8_t> aData = RecordBytes(kSmallRecord, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(blob.Append(aData.data(), aData.size(), false));
    state.counters["records/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
// A fixed count bounds the disk space: 20,000 appends of 12,000 bytes hand over 240 MB.
BENCHMARK(BM_BlobAppend)->Iterations(20000);

void BM_BlobRead(benchmark::State& state)
{
    CBenchFolder folder("halvora-bench", true);
    HVDB library(u"Bench", u"/nonexistent/");
    AddThumbnailFields(library);
    CThumbnailBlobFile blob(PathIn(folder, "blob.zrd"), u"Thumbnail Offset Medium", &library, false, 160, 160);
    std::vector<int64_t> aOffsets;
    // The records are written before the timed loop, so only Read is measured.
    for (int i = 0; i < 2000; ++i) {
        const std::vector<uint8_t> aData = RecordBytes(kSmallRecord, i);
        aOffsets.push_back(blob.Append(aData.data(), aData.size(), false));
    }
    std::vector<uint8_t> aOut;
    size_t nNext = 0;
    for (auto _ : state) {
        blob.Read(aOffsets[nNext], false, aOut);
        // 997 and 2000 have no common factor, so the walk reaches all 2000 records before one
        // repeats, without reading neighbours in turn: 0, 997, 1994, 991 and so on.
        nNext = (nNext + 997) % aOffsets.size();
        benchmark::DoNotOptimize(aOut.data());
    }
    state.counters["records/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BlobRead);

// A file of large records, half of them orphans, compacted once per iteration.
void BM_BlobCompact(benchmark::State& state)
{
    CBenchFolder folder("halvora-bench", true);
    const int64_t nTotal = state.range(0) * kMiB;
    const size_t nRecord = 4 * kMiB;
    for (auto _ : state) {
        state.PauseTiming();
        HVDB library(u"Bench", u"/nonexistent/");
        AddThumbnailFields(library);
        const CWString strPath = PathIn(folder, "large.zrd");
        // The folder outlives the iteration, so the previous iteration's file has to go before a
        // new one is built.
        std::filesystem::remove(strPath.ToUtf8());
        {
            CThumbnailBlobFile blob(strPath, u"Thumbnail Offset Large", &library, false, 400, 400);
            // At 4 MiB a record, Arg(64) writes 16 records and Arg(1024) writes 256.
            for (int i = 0; static_cast<int64_t>(i) * static_cast<int64_t>(nRecord) < nTotal; ++i) {
                const std::vector<uint8_t> aData = RecordBytes(nRecord, i);
                const int64_t nOffset = blob.Append(aData.data(), aData.size(), false);
                // Even records get a media file that holds their offset. Odd ones are referenced
                // by nothing, which makes them the orphans.
                if (i % 2 == 0) {
                    CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
                    pFile->SetThumbnailOffsets(true, 1, 1, nOffset);
                }
            }
            (void)blob.FindByHash(0);
            state.ResumeTiming();
            if (!blob.Compact(&library))
                state.SkipWithError("not compacted");
            state.PauseTiming();
        }
        library.GetFileMap()->RemoveAll();
        // The timer must be running again when the body ends, because the next pass starts by
        // pausing it.
        state.ResumeTiming();
    }
    // The rate counts the file's size before compaction, not the bytes that are kept.
    state.counters["MiB/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BlobCompact)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);

// 8 threads store the thumbnails of different records from a few 4000 x 3000 JPEGs.
void BM_AddThumbnail12Megapixel(benchmark::State& state)
{
    CBenchFolder folder("halvora-bench", true);
    std::vector<CWString> aPictures;
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        if (!spImage || !spImage->CreateBlank(4000, 3000, RGB(30 * i, 120, 200), 255)) {
            state.SkipWithError("no image module");
            return;
        }
        // Background and bar height both change with i, the bar from 500 to 800 rows, so the four
        // pictures differ.
        const RECT rcBar{0, 1000, 4000, 1500 + 100 * i};
        spImage->FillRect(&rcBar, RGB(250, 200, 10));
        aPictures.push_back(PathIn(folder, ("picture" + std::to_string(i) + ".jpg").c_str()));
        spImage->SaveJpeg(aPictures.back().GetString(), 90);
    }
    HVDB library(u"Bench", u"/nonexistent/");
    AddThumbnailFields(library);
    CThumbnailsDatabase* pThumbs = library.GetThumbnailsDB();
    const int nPerThread = 4;
    for (auto _ : state) {
        // Each iteration stores into 32 new records, so none has a thumbnail from an earlier pass.
        // Creating them is part of the measured time.
        std::vector<CMediaFile*> apFiles;
        for (int i = 0; i < kThreads * nPerThread; ++i) {
            apFiles.push_back(library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary));
            apFiles.back()->SetString(u"Media Type", u"Image", false);
        }
        std::atomic<int> nStored{0};
        std::vector<std::thread> aThreads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop changes it while threads run. The rest is
            // captured by reference, which holds because the threads are joined before those
            // variables go out of scope.
            aThreads.emplace_back([&, t] {
                for (int i = 0; i < nPerThread; ++i) {
                    // Each thread has its own four records: thread 2 with i = 3 takes record 11
                    // and picture 3. The pictures are shared, and every thread starts with picture
                    // 0.
                    const int nIndex = t * nPerThread + i;
                    nStored += pThumbs->AddThumbnail(aPictures[static_cast<size_t>(nIndex) % aPictures.size()],
                                                     apFiles[static_cast<size_t>(nIndex)])
                                   ? 1
                                   : 0;
                }
            });
        }
        // Joining comes before nStored is checked, so the count is final; destroying a thread that
        // is still joinable would end the process.
        for (std::thread& thread : aThreads)
            thread.join();
        if (nStored != kThreads * nPerThread)
            state.SkipWithError("a thumbnail was not stored");
    }
    state.counters["pictures/s"] = benchmark::Counter(kThreads * nPerThread,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    // Records pile up over the iterations, 32 each time, and are removed together once timing is
    // over.
    library.GetFileMap()->RemoveAll();
}
// The work runs on other threads while this one mostly waits in join, so its own CPU time would
// make the rate far too high. Wall time is used instead.
BENCHMARK(BM_AddThumbnail12Megapixel)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
