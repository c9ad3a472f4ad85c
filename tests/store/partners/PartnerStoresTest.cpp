// The stores a product definition lists under the music service's names: "Calvent Halvora"
// stays the music service's own store after the partners registered theirs, "Orlenta Halvora"
// is that store under the partner's names and "Merivo" the partner store of its own. The shipped
// definition offers the music service's own store.

#include <gtest/gtest.h>

#include "store/config/StoreConfiguration.h"
#include "store/framework/StoreManager.h"
#include "store/music/ZezudIriStore.h"
#include "store/partners/MerivoStore.h"
#include "store/partners/PartnerStores.h"
#include "support/FakeZezudIriService.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

namespace {

constexpr const char16_t* kPartnerStoresTestNames[] = {u"Calvent Halvora", u"Orlenta Halvora", u"Merivo"};

class PartnerStoresTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_music.ConfigurationUrl())));
        ASSERT_TRUE(key.WriteString(VXZezudIriSoap::c_pszRelaySetting, CWString::FromUtf8(m_music.RelayUrl())));
        CToolsModule::ResetForTests();
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(pInfo, nullptr);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Stores>Calvent Halvora;Orlenta Halvora;Merivo"
                                    u"</Stores></ProductDefinition>"));
    }
    void TearDown() override
    {
        for (const char16_t* pszName : kPartnerStoresTestNames)
            VXStoreManager::SetStoreCreator(pszName, {});
        CToolsModule::ResetForTests();
        CHalvoraTest::TearDown();
    }

    CFakeZezudIriService m_music;
};

TEST_F(PartnerStoresTest, ThePartnersRegistrationKeepsTheMusicServicesOwnStore)
{
    // The program's start-up order: the music store first, then the partners.
    RegisterMusicStore();
    RegisterPartnerMusicStores();
    VXStoreManager manager(nullptr);
    ASSERT_EQ(manager.GetStoreCount(), 3);
    const struct {
        const char16_t* pszName;
        const char* szDisplayName;
        bool bMerivo;
    } aStores[] = {{u"Calvent Halvora", "Calvent Store", false},
                   {u"Orlenta Halvora", "Orlenta Store", false},
                   {u"Merivo", "Merivo Store", true}};
    for (const auto& test : aStores) {
        VXStore* pStore = manager.FindStore(test.pszName);
        ASSERT_NE(dynamic_cast<VXZezudIriStore*>(pStore), nullptr) << CWString(test.pszName).ToUtf8();
        EXPECT_EQ(dynamic_cast<MerivoStore*>(pStore) != nullptr, test.bMerivo) << CWString(test.pszName).ToUtf8();
        EXPECT_EQ(pStore->GetStoreName(), CWString(test.pszName));
        EXPECT_EQ(pStore->GetString(u"VXStore: Display Name").ToUtf8(), test.szDisplayName);
    }
}

TEST_F(PartnerStoresTest, TheShippedDefinitionOffersTheMusicServicesStore)
{
    // The tools module stands in its built-in definition: the test program ships none.
    CToolsModule::ResetForTests();
    RegisterMusicStore();
    VXStoreManager manager(nullptr);
    EXPECT_NE(dynamic_cast<VXZezudIriStore*>(manager.FindStore(u"Calvent Halvora")), nullptr);
    EXPECT_EQ(manager.FindStore(u"Orlenta Halvora"), nullptr) << "the partners' stores are not this product's";
}

} // namespace
