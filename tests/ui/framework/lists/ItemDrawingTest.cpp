/*
 * Tests how a tree list item is laid out and painted: the places of its button, check box, image
 * and text, its estimated width, its colours and its drag picture. Most tests change one setting
 * or flag, ask for the parts again and compare the two results, so they rest on offsets and not on
 * absolute positions. Painting is checked by reading single pixels from an off-screen context or
 * bitmap.
 */
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "ui/framework/lists/ItemDrawing.h"
#include "ui/framework/lists/TreeListCtrl.h"

namespace {

class ItemDrawingTest : public lists_test::CListsTestFixture<VXTreeListCtrl> {
protected:
    // Gives three visible rows in the order leaf, parent, child. The parent is expanded because
    // the tests need a rectangle and a row number for the child.
    void SetUp() override
    {
        lists_test::CListsTestFixture<VXTreeListCtrl>::SetUp();
        CreateList(0);
        VXItemViewUpdate update(*m_spList);
        m_pLeaf = m_spList->InsertItemWithText(nullptr, u"leaf");
        m_pParentItem = m_spList->InsertItemWithText(nullptr, u"parent");
        m_pChild = m_spList->InsertItemWithText(m_pParentItem, u"child");
        m_spList->ExpandItem(m_pParentItem, 1, 0);
    }
    // Computed afresh on each call, so a result taken before a change stays valid as the reference
    // for the one after it.
    VXItemParts Parts(VXViewItem* pItem)
    {
        VXItemParts parts;
        EXPECT_EQ(GetItemParts(*m_spList, pItem, parts), 1);
        return parts;
    }

    VXViewItem* m_pLeaf = nullptr;
    VXViewItem* m_pParentItem = nullptr;
    VXViewItem* m_pChild = nullptr;
};

TEST_F(ItemDrawingTest, PartsLeaveButtonRoomOnlyWhenAsked)
{
    const VXItemParts leaf = Parts(m_pLeaf);
    EXPECT_EQ(leaf.text.left, leaf.item.left + 4) << "no button, no reserved room";
    EXPECT_EQ(leaf.button.Width(), 0);
    m_spList->reserveButtonSpace = 1;
    const VXItemParts reserved = Parts(m_pLeaf);
    // The leaf still has no button. Only its text moves, by the 16 of a button plus the item's
    // gap, to line up with items that have one.
    EXPECT_EQ(reserved.text.left, leaf.text.left + 16 + m_pLeaf->GetButtonGap());

    const VXItemParts parent = Parts(m_pParentItem);
    EXPECT_EQ(parent.button.Width(), 16);
    EXPECT_EQ(parent.button.left, parent.item.left + 4);
    m_spList->SetFlatNested(1);
    // The child has no children of its own, so it is made expandable to get a button at all.
    m_spList->SetExpandable(m_pChild, 1);
    const VXItemParts child = Parts(m_pChild);
    EXPECT_EQ(child.button.right, child.item.right - 4) << "flat nested items have the button on the right";
}

TEST_F(ItemDrawingTest, ChecksAndImagesShiftTheText)
{
    const int nPlain = Parts(m_pLeaf).text.left;
    m_spList->SetShowChecks(1);
    const VXItemParts checked = Parts(m_pLeaf);
    EXPECT_EQ(checked.check.Width(), 16);
    // The 16 of the box plus 4 of space.
    EXPECT_EQ(checked.text.left, nPlain + 20);
    m_pLeaf->m_nImage = 3;
    const VXItemParts image = Parts(m_pLeaf);
    // The image starts where the text did, and pushes the text on by 16 plus the image gap.
    EXPECT_EQ(image.image.left, checked.text.left);
    EXPECT_EQ(image.text.left, checked.text.left + 16 + m_pLeaf->GetImageGap());
}

TEST_F(ItemDrawingTest, DesiredWidthEstimateAndLimit)
{
    // Fixes the estimate: characters x 7 x 1.1, so 100 characters give 770 whatever the font. The
    // desired width adds 44 and stops at 640.
    m_spList->averageCharWidth = 7;
    VXViewItem* pLong = m_spList->InsertItemWithText(nullptr, CWString(std::u16string(100, u'x')));
    EXPECT_EQ(static_cast<VXTreeItem*>(pLong)->MeasureText(false), 770);
    EXPECT_EQ(pLong->GetDesiredWidth(false, false), 640) << "770 + 44 is limited to 640";
    VXViewItem* pShort = m_spList->InsertItemWithText(nullptr, u"abc");
    EXPECT_EQ(pShort->GetDesiredWidth(false, false), 23 + 44) << "3 x 7 x 1.1 rounds to 23";
}

TEST_F(ItemDrawingTest, TextColoursFollowStateAndDisabledBlends)
{
    VXListColours& colours = m_spList->colours;
    colours.text = RGB(0, 0, 0);
    colours.back = RGB(255, 255, 255);
    colours.selectedText = RGB(1, 2, 3);
    colours.hotText = RGB(4, 5, 6);
    EXPECT_EQ(GetItemTextColour(*m_spList, m_pLeaf, true, false), RGB(1, 2, 3));
    EXPECT_EQ(GetItemTextColour(*m_spList, m_pLeaf, false, true), RGB(4, 5, 6));
    EXPECT_EQ(GetItemTextColour(*m_spList, m_pLeaf, false, false), RGB(0, 0, 0));
    // Disabled wins over selected: the item is asked for as selected, yet the blend starts from
    // the plain black text. 255 x 76 / 128 = 151.
    m_pLeaf->m_nFlags |= kItemDisabled;
    const COLORREF cr = GetItemTextColour(*m_spList, m_pLeaf, true, false);
    EXPECT_EQ(cr, RGB(151, 151, 151)) << "76/128 of the way to the background";
}

TEST_F(ItemDrawingTest, AlternateRowsAndTheSelectionLook)
{
    VXListColours& colours = m_spList->colours;
    colours.back = RGB(255, 255, 255);
    colours.alternateRow = RGB(200, 200, 200);
    colours.selection = RGB(0, 0, 255);
    m_spList->alternateRows = 1;
    // The selected child is row 2, an even row, so the three rows show the plain, the alternate
    // and the selection colour.
    m_spList->SelectItem(m_pChild, 0, 1, 0, 0);
    // The list gets the focus so that the selection is painted in its focused look.
    SetFocus(m_spList->GetHwnd());
    Settle();
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(300, 400));
    m_spList->PaintContent(dc, VXRect(0, 0, 300, 400), VXPoint(-1, -1));
    const auto pixelOf = [&](VXViewItem* pItem) {
        const VXItemParts parts = Parts(pItem);
        // Close to the right edge and one pixel below the top, away from the short texts, so the
        // background is what gets read.
        return GetPixel(dc.GetDC(), parts.row.right - 2, parts.row.top + 1);
    };
    EXPECT_EQ(pixelOf(m_pLeaf), RGB(255, 255, 255)) << "row 0";
    EXPECT_EQ(pixelOf(m_pParentItem), RGB(200, 200, 200)) << "row 1 is odd";
    EXPECT_EQ(pixelOf(m_pChild), RGB(0, 0, 255)) << "highlighted rows take the selection look";
}

TEST_F(ItemDrawingTest, OnlyTheCaretIsHighlightedWhenItIsNotSelected)
{
    // The leaf stays selected while the caret moves to the child. Highlighted is therefore not the
    // same as selected, and code that needs one must not ask for the other.
    m_spList->SelectItem(m_pLeaf, 0, 1, 0, 0);
    m_spList->SetCaretItem(m_pChild, 1, 0);
    EXPECT_EQ(m_spList->IsItemHighlighted(m_pChild), 1);
    EXPECT_EQ(m_spList->IsItemHighlighted(m_pLeaf), 0);
}

TEST_F(ItemDrawingTest, RootAndTileStyles)
{
    // These items are not inserted in the list; they only use it for the line height.
    VXRootStyleItem root(m_spList.get());
    VXTileStyleItem tile(m_spList.get());
    const int nLine = m_spList->GetLineHeight();
    // Multiplied before dividing, as integers: a line height of 16 gives 19 x 140 / 100 = 26, and
    // 47 for a tile.
    EXPECT_EQ(root.GetHeight(), (nLine + 3) * 140 / 100);
    EXPECT_EQ(tile.GetHeight(), (nLine + 3) * 250 / 100);
    EXPECT_EQ(tile.IsTile(), 1);
    root.m_nFlags |= kItemNoRow;
    EXPECT_EQ(root.GetHeight(), 0);
}

TEST_F(ItemDrawingTest, DragPictureShowsTheVisibleDraggedRowsOnAKeyColour)
{
    Settle();
    // Writes the dragged items straight into the list, so no mouse drag is needed. The parent
    // between the two is left out on purpose.
    VXItemList& drag = const_cast<VXItemList&>(m_spList->GetDragItems());
    drag = {m_pLeaf, m_pChild};
    VXDragImageInfo info;
    ASSERT_EQ(
        SendMessageW(m_spList->GetHwnd(), VXTreeListCtrl::GetDragImageMessage(), 0, reinterpret_cast<LPARAM>(&info)),
        1);
    ASSERT_NE(info.hbmpDragImage, nullptr);
    EXPECT_EQ(info.crColorKey, kVXDragImageKey);
    const HDC hDC = CreateCompatibleDC(nullptr);
    const HGDIOBJ hOld = SelectObject(hDC, info.hbmpDragImage);
    const VXItemParts leaf = Parts(m_pLeaf);
    const VXItemParts parent = Parts(m_pParentItem);
    // The picture uses the same coordinates as the list. A dragged row covers the key colour,
    // while the gap left by the parent keeps it and so stays transparent.
    EXPECT_NE(GetPixel(hDC, leaf.item.right - 2, leaf.item.top + 1), kVXDragImageKey);
    EXPECT_EQ(GetPixel(hDC, parent.item.right - 2, parent.item.top + 1), kVXDragImageKey) << "not dragged";
    // The bitmap has to be out of the context before it is deleted, and the test deletes it
    // because the caller owns it.
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    DeleteObject(info.hbmpDragImage);
}

} // namespace
