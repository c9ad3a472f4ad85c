/*
 * Drives a real VXEdit window under a recording parent and checks its shape, notices, caret,
 * buttons, frame and text. A test sets fields on m_spEdit, or swaps in another object, and then
 * calls CreateEdit; until that call the edit has no window. Input is injected and handled in Pump,
 * and delays are run out with Clock().Advance. Notices come back as strings in the parent's
 * m_astrCalls, while drawing is judged by the window region, by pixels or by what a test skin
 * recorded.
 */
#include "ui/framework/controls/Edit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../KitTestSupport.h"
#include "ButtonTestSupport.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowRegion.h"
#include "ui/framework/SkinMetrics.h"

namespace {

// On an edit 200 pixels wide the filled part runs from 20 up to, but not including, 180.
constexpr int kEditTestInset = 20;

// A skin whose search look leaves 20 pixels of the colour key on the left and right.
class CEditTestSkin : public IVXEditSkin {
public:
    bool DrawItem(HDC hDC, std::u16string_view strWindow, std::u16string_view strItem, int, const VXRect& rc) override
    {
        // Only the search look is answered; any other item gets false and leaves the DC untouched.
        if (strWindow != u"PlayerBar" || strItem != u"Search")
            return false;
        const RECT r{rc.left + kEditTestInset, rc.top, rc.right - kEditTestInset, rc.bottom};
        HBRUSH hBrush = CreateSolidBrush(0x404040);
        FillRect(hDC, &r, hBrush);
        DeleteObject(hBrush);
        return true;
    }
};

class EditWindowTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        // The parent sits at the screen's origin, so its client points double as screen points for
        // injected clicks and WindowFromPoint.
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 300, 200)));
        m_spEdit = MakeVXWnd<VXEdit>();
    }
    void TearDown() override
    {
        m_spEdit.reset();
        m_parent.Destroy();
        // The skins set here are locals of the test bodies, so the pointer is cleared lest a later
        // test draw through it.
        SetVXEditSkin(nullptr);
        CKitTest::TearDown();
    }
    void CreateEdit(int nStyle, const VXRect& rc)
    {
        // The style is stored before the window exists, and the closing Pump lets creation and the
        // move settle before a test looks.
        m_spEdit->frameStyle = nStyle;
        ASSERT_TRUE(VXEdit::Create(m_spEdit.get(), VXWndRef::FromWnd(&m_parent), false, 77));
        m_spEdit->MoveToRect(rc);
        Pump();
    }
    int CountEditNotices(UINT nCode) const
    {
        // Whole strings are compared, so code 1 does not match a notice 10. The count covers the
        // parent's entire log, which is why tests compare rising totals or a difference.
        const std::string str = "EditNotify " + std::to_string(nCode);
        return static_cast<int>(std::count(m_parent.m_astrCalls.begin(), m_parent.m_astrCalls.end(), str));
    }

    kit_test::CRecordingWnd m_parent;
    VXWndPtr<VXEdit> m_spEdit;
};

TEST_F(EditWindowTest, SearchStyleIsShapedByTheSkinsColourKey)
{
    CEditTestSkin skin;
    SetVXEditSkin(&skin);
    CreateEdit(kVXEditFrameSearch, VXRect(20, 20, 220, 50));

    RECT rcBox{};
    // GetWindowRgnBox gives ERROR for a window without a region. The box is in the window's own
    // coordinates, here 20 to 180.
    ASSERT_NE(ERROR, GetWindowRgnBox(m_spEdit->GetHwnd(), &rcBox));
    EXPECT_EQ(kEditTestInset, rcBox.left);
    EXPECT_EQ(200 - kEditTestInset, rcBox.right);
    // The edit starts at x = 20, so 120 is its column 100, inside the fill. The two points below
    // are columns 5 and 195, in the uncoloured margins, where the hit falls through to the parent.
    EXPECT_EQ(m_spEdit->GetHwnd(), WindowFromPoint(POINT{120, 35})) << "inside the drawn shape";
    EXPECT_EQ(m_parent.GetHwnd(), WindowFromPoint(POINT{25, 35})) << "pixels in the key colour are not hit";
    EXPECT_EQ(m_parent.GetHwnd(), WindowFromPoint(POINT{215, 35}));
}

TEST_F(EditWindowTest, OtherStylesKeepTheirRectangle)
{
    CEditTestSkin skin;
    SetVXEditSkin(&skin);
    CreateEdit(kVXEditFrameStandard, VXRect(20, 20, 220, 50));
    RECT rcBox{};
    // Here ERROR is the wanted answer: although the skin is installed, no region is set, so column
    // 5 still hits the edit.
    EXPECT_EQ(ERROR, GetWindowRgnBox(m_spEdit->GetHwnd(), &rcBox));
    EXPECT_EQ(m_spEdit->GetHwnd(), WindowFromPoint(POINT{25, 35}));
}

TEST_F(EditWindowTest, TypingReportsOnceAfterTheDelayAndFocusLossReportsTwo)
{
    CreateEdit(kVXEditFrameStandard, VXRect(20, 20, 220, 50));
    SetFocus(m_spEdit->GetHwnd());
    Pump();
    ASSERT_TRUE(m_spEdit->editing);
    CInputInjector::Character(u'h');
    CInputInjector::Character(u'i');
    Pump();
    EXPECT_EQ(u"hi", std::u16string(m_spEdit->GetWindowText().View()));
    EXPECT_EQ(0, CountEditNotices(VXN_CHANGED)) << "the report waits for the delay";
    // Nothing was reported while the clock stood still; moving it by 10 lets the delay run out,
    // and both letters share one report.
    Clock().Advance(10);
    Pump();
    EXPECT_EQ(1, CountEditNotices(VXN_CHANGED));

    // The clock is not advanced after this character, so the second report can only come from the
    // loss of focus.
    CInputInjector::Character(u'!');
    Pump();
    SetFocus(m_parent.GetHwnd());
    Pump();
    EXPECT_EQ(2, CountEditNotices(VXN_CHANGED)) << "focus loss reports a pending change at once";
    EXPECT_EQ(1, CountEditNotices(VXN_EDIT_KILLFOCUS));
    EXPECT_FALSE(m_spEdit->editing);
    // Both searches run backwards from the end of the log. A smaller reverse iterator therefore
    // means a later entry, and the focus notice must be the later one.
    const auto itChange = std::find(m_parent.m_astrCalls.rbegin(), m_parent.m_astrCalls.rend(), "EditNotify 1");
    const auto itFocus = std::find(m_parent.m_astrCalls.rbegin(), m_parent.m_astrCalls.rend(), "EditNotify 2");
    EXPECT_LT(itFocus, itChange) << "the change comes before the focus notice";
}

TEST_F(EditWindowTest, FirstClickSelectsAllAndASecondPlacesTheCaret)
{
    CreateEdit(kVXEditFrameStandard, VXRect(20, 20, 220, 50));
    m_spEdit->SetWindowText(CWString(u"hello world"));
    Pump();
    // The text area is relative to the control; the 20 added on each axis below is the control's
    // place in the parent.
    const VXRect& rcText = m_spEdit->GetTextArea();
    const int y = 20 + rcText.CenterPoint().y;
    CInputInjector::Click(20 + rcText.left + 2, y);
    Pump();
    EXPECT_EQ(u"hello world", std::u16string(m_spEdit->GetText(1).View()));
    EXPECT_FALSE(m_spEdit->IsSelectionEmpty());
    // The pause keeps the second click from being taken as the second half of a double click,
    // which would select again.
    Clock().Advance(1000);
    // One pixel into the text is still nearer the front of the first letter than its end, so the
    // caret lands at column 0.
    CInputInjector::Click(20 + rcText.left + 1, y);
    Pump();
    EXPECT_TRUE(m_spEdit->IsSelectionEmpty());
    EXPECT_EQ(VXEditPos(0, 0), m_spEdit->GetSelection().caret);
}

TEST_F(EditWindowTest, MultiLineControlIsThreeLinesHighWithAScrollBar)
{
    m_spEdit->multiLine = 1;
    CreateEdit(kVXEditFrameStandard, VXRect(20, 20, 220, 120));
    const VXSize size = m_spEdit->GetIdealSize();
    // Only a lower bound is checked, since margins may come on top of the three lines.
    EXPECT_GE(size.cy, 3 * m_spEdit->GetLineHeight());
    EXPECT_NE(nullptr, m_spEdit->GetScrollBarHwnd());
    // The value is DLGC_WANTCHARS, DLGC_WANTALLKEYS and DLGC_WANTARROWS together (0x80, 0x04 and
    // 0x01), by which a dialog leaves Enter, Tab and the arrow keys to the edit.
    EXPECT_EQ(0x85u, static_cast<UINT>(SendMessageW(m_spEdit->GetHwnd(), WM_GETDLGCODE, 0, 0)));
}

// Answers yes to both the go and the clear button.
class CGoAndClearEdit : public VXEdit {
public:
    // A yes does not by itself show a button: the skin must also have its picture, and the go
    // button takes precedence over the clear button.
    int ShowsGoButton() override { return 1; }
    int ShowsClearButton() override { return 1; }
};

TEST_F(EditWindowTest, TypedCharactersNeedTheCaretAndANonBmpCharacterRoundTripsAsItsTwoUnits)
{
    CreateEdit(kVXEditFrameStandard, VXRect(20, 20, 220, 50));
    // The edit has not been given the focus yet, so this character must be dropped and not kept
    // for later.
    CInputInjector::Character(u'x');
    Pump();
    EXPECT_TRUE(m_spEdit->GetWindowText().IsEmpty()) << "no caret yet: nothing is typed";

    SetFocus(m_spEdit->GetHwnd());
    Pump();
    // U+1F3B5 arrives from the desktop's text input as its surrogate pair, unit by unit.
    for (const char16_t ch : std::u16string_view(u"a\U0001F3B5b"))
        CInputInjector::Character(ch);
    Pump();
    EXPECT_EQ(u"a\U0001F3B5b", std::u16string(m_spEdit->GetWindowText().View()));
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the b would become part of the last escape.
    EXPECT_EQ("a\xF0\x9F\x8E\xB5"
              "b",
              m_spEdit->GetWindowText().ToUtf8());

    // The caret steps over the character whole, and Backspace and Delete take both its units.
    CInputInjector::TypeKey(VK_LEFT);
    // Columns count UTF-16 units. The text has four, so the caret goes from 4 to 3 over the b and
    // then to 1 over the pair. Delete at 1 removes units 1 and 2 and leaves "ab".
    CInputInjector::TypeKey(VK_LEFT);
    Pump();
    EXPECT_EQ(VXEditPos(0, 1), m_spEdit->GetSelection().caret);
    CInputInjector::TypeKey(VK_DELETE);
    Pump();
    EXPECT_EQ(u"ab", std::u16string(m_spEdit->GetWindowText().View()));
    // The pair goes back in between a and b, and a single Backspace must take out both units.
    for (const char16_t ch : std::u16string_view(u"\U0001F3B5"))
        CInputInjector::Character(ch);
    CInputInjector::TypeKey(VK_BACK);
    Pump();
    EXPECT_EQ(u"ab", std::u16string(m_spEdit->GetWindowText().View()));
}

TEST_F(EditWindowTest, WithTextTheGoButtonWinsOverTheClearButtonWhichEmptiesAndReportsAtOnce)
{
    CButtonTestSkinning skinning;
    skinning.AddItem(u"PlayerBar", u"SearchGoButton", SIZE{22, 22});
    skinning.AddItem(u"PlayerBar", u"SearchClearButton", SIZE{14, 14});
    // The edit from SetUp is replaced before CreateEdit, while it still has no window to lose.
    m_spEdit = MakeVXWnd<CGoAndClearEdit>();
    m_spEdit->clearButtonOn = 1;
    CreateEdit(kVXEditFrameStandard, VXRect(20, 20, 220, 50));
    m_spEdit->SetWindowText(CWString(u"abc"));
    Pump();
    // The fallback passed to GetInt is the opposite of the expected value, here and in the next
    // line, so a missing Visible entry fails the check.
    EXPECT_EQ(1, m_spEdit->goButton->GetInt(u"Visible", 0));
    EXPECT_EQ(0, m_spEdit->clearButton->GetInt(u"Visible", 1));

    // A plain edit does not ask for the go button, so with the same text the clear button may now
    // show.
    m_spEdit = MakeVXWnd<VXEdit>();
    m_spEdit->clearButtonOn = 1;
    CreateEdit(kVXEditFrameStandard, VXRect(20, 60, 220, 90));
    m_spEdit->SetWindowText(CWString(u"abc"));
    Pump();
    ASSERT_EQ(1, m_spEdit->clearButton->GetInt(u"Visible", 0));
    // Setting the text may already have been reported, so the check below is made against this
    // count.
    const int nBefore = CountEditNotices(VXN_CHANGED);
    // The click handler is called directly and the clock stays put, so a report that waited for
    // the delay would be missed.
    m_spEdit->OnItemClicked(0, m_spEdit->clearButton);
    Pump();
    EXPECT_TRUE(m_spEdit->GetWindowText().IsEmpty());
    EXPECT_EQ(nBefore + 1, CountEditNotices(VXN_CHANGED)) << "at once, without the delay";
}

// A skin without the edit's items: no frame is drawn, no button takes room and the search
// look keeps the window's rectangle; the text is drawn all the same.
TEST_F(EditWindowTest, MissingSkinItemsDrawNothingAndTakeNoRoom)
{
    CButtonTestSkinning skinning;
    // The skin is loaded and has an item, just none that the edit asks for.
    skinning.AddItem(u"Frame", u"Unrelated", SIZE{4, 4});
    // A ground that is neither black nor white makes a stray fill in either colour visible.
    constexpr COLORREF kGround = 0x00C0C0;
    for (const int nStyle : {kVXEditFrameStandard, kVXEditFrameSearch}) {
        SCOPED_TRACE(nStyle);
        m_spEdit = MakeVXWnd<CGoAndClearEdit>();
        m_spEdit->clearButtonOn = 1;
        m_spEdit->SetMenuButtonVisible(true);
        CreateEdit(nStyle, VXRect(20, 20, 220, 50));
        m_spEdit->SetWindowText(CWString(u"abc"));
        Pump();
        RECT rcBox{};
        EXPECT_EQ(ERROR, GetWindowRgnBox(m_spEdit->GetHwnd(), &rcBox)) << "no region without the search item";
        EXPECT_EQ(0, m_spEdit->goButton->GetInt(u"Visible", 0));
        EXPECT_EQ(0, m_spEdit->clearButton->GetInt(u"Visible", 0));
        const VXRect& rcText = m_spEdit->GetTextArea();
        EXPECT_EQ(6, rcText.left) << "4 and 2 pixels: the menu button has no picture";
        EXPECT_EQ(196, rcText.right) << "4 pixels: neither right button has a picture";

        // Onto an image of the ground colour: only the text leaves a mark.
        VXDrawContext dc;
        ASSERT_TRUE(dc.Prepare(200, 30));
        dc.FillRect(VXRect(0, 0, 200, 30), kGround);
        m_spEdit->PaintContent(dc, VXRect(0, 0, 200, 30), VXPoint(-1, -1));
        HDC hDC = dc.GetDC();
        // The first three points lie at the edges, where a frame would be; the last is well to the
        // right of the short text.
        for (const POINT pt : {POINT{0, 0}, POINT{1, 15}, POINT{199, 29}, POINT{150, 15}})
            EXPECT_EQ(kGround, GetPixel(hDC, pt.x, pt.y) & 0xFFFFFF) << pt.x << "," << pt.y;
        bool bTextDrawn = false;
        // The first 30 columns of the text area are searched, and one pixel off the ground colour
        // is enough.
        for (int x = rcText.left; x < rcText.left + 30 && !bTextDrawn; ++x)
            for (int y = rcText.top; y < rcText.bottom && !bTextDrawn; ++y)
                bTextDrawn = (GetPixel(hDC, x, y) & 0xFFFFFF) != kGround;
        EXPECT_TRUE(bTextDrawn);
    }
}

TEST_F(EditWindowTest, FocusMovingToAChildOfTheControlIsNoFocusLoss)
{
    CreateEdit(kVXEditFrameStandard, VXRect(20, 20, 220, 50));
    HWND hChild = CreateWindowExW(0, kit_test::kForeignClass, u"child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                  m_spEdit->GetHwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(hChild, nullptr);
    SetFocus(m_spEdit->GetHwnd());
    Pump();
    // The edit's own window does lose the keyboard focus here, but the new owner is its child, so
    // the parent must not be told.
    SetFocus(hChild);
    Pump();
    EXPECT_EQ(0, CountEditNotices(VXN_EDIT_KILLFOCUS));
}

TEST_F(EditWindowTest, TheVerticalMarginDependsOnTheStyle)
{
    struct SCase {
        int nStyle;
        int nMinMargin;
    };
    for (const SCase& c :
         {SCase{kVXEditFrameStandard, 8}, SCase{kVXEditFramePainted, 6}, SCase{kVXEditFrameSearch, 10}}) {
        SCOPED_TRACE(c.nStyle);
        m_spEdit = MakeVXWnd<VXEdit>();
        CreateEdit(c.nStyle, VXRect(20, 20, 220, 50));
        // One line, measured from its own top wherever the control is, and at least as high
        // as the skin's frame.
        const int nHeight = std::max(m_spEdit->GetLineHeight() + c.nMinMargin, GetSkinFrameHeight());
        EXPECT_EQ(nHeight, m_spEdit->GetIdealSize().cy);
        m_spEdit->SetWindowText(CWString(u"text"));
        Pump();
        EXPECT_EQ(nHeight, m_spEdit->GetIdealSize().cy);
    }
}

// Without an edit skin of its own the control draws its frame from the program's skin: the
// standard frame in the state of the focus, the painted one by the kit's edit-frame painter.
TEST_F(EditWindowTest, TheProgramsSkinDrawsTheFrameInItsState)
{
    CButtonTestSkinning skinning;
    skinning.AddItem(u"Frame::Edit", u"Background", SIZE{-1, -1});
    for (const int nStyle : {kVXEditFramePainted, kVXEditFrameStandard}) {
        SCOPED_TRACE(nStyle);
        m_spEdit = MakeVXWnd<VXEdit>();
        CreateEdit(nStyle, VXRect(20, 20, 220, 50));
        // Earlier paints are forgotten so that the checks see only what this Redraw draws.
        skinning.m_aDrawn.clear();
        m_spEdit->Redraw(1);
        Pump();
        ASSERT_FALSE(skinning.Frames(u"Background").empty()) << "the skin's frame, not a plain one";
        EXPECT_EQ(0, skinning.Frames(u"Background").back());
        EXPECT_EQ(200, skinning.m_aDrawn.back().rc.right) << "over the whole control";
    }
    // The loop ends with the standard style, so it is that edit which gets the focus; the order of
    // the list matters.
    m_spEdit->SetFocusRef();
    Pump();
    skinning.m_aDrawn.clear();
    m_spEdit->Redraw(1);
    Pump();
    ASSERT_FALSE(skinning.Frames(u"Background").empty());
    EXPECT_EQ(2, skinning.Frames(u"Background").back()) << "the focused look while it is edited";
}

TEST(EditCueColourTest, TwoFifthsFromTheTextTowardTheBackgroundPerChannel)
{
    struct SCase {
        COLORREF crText;
        COLORREF crBackground;
        COLORREF crCue;
    };
    // Two fifths of 255 is 102, yet a channel rising from 0 is expected at 0x65, which is 101,
    // while one falling from 255 gives 0x99, which is 153. The last case mixes both: red falls to
    // 0x99 and blue rises to 0x65. Equal colours stay as they are.
    for (const SCase& c : {SCase{0x000000, 0xFFFFFF, 0x656565}, SCase{0xFFFFFF, 0x000000, 0x999999},
                           SCase{0x102030, 0x102030, 0x102030}, SCase{0x0000FF, 0xFF0000, 0x650099}}) {
        SCOPED_TRACE(c.crText);
        EXPECT_EQ(c.crCue, VXEditCueColour(c.crText, c.crBackground));
    }
}

} // namespace
