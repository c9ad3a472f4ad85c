// Without a listener the panes hand their files to the view of their own tab (34007 with 0x50):
// the view refreshes once per hand-over, also after a selection changes the files.

#include "../views/ViewsTestSupport.h"
#include "PanesTestSupport.h"

namespace panes_test {
namespace {

class PanesHandOverTest : public views_test::CViewsTest {};

TEST_F(PanesHandOverTest, ThePanesOfAViewRefreshItWhenTheyNarrowItsFiles)
{
    views_test::CRecordingView* pView = Show(u"A");
    ASSERT_NE(nullptr, pView);
    CPanesTestLibrary library(HomePath());
    library.AddFiles(30, 3);
    std::vector<std::string> aLog;
    std::vector<CRecordingPane*> apPanes;
    auto spPanes = MakeVXWnd<CPanesWnd>(&library.Library(), SPanesOptions{});
    spPanes->SetPaneMaker([&](CPanesWnd& panes) {
        apPanes.push_back(new CRecordingPane(panes.GetDatabase(), aLog));
        return CCategoryPanePtr(apPanes.back());
    });
    CBrowserPath path(&library.Library(), library.AddScheme({u"Genre", u"Artist"}, 0), 0);
    CPanesTestPlace place;
    ASSERT_EQ(1, spPanes->Create(&place, &path, true, VXWndRef::FromWnd(pView)));

    views_test::CRecordingView::Calls().clear();
    spPanes->UpdatePanes(-1, false, false, true);
    EXPECT_EQ((std::vector<std::string>{"refresh 0"}), views_test::CRecordingView::Calls());

    apPanes[0]->m_strSelection = u"[Genre]=[Pop]";
    views_test::CRecordingView::Calls().clear();
    spPanes->OnPaneSelectionChanged(0);
    EXPECT_EQ((std::vector<std::string>{"refresh 0"}), views_test::CRecordingView::Calls());
    EXPECT_EQ(10, spPanes->GetResult().GetCount());
    spPanes->Destroy();
}

} // namespace
} // namespace panes_test
