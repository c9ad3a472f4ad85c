// A 250-item SearchTracks answer from a loopback server: posted and parsed by CSoapCall against
// libcurl posting the same bytes and pugixml parsing the same answer, in the same run (goal: at
// most 1.3 times); answered from the cache against reading the cache file and parsing it with
// pugixml, the CRC-64 key included as the floor of any lookup (goal: at most 1.5 times).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "store/soap/SoapCache.h"
#include "store/soap/SoapMessage.h"
#include "support/BenchSupport.h"
#include "system/net/HttpRequest.h"

namespace {

// Number of items in the envelope that both sides parse. The two uncached benchmarks each start a
// CSoapBenchServer and post to it on every pass. The cached one posts once to fill a CSoapCache
// and then repeats the same call, while its counterpart needs no server and reads a file holding
// the same envelope.
constexpr int kSoapBenchItems = 250;

std::string SoapBenchAnswer()
{
    std::string strItems;
    for (int i = 0; i < kSoapBenchItems; ++i) {
        // Item 23, for example, gets the ids Tra.23, Art.23 and Alb.23, duration 00:03:43, asset
        // code 23 % 7 = 2 and track number 23 % 14 + 1 = 10.
        const std::string n = std::to_string(i);
        strItems += "<m:item><m:mnetId>Tra." + n + "</m:mnetId><m:title>Track title number " + n +
                    "</m:title><m:artist><m:mnetId>Art." + n + "</m:mnetId><m:name>Artist &amp; band " + n +
                    "</m:name></m:artist><m:album><m:mnetId>Alb." + n + "</m:mnetId><m:title>Album " + n +
                    "</m:title></m:album><m:genre>Rock</m:genre><m:duration>00:03:4" + std::to_string(i % 10) +
                    "</m:duration><m:rights><m:assetCode>" + std::to_string(i % 7) +
                    "</m:assetCode><m:price>0.99</m:price></m:rights><m:trackNumber>" + std::to_string(i % 14 + 1) +
                    "</m:trackNumber></m:item>";
    }
    // The prefixes soap and m are declared on these outer elements, so the items built above are
    // valid only inside this wrapper.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><m:SearchTracksResponse "
           "xmlns:m=\"http://services.example.test/Discovery\"><m:SearchTracksResult>" +
           strItems + "</m:SearchTracksResult></m:SearchTracksResponse></soap:Body></soap:Envelope>";
}

const std::string& SoapBenchAnswerBytes()
{
    // Built on the first call and kept to the end of the program. The server's response and the
    // baseline file both take their bytes from here, so the two sides parse the same text.
    static const std::string s_strAnswer = SoapBenchAnswer();
    return s_strAnswer;
}

// Reads each request to the end of its body and answers the fixed envelope, one per connection.
class CSoapBenchServer {
public:
    // The thread starts last, once the port and the response are in place. Nothing changes
    // m_strResponse after that, so Serve reads it without a lock. Listening starts earlier, so a
    // client that connects before the first accept waits in the queue.
    CSoapBenchServer()
    {
        m_nListen = socket(AF_INET, SOCK_STREAM, 0);
        // The cleared address leaves the port at zero, which asks the system for a free one;
        // getsockname then reads the chosen port back.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof(address);
        (void)bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        (void)listen(m_nListen, 16);
        (void)getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &nLength);
        m_nPort = ntohs(address.sin_port);
        // The length counts the bytes of the body alone. "Connection: close" matches Serve, which
        // closes the socket after each answer.
        m_strResponse = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                        std::to_string(SoapBenchAnswerBytes().size()) + "\r\nConnection: close\r\n\r\n" +
                        SoapBenchAnswerBytes();
        m_thread = std::thread([this] { Serve(); });
    }
    ~CSoapBenchServer()
    {
        // The flag is set before the listening socket is shut down, which is meant to end a
        // blocked accept so that Serve returns. The join has to come before the members go,
        // because the thread still reads them, and destroying a thread that was not joined ends
        // the program.
        m_bStop = true;
        (void)shutdown(m_nListen, SHUT_RDWR);
        (void)close(m_nListen);
        m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_nPort) + "/Discovery.asmx"; }

private:
    void Serve()
    {
        // Connections are taken one at a time: each is answered and closed before the next accept.
        // A failed accept ends the thread.
        while (!m_bStop) {
            const int nFd = accept(m_nListen, nullptr, nullptr);
            if (nFd < 0)
                return;
            std::string strHead;
            char buffer[16384];
            for (;;) {
                // A request may arrive in several reads, so the text gathered so far is searched
                // again after each one.
                const ssize_t nRead = read(nFd, buffer, sizeof(buffer));
                if (nRead <= 0)
                    break;
                strHead.append(buffer, static_cast<size_t>(nRead));
                const size_t nEnd = strHead.find("\r\n\r\n");
                if (nEnd == std::string::npos)
                    continue;
                size_t nLength = 0;
                // Both spellings are 16 characters long, counting the colon and the space, and
                // that is the offset used below. With neither present the length stays 0 and the
                // request ends with its head.
                for (const char* pszName : {"Content-Length: ", "content-length: "}) {
                    const size_t nAt = strHead.find(pszName);
                    if (nAt != std::string::npos)
                        nLength = std::stoull(strHead.substr(nAt + 16));
                }
                // The 4 is the blank line's "\r\n\r\n". With the head ending at 200 and a body of
                // 500 bytes, the request is complete at 704.
                if (strHead.size() - nEnd - 4 >= nLength)
                    break;
            }
            size_t nSent = 0;
            // One write may take only part of the response, so sending goes on from nSent until
            // all of it is out or a write fails.
            while (nSent < m_strResponse.size()) {
                const ssize_t nWritten = write(nFd, m_strResponse.data() + nSent, m_strResponse.size() - nSent);
                if (nWritten <= 0)
                    break;
                nSent += static_cast<size_t>(nWritten);
            }
            (void)close(nFd);
        }
    }

    int m_nListen = -1;
    int m_nPort = 0;
    std::string m_strResponse;
    // Atomic because the destructor sets it on one thread while Serve reads it on another.
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

CSoapMessage SoapBenchRequest()
{
    CSoapMessage request;
    request.BeginEnvelope(u"tns:SearchTracks", u"xmlns:tns", u"http://services.example.test/Discovery",
                          ESoapEnvelopeStart::Body);
    request.Document().AddElement(u"rock", u"tns:keyword", eXmlAddChild);
    // The server sends its fixed answer whatever is asked, so this number does not control the
    // answer's size; it is kept equal to kSoapBenchItems.
    request.Document().AddElement(u"250", u"tns:maxResults", eXmlAddChild);
    request.Document().AddElement(CWString(), u"tns:clientGuid xsi:nil=\"true\"", eXmlAddChild);
    request.Document().LeaveElement();
    return request;
}

size_t SoapBenchKeep(char* pData, size_t nSize, size_t nCount, void* pContext)
{
    // All bytes must be reported as taken, since libcurl treats a smaller count as a write error.
    static_cast<std::string*>(pContext)->append(pData, nSize * nCount);
    return nSize * nCount;
}

void BM_SoapCallUncached(benchmark::State& state)
{
    InstallHttpUrlLoader();
    CSoapBenchServer server;
    // The server is built first because its port is known only then. The call is made once and
    // reused, so putting the request together is left out of the timing.
    const CSoapCall call(SoapBenchRequest(), CWString::FromUtf8(server.Url()));
    for (auto _ : state) {
        CSoapMessage response;
        if (CSoapMessage::Post(call, response, nullptr, -1, nullptr) != 1) {
            state.SkipWithError("the call failed");
            break;
        }
        benchmark::DoNotOptimize(response.Document().GetPosition());
    }
}
BENCHMARK(BM_SoapCallUncached)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CurlPugixmlUncached(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CSoapBenchServer server;
    const CSoapCall call(SoapBenchRequest(), CWString::FromUtf8(server.Url()));
    // Body and action header come from the same kind of call the client posts, so both sides send
    // the same request. They are read out before the loop and are not timed.
    const std::string strBody = call.GetRequestText().ToUtf8();
    const std::string strAction = CSoapMessage::MakeSoapActionHeader(call).ToUtf8();
    const std::string strUrl = server.Url();
    for (auto _ : state) {
        // A new handle in each pass opens a new connection, which suits a server that closes after
        // every answer.
        CURL* pEasy = curl_easy_init();
        curl_slist* pHeaders = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
        pHeaders = curl_slist_append(pHeaders, strAction.c_str());
        std::string strAnswer;
        curl_easy_setopt(pEasy, CURLOPT_URL, strUrl.c_str());
        curl_easy_setopt(pEasy, CURLOPT_POSTFIELDS, strBody.data());
        curl_easy_setopt(pEasy, CURLOPT_POSTFIELDSIZE, static_cast<long>(strBody.size()));
        curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, pHeaders);
        curl_easy_setopt(pEasy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, SoapBenchKeep);
        curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, &strAnswer);
        const bool bOk = curl_easy_perform(pEasy) == CURLE_OK;
        curl_slist_free_all(pHeaders);
        curl_easy_cleanup(pEasy);
        pugi::xml_document document;
        // The transfer's result is tested first, so a failed post is not parsed.
        if (!bOk || !document.load_buffer(strAnswer.data(), strAnswer.size())) {
            state.SkipWithError("the post failed");
            break;
        }
        benchmark::DoNotOptimize(document.first_child());
    }
}
BENCHMARK(BM_CurlPugixmlUncached)->Unit(benchmark::kMicrosecond)->UseRealTime();

CBenchFolder& SoapBenchFolder()
{
    // Made on first use and shared by both cached benchmarks, which keep apart by name: "Soap
    // Cache" for one, "baseline.xml" for the other.
    static CBenchFolder s_folder("halvora-soap");
    return s_folder;
}

void BM_SoapCallCached(benchmark::State& state)
{
    InstallHttpUrlLoader();
    CSoapBenchServer server;
    const CSoapCall call(SoapBenchRequest(), CWString::FromUtf8(server.Url()));
    CSoapCache cache(CWString::FromUtf8((SoapBenchFolder().GetPath() / "Soap Cache").string()), 43200);
    // Storing is switched on before the first call, so that its answer can be kept for the timed
    // ones.
    cache.SetStoreResponses(true);
    CSoapMessage first;
    if (CSoapMessage::Post(call, first, nullptr, -1, &cache) != 1) {
        state.SkipWithError("the first call failed");
        return;
    }
    for (auto _ : state) {
        CSoapMessage response;
        if (CSoapMessage::Post(call, response, nullptr, -1, &cache) != 1) {
            state.SkipWithError("the cached call failed");
            break;
        }
        benchmark::DoNotOptimize(response.Document().GetPosition());
    }
}
BENCHMARK(BM_SoapCallCached)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CrcReadPugixmlCached(benchmark::State& state)
{
    // Nothing is posted to this address; it only supplies the URL text that goes into the key.
    const CSoapCall call(SoapBenchRequest(), u"http://127.0.0.1:1/Discovery.asmx");
    const std::filesystem::path path = SoapBenchFolder().GetPath() / "baseline.xml";
    std::ofstream(path, std::ios::binary) << SoapBenchAnswerBytes();
    for (auto _ : state) {
        // Nothing below uses the key, so DoNotOptimize keeps its computation from being dropped.
        benchmark::DoNotOptimize(SoapCacheKey(call.GetUrl(), call.GetRequestText()));
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const std::string strAnswer = text.str();
        pugi::xml_document document;
        if (!document.load_buffer(strAnswer.data(), strAnswer.size())) {
            state.SkipWithError("the file does not parse");
            break;
        }
        benchmark::DoNotOptimize(document.first_child());
    }
}
BENCHMARK(BM_CrcReadPugixmlCached)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
