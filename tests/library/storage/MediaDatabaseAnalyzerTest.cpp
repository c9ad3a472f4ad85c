// Adding real files through the tools module's tag analyzer: the values the library keeps.

#include <filesystem>
#include <fstream>
#include <string>

#include "core/DateTime.h"
#include "library/storage/MediaDatabase.h"
#include "library/support/LibraryTest.h"
#include "support/TagFixtures.h"

namespace {

namespace fs = std::filesystem;

// FLAC metadata without audio frames: the stream's length is in its header.
std::string FlacWith(uint32_t nSamplesAt48k, const std::string& strDate)
{
    return "fLaC" + FlacBlock(0, false, FlacStreamInfo(48000, nSamplesAt48k)) +
           FlacBlock(4, true, FlacComments({"DATE=" + strDate}));
}

class CMediaDatabaseAnalyzerTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        ASSERT_TRUE(Db().Load());
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Date", TypeDate);
        AddField(u"Duration", TypeDuration);
        AddField(u"File Size", TypeFileSize);
    }

    CWString WriteMediaFile(const std::string& strName, const std::string& strBytes)
    {
        const fs::path path = HomePath() / "media" / strName;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << strBytes;
        return CWString::FromUtf8(path.string());
    }

    bool Add(const CWString& strPath, bool bAcceptData = true, bool bSkipInUse = false, int nAnalysis = kAnalyzeNew,
             bool bExpand = false, CMediaInfoArray* pList = nullptr)
    {
        return MFDB().AddFile(strPath, pList, kSavedInLibrary, kListModeAppend, bExpand, bAcceptData, nAnalysis, 0, 0,
                              0, bSkipInUse);
    }

    CMediaFile* Find(const CWString& strPath) { return MFDB().FindFile(strPath, 0xFFFFFFFF); }
};

TEST_F(CMediaDatabaseAnalyzerTest, TagDatesAreDatesAndLengthsKeepTheirFractions)
{
    struct SCase {
        const char* pszName;
        std::string strBytes;
        int nYear, nMonth, nDay;
        const char16_t* pszDuration;
        const char* pszWhy;
    };
    const SCase kCases[] = {
        {"year.flac", FlacWith(177984, "2004"), 2004, 1, 1, u"3.708", "a year alone is its first day"},
        {"day.flac", FlacWith(48000, "2005-09-05"), 2005, 9, 5, u"1", "a date text"},
        {"year.mp3", Id3v23Tag(Id3v2TextFrame("TYER", "2010")) + MpegFrames(20), 2010, 1, 1, nullptr,
         "an ID3v2.3 year frame"},
        {"short.flac", FlacWith(1920, "2004"), 2004, 1, 1, u"0.04", "a clip shorter than a second"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        const CWString strPath = WriteMediaFile(c.pszName, c.strBytes);
        ASSERT_TRUE(Add(strPath));
        CMediaFile* pRecord = Find(strPath);
        ASSERT_NE(nullptr, pRecord);
        const CDateTime date(pRecord->GetNumber(u"Date"));
        EXPECT_EQ(c.nYear, date.GetYear());
        EXPECT_EQ(c.nMonth, date.GetMonth());
        EXPECT_EQ(c.nDay, date.GetDay());
        if (c.pszDuration)
            EXPECT_EQ(CWString(c.pszDuration), pRecord->GetString(u"Duration"));
        else
            EXPECT_NEAR(20 * 417 * 8 / 128000.0, pRecord->GetNumber(u"Duration"), 0.01);
    }
}

} // namespace
