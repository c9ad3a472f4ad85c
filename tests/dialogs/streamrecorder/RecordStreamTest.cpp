// The stream recorder against a loopback ICY server: exact audio bytes, metadata titles, a head
// carried in the body, plain streams, unique and confined file names, hostile intervals; a
// playlist address records its first stream that answers, and a stream that cannot be copied
// raw becomes a Windows Media file.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/scheduler/TaskActions.h"
#include "dialogs/streamrecorder/IcyStreamParser.h"
#include "dialogs/streamrecorder/RecordStreamTaskAction.h"
#include "dialogs/streamrecorder/StreamSources.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

namespace {

// Answers one request per connection with a scripted response, then closes (with bHoldOpen
// only when the server goes); with bOneByteWrites the body goes out a byte at a time.
class CIcyTestServer {
public:
    // Port 0 from the zeroed address lets the system pick a free one, which getsockname then reads
    // back. The socket is already listening when the constructor returns, so a client may connect
    // at once, even before the thread reaches accept4.
    CIcyTestServer(std::string strResponse, bool bOneByteWrites, bool bHoldOpen = false)
        : m_strResponse(std::move(strResponse)), m_bOneByte(bOneByteWrites), m_bHoldOpen(bHoldOpen)
    {
        m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, ::bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        socklen_t nLength = sizeof(address);
        EXPECT_EQ(0, ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &nLength));
        m_nPort = ntohs(address.sin_port);
        EXPECT_EQ(0, ::listen(m_nListen, 4));
        m_thread = std::thread([this] { Serve(); });
    }
    ~CIcyTestServer()
    {
        // The flag must be set before the join, because it is what lets a held connection go. The
        // shutdown then wakes a blocked accept4 with an error, on which Serve returns and the
        // thread can be joined.
        m_bClosing = true;
        ::shutdown(m_nListen, SHUT_RDWR);
        ::close(m_nListen);
        m_thread.join();
    }
    std::string Url(const std::string& strPath) const
    {
        return "http://127.0.0.1:" + std::to_string(m_nPort) + strPath;
    }
    // Waits without limit until the first connection has been served and closed. With bHoldOpen
    // that happens only when the server is closing, so a test must not call this on such a server
    // while it is up.
    std::string GetRequest() const
    {
        while (!m_bServed.load())
            std::this_thread::yield();
        return m_strRequest;
    }

private:
    void Serve()
    {
        for (;;) {
            const int nFd = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (nFd < 0)
                return;
            std::string strRequest;
            char ach[1024];
            // A request is complete at its blank line. If the client hangs up earlier, the loop
            // ends and the answer is still attempted.
            while (strRequest.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(nFd, ach, sizeof(ach));
                if (n <= 0)
                    break;
                strRequest.append(ach, size_t(n));
            }
            // The step is a single byte or the whole response. An empty response gives a step of
            // 0, but then the send loop does not run at all.
            const size_t nStep = m_bOneByte ? 1 : m_strResponse.size();
            for (size_t i = 0; i < m_strResponse.size(); i += nStep) {
                // MSG_NOSIGNAL turns a send to a client that has left into an error that ends the
                // loop; otherwise SIGPIPE could end the test process.
                if (::send(nFd, m_strResponse.data() + i, std::min(nStep, m_strResponse.size() - i), MSG_NOSIGNAL) <= 0)
                    break;
            }
            while (m_bHoldOpen && !m_bClosing.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::close(nFd);
            // Only the first request is kept. It is written before the atomic flag is set and not
            // changed afterwards, so GetRequest can read it from another thread without a lock.
            if (!m_bServed.load()) {
                m_strRequest = strRequest;
                m_bServed = true;
            }
        }
    }

    std::string m_strResponse;
    bool m_bOneByte;
    bool m_bHoldOpen;
    std::atomic<bool> m_bClosing{false};
    int m_nListen = -1;
    int m_nPort = 0;
    std::thread m_thread;
    std::string m_strRequest;
    std::atomic<bool> m_bServed{false};
};

// Byte i is (i * 31 + nSeed * 7) modulo 256, so seed 1 begins 7, 38, 69. Neighbouring bytes always
// differ, which makes a lost or doubled byte show up as a mismatch.
std::string Audio(size_t nSize, int nSeed)
{
    std::string str(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i)
        str[i] = char((i * 31 + size_t(nSeed) * 7) & 0xFF);
    return str;
}

// An ICY metadata block is a length byte counting units of 16, then the text padded with zeros.
// "StreamTitle='Artist - Song';" has 28 characters, so (28 + 15) / 16 gives 2 units and a block of
// 33 bytes. An empty text is a lone zero byte.
std::string MetaBlock(const std::string& strText)
{
    if (strText.empty())
        return std::string(1, '\0');
    const size_t nUnits = (strText.size() + 15) / 16;
    std::string str(1, char(nUnits));
    str += strText;
    str.resize(1 + nUnits * 16, '\0');
    return str;
}

// A file that cannot be opened reads as an empty string, so it shows up as a size mismatch in the
// comparison.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sizes and the first difference, never the whole binary texts.
void ExpectSameBytes(const std::string& strExpected, const std::string& strActual)
{
    EXPECT_EQ(strExpected.size(), strActual.size());
    // Given both ends, std::mismatch stops at the shorter text, so a cut or overlong file is
    // caught because one iterator falls short of its end.
    const auto mismatch = std::mismatch(strExpected.begin(), strExpected.end(), strActual.begin(), strActual.end());
    EXPECT_TRUE(mismatch.first == strExpected.end() && mismatch.second == strActual.end())
        << "first difference at " << (mismatch.first - strExpected.begin());
}

class RecordStreamTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_pathFolder = HomePath() / "Recorded";
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        // The recorder takes its target folder from this setting, which keeps recordings inside
        // the test's home. Nothing here creates the folder itself.
        ASSERT_TRUE(key.WriteString(u"File Location - Recorded Location", CWString::FromUtf8(m_pathFolder.string())));
    }

    // Records the URL until the server has closed the stream.
    std::unique_ptr<CRecordStreamTaskAction> Record(const std::string& strUrl, const char16_t* pszName)
    {
        m_task.SetProperty(kTaskType, kTaskTypeRecordStream);
        m_task.SetProperty(kRecordStreamUrl, CWString::FromUtf8(strUrl));
        m_task.SetProperty(kRecordStreamName, pszName);
        // The action is built directly on the task, without a scheduler or a time window, so Start
        // and Stop are in the test's hands.
        auto spAction = std::make_unique<CRecordStreamTaskAction>(&m_task);
        EXPECT_EQ(1, spAction->Start());
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Stop ends a recording where it stands, so the worker must first finish by itself for the
        // file to hold the whole stream. The limit of 20 seconds keeps a stuck worker from hanging
        // the test run.
        while (!spAction->IsWorkerDone() && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(spAction->IsWorkerDone());
        EXPECT_EQ(1, spAction->Stop());
        return spAction;
    }

    std::filesystem::path m_pathFolder;
    // The actions returned by Record keep a pointer to this task, so it lives in the fixture and
    // outlasts them. A second Record call overwrites its properties, by which time the first
    // action has been stopped.
    CSchedulerTask m_task;
};

} // namespace

// A stream that goes silent but stays open: what arrived reaches the file while it is open,
// and Stop ends the recording without waiting for the stream.
TEST_F(RecordStreamTest, AudioReachesTheFileWhileTheStreamIsOpenAndStopEndsASilentStream)
{
    // 5000 bytes stay below the announced interval of 8192, so no metadata block is due and all of
    // them are audio.
    const std::string strAudio = Audio(5000, 4);
    CIcyTestServer server("ICY 200 OK\r\nicy-metaint:8192\r\n\r\n" + strAudio, false, true);
    m_task.SetProperty(kTaskType, kTaskTypeRecordStream);
    m_task.SetProperty(kRecordStreamUrl, CWString::FromUtf8(server.Url("/live")));
    m_task.SetProperty(kRecordStreamName, u"Silent");
    CRecordStreamTaskAction action(&m_task);
    ASSERT_EQ(1, action.Start());
    const std::filesystem::path path(action.GetOutputPath().ToUtf8());
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code error;
    while (std::filesystem::file_size(path, error) < strAudio.size() && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ExpectSameBytes(strAudio, ReadFile(path));
    // The server still holds the connection, so the worker must be waiting for more even though
    // every byte sent is already in the file.
    EXPECT_FALSE(action.IsWorkerDone());
    EXPECT_EQ(1, action.Stop());
    // Stop may return only when the worker has ended; the file is then compared once more to show
    // that stopping neither added nor removed anything.
    EXPECT_TRUE(action.IsWorkerDone());
    ExpectSameBytes(strAudio, ReadFile(path));
}

TEST_F(RecordStreamTest, MetadataBlocksAreLeftOutAndGiveTheTitle)
{
    // Three full intervals and 100 bytes more, so a block follows each 8192 bytes of audio and the
    // stream ends in the middle of an interval.
    const std::string strAudio = Audio(8192 * 3 + 100, 1);
    std::string strBody = strAudio.substr(0, 8192) + MetaBlock("StreamTitle='Artist - Song';") +
                          strAudio.substr(8192, 8192) + MetaBlock("") + strAudio.substr(16384, 8192) +
                          MetaBlock("StreamUrl='x';") + strAudio.substr(24576);
    CIcyTestServer server("ICY 200 OK\r\nicy-name:Station\r\nicy-metaint:8192\r\n\r\n" + strBody, false);
    auto spAction = Record(server.Url("/live"), u"Morning Show");
    EXPECT_NE(std::string::npos, server.GetRequest().find("Icy-MetaData: 1\r\n"));
    EXPECT_EQ(m_pathFolder / "Morning Show.mp3", std::filesystem::path(spAction->GetOutputPath().ToUtf8()));
    ExpectSameBytes(strAudio, ReadFile(spAction->GetOutputPath().ToUtf8()));
    // The title comes from the first block. The empty second block and the third, which carries
    // only a StreamUrl, must leave it as it is.
    EXPECT_EQ("Artist - Song", spAction->GetTitle());
}

TEST_F(RecordStreamTest, AHeadInTheBodyIsDroppedAndItsIntervalKept)
{
    const std::string strAudio = Audio(600, 2);
    // The HTTP head names no interval; the second head at the start of the body does. Counting
    // must begin after that head's blank line, or the block would be looked for too early and end
    // up in the audio.
    const std::string strBody = "ICY 200 OK\r\nicy-name:Station\r\nicy-metaint:500\r\n\r\n" + strAudio.substr(0, 500) +
                                MetaBlock("StreamTitle='Late';") + strAudio.substr(500);
    CIcyTestServer server("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + strBody, false);
    auto spAction = Record(server.Url("/radio.ogg"), u"Radio");
    // The extension follows the address, .ogg, although the content type says audio/mpeg. In the
    // test above an address without an extension gives .mp3.
    EXPECT_EQ(m_pathFolder / "Radio.ogg", std::filesystem::path(spAction->GetOutputPath().ToUtf8()));
    ExpectSameBytes(strAudio, ReadFile(spAction->GetOutputPath().ToUtf8()));
    EXPECT_EQ("Late", spAction->GetTitle());
}

TEST_F(RecordStreamTest, PlainStreamsAreCopiedAndNamesStayUniqueAndConfined)
{
    const std::string strAudio = Audio(40000, 3);
    CIcyTestServer server("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + strAudio, false);
    auto spFirst = Record(server.Url("/plain"), u"../x");
    // The first file already exists under the same wish name, so the second recording has to
    // choose another one and leave the first intact.
    auto spSecond = Record(server.Url("/plain"), u"../x");
    const std::filesystem::path pathFirst(spFirst->GetOutputPath().ToUtf8());
    const std::filesystem::path pathSecond(spSecond->GetOutputPath().ToUtf8());
    // The parent must be the configured folder itself: "../x" may neither climb out of it nor
    // create a folder below it.
    EXPECT_EQ(m_pathFolder, pathFirst.parent_path());
    EXPECT_EQ(m_pathFolder, pathSecond.parent_path());
    EXPECT_NE(pathFirst, pathSecond);
    ExpectSameBytes(strAudio, ReadFile(pathFirst));
    ExpectSameBytes(strAudio, ReadFile(pathSecond));
}

TEST_F(RecordStreamTest, HostileIntervalsNeverSizeABuffer)
{
    const std::string strAudio = Audio(20000, 4);
    // The first value is valid but lies far beyond the 20000 bytes sent, so no block ever falls
    // due. A negative number, zero and one too large for 64 bits must all count as no interval. In
    // each case the whole body is audio, and the single-byte writes also split the head across
    // many reads.
    for (const char* pszInterval : {"2147483647", "-5", "0", "99999999999999999999"}) {
        SCOPED_TRACE(pszInterval);
        CIcyTestServer server(std::string("ICY 200 OK\r\nicy-metaint:") + pszInterval + "\r\n\r\n" + strAudio, true);
        auto spAction = Record(server.Url("/hostile"), u"Hostile");
        ExpectSameBytes(strAudio, ReadFile(spAction->GetOutputPath().ToUtf8()));
    }
}

TEST(StreamPlaylistTest, EntriesComeInTheirOrderAndRemoteListsNameOnlyWebStreams)
{
    struct SCase {
        const char* pszText;
        bool bPls, bRemote;
        std::vector<std::string> expected;
    };
    // PLS entries are ordered by their number, so File1 comes first although File2 is written
    // above it. Keys with no number, with one too large or with no name at all give nothing. In
    // the other format blank lines and # lines are skipped and spaces around an address are
    // trimmed. Local paths are dropped from a remote list but kept in a local one.
    const SCase kCases[] = {
        {"#EXTM3U\r\n#EXTINF:-1,Radio\r\nhttp://a/1\r\n\r\n https://b/2 \n",
         false,
         true,
         {"http://a/1", "https://b/2"}},
        {"[playlist]\nFile2=http://b/2\nFile1=http://a/1\nTitle1=A\nNumberOfEntries=2\n",
         true,
         true,
         {"http://a/1", "http://b/2"}},
        {"file:///etc/passwd\n/home/x.mp3\nhttp://ok/3\n", false, true, {"http://ok/3"}},
        {"file:///music/x.mp3\n/home/x.mp3\n", false, false, {"file:///music/x.mp3", "/home/x.mp3"}},
        {"[playlist]\nFileX=http://a\nFile99999999999=http://b\n=http://c\n", true, true, {}},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(ParseStreamPlaylist(c.pszText, c.bPls, c.bRemote), c.expected) << c.pszText;
}

TEST_F(RecordStreamTest, APlaylistRecordsItsFirstStreamThatAnswers)
{
    const std::string strAudio = Audio(30000, 6);
    CIcyTestServer stream("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + strAudio, false);
    // The first stream is gone: its error page is not recorded.
    CIcyTestServer silent("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone</html>", false);
    // The list comes last because its text contains the addresses of the other two servers, whose
    // ports are known only once they are constructed.
    CIcyTestServer list("HTTP/1.0 200 OK\r\nContent-Type: audio/x-scpls\r\n\r\n[playlist]\nFile1=" +
                            silent.Url("/gone.mp3") + "\nFile2=" + stream.Url("/live.mp3") + "\nNumberOfEntries=2\n",
                        false);
    auto spAction = Record(list.Url("/station.pls"), u"Station");
    // The file takes its extension from the stream and not from the .pls address that was
    // recorded.
    EXPECT_EQ(m_pathFolder / "Station.mp3", std::filesystem::path(spAction->GetOutputPath().ToUtf8()));
    ExpectSameBytes(strAudio, ReadFile(spAction->GetOutputPath().ToUtf8()));
}

TEST_F(RecordStreamTest, AStreamThatCannotBeCopiedRawBecomesWindowsMedia)
{
    // Half a second of a 16-bit stereo tone at 44.1 kHz, under a RealAudio name.
    const uint32_t nData = 44100 * 4 / 2;
    const auto Le32 = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
    // The RIFF size is the data plus the 36 header bytes after that field. The format is PCM with
    // 2 channels, 4 bytes per frame and 16 bits (octal 20), hence 44100 * 4 = 176400 bytes a
    // second. The explicit length 4 keeps the zero bytes, at which a plain literal would end.
    std::string strWave = "RIFF" + Le32(36 + nData) + "WAVEfmt " + Le32(16) + std::string("\1\0\2\0", 4) + Le32(44100) +
                          Le32(176400) + std::string("\4\0\20\0", 4) + "data" + Le32(nData);
    // The sign flips every 50 samples. Left and right alternate, so that is 25 frames, and the
    // square wave has 44100 / 50 = 882 periods a second.
    for (uint32_t i = 0; i < nData / 2; ++i) {
        const auto nSample = int16_t((i / 50) % 2 ? 8000 : -8000);
        strWave.append(reinterpret_cast<const char*>(&nSample), 2);
    }
    const std::filesystem::path source = HomePath() / "tone.ram";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the recording opens it.
    std::ofstream(source, std::ios::binary) << strWave;
    auto spAction = Record(source.string(), u"Real Radio");
    EXPECT_EQ(m_pathFolder / "Real Radio.wma", std::filesystem::path(spAction->GetOutputPath().ToUtf8()));
    const std::string strOut = ReadFile(spAction->GetOutputPath().ToUtf8());
    // The ASF header object's GUID opens the file.
    ASSERT_GT(strOut.size(), 1000u);
    EXPECT_EQ(strOut.substr(0, 4), std::string("\x30\x26\xB2\x75"));
}

TEST(IcyStreamParserTest, PiecesOfAnyLengthGiveTheSameBytes)
{
    const std::string strAudio = Audio(1000, 5);
    // Three intervals of 300 bytes and a rest of 100, with no status line before the head. The
    // second block has no closing quote and the third is empty, so the title "A" is set, then
    // cleared, and stays cleared.
    const std::string strStream = "icy-metaint:300\r\n\r\n" + strAudio.substr(0, 300) + MetaBlock("StreamTitle='A';") +
                                  strAudio.substr(300, 300) + MetaBlock("StreamTitle='B") + strAudio.substr(600, 300) +
                                  MetaBlock("") + strAudio.substr(900);
    // Single bytes cut the stream at every possible place, 7 cuts across heads and blocks, and
    // 1024 cuts the 1054 bytes inside the last stretch of audio. The full size passes everything
    // in one call.
    for (size_t nPiece : {size_t(1), size_t(7), size_t(1024), strStream.size()}) {
        SCOPED_TRACE(nPiece);
        std::string strOut;
        CIcyStreamParser parser([&strOut](const uint8_t* p, size_t n) {
            strOut.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        for (size_t i = 0; i < strStream.size(); i += nPiece)
            ASSERT_TRUE(parser.Feed(reinterpret_cast<const uint8_t*>(strStream.data()) + i,
                                    std::min(nPiece, strStream.size() - i)));
        // Finish marks the end of the input and comes before the comparison, so that bytes the
        // parser may still hold back are counted too.
        ASSERT_TRUE(parser.Finish());
        ExpectSameBytes(strAudio, strOut);
        EXPECT_EQ("", parser.GetTitle()) << "a block without its closing quote clears the title";
        EXPECT_EQ(300, parser.GetMetaInterval());
    }
}
