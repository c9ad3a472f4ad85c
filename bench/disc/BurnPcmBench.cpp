// Preparing an audio CD: 74 minutes of MP3 (20 files of 222 s) decoded to CD PCM through the
// burner's decoder, beside a bare GStreamer decode of the same files to the same format, in
// turns within each iteration so both see the same load. Goal: the burner's rate at least 0.9
// of the bare decode's (rate_vs_bare).

#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/burn/CdPcmDecoder.h"

namespace {

constexpr int kPcmBenchFiles = 20;
constexpr int kPcmBenchSecondsPerFile = 222;

class CBenchSongs {
public:
    CBenchSongs()
    {
        std::string strTemplate = "/dev/shm/halvora-bench-pcm-XXXXXX";
        if (!mkdtemp(strTemplate.data()))
            std::abort();
        m_folder = strTemplate;
        gst_init(nullptr, nullptr);
        const std::string strFirst = (m_folder / "song0.mp3").string();
        // One file is encoded; the others are copies (decoding is what is measured).
        const std::string strLaunch = "audiotestsrc wave=pink-noise num-buffers=" +
                                      std::to_string(kPcmBenchSecondsPerFile * 44100 / 1024) +
                                      " samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! "
                                      "lamemp3enc bitrate=192 cbr=true target=bitrate ! filesink location=" +
                                      strFirst;
        GstElement* pPipeline = gst_parse_launch(strLaunch.c_str(), nullptr);
        if (!pPipeline)
            std::abort();
        (void)gst_element_set_state(pPipeline, GST_STATE_PLAYING);
        GstBus* pBus = gst_element_get_bus(pPipeline);
        GstMessage* pMessage = gst_bus_timed_pop_filtered(
            pBus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (pMessage)
            gst_message_unref(pMessage);
        gst_object_unref(pBus);
        (void)gst_element_set_state(pPipeline, GST_STATE_NULL);
        gst_object_unref(pPipeline);
        m_astrFiles.push_back(strFirst);
        for (int i = 1; i < kPcmBenchFiles; ++i) {
            const std::string strCopy = (m_folder / ("song" + std::to_string(i) + ".mp3")).string();
            std::filesystem::copy_file(strFirst, strCopy);
            m_astrFiles.push_back(strCopy);
        }
    }
    ~CBenchSongs() { std::filesystem::remove_all(m_folder); }
    const std::vector<std::string>& Files() const { return m_astrFiles; }

private:
    std::filesystem::path m_folder;
    std::vector<std::string> m_astrFiles;
};

CBenchSongs& Songs()
{
    static CBenchSongs s_songs;
    return s_songs;
}

// The songs through the burner's decoder: the PCM bytes.
int64_t PrepareCdPcm(const CdPcmDecoder& fnDecoder)
{
    std::vector<char> buffer(1 << 16);
    int64_t nBytes = 0;
    for (const std::string& strFile : Songs().Files()) {
        SCdWriterTrack track;
        track.strSource = strFile;
        track.strRange = ",";
        std::unique_ptr<ICdPcmSource> spSource = fnDecoder(track);
        long nRead = 0;
        while (spSource && (nRead = spSource->Read(buffer.data(), static_cast<long>(buffer.size()))) > 0)
            nBytes += nRead;
    }
    return nBytes;
}

// The songs decoded by a bare GStreamer pipeline to the same format: the PCM bytes.
int64_t BareGstDecode()
{
    int64_t nBytes = 0;
    {
        for (const std::string& strFile : Songs().Files()) {
            const std::string strLaunch =
                "filesrc location=" + strFile +
                " ! decodebin ! audioconvert ! audioresample ! "
                "audio/x-raw,format=S16LE,rate=44100,channels=2 ! appsink name=pcm sync=false";
            GstElement* pPipeline = gst_parse_launch(strLaunch.c_str(), nullptr);
            GstElement* pSink = gst_bin_get_by_name(GST_BIN(pPipeline), "pcm");
            (void)gst_element_set_state(pPipeline, GST_STATE_PLAYING);
            while (GstSample* pSample = gst_app_sink_pull_sample(GST_APP_SINK(pSink))) {
                nBytes += static_cast<int64_t>(gst_buffer_get_size(gst_sample_get_buffer(pSample)));
                gst_sample_unref(pSample);
            }
            gst_object_unref(pSink);
            (void)gst_element_set_state(pPipeline, GST_STATE_NULL);
            gst_object_unref(pPipeline);
        }
    }
    return nBytes;
}

// Decoding runs on GStreamer's threads: wall time, the burner's decode alone.
void BM_PrepareCdPcmOfMp3s(benchmark::State& state)
{
    (void)Songs(); // made before the timing
    const CdPcmDecoder fnDecoder = CreateCdPcmDecoder();
    int64_t nBytes = 0;
    double dPrepared = 0, dBare = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int64_t nBare = BareGstDecode();
        const auto middle = std::chrono::steady_clock::now();
        const int64_t nPrepared = PrepareCdPcm(fnDecoder);
        const auto end = std::chrono::steady_clock::now();
        if (nPrepared <= 0 || nBare <= 0) {
            state.SkipWithError("no PCM was decoded");
            return;
        }
        nBytes += nPrepared;
        dBare += std::chrono::duration<double>(middle - start).count();
        dPrepared += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    }
    state.counters["bare_ms"] = dBare * 1000 / double(state.iterations());
    state.counters["rate_vs_bare"] = dPrepared > 0 ? dBare / dPrepared : 0;
    state.SetBytesProcessed(nBytes);
}

} // namespace

BENCHMARK(BM_PrepareCdPcmOfMp3s)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
