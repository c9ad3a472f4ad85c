// Converted copies kept in stacks: the stack folder of a master, the sibling of another type,
// the copy of a type inside a stack, and copying a converted file into the stack.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "library/stacks/FileStackHelper.h"
#include "library/stacks/StackHooks.h"
#include "library/storage/MediaDatabase.h"
#include "StackRecordsFixture.h"
#include "system/files/PathText.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace {

// Tests the helper calls that find, create and stack converted copies of a master file. Small real
// files are written below HomePath(), and records for them are made through the fixture, so
// results can be checked both on disk and in the file map. Tag reading, free space and message
// boxes go through hooks that SetUp installs and TearDown clears. Tests steer those hooks by
// changing the fixture's fields before a call. A new helper is often created between calls, so
// that what it finds comes from the records and not from its earlier state.
constexpr int64_t kPlentyOfSpace = int64_t(10) << 30;

// Every existing file reads as an audio file without tags.
class CPlainInfo : public CAnalyzerInfo {
public:
    explicit CPlainInfo(CWString strFileName) : m_strFileName(std::move(strFileName)) {}
    CWString GetFileName() const override { return m_strFileName; }
    CWString GetInfoString(const CWString& strName) const override
    {
        // Every other name gives an empty string, so album and the like come only from what a test
        // writes into a record.
        return strName == u"Media Type" ? CWString(u"Audio") : CWString();
    }
    void SetInfoString(const CWString&, const CWString&) override {}
    CWString ExtractPictureToFile() override { return CWString(); }

private:
    CWString m_strFileName;
};

class CPlainAnalyzer : public CTagAnalyzer {
public:
    explicit CPlainAnalyzer(CWString strFileName) : m_strFileName(std::move(strFileName)) {}
    int GetEntryCount() const override { return 1; }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        // The file has one entry, number 0; any other number gives null.
        return nEntry == 0 ? std::make_unique<CPlainInfo>(m_strFileName) : nullptr;
    }
    // Nothing is written back, so the bytes a test puts into a file stay comparable.
    bool SaveInfo(CAnalyzerInfo&) override { return false; }

private:
    CWString m_strFileName;
};

class CStackCopiesTest : public CStackRecordsTest {
protected:
    void SetUp() override
    {
        CStackRecordsTest::SetUp();
        SetTagAnalyzerFactory([](const CWString& strFileName, bool) -> std::unique_ptr<CTagAnalyzer> {
            // A path without a file gets no analyzer, as a file that cannot be read would.
            if (!fs::exists(strFileName.ToUtf8()))
                return nullptr;
            return std::make_unique<CPlainAnalyzer>(strFileName);
        });
        // Reads the field at the time of the call, so a test can change m_nFreeSpace after SetUp
        // and the next call sees it.
        SetStackFreeSpaceReader([this](const CWString&) { return m_nFreeSpace; });
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            // Each box is recorded before it is answered, which lets tests count the boxes as well
            // as read their text.
            m_aBoxes.push_back(request);
            SMessageBoxAnswer answer;
            answer.m_nResult = IDOK;
            answer.m_bDontAskAgain = m_bDontShowAgain;
            return answer;
        });
        // This path ends in a slash and m_strStack does not, so names are joined to the two
        // differently.
        m_strMusic = Path(u"music/");
        m_strStack = Path(u"stack");
    }
    void TearDown() override
    {
        // The responder and the space reader point to this object, so the hooks are emptied before
        // the base class takes its part down.
        SetMessageBoxResponder({});
        SetStackFreeSpaceReader({});
        SetTagAnalyzerFactory({});
        CStackRecordsTest::TearDown();
    }

    CWString Path(const CWString& strRelative) const
    {
        return CWString::FromUtf8(HomePath().string()) + u"/" + strRelative;
    }

    // Makes the parent folders as needed and replaces the content of a file that is already there.
    // The stream is a temporary, so the file is closed when the statement ends.
    static void WriteFile(const CWString& strPath, const std::string& strContent = "audio")
    {
        fs::create_directories(fs::path(strPath.ToUtf8()).parent_path());
        std::ofstream(strPath.ToUtf8(), std::ios::binary) << strContent;
    }

    // A missing file reads as an empty string, so a comparison with expected text fails instead of
    // throwing.
    static std::string ReadFile(const CWString& strPath)
    {
        std::ifstream file(strPath.ToUtf8(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // A record of an existing file.
    CMediaFile* AddSong(const CWString& strPath, const CWString& strAlbum = u"Blue")
    {
        WriteFile(strPath);
        CMediaFile* pFile = AddNamed(GetPathTitle(strPath), strPath);
        pFile->SetString(u"Album", strAlbum, false);
        return pFile;
    }

    // 10 GiB, ten times the 1 GiB that is just enough for a copy.
    int64_t m_nFreeSpace = kPlentyOfSpace;
    bool m_bDontShowAgain = false;
    std::vector<SMessageBoxRequest> m_aBoxes;
    CWString m_strMusic;
    CWString m_strStack;
};

TEST_F(CStackCopiesTest, StackFolderOfAMaster)
{
    CFileStackHelper helper(&Db());
    CMediaFile* pMaster = AddSong(m_strMusic + u"Song.flac");
    // The characters ":" and "/" in an album become "_", so "AC/DC" stays one folder level,
    // "AC_DC". An album of ".." adds no level and so cannot lead out of the stack folder, and a
    // trailing dot and space are cut. The given folder is cleaned as well, "st*ck" to "st_ck", and
    // the result ends in one slash whether or not the input did.
    const struct {
        const char16_t* pszFolder;
        const char16_t* pszExpression;
        const char16_t* pszAlbum;
        const char16_t* pszExpected;
    } cases[] = {
        {u"/stack", u"[Album]", u"Live: 1999", u"/stack/Live_ 1999/"},
        {u"/stack/", u"[Album]", u"AC/DC", u"/stack/AC_DC/"},
        {u"/stack", u"[Album]", u"..", u"/stack/"},
        {u"/stack", u"[Album]", u"", u"/stack/"},
        {u"/stack", u"", u"Blue", u"/stack/"},
        {u"/st*ck", u"[Album]", u"Blue. ", u"/st_ck/Blue/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CWString(c.pszAlbum).ToUtf8());
        pMaster->SetString(u"Album", c.pszAlbum, false);
        EXPECT_EQ(CWString(c.pszExpected), helper.GetStackFolder(c.pszFolder, pMaster, c.pszExpression));
    }
    // Without a folder the copies go next to the master.
    EXPECT_EQ(m_strMusic, helper.GetStackFolder(u"", pMaster, u"[Album]"));
}

TEST_F(CStackCopiesTest, FindSiblingFileAddsTheSiblingToTheLibrary)
{
    CFileStackHelper helper(&Db());
    CMediaFile* pMaster = AddSong(m_strMusic + u"Song.flac");
    // Only the file exists; its record has to come from the call below.
    WriteFile(m_strMusic + u"Song.mp3");

    const int nSibling = helper.FindSiblingFile(u"", pMaster, u"mp3", u"");
    ASSERT_NE(-1, nSibling);
    CMediaFile* pSibling = FileMap().GetFile(nSibling);
    ASSERT_NE(nullptr, pSibling);
    EXPECT_EQ(m_strMusic + u"Song.mp3", pSibling->GetString(u"Filename"));
    // Finding a sibling only adds it to the library; it is not stacked or hidden yet.
    EXPECT_EQ(kSavedInLibrary, pSibling->GetSavedFlags());
    // Asking again finds the same record.
    EXPECT_EQ(nSibling, helper.FindSiblingFile(u"", pMaster, u"mp3", u""));
    EXPECT_EQ(-1, helper.FindSiblingFile(u"", pMaster, u"ogg", u""));
    // With a stack folder the copy would have to be at stack/Blue/Song.mp3, so the one next to the
    // master does not count.
    EXPECT_EQ(-1, helper.FindSiblingFile(m_strStack, pMaster, u"mp3", u"[Album]"));

    // A track inside a larger file is looked for under its range and name.
    CMediaFile* pTrack = AddNamed(u"Intro", m_strMusic + u"Concert.flac;2");
    pTrack->SetString(u"Playback Range", u"0-1000", false);
    WriteFile(m_strStack + u"/Blue/Concert (2 - Intro).mp3");
    // Needed before the search, because "[Album]" has to give the folder "Blue" in which the file
    // was placed.
    pTrack->SetString(u"Album", u"Blue", false);
    const int nRangeCopy = helper.FindSiblingFile(m_strStack, pTrack, u"mp3", u"[Album]");
    ASSERT_NE(-1, nRangeCopy);
    EXPECT_EQ(m_strStack + u"/Blue/Concert (2 - Intro).mp3", FileMap().GetFile(nRangeCopy)->GetString(u"Filename"));
}

TEST_F(CStackCopiesTest, FindStackFileOfTypeStacksAFoundSiblingUnderTheMaster)
{
    CFileStackHelper helper(&Db());
    CMediaFile* pMaster = AddSong(m_strMusic + u"Song.flac");
    WriteFile(m_strMusic + u"Song.mp3");

    const int nCopy = helper.FindStackFileOfType(u"", pMaster, u"mp3", u"", false, u"");
    ASSERT_NE(-1, nCopy);
    CMediaFile* pCopy = FileMap().GetFile(nCopy);
    // A top names itself as its top, while its member list holds the other keys only.
    EXPECT_EQ(pMaster->GetKey(), TopOf(pMaster));
    EXPECT_EQ(IntToText(nCopy), pMaster->GetString(u"Stack Files"));
    EXPECT_EQ(1, pMaster->GetInt(u"Stack View"));
    EXPECT_EQ(pMaster->GetKey(), TopOf(pCopy));
    EXPECT_EQ(kSavedStackHidden, pCopy->GetSavedFlags());
    EXPECT_EQ(kSavedInLibrary, pMaster->GetSavedFlags());

    // Now the stack holds it.
    CFileStackHelper again(&Db());
    // The type matches without regard to case. The required folder is met too, since with no stack
    // folder given the copies belong next to the master, where this one lies.
    EXPECT_EQ(nCopy, again.FindStackFileOfType(u"", pMaster, u"MP3", u"", true, u""));
}

TEST_F(CStackCopiesTest, TheMasterIsNeverStackedUnderItself)
{
    CFileStackHelper helper(&Db());
    CMediaFile* pMaster = AddSong(m_strMusic + u"Song.flac");
    // The sibling of type flac in the master's own folder is the master. Its key is returned, but
    // stacking it would make it a member of itself, so no stack fields may be written.
    EXPECT_EQ(pMaster->GetKey(), helper.FindStackFileOfType(u"", pMaster, u"flac", u"", false, u""));
    EXPECT_EQ(-1, TopOf(pMaster));
    EXPECT_EQ(u"", pMaster->GetString(u"Stack Files"));
}

TEST_F(CStackCopiesTest, FindStackFileOfTypeInAStackPrefersTheStackFolder)
{
    CMediaFile* pMaster = AddSong(m_strMusic + u"Song.flac");
    CMediaFile* pElsewhere = AddSong(Path(u"other/Song.mp3"));
    CMediaFile* pUntagged = AddSong(m_strStack + u"/Blue/Song.mp3");
    CMediaFile* pVideo = AddSong(m_strStack + u"/Blue/Song.mp4");
    // Song.mp3 in the stack folder is left without a tag, so that tag and folder point to
    // different mp3 files.
    for (CMediaFile* pFile : {pElsewhere, pVideo})
        pFile->SetString(u"Stack Tag", u"HH Conversion", false);
    MakeStack(pMaster, {pElsewhere, pUntagged, pVideo}, true);

    // A tag in the request outweighs the folder: the first row passes over the untagged mp3 in
    // stack/Blue for the tagged one elsewhere. If the folder is required as well, no mp3 meets
    // both and the result is -1. Tags match without regard to case. The master can be the answer
    // for its own type, but not when the folder is required, because it lies in music.
    const struct {
        const char16_t* pszType;
        const char16_t* pszTag;
        bool bFolderRequired;
        CMediaFile* pExpected;
    } cases[] = {
        {u"mp3", u"hh conversion", false, pElsewhere},
        {u"mp3", u"HH Conversion", true, nullptr},
        {u"mp3", u"", true, pUntagged},
        {u"mp4", u"HH Conversion", true, pVideo},
        {u"flac", u"", true, nullptr},
        {u"flac", u"", false, pMaster},
        {u"ogg", u"", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CWString(c.pszType).ToUtf8() + " " + CWString(c.pszTag).ToUtf8());
        CFileStackHelper helper(&Db());
        EXPECT_EQ(c.pExpected ? c.pExpected->GetKey() : -1,
                  helper.FindStackFileOfType(m_strStack, pMaster, c.pszType, u"[Album]", c.bFolderRequired, c.pszTag));
        // The master is kept out of the members even in the row where it is the file found.
        EXPECT_FALSE(helper.GetMembers().Contains(pMaster->GetKey()));
    }
}

TEST_F(CStackCopiesTest, AddCopyToStackCopiesAndStacks)
{
    CMediaFile* pMaster = AddSong(m_strMusic + u"Song.flac", u"Live: 1999");
    CMediaFile* pConverted = AddSong(Path(u"temp/Song (converted).mp3"));
    // AddSong wrote the standard content; different bytes here show that the copy was made from
    // this file and not from the master.
    WriteFile(pConverted->GetString(u"Filename"), "converted");
    const int nCount = FileMap().GetCount();

    CFileStackHelper helper(&Db());
    int nCopy = -1;
    // The two albums differ on purpose: "Live: 1999" of the master gives the folder "Live_ 1999",
    // while the converted file still says "Blue".
    ASSERT_EQ(1, helper.AddCopyToStack(m_strStack, pConverted, pMaster, u"[Album]", nCopy));
    const CWString strTarget = m_strStack + u"/Live_ 1999/Song (converted).mp3";
    EXPECT_EQ("converted", ReadFile(strTarget));
    EXPECT_EQ(nCount + 1, FileMap().GetCount());
    CMediaFile* pCopy = FileMap().GetFile(nCopy);
    ASSERT_NE(nullptr, pCopy);
    EXPECT_EQ(strTarget, pCopy->GetString(u"Filename"));
    // The copy takes the converted file's values; the folder is the master's.
    EXPECT_EQ(u"Blue", pCopy->GetString(u"Album"));
    EXPECT_EQ(pMaster->GetKey(), TopOf(pMaster));
    EXPECT_EQ(pMaster->GetKey(), TopOf(pCopy));
    EXPECT_EQ(kSavedStackHidden, pCopy->GetSavedFlags());
    // The converted file is only the source; it keeps its own record outside the stack.
    EXPECT_EQ(-1, TopOf(pConverted));

    // A second copy joins the stack that is there.
    CMediaFile* pOther = AddSong(Path(u"temp/Song.ogg"));
    int nSecond = -1;
    ASSERT_EQ(1, helper.AddCopyToStack(m_strStack, pOther, pMaster, u"[Album]", nSecond));
    EXPECT_EQ(pMaster->GetKey(), TopOf(FileMap().GetFile(nSecond)));
    CFileStackHelper check(&Db());
    EXPECT_EQ(1, check.LoadStack(pMaster->GetKey(), true));
    // The top is not counted, so two copies give two members.
    EXPECT_EQ(2, check.GetMembers().GetCount());
    EXPECT_TRUE(m_aBoxes.empty());
}

TEST_F(CStackCopiesTest, ALowStackDriveChangesNothing)
{
    CMediaFile* pMaster = AddSong(m_strMusic + u"Song.flac");
    CMediaFile* pConverted = AddSong(Path(u"temp/Song.mp3"));
    const int nCount = FileMap().GetCount();
    // 900,000,000 bytes, below the 1,073,741,824 bytes of 1 GiB.
    m_nFreeSpace = int64_t(900) * 1000 * 1000;
    m_bDontShowAgain = true;

    // The second run uses a new helper, so the choice not to see the message again has to outlast
    // the helper that showed it.
    for (int nRun = 0; nRun < 2; ++nRun) {
        CFileStackHelper helper(&Db());
        // Starts at 5 so that the -1 below can only have been written by the failing call.
        int nCopy = 5;
        EXPECT_EQ(0, helper.AddCopyToStack(m_strStack, pConverted, pMaster, u"[Album]", nCopy));
        EXPECT_EQ(-1, nCopy);
    }
    // The user chose not to see the message again.
    ASSERT_EQ(1u, m_aBoxes.size());
    EXPECT_EQ(u"The stack drive is low on space.", m_aBoxes[0].m_strText);
    EXPECT_EQ(u"Unable to stack file", m_aBoxes[0].m_strCaption);
    EXPECT_EQ(nCount, FileMap().GetCount());
    // The refusal comes before any folder is made, so even the stack folder is absent.
    EXPECT_FALSE(fs::exists(m_strStack.ToUtf8()));
    EXPECT_EQ(-1, TopOf(pMaster));

    // Exactly 1 GiB is enough.
    m_nFreeSpace = int64_t(1) << 30;
    CFileStackHelper helper(&Db());
    int nCopy = -1;
    EXPECT_EQ(1, helper.AddCopyToStack(m_strStack, pConverted, pMaster, u"[Album]", nCopy));
}

TEST_F(CStackCopiesTest, AFailedCopyLeavesNoRecordBehind)
{
    CMediaFile* pMaster = AddSong(m_strMusic + u"Song.flac");
    CMediaFile* pConverted = AddSong(Path(u"temp/Song.mp3"));
    // A record whose file is not on disk, so the folder can be made but the copy has no source.
    CMediaFile* pMissing = AddNamed(u"Missing", Path(u"temp/Gone.mp3"));
    WriteFile(m_strStack + u"/Blue/Song.mp3", "already there");
    // A plain file where a folder is wanted, which prevents creating "Blue" below it.
    WriteFile(Path(u"blocker"));
    const int nCount = FileMap().GetCount();

    // The three rows fail at different steps: the target is taken, its folder cannot be made, or
    // the copy itself fails. All must end alike, with no key, no additional record and an
    // unstacked master.
    const struct {
        const char* pszCase;
        CWString strFolder;
        CMediaFile* pConverted;
    } cases[] = {
        {"target exists", m_strStack, pConverted},
        {"folder cannot be made", Path(u"blocker"), pConverted},
        {"copy fails", Path(u"fresh"), pMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CFileStackHelper helper(&Db());
        int nCopy = 5;
        EXPECT_EQ(0, helper.AddCopyToStack(c.strFolder, c.pConverted, pMaster, u"[Album]", nCopy));
        EXPECT_EQ(-1, nCopy);
        EXPECT_EQ(nCount, FileMap().GetCount());
        EXPECT_EQ(-1, TopOf(pMaster));
    }
    // The file that held the target name was not overwritten.
    EXPECT_EQ("already there", ReadFile(m_strStack + u"/Blue/Song.mp3"));
    // The converted file's own record is still found under its path, so undoing the failed copy
    // did not remove the source's record.
    EXPECT_EQ(pConverted, MFDB().FindFile(Path(u"temp/Song.mp3"), 0xFFFFFFFF));
}

} // namespace
