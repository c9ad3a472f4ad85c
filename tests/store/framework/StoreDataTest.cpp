// A store's data folders: the shipped copy goes to the working copy on the first run, and the
// store-data update (product text 47) is fetched and unpacked into it, never outside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/packages/PackageFixtures.h"
#include "store/framework/WebStores.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/modules/IToolsProduct.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

namespace fs = std::filesystem;

namespace {

// A web store whose shipped copy lies in the test's folder.
class CShippedStore final : public WebStore {
public:
    CShippedStore(const fs::path& install) : WebStore(nullptr, u"Test Store"), m_install(install) {}
    // Only the shipped side is moved into the test's folder; the working copy stays where the base
    // puts it. The slash is added because callers append file names directly.
    void GetStoreFolder(CWString& strOut, bool bData) override
    {
        if (bData)
            WebStore::GetStoreFolder(strOut, true);
        else
            strOut = CWString::FromUtf8(m_install.string() + "/");
    }

private:
    fs::path m_install;
};

class StoreDataTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        // The first-run mark outlives a single test, and the first test clears it, so it is set
        // again for whichever test comes next.
        NoteFirstRunAfterInstall(true);
        CToolsModule::ResetForTests();
        CHalvoraTest::TearDown();
    }
    // Puts the address into product text 47, where the update looks for it. It goes into the XML
    // unescaped, so it must not hold "&" or "<". A failed ASSERT leaves only this helper, not the
    // test that called it.
    static void UseUpdateAddress(const std::string& strUrl)
    {
        CToolsModule::ResetForTests();
        const std::string strXml = "<ProductDefinition version=\"1\"><Strings><String id=\"47\">" + strUrl +
                                   "</String></Strings></ProductDefinition>";
        ASSERT_TRUE(GetProductInfo(1)->LoadText(CWString::FromUtf8(strXml).View()));
    }
    static void Write(const fs::path& path, const std::string& strText)
    {
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is closed and complete when the statement ends;
        // an existing file is replaced.
        std::ofstream(path) << strText;
    }
    fs::path DataFolder(CShippedStore& store)
    {
        CWString strFolder;
        store.GetStoreFolder(strFolder, true);
        return fs::path(strFolder.ToUtf8());
    }
    CHttpTestServer m_server;
};

TEST_F(StoreDataTest, TheShippedDataIsCopiedAndTheUpdateUnpackedWithTheStoresName)
{
    const fs::path install = HomePath() / "install";
    Write(install / "Library" / "catalog.txt", "catalog");
    Write(install / "Webpages" / "home.html", "<html>home</html>");
    m_server.SetAnswer("/update.zip", PackageZipBytes({{"Webpages/new.html", "new page"},
                                                       {"Editorial/New Releases.mpl", "new list"}}));
    UseUpdateAddress(m_server.Url("/update.zip?v=3"));
    CShippedStore store(install);
    const fs::path data = DataFolder(store);
    // Placed in the working copy before the first run, as a leftover that neither the shipped data
    // nor the update contains.
    Write(data / "Editorial" / "Featured Albums.mpl", "last week's list");
    EXPECT_EQ(store.PrepareStoreData(), 1);
    EXPECT_FALSE(fs::exists(data / "Editorial" / "Featured Albums.mpl")) << "the old editorial lists stayed";
    EXPECT_EQ(ReadTextFile(data / "Editorial" / "New Releases.mpl"), "new list");
    // The first run brings together both sources: catalog.txt and home.html come from the shipped
    // copy, new.html from the package.
    EXPECT_EQ(ReadTextFile(data / "Library" / "catalog.txt"), "catalog");
    EXPECT_EQ(ReadTextFile(data / "Webpages" / "home.html"), "<html>home</html>");
    EXPECT_EQ(ReadTextFile(data / "Webpages" / "new.html"), "new page");
    // The address already has a "?", so the store's name is joined with "&", and its space is sent
    // as %20.
    EXPECT_EQ(m_server.GetLastRequest().strQuery, "?v=3&service=Test%20Store");

    // After the first run the working copy is kept; an address without "?" is asked for as it is.
    NoteFirstRunAfterInstall(false);
    // Neither a repeated copy of the shipped page nor the package, which has no home.html, may
    // leave this text changed: a second copying would bring back "<html>home</html>".
    Write(data / "Webpages" / "home.html", "edited");
    UseUpdateAddress(m_server.Url("/update.zip"));
    EXPECT_EQ(store.PrepareStoreData(), 1);
    EXPECT_EQ(ReadTextFile(data / "Webpages" / "home.html"), "edited");
    // Without a "?" in the address nothing is appended, not even the store's name.
    EXPECT_EQ(m_server.GetLastRequest().strQuery, "");
}

TEST_F(StoreDataTest, AnUpdateWithAnEntryOutsideTheStoreFolderIsRefusedWhole)
{
    const fs::path install = HomePath() / "install";
    Write(install / "Library" / "catalog.txt", "catalog");
    Write(install / "Webpages" / "home.html", "home");
    // The harmless entry comes first on purpose: an unpacker that checks entry by entry would
    // already have written fine.html before it reached the bad one.
    m_server.SetAnswer("/update.zip", PackageZipBytes({{"Webpages/fine.html", "fine"}, {"../../escaped.txt", "out"}}));
    UseUpdateAddress(m_server.Url("/update.zip"));
    CShippedStore store(install);
    // A refused update does not make the preparation fail; the store goes on with its shipped
    // pages, as the check of home.html shows.
    EXPECT_EQ(store.PrepareStoreData(), 1);
    const fs::path data = DataFolder(store);
    EXPECT_FALSE(fs::exists(data / "Webpages" / "fine.html"));
    EXPECT_FALSE(fs::exists(data.parent_path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(data.parent_path() / "escaped.txt"));
    EXPECT_EQ(ReadTextFile(data / "Webpages" / "home.html"), "home");
}

} // namespace
