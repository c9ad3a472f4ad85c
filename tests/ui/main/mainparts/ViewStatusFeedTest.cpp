// The feed of the file lists: a selection notice reaches the services installed before and
// empties the library's file list that command 33000 filled; the list belongs to the current
// library only. A status told anew after an edit becomes the view status and leaves that list.

#include <gtest/gtest.h>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "library/root/HVDBCore.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "ui/main/mainparts/ViewStatusFeed.h"

namespace {

// Puts a recording service under the feed and checks what the feed passes on, what it keeps and
// when it empties its list. The recorder notes the status text of each selection notice, so its
// size tells how many notices came through. Both tests first ask the feed before a core exists,
// then build preferences, core and library in that order and ask again.
class CRecordingOps final : public IFileListOpsServices {
public:
    void OnSelectionChanged(CMediaInfoArray&, HWND, const CWString& strStatus) override
    {
        aStatus.push_back(strStatus);
    }
    std::vector<CWString> aStatus;
};

class ViewStatusFeedTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        // The core goes before the preferences it was created on, the reverse of the order in the
        // tests.
        DestroyHVCore();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
};

TEST_F(ViewStatusFeedTest, TheLibraryListIsTheCurrentLibrarysAndANewSelectionEmptiesIt)
{
    CRecordingOps base;
    CViewStatusFeed feed(base);
    EXPECT_EQ(feed.GetLibraryFileList(), nullptr) << "no library, no list";

    ASSERT_TRUE(OpenPreferencesKey());
    g_pCore.Reset(new CHVCore);
    ASSERT_TRUE(g_pCore->CreateDB());
    ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                  u"Feed", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
    CMediaInfoArray* pList = feed.GetLibraryFileList();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetDatabase(), GetHVDB());
    // The 7 is just an entry to count; the test never reads it back.
    pList->Append(7);
    EXPECT_EQ(feed.GetLibraryFileList()->GetCount(), 1) << "what a view filled stays until the selection changes";

    CMediaInfoArray selection(GetHVDB());
    feed.OnSelectionChanged(selection, nullptr, u"1 File");
    ASSERT_EQ(base.aStatus.size(), 1u);
    EXPECT_EQ(base.aStatus[0], CWString(u"1 File"));
    EXPECT_EQ(feed.GetLibraryFileList()->GetCount(), 0);
}

TEST_F(ViewStatusFeedTest, AStatusToldAnewIsShownAndLeavesTheLibraryList)
{
    CRecordingOps base;
    CViewStatusFeed feed(base);
    // No window is created for this handle; the test uses the value to tell one list from another.
    const HWND hList = reinterpret_cast<HWND>(uintptr_t{0x4242});
    EXPECT_FALSE(feed.IsStatusShown(hList)) << "no user interface, no status";

    ASSERT_TRUE(OpenPreferencesKey());
    g_pCore.Reset(new CHVCore);
    ASSERT_TRUE(g_pCore->CreateDB());
    // The status is read back from the user interface core below, so this test needs one besides
    // the database.
    ASSERT_TRUE(g_pCore->CreateUI());
    ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                  u"Feed", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
    CMediaInfoArray selection(GetHVDB());
    feed.OnSelectionChanged(selection, hList, u"Old Name");
    EXPECT_TRUE(feed.IsStatusShown(hList));
    EXPECT_FALSE(feed.IsStatusShown(reinterpret_cast<HWND>(uintptr_t{0x4343}))) << "another list's status";

    // Appended after the selection notice, which would have emptied the list.
    feed.GetLibraryFileList()->Append(7);
    feed.OnStatusChanged(selection, hList, u"New Name");
    EXPECT_EQ(GetUICore()->GetViewStatus().strText, CWString(u"New Name"));
    EXPECT_EQ(feed.GetLibraryFileList()->GetCount(), 1) << "the selection the commands took stays";
    // The one entry is from the "Old Name" notice; OnStatusChanged added none.
    EXPECT_EQ(base.aStatus.size(), 1u) << "no selection notice";
}

} // namespace
