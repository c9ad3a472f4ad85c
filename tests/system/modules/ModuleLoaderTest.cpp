#include <filesystem>
#include <memory>

#include "support/HalvoraTest.h"
#include "system/modules/IHttpEngine.h"
#include "system/modules/ModuleLoader.h"
#include "system/net/DownloadJob.h"
#include "system/net/HttpRequest.h"

class ModuleLoaderTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        CModuleLoader::SetModuleFolderForTests(CWString());
        CHalvoraTest::TearDown();
    }
};

TEST_F(ModuleLoaderTest, FindsTheReaderModuleInTheModuleFolder)
{
    EXPECT_TRUE(CModuleLoader::IsModuleAvailable(HALVORA_READER_MODULE));
    EXPECT_EQ(CModuleLoader::GetModule(HALVORA_READER_MODULE), CModuleLoader::GetModule(HALVORA_READER_MODULE));
    std::unique_ptr<IHttpEngine> spEngine(
        CModuleLoader::CreateInterface<IHttpEngine>(HALVORA_READER_MODULE, HALVORA_HTTP_ENGINE_ENTRY));
    EXPECT_NE(spEngine, nullptr);
    EXPECT_EQ(CModuleLoader::GetEntryPoint(HALVORA_READER_MODULE, "NoSuchEntry"), nullptr);
}

TEST_F(ModuleLoaderTest, RefusesNamesThatAreNotBareFileNames)
{
    for (const char* pszName : {"", "../bin/VXReader.so", "/usr/lib/VXReader.so", ".", ".."}) {
        SCOPED_TRACE(pszName);
        EXPECT_EQ(CModuleLoader::GetModule(pszName), nullptr);
    }
    EXPECT_EQ(CModuleLoader::GetModule(nullptr), nullptr);
}

TEST_F(ModuleLoaderTest, MissingModuleGivesNullAndCallersFailCleanly)
{
    const std::filesystem::path empty = HomePath() / "no-modules";
    std::filesystem::create_directories(empty);
    CModuleLoader::SetModuleFolderForTests(CWString::FromUtf8(empty.string()));

    EXPECT_FALSE(CModuleLoader::IsModuleAvailable(HALVORA_READER_MODULE));
    EXPECT_EQ(CModuleLoader::CreateInterface<IHttpEngine>(HALVORA_READER_MODULE, HALVORA_HTTP_ENGINE_ENTRY), nullptr);

    CHttpRequest request;
    EXPECT_FALSE(request.IsAvailable());
    CWString strText;
    EXPECT_FALSE(DownloadText(request, u"http://127.0.0.1:1/x", 2, strText));
    EXPECT_TRUE(strText.IsEmpty());

    CDownloadJob job;
    CWString strPath = CWString::FromUtf8((HomePath() / "out.bin").string());
    EXPECT_EQ(job.Download(u"http://127.0.0.1:1/x", strPath), -1);
    EXPECT_FALSE(std::filesystem::exists(HomePath() / "out.bin"));

    // Back in the module folder the module answers again.
    CModuleLoader::SetModuleFolderForTests(CWString());
    EXPECT_TRUE(CModuleLoader::IsModuleAvailable(HALVORA_READER_MODULE));
}
