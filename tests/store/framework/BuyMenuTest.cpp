// The buy menu of a store file: its download assets (unavailable ones disabled with a hint),
// the retailers' entries by media type and store, and a chosen asset bought from its store.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreLink.h"
#include "store/framework/StoreManager.h"
#include "store/framework/WebStores.h"
#include "support/HalvoraTest.h"
#include "system/modules/IToolsProduct.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/framework/kit/Menu.h"

namespace {

// Runs FillBuyMenu and RunBuyMenuChoice against two fake stores that note what they are asked to
// buy. SetUp registers a creator for each store and loads a product definition naming both before
// it builds the VXStoreManager. StoreFile makes a library file that carries a store name and an
// asset list as text, and Entries turns the menu built for it into one string to compare. A chosen
// id then leads back through the file's store name to Purchase on one of the fakes.
class CSellingStore final : public WebStore {
public:
    CSellingStore(IStoreHost* pHost, const CWString& strName, bool bRetailerLinks)
        : WebStore(pHost, strName), m_bRetailerLinks(bRetailerLinks)
    {
    }
    int Purchase(CMediaFile*, const VXStoreAsset& asset) override
    {
        m_strBought = asset.code.ToUtf8();
        return 0;
    }
    // Set for Music Giants only; the expected menus show that the entries from 3000 on depend on
    // it.
    bool ShowsRetailerLinks() override { return m_bRetailerLinks; }
    std::string m_strBought;

private:
    bool m_bRetailerLinks;
};

class BuyMenuTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The creator captures the fixture, so it must not outlive the test; TearDown replaces it
        // with an empty one.
        VXStoreManager::SetStoreCreator(u"Merivo", [this](IStoreHost* pHost) {
            auto spStore = std::make_unique<CSellingStore>(pHost, u"Merivo", false);
            // Only a plain pointer for the checks is kept here: ownership leaves with the returned
            // unique_ptr, so it must not be used once the store is destroyed.
            m_pMerivo = spStore.get();
            return spStore;
        });
        VXStoreManager::SetStoreCreator(u"Music Giants", [this](IStoreHost* pHost) {
            auto spStore = std::make_unique<CSellingStore>(pHost, u"Music Giants", true);
            m_pGiants = spStore.get();
            return spStore;
        });
        CToolsModule::ResetForTests();
        // The names in the list are the ones the creators are registered under.
        ASSERT_TRUE(GetProductInfo(1)->LoadText(
            u"<ProductDefinition version=\"1\"><Stores>Merivo;Music Giants</Stores></ProductDefinition>"));
        m_spManager = std::make_unique<VXStoreManager>(nullptr);
        m_spLibrary = std::make_unique<HVDB>(u"Library", CWString::FromUtf8((HomePath() / "library").string() + "/"));
        (void)m_spLibrary->Load();
        // Declares the store fields before StoreFile writes to them.
        DeclareLibraryStoreFields(*m_spLibrary);
    }
    void TearDown() override
    {
        m_spManager.reset();
        m_spLibrary.reset();
        VXStoreManager::SetStoreCreator(u"Merivo", {});
        VXStoreManager::SetStoreCreator(u"Music Giants", {});
        CToolsModule::ResetForTests();
        CHalvoraTest::TearDown();
    }
    CMediaFile* StoreFile(const char16_t* pszStore, const char16_t* pszMediaType)
    {
        VXStoreAssetList assets;
        // The last argument tells whether the asset is available: the WMA asset has 0 and appears
        // disabled. The third asset, SAMPLE, never reaches the menu, so three assets give two
        // entries.
        assets.AddNewAsset(0x20, u"mp3", pszMediaType, u"MP3_CODE", u"0.99", u"USD", 1);
        assets.AddNewAsset(0x10, u"wma", pszMediaType, u"WMA_CODE", u"0.89", u"USD", 0);
        assets.AddNewAsset(0x1, u"wma", pszMediaType, u"SAMPLE", u"", u"", 1);
        CWString strAssets;
        // The assets travel as text in a field of the file, so the menu has to parse them back
        // from there.
        assets.ToText(strAssets);
        CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, 0);
        (void)pFile->SetString(kStoreFieldStoreName, pszStore, false);
        (void)pFile->SetString(kStoreFieldAvailableAssets, strAssets, false);
        (void)pFile->SetString(u"Media Type", pszMediaType, false);
        return pFile;
    }
    // The level's entries as "id:text" (disabled ones marked "-"), separators as "|".
    std::string Entries(CMediaFile* pFile)
    {
        VXMenu menu;
        VXMenuLevel* pRoot = menu.SetOwner(VXWndRef(), nullptr);
        // "(none)" stands both for a menu without a root level and for a FillBuyMenu that refuses
        // the file.
        if (!pRoot || !FillBuyMenu(*m_spManager, pFile, *pRoot))
            return "(none)";
        std::string strEntries;
        for (int i = 0; i < pRoot->GetCount(); ++i) {
            const VXMenuItem* pItem = pRoot->GetItem(i);
            if (pItem->flags & kVXMenuSeparator) {
                strEntries += "|";
                continue;
            }
            // A disabled entry with a hint reads "1001-:Buy WMA - $0.89 (Not available for this
            // track);".
            strEntries += std::to_string(pItem->id) + ((pItem->flags & kVXMenuDisabled) ? "-" : "") + ":" +
                          pItem->text.ToUtf8() +
                          (pItem->tooltip.IsEmpty() ? "" : " (" + pItem->tooltip.ToUtf8() + ")") + ";";
        }
        return strEntries;
    }

    std::unique_ptr<VXStoreManager> m_spManager;
    std::unique_ptr<HVDB> m_spLibrary;
    CSellingStore* m_pMerivo = nullptr;
    CSellingStore* m_pGiants = nullptr;
};

TEST_F(BuyMenuTest, TheMenuListsTheDownloadAssetsAndTheRetailersByStoreAndMediaType)
{
    // Held for the whole test, since StoreFile creates files in the library's map and the menu
    // reads them.
    CScopedLock lock(m_spLibrary->GetLock());
    EXPECT_EQ(Entries(StoreFile(u"Merivo", u"Audio")),
              "1000:Buy MP3 - $0.99;1001-:Buy WMA - $0.89 (Not available for this track);");
    EXPECT_EQ(Entries(StoreFile(u"Music Giants", u"Audio")),
              "1000:Buy MP3 - $0.99;1001-:Buy WMA - $0.89 (Not available for this track);"
              "3000:Buy CD at Amazon;3001:Buy MP3 at Amazon;|3002:Buy T-shirt;");
    // For video both assets are called "Buy Video" whatever their format, and the CD and MP3
    // entries drop out. The T-shirt keeps 3002, so an id belongs to its entry and not to its
    // position.
    EXPECT_EQ(Entries(StoreFile(u"Music Giants", u"Video")),
              "1000:Buy Video - $0.99;1001-:Buy Video - $0.89 (Not available for this track);|3002:Buy T-shirt;");
    EXPECT_EQ(Entries(StoreFile(u"Nowhere", u"Audio")), "(none)");
    EXPECT_EQ(Entries(nullptr), "(none)");
}

TEST_F(BuyMenuTest, AChosenAssetIsBoughtFromTheFilesStore)
{
    CScopedLock lock(m_spLibrary->GetLock());
    // The store's name is in lower case here, so the lookup must ignore case.
    CMediaFile* pFile = StoreFile(u"music giants", u"Audio");
    // 1000 is the first asset in the list, MP3_CODE.
    EXPECT_TRUE(RunBuyMenuChoice(*m_spManager, pFile, 1000));
    EXPECT_EQ(m_pGiants->m_strBought, "MP3_CODE");
    EXPECT_TRUE(m_pMerivo->m_strBought.empty());
    // An id that belongs to no entry buys nothing, and neither does a valid id on a file whose
    // store is unknown.
    EXPECT_FALSE(RunBuyMenuChoice(*m_spManager, pFile, -1));
    EXPECT_FALSE(RunBuyMenuChoice(*m_spManager, StoreFile(u"Nowhere", u"Audio"), 1000));
}

} // namespace
