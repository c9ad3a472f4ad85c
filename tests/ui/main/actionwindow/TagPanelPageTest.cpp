// The tag panel inside an action window: its rows for the host's files, the inline and large
// editors, Tab moving the editor round the rows, "[Varies]" left alone writing nothing, an
// edit written to every file, the pane's Close leaving an editor first, and the playlists mode.

#include <gtest/gtest.h>

#include "library/fields/ValueChoices.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"
#include "TagPagesTestSupport.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/actionwindow/ActionWindowPageTag.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/actionwindow/PlaylistCheckTree.h"
#include "ui/main/actionwindow/TagFieldSelection.h"
#include "ui/main/actionwindow/TagPagesInstall.h"
#include "ui/main/menus/HVMenu.h"

namespace {

using tag_pages_test::CTagPagesTest;

// Hosts a real action window in a plain parent window. Tests drive the page either by calling its
// notification handler directly or by typing real key input through a message loop.
class TagPanelPageTest : public CTagPagesTest {
protected:
    void SetUp() override
    {
        CTagPagesTest::SetUp();
        InstallActionWindowTagPages();
        // The two records share the Artist and differ in Name and Album, so showing both gives
        // Album a varying value. Keywords is set in the first one alone.
        m_nA = AddFile({{u"Media Type", u"Audio"},
                        {u"Name", u"One"},
                        {u"Artist", u"Abba"},
                        {u"Album", u"X"},
                        {u"Keywords", u"a;b;c"}});
        m_nB = AddFile({{u"Media Type", u"Audio"}, {u"Name", u"Two"}, {u"Artist", u"Abba"}, {u"Album", u"Y"}});
        m_hParent = MakeForeign(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 300, 700});
        m_spHost = MakeVXWnd<CActionWindows>(VXWndRef::FromHwnd(m_hParent));
        ASSERT_EQ(1, m_spHost->Create());
        ::MoveWindow(m_spHost->GetHwnd(), 0, 0, 300, 700, TRUE);
    }
    void TearDown() override
    {
        // The window goes first, while the library and the preferences its pages use still exist.
        m_spHost.reset();
        // The handler is set for the whole process, so it is cleared here and not left for the
        // next test.
        SetFileListSelectionHandler(nullptr);
        CTagPagesTest::TearDown();
    }
    // Gives the host its files before showing the page, then runs the shown update directly, so
    // that a test can read the rows as soon as this returns.
    CActionWindowPageTag& Open(std::initializer_list<int> anKeys)
    {
        CMediaInfoArray files = Files(anKeys);
        m_spHost->SetFileList(&files, false);
        CActionWindowPane* pPane = m_spHost->ShowPage(kTagPageName, CWString(), false, false, nullptr, true);
        // EXPECT is used because ASSERT cannot appear in a function that returns a reference.
        EXPECT_NE(nullptr, pPane);
        auto* pPage = dynamic_cast<CActionWindowPageTag*>(pPane->GetPageWindow());
        EXPECT_NE(nullptr, pPage);
        pPage->Update(kActionPageUpdateShown);
        return *pPage;
    }
    // Each key pressed and released, and what it sends handled as the program's loop does.
    void TypeKeys(std::initializer_list<BYTE> anKeys)
    {
        // The queue is emptied after each key, so one key's effects are complete before the next
        // is typed.
        for (const BYTE nKey : anKeys) {
            CInputInjector::TypeKey(nKey);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // A message consumed here must not be dispatched as well, or the key would act
                // twice.
                if (PreTranslateChain(&msg, nullptr))
                    continue;
                // Posts the character message for a key press, which the same loop then picks up.
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }

    int m_nA = 0;
    int m_nB = 0;
    HWND m_hParent = nullptr;
    VXWndPtr<CActionWindows> m_spHost;
};

TEST_F(TagPanelPageTest, TabAndTheArrowsMoveTheInlineEditorRoundTheRows)
{
    CActionWindowPageTag& page = Open({m_nA});
    const CWStringArray aFields = page.GetRowFields();
    // Protects the first and last element accesses below.
    ASSERT_GE(aFields.GetCount(), 3);
    EXPECT_EQ(u"Album", aFields[0]);
    page.EditField(u"Artist");
    EXPECT_EQ(TagModeInlineEditor, page.GetMode());
    ASSERT_NE(nullptr, page.GetEditor());
    // Moves the open editor straight to the last row, the starting point for the wrap.
    page.EditField(aFields[aFields.GetCount() - 1]);
    ASSERT_NE(nullptr, page.GetEditor());
    page.OnEditFrameNotify(page.GetEditor(), VXEditFrame::c_nCodeKey, VK_TAB);
    EXPECT_EQ(aFields[0], page.GetCurrentField()) << "Tab on the last row wraps to the first";
    // Left on the first row wraps the other way, back to the last.
    page.OnEditFrameNotify(page.GetEditor(), VXEditFrame::c_nCodeKey, VK_LEFT);
    EXPECT_EQ(aFields[aFields.GetCount() - 1], page.GetCurrentField());
    // A second click on the edited row closes the editor.
    page.EditField(page.GetCurrentField());
    EXPECT_EQ(TagModeFields, page.GetMode());
    EXPECT_EQ(nullptr, page.GetEditor());
}

TEST_F(TagPanelPageTest, VariesLeftAloneWritesNothingAndAnEditReachesEveryFile)
{
    CActionWindowPageTag& page = Open({m_nA, m_nB});
    page.EditField(u"Album");
    ASSERT_NE(nullptr, page.GetEditor());
    // The albums are X and Y, so the editor opens with the placeholder text and not with either
    // value.
    EXPECT_EQ(GetVariesText(), page.GetEditor()->GetValueText());
    // Enter with the placeholder untouched closes the editor. Writing the text back would replace
    // both albums with it.
    page.OnEditFrameNotify(page.GetEditor(), VXEditFrame::c_nCodeEnded, VK_RETURN);
    EXPECT_EQ(TagModeFields, page.GetMode());
    EXPECT_EQ(u"X", Value(m_nA, u"Album"));
    EXPECT_EQ(u"Y", Value(m_nB, u"Album"));

    page.EditField(u"Album");
    ASSERT_NE(nullptr, page.GetEditor());
    page.GetEditor()->SetValueText(u"Gold");
    // Losing the focus commits an inline editor just as Enter does, and the one value goes to both
    // files.
    page.OnEditFrameNotify(page.GetEditor(), VXEditFrame::c_nCodeFocusLeft, 0);
    EXPECT_EQ(u"Gold", Value(m_nA, u"Album"));
    EXPECT_EQ(u"Gold", Value(m_nB, u"Album"));
}

// Keys typed into the Artist row's drop-down reach the files once Enter confirms them.
TEST_F(TagPanelPageTest, AValueTypedIntoTheArtistDropDownIsWrittenByEnter)
{
    CActionWindowPageTag& page = Open({m_nA});
    page.EditField(u"Artist");
    ASSERT_NE(nullptr, page.GetEditor());
    // The focus change and its messages are handled before typing, so that the keys reach the
    // editor.
    page.GetEditor()->TakeFocus();
    Pump();
    // Letter key codes equal the upper case characters. No Shift is pressed, so the text arrives
    // as "zed".
    TypeKeys({'Z', 'E', 'D', VK_RETURN});
    // The typed text replaces the old value as a whole. The second file has the same artist but is
    // not shown, so it keeps it.
    EXPECT_EQ(u"zed", Value(m_nA, u"Artist"));
    EXPECT_EQ(u"Abba", Value(m_nB, u"Artist"));
}

// The list tells the page its selection late, after the click that opened the Name editor (a
// busy machine): the same files again leave the editor open with what was typed into it.
TEST_F(TagPanelPageTest, TheSameFilesArrivingWhileTypingKeepTheEditorAndItsText)
{
    CActionWindowPageTag& page = Open({m_nA});
    page.EditField(u"Name");
    ASSERT_NE(nullptr, page.GetEditor());
    page.GetEditor()->TakeFocus();
    Pump();
    TypeKeys({'Z'});
    // A new array with the same key: the page has to compare the files themselves to see that
    // nothing changed.
    CMediaInfoArray files = Files({m_nA});
    m_spHost->SetFileList(&files, false);
    // Continues in the same editor. Had it been closed or refilled after the Z, the name would not
    // end up as "zed".
    TypeKeys({'E', 'D', VK_RETURN});
    EXPECT_EQ(u"zed", Value(m_nA, u"Name"));
}

TEST_F(TagPanelPageTest, AListFieldOpensTheLargeEditorWhichCloseLeavesFirst)
{
    CActionWindowPageTag& page = Open({m_nA});
    // Keywords holds the list "a;b;c", and such a field takes over the whole page instead of being
    // edited in its row.
    page.EditField(u"Keywords");
    EXPECT_EQ(TagModeLargeEditor, page.GetMode());
    CWString strTitle;
    page.GetTitle(strTitle);
    EXPECT_EQ(u"Keywords", strTitle);
    EXPECT_EQ(0, page.IsScrollable());
    // Losing the focus keeps the large editor; the pane's Close leaves it before closing.
    page.OnEditFrameNotify(page.GetEditor(), VXEditFrame::c_nCodeFocusLeft, 0);
    EXPECT_EQ(TagModeLargeEditor, page.GetMode());
    // The first call returns 0, refusing the close, and goes back to the rows. With no editor
    // left, the second returns 1 and the pane may close.
    EXPECT_EQ(0, page.ConfirmClose());
    EXPECT_EQ(TagModeFields, page.GetMode());
    EXPECT_EQ(1, page.ConfirmClose());
}

TEST_F(TagPanelPageTest, ThePlaylistsRowOpensChecksWithAPartialState)
{
    const int nList = AddPlaylist(u"Mixed");
    // One of the two files shown is in the playlist, which gives the partial check below;
    // membership of both or neither would not.
    Playlists().AddFileToPlaylist(File(m_nA), nList, kPlaylistAppendPosition, false, false);
    CActionWindowPageTag& page = Open({m_nA, m_nB});
    page.EditField(u"Special Field: Playlists");
    EXPECT_EQ(TagModePlaylists, page.GetMode());
    ASSERT_NE(nullptr, page.GetPlaylistsTree());
    EXPECT_EQ(kPlaylistCheckPartial, page.GetPlaylistsTree()->GetCheckState(nList));
    // Returns 1 because there was a mode to leave. The tree exists just while the playlists mode
    // is open.
    EXPECT_EQ(1, page.GoBack());
    EXPECT_EQ(nullptr, page.GetPlaylistsTree());
}

TEST_F(TagPanelPageTest, TheMenuSectionSwitchesTheFieldModeAndPinsAField)
{
    CActionWindowPageTag& page = Open({m_nA});
    CHVMenu menu(1, 0, VXWndRef::FromHwnd(m_hParent));
    ASSERT_EQ(1, page.FillMenu(menu));
    VXMenuLevel* pRoot = menu.GetRootPopup();
    ASSERT_NE(nullptr, pRoot);
    // Items 0, 3 and 5 are read by position below, so at least six must exist.
    ASSERT_GE(pRoot->GetCount(), 6);
    EXPECT_EQ(u"Show Default Tags", pRoot->GetItem(0)->text);
    // No mode has been stored yet, so the default one carries the check mark.
    EXPECT_NE(0u, pRoot->GetItem(0)->flags & kVXMenuChecked);
    VXMenuItem* pAllTags = pRoot->GetItem(3);
    EXPECT_EQ(u"Show All Tags", pAllTags->text);
    VXMenuLevel* pAlso = pRoot->GetItem(5)->submenu.get();
    ASSERT_NE(nullptr, pAlso);
    VXMenuItem* pComment = nullptr;
    // Looks for the field name kept as the item's data, which does not depend on the text shown in
    // the menu.
    for (int i = 0; i < pAlso->GetCount(); ++i)
        if (pAlso->GetItem(i)->dataText == u"Comment")
            pComment = pAlso->GetItem(i);
    ASSERT_NE(nullptr, pComment);

    // Builds by hand the result that a user's choice would give, so no menu has to be opened on
    // the screen.
    VXMenuResult chosen;
    chosen.m_nId = pComment->id;
    chosen.m_pItem = pComment;
    EXPECT_EQ(1, menu.GetSection(0)->Execute(chosen, menu));
    // The command itself refreshes the rows; the test makes no Update call in between.
    EXPECT_TRUE(page.GetRowFields().ContainsNoCase(u"Comment"));
    chosen.m_nId = pAllTags->id;
    chosen.m_pItem = pAllTags;
    EXPECT_EQ(1, menu.GetSection(0)->Execute(chosen, menu));
    // The choice reaches both the shared mode setting and the rows of the open page.
    EXPECT_EQ(TagFieldsAll, GetTagVisibleFieldsMode());
    EXPECT_TRUE(page.GetRowFields().ContainsNoCase(u"Media Type"));
}

} // namespace
