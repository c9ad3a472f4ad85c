/*
 * Checks how a message box request is turned into the parameters of a box, and how the outcome of
 * that box is turned back into an answer. Most of this is plain conversion and needs no window:
 * MessageBoxParamsOf goes one way and MessageBoxAnswerOf the other, both reading the same request.
 * The last test makes the full call on the headless desktop, where the default answer comes back
 * without a box.
 */
#include "system/tools/MessageBoxPresenter.h"

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/MessageBox.h"
#include "ToolsTestSupport.h"

namespace {

TEST(MessageBoxPresenterTest, AStandardRequestBecomesItsButtonSet)
{
    struct SCase {
        int nSet;
        int nDefault;
        std::vector<int> anIds;
        size_t nDefaultIndex;
        int nCancelId;
    };
    // The default is asked for as an id but comes out as an index: IDCANCEL in an OK/Cancel box is
    // button 1. Yes/No has no button that stands for closing, so its cancel id is 0, while a lone
    // OK also answers closing.
    const SCase kCases[] = {
        {MB_OK, IDOK, {IDOK}, 0, IDOK},
        {MB_OKCANCEL, IDCANCEL, {IDOK, IDCANCEL}, 1, IDCANCEL},
        {MB_YESNO, IDNO, {IDYES, IDNO}, 1, 0},
        {MB_YESNOCANCEL, IDYES, {IDYES, IDNO, IDCANCEL}, 0, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY, {IDRETRY, IDCANCEL}, 0, IDCANCEL},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nSet);
        SMessageBoxRequest request;
        request.m_nButtonSet = c.nSet;
        request.m_nDefaultResult = c.nDefault;
        const SMessageBoxParams params = MessageBoxParamsOf(request);
        std::vector<int> anIds;
        for (const auto& button : params.m_aButtons)
            anIds.push_back(button.m_nId);
        EXPECT_EQ(anIds, c.anIds);
        EXPECT_EQ(params.m_nDefaultButton, c.nDefaultIndex);
        EXPECT_EQ(params.m_nCancelId, c.nCancelId);
        EXPECT_TRUE(params.m_strCheckText.empty());
    }
}

TEST(MessageBoxPresenterTest, CustomButtonsAnswerTheirTextsAndClosingTheCancelText)
{
    SMessageBoxRequest request;
    request.m_astrButtons = {u"Keep", u"Remove"};
    request.m_strDefaultButton = u"Remove";
    // The cancel text need not be one of the buttons; closing the box still answers with it.
    request.m_strCancelButton = u"Later";
    request.m_bOfferDontAskAgain = true;
    const SMessageBoxParams params = MessageBoxParamsOf(request);
    ASSERT_EQ(params.m_aButtons.size(), 2u);
    EXPECT_EQ(params.m_aButtons[1].m_strText, u"Remove");
    EXPECT_EQ(params.m_nDefaultButton, 1u);
    EXPECT_FALSE(params.m_strCheckText.empty());

    SMessageBoxOutcome outcome;
    // The id is taken from the converted parameters, since a request with custom buttons carries
    // texts and no ids.
    outcome.m_nId = params.m_aButtons[1].m_nId;
    outcome.m_bChecked = true;
    SMessageBoxAnswer answer = MessageBoxAnswerOf(request, outcome);
    EXPECT_EQ(answer.m_strButton, u"Remove");
    EXPECT_TRUE(answer.m_bDontAskAgain);

    outcome.m_nId = params.m_nCancelId;
    EXPECT_EQ(MessageBoxAnswerOf(request, outcome).m_strButton, u"Later");
}

class MessageBoxPresenterToolsTest : public CToolsTest {};

TEST_F(MessageBoxPresenterToolsTest, OnTheHeadlessDesktopABoxAnswersItselfEvenWithAWindow)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"HvPresenterTestWindow";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND hWnd = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    SMessageBoxRequest request;
    request.m_nButtonSet = MB_YESNO;
    request.m_nDefaultResult = IDNO;
    SMessageBoxAnswer answer;
    // False means no box was presented, although a visible window exists that could own one.
    EXPECT_FALSE(PresentMessageBox(request, answer));
    EXPECT_EQ(ShowMessageBoxRequest(request).m_nResult, IDNO) << "the module's box without a responder";
    // The window goes first, because a window class cannot be unregistered while a window of it
    // still exists.
    DestroyWindow(hWnd);
    UnregisterClassW(wc.lpszClassName, nullptr);
}

} // namespace
