/*
 * Checks how an overlong stream address is exchanged for a short one, first against a local HTTP
 * server and then inside a zone with a stubbed resolver. The first test follows the request and
 * the fallbacks of ResolveLongUrl itself; the second finds the length at which the zone begins to
 * call it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "library/databases/CurPlaylistDB.h"
#include "playback/zones/PlayerZone.h"
#include "support/HttpTestServer.h"
#include "ZonesTestSupport.h"

namespace {

class LongUrlTest : public CZonesTest {
protected:
    // A file naming the resolver's address, as the product's string leads to it.
    CWString WriteServiceFile(const std::string& strAddress)
    {
        const auto path = HomePath() / "resolver.txt";
        std::ofstream(path) << strAddress << "\n";
        return CWString::FromUtf8(path.string());
    }
};

TEST_F(LongUrlTest, TheResolverAnswerReplacesTheAddress)
{
    CHttpTestServer server;
    server.SetAnswer("/shorten", "http://short.example/a1");
    // The prefix has 21 units, so the address is 281 units long, well over the zone's limit of
    // 250.
    const CWString strLong = u"http://radio.example/" + CWString(std::u16string(260, u'x'));
    EXPECT_EQ(CWString(u"http://short.example/a1"), ResolveLongUrl(strLong, WriteServiceFile(server.Url("/shorten"))));
    const CHttpTestServer::SRequest request = server.GetLastRequest();
    EXPECT_EQ("POST", request.strMethod);
    EXPECT_NE(std::string::npos, request.strBody.find("name=\"url\""));
    EXPECT_NE(std::string::npos, request.strBody.find(strLong.ToUtf8()));

    struct SCase {
        const char* szAnswer;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {"", "no answer"},
        {"ftp://short.example/a1", "an answer that is no http address"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        server.SetAnswer("/shorten", c.szAnswer);
        // An unusable answer gives back the long address unchanged, so playback still has
        // something to try.
        EXPECT_EQ(strLong, ResolveLongUrl(strLong, WriteServiceFile(server.Url("/shorten"))));
    }
    EXPECT_EQ(strLong, ResolveLongUrl(strLong, CWString())) << "no service";
}

TEST_F(LongUrlTest, OnlyAddressesLongerThan250GoToTheResolver)
{
    MakeZones(1);
    std::vector<CWString> aAsked;
    SPlayerZoneServices services = FakeEngineServices();
    services.fnResolveLongUrl = [&](const CWString& strUrl) {
        aAsked.push_back(strUrl);
        return CWString(u"http://short.example/b");
    };
    InstallPlayerZoneServices(std::move(services));
    const CWString strPrefix = u"http://radio.example/";
    // 250 - 21 = 229 units of filler give exactly 250; one more unit makes 251, the shortest
    // address that is resolved.
    const CWString str250 = strPrefix + CWString(std::u16string(size_t(250 - strPrefix.GetLength()), u'y'));
    const CWString str251 = str250 + u"z";
    SetPlaylist({str250.GetString(), str251.GetString()});
    ASSERT_EQ(1, Zone().PlayIndex(0));
    EXPECT_TRUE(aAsked.empty());
    EXPECT_EQ(str250, Engine().m_aPlayed.back());
    ASSERT_EQ(1, Zone().PlayIndex(1));
    ASSERT_EQ(1u, aAsked.size());
    // The engine gets the resolver's answer, not the address in the playlist.
    EXPECT_EQ(CWString(u"http://short.example/b"), Engine().m_aPlayed.back());
}

} // namespace
