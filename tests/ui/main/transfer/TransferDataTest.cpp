/*
 * Follows a transfer payload from its fresh values through filling it with a file list or with
 * tree items, copying it to the clipboard, and showing its busy display. The tree-item tests use a
 * place whose two file keys are computed from a stored number, so the keys in the payload's list
 * can be worked out beforehand. The tools module is reset around each test. A payload that was
 * never filled makes an empty list on request, while one filled with nothing gives null, and the
 * tests rely on that difference.
 */
#include "ui/main/transfer/TransferData.h"

#include <gtest/gtest.h>

#include "../viewinfo/ViewInfoTestSupport.h"
#include "platform/base/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/ToolsModule.h"
#include "ui/main/transfer/ClipboardHelper.h"

namespace {

using viewinfo_test::CViewInfoTest;

// A playlist place that holds two files.
class CTwoFilesViewInfo : public CHVViewInfo {
public:
    explicit CTwoFilesViewInfo(int nKind) : CHVViewInfo(nKind) {}
    // What the caller had in the list is dropped first. "First" = 10 gives the keys 10 and 11, and
    // the result is the count, 2.
    int GetFiles(CMediaInfoArray& files, const CSortInfo*, int) override
    {
        files.Clear();
        files.Append(GetInt(u"First"));
        files.Append(GetInt(u"First") + 1);
        return 2;
    }
};

class CTransferDataTest : public CViewInfoTest {
protected:
    void SetUp() override
    {
        CViewInfoTest::SetUp();
        CToolsModule::ResetForTests();
    }
    // Undoes SetUp in reverse, so the tools module is reset while the base fixture still stands.
    void TearDown() override
    {
        CToolsModule::ResetForTests();
        CViewInfoTest::TearDown();
    }
};

void ExpectDefaultActions(const CTransferData& data)
{
    // The size is asserted before the indexing below. A failed ASSERT leaves only this helper, so
    // the calling test goes on.
    ASSERT_EQ(data.GetActions().size(), 2u);
    EXPECT_EQ(data.GetActions()[0].strText, u"Move");
    EXPECT_EQ(data.GetActions()[0].nEffect, kDropEffectMove);
    EXPECT_EQ(data.GetActions()[1].strText, u"Copy");
    EXPECT_EQ(data.GetActions()[1].nEffect, kDropEffectCopy);
}

TEST_F(CTransferDataTest, FreshPayloadHasTheResetValues)
{
    CTransferData data;
    ExpectDefaultActions(data);
    EXPECT_EQ(data.m_nInsertionIndex, 0x0FFFFFFF);
    EXPECT_EQ(data.m_ptDrop.x, -1);
    EXPECT_EQ(data.m_bFromDrag, 1);
    EXPECT_EQ(data.m_nAddToLibrary, 1);
    EXPECT_EQ(data.m_nSourcePlaylistID, -1);
    EXPECT_EQ(data.m_nRefresh, 1);
    EXPECT_EQ(data.m_strMessage,
              u"This operation can not be completed because the desired action is ambiguous or not possible.");
    CMediaInfoArray* pFiles = data.GetFiles();
    ASSERT_NE(pFiles, nullptr) << "an unfilled payload makes its list";
    EXPECT_EQ(pFiles->GetCount(), 0);
    EXPECT_EQ(pFiles->GetDatabase(), GetHVDB());

    // Each of the two calls replaces the action list instead of adding to it: two actions become
    // one, and Move then takes the place of Copy at index 0.
    data.SetCopyOnly();
    ASSERT_EQ(data.GetActions().size(), 1u);
    EXPECT_EQ(data.GetActions()[0].strText, u"Copy");
    data.SetMoveOnly();
    EXPECT_EQ(data.GetActions()[0].strText, u"Move");
    EXPECT_EQ(data.AddAction(u"Play", 1), 1);
    // The refresh flag, the drop action and the message all get values unlike the fresh ones, so
    // that Reset(1) has something to put back.
    data.m_nRefresh = 0;
    data.SetDropAction(u"Play", 1);
    EXPECT_TRUE(data.IsDropAction(u"Play"));
    // Action names are compared with their case: "Play" was set, so "play" does not match.
    EXPECT_FALSE(data.IsDropAction(u"play"));
    data.m_strMessage = u"The device is full.";
    const CWString strKept = data.GetErrorMessage();
    data.Reset(1);
    ExpectDefaultActions(data);
    EXPECT_EQ(data.m_nRefresh, 1);
    EXPECT_FALSE(data.IsDropAction(u"Play"));
    EXPECT_EQ(strKept, u"The device is full.") << "a copy keeps its text after the reset";
    EXPECT_EQ(data.GetErrorMessage(),
              u"This operation can not be completed because the desired action is ambiguous or not possible.");
}

TEST_F(CTransferDataTest, SetFilesCopiesAndAnEmptyListLeavesNone)
{
    CTransferData data;
    // Two row indices go with three files; the payload keeps the indices as given and does not
    // match them to the file count.
    const std::vector<int> anRows = {4, 9};
    EXPECT_EQ(data.SetFiles(MakeList(1, 3), 1, &anRows), 1);
    ASSERT_NE(data.GetFiles(), nullptr);
    EXPECT_EQ(data.GetFiles()->GetCount(), 3);
    EXPECT_EQ(data.m_anRowIndices, anRows);
    EXPECT_EQ(data.m_bQuery, 1);

    // An empty list is still a successful fill. Passing no row indices also clears the 4 and 9
    // kept from the call before.
    EXPECT_EQ(data.SetFiles(CMediaInfoArray(), 0, nullptr), 1);
    EXPECT_EQ(data.m_bFilled, 1);
    EXPECT_EQ(data.GetFiles(), nullptr) << "a filled payload does not make a list";
    EXPECT_TRUE(data.m_anRowIndices.empty());

    // Put back by hand, so that the partial reset has indices to clear while the filled flag stays
    // 1.
    data.m_anRowIndices = anRows;
    data.Reset(0);
    EXPECT_TRUE(data.m_anRowIndices.empty());
    EXPECT_EQ(data.m_bFilled, 1) << "a partial reset keeps the rest";
}

TEST_F(CTransferDataTest, TreeItemsGiveTheirFiles)
{
    RegisterViewInfoKind(3, [](int n) { return std::make_unique<CTwoFilesViewInfo>(n); });
    CTwoFilesViewInfo first(3);
    first.SetInt(u"First", 10);
    CTwoFilesViewInfo second(3);
    second.SetInt(u"First", 20);
    const CHVViewInfo* apItems[] = {&first, &second};
    CTransferData data;
    // No items means nothing to transfer, which is reported as 0.
    EXPECT_EQ(data.SetFromTreeItems(apItems, 0), 0);
    EXPECT_EQ(data.SetFromTreeItems(apItems, 2), 1);
    EXPECT_EQ(data.m_bQuery, 0);
    ASSERT_NE(data.GetFiles(), nullptr);
    // Files are joined in item order: 10 and 11 from the first item, 20 and 21 from the second, so
    // index 3 holds key 21.
    EXPECT_EQ(data.GetFiles()->GetCount(), 4);
    EXPECT_EQ(data.GetFiles()->GetKeyAt(3), 21);
    ASSERT_NE(data.GetFirstPlaylistData(), nullptr);
    EXPECT_EQ(data.GetFirstPlaylistData()->GetInt(u"First"), 10);

    // Items without files leave no list.
    CHVViewInfo empty(3);
    const CHVViewInfo* apEmpty[] = {&empty};
    // Kind 3 now makes plain places, so an item made through the registry has no files either.
    RegisterViewInfoKind(3, [](int n) { return std::make_unique<CHVViewInfo>(n); });
    EXPECT_EQ(data.SetFromTreeItems(apEmpty, 1), 1);
    EXPECT_EQ(data.GetFiles(), nullptr);

    // A place of kind 2 does not count as playlist data, and the payload's earlier playlist item
    // no longer answers.
    CHVViewInfo library(2);
    const CHVViewInfo* apLibrary[] = {&library};
    (void)data.SetFromTreeItems(apLibrary, 1);
    EXPECT_EQ(data.GetFirstPlaylistData(), nullptr);
}

TEST_F(CTransferDataTest, ACopyOfTreeItemsPutsTheFirstNameAsTextAndKeepsTheItems)
{
    RegisterViewInfoKind(3, [](int n) { return std::make_unique<CTwoFilesViewInfo>(n); });
    CTwoFilesViewInfo first(3);
    first.SetInt(u"First", 10);
    first.SetString(kViewInfoDisplayName, u"Road Trip");
    const CHVViewInfo* apItems[] = {&first};
    CClipboardHelper helper;
    // With no items the copy fails and the helper does not even make a payload.
    EXPECT_EQ(helper.CopyTreeItems(apItems, 0, true), 0);
    EXPECT_EQ(helper.GetPayload(), nullptr);
    EXPECT_EQ(helper.CopyTreeItems(apItems, 1, false), 1);
    ASSERT_NE(helper.GetPayload(), nullptr);
    EXPECT_EQ(helper.GetPayload()->GetTreeItems().size(), 1u);
    EXPECT_EQ(helper.GetPayload()->GetFiles()->GetCount(), 2);
    EXPECT_EQ(helper.GetPayload()->GetPresetAction().strText, CWString(u"Move"));
    EXPECT_TRUE(helper.HasOwnPayload());
    // Clipboard data can be read only while the clipboard is open. The handle stays the
    // clipboard's own, so it is locked and unlocked here but not freed.
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto hText = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
    ASSERT_NE(hText, nullptr);
    EXPECT_EQ(CWString(static_cast<const char16_t*>(GlobalLock(hText))), CWString(u"Road Trip"));
    GlobalUnlock(hText);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP)) << "tree items give no file-drop block";
    CloseClipboard();
}

TEST_F(CTransferDataTest, ShowBusyTwiceShowsOneDisplay)
{
    CTransferData data;
    EXPECT_EQ(data.ShowBusy(nullptr, u"Analyzing files..."), 1);
    CBusyDisplay* pFirst = data.GetBusyDisplay();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetDelayMs(), 250);
    // The second call succeeds too, yet it keeps the first display with its first text.
    EXPECT_EQ(data.ShowBusy(nullptr, u"Again"), 1);
    EXPECT_EQ(data.GetBusyDisplay(), pFirst);
    EXPECT_EQ(pFirst->GetText(), u"Analyzing files...");
    // Even a partial reset takes the busy display away, so pFirst is not used after this.
    data.Reset(0);
    EXPECT_EQ(data.GetBusyDisplay(), nullptr);
}

} // namespace
