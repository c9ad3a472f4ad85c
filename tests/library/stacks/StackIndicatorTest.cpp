// The stack indicator of the file views: roles, icons, sort order, tooltips, and the overlay
// in the corner of a thumbnail with its hit test.

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "library/stacks/StackIndicator.h"
#include "StackRecordsFixture.h"
#include "system/folders/Folders.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/Image.h"
#include "system/tools/SmallIcons.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// The same colours as GetPixel returns them: alpha in the top byte, then red, green and blue.
// RGB() puts red in the lowest byte instead, so kRed is 0x0000FF while the opaque red pixel is
// 0xFFFF0000.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueRed = 0xFFFF0000;

// Starts each test with a collapsed stack of three named files and one file outside, and registers
// icon numbers for the three stack roles.
class CStackIndicatorTest : public CStackRecordsTest {
protected:
    void SetUp() override
    {
        CStackRecordsTest::SetUp();
        // The three numbers differ so that a test can tell from the icon which role was looked up.
        GetSmallIconHelper().RegisterIcon(u"SmallThumbStackMember", 31);
        GetSmallIconHelper().RegisterIcon(u"SmallThumbStackTopExpanded", 32);
        GetSmallIconHelper().RegisterIcon(u"SmallThumbStackTopCollapsed", 33);
        m_pOutside = AddNamed(u"Outside");
        m_pTop = AddNamed(u"Top");
        m_pMember = AddNamed(u"Member");
        m_pOther = AddNamed(u"Other member");
        MakeStack(m_pTop, {m_pMember, m_pOther}, true);
    }
    void TearDown() override
    {
        // The icon helper is reached through a global function and outlives the fixture, so its
        // registrations are removed here.
        GetSmallIconHelper().Clear();
        CStackRecordsTest::TearDown();
    }

    // A collapsed-stack overlay whose left half is magenta: only its right half shows. Its
    // path, empty when it could not be written.
    static CWString WriteCollapsedOverlay()
    {
        const CWString strFolder = GetApplicationDataFolder() + u"Data/Custom Resources/";
        std::filesystem::create_directories(strFolder.ToUtf8());
        const CWString strOverlay = strFolder + u"StackOverlay.png";
        std::unique_ptr<CVXImage> spOverlay = CreateVXImage();
        const RECT rcLeft{0, 0, 5, 10};
        // The chain stops at the first failure, including a null image, and the function then
        // returns an empty path. The rectangle's right edge is exclusive: columns 0 to 4 turn
        // magenta and 5 to 9 stay red.
        const bool bWritten = spOverlay && spOverlay->CreateBlank(10, 10, kRed, 255) &&
                              spOverlay->FillRect(&rcLeft, kMagenta) && spOverlay->SavePng(strOverlay.View());
        return bWritten ? strOverlay : CWString();
    }

    CMediaFile* m_pOutside = nullptr;
    CMediaFile* m_pTop = nullptr;
    CMediaFile* m_pMember = nullptr;
    CMediaFile* m_pOther = nullptr;
};

TEST_F(CStackIndicatorTest, RolesAndTheirIcons)
{
    CStackIndicator indicator(&Db());
    CMediaFile* pAggregate = FileMap().CreateFile(kSourceAggregate, kSavedInLibrary);
    // The record names itself as its top, just as a real top does, yet the table expects no role
    // for it because it is an aggregate.
    pAggregate->SetInt64(u"Stack Top", pAggregate->GetKey(), false);
    CMediaFile* pExpanded = AddNamed(u"Expanded top");
    CMediaFile* pExpandedMember = AddNamed(u"Expanded member");
    MakeStack(pExpanded, {pExpandedMember}, false);
    // Any view other than 0 reads as collapsed.
    m_pTop->SetInt64(u"Stack View", 2, false);

    const struct {
        CMediaFile* pFile;
        int nRole;
        int nIcon;
    } cases[] = {
        {m_pOutside, kStackRoleNone, -1},       {pAggregate, kStackRoleNone, -1},     {m_pMember, kStackRoleMember, 31},
        {pExpanded, kStackRoleExpandedTop, 32}, {m_pTop, kStackRoleCollapsedTop, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pFile->GetString(u"Name").ToUtf8());
        EXPECT_EQ(c.nRole, CStackIndicator::GetStackRole(c.pFile));
        EXPECT_EQ(c.nIcon, indicator.GetRoleIcon(c.pFile->GetKey()));
    }
    EXPECT_EQ(kStackRoleNone, CStackIndicator::GetStackRole(nullptr));
    // A key without a record gives no icon, just as a null file gives no role.
    EXPECT_EQ(-1, indicator.GetRoleIcon(9999));
}

// A library without the stack fields: a missing field would read 0, which is no file key.
class CStackIndicatorPlainTest : public CLibraryTest {};

TEST_F(CStackIndicatorPlainTest, ALibraryWithoutStackFieldsHasNoStacks)
{
    CMediaFile* pFile = AddRecord();
    EXPECT_EQ(kStackRoleNone, CStackIndicator::GetStackRole(pFile));
    EXPECT_EQ(u"", CStackIndicator::GetStackDescription(pFile));
}

// CompareStackRoles orders by role alone: outside files, then members, then tops. Equal results
// leave the order to the caller's sort.
TEST_F(CStackIndicatorTest, SortingByRolePutsOutsideFilesFirstAndMembersBeforeTheirTop)
{
    CMediaFile* pTopB = AddNamed(u"Top B");
    CMediaFile* pMemberB = AddNamed(u"Member B");
    MakeStack(pTopB, {pMemberB}, true);
    const struct {
        CMediaFile* pA;
        CMediaFile* pB;
        int nAscending;
    } cases[] = {
        {m_pOutside, m_pMember, -1},
        {m_pTop, m_pOutside, 1},
        {m_pMember, m_pTop, -1},
        {m_pTop, m_pMember, 1},
        {m_pMember, m_pOther, 0},
        // Files of different stacks keep their order.
        {m_pMember, pTopB, 0},
        {pTopB, m_pMember, 0},
        {m_pOutside, m_pOutside, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pA->GetString(u"Name").ToUtf8() + " vs " + c.pB->GetString(u"Name").ToUtf8());
        // 7 is none of the expected results, so a comparison that returned true without writing
        // its result would be caught.
        int nResult = 7;
        ASSERT_TRUE(CStackIndicator::CompareStackRoles(c.pA, c.pB, true, nResult));
        EXPECT_EQ(c.nAscending, nResult);
        ASSERT_TRUE(CStackIndicator::CompareStackRoles(c.pA, c.pB, false, nResult));
        // Descending order negates the result: -1 becomes 1, and a tie stays 0.
        EXPECT_EQ(-c.nAscending, nResult);
    }
    int nUntouched = 7;
    // With a null file on either side the comparison returns false and leaves the result variable
    // as it was.
    EXPECT_FALSE(CStackIndicator::CompareStackRoles(m_pTop, nullptr, true, nUntouched));
    EXPECT_FALSE(CStackIndicator::CompareStackRoles(nullptr, m_pTop, true, nUntouched));
    EXPECT_EQ(7, nUntouched);
}

TEST_F(CStackIndicatorTest, TooltipLines)
{
    CMediaFile* pExpanded = AddNamed(u"Expanded top");
    CMediaFile* pExpandedMember = AddNamed(u"Expanded member");
    MakeStack(pExpanded, {pExpandedMember}, false);
    CMediaFile* pOrphan = AddNamed(u"Orphan");
    // No record has this key, so the file points to a top that cannot be found.
    pOrphan->SetInt64(u"Stack Top", 9999, false);
    CMediaFile* pLonelyTop = AddNamed(u"Lonely top");
    // A top whose "Stack Files" is empty gets the same text as a member without a top.
    MakeStack(pLonelyTop, {}, true);

    // The counts include the top: two members and their top read as 3 items, and one member with
    // its top as 2. The member's line also names the top through its "Name" field.
    const struct {
        CMediaFile* pFile;
        const char16_t* pszText;
    } cases[] = {
        {m_pTop, u"This is a stack of 3 items.\n"},
        {pExpanded, u"This is the top file of a 2 item stack.\n"},
        {m_pMember, u"Stack member.  (Stack Top: Top.  3 items in stack)\n"},
        {pOrphan, u"Stack member of a broken stack.\n"},
        {pLonelyTop, u"Stack member of a broken stack.\n"},
        {m_pOutside, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pFile->GetString(u"Name").ToUtf8());
        EXPECT_EQ(CWString(c.pszText), CStackIndicator::GetStackDescription(c.pFile));
    }
}

TEST_F(CStackIndicatorTest, HitTestCoversTheTopRightFifthOfThePicture)
{
    CStackIndicator indicator(&Db());
    const RECT rcPicture{0, 0, 100, 80};
    const RECT rcOverlay = CStackIndicator::GetOverlayRect(rcPicture);
    // A fifth of 100 by 80 is 20 by 16. The overlay keeps one pixel from the right and top edges,
    // so its left is 100 - 20 - 1 = 79.
    EXPECT_EQ(79, rcOverlay.left);
    EXPECT_EQ(1, rcOverlay.top);
    EXPECT_EQ(20, rcOverlay.right - rcOverlay.left);
    EXPECT_EQ(16, rcOverlay.bottom - rcOverlay.top);

    // Right and bottom are exclusive: 79 + 20 = 99 and 1 + 16 = 17, so (98, 16) is the last point
    // that hits, while x = 99 or y = 17 misses.
    const struct {
        int nX;
        int nY;
        bool bHit;
    } cases[] = {
        {79, 1, true}, {98, 16, true}, {99, 1, false}, {78, 1, false}, {79, 0, false}, {79, 17, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nX << "," << c.nY);
        EXPECT_EQ(c.bHit ? kStackRoleCollapsedTop : kStackRoleNone,
                  indicator.HitTest(rcPicture, m_pTop->GetKey(), c.nX, c.nY));
        // The same point of a picture placed elsewhere.
        const RECT rcMoved{40, 30, 140, 110};
        // Picture and point both move by (40, 30), so the answer may not change. A hit returns the
        // role of the file, here a member instead of a collapsed top.
        EXPECT_EQ(c.bHit ? kStackRoleMember : kStackRoleNone,
                  indicator.HitTest(rcMoved, m_pMember->GetKey(), c.nX + 40, c.nY + 30));
    }
    // (80, 2) lies inside the overlay's rectangle, but a file without a role has no overlay to
    // hit.
    EXPECT_EQ(kStackRoleNone, indicator.HitTest(rcPicture, m_pOutside->GetKey(), 80, 2));
}

TEST_F(CStackIndicatorTest, OverlayIsDrawnOnceLoadedWithMagentaTransparent)
{
    const CWString strOverlay = WriteCollapsedOverlay();
    ASSERT_TRUE(strOverlay.IsNotEmpty());
    // Each drawing gets a fresh white picture, so red left by an earlier drawing cannot pass for a
    // new one.
    auto newTarget = [] {
        std::unique_ptr<CVXImage> spTarget = CreateVXImage();
        EXPECT_TRUE(spTarget->CreateBlank(100, 80, kWhite, 255));
        return spTarget;
    };
    CStackIndicator indicator(&Db());
    const RECT rcPicture{0, 0, 100, 80};

    std::unique_ptr<CVXImage> spTarget = newTarget();
    indicator.DrawOverlay(m_pTop->GetKey(), *spTarget, rcPicture);
    // The 10 by 10 overlay is stretched to 20 by 16 at (79, 1). Its magenta half covers x 79 to 88
    // and its red half 89 to 98, so x = 95 is red and x = 82 keeps the white below. The point at y
    // = 20 lies under the overlay, which ends before 17.
    EXPECT_EQ(kOpaqueRed, spTarget->GetPixel(95, 8));
    EXPECT_EQ(kOpaqueWhite, spTarget->GetPixel(82, 8));
    EXPECT_EQ(kOpaqueWhite, spTarget->GetPixel(95, 20));

    // The image stays loaded once its file is gone.
    std::filesystem::remove(strOverlay.ToUtf8());
    spTarget = newTarget();
    indicator.DrawOverlay(m_pTop->GetKey(), *spTarget, rcPicture);
    EXPECT_EQ(kOpaqueRed, spTarget->GetPixel(95, 8));

    // A member overlay that cannot be read (a damaged custom one, found before the shipped
    // one), and a file outside stacks, which has none: nothing is drawn.
    std::ofstream((GetApplicationDataFolder() + u"Data/Custom Resources/StackMemberOverlay.png").ToUtf8())
        << "not a picture";
    // The stream above is a temporary that closes at the end of its statement, so the damaged file
    // is complete on disk before the first drawing. Its folder exists because
    // WriteCollapsedOverlay created it.
    for (CMediaFile* pFile : {m_pMember, m_pOutside}) {
        spTarget = newTarget();
        indicator.DrawOverlay(pFile->GetKey(), *spTarget, rcPicture);
        EXPECT_EQ(kOpaqueWhite, spTarget->GetPixel(95, 8));
    }
    EXPECT_EQ(nullptr, indicator.GetOverlayImage(kStackRoleMember));
    EXPECT_EQ(nullptr, indicator.GetOverlayImage(kStackRoleNone));
}

// Several threads may ask for an overlay before it has been loaded, and they must get the same
// image object.
TEST_F(CStackIndicatorTest, ThreadsDrawingAtOnceShareOneOverlay)
{
    ASSERT_TRUE(WriteCollapsedOverlay().IsNotEmpty());
    CStackIndicator indicator(&Db());
    // One slot per thread: each writes only its own element and the vector is not resized, so the
    // test needs no lock.
    std::vector<const CVXImage*> apSeen(4, nullptr);
    std::vector<std::thread> aThreads;
    // The index is captured by value because the loop goes on changing it while the thread runs.
    for (size_t i = 0; i < apSeen.size(); ++i)
        aThreads.emplace_back([&, i] { apSeen[i] = indicator.GetOverlayImage(kStackRoleCollapsedTop); });
    // The slots may be read only after the joins; until then a thread could still be writing.
    for (std::thread& thread : aThreads)
        thread.join();
    // Checked first because four null pointers would also be equal to each other.
    ASSERT_NE(nullptr, apSeen[0]);
    for (const CVXImage* pSeen : apSeen)
        EXPECT_EQ(apSeen[0], pSeen);
}

} // namespace
