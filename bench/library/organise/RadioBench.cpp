// The radio's choice of the next file: the search for the library's audio files, then every
// candidate scored against what the radio learned (a few field reads and map look-ups each),
// the weights normalised and one file drawn.
// Goal, on one core: one pick among 100,000 audio files in under 100 ms, so that the next file
// is ready long before the current one ends. The default size is 100,000 records;
// HALVORA_BENCH_RECORDS sets another. Not run as a test.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Radio.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/BenchFields.h"
#include "support/BenchSupport.h"

namespace {

constexpr int64_t kNow = 1700000000;
const int kRadioRecords = BenchRecordCount();

constexpr SBenchField kRadioFields[] = {
    {u"Filename", TypePath},          {u"Media Type", TypeString}, {u"Artist", TypeString},
    {u"Album", TypeString},           {u"Genre", TypeString},      {u"Date", TypeDate},
    {u"Intensity", TypeInteger},      {u"Rating", TypeInteger},    {u"Last Played", TypeTimestamp},
    {u"Last Skipped", TypeTimestamp},
};

// A library of audio files by 2,000 artists on 10-track albums, with ratings, years,
// intensities and some recent plays, and a radio that has learned from a few of them.
class CRadioLibrary {
public:
    explicit CRadioLibrary(int nRecords) : m_pOldClock(CClock::Install(&m_clock))
    {
        m_clock.SetUnixTimeMicroseconds(kNow * 1000000);
        m_spLibrary = std::make_unique<HVDB>(u"Bench", CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
        AddBenchFields(*m_spLibrary, kRadioFields);
        AddRecords(nRecords);
        m_spRadio = std::make_unique<CRadio>(m_spLibrary.get());
        Learn(nRecords);
    }
    ~CRadioLibrary()
    {
        m_spRadio.reset();
        m_spLibrary.reset();
        CClock::Install(m_pOldClock);
    }

    int Pick()
    {
        CMediaInfoArray destination(m_spLibrary.get());
        return m_spRadio->PickNext(destination);
    }

    // Scoring alone, over every file of the library.
    void Score(std::vector<double>& adWeights)
    {
        if (!m_spAll) {
            m_spAll = std::make_unique<CMediaInfoArray>(m_spLibrary.get());
            CMediaInfoArray::FillFromFileMap(*m_spAll, m_spLibrary->GetFileMap(), kSavedInLibrary);
        }
        m_spRadio->ComputeWeights(*m_spAll, adWeights);
    }

private:
    void AddRecords(int nRecords)
    {
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        for (int i = 0; i < nRecords; ++i) {
            const int nAlbum = i / 10;
            CDateTime date;
            date.SetParts(1960 + nAlbum % 60, 1, 1);
            const CWString aValues[] = {
                CWString::FormatNew(u"/music/%d/%d.mp3", nAlbum, i),
                u"Audio",
                CWString::FormatNew(u"Artist %d", nAlbum % 2000),
                CWString::FormatNew(u"Album %d", nAlbum),
                CWString::FormatNew(u"Genre %d", nAlbum % 40),
                date.ToLibraryText(),
                CWString::FormatNew(u"%d", i % 5 + 1),
                CWString::FormatNew(u"%d", i % 6),
                i % 97 == 0 ? CWString::FormatNew(u"%lld", static_cast<long long>(kNow - i % 20000)) : CWString(),
                CWString(),
            };
            CMediaFile* pRecord = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            for (int nField = 0; nField < int(std::size(aValues)); ++nField)
                pRecord->SetFieldValue(pFields->FindField(kRadioFields[nField].szName), aValues[nField], false);
        }
    }

    // A seed played three times, then a few plays and skips spread over the library.
    void Learn(int nRecords)
    {
        CMediaInfoArray seed(m_spLibrary.get());
        seed.Append(1);
        for (int i = 0; i < 3; ++i)
            m_spRadio->RecordPlayed(seed);
        for (int nKey = 1; nKey <= nRecords; nKey += nRecords / 50 + 1) {
            CMediaInfoArray file(m_spLibrary.get());
            file.Append(nKey);
            m_spRadio->PushRecentKey(nKey);
            if (nKey % 3 == 0)
                m_spRadio->LearnFromFiles(file, 1);
            else
                m_spRadio->RecordPlayed(file);
        }
    }

    CBenchFolder m_folder{"halvora-radio-bench", true};
    CManualClock m_clock;
    IClock* m_pOldClock;
    std::unique_ptr<HVDB> m_spLibrary;
    std::unique_ptr<CRadio> m_spRadio;
    std::unique_ptr<CMediaInfoArray> m_spAll;
};

void BM_RadioPickNext(benchmark::State& state)
{
    CRadioLibrary library(int(state.range(0)));
    for (auto _ : state) {
        if (library.Pick() != 1)
            std::abort();
    }
    state.counters["audio files"] = double(state.range(0));
}
BENCHMARK(BM_RadioPickNext)->Arg(kRadioRecords)->Unit(benchmark::kMillisecond);

// The part of a pick that is the radio's own: the weights of every candidate.
void BM_RadioComputeWeights(benchmark::State& state)
{
    CRadioLibrary library(int(state.range(0)));
    std::vector<double> adWeights;
    for (auto _ : state)
        library.Score(adWeights);
    state.counters["audio files"] = double(state.range(0));
}
BENCHMARK(BM_RadioComputeWeights)->Arg(kRadioRecords)->Unit(benchmark::kMillisecond);

} // namespace
