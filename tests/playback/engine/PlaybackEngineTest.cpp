/*
 * Plays generated audio through the playback engine and checks the samples it writes, the states
 * it reports and its answers to queries. A typical test writes known samples to a file, hands the
 * name to Play, dispatches the UI thread's messages until the recording sink has seen what it
 * waits for, and compares the output with the source. The sink's answer at the end of a file, and
 * the command posted along with it, decide whether another file follows or the engine stops.
 * Settings are written before the engine that is to use them is made, and the engine is destroyed
 * before its own WAV output is read, since that writes the end of the file.
 */
#include "playback/engine/PlaybackEngineFactory.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/FileDescriptor.h"
#include "platform/base/ThreadId.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/engine/EngineWavTestSupport.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/files/FileName.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

// Every frame says where it is: the left channel its index modulo 32768, the right the rest.
CEngineSamples EngineIndexedSamples(int nFrames)
{
    CEngineSamples aSamples(nFrames * 2);
    for (int i = 0; i < nFrames; ++i) {
        // Frame 1323000, thirty seconds in, gets 12280 on the left and 40 on the right, as 40 *
        // 32768 + 12280 = 1323000. Neither value is ever negative, so the index can be put
        // together again without a sign to care for.
        aSamples[2 * i] = static_cast<int16_t>(i % 32768);
        aSamples[2 * i + 1] = static_cast<int16_t>(i / 32768);
    }
    return aSamples;
}

int EngineFrameIndex(const CEngineSamples& aSamples, size_t nFrame)
{
    // The reverse of EngineIndexedSamples. It holds only for samples that came through unchanged:
    // a gain or a rounding step would give another index. The frame has to lie within the samples.
    return aSamples[2 * nFrame] + 32768 * aSamples[2 * nFrame + 1];
}

int EnginePeak(const CEngineSamples& aSamples)
{
    // Stays zero for an empty input. The samples are widened to int, so the lowest one, -32768,
    // counts as 32768 and a peak can be one above 32767.
    int nPeak = 0;
    for (int16_t n : aSamples)
        nPeak = std::max(nPeak, std::abs(static_cast<int>(n)));
    return nPeak;
}

// The packed file name that a zone hands the engine: the path with named items.
CWString EnginePackedName(const std::filesystem::path& path, const std::vector<std::pair<const char16_t*, int>>& aItems)
{
    // The path and the item names go in as they are, without escaping, so they have to be free of
    // characters that mean something in XML.
    std::string str = "<XMLFN version=\"1.0\"><Item Name=\"Filename\">" + path.string() + "</Item>";
    for (const auto& [pszName, nValue] : aItems)
        str += "<Item Name=\"" + CWString(pszName).ToUtf8() + "\">" + std::to_string(nValue) + "</Item>";
    return CWString::FromUtf8(str + "</XMLFN>");
}

// A local socket that takes connections while the returned descriptor lives; its file stays
// after it is closed, as a server that ended leaves it.
CFileDescriptor ListeningSocket(const std::string& strPath)
{
    CFileDescriptor socketFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its closing zero have to fit into sun_path, so a path of exactly that size is
    // already too long. The caller gets an invalid descriptor for this as for every other failure.
    if (!socketFd.IsValid() || strPath.size() >= sizeof(address.sun_path))
        return CFileDescriptor();
    std::memcpy(address.sun_path, strPath.c_str(), strPath.size() + 1);
    // The bind creates the socket file and fails when the path exists already, so each path serves
    // for one call. Nobody calls accept: a client's connect succeeds as soon as the socket
    // listens, as long as the backlog has room.
    if (::bind(socketFd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(socketFd.Get(), 4) != 0)
        return CFileDescriptor();
    return socketFd;
}

enum class EEngineEvent { eState, eComplete, eError, eNewStream, eBuffering, eInfo };

// One report as it came in. The value is the state, the error's number or the buffering
// percentage, and zero for the kinds that carry none; the thread is the one that made the call.
struct SEngineEvent {
    EEngineEvent eKind;
    int nValue;
    DWORD nThread;
};

// Records the engine's reports; a test decides what the zone answers at the end of a file.
class CEngineRecordingSink final : public VXPlaybackEngineSink {
public:
    // Asked at the end of each file. The default, zero, is the answer of a zone that has no next
    // file.
    std::function<int()> fnOnComplete = [] { return 0; };
    std::vector<SEngineEvent> aEvents;
    CWString strLastError;

    int Count(EEngineEvent eKind) const
    {
        return static_cast<int>(
            std::count_if(aEvents.begin(), aEvents.end(), [&](const SEngineEvent& e) { return e.eKind == eKind; }));
    }
    bool HasState(int nState) const
    {
        return std::any_of(aEvents.begin(), aEvents.end(), [&](const SEngineEvent& e) {
            return e.eKind == EEngineEvent::eState && e.nValue == nState;
        });
    }

    void OnEngineStateChange(VXPlaybackEngine*, int nState) override { Add(EEngineEvent::eState, nState); }
    void OnEnginePlaybackComplete(VXPlaybackEngine*, int* pnOut) override
    {
        // The event is recorded before the test's function runs, so the function already finds
        // this completion counted. The function runs even when no answer is wanted, since tests
        // count and post commands in it.
        Add(EEngineEvent::eComplete, 0);
        const int nNext = fnOnComplete();
        if (pnOut)
            *pnOut = nNext;
    }
    void VXPlaybackEngine_PlaybackError(VXPlaybackEngine*, int nValue, const CWString& strText) override
    {
        // Holds the text of the latest error only; the number of errors is found by counting the
        // events.
        strLastError = strText;
        Add(EEngineEvent::eError, nValue);
    }
    void OnNewStream(VXPlaybackEngine*) override { Add(EEngineEvent::eNewStream, 0); }
    void OnEngineBuffering(VXPlaybackEngine*, int nPercent) override { Add(EEngineEvent::eBuffering, nPercent); }
    void OnEngineTVChannelChange(VXPlaybackEngine*, const CWString&) override {}
    void OnEngineInfoChange(VXPlaybackEngine*) override { Add(EEngineEvent::eInfo, 0); }

private:
    // The thread is taken at the moment of the call, in the caller's own thread. The vector has no
    // lock: the sink relies on the reports coming on one thread, which the joining test checks.
    void Add(EEngineEvent eKind, int nValue) { aEvents.push_back({eKind, nValue, GetCurrentThreadId()}); }
};

// Gives each test an attached UI thread, a WAV output in the home folder and a sink. The engine is
// made on first use, so a test can change the settings beforehand. The sink is declared before the
// engine and therefore outlives it.
class CPlaybackEngineTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        SetOutput(u"wav", Path("out.wav"));
    }
    void TearDown() override
    {
        // The order matters: the engine ends first, then the reports it left in the queue are
        // dispatched while the sink and the UI thread are still there, and only then is the thread
        // detached.
        m_spEngine.reset();
        PumpEngineReports();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    std::filesystem::path Path(const char* pszName) const { return HomePath() / pszName; }
    static CWString Text(const std::filesystem::path& path) { return CWString::FromUtf8(path.string()); }

    // Writes both values each time, so a call without a file replaces the out.wav path that SetUp
    // had stored.
    void SetOutput(const char16_t* pszOutput, const std::filesystem::path& pathFile = {})
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPlaybackEngineKeyName, kSettingsCreate));
        key.WriteString(u"Audio Output", pszOutput);
        key.WriteString(u"Audio Output File", Text(pathFile));
    }
    void SetSetting(const char16_t* pszName, int nValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPlaybackEngineKeyName, kSettingsCreate));
        key.WriteInt(pszName, nValue);
    }

    VXPlaybackEngine& Engine()
    {
        // After a reset of m_spEngine the next call makes a new engine, and that is how a test
        // gets one that starts from the settings as they are now.
        if (!m_spEngine) {
            m_spEngine = CreateVXPlaybackEngine(nullptr, &m_sink);
            EXPECT_NE(m_spEngine, nullptr);
        }
        return *m_spEngine;
    }

    // Plays one file to its end into the WAV output and returns what was written.
    std::optional<CEngineSamples> PlayToWav(const CWString& strName)
    {
        if (!Engine().Play(strName, CWString()))
            return std::nullopt;
        // Replaces the function that an earlier round of a test may have left. That one can refer
        // to locals that no longer exist, and it would post commands of its own. Setting it after
        // Play is early enough, as completions are dispatched by the pump below.
        m_sink.fnOnComplete = [] { return 0; };
        if (!PumpEngineReportsUntil([&] {
                // Both parts are needed: an engine that has not begun yet is stopped too, and the
                // completion can come while the output still has samples to play.
                return m_sink.Count(EEngineEvent::eComplete) > 0 &&
                       Engine().GetValue(eEngineValueState) == eEngineStopped;
            }))
            return std::nullopt;
        // Destroying the engine finishes the WAV file, so it has to come before the read. Clearing
        // the events keeps this completion from ending the wait of the next call in the same test.
        m_spEngine.reset();
        m_sink.aEvents.clear();
        return ReadEngineWav(Path("out.wav"));
    }

    CEngineRecordingSink m_sink;
    std::unique_ptr<VXPlaybackEngine> m_spEngine;
};

TEST_F(CPlaybackEngineTest, TwoTonesJoinWithoutGapOrOverlapAndReportsComeOnTheUiThread)
{
    // The lengths are 44223 and 30011 frames, about 1002.8 and 680.5 milliseconds. Neither is a
    // whole number of milliseconds, so a join placed by rounded times would lose or add samples.
    const CEngineSamples aFirst = EngineTone(kEngineRate + 123, 440);
    const CEngineSamples aSecond = EngineTone(30011, 660);
    WriteEngineWav(Path("a.wav"), aFirst);
    WriteEngineWav(Path("b.wav"), aSecond);

    int nCompletes = 0;
    m_sink.fnOnComplete = [&] {
        // As a zone does: answer, then play the next entry from a posted command.
        if (++nCompletes == 1) {
            // Posted, so that Play runs from the message queue after the engine has its answer,
            // and not inside the engine's own report.
            PostToUiThread([&] {
                EXPECT_EQ(1, Engine().Play(Text(Path("b.wav")), CWString()));
                EXPECT_EQ(CWString(u"0"), Engine().GetInfo(eEngineInfoDelay)) << "a WAV file is written at once";
            });
            return 1;
        }
        // The second file is the last: the answer is zero and the Stop follows from the queue.
        PostToUiThread([&] { Engine().Stop(0); });
        return 0;
    };
    ASSERT_EQ(1, Engine().Play(Text(Path("a.wav")), CWString()));
    // The second file's start may be reported after its end was: it is heard later than it is read.
    ASSERT_TRUE(PumpEngineReportsUntil([&] {
        return nCompletes == 2 && m_sink.HasState(eEngineStopped) && m_sink.Count(EEngineEvent::eNewStream) == 2;
    }));
    m_spEngine.reset(); // writes the end of the WAV file
    PumpEngineReports();

    const std::optional<CEngineSamples> aOut = ReadEngineWav(Path("out.wav"));
    ASSERT_TRUE(aOut);
    // 74234 frames make 148468 samples. The length needs its own check, because
    // EngineSamplesDiffering compares only as far as the shorter of the two goes and would find no
    // fault with an output cut short.
    EXPECT_EQ(aFirst.size() + aSecond.size(), aOut->size()) << "no gap and no overlap";
    CEngineSamples aJoined = aFirst;
    aJoined.insert(aJoined.end(), aSecond.begin(), aSecond.end());
    EXPECT_EQ(0u, EngineSamplesDiffering(aJoined, *aOut)) << "the output is the two files one after the other";

    EXPECT_EQ(2, m_sink.Count(EEngineEvent::eNewStream));
    EXPECT_TRUE(m_sink.HasState(eEngineWaiting));
    EXPECT_TRUE(m_sink.HasState(eEnginePlaying));
    // Covers the reports of every kind that the sink recorded, including those dispatched after
    // the engine was destroyed.
    for (const SEngineEvent& event : m_sink.aEvents)
        EXPECT_EQ(GetUiThreadId(), event.nThread) << "event " << static_cast<int>(event.eKind);
}

// A zone with no next file stops the engine as soon as the last one is read to its end, which
// may be before its first sample reached the output: the file is still heard whole. The output
// plug-in's WAV file gets its sizes only from the end of the stream.
TEST_F(CPlaybackEngineTest, AShortLastFileIsHeardWholeWhenTheZoneStopsAtItsEnd)
{
    SetOutput(u"");
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Player Core", key, kSettingsCreate));
    key.WriteString(u"Output Plugin Path", CWString::FromUtf8(HALVORA_TEST_OUTPUT_FIRST));
    key.WriteInt(u"Output Plugin Index", 0);
    key.Close();
    // Names the home folder, where the loop looks for the plug-in's file. It is set before the
    // first engine is made and removed at the end, so that it does not reach other tests in the
    // same process.
    ASSERT_EQ(0, setenv("HALVORA_TEST_OUTPUT_FOLDER", HomePath().c_str(), 1));
    const CEngineSamples aClip = EngineTone(4410, 880);
    WriteEngineWav(Path("clip.wav"), aClip);
    // Whether the stop comes before the first sample is heard is a matter of timing, so a single
    // run would prove little.
    for (int nRun = 0; nRun < 20; ++nRun) {
        SCOPED_TRACE(nRun);
        m_sink.fnOnComplete = [&] {
            PostToUiThread([&] { Engine().Stop(0); });
            return 0;
        };
        ASSERT_EQ(1, Engine().Play(Text(Path("clip.wav")), CWString()));
        ASSERT_TRUE(PumpEngineReportsUntil(
            [&] { return m_sink.Count(EEngineEvent::eComplete) > 0 && m_sink.HasState(eEngineStopped); }));
        // Stopped as the zone sees it; the output runs dry after that.
        std::optional<CEngineSamples> aOut;
        // The engine is kept alive while the file is polled, since the output still runs dry after
        // the stop. Until the sizes are in the header, ReadEngineWav gives nothing or too few
        // samples. The comparison accepts a longer file as well, so that one fails at the equality
        // below and not by running out of time.
        ASSERT_TRUE(PumpEngineReportsUntil([&] {
            aOut = ReadEngineWav(Path("First A.wav"));
            return aOut && aOut->size() >= aClip.size();
        })) << "the clip left no whole WAV file";
        m_spEngine.reset();
        PumpEngineReports();
        m_sink.aEvents.clear();
        EXPECT_EQ(aClip.size(), aOut->size());
        EXPECT_EQ(0u, EngineSamplesDiffering(aClip, *aOut));
        // Without this the next run could find the whole file of this run and pass before its own
        // was written.
        std::filesystem::remove(Path("First A.wav"));
    }
    unsetenv("HALVORA_TEST_OUTPUT_FOLDER");
}

// Runs a shell command with {in} and {out} standing for the paths; false when it failed.
bool EngineConvert(std::string strCommand, const std::filesystem::path& pathIn, const std::filesystem::path& pathOut)
{
    // Both placeholders have to be in the command, as replace throws when find comes back
    // empty-handed. Only the first of each is filled in. The numbers 4 and 5 are the lengths of
    // the placeholders.
    strCommand.replace(strCommand.find("{in}"), 4, pathIn.string());
    strCommand.replace(strCommand.find("{out}"), 5, pathOut.string());
    // A tool that is not installed gives a non-zero status too, so the calling test fails then and
    // is not skipped.
    return std::system(strCommand.c_str()) == 0;
}

// Two compressed files of ten seconds each join sample-exact: the MP3s carry the encoder delay
// and padding in the LAME header that the encoder writes, and none of either may be heard. An
// MP3 without that header plays every sample of its MPEG frames, 1152 to a frame. At full
// volume without ReplayGain every sample is the one a plain decode through the same decoder
// gives (GStreamer's libav MP3 decoder rounds a quarter of the samples otherwise than mpg123).
TEST_F(CPlaybackEngineTest, CompressedFilesJoinSampleExactWithTheSamplesOfBoth)
{
    struct SCase {
        const char* pszExtension;
        const char* pszEncode;
        const char* pszReference; // decodes a file elsewhere; null for a lossless one
        bool bWholeMpegFrames;    // no header tells how many samples were encoded
        // Zero in the row whose reference comes from mpg123, where every sample has to match; the
        // two steps allow for decoders that round differently.
        int nTolerance = 2;       // steps a sample may differ from the other decoder's
    };
    const SCase aCases[] = {
        {"flac", "gst-launch-1.0 -q filesrc location='{in}' ! wavparse ! flacenc ! filesink location='{out}'", nullptr,
         false},
        {"mp3", "lame --quiet -b 192 '{in}' '{out}'", "lame --quiet --decode '{in}' '{out}'", false},
        {"mp3", "lame --quiet -b 192 '{in}' '{out}'",
         "gst-launch-1.0 -q filesrc location='{in}' ! mpegaudioparse ! mpg123audiodec ! audioconvert ! "
         "audio/x-raw,format=S16LE ! wavenc ! filesink location='{out}'",
         false, 0},
        {"mp3", "lame --quiet -t -b 192 '{in}' '{out}'", nullptr, true},
    };
    // Ten seconds. This is not a multiple of 1152, as 441000 / 1152 is about 382.8, which the row
    // without a header relies on.
    constexpr int nFrames = 441000;
    const CEngineSamples aSources[] = {EngineTone(nFrames, 440), EngineTone(nFrames, 660, 0.4)};
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszEncode);
        std::vector<CWString> aFiles;
        std::vector<CEngineSamples> aDecoded;
        for (size_t i = 0; i < std::size(aSources); ++i) {
            const std::string strName = "source" + std::to_string(i);
            const std::filesystem::path pathWav = Path((strName + ".wav").c_str());
            const std::filesystem::path pathFile = Path((strName + "." + c.pszExtension).c_str());
            WriteEngineWav(pathWav, aSources[i]);
            ASSERT_TRUE(EngineConvert(c.pszEncode, pathWav, pathFile));
            // The source itself is the reference for a lossless file. Where the row names a
            // decoder, that decoder's output takes its place, because a lossy file never gives the
            // source's samples back.
            std::optional<CEngineSamples> aReference = aSources[i];
            if (c.pszReference) {
                ASSERT_TRUE(EngineConvert(c.pszReference, pathFile, Path("reference.wav")));
                aReference = ReadEngineWav(Path("reference.wav"));
                ASSERT_TRUE(aReference);
            }
            aFiles.push_back(Text(pathFile));
            // Each file is played alone first, through an engine of its own. The result is checked
            // here and kept, to be the expected half of the joined output.
            const std::optional<CEngineSamples> aAlone = PlayToWav(aFiles.back());
            ASSERT_TRUE(aAlone);
            if (c.bWholeMpegFrames) {
                // The encoder fills up its last frame, so whole frames have to hold more than the
                // source did: 383 frames of 1152 samples, or 441216, are the least that can take
                // in 441000.
                EXPECT_GT(aAlone->size(), aSources[i].size());
                EXPECT_EQ(0u, aAlone->size() / 2 % 1152) << aAlone->size() / 2 << " frames";
            } else {
                // An ASSERT, so that the comparison by position is only made between outputs of
                // the right length.
                ASSERT_EQ(aSources[i].size(), aAlone->size()) << "a file alone plays as many frames as were encoded";
                EXPECT_EQ(0u, EngineSamplesDiffering(*aReference, *aAlone, c.nTolerance))
                    << "the decoded samples stand where the other decoder puts them";
            }
            aDecoded.push_back(*aAlone);
        }

        int nCompletes = 0;
        // Answers as in the test of the two tones. The function refers to locals of this round,
        // and PlayToWav replaces it before the next round plays anything.
        m_sink.fnOnComplete = [&] {
            if (++nCompletes == 1) {
                PostToUiThread([&] { EXPECT_EQ(1, Engine().Play(aFiles[1], CWString())); });
                return 1;
            }
            PostToUiThread([&] { Engine().Stop(0); });
            return 0;
        };
        ASSERT_EQ(1, Engine().Play(aFiles[0], CWString()));
        ASSERT_TRUE(PumpEngineReportsUntil([&] { return nCompletes == 2 && m_sink.HasState(eEngineStopped); }));
        m_spEngine.reset();
        PumpEngineReports();
        m_sink.aEvents.clear();

        const std::optional<CEngineSamples> aOut = ReadEngineWav(Path("out.wav"));
        ASSERT_TRUE(aOut);
        // The expected output is joined from what the engine itself played, not from the sources.
        // The decoder's rounding is then the same on both sides, and no tolerance is needed.
        CEngineSamples aJoined = aDecoded[0];
        aJoined.insert(aJoined.end(), aDecoded[1].begin(), aDecoded[1].end());
        ASSERT_EQ(aJoined.size(), aOut->size()) << "no gap and no overlap";
        EXPECT_TRUE(aJoined == *aOut) << "bit-exact against the files decoded alone";
    }
}

TEST_F(CPlaybackEngineTest, TheZonesPreferredElementsDecodeTheFile)
{
    WriteEngineWav(Path("tone.wav"), EngineTone(44100, 440));
    ASSERT_TRUE(EngineConvert("lame --quiet -b 128 '{in}' '{out}'", Path("tone.wav"), Path("tone.mp3")));
    // Nothing is written in this test; it asks the engine which elements it chose.
    SetOutput(u"fakesink");
    // A file of a type that plays through the filter methods makes the engine a filter graph
    // (kind 3), whose menu offers the filter choice.
    struct SCase {
        const char16_t* pszPreferred;
        bool bFilterGraph;
        const char16_t* pszDecoder;
        const char16_t* pszKind;
    };
    // A name that does not exist is passed over in favour of the next one in the list, and a
    // source in the list replaces the usual file source while the decoder after it is still used.
    const SCase kCases[] = {
        {u"", false, u"01filesrc|01mpg123audiodec", u"0"},
        {u"", true, u"01filesrc|01mpg123audiodec", u"3"},
        {u"avdec_mp3", true, u"01filesrc|01avdec_mp3", u"3"},
        {u"no-such-element;avdec_mp3", true, u"01filesrc|01avdec_mp3", u"3"},
        {u"giosrc;avdec_mp3", true, u"01giosrc|01avdec_mp3", u"3"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszPreferred).ToUtf8());
        CFileName file(Text(Path("tone.mp3")));
        // The rows with an empty text leave the item out altogether.
        if (*c.pszPreferred)
            file.SetItem(kPreferredElementsItem, c.pszPreferred);
        if (c.bFilterGraph)
            file.SetItem(kFilterGraphItem, u"1");
        ASSERT_EQ(1, Engine().Play(file.GetPackedName(), CWString()));
        // The elements are asked for only once the engine plays, when the file has been opened and
        // its decoder is in place.
        ASSERT_TRUE(PumpEngineReportsUntil([&] { return Engine().GetValue(eEngineValueState) == eEnginePlaying; }));
        EXPECT_EQ(CWString(c.pszDecoder), Engine().GetInfo(eEngineInfoFilters));
        EXPECT_EQ(CWString(c.pszKind), Engine().GetInfo(eEngineInfoKind));
        // The same engine serves all the rows, so each row also shows that the choice of the row
        // before is forgotten.
        Engine().Stop(0);
    }
}

// The chosen source element reads the file, every sample of it: through the file's address
// where the element takes that scheme, through its location where not. One that reads no files
// leaves the file to the usual source.
TEST_F(CPlaybackEngineTest, TheChosenSourceElementReadsTheFile)
{
    const CEngineSamples aTone = EngineTone(kEngineRate / 2, 440);
    WriteEngineWav(Path("tone.wav"), aTone);
    struct SCase {
        const char16_t* pszPreferred;
        const char16_t* pszFilters;
    };
    // The HTTP source is the one that cannot read a local file, so the usual source is expected in
    // its row.
    const SCase kCases[] = {
        {u"", u"01filesrc"},
        {u"giosrc", u"01giosrc"},
        {u"splitfilesrc", u"01splitfilesrc"},
        {u"souphttpsrc", u"01filesrc"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszPreferred).ToUtf8());
        CFileName file(Text(Path("tone.wav")));
        file.SetItem(kFilterGraphItem, u"1");
        if (*c.pszPreferred)
            file.SetItem(kPreferredElementsItem, c.pszPreferred);
        ASSERT_EQ(1, Engine().Play(file.GetPackedName(), CWString()));
        // The same wait as in PlayToWav, written out here because the elements have to be asked
        // for before the engine is destroyed.
        ASSERT_TRUE(PumpEngineReportsUntil([&] {
            return m_sink.Count(EEngineEvent::eComplete) > 0 && Engine().GetValue(eEngineValueState) == eEngineStopped;
        }));
        EXPECT_EQ(CWString(c.pszFilters), Engine().GetInfo(eEngineInfoFilters));
        m_spEngine.reset();
        m_sink.aEvents.clear();
        const std::optional<CEngineSamples> aOut = ReadEngineWav(Path("out.wav"));
        ASSERT_TRUE(aOut);
        // Comparing the vectors covers the length as well as every sample.
        EXPECT_TRUE(aTone == *aOut) << "bit-exact through the source";
    }
}

// A chosen audio effect is heard: the karaoke effect takes out what both channels share, so a
// tone the same on both is nearly gone, while the same file without it plays bit-exact.
TEST_F(CPlaybackEngineTest, AChosenEffectElementShapesWhatIsHeard)
{
    const CEngineSamples aTone = EngineTone(kEngineRate / 2, 1000);
    WriteEngineWav(Path("tone.wav"), aTone);
    auto peakOf = [](const CEngineSamples& aSamples) {
        int nPeak = 0;
        for (const int16_t n : aSamples)
            nPeak = std::max(nPeak, std::abs(static_cast<int>(n)));
        return nPeak;
    };
    CFileName file(Text(Path("tone.wav")));
    file.SetItem(kFilterGraphItem, u"1");
    file.SetItem(kPreferredElementsItem, u"audiokaraoke");
    const std::optional<CEngineSamples> aEffected = PlayToWav(file.GetPackedName());
    ASSERT_TRUE(aEffected);
    // An empty output would have a peak of zero and pass the next check without anything having
    // been heard.
    ASSERT_FALSE(aEffected->empty());
    // The plain tone peaks at about 16383, so what is left after the effect has to stay below
    // about 4095.
    EXPECT_LT(peakOf(*aEffected), peakOf(aTone) / 4);

    // PlayToWav destroyed the engine that had the effect, so this file plays through a new one.
    const std::optional<CEngineSamples> aPlain = PlayToWav(Text(Path("tone.wav")));
    ASSERT_TRUE(aPlain);
    EXPECT_TRUE(aTone == *aPlain) << "without the effect the output has no effect chain";
}

// A prerolled file waits paused and unheard, though its streaming threads may read it to its end
// meanwhile; the zone hears of it only when its Play starts it, and then every sample is heard
// once, from the first. Another file's Play, or a Stop, drops it.
TEST_F(CPlaybackEngineTest, APrerolledFileWaitsUnheardWhateverItsStreamingThreadsReadAndIsHeardWholeOnceItsPlayStartsIt)
{
    const CEngineSamples aFirst = EngineTone(kEngineRate / 2 + 77, 440);
    const CEngineSamples aSecond = EngineTone(kEngineRate / 3, 660);
    WriteEngineWav(Path("a.wav"), aFirst);
    WriteEngineWav(Path("b.wav"), aSecond);
    // In every round a.wav is the file that is prerolled; the table says what is played after it
    // and which samples the output must then hold.
    const struct {
        const char* m_pszCase;
        bool m_bStopFirst;
        const char* m_pszPlayed;
        const CEngineSamples* m_paHeard;
    } kCases[] = {
        {"the same file", false, "a.wav", &aFirst},
        {"another file", false, "b.wav", &aSecond},
        {"a stop, then the same file", true, "a.wav", &aFirst},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.m_pszCase);
        ASSERT_EQ(1, Engine().Preroll(Text(Path("a.wav"))));
        // The second call is refused even though it names the same file, and the first preroll
        // goes on undisturbed.
        EXPECT_EQ(0, Engine().Preroll(Text(Path("a.wav")))) << "one preroll at a time";
        // Prerolled once the engine tells of the stream's details.
        ASSERT_TRUE(PumpEngineReportsUntil([&] { return m_sink.Count(EEngineEvent::eInfo) > 0; }));
        // The wait dispatched the engine's reports, so a state change or a new stream among them
        // would have been recorded by now.
        EXPECT_EQ(eEngineStopped, Engine().GetValue(eEngineValueState));
        EXPECT_EQ(0, m_sink.Count(EEngineEvent::eNewStream));
        EXPECT_EQ(0, m_sink.Count(EEngineEvent::eState));
        // Either no file or one without samples will do. From the second round on, this also needs
        // the output file to have been started anew, since the round before left its samples at
        // the same path.
        const std::optional<CEngineSamples> aBefore = ReadEngineWav(Path("out.wav"));
        EXPECT_TRUE(!aBefore || aBefore->empty()) << "nothing is written before the Play";
        if (c.m_bStopFirst)
            Engine().Stop(0);
        // PlayToWav leaves no engine and no events behind, so the next round's wait for stream
        // details starts from a count of zero.
        const std::optional<CEngineSamples> aOut = PlayToWav(Text(Path(c.m_pszPlayed)));
        ASSERT_TRUE(aOut);
        EXPECT_EQ(c.m_paHeard->size(), aOut->size());
        EXPECT_EQ(0u, EngineSamplesDiffering(*c.m_paHeard, *aOut));
    }
}

TEST_F(CPlaybackEngineTest, SeekingToThirtySecondsReportsThirtySecondsAtOnce)
{
    WriteEngineWav(Path("long.wav"), EngineIndexedSamples(60 * kEngineRate));
    SetOutput(u"fakesink");
    ASSERT_EQ(1, Engine().Play(Text(Path("long.wav")), CWString()));
    ASSERT_TRUE(PumpEngineReportsUntil([&] { return Engine().GetValue(eEngineValueState) == eEnginePlaying; }));
    // Durations and positions are in milliseconds, so 60 * 44100 frames at 44100 a second give
    // 60000.
    EXPECT_EQ(60000, Engine().GetValue(eEngineValueDuration));
    EXPECT_NE(0, Engine().GetValue(eEngineValueSeekable));

    Engine().SetInfo(eEngineInfoPosition, u"30000");
    const auto seekTime = std::chrono::steady_clock::now();
    int nChecks = 0;
    PumpEngineReportsUntil([&] {
        // The position is read before the clock. The elapsed time can then only be longer than it
        // was at the reading, never shorter, and the upper bound holds. After 120 ms, for example,
        // the position has to lie between 30000 and 30170.
        const int nPosition = Engine().GetValue(eEngineValuePosition);
        const auto nElapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - seekTime).count();
        EXPECT_GE(nPosition, 30000);
        EXPECT_LE(nPosition, 30000 + nElapsedMs + 50) << "after " << nElapsedMs << " ms";
        ++nChecks;
        // The checks run for a little over 400 ms; the pump's result is not used.
        return nElapsedMs > 400;
    });
    // Makes sure that the checks in the loop were made often enough to notice a position that
    // jumps back for a moment.
    EXPECT_GT(nChecks, 10);
    EXPECT_EQ(44100, Engine().GetValue(eEngineValueSampleRate));
    EXPECT_EQ(2, Engine().GetValue(eEngineValueChannels));
    EXPECT_EQ(16, Engine().GetValue(eEngineValueBitsPerSample));
}

TEST_F(CPlaybackEngineTest, APartStartingAtThirtySecondsIsHeardFromItsFirstSample)
{
    WriteEngineWav(Path("long.wav"), EngineIndexedSamples(60 * kEngineRate));
    // The limits of the part are given as texts in milliseconds, and before the Play that they
    // apply to.
    Engine().SetInfo(eEngineInfoPartStart, u"30000");
    Engine().SetInfo(eEngineInfoPartEnd, u"31000");
    const std::optional<CEngineSamples> aOut = PlayToWav(Text(Path("long.wav")));
    ASSERT_TRUE(aOut);
    // Guards the next line, which reads the first two samples.
    ASSERT_GE(aOut->size(), 2u);
    // Thirty seconds are 1323000 frames, and the first frame heard has to carry exactly that
    // index.
    EXPECT_EQ(30 * kEngineRate, EngineFrameIndex(*aOut, 0));
    // The start is exact, but the length is not: the one second may be off by five percent, or
    // 2205 frames.
    EXPECT_NEAR(kEngineRate, static_cast<double>(aOut->size() / 2), kEngineRate * 0.05);
}

TEST_F(CPlaybackEngineTest, ReplayGainFollowsTheLibraryValuesAndTheSettings)
{
    // The gains and the pre-amp are in thousandths of a decibel. A gain of -6021 is -6.021 dB, a
    // factor of 10^(-6.021 / 20) or about 0.5, and -12041 gives about 0.25.
    struct SCase {
        int nMode;
        int nPreampMilliDb;
        std::vector<std::pair<const char16_t*, int>> aItems;
        double dAmplitude;
        double dExpectedGain;
        const char* szWhy;
    };
    // In the row that falls back from album to track, the two values add up: -3000 and -3021 make
    // -6021, and so a factor of 0.5 again.
    const SCase kCases[] = {
        {eReplayGainTrack, 0, {{u"ReplayGainTrack", -6021}, {u"ReplayGainAlbum", -12041}}, 0.5, 0.5, "track gain"},
        {eReplayGainAlbum, 0, {{u"ReplayGainTrack", -6021}, {u"ReplayGainAlbum", -12041}}, 0.5, 0.25, "album gain"},
        {eReplayGainAuto,
         0,
         {{u"ReplayGainTrack", -6021}, {u"ReplayGainAlbum", -12041}},
         0.5,
         0.5,
         "auto: a track out of its album's order takes its own gain"},
        {eReplayGainAuto,
         0,
         {{u"ReplayGainTrack", -6021}, {u"ReplayGainAlbum", -12041}, {u"AlbumSequentialWithLastTrack", 1}},
         0.5,
         0.25,
         "auto: the album's next track takes the album gain"},
        {eReplayGainAlbum,
         0,
         {{u"ReplayGainTrack", -3000}, {u"ReplayGainTrackAutoPreamp", -3021}},
         0.5,
         0.5,
         "album mode falls back to the track gain, with its own pre-amp"},
        {eReplayGainOff, 0, {{u"ReplayGainTrack", -6021}}, 0.5, 1.0, "off"},
        {eReplayGainTrack, -6021, {}, 0.5, 0.5, "the pre-amp alone for a file without values"},
    };
    WriteEngineWav(Path("tone.wav"), EngineTone(8000, 1000));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Both settings are written in every round, so none is carried over, and PlayToWav then
        // makes a new engine that starts with them.
        SetSetting(u"Replay Gain Mode", c.nMode);
        SetSetting(u"Replay Gain Preamp", c.nPreampMilliDb);
        const std::optional<CEngineSamples> aOut = PlayToWav(EnginePackedName(Path("tone.wav"), c.aItems));
        ASSERT_TRUE(aOut);
        // For the album gain the expected peak is 0.5 * 0.25 * 32767, about 4096. The 40 steps
        // allow for a tone whose samples miss the exact top of the wave and for rounding.
        EXPECT_NEAR(c.dAmplitude * c.dExpectedGain * 32767, EnginePeak(*aOut), 40);
    }
}

TEST_F(CPlaybackEngineTest, ClippingPreventionKeepsALoudFileBelowFullScale)
{
    WriteEngineWav(Path("loud.wav"), EngineTone(8000, 1000, 0.9));
    SetSetting(u"Replay Gain Mode", eReplayGainTrack);
    // The file peaks at about 29490, and 6 dB nearly doubles that to some 58800, far beyond what
    // 16 bits can hold.
    const CWString strName = EnginePackedName(Path("loud.wav"), {{u"ReplayGainTrack", 6000}});

    SetSetting(u"Replay Gain Prevent Clipping", 0);
    std::optional<CEngineSamples> aOut = PlayToWav(strName);
    ASSERT_TRUE(aOut);
    // At least, not equal: a sample clipped at the negative end counts as 32768.
    EXPECT_GE(EnginePeak(*aOut), 32767) << "without prevention the gain clips";

    SetSetting(u"Replay Gain Prevent Clipping", 1);
    aOut = PlayToWav(strName);
    ASSERT_TRUE(aOut);
    EXPECT_LT(EnginePeak(*aOut), 32767);
    // The lower bound, about 26213, tells a limiter from a gain that was merely left out or turned
    // down too far.
    EXPECT_GT(EnginePeak(*aOut), 0.8 * 32767) << "the limiter only bends the peaks";
}

TEST_F(CPlaybackEngineTest, WhatCannotBePlayedIsRefusedOrReportedAsAnError)
{
    std::ofstream(Path("broken.wav"), std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    std::filesystem::create_directory(Path("folder"));
    const CWString kRefused[] = {
        CWString(),
        Text(Path("missing.wav")),
        Text(Path("folder")),
        u"relative.wav",
        u"fd://0",
        u"appsrc://",
        u"rtsp://127.0.0.1/stream",
        u"file:///etc/../nonexistent.wav",
    };
    for (const CWString& strName : kRefused) {
        SCOPED_TRACE(strName.ToUtf8());
        // A refusal is the return value of Play itself, so no messages are dispatched in this
        // loop.
        EXPECT_EQ(0, Engine().Play(strName, CWString()));
        EXPECT_EQ(eEngineStopped, Engine().GetValue(eEngineValueState));
    }

    // The zone answers that it would go on, but no Play follows, and the engine has to end up
    // stopped all the same.
    m_sink.fnOnComplete = [] { return 1; };
    // This file exists, so Play accepts it; that it cannot be played comes out later, as a report.
    ASSERT_EQ(1, Engine().Play(Text(Path("broken.wav")), CWString()));
    ASSERT_TRUE(PumpEngineReportsUntil([&] { return m_sink.Count(EEngineEvent::eComplete) == 1; }));
    // The count runs over the whole test, so it also shows that the refused names above reported
    // no error of their own.
    EXPECT_EQ(1, m_sink.Count(EEngineEvent::eError));
    EXPECT_FALSE(m_sink.strLastError.IsEmpty());
    EXPECT_EQ(eEngineStopped, Engine().GetValue(eEngineValueState));
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav"))) << "a file that failed leaves no empty WAV file";
}

TEST_F(CPlaybackEngineTest, AutoWithoutASoundServerPlaysToNoOutputAndSaysSoOnce)
{
    // The process's sound-server variables, put back afterwards.
    struct SEnvironment {
        const char* pszName;
        // Empty when the variable was not set, which is not the same as being set to an empty
        // text; the end of the test removes the one and sets the other.
        std::optional<std::string> strValue;
    };
    std::vector<SEnvironment> aSaved;
    for (const char* pszName : {"PULSE_SERVER", "XDG_RUNTIME_DIR"}) {
        const char* pszValue = std::getenv(pszName);
        // The value is copied at once, as the pointer from getenv need not survive the setenv
        // calls below.
        aSaved.push_back({pszName, pszValue ? std::optional<std::string>(pszValue) : std::nullopt});
    }
    SetOutput(u"auto");
    const std::string strLive = Path("live-server").string();
    const std::string strGone = Path("gone-server").string();
    // Kept in a variable so that the socket goes on listening through all the rows.
    const CFileDescriptor live = ListeningSocket(strLive);
    ASSERT_TRUE(live.IsValid());
    // The descriptor is a temporary and is closed at the end of this statement, which leaves a
    // file that nobody listens on.
    ASSERT_TRUE(ListeningSocket(strGone).IsValid()) << "its socket file stays when it is closed";
    struct SCase {
        std::string strServer;
        EEngineOutput eOutput;
        const char* szWhy;
    };
    // Each row without a server follows one with a server, after which it is told again.
    const SCase kCases[] = {
        {"unix:" + strLive, eEngineOutputDesktop, "a local server that answers"},
        {"unix:/nowhere", eEngineOutputNone, "no socket there"},
        {"tcp:sound.example:4713", eEngineOutputDesktop, "a network server is taken at its word"},
        {"unix:" + strGone, eEngineOutputNone, "a socket file left by a server that is gone"},
        {strLive, eEngineOutputDesktop, "a local server named by its path"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        setenv("PULSE_SERVER", c.strServer.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.eOutput, ReadPlaybackEngineSettings(0).eOutput);
        const std::string strTold = testing::internal::GetCapturedStderr();
        // Compares two truth values: the message has to appear in the rows without a server and
        // must be absent in the others.
        EXPECT_EQ(c.eOutput == eEngineOutputNone, strTold.find("no sound server") != std::string::npos) << strTold;
    }

    // Dispatches what the rows above left in the queue before the responder is set, so that it
    // collects only the boxes of the two readings below.
    PumpEngineReports();
    unsetenv("PULSE_SERVER");
    // With no server named, the runtime folder decides where one is looked for; it now points to
    // the test's own folder.
    setenv("XDG_RUNTIME_DIR", HomePath().c_str(), 1);
    // A server that left its socket behind in the runtime folder.
    std::filesystem::create_directory(Path("pulse"));
    ASSERT_TRUE(ListeningSocket(Path("pulse/native").string()).IsValid());
    CDebugLog::Instance().SaveSettings(eLogPlayback, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    std::vector<std::u16string> astrBoxes;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrBoxes.push_back(request.m_strText);
        return SMessageBoxAnswer{};
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(eEngineOutputNone, ReadPlaybackEngineSettings(0).eOutput);
    // Another zone with the same missing server, which must not be told a second time.
    EXPECT_EQ(eEngineOutputNone, ReadPlaybackEngineSettings(1).eOutput);
    const std::string strTold = testing::internal::GetCapturedStderr();
    // The message box comes through the queue, so the responder has to stay set until the messages
    // are dispatched. It is removed right after, as it refers to a local vector.
    PumpEngineReports();
    SetMessageBoxResponder(nullptr);
    const std::string strLine = "halvora: Audio Output \"auto\": no sound server";
    EXPECT_NE(strTold.find(strLine), std::string::npos) << strTold;
    // The first and the last place being the same means that the line stands there once. Were it
    // missing, both would be npos, which is why the line above checks for it first.
    EXPECT_EQ(strTold.find(strLine), strTold.rfind(strLine)) << "told once: " << strTold;
    ASSERT_EQ(1u, astrBoxes.size()) << "the window tells it once too";
    EXPECT_NE(std::u16string::npos, astrBoxes.front().find(u"No sound server"));
    // The log is ended before its file is read.
    CDebugLog::Instance().Stop();
    std::ifstream log(GetLogFilePath().ToUtf8());
    const std::string strLog((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(strLog.find("Audio Output \"auto\": no sound server can be reached; playing to no output"),
              std::string::npos)
        << strLog;

    for (const SEnvironment& saved : aSaved) {
        if (saved.strValue)
            setenv(saved.pszName, saved.strValue->c_str(), 1);
        else
            unsetenv(saved.pszName);
    }
}

TEST_F(CPlaybackEngineTest, AnHttpStreamPlaysLikeAFile)
{
    const CEngineSamples aTone = EngineTone(20000, 440);
    CHttpTestServer server;
    server.AddFile("tone.wav", EngineWavBytes(aTone));
    // The server offers an added file under /files/ and its name.
    const std::optional<CEngineSamples> aOut = PlayToWav(CWString::FromUtf8(server.Url("/files/tone.wav")));
    ASSERT_TRUE(aOut);
    EXPECT_EQ(aTone.size(), aOut->size());
}

// Holds each request to the server until the test lets its answer go. What the server's threads
// share with the test outlives the gate: a request may still be on its way out when it goes.
class CEngineAnswerGate {
public:
    explicit CEngineAnswerGate(CHttpTestServer& server) : m_server(server)
    {
        // The handler holds its own share of the state and not a pointer to the gate, so a thread
        // still waiting in it keeps the mutex and the condition alive.
        server.SetHandler([spState = m_spState](const CHttpTestServer::SRequest&, std::string&) {
            std::unique_lock<std::mutex> lock(spState->mutex);
            // Requests are numbered from one in the order they come in, and each waits until its
            // own number is released or the gate is opened for good.
            const int nMine = ++spState->nAsked;
            spState->cv.notify_all();
            spState->cv.wait(lock, [&] { return spState->bOpen || spState->nReleased >= nMine; });
            return false;
        });
    }
    // Every request held and to come is answered.
    ~CEngineAnswerGate()
    {
        // The handler is taken away first, so new requests no longer come to the gate; opening it
        // then wakes those that are already held.
        m_server.SetHandler({});
        const std::lock_guard<std::mutex> lock(m_spState->mutex);
        m_spState->bOpen = true;
        m_spState->cv.notify_all();
    }
    CEngineAnswerGate(const CEngineAnswerGate&) = delete;
    CEngineAnswerGate& operator=(const CEngineAnswerGate&) = delete;

    bool WaitForRequest(int nCount)
    {
        std::unique_lock<std::mutex> lock(m_spState->mutex);
        // Counts all requests since the gate was made, not those since the last call. After five
        // seconds it gives false, so a request that never comes fails the test and does not hang
        // it.
        return m_spState->cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_spState->nAsked >= nCount; });
    }
    void Release(int nCount)
    {
        const std::lock_guard<std::mutex> lock(m_spState->mutex);
        // A total as well, not an addition: Release(3) lets the first three requests go, whichever
        // of them were released before.
        m_spState->nReleased = nCount;
        m_spState->cv.notify_all();
    }

private:
    struct SState {
        std::mutex mutex;
        // Serves both directions, the test waiting for requests and the requests waiting for their
        // release, so each change wakes all the waiters.
        std::condition_variable cv;
        int nAsked = 0;
        int nReleased = 0;
        bool bOpen = false;
    };
    CHttpTestServer& m_server;
    std::shared_ptr<SState> m_spState = std::make_shared<SState>();
};

// A Stop cancels the source's request; one cancelled as its answer came in crashed the program
// in the HTTP library, so the stops here land at a sweep of moments around the answer's coming.
TEST_F(CPlaybackEngineTest, AnHttpStreamStopsSafelyAsItsAnswerComesAndAServerThatNeverAnswersIsGivenUp)
{
    const CEngineSamples aTone = EngineTone(20000, 440);
    CHttpTestServer server;
    server.AddFile("tone.wav", EngineWavBytes(aTone));
    const CWString strUrl = CWString::FromUtf8(server.Url("/files/tone.wav"));
    SetOutput(u"fakesink");
    {
        CEngineAnswerGate gate(server);
        constexpr int kStops = 100;
        for (int i = 1; i <= kStops; ++i) {
            ASSERT_EQ(1, Engine().Play(strUrl, CWString()));
            // Each Play is expected to send one request, so the number of the round is also the
            // number of its request.
            ASSERT_TRUE(gate.WaitForRequest(i));
            gate.Release(i);
            // Steps through the first millisecond: 23 microseconds in round 1, 989 in round 43, 12
            // in round 44. As 23 and 1000 share no factor, all hundred delays differ.
            const auto stop = std::chrono::steady_clock::now() + std::chrono::microseconds(i * 23 % 1000);
            // Turns without sleeping, because a sleep is far coarser than the few microseconds
            // that matter here.
            while (std::chrono::steady_clock::now() < stop) {
            }
            Engine().Stop(0);
            // The state is asked for without dispatching any messages, so the Stop has to have
            // done its work by the time it returns.
            ASSERT_EQ(eEngineStopped, Engine().GetValue(eEngineValueState));
        }

        ASSERT_EQ(1, Engine().Play(strUrl, CWString()));
        // This request is number 101 and is never released; it is still held when the Stop comes.
        // The gate lets it go at the end of the block.
        ASSERT_TRUE(gate.WaitForRequest(kStops + 1));
        // The server never answers: the Stop gives the request up and returns.
        Engine().Stop(0);
        ASSERT_EQ(eEngineStopped, Engine().GetValue(eEngineValueState));
    }
    SetOutput(u"wav", Path("out.wav"));
    // The engine used so far was made for the fakesink, so it has to go before PlayToWav can write
    // a file.
    m_spEngine.reset();
    const std::optional<CEngineSamples> aOut = PlayToWav(strUrl);
    ASSERT_TRUE(aOut) << "the stream no longer plays after the stops";
    EXPECT_EQ(aTone.size(), aOut->size());
}

TEST_F(CPlaybackEngineTest, PauseVolumeAndMuteAreKept)
{
    // Ten seconds, so that the file does not end while the test is still looking at it.
    WriteEngineWav(Path("long.wav"), EngineTone(10 * kEngineRate, 440));
    SetOutput(u"fakesink");
    EXPECT_DOUBLE_EQ(1.0, Engine().GetFloat(eEngineFloatReapplyStartVolume)) << "a new engine takes the start volume";
    Engine().SetFloat(eEngineFloatVolume, 1.7);
    // A volume above full is held at 1.0.
    EXPECT_DOUBLE_EQ(1.0, Engine().GetFloat(eEngineFloatVolume));
    Engine().SetFloat(eEngineFloatVolume, 0.3);
    EXPECT_DOUBLE_EQ(0.3, Engine().GetFloat(eEngineFloatVolume));
    // Once a volume has been set, the engine no longer asks for the start volume.
    EXPECT_DOUBLE_EQ(0.0, Engine().GetFloat(eEngineFloatReapplyStartVolume));
    Engine().SetFloat(eEngineFloatMute, 1.0);
    EXPECT_DOUBLE_EQ(1.0, Engine().GetFloat(eEngineFloatMute));

    ASSERT_EQ(1, Engine().Play(Text(Path("long.wav")), CWString()));
    ASSERT_TRUE(PumpEngineReportsUntil([&] { return Engine().GetValue(eEngineValueState) == eEnginePlaying; }));
    Engine().PlayPause();
    EXPECT_EQ(eEnginePaused, Engine().GetValue(eEngineValueState));
    const int nPaused = Engine().GetValue(eEngineValuePosition);
    // A condition that never holds makes the pump a plain wait of 200 ms in which messages are
    // still dispatched.
    PumpEngineReportsUntil([] { return false; }, std::chrono::milliseconds(200));
    // An engine that went on playing would be about 200 ms further by now, well outside the 30
    // allowed.
    EXPECT_NEAR(nPaused, Engine().GetValue(eEngineValuePosition), 30) << "a paused engine stands still";
    Engine().PlayPause();
    EXPECT_EQ(eEnginePlaying, Engine().GetValue(eEngineValueState));
    // The volume was set before the file was played and has to outlast both the start and the
    // pause.
    EXPECT_DOUBLE_EQ(0.3, Engine().GetFloat(eEngineFloatVolume));
    // Empty texts cross between the program and the module both ways.
    EXPECT_TRUE(Engine().GetInfo(eEngineInfoStreamTitle).IsEmpty()) << "a local file has no stream title";
    EXPECT_TRUE(Engine().GetInfo(eEngineInfoBookmark).IsEmpty()) << "played without a bookmark item";
    Engine().SetInfo(eEngineInfoUiMode, CWString());
    EXPECT_TRUE(Engine().GetInfo(eEngineInfoUiMode).IsEmpty());
    Engine().SetInfo(eEngineInfoOption, u"1");
    EXPECT_EQ(CWString(u"1"), Engine().GetInfo(eEngineInfoOption));
    Engine().Stop(0);
    EXPECT_EQ(eEngineStopped, Engine().GetValue(eEngineValueState));
    // A stopped engine is at zero, not at the place where it was stopped.
    EXPECT_EQ(0, Engine().GetValue(eEngineValuePosition));
}

} // namespace
