/*
 * Drives single-line and multi-line edits with injected input and messages, then checks text,
 * selection, notices, clipboard, scrolling and painted pixels. MakeEdit gives the new control the
 * focus and empties the notice log, so expected notices count from that moment. Mouse tests take
 * their targets from PosOf and ScreenOf, which keeps them independent of the font's widths.
 * Painting is tested by comparing the pixels of two controls of equal size, not against stored
 * images.
 */
#include "platform/controls/Edit.h"

#include <mutex>

#include "platform/base/GlobalMemory.h"
#include "platform/window/Beep.h"
#include "platform/window/Caret.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Compositor.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "TextControlTestSupport.h"

namespace {

class EditTest : public CTextControlTest {
protected:
    // A second call takes the focus from the edit made before, and the clear also drops the
    // notices that this causes.
    HWND MakeEdit(DWORD dwStyle = 0, const char16_t* pszText = u"", RECT rc = RECT{10, 10, 210, 34})
    {
        HWND hEdit = MakeControl(u"Edit", dwStyle, rc, pszText);
        SetFocus(hEdit);
        Notices().clear();
        return hEdit;
    }

    // Reads the range through the two pointers, because the message's own result packs both ends
    // into 16 bits each.
    static std::pair<int, int> Selection(HWND hEdit)
    {
        DWORD nStart = 0;
        DWORD nEnd = 0;
        SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&nStart), reinterpret_cast<LPARAM>(&nEnd));
        return {static_cast<int>(nStart), static_cast<int>(nEnd)};
    }

    // The result packs x and y into two words. Casting to short keeps the sign, which matters for
    // characters scrolled off to the left: a low word of 0xFFF6 is -10, not 65526.
    static POINT PosOf(HWND hEdit, int nChar)
    {
        const auto n = static_cast<DWORD>(SendMessageW(hEdit, EM_POSFROMCHAR, static_cast<WPARAM>(nChar), 0));
        return POINT{static_cast<short>(LOWORD(n)), static_cast<short>(HIWORD(n))};
    }

    // The screen point of a client point of the control.
    static POINT ScreenOf(HWND hWnd, POINT pt)
    {
        ClientToScreen(hWnd, &pt);
        return pt;
    }

    // The control's client pixels as the parent's surface holds them.
    std::vector<uint32_t> Pixels(HWND hControl)
    {
        // Asks for pending painting first, so that the surface shows the control's present state.
        UpdateWindow(m_hParent);
        RECT rc{};
        GetClientRect(hControl, &rc);
        POINT ptOrigin{0, 0};
        // The surface belongs to the parent, so the control's client origin has to be expressed in
        // the parent's coordinates.
        MapWindowPoints(hControl, m_hParent, &ptOrigin, 1);
        auto spSurface = CCompositor::Get().SurfaceFor(m_hParent);
        // Held until the pixels are copied, so that nothing that takes the same mutex draws in
        // between.
        std::lock_guard lock(spSurface->Mutex());
        std::vector<uint32_t> anPixels;
        for (int y = 0; y < rc.bottom; ++y) {
            for (int x = 0; x < rc.right; ++x)
                anPixels.push_back(spSurface->GetPixel(ptOrigin.x + x, ptOrigin.y + y));
        }
        return anPixels;
    }

    static void SetClipboardText(HWND hOwner, std::u16string_view sv)
    {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(OpenClipboard(hOwner));
        EmptyClipboard();
        // One character more than the text, for the terminating null that CF_UNICODETEXT requires.
        HGLOBAL hGlobal = GlobalAlloc(GMEM_MOVEABLE, (sv.size() + 1) * sizeof(WCHAR));
        auto* p = static_cast<WCHAR*>(GlobalLock(hGlobal));
        std::copy(sv.begin(), sv.end(), p);
        p[sv.size()] = 0;
        GlobalUnlock(hGlobal);
        // The clipboard owns the memory from here on, so it is not freed in this helper.
        SetClipboardData(CF_UNICODETEXT, hGlobal);
        CloseClipboard();
    }

    // Gives an empty string when the clipboard cannot be opened or holds no text. The handle stays
    // the clipboard's property: its text is copied before the clipboard closes, and it is unlocked
    // but not freed.
    static std::u16string ClipboardText(HWND hOwner)
    {
        std::u16string str;
        if (!OpenClipboard(hOwner))
            return str;
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            str = static_cast<const WCHAR*>(GlobalLock(static_cast<HGLOBAL>(h)));
            GlobalUnlock(static_cast<HGLOBAL>(h));
        }
        CloseClipboard();
        return str;
    }
};

} // namespace

TEST_F(EditTest, TypingShowsTheTextAndNotifiesEachChange)
{
    HWND hEdit = MakeEdit();
    TypeText(u"abc");

    EXPECT_EQ(TextOf(hEdit), u"abc");
    EXPECT_EQ(Selection(hEdit), std::make_pair(3, 3));
    EXPECT_EQ(NoticesFrom(hEdit),
              (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    EXPECT_TRUE(SendMessageW(hEdit, EM_GETMODIFY, 0, 0));

    Notices().clear();
    // Setting the text sends the same pair of notices as typing, but clears the modified flag and
    // leaves nothing to undo.
    SetWindowTextW(hEdit, u"set");
    EXPECT_EQ(NoticesFrom(hEdit), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
    EXPECT_FALSE(SendMessageW(hEdit, EM_GETMODIFY, 0, 0)) << "set text is not a user change";
    EXPECT_FALSE(SendMessageW(hEdit, EM_CANUNDO, 0, 0));
}

TEST_F(EditTest, KeysMoveAndExtendTheSelection)
{
    HWND hEdit = MakeEdit(0, u"one two three");
    SendMessageW(hEdit, EM_SETSEL, 13, 13);

    Press(VK_LEFT, true, true); // Ctrl+Shift+Left: back to "three"
    EXPECT_EQ(Selection(hEdit), std::make_pair(8, 13));
    // The anchor stays at 13, so the selection grows from 8..13 to 0..13.
    Press(VK_HOME, false, true);
    EXPECT_EQ(Selection(hEdit), std::make_pair(0, 13));
    Press(VK_RIGHT);
    EXPECT_EQ(Selection(hEdit), std::make_pair(13, 13)) << "an arrow collapses a selection to its end";
    // Ctrl+Left goes to 8, the start of "three". Backspace then removes the space before it and
    // Delete the "t" after the caret.
    Press(VK_LEFT, true);
    Press(VK_BACK);
    EXPECT_EQ(TextOf(hEdit), u"one twothree");
    Press(VK_DELETE);
    EXPECT_EQ(TextOf(hEdit), u"one twohree");
}

TEST_F(EditTest, MouseClickPlacesDragSelectsAndDoubleClickTakesAWord)
{
    HWND hEdit = MakeEdit(0, u"alpha beta gamma");
    // In "alpha beta gamma", "beta" starts at 6 and "gamma" at 11.
    const POINT ptBeta = PosOf(hEdit, 6);
    const POINT ptGamma = PosOf(hEdit, 11);

    // One pixel right of a character's left edge is still in its left half, so the caret goes in
    // front of it.
    const POINT ptClick = ScreenOf(hEdit, POINT{ptBeta.x + 1, ptBeta.y + 2});
    CInputInjector::Click(ptClick.x, ptClick.y);
    Pump();
    EXPECT_EQ(Selection(hEdit), std::make_pair(6, 6));
    Clock().Advance(2000); // the next press is not a double-click

    const POINT ptDrag = ScreenOf(hEdit, POINT{ptGamma.x + 1, ptGamma.y + 2});
    // The pointer still rests at the last click, so the drag starts from 6 without another move.
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    CInputInjector::MoveMouse(ptDrag.x, ptDrag.y);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    EXPECT_EQ(Selection(hEdit), std::make_pair(6, 11));
    EXPECT_EQ(GetCapture(), nullptr);

    Clock().Advance(2000);
    // Character 2 is inside "alpha". Two clicks with no clock advance between them form a
    // double-click, which selects 0..5 without the following space.
    const POINT ptWord = ScreenOf(hEdit, POINT{PosOf(hEdit, 2).x, ptBeta.y + 2});
    CInputInjector::Click(ptWord.x, ptWord.y);
    CInputInjector::Click(ptWord.x, ptWord.y);
    Pump();
    EXPECT_EQ(Selection(hEdit), std::make_pair(0, 5));
}

TEST_F(EditTest, UndoTogglesTheLastChange)
{
    HWND hEdit = MakeEdit(0, u"keep ");
    SendMessageW(hEdit, EM_SETSEL, 5, 5);
    TypeText(u"typed");
    // The whole run "typed" is undone at once, and the second Ctrl+Z undoes the undo.
    Press('Z', true);
    EXPECT_EQ(TextOf(hEdit), u"keep ");
    Press('Z', true);
    EXPECT_EQ(TextOf(hEdit), u"keep typed");

    // The wParam says whether the replacement can be undone. With FALSE the earlier history goes
    // as well; with TRUE below, only the "?" is taken back.
    SendMessageW(hEdit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"!"));
    EXPECT_EQ(TextOf(hEdit), u"keep typed!");
    EXPECT_FALSE(SendMessageW(hEdit, EM_CANUNDO, 0, 0)) << "a replacement without undo empties the buffer";
    SendMessageW(hEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"?"));
    EXPECT_TRUE(SendMessageW(hEdit, EM_UNDO, 0, 0));
    EXPECT_EQ(TextOf(hEdit), u"keep typed!");
}

TEST_F(EditTest, NumberEditRefusesLettersWithABeep)
{
    HWND hEdit = MakeEdit(ES_NUMBER);
    // The counter is not reset per test, so the single expected beep is measured against its value
    // at the start.
    const DWORD nBeeps = GetMessageBeepCount();
    TypeText(u"1a2");
    EXPECT_EQ(TextOf(hEdit), u"12");
    EXPECT_EQ(GetMessageBeepCount(), nBeeps + 1);
    // Two accepted digits with EN_UPDATE and EN_CHANGE for each make four.
    EXPECT_EQ(NoticesFrom(hEdit).size(), 4u) << "the refused letter changes nothing";
}

TEST_F(EditTest, LimitCutsInputAndTellsTheParent)
{
    HWND hEdit = MakeEdit();
    SendMessageW(hEdit, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessageW(hEdit, EM_GETLIMITTEXT, 0, 0), 3);
    // Three characters fit; the fourth is dropped and EN_MAXTEXT is the last notice.
    TypeText(u"abcd");
    EXPECT_EQ(TextOf(hEdit), u"abc");
    EXPECT_EQ(NoticesFrom(hEdit).back(), EN_MAXTEXT);
}

TEST_F(EditTest, PasswordEditDrawsAndCopiesOnlyItsMask)
{
    HWND hPassword = MakeEdit(ES_PASSWORD, u"secret");
    EXPECT_EQ(SendMessageW(hPassword, EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
    // With "*" as the mask, "secret" should look exactly like a plain edit holding six asterisks,
    // which is what hMask shows.
    SendMessageW(hPassword, EM_SETPASSWORDCHAR, u'*', 0);
    HWND hMask = MakeControl(u"Edit", 0, RECT{10, 50, 210, 74}, u"******");
    HWND hPlain = MakeControl(u"Edit", 0, RECT{10, 90, 210, 114}, u"secret");
    SetFocus(hMask);

    EXPECT_EQ(Pixels(hPassword), Pixels(hMask));
    EXPECT_NE(Pixels(hPassword), Pixels(hPlain));
    EXPECT_EQ(TextOf(hPassword), u"secret");

    // Known contents show that copy and cut leave the clipboard alone even with the whole text
    // selected.
    SetClipboardText(m_hParent, u"before");
    SendMessageW(hPassword, EM_SETSEL, 0, -1);
    SendMessageW(hPassword, WM_COPY, 0, 0);
    SendMessageW(hPassword, WM_CUT, 0, 0);
    EXPECT_EQ(ClipboardText(m_hParent), u"before");
    EXPECT_EQ(TextOf(hPassword), u"secret");
}

TEST_F(EditTest, CueTextShowsWhileEmptyAndUnfocused)
{
    HWND hCue = MakeControl(u"Edit", 0, RECT{10, 10, 210, 34});
    HWND hBlank = MakeControl(u"Edit", 0, RECT{10, 50, 210, 74});
    SendMessageW(hCue, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(u"Search"));
    SetFocus(hBlank);
    EXPECT_NE(Pixels(hCue), Pixels(hBlank));

    SetFocus(hCue);
    const auto anFocused = Pixels(hCue);
    // Gives the blank edit the focus before its pixels are taken, so both images show a focused,
    // empty edit.
    SetFocus(hBlank);
    EXPECT_EQ(anFocused, Pixels(hBlank));

    // TRUE keeps the cue visible with the focus; FALSE, used above, hides it then.
    SendMessageW(hCue, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(u"Search"));
    SetFocus(hCue);
    EXPECT_NE(Pixels(hCue), Pixels(hBlank)) << "asked to show while focused";
    WCHAR szCue[16]{};
    EXPECT_TRUE(SendMessageW(hCue, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(szCue), 16));
    EXPECT_EQ(std::u16string(szCue), u"Search");
}

TEST_F(EditTest, ClipboardCutAndPasteRoundTrip)
{
    HWND hEdit = MakeEdit(0, u"move me");
    SendMessageW(hEdit, EM_SETSEL, 0, 5);
    Press('X', true);
    EXPECT_EQ(TextOf(hEdit), u"me");
    EXPECT_EQ(ClipboardText(m_hParent), u"move ");
    SendMessageW(hEdit, EM_SETSEL, 2, 2);
    // Shift+Insert pastes "move " at position 2, behind "me".
    Press(VK_INSERT, false, true);
    EXPECT_EQ(TextOf(hEdit), u"memove ");

    HWND hReadOnly = MakeEdit(ES_READONLY, u"fixed");
    TypeText(u"x");
    // The clipboard still holds "move ", so there is something to paste and the read-only style is
    // what stops it.
    SendMessageW(hReadOnly, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(hReadOnly), u"fixed");
}

TEST_F(EditTest, CaretFollowsTheInsertionPointOnlyWhileFocused)
{
    HWND hEdit = MakeEdit(0, u"caret");
    SendMessageW(hEdit, EM_SETSEL, 3, 3);
    POINT pt{};
    ASSERT_TRUE(GetCaretPos(&pt));
    EXPECT_EQ(pt.x, PosOf(hEdit, 3).x);
    EXPECT_EQ(pt.y, PosOf(hEdit, 3).y);

    SetFocus(m_hParent);
    // The caret exists only while the edit has the focus, so there is no position to get.
    EXPECT_FALSE(GetCaretPos(&pt));
    EXPECT_EQ(NoticesFrom(hEdit).back(), EN_KILLFOCUS);
}

TEST_F(EditTest, LongSingleLineScrollsToKeepTheCaretInView)
{
    HWND hEdit = MakeEdit(ES_AUTOHSCROLL, u"", RECT{10, 10, 90, 34});
    TypeText(u"a long line that cannot fit in the box");
    RECT rc{};
    GetClientRect(hEdit, &rc);
    // The text has 38 characters, so 38 is the position behind the last one, where the caret
    // stands. Keeping it in view pushes character 0 to a negative x.
    const POINT ptEnd = PosOf(hEdit, 38);
    EXPECT_GE(ptEnd.x, 0);
    EXPECT_LE(ptEnd.x, rc.right);
    EXPECT_LT(PosOf(hEdit, 0).x, 0);

    Press(VK_HOME);
    EXPECT_GE(PosOf(hEdit, 0).x, 0);
}

TEST_F(EditTest, MultiLineEditKeepsLinesAndScrolls)
{
    HWND hEdit = MakeEdit(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, u"", RECT{10, 10, 210, 70});
    TypeText(u"one");
    Press(VK_RETURN);
    TypeText(u"two");
    EXPECT_EQ(TextOf(hEdit), u"one\r\ntwo");
    EXPECT_EQ(SendMessageW(hEdit, EM_GETLINECOUNT, 0, 0), 2);
    // The line break counts as two characters, "\r" and "\n", so "two" starts at 3 + 2 = 5.
    EXPECT_EQ(SendMessageW(hEdit, EM_LINEINDEX, 1, 0), 5);
    // Takes a character position and not a line number: 5 lies in the second line, which is 3
    // long.
    EXPECT_EQ(SendMessageW(hEdit, EM_LINELENGTH, 5, 0), 3);
    EXPECT_EQ(SendMessageW(hEdit, EM_LINEFROMCHAR, 6, 0), 1);
    // EM_GETLINE reads the buffer's capacity from its first word and adds no terminating null,
    // hence the 8 here and the explicit length below.
    WCHAR szLine[8] = {8};
    EXPECT_EQ(SendMessageW(hEdit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(szLine)), 3);
    EXPECT_EQ(std::u16string(szLine, 3), u"two");

    std::u16string strMany;
    for (int n = 0; n < 30; ++n)
        strMany += u"line\r\n";
    SetWindowTextW(hEdit, strMany.c_str());
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(hEdit, SB_VERT, &si));
    // Thirty breaks make 31 lines with an empty one at the end. They are numbered 0 to 30, so the
    // maximum is 30.
    EXPECT_EQ(si.nMax, 30);
    EXPECT_GT(si.nPage, 0u);
    EXPECT_LT(si.nPage, 31u);

    Notices().clear();
    // One wheel notch towards the user scrolls three lines.
    SendMessageW(hEdit, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(SendMessageW(hEdit, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    EXPECT_EQ(NoticesFrom(hEdit), (std::vector<UINT>{EN_VSCROLL}));
    Press(VK_END, true);
    EXPECT_EQ(SendMessageW(hEdit, EM_GETFIRSTVISIBLELINE, 0, 0), 31 - static_cast<int>(si.nPage));
}

TEST_F(EditTest, DialogCodeKeepsDialogKeysForTheDialog)
{
    HWND hSingle = MakeEdit();
    HWND hMulti = MakeEdit(ES_MULTILINE);
    HWND hWantReturn = MakeEdit(ES_MULTILINE | ES_WANTRETURN);
    const LRESULT nBase = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    struct SCase {
        HWND hEdit;
        WPARAM nKey;
        LRESULT nExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {hSingle, VK_RETURN, nBase, "a single-line edit leaves Enter to the dialog"},
        {hMulti, 'A', nBase | DLGC_WANTALLKEYS, "a multi-line edit wants other keys"},
        {hMulti, VK_RETURN, nBase, "without ES_WANTRETURN Enter is the dialog's"},
        {hWantReturn, VK_RETURN, nBase | DLGC_WANTALLKEYS, "ES_WANTRETURN keeps Enter"},
        {hWantReturn, VK_ESCAPE, nBase, "Escape is the dialog's"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The answer depends on the key, so the message being asked about is passed along, as a
        // dialog's message loop does.
        MSG msg{c.hEdit, WM_KEYDOWN, c.nKey, 0, 0, {}};
        EXPECT_EQ(SendMessageW(c.hEdit, WM_GETDLGCODE, c.nKey, reinterpret_cast<LPARAM>(&msg)), c.nExpected);
    }
}
