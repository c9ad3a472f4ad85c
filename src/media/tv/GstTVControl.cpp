/*
 * Drives one tuner device through GStreamer by writing launch descriptions as text and running
 * them as pipelines. Watching and recording have separate pipelines built from the same source
 * description, so either can run without the other; starting one of them again first ends its
 * predecessor. Results go back to the owner through the event sink, and small named values go
 * through a property map. Channel and guide scans are handed to the simulated scan, which works
 * from the device's stream file. Callers get a control from CreateTVControl, where an installed
 * factory takes precedence over the GStreamer one.
 */
#include "media/tv/TVControl.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "core/DateTime.h"
#include "media/tv/ChannelDesc.h"
#include "media/tv/RecordingFiles.h"
#include "media/tv/SimulatedScan.h"
#include "media/tv/TunerDevices.h"
#include "media/tv/TVSettings.h"
#include "platform/media/GstHandles.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

FCreateTVControl g_fnFactory = nullptr;

// The device's adapter and frontend numbers from "/dev/dvb/adapterN/frontendM".
bool ParseDvbNode(const std::string& strNode, int& nAdapter, int& nFrontend)
{
    // Both numbers must be read for success. SourceDescription ignores the result and starts from
    // zeros, so a name of another form means adapter 0, frontend 0.
    return std::sscanf(strNode.c_str(), "/dev/dvb/adapter%d/frontend%d", &nAdapter, &nFrontend) == 2;
}

// A launch description only ever carries a quoted path.
std::string QuoteLaunchValue(const std::string& strValue)
{
    std::string strQuoted = "\"";
    for (const char ch : strValue) {
        // Inside quotes the launch parser treats a backslash as an escape, so quotes and
        // backslashes each get one in front: a"b becomes "a\"b". Without this a quote in a path
        // would end the value early.
        if (ch == '"' || ch == '\\')
            strQuoted += '\\';
        strQuoted += ch;
    }
    return strQuoted + "\"";
}

bool IsSet(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    // A variable that exists but is empty counts as not set.
    return pszValue && *pszValue;
}

// The display's own video sink. autovideosink would try every sink the system has, and some
// (DirectFB's) bring the program down under X; without one the picture is decoded unseen.
std::string DisplayVideoSink()
{
    const char* pszChoice = std::getenv("HALVORA_DISPLAY");
    const bool bHeadless = pszChoice && std::strcmp(pszChoice, "headless") == 0;
    const bool bWayland = IsSet("WAYLAND_DISPLAY");
    if (!bHeadless && (bWayland || IsSet("DISPLAY"))) {
        // The first sink whose plugin is installed wins, with the one native to the display tried
        // first. Wayland is preferred when both display variables are set.
        for (const char* pszSink : {bWayland ? "waylandsink" : "xvimagesink", "glimagesink", "ximagesink"}) {
            if (GstElementFactory* pFactory = gst_element_factory_find(pszSink)) {
                // The lookup returns a counted reference. Only the name is needed, so the
                // reference is given back at once.
                gst_object_unref(pFactory);
                return pszSink;
            }
        }
        LogLine(eLogTV, u"CGstTVControl::Watch", u"No video sink for the display: the picture is not shown");
    }
    // With sync on, the sink still takes frames at their clock times, so an unseen stream runs at
    // normal speed and not as fast as it can be decoded.
    return "fakesink sync=true";
}

// Keeps a file name from a programme's name inside the recording folder.
CWString SafeFileTitle(const CWString& strName)
{
    const CWString strTitle = MakeSafePath(strName, eSafeName);
    return strTitle.IsEmpty() ? CWString(u"Recording") : strTitle;
}

class CGstTVControl final : public ITVControl {
public:
    explicit CGstTVControl(const STunerDevice& device) : m_device(device)
    {
        // GStreamer must be initialised before any other call to it; the check keeps a second
        // control from repeating that.
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        m_mapProperties[u"TunerInputTypeNoAux"] = GetConfiguredTunerInputType(device.strSerializedName,
                                                                              device.bDigital);
    }
    // Ends a running recording the orderly way, so destroying the control can block for as long as
    // StopRecording waits.
    ~CGstTVControl() override { TurnOffTV(); }

    void SetEventSink(ITVControlEvents* pSink) override { m_pSink = pSink; }
    int SetOwnerWindow(intptr_t hWindow) override
    {
        m_hOwner = hWindow;
        return 1;
    }

    void StopRecording() override
    {
        if (!m_spRecording)
            return;
        // The end of stream lets the file sink write what it holds before the pipeline stops.
        gst_element_send_event(m_spRecording.get(), gst_event_new_eos());
        // Waits at most five seconds for the end of stream, or for an error, which would mean that
        // the end never arrives. The calling thread is blocked meanwhile, and the pipeline is
        // dropped even if neither message came.
        GstBus* pBus = gst_element_get_bus(m_spRecording.get());
        if (pBus) {
            CGstMessagePtr spMessage(gst_bus_timed_pop_filtered(
                pBus, GST_SECOND * 5, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
            gst_object_unref(pBus);
        }
        m_spRecording.reset();
        LogLine(eLogTV, u"CGstTVControl::StopRecording", u"Recording ended: %s", m_strRecordingFile);
        m_strRecordingFile.Empty();
    }

    void StartRecording(const CWString& strChannel, int64_t nStartOffsetMs, const CWString& strTag) override
    {
        // One control records one file at a time, so a running recording is closed before the next
        // begins.
        StopRecording();
        const CWString strFolder = CTVSettings().strRecordingFolder;
        std::error_code error;
        // The error code form keeps a failure from throwing. The result is not examined here; the
        // attempt to start goes ahead regardless.
        std::filesystem::create_directories(strFolder.ToUtf8(), error);
        // The second field of the tag names the file. If it is missing or empty, SafeFileTitle
        // supplies "Recording".
        const CWString strName = FieldOfTag(strTag, 1);
        const CWString strFile = strFolder + SafeFileTitle(strName) + GetCurrentTimeText() + u".zks";
        // The stream is stored as the source delivers it, without decoding. The queue puts file
        // writing on its own thread, so a slow disk does not directly hold up the source.
        const std::string strDescription = SourceDescription(strChannel) +
                                           " ! queue ! filesink location=" + QuoteLaunchValue(strFile.ToUtf8());
        m_spRecording = LaunchGstPipeline(strDescription.c_str());
        // Only an outright failure counts as not started. A state change that is still in progress
        // passes, so bStarted does not prove that data has arrived.
        const bool bStarted = m_spRecording &&
                              gst_element_set_state(m_spRecording.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
        LogLine(eLogTV, u"CGstTVControl::StartRecording", u"Channel %s, offset %d ms, %s: %s", strChannel,
                static_cast<int>(nStartOffsetMs), strFile, CWString(bStarted ? u"started" : u"failed"));
        if (!bStarted) {
            m_spRecording.reset();
            Callback(kTVCallbackRecordingTimedOut, strChannel);
            return;
        }
        // Set only after a successful start and emptied by StopRecording, so a non-empty name goes
        // with an active recording. It is stored before the callback, so a sink that asks for the
        // file from there gets the new one.
        m_strRecordingFile = strFile;
        if (!WriteNewTVRecordingIndex(strFile))
            LogLine(eLogTV, u"CGstTVControl::StartRecording", u"No index written beside %s", strFile);
        m_mapProperties[u"LastPlayedChannel"] = strChannel;
        Callback(kTVCallbackRecordingStarted, strChannel);
    }

    CWString GetProperty(const CWString& strName) override
    {
        // Worked out from the two pipelines on each request, so a value stored under this name is
        // never returned.
        if (strName == u"TVState") {
            if (m_spRecording)
                return m_spWatching ? u"WatchingAndRecording" : u"Recording";
            return m_spWatching ? u"Watching" : u"Idle";
        }
        const auto it = m_mapProperties.find(strName);
        return it == m_mapProperties.end() ? CWString() : it->second;
    }

    void SetProperty(const CWString& strName, const CWString& strValue) override
    {
        // This name is a command: the value is the channel file for a guide scan, and nothing is
        // stored, so reading it back does not give that value.
        if (strName == u"EPGScan") {
            ScanGuide(strValue);
            return;
        }
        m_mapProperties[strName] = strValue;
    }

    // Only a simulated device can scan: a real one would need the country's frequency table.
    bool ScanChannels(int nKind, int nInputType, bool bThorough) override
    {
        LogLine(eLogTV, u"CGstTVControl::ScanChannels", u"Kind %d, input type %d, thorough %d on %s", nKind, nInputType,
                bThorough ? 1 : 0, m_device.strFriendlyName);
        return !m_device.strStreamFile.IsEmpty() &&
               RunSimulatedChannelScan(m_device.strStreamFile, nInputType, m_pSink);
    }

    void TurnOffTV() override
    {
        // The recording is finished first, while its pipeline still exists to take the end of
        // stream.
        StopRecording();
        m_spWatching.reset();
    }

    bool Watch(const CWString& strChannel) override
    {
        // The old pipeline is released before the new one is built, so the two do not compete for
        // the device. If the new one fails, nothing is being watched and LastPlayedChannel keeps
        // its earlier value.
        m_spWatching.reset();
        const std::string strDescription = SourceDescription(strChannel) + " ! decodebin ! " + DisplayVideoSink();
        m_spWatching = LaunchGstPipeline(strDescription.c_str());
        const bool bStarted = m_spWatching &&
                              gst_element_set_state(m_spWatching.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
        LogLine(eLogTV, u"CGstTVControl::Watch", u"Watching %s on %s: %s", strChannel, m_device.strFriendlyName,
                CWString(bStarted ? u"started" : u"failed"));
        if (!bStarted) {
            m_spWatching.reset();
            return false;
        }
        m_mapProperties[u"LastPlayedChannel"] = strChannel;
        return true;
    }

    CWString GetRecordingFile() const override { return m_strRecordingFile; }

private:
    // A device without guide data ends the scan at once.
    void ScanGuide(const CWString& strChannelFile)
    {
        LogLine(eLogTV, u"CGstTVControl::ScanGuide", u"Guide scan of %s on %s", strChannelFile,
                m_device.strFriendlyName);
        if (!m_device.strStreamFile.IsEmpty())
            (void)RunSimulatedGuideScan(m_device.strStreamFile, strChannelFile, m_pSink);
        else
            Callback(0, CWString());
    }

    static CWString FieldOfTag(const CWString& strTag, int nIndex)
    {
        // Fields count from 0. For "7|News|x" and index 1, the loop finds the bar at 1 and sets
        // nStart to 2; the next bar is at 6, so four characters, "News", are returned. Too few
        // bars make nStart negative and the result empty.
        int nStart = 0;
        for (int i = 0; i < nIndex && nStart >= 0; ++i) {
            nStart = strTag.Find(u'|', nStart);
            if (nStart >= 0)
                ++nStart;
        }
        if (nStart < 0)
            return CWString();
        const int nEnd = strTag.Find(u'|', nStart);
        return nEnd < 0 ? strTag.MidFrom(nStart) : strTag.Mid(nStart, nEnd - nStart);
    }

    static CWString GetCurrentTimeText()
    {
        const CDateTime now = GetLocalTimeAsDate();
        // The leading space parts the time from the title before it. Hyphens stand in for colons,
        // which not every file system accepts in a name.
        return now.Format(u" %Y-%m-%d %H-%M-%S");
    }

    // The device's source. A DVB frontend is tuned from the long form of the channel text
    // (frequency in kHz, bandwidth in MHz), as a channel scan stores it.
    std::string SourceDescription(const CWString& strChannel) const
    {
        const std::string strNode = m_device.strSerializedName.ToUtf8();
        // A stream file takes precedence over the real device, whichever kind it is. The channel
        // text matters only to the DVB branch below.
        if (!m_device.strStreamFile.IsEmpty())
            return "filesrc location=" + QuoteLaunchValue(m_device.strStreamFile.ToUtf8());
        if (!m_device.bDigital)
            return "v4l2src device=" + QuoteLaunchValue(strNode);
        int nAdapter = 0;
        int nFrontend = 0;
        (void)ParseDvbNode(strNode, nAdapter, nFrontend);
        CDigitalChannelDesc desc;
        // Only the text before the first bar describes the tuning; whatever follows is cut off.
        desc.SetFromText(strChannel.SpanExcluding(u"|"));
        // Converts to the hertz the DVB source expects: 474000 kHz becomes 474000000 and 8 MHz
        // becomes 8000000. The 64-bit product matters because a 32-bit one would overflow above
        // about 2.1 GHz.
        return "dvbsrc adapter=" + std::to_string(nAdapter) + " frontend=" + std::to_string(nFrontend) +
               " frequency=" + std::to_string(static_cast<int64_t>(desc.nFrequency) * 1000) +
               " bandwidth-hz=" + std::to_string(static_cast<int64_t>(desc.nBandwidth) * 1000000);
    }

    void Callback(int nType, const CWString& strValue)
    {
        if (m_pSink)
            m_pSink->OnGenericCallback(nType, strValue);
    }

    STunerDevice m_device;
    // Not owned, and it may be null, in which case Callback drops the event. A sink must be
    // detached with SetEventSink before it is destroyed if the control lives on.
    ITVControlEvents* m_pSink = nullptr;
    intptr_t m_hOwner = 0;
    std::map<CWString, CWString> m_mapProperties;
    CGstPipelinePtr m_spRecording;
    CGstPipelinePtr m_spWatching;
    CWString m_strRecordingFile;
};

} // namespace

std::unique_ptr<ITVControl> CreateGstTVControl(const STunerDevice& device)
{
    return std::make_unique<CGstTVControl>(device);
}

std::unique_ptr<ITVControl> CreateTVControl(const STunerDevice& device)
{
    // The factory is consulted at each creation, so changing it leaves existing controls alone.
    // Setting it to null brings back the GStreamer control.
    return g_fnFactory ? g_fnFactory(device) : CreateGstTVControl(device);
}

void SetTVControlFactory(FCreateTVControl fnFactory)
{
    g_fnFactory = fnFactory;
}
