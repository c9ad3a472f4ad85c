/*
 * Checks stacks of files, where one record is the top and the others are its members. The link is
 * stored on both sides: the top lists its members in "Stack Files", and a member names its top in
 * "Stack Top". The helper usually loads one stack, through any file in it, and then changes the
 * loaded stack, so most tests call LoadStack before a change and compare the records afterwards.
 * Some calls find the stack from the file or list they are given. The last group goes through the
 * records and the media database instead, where setting a value, renaming or removing a file must
 * keep the stacks in step.
 */
#include <gtest/gtest.h>

#include "library/fields/FieldArray.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "StackTestSupport.h"
#include "system/settings/SettingsKey.h"

namespace {

using FileStackTest = CStackTest;

// A stack can list a file that is gone. Loading leaves it out of the loaded members in both modes;
// the flag decides whether the top's stored list is rewritten too.
TEST_F(FileStackTest, LoadDropsMissingMembersOnlyWhenRepairing)
{
    for (const bool bNoRepair : {true, false}) {
        SCOPED_TRACE(bNoRepair ? "no repair" : "repair");
        CMediaFile* pTop = AddFile(u"/p/top.jpg");
        CMediaFile* p5 = AddFile(u"/p/a.jpg");
        CMediaFile* p7 = AddFile(u"/p/b.jpg");
        CMediaFile* p9 = AddFile(u"/p/c.jpg");
        MakeStack(pTop, {p5, p7, p9}, true);
        const CWString strBefore = pTop->GetString(u"Stack Files");
        // The key is taken before the removal and serves later to load the stack through this
        // member and to look the record up again.
        const int n9 = p9->GetKey();
        // Removes the record straight from the map, leaving its key in the top's list.
        // RemoveFileAbsolute, used in RemovedFileLeavesItsStack, would take the file out of its
        // stack as well.
        FileMap().RemoveFile(p7, true);

        CFileStackHelper helper(&Db());
        EXPECT_EQ(1, helper.LoadStack(n9, bNoRepair)) << "a member loads its top's stack";
        EXPECT_EQ(pTop->GetKey(), helper.GetTopKey());
        EXPECT_EQ(1, helper.GetView());
        EXPECT_EQ(2, helper.GetMembers().GetCount());
        EXPECT_TRUE(helper.GetMembers().Contains(p5->GetKey()));
        EXPECT_TRUE(helper.GetMembers().Contains(n9));
        // Without repair the stored text still names the missing file, so it equals the text from
        // before; with repair the top lists the two remaining members.
        if (bNoRepair)
            EXPECT_EQ(strBefore, pTop->GetString(u"Stack Files"));
        else
            ExpectStack(pTop, {p5, FileMap().GetFile(n9)}, true);
    }
}

// Nothing to load is an ordinary result, reported as 0. The helper then has no top, shown as -1,
// and the calls that work on a loaded stack return 0 as well.
TEST_F(FileStackTest, LoadWithoutStackOrTopGivesNothing)
{
    CMediaFile* pLone = AddFile(u"/p/lone.mp3");
    CMediaFile* pOrphan = AddFile(u"/p/orphan.mp3");
    // The orphan names a top for which there is no record, as can be left behind when a top
    // disappears.
    pOrphan->SetInt64(u"Stack Top", 999, false);
    CFileStackHelper helper(&Db());
    EXPECT_EQ(0, helper.LoadStack(pLone->GetKey(), false));
    EXPECT_EQ(-1, helper.GetTopKey());
    EXPECT_EQ(0, helper.LoadStack(pOrphan->GetKey(), false));
    EXPECT_EQ(0, helper.LoadStack(12345, false)) << "no record";
    EXPECT_EQ(0, helper.RemoveFileFromStack(pLone)) << "no top loaded";
    EXPECT_EQ(0, helper.SetFieldOnMembers(u"Album", u"X", false));
    EXPECT_EQ(0, helper.ChooseTopByLargestFile());
    EXPECT_EQ(0, helper.ChooseTopByImageRule());
    // A null list stands for the loaded stack, and here there is none.
    EXPECT_EQ(0, helper.SetStacksView(nullptr, 1));
    EXPECT_EQ(u"[]", helper.DescribeStack());
}

// Writing the loaded stack with a member as its top swaps the roles: the former top joins the
// members, and the new top leaves the member list so that it is not held twice.
TEST_F(FileStackTest, WriteStackOfMemberMakesFormerTopAMember)
{
    CMediaFile* pTop = AddFile(u"/p/t.jpg");
    CMediaFile* pA = AddFile(u"/p/a.jpg");
    CMediaFile* pB = AddFile(u"/p/b.jpg");
    MakeStack(pTop, {pA, pB}, true);
    CFileStackHelper helper(&Db());
    ASSERT_EQ(1, helper.LoadStack(pA->GetKey(), false));
    EXPECT_EQ(1, helper.WriteStack(pA));
    ExpectStack(pA, {pTop, pB}, true);
    EXPECT_EQ(pA->GetKey(), helper.GetTopKey());
    EXPECT_EQ(2, helper.GetMembers().GetCount()) << "the new top is no member";
    // The description lists the members first and the top last. With the keys 1, 2 and 3 for t, a
    // and b, it reads "[1],[3],[2]" after the swap.
    EXPECT_EQ(CWString::FormatNew(u"[%d],[%d],[%d]", pTop->GetKey(), pB->GetKey(), pA->GetKey()),
              helper.DescribeStack());
    EXPECT_TRUE(helper.IsStacked(pTop, true));
    EXPECT_FALSE(helper.IsStacked(AddFile(u"/p/x.jpg"), true));
    EXPECT_EQ(0, helper.WriteStack(nullptr));
}

// A stack needs at least two files. Whenever a removal leaves one, that file must lose its stack
// fields too, whether it was the top or a member.
TEST_F(FileStackTest, RemoveFileFromStack)
{
    struct SCase {
        int nFiles;   // the top and its members
        int nRemoved; // 0: the top
        const char* szWhy;
    };
    const SCase kCases[] = {
        {2, 0, "the top of a two-file stack leaves the other file outside any stack"},
        {3, 0, "the first member becomes the top"},
        {3, 2, "a member leaves, the rest stays"},
        {2, 1, "the last member leaves: the top is alone and leaves too"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::vector<CMediaFile*> apFiles;
        for (int i = 0; i < c.nFiles; ++i)
            apFiles.push_back(AddFile(CWString::FormatNew(u"/r/%d.jpg", i)));
        // The members are passed as a braced list of fixed length, hence one call for each stack
        // size.
        if (c.nFiles == 2)
            MakeStack(apFiles[0], {apFiles[1]}, true);
        else
            MakeStack(apFiles[0], {apFiles[1], apFiles[2]}, true);
        CMediaFile* pRemoved = apFiles[size_t(c.nRemoved)];
        CFileStackHelper helper(&Db());
        // Loading goes through the very file to be removed, so it starts from the top in some
        // cases and from a member in others.
        ASSERT_EQ(1, helper.LoadStack(pRemoved->GetKey(), false));
        EXPECT_EQ(1, helper.RemoveFileFromStack(pRemoved));
        ExpectUnstacked(pRemoved);
        std::vector<CMediaFile*> apLeft = apFiles;
        // The rest keeps its order, so its first file is the expected top. Removing index 0 of
        // three leaves files 1 and 2, and file 1 takes over; removing index 2 leaves file 0 as the
        // top.
        apLeft.erase(apLeft.begin() + c.nRemoved);
        if (apLeft.size() == 1)
            ExpectUnstacked(apLeft[0]);
        else
            ExpectStack(apLeft[0], {apLeft[1]}, true);
    }
}

// A JPEG with content beats a RAW file whatever their sizes; a RAW wins when no JPEG competes.
TEST_F(FileStackTest, ChooseTopByImageRule)
{
    struct SFile {
        const char16_t* pszPath;
        int64_t nSize;
    };
    struct SCase {
        SFile top;
        SFile member;
        int nWinner; // 0 the top, 1 the member
        const char* szWhy;
    };
    // The walk meets the files in key order here (small keys), the top first.
    const SCase kCases[] = {
        {{u"/i/a.CR2", 500}, {u"/i/a.jpg", 0}, 0, "an empty JPEG does not compete: the RAW is the fallback"},
        {{u"/i/a.cr2", 500}, {u"/i/a.jpg", 10}, 1, "a JPEG with a size wins over the RAW"},
        {{u"/i/a.nef", 500}, {u"/i/b.dng", 10}, 1, "the second RAW competes, whatever the sizes"},
        {{u"/i/a.jpg", 10}, {u"/i/b.jpg", 10}, 0, "of equal sizes the first stays"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pTop = AddFile(c.top.pszPath, c.top.nSize, u"Image");
        CMediaFile* pMember = AddFile(c.member.pszPath, c.member.nSize, u"Image");
        MakeStack(pTop, {pMember}, true);
        CFileStackHelper helper(&Db());
        ASSERT_EQ(1, helper.LoadStack(pTop->GetKey(), false));
        // The result is 1 even when the chosen file was already the top, so it does not tell
        // whether anything changed.
        EXPECT_EQ(1, helper.ChooseTopByImageRule());
        if (c.nWinner == 0)
            ExpectStack(pTop, {pMember}, true);
        else
            ExpectStack(pMember, {pTop}, true);
        // The next case uses some of the same paths again, so the stack fields must be gone by
        // then.
        helper.DissolveStack();
    }
}

// The sizes are 10, 90 and 90. A file has to be larger than the best so far to replace it, so the
// first of the two with 90 wins. The stack stays expanded.
TEST_F(FileStackTest, ChooseTopByLargestFile)
{
    CMediaFile* pTop = AddFile(u"/a/1.mp3", 10);
    CMediaFile* pBig = AddFile(u"/a/2.flac", 90);
    CMediaFile* pSame = AddFile(u"/a/3.flac", 90);
    MakeStack(pTop, {pBig, pSame}, false);
    CFileStackHelper helper(&Db());
    ASSERT_EQ(1, helper.LoadStack(pTop->GetKey(), false));
    EXPECT_EQ(1, helper.ChooseTopByLargestFile());
    ExpectStack(pBig, {pTop, pSame}, false);
}

TEST_F(FileStackTest, ToggleStackViewHidesAndShowsMembers)
{
    CMediaFile* pTop = AddFile(u"/v/t.jpg");
    CMediaFile* pA = AddFile(u"/v/a.jpg");
    CMediaFile* pB = AddFile(u"/v/b.jpg");
    MakeStack(pTop, {pA, pB}, false);
    // Cleared after the stack is made, so that the later check shows the toggle itself asked for
    // the analysis.
    MFDB().SetAlbumAnalysisPending(false);
    CFileStackHelper helper(&Db());
    // Toggling through a member acts on the whole stack and needs no LoadStack before it.
    EXPECT_EQ(1, helper.ToggleStackView(pA));
    ExpectStack(pTop, {pA, pB}, true);
    EXPECT_TRUE(MFDB().IsAlbumAnalysisPending()) << "members left the library's lists";
    EXPECT_TRUE(CFileStackHelper::IsCollapsed(pTop));
    EXPECT_EQ(1, helper.ToggleStackView(pTop));
    ExpectStack(pTop, {pA, pB}, false);
    EXPECT_TRUE(CFileStackHelper::IsExpanded(pTop));
    EXPECT_EQ(0, helper.ToggleStackView(AddFile(u"/v/lone.jpg")));
}

// A listed file stands for its whole stack, whether it is the top or a member; a file outside any
// stack is passed over.
TEST_F(FileStackTest, SetStacksViewCollapsesEveryListedStack)
{
    CMediaFile* pT1 = AddFile(u"/s/t1.jpg");
    CMediaFile* pM1 = AddFile(u"/s/m1.jpg");
    CMediaFile* pT2 = AddFile(u"/s/t2.jpg");
    CMediaFile* pM2 = AddFile(u"/s/m2.jpg");
    CMediaFile* pLone = AddFile(u"/s/lone.jpg");
    MakeStack(pT1, {pM1}, false);
    MakeStack(pT2, {pM2}, false);
    CFileStackHelper helper(&Db());
    const CMediaInfoArray list = List({pM1, pT2, pLone});
    EXPECT_EQ(1, helper.SetStacksView(&list, 1));
    ExpectStack(pT1, {pM1}, true);
    ExpectStack(pT2, {pM2}, true);
    ExpectUnstacked(pLone);
    // The call with the list leaves the last stack it handled loaded, here that of the second top.
    // The null list then expands that one.
    EXPECT_EQ(1, helper.SetStacksView(nullptr, 0)) << "the loaded stack";
    ExpectStack(pT2, {pM2}, false);
}

// Adding needs a loaded stack and a file not yet in it. The top and a present member are refused
// with 0, which keeps a key from being listed twice.
TEST_F(FileStackTest, AddToStackAndDissolve)
{
    CMediaFile* pTop = AddFile(u"/d/t.jpg");
    CMediaFile* pA = AddFile(u"/d/a.jpg");
    CMediaFile* pNew = AddFile(u"/d/new.jpg");
    MakeStack(pTop, {pA}, true);
    CFileStackHelper helper(&Db());
    EXPECT_EQ(0, helper.AddToStack(pNew)) << "no stack loaded";
    ASSERT_EQ(1, helper.LoadStack(pTop->GetKey(), false));
    EXPECT_EQ(0, helper.AddToStack(pTop));
    EXPECT_EQ(0, helper.AddToStack(pA));
    EXPECT_EQ(1, helper.AddToStack(pNew));
    ExpectStack(pTop, {pA, pNew}, true);
    // Dissolving clears the top and the members, including the one just added, and the helper
    // forgets the stack.
    helper.DissolveStack();
    for (CMediaFile* pFile : {pTop, pA, pNew})
        ExpectUnstacked(pFile);
    EXPECT_EQ(-1, helper.GetTopKey());
}

// These questions are answered from the file's own record, without loading a stack.
TEST_F(FileStackTest, FileQueries)
{
    CMediaFile* pTop = AddFile(u"/q/t.jpg");
    CMediaFile* pA = AddFile(u"/q/a.jpg");
    CMediaFile* pLone = AddFile(u"/q/lone.jpg");
    MakeStack(pTop, {pA}, true);
    CFileStackHelper helper(&Db());
    EXPECT_TRUE(CFileStackHelper::IsStackTop(pTop));
    EXPECT_FALSE(CFileStackHelper::IsStackTop(pA));
    EXPECT_FALSE(CFileStackHelper::IsStackTop(pLone));
    EXPECT_TRUE(helper.IsStacked(pA, false));
    EXPECT_FALSE(helper.IsStacked(pLone, false));
    EXPECT_FALSE(CFileStackHelper::IsCollapsed(pLone));
    // A null file counts as expanded, so a caller that has to tell it from a real top must check
    // for null itself.
    EXPECT_TRUE(CFileStackHelper::IsExpanded(nullptr));
    // The type is compared ignoring case but as a whole: "CR2" matches, while "raw2" and "cr3" do
    // not.
    for (const char16_t* pszType : {u"CR2", u"nef", u"rw2", u"X3F"})
        EXPECT_TRUE(CFileStackHelper::IsRawCameraFileType(pszType)) << CWString(pszType).ToUtf8();
    for (const char16_t* pszType : {u"jpg", u"", u"cr3", u"raw2"})
        EXPECT_FALSE(CFileStackHelper::IsRawCameraFileType(pszType)) << CWString(pszType).ToUtf8();
}

TEST_F(FileStackTest, StatisticsAndAppendStack)
{
    CMediaFile* pTop = AddFile(u"/l/t.jpg");
    CMediaFile* pA = AddFile(u"/l/a.jpg");
    CMediaFile* pB = AddFile(u"/l/b.jpg");
    CMediaFile* pLone = AddFile(u"/l/lone.jpg");
    CMediaFile* pStray = AddFile(u"/l/stray.jpg");
    MakeStack(pTop, {pA, pB}, true);
    pStray->SetInt64(u"Stack Top", pTop->GetKey(), false); // names the top, but is not listed by it
    CFileStackHelper helper(&Db());
    // Starting from -1 shows that the four results are really written, including the zeros for a
    // null list.
    int nStacked = -1, nTops = -1, nStacks = -1, nUnstacked = -1;
    const CMediaInfoArray mixed = List({pA, pTop, pLone, pB});
    helper.GetStackStatistics(&mixed, nStacked, nTops, nStacks, nUnstacked);
    // Of the four listed files three belong to the stack, one of them is its top, they form one
    // stack, and one file stands alone.
    EXPECT_EQ((std::vector<int>{3, 1, 1, 1}), (std::vector<int>{nStacked, nTops, nStacks, nUnstacked}));
    helper.GetStackStatistics(nullptr, nStacked, nTops, nStacks, nUnstacked);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{nStacked, nTops, nStacks, nUnstacked}));

    CMediaInfoArray list(&Db());
    // The stack is found through a member, and what is added follows the top's list. The stray
    // file names this top but is not listed by it, so three keys come back and not four.
    EXPECT_EQ(1, helper.AppendStack(pB, list));
    const std::vector<int> anKeys = ListKeys(list);
    ASSERT_EQ(3u, anKeys.size());
    EXPECT_EQ(pTop->GetKey(), anKeys[0]) << "the top first";
    // The order of the members after the top is left open, so the two keys are sorted before
    // comparing.
    EXPECT_EQ(KeysOf({pA, pB}), std::vector<int>({std::min(anKeys[1], anKeys[2]), std::max(anKeys[1], anKeys[2])}));
    EXPECT_EQ(0, helper.AppendStack(pLone, list));
    EXPECT_EQ(0, helper.AppendStack(nullptr, list));
    // The former top now names another file as its own top. Following the member to it no longer
    // leads to a valid stack.
    pTop->SetInt64(u"Stack Top", pA->GetKey(), false);
    EXPECT_EQ(0, helper.AppendStack(pB, list)) << "a top that is no top";
    // The failed calls must leave the list as it was, with the three keys from the first one.
    EXPECT_EQ(3, list.GetCount());
}

// Reduces a list to one file for each stack and leaves the stored stacks alone. The top is
// preferred wherever it stands; otherwise the first listed member represents its stack. The
// remaining files keep their order.
TEST_F(FileStackTest, CollapseListToStacks)
{
    CMediaFile* pTop = AddFile(u"/c/t.jpg");
    CMediaFile* pA = AddFile(u"/c/a.jpg");
    CMediaFile* pB = AddFile(u"/c/b.jpg");
    CMediaFile* pX = AddFile(u"/c/x.jpg");
    MakeStack(pTop, {pA, pB}, false);
    struct SCase {
        std::vector<CMediaFile*> apIn;
        std::vector<CMediaFile*> apOut;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{pA, pTop, pX}, {pTop, pX}, "a member of a listed top goes"},
        {{pA, pB}, {pA}, "the first member stands for a top not listed"},
        {{pX, pB, pA, pTop}, {pX, pTop}, "the top wins wherever it stands"},
        {{pX}, {pX}, "files outside stacks stay"},
    };
    CFileStackHelper helper(&Db());
    // The same helper and stack serve the four cases, which works because the call changes the
    // list and not the records.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaInfoArray list(&Db());
        for (CMediaFile* pFile : c.apIn)
            list.Append(pFile->GetKey());
        EXPECT_EQ(1, helper.CollapseListToStacks(list));
        std::vector<int> anExpected;
        for (CMediaFile* pFile : c.apOut)
            anExpected.push_back(pFile->GetKey());
        EXPECT_EQ(anExpected, ListKeys(list));
    }
}

// Members follow a moved top in two independent ways: the folder changes if old and new path have
// the same depth, and the name changes if it matched the top's old name without its extension.
TEST_F(FileStackTest, MoveMembersWithTop)
{
    struct SCase {
        const char16_t* pszNewTop;
        const char16_t* pszRaw;
        const char16_t* pszNotes;
        const char* szWhy;
    };
    // In the first case "IMG_1.cr2" gets the new folder and the new name, while "Notes.txt" gets
    // only the folder. In the second the new path is one folder shorter, so folders cannot be
    // matched level by level; the RAW is renamed where it is, and the notes stay untouched.
    const SCase kCases[] = {
        {u"/archive/2019/Beach.jpg", u"/archive/2019/Beach.cr2", u"/archive/2019/Notes.txt", "moved and renamed"},
        {u"/archive/Beach.jpg", u"/photos/2019/Beach.cr2", u"/photos/2019/Notes.txt", "other depth: folders stay"},
        {u"/archive/2019/IMG_1.jpg", u"/archive/2019/IMG_1.cr2", u"/archive/2019/Notes.txt", "name kept"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pTop = AddFile(u"/photos/2019/IMG_1.jpg");
        CMediaFile* pRaw = AddFile(u"/photos/2019/IMG_1.cr2");
        CMediaFile* pNotes = AddFile(u"/photos/2019/Notes.txt");
        MakeStack(pTop, {pRaw, pNotes}, true);
        CFileStackHelper helper(&Db());
        ASSERT_EQ(1, helper.LoadStack(pTop->GetKey(), false));
        // The paths come in as arguments, new before old, and the top's own record is not changed
        // by this test.
        helper.MoveMembersWithTop(c.pszNewTop, u"/photos/2019/IMG_1.jpg");
        EXPECT_EQ(c.pszRaw, pRaw->GetString(u"Filename"));
        EXPECT_EQ(c.pszNotes, pNotes->GetString(u"Filename"));
        // The next case uses the same names.
        for (CMediaFile* pFile : {pTop, pRaw, pNotes})
            FileMap().RemoveFile(pFile, true);
    }
}

// Folders are compared level by level. For the deeper file both leading folders match and are
// replaced, while "raw" and the upper-case extension stay. For the other file "/Photos" does not
// match "/photos" and stays, but its "2019" matches and becomes "2020".
TEST_F(FileStackTest, MoveKeepsDeeperFoldersAndCaseOfNames)
{
    CMediaFile* pTop = AddFile(u"/photos/2019/IMG_1.jpg");
    CMediaFile* pDeep = AddFile(u"/photos/2019/raw/IMG_1.CR2");
    CMediaFile* pOtherCase = AddFile(u"/Photos/2019/IMG_1.xmp");
    MakeStack(pTop, {pDeep, pOtherCase}, true);
    CFileStackHelper helper(&Db());
    ASSERT_EQ(1, helper.LoadStack(pTop->GetKey(), false));
    helper.MoveMembersWithTop(u"/archive/2020/Beach.jpg", u"/photos/2019/IMG_1.jpg");
    EXPECT_EQ(u"/archive/2020/raw/Beach.CR2", pDeep->GetString(u"Filename"));
    EXPECT_EQ(u"/Photos/2020/Beach.xmp", pOtherCase->GetString(u"Filename"))
        << "folder names are case-sensitive: '/Photos' is another folder";
}

// ---- Hooks of the records and the media database

TEST_F(FileStackTest, TopOfCollapsedStackPassesSharedValuesOn)
{
    AddField(u"Private", TypeString, FlagAllMedia | FlagPerFile);
    struct SCase {
        bool bCollapsed;
        const char16_t* pszField;
        bool bMirrored;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, u"Album", true, "a collapsed top's members follow"},
        {true, u"Private", false, "a per-file field stays with the top"},
        {false, u"Album", false, "an expanded stack's files are edited one by one"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pTop = AddFile(u"/m/t.jpg");
        CMediaFile* pA = AddFile(u"/m/a.jpg");
        CMediaFile* pB = AddFile(u"/m/b.jpg");
        MakeStack(pTop, {pA, pB}, c.bCollapsed);
        ASSERT_TRUE(pTop->SetString(c.pszField, u"Summer", true));
        EXPECT_EQ(u"Summer", pTop->GetString(c.pszField));
        for (CMediaFile* pMember : {pA, pB})
            EXPECT_EQ(c.bMirrored ? u"Summer" : u"", pMember->GetString(c.pszField));
        // Writes a different value to a member; if it were passed back, the top would now hold
        // "Winter".
        ASSERT_TRUE(pA->SetString(c.pszField, u"Winter", true));
        EXPECT_EQ(u"Summer", pTop->GetString(c.pszField)) << "a member passes nothing back";
    }
}

// The members move along when the change is made with notification. Without it the top's path
// changes alone, and whoever makes such a change has to deal with the members.
TEST_F(FileStackTest, RenamingCollapsedTopMovesMembers)
{
    for (const bool bNotify : {true, false}) {
        SCOPED_TRACE(bNotify ? "a user's rename" : "the library's own change");
        // A folder for each pass keeps the files of one from meeting those of the other.
        const CWString strFolder = bNotify ? u"/user/" : u"/own/";
        CMediaFile* pTop = AddFile(strFolder + u"IMG_1.jpg");
        CMediaFile* pRaw = AddFile(strFolder + u"IMG_1.cr2");
        MakeStack(pTop, {pRaw}, true);
        ASSERT_TRUE(pTop->SetString(u"Filename", strFolder + u"Beach.jpg", bNotify));
        EXPECT_EQ(strFolder + (bNotify ? u"Beach.cr2" : u"IMG_1.cr2"), pRaw->GetString(u"Filename"));
    }
}

// Removal through the media database repairs the stack on the way: a stack of three goes on with
// two files, and one of two comes to an end.
TEST_F(FileStackTest, RemovedFileLeavesItsStack)
{
    CMediaFile* pTop = AddFile(u"/x/t.jpg");
    CMediaFile* pA = AddFile(u"/x/a.jpg");
    CMediaFile* pB = AddFile(u"/x/b.jpg");
    CMediaFile* pOther = AddFile(u"/x/o.jpg");
    CMediaFile* pTop2 = AddFile(u"/x/t2.jpg");
    MakeStack(pTop, {pA, pB}, true);
    MakeStack(pTop2, {pOther}, true);
    ASSERT_TRUE(MFDB().RemoveFileAbsolute(pA, kRemoveFromLibrary, false));
    ExpectStack(pTop, {pB}, true);
    // The key is taken while the record still exists; after the removal the pointer must not be
    // used, so the check goes through the map.
    const int nTop2 = pTop2->GetKey();
    ASSERT_TRUE(MFDB().RemoveFileAbsolute(pTop2, kRemoveFromLibrary, false));
    EXPECT_EQ(nullptr, FileMap().GetFile(nTop2));
    ExpectUnstacked(pOther);
}

// The upgrade removes stored values equal to the default and runs once for a library. A marker in
// the library's settings makes later runs do nothing.
TEST_F(FileStackTest, UpgradeClearsStoredDefaultsOnce)
{
    CMediaFile* pStored = AddFile(u"/u/a.mp3");
    CMediaFile* pTop = AddFile(u"/u/t.mp3");
    CMediaFile* pMember = AddFile(u"/u/m.mp3");
    MakeStack(pTop, {pMember}, false);
    // A value equal to the default is not stored by a SET: only old libraries hold one.
    CDataHolder* pStore = Fields().FindField(u"Stack Top")->GetDataHolder();
    // Writes through the field's data holder to put the default into storage, which setting the
    // field on the record would not do.
    pStore->SetValue(pStored, u"-1", false, false, true);
    CWString strStored;
    ASSERT_TRUE(pStore->GetStoredText(pStored, &strStored));

    UpgradeStackFields(&Db());
    EXPECT_FALSE(pStore->GetStoredText(pStored, &strStored));
    // Reading still gives -1, now from the field's default instead of a stored text. The real
    // stack beside it must come through unchanged.
    EXPECT_EQ(-1, TopOf(pStored));
    ExpectStack(pTop, {pMember}, false);
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(Db().GetLibrarySettingsPath(), key));
    EXPECT_EQ(1, key.ReadInt(u"Stack Updated", 0));

    // The same value is stored again after the marker is set; that it survives the second call
    // shows the upgrade was skipped and did not merely find nothing to clear.
    pStore->SetValue(pStored, u"-1", false, false, true);
    UpgradeStackFields(&Db());
    EXPECT_TRUE(pStore->GetStoredText(pStored, &strStored)) << "later loads change nothing";
}

} // namespace
