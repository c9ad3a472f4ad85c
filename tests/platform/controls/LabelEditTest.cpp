// Label editing in the tree view and the list view: the parent may refuse to begin; Enter,
// focus loss and the edit's destruction commit, Escape cancels; the parent's answer decides
// whether the new text is kept.

#include <optional>

#include "platform/controls/ListView.h"
#include "platform/controls/TreeView.h"
#include "platform/window/Input.h"
#include "ViewsTestSupport.h"

using namespace views_test;

namespace {

enum class ELabelEditView { Tree, List };
// CallerDestroys means that code outside the view destroys the edit window, without a key press or
// a focus change.
enum class ELabelEditEnd { Enter, Escape, FocusLoss, CallerDestroys };

// Runs the same steps against either view; m_eView picks the messages. MakeView comes first, since
// the other helpers use its window, and Answer must precede any edit, because the begin notice is
// sent while the edit is being opened.
class LabelEditTest : public CViewsTest {
protected:
    // One tree item or list item "Old", selected.
    void MakeView(ELabelEditView eView)
    {
        m_eView = eView;
        if (eView == ELabelEditView::Tree) {
            m_hView = MakeControl(WC_TREEVIEWW, TVS_EDITLABELS, RECT{10, 10, 310, 310});
            TVINSERTSTRUCTW insert{};
            insert.hParent = TVI_ROOT;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT;
            // The field is not const although an insertion just reads the text, hence the cast.
            insert.item.pszText = const_cast<LPWSTR>(u"Old");
            m_hItem = reinterpret_cast<HTREEITEM>(
                SendMessageW(m_hView, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
            // The item is selected beforehand because a click starts an edit on a label that is
            // already selected.
            SendMessageW(m_hView, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(m_hItem));
        } else {
            m_hView = MakeControl(WC_LISTVIEWW, LVS_REPORT | LVS_EDITLABELS, RECT{10, 10, 410, 310});
            // A report view shows its labels in column 0, so one column is needed before the item
            // can be seen or clicked.
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = 150;
            SendMessageW(m_hView, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.pszText = const_cast<LPWSTR>(u"Old");
            SendMessageW(m_hView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            // LVM_SETITEMSTATE takes the index from wParam and changes just the bits named in
            // stateMask, so the leftover text fields do no harm.
            item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(m_hView, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        }
        SetFocus(m_hView);
        Pump();
    }

    // The parent answers the begin and end notices and records the end's text.
    void Answer(LRESULT nBegin, LRESULT nEnd)
    {
        // The answers are captured by value because the responder runs long after Answer has
        // returned. For the begin notice nonzero refuses the edit; for the end notice nonzero
        // keeps the new text.
        ViewsResponder() = [this, nBegin, nEnd](NMHDR& header) -> LRESULT {
            if (header.code == TVN_BEGINLABELEDITW || header.code == LVN_BEGINLABELEDITW)
                return nBegin;
            if (header.code != TVN_ENDLABELEDITW && header.code != LVN_ENDLABELEDITW)
                return 0;
            // Counted rather than flagged, so that a second end notice for the same edit shows up.
            ++m_nEnds;
            const WCHAR* pszText = header.code == TVN_ENDLABELEDITW
                                       ? reinterpret_cast<NMTVDISPINFOW&>(header).item.pszText
                                       : reinterpret_cast<NMLVDISPINFOW&>(header).item.pszText;
            // A null text marks a cancelled edit. Holding it as nullopt keeps it apart from an
            // edit that ended with an empty text.
            m_strEndText = pszText ? std::optional<std::u16string>(pszText) : std::nullopt;
            return nEnd;
        };
    }

    // Gives the edit's window, or null when the parent refuses. The tree names the item by handle,
    // the list by index 0.
    HWND EditLabel() const
    {
        return reinterpret_cast<HWND>(m_eView == ELabelEditView::Tree
                                          ? SendMessageW(m_hView, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(m_hItem))
                                          : SendMessageW(m_hView, LVM_EDITLABELW, 0, 0));
    }

    // Asks the view each time instead of remembering a handle, so it also shows that the view has
    // let go of a finished edit.
    HWND EditControl() const
    {
        return reinterpret_cast<HWND>(
            SendMessageW(m_hView, m_eView == ELabelEditView::Tree ? TVM_GETEDITCONTROL : LVM_GETEDITCONTROL, 0, 0));
    }

    // Reads the text stored in the item, not the edit's content, which is how a test sees whether
    // the change was kept. At most 63 characters fit.
    std::u16string Label() const
    {
        WCHAR szText[64] = {};
        if (m_eView == ELabelEditView::Tree) {
            TVITEMW item{};
            item.mask = TVIF_TEXT | TVIF_HANDLE;
            item.hItem = m_hItem;
            item.pszText = szText;
            item.cchTextMax = 64;
            SendMessageW(m_hView, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        } else {
            // The zeroed iSubItem selects column 0, the label; the row travels in wParam.
            LVITEMW item{};
            item.pszText = szText;
            item.cchTextMax = 64;
            SendMessageW(m_hView, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        }
        return szText;
    }

    // The label's middle, in the view's client coordinates.
    POINT LabelPoint() const
    {
        RECT rc{};
        if (m_eView == ELabelEditView::Tree) {
            // The tree's message reads the item handle out of the rectangle it then fills. TRUE
            // limits the result to the text instead of the whole row.
            rc = TreeItemRectRequest(m_hItem);
            SendMessageW(m_hView, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc));
        } else {
            // The list reads the wanted part from the left field before overwriting it.
            rc.left = LVIR_LABEL;
            SendMessageW(m_hView, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
        }
        // Five pixels in from the left stays on a text as short as "Old"; the vertical position is
        // halfway down.
        return POINT{rc.left + 5, (rc.top + rc.bottom) / 2};
    }

    ELabelEditView m_eView = ELabelEditView::Tree;
    HWND m_hView = nullptr;
    HTREEITEM m_hItem = nullptr;
    int m_nEnds = 0;
    // Empty both before any end notice and after a cancelled edit, so it has to be read together
    // with m_nEnds.
    std::optional<std::u16string> m_strEndText;
};

TEST_F(LabelEditTest, ABeginRefusedByTheParentOpensNoEdit)
{
    for (ELabelEditView eView : {ELabelEditView::Tree, ELabelEditView::List}) {
        MakeView(eView);
        // The second answer should never be used: without an edit there is no end notice, which
        // the count of 0 confirms.
        Answer(1, 1);
        EXPECT_EQ(EditLabel(), nullptr);
        EXPECT_EQ(EditControl(), nullptr);
        EXPECT_EQ(GetFocus(), m_hView);
        EXPECT_EQ(m_nEnds, 0);
        // The fixture holds one view at a time, so this one goes before the loop makes the next.
        DestroyWindow(m_hView);
    }
}

// One way to end an edit, the parent's answer to the end notice, the text that notice should carry
// (nullopt when cancelled) and the label expected afterwards.
struct SLabelEditCase {
    ELabelEditEnd eEnd;
    LRESULT nAnswer;
    std::optional<std::u16string> strNoticed;
    const char16_t* pszLabel;
};

class LabelEditEndTest : public LabelEditTest,
                         public ::testing::WithParamInterface<std::tuple<ELabelEditView, SLabelEditCase>> {};

TEST_P(LabelEditEndTest, TheEndTellsTheParentAndItsAnswerDecidesTheText)
{
    const auto& [eView, c] = GetParam();
    MakeView(eView);
    Answer(0, c.nAnswer);
    HWND hEdit = EditLabel();
    ASSERT_NE(hEdit, nullptr);
    EXPECT_EQ(EditControl(), hEdit);
    EXPECT_EQ(GetFocus(), hEdit);
    // Claiming all keys keeps a dialog from taking Enter and Escape as its default and cancel
    // buttons before the edit sees them.
    EXPECT_EQ(SendMessageW(hEdit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    // The old text is selected, so typing replaces it.
    for (char16_t ch : std::u16string_view(u"New"))
        CInputInjector::Character(ch);
    // Lets the typed characters arrive before the edit is ended, so that every way of ending it
    // finds "New" in place.
    Pump();
    switch (c.eEnd) {
    case ELabelEditEnd::Enter:
        PressKey(VK_RETURN);
        break;
    case ELabelEditEnd::Escape:
        PressKey(VK_ESCAPE);
        break;
    case ELabelEditEnd::FocusLoss:
        // Focus goes to the parent, outside the view altogether.
        SetFocus(m_hParent);
        break;
    case ELabelEditEnd::CallerDestroys:
        DestroyWindow(hEdit);
        break;
    }
    Pump();
    // Closing the edit also destroys its window and can move the focus, and both of these end an
    // edit too. The count of 1 checks that they do not report it again.
    EXPECT_EQ(m_nEnds, 1);
    EXPECT_EQ(m_strEndText, c.strNoticed);
    EXPECT_EQ(Label(), c.pszLabel);
    EXPECT_EQ(EditControl(), nullptr);
    EXPECT_FALSE(IsWindow(hEdit));
}

// Two views times five endings make ten cases. Enter with answer 0 reports "New" yet keeps "Old".
// Escape is given answer 1 and still keeps "Old", so acceptance cannot bring back a cancelled
// text.
INSTANTIATE_TEST_SUITE_P(
    LabelEdit, LabelEditEndTest,
    ::testing::Combine(::testing::Values(ELabelEditView::Tree, ELabelEditView::List),
                       ::testing::Values(SLabelEditCase{ELabelEditEnd::Enter, 1, u"New", u"New"},
                                         SLabelEditCase{ELabelEditEnd::Enter, 0, u"New", u"Old"},
                                         SLabelEditCase{ELabelEditEnd::Escape, 1, std::nullopt, u"Old"},
                                         SLabelEditCase{ELabelEditEnd::FocusLoss, 1, u"New", u"New"},
                                         SLabelEditCase{ELabelEditEnd::CallerDestroys, 1, u"New", u"New"})));

TEST_F(LabelEditTest, AClickOnTheSelectedLabelEditsAfterTheDoubleClickTimeUnlessADoubleClickFollows)
{
    for (ELabelEditView eView : {ELabelEditView::Tree, ELabelEditView::List}) {
        MakeView(eView);
        Answer(0, 1);
        const POINT pt = LabelPoint();
        // The label is selected already, so this click alone would lead to an edit once the wait
        // is over.
        ClickAt(m_hView, pt.x, pt.y);
        ClickAt(m_hView, pt.x, pt.y); // a double-click: no edit
        // Goes just past the wait; an edit left pending by the first click would open here.
        Clock().Advance(GetDoubleClickTime() + 1);
        Pump();
        EXPECT_EQ(EditControl(), nullptr);
        // Separates the next click from the earlier pair, so that it counts as a single click.
        Clock().Advance(2000);
        ClickAt(m_hView, pt.x, pt.y);
        // No edit yet: the view has to wait, as a second click could still follow.
        EXPECT_EQ(EditControl(), nullptr);
        Clock().Advance(GetDoubleClickTime() + 1);
        Pump();
        EXPECT_NE(EditControl(), nullptr);
        DestroyWindow(m_hView);
        Pump();
    }
}

} // namespace
