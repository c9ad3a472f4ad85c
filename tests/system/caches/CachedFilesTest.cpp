/*
 * Runs the raw image cache helper on real files in a folder made for each test and checks which of
 * them survive pruning and clearing. The fixture installs a question handler that records each
 * text and returns m_nAnswer, so a test can steer and count the confirmations. A helper is first
 * given its cache type through AskDeleteOldCache and then its directory; UseSpecifiedDirectory
 * does both. File names decide what belongs to the cache, while sizes and modification times
 * decide what pruning removes.
 */
#include "system/caches/CachedFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "system/folders/Folders.h"
#include "system/settings/SettingsTestSupport.h"

namespace {

namespace fs = std::filesystem;

class CachedFilesTest : public CSettingsTest {
protected:
    void SetUp() override
    {
        CSettingsTest::SetUp();
        m_pathCache = HomePath() / "My Pictures";
        fs::create_directories(m_pathCache / "Sub");
        // The handler reads m_nAnswer when a question comes, so a test may change the answer
        // between two calls. It captures this fixture, which is why TearDown has to put the
        // previous handler back before the object is destroyed.
        m_fnOld = SetCachedFilesQuestionHandler([this](const CWString& strText, const CWString& strCaption) {
            m_aQuestions.push_back(strText);
            EXPECT_EQ(u"Confirm Action", strCaption.View());
            return m_nAnswer;
        });
    }
    void TearDown() override
    {
        SetCachedFilesQuestionHandler(m_fnOld);
        CSettingsTest::TearDown();
    }

    // A file of the given size whose modification time lies nAgeSeconds in the past.
    fs::path MakeFile(const std::string& strName, uintmax_t nSize, int nAgeSeconds)
    {
        const fs::path path = m_pathCache / strName;
        std::ofstream(path).close();
        fs::resize_file(path, nSize);
        // The time is set last because creating and resizing the file both change its modification
        // time. The file also has to exist before resize_file can work on it.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(nAgeSeconds));
        return path;
    }

    void UseSpecifiedDirectory(CCachedFilesHelper& helper, int nType)
    {
        // The second argument makes the change of type quiet, so this set-up adds nothing to
        // m_aQuestions. A failing ASSERT in the next line leaves this function but does not stop
        // the calling test.
        helper.AskDeleteOldCache(nType, true);
        ASSERT_TRUE(helper.SetDirectory(CWString::FromUtf8(m_pathCache.string())));
    }

    fs::path m_pathCache;
    FnCacheQuestion m_fnOld;
    std::vector<CWString> m_aQuestions;
    // The default refuses, so a test that expects a deletion after a question has to set Yes
    // itself.
    int m_nAnswer = kCacheAnswerNo;
};

constexpr uintmax_t kMegabyte = 1024 * 1024;

TEST_F(CachedFilesTest, PruneDeletesTheOldestCacheFilesBeyondTheLimit)
{
    CRawImageCacheHelper helper;
    UseSpecifiedDirectory(helper, eCacheDirectoryJpeg);
    ASSERT_TRUE(helper.SetMaxSize(1));
    // The four cache files add up to 1.75 MB against a limit of 1 MB. Removing a leaves 1.25 MB,
    // removing b leaves 0.75 MB, and pruning stops there, so c and d stay.
    const fs::path oldest = MakeFile("a.hvcache.jpg", kMegabyte / 2, 300);
    const fs::path older = MakeFile("b.hvcache.jpg", kMegabyte / 2, 200);
    const fs::path newer = MakeFile("c.hvcache.jpg", kMegabyte / 2, 100);
    const fs::path newest = MakeFile("d.hvcache.jpg", kMegabyte / 4, 50);
    // Older and larger than the cache files above. If this photo or the tiff were counted, it
    // would be among the first to go, or its 4 MB would push out c and d as well.
    const fs::path photo = MakeFile("holiday.jpg", 4 * kMegabyte, 1000);
    const fs::path tiff = MakeFile("e.hvcache.tif", 4 * kMegabyte, 1000);
    const fs::path nested = m_pathCache / "Sub" / "f.hvcache.jpg";
    std::ofstream(nested).close();
    fs::resize_file(nested, 4 * kMegabyte);

    helper.PruneCache();

    EXPECT_FALSE(fs::exists(oldest));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(newer));
    EXPECT_TRUE(fs::exists(newest));
    EXPECT_TRUE(fs::exists(photo)) << "a file the cache did not make";
    EXPECT_TRUE(fs::exists(tiff)) << "another type's extension";
    EXPECT_TRUE(fs::exists(nested)) << "sub-folders are not the cache's";
}

TEST_F(CachedFilesTest, PruneWithoutALimitOrFolderDeletesNothing)
{
    struct SCase {
        int nType;
        int nMaxSize;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {eCacheDirectoryJpeg, 0, "0 is no limit"},
        {eCacheDirectoryJpeg, -5, "a negative limit is no limit"},
        {eCacheNone, 1, "no cache"},
        {eCacheWithFilesJpeg, 1, "files beside the originals have no folder"},
    };
    // At 2 MB the file is over the limit of 1 used in the last two rows, so there it is the cache
    // type alone that keeps it.
    const fs::path file = MakeFile("a.hvcache.jpg", 2 * kMegabyte, 100);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CRawImageCacheHelper helper;
        UseSpecifiedDirectory(helper, c.nType);
        // SetMaxSize reports success for 0 and -5 too; it is pruning that treats them as
        // unlimited.
        ASSERT_TRUE(helper.SetMaxSize(c.nMaxSize));
        helper.PruneCache();
        EXPECT_TRUE(fs::exists(file));
    }
}

TEST_F(CachedFilesTest, TheTempTypeKeepsItsFilesInTheCacheFolder)
{
    CRawImageCacheHelper helper;
    helper.AskDeleteOldCache(eCacheTemp, true);
    EXPECT_EQ(GetCacheFolder() + u"RAW Image Cache/", helper.GetCacheFilesFolder());

    helper.AskDeleteOldCache(eCacheDirectoryTiff, true);
    // SetDirectory accepts the relative path. The refusal shows later, as an empty folder from
    // GetCacheFilesFolder.
    ASSERT_TRUE(helper.SetDirectory(u"relative/folder"));
    EXPECT_TRUE(helper.GetCacheFilesFolder().IsEmpty()) << "a relative directory is no cache folder";
}

TEST_F(CachedFilesTest, ClearCacheAsksAndDeletesOnlyTheCachesFilesOnYes)
{
    CRawImageCacheHelper helper;
    UseSpecifiedDirectory(helper, eCacheDirectoryTiff);
    const fs::path cached = MakeFile("a.hvcache.tif", 10, 10);
    const fs::path photo = MakeFile("b.tif", 10, 10);

    helper.ClearCache();
    ASSERT_EQ(1u, m_aQuestions.size());
    // The expected text names the extension that goes with the current type and the folder as it
    // was set, without a trailing slash.
    EXPECT_EQ(CWString::FromUtf8("This will delete the .hvcache.tif cache files in the " + m_pathCache.string() +
                                 " directory.\nDo you want to proceed?"),
              m_aQuestions[0]);
    EXPECT_TRUE(fs::exists(cached)) << "No keeps the files";

    m_nAnswer = kCacheAnswerYes;
    helper.ClearCache();
    EXPECT_FALSE(fs::exists(cached));
    // b.tif ends in .tif as well, but without the .hvcache part it does not count as a cache file.
    EXPECT_TRUE(fs::exists(photo));
}

TEST_F(CachedFilesTest, ClearCacheOutsideASpecifiedDirectoryDoesNothing)
{
    // With Yes preset, a question would lead straight to deletion. The empty question list at the
    // end shows that both calls stop before asking.
    m_nAnswer = kCacheAnswerYes;
    CRawImageCacheHelper helper;
    helper.AskDeleteOldCache(eCacheTemp, true);
    helper.ClearCache();
    helper.AskDeleteOldCache(eCacheDirectoryJpeg, true);
    helper.ClearCache(); // no directory set
    EXPECT_TRUE(m_aQuestions.empty());
}

TEST_F(CachedFilesTest, WithoutAHandlerTheAnswerIsNo)
{
    SetCachedFilesQuestionHandler(nullptr);
    CRawImageCacheHelper helper;
    UseSpecifiedDirectory(helper, eCacheDirectoryJpeg);
    const fs::path cached = MakeFile("a.hvcache.jpg", 10, 10);
    // The type changes and the call is not quiet, so this is the path that would ask. With no
    // handler the file stays, yet the new type is stored.
    helper.AskDeleteOldCache(eCacheNone, false);
    EXPECT_TRUE(fs::exists(cached));
    EXPECT_EQ(eCacheNone, helper.GetCacheType());
}

TEST_F(CachedFilesTest, LeavingASpecifiedDirectoryAsksBeforeClearing)
{
    CRawImageCacheHelper helper;
    UseSpecifiedDirectory(helper, eCacheDirectoryJpeg);
    const fs::path cached = MakeFile("a.hvcache.jpg", 10, 10);

    helper.AskDeleteOldCache(eCacheDirectoryJpeg, false);
    EXPECT_TRUE(m_aQuestions.empty()) << "the type did not change";

    helper.AskDeleteOldCache(eCacheNone, false);
    ASSERT_EQ(1u, m_aQuestions.size()) << "No to the first question asks nothing more";
    EXPECT_EQ(u"Would you like to delete the old cache files?", m_aQuestions[0].View());
    EXPECT_TRUE(fs::exists(cached));
    EXPECT_EQ(eCacheNone, helper.GetCacheType()) << "the new type is stored in every case";

    // The previous call left the type at None, so the directory type has to be set again. The
    // cached file is still there because that round was answered No.
    UseSpecifiedDirectory(helper, eCacheDirectoryJpeg);
    m_aQuestions.clear();
    m_nAnswer = kCacheAnswerYes;
    // The first Yes agrees to delete the old files, and the second answers the confirmation that
    // ClearCache also shows. Both come from the same m_nAnswer.
    helper.AskDeleteOldCache(eCacheTemp, false);
    EXPECT_EQ(2u, m_aQuestions.size()) << "Yes leads to the cache's own question";
    EXPECT_FALSE(fs::exists(cached));
    EXPECT_EQ(eCacheTemp, helper.GetCacheType());

    m_aQuestions.clear();
    UseSpecifiedDirectory(helper, eCacheDirectoryJpeg);
    helper.AskDeleteOldCache(eCacheNone, true);
    EXPECT_TRUE(m_aQuestions.empty()) << "quiet asks nothing";
}

TEST_F(CachedFilesTest, ChangingTheQualityStampsTheCacheInvalid)
{
    CRawImageCacheHelper helper;
    EXPECT_EQ(0.0, helper.GetInvalidateStamp().GetValue());
    // 0 is the quality a new helper starts with, so this call succeeds without changing anything
    // and the stamp stays at its initial 0.0.
    ASSERT_TRUE(helper.SetQuality(0));
    EXPECT_EQ(0.0, helper.GetInvalidateStamp().GetValue()) << "the same quality leaves the stamp";

    ASSERT_TRUE(helper.SetQuality(3));
    EXPECT_EQ(3, helper.GetQuality());
    // Compared with a tolerance because the clock is read once inside SetQuality and again here.
    EXPECT_NEAR(GetLocalTimeAsDate().GetValue(), helper.GetInvalidateStamp().GetValue(), 1e-6);
}

TEST_F(CachedFilesTest, NamesAreTheChoiceLists)
{
    EXPECT_EQ(u"None|Temp|With Files (as TIFF)|Specified Directory (as TIFF)|With Files (as JPEG)|Specified Directory "
              u"(as JPEG)",
              CRawImageCacheHelper::GetCacheTypeNames().View());
    EXPECT_EQ(u"Default|Highest Quality|High Quality|Fast|Faster|Half Size Mode (Fastest)",
              CRawImageCacheHelper::GetQualityNames().View());
}

} // namespace
