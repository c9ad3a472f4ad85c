// The store manager as the product definition and the user's settings make it: which stores
// exist, which are hidden, and which store a library file belongs to.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreManager.h"
#include "store/framework/WebStores.h"
#include "support/HalvoraTest.h"
#include "system/modules/IToolsProduct.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

namespace {

// A store of a recognised name that counts the texts it is handed and takes them when asked.
class CCountingStore final : public WebStore {
public:
    CCountingStore(IStoreHost* pHost, const CWString& strName, bool bTakes) : WebStore(pHost, strName), m_bTakes(bTakes)
    {
    }
    // The count goes up before the answer is given, so a text is counted whether or not the store
    // takes it.
    bool HandleMimeText(const CWString&) override
    {
        ++m_nTexts;
        return m_bTakes;
    }
    void OnStoreEvent(int nCode, intptr_t, intptr_t, intptr_t, const CWString&, const CWString&) override
    {
        m_nLastEvent = nCode;
    }
    int m_nTexts = 0;
    int m_nLastEvent = 0;

private:
    bool m_bTakes;
};

// Prepares the product definition and settings that a VXStoreManager is built from. The manager
// makes its stores in its constructor, so a test calls UseDefinition, and WriteHiddenStores where
// needed, before creating one.
class StoreManagerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // A name in the definition yields a store when a creator is registered for it, so this
        // must come before a manager is built.
        RegisterWebStores();
    }
    void TearDown() override
    {
        // Creators are static and outlive the test. Those set by the last test capture a local
        // array by reference, so they are replaced with empty ones before another manager could
        // call them.
        VXStoreManager::SetStoreCreator(u"Merivo", {});
        VXStoreManager::SetStoreCreator(u"Music Giants", {});
        CToolsModule::ResetForTests();
        CHalvoraTest::TearDown();
    }

    // The reset comes first so that nothing remains of the definition loaded before, for instance
    // by the previous row of a table. A failed ASSERT leaves this helper but not the test that
    // called it.
    static void UseDefinition(const std::u16string& strBody)
    {
        CToolsModule::ResetForTests();
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(pInfo, nullptr);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\">" + strBody + u"</ProductDefinition>"));
    }
    static void WriteHiddenStores(const char16_t* pszValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Hidden Stores", pszValue));
    }
    // Opens the key without creating it; a missing key reads as an empty list.
    static std::string ReadHiddenStores()
    {
        CSettingsKey key;
        return key.Open(u"Properties") ? key.ReadString(u"Hidden Stores").ToUtf8() : std::string();
    }
    // Joins the names with ";" in the order the manager gives them, so the expected strings check
    // the order as well.
    static std::string Names(const VXStoreManager& manager, bool bVisibleOnly)
    {
        CWStringArray astrNames;
        manager.GetStoreNames(astrNames, bVisibleOnly);
        std::string strNames;
        for (int i = 0; i < astrNames.GetCount(); ++i)
            strNames += (i ? ";" : "") + astrNames[i].ToUtf8();
        return strNames;
    }
};

TEST_F(StoreManagerTest, TheDefinitionsListMakesTheStoresItRecognises)
{
    // The first store follows the order of the definition, while the names come sorted: "cd
    // baby;AUDIBLE;Nowhere" starts with CD Baby but lists AUDIBLE first. Names are recognised in
    // any case and with a space around them. GetStoreNames keeps the definition's spelling,
    // whereas the store itself bears the recognised one.
    const struct {
        const char16_t* m_pszBody;
        int m_nStores;
        const char* m_pszFirst;
        const char* m_pszNames;
    } aCases[] = {
        {u"", 0, "", ""},
        {u"<Stores></Stores>", 0, "", ""},
        {u"<Stores>cd baby;AUDIBLE;Nowhere</Stores>", 2, "CD Baby", "AUDIBLE;cd baby"},
        {u"<Stores>Audio Lunchbox; Amazon</Stores>", 2, "Audio Lunchbox", "Amazon;Audio Lunchbox"},
        // A recognised name whose store this build does not have is skipped.
        {u"<Stores>Calvent Halvora;CD Baby</Stores>", 1, "CD Baby", "CD Baby"},
    };
    for (const auto& item : aCases) {
        UseDefinition(item.m_pszBody);
        // Built anew for each row, after the definition is in place.
        VXStoreManager manager(nullptr);
        EXPECT_EQ(manager.GetStoreCount(), item.m_nStores) << CWString(item.m_pszBody).ToUtf8();
        VXStore* pFirst = manager.GetFirstStore();
        EXPECT_EQ(pFirst ? pFirst->GetStoreName().ToUtf8() : std::string(), item.m_pszFirst);
        EXPECT_EQ(Names(manager, false), item.m_pszNames);
    }
    UseDefinition(u"<Stores>cd baby;Audible</Stores>");
    VXStoreManager manager(nullptr);
    // The lookup ignores case: the definition says "cd baby".
    EXPECT_NE(manager.FindStore(u"Cd Baby"), nullptr);
    EXPECT_EQ(manager.FindStore(u"Nowhere"), nullptr);
    EXPECT_EQ(manager.FindStore(u"Audible")->GetString(u"VXStore: Tooltip").ToUtf8(), "Enter the Audible store.");
}

TEST_F(StoreManagerTest, TheShippedDefinitionMakesTheFourWebStores)
{
    // The tools module stands in its built-in definition: the test program ships none.
    CToolsModule::ResetForTests();
    VXStoreManager manager(nullptr);
    EXPECT_EQ(Names(manager, false), "Amazon;Audible;Audio Lunchbox;CD Baby");
    for (const char16_t* pszStore : {u"Amazon", u"Audible", u"Audio Lunchbox", u"CD Baby"}) {
        CWString strPage;
        manager.FindStore(pszStore)->RenderPage(strPage);
        EXPECT_TRUE(strPage.StartsWith(u"https://", ECase::Sensitive)) << strPage.ToUtf8();
    }
}

TEST_F(StoreManagerTest, HiddenStoresFollowTheSettingAndTheStoresThatCannotBeHidden)
{
    UseDefinition(u"<Stores>Amazon;CD Baby;Audible</Stores><StoresCannotBeHidden>Audible</StoresCannotBeHidden>");
    // The setting is separated by commas, unlike the definition's semicolons. It names one store
    // in another case, one that doesn't exist and one that cannot be hidden.
    WriteHiddenStores(u"amazon,Gone,AUDIBLE");
    VXStoreManager manager(nullptr);
    EXPECT_FALSE(manager.IsStoreShown(u"Amazon"));
    EXPECT_TRUE(manager.IsStoreShown(u"CD Baby"));
    EXPECT_TRUE(manager.IsStoreShown(u"Audible"));
    EXPECT_FALSE(manager.CanHideStore(u"Audible"));
    EXPECT_TRUE(manager.CanHideStore(u"Amazon"));
    // Names no store bears: visible and can be hidden.
    EXPECT_TRUE(manager.IsStoreShown(u"Gone"));
    EXPECT_TRUE(manager.CanHideStore(u"Gone"));
    EXPECT_EQ(Names(manager, true), "Audible;CD Baby");

    // The request is ignored for a store that cannot be hidden.
    manager.SetStoreVisibility(u"Audible", EStoreVisibility::Hidden);
    EXPECT_TRUE(manager.IsStoreShown(u"Audible"));
    manager.SetStoreVisibility(u"CD Baby", EStoreVisibility::Hidden);
    // The unknown name is gone from the saved list; the store that cannot be hidden is not in it.
    EXPECT_EQ(ReadHiddenStores(), "Amazon,CD Baby");
    // A lower-case name finds the entry saved as "Amazon".
    manager.SetStoreVisibility(u"amazon", EStoreVisibility::Shown);
    EXPECT_EQ(ReadHiddenStores(), "CD Baby");
    // The Plug-in Manager's Show and Hide.
    manager.SetStoreShown(u"Amazon", false);
    manager.SetStoreShown(u"CD Baby", true);
    // Amazon was hidden and CD Baby shown just before; Audible is refused here too, so Amazon
    // alone is saved.
    manager.SetStoreShown(u"Audible", false);
    EXPECT_EQ(ReadHiddenStores(), "Amazon");
    // Hiding a store affects its visibility; it still exists and is counted.
    EXPECT_EQ(manager.GetStoreCount(), 3);
}

TEST_F(StoreManagerTest, FilesFindTheirStoreByTheStoreNameField)
{
    UseDefinition(u"<Stores>Audible;CD Baby</Stores>");
    VXStoreManager manager(nullptr);
    HVDB library(u"Library", CWString::FromUtf8((HomePath() / "library").string() + "/"));
    (void)library.Load();
    CScopedLock lock(library.GetLock());
    // Must precede the records, which are written with the store name field.
    DeclareLibraryStoreFields(library);
    auto record = [&library](const char16_t* pszStore, const char16_t* pszFilename) {
        CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, 0);
        (void)pFile->SetString(kStoreFieldStoreName, pszStore, false);
        (void)pFile->SetString(u"Filename", pszFilename, false);
        return pFile;
    };
    CMediaFile* pAudible = record(u"audible", u"/music/book.aa");
    CMediaFile* pOther = record(u"Music Giants", u"http://example.com/a.wma");
    CMediaFile* pPlain = record(u"", u"/music/song.mp3");
    // The file says "audible" in lower case and still finds its store.
    EXPECT_EQ(manager.GetStoreForFile(pAudible), manager.FindStore(u"Audible"));
    EXPECT_TRUE(manager.FindStore(u"Audible")->IsOwnFile(pAudible));
    EXPECT_FALSE(manager.FindStore(u"CD Baby")->IsOwnFile(pAudible));
    // The definition has no Music Giants, so no store is found. IsStoreFile below still says yes,
    // because the file carries a store name.
    EXPECT_EQ(manager.GetStoreForFile(pOther), nullptr);
    EXPECT_EQ(manager.GetStoreForFile(pPlain), nullptr);
    EXPECT_EQ(manager.GetStoreForFile(nullptr), nullptr);
    EXPECT_TRUE(IsStoreFile(pOther));
    EXPECT_FALSE(IsStoreFile(pPlain));
    EXPECT_FALSE(IsStoreFile(nullptr));
    EXPECT_TRUE(IsRemoteStoreFile(pOther));
    // It has a store name but a local path, while pOther has a store name and an http address.
    EXPECT_FALSE(IsRemoteStoreFile(pAudible));
    EXPECT_FALSE(IsRemoteStoreFile(pPlain));
}

TEST_F(StoreManagerTest, EveryStoreHearsTextsAndEvents)
{
    // Declared before the manager, so the creators can fill it during construction. The manager
    // owns the stores; these pointers are valid while it lives.
    CCountingStore* apStores[2] = {};
    VXStoreManager::SetStoreCreator(u"Merivo", [&apStores](IStoreHost* pHost) {
        auto spStore = std::make_unique<CCountingStore>(pHost, u"Merivo", true);
        apStores[0] = spStore.get();
        return spStore;
    });
    VXStoreManager::SetStoreCreator(u"Music Giants", [&apStores](IStoreHost* pHost) {
        auto spStore = std::make_unique<CCountingStore>(pHost, u"Music Giants", false);
        apStores[1] = spStore.get();
        return spStore;
    });
    UseDefinition(u"<Stores>Merivo;Music Giants</Stores>");
    VXStoreManager manager(nullptr);
    ASSERT_NE(apStores[0], nullptr);
    ASSERT_NE(apStores[1], nullptr);
    EXPECT_TRUE(manager.HandleMimeText(u"text"));
    EXPECT_EQ(apStores[0]->m_nTexts, 1);
    // The first store took the text, yet the second is handed it as well. One taker is enough for
    // the manager to return true.
    EXPECT_EQ(apStores[1]->m_nTexts, 1);
    manager.OnEvent(kStoreEventToolsStopped);
    EXPECT_EQ(apStores[0]->m_nLastEvent, kStoreEventToolsStopped);
    EXPECT_EQ(apStores[1]->m_nLastEvent, kStoreEventToolsStopped);
    CWStringArray astrCertificates;
    int nTimeout = 0;
    EXPECT_FALSE(manager.GetMeteringCertificates(astrCertificates, nTimeout));
    // The timeout is set to 15000 even though no store supplies certificates and the call returns
    // false.
    EXPECT_EQ(nTimeout, 15000);
}

} // namespace
