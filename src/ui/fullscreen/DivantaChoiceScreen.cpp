/*
 * Shows a message box as a modal screen drawn by the window itself. The constructor turns a
 * request into choice texts, a cancel text and, for standard button sets, matching ids; Run then
 * lays the box out, puts a list on the screen stack and pumps messages until an answer exists.
 * List actions arrive at OnCommand and end in Answer, which stores the result and sets m_bDone. A
 * shared list of running screens lets the window draw them and close them early. GetAnswer is
 * meaningful only once Run has returned.
 */
#include "ui/fullscreen/DivantaChoiceScreen.h"

#include <algorithm>

#include "core/NumberText.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaSkinItems.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

constexpr int kChoiceMargin = 25;
constexpr int kChoiceSpacing = 8;
constexpr int kChoiceLargeFont = 3;
constexpr double kChoiceSideShare = 0.15;
constexpr double kChoiceTopShare = 0.05;
constexpr double kChoiceMessageShare = 0.6;
// A share of the space left below the edit line, not of the whole box.
constexpr double kChoiceKeyboardShare = 0.75;
// An exclusive limit: three choices still react to letters, four do not.
constexpr int kChoiceLetterLimit = 4;

// The choice screens being run, oldest first.
std::vector<CDivantaChoiceScreen*>& OpenChoiceScreens()
{
    // The pointers are not owned. Run adds its screen and takes it out again, so a box opened
    // while another runs stands behind it in the vector.
    static std::vector<CDivantaChoiceScreen*> s_apOpen;
    return s_apOpen;
}

struct SStandardButton {
    int nId;
    const char16_t* pszText;
};

// The buttons of a standard button set, in their order.
std::vector<SStandardButton> StandardButtons(int nButtonSet)
{
    // The mask drops icon and default-button flags, so only the button set decides; MB_OK and
    // unlisted sets reach the default case.
    switch (nButtonSet & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
    default:
        return {{IDOK, u"OK"}};
    }
}

// Splits at line feeds and drops carriage returns: "a\r\nb" gives "a" and "b". An empty text still
// gives one empty line, and a trailing line feed gives an empty last line, so each counts towards
// the message height.
std::vector<CWString> SplitChoiceLines(const CWString& strText)
{
    std::vector<CWString> astrLines;
    int nStart = 0;
    for (;;) {
        const int nEnd = strText.Find(u'\n', nStart);
        CWString strLine = strText.Mid(nStart, (nEnd < 0 ? strText.GetLength() : nEnd) - nStart);
        strLine.Replace(u"\r", u"");
        astrLines.push_back(strLine);
        if (nEnd < 0)
            return astrLines;
        nStart = nEnd + 1;
    }
}

constexpr COLORREF kChoiceSelectedText = RGB(255, 255, 255);
constexpr COLORREF kChoiceText = RGB(216, 232, 240);

COLORREF ChoiceColor(uint32_t nColor, COLORREF crDefault)
{
    return nColor == kDivantaNoColor ? crDefault : COLORREF(nColor);
}

class CDivantaChoiceHost final : public IDivantaMessageBoxHost {
public:
    std::unique_ptr<IDivantaMessageBox> CreateMessageBox(const SMessageBoxRequest& request) override
    {
        // Returning null declines the request, so each condition here is a state in which the
        // window could not show the box or bring it to an answer.
        const HWND hWnd = m_pWindow ? m_pWindow->GetHwnd() : nullptr;
        // A dialog over the interface disables it: its boxes stay desktop boxes above it.
        if (!hWnd || !::IsWindow(hWnd) || !::IsWindowVisible(hWnd) || !::IsWindowEnabled(hWnd) ||
            m_pWindow->GetTheme().IsClosing() || !m_pWindow->CanHostMessageBoxes())
            return nullptr;
        return std::make_unique<CDivantaChoiceScreen>(&m_pWindow->GetTheme(), request);
    }

    CDivantaWnd* m_pWindow = nullptr;
};

CDivantaChoiceHost& ChoiceHost()
{
    static CDivantaChoiceHost s_host;
    return s_host;
}

} // namespace

CWString CDivantaChoiceKeyboard::GetText() const
{
    return m_pScreen->GetEditText();
}

void CDivantaChoiceKeyboard::SetText(const CWString& strText)
{
    m_pScreen->SetEditText(strText);
}

int CDivantaChoiceItem::Draw(int nWidth, int nHeight, VXPaintImage* pImage)
{
    if (!pImage)
        return 0;
    // Items are added in the order of the choices, so the item's index addresses both the list's
    // selection and the choice text.
    const CDivantaScreenObjectList* pList = m_pScreen->GetList();
    const bool bSelected = pList && pList->IsSelected(GetIndex(), true);
    const std::vector<CWString>& astrChoices = m_pScreen->GetChoices();
    const CWString strChoice = GetIndex() >= 0 && GetIndex() < int(astrChoices.size()) ? astrChoices[size_t(GetIndex())]
                                                                                       : CWString();
    const SDivantaItemText text{kChoiceLargeFont, kChoiceText, kChoiceSelectedText, true};
    return DrawListItem(m_pTheme->GetStyle(), pImage->GetDC(), strChoice, bSelected, RECT{0, 0, nWidth, nHeight},
                        RECT{-1, -1, -1, -1}, text);
}

SIZE CDivantaChoiceItem::GetSize(const VXRect& /*rcView*/)
{
    // The height must stay the one LayoutBox counts per choice, or the height computed for the
    // list no longer matches its rows.
    return SIZE{-1, m_pScreen->RowHeight()};
}

CDivantaChoiceScreen::CDivantaChoiceScreen(CDivantaTheme* pTheme, const SMessageBoxRequest& request)
    : m_pTheme(pTheme), m_request(request)
{
    m_strMessage = CWString(m_request.m_strText);
    if (m_request.m_bPrompt)
        m_strEdit = CWString(m_request.m_strDefaultInput);
    CWString strDefault;
    if (m_request.m_astrButtons.empty()) {
        // IDOK here means that no cancel button has been found yet. Cancel beats No whatever their
        // order: for Yes/No/Cancel, No is taken first and then replaced, and once IDCANCEL is held
        // No cannot take it back.
        int nCancelId = IDOK;
        for (const SStandardButton& button : StandardButtons(m_request.m_nButtonSet)) {
            m_astrChoices.push_back(Translate(button.pszText));
            m_anIds.push_back(button.nId);
            if (button.nId == m_request.m_nDefaultResult)
                strDefault = m_astrChoices.back();
            if (button.nId == IDCANCEL || (button.nId == IDNO && nCancelId != IDCANCEL)) {
                nCancelId = button.nId;
                m_strCancel = m_astrChoices.back();
            }
        }
        // Sets with neither Cancel nor No fall back to their first button: OK for a plain box,
        // Abort for Abort/Retry/Ignore.
        if (m_strCancel.IsEmpty())
            m_strCancel = m_astrChoices.front();
    } else {
        for (const std::u16string& strButton : m_request.m_astrButtons)
            m_astrChoices.emplace_back(strButton);
        // Custom buttons leave m_anIds empty, which Answer and the time-out in Run use to tell
        // them from a standard set. The cancel text is taken as given and need not be one of the
        // buttons.
        strDefault = CWString(m_request.m_strDefaultButton);
        m_strCancel = CWString(m_request.m_strCancelButton);
    }
    // The last choice equal to the default answer; an empty default matches none.
    for (size_t i = 0; i < m_astrChoices.size(); ++i)
        if (strDefault.IsNotEmpty() && m_astrChoices[i] == strDefault)
            m_nSelection = int(i);
}

CDivantaChoiceScreen::~CDivantaChoiceScreen()
{
    // Run normally has removed the screen already; removing it a second time changes nothing.
    std::vector<CDivantaChoiceScreen*>& apOpen = OpenChoiceScreens();
    apOpen.erase(std::remove(apOpen.begin(), apOpen.end(), this), apOpen.end());
}

CDivantaWnd* CDivantaChoiceScreen::GetWindow() const
{
    return m_pTheme->GetWindow();
}

void CDivantaChoiceScreen::SetEditText(const CWString& strText)
{
    m_strEdit = strText;
    Invalidate();
}

int CDivantaChoiceScreen::RowHeight() const
{
    const RECT& rcMargins = m_pTheme->GetSkin().GetList().rcMargins;
    return m_pTheme->GetLayout().GetTextHeight(kChoiceLargeFont) + int(rcMargins.top + rcMargins.bottom);
}

// Run calls this twice, first on the whole available area to learn the height and then on the
// final box to set the rectangles. The result includes the bottom margin: two choices of height 30
// without message or prompt need 2 * 30 + 8 = 68, so the result is 25 + 68 + 25 = 118. In a box of
// that height, 68 remain for the list and it fits exactly.
int CDivantaChoiceScreen::LayoutBox(int nTopOffset)
{
    const VXRect rcBox = m_rcBox;
    const int nWidth = rcBox.Width();
    const int nHeight = rcBox.Height();
    const int nLeft = rcBox.left + kChoiceMargin;
    const int nRight = rcBox.left + nWidth - kChoiceMargin;
    const int nBottom = rcBox.top + nHeight - kChoiceMargin;
    int nTop = rcBox.top + nTopOffset + kChoiceMargin;
    const int nTextHeight = m_pTheme->GetLayout().GetTextHeight(kChoiceLargeFont);
    m_rcMessage = VXRect();
    if (m_strMessage.IsNotEmpty()) {
        // As many lines as the text wraps to, at most 60 % of the box, so that the choices fit.
        const int nTextWidth = std::max(1, nRight - nLeft);
        // Each line of the text counts once plus once for every full text width it fills: 250
        // pixels in a width of 100 give 1 + 2 = 3 lines, and an empty line gives 1.
        int nLines = 0;
        for (const CWString& strLine : SplitChoiceLines(m_strMessage))
            nLines += 1 +
                      int(MeasureDivantaText(m_pTheme->GetLayout().GetFont(kChoiceLargeFont), strLine).cx) / nTextWidth;
        const int nMessage = std::min(int(kChoiceMessageShare * nHeight), nLines * nTextHeight);
        m_rcMessage = VXRect(nLeft, nTop, nRight, nTop + nMessage);
        nTop = m_rcMessage.bottom + kChoiceMargin;
    }
    m_rcEdit = VXRect();
    if (m_request.m_bPrompt) {
        m_rcEdit = VXRect(nLeft, nTop, nRight, nTop + nTextHeight);
        nTop += nTextHeight;
        // The keyboard exists only after Run has made it, so it must be made before the layout for
        // its height to count.
        if (m_spKeyboard) {
            // The outer maximum keeps the height at zero when the edit line already reaches past
            // the bottom and the remaining space is negative.
            const int nKeyboard = std::max(
                0, std::min(m_spKeyboard->GetPreferredHeight(), int(kChoiceKeyboardShare * (nBottom - nTop))));
            (void)m_spKeyboard->Layout(1, VXRect(nLeft, nTop, nRight, nTop + nKeyboard));
            nTop += nKeyboard + kChoiceSpacing;
        }
        nTop += kChoiceMargin;
    }
    const int nCount = int(m_astrChoices.size());
    m_nChoicesNeeded = nCount * RowHeight() + kChoiceSpacing * std::max(nCount - 1, 0);
    // The list gets what it needs or what is left, whichever is smaller. PlaceList compares the
    // two heights to decide on the scroll bar, so m_nChoicesNeeded keeps the uncut value.
    const int nList = std::max(0, std::min(m_nChoicesNeeded, nBottom - nTop));
    m_rcChoices = VXRect(nLeft, nTop, nRight, nTop + nList);
    nTop += nList + kChoiceMargin;
    return nTop - rcBox.top;
}

int CDivantaChoiceScreen::GetSelection() const
{
    return m_spList ? m_spList->GetSelection() : m_nSelection;
}

void CDivantaChoiceScreen::MakeList()
{
    m_spList = std::make_unique<CDivantaScreenObjectList>(m_pTheme);
    CDivantaScreenObjectList& list = *m_spList;
    list.SetSink(this);
    list.SetEdgeBehaviour(false, true, false, !m_request.m_bPrompt);
    list.UseSkinHighlight();
    // One item per choice in the same order; the list's selection index is later used directly as
    // an index into m_astrChoices.
    for (size_t i = 0; i < m_astrChoices.size(); ++i)
        (void)list.AddItem(new CDivantaChoiceItem(m_pTheme, this));
}

void CDivantaChoiceScreen::PlaceList()
{
    CDivantaScreenObjectList& list = *m_spList;
    list.SetStyle(kDivantaStyleFlexibleHeight);
    // At least one item per screen, even when the layout left the list no height.
    list.SetItemsPerScreen(std::max(1, m_rcChoices.Height() / (RowHeight() + kChoiceSpacing)), 1);
    list.SetSpacing(0, kChoiceSpacing);
    list.SetShowScrollBar(m_nChoicesNeeded > m_rcChoices.Height());
    (void)list.Layout(&m_rcChoices);
}

// Blocks until the box is answered. The nested loop dispatches the thread's messages, so other
// handlers run meanwhile and may open another box or close this one; the loop therefore looks at
// its members again on each turn.
void CDivantaChoiceScreen::Run()
{
    CDivantaWnd* pWindow = m_pTheme->GetWindow();
    const HWND hWnd = pWindow ? pWindow->GetHwnd() : nullptr;
    CDivantaScreenStack& screens = m_pTheme->GetScreens();
    // Both are kept to be put back at the end. Nested boxes finish in reverse order, so each one
    // restores the state it found.
    const int nSavedFloor = screens.GetFloor();
    IDivantaScreen* pRemembered = screens.GetActive();
    // No screen below the box takes the focus or a click.
    screens.SetFloor(screens.GetCount());
    MakeList();
    if (m_request.m_bPrompt)
        m_spKeyboard = std::make_unique<CDivantaChoiceKeyboard>(m_pTheme, this);

    VXRect rcClient(m_pTheme->GetLayoutRect(u"Client"));
    // Without a "Client" layout rectangle the whole client area of the window serves instead.
    if (rcClient.IsRectEmpty() && hWnd) {
        RECT rc{};
        (void)::GetClientRect(hWnd, &rc);
        rcClient = VXRect(rc);
    }
    const int nSide = int(kChoiceSideShare * rcClient.Width());
    const int nEnd = int(kChoiceTopShare * rcClient.Height());
    const VXRect rcArea(rcClient.left + nSide, rcClient.top + nEnd, rcClient.right - nSide, rcClient.bottom - nEnd);
    // The first pass uses the full area, only to find the height the contents need.
    m_rcBox = rcArea;
    const int nHeight = LayoutBox(0);
    const int nLeft = (rcArea.left + rcArea.right) / 2 - rcArea.Width() / 2;
    const int nTop = (rcArea.top + rcArea.bottom) / 2 - nHeight / 2;
    // The real box keeps the area's width and is centred by height: an area from 50 to 950 and a
    // height of 118 give a top of 500 - 59 = 441. The second pass then sets the rectangles that
    // PlaceList and Draw read.
    m_rcBox = VXRect(nLeft, nTop, nLeft + rcArea.Width(), nTop + nHeight);
    (void)LayoutBox(0);
    PlaceList();
    (void)m_spList->SetSelection(m_nSelection, true);
    (void)screens.Activate(m_spList.get());
    // Entered only now, with the rectangles set and the list filled, because from here on
    // DrawDivantaChoiceScreens draws this screen.
    OpenChoiceScreens().push_back(this);
    // The playing video stands above the interface's drawing: it hides while the box is up.
    if (pWindow)
        pWindow->PlaceDisplayWindow(true, nullptr);
    Invalidate();
    LogLine(eLogGeneral, u"CDivantaChoiceScreen::Run", u"\"%s\" offers %d choices, \"%s\" chosen first", m_strMessage,
            int(m_astrChoices.size()),
            m_nSelection < int(m_astrChoices.size()) ? m_astrChoices[size_t(m_nSelection)] : CWString());
    // Restarted last, so that the time spent setting up does not count towards the time-out.
    m_shown.Restart();

    while (!m_bDone) {
        // An empty m_spList means that Close has run. Leaving by any of these conditions without
        // an answer gives the cancel text below.
        if (!m_spList || !hWnd || !::IsWindow(hWnd) || IsModalLoopsEndRequested())
            break;
        MSG msg{};
        // GetMessageW returns 0 for WM_QUIT, which it has then taken off the queue, and -1 on
        // failure; both leave the loop.
        if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            // The program is ending: the quit goes on to the main loop.
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        (void)::TranslateMessage(&msg);
        (void)::DispatchMessageW(&msg);
        // m_bDone is tested first, so an answer given by the message just dispatched wins over a
        // time-out that is due at the same moment.
        if (!m_bDone && m_request.m_nTimeoutMs > 0 && m_shown.ElapsedMs() >= uint64_t(m_request.m_nTimeoutMs)) {
            // Without a time-out button, custom buttons give the default text, while a standard
            // set gives the choice selected at that moment.
            Answer(m_request.m_strTimeoutButton.empty()
                       ? (m_anIds.empty() ? CWString(m_request.m_strDefaultButton) : ChoiceAt(GetSelection()))
                       : CWString(m_request.m_strTimeoutButton));
            // Must follow Answer, which starts from a fresh m_answer and would clear the flag.
            m_answer.m_bTimedOut = true;
        }
    }
    OpenChoiceScreens().erase(std::remove(OpenChoiceScreens().begin(), OpenChoiceScreens().end(), this),
                              OpenChoiceScreens().end());
    if (!m_bDone)
        Answer(m_strCancel);
    LogLine(eLogGeneral, u"CDivantaChoiceScreen::Run", u"\"%s\" answered \"%s\"", m_strMessage,
            CWString(m_answer.m_strButton));
    // A window that went took the list with it.
    if (!m_spList)
        return;
    // Reached only when Close has not run, so the window and its screen stack can still be used.
    m_spKeyboard.reset();
    CloseList();
    if (pWindow)
        pWindow->PlaceDisplayWindow(false, nullptr);
    // The floor goes down before the old screen is activated, because that screen lies below the
    // raised floor.
    screens.SetFloor(nSavedFloor);
    if (pRemembered)
        (void)screens.Activate(pRemembered);
    Invalidate();
}

void CDivantaChoiceScreen::Answer(const CWString& strChoice)
{
    m_answer = SMessageBoxAnswer();
    // The typed text goes into every answer, a cancelled one included, so callers tell them apart
    // by button or result.
    m_answer.m_strInput = m_strEdit.View();
    const auto it = std::find(m_astrChoices.begin(), m_astrChoices.end(), strChoice);
    if (m_anIds.empty()) {
        m_answer.m_nResult = IDOK;
        m_answer.m_strButton = strChoice.View();
    } else {
        // m_anIds runs parallel to m_astrChoices: "No" in Yes/No/Cancel is found at position 1 and
        // gives IDNO. A text that is no choice gives IDCANCEL.
        m_answer.m_nResult = it != m_astrChoices.end() ? m_anIds[size_t(it - m_astrChoices.begin())] : IDCANCEL;
        m_answer.m_strButton = strChoice.View();
    }
    // Only marks the end. Answer can run inside a call made by the list, so destroying the list is
    // left to Run once its loop sees the flag.
    m_bDone = 1;
}

CWString CDivantaChoiceScreen::ChoiceAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_astrChoices.size()) ? m_astrChoices[size_t(nIndex)] : CWString();
}

int CDivantaChoiceScreen::AnswerIndex(int nIndex)
{
    Answer(ChoiceAt(nIndex));
    return 1;
}

void CDivantaChoiceScreen::CloseList()
{
    if (!m_spList)
        return;
    (void)m_spList->Close();
    m_spList.reset();
}

void CDivantaChoiceScreen::Close()
{
    m_spKeyboard.reset();
    // An empty m_spList also tells Run to return without touching the window or the screen stack
    // again.
    CloseList();
    if (!m_bDone)
        Answer(m_strCancel);
}

int CDivantaChoiceScreen::OnCommand(CDivantaScreenObjectList* /*pList*/, int nAction, int nParam)
{
    return OnCommand(nAction, nParam);
}

int CDivantaChoiceScreen::OnCommand(int nAction, int nParam)
{
    switch (nAction) {
    case eDivantaActionActivate:
        return AnswerIndex(GetSelection());
    case 0: {
        // Back: leaving through the exit menu takes its default, anything else cancels.
        const CDivantaWnd* pWindow = m_pTheme->GetWindow();
        const bool bExitMenu = pWindow && pWindow->IsExitMenuOpen();
        Answer(bExitMenu && !m_request.m_strDefaultButton.empty() ? CWString(m_request.m_strDefaultButton)
                                                                  : m_strCancel);
        return 1;
    }
    case 1:
        if (m_request.m_bPrompt)
            return m_spKeyboard ? m_spKeyboard->HandleAction(nAction, nParam) : 0;
        Answer(m_strCancel);
        return 1;
    // The list moves its selection, and answers a click with the choice under it.
    case eDivantaActionUp:
    case eDivantaActionDown:
    case eDivantaActionClick:
        return 0;
    case eDivantaActionTypedKey:
        if (m_request.m_bPrompt)
            return m_spKeyboard ? m_spKeyboard->HandleAction(nAction, nParam) : 0;
        // The typed key comes as a capital; adding 32 gives the small ASCII letter, so 'N' (78)
        // also finds a choice starting with 'n' (110). The first match wins, so of two choices
        // with the same initial the later one needs the list.
        if (nParam >= 'A' && nParam <= 'Z' && int(m_astrChoices.size()) < kChoiceLetterLimit)
            for (const CWString& strChoice : m_astrChoices)
                if (strChoice.IsNotEmpty() &&
                    (strChoice[0] == char16_t(nParam) || strChoice[0] == char16_t(nParam + 32))) {
                    Answer(strChoice);
                    return 1;
                }
        return 0;
    default:
        return m_spKeyboard ? m_spKeyboard->HandleAction(nAction, nParam) : 0;
    }
}

void CDivantaChoiceScreen::Invalidate() const
{
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

// Paints from back to front: overlay, box, message, edit line, list, keyboard. It relies on the
// rectangles from the last LayoutBox, where an empty one means that the part is absent.
void CDivantaChoiceScreen::Draw(HDC hdc)
{
    CDivantaTheme& theme = *m_pTheme;
    const SDivantaSkinDialog& dialog = theme.GetSkin().GetDialog();
    const SDivantaSkinList& list = theme.GetSkin().GetList();
    if (CDivantaWnd* pWindow = theme.GetWindow(); pWindow && pWindow->GetHwnd()) {
        RECT rcWindow{};
        (void)::GetClientRect(pWindow->GetHwnd(), &rcWindow);
        (void)theme.DrawSkinItem(hdc, dialog.disableOverlay, rcWindow, 0);
    }
    RECT rcBox = m_rcBox.ToRECT();
    // Without a skin picture for the box a plain dark fill takes its place, so the text still has
    // a background.
    if (!theme.DrawSkinItem(hdc, dialog.dialogBack, rcBox, 0)) {
        HBRUSH hBrush = CreateSolidBrush(RGB(24, 24, 40));
        (void)FillRect(hdc, &rcBox, hBrush);
        (void)DeleteObject(hBrush);
    }
    (void)SetBkMode(hdc, TRANSPARENT);
    HGDIOBJ hOldFont = SelectObject(hdc, theme.GetLayout().GetFont(kChoiceLargeFont));
    (void)SetTextColor(hdc, ChoiceColor(list.nSelectedTextColor, kChoiceSelectedText));
    if (!m_rcMessage.IsRectEmpty()) {
        RECT rc = m_rcMessage.ToRECT();
        (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(m_strMessage.GetString()), -1, &rc,
                        DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    }
    if (!m_rcEdit.IsRectEmpty()) {
        RECT rc = m_rcEdit.ToRECT();
        // The underscore marks the typing position and is measured with the text, so it stays
        // visible when the line overflows.
        const CWString strLine = m_strEdit + u"_";
        // A text wider than its line shows its end, where the typing goes on.
        SIZE size{0, 0};
        (void)GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(strLine.GetString()), strLine.GetLength(), &size);
        // With 300 pixels of text in a line of 200, right alignment cuts off the first 100.
        const UINT nAlign = size.cx > rc.right - rc.left ? DT_RIGHT : DT_CENTER;
        (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strLine.GetString()), -1, &rc,
                        nAlign | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    (void)SelectObject(hdc, hOldFont);
    if (m_spList) {
        // Drawn each frame: a flick of the list runs on here.
        m_spList->Animate();
        m_spList->Draw(hdc);
    }
    if (m_spKeyboard)
        m_spKeyboard->Draw(hdc);
}

void InstallDivantaChoiceHost(CDivantaWnd* pWindow)
{
    // The window is set before the host is registered, so the first request already finds it.
    ChoiceHost().m_pWindow = pWindow;
    SetDivantaMessageBoxHost(&ChoiceHost());
}

void RemoveDivantaChoiceHost(CDivantaWnd* pWindow)
{
    // Open boxes are closed even if another window has become the host since; only the window
    // still registered clears the registration below.
    CloseDivantaChoiceScreens(pWindow);
    if (ChoiceHost().m_pWindow != pWindow)
        return;
    ChoiceHost().m_pWindow = nullptr;
    SetDivantaMessageBoxHost(nullptr);
}

void DrawDivantaChoiceScreens(CDivantaWnd* pWindow, HDC hdc)
{
    // The newest screen is drawn last and so covers the boxes it was opened over.
    for (CDivantaChoiceScreen* pScreen : OpenChoiceScreens())
        if (pScreen->GetWindow() == pWindow)
            pScreen->Draw(hdc);
}

void CloseDivantaChoiceScreens(CDivantaWnd* pWindow)
{
    // Close leaves this vector alone, which keeps the iteration valid; each screen is taken out
    // later by its own Run.
    for (CDivantaChoiceScreen* pScreen : OpenChoiceScreens())
        if (pScreen->GetWindow() == pWindow)
            pScreen->Close();
}
