/*
 * Tests the container window's factory methods, which create a control or a windowless item, add
 * it to the container's children and return a reference to it. A table checks the window class,
 * parent, id and child position of the windowed controls. Further tests look at the settings of
 * single controls, at where picture items take their image from, and at the sides that attached
 * labels are given. The fixture makes a new container for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../KitTestSupport.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/tools/Image.h"
#include "ui/framework/ContainerWnd.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/HyperLink.h"
#include "ui/framework/controls/StaticText.h"
#include "ui/framework/lists/ListCtrl.h"
#include "ui/framework/SkinItem.h"
#include "ui/framework/SkinItems.h"

namespace {

class ContainerFactoriesTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        m_spContainer = MakeVXWnd<VXContainerWnd>();
        ASSERT_TRUE(CreateTop(m_spContainer.get(), VXRect(0, 0, 400, 300)));
    }
    void TearDown() override
    {
        // The container goes first and the queue is drained after it, while the base fixture is
        // still set up.
        m_spContainer.reset();
        Pump();
        CKitTest::TearDown();
    }
    // Reads the class name from the window itself, so it needs a reference that has a window
    // handle. Names are cut off at 63 characters, which is more than the expected names need.
    static CWString ClassOf(const VXWndRef& ref)
    {
        char16_t sz[64] = {};
        GetClassNameW(ref.GetHwnd(), sz, 64);
        return CWString(sz);
    }

    VXWndPtr<VXContainerWnd> m_spContainer;
};

TEST_F(ContainerFactoriesTest, EachFactoryMakesItsControlWithTheNextIdAndOwnsIt)
{
    struct SCase {
        std::function<VXWndRef(VXContainerWnd&)> fnAdd;
        const char16_t* pszClass;
        const char* szWhy;
    };
    // All cases add to the same container, so their order decides which id a control gets. A new
    // case can go anywhere as long as its factory uses up exactly one id.
    const SCase kCases[] = {
        {[](VXContainerWnd& c) { return c.AddButton(u"OK"); }, u"Vantrel Button Class", "push button"},
        {[](VXContainerWnd& c) { return c.AddRadioButton(u"One"); }, u"Vantrel Radio Class", "radio button"},
        {[](VXContainerWnd& c) { return c.AddCheckbox(u"Check", 0); }, u"Vantrel Checkbox Class", "check box"},
        {[](VXContainerWnd& c) { return c.AddUpDown(1); }, u"Vantrel Button Class", "up/down arrow"},
        {[](VXContainerWnd& c) { return c.AddComboBox(false); }, u"Vantrel ComboBox Class", "kit combo box"},
        {[](VXContainerWnd& c) { return c.AddLabel(u"Name:"); }, u"Vantrel Static Class", "label"},
        {[](VXContainerWnd& c) { return c.AddHyperlink(u"Site", u"https://example.org/"); }, u"Vantrel Static Class",
         "hyperlink"},
        {[](VXContainerWnd& c) { return c.AddEdit(u"text"); }, u"Vantrel Edit Class", "kit edit"},
        {[](VXContainerWnd& c) { return c.AddStdComboBox(); }, u"ComboBox", "standard drop list"},
        {[](VXContainerWnd& c) { return c.AddTrackbar(false, 0, 10, 3); }, u"msctls_trackbar32", "trackbar"},
        {[](VXContainerWnd& c) { return c.AddProgressBar(0, 100); }, u"msctls_progress32", "progress bar"},
        {[](VXContainerWnd& c) { return c.AddBrowseControl(u"/tmp", 2, CWString()); }, u"Vantrel Control Class",
         "browse control"},
        {[](VXContainerWnd& c) { return c.AddListCtrl(); }, kVXReportClassName, "kit list control"},
        {[](VXContainerWnd& c) { return c.AddListEditor(nullptr); }, u"Vantrel Control Class", "list editor"},
        {[](VXContainerWnd& c) { return c.AddPropertyList(); }, kVXReportClassName, "property list"},
    };
    // Ids are handed out one after another: the push button gets c_nFirstChildId, the radio button
    // that plus 1, and so on.
    int nExpectedId = VXContainerWnd::c_nFirstChildId;
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const VXWndRef ref = c.fnAdd(*m_spContainer);
        ASSERT_TRUE(IsWindow(ref.GetHwnd()));
        EXPECT_EQ(GetParent(ref.GetHwnd()), m_spContainer->GetHwnd());
        EXPECT_EQ(ClassOf(ref), CWString(c.pszClass));
        EXPECT_EQ(GetWindowLongW(ref.GetHwnd(), GWL_ID), nExpectedId++);
        // The newest child has the highest index, so with three children it must be found at 2.
        EXPECT_EQ(m_spContainer->FindChild(ref), m_spContainer->GetChildCount() - 1) << "appended to the children";
    }
}

TEST_F(ContainerFactoriesTest, SettingsOfTheMadeControls)
{
    const VXWndRef check = m_spContainer->AddCheckbox(u"On", 1);
    EXPECT_EQ(SendMessageW(check.GetHwnd(), BM_GETCHECK, 0, 0), 1) << "the box shows its check mark";

    const VXWndRef edit = m_spContainer->AddStdEdit(u"secret", false, true, false);
    // The flags false, true, false must give a password field that can be edited and has a sunken
    // edge.
    EXPECT_NE(GetWindowLongW(edit.GetHwnd(), GWL_STYLE) & ES_PASSWORD, 0);
    EXPECT_EQ(GetWindowLongW(edit.GetHwnd(), GWL_STYLE) & ES_READONLY, 0);
    EXPECT_NE(GetWindowLongW(edit.GetHwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(ClassOf(edit), CWString(u"Edit"));

    const VXWndRef std = m_spContainer->AddStdComboBox();
    // The low two bits hold the combo box type, and CBS_DROPDOWNLIST is 3, so the mask removes the
    // other style bits before the comparison.
    EXPECT_EQ(GetWindowLongW(std.GetHwnd(), GWL_STYLE) & 3, CBS_DROPDOWNLIST);

    // GetRegisteredWnd gives the kit object behind the window, and the cast yields null if the
    // factory made another type.
    auto* pMulti = dynamic_cast<VXComboBox*>(m_spContainer->AddMultiSelectComboBox().GetRegisteredWnd());
    ASSERT_NE(pMulti, nullptr);
    EXPECT_TRUE(pMulti->GetData()->IsMultiSelect());
    // The data must name this very box as its owner.
    EXPECT_EQ(pMulti->GetData()->GetOwner(), pMulti);
    EXPECT_EQ(pMulti->dropListOnly, 1);

    auto* pRule = dynamic_cast<VXStatic*>(m_spContainer->AddEmptyStatic().GetRegisteredWnd());
    ASSERT_NE(pRule, nullptr);
    EXPECT_TRUE(pRule->separatorLine);
    auto* pLink = dynamic_cast<VXStaticLink*>(m_spContainer->AddCommandLink(u"Do it").GetRegisteredWnd());
    ASSERT_NE(pLink, nullptr);
    EXPECT_TRUE(pLink->commandMode);
    // A command link carries no address to open.
    EXPECT_TRUE(pLink->link.IsEmpty());

    auto* pList = dynamic_cast<VXListCtrl*>(m_spContainer->AddListCtrl().GetRegisteredWnd());
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetColumnCount(), 1);
    EXPECT_EQ(pList->showHeader, 0) << "the one column spans the list";

    const VXWndRef group = m_spContainer->AddGroupBox(u"Options");
    // A group box is an item without a window of its own, so the kind is checked before GetItem is
    // used.
    ASSERT_EQ(group.GetKind(), VXWndRef::Item);
    EXPECT_EQ(group.GetItem()->GetString(u"Text"), CWString(u"Options"));
}

TEST_F(ContainerFactoriesTest, PictureItemsComeFromAFileADataFileOrTheCallersImage)
{
    const std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    ASSERT_NE(spPicture, nullptr);
    // Width and height differ, so a size check of 12 by 7 would also notice swapped sides.
    ASSERT_TRUE(spPicture->CreateBlank(12, 7, RGB(200, 30, 30), 255));
    const CWString strResources = GetApplicationDataFolder() + u"Data/Custom Resources/";
    // A folder that already exists is no error here.
    std::filesystem::create_directories(strResources.ToUtf8());
    ASSERT_TRUE(spPicture->SavePng((strResources + u"Factory Picture.png").View()));
    const CWString strLoose = GetApplicationDataFolder() + u"Loose.png";
    ASSERT_TRUE(spPicture->SavePng(strLoose.View()));

    const int nChildren = m_spContainer->GetChildCount();
    // The name after the prefix is that of the saved file without .png, looked up in the Custom
    // Resources folder made above. The second call takes a full path instead.
    const VXWndRef fromData = m_spContainer->AddImageFromFile(u"image:Factory Picture", kDrawStretch, true);
    const VXWndRef fromPath = m_spContainer->AddImageFromFile(strLoose, kDrawStretch, false);
    const VXWndRef fromObject = m_spContainer->AddImageFromObject(spPicture.get());
    EXPECT_EQ(nChildren + 3, m_spContainer->GetChildCount());
    for (const VXWndRef& ref : {fromData, fromPath, fromObject}) {
        ASSERT_EQ(ref.GetKind(), VXWndRef::Item);
        // The cast is unchecked, so it relies on the kind test above and on picture factories
        // making CSkinImageItem objects.
        EXPECT_EQ(VXSize(12, 7), static_cast<CSkinImageItem*>(ref.GetItem())->GetSize());
    }
    // The item uses the caller's image itself and not a copy, so the image must outlive the item.
    EXPECT_EQ(spPicture.get(), static_cast<CSkinImageItem*>(fromObject.GetItem())->GetImage());
    // The last argument decides the cursor: true gives the hand, false gives 0.
    EXPECT_EQ(kVXCursorHandId, fromData.GetItem()->GetCursor(VXPoint()));
    EXPECT_EQ(0, fromPath.GetItem()->GetCursor(VXPoint()));
    // The container is released early, while spPicture is still in scope, to show that the image
    // survives it. TearDown then resets an empty pointer.
    m_spContainer.reset();
    Pump();
    EXPECT_TRUE(spPicture->IsValid()) << "the container leaves the caller's image alone";
}

TEST_F(ContainerFactoriesTest, AttachedLabelShortcutsPickTheirSides)
{
    const VXWndRef control = m_spContainer->AddEdit(CWString());
    m_spContainer->AddAttachedLabelSide0(u"Above", control);
    m_spContainer->AddAttachedLabelSide1(u"Left", control);
    // The last argument chooses between the two column sides, false for 2 and true for 3.
    m_spContainer->AddColumnLabel(u"Column", control, false);
    m_spContainer->AddColumnLabel(u"New column", control, true);
    const auto* pEntries = m_spContainer->GetAttachments(control);
    ASSERT_NE(pEntries, nullptr);
    std::vector<int> anSides;
    for (const SVXAttachment& entry : *pEntries)
        anSides.push_back(entry.side);
    // The entries come back in the order in which the four labels were added, one on each side
    // from 0 to 3.
    EXPECT_EQ(anSides, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(m_spContainer->GetAttached(control, 1).GetRegisteredWnd()->GetWindowText(), CWString(u"Left"));
}

} // namespace
