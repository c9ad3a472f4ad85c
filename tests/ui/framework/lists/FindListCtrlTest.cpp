/*
 * Tests searching in a list that has a find bar: stepping through matches, selecting them all, the
 * status text and the highlight markup. A test puts its text in findText and calls FindIn with a
 * command, then reads the result from the selection and from the bar's status. The bar exists only
 * after a layout with findActive set, so tests that read the status call ShowBar first.
 * Highlighting works from findWords, which SplitFindText fills from the text.
 */
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "ui/framework/lists/FindListCtrl.h"

namespace {

class FindListCtrlTest : public lists_test::CListsTestFixture<VXFindListCtrl> {
protected:
    // Four root texts begin with "a" or are near misses: banana contains the letter but does not
    // begin with it, and the expected results skip it. The folder is left collapsed with almond
    // inside, so a search has to reach items that are not on show.
    void SetUp() override
    {
        lists_test::CListsTestFixture<VXFindListCtrl>::SetUp();
        CreateList(0);
        VXItemViewUpdate update(*m_spList);
        for (const char16_t* sz : {u"apple", u"banana", u"apricot", u"cherry", u"avocado"})
            m_spList->InsertItemWithText(nullptr, sz);
        VXViewItem* pFolder = m_spList->InsertItemWithText(nullptr, u"folder");
        m_spList->InsertItemWithText(pFolder, u"almond");
    }
    // Setting the flag does not make the bar by itself; the forced layout does. The helper returns
    // void because ASSERT_NE leaves the function without a value.
    void ShowBar()
    {
        m_spList->findActive = 1;
        m_spList->RecalcLayout(1);
        ASSERT_NE(m_spList->GetFindBar(), nullptr);
    }
    // Needs ShowBar first, as it goes through the bar's pointer.
    std::string Status() { return m_spList->GetFindBar()->GetStatus().ToUtf8(); }
    std::vector<std::string> SelectedTexts()
    {
        std::vector<std::string> a;
        VXItemList items;
        m_spList->GetSelectedItems(items);
        for (VXViewItem* p : items)
            a.push_back(p->GetText(0).ToUtf8());
        return a;
    }
};

TEST_F(FindListCtrlTest, NextAndPreviousWrapOnceWithTheirStatus)
{
    ShowBar();
    m_spList->findText = u"a";
    // With nothing current yet, the typed search lands on the first match, apple, and leaves the
    // status empty.
    m_spList->FindIn(VXFindListCtrl::c_nFindTyped);
    EXPECT_EQ(SelectedTexts(), std::vector<std::string>{"apple"});
    EXPECT_EQ(Status(), "");
    m_spList->FindIn(VXFindListCtrl::c_nFindNext);
    EXPECT_EQ(SelectedTexts(), std::vector<std::string>{"apricot"});
    m_spList->FindIn(VXFindListCtrl::c_nFindNext);
    EXPECT_EQ(SelectedTexts(), std::vector<std::string>{"avocado"});
    m_spList->FindIn(VXFindListCtrl::c_nFindNext);
    EXPECT_EQ(SelectedTexts(), std::vector<std::string>{"almond"}) << "inside a collapsed folder";
    // Almond is the last match, so the step wraps to apple and says so. Going back from apple
    // wraps the other way, with its own message.
    m_spList->FindIn(VXFindListCtrl::c_nFindNext);
    EXPECT_EQ(SelectedTexts(), std::vector<std::string>{"apple"});
    EXPECT_EQ(Status(), "Reached end of list, continued from top");
    m_spList->FindIn(VXFindListCtrl::c_nFindPrevious);
    EXPECT_EQ(SelectedTexts(), std::vector<std::string>{"almond"});
    EXPECT_EQ(Status(), "Reached top of list, continued from bottom");
}

TEST_F(FindListCtrlTest, FindAllSelectsEveryMatchAndCountsThem)
{
    ShowBar();
    struct SCase {
        const char16_t* szText;
        std::vector<std::string> aSelected;
        const char* szStatus;
    };
    // A single match leaves the status empty, and so does an empty search text, while no match at
    // all gets a message. The cases share one list, so each search must also replace the selection
    // left by the one before.
    const SCase kCases[] = {
        {u"a", {"apple", "apricot", "avocado", "almond"}, "Found 4 matches"},
        {u"ch", {"cherry"}, ""},
        {u"zz", {}, "No matches found"},
        {u"", {}, ""},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.szText).ToUtf8());
        m_spList->findText = c.szText;
        m_spList->FindIn(VXFindListCtrl::c_nFindAll);
        EXPECT_EQ(SelectedTexts(), c.aSelected);
        EXPECT_EQ(Status(), c.szStatus);
    }
}

TEST_F(FindListCtrlTest, TypingKeepsTheCurrentItemWhileItStillMatches)
{
    // No bar is shown here, so FindIn has to work without one. Next moves from apple to apricot,
    // and lengthening "ap" to "apr" must leave apricot selected.
    m_spList->findText = u"ap";
    m_spList->FindIn(VXFindListCtrl::c_nFindTyped);
    m_spList->FindIn(VXFindListCtrl::c_nFindNext);
    ASSERT_EQ(SelectedTexts(), std::vector<std::string>{"apricot"});
    m_spList->findText = u"apr";
    m_spList->FindIn(VXFindListCtrl::c_nFindTyped);
    EXPECT_EQ(SelectedTexts(), std::vector<std::string>{"apricot"});
}

TEST_F(FindListCtrlTest, TheBarTakesItsRoomAndGivesItBackWhenClosed)
{
    // Read before the bar exists, as the reference for both the loss of height and its return.
    const int nFull = m_spList->GetItemsArea().Height();
    ShowBar();
    const int nWithBar = m_spList->GetItemsArea().Height();
    EXPECT_EQ(nFull - nWithBar, VXFindBar::GetBarHeight());
    m_spList->GetFindBar()->OnClose();
    EXPECT_EQ(m_spList->GetFindBar(), nullptr);
    EXPECT_EQ(m_spList->GetItemsArea().Height(), nFull);
}

TEST_F(FindListCtrlTest, HighlightMarkupEscapesTheCellText)
{
    m_spList->findText = u"rock";
    // The markup is made from findWords, so the split has to be repeated after each change of
    // findText. Matching ignores case but the cell's own letters are kept, hence "Rock".
    m_spList->SplitFindText(m_spList->findText, m_spList->findWords);
    EXPECT_EQ(m_spList->MarkFindWords(u"Rock & <Roll>").ToUtf8(), "<b>Rock</b> &amp; &lt;Roll&gt;");
    // The space splits this into two words, a and b. In "abc" their matches touch, and one bold
    // span covers both.
    m_spList->findText = u"a b";
    m_spList->SplitFindText(m_spList->findText, m_spList->findWords);
    EXPECT_EQ(m_spList->findWords.GetCount(), 2);
    EXPECT_EQ(m_spList->MarkFindWords(u"abc").ToUtf8(), "<b>ab</b>c") << "adjacent words join";
}

} // namespace
