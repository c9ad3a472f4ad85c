// The stack check: it repairs damaged stacks of a file list and reports what it found.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "library/stacks/FileStackHelper.h"
#include "library/stacks/StackHooks.h"
#include "StackRecordsFixture.h"
#include "system/files/PathText.h"

namespace {

// Runs CheckStacks over small stacks, sound or damaged, and compares the whole report text, the
// error count and the repaired fields. Tests build records with AddNamed and MakeStack, damage
// them by writing fields directly, then pass them to Check. Check leaves the error count in
// m_nErrors, while the report opener set in SetUp collects paths in m_aOpened. Checking quotes the
// top's member string as it stands at that moment, so it has to be called after the damage and
// before the check rewrites "Stack Files".
class CStackCheckTest : public CStackRecordsTest {
protected:
    void SetUp() override
    {
        CStackRecordsTest::SetUp();
        SetStackReportOpener([this](const CWString& strPath) { m_aOpened.push_back(strPath); });
    }
    void TearDown() override
    {
        // The opener holds a pointer to this test object, so it is replaced before the object goes
        // away.
        SetStackReportOpener({});
        CStackRecordsTest::TearDown();
    }

    // Checks the files; the lines of the report between its header and its last line.
    CWString Check(std::initializer_list<CMediaFile*> aFiles)
    {
        CMediaInfoArray list(&Db());
        for (CMediaFile* pFile : aFiles)
            list.Append(pFile->GetKey());
        CFileStackHelper helper(&Db());
        // The result is 1 even when errors are found; only the count and the report tell them
        // apart. ASSERT_EQ cannot be used here, because it needs a function that returns void.
        EXPECT_EQ(1, helper.CheckStacks(list));
        m_nErrors = helper.GetLastErrorCount();
        return helper.GetLastReport();
    }

    // nTops counts the different tops that the checked files name, including those that turn out
    // to be no tops. The last line carries no line end, so the comparison is exact to the final
    // character.
    static CWString Expected(int nFiles, int nTops, const CWString& strBody, int nErrors)
    {
        return CWString::FormatNew(u"Stack Error Report\r\nChecking %d files.\r\nFound %d top files.\r\n"
                                   u"(Additional files not listed could be affected.)\r\n",
                                   nFiles, nTops) +
               strBody + CWString::FormatNew(u"Stack check complete.  %d errors found.", nErrors);
    }

    static CWString Checking(CMediaFile* pTop)
    {
        return CWString::FormatNew(u"Checking (%s) stack.  Member string (%s)\r\n",
                                   pTop->GetString(u"Name").GetString(), pTop->GetString(u"Stack Files").GetString());
    }

    std::vector<CWString> m_aOpened;
    // Starts at -1, which is no possible count, so a test that reads it without calling Check
    // fails.
    int m_nErrors = -1;
};

TEST_F(CStackCheckTest, ASoundStackPassesAndItsReportIsWrittenAndOpened)
{
    CMediaFile* pTop = AddNamed(u"Top");
    CMediaFile* pMember = AddNamed(u"Member");
    CMediaFile* pLoose = AddNamed(u"Loose");
    MakeStack(pTop, {pMember}, true);
    const CWString strChecking = Checking(pTop);

    const CWString strReport = Check({pTop, pMember, pLoose});
    // The loose file counts among the three files but adds no top and no line.
    EXPECT_EQ(Expected(3, 1, strChecking, 0), strReport);
    EXPECT_EQ(0, m_nErrors);
    EXPECT_EQ(Keys({pMember}), pTop->GetString(u"Stack Files"));
    EXPECT_EQ(kSavedStackHidden, pMember->GetSavedFlags());

    ASSERT_EQ(1u, m_aOpened.size());
    EXPECT_EQ(0, GetPathTitle(m_aOpened[0]).Find(u"Stack Error Report"));
    // Binary mode keeps the "\r\n" pairs as they are on disk, so the bytes can be compared with
    // the UTF-8 form of the report.
    std::ifstream file(m_aOpened[0].ToUtf8(), std::ios::binary);
    const std::string strWritten(std::istreambuf_iterator<char>(file), {});
    EXPECT_EQ(strReport.ToUtf8(), strWritten);
}

TEST_F(CStackCheckTest, ATopListingItselfKeepsItsGoodMember)
{
    CMediaFile* pTop = AddNamed(u"Top");
    CMediaFile* pMember = AddNamed(u"Member");
    MakeStack(pTop, {pMember}, true);
    // Only the list is damaged: the top's own key now stands before the member, whose link to the
    // top stays right.
    pTop->SetString(u"Stack Files", Keys({pTop, pMember}), false);
    // Taken into a variable first, because the order in which the two arguments of EXPECT_EQ are
    // evaluated is not fixed and Check changes the list.
    const CWString strChecking = Checking(pTop);

    EXPECT_EQ(Expected(2, 1, strChecking + u"Top file included in member file list.\r\n", 1), Check({pTop, pMember}));
    EXPECT_EQ(1, m_nErrors);
    EXPECT_EQ(Keys({pMember}), pTop->GetString(u"Stack Files"));
    EXPECT_EQ(pTop->GetKey(), TopOf(pMember));
}

TEST_F(CStackCheckTest, ATopWhoseMembersAreGoneLeavesItsStack)
{
    CMediaFile* pTop = AddNamed(u"Top");
    MakeStack(pTop, {}, true);
    // No records have these keys, so the list is not empty but has no usable member.
    pTop->SetString(u"Stack Files", u"9001|9002", false);
    const CWString strChecking = Checking(pTop);

    // Each missing member is one error and clearing the top is another: 2 + 1 = 3.
    EXPECT_EQ(Expected(1, 1,
                       strChecking + u"Claimed member file does not exist.\r\nClaimed member file does not exist.\r\n"
                                     u"Clearing bad top (Top)\r\n",
                       3),
              Check({pTop}));
    EXPECT_EQ(3, m_nErrors);
    ExpectUnstacked(pTop);
}

TEST_F(CStackCheckTest, AFileNamingATopThatIsNoTopLeavesItsStack)
{
    CMediaFile* pNoTop = AddNamed(u"Plain");
    CMediaFile* pFile = AddNamed(u"Follower");
    // Plain exists but heads no stack, so Follower's link leads to a real record that is no top.
    pFile->SetInt64(u"Stack Top", pNoTop->GetKey(), false);
    pFile->SetSavedFlagsRaw(kSavedStackHidden);
    CMediaFile* pLost = AddNamed(u"Lost");
    // Here the link leads to no record at all, which the report names "Invalid file".
    pLost->SetInt64(u"Stack Top", 9999, false);

    // Two files name two different tops. Each costs one error for the false top and one for the
    // clearing, 2 x 2 = 4, and both tops are reported before either file is cleared.
    EXPECT_EQ(Expected(2, 2,
                       u"Top file (Plain) is not a top.\r\nTop file (Invalid file) is not a top.\r\n"
                       u"Clearing orphaned stack file (Follower)\r\nClearing orphaned stack file (Lost)\r\n",
                       4),
              Check({pFile, pLost}));
    EXPECT_EQ(4, m_nErrors);
    ExpectUnstacked(pFile);
    ExpectUnstacked(pLost);
}

TEST_F(CStackCheckTest, MembersThatPointElsewhereAreTakenOut)
{
    CMediaFile* pTop = AddNamed(u"Top");
    CMediaFile* pGood = AddNamed(u"Good");
    CMediaFile* pLoose = AddNamed(u"Loose");
    CMediaFile* pStray = AddNamed(u"Stray");
    CMediaFile* pOtherTop = AddNamed(u"Other top");
    CMediaFile* pOtherMember = AddNamed(u"Other member");
    MakeStack(pOtherTop, {pOtherMember}, true);
    MakeStack(pTop, {pGood}, true);
    // Four kinds of member in one list: a good one, one without a top, one that names a file that
    // is no top, and one that belongs to another sound stack.
    pTop->SetString(u"Stack Files", Keys({pGood, pLoose, pStray, pOtherMember}), false);
    pStray->SetInt64(u"Stack Top", pLoose->GetKey(), false);
    pStray->SetSavedFlagsRaw(kSavedStackHidden);
    const CWString strChecking = Checking(pTop);

    // The member of another sound stack is dropped from the list without an error.
    EXPECT_EQ(Expected(1, 1,
                       strChecking + u"Claimed member (Loose) is not part of this stack.\r\n"
                                     u"Claimed stack member (Stray) is not part of this stack.\r\n",
                       2),
              Check({pTop}));
    EXPECT_EQ(Keys({pGood}), pTop->GetString(u"Stack Files"));
    // Stray named Loose, which heads no stack, so it is not just dropped from the list but loses
    // its own stack fields too.
    ExpectUnstacked(pStray);
    // The other stack was not passed to the check and must come out unchanged on both sides, the
    // member's link and the top's list.
    EXPECT_EQ(pOtherTop->GetKey(), TopOf(pOtherMember));
    EXPECT_EQ(Keys({pOtherMember}), pOtherTop->GetString(u"Stack Files"));
}

TEST_F(CStackCheckTest, GoodMembersTakeTheViewOfTheirTop)
{
    CMediaFile* pTop = AddNamed(u"Top");
    CMediaFile* pMember = AddNamed(u"Member");
    MakeStack(pTop, {pMember}, false);
    // Written to the top alone after the stack is built, so the check has to carry the value over
    // to the member.
    pTop->SetInt64(u"Stack View", 1, false);

    Check({pTop});
    EXPECT_EQ(1, pMember->GetInt(u"Stack View"));
    EXPECT_EQ(kSavedStackHidden, pMember->GetSavedFlags());
    EXPECT_EQ(kSavedInLibrary, pTop->GetSavedFlags());
}

} // namespace
