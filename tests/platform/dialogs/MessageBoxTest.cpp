/*
 * Drives modal message boxes from the inside, with injected keys and a hand-moved clock. A test
 * stores a step through WhenShown, which posts WM_APP to the owner window, and then makes the call
 * that blocks in the box. The box's own message loop delivers WM_APP to the owner's window
 * procedure, which runs the step with the box's window; the step's keys or clock advance end the
 * box, and the call returns its answer. The step therefore has to be queued before the box is
 * opened.
 */
#include "platform/dialogs/MessageBox.h"

#include <functional>

#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/Keyboard.h"

using namespace input_test;

namespace {

constexpr const char16_t* kMessageBoxTestOwnerClass = u"HvMessageBoxTestOwner";

// Run by the owner from inside the box's modal loop.
std::function<void(HWND)>& MessageBoxTestStep()
{
    static std::function<void(HWND)> s_fn;
    return s_fn;
}

LRESULT MessageBoxTestOwnerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_APP && MessageBoxTestStep()) {
        // The slot is emptied before the step runs, so a further WM_APP arriving while the step
        // types keys cannot run it again. The explicit null matters because a moved-from
        // std::function is in an unspecified state.
        auto fnStep = std::move(MessageBoxTestStep());
        MessageBoxTestStep() = nullptr;
        fnStep(FindWindowW(WC_DIALOG, nullptr));
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class MessageBoxTestFixture : public CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = MessageBoxTestOwnerProc;
        wc.lpszClassName = kMessageBoxTestOwnerClass;
        RegisterClassW(&wc);
        m_hOwner = MakeTop(RECT{50, 50, 650, 450}, WS_POPUP | WS_VISIBLE, 0, kMessageBoxTestOwnerClass);
    }

    void TearDown() override
    {
        // A step that did not run may still hold references to the locals of the finished test.
        MessageBoxTestStep() = nullptr;
        CInputTest::TearDown();
        UnregisterClassW(kMessageBoxTestOwnerClass, nullptr);
    }

    // Has fnStep run once the box is up (it gets the box's window).
    void WhenShown(std::function<void(HWND)> fnStep)
    {
        MessageBoxTestStep() = std::move(fnStep);
        // Posted, not sent: a sent message would run the step at once, before the box exists.
        PostMessageW(m_hOwner, WM_APP, 0, 0);
    }

    HWND m_hOwner = nullptr;
};

// Alt is pressed and kept down so that the keys after it arrive as Alt combinations; other keys go
// down and up. {VK_MENU, 'N'} becomes Alt down, N typed, Alt up.
void MessageBoxTestType(const std::vector<BYTE>& anKeys)
{
    for (BYTE nKey : anKeys) {
        if (nKey == VK_MENU) {
            CInputInjector::Key(VK_MENU, EKeyAction::Press);
            continue;
        }
        CInputInjector::TypeKey(nKey);
    }
    // A negative value means the key is down. Alt left held would change the keys of the next
    // case.
    if (GetAsyncKeyState(VK_MENU) < 0)
        CInputInjector::Key(VK_MENU, EKeyAction::Release);
}

TEST_F(MessageBoxTestFixture, ABoxIsAnsweredByTheKeyboard)
{
    struct SCase {
        UINT nType;
        std::vector<BYTE> anKeys;
        int nAnswer;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {MB_OKCANCEL, {VK_RETURN}, IDOK, "Enter: the first button is the default"},
        {MB_OKCANCEL | MB_ICONQUESTION, {VK_ESCAPE}, IDCANCEL, "Escape cancels"},
        {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO, "the second button as default"},
        {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES, "Escape does nothing without a Cancel button"},
        {MB_OK | MB_ICONINFORMATION, {VK_ESCAPE}, IDOK, "a lone OK box closes on Escape"},
        {MB_YESNOCANCEL | MB_ICONWARNING, {VK_MENU, 'N'}, IDNO, "Alt and a button's mnemonic"},
        {MB_RETRYCANCEL | MB_ICONERROR, {VK_TAB, VK_RETURN}, IDCANCEL, "Tab moves to the next button"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        bool bOwnerDisabled = false;
        std::u16string strShownText;
        WhenShown([&](HWND hBox) {
            bOwnerDisabled = !IsWindowEnabled(m_hOwner);
            WCHAR szText[64] = {};
            // The text is looked for among the box's children, since it sits in a child window and
            // not in the box itself.
            for (HWND h = GetWindow(hBox, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
                if (GetWindowTextW(h, szText, 64) && std::u16string(szText).find(u"disc") != std::u16string::npos)
                    strShownText = szText;
            }
            MessageBoxTestType(c.anKeys);
        });
        EXPECT_EQ(MessageBoxW(m_hOwner, u"Eject the disc?", u"Question", c.nType), c.nAnswer);
        EXPECT_TRUE(bOwnerDisabled);
        EXPECT_EQ(strShownText, u"Eject the disc?");
        EXPECT_TRUE(IsWindowEnabled(m_hOwner));
        // The step finds its box by dialog class alone, so one left open could be mistaken for the
        // next case's box.
        EXPECT_EQ(FindWindowW(WC_DIALOG, nullptr), nullptr);
    }
}

TEST_F(MessageBoxTestFixture, CustomButtonsACheckBoxAndATimeOut)
{
    SMessageBoxParams params;
    params.m_strText = u"Keep the old files?";
    params.m_aButtons = {{0x1000, u"&Keep"}, {0x1001, u"&Remove"}};
    params.m_nDefaultButton = 1;
    params.m_strCheckText = u"Do not ask again";
    WhenShown([](HWND) {
        // Space on the check box (it is the first tab stop), then Enter on the default.
        CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
        // Focus starts on the default button, Remove: two steps back pass Keep and reach the check
        // box, two steps forward return to Remove.
        CInputInjector::TypeKey(VK_TAB);
        CInputInjector::TypeKey(VK_TAB);
        CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
        CInputInjector::TypeKey(VK_SPACE);
        CInputInjector::TypeKey(VK_TAB);
        CInputInjector::TypeKey(VK_TAB);
        CInputInjector::TypeKey(VK_RETURN);
    });
    SMessageBoxOutcome outcome = ShowMessageBoxDialog(m_hOwner, params);
    EXPECT_EQ(outcome.m_nId, 0x1001);
    EXPECT_TRUE(outcome.m_bChecked);
    EXPECT_FALSE(outcome.m_bTimedOut);

    params.m_nTimeoutMs = 5000;
    params.m_nTimeoutId = 0x1000;
    // The clock moves exactly to the limit, so no real time passes. The answer is then the
    // time-out's 0x1000, not the default button's 0x1001.
    WhenShown([this](HWND) { Clock().Advance(5000); });
    outcome = ShowMessageBoxDialog(m_hOwner, params);
    EXPECT_EQ(outcome.m_nId, 0x1000);
    EXPECT_TRUE(outcome.m_bTimedOut);
    EXPECT_FALSE(outcome.m_bChecked);
}

TEST_F(MessageBoxTestFixture, ABadTypeOrAMissingTextFieldClassGivesNoBox)
{
    // No step is queued, as no box should open; one that did would wait for an answer.
    EXPECT_EQ(MessageBoxW(m_hOwner, u"x", u"y", 0x0F), 0);
    SMessageBoxParams params;
    params.m_aButtons = {{IDOK, u"OK"}};
    params.m_bPrompt = true;
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, u"Edit", &wc))
        GTEST_SKIP() << "the text field's class is registered here";
    EXPECT_EQ(ShowMessageBoxDialog(m_hOwner, params).m_nId, 0);
    EXPECT_TRUE(IsWindowEnabled(m_hOwner));
}

} // namespace
