/*
 * Presents a busy display as a modeless dialog built from a template in memory. The dialog is
 * created hidden; Show lays it out over its owner and reveals it, at once or from a timer, and the
 * same timer repeats the attempt while there is no owner yet. The object and its dialog point at
 * each other through m_hDlg and DWLP_USER, and WM_DESTROY cuts both links, so either may go first.
 * Text is read from the display, and a Cancel press goes back to it, so the display must outlive
 * the window.
 */
#include "system/tools/BusyWindow.h"

#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBoxPresenter.h"

namespace {

constexpr int kBusyTextId = 100;
constexpr UINT_PTR kBusyShowTimerId = 1;
// How long Show waits before it looks for an owner again.
constexpr UINT kBusyOwnerWaitMs = 100;
// In pixels: the text's line, and the Cancel button centred under it.
constexpr int kBusyClientWidth = 320;
constexpr int kBusyMargin = 12;
constexpr int kBusyTextHeight = 36;
constexpr int kBusyButtonWidth = 80;
constexpr int kBusyButtonHeight = 24;

class CBusyWindow final : public IBusyWindow {
public:
    explicit CBusyWindow(CBusyDisplay& display) : m_display(display) {}
    ~CBusyWindow() override
    {
        // DestroyWindow sends WM_DESTROY before it returns, so Proc clears the links while this
        // object still exists. If the dialog went first, m_hDlg is already null.
        if (m_hDlg && IsWindow(m_hDlg))
            DestroyWindow(m_hDlg);
    }
    CBusyWindow(const CBusyWindow&) = delete;
    CBusyWindow& operator=(const CBusyWindow&) = delete;

    bool Create(HWND hOwner, int nDelayMs)
    {
        CDialogTemplate dialog;
        dialog.m_strCaption = m_display.GetText();
        // Without WS_VISIBLE the dialog stays hidden until Show.
        dialog.m_dwStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
        // Work goes on behind it: the keyboard stays where the user is.
        dialog.m_dwExStyle = WS_EX_NOACTIVATE;
        dialog.m_strFontName = u"MS Shell Dlg";
        dialog.m_nPointSize = 8;
        // Placeholder sizes, like the 1 by 1 items below: LayOut sets the real ones in pixels
        // before the dialog is shown.
        dialog.cx = 100;
        dialog.cy = 40;
        // SS_NOPREFIX shows an ampersand in the text as it is instead of underlining the next
        // letter.
        dialog.m_aItems.push_back(SDialogItemTemplate{WC_STATIC, kBusyTextId, TextOf(), 0, 0, 1, 1,
                                                      WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0});
        if (m_display.HasCancelButton())
            dialog.m_aItems.push_back(SDialogItemTemplate{WC_BUTTON, IDCANCEL, u"Cancel", 0, 0, 1, 1,
                                                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0});
        // WM_INITDIALOG arrives during this call and stores the object in the dialog; m_hDlg is
        // set only once the call returns.
        m_hDlg = CreateDialogIndirectParamW(nullptr, &dialog, hOwner, &CBusyWindow::Proc,
                                            reinterpret_cast<LPARAM>(this));
        if (!m_hDlg)
            return false;
        if (nDelayMs > 0)
            SetTimer(m_hDlg, kBusyShowTimerId, static_cast<UINT>(nDelayMs), nullptr);
        else
            Show();
        return true;
    }

    void ShowText(std::u16string_view svText, std::u16string_view svSubText) override
    {
        (void)svSubText;
        // The dialog may already be gone, for instance destroyed together with its owner.
        if (!m_hDlg)
            return;
        SetWindowTextW(m_hDlg, std::u16string(svText).c_str());
        // The line is composed from the display's current text and sub text, not from the
        // arguments; only the caption takes svText.
        SetDlgItemTextW(m_hDlg, kBusyTextId, TextOf().c_str());
    }

private:
    // The text, and under it the sub text where there is one.
    std::u16string TextOf() const
    {
        const std::u16string strSub = m_display.GetSubText();
        return strSub.empty() ? m_display.GetText() : m_display.GetText() + u"\n" + strSub;
    }

    void LayOut(HWND hOwner)
    {
        MoveWindow(GetDlgItem(m_hDlg, kBusyTextId), kBusyMargin, kBusyMargin, kBusyClientWidth - 2 * kBusyMargin,
                   kBusyTextHeight, FALSE);
        // The height grows with the content: 12 + 36 + 12 = 60 without a button, and 60 + 24 + 12
        // = 96 with one, whose left edge is at (320 - 80) / 2 = 120.
        int cyClient = kBusyMargin + kBusyTextHeight + kBusyMargin;
        if (HWND hCancel = GetDlgItem(m_hDlg, IDCANCEL)) {
            MoveWindow(hCancel, (kBusyClientWidth - kBusyButtonWidth) / 2, cyClient, kBusyButtonWidth,
                       kBusyButtonHeight, FALSE);
            cyClient += kBusyButtonHeight + kBusyMargin;
        }
        // Grows the client area by caption and frame. Left and top may turn negative, so the size
        // is taken as a difference.
        RECT rcWindow{0, 0, kBusyClientWidth, cyClient};
        AdjustWindowRectEx(&rcWindow, static_cast<DWORD>(GetWindowLongPtrW(m_hDlg, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(m_hDlg, GWL_EXSTYLE)));
        const int cxWindow = rcWindow.right - rcWindow.left;
        const int cyWindow = rcWindow.bottom - rcWindow.top;
        RECT rcArea{};
        // Centred over the owner, or in the work area when there is no owner or its rectangle
        // cannot be read. An owner from 100 to 1100 and a window 330 wide give a left edge of 100
        // + (1000 - 330) / 2 = 435.
        if (!hOwner || !GetWindowRect(hOwner, &rcArea))
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcArea, 0);
        SetWindowPos(m_hDlg, nullptr, rcArea.left + (rcArea.right - rcArea.left - cxWindow) / 2,
                     rcArea.top + (rcArea.bottom - rcArea.top - cyWindow) / 2, cxWindow, cyWindow,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Work begun before the program's window shows (a command line's) waits for the window, so
    // that the display comes over it.
    void Show()
    {
        HWND hOwner = GetWindow(m_hDlg, GW_OWNER);
        if (!hOwner) {
            hOwner = PresenterOwner(nullptr);
            if (!hOwner) {
                SetTimer(m_hDlg, kBusyShowTimerId, kBusyOwnerWaitMs, nullptr);
                return;
            }
            // For a top-level window this index sets the owner, which keeps the dialog above the
            // program's window.
            SetWindowLongPtrW(m_hDlg, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hOwner));
        }
        LayOut(hOwner);
        // SW_SHOWNA shows the window without activating it.
        ShowWindow(m_hDlg, SW_SHOWNA);
        LogLine(eLogGeneral, u"CBusyWindow::Show", u"Showing \"%s\"", CWString(m_display.GetText()));
    }

    static INT_PTR CALLBACK Proc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        // Null for messages that come before WM_INITDIALOG or after WM_DESTROY, hence the tests
        // below.
        auto* pWindow = reinterpret_cast<CBusyWindow*>(GetWindowLongPtrW(hDlg, DWLP_USER));
        switch (nMessage) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
            return TRUE;
        case WM_TIMER:
            if (!pWindow || wParam != kBusyShowTimerId)
                return FALSE;
            // Window timers repeat, so it is stopped here. This comes before Show, which may start
            // the same timer again to wait for an owner; stopping it afterwards would end that
            // wait.
            KillTimer(hDlg, kBusyShowTimerId);
            pWindow->Show();
            return TRUE;
        case WM_COMMAND:
            // The press may close the display and delete this window: nothing of it is used after.
            if (pWindow && LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
                LogLine(eLogGeneral, u"CBusyWindow::Cancel", u"Cancel pressed in \"%s\"",
                        CWString(pWindow->m_display.GetText()));
                pWindow->m_display.PressCancel();
            }
            return TRUE;
        case WM_DESTROY:
            SetWindowLongPtrW(hDlg, DWLP_USER, 0);
            if (pWindow)
                pWindow->m_hDlg = nullptr;
            return FALSE;
        default:
            return FALSE;
        }
    }

    CBusyDisplay& m_display;
    HWND m_hDlg = nullptr;
};

} // namespace

std::unique_ptr<IBusyWindow> PresentBusyWindow(HWND hParent, CBusyDisplay& display, int nDelayMs)
{
    if (!IsInteractiveDesktop())
        return nullptr;
    // None yet when the program's window has not shown: Show finds it then.
    const HWND hOwner = PresenterOwner(hParent);
    auto spWindow = std::make_unique<CBusyWindow>(display);
    // A null result means that no window is presented; the caller has to allow for it.
    if (!spWindow->Create(hOwner, nDelayMs))
        return nullptr;
    return spWindow;
}
