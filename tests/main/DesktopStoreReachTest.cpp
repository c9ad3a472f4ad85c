// The catalog stores on the desktop when their service does not answer: each product names one
// store whose service address is a loopback port where nothing listens, or none. A click on
// the store in the tree shows, in place of its empty home page, that the store cannot be reached
// and at which address.

#include <string>

#include "DesktopTest.h"
#include "store/config/StoreConfiguration.h"
#include "store/giants/MGStore.h"
#include "support/HttpTestServer.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace {

class DesktopStoreReachTest : public CDesktopTest {
protected:
    // Names the one store and writes the service address where its settings keep it.
    void NameStore(const std::string& strStore, const CWString& strKey, const CWString& strValue,
                   const std::string& strAddress)
    {
        SetProgramEnvironment("HALVORA_PRODUCT_VALUES", "/*/Stores=" + strStore);
        {
            CSettingsKey key;
            ASSERT_TRUE(key.Open(strKey, kSettingsCreate));
            ASSERT_TRUE(key.WriteString(strValue, CWString::FromUtf8(strAddress)));
        }
        CloseSettingsRegistry();
    }

    // Opens Services & Plug-ins in the tree and clicks the store, its last place.
    bool ClickStoreInTree(const std::string& strStore)
    {
        const RECT& rcTree = Parts().at("Main Frame - Tree");
        const int x = rcTree.left + 40;
        const size_t nMark = ProgramLogMark();
        Desktop().Click(x, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
        Desktop().PressKey("Right");
        if (!WaitForProgramLogAfter(nMark, "Children of Services & Plug-ins: Scheduler, Downloads, " + strStore))
            return false;
        (void)SettledScreen();
        Desktop().Click(x, rcTree.top + kTreeRowHeight * (kServicesRow + 3) + kTreeRowHeight / 2);
        return true;
    }

    // Starts with the store's service at that address, opens the store and expects its place
    // to say the notice.
    void ExpectUnreachableNotice(const std::string& strStore, const CWString& strKey, const CWString& strValue,
                                 const std::string& strAddress, const std::string& strNotice)
    {
        NameStore(strStore, strKey, strValue, strAddress);
        ASSERT_TRUE(StartOnDesktop());
        ASSERT_TRUE(ClickStoreInTree(strStore)) << "the tree does not list the store";
        EXPECT_TRUE(WaitForProgramLog("VXStoreView\tStore notice: " + strNotice))
            << "the store's place does not say its service cannot be reached";
        // The words stand across the middle of the view, dark on the window's colour.
        const RECT rcView = Parts().at("Main Frame - HV View 1");
        const int yMiddle = (rcView.top + rcView.bottom) / 2;
        EXPECT_TRUE(WaitForScreen("unreachable", [&rcView, yMiddle](const SScreenImage& screen) {
            int nDark = 0;
            for (int y = yMiddle - 20; y < yMiddle + 20; ++y)
                for (int x = rcView.left; x < rcView.right; ++x)
                    nDark += (screen.At(x, y) & 0xffffff) < 0x404040 ? 1 : 0;
            return nDark > 100;
        })) << "the notice is not on the screen";
        EXPECT_TRUE(EndOnDesktop());
    }
};

TEST_F(DesktopStoreReachTest, TheMusicServiceStoreSaysItsServiceCannotBeReachedAtItsAddress)
{
    std::string strClosed;
    {
        CHttpTestServer closed;
        strClosed = closed.Url("/service.asmx");
    }
    ExpectUnreachableNotice("Calvent Halvora", VXMNStoreConfiguration::c_pszSettingsKey, u"MN_CONFIGURATION", strClosed,
                            "Calvent Halvora cannot be reached at " + strClosed + ".");
}

// As the product ships it: no address of the service is set.
TEST_F(DesktopStoreReachTest, MusicGiantsWithoutAServiceAddressSaysSoOnItsHomePage)
{
    ExpectUnreachableNotice("Music Giants", c_szMGSettingsKey, c_szMGServiceRootSetting, std::string(),
                            "Music Giants cannot be reached: no address of its service is set.");
}

} // namespace
