// A 74-minute disc (with HALVORA_BENCH_RECORDS at 1000000; two minutes otherwise) ripped in
// secure mode into FLAC on the fly through the rip pipeline from a simulated drive. At 8x
// (1,411,200 B/s) the pipeline's read rate against the drive's (goal: at least 0.95), on the
// drive's own clock: a second of audio is ready 1/8 s after the one before, or once the
// pipeline has taken that one, whichever is later, and taking it costs the real time it
// took, so the 9-minute disc runs in the seconds the pipeline needs. Unthrottled, the whole
// rip against libFLAC encoding the same PCM from memory, in turns within each iteration and
// each encoding on one thread of its own (goal: at least 0.85 of its rate).

#include <benchmark/benchmark.h>

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/core/ToolsCore.h"
#include "disc/rip/RipManager.h"
#include "disc/rip/RipOptions.h"
#include "disc/rip/ThreadedRipper.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/Message.h"
#include "playback/zones/PlayerCore.h"
#include "support/AppLibrarySupport.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/window/MessagePump.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char16_t kBenchDrive[] = u"/dev/bench-cd";
constexpr int64_t kBytesPerSecond = 176400;
constexpr int64_t kEightTimes = 8 * kBytesPerSecond;

// The disc: tracks of equal length, 74 minutes in all for the goals.
int TrackCount()
{
    return BenchRecordCount() >= 1000000 ? 20 : 4;
}
int TrackSeconds()
{
    return BenchRecordCount() >= 1000000 ? 222 : 30;
}

// One second of CD audio that FLAC has to work at: two tones and a little noise.
const std::vector<int16_t>& SecondOfAudio()
{
    static const std::vector<int16_t> s_samples = [] {
        std::vector<int16_t> samples(44100 * 2);
        uint32_t nNoise = 1;
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            nNoise = nNoise * 1664525u + 1013904223u;
            const double t = static_cast<double>(i) / 44100;
            const double dValue = 9000 * std::sin(2 * M_PI * 440 * t) + 5000 * std::sin(2 * M_PI * 661 * t) +
                                  static_cast<double>(nNoise >> 20) - 2048;
            samples[2 * i] = static_cast<int16_t>(dValue);
            samples[2 * i + 1] = static_cast<int16_t>(-dValue / 2);
        }
        return samples;
    }();
    return s_samples;
}

// What the drives of one rip saw: the drive clock's time when the last audio was taken, and
// the bytes read.
struct SReadTimes {
    double dDriveSeconds = 0;
    int64_t nBytes = 0;
};

// The simulated drive: every track the same generated audio, at most at the drive's rate;
// in secure mode a re-read stretch every ten seconds.
class CBenchDrive final : public CThreadedRipper {
public:
    CBenchDrive(IRipControlCallback& callback, int64_t nRate, SReadTimes& times)
        : CThreadedRipper(callback), m_nRate(nRate), m_times(times)
    {
    }
    ~CBenchDrive() override { Stop(); }

    void SetReadSpeed(int) override {}
    void SetAnalyzeAudio(bool) override {}
    int OpenDrive(const CWString&) override { return 0; }
    int SetReadMode(int nMode) override
    {
        m_nMode = nMode;
        return 0;
    }
    CWString GetAnalysisValue(int) override { return CWString(); }
    void Eject() override {}
    int ReadTracks(const CWString& strTracks, const CWString& strTarget, CWString& strLengths) override
    {
        const int nTracks = 1 + static_cast<int>(std::count(strTracks.View().begin(), strTracks.View().end(), u','));
        m_nSeconds = static_cast<int64_t>(nTracks) * TrackSeconds();
        for (int i = 0; i < nTracks; ++i)
            strLengths += CWString::FormatNew(i ? u",%d" : u"%d", TrackSeconds() * 75);
        return StartReading(strTarget);
    }

private:
    bool ReadAudio(IRipAudioSink& sink, int64_t& nBytes) override
    {
        const std::vector<int16_t>& second = SecondOfAudio();
        // This read's start on the drive clock: the drive is free once the last read ended.
        const double dStart = m_times.dDriveSeconds;
        double dTaken = dStart;
        for (int64_t s = 0; s < m_nSeconds && !IsStopRequested(); ++s) {
            const double dReady = m_nRate > 0 ? dStart + static_cast<double>((s + 1) * kBytesPerSecond) / m_nRate
                                              : dStart;
            const Clock::time_point before = Clock::now();
            if (!sink.Write(second.data(), second.size() * sizeof(int16_t)))
                return false;
            nBytes += kBytesPerSecond;
            if (m_nMode == 5 && s % 10 == 9)
                PostSecureRecord(1, 2, 0, static_cast<int>(s * 75), 75);
            PostProgress(static_cast<int>((s + 1) * 100 / m_nSeconds));
            dTaken = std::max(dReady, dTaken) + std::chrono::duration<double>(Clock::now() - before).count();
        }
        m_times.dDriveSeconds = dTaken;
        m_times.nBytes += nBytes;
        return true;
    }

    int64_t m_nRate;
    SReadTimes& m_times;
    int m_nMode = 4;
    int64_t m_nSeconds = 0;
};

// Rips the whole disc into FLAC in a fresh library; false when the rip did not end cleanly.
bool RipDisc(int64_t nRate, SReadTimes& times, double& dSeconds)
{
    CBenchFolder home("halvora-bench-rip", true);
    if (!LoadBenchAppLibrary(home))
        return false;
    CSimulatedVolumeProvider volumes;
    CScopedVolumeProvider scope(&volumes);
    volumes.SetOpticalDisc(kBenchDrive, CWString(), 0x74, u"Bench Disc");
    CSettingsKey preferences, ripping, readers;
    (void)preferences.Open(kPreferencesKeyName, kSettingsCreate);
    (void)preferences.WriteString(u"File Location - Recorded Location",
                                  CWString::FromUtf8((home.GetPath() / "Music").string() + "/"));
    for (const char16_t* pszOff : {u"Ripping - Eject After Ripping", u"Ripping - Get Cover Art After Ripping",
                                   u"Ripping - Analyze Audio During Ripping"})
        (void)preferences.WriteInt(pszOff, 0);
    (void)ripping.Open(u"Ripping", kSettingsCreate);
    (void)ripping.WriteString(u"Encoder Name", u"FLAC");
    (void)ripping.WriteInt(u"Rip And Encode Simultaneous", 1);
    (void)readers.Open(kCDReaderKey, kSettingsCreate);
    (void)readers.WriteString(CWString(u"LastCDROMType-") + kBenchDrive, u"2,1,Bench,0,-1,0");
    (void)CThreadNotificationWindow::EnsureCreated();
    InstallRipManager();
    SetCdRipperFactory([&](IRipControlCallback& callback) -> std::unique_ptr<CDRipper> {
        return std::make_unique<CBenchDrive>(callback, nRate, times);
    });
    HVDB& library = *GetHVDB();
    CMediaInfoArray tracks(&library);
    for (int i = 1; i <= TrackCount(); ++i) {
        CMediaFile* pTrack = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedCD);
        (void)pTrack->SetString(u"Filename", MakeAudioCDTrackPath(kBenchDrive, i), false);
        (void)pTrack->SetString(u"File Type", u"cda", false);
        (void)pTrack->SetString(u"Name", CWString::FormatNew(u"Track %02d", i), false);
        (void)pTrack->SetString(u"Artist", u"Bench", false);
        (void)pTrack->SetString(u"Album", u"Disc", false);
        (void)pTrack->SetString(u"Duration", CWString::FormatNew(u"%d", TrackSeconds()), false);
        (void)pTrack->SetInt64(u"Track #", i, false);
        tracks.Append(pTrack->GetKey());
    }
    ICDRipJobs& rips = *JobServices().pCDRips;
    rips.ClearRipList();
    GetRipTrackList()->AddTracks(tracks);
    auto* pManager = static_cast<CHVRipManager*>(GetToolsCore()->GetRipHelper());
    const Clock::time_point start = Clock::now();
    rips.StartRip(false);
    while (!pManager->IsIdle()) {
        (void)WaitMessage();
        PumpWindowMessages();
    }
    dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool bClean = pManager->GetLastError().IsEmpty();
    SetCdRipperFactory(nullptr);
    g_pCore.Reset();
    return bClean;
}

void BM_SecureRipAtEightTimes(benchmark::State& state)
{
    for (auto _ : state) {
        SReadTimes times;
        double dSeconds = 0;
        if (!RipDisc(kEightTimes, times, dSeconds)) {
            state.SkipWithError("the rip failed");
            return;
        }
        state.counters["read_rate_vs_drive"] = static_cast<double>(times.nBytes) / times.dDriveSeconds / kEightTimes;
    }
}

// The anchor: libFLAC at the plug-in's settings on the same audio, held in memory, into files,
// one track after another on a thread of its own as the rip's reader encodes on its own; the
// seconds it took.
double EncodeWithLibFlacFromMemory(const std::filesystem::path& folder)
{
    const std::vector<int16_t>& second = SecondOfAudio();
    const std::vector<FLAC__int32> samples(second.begin(), second.end());
    double dSeconds = 0;
    std::thread encoder([&] {
        const Clock::time_point start = Clock::now();
        for (int t = 0; t < TrackCount(); ++t) {
            FLAC__StreamEncoder* pEncoder = FLAC__stream_encoder_new();
            FLAC__stream_encoder_set_channels(pEncoder, 2);
            FLAC__stream_encoder_set_bits_per_sample(pEncoder, 16);
            FLAC__stream_encoder_set_sample_rate(pEncoder, 44100);
            FLAC__stream_encoder_set_compression_level(pEncoder, 5);
            const std::string strFile = (folder / ("track" + std::to_string(t) + ".flac")).string();
            (void)FLAC__stream_encoder_init_file(pEncoder, strFile.c_str(), nullptr, nullptr);
            for (int s = 0; s < TrackSeconds(); ++s)
                (void)FLAC__stream_encoder_process_interleaved(pEncoder, samples.data(), 44100);
            (void)FLAC__stream_encoder_finish(pEncoder);
            FLAC__stream_encoder_delete(pEncoder);
        }
        dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    });
    encoder.join();
    return dSeconds;
}

// Unthrottled, the whole rip and its anchor in turns within each iteration, so both see the
// same load: the rip's rate against libFLAC's.
void BM_SecureRipUnthrottledVsLibFlac(benchmark::State& state)
{
    CBenchFolder folder("halvora-bench-flac");
    double dRips = 0, dAnchors = 0;
    int64_t nBytes = 0;
    for (auto _ : state) {
        dAnchors += EncodeWithLibFlacFromMemory(folder.GetPath());
        SReadTimes times;
        double dSeconds = 0;
        if (!RipDisc(0, times, dSeconds)) {
            state.SkipWithError("the rip failed");
            return;
        }
        dRips += dSeconds;
        nBytes += times.nBytes;
        state.SetIterationTime(dSeconds);
    }
    state.counters["rip_rate_vs_libflac"] = dRips > 0 ? dAnchors / dRips : 0;
    state.counters["audio_MBps"] = dRips > 0 ? static_cast<double>(nBytes) / dRips / 1e6 : 0;
    state.SetBytesProcessed(nBytes);
}

} // namespace

BENCHMARK(BM_SecureRipAtEightTimes)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SecureRipUnthrottledVsLibFlac)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
