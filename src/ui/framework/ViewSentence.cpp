/*
 * Fills a window's client area with the system window colour and draws one sentence over it in the
 * matching text colour.
 */
#include "ui/framework/ViewSentence.h"

#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Window.h"

namespace {

constexpr int kSentenceInset = 10;

} // namespace

void PaintViewSentence(HWND hWnd, HDC hdc, const CWString& strSentence, UINT nFormat)
{
    RECT rc{};
    ::GetClientRect(hWnd, &rc);
    ::FillRect(hdc, &rc, ::GetSysColorBrush(COLOR_WINDOW));
    // Inset after the fill, so that the margin gets the window colour too.
    rc.left += kSentenceInset;
    rc.top += kSentenceInset;
    rc.right -= kSentenceInset;
    rc.bottom -= kSentenceInset;
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextW(hdc, strSentence.GetString(), -1, &rc, nFormat);
}
