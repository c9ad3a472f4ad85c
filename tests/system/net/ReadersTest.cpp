#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/modules/ModuleLoader.h"
#include "system/net/Readers.h"

namespace {

std::string ReaderPattern(size_t nSize)
{
    std::string str;
    for (size_t i = 0; i < nSize; ++i)
        str += static_cast<char>('a' + i % 26 + (i / 26) % 7);
    return str;
}

CWString ReaderW(const std::string& str)
{
    return CWString::FromUtf8(str);
}

// Reads to the end in pieces of nPiece bytes.
template <class TReader>
std::string ReadAllPieces(TReader& reader, int nPiece, int* pnPieces = nullptr)
{
    std::string strAll;
    std::string piece(static_cast<size_t>(nPiece), '\0');
    int nPieces = 0;
    for (;;) {
        const int nRead = reader.Read(piece.data(), nPiece);
        if (nRead <= 0)
            break;
        EXPECT_LE(nRead, nPiece);
        strAll.append(piece.data(), static_cast<size_t>(nRead));
        ++nPieces;
    }
    if (pnPieces)
        *pnPieces = nPieces;
    return strAll;
}

std::string ReadSome(IGenericReader& reader, int nBytes)
{
    std::string str(static_cast<size_t>(nBytes), '\0');
    int nTotal = 0;
    while (nTotal < nBytes) {
        const int nRead = reader.Read(str.data() + nTotal, nBytes - nTotal);
        if (nRead <= 0)
            break;
        nTotal += nRead;
    }
    str.resize(static_cast<size_t>(nTotal));
    return str;
}

} // namespace

class ReadersTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_strBig = ReaderPattern(600 * 1024); // larger than the module's stream buffer
        m_server.AddFile("big.bin", m_strBig);
        m_server.AddFile("small.txt", "0123456789");
    }

    CWString Url(const std::string& strPath) const { return ReaderW(m_server.Url(strPath)); }

    CWString WriteLocal(const std::string& strName, const std::string& strContent) const
    {
        const auto path = HomePath() / strName;
        std::ofstream(path, std::ios::binary) << strContent;
        return ReaderW(path.string());
    }

    CHttpTestServer m_server;
    std::string m_strBig;
};

TEST_F(ReadersTest, InternetReaderReadsTheBodyInPiecesAndItsHeaders)
{
    auto spReader = CreateInternetReader(Url("/files/big.bin"));
    ASSERT_TRUE(spReader);
    ASSERT_NE(0, spReader->Open());
    EXPECT_EQ(u"big.bin", spReader->GetHeader(u"x-fixture")) << "names match without case";
    EXPECT_EQ(std::u16string(u"614400"), spReader->GetHeader(u"Content-Length"));
    EXPECT_EQ(u"", spReader->GetHeader(u"X-Missing"));
    int nPieces = 0;
    EXPECT_EQ(m_strBig, ReadAllPieces(*spReader, 4096, &nPieces));
    EXPECT_GE(nPieces, static_cast<int>(m_strBig.size() / 4096));
    EXPECT_EQ(0, spReader->Read(nullptr, 10));
    spReader->Close();
    char ch = 0;
    EXPECT_EQ(0, spReader->Read(&ch, 1)) << "closed";
}

TEST_F(ReadersTest, InternetReaderKeepsTheFinalResponsesHeadersAfterARedirect)
{
    auto spReader = CreateInternetReader(Url("/redirect/small.txt"));
    ASSERT_TRUE(spReader);
    ASSERT_NE(0, spReader->Open());
    EXPECT_EQ(u"small.txt", spReader->GetHeader(u"X-Fixture"));
    EXPECT_EQ(u"", spReader->GetHeader(u"Location"));
    EXPECT_EQ("0123456789", ReadAllPieces(*spReader, 3));
}

TEST_F(ReadersTest, InternetReaderClosesEarlyWithoutReadingTheRest)
{
    auto spReader = CreateInternetReader(Url("/slow"));
    ASSERT_TRUE(spReader);
    ASSERT_NE(0, spReader->Open());
    char buffer[16] = {};
    int nTotal = 0;
    while (nTotal < 16) {
        const int nRead = spReader->Read(buffer + nTotal, 16 - nTotal);
        ASSERT_GT(nRead, 0);
        nTotal += nRead;
    }
    EXPECT_EQ("0123456789abcdef", std::string(buffer, 16));
    spReader->Close(); // the server never ends the body: this must not wait for it
}

TEST_F(ReadersTest, InternetReaderFailures)
{
    struct SCase {
        std::string strUrl;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {m_server.Url("/status/404"), "a 404"},
        {m_server.Url("/nothing-here"), "an unknown path"},
        {"ftp://127.0.0.1/x", "not http"},
        {"", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto spReader = CreateInternetReader(ReaderW(c.strUrl));
        ASSERT_TRUE(spReader);
        EXPECT_EQ(0, spReader->Open());
        char ch = 0;
        EXPECT_EQ(0, spReader->Read(&ch, 1));
    }
}

// The same seeks and reads on a local file and on addresses with and without range support.
TEST_F(ReadersTest, GenericReaderSeeksAndReads)
{
    const std::string strContent = m_strBig;
    struct SSource {
        CWString strPath;
        const char* szWhy;
    };
    const SSource kSources[] = {
        {WriteLocal("local.bin", strContent), "a local file"},
        {Url("/files/big.bin"), "an address with ranges"},
        {Url("/whole/big.bin"), "an address that ignores ranges"},
    };
    const int64_t nLength = static_cast<int64_t>(strContent.size());
    for (const auto& source : kSources) {
        SCOPED_TRACE(source.szWhy);
        auto spReader = CreateGenericReader(source.strPath, 5000);
        ASSERT_TRUE(spReader);
        ASSERT_TRUE(spReader->IsOpen());
        EXPECT_EQ(0, spReader->GetError());
        EXPECT_EQ(nLength, spReader->GetLength());
        EXPECT_EQ(0, spReader->GetPosition());
        EXPECT_EQ(strContent.substr(0, 100), ReadSome(*spReader, 100));
        EXPECT_EQ(100, spReader->GetPosition());

        EXPECT_EQ(300000, spReader->Seek(300000, SEEK_SET));
        EXPECT_EQ(strContent.substr(300000, 50), ReadSome(*spReader, 50));
        EXPECT_EQ(300060, spReader->Seek(10, SEEK_CUR));
        EXPECT_EQ(strContent.substr(300060, 20), ReadSome(*spReader, 20));
        EXPECT_EQ(10, spReader->Seek(10, SEEK_SET)) << "backwards";
        EXPECT_EQ(strContent.substr(10, 5), ReadSome(*spReader, 5));
        EXPECT_EQ(nLength - 7, spReader->Seek(-7, SEEK_END));
        EXPECT_EQ(strContent.substr(strContent.size() - 7), ReadSome(*spReader, 100)) << "short at the end";
        char ch = 0;
        EXPECT_EQ(0, spReader->Read(&ch, 1)) << "the end";

        EXPECT_EQ(-1, spReader->Seek(-1, SEEK_SET)) << "before the start";
        EXPECT_EQ(nLength, spReader->GetPosition()) << "a refused seek keeps the position";
        EXPECT_EQ(-1, spReader->Seek(0, 7)) << "no such origin";
        EXPECT_EQ(nLength + 10, spReader->Seek(nLength + 10, SEEK_SET));
        EXPECT_EQ(0, spReader->Read(&ch, 1)) << "past the end";
        EXPECT_EQ(0, spReader->GetError());
    }
}

TEST_F(ReadersTest, GenericReaderErrorStates)
{
    struct SCase {
        CWString strPath;
        int nError;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {ReaderW((HomePath() / "missing.bin").string()), eReaderNotFound, "a missing file"},
        {ReaderW(HomePath().string()), eReaderNotFound, "a folder"},
        {Url("/status/404"), eReaderStatusError, "a 404"},
        {Url("/nothing-here"), eReaderStatusError, "an unknown path"},
        {u"ftp://127.0.0.1/x", eReaderBadAddress, "not http"},
        {u"http://127.0.0.1:1/x", eReaderNetworkError, "nobody listens"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto spReader = CreateGenericReader(c.strPath, 5000);
        ASSERT_TRUE(spReader);
        EXPECT_FALSE(spReader->IsOpen());
        EXPECT_EQ(c.nError, spReader->GetError());
        char ch = 0;
        EXPECT_EQ(0, spReader->Read(&ch, 1));
        EXPECT_EQ(-1, spReader->Seek(0, SEEK_SET));
    }
}

TEST_F(ReadersTest, GenericReaderOfAnEmptyFile)
{
    auto spReader = CreateGenericReader(WriteLocal("empty.bin", ""));
    ASSERT_TRUE(spReader);
    EXPECT_TRUE(spReader->IsOpen());
    EXPECT_EQ(0, spReader->GetLength());
    char ch = 0;
    EXPECT_EQ(0, spReader->Read(&ch, 1));
    EXPECT_EQ(0, spReader->GetError());
}

TEST_F(ReadersTest, GenericReaderAsksForTheRangeAfterASeek)
{
    auto spReader = CreateGenericReader(Url("/files/big.bin"));
    ASSERT_TRUE(spReader && spReader->IsOpen());
    ASSERT_EQ(500000, spReader->Seek(500000, SEEK_SET));
    EXPECT_EQ(m_strBig.substr(500000, 8), ReadSome(*spReader, 8));
    EXPECT_EQ("bytes=500000-", m_server.GetLastRequest().headers["range"]);
}

TEST_F(ReadersTest, WithoutTheReaderModuleThereAreNoReaders)
{
    CModuleLoader::SetModuleFolderForTests(ReaderW(HomePath().string()));
    EXPECT_FALSE(CreateInternetReader(Url("/files/small.txt")));
    EXPECT_FALSE(CreateGenericReader(Url("/files/small.txt")));
    CModuleLoader::SetModuleFolderForTests(CWString());
    EXPECT_TRUE(CreateInternetReader(Url("/files/small.txt")));
}
