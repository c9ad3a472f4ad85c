// The device's picture: the local store first, a weekly fetch from a loopback server with the
// name percent-encoded, the check date stored on every due request.

#include <filesystem>
#include <fstream>

#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHManager.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/folders/Folders.h"
#include "system/net/NetworkInfo.h"
#include "system/settings/Preferences.h"

namespace fs = std::filesystem;

namespace {

class CAliveNetwork final : public INetworkState {
public:
    bool IsAlive() override { return m_bAlive.load(); }
    std::atomic<bool> m_bAlive{true};
};

class HHDeviceArtTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        SetNetworkState(m_spNetwork);
        SetHandheldArtAddress(CWString::FromUtf8(m_server.Url("/art/")));
        m_map.Init();
        m_pDevice = m_map.CreateManager();
    }
    void TearDown() override
    {
        SetHandheldArtAddress(CWString());
        SetNetworkState(nullptr);
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    static fs::path ArtFolder() { return fs::path(GetSharedDataFolder().ToUtf8()) / "Handheld Art"; }
    std::vector<std::string> RequestedPaths()
    {
        std::vector<std::string> astrPaths;
        for (const auto& request : m_server.GetRequests())
            astrPaths.push_back(request.strPath);
        return astrPaths;
    }

    std::shared_ptr<CAliveNetwork> m_spNetwork = std::make_shared<CAliveNetwork>();
    CHttpTestServer m_server;
    CHHDeviceMap m_map;
    CHHManager* m_pDevice = nullptr;
};

TEST_F(HHDeviceArtTest, TheFirstRequestFetchesOnceAWeekUnderTheSafeLowerCaseName)
{
    m_server.SetAnswer("/art/player%20x.png", "PNG picture");
    // Both names are the same picture: it is asked for once.
    m_pDevice->GetDescription().SetString(u"ImageName", u"Player X (E:)");
    m_pDevice->GetDescription().SetString(u"WMDMName", u"player x (E:)");
    fs::remove_all(ArtFolder());

    const CWString strPicture = m_pDevice->GetDeviceImageFilename();
    EXPECT_EQ(CWString::FromUtf8((ArtFolder() / "player x.png").string()), strPicture);
    EXPECT_EQ("PNG picture", ReadTextFile((ArtFolder() / "player x.png").string()));
    const std::vector<std::string> astrFirst = RequestedPaths();
    ASSERT_FALSE(astrFirst.empty());
    EXPECT_EQ("/art/player%20x.png", astrFirst[0]);
    EXPECT_FALSE(m_pDevice->GetDeviceSetting(u"Last Check For Handheld Art Date", CWString()).IsEmpty());

    // Within the week only the local store counts: the picture gone, nothing is fetched.
    fs::remove(ArtFolder() / "player x.png");
    Clock().Advance(60 * 60 * 1000);
    EXPECT_TRUE(m_pDevice->GetDeviceImageFilename().IsEmpty());
    EXPECT_EQ(astrFirst.size(), RequestedPaths().size());
    // A week later it is fetched again.
    Clock().Advance(7LL * 24 * 60 * 60 * 1000);
    EXPECT_EQ(strPicture, m_pDevice->GetDeviceImageFilename());
    EXPECT_EQ(astrFirst.size() + 1, RequestedPaths().size());
}

TEST_F(HHDeviceArtTest, ALocalPictureNeedsNoNetworkAndAFailedFetchLeavesNothing)
{
    m_pDevice->GetDescription().SetString(u"ImageName", u"Missing/One");
    m_pDevice->GetDescription().SetString(u"WMDMName", u"Pocket");
    fs::create_directories(ArtFolder());
    std::ofstream(ArtFolder() / "pocket.png") << "local";
    m_spNetwork->m_bAlive = false;
    EXPECT_EQ(CWString::FromUtf8((ArtFolder() / "pocket.png").string()), m_pDevice->GetDeviceImageFilename());
    EXPECT_EQ(0, m_server.GetRequestCount()) << "no network: nothing is fetched";

    // The server has no such picture: the next name is used and no partial file stays behind.
    m_spNetwork->m_bAlive = true;
    m_pDevice->SetDeviceSetting(u"Last Check For Handheld Art Date", CWString());
    EXPECT_EQ(CWString::FromUtf8((ArtFolder() / "pocket.png").string()), m_pDevice->GetDeviceImageFilename());
    ASSERT_EQ(1, m_server.GetRequestCount());
    EXPECT_EQ("/art/missing%20one.png", m_server.GetLastRequest().strPath);
    EXPECT_FALSE(fs::exists(ArtFolder() / "missing one.png"));
}

} // namespace
