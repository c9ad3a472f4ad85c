// The network state in force and the addresses reached without a network: a state set in its
// place answers, and the hosts of this machine are known by name and by address.

#include "system/net/NetworkInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/HalvoraTest.h"
#include "system/net/DownloadJob.h"

namespace {

class CFixedNetworkState final : public INetworkState {
public:
    explicit CFixedNetworkState(bool bAlive) : m_bAlive(bAlive) {}
    bool IsAlive() override { return m_bAlive; }

private:
    bool m_bAlive;
};

TEST(NetworkInfoTest, AddressesOnThisMachineAreKnownByNameAndAddress)
{
    struct SCase {
        const char16_t* pszUrl;
        bool bLocal;
    };
    const SCase aCases[] = {
        {u"http://127.0.0.1:8080/feed.xml", true},
        {u"http://127.45.1.2/feed.xml", true},
        {u"https://LOCALHOST/feed.xml", true},
        {u"http://media.localhost/x", true},
        {u"http://[::1]:9000/feed.xml", true},
        {u"http://user:secret@127.0.0.1/feed.xml", true},
        {u"http://128.0.0.1/feed.xml", false},
        {u"http://localhost.example.com/feed.xml", false},
        {u"http://example.com/127.0.0.1", false},
        {u"http://[::2]/feed.xml", false},
        {u"no address", false},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(IsLocalHostUrl(c.pszUrl), c.bLocal) << CWString(c.pszUrl).ToUtf8();
}

TEST(NetworkInfoTest, AStateSetInPlaceOfTheMachinesAnswersUntilTakenBack)
{
    SetNetworkState(std::make_shared<CFixedNetworkState>(false));
    EXPECT_FALSE(IsNetworkAlive());
    SetNetworkState(std::make_shared<CFixedNetworkState>(true));
    EXPECT_TRUE(IsNetworkAlive());
    SetNetworkState(nullptr);
}

// A failed download is "network down" only when the network is down and the address is not on
// this machine. (0.0.0.0 refuses at once without being a loopback name.)
class NetworkDownloadTest : public CHalvoraTest {};

TEST_F(NetworkDownloadTest, OnlyARemoteAddressFailsForWantOfANetwork)
{
    SetNetworkState(std::make_shared<CFixedNetworkState>(false));
    CDownloadJob job;
    CWString strLocal = CWString::FromUtf8((HomePath() / "local.bin").string());
    EXPECT_EQ(job.Download(u"http://127.0.0.1:1/x", strLocal), -1);
    CWString strRemote = CWString::FromUtf8((HomePath() / "remote.bin").string());
    EXPECT_EQ(job.Download(u"http://0.0.0.0:1/x", strRemote), -3);
    SetNetworkState(std::make_shared<CFixedNetworkState>(true));
    EXPECT_EQ(job.Download(u"http://0.0.0.0:1/x", strRemote), -1);
    SetNetworkState(nullptr);
}

} // namespace
