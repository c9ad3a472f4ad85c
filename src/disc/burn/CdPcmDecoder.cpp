/*
 * Decodes an audio file to CD sound, 16-bit stereo at 44,100 Hz, and hands it out in pieces of the
 * size the caller asks for. OpenSource builds and starts a GStreamer pipeline for a track and
 * turns its millisecond range into byte offsets. Read then copies from the current decoded block
 * and calls Fill for the next one when that is used up. Fill counts the bytes decoded so far to
 * find the part of each block that lies in the range.
 */
#include "disc/burn/CdPcmDecoder.h"

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/media/GstHandles.h"

namespace {

constexpr int64_t kBytesPerSecond = 176400;
constexpr int64_t kBlockAlign = 4;

// A byte offset of the stream at a millisecond, on a sample frame.
int64_t OffsetOfMs(int64_t nMs)
{
    // Dividing and multiplying by 4 rounds down to a whole frame of two 16-bit samples; a cut
    // inside one would swap or garble the channels. For example, 5 ms is 882 bytes and becomes
    // 880.
    return nMs * kBytesPerSecond / 1000 / kBlockAlign * kBlockAlign;
}

class CGstCdPcmSource final : public ICdPcmSource {
public:
    CGstCdPcmSource(CGstPipelinePtr spPipeline, CGstElementPtr spSink, int64_t nFrom, int64_t nTo)
        : m_spPipeline(std::move(spPipeline)), m_spSink(std::move(spSink)), m_nFrom(nFrom), m_nTo(nTo)
    {
    }
    ~CGstCdPcmSource() override { Release(); }
    CGstCdPcmSource(const CGstCdPcmSource&) = delete;
    CGstCdPcmSource& operator=(const CGstCdPcmSource&) = delete;

    // Copies straight out of the decoded buffers, which stay mapped until they are used up.
    long Read(char* pBuffer, long nBytes) override
    {
        long nCopied = 0;
        while (nCopied < nBytes) {
            if (m_nPending >= m_nEnd) {
                const int nFilled = Fill();
                // Bytes already copied are delivered before an error is reported; -1 is returned
                // only when there are none. At the end of the range the count is short, and then
                // 0.
                if (nFilled < 0)
                    return nCopied > 0 ? nCopied : -1;
                if (nFilled == 0)
                    break;
                continue;
            }
            const size_t nTake = std::min(m_nEnd - m_nPending, static_cast<size_t>(nBytes - nCopied));
            std::memcpy(pBuffer + nCopied, m_map.data + m_nPending, nTake);
            m_nPending += nTake;
            nCopied += static_cast<long>(nTake);
        }
        return nCopied;
    }

private:
    void Release()
    {
        // The buffer belongs to the sample, so it is unmapped before the sample is let go. A held
        // sample means that m_map is valid.
        if (m_spSample)
            gst_buffer_unmap(gst_sample_get_buffer(m_spSample.get()), &m_map);
        m_spSample.reset();
        m_nPending = 0;
        m_nEnd = 0;
    }
    // The next decoded block inside the range: 1, 0 at the end, -1 on an error.
    int Fill()
    {
        Release();
        for (;;) {
            // Checked before pulling, so no further block is requested once the end of the range
            // is reached.
            if (m_nTo >= 0 && m_nPosition >= m_nTo)
                return 0;
            CGstSamplePtr spSample(gst_app_sink_try_pull_sample(GST_APP_SINK(m_spSink.get()), GST_SECOND * 10));
            // No sample means either the end of the stream or ten seconds without data; the latter
            // counts as an error.
            if (!spSample)
                return gst_app_sink_is_eos(GST_APP_SINK(m_spSink.get())) ? 0 : -1;
            GstBuffer* pBuffer = gst_sample_get_buffer(spSample.get());
            if (!pBuffer || !gst_buffer_map(pBuffer, &m_map, GST_MAP_READ))
                return -1;
            // The sample is kept only after the mapping succeeded, so Release does not unmap a
            // buffer that was never mapped.
            m_spSample = std::move(spSample);
            const int64_t nStart = m_nPosition;
            const int64_t nEnd = nStart + static_cast<int64_t>(m_map.size);
            m_nPosition = nEnd;
            const int64_t nFrom = std::max(nStart, m_nFrom);
            const int64_t nTo = m_nTo >= 0 ? std::min(nEnd, m_nTo) : nEnd;
            if (nTo > nFrom) {
                // Both offsets are relative to the block. With a range starting at 176,400, a
                // block covering 172,032 to 188,416 gives 4,368 and 16,384.
                m_nPending = static_cast<size_t>(nFrom - nStart);
                m_nEnd = static_cast<size_t>(nTo - nStart);
                return 1;
            }
            // The block lies wholly outside the range. There is no seeking, so a late start
            // decodes everything before it.
            Release();
        }
    }

    CGstPipelinePtr m_spPipeline;
    CGstElementPtr m_spSink;
    int64_t m_nFrom;
    int64_t m_nTo; // -1: to the end
    int64_t m_nPosition = 0;
    CGstSamplePtr m_spSample;
    GstMapInfo m_map{};
    size_t m_nPending = 0;
    size_t m_nEnd = 0;
};

std::unique_ptr<ICdPcmSource> OpenSource(const SCdWriterTrack& track)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // The fixed output format is what kBytesPerSecond and kBlockAlign rely on. With sync=false the
    // blocks come as fast as they are decoded, not at playing speed.
    CGstPipelinePtr spPipeline = LaunchGstPipeline(
        "filesrc name=source ! decodebin ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! appsink name=pcm sync=false");
    if (!spPipeline)
        return nullptr;
    CGstElementPtr spSource(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "source"));
    CGstElementPtr spSink(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "pcm"));
    if (!spSource || !spSink)
        return nullptr;
    g_object_set(spSource.get(), "location", track.strSource.c_str(), nullptr);
    if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return nullptr;
    int64_t nFrom = 0;
    int64_t nTo = -1;
    // The range is "from,to" in milliseconds and either side may be empty: "1000,2000" gives
    // 176,400 to 352,800, ",2000" starts at 0 and "1000," runs to the end. Without a comma the
    // whole file is read.
    const size_t nComma = track.strRange.find(',');
    if (nComma != std::string::npos && nComma > 0)
        nFrom = OffsetOfMs(std::atoll(track.strRange.c_str()));
    if (nComma != std::string::npos && nComma + 1 < track.strRange.size())
        nTo = OffsetOfMs(std::atoll(track.strRange.c_str() + nComma + 1));
    return std::make_unique<CGstCdPcmSource>(std::move(spPipeline), std::move(spSink), nFrom, nTo);
}

} // namespace

CdPcmDecoder CreateCdPcmDecoder()
{
    // Each call of the returned function opens a pipeline of its own, so sources share no state
    // here.
    return OpenSource;
}
