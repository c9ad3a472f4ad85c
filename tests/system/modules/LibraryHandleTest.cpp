#include "system/modules/LibraryHandle.h"

#include "support/HalvoraTest.h"
#include "system/modules/IToolsModule.h"
#include "system/modules/ModuleLoader.h"

class LibraryHandleTest : public CHalvoraTest {};

TEST_F(LibraryHandleTest, LoadsByPathResolvesSymbolsAndFrees)
{
    const CWString strPath = CModuleLoader::GetModuleFolder() + CWString::FromUtf8(HALVORA_TOOLS_MODULE);
    CLibraryHandle library;
    ASSERT_TRUE(library.Load(strPath));
    EXPECT_NE(library.GetProc(CWString::FromUtf8(HALVORA_TOOLS_ENTRY)), nullptr);
    EXPECT_EQ(library.GetProc(u"NoSuchExport"), nullptr);
    EXPECT_EQ(library.GetProc(CWString()), nullptr);

    library.Free();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetProc(CWString::FromUtf8(HALVORA_TOOLS_ENTRY)), nullptr);
}

TEST_F(LibraryHandleTest, AFailedLoadLeavesNothingHeld)
{
    CLibraryHandle library;
    ASSERT_TRUE(library.Load(CModuleLoader::GetModuleFolder() + CWString::FromUtf8(HALVORA_TOOLS_MODULE)));
    // A new Load frees the old library first, even when the new one fails.
    EXPECT_FALSE(library.Load(CWString::FromUtf8(HomePath().string() + "/missing.so")));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetProc(CWString::FromUtf8(HALVORA_TOOLS_ENTRY)), nullptr);
}
