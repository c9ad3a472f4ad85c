/*
 * Tests the client side of a library server against a local HTTP server with canned answers:
 * address parsing, the version check, downloading and unpacking the library, and the rewriting of
 * file names. The fixture's own library plays the server's part, being filled, saved, unloaded and
 * zipped, and the zip becomes the answer to /GetLibrary while /GetVersion carries the versions in
 * its headers. A test then connects a client directly or loads a second HVDB whose path is the
 * server's address. Message boxes are caught in a list, so a test can tell a reported failure from
 * a silent one.
 */
#include "library/organise/LibraryServerClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "library/databases/DatabaseRights.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "support/HttpTestServer.h"
#include "system/archive/Zip.h"
#include "system/files/FileName.h"
#include "system/net/LibraryServerFinder.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

// The pair a client without a version setting accepts: database version 18 has to match the
// client's own. Each header brings its own line end, so headers can simply be joined.
const std::string kVersionHeaders = "X-Server-Version: 1.0\r\nX-Database-Version: 18\r\n";

// A file that cannot be opened gives an empty string, not an error, so a caller comparing two
// reads should first make sure that one is not empty.
std::string ReadServerBytes(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The CRC-32 that zip uses, computed bit by bit: it starts from all ones and is inverted at the
// end, so empty data gives 0.
uint32_t Crc32(const std::string& strData)
{
    uint32_t nCrc = 0xFFFFFFFF;
    for (const char ch : strData) {
        // Without the cast, a byte of 0x80 or more could be sign-extended and disturb the upper 24
        // bits.
        nCrc ^= static_cast<unsigned char>(ch);
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when a 1 is shifted out.
        for (int i = 0; i < 8; ++i)
            nCrc = (nCrc >> 1) ^ (0xEDB88320 & (0 - (nCrc & 1)));
    }
    return ~nCrc;
}

// Appends the low nBytes bytes of the value, lowest first: 20 in 2 bytes becomes 14 00 in hex.
// More than 4 bytes would shift a 32-bit value too far, which is undefined.
void PutLE(std::string& str, uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        str += static_cast<char>((nValue >> (8 * i)) & 0xFF);
}

// A stored (uncompressed) zip written by hand, so that it can hold names a zip tool refuses.
std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& aEntries)
{
    std::string strZip;
    std::string strDirectory;
    for (const auto& entry : aEntries) {
        const std::string& strName = entry.first;
        const std::string& strData = entry.second;
        // Taken before the entry is appended, because the directory has to point at the start of
        // the entry's local header.
        const uint32_t nOffset = uint32_t(strZip.size());
        const uint32_t nCrc = Crc32(strData);
        // The 26 bytes that a local header and a directory entry share, in the same order. The
        // caller writes the signature first, and for the directory also the "made by" version.
        auto putCommon = [&](std::string& str) {
            PutLE(str, 20, 2); // version needed
            PutLE(str, 0, 2);  // flags
            PutLE(str, 0, 2);  // stored
            PutLE(str, 0, 4);  // time and date
            PutLE(str, nCrc, 4);
            // Compressed size, then uncompressed size; they are equal because the data is stored
            // as it is.
            PutLE(str, uint32_t(strData.size()), 4);
            PutLE(str, uint32_t(strData.size()), 4);
            PutLE(str, uint32_t(strName.size()), 2);
            PutLE(str, 0, 2); // extra
        };
        PutLE(strZip, 0x04034b50, 4);
        putCommon(strZip);
        strZip += strName + strData;
        PutLE(strDirectory, 0x02014b50, 4);
        PutLE(strDirectory, 20, 2); // made by
        putCommon(strDirectory);
        PutLE(strDirectory, 0, 2); // comment
        PutLE(strDirectory, 0, 2); // disk
        PutLE(strDirectory, 0, 2); // internal attributes
        PutLE(strDirectory, 0, 4); // external attributes
        PutLE(strDirectory, nOffset, 4);
        strDirectory += strName;
    }
    // Has to be read before the directory is appended. One entry named "a" with the data "xy"
    // takes 30 + 1 + 2 bytes, so its directory starts at 33.
    const uint32_t nDirectoryOffset = uint32_t(strZip.size());
    strZip += strDirectory;
    PutLE(strZip, 0x06054b50, 4);
    PutLE(strZip, 0, 4); // disks
    // The number of entries on this disk, then in total; with a single disk both are the same.
    PutLE(strZip, uint32_t(aEntries.size()), 2);
    PutLE(strZip, uint32_t(aEntries.size()), 2);
    PutLE(strZip, uint32_t(strDirectory.size()), 4);
    PutLE(strZip, nDirectoryOffset, 4);
    // The length of the archive comment; zero means the archive ends here.
    PutLE(strZip, 0, 2);
    return strZip;
}

// The assertions leave only this helper when they fail, so the calling test carries on with the
// failure recorded. An empty version makes the client accept any server version, though not any
// database version.
void SetClientVersion(const CWString& strVersion)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Plugins\\Interface\\Library Server", key, kSettingsCreate));
    ASSERT_TRUE(key.WriteString(u"Version", strVersion));
}

class CLibraryServerClientTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        // Records the text and gives the default answer, so a message box is answered without a
        // user and can be counted afterwards.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aMessages.push_back(CWString(request.m_strText));
            return DefaultMessageBoxAnswer(request);
        });
    }

    void TearDown() override
    {
        // Both hooks are set through free functions and would outlast the test. The responder
        // holds this fixture's pointer, so leaving it in place would let a later message write to
        // a destroyed object.
        SetMessageBoxResponder({});
        SetLibraryServerFinderForTests({});
        CLibraryTest::TearDown();
    }

    CWString ServerPath() const
    {
        const std::string strUrl = m_server.Url("/");
        return CWString::FromUtf8("d01o://" + strUrl.substr(7));
    }

    // Host and port without a slash at the end, so callers add their own scheme and slash.
    CWString ServerHost() const
    {
        const std::string strUrl = m_server.Url("");
        return CWString::FromUtf8(strUrl.substr(7));
    }

    // The fixture's library as the server's: saved, unloaded and zipped.
    std::string MakeServerLibraryZip()
    {
        // This function returns a string, so it cannot use the fatal ASSERT macros, which need a
        // void function. A failure here is recorded and the steps after it still run.
        EXPECT_TRUE(Db().Load());
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"File Type");
        AddField(u"Image File", TypeImageFile);
        struct SRecord {
            const char16_t* szFilename;
            const char16_t* szMediaType;
            const char16_t* szFileType;
            const char16_t* szImage;
        };
        // Each record stands for one rewriting rule: a plain file, a stream address, a file with a
        // picture, and two videos of which only one has a listed type.
        const SRecord kRecords[] = {
            {u"/music/a.mp3", u"Audio", u"mp3", u""},
            {u"http://radio.example/stream", u"Audio", u"mp3", u""},
            {u"/music/b.mp3", u"Audio", u"mp3", u"/music/b.jpg"},
            {u"/video/c.mkv", u"Video", u"mkv", u""},
            {u"/video/d.xyz", u"Video", u"xyz", u""},
        };
        for (const SRecord& record : kRecords) {
            CMediaFile* pRecord = AddRecord();
            pRecord->SetString(u"Filename", record.szFilename, false);
            pRecord->SetString(u"Media Type", record.szMediaType, false);
            pRecord->SetString(u"File Type", record.szFileType, false);
            pRecord->SetString(u"Image File", record.szImage, false);
            // The client changes the file names, so tests find a record again by its key, under
            // the name it had on the server.
            m_mapKeys[CWString(record.szFilename)] = pRecord->GetKey();
        }
        // The zip is made from the files on disk, so the records have to be saved before the
        // library is unloaded and packed.
        EXPECT_TRUE(Db().Save(false, true));
        Db().Unload(false);
        const std::filesystem::path pathZip = HomePath() / "server.zip";
        EXPECT_EQ(1, ZipFolder(LibraryFolder(), u"*.*", CWString::FromUtf8(pathZip.string()), 0));
        return ReadServerBytes(pathZip);
    }

    // The result of Load is dropped on purpose, since some tests expect it to fail. Callers check
    // IsLoaded or IsServerClient on the returned library.
    std::unique_ptr<HVDB> LoadRemote()
    {
        auto spRemote = std::make_unique<HVDB>(u"Remote", ServerPath());
        spRemote->SetMergeBuiltInFields(false);
        (void)spRemote->Load();
        return spRemote;
    }

    static std::filesystem::path ConnectedFolder()
    {
        return std::filesystem::path(HVDB::GetConnectedLibraryFolder().ToUtf8());
    }

    CHttpTestServer m_server;
    // Texts of the message boxes in the order they appeared; a test that loops over cases has to
    // clear it between them.
    std::vector<CWString> m_aMessages;
    // Filled by MakeServerLibraryZip, which has to run before a lookup: operator[] quietly adds a
    // key of 0 for a name it does not know.
    std::map<CWString, int> m_mapKeys;
};

TEST_F(CLibraryServerClientTest, SetPathTakesHostAndConnectAddress)
{
    struct SCase {
        const char16_t* szPath;
        const char16_t* szHost;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"d01o://srv/", u"srv:80", "no port: 80"},
        {u"d01o://srv:52199/", u"srv:52199", "the given port"},
        {u"D01O://Srv:8080/", u"Srv:8080", "scheme in capitals"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CLibraryServerClient client(&Db());
        ASSERT_TRUE(client.SetPath(c.szPath));
        EXPECT_EQ(CWString(c.szHost), client.GetHost());
        EXPECT_EQ(CWString(u"http://") + c.szHost + u"/Connect?v=3", client.GetConnectAddress());
        EXPECT_EQ(CWString(c.szPath), client.GetPath());
        EXPECT_FALSE(client.IsConnected());
        EXPECT_TRUE(client.GetServerAddress().IsEmpty());
    }
}

TEST_F(CLibraryServerClientTest, AutomaticSearchWithoutFinderFails)
{
    CLibraryServerClient client(&Db());
    // No finder is installed here, so the search fails inside SetPath, with one message and no
    // host. The capitals show that the search word is matched without regard to case.
    EXPECT_FALSE(client.SetPath(u"D01O://LOCALSERVERS_AUTOFIND"));
    ASSERT_EQ(1u, m_aMessages.size());
    EXPECT_EQ(CWString(u"Failed to find local Quillon."), m_aMessages[0]);
    EXPECT_TRUE(client.GetHost().IsEmpty());
}

TEST_F(CLibraryServerClientTest, AutomaticSearchTakesTheFoundServer)
{
    SetLibraryServerFinderForTests([](CWString& strPath) {
        strPath = u"d01o://found:5000/";
        return true;
    });
    CLibraryServerClient client(&Db());
    ASSERT_TRUE(client.SetPath(u"d01o://localservers_autofind"));
    EXPECT_EQ(CWString(u"found:5000"), client.GetHost());
    // The found address replaces the search word, so later uses of the path go straight to that
    // server.
    EXPECT_EQ(CWString(u"d01o://found:5000/"), client.GetPath());
    EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(CLibraryServerClientTest, VersionCheckRefusesOtherServers)
{
    struct SCase {
        std::string strHeaders;
        const char16_t* szClientVersion;
        std::vector<const char16_t*> aExpectedLines;
        const char* szWhy;
    };
    // The first case leaves the client version empty and is still refused, so the empty setting
    // waives only the program version. The third shows that a matching database version alone is
    // not enough.
    const SCase kCases[] = {
        {"X-Server-Version: 1.0\r\nX-Database-Version: 17\r\n",
         u"",
         {u"Server database version: 17", u"Client database version: 18"},
         "older database"},
        {"", u"", {u"The server did not report a version."}, "no headers"},
        {"X-Database-Version: 18\r\n", u"1.0", {u"The server did not report a version."}, "no server version"},
        {"X-Server-Version: 2.0\r\nX-Database-Version: 18\r\n",
         u"1.0",
         {u"Server version: 2.0", u"Client version: 1.0"},
         "other program version"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The cases share one fixture, and each expects exactly one message of its own.
        m_aMessages.clear();
        SetClientVersion(c.szClientVersion);
        m_server.SetAnswer("/GetVersion", "", c.strHeaders);
        CLibraryServerClient client(&Db());
        ASSERT_TRUE(client.SetPath(ServerPath()));
        EXPECT_FALSE(client.DownloadLibrary());
        EXPECT_FALSE(client.IsConnected());
        ASSERT_EQ(1u, m_aMessages.size());
        const CWString& strMessage = m_aMessages[0];
        EXPECT_TRUE(strMessage.StartsWith(u"The Server is a different version", ECase::Sensitive));
        for (const char16_t* szLine : c.aExpectedLines)
            EXPECT_GE(strMessage.Find(szLine), 0) << strMessage.ToUtf8();
        EXPECT_EQ(strMessage, client.GetLastMessage());
    }
}

TEST_F(CLibraryServerClientTest, MissingVersionMessageEndsTheText)
{
    m_server.SetAnswer("/GetVersion", "", "");
    CLibraryServerClient client(&Db());
    ASSERT_TRUE(client.SetPath(ServerPath()));
    EXPECT_FALSE(client.DownloadLibrary());
    ASSERT_EQ(1u, m_aMessages.size());
    // Comparing the end of the text, line break included, shows that the sentence has its own line
    // and that nothing follows it.
    const CWString strEnd = u"\nThe server did not report a version.";
    EXPECT_EQ(strEnd, m_aMessages[0].Right(strEnd.GetLength()));
}

TEST_F(CLibraryServerClientTest, UnreachableServerIsNotConnectedWithoutMessage)
{
    CLibraryServerClient client(&Db());
    // Relies on nothing listening on port 1 of this machine. SetPath still succeeds because it
    // makes no connection, and unlike a version mismatch the failure brings up no message.
    ASSERT_TRUE(client.SetPath(u"d01o://127.0.0.1:1/"));
    EXPECT_FALSE(client.Connect());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(CLibraryServerClientTest, EmptyVersionSettingAcceptsAnyServerVersion)
{
    // Making the zip also unloads Db(), which is the very database the client is about to connect.
    m_server.SetAnswer("/GetLibrary", MakeServerLibraryZip());
    m_server.SetAnswer("/GetVersion", "", "X-Server-Version: 9.9.9\r\nX-Database-Version: 18\r\n");
    CLibraryServerClient client(&Db());
    ASSERT_TRUE(client.SetPath(ServerPath()));
    EXPECT_TRUE(client.Connect());
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(CWString(u"d01o://") + ServerHost() + u"/", client.GetServerAddress());
    // Connecting moves the database to the folder of the downloaded copy, away from the library
    // the zip was made from.
    EXPECT_EQ(HVDB::GetConnectedLibraryFolder(), Db().GetLibraryFolder());
    EXPECT_TRUE(std::filesystem::exists(ConnectedFolder() / "mediafiles.zrd"));
    EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(CLibraryServerClientTest, RemoteLibraryLoadsWithServerPaths)
{
    m_server.SetAnswer("/GetLibrary", MakeServerLibraryZip());
    m_server.SetAnswer("/GetVersion", "", kVersionHeaders);
    std::unique_ptr<HVDB> spRemote = LoadRemote();
    ASSERT_TRUE(spRemote->IsLoaded());
    ASSERT_TRUE(spRemote->IsServerClient());
    EXPECT_TRUE(spRemote->GetDatabaseRights()->IsReady());
    const CWString strAddress = CWString(u"d01o://") + ServerHost() + u"/";
    const CWString strArt = CWString(u"http://") + ServerHost() + u"/GetArt?Key=";
    auto record = [&](const char16_t* szFilename) { return spRemote->GetFileMap()->GetFile(m_mapKeys[szFilename]); };

    struct SCase {
        const char16_t* szFilename;
        CWString strExpectedFilename;
        bool bArt;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"/music/a.mp3", strAddress + u"/music/a.mp3", false, "audio without a picture keeps none"},
        {u"http://radio.example/stream", u"http://radio.example/stream", false, "a stream keeps its name"},
        {u"/music/b.mp3", strAddress + u"/music/b.mp3", true, "a picture points at the server"},
        {u"/video/c.mkv", strAddress + u"/video/c.mkv", true, "a listed video type gets art"},
        {u"/video/d.xyz", strAddress + u"/video/d.xyz", false, "an unlisted video type does not"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pRecord = record(c.szFilename);
        ASSERT_NE(nullptr, pRecord);
        EXPECT_EQ(c.strExpectedFilename, pRecord->GetString(u"Filename"));
        // The picture's address is built from the record's key, so key 3 ends in "GetArt?Key=3".
        // For b.mp3 it replaces the server's local picture path; c.mkv gets one although its
        // picture field was empty.
        const CWString strExpectedArt = c.bArt ? strArt + CWString::FormatNew(u"%d", pRecord->GetKey()) : CWString();
        EXPECT_EQ(strExpectedArt, pRecord->GetString(u"Image File"));
    }
}

// A server's file is requested with its path escaped, and a request's address finds the
// file's record again.
TEST_F(CLibraryServerClientTest, ServerFileNamesResolveForRequestsAndBack)
{
    m_server.SetAnswer("/GetLibrary", MakeServerLibraryZip());
    m_server.SetAnswer("/GetVersion", "", kVersionHeaders);
    std::unique_ptr<HVDB> spRemote = LoadRemote();
    ASSERT_TRUE(spRemote->IsServerClient());
    CRemovableDB* pRMDB = spRemote->GetRMDB();
    const CWString strServer = CWString(u"d01o://") + ServerHost() + u"/";
    const CWString strHttp = CWString(u"http://") + ServerHost() + u"/";

    // "#" becomes ^23, so "#1" reads ^231, and "ä" becomes its two UTF-8 bytes, ^c3^a4, while the
    // blank stays. With true as the last argument the library scheme is kept; the call below with
    // false gives an http address.
    EXPECT_EQ(strServer + u"/music/a^231 ^c3^a4.mp3",
              pRMDB->ResolveFileName(strServer + u"/music/a#1 ä.mp3", CWString(), true).GetPath());
    // The way back: the escapes are undone and http becomes the library scheme again, which is the
    // form the records hold.
    EXPECT_EQ(strServer + u"/music/a#1 ä.mp3", pRMDB->GetLookupName(strHttp + u"/music/a^231 ^c3^a4.mp3"));
    EXPECT_EQ(strHttp + u"/music/a/b.mp3", pRMDB->ResolveFileName(u"b.mp3", strServer + u"/music/a/", false).GetPath());
    // Another server's address is no file of this library.
    EXPECT_EQ(CWString(u"http://other:80/x.mp3"), pRMDB->GetLookupName(u"http://other:80/x.mp3"));

    const int nKey = m_mapKeys[CWString(u"/music/a.mp3")];
    // The search is given the http form although the record stores the d01o form, so it succeeds
    // only if the name is translated first.
    CMediaFile* pFound = spRemote->GetMFDB()->FindFile(strHttp + u"/music/a.mp3", 0xFFFFFFFF);
    ASSERT_NE(nullptr, pFound);
    EXPECT_EQ(nKey, pFound->GetKey());
}

// The download is the process's own: nothing to lock against, nothing to copy.
TEST_F(CLibraryServerClientTest, RemoteLibraryTakesNoLockAndNoCopy)
{
    m_server.SetAnswer("/GetLibrary", MakeServerLibraryZip());
    m_server.SetAnswer("/GetVersion", "", kVersionHeaders);
    std::unique_ptr<HVDB> spRemote = LoadRemote();
    ASSERT_TRUE(spRemote->IsServerClient());
    EXPECT_FALSE(spRemote->GetDatabaseRights()->IsReadOnly());
    EXPECT_EQ(HVDB::GetConnectedLibraryFolder(), spRemote->GetLibraryFolder());
    EXPECT_FALSE(std::filesystem::exists(ConnectedFolder() / "lock.zrd"));
    EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(CLibraryServerClientTest, RefusedArchiveKeepsThePreviousCopy)
{
    m_server.SetAnswer("/GetLibrary", MakeServerLibraryZip());
    m_server.SetAnswer("/GetVersion", "", kVersionHeaders);
    ASSERT_TRUE(LoadRemote()->IsLoaded());
    const std::string strPrevious = ReadServerBytes(ConnectedFolder() / "mediafiles.zrd");
    // A missing file also reads as empty, so without this check the comparisons below could pass
    // with no copy there at all.
    ASSERT_FALSE(strPrevious.empty());

    struct SCase {
        std::string strArchive;
        const char* szWhy;
    };
    // The first archive puts a valid name before the bad one, so unpacking entry by entry straight
    // into the folder would already have replaced mediafiles.zrd when "../x" is refused.
    const SCase kCases[] = {
        {MakeStoredZip({{"mediafiles.zrd", "new"}, {"../x", "escaped"}}), "an entry leaving the folder"},
        {MakeStoredZip({{"/tmp/abs", "escaped"}}), "an absolute entry"},
        {"not a zip archive", "not an archive"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_server.SetAnswer("/GetLibrary", c.strArchive);
        std::unique_ptr<HVDB> spRemote = LoadRemote();
        EXPECT_FALSE(spRemote->IsLoaded());
        EXPECT_FALSE(spRemote->IsServerClient());
        EXPECT_EQ(strPrevious, ReadServerBytes(ConnectedFolder() / "mediafiles.zrd"));
        // "../x" would land in the parent if unpacked in the connected folder or one beside it,
        // and a level higher if unpacked in the parent itself.
        EXPECT_FALSE(std::filesystem::exists(ConnectedFolder().parent_path() / "x"));
        EXPECT_FALSE(std::filesystem::exists(ConnectedFolder().parent_path().parent_path() / "x"));
        EXPECT_FALSE(std::filesystem::exists("/tmp/abs"));
    }
    // A refused archive fails without a message, whereas a refused version reports one.
    EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(CLibraryServerClientTest, FailedDownloadEndsAnEarlierConnection)
{
    m_server.SetAnswer("/GetLibrary", MakeServerLibraryZip());
    m_server.SetAnswer("/GetVersion", "", kVersionHeaders);
    CLibraryServerClient client(&Db());
    ASSERT_TRUE(client.SetPath(ServerPath()));
    ASSERT_TRUE(client.Connect());
    // The library answer stays valid, so the database version, 19 against 18, is the only reason
    // for the second attempt to fail. The client must then forget the address of the first
    // connection.
    m_server.SetAnswer("/GetVersion", "", "X-Server-Version: 1.0\r\nX-Database-Version: 19\r\n");
    EXPECT_FALSE(client.Connect());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(client.GetServerAddress().IsEmpty());
}

// A URL splits at the first slash after the scheme and at the question mark, and only the path
// between them is escaped. Each escaped UTF-8 byte becomes a caret and two lowercase hex digits.
// Slashes, colons and blanks stay, while a backslash, "#", "&", "=" and the caret itself are
// escaped.
TEST(LibraryServerUrl, SplitEncodeDecode)
{
    struct SCase {
        const char16_t* szUrl;
        bool bSplit;
        const char16_t* szBase;
        const char16_t* szPath;
        const char16_t* szQuery;
        const char16_t* szEncoded;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"d01o://srv:80/C:\\a b?x=1", true, u"d01o://srv:80/", u"C:\\a b", u"?x=1", u"d01o://srv:80/C:^5ca b?x=1",
         "backslash escaped, blank and query kept"},
        {u"d01o://srv:80//music/\u00e9.mp3", true, u"d01o://srv:80/", u"/music/\u00e9.mp3", u"",
         u"d01o://srv:80//music/^c3^a9.mp3", "two UTF-8 bytes"},
        {u"d01o://s/a#b&c=d^e", true, u"d01o://s/", u"a#b&c=d^e", u"", u"d01o://s/a^23b^26c^3dd^5ee",
         "the reserved set and the escape"},
        {u"d01o://s/\U0001F600", true, u"d01o://s/", u"\U0001F600", u"", u"d01o://s/^f0^9f^98^80", "four bytes"},
        {u"d01o://srv", false, u"", u"", u"", u"d01o://srv", "no slash after the scheme"},
        {u"d01o://", false, u"", u"", u"", u"d01o://", "seven characters"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Starting from "x" shows that a failed split empties all three strings instead of leaving
        // them alone.
        CWString strBase = u"x", strPath = u"x", strQuery = u"x";
        EXPECT_EQ(c.bSplit, SplitServerUrl(c.szUrl, strBase, strPath, strQuery));
        EXPECT_EQ(CWString(c.szBase), strBase);
        EXPECT_EQ(CWString(c.szPath), strPath);
        EXPECT_EQ(CWString(c.szQuery), strQuery);
        // Encoding and decoding work in place and have to cancel out. Because the caret is escaped
        // too, "d^e" becomes "d^5ee" and returns unchanged. A URL that cannot be split passes
        // through both calls as it is.
        CWString strUrl = c.szUrl;
        EncodeServerUrlPath(strUrl);
        EXPECT_EQ(CWString(c.szEncoded), strUrl);
        DecodeServerUrlPath(strUrl);
        EXPECT_EQ(CWString(c.szUrl), strUrl);
    }
}

} // namespace
