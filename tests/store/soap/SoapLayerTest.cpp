// The SOAP layer against the loopback server: the request's bytes and headers, which answers
// are accepted, the cache file's name, age and contents, cancel, gzip, and the https rule for
// requests that carry credentials.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "store/soap/SoapCache.h"
#include "store/soap/SoapMessage.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"

namespace fs = std::filesystem;

namespace {

// Has no "/" at the end, so a SOAPAction made from it needs one put in between.
constexpr char kSoapTestNamespace[] = "http://services.example.test/Discovery";
// The exact start of each request. The bodies are compared as whole strings, so another order of
// attributes or one more space makes the tests fail.
constexpr char kSoapTestEnvelopeHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";

// Wraps a body in a minimal answer envelope. The prefix can be changed because services choose
// their own, and the reader must go by the element and not by "soap".
std::string SoapTestAnswer(const std::string& strBody, const std::string& strPrefix = "soap")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + strPrefix + ":Envelope xmlns:" + strPrefix +
           "=\"http://schemas.xmlsoap.org/soap/envelope/\"><" + strPrefix + ":Body>" + strBody + "</" + strPrefix +
           ":Body></" + strPrefix + ":Envelope>";
}

// The CRC-64 bit by bit (reflected ISO 3309 polynomial, initial 0, no final XOR) over the
// address and then the body, each as UTF-16LE with its zero unit.
uint64_t SoapTestBitwiseKey(const std::u16string& strUrl, const std::u16string& strBody)
{
    uint64_t nCrc = 0;
    const auto feed = [&nCrc](const std::u16string& str) {
        // The copy gets its zero unit so that the end of the address is part of the key: "ab" with
        // "c" and "a" with "bc" give different byte sequences.
        std::u16string strUnits = str;
        strUnits.push_back(u'\0');
        for (const char16_t c : strUnits) {
            // Low byte first, whatever the byte order of the machine running the test.
            for (const unsigned char b : {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>(c >> 8)}) {
                nCrc ^= b;
                // One step for each bit, lowest bit first; when the bit shifted out is 1, the
                // polynomial is mixed in.
                for (int i = 0; i < 8; ++i)
                    nCrc = (nCrc & 1) ? (nCrc >> 1) ^ 0xD800000000000000ULL : nCrc >> 1;
            }
        }
    };
    feed(strUrl);
    feed(strBody);
    return nCrc;
}

std::string SoapTestGzip(const std::string& strText)
{
    z_stream stream{};
    // Window bits of 31 are 15 for the largest window plus 16, which asks zlib for a gzip header
    // and trailer in place of its own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // compressBound counts on the smaller zlib wrapper. The 64 extra bytes leave room for the gzip
    // one, so that the single deflate call with Z_FINISH can complete.
    std::string strOut(compressBound(static_cast<uLong>(strText.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(strText.data()));
    stream.avail_in = static_cast<uInt>(strText.size());
    stream.next_out = reinterpret_cast<Bytef*>(strOut.data());
    stream.avail_out = static_cast<uInt>(strOut.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case; total_out is the length really written and is read
    // before deflateEnd releases the stream.
    strOut.resize(stream.total_out);
    deflateEnd(&stream);
    return strOut;
}

std::string SoapTestReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Sets the access and modification times to a whole second, with no nanoseconds, so that an age
// can be placed exactly on a limit or one second past it.
void SoapTestSetModified(const fs::path& path, int64_t nSeconds)
{
    const struct timespec times[2] = {{static_cast<time_t>(nSeconds), 0}, {static_cast<time_t>(nSeconds), 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
}

// Gives each test a loopback server and the path of a cache folder under its own home. A typical
// test sets an answer for a path, posts a SearchRequest there and then looks at three things: the
// result, what the server received and which files CacheFiles finds.
class SoapLayerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Only the path is set; the folder is not made here, so a test that stores nothing also
        // shows that no file appears.
        m_cacheFolder = HomePath() / "Stores" / "Test Store" / "Soap Cache";
    }

    // A SearchTracks request with a keyword and a nil parameter.
    static CSoapMessage SearchRequest(const CWString& strMethod = u"tns:SearchTracks",
                                      const CWString& strNamespace = CWString::FromUtf8(kSoapTestNamespace))
    {
        CSoapMessage request;
        // Leaves the document inside the method's element, so the parameters added next become its
        // children.
        request.BeginEnvelope(strMethod, u"xmlns:tns", strNamespace, ESoapEnvelopeStart::Body);
        request.Document().AddElement(u"Wiener Blut & mehr", u"tns:keyword", eXmlAddChild);
        // The attribute is passed along with the name. It appears in the opening tag only; the
        // closing tag is the plain "tns:clientGuid".
        request.Document().AddElement(CWString(), u"tns:clientGuid xsi:nil=\"true\"", eXmlAddChild);
        request.Document().LeaveElement();
        return request;
    }

    CWString Url(const std::string& strPath) const { return CWString::FromUtf8(m_server.Url(strPath)); }
    CWString CacheFolder() const { return CWString::FromUtf8(m_cacheFolder.string()); }

    std::vector<fs::path> CacheFiles() const
    {
        std::vector<fs::path> aFiles;
        // With an error code a missing folder ends the loop at once and gives an empty list, where
        // the other form of the iterator would throw.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_cacheFolder, error))
            aFiles.push_back(entry.path());
        return aFiles;
    }

    CHttpTestServer m_server;
    fs::path m_cacheFolder;
};

TEST_F(SoapLayerTest, TheRequestIsPostedByteForByteWithItsHeaders)
{
    struct SCase {
        const char16_t* pszMethod;
        const char* szNamespace;
        const char* szAction;
        const char* szWhy;
    };
    // Both cases must give the same SOAPAction, although one namespace ends in "/" and the other
    // does not, and one method name has a prefix and the other has none.
    const SCase kCases[] = {
        {u"tns:SearchTracks", "http://services.example.test/Discovery",
         "http://services.example.test/Discovery/SearchTracks", "a prefixed method, a namespace without \"/\""},
        {u"SearchTracks", "http://services.example.test/Discovery/",
         "http://services.example.test/Discovery/SearchTracks", "a trailing \"/\" is not doubled"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const std::string strMethod = CWString(c.pszMethod).ToUtf8();
        m_server.SetAnswer("/Discovery.asmx", SoapTestAnswer("<SearchTracksResponse/>"));
        const CSoapMessage request = SearchRequest(c.pszMethod, CWString::FromUtf8(c.szNamespace));
        CSoapMessage response;
        // No cache is passed, so the request has to reach the server, where it can be compared.
        ASSERT_EQ(1, CSoapMessage::Post(CSoapCall(request, Url("/Discovery.asmx")), response, nullptr, -1, nullptr));
        const CHttpTestServer::SRequest sent = m_server.GetLastRequest();
        EXPECT_EQ("POST", sent.strMethod);
        // The "&" of the keyword must arrive as "&amp;", and the nil parameter as an opening and a
        // closing tag, not as one self-closing element.
        EXPECT_EQ(std::string(kSoapTestEnvelopeHead) + "<s:Body><" + strMethod + " xmlns:tns=\"" + c.szNamespace +
                      "\"><tns:keyword>Wiener Blut &amp; mehr</tns:keyword><tns:clientGuid xsi:nil=\"true\">"
                      "</tns:clientGuid></" +
                      strMethod + "></s:Body></s:Envelope>",
                  sent.strBody);
        EXPECT_EQ("text/xml; charset=utf-8", sent.headers.at("content-type"));
        EXPECT_EQ(c.szAction, sent.headers.at("soapaction")) << "no quotes, one \"/\"";
        EXPECT_EQ("gzip", sent.headers.at("accept-encoding"));
    }
}

TEST_F(SoapLayerTest, AHeaderRequestCarriesItsHeaderBeforeTheBody)
{
    CSoapMessage request;
    request.BeginEnvelope(u"tns:SessionHeader", u"xmlns:tns", u"urn:second", ESoapEnvelopeStart::Header);
    request.Document().AddElement(u"S-42", u"SessionID", eXmlAddChild);
    // Ends the header and opens the body. No namespace is given, and the expected text shows that
    // the one from BeginEnvelope is used again.
    request.BeginBody(u"tns:GetAlbum", u"xmlns:tns");
    request.Document().AddElement(u"7", u"tns:AlbumId", eXmlAddChild);
    request.Document().LeaveElement();
    EXPECT_EQ(CWString::FromUtf8(std::string(kSoapTestEnvelopeHead) +
                                 "<s:Header><tns:SessionHeader xmlns:tns=\"urn:second\"><SessionID>S-42</SessionID>"
                                 "</tns:SessionHeader></s:Header><s:Body><tns:GetAlbum xmlns:tns=\"urn:second\">"
                                 "<tns:AlbumId>7</tns:AlbumId></tns:GetAlbum></s:Body></s:Envelope>"),
              request.GetRequestText());
    // The action is made from the body's method and not from the header's element: "tns:GetAlbum"
    // loses its prefix and follows "urn:second/".
    EXPECT_EQ(u"SOAPAction: urn:second/GetAlbum", CSoapMessage::MakeSoapActionHeader(CSoapCall(request, u"x")));
}

TEST_F(SoapLayerTest, OnlyTheMethodsAnswerIsAcceptedAndOnlyAnAcceptedAnswerIsCached)
{
    struct SCase {
        std::string strAnswer;
        const char* szPath; // answered there; a /status path fails over HTTP
        int nExpected;
        const char* szWhy;
    };
    const std::string strFault = SoapTestAnswer(
        "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>down</faultstring></soap:Fault>");
    // The expected element is the method's name with "Response" after it, compared without its
    // prefix but with its case. The truncated answer keeps 120 characters, which end just behind
    // the "<" that would open SearchTracksResponse.
    const SCase kCases[] = {
        {SoapTestAnswer("<m:SearchTracksResponse xmlns:m=\"urn:x\"><m:item>1</m:item></m:SearchTracksResponse>", "env"),
         "/answer", 1, "another prefix on envelope and answer"},
        {strFault, "/answer", 0, "a fault"},
        {SoapTestAnswer("<SearchAlbumsResponse/>"), "/answer", 0, "another method's answer"},
        {SoapTestAnswer("<searchtracksresponse/>"), "/answer", 0, "the name's case counts"},
        {"<html><body>Service unavailable</body></html>", "/answer", 0, "not an envelope"},
        {SoapTestAnswer("<SearchTracksResponse><item>").substr(0, 120), "/answer", 0, "a truncated answer"},
        {"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", "/answer", 0, "no body"},
        {std::string(), "/status/500", 0, "an HTTP error"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Emptied for each case, so that a file left by an accepted answer can neither be counted
        // again nor answer the next request.
        fs::remove_all(m_cacheFolder);
        m_server.SetAnswer("/answer", c.strAnswer);
        CSoapCache cache(CacheFolder(), 43200);
        cache.SetStoreResponses(true);
        const CSoapCall call(SearchRequest(), Url(c.szPath));
        CSoapMessage response;
        EXPECT_EQ(c.nExpected, CSoapMessage::Post(call, response, nullptr, 5000, &cache));
        // An answer that was refused must not reach the cache, or it would be served again until
        // its age ran out.
        EXPECT_EQ(c.nExpected == 1 ? 1u : 0u, CacheFiles().size());
        if (c.nExpected == 1) {
            // The name is "m:SearchTracksResponse"; the first two characters are the prefix, and
            // the 20 after them are the local name.
            EXPECT_EQ(u"SearchTracksResponse", response.Document().GetNodeName().Mid(2, 20));
            EXPECT_EQ(CWString::FromUtf8(c.strAnswer), response.GetRawText());
        }
    }
}

// SOAP 1.1 services send their faults with status 500: the post fails, as a refusal, and the
// fault's text stays readable for the caller's message; nothing is cached.
TEST_F(SoapLayerTest, AFaultSentWithStatus500IsARefusalWhoseTextTheCallerCanRead)
{
    const std::string strFault = SoapTestAnswer(
        "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>declined</faultstring><detail><Detail>"
        "<Message>Card declined</Message><Code>51</Code></Detail></detail></soap:Fault>");
    m_server.SetAnswer("/fault", strFault);
    // An HTTP error status alone does not settle the outcome: with a SOAP fault in the body a 500
    // is a refusal by the service, without one it is no answer.
    m_server.SetAnswerStatus("/fault", 500);
    CSoapCache cache(CacheFolder(), 43200);
    cache.SetStoreResponses(true);
    const CSoapCall call(SearchRequest(), Url("/fault"));
    CSoapMessage response;
    EXPECT_EQ(0, CSoapMessage::Post(call, response, nullptr, 5000, &cache));
    // Post returns 0 for both kinds of failure, so a caller has to ask GetOutcome which one it
    // was.
    EXPECT_EQ(ESoapOutcome::Refused, response.GetOutcome());
    EXPECT_EQ(CWString::FromUtf8(strFault), response.GetRawText());
    EXPECT_TRUE(CacheFiles().empty());

    // Another error status keeps nothing: its page is no answer of the service.
    const CSoapCall other(SearchRequest(), Url("/status/503"));
    CSoapMessage unavailable;
    EXPECT_EQ(0, CSoapMessage::Post(other, unavailable, nullptr, 5000, &cache));
    EXPECT_EQ(ESoapOutcome::NoAnswer, unavailable.GetOutcome());
    EXPECT_TRUE(unavailable.GetRawText().IsEmpty());
}

TEST_F(SoapLayerTest, TheCacheFileIsNamedByTheCrcAndKeptUpToItsAge)
{
    // The non-ASCII letters show that the file holds the UTF-8 bytes as they came and not a
    // converted text.
    const std::string strAnswer = SoapTestAnswer("<SearchTracksResponse><item>Gr\xC3\xBC\xC3\x9F Gott</item>"
                                                 "</SearchTracksResponse>");
    m_server.SetAnswer("/Discovery.asmx", strAnswer);
    CSoapCache cache(CacheFolder(), 3600);
    cache.SetStoreResponses(true);
    const CSoapCall call(SearchRequest(), Url("/Discovery.asmx"));
    CSoapMessage response;
    ASSERT_EQ(1, CSoapMessage::Post(call, response, nullptr, -1, &cache));

    // Worked out by the slow bitwise method above, apart from the cache's own code, so a mistake
    // in one is not repeated in the other.
    const uint64_t nKey = SoapTestBitwiseKey(std::u16string(call.GetUrl().View()),
                                             std::u16string(call.GetRequestText().View()));
    char szName[64];
    // Sixteen upper-case digits with leading zeros. The name is 35 characters long, which fits the
    // buffer with its ending zero.
    std::snprintf(szName, sizeof(szName), "Soap Cache (0x%016llX).xml", static_cast<unsigned long long>(nKey));
    const fs::path file = m_cacheFolder / szName;
    ASSERT_EQ(std::vector<fs::path>{file}, CacheFiles());
    EXPECT_EQ(strAnswer, SoapTestReadFile(file)) << "the answer as received, UTF-8";

    // Exactly as old as the limit: answered from the file, the server not asked.
    const int64_t nNow = Clock().GetUnixTimeSeconds();
    SoapTestSetModified(file, nNow - 3600);
    const int nRequests = m_server.GetRequestCount();
    CSoapMessage cached;
    EXPECT_EQ(1, CSoapMessage::Post(call, cached, nullptr, -1, &cache));
    // The same count as before the call is the proof that the answer came from the file.
    EXPECT_EQ(nRequests, m_server.GetRequestCount());
    EXPECT_EQ(CWString::FromUtf8(strAnswer), cached.GetRawText());

    // One second older: deleted on lookup and fetched again.
    SoapTestSetModified(file, nNow - 3601);
    std::string strText;
    // Looking up a file that is too old has a side effect: it returns 0 and deletes the file.
    EXPECT_EQ(0, cache.Lookup(call, strText));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(1, CSoapMessage::Post(call, cached, nullptr, -1, &cache));
    EXPECT_EQ(nRequests + 1, m_server.GetRequestCount());

    // A damaged file is dropped and the server asked again.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << strAnswer.substr(0, strAnswer.size() / 2);
    EXPECT_EQ(1, CSoapMessage::Post(call, cached, nullptr, -1, &cache));
    // Two more requests than at the start: one for the expired file and one for the damaged file.
    EXPECT_EQ(nRequests + 2, m_server.GetRequestCount());
    EXPECT_EQ(strAnswer, SoapTestReadFile(file));

    // Another parameter is another file.
    CSoapMessage other = SearchRequest();
    other.Document().AddElement(u"2", u"tns:page", eXmlAddChild);
    // Only the names are compared and nothing is sent. The added parameter changes the request
    // text, which is part of the key.
    EXPECT_NE(cache.GetKeyPath(call), cache.GetKeyPath(CSoapCall(other, call.GetUrl())));
}

TEST_F(SoapLayerTest, ASetCancelWordSendsNothingEvenWithACachedAnswer)
{
    m_server.SetAnswer("/Discovery.asmx", SoapTestAnswer("<SearchTracksResponse/>"));
    // A limit of 0 means no limit, so the answer stored here cannot be missed merely for its age.
    CSoapCache cache(CacheFolder(), 0);
    cache.SetStoreResponses(true);
    const CSoapCall call(SearchRequest(), Url("/Discovery.asmx"));
    CSoapMessage response;
    // Fills the cache first; without a stored answer the cancelled call could not show that the
    // file is left unused as well.
    ASSERT_EQ(1, CSoapMessage::Post(call, response, nullptr, -1, &cache));
    ASSERT_EQ(1u, CacheFiles().size());
    const std::atomic<int> nCancel{1};
    const int nRequests = m_server.GetRequestCount();
    CSoapMessage cancelled;
    EXPECT_EQ(0, CSoapMessage::Post(call, cancelled, &nCancel, -1, &cache));
    EXPECT_EQ(nRequests, m_server.GetRequestCount());
    // The empty text shows that the cancel word is looked at before the cache, since the stored
    // answer would otherwise be here.
    EXPECT_TRUE(cancelled.GetRawText().IsEmpty());
}

TEST_F(SoapLayerTest, AGzipAnswerIsReadDecoded)
{
    const std::string strAnswer = SoapTestAnswer("<SearchTracksResponse><item>packed</item></SearchTracksResponse>");
    // The header line is passed with its own line ending.
    m_server.SetAnswer("/Discovery.asmx", SoapTestGzip(strAnswer), "Content-Encoding: gzip\r\n");
    CSoapMessage response;
    ASSERT_EQ(1,
              CSoapMessage::Post(CSoapCall(SearchRequest(), Url("/Discovery.asmx")), response, nullptr, -1, nullptr));
    // The raw text is the decoded one, so callers and the cache do not see the packed bytes.
    EXPECT_EQ(CWString::FromUtf8(strAnswer), response.GetRawText());
    EXPECT_EQ(u"packed", response.Document().GetChildData(u"item"));
}

TEST_F(SoapLayerTest, CredentialsGoOnlyToHttpsOrTheLoopback)
{
    struct SCase {
        const char16_t* pszUrl;
        bool bSafe;
    };
    const SCase kCases[] = {
        {u"https://services.example.test/Login.asmx", true},
        {u"HTTPS://services.example.test/Login.asmx", true},
        {u"http://127.0.0.1:8080/Login.asmx", true},
        {u"http://localhost/Login.asmx", true},
        {u"http://[::1]:81/Login.asmx", true},
        {u"http://services.example.test/Login.asmx", false},
        {u"http://127.0.0.1.services.example.test/Login.asmx", false},
        {u"http://services.example.test/https://Login.asmx", false},
        {u"http://localhost.example.test/", false},
        {u"ftp://127.0.0.1/Login.asmx", false},
        {u"not an address", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.bSafe, IsCredentialSafeUrl(c.pszUrl)) << CWString(c.pszUrl).ToUtf8();

    // Refused before anything is sent; the same request without credentials goes.
    CSoapMessage response;
    EXPECT_EQ(0, CSoapMessage::Post(
                     CSoapCall(SearchRequest(), u"http://services.example.test/Login.asmx", ESoapCredentials::Carried),
                     response, nullptr, 1000, nullptr));
    m_server.SetAnswer("/Login.asmx", SoapTestAnswer("<SearchTracksResponse/>"));
    // This request is marked as carrying credentials too; plain http is accepted because the
    // server is on the loopback.
    EXPECT_EQ(1, CSoapMessage::Post(CSoapCall(SearchRequest(), Url("/Login.asmx"), ESoapCredentials::Carried), response,
                                    nullptr, -1, nullptr));
}

TEST_F(SoapLayerTest, TwoThreadsWritingOneKeyLeaveOneWholeFile)
{
    // 2000 items make the file large enough for writes from several threads to overlap.
    std::string strItems;
    for (int i = 0; i < 2000; ++i)
        strItems += "<item>track " + std::to_string(i) + "</item>";
    const std::string strAnswer = SoapTestAnswer("<SearchTracksResponse>" + strItems + "</SearchTracksResponse>");
    m_server.SetAnswer("/Discovery.asmx", strAnswer);
    CSoapCache cache(CacheFolder(), 0);
    cache.SetStoreResponses(true);
    const CSoapCall call(SearchRequest(), Url("/Discovery.asmx"));
    std::atomic<int> nAccepted{0};
    std::vector<std::thread> aThreads;
    for (int n = 0; n < 4; ++n) {
        // The threads use the locals by reference, which holds because they are all joined before
        // the test reads or leaves them.
        aThreads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                CSoapMessage response;
                // Straight to the server each time: only the writes meet.
                nAccepted += CSoapMessage::Post(call, response, nullptr, -1, nullptr);
                // Stored by hand, since Post is given no cache. The four threads write the same
                // key, and so the same file name, five times each.
                cache.Store(call, response.GetRawText().ToUtf8());
            }
        });
    }
    for (std::thread& thread : aThreads)
        thread.join();
    // Four threads with five posts each; fewer would mean that some answer was refused and its
    // text stored all the same.
    EXPECT_EQ(20, nAccepted.load());
    const std::vector<fs::path> aFiles = CacheFiles();
    ASSERT_EQ(1u, aFiles.size()) << "no temporary file is left";
    // All writers store the same text, so a difference can only come from a mixed or unfinished
    // write.
    EXPECT_EQ(strAnswer, SoapTestReadFile(aFiles[0]));
}

TEST_F(SoapLayerTest, PurgingDeletesOnlyFilesPastTheAge)
{
    fs::create_directories(m_cacheFolder);
    const int64_t nNow = Clock().GetUnixTimeSeconds();
    struct SFile {
        const char* szName;
        int64_t nAge;
        bool bKept;
    };
    // The limit is 43200 seconds: a file of exactly that age stays and one a second older goes.
    // "notes.txt" is older still but is not named like a cache file, so it is left alone.
    const SFile kFiles[] = {
        {"Soap Cache (0x0000000000000001).xml", 100, true},
        {"Soap Cache (0x0000000000000002).xml", 43200, true},
        {"Soap Cache (0x0000000000000003).xml", 43201, false},
        {"notes.txt", 90000, true},
    };
    for (const auto& f : kFiles) {
        // The stream is closed at the end of this statement, before the time is set; a later write
        // would set the time to now again.
        std::ofstream(m_cacheFolder / f.szName) << "<x/>";
        SoapTestSetModified(m_cacheFolder / f.szName, nNow - f.nAge);
    }
    // The result is the number of files deleted. This call comes first because it has to find the
    // old file still there.
    EXPECT_EQ(0, PurgeSoapCache(CSoapCache(CacheFolder(), 0))) << "no limit keeps every file";
    EXPECT_EQ(1, PurgeSoapCache(CSoapCache(CacheFolder(), 43200)));
    for (const auto& f : kFiles)
        EXPECT_EQ(f.bKept, fs::exists(m_cacheFolder / f.szName)) << f.szName;
}

TEST_F(SoapLayerTest, PrefixesAreStrippedAndChildrenFoundByLocalName)
{
    struct SCase {
        const char16_t* pszName;
        const char16_t* pszPrefix;
        const char16_t* pszLocal;
        int nResult;
    };
    // The name is split at the first colon, so "a:b:c" gives "a" and "b:c". The result tells
    // whether there was a colon, which is why ":Login" returns 1 with an empty prefix.
    const SCase kCases[] = {
        {u"tns:Login", u"tns", u"Login", 1}, {u":Login", u"", u"Login", 1},
        {u"Login", u"", u"Login", 0},        {u"", u"", u"", 0},
        {u"a:b:c", u"a", u"b:c", 1},
    };
    for (const auto& c : kCases) {
        // Both start with other text to show that they are set even when the result is 0, for
        // example to an empty prefix for "Login".
        CWString strPrefix = u"old";
        CWString strLocal = u"old";
        EXPECT_EQ(c.nResult, SoapStripPrefix(c.pszName, strPrefix, strLocal));
        EXPECT_EQ(c.pszPrefix, strPrefix);
        EXPECT_EQ(c.pszLocal, strLocal);
    }

    CXmlDocument document;
    ASSERT_TRUE(document.Parse(u"<r><a:first/><b:Second/><c:third/></r>"));
    ASSERT_TRUE(document.FindElement(u"r"));
    ASSERT_TRUE(document.EnterElement());
    // Two steps put the position on b:Second, in the middle, so that the searches below have
    // elements on both sides.
    ASSERT_TRUE(document.FindElement());
    ASSERT_TRUE(document.FindElement());
    CWString strName;
    EXPECT_EQ(0, SoapFindChildByLocalName(document, u"second")) << "case counts";
    EXPECT_EQ(u"b:Second", document.GetNodeName()) << "the position is kept";
    // a:first lies before the current position, so the search covers the children from the start
    // and not only those that follow.
    EXPECT_EQ(1, SoapFindChildByLocalName(document, u"first"));
    SoapGetLocalName(document, strName);
    EXPECT_EQ(u"first", strName);
    // An empty name matches any element and moves on from the current one: from a:first to
    // b:Second.
    EXPECT_EQ(1, SoapFindChildByLocalName(document, CWString()));
    EXPECT_EQ(u"b:Second", document.GetNodeName());
}

} // namespace
