/*
 * Builds dialogs, mostly from the Sample template, and checks keyboard navigation, the default
 * button, dialog units, access to controls by id, failed creation and modal loops. Their
 * procedure, DialogTestProc, logs the id of a WM_COMMAND and then passes the message to the test's
 * handler, if one is set. With modeless dialogs, keys are injected and pumped through
 * IsDialogMessageW; modal tests act from messages posted before the loop or from WM_INITDIALOG,
 * since the call blocks. Log, handler and owner step are statics, so the fixture resets them
 * before a test.
 */
#include "platform/dialogs/Dialog.h"

#include <functional>

#include "core/WString.h"
#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"

using namespace input_test;

namespace {

// The control ids of the "Sample" template.
constexpr int kDialogTestRemember = 1001;
constexpr int kDialogTestThreeStates = 1002;
constexpr int kDialogTestApply = 1003;
// The three radio buttons have consecutive ids, which CheckRadioButton needs, as it takes the
// group as a range from first to last.
constexpr int kDialogTestSlow = 1010;
constexpr int kDialogTestMedium = 1011;
constexpr int kDialogTestFast = 1012;

// What the test procedure saw, and what a test wants it to do.
std::vector<int>& DialogTestCommands()
{
    // Ids stay in order of arrival, so a test can check the sequence as well as the content.
    static std::vector<int> s_anIds;
    return s_anIds;
}

std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>& DialogTestHandler()
{
    static std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> s_fn;
    return s_fn;
}

INT_PTR DialogTestProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Logged before the handler is asked, so the log is kept also in tests that set a handler.
    if (nMessage == WM_COMMAND)
        DialogTestCommands().push_back(LOWORD(wParam));
    // Called in place, not through a copy, so a handler must not replace itself while it runs. It
    // may be entered again for another dialog, which the nested modal test relies on.
    if (DialogTestHandler())
        return DialogTestHandler()(hDlg, nMessage, wParam, lParam);
    // TRUE for WM_INITDIALOG leaves the first focus to the dialog; FALSE for the rest means not
    // handled.
    return nMessage == WM_INITDIALOG ? TRUE : FALSE;
}

// An owner whose WM_APP runs a test's step from inside a modal loop.
std::function<void()>& DialogTestOwnerStep()
{
    static std::function<void()> s_fn;
    return s_fn;
}

LRESULT DialogTestOwnerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Without a step, WM_APP takes the default path like other messages.
    if (nMessage == WM_APP && DialogTestOwnerStep()) {
        // The step is taken out first, so it runs once even if further WM_APP messages arrive
        // while it is busy.
        auto fnStep = std::move(DialogTestOwnerStep());
        DialogTestOwnerStep() = nullptr;
        fnStep();
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

constexpr const char16_t* kDialogTestOwnerClass = u"HvDialogTestOwner";

class DialogTestFixture : public CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        RegisterDialogClass();
        DialogTestCommands().clear();
        DialogTestHandler() = nullptr;
        DialogTestOwnerStep() = nullptr;
        WNDCLASSW wc{};
        wc.lpfnWndProc = DialogTestOwnerProc;
        wc.lpszClassName = kDialogTestOwnerClass;
        RegisterClassW(&wc);
    }

    void TearDown() override
    {
        // A test may have destroyed its dialog already, so the handle is checked and not trusted.
        if (m_hDlg && IsWindow(m_hDlg))
            DestroyWindow(m_hDlg);
        DialogTestHandler() = nullptr;
        DialogTestOwnerStep() = nullptr;
        CInputTest::TearDown();
        // Comes last, because a class cannot be unregistered while windows of it exist, and this
        // fixture does not destroy the owner itself.
        UnregisterClassW(kDialogTestOwnerClass, nullptr);
    }

    // The "Sample" dialog, modeless and shown.
    HWND MakeSample()
    {
        const CDialogTemplate* pTemplate = FindDialogTemplate(u"Sample");
        EXPECT_NE(pTemplate, nullptr);
        // The template is shared and has no WS_VISIBLE, so the style is added to a copy.
        CDialogTemplate shown = *pTemplate;
        shown.m_dwStyle |= WS_VISIBLE;
        m_hDlg = CreateDialogIndirectParamW(nullptr, &shown, nullptr, DialogTestProc, 0);
        EXPECT_NE(m_hDlg, nullptr);
        Pump();
        return m_hDlg;
    }

    HWND MakeOwner() { return MakeTop(RECT{50, 50, 450, 350}, WS_POPUP | WS_VISIBLE, 0, kDialogTestOwnerClass); }

    // Keys go through the dialog as a message loop with IsDialogMessageW would take them.
    void PumpDialog()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message taken by the dialog must not be dispatched again, or one key would act
            // twice.
            if (!IsDialogMessageW(m_hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }

    void Type(BYTE nKey, bool bShift = false)
    {
        // Shift's press and release are both injected before anything is pumped. Shift+Tab
        // therefore depends on a key state that follows the messages as they are read, not on the
        // state after the last injection.
        if (bShift)
            CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
        CInputInjector::TypeKey(nKey);
        if (bShift)
            CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
        PumpDialog();
    }

    int FocusId() const { return GetDlgCtrlID(GetFocus()); }

    HWND m_hDlg = nullptr;
};

TEST_F(DialogTestFixture, TabAndShiftTabVisitTheTabStopsInTemplateOrder)
{
    MakeSample();
    EXPECT_EQ(FocusId(), kDialogTestRemember) << "the first tab stop has the focus";
    // From the Remember box, six Tabs pass the other five stops and come back to the start. Of the
    // radio group only Slow is visited; its other buttons are reached with the arrows.
    const std::vector<int> anForward{kDialogTestThreeStates, kDialogTestSlow, kDialogTestApply, IDOK, IDCANCEL,
                                     kDialogTestRemember};
    std::vector<int> anVisited;
    for (size_t i = 0; i < anForward.size(); ++i) {
        Type(VK_TAB);
        anVisited.push_back(FocusId());
    }
    EXPECT_EQ(anVisited, anForward) << "a radio group is one stop; the end wraps round";

    anVisited.clear();
    // Starts on Remember again, so the first step back wraps to the last stop, Cancel.
    for (int i = 0; i < 2; ++i) {
        Type(VK_TAB, true);
        anVisited.push_back(FocusId());
    }
    EXPECT_EQ(anVisited, (std::vector<int>{IDCANCEL, IDOK}));
    EXPECT_TRUE(DialogTestCommands().empty()) << "moving the focus clicks nothing";
}

TEST_F(DialogTestFixture, TabIntoARadioGroupLandsOnItsCheckedButton)
{
    MakeSample();
    // Gives the first id, the last id and the one to check, so Fast is checked and the other two
    // are cleared.
    CheckRadioButton(m_hDlg, kDialogTestSlow, kDialogTestFast, kDialogTestFast);
    // The stop just before the group. With Slow as the landing place the test would tell nothing,
    // as that is also where an unchecked group is entered.
    SetFocus(GetDlgItem(m_hDlg, kDialogTestThreeStates));
    Type(VK_TAB);
    EXPECT_EQ(FocusId(), kDialogTestFast);
}

TEST_F(DialogTestFixture, ArrowsMoveWithinTheGroupAndChooseAutomaticRadioButtons)
{
    MakeSample();
    CheckRadioButton(m_hDlg, kDialogTestSlow, kDialogTestFast, kDialogTestSlow);
    SetFocus(GetDlgItem(m_hDlg, kDialogTestSlow));
    Type(VK_DOWN);
    EXPECT_EQ(FocusId(), kDialogTestMedium);
    // Moving there with the arrow has also checked Medium and cleared Slow, with no click or
    // Space.
    EXPECT_EQ(IsDlgButtonChecked(m_hDlg, kDialogTestMedium), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(m_hDlg, kDialogTestSlow), BST_UNCHECKED);
    // From Medium the first press reaches Fast and the second wraps to Slow; Up then wraps the
    // other way, back to Fast.
    Type(VK_DOWN);
    Type(VK_DOWN);
    EXPECT_EQ(FocusId(), kDialogTestSlow) << "the group wraps round";
    Type(VK_UP);
    EXPECT_EQ(FocusId(), kDialogTestFast);
}

TEST_F(DialogTestFixture, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    MakeSample();
    // The focus is on a check box, so Enter goes to the default button. The procedure closes
    // nothing, which is why Escape can follow in the same dialog.
    Type(VK_RETURN);
    Type(VK_ESCAPE);
    EXPECT_EQ(DialogTestCommands(), (std::vector<int>{IDOK, IDCANCEL}));
}

TEST_F(DialogTestFixture, TheDefaultMarkFollowsTheFocusAmongPushButtons)
{
    MakeSample();
    HWND hApply = GetDlgItem(m_hDlg, kDialogTestApply);
    HWND hOk = GetDlgItem(m_hDlg, IDOK);
    // The low word is the default button's id and the high word says that there is one.
    EXPECT_EQ(SendMessageW(m_hDlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));

    // TRUE makes wParam the handle of the control to focus; with FALSE it would be a direction.
    SendMessageW(m_hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hApply), TRUE);
    EXPECT_EQ(GetFocus(), hApply);
    // A push button tells through its dialog code whether it carries the default mark, so the mark
    // is checked without looking at pixels.
    EXPECT_TRUE(SendMessageW(hApply, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(SendMessageW(hOk, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
    Type(VK_RETURN);
    EXPECT_EQ(DialogTestCommands(), std::vector<int>{kDialogTestApply}) << "Enter presses the focused push button";

    // Two steps back from Apply: first the radio group, then the three-state box. That is no push
    // button, so the mark returns to OK.
    Type(VK_TAB, true);
    Type(VK_TAB, true);
    EXPECT_EQ(FocusId(), kDialogTestThreeStates);
    EXPECT_TRUE(SendMessageW(hOk, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) << "back to the dialog's default";
    EXPECT_TRUE(SendMessageW(hApply, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);

    // The focus is still on the three-state box, so the Enter below shows the new default and not
    // a focused button. The log is cleared because it already holds an Apply from the first half.
    SendMessageW(m_hDlg, DM_SETDEFID, kDialogTestApply, 0);
    DialogTestCommands().clear();
    Type(VK_RETURN);
    EXPECT_EQ(DialogTestCommands(), std::vector<int>{kDialogTestApply}) << "DM_SETDEFID chose another default";
}

TEST_F(DialogTestFixture, EnterWithoutADefaultButtonSendsIdOk)
{
    CDialogTemplate dialog = *FindDialogTemplate(u"Sample");
    dialog.m_dwStyle |= WS_VISIBLE;
    // Works on the copy, so the built-in template keeps its default button for the other tests.
    for (auto& item : dialog.m_aItems)
        item.m_dwStyle &= ~BS_DEFPUSHBUTTON;
    m_hDlg = CreateDialogIndirectParamW(nullptr, &dialog, nullptr, DialogTestProc, 0);
    ASSERT_NE(m_hDlg, nullptr);
    Pump();
    // Zero means that no default is known, yet Enter still has to end up as IDOK.
    EXPECT_EQ(SendMessageW(m_hDlg, DM_GETDEFID, 0, 0), 0);
    Type(VK_RETURN);
    EXPECT_EQ(DialogTestCommands(), std::vector<int>{IDOK});
}

TEST_F(DialogTestFixture, AltAndALetterGoesToTheControlOfThatMnemonic)
{
    MakeSample();
    // Starts away from the Remember box, which has the first focus, so that arriving there is the
    // work of the mnemonic.
    SetFocus(GetDlgItem(m_hDlg, IDCANCEL));
    CInputInjector::Key(VK_MENU, EKeyAction::Press);
    CInputInjector::TypeKey('R');
    CInputInjector::Key(VK_MENU, EKeyAction::Release);
    PumpDialog();
    EXPECT_EQ(FocusId(), kDialogTestRemember);
    EXPECT_EQ(IsDlgButtonChecked(m_hDlg, kDialogTestRemember), BST_CHECKED) << "a check box's mnemonic clicks it";

    CInputInjector::Key(VK_MENU, EKeyAction::Press);
    CInputInjector::TypeKey('O');
    CInputInjector::Key(VK_MENU, EKeyAction::Release);
    // The first half left the focus on Remember, so without this line the last check would hold
    // even if the key did nothing. It comes before the pump, because the mnemonic is acted on when
    // the messages are read.
    SetFocus(GetDlgItem(m_hDlg, IDCANCEL));
    PumpDialog();
    EXPECT_EQ(FocusId(), kDialogTestRemember) << "a label's mnemonic goes to the control after it";
}

TEST_F(DialogTestFixture, ControlsThatWantKeysKeepThem)
{
    // A test-local control that wants Tab and Enter, and one that wants every key.
    static std::vector<WPARAM> s_anKeys;
    // Static, because the window procedure below has to be a lambda without captures to convert to
    // a plain function pointer. Statics keep their content between runs, hence the clearing.
    static LRESULT s_nCode = 0;
    s_anKeys.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // The dialog asks this before it uses a key itself; the answer is whatever the current
        // case has set.
        if (nMessage == WM_GETDLGCODE)
            return s_nCode;
        if (nMessage == WM_KEYDOWN)
            s_anKeys.push_back(wParam);
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    };
    wc.lpszClassName = u"HvDialogTestKeyTaker";
    ASSERT_NE(RegisterClassW(&wc), 0);
    CDialogTemplate dialog = *FindDialogTemplate(u"Sample");
    dialog.m_dwStyle |= WS_VISIBLE;
    // Put first in the template, which makes it the first tab stop and so the holder of the first
    // focus.
    dialog.m_aItems.insert(dialog.m_aItems.begin(), SDialogItemTemplate{u"HvDialogTestKeyTaker", 900, u"", 0, 0, 10, 10,
                                                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0});
    m_hDlg = CreateDialogIndirectParamW(nullptr, &dialog, nullptr, DialogTestProc, 0);
    ASSERT_NE(m_hDlg, nullptr);
    Pump();
    ASSERT_EQ(FocusId(), 900);

    struct SCase {
        LRESULT nCode;
        BYTE nKey;
        bool bKept;
    };
    // Pairs of what the control asks for and the key it gets. A control that wants arrows does not
    // get Enter, and one that wants nothing loses Tab to the dialog.
    const SCase kCases[] = {
        {DLGC_WANTTAB, VK_TAB, true},        {0, VK_TAB, false},
        {DLGC_WANTALLKEYS, VK_RETURN, true}, {DLGC_WANTARROWS, VK_DOWN, true},
        {DLGC_WANTMESSAGE, VK_ESCAPE, true}, {DLGC_WANTARROWS, VK_RETURN, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "code " << c.nCode << " key " << int(c.nKey));
        s_nCode = c.nCode;
        s_anKeys.clear();
        DialogTestCommands().clear();
        // Put back for each case, since a Tab that was not kept has moved the focus on.
        SetFocus(GetDlgItem(m_hDlg, 900));
        Type(c.nKey);
        EXPECT_EQ(!s_anKeys.empty(), c.bKept);
        // A kept key neither moves the focus nor gives a command. Tab with code 0 fails the first
        // part, as the focus leaves 900; Enter with DLGC_WANTARROWS fails the second, as a command
        // is logged.
        EXPECT_EQ(GetDlgCtrlID(GetFocus()) == 900 && DialogTestCommands().empty(), c.bKept);
    }
    // The class can be unregistered only after its window is gone, and the null handle keeps
    // TearDown from looking at the old dialog.
    DestroyWindow(m_hDlg);
    m_hDlg = nullptr;
    UnregisterClassW(u"HvDialogTestKeyTaker", nullptr);
}

TEST_F(DialogTestFixture, TabGoesIntoControlParentChildren)
{
    MakeSample();
    // A panel after the Remember box holding two buttons of its own.
    HWND hPanel = CreateWindowExW(WS_EX_CONTROLPARENT, WC_STATIC, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, m_hDlg,
                                  nullptr, nullptr, nullptr);
    // Tab order follows the order of siblings, so the panel is moved to just behind the Remember
    // box; size and position stay as they are.
    SetWindowPos(hPanel, GetDlgItem(m_hDlg, kDialogTestRemember), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (int nId : {2001, 2002}) {
        HWND h = CreateWindowExW(0, WC_BUTTON, u"x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, hPanel,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), nullptr, nullptr);
        // Sent to the bottom in turn, so 2001 stands before 2002.
        SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    SetFocus(GetDlgItem(m_hDlg, kDialogTestRemember));
    std::vector<int> anVisited;
    for (int i = 0; i < 3; ++i) {
        Type(VK_TAB);
        anVisited.push_back(FocusId());
    }
    // The panel itself is no stop: Tab visits its two buttons and then leaves it for the control
    // that follows the panel.
    EXPECT_EQ(anVisited, (std::vector<int>{2001, 2002, kDialogTestThreeStates}));
}

TEST_F(DialogTestFixture, ControlsArePlacedInDialogUnitsOfTheDialogFont)
{
    MakeSample();
    HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(m_hDlg, WM_GETFONT, 0, 0));
    ASSERT_NE(hFont, nullptr);
    ASSERT_NE(hFont, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) << "the template's own font";
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(hFont, sizeof(lf), &lf));
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"MS Shell Dlg");
    // 8 * 96 / 72 is 10.67, rounded to 11. The minus sign asks for a character height and not a
    // cell height.
    EXPECT_EQ(lf.lfHeight, -11) << "8 points at 96 dots per inch";

    // The base units measured here the documented way.
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, hFont);
    SIZE size{};
    GetTextExtentPoint32W(hdc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    DeleteDC(hdc);
    // The 52 letters divided by 26 give the width of two average letters, and adding 1 before
    // halving rounds up. With a width of 338 this is 13, then 14 / 2 = 7; with 312 it is 12, then
    // 13 / 2 = 6.
    const int cxBase = (size.cx / 26 + 1) / 2;
    const int cyBase = tm.tmHeight;

    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height, so 4 by 8 units give exactly the base units.
    RECT rc{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(m_hDlg, &rc));
    EXPECT_EQ(rc.right, cxBase);
    EXPECT_EQ(rc.bottom, cyBase);

    // IDOK is at (107, 99), 50 x 14 dialog units.
    RECT rcOk{107, 99, 157, 113};
    MapDialogRect(m_hDlg, &rcOk);
    RECT rcShown;
    GetWindowRect(GetDlgItem(m_hDlg, IDOK), &rcShown);
    POINT pt{rcShown.left, rcShown.top};
    // The window rectangle is in screen coordinates, while the mapped one is relative to the
    // client area, so the corner is converted and the size is compared on its own.
    ScreenToClient(m_hDlg, &pt);
    EXPECT_EQ(pt.x, rcOk.left);
    EXPECT_EQ(pt.y, rcOk.top);
    EXPECT_EQ(rcShown.right - rcShown.left, rcOk.right - rcOk.left);
    EXPECT_EQ(rcShown.bottom - rcShown.top, rcOk.bottom - rcOk.top);
    RECT rcClient;
    GetClientRect(m_hDlg, &rcClient);
    RECT rcSize{0, 0, 220, 120};
    MapDialogRect(m_hDlg, &rcSize);
    EXPECT_EQ(rcClient.right, rcSize.right) << "the template's size is the client area's";
    EXPECT_EQ(rcClient.bottom, rcSize.bottom);
}

TEST_F(DialogTestFixture, DataGoesInAndOutOfControlsById)
{
    MakeSample();
    EXPECT_TRUE(SetDlgItemTextW(m_hDlg, kDialogTestApply, u"Use"));
    WCHAR szText[16];
    // The count leaves out the terminator.
    EXPECT_EQ(GetDlgItemTextW(m_hDlg, kDialogTestApply, szText, 16), 3u);
    EXPECT_EQ(std::u16string(szText), u"Use");
    EXPECT_EQ(GetDlgItemTextW(m_hDlg, 4242, szText, 16), 0u);
    EXPECT_EQ(szText[0], 0) << "an unknown id gives an empty text";

    struct SCase {
        const char16_t* pszText;
        BOOL bSigned;
        UINT nValue;
        BOOL bTranslated;
    };
    // Spaces around a number are accepted, but trailing letters, an empty text, a minus sign in an
    // unsigned read and a value beyond 32 bits are not. A failed read gives 0, which is why the
    // flag is checked as well.
    const SCase kCases[] = {
        {u" 42 ", FALSE, 42, TRUE}, {u"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {u"-5", FALSE, 0, FALSE},   {u"12abc", FALSE, 0, FALSE},
        {u"", FALSE, 0, FALSE},     {u"99999999999", FALSE, 0, FALSE},
        {u"+7", TRUE, 7, TRUE},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "\"" << CWString(c.pszText).ToUtf8() << "\" signed " << c.bSigned);
        SetDlgItemTextW(m_hDlg, kDialogTestApply, c.pszText);
        // 2 is neither TRUE nor FALSE, so a call that left the flag alone would fail the check.
        BOOL bTranslated = 2;
        EXPECT_EQ(GetDlgItemInt(m_hDlg, kDialogTestApply, &bTranslated, c.bSigned), c.nValue);
        EXPECT_EQ(bTranslated, c.bTranslated);
    }
    // The signed flag decides the text: the same bits read as unsigned would give a large positive
    // number.
    SetDlgItemInt(m_hDlg, kDialogTestApply, static_cast<UINT>(-12), TRUE);
    GetDlgItemTextW(m_hDlg, kDialogTestApply, szText, 16);
    EXPECT_EQ(std::u16string(szText), u"-12");

    EXPECT_TRUE(CheckDlgButton(m_hDlg, kDialogTestThreeStates, BST_INDETERMINATE));
    EXPECT_EQ(IsDlgButtonChecked(m_hDlg, kDialogTestThreeStates), BST_INDETERMINATE);
    // Checking Medium has to clear Slow and Fast, as one button of the range stays checked.
    CheckRadioButton(m_hDlg, kDialogTestSlow, kDialogTestFast, kDialogTestMedium);
    EXPECT_EQ(IsDlgButtonChecked(m_hDlg, kDialogTestSlow), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(m_hDlg, kDialogTestMedium), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(m_hDlg, kDialogTestMedium, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(DialogTestFixture, TheProcedureAnswersThroughMsgResultAndKeepsUserData)
{
    DialogTestHandler() = [](HWND hDlg, UINT nMessage, WPARAM, LPARAM lParam) -> INT_PTR {
        if (nMessage == WM_INITDIALOG) {
            // The last argument of the create call arrives as lParam here, and DWLP_USER keeps it
            // for later messages.
            SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
            return TRUE;
        }
        if (nMessage == WM_APP) {
            // A dialog procedure's return value says only whether it handled the message. The
            // result for the sender goes through DWLP_MSGRESULT, so SendMessageW gives 77 and not
            // TRUE.
            SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 77);
            return TRUE;
        }
        return FALSE;
    };
    m_hDlg = CreateDialogParamW(nullptr, u"sample", nullptr, DialogTestProc, 1234);
    ASSERT_NE(m_hDlg, nullptr) << "names are found without regard to case";
    EXPECT_EQ(GetWindowLongPtrW(m_hDlg, DWLP_USER), 1234);
    EXPECT_EQ(SendMessageW(m_hDlg, WM_APP, 0, 0), 77);
    EXPECT_EQ(SendMessageW(m_hDlg, WM_APP + 1, 0, 0), 0) << "left to the default";
    EXPECT_EQ(reinterpret_cast<DLGPROC>(GetWindowLongPtrW(m_hDlg, DWLP_DLGPROC)), &DialogTestProc);
    EXPECT_FALSE(IsWindowVisible(m_hDlg)) << "the template has no WS_VISIBLE";
    EXPECT_EQ(GetWindow(m_hDlg, GW_CHILD), GetDlgItem(m_hDlg, -1)) << "the first control is on top";

    // TearDown knows only the handle in m_hDlg, so the first dialog is destroyed before the second
    // takes its place.
    DestroyWindow(m_hDlg);
    m_hDlg = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, DialogTestProc, 5);
    EXPECT_NE(m_hDlg, nullptr) << "by the template's number";
}

TEST_F(DialogTestFixture, AControlOfAnUnknownClassFailsTheDialogAndLeavesNothing)
{
    CDialogTemplate dialog = *FindDialogTemplate(u"Sample");
    // Added after the good controls, so the failure comes late in the template and there is
    // something to clean up.
    dialog.m_aItems.push_back(SDialogItemTemplate{u"NoSuchClass", 5, u"", 0, 0, 10, 10, WS_CHILD, 0});
    bool bInitialised = false;
    DialogTestHandler() = [&](HWND, UINT nMessage, WPARAM, LPARAM) -> INT_PTR {
        bInitialised |= nMessage == WM_INITDIALOG;
        return FALSE;
    };
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, &dialog, nullptr, DialogTestProc, 0), nullptr);
    // The modal call reports failure as -1, as 0 is a value that a dialog may end with; the
    // modeless one gives null.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &dialog, nullptr, DialogTestProc, 0), -1);
    // Creation fails before WM_INITDIALOG, so a procedure does not see a dialog that lacks
    // controls.
    EXPECT_FALSE(bInitialised);
    EXPECT_EQ(FindWindowW(WC_DIALOG, nullptr), nullptr);
    EXPECT_EQ(CreateDialogParamW(nullptr, u"NoSuchTemplate", nullptr, DialogTestProc, 0), nullptr);
    EXPECT_EQ(DialogBoxParamW(nullptr, nullptr, nullptr, DialogTestProc, 0), -1);
}

TEST_F(DialogTestFixture, AModalLoopDisablesTheOwnerAndGivesEndDialogsValue)
{
    HWND hOwner = MakeOwner();
    bool bOwnerDisabledInside = false;
    DialogTestHandler() = [&](HWND hDlg, UINT nMessage, WPARAM, LPARAM) -> INT_PTR {
        if (nMessage == WM_INITDIALOG) {
            // Posted, so it is handled by the modal loop, at a time when the owner is already
            // disabled.
            PostMessageW(hDlg, WM_APP, 0, 0);
            return TRUE;
        }
        if (nMessage == WM_APP) {
            bOwnerDisabledInside = !IsWindowEnabled(hOwner);
            EndDialog(hDlg, 42);
            return TRUE;
        }
        return FALSE;
    };
    // Blocks until EndDialog has been called, and returns its value.
    EXPECT_EQ(DialogBoxParamW(nullptr, u"Sample", hOwner, DialogTestProc, 0), 42);
    EXPECT_TRUE(bOwnerDisabledInside);
    EXPECT_TRUE(IsWindowEnabled(hOwner));
    EXPECT_EQ(GetActiveWindow(), hOwner) << "the owner is active again";
    EXPECT_EQ(FindWindowW(WC_DIALOG, nullptr), nullptr) << "the dialog is gone";
}

TEST_F(DialogTestFixture, AModalDialogAnswersKeysAndLoopsNest)
{
    HWND hOwner = MakeOwner();
    HWND hOuter = nullptr;
    bool bOuterDisabled = false;
    INT_PTR nInner = 0;
    DialogTestHandler() = [&](HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        // The creation parameter tells the two dialogs apart, as they share template and handler:
        // 1 is the outer one and 2 the inner one.
        if (nMessage == WM_INITDIALOG && lParam == 1) {
            hOuter = hDlg;
            PostMessageW(hDlg, WM_APP, 0, 0);
        } else if (nMessage == WM_INITDIALOG) {
            // The inner dialog: Escape is typed once it has the keyboard.
            PostMessageW(hDlg, WM_APP + 1, 0, 0);
        } else if (nMessage == WM_APP) {
            // Starts a second modal loop inside the first. This handler is entered again for the
            // inner dialog before the call returns.
            nInner = DialogBoxParamW(nullptr, u"Sample", hDlg, DialogTestProc, 2);
            EndDialog(hDlg, nInner + 100);
        } else if (nMessage == WM_APP + 1) {
            bOuterDisabled = !IsWindowEnabled(hOuter);
            // The key is only queued; the inner loop turns it into an IDCANCEL command, which ends
            // the inner dialog with that id.
            CInputInjector::TypeKey(VK_ESCAPE);
        } else if (nMessage == WM_COMMAND && hDlg != hOuter) {
            EndDialog(hDlg, LOWORD(wParam));
        }
        return nMessage == WM_INITDIALOG ? TRUE : FALSE;
    };
    // IDCANCEL is 2, so the inner call gives 2 and the outer one 102; the added 100 shows that the
    // value passed through both loops.
    EXPECT_EQ(DialogBoxParamW(nullptr, u"Sample", hOwner, DialogTestProc, 1), IDCANCEL + 100);
    EXPECT_EQ(nInner, IDCANCEL);
    EXPECT_TRUE(bOuterDisabled);
    EXPECT_TRUE(IsWindowEnabled(hOwner));
}

TEST_F(DialogTestFixture, QuitEndsTheModalLoopAndIsPostedAgain)
{
    HWND hOwner = MakeOwner();
    DialogTestOwnerStep() = [] { PostQuitMessage(7); };
    // Waits in the queue until the dialog's loop dispatches it, so the quit is posted from inside
    // that loop.
    PostMessageW(hOwner, WM_APP, 0, 0);
    // EndDialog was not called, so the result is 0.
    EXPECT_EQ(DialogBoxParamW(nullptr, u"Sample", hOwner, DialogTestProc, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(hOwner));
    MSG msg;
    // The loop took WM_QUIT to end itself and has to post it again with the same exit code, or a
    // loop further out would not learn of it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(DialogTestFixture, CloseIsCancelAndAModelessEndHides)
{
    MakeSample();
    // WM_CLOSE becomes an IDCANCEL command and does not destroy the window by itself.
    SendMessageW(m_hDlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(DialogTestCommands(), std::vector<int>{IDCANCEL});
    EXPECT_TRUE(IsWindow(m_hDlg)) << "closing is the procedure's choice";
    // For a modeless dialog EndDialog only hides the window; destroying it is left to the owner of
    // the handle, here TearDown.
    EXPECT_TRUE(EndDialog(m_hDlg, 3));
    EXPECT_FALSE(IsWindowVisible(m_hDlg));
    EXPECT_FALSE(EndDialog(GetDlgItem(m_hDlg, IDOK), 3)) << "not a dialog";
}

} // namespace
