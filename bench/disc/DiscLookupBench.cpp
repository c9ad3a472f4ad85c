// Kordex and the CD analyser: the tag tools' lookup of 1,000 library files (100 requests of
// 10) against the loopback server, beside libcurl sending the same 100 bodies by itself (the
// goal: the lookup's rate at least 0.8 of curl's), with each side's own CPU time beside the
// wall time, since a loaded machine stretches wall-time gaps; and the analysis of a 99-track
// BIN/CUE image into the library beside making the 99 records alone (the goal: at most 2x).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "disc/lookup/CDFileAnalyzer.h"
#include "disc/lookup/CdManager.h"
#include "disc/lookup/Kordex.h"
#include "disc/lookup/KordexTagTools.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/volumes/CdReadSource.h"
#include "support/AppLibrarySupport.h"
#include "support/BenchSupport.h"
#include "support/HttpTestServer.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

constexpr int kFiles = 1000;
constexpr int kImageTracks = 99;

std::string KordexAnswer()
{
    std::string strAnswer = "<Kordex version=\"1.0\">";
    for (int i = 0; i < 10; ++i)
        strAnswer += "<Matches><Track><Title>t" + std::to_string(i) +
                     "</Title><Artist>a</Artist><Album>b</Album><Genre>g</Genre><Year>2000</Year><Position>" +
                     std::to_string(i + 1) + "</Position></Track></Matches>";
    return strAnswer + "</Kordex>";
}

class CBenchKordex {
public:
    CBenchKordex()
    {
        (void)LoadBenchAppLibrary(m_home);
        m_server.SetAnswer("/cgi-bin/TrackLookup.cgi", KordexAnswer());
        CSettingsKey kordex;
        (void)kordex.Open(u"Kordex", kSettingsCreate);
        const std::string strUrl = m_server.Url("/");
        (void)kordex.WriteString(u"Host", CWString::FromUtf8(strUrl.substr(7, strUrl.size() - 8)));
        SetMessageBoxResponder([](const SMessageBoxRequest&) {
            SMessageBoxAnswer answer;
            answer.m_nResult = 6;
            return answer;
        });
        m_spFiles = std::make_unique<CMediaInfoArray>(GetHVDB());
        for (int i = 0; i < kFiles; ++i) {
            CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Filename", CWString::FormatNew(u"/music/song%d.mp3", i), false);
            (void)pFile->SetString(u"File Type", u"mp3", false);
            (void)pFile->SetString(u"Media Type", u"Audio", false);
            (void)pFile->SetString(u"Name", CWString::FormatNew(u"song %d", i), false);
            m_spFiles->Append(pFile->GetKey());
        }
        // The bodies curl sends: the same documents the lookup builds.
        for (int nStart = 0; nStart < kFiles; nStart += kKordexBatchSize) {
            std::vector<CMediaFile*> apBatch;
            for (int i = nStart; i < nStart + kKordexBatchSize; ++i)
                apBatch.push_back(m_spFiles->GetFileAt(i));
            std::vector<int> anSent;
            m_astrBodies.push_back(BuildKordexTrackRequest(apBatch, anSent).ToUtf8());
        }
    }
    CMediaInfoArray& Files() { return *m_spFiles; }
    const std::vector<std::string>& Bodies() const { return m_astrBodies; }
    std::string Url() const { return m_server.Url("/cgi-bin/TrackLookup.cgi"); }
    int RequestCount() const { return m_server.GetRequestCount(); }
    const CBenchFolder& Home() const { return m_home; }

private:
    CBenchFolder m_home{"halvora-bench-kordex"};
    CHttpTestServer m_server;
    // Made once the library is loaded: an array without it has no files, and the lookup would
    // send empty documents.
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    std::vector<std::string> m_astrBodies;
};

CBenchKordex& Kordex()
{
    static CBenchKordex s_kordex;
    return s_kordex;
}

size_t DiscardBody(char*, size_t nSize, size_t nCount, void*)
{
    return nSize * nCount;
}

// The anchor: curl sending the lookup's 100 bodies by itself, with the request's headers and
// one handle kept for the run, as the lookup keeps its request (the server closes each
// connection, so neither side reuses one).
void CurlPutOfTheSameRequests()
{
    const std::string strUrl = Kordex().Url();
    CURL* pCurl = curl_easy_init();
    curl_slist* pHeaders = curl_slist_append(nullptr, "Content-Type: text/xml");
    pHeaders = curl_slist_append(pHeaders, "Accept-Encoding: gzip");
    curl_easy_setopt(pCurl, CURLOPT_URL, strUrl.c_str());
    curl_easy_setopt(pCurl, CURLOPT_CUSTOMREQUEST, "PUT");
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, pHeaders);
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &DiscardBody);
    for (const std::string& strBody : Kordex().Bodies()) {
        curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, strBody.c_str());
        curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE, long(strBody.size()));
        benchmark::DoNotOptimize(curl_easy_perform(pCurl));
    }
    curl_slist_free_all(pHeaders);
    curl_easy_cleanup(pCurl);
}

// The lookup and its anchor in turns, each iteration: the lookup's rate against curl's. A first
// round of both is not counted (the module, curl and the library's first use); the order of
// the two alternates, so neither always runs on the heels of the other's load. The goal is
// read on the median of the rounds' ratios: on a shared machine one round of either side can
// stall behind other work, which the sum of all rounds would carry whole.
void BM_KordexLookupOf1000FilesVsCurl(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CKordexTagTools tools([](HWND, const CWString&) { return std::unique_ptr<CBusyDisplay>(); });
    double dLookupCpu = 0, dCurlCpu = 0;
    auto lookup = [&tools, &dLookupCpu] {
        const Clock::time_point start = Clock::now();
        const double dCpu = BenchThreadCpuSeconds();
        benchmark::DoNotOptimize(tools.LookupTagsKordex(&Kordex().Files(), nullptr));
        dLookupCpu += BenchThreadCpuSeconds() - dCpu;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto curl = [&dCurlCpu] {
        const Clock::time_point start = Clock::now();
        const double dCpu = BenchThreadCpuSeconds();
        CurlPutOfTheSameRequests();
        dCurlCpu += BenchThreadCpuSeconds() - dCpu;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Both sides must reach the server with every batch, and the lookup must name the files.
    const int nRequestsBefore = Kordex().RequestCount();
    (void)lookup();
    const bool bLookupReached = Kordex().RequestCount() - nRequestsBefore == kFiles / kKordexBatchSize;
    (void)curl();
    if (!bLookupReached || Kordex().RequestCount() - nRequestsBefore != 2 * kFiles / kKordexBatchSize ||
        Kordex().Files().GetFileAt(0)->GetString(u"Name") == u"song 0") {
        state.SkipWithError("the lookup or curl did not reach the loopback server, or nothing was named");
        return;
    }
    dLookupCpu = dCurlCpu = 0;
    double dLookup = 0, dCurl = 0;
    std::vector<double> adRatios;
    bool bLookupFirst = true;
    for (auto _ : state) {
        const double dFirst = bLookupFirst ? lookup() : curl();
        const double dSecond = bLookupFirst ? curl() : lookup();
        const double dThisLookup = bLookupFirst ? dFirst : dSecond;
        const double dThisCurl = bLookupFirst ? dSecond : dFirst;
        dLookup += dThisLookup;
        dCurl += dThisCurl;
        adRatios.push_back(dThisLookup > 0 ? dThisCurl / dThisLookup : 0);
        bLookupFirst = !bLookupFirst;
        state.SetIterationTime(dThisLookup);
    }
    std::sort(adRatios.begin(), adRatios.end());
    const size_t nMiddle = adRatios.size() / 2;
    state.counters["lookup_rate_vs_curl_median"] =
        adRatios.empty() ? 0
                         : (adRatios.size() % 2 ? adRatios[nMiddle] : (adRatios[nMiddle - 1] + adRatios[nMiddle]) / 2);
    state.counters["lookup_rate_vs_curl_all"] = dLookup > 0 ? dCurl / dLookup : 0;
    // The client's own CPU time per run, each side: the server runs on threads of its own.
    const double dRuns = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["lookup_cpu_ms"] = dLookupCpu * 1000 / dRuns;
    state.counters["curl_cpu_ms"] = dCurlCpu * 1000 / dRuns;
    state.counters["lookup_cpu_vs_curl"] = dLookupCpu > 0 ? dCurlCpu / dLookupCpu : 0;
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// A 99-track image of 2 s tracks; each analysis reads it as a drive of its own, so its tracks
// are new records every time.
class CBenchImage {
public:
    CBenchImage()
    {
        (void)Kordex();
        m_cue = Kordex().Home().GetPath() / "disc.cue";
        std::ofstream(Kordex().Home().GetPath() / "disc.bin", std::ios::binary)
            << std::string(size_t(kImageTracks) * 150 * 2352, '\0');
        std::ofstream cue(m_cue);
        cue << "FILE \"disc.bin\" BINARY\r\n";
        for (int i = 0; i < kImageTracks; ++i)
            cue << "  TRACK " << (i < 9 ? "0" : "") << i + 1 << " AUDIO\r\n    INDEX 01 "
                << (i * 2 / 60 < 10 ? "0" : "") << i * 2 / 60 << ":" << (i * 2 % 60 < 10 ? "0" : "") << i * 2 % 60
                << ":00\r\n";
    }
    CWString NextDrive()
    {
        const CWString strDrive = CWString::FormatNew(u"/dev/bench-cd-%d", ++m_nDrives);
        SetCdImageForDevice(strDrive, CWString::FromUtf8(m_cue.string()));
        return strDrive;
    }

private:
    std::filesystem::path m_cue;
    int m_nDrives = 0;
};

CBenchImage& Image()
{
    static CBenchImage s_image;
    return s_image;
}

void BM_AnalysisOf99TrackImage(benchmark::State& state)
{
    CCdioCdManager cd;
    SCdToc toc;
    const CWString strFirst = Image().NextDrive();
    if (cd.Open(strFirst) != 0 || !cd.GetToc(toc) || toc.GetTrackCount() != kImageTracks) {
        state.SkipWithError("the image does not read as 99 tracks");
        return;
    }
    cd.Close();
    // Looked up already: the analysis alone is measured.
    SetDiscAnalyzeState(ComputeCdDiscId(toc), kDiscInfoRetrieved);
    for (auto _ : state) {
        state.PauseTiming();
        const CWString strDrive = Image().NextDrive();
        state.ResumeTiming();
        CCDFileAnalyzer analyzer(cd);
        analyzer.m_bNotifyViews = 0;
        CMediaInfoArray files(GetHVDB());
        (void)analyzer.Analyze(strDrive, CWString(), files);
        if (files.GetCount() != kImageTracks)
            state.SkipWithError("the analysis did not list 99 tracks");
    }
    state.SetItemsProcessed(state.iterations() * kImageTracks);
}

void BM_Adding99RecordsAlone(benchmark::State& state)
{
    (void)Kordex();
    int nDisc = 0;
    for (auto _ : state) {
        ++nDisc;
        CMediaInfoArray files(GetHVDB());
        for (int nTrack = 1; nTrack <= kImageTracks; ++nTrack) {
            CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedCD);
            (void)pFile->SetString(u"Filename", CWString::FormatNew(u"/dev/anchor-%d/Track%02d.cda", nDisc, nTrack),
                                   false);
            (void)pFile->SetString(u"File Type", u"cda", false);
            (void)pFile->SetString(u"Media Type", u"Audio", false);
            (void)pFile->SetInt64(u"Track #", nTrack, false);
            (void)pFile->SetString(u"Name", CWString::FormatNew(u"Track %d", nTrack), false);
            (void)pFile->SetString(u"Album", u"Unknown Album", false);
            (void)pFile->SetString(u"Duration", u"2", false);
            (void)pFile->SetString(u"Disc #", u"1", false);
            files.Append(pFile->GetKey());
        }
        benchmark::DoNotOptimize(files.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kImageTracks);
}

} // namespace

BENCHMARK(BM_KordexLookupOf1000FilesVsCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(BM_AnalysisOf99TrackImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Adding99RecordsAlone)->Unit(benchmark::kMillisecond);
