// The drop machinery: the insertion row of a report list, the choice of the drop action (preset,
// Ctrl, menu), and dropped folders walked into the library.

#include "ui/main/transfer/DropMachinery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../viewinfo/ViewInfoTestSupport.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TreeView.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"
#include "platform/window/UiThread.h"
#include "support/WavFixture.h"
#include "system/modules/FieldNames.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/KitTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Accepts the actions named; records nothing else.
class CAcceptingHost : public IDropActionHost {
public:
    // The list holds the action names this host agrees to; an empty list makes it refuse
    // everything.
    explicit CAcceptingHost(std::vector<std::u16string> astrAccepted) : m_astrAccepted(std::move(astrAccepted)) {}
    // Compares the name of the action currently set in the transfer, so the chooser learns which
    // actions fit without a file being touched.
    int ExecuteTransfer(CTransferData& transfer) override
    {
        for (const std::u16string& str : m_astrAccepted)
            if (transfer.GetDropAction().strText == CWString(str))
                return 1;
        return 0;
    }
    int ConfirmTransfer(CTransferData&) override { return 1; }
    int GetDropFileMode(CTransferData&) override { return kDropFilesAny; }

private:
    std::vector<std::u16string> m_astrAccepted;
};

// Attaches the UI thread around each test, because PickFromMenu posts its work there.
class DropMachineryTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so the thread is detached while the kit is still up.
        DetachUiThread();
        CKitTest::TearDown();
    }
    // Once the menu is up, notes its items and picks item nIndex.
    void PickFromMenu(int nIndex)
    {
        // Has to be queued before the call that opens the menu, since that call returns only after
        // a choice; the posted function runs while the menu waits. If no menu is up, the assertion
        // leaves just this function, and m_nMenuItems keeps its old value.
        PostToUiThread([this, nIndex] {
            VXMenu* pMenu = VXMenu::GetCurrentMenu();
            ASSERT_NE(pMenu, nullptr) << "no menu asked";
            m_nMenuItems = pMenu->GetRoot()->GetCount();
            pMenu->Choose(pMenu->GetRoot()->GetItem(nIndex));
        });
    }
    // Stays at -1 until a posted pick has seen a menu.
    int m_nMenuItems = -1;
};

TEST_F(DropMachineryTest, BelowTheLastRowOfAReportListTheLowestEightPixelsInsertAfterIt)
{
    RegisterStandardControls();
    HWND hList = MakeForeign(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 300, 400});
    HWND hReport = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 400, hList,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(hReport, nullptr);
    EXPECT_EQ(HitTestListView(hReport, POINT{10, 390}), 0) << "an empty list inserts at 0";
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // The column is 200 wide in a control of 300, so x = 250 lies beside the rows and x = 10 on
    // them.
    column.cx = 200;
    SendMessageW(hReport, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 3; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(u"row");
        SendMessageW(hReport, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    RECT rcLast{};
    // LVM_GETITEMRECT reads from left which part of the item is wanted, so it must be set before
    // the message is sent.
    rcLast.left = LVIR_BOUNDS;
    SendMessageW(hReport, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rcLast));
    ASSERT_GT(rcLast.bottom, 0);
    EXPECT_EQ(HitTestListView(hReport, POINT{250, rcLast.bottom - 4}), 3) << "beside the row, in its last 8 pixels";
    EXPECT_EQ(HitTestListView(hReport, POINT{10, rcLast.top}), 2) << "on the row";
    // Below the rows the answer is the count, 3, which means insertion at the end.
    EXPECT_EQ(HitTestListView(hReport, POINT{10, rcLast.bottom + 50}), 3);
    EXPECT_EQ(HitTestListView(hReport, POINT{250, rcLast.bottom - 8}), 3);
    // The two edges of the strip: with a bottom of 60, y from 52 to 59 inserts after the row,
    // while 51 gives -1. That holds only beside the row; on it, the row's own index was returned
    // above.
    EXPECT_EQ(HitTestListView(hReport, POINT{250, rcLast.bottom - 9}), -1);
}

TEST_F(DropMachineryTest, TheHitTestNotesTheTreeItemUnderTheDropAndTheScreenPoint)
{
    RegisterStandardControls();
    // The window stands away from the screen's origin, so client and screen coordinates can't be
    // mistaken for each other.
    HWND hParent = MakeForeign(WS_POPUP | WS_VISIBLE, nullptr, RECT{50, 60, 350, 460});
    HWND hTree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 400, hParent, nullptr, nullptr,
                                 nullptr);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(u"Rock");
    auto hItem = reinterpret_cast<HTREEITEM>(
        SendMessageW(hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // TVM_GETITEMRECT expects the item handle inside the rectangle it will fill, so the rectangle
    // is prepared with it. TRUE asks for the text's part alone.
    RECT rcText = TreeItemRectRequest(hItem);
    SendMessageW(hTree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rcText));

    CTransferData transfer;
    // The point is in the tree's client coordinates, and the tree sits at 0, 0 of its parent, so
    // the screen position is the parent's 50 plus the client x.
    HitTestDropPoint(transfer, hTree, POINT{rcText.left + 2, (rcText.top + rcText.bottom) / 2});
    EXPECT_EQ(transfer.m_nHitItem, reinterpret_cast<intptr_t>(hItem));
    EXPECT_EQ(transfer.m_bQuery, 1);
    EXPECT_EQ(transfer.m_nInsertionIndex, kTransferNoInsertion);
    EXPECT_EQ(transfer.m_ptDrop.x, 50 + rcText.left + 2) << "in screen coordinates";

    // The same transfer is used again, so this also shows that a miss clears the item noted
    // before.
    HitTestDropPoint(transfer, hTree, POINT{250, 390});
    EXPECT_EQ(transfer.m_nHitItem, 0) << "below the items";
    // A window that isn't a tree gives no item, but the screen point is still noted: 60 + 2 = 62.
    HitTestDropPoint(transfer, hParent, POINT{1, 2});
    EXPECT_EQ(transfer.m_nHitItem, 0);
    EXPECT_EQ(transfer.m_ptDrop.y, 62);
}

TEST_F(DropMachineryTest, ThePresetActionWinsCtrlPicksForModifierHostsAndARightButtonDragAlwaysAsks)
{
    HWND hTarget = MakeForeign();
    CAcceptingHost both({u"Move", u"Copy"});
    CTransferData transfer;
    transfer.m_ptDrop = POINT{410, 10};
    // The host accepts both names and the last argument is false, so Move is taken without asking;
    // m_bSeveralActions records that there was more than one.
    EXPECT_EQ(ChooseDropAction(transfer, hTarget, both, false).strText, CWString(u"Move")) << "the first fits";
    EXPECT_EQ(transfer.m_bSeveralActions, 1);

    transfer.SetPresetAction(u"Copy", kDropEffectCopy);
    EXPECT_EQ(ChooseDropAction(transfer, hTarget, both, true).strText, CWString(u"Copy")) << "no menu";
    EXPECT_EQ(transfer.m_bSeveralActions, 0);

    // An empty preset removes the one set above, which would otherwise win over the modifier key
    // in the next cases.
    transfer.SetPresetAction(CWString(), 0);
    transfer.m_bModifier = 1;
    EXPECT_EQ(ChooseDropAction(transfer, hTarget, both, true).strText, CWString(u"Move")) << "no Ctrl moves";
    CInputInjector::Key(VK_CONTROL, EKeyAction::Press);
    // Lets the injected key press be handled before the choice depends on it. The release below is
    // pumped likewise, so Ctrl isn't held in the later cases.
    Pump();
    EXPECT_EQ(ChooseDropAction(transfer, hTarget, both, true).strText, CWString(u"Copy")) << "Ctrl copies";
    CInputInjector::Key(VK_CONTROL, EKeyAction::Release);
    Pump();

    CAcceptingHost copyOnly({u"Copy"});
    // m_bModifier is still 1 here, yet the menu must come up: the right button outranks the
    // modifier, even with a single action to offer.
    transfer.m_bRightButtonDrag = 1;
    PickFromMenu(0);
    EXPECT_EQ(ChooseDropAction(transfer, hTarget, copyOnly, true).strText, CWString(u"Copy"));
    EXPECT_EQ(m_nMenuItems, 3) << "the one action, a separator and Cancel";

    // No pick is queued for this call, so it has to return by itself although the right button
    // flag is still set. The transfer must lose the Copy chosen just before.
    CAcceptingHost none({});
    EXPECT_TRUE(ChooseDropAction(transfer, hTarget, none, true).strText.IsEmpty());
    EXPECT_TRUE(transfer.GetDropAction().strText.IsEmpty());
}

// Needs the library fixture rather than the kit's, as the media array is built on the database.
class DroppedFolderTest : public viewinfo_test::CViewInfoTest {};

TEST_F(DroppedFolderTest, ADroppedFolderListsItsFoldersAndGivesEachFileItsDropPathWithoutFollowingLinks)
{
    const fs::path rock = HomePath() / "Music" / "Rock";
    fs::create_directories(rock / "Live");
    WriteTestWav(rock / "Live" / "one.wav");
    // The link inside Live leads back to Rock. Following it would list the same folders and the
    // same file again.
    fs::create_directory_symlink(rock, rock / "Live" / "loop");
    CMediaInfoArray files(GetHVDB());
    CWStringArray astrFolders;
    int nProgress = 0;
    AddForeignPaths({CWString::FromUtf8(rock.string())}, files, kDropFilesAny, 1, astrFolders,
                    [&nProgress](int) { ++nProgress; });
    ASSERT_EQ(astrFolders.GetCount(), 2);
    // Folder names start at the dropped folder itself, not at the disk's root, end in a backslash
    // and come with the parent first.
    EXPECT_EQ(astrFolders[0], CWString(u"Rock\\"));
    EXPECT_EQ(astrFolders[1], CWString(u"Rock\\Live\\"));
    ASSERT_EQ(files.GetCount(), 1) << "the link back to Rock is not walked";
    // The drop path names only the folder, in the same form as the list above, while the file name
    // field keeps the full path on disk with its forward slashes.
    EXPECT_EQ(files.GetFilePropertyAt(0, kDropPathField), CWString(u"Rock\\Live\\"));
    EXPECT_EQ(files.GetFileAt(0)->GetString(kFieldFilename), CWString::FromUtf8((rock / "Live" / "one.wav").string()));
    // One progress call for the one file found; the folders and the link add none.
    EXPECT_EQ(nProgress, 1);
}

} // namespace
