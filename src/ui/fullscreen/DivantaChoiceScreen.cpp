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
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

constexpr int kChoiceMargin = 25;
constexpr int kChoiceSpacing = 8;
constexpr int kChoiceLargeFont = 3;
constexpr double kChoiceSideShare = 0.15;
constexpr double kChoiceTopShare = 0.05;
constexpr double kChoiceMessageShare = 0.6;
constexpr double kChoiceKeyboardShare = 0.75;
constexpr int kChoiceLetterLimit = 4;

// The choice screens being run, oldest first.
std::vector<CDivantaChoiceScreen*>& OpenChoiceScreens()
{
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

COLORREF ChoiceColor(uint32_t nColor, COLORREF crDefault)
{
    return nColor == kDivantaNoColor ? crDefault : COLORREF(nColor);
}

class CDivantaChoiceHost final : public IDivantaMessageBoxHost {
public:
    std::unique_ptr<IDivantaMessageBox> CreateMessageBox(const SMessageBoxRequest& request) override
    {
        const HWND hWnd = m_pWindow ? m_pWindow->GetHwnd() : nullptr;
        // A dialog over the interface disables it: its boxes stay desktop boxes above it.
        if (!hWnd || !::IsWindow(hWnd) || !::IsWindowVisible(hWnd) || !::IsWindowEnabled(hWnd) ||
            m_pWindow->GetTheme().IsClosing())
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

int CDivantaChoiceList::HandleAction(int nAction, int nParam)
{
    return m_pBox->OnCommand(nAction, nParam);
}

CDivantaChoiceScreen::CDivantaChoiceScreen(CDivantaTheme* pTheme, const SMessageBoxRequest& request)
    : m_pTheme(pTheme), m_request(request)
{
    m_strMessage = CWString(m_request.m_strText);
    if (m_request.m_bPrompt)
        m_strEdit = CWString(m_request.m_strDefaultInput);
    CWString strDefault;
    if (m_request.m_astrButtons.empty()) {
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
        if (m_strCancel.IsEmpty())
            m_strCancel = m_astrChoices.front();
    } else {
        for (const std::u16string& strButton : m_request.m_astrButtons)
            m_astrChoices.emplace_back(strButton);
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
        if (m_spKeyboard) {
            const int nKeyboard = std::max(
                0, std::min(m_spKeyboard->GetPreferredHeight(), int(kChoiceKeyboardShare * (nBottom - nTop))));
            (void)m_spKeyboard->Layout(1, VXRect(nLeft, nTop, nRight, nTop + nKeyboard));
            nTop += nKeyboard + kChoiceSpacing;
        }
        nTop += kChoiceMargin;
    }
    const int nCount = int(m_astrChoices.size());
    const int nRow = RowHeight();
    const int nNeeded = nCount * nRow + kChoiceSpacing * std::max(nCount - 1, 0);
    const int nList = std::max(0, std::min(nNeeded, nBottom - nTop));
    m_rcChoices = VXRect(nLeft, nTop, nRight, nTop + nList);
    m_nRowsShown = std::max(1, nList / (nRow + kChoiceSpacing));
    // A list taller than its rows lost only its last gap.
    if (nNeeded <= nList)
        m_nRowsShown = std::max(1, nCount);
    nTop += nList + kChoiceMargin;
    return nTop - rcBox.top;
}

VXRect CDivantaChoiceScreen::GetChoiceRect(int nIndex) const
{
    const int nRow = nIndex - m_nFirstShown;
    if (nIndex < 0 || nIndex >= int(m_astrChoices.size()) || nRow < 0 || nRow >= m_nRowsShown)
        return VXRect();
    const int nTop = m_rcChoices.top + nRow * (RowHeight() + kChoiceSpacing);
    const int nRight = ShowsScrollBar() ? m_rcChoices.right - ScrollThickness() - kChoiceSpacing : m_rcChoices.right;
    return VXRect(m_rcChoices.left, nTop, nRight, std::min(m_rcChoices.bottom, nTop + RowHeight()));
}

int CDivantaChoiceScreen::ScrollThickness() const
{
    const RECT rcClient = m_pTheme->GetLayoutRect(u"Client");
    return std::max(
        1, CDivantaScrollBar::GetThickness(int(rcClient.right - rcClient.left), m_pTheme->GetOptions().GetSize()));
}

void CDivantaChoiceScreen::Run()
{
    CDivantaWnd* pWindow = m_pTheme->GetWindow();
    const HWND hWnd = pWindow ? pWindow->GetHwnd() : nullptr;
    CDivantaScreenStack& screens = m_pTheme->GetScreens();
    const int nSavedFloor = screens.GetFloor();
    IDivantaScreen* pRemembered = screens.GetActive();
    // No screen below the box takes the focus or a click.
    screens.SetFloor(screens.GetCount());
    m_spList = std::make_unique<CDivantaChoiceList>(m_pTheme, this);
    if (m_request.m_bPrompt)
        m_spKeyboard = std::make_unique<CDivantaChoiceKeyboard>(m_pTheme, this);

    VXRect rcClient(m_pTheme->GetLayoutRect(u"Client"));
    if (rcClient.IsRectEmpty() && hWnd) {
        RECT rc{};
        (void)::GetClientRect(hWnd, &rc);
        rcClient = VXRect(rc);
    }
    const int nSide = int(kChoiceSideShare * rcClient.Width());
    const int nEnd = int(kChoiceTopShare * rcClient.Height());
    const VXRect rcArea(rcClient.left + nSide, rcClient.top + nEnd, rcClient.right - nSide, rcClient.bottom - nEnd);
    m_rcBox = rcArea;
    const int nHeight = LayoutBox(0);
    const int nLeft = (rcArea.left + rcArea.right) / 2 - rcArea.Width() / 2;
    const int nTop = (rcArea.top + rcArea.bottom) / 2 - nHeight / 2;
    m_rcBox = VXRect(nLeft, nTop, nLeft + rcArea.Width(), nTop + nHeight);
    (void)LayoutBox(0);
    (void)m_spList->SetRect(m_rcChoices);
    m_nFirstShown = std::clamp(m_nSelection - m_nRowsShown + 1, 0, std::max(0, m_nSelection));
    (void)screens.Activate(m_spList.get());
    OpenChoiceScreens().push_back(this);
    // The playing video stands above the interface's drawing: it hides while the box is up.
    if (pWindow)
        pWindow->PlaceDisplayWindow(true, nullptr);
    Invalidate();
    LogLine(eLogGeneral, u"CDivantaChoiceScreen::Run", u"\"%s\" offers %d choices, \"%s\" chosen first", m_strMessage,
            int(m_astrChoices.size()),
            m_nSelection < int(m_astrChoices.size()) ? m_astrChoices[size_t(m_nSelection)] : CWString());
    m_shown.Restart();

    while (!m_bDone) {
        if (!m_spList || !hWnd || !::IsWindow(hWnd) || IsModalLoopsEndRequested())
            break;
        MSG msg{};
        if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            // The program is ending: the quit goes on to the main loop.
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        (void)::TranslateMessage(&msg);
        (void)::DispatchMessageW(&msg);
        if (!m_bDone && m_request.m_nTimeoutMs > 0 && m_shown.ElapsedMs() >= uint64_t(m_request.m_nTimeoutMs)) {
            Answer(m_request.m_strTimeoutButton.empty() ? (m_anIds.empty() ? CWString(m_request.m_strDefaultButton)
                                                                           : m_astrChoices[size_t(m_nSelection)])
                                                        : CWString(m_request.m_strTimeoutButton));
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
    m_spKeyboard.reset();
    m_spList.reset();
    if (pWindow)
        pWindow->PlaceDisplayWindow(false, nullptr);
    screens.SetFloor(nSavedFloor);
    if (pRemembered)
        (void)screens.Activate(pRemembered);
    Invalidate();
}

void CDivantaChoiceScreen::Answer(const CWString& strChoice)
{
    m_answer = SMessageBoxAnswer();
    m_answer.m_strInput = m_strEdit.View();
    const auto it = std::find(m_astrChoices.begin(), m_astrChoices.end(), strChoice);
    if (m_anIds.empty()) {
        m_answer.m_nResult = IDOK;
        m_answer.m_strButton = strChoice.View();
    } else {
        m_answer.m_nResult = it != m_astrChoices.end() ? m_anIds[size_t(it - m_astrChoices.begin())] : IDCANCEL;
        m_answer.m_strButton = strChoice.View();
    }
    m_bDone = 1;
}

int CDivantaChoiceScreen::AnswerIndex(int nIndex)
{
    Answer(nIndex >= 0 && nIndex < int(m_astrChoices.size()) ? m_astrChoices[size_t(nIndex)] : CWString());
    return 1;
}

void CDivantaChoiceScreen::Close()
{
    m_spKeyboard.reset();
    m_spList.reset();
    if (!m_bDone)
        Answer(m_strCancel);
}

int CDivantaChoiceScreen::OnCommand(int nAction, int nParam)
{
    switch (nAction) {
    case eDivantaActionActivate:
        return AnswerIndex(m_nSelection);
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
    case eDivantaActionUp:
    case eDivantaActionDown: {
        const int nCount = int(m_astrChoices.size());
        if (nCount == 0)
            return 1;
        // The list wraps vertically.
        m_nSelection = (m_nSelection + (nAction == eDivantaActionUp ? nCount - 1 : 1)) % nCount;
        if (m_nSelection < m_nFirstShown)
            m_nFirstShown = m_nSelection;
        else if (m_nSelection >= m_nFirstShown + m_nRowsShown)
            m_nFirstShown = m_nSelection - m_nRowsShown + 1;
        Invalidate();
        return 1;
    }
    case eDivantaActionClick:
        return OnClick(POINT{int(int16_t(uint32_t(nParam) & 0xFFFFU)), int(int16_t(uint32_t(nParam) >> 16))});
    case eDivantaActionTypedKey:
        if (m_request.m_bPrompt)
            return m_spKeyboard ? m_spKeyboard->HandleAction(nAction, nParam) : 0;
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

int CDivantaChoiceScreen::OnClick(POINT pt)
{
    for (int i = m_nFirstShown; i < m_nFirstShown + m_nRowsShown; ++i) {
        const VXRect rc = GetChoiceRect(i);
        if (VXRect::PtInRect(&rc, pt.x, pt.y))
            return AnswerIndex(i);
    }
    return 1;
}

void CDivantaChoiceScreen::Invalidate() const
{
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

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
    if (!theme.DrawSkinItem(hdc, dialog.dialogBack, rcBox, 0)) {
        HBRUSH hBrush = CreateSolidBrush(RGB(24, 24, 40));
        (void)FillRect(hdc, &rcBox, hBrush);
        (void)DeleteObject(hBrush);
    }
    (void)SetBkMode(hdc, TRANSPARENT);
    HGDIOBJ hOldFont = SelectObject(hdc, theme.GetLayout().GetFont(kChoiceLargeFont));
    const COLORREF crSelected = ChoiceColor(list.nSelectedTextColor, RGB(255, 255, 255));
    const COLORREF crText = ChoiceColor(list.nTextColor, RGB(216, 232, 240));
    (void)SetTextColor(hdc, crSelected);
    if (!m_rcMessage.IsRectEmpty()) {
        RECT rc = m_rcMessage.ToRECT();
        (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(m_strMessage.GetString()), -1, &rc,
                        DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    }
    if (!m_rcEdit.IsRectEmpty()) {
        RECT rc = m_rcEdit.ToRECT();
        const CWString strLine = m_strEdit + u"_";
        (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strLine.GetString()), -1, &rc,
                        DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    for (int i = m_nFirstShown; i < m_nFirstShown + m_nRowsShown; ++i) {
        const VXRect rcChoice = GetChoiceRect(i);
        if (rcChoice.IsRectEmpty())
            continue;
        const bool bSelected = i == m_nSelection;
        RECT rc = rcChoice.ToRECT();
        (void)theme.DrawSkinItem(hdc, list.background, rc, bSelected ? 1 : 0);
        rc.left += list.rcMargins.left;
        rc.top += list.rcMargins.top;
        rc.right -= list.rcMargins.right;
        rc.bottom -= list.rcMargins.bottom;
        (void)SetTextColor(hdc, bSelected ? crSelected : crText);
        (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(m_astrChoices[size_t(i)].GetString()), -1, &rc,
                        DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    (void)SelectObject(hdc, hOldFont);
    if (ShowsScrollBar()) {
        const int nRange = int(m_astrChoices.size()) - m_nRowsShown;
        const int nThickness = ScrollThickness();
        m_scrollBar.Place(
            VXRect(m_rcChoices.right - nThickness, m_rcChoices.top, m_rcChoices.right, m_rcChoices.bottom), nThickness,
            double(m_nFirstShown) / double(nRange));
        m_scrollBar.Draw(hdc, crText, m_nFirstShown > 0, m_nFirstShown < nRange);
    }
    if (m_spKeyboard)
        m_spKeyboard->Draw(hdc);
}

void InstallDivantaChoiceHost(CDivantaWnd* pWindow)
{
    ChoiceHost().m_pWindow = pWindow;
    SetDivantaMessageBoxHost(&ChoiceHost());
}

void RemoveDivantaChoiceHost(CDivantaWnd* pWindow)
{
    CloseDivantaChoiceScreens(pWindow);
    if (ChoiceHost().m_pWindow != pWindow)
        return;
    ChoiceHost().m_pWindow = nullptr;
    SetDivantaMessageBoxHost(nullptr);
}

void DrawDivantaChoiceScreens(CDivantaWnd* pWindow, HDC hdc)
{
    for (CDivantaChoiceScreen* pScreen : OpenChoiceScreens())
        if (pScreen->GetWindow() == pWindow)
            pScreen->Draw(hdc);
}

void CloseDivantaChoiceScreens(CDivantaWnd* pWindow)
{
    for (CDivantaChoiceScreen* pScreen : OpenChoiceScreens())
        if (pScreen->GetWindow() == pWindow)
            pScreen->Close();
}
