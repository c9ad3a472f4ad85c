// The library view's headers: the alphabet bar appears only for lists of ten or more values
// outside the Panes mode and jumps by letter, the files header's "Close" collapses the files
// once, and the files caption waits while the files are hidden.

#include "core/NumberText.h"
#include "library/root/HVDBCore.h"
#include "LibraryViewTestSupport.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "ui/main/libraryview/CategoryStackList.h"
#include "ui/main/libraryview/LibraryViewHeaderWnd.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/Splitter.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace libraryview_test {
namespace {

// Opens library views on a scheme of artists and albums and checks the headers above the
// categories and the files. Songs, the scheme's mode and the alphabet setting are stored first,
// and ShowScheme then builds a view from them. From the view the tests go through its layout to
// the headers, the category list and the files list. Letters are clicked with injected mouse input
// at their screen positions, the other actions are called directly.
class LibraryViewHeaderTest : public CLibraryViewTest {
protected:
    void SetUp() override
    {
        CLibraryViewTest::SetUp();
        m_nScheme = AddScheme(u"Music", {u"Artist", u"Album"});
        // Mode 1 is one that allows the alphabet. Mode 0, used further down, is the Panes mode.
        StoreModeIndex(m_nScheme, u"1");
    }
    // n artists named "Artist 1" ... with one song each, and one called "Zed".
    void AddArtists(int n)
    {
        // Runs to n - 1, because "Zed" is the last of the n: 3 gives Artist 1, Artist 2 and Zed.
        for (int i = 1; i < n; ++i) {
            const CWString strArtist = u"Artist " + IntToText(i);
            AddSong(CWString(u"Song " + strArtist).GetString(), strArtist.GetString(), u"Album");
        }
        AddSong(u"Last", u"Zed", u"Album");
    }
    void ShowAlphabetSetting()
    {
        // Only permits the bar: the number of values and the mode still decide whether it appears.
        CHVLibraryViewInfo info(m_nScheme);
        ASSERT_EQ(1, info.SetViewState(kLibraryViewGroupName, u"Library View Show Navigation Alphabet", u"1"));
    }

    int m_nScheme = 0;
};

TEST_F(LibraryViewHeaderTest, TheAlphabetNeedsTenValuesOutsideThePanesMode)
{
    ShowAlphabetSetting();
    AddArtists(9);
    for (const auto& [nArtists, bBar] : {std::pair{9, false}, std::pair{10, true}}) {
        SCOPED_TRACE(nArtists);
        // The library already holds Artist 1 to Artist 8 and Zed, so this one more artist reaches
        // the limit.
        if (nArtists == 10)
            AddSong(u"Tenth", u"Another", u"Album");
        CLibraryView* pView = ShowScheme(m_nScheme);
        ASSERT_NE(nullptr, pView);
        ASSERT_EQ(nArtists, pView->GetLayout()->GetCategoryList()->GetItemCount());
        EXPECT_EQ(bBar, pView->ShowAlphabet());
        EXPECT_EQ(bBar, pView->GetLayout()->GetHeader()->GetAlphabetBar() != nullptr) << "as the view shows";
    }
    CLibraryView* pView = ShowScheme(m_nScheme);
    // The ten values are still there, so only the change of mode can take the bar away.
    ASSERT_EQ(1, pView->SwitchMode(0));
    EXPECT_FALSE(pView->ShowAlphabet()) << "never in the Panes mode";
    EXPECT_EQ(nullptr, pView->GetLayout()->GetHeader()->GetAlphabetBar());
}

TEST_F(LibraryViewHeaderTest, ALetterJumpsToTheNextValueStartingWithItAndDigitsSearch09)
{
    ShowAlphabetSetting();
    AddArtists(10);
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    CLibraryViewHeaderWnd* pHeader = pView->GetLayout()->GetHeader();
    CAlphabetBar* pBar = pHeader->EnsureAlphabetBar();
    ASSERT_NE(nullptr, pBar);
    // 26 letters and one last entry for the digits.
    ASSERT_EQ(27U, pBar->GetEntries().size());
    // A single letter is written as a range from itself to itself, in the same form as the digits'
    // 0-9.
    EXPECT_EQ(u"[Name]=A-A", pBar->GetEntries().front().Search);
    EXPECT_EQ(u"0-9", pBar->GetEntries().back().Label);
    EXPECT_EQ(u"[Name]=0-9", pBar->GetEntries().back().Search);

    // A click on a letter selects the next value after the selected one that starts with it,
    // wrapping around.
    ::UpdateWindow(pHeader->GetHwnd());
    const auto ClickLetter = [&](size_t nLetter) {
        const VXRect& rc = pBar->GetEntries()[nLetter].pItem->GetRect();
        // The middle of the letter in the header's own coordinates, turned into screen coordinates
        // next because the injector clicks on the screen.
        POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ::ClientToScreen(pHeader->GetHwnd(), &pt);
        // Two clicks on the same letter within the double-click time would count as a double
        // click, so the clock is moved just past it.
        Clock().Advance(GetDoubleClickTime() + 1);
        CInputInjector::Click(pt.x, pt.y);
        Pump();
        std::vector<const CBrowserCategoryValue*> apSelected;
        pView->GetLayout()->GetCategoryList()->GetSelectedValues(apSelected);
        // With one value selected this is its name, otherwise the number of selected values, so a
        // failed check tells what was wrong.
        return apSelected.size() == 1 ? apSelected.front()->GetName().ToUtf8() : std::to_string(apSelected.size());
    };
    // Index 25 is Z, 0 is A and 16 is Q.
    EXPECT_EQ("Zed", ClickLetter(25));
    EXPECT_EQ("Artist 1", ClickLetter(0)) << "from the last value back to the first";
    // The search goes on behind the selected Artist 1, so the same letter moves one value further.
    EXPECT_EQ("Artist 2", ClickLetter(0));
    EXPECT_EQ(0, pHeader->OnAlphabetClicked(pBar->GetEntries()[16])) << "no value starts with Q";
    EXPECT_EQ("Artist 2", ClickLetter(16)) << "the selection stays";
}

TEST_F(LibraryViewHeaderTest, CloseCollapsesTheOpenFilesOnlyOnce)
{
    AddArtists(3);
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    // Opens the files at the bottom first, so that Close has something to collapse.
    pView->SetFilesAtBottom(true, true);
    CLibraryViewHeaderWnd* pFilesHeader = pView->GetLayout()->GetFilesHeader();
    ASSERT_NE(nullptr, pFilesHeader);
    ASSERT_EQ(kLibraryFilesHeaderRole, pFilesHeader->GetRole());
    EXPECT_EQ(1, pFilesHeader->OnCloseClicked());
    EXPECT_EQ(2, CHVSplitter::GetLockModeSetting(kLibraryPaneFilesList));
    // The return value tells whether anything changed: 1 for the first close, 0 for a repeated
    // one.
    EXPECT_EQ(0, pFilesHeader->OnCloseClicked()) << "already collapsed";
}

TEST_F(LibraryViewHeaderTest, TheFilesCaptionWaitsWhileTheFilesAreHidden)
{
    AddArtists(3);
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    CLibraryViewLayout& layout = *pView->GetLayout();
    CFileViewListCtrl* pFiles = layout.GetFilesList();
    ASSERT_NE(nullptr, pFiles);
    ::MoveWindow(pFiles->GetHwnd(), 0, 0, 0, 0, FALSE);
    layout.GetFilesHeader()->SetCaption(u"old");
    // The list has no size at this moment. The call returns true but leaves "old" standing and
    // only notes that the caption is due.
    EXPECT_TRUE(layout.UpdateFilesCaption());
    EXPECT_TRUE(layout.IsCaptionDeferred());
    EXPECT_EQ(u"old", layout.GetFilesHeader()->GetCaption());

    ::MoveWindow(pFiles->GetHwnd(), 0, 0, 200, 100, FALSE);
    // Giving the list a size does not renew the caption by itself. This call makes up for the
    // postponed update and clears the note.
    layout.UpdateFilesCaptionIfDeferred();
    EXPECT_FALSE(layout.IsCaptionDeferred());
    EXPECT_EQ(u"All Files", layout.GetFilesHeader()->GetCaption());
}

} // namespace
} // namespace libraryview_test
