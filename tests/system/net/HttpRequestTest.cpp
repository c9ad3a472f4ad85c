#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "core/ByteBuffer.h"
#include "core/CoreHooks.h"
#include "core/PropertyObject.h"
#include "platform/base/ThreadId.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/files/FileName.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/net/DownloadJob.h"
#include "system/net/HttpRequest.h"
#include "system/net/MultipartBody.h"
#include "system/net/NetworkInfo.h"
#include "system/xml/XmlDocument.h"

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream stream;
    stream << file.rdbuf();
    return stream.str();
}

void WriteHttpFile(const std::filesystem::path& path, const std::string& strContent)
{
    std::ofstream(path, std::ios::binary) << strContent;
}

std::string Pattern(size_t nSize)
{
    std::string str;
    for (size_t i = 0; i < nSize; ++i)
        str += static_cast<char>('a' + i % 26);
    return str;
}

CWString W(const std::string& str)
{
    return CWString::FromUtf8(str);
}

} // namespace

class HttpRequestTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_server.AddFile("hello.txt", "Hello, world\n");
        m_server.AddFile("utf8.txt", "Gr\xC3\xBC\xC3\x9F"
                                     "e");
        m_server.AddFile("big.bin", Pattern(200000));
        m_server.AddFile("doc.xml", "<root><Item name=\"a\"/></root>");
        m_server.AddFile("bad.xml", "<root><unclosed></root>");
    }

    CWString Url(const std::string& strPath) const { return W(m_server.Url(strPath)); }
    CWString Path(const std::string& strName) const { return W((HomePath() / strName).string()); }

    CHttpTestServer m_server;
};

TEST_F(HttpRequestTest, GetsIntoTextBufferAndFile)
{
    CHttpRequest request;
    ASSERT_TRUE(request.IsAvailable());
    CWString strText;
    EXPECT_TRUE(request.GetToText(Url("/files/hello.txt"), strText));
    EXPECT_EQ(strText, u"Hello, world\n");
    EXPECT_EQ(request.GetStatus(), 200);
    EXPECT_NE(request.GetResponseHeaders().Find(u"X-Fixture: hello.txt"), -1);

    CByteBuffer buffer;
    EXPECT_TRUE(request.GetToBuffer(Url("/files/big.bin"), buffer));
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()) == Pattern(200000));

    EXPECT_TRUE(request.GetToFile(Url("/files/big.bin"), Path("sub/dir/big.bin")));
    EXPECT_TRUE(ReadFile(HomePath() / "sub/dir/big.bin") == Pattern(200000));
    EXPECT_FALSE(std::filesystem::exists(HomePath() / "sub/dir/big.bin.part"));
}

TEST_F(HttpRequestTest, DownloadTextDecodesByMode)
{
    struct SCase {
        int nMode;
        const char16_t* pszExpected;
    } const aCases[] = {
        {0, u"Grüße"}, {2, u"Grüße"}, {1, u"GrÃ¼ÃŸe"}, // the UTF-8 bytes read as Windows-1252
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.nMode);
        CHttpRequest request;
        CWString strText;
        EXPECT_TRUE(DownloadText(request, Url("/files/utf8.txt"), test.nMode, strText));
        EXPECT_EQ(strText, test.pszExpected);
    }
}

TEST_F(HttpRequestTest, SendsHeadersAndBodies)
{
    CHttpRequest request;
    request.SetHeaders(u"X-One: 1\r\nX-Two: two");
    CWString strText;
    ASSERT_TRUE(request.GetToText(Url("/echo"), strText));
    EXPECT_EQ(m_server.GetLastRequest().strMethod, "GET");
    EXPECT_EQ(m_server.GetLastRequest().headers["x-one"], "1");
    EXPECT_EQ(m_server.GetLastRequest().headers["x-two"], "two");

    const std::string strXml = "<a>body</a>";
    request.PreparePut(strXml.data(), strXml.size());
    ASSERT_TRUE(request.GetToText(Url("/echo"), strText));
    CHttpTestServer::SRequest sent = m_server.GetLastRequest();
    EXPECT_EQ(sent.strMethod, "PUT");
    EXPECT_EQ(sent.strBody, strXml);
    EXPECT_EQ(sent.headers["content-type"], "text/xml");
    EXPECT_EQ(sent.headers["accept-encoding"], "gzip");

    CPropertyObject options;
    options.SetString(u"HTTPREQUEST_TYPE", u"POST");
    request.PreparePost(options, "x=1", 3);
    ASSERT_TRUE(request.GetToText(Url("/echo"), strText));
    sent = m_server.GetLastRequest();
    EXPECT_EQ(sent.strMethod, "POST");
    EXPECT_EQ(sent.strBody, "x=1");
    EXPECT_EQ(sent.headers["content-type"], "text/xml");

    options.SetString(u"INFO_HEADERS", u"Content-Type: application/x-www-form-urlencoded");
    request.PreparePost(options, "y=2", 3);
    ASSERT_TRUE(request.GetToText(Url("/echo"), strText));
    sent = m_server.GetLastRequest();
    EXPECT_EQ(sent.headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.headers.count("accept-encoding"), 1u); // ours: the engine asks for any it decodes
    EXPECT_NE(sent.headers["accept-encoding"], "gzip");

    // The engine keeps its handles for the next request: nothing of the POST goes with a GET.
    request.PrepareGet();
    request.SetHeaders(CWString());
    ASSERT_TRUE(request.GetToText(Url("/echo"), strText));
    sent = m_server.GetLastRequest();
    EXPECT_EQ(sent.strMethod, "GET");
    EXPECT_TRUE(sent.strBody.empty());
    EXPECT_EQ(sent.headers.count("content-type"), 0u);
    EXPECT_EQ(m_server.GetRequestCount(), 5);
}

// The caller's work runs once per transfer while the server holds the request: the server
// answers only after the work has run, so work run after the answer would wait out its limit.
TEST_F(HttpRequestTest, WorkWhileAwaitingRunsOnceBeforeTheAnswer)
{
    std::mutex lock;
    std::condition_variable changed;
    int nWorked = 0;
    int nAnswered = 0;
    m_server.SetHandler([&](const CHttpTestServer::SRequest&, std::string& strBody) {
        std::unique_lock guard(lock);
        const bool bWorked = changed.wait_for(guard, std::chrono::seconds(20), [&] { return nWorked > nAnswered; });
        ++nAnswered;
        strBody = bWorked ? "worked first" : "answered first";
        return true;
    });
    CHttpRequest request;
    request.SetWhileAwaiting([&] {
        const std::lock_guard guard(lock);
        ++nWorked;
        changed.notify_all();
    });
    const std::string strXml = "<a>body</a>";
    for (const bool bPut : {true, false}) {
        SCOPED_TRACE(bPut ? "PUT" : "GET");
        if (bPut)
            request.PreparePut(strXml.data(), strXml.size());
        else
            request.PrepareGet();
        CWString strText;
        ASSERT_TRUE(request.GetToText(Url("/any"), strText));
        EXPECT_EQ(strText, u"worked first");
        EXPECT_EQ(nWorked, nAnswered);
    }
    EXPECT_EQ(nWorked, 2);
}

TEST_F(HttpRequestTest, FailuresAreReportedAndLeaveNoFile)
{
    struct SCase {
        const char* pszName;
        CWString strUrl;
        EHttpOutcome nOutcome;
    } const aCases[] = {
        {"404", Url("/status/404"), eHttpStatusError},
        {"500", Url("/status/500"), eHttpStatusError},
        {"missing fixture", Url("/files/none"), eHttpStatusError},
        {"closed port", u"http://127.0.0.1:1/x", eHttpNetworkError},
        {"file scheme", u"file:///etc/hostname", eHttpNetworkError},
        {"empty", CWString(), eHttpNetworkError},
    };
    WriteHttpFile(HomePath() / "keep.txt", "old");
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszName);
        CHttpRequest request;
        EXPECT_FALSE(request.GetToFile(test.strUrl, Path("keep.txt")));
        EXPECT_EQ(request.GetOutcome(), test.nOutcome);
        EXPECT_EQ(ReadFile(HomePath() / "keep.txt"), "old");
        EXPECT_FALSE(std::filesystem::exists(HomePath() / "keep.txt.part"));
    }
}

TEST_F(HttpRequestTest, FollowsRedirects)
{
    CHttpRequest request;
    CWString strText;
    EXPECT_TRUE(request.GetToText(Url("/redirect/hello.txt"), strText));
    EXPECT_EQ(strText, u"Hello, world\n");
    // The header text is the final response's.
    EXPECT_EQ(request.GetResponseHeaders().Find(u"302"), -1);
    EXPECT_NE(request.GetResponseHeaders().Find(u"X-Fixture"), -1);
}

TEST_F(HttpRequestTest, ResumesFromThePartialFile)
{
    const std::string strFull = Pattern(200000);
    struct SCase {
        const char* pszPath;
        bool bRangeHonoured;
    } const aCases[] = {{"/files/big.bin", true}, {"/whole/big.bin", false}};
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszPath);
        WriteHttpFile(HomePath() / "big.bin.dat", strFull.substr(0, 70000));
        CHttpRequest request;
        EXPECT_TRUE(request.DownloadResumable(Url(test.pszPath), Path("big.bin")));
        EXPECT_EQ(m_server.GetLastRequest().headers["range"], "bytes=70000-");
        EXPECT_EQ(request.GetStatus(), test.bRangeHonoured ? 206 : 200);
        EXPECT_TRUE(ReadFile(HomePath() / "big.bin") == strFull);
        EXPECT_FALSE(std::filesystem::exists(HomePath() / "big.bin.dat"));
        std::filesystem::remove(HomePath() / "big.bin");
    }
}

TEST_F(HttpRequestTest, FailedResumableDownloadRemovesThePartialFile)
{
    WriteHttpFile(HomePath() / "gone.bin.dat", "partial");
    CHttpRequest request;
    EXPECT_FALSE(request.DownloadResumable(Url("/status/500"), Path("gone.bin")));
    EXPECT_FALSE(std::filesystem::exists(HomePath() / "gone.bin.dat"));
    EXPECT_FALSE(std::filesystem::exists(HomePath() / "gone.bin"));
}

TEST_F(HttpRequestTest, ResumeFileNameAndTempFiles)
{
    CWString strLocal;
    CHttpRequest::GetResumeFileName(CFileName(Url("/files/hello.txt?token=1")), strLocal);
    ASSERT_FALSE(strLocal.IsEmpty());
    EXPECT_TRUE(strLocal.Right(10) == u" hello.txt") << strLocal.ToUtf8();
    EXPECT_EQ(ReadFile(strLocal.ToUtf8()), "Hello, world\n");
    CHttpRequest::GetResumeFileName(CFileName(Url("/status/404")), strLocal);
    EXPECT_TRUE(strLocal.IsEmpty());

    CHttpRequest request;
    const CWString strFirst = request.DownloadToTempFile(Url("/files/hello.txt"));
    const CWString strSecond = request.DownloadToTempFile(Url("/files/hello.txt"));
    ASSERT_FALSE(strFirst.IsEmpty());
    EXPECT_NE(strFirst, strSecond);
    EXPECT_TRUE(strFirst.Right(4) == u".dat");
    EXPECT_EQ(ReadFile(strSecond.ToUtf8()), "Hello, world\n");

    WriteHttpFile(HomePath() / "local.txt", "local bytes");
    EXPECT_EQ(ReadFile(request.DownloadToTempFile(Path("local.txt")).ToUtf8()), "local bytes");
    EXPECT_TRUE(request.DownloadToTempFile(Path("missing.txt")).IsEmpty());
    EXPECT_TRUE(request.DownloadToTempFile(Url("/status/404")).IsEmpty());
}

TEST_F(HttpRequestTest, ContentCheckStopsWithoutTheMarker)
{
    // Large enough to arrive in several pieces, so a stop is visible.
    const std::string strPlain = Pattern(4 << 20);
    std::string strMarked = Pattern(8192);
    strMarked.replace(100, 4, "<EPG");
    std::u16string strWide = u"xx<ECM";
    std::string strMarkedWide(reinterpret_cast<const char*>(strWide.data()), strWide.size() * 2);
    strMarkedWide += Pattern(8192);
    m_server.AddFile("plain", strPlain);
    m_server.AddFile("marked", strMarked);
    m_server.AddFile("wide", strMarkedWide);
    m_server.AddFile("short", "tiny");

    struct SCase {
        const char* pszName;
        const char16_t* pszMarker;
        size_t nExpectedSize;
        bool bAtMost; // the size is an upper bound: reading stopped early
    } const aCases[] = {
        {"marked", u"<EPG", strMarked.size(), false},
        {"wide", u"<ECM", strMarkedWide.size(), false},
        {"plain", u"<EPG", strPlain.size() - 1, true},
        {"short", u"<EPG", 4, false},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszName);
        CHttpRequest request;
        request.SetContentCheck(test.pszMarker, 1024, true);
        CByteBuffer buffer;
        EXPECT_TRUE(request.GetToBuffer(Url(std::string("/files/") + test.pszName), buffer));
        if (test.bAtMost) {
            EXPECT_GE(buffer.GetLength(), 1024u);
            EXPECT_LE(buffer.GetLength(), test.nExpectedSize);
        } else {
            EXPECT_EQ(buffer.GetLength(), test.nExpectedSize);
        }
    }
}

TEST_F(HttpRequestTest, CancelFlagFailsTheTransfer)
{
    CHttpRequest request;
    request.SetCancel(true);
    CWString strText;
    EXPECT_FALSE(request.GetToText(Url("/files/hello.txt"), strText));
    EXPECT_EQ(request.GetOutcome(), eHttpCancelled);
    request.SetCancel(false);
    EXPECT_TRUE(request.GetToText(Url("/files/hello.txt"), strText));
}

TEST_F(HttpRequestTest, WaitWithoutDataTimesOut)
{
    CHttpRequest request;
    request.SetTimeout(200);
    CByteBuffer buffer;
    EXPECT_FALSE(request.GetToBuffer(Url("/slow"), buffer));
    EXPECT_EQ(request.GetOutcome(), eHttpTimedOut);
}

TEST_F(HttpRequestTest, UrlLoaderHookLoadsAddresses)
{
    InstallHttpUrlLoader();
    CWString strText;
    const int nRead = LoadTextFromFileOrUrl(Url("/files/hello.txt"), strText);
    ResetCoreHooks();
    EXPECT_EQ(nRead, 1);
    EXPECT_EQ(strText, u"Hello, world\n");
}

class DownloadJobTest : public HttpRequestTest {};

TEST_F(DownloadJobTest, DownloadPathRules)
{
    CDownloadJob job;
    CWString strPath;
    ASSERT_EQ(job.Download(Url("/files/hello.txt"), strPath), 0);
    EXPECT_EQ(strPath,
              CWString::FormatNew(u"%sVX Download (%d).dat", GetTempFolder(), static_cast<int>(GetCurrentThreadId())));
    EXPECT_EQ(ReadFile(strPath.ToUtf8()), "Hello, world\n");

    CWString strTarget = Path("new/folder/file.txt");
    ASSERT_EQ(job.Download(Url("/files/hello.txt"), strTarget), 0);
    EXPECT_EQ(strTarget, Path("new/folder/file.txt"));
    CWString strUnique = strTarget;
    ASSERT_EQ(job.Download(Url("/files/utf8.txt"), strUnique, 1), 0);
    EXPECT_NE(strUnique, strTarget);
    EXPECT_EQ(ReadFile(strTarget.ToUtf8()), "Hello, world\n");

    WriteHttpFile(HomePath() / "part.bin", Pattern(200000).substr(0, 1234));
    CWString strResume = Path("part.bin");
    ASSERT_EQ(job.Download(Url("/files/big.bin"), strResume, 2), 0);
    EXPECT_TRUE(ReadFile(HomePath() / "part.bin") == Pattern(200000));

    CWString strFailed = Path("failed.bin");
    EXPECT_EQ(job.Download(Url("/status/404"), strFailed), -1) << "this machine answers with or without a network";
    EXPECT_EQ(strFailed, Path("failed.bin"));
    EXPECT_FALSE(std::filesystem::exists(HomePath() / "failed.bin"));

    CByteBuffer buffer;
    EXPECT_EQ(job.Download(Url("/files/hello.txt"), buffer), 0);
    EXPECT_EQ(buffer.GetLength(), 13u);
}

TEST_F(DownloadJobTest, TextAndXmlDownloads)
{
    CDownloadJob job(u"Title");
    EXPECT_EQ(job.GetTitle(), u"Title");
    CWString strText;
    EXPECT_EQ(job.DownloadText(Url("/files/utf8.txt"), strText, 2), 0);
    EXPECT_EQ(strText, u"Grüße");
    EXPECT_FALSE(std::filesystem::exists(
        CWString::FormatNew(u"%sVX Download (%d).dat", GetTempFolder(), static_cast<int>(GetCurrentThreadId()))
            .ToUtf8()));
    EXPECT_NE(job.DownloadToText(Url("/status/500"), strText), 0);

    CXmlDocument document;
    EXPECT_EQ(job.DownloadXml(Url("/files/doc.xml"), document), 0);
    EXPECT_EQ(job.DownloadXml(Url("/files/bad.xml"), document), -4);
    EXPECT_NE(job.DownloadXml(Url("/status/404"), document), 0);
    EXPECT_NE(job.DownloadXml(Url("/status/404"), document), -4);
}

TEST_F(DownloadJobTest, ProgressCallbackCanCancel)
{
    CDownloadJob job;
    double dLast = -2;
    job.SetProgressCallback([&](double dFraction, bool& bCancel) {
        dLast = dFraction;
        bCancel = dFraction > 0;
    });
    CByteBuffer buffer;
    EXPECT_EQ(job.Download(Url("/slow"), buffer), -2);
    EXPECT_GT(dLast, 0);
}

TEST_F(DownloadJobTest, ThreadCancelEndsARunningTransferPromptly)
{
    std::atomic<int> nCancelWord{0};
    for (bool bByWord : {false, true}) {
        SCOPED_TRACE(bByWord ? "cancel word" : "Cancel");
        nCancelWord = 0;
        CDownloadJob job(&nCancelWord);
        std::atomic<bool> bStarted{false};
        job.SetProgressCallback([&](double dFraction, bool&) {
            if (dFraction > 0)
                bStarted = true;
        });
        int nResult = 1;
        std::thread worker([&] {
            CWString strPath = Path("slow.bin");
            nResult = job.Download(Url("/slow"), strPath);
        });
        while (!bStarted)
            std::this_thread::yield();
        if (bByWord)
            nCancelWord = 1;
        else
            job.Cancel();
        worker.join();
        EXPECT_EQ(nResult, -2);
        EXPECT_FALSE(job.IsBusy());
        EXPECT_FALSE(std::filesystem::exists(HomePath() / "slow.bin"));
    }
}

TEST(MultipartBodyTest, BodyMatchesTheWireForm)
{
    CMultipartBody body;
    body.AddField(u"name=\"title\"", u"Grüße");
    body.AddFile("\x01\x02pic", 5, u"name=\"file\"; filename=\"a.jpg\"", u"image/jpeg");
    body.AddFile("raw", 3, u"name=\"raw\"", CWString());
    body.Close();
    const std::string strB = std::string("--") + CMultipartBody::c_pszBoundary + "\r\n";
    const std::string strExpected = strB +
                                    "Content-Disposition: form-data; name=\"title\"\r\n\r\nGr\xC3\xBC\xC3\x9F"
                                    "e\r\n" +
                                    strB +
                                    "Content-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n"
                                    "Content-Type: image/jpeg\r\n\r\n\x01\x02pic\r\n" +
                                    strB + "Content-Disposition: form-data; name=\"raw\"\r\n\r\nraw\r\n" + strB;
    EXPECT_EQ(body.GetBytes(), strExpected);
}

TEST_F(HttpRequestTest, UploadMultipartPostsTheClosedBody)
{
    CMultipartBody body;
    body.AddField(u"name=\"a\"", u"1");
    const std::string strBefore = body.GetBytes();
    const CWString strAnswer = UploadMultipart(Url("/echo"), body, 5000);
    const CHttpTestServer::SRequest sent = m_server.GetLastRequest();
    EXPECT_EQ(sent.strMethod, "POST");
    EXPECT_EQ(sent.strBody, strBefore + "--" + CMultipartBody::c_pszBoundary + "\r\n");
    EXPECT_EQ(sent.headers.at("content-type"),
              std::string("multipart/form-data; boundary=") + CMultipartBody::c_pszBoundary);
    EXPECT_EQ(sent.headers.at("content-length"), std::to_string(sent.strBody.size()));
    EXPECT_EQ(strAnswer.Left(4), u"POST");

    CMultipartBody failed;
    EXPECT_TRUE(UploadMultipart(Url("/status/500"), failed, 5000).IsEmpty());
}

// A file part given by its path goes out byte for byte as the same part held in memory would.
TEST_F(HttpRequestTest, UploadMultipartStreamsFilePartsFromDisk)
{
    std::string strPicture(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < strPicture.size(); ++i)
        strPicture[i] = static_cast<char>((i * 131) >> 3);
    const std::filesystem::path file = HomePath() / "big.jpg";
    std::ofstream(file, std::ios::binary) << strPicture;
    const CWString strFile = CWString::FromUtf8(file.string());

    CMultipartBody inMemory;
    inMemory.AddField(u"name=\"a\"", u"1");
    inMemory.AddFile(strPicture.data(), strPicture.size(), u"name=\"f\"; filename=\"big.jpg\"", u"image/jpeg");
    inMemory.Close();
    CMultipartBody streamed;
    streamed.AddField(u"name=\"a\"", u"1");
    ASSERT_TRUE(streamed.AddFileFromPath(strFile, u"name=\"f\"; filename=\"big.jpg\"", u"image/jpeg"));
    EXPECT_FALSE(streamed.AddFileFromPath(strFile + u".missing", u"name=\"g\"", CWString()));
    EXPECT_FALSE(streamed.AddFileFromPath(CWString::FromUtf8(HomePath().string()), u"name=\"g\"", CWString()));
    EXPECT_EQ(inMemory.GetLength() - static_cast<int64_t>(std::strlen(CMultipartBody::c_pszBoundary)) - 4,
              streamed.GetLength());

    EXPECT_FALSE(UploadMultipart(Url("/echo"), streamed, 20000).IsEmpty());
    const CHttpTestServer::SRequest sent = m_server.GetLastRequest();
    EXPECT_TRUE(sent.strBody == inMemory.GetBytes()) << "the streamed body differs from the in-memory one";
    EXPECT_EQ(sent.headers.at("content-length"), std::to_string(sent.strBody.size()));

    // A file that shrinks after it was added fails the upload instead of sending a short body.
    CMultipartBody shrinking;
    ASSERT_TRUE(shrinking.AddFileFromPath(strFile, u"name=\"f\"", CWString()));
    std::filesystem::resize_file(file, 10);
    EXPECT_TRUE(UploadMultipart(Url("/echo"), shrinking, 20000).IsEmpty());
}

TEST(NetworkInfoTest, MacAddressesAreLowerCaseHexPairs)
{
    const std::regex mac("[0-9a-f]{2}(-[0-9a-f]{2})*");
    const CWStringArray aMacs = GetMacAddresses();
    for (int i = 0; i < aMacs.GetCount(); ++i)
        EXPECT_TRUE(std::regex_match(aMacs[i].ToUtf8(), mac)) << aMacs[i].ToUtf8();
    EXPECT_EQ(GetFirstMacAddress(), aMacs.GetCount() > 0 ? aMacs[0] : CWString());
}
