/*
 * Rips from a folder's files in place of a drive. OpenDrive must succeed first; ReadTracks then
 * resolves every track number to a file before it starts the reading, and ReadAudio decodes those
 * files in order into one sink. The functions at the end decide which ripper a drive gets.
 */
#include "disc/rip/FolderDiscRipper.h"

#include <gst/app/gstappsink.h>

#include <cstdio>
#include <cstring>

#include "core/NumberText.h"
#include "disc/rip/CdioRipper.h"
#include "platform/media/GstHandles.h"
#include "ui/main/explorer/DiscAnalyzers.h"

int CFolderDiscRipper::OpenDrive(const CWString& strDrive)
{
    CFolderDisc* pDisc = GetFolderDisc();
    if (!pDisc || strDrive != CFolderDisc::kDevice)
        return kCDCopyNoDisc;
    m_strDrive = strDrive;
    return 0;
}

int CFolderDiscRipper::SetReadMode(int nMode)
{
    // The mode is only checked, not kept, as decoding a file does not depend on it.
    return nMode == 3 || nMode == 4 || nMode == 5 ? 0 : kCDCopyBadMode;
}

int CFolderDiscRipper::ReadTracks(const CWString& strTracks, const CWString& strTarget, CWString& strLengths)
{
    CFolderDisc* pDisc = GetFolderDisc();
    // An empty drive name means that OpenDrive has not succeeded yet.
    if (!pDisc || m_strDrive.IsEmpty())
        return kCDCopyNoDisc;
    std::vector<int> anTracks;
    ParseIntList(anTracks, strTracks, u',');
    m_astrFiles.clear();
    for (int nTrack : anTracks) {
        CWString strFile = pDisc->GetTrackFile(nTrack);
        // One missing file refuses the whole request, before any reading has started.
        if (strFile.IsEmpty())
            return kCDCopyEjected;
        m_astrFiles.push_back(strFile);
    }
    if (m_astrFiles.empty())
        return kCDCopyReadError;
    strLengths.Empty();
    return StartReading(strTarget);
}

bool CFolderDiscRipper::ReadAudio(IRipAudioSink& sink, int64_t& nBytes)
{
    const int nCount = static_cast<int>(m_astrFiles.size());
    for (int i = 0; i < nCount && !IsStopRequested(); ++i) {
        // Each file gets an equal share of the progress: of 4 files the third starts at 50 and
        // spans 25. Whole-number division can end short of 100, as 3 files end at 66 + 33 = 99.
        if (!DecodeInto(m_astrFiles[static_cast<size_t>(i)], sink, nBytes, 100 * i / nCount, 100 / nCount))
            return false;
    }
    return true;
}

bool CFolderDiscRipper::DecodeInto(const CWString& strFile, IRipAudioSink& sink, int64_t& nBytes, int nFirstPercent,
                                   int nPercentSpan)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // The converters bring whatever the file holds to the CD format named in the caps. With
    // sync=false samples arrive as fast as they are decoded, not at playing speed.
    CGstPipelinePtr spPipeline = LaunchGstPipeline(
        "uridecodebin name=source ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! appsink name=pcm sync=false");
    if (!spPipeline)
        return false;
    CGstElementPtr spSource(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "source"));
    CGstElementPtr spSink(gst_bin_get_by_name(GST_BIN(spPipeline.get()), "pcm"));
    gchar* pszUri = gst_filename_to_uri(strFile.ToUtf8().c_str(), nullptr);
    if (!spSource || !spSink || !pszUri) {
        g_free(pszUri);
        return false;
    }
    g_object_set(spSource.get(), "uri", pszUri, nullptr);
    g_free(pszUri);
    if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    gint64 nDuration = -1;
    int64_t nFileBytes = 0;
    while (!IsStopRequested()) {
        // Waits a quarter of a second at most, so that a stop request is noticed even when no
        // samples come. No sample can mean the end, an error or just a timeout; the checks below
        // tell them apart, and a timeout tries again.
        CGstSamplePtr spSample(gst_app_sink_try_pull_sample(GST_APP_SINK(spSink.get()), GST_SECOND / 4));
        if (!spSample) {
            if (gst_app_sink_is_eos(GST_APP_SINK(spSink.get())))
                break;
            CGstBusPtr spBus(gst_element_get_bus(spPipeline.get()));
            CGstMessagePtr spMessage(gst_bus_pop_filtered(spBus.get(), GST_MESSAGE_ERROR));
            if (spMessage)
                return false;
            continue;
        }
        GstBuffer* pBuffer = gst_sample_get_buffer(spSample.get());
        GstMapInfo map;
        if (!pBuffer || !gst_buffer_map(pBuffer, &map, GST_MAP_READ))
            return false;
        const bool bWritten = sink.Write(map.data, map.size);
        nFileBytes += static_cast<int64_t>(map.size);
        // Unmapped before the write's result is looked at, so that a failed write does not leave
        // the buffer mapped.
        gst_buffer_unmap(pBuffer, &map);
        if (!bWritten)
            return false;
        // The duration may not be known with the first samples, so it is asked for again until it
        // is positive; no progress is posted before that.
        if (nDuration <= 0)
            (void)gst_element_query_duration(spPipeline.get(), GST_FORMAT_TIME, &nDuration);
        if (nDuration > 0) {
            // Nanoseconds to bytes in steps that keep the products small: 200 seconds become
            // 200,000,000 microseconds, at 44,100 a second 8,820,000 sample frames, then times the
            // bytes of one frame.
            const int64_t nTotal = nDuration / 1000 * kCDSampleRate / 1000000 * kCDBlockAlign;
            // The lower bound of 1 avoids a division by zero, and the cap at 100 holds when more
            // is decoded than the duration promised. Half of the second of 4 files gives 25 + 50 *
            // 25 / 100 = 37.
            const int nPercent = nFirstPercent +
                                 static_cast<int>(
                                     std::min<int64_t>(100, nFileBytes * 100 / std::max<int64_t>(1, nTotal)) *
                                     nPercentSpan / 100);
            PostProgress(nPercent);
        }
    }
    // Reached at the end of the stream and on a stop, which is not an error. After a failure
    // nBytes is unchanged, though the sink may already hold part of the file.
    nBytes += nFileBytes;
    return true;
}

namespace {
CdRipperFactory& Factory()
{
    static CdRipperFactory s_fnFactory;
    return s_fnFactory;
}
} // namespace

void SetCdRipperFactory(CdRipperFactory fnFactory)
{
    Factory() = std::move(fnFactory);
}

std::unique_ptr<CDRipper> CreateCDRipper(IRipControlCallback& callback, const CWString& strDrive)
{
    // A factory that is set goes before every drive, the folder's too, and is not told the drive's
    // name.
    if (Factory())
        return Factory()(callback);
    if (GetFolderDisc() && strDrive == CFolderDisc::kDevice)
        return std::make_unique<CFolderDiscRipper>(callback);
    return std::make_unique<CCdioRipper>(callback);
}
