#include <filesystem>
#include <fstream>

#include "library/root/BrowserDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaDatabase.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CBrowserDBTest : public CLibraryTest {
protected:
    fs::path FilePath() const { return HomePath() / "Library" / "browser.zrd"; }

    void WriteFile(const char16_t* pszTag, int nVersion, int nCount)
    {
        CMediaFileIOSave stream;
        stream.Load(CWString::FromUtf8(FilePath().string()));
        stream.WriteString(pszTag);
        stream.WriteInt(nVersion);
        stream.WriteInt(nCount);
        ASSERT_TRUE(stream.Commit());
    }
};

TEST_F(CBrowserDBTest, SavesAnEmptySchemeList)
{
    ASSERT_TRUE(Db().Load());
    Db().GetBSDB()->SetDirty(true);
    ASSERT_TRUE(Db().Save(false, false));
    EXPECT_FALSE(Db().GetBSDB()->IsDirty());
    EXPECT_EQ(ReadBytes(FilePath()), std::string("ZND-0018\0\0\0\0"
                                                 "\x04\0\0\0B\0S\0D\0B\0"
                                                 "\x01\0\0\0"
                                                 "\0\0\0\0",
                                                 32));
    Reopen();
    EXPECT_TRUE(Db().Load());
    EXPECT_TRUE(Db().GetBSDB()->LoadFile(CWString::FromUtf8(FilePath().string())));
}

// A file with schemes, of another version or damaged is not understood: it is left alone,
// also by a forced save, and the library still opens.
TEST_F(CBrowserDBTest, FileItCannotReadIsNeverWrittenOver)
{
    struct SCase {
        const char16_t* pszTag;
        int nVersion;
        int nCount;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"BSDB", 1, 3, "schemes this build cannot read yet"},
        {u"BSDB", 2, 0, "a newer version"},
        {u"XXXX", 1, 0, "another tag"},
        {u"BSDB", 1, -1, "a negative count"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        WriteFile(c.pszTag, c.nVersion, c.nCount);
        const std::string strBefore = ReadBytes(FilePath());
        Reopen();
        EXPECT_TRUE(Db().Load());
        EXPECT_FALSE(Db().GetBSDB()->IsDirty());
        EXPECT_FALSE(Db().Save(false, true));
        EXPECT_EQ(ReadBytes(FilePath()), strBefore);
    }
}

using CHVDBCoreTest = CLibraryTest;

TEST_F(CHVDBCoreTest, CurrentLibraryThroughTheCore)
{
    EXPECT_EQ(GetHVDB(), nullptr);
    EXPECT_EQ(GetCurrentMFDB(), nullptr);
    {
        CHVDBCore core;
        ASSERT_EQ(GetHVDB(), core.GetDatabase());
        EXPECT_EQ(core.LoadLibrary(u"Main", LibraryFolder(), false, -1), eLibraryLoaded);
        EXPECT_EQ(GetHVDB()->GetLibraryName(), u"Main");
        EXPECT_EQ(GetCurrentMFDB(), GetHVDB()->GetMFDB());
        EXPECT_EQ(GetCurrentFileMap(), GetCurrentMFDB()->GetFileMap());
        EXPECT_EQ(GetCurrentBSDB(), GetHVDB()->GetBSDB());

        const fs::path damaged = HomePath() / "Damaged";
        fs::create_directories(damaged);
        std::ofstream(damaged / "mediafiles.zrd") << "not a library";
        EXPECT_EQ(core.LoadLibrary(u"Damaged", CWString::FromUtf8(damaged.string()), false, -1), eLibraryLoadFailed);
        EXPECT_FALSE(GetHVDB()->IsLoaded());
    }
    EXPECT_EQ(GetHVDB(), nullptr);
}

}  // namespace
