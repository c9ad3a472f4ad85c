/*
 * Checks how CFileStackHelper builds stacks, takes files out of them and groups a list by field
 * values. The tests write records and often a ready stack through the fixture, call the helper,
 * then read the stack fields and saved flags back from the same records. A stack is described
 * twice, by the key list in its top and by the top's key in each member, so the checks look at
 * both sides. The grouping tests also answer the helper's message boxes through a responder, which
 * must be removed again after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "StackTestSupport.h"
#include "system/tools/MessageBox.h"

namespace {

using StackListsTest = CStackTest;

// With no desired top and no file already stacked, the choice falls to type and size. The top must
// end up shown and collapsed, its members hidden.
TEST_F(StackListsTest, StackingUnstackedFilesChoosesTheTop)
{
    struct SFile {
        const char16_t* pszPath;
        int64_t nSize;
        const char16_t* pszMediaType;
    };
    struct SCase {
        std::vector<SFile> aFiles;
        // Index into aFiles of the file expected on top.
        int nTop;
        const char* szWhy;
    };
    // In the second case the RAW file of 50 is the largest but is passed over, so the JPEG of 30
    // wins over the one of 10. In the third the file of 50 is larger still, but it is no image, so
    // the RAW of 10 becomes the top.
    const SCase kCases[] = {
        {{{u"/a/1.mp3", 10, u"Audio"}, {u"/a/2.flac", 30, u"Audio"}, {u"/a/3.wav", 20, u"Audio"}},
         1,
         "the largest file"},
        {{{u"/i/1.jpg", 10, u"Image"}, {u"/i/2.cr2", 50, u"Image"}, {u"/i/3.jpg", 30, u"Image"}},
         2,
         "the largest image that is no RAW"},
        {{{u"/i/1.cr2", 10, u"Image"}, {u"/i/2.xmp", 50, u"Data"}}, 0, "the RAW when no other image competes"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaInfoArray list(&Db());
        std::vector<CMediaFile*> apFiles;
        for (const SFile& file : c.aFiles) {
            apFiles.push_back(AddFile(file.pszPath, file.nSize, file.pszMediaType));
            list.Append(apFiles.back()->GetKey());
        }
        CFileStackHelper helper(&Db());
        // -1 stands for no desired top. The return value is 1 when a stack was made and 0 when
        // none was.
        EXPECT_EQ(1, helper.StackFiles(list, -1));
        CMediaFile* pTop = apFiles[size_t(c.nTop)];
        std::vector<CMediaFile*> apMembers = apFiles;
        // What remains are the expected members, whichever place the top had in the list.
        apMembers.erase(apMembers.begin() + c.nTop);
        EXPECT_EQ(pTop->GetKey(), TopOf(pTop));
        EXPECT_EQ(1, ViewOf(pTop));
        EXPECT_EQ(kStackShown, pTop->GetSavedFlags());
        EXPECT_EQ(int(apMembers.size()), int(MembersOf(pTop).size()));
        for (CMediaFile* pMember : apMembers) {
            EXPECT_EQ(pTop->GetKey(), TopOf(pMember));
            EXPECT_EQ(kStackHidden, pMember->GetSavedFlags());
        }
        EXPECT_EQ(pTop->GetKey(), helper.GetTopKey()) << "the helper keeps the new stack";
    }
}

TEST_F(StackListsTest, NothingToStack)
{
    CFileStackHelper helper(&Db());
    CMediaInfoArray empty(&Db());
    empty.Append(4711); // no record
    EXPECT_EQ(0, helper.StackFiles(empty, -1));

    CMediaFile* pTop = AddFile(u"/n/t.jpg");
    CMediaFile* pMember = AddFile(u"/n/m.jpg");
    MakeStack(pTop, {pMember}, true);
    // A result of 0 does not mean that nothing changed: the member has left its old stack, and the
    // old top, now without members, is no longer a stack either.
    EXPECT_EQ(0, helper.StackFiles(List({pMember}), -1)) << "one file makes no stack";
    ExpectUnstacked(pMember);
    ExpectUnstacked(pTop);

    CMediaFile* pA = AddFile(u"/n/a.jpg");
    CMediaFile* pB = AddFile(u"/n/b.jpg");
    // The missing top makes the whole call fail; the two listed files are not stacked under one of
    // themselves instead.
    EXPECT_EQ(0, helper.StackFiles(List({pA, pB}), 4711)) << "a desired top without a record";
    ExpectUnstacked(pA);
    ExpectUnstacked(pB);
}

// An existing top outranks size: pA has size 1 against 100 for the others and still stays on top.
// Its hidden members are not in the list but remain in the stack.
TEST_F(StackListsTest, StackingCollapsedTopWithAnotherFileKeepsItsStack)
{
    CMediaFile* pA = AddFile(u"/s/a.jpg", 1);
    CMediaFile* pM1 = AddFile(u"/s/m1.jpg", 100);
    CMediaFile* pM2 = AddFile(u"/s/m2.jpg", 100);
    CMediaFile* pX = AddFile(u"/s/x.jpg", 100);
    MakeStack(pA, {pM1, pM2}, true);
    CFileStackHelper helper(&Db());
    EXPECT_EQ(1, helper.StackFiles(List({pA, pX}), -1));
    ExpectStack(pA, {pM1, pM2, pX}, true);
}

TEST_F(StackListsTest, StackingMemberWithAnotherFile)
{
    struct SCase {
        bool bCollapsed;
        bool bThreeFiles; // {T, M1, M2}, else {T, M1}
        const char* szWhy;
    };
    const SCase kCases[] = {
        {false, true, "the expanded old stack keeps its other member"},
        {true, true, "the collapsed old stack stays collapsed"},
        {false, false, "an old top left alone leaves all stacks"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pT = AddFile(u"/m/t.jpg");
        // The size decides the new top: 100 against 10 for pX, so pM1 leaves its old stack to lead
        // a new one.
        CMediaFile* pM1 = AddFile(u"/m/m1.jpg", 100);
        CMediaFile* pM2 = AddFile(u"/m/m2.jpg");
        CMediaFile* pX = AddFile(u"/m/x.jpg", 10);
        if (c.bThreeFiles)
            MakeStack(pT, {pM1, pM2}, c.bCollapsed);
        else
            MakeStack(pT, {pM1}, c.bCollapsed);
        CFileStackHelper helper(&Db());
        EXPECT_EQ(1, helper.StackFiles(List({pM1, pX}), -1));
        // The new stack is collapsed even when the old one was expanded.
        ExpectStack(pM1, {pX}, true);
        if (c.bThreeFiles)
            ExpectStack(pT, {pM2}, c.bCollapsed);
        else
            ExpectUnstacked(pT);
    }
}

// The key passed as desired top is only a fallback for lists in which no file is a top already.
TEST_F(StackListsTest, DesiredTop)
{
    CMediaFile* pT = AddFile(u"/d/t.jpg");
    CMediaFile* pM = AddFile(u"/d/m.jpg");
    CMediaFile* pX = AddFile(u"/d/x.jpg", 500);
    CMediaFile* pY = AddFile(u"/d/y.jpg", 1);
    MakeStack(pT, {pM}, false);
    CFileStackHelper helper(&Db());
    // pT comes last in the list and pX is far larger, but pT already leads a stack and therefore
    // stays on top. pY is not in the list, so it is not drawn into the stack either.
    EXPECT_EQ(1, helper.StackFiles(List({pM, pX, pT}), pY->GetKey())) << "a listed top wins";
    ExpectStack(pT, {pM, pX}, true);
    ExpectUnstacked(pY);

    CMediaFile* pP = AddFile(u"/d/p.jpg");
    CMediaFile* pQ = AddFile(u"/d/q.jpg", 900);
    // Neither file is a top, so the desired key counts, and pP with size 0 goes above pQ with 900.
    EXPECT_EQ(1, helper.StackFiles(List({pP, pQ}), pP->GetKey())) << "taken when no file names a top";
    ExpectStack(pP, {pQ}, true);
}

// What happens to the rest depends on the view: a collapsed top stands for its whole stack, while
// an expanded top leaves alone.
TEST_F(StackListsTest, Unstacking)
{
    struct SCase {
        bool bCollapsed;
        int nUnstacked; // 0 the top, 1 M1
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, 0, "the top of a collapsed stack takes every file out"},
        {false, 0, "the top of an expanded stack leaves M1 on top of M2"},
        {true, 1, "a member of a collapsed stack: the rest stays, all shown"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pT = AddFile(u"/u/t.jpg");
        CMediaFile* pM1 = AddFile(u"/u/m1.jpg");
        CMediaFile* pM2 = AddFile(u"/u/m2.jpg");
        MakeStack(pT, {pM1, pM2}, c.bCollapsed);
        CFileStackHelper helper(&Db());
        EXPECT_EQ(1, helper.UnstackFiles(List({c.nUnstacked == 0 ? pT : pM1})));
        if (c.nUnstacked == 0 && c.bCollapsed) {
            for (CMediaFile* pFile : {pT, pM1, pM2})
                ExpectUnstacked(pFile);
        } else if (c.nUnstacked == 0) {
            ExpectUnstacked(pT);
            // The first member in "Stack Files" moves up to be the top, and the view stays
            // expanded.
            ExpectStack(pM1, {pM2}, false);
        } else {
            ExpectUnstacked(pM1);
            // ExpectStack does not fit here: the remaining member is shown while the top's view
            // still reads 1, which matches neither a collapsed nor an expanded stack.
            EXPECT_EQ(std::vector<int>{pM2->GetKey()}, MembersOf(pT));
            EXPECT_EQ(pT->GetKey(), TopOf(pM2));
            EXPECT_EQ(kStackShown, pM2->GetSavedFlags());
            EXPECT_EQ(1, ViewOf(pT)) << "the stack still reads collapsed";
            const CMediaInfoArray list = List({pT});
            // Setting the view to collapsed once more hides pM2 again, so that flags and view
            // agree.
            EXPECT_EQ(1, helper.SetStacksView(&list, 1));
            ExpectStack(pT, {pM2}, true);
        }
    }
}

// Groups by album and artist, answering the questions as told.
class StackByFieldsTest : public CStackTest {
protected:
    void SetUp() override
    {
        CStackTest::SetUp();
        m_spList = std::make_unique<CMediaInfoArray>(&Db());
        // Each request is kept in the order asked, so a test can check both the number and the
        // texts. Prompts and plain questions get separate answers. The responder captures this
        // fixture and must not outlive it.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aRequests.push_back(request);
            SMessageBoxAnswer answer;
            answer.m_nResult = request.m_bPrompt ? m_nPromptAnswer : m_nQuestionAnswer;
            answer.m_strInput = m_strTyped;
            return answer;
        });
        // Three groups: "Blue" by "Kai" with files 0 to 2, "Blue" by "Lena" with file 3 alone, and
        // "Red" by "Kai" with files 4 and 5. The largest files, 0 and 5, are mp3, so a flac on top
        // can only come from a typed file type.
        const struct {
            const char16_t* pszPath;
            const char16_t* pszAlbum;
            const char16_t* pszArtist;
            int64_t nSize;
        } kFiles[] = {
            {u"/f/a1.mp3", u"Blue", u"Kai", 50}, {u"/f/a2.flac", u"Blue", u"Kai", 10},
            {u"/f/a3.mp3", u"Blue", u"Kai", 20}, {u"/f/b1.mp3", u"Blue", u"Lena", 10},
            {u"/f/c1.flac", u"Red", u"Kai", 10}, {u"/f/c2.mp3", u"Red", u"Kai", 90},
        };
        for (const auto& file : kFiles) {
            CMediaFile* pFile = AddFile(file.pszPath, file.nSize);
            pFile->SetString(u"Album", file.pszAlbum, false);
            pFile->SetString(u"Artist", file.pszArtist, false);
            m_apFiles.push_back(pFile);
            m_spList->Append(pFile->GetKey());
        }
    }
    void TearDown() override
    {
        // An empty responder replaces the one that points to this fixture, before the fixture is
        // destroyed.
        SetMessageBoxResponder({});
        CStackTest::TearDown();
    }

    // Returns what StackByFields returns: false when the user cancelled, otherwise true.
    bool Stack()
    {
        CWStringArray aFields;
        aFields.Add(u"Album");
        aFields.Add(u"Artist");
        CFileStackHelper helper(&Db());
        return helper.StackByFields(aFields, *m_spList);
    }
    CMediaFile* File(int i) const { return m_apFiles[size_t(i)]; }

    std::vector<SMessageBoxRequest> m_aRequests;
    int m_nQuestionAnswer = IDNO;
    int m_nPromptAnswer = IDOK;
    std::u16string m_strTyped;
    std::vector<CMediaFile*> m_apFiles;
    std::unique_ptr<CMediaInfoArray> m_spList;
};

TEST_F(StackByFieldsTest, OneStackPerAlbumAndArtist)
{
    EXPECT_TRUE(Stack());
    ExpectStack(File(0), {File(1), File(2)}, true);
    // A group of one file makes no stack.
    ExpectUnstacked(File(3));
    ExpectStack(File(5), {File(4)}, true);
    ASSERT_EQ(1u, m_aRequests.size()) << "No: every group stacked without asking again";
    EXPECT_EQ(u"Would you like to set a specific file type as the Stack Top?", m_aRequests[0].m_strText);
    EXPECT_EQ(u"Stack Top", m_aRequests[0].m_strCaption);
    EXPECT_EQ(MB_YESNOCANCEL, m_aRequests[0].m_nButtonSet);
    EXPECT_EQ(IDNO, m_aRequests[0].m_nDefaultResult);
}

// Cancel comes too late for the first group, which is still stacked with its largest file on top;
// the groups after it are left alone.
TEST_F(StackByFieldsTest, CancelKeepsTheFirstGroupOnly)
{
    m_nQuestionAnswer = IDCANCEL;
    EXPECT_FALSE(Stack());
    EXPECT_EQ(1u, m_aRequests.size());
    // The groups come sorted: "Blue" by "Kai" first.
    ExpectStack(File(0), {File(1), File(2)}, true);
    for (int i : {3, 4, 5})
        ExpectUnstacked(File(i));
}

TEST_F(StackByFieldsTest, TypedFileTypeBecomesTheTop)
{
    struct SCase {
        int nPromptAnswer;
        bool bTypeUsed;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {IDOK, true, "a confirmed type picks each group's top"},
        {IDCANCEL, false, "a closed box names no type, whatever was typed"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The second case needs unstacked files: a file that is already a top stays one, so the
        // flac tops of the first case would otherwise survive.
        CFileStackHelper(&Db()).UnstackFiles(*m_spList);
        m_aRequests.clear();
        m_nQuestionAnswer = IDYES;
        m_nPromptAnswer = c.nPromptAnswer;
        // The records hold the type in lower case, so this also shows that case does not matter.
        m_strTyped = u"FLAC";
        EXPECT_TRUE(Stack());
        ASSERT_EQ(2u, m_aRequests.size());
        EXPECT_TRUE(m_aRequests[1].m_bPrompt);
        EXPECT_EQ(u"Please enter the filetype to be set as the top file?", m_aRequests[1].m_strText);
        EXPECT_EQ(u"", m_aRequests[1].m_strCaption);
        EXPECT_EQ(u"mp3", m_aRequests[1].m_strDefaultInput) << "the first file's type";
        if (c.bTypeUsed) {
            // The typed type beats size: file 1 has 10 against 50 for file 0, and file 4 has 10
            // against 90 for file 5.
            ExpectStack(File(1), {File(0), File(2)}, true);
            ExpectStack(File(4), {File(5)}, true);
        } else {
            // Without a type the largest file leads again, as after answering No.
            ExpectStack(File(0), {File(1), File(2)}, true);
            ExpectStack(File(5), {File(4)}, true);
        }
    }
}

} // namespace
