/*
 * Feeds simulated keys, clicks and script lines into the input layer and checks the messages, key
 * states, characters, hot keys and caret data that come out. A test makes its windows, names the
 * messages to record, injects input and then pumps; window procedures see the input during the
 * pump, not at the injection. The recorder appends to one log shared by all windows, so looping
 * tests empty it before the step they measure. Held and toggled keys outlive a case, so each loop
 * undoes its own before the next round.
 */
#include "platform/window/Keyboard.h"
#include "platform/window/Caret.h"
#include "platform/window/DesktopInputScript.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/UiThread.h"

using namespace input_test;

namespace {

class KeyboardTest : public CInputTest {
protected:
    // A shown top-level window with a focused child.
    void MakeFocusedChild()
    {
        // The focus comes last, as showing the top-level window activates it and the child must
        // exist first. A second call overwrites both handles, which is why looping tests destroy
        // m_hTop at the end of each round; the child goes with it.
        m_hTop = MakeTop(RECT{0, 0, 200, 200});
        m_hChild = MakeChild(m_hTop, RECT{0, 0, 50, 50});
        SetFocus(m_hChild);
    }

    HWND m_hTop = nullptr;
    HWND m_hChild = nullptr;
};

// The fields packed into the lParam of a key message, split so that a failed check names the field
// and not a whole number.
struct SKeyData {
    UINT nRepeat;
    UINT nScan;
    bool bExtended;
    bool bAlt;
    bool bWasDown;
    bool bReleased;
};

// Narrowing to 32 bits first leaves out whatever a 64-bit LPARAM carries above bit 31. For
// example, 0xC01E0001 gives repeat 1, scan code 0x1E, not extended, no Alt, was down and released:
// the release of the A key.
SKeyData Decode(LPARAM lParam)
{
    const auto dw = static_cast<DWORD>(lParam);
    return SKeyData{dw & 0xFFFF,
                    (dw >> 16) & 0xFF,
                    (dw & (1u << 24)) != 0,
                    (dw & (1u << 29)) != 0,
                    (dw & (1u << 30)) != 0,
                    (dw & (1u << 31)) != 0};
}

// Holds the character messages as well as the key ones. The pump dispatches a key press before it
// retrieves the character made from it, so the first log entry is still the key message.
const std::vector<UINT> kKeyMessages = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR};

TEST_F(KeyboardTest, KeysReachTheFocusWindowWithRepeatAndTransitionBits)
{
    MakeFocusedChild();
    LogOnly({WM_KEYDOWN, WM_KEYUP});

    CInputInjector::Key('A', EKeyAction::Press);
    CInputInjector::Key('A', EKeyAction::Press); // auto-repeat
    CInputInjector::Key('A', EKeyAction::Release);
    // Left down until the checks are over, so that the log holds four entries and not a fifth for
    // its release.
    CInputInjector::Key(VK_LEFT, EKeyAction::Press);
    Pump();

    ASSERT_EQ(Log().size(), 4u);
    struct SExpected {
        UINT nMessage;
        WPARAM nKey;
        bool bWasDown;
        bool bReleased;
        bool bExtended;
    };
    // A release reports the key as down before it, so both bits are set there. The left arrow
    // shares its scan code with a keypad key, and the extended bit is what tells them apart.
    const SExpected kExpected[] = {
        {WM_KEYDOWN, 'A', false, false, false},
        {WM_KEYDOWN, 'A', true, false, false},
        {WM_KEYUP, 'A', true, true, false},
        {WM_KEYDOWN, VK_LEFT, false, false, true},
    };
    for (size_t i = 0; i < Log().size(); ++i) {
        SCOPED_TRACE(i);
        const SKeyData data = Decode(Log()[i].lParam);
        EXPECT_EQ(Log()[i].hWnd, m_hChild);
        EXPECT_EQ(Log()[i].nMessage, kExpected[i].nMessage);
        EXPECT_EQ(Log()[i].wParam, kExpected[i].nKey);
        // The held key gives two messages of count 1 each; they are not merged into one with count
        // 2.
        EXPECT_EQ(data.nRepeat, 1u);
        EXPECT_EQ(data.bWasDown, kExpected[i].bWasDown);
        EXPECT_EQ(data.bReleased, kExpected[i].bReleased);
        EXPECT_EQ(data.bExtended, kExpected[i].bExtended);
    }
    EXPECT_EQ(Decode(Log()[0].lParam).nScan, 0x1Eu);
    CInputInjector::Key(VK_LEFT, EKeyAction::Release);
}

// A control that takes the focus when clicked, as an edit box does.
LRESULT FocusOnClickProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The focus moves while the click is being dispatched, so keys queued behind the click can
    // reach this window only if their target is chosen after that.
    if (nMessage == WM_LBUTTONDOWN)
        SetFocus(hWnd);
    return RecordingProc(hWnd, nMessage, wParam, lParam);
}

// The user clicks into a box and types at once, before the program has taken the click: the
// keys go where the click put the focus, not to the window that had it.
TEST_F(KeyboardTest, KeysTypedRightAfterAClickReachTheWindowTheClickFocused)
{
    MakeFocusedChild();
    const HWND hBox = MakeChild(m_hTop, RECT{100, 100, 150, 150});
    // Replaces the procedure of this one window; the other windows of the class keep the plain
    // recorder.
    SetWindowLongPtrW(hBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FocusOnClickProc));
    LogOnly({WM_KEYDOWN, WM_KEYUP, WM_CHAR});

    // All input is queued while m_hChild still has the focus. The point (120, 120) lies in the
    // box, which spans 100 to 150 both ways in a borderless parent at the origin.
    CInputInjector::Click(120, 120);
    CInputInjector::TypeKey('A');
    CInputInjector::Character(u'a');
    Pump();

    // The press, its character, the release and the typed character.
    ASSERT_EQ(Log().size(), 4u);
    for (const SLogged& logged : Log())
        EXPECT_EQ(logged.hWnd, hBox) << logged.nMessage;
    EXPECT_EQ(GetFocus(), hBox);
}

TEST_F(KeyboardTest, SystemKeysForAltF10AndForAnActiveWindowWithoutFocus)
{
    struct SCase {
        std::vector<BYTE> anHeld;
        BYTE nKey;
        bool bFocus;
        UINT nExpected;
        bool bAltBit;
        const char* szWhy;
    };
    // The message kind and the Alt bit are checked apart because they can differ: F10 alone is a
    // system key with the bit clear, and Ctrl+Alt+X is a plain key with the bit set.
    const SCase kCases[] = {
        {{}, 'X', true, WM_KEYDOWN, false, "a plain key"},
        {{VK_MENU}, 'X', true, WM_SYSKEYDOWN, true, "Alt held"},
        {{VK_RMENU}, 'X', true, WM_SYSKEYDOWN, true, "right Alt held"},
        {{}, VK_F10, true, WM_SYSKEYDOWN, false, "F10 alone"},
        {{VK_CONTROL, VK_MENU}, 'X', true, WM_KEYDOWN, true, "Ctrl+Alt is not a system key"},
        {{}, 'X', false, WM_SYSKEYDOWN, false, "no focus: the active window gets system keys"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        MakeFocusedChild();
        if (!c.bFocus)
            SetFocus(nullptr);
        for (BYTE nHeld : c.anHeld)
            CInputInjector::Key(nHeld, EKeyAction::Press);
        // Takes the modifiers' own messages out of the queue before the log is emptied, so that
        // entry 0 belongs to the key under test.
        Pump();
        LogOnly(kKeyMessages);

        CInputInjector::Key(c.nKey, EKeyAction::Press);
        Pump();

        ASSERT_FALSE(Log().empty());
        EXPECT_EQ(Log()[0].hWnd, c.bFocus ? m_hChild : m_hTop);
        EXPECT_EQ(Log()[0].nMessage, c.nExpected);
        EXPECT_EQ(Decode(Log()[0].lParam).bAlt, c.bAltBit);
        CInputInjector::Key(c.nKey, EKeyAction::Release);
        // Modifiers left down would carry over: an Alt still held from the second case would
        // change the F10 and no-focus cases.
        for (BYTE nHeld : c.anHeld)
            CInputInjector::Key(nHeld, EKeyAction::Release);
        Pump();
        DestroyWindow(m_hTop);
    }
}

TEST_F(KeyboardTest, AltF4InAChildClosesItsTopLevelWindowAndF4AloneDoesNot)
{
    MakeFocusedChild();
    LogOnly({WM_SYSCOMMAND});
    CInputInjector::Key(VK_F4, EKeyAction::Press);
    CInputInjector::Key(VK_F4, EKeyAction::Release);
    Pump();
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(IsWindow(m_hTop));

    CInputInjector::Key(VK_MENU, EKeyAction::Press);
    CInputInjector::Key(VK_F4, EKeyAction::Press);
    // Pumped before the releases go in, so the close is handled on the press alone.
    Pump();
    CInputInjector::Key(VK_F4, EKeyAction::Release);
    CInputInjector::Key(VK_MENU, EKeyAction::Release);
    Pump();
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0].hWnd, m_hTop);
    // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
    // before the comparison.
    EXPECT_EQ(Log()[0].wParam & 0xFFF0, SC_CLOSE);
    EXPECT_FALSE(IsWindow(m_hTop)) << "the default close destroys it";
}

TEST_F(KeyboardTest, GetKeyStateReflectsInjectedKeysOnceRetrievedAndGetAsyncKeyStateAtOnce)
{
    MakeFocusedChild();

    CInputInjector::Key(VK_RSHIFT, EKeyAction::Press);
    // The top bit of the returned SHORT means the key is down, so a down key reads as negative.
    // The injection named only the right Shift, yet the side-neutral VK_SHIFT must report it too.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_RSHIFT), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "this thread has not read the key yet";
    Pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_RSHIFT), 0) << "the scan code tells which side";
    EXPECT_GE(GetKeyState(VK_LSHIFT), 0);

    CInputInjector::Key(VK_RSHIFT, EKeyAction::Release);
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // Bit 0 holds the toggle state. It is compared with its earlier value, so the test does not
    // depend on how Caps Lock stood at the start.
    const SHORT nBefore = GetKeyState(VK_CAPITAL);
    CInputInjector::TypeKey(VK_CAPITAL);
    Pump();
    EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, nBefore & 1) << "a press toggles Caps Lock";
    EXPECT_GE(GetKeyState(VK_CAPITAL), 0);
    // Toggles Caps Lock back to where it was for whatever runs next.
    CInputInjector::TypeKey(VK_CAPITAL);
    Pump();
}

TEST_F(KeyboardTest, TranslateMessageMakesTheCharactersOfAUsKeyboard)
{
    struct SCase {
        std::vector<BYTE> anHeld; // VK_CAPITAL is typed (toggled), the rest held
        BYTE nKey;
        UINT nCharMessage;
        WCHAR ch;
        const char* szWhy;
    };
    // A message of 0 means that no character is expected. Ctrl with a letter gives the letter's
    // low five bits: 'C' is 0x43, which leaves 3. With Alt the character keeps its lower case but
    // comes as WM_SYSCHAR.
    const SCase kCases[] = {
        {{}, 'A', WM_CHAR, u'a', "a letter"},
        {{VK_SHIFT}, 'A', WM_CHAR, u'A', "shifted letter"},
        {{VK_CAPITAL}, 'A', WM_CHAR, u'A', "Caps Lock"},
        {{VK_CAPITAL, VK_SHIFT}, 'A', WM_CHAR, u'a', "Caps Lock and Shift cancel"},
        {{VK_SHIFT}, '1', WM_CHAR, u'!', "shifted digit"},
        {{VK_SHIFT}, VK_OEM_2, WM_CHAR, u'?', "shifted punctuation"},
        {{VK_CONTROL}, 'C', WM_CHAR, 3, "Ctrl+C"},
        {{}, VK_RETURN, WM_CHAR, u'\r', "Return"},
        {{}, VK_NUMPAD0 + 7, WM_CHAR, u'7', "keypad digit"},
        {{VK_MENU}, 'F', WM_SYSCHAR, u'f', "Alt+F"},
        {{}, VK_LEFT, 0, 0, "arrows make no character"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        MakeFocusedChild();
        for (BYTE nHeld : c.anHeld) {
            if (nHeld == VK_CAPITAL)
                CInputInjector::TypeKey(nHeld);
            else
                CInputInjector::Key(nHeld, EKeyAction::Press);
        }
        Pump();
        LogOnly({WM_CHAR, WM_SYSCHAR});

        CInputInjector::TypeKey(c.nKey);
        Pump();

        if (!c.nCharMessage) {
            EXPECT_TRUE(Log().empty());
        } else {
            // The key is pressed and released, but only the press makes a character, hence one
            // entry.
            ASSERT_EQ(Log().size(), 1u);
            EXPECT_EQ(Log()[0].nMessage, c.nCharMessage);
            EXPECT_EQ(Log()[0].wParam, static_cast<WPARAM>(c.ch));
            EXPECT_EQ(Log()[0].hWnd, m_hChild);
        }
        // Caps Lock is typed a second time to turn it off. Without that, the Caps Lock case would
        // leave it on, the next case would switch it off, and Shift+A would then give 'A' where
        // 'a' is expected.
        for (BYTE nHeld : c.anHeld) {
            if (nHeld == VK_CAPITAL)
                CInputInjector::TypeKey(nHeld);
            else
                CInputInjector::Key(nHeld, EKeyAction::Release);
        }
        Pump();
        DestroyWindow(m_hTop);
    }
}

TEST_F(KeyboardTest, InjectedTextArrivesAsWmCharAtTheFocusWindow)
{
    MakeFocusedChild();
    LogOnly({WM_CHAR});

    // This letter has no key on a US keyboard, so it can only arrive as a character without a key
    // press.
    CInputInjector::Character(u'é');
    Pump();

    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].hWnd, m_hChild);
    EXPECT_EQ(Log()[0].wParam, static_cast<WPARAM>(u'é'));
}

TEST_F(KeyboardTest, HotKeysFireOnTheirExactModifiersAndTakeThePress)
{
    MakeFocusedChild();
    ASSERT_TRUE(RegisterHotKey(m_hTop, 1001, MOD_CONTROL | MOD_ALT, 'P'));
    // Refused although both the window and the id differ: the modifiers and the key are what must
    // be unique.
    EXPECT_FALSE(RegisterHotKey(m_hChild, 7, MOD_CONTROL | MOD_ALT, 'P')) << "a combination is registered once";
    ASSERT_TRUE(RegisterHotKey(nullptr, 5, 0, VK_MEDIA_PLAY_PAUSE));
    LogOnly({WM_HOTKEY, WM_KEYDOWN, WM_SYSKEYDOWN});

    CInputInjector::Key(VK_CONTROL, EKeyAction::Press);
    CInputInjector::Key(VK_MENU, EKeyAction::Press);
    CInputInjector::TypeKey('P');
    CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
    CInputInjector::TypeKey('P'); // Ctrl+Alt+Shift+P is another combination
    CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
    CInputInjector::Key(VK_MENU, EKeyAction::Release);
    CInputInjector::Key(VK_CONTROL, EKeyAction::Release);
    Pump();

    const auto aHot = Logged(WM_HOTKEY);
    ASSERT_EQ(aHot.size(), 1u);
    EXPECT_EQ(aHot[0].hWnd, m_hTop);
    EXPECT_EQ(aHot[0].wParam, 1001u);
    EXPECT_EQ(LOWORD(aHot[0].lParam), MOD_CONTROL | MOD_ALT);
    EXPECT_EQ(HIWORD(aHot[0].lParam), 'P');
    // Counts presses of P and leaves out the hot key message. The first P became WM_HOTKEY; the
    // second, with Shift added, matches no registration and stays a key press.
    int nPDowns = 0;
    for (const auto& entry : Log())
        nPDowns += entry.nMessage != WM_HOTKEY && entry.wParam == 'P';
    EXPECT_EQ(nPDowns, 1) << "only the press that was no hot key reaches the window";

    CInputInjector::TypeKey(VK_MEDIA_PLAY_PAUSE);
    MSG msg;
    // A window handle of -1 asks for messages that belong to no window. Pump would take this one
    // out and dispatch it to nobody, so the log would never show it.
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_HOTKEY, WM_HOTKEY, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr) << "a thread hot key is a thread message";
    EXPECT_EQ(msg.wParam, 5u);

    EXPECT_TRUE(UnregisterHotKey(nullptr, 5));
    EXPECT_FALSE(UnregisterHotKey(nullptr, 5));
    DestroyWindow(m_hTop);
    // The same combination was refused above while m_hTop held it.
    EXPECT_TRUE(RegisterHotKey(nullptr, 6, MOD_CONTROL | MOD_ALT, 'P')) << "a destroyed window's hot key is free";
    EXPECT_TRUE(UnregisterHotKey(nullptr, 6));
}

TEST_F(KeyboardTest, MediaKeysNoHotKeyTookReachTheTopWindowAsApplicationCommands)
{
    MakeFocusedChild();
    LogOnly({WM_APPCOMMAND});
    const struct {
        BYTE nKey;
        WORD nAppCommand;
    } kKeys[] = {{VK_BROWSER_BACK, 1}, {VK_BROWSER_REFRESH, 3}, {VK_VOLUME_MUTE, 8}, {VK_MEDIA_PLAY_PAUSE, 14}};
    for (const auto& key : kKeys) {
        Log().clear();
        CInputInjector::TypeKey(key.nKey);
        Pump();
        const auto aCommands = Logged(WM_APPCOMMAND);
        // One typed key gives exactly two entries, the child's and the parent's; the release adds
        // none.
        ASSERT_EQ(aCommands.size(), 2u) << "the focus window's default hands it to its parent";
        EXPECT_EQ(aCommands[0].hWnd, m_hChild);
        EXPECT_EQ(aCommands[1].hWnd, m_hTop);
        // The high word carries the input device in the FAPPCOMMAND_MASK bits, so these are
        // cleared to leave the command.
        EXPECT_EQ(HIWORD(aCommands[1].lParam) & ~FAPPCOMMAND_MASK, key.nAppCommand);
    }

    // A media key registered as a hot key is taken before it becomes a key press.
    ASSERT_TRUE(RegisterHotKey(m_hTop, 0, 0, VK_MEDIA_PLAY_PAUSE));
    Log().clear();
    CInputInjector::TypeKey(VK_MEDIA_PLAY_PAUSE);
    Pump();
    EXPECT_TRUE(Logged(WM_APPCOMMAND).empty());
    EXPECT_TRUE(UnregisterHotKey(m_hTop, 0));
}

TEST_F(KeyboardTest, ScriptedInputLinesPressKeysAndLoseTheForeground)
{
    MakeFocusedChild();
    ASSERT_TRUE(AttachUiThread());
    LogOnly({WM_KEYDOWN, WM_KEYUP});
    // A key code may be written in decimal or in hex. True means the line was accepted; its input
    // arrives during the later pumps.
    EXPECT_TRUE(RunDesktopInputLine("press 17"));
    EXPECT_TRUE(RunDesktopInputLine("type 0x41"));
    EXPECT_TRUE(RunDesktopInputLine("release 17"));
    // Each line waits on a timer for the input of the one before it.
    for (int i = 0; i < 3; ++i, Clock().Advance(USER_TIMER_MINIMUM))
        Pump();
    // The first press is key 17, still held while A is typed, so A is entry 1.
    ASSERT_EQ(Logged(WM_KEYDOWN).size(), 2u);
    EXPECT_EQ(Logged(WM_KEYDOWN)[1].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(Logged(WM_KEYUP).size(), 2u);
    // Covers a missing code, zero, a code too large for a byte, trailing characters, an unknown
    // verb and an argument where none belongs.
    for (const char* pszBad : {"press", "type 0", "type 300", "type 1x", "jump 65", "background now"})
        EXPECT_FALSE(RunDesktopInputLine(pszBad)) << pszBad;

    EXPECT_TRUE(RunDesktopInputLine("background"));
    Pump();
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    DetachUiThread();
}

TEST_F(KeyboardTest, ScriptedTextLinesArriveAsCharactersOfTheFocusWindow)
{
    MakeFocusedChild();
    ASSERT_TRUE(AttachUiThread());
    LogOnly({WM_CHAR, WM_KEYDOWN});
    // The line is UTF-8: the bytes C3 A9 are one letter and must arrive as the single unit U+00E9.
    // The slash, the bar and the inner space are kept as text.
    EXPECT_TRUE(RunDesktopInputLine("text /tmp/a|b caf\xC3\xA9"));
    EXPECT_FALSE(RunDesktopInputLine("text"));
    EXPECT_FALSE(RunDesktopInputLine("text   "));
    for (int i = 0; i < 2; ++i, Clock().Advance(USER_TIMER_MINIMUM))
        Pump();
    std::u16string strTyped;
    for (const auto& message : Logged(WM_CHAR))
        strTyped += static_cast<char16_t>(message.wParam);
    EXPECT_EQ(strTyped, u"/tmp/a|b caf\u00E9");
    EXPECT_TRUE(Logged(WM_KEYDOWN).empty()) << "no key is pressed for text";
    DetachUiThread();
}

TEST_F(KeyboardTest, CaretsStartHiddenNestTheirHidingAndGoWithTheirWindow)
{
    MakeFocusedChild();
    HWND hOther = MakeChild(m_hTop, RECT{60, 0, 100, 50});
    ASSERT_TRUE(CreateCaret(m_hChild, nullptr, 0, 14));
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    // Thread 0 stands for the foreground thread, which is this one since its window was activated.
    // The structure's size must be set before the call.
    ASSERT_TRUE(GetGUIThreadInfo(0, &info));
    EXPECT_EQ(info.hwndCaret, m_hChild);
    EXPECT_EQ(info.hwndFocus, m_hChild);
    EXPECT_EQ(info.rcCaret.right - info.rcCaret.left, 1) << "width 0 takes the border width";
    EXPECT_FALSE(info.flags & GUI_CARETBLINKING) << "a new caret is hidden";

    EXPECT_TRUE(SetCaretPos(7, 3));
    // The hides are counted: 1 for a new caret, 2 after this call, 1 after the first show and 0
    // after the last, when it appears. The refused show for hOther leaves the count alone. A null
    // window means whichever window owns the caret.
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_TRUE(ShowCaret(m_hChild));
    GetGUIThreadInfo(0, &info);
    EXPECT_FALSE(info.flags & GUI_CARETBLINKING) << "two hides need two shows";
    EXPECT_FALSE(ShowCaret(hOther)) << "another window's caret";
    EXPECT_TRUE(ShowCaret(nullptr));
    GetGUIThreadInfo(0, &info);
    EXPECT_TRUE(info.flags & GUI_CARETBLINKING);
    POINT pt;
    ASSERT_TRUE(GetCaretPos(&pt));
    EXPECT_EQ(pt.x, 7);
    EXPECT_EQ(pt.y, 3);

    DestroyWindow(m_hChild);
    EXPECT_FALSE(GetCaretPos(&pt));
    EXPECT_FALSE(DestroyCaret());
    GetGUIThreadInfo(0, &info);
    EXPECT_EQ(info.hwndCaret, nullptr);
}

TEST_F(KeyboardTest, ScanCodesMapBothWaysAndKeybdEventFeedsTheInput)
{
    struct SCase {
        UINT nKey;
        UINT nScan;
        UINT nChar;
    };
    // F1 makes no character, so its last column is 0.
    const SCase kCases[] = {
        {'A', 0x1E, 'A'},        {'1', 0x02, '1'}, {VK_RETURN, 0x1C, '\r'},   {VK_SPACE, 0x39, ' '},
        {VK_ESCAPE, 0x01, 0x1B}, {VK_F1, 0x3B, 0}, {VK_OEM_MINUS, 0x0C, '-'},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nKey);
        EXPECT_EQ(MapVirtualKeyW(c.nKey, MAPVK_VK_TO_VSC), c.nScan);
        EXPECT_EQ(MapVirtualKeyW(c.nScan, MAPVK_VSC_TO_VK), c.nKey);
        EXPECT_EQ(MapVirtualKeyW(c.nKey, MAPVK_VK_TO_CHAR), c.nChar);
    }

    MakeFocusedChild();
    LogOnly({WM_KEYDOWN, WM_KEYUP});
    // The scan code is passed as 0, yet the message must carry 0x39, so it has to be derived from
    // the key.
    keybd_event(VK_SPACE, 0, 0, 0);
    keybd_event(VK_SPACE, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].nMessage, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(Log()[1].nMessage, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(Decode(Log()[0].lParam).nScan, 0x39u);
}

} // namespace
