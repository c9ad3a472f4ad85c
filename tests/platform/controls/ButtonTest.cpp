/*
 * Drives button windows with injected mouse and keyboard input or direct messages, and checks what
 * the parent is told and what state the button reports. The fixture makes a parent whose log keeps
 * WM_COMMAND only, and each test adds its buttons to it. Injected input is pumped before the
 * checks, while a sent message has done its work on return. The log accumulates, so it is cleared
 * between steps whose notifications are counted apart.
 */
#include "platform/controls/Button.h"

#include "platform/controls/CommonControls.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/Keyboard.h"

using namespace input_test;

namespace {

class ButtonTestFixture : public CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        // The button class has to be registered before MakeButton can create a window of it.
        RegisterStandardControls();
        m_hParent = MakeTop(RECT{100, 100, 500, 400});
        LogOnly({WM_COMMAND});
    }

    // A button at (10, y) in the parent, 100 x 30, below its older siblings as in a dialog.
    HWND MakeButton(DWORD dwStyle, int nId = 7, int y = 10)
    {
        // For a child window the menu argument carries the control id, which comes back in the low
        // word of WM_COMMAND's wParam.
        HWND hButton = CreateWindowExW(0, WC_BUTTON, u"&Push", WS_CHILD | WS_VISIBLE | dwStyle, 10, y, 100, 30,
                                       m_hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), nullptr, nullptr);
        EXPECT_NE(hButton, nullptr);
        // Sibling order must match the order of creation, because a radio group runs from a
        // WS_GROUP button through the siblings after it; in another order the group test could
        // clear the wrong buttons.
        SetWindowPos(hButton, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return hButton;
    }

    // The notification codes the parent got, in order.
    static std::vector<UINT> Notices()
    {
        std::vector<UINT> anCodes;
        for (const auto& entry : Logged(WM_COMMAND))
            anCodes.push_back(HIWORD(entry.wParam));
        return anCodes;
    }

    HWND m_hParent = nullptr;
};

TEST_F(ButtonTestFixture, AClickIsAPressAndAReleaseInsideAndDraggingOffCancelsIt)
{
    MakeButton(BS_PUSHBUTTON);
    // The button spans screen x 110..210, y 110..140.
    CInputInjector::Click(150, 120);
    Pump();
    EXPECT_EQ(Notices(), std::vector<UINT>{BN_CLICKED});
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(LOWORD(Log()[0].wParam), 7);

    Log().clear();
    CInputInjector::MoveMouse(150, 120);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    // The pointer is at (300, 300) when the mouse button is released, outside 110..210, so the
    // press must end without a click.
    CInputInjector::MoveMouse(300, 300);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    EXPECT_TRUE(Notices().empty()) << "released off the button";

    CInputInjector::MoveMouse(150, 120);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    // Leaving the button does not end the press; the place of the release decides, and (160, 125)
    // is inside again.
    CInputInjector::MoveMouse(300, 300);
    CInputInjector::MoveMouse(160, 125);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    EXPECT_EQ(Notices(), std::vector<UINT>{BN_CLICKED}) << "dragged off and back on";
}

TEST_F(ButtonTestFixture, WhileHeldTheButtonShowsPushedOnlyWithThePointerOverIt)
{
    HWND hButton = MakeButton(BS_PUSHBUTTON);
    CInputInjector::MoveMouse(150, 120);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    // BM_GETSTATE returns several flags in one value, the focus among them, so the pushed bit is
    // tested alone.
    EXPECT_TRUE(SendMessageW(hButton, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(GetFocus(), hButton) << "a press takes the focus";
    CInputInjector::MoveMouse(300, 300);
    Pump();
    EXPECT_FALSE(SendMessageW(hButton, BM_GETSTATE, 0, 0) & BST_PUSHED);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    // A capture left behind would keep sending the mouse to this button.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTestFixture, SpacePressedAndReleasedClicksTheFocusedButton)
{
    HWND hButton = MakeButton(BS_PUSHBUTTON);
    SetFocus(hButton);
    CInputInjector::Key(VK_SPACE, EKeyAction::Press);
    Pump();
    EXPECT_TRUE(Notices().empty()) << "nothing until the release";
    EXPECT_TRUE(SendMessageW(hButton, BM_GETSTATE, 0, 0) & BST_PUSHED);
    CInputInjector::Key(VK_SPACE, EKeyAction::Release);
    Pump();
    EXPECT_EQ(Notices(), std::vector<UINT>{BN_CLICKED});

    Log().clear();
    CInputInjector::Key(VK_SPACE, EKeyAction::Press);
    Pump();
    // With the key still down the focus goes to the parent, so the release no longer reaches the
    // button; it must drop the press when it loses the focus.
    SetFocus(m_hParent);
    CInputInjector::Key(VK_SPACE, EKeyAction::Release);
    Pump();
    EXPECT_TRUE(Notices().empty()) << "losing the focus in between cancels";
}

TEST_F(ButtonTestFixture, ClicksCycleTheCheckStatesOfAutomaticBoxes)
{
    struct SCase {
        DWORD dwStyle;
        std::vector<UINT> anStates; // after each of three clicks
        const char* szWhy;
    };
    const SCase kCases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}, "two states"},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}, "three states"},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}, "a manual box leaves it to the parent"},
        {BS_3STATE, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}, "a manual three-state box too"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HWND hBox = MakeButton(c.dwStyle);
        Log().clear();
        std::vector<UINT> anStates;
        for (int i = 0; i < 3; ++i) {
            SendMessageW(hBox, BM_CLICK, 0, 0);
            anStates.push_back(static_cast<UINT>(SendMessageW(hBox, BM_GETCHECK, 0, 0)));
        }
        EXPECT_EQ(anStates, c.anStates);
        EXPECT_EQ(Notices().size(), 3u) << "every click is told";
        // The next box is made at the same place, so this one has to go first.
        DestroyWindow(hBox);
    }
}

TEST_F(ButtonTestFixture, SetCheckKeepsTheIndeterminateStateForThreeStateBoxesOnly)
{
    HWND hTwo = MakeButton(BS_AUTOCHECKBOX, 1);
    HWND hThree = MakeButton(BS_AUTO3STATE, 2, 50);
    HWND hPush = MakeButton(BS_PUSHBUTTON, 3, 90);
    // A box with two states takes indeterminate as checked, and a push button has no check state
    // to set.
    SendMessageW(hTwo, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageW(hThree, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessageW(hPush, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(hTwo, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessageW(hThree, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_INDETERMINATE));
    EXPECT_EQ(SendMessageW(hPush, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
}

TEST_F(ButtonTestFixture, AnAutomaticRadioButtonClearsTheOthersOfItsGroupOnly)
{
    HWND hA = MakeButton(WS_GROUP | BS_AUTORADIOBUTTON, 1, 10);
    HWND hB = MakeButton(BS_AUTORADIOBUTTON, 2, 40);
    HWND hManual = MakeButton(BS_RADIOBUTTON, 3, 70);
    HWND hC = MakeButton(BS_AUTORADIOBUTTON, 4, 100);
    HWND hNextGroup = MakeButton(WS_GROUP | BS_AUTORADIOBUTTON, 5, 130);
    // A, the manual button and the next group are checked beforehand, so the click on C has one
    // button to clear and two to leave alone.
    SendMessageW(hA, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(hManual, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(hNextGroup, BM_SETCHECK, BST_CHECKED, 0);

    SendMessageW(hC, BM_CLICK, 0, 0);

    EXPECT_EQ(SendMessageW(hA, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    EXPECT_EQ(SendMessageW(hB, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    EXPECT_EQ(SendMessageW(hC, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessageW(hManual, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED))
        << "a manual radio button is its parent's to clear";
    EXPECT_EQ(SendMessageW(hNextGroup, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED))
        << "WS_GROUP starts another group";
}

TEST_F(ButtonTestFixture, RadioButtonsTellDoubleClicksAndPushButtonsTakeThemAsClicks)
{
    HWND hRadio = MakeButton(BS_AUTORADIOBUTTON, 1);
    HWND hPush = MakeButton(BS_PUSHBUTTON, 2, 50);
    (void)hRadio;
    (void)hPush;
    CInputInjector::Click(150, 120);
    // Two clicks at one point in quick succession make a double-click; the radio button reports
    // the second as BN_DOUBLECLICKED in place of another BN_CLICKED.
    CInputInjector::Click(150, 120);
    Pump();
    EXPECT_EQ(Notices(), (std::vector<UINT>{BN_CLICKED, BN_DOUBLECLICKED}));

    Log().clear();
    // The push button was made at y 50, so it spans screen y 150..180 and 160 falls inside it.
    CInputInjector::Click(150, 160);
    CInputInjector::Click(150, 160);
    Pump();
    EXPECT_EQ(Notices(), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
}

TEST_F(ButtonTestFixture, DialogCodesTellTheKindOfButton)
{
    struct SCase {
        DWORD dwStyle;
        LRESULT nCode;
    };
    // A group box answers as a static control, and a default push button is told apart from a
    // plain one; automatic and manual radio buttons answer alike.
    const SCase kCases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.dwStyle);
        HWND hButton = MakeButton(c.dwStyle);
        EXPECT_EQ(SendMessageW(hButton, WM_GETDLGCODE, 0, 0), c.nCode);
        DestroyWindow(hButton);
    }
}

TEST_F(ButtonTestFixture, ADisabledButtonIgnoresClicks)
{
    HWND hBox = MakeButton(BS_AUTOCHECKBOX);
    EnableWindow(hBox, FALSE);
    CInputInjector::Click(150, 120);
    // BM_CLICK goes straight to the window without the mouse routing, so the button itself has to
    // notice that it is disabled.
    SendMessageW(hBox, BM_CLICK, 0, 0);
    Pump();
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
}

} // namespace
