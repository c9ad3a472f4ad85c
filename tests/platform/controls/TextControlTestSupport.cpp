/*
 * Records the notices and the drawn item ids that controls send to the test's parent window, and
 * gives owner-drawn items a height of 20; other messages get the default handling.
 */
#include "TextControlTestSupport.h"

LRESULT CTextControlTest::ParentProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_COMMAND:
        Notices().push_back(STextControlNotice{reinterpret_cast<HWND>(lParam), HIWORD(wParam)});
        return 0;
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
        return TRUE;
    case WM_DRAWITEM:
        DrawnItems().push_back(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->itemID);
        return TRUE;
    default:
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}
