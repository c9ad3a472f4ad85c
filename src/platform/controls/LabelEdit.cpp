// The label edit: an "Edit" child watched through a control subclass for the keys that end
// it and for its destruction.

#include "platform/controls/LabelEdit.h"

#include <algorithm>

#include "platform/controls/ControlSubclass.h"
#include "platform/controls/Edit.h"
#include "platform/controls/StandardControl.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

// Room for a few more characters than the label holds.
constexpr LONG kLabelEditMinWidth = 64;
constexpr LONG kLabelEditSlack = 16;

CLabelEditHost* LabelEditHostOf(HWND hView)
{
    return dynamic_cast<CLabelEditHost*>(CStandardControl::FromHandle(hView));
}

// An edit already ended is no longer the host's: FinishLabelEdit then does nothing.
bool LabelEditHook(HWND hView, HWND, UINT nMessage, WPARAM wParam, LPARAM, LRESULT& lResult)
{
    CLabelEditHost* pHost = LabelEditHostOf(hView);
    if (!pHost)
        return false;
    switch (nMessage) {
    case WM_GETDLGCODE:
        // A dialog must not take Enter and Escape for its buttons while a label is edited.
        lResult = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
        return true;
    case WM_KEYDOWN:
        if (wParam != VK_RETURN && wParam != VK_ESCAPE)
            return false;
        pHost->FinishLabelEdit(wParam == VK_ESCAPE, false);
        lResult = 0;
        return true;
    case WM_CHAR:
        // The characters of Enter and Escape, left over after the edit ended.
        lResult = 0;
        return wParam == u'\r' || wParam == u'\n' || wParam == 0x1B;
    case WM_DESTROY:
        pHost->FinishLabelEdit(false, true);
        return false;
    default:
        return false;
    }
}

} // namespace

HWND CLabelEditor::Create(HWND hView, HFONT hFont, RECT rcLabel, const std::u16string& strText)
{
    RECT rcClient{};
    GetClientRect(hView, &rcClient);
    const LONG cx = std::max(rcLabel.right - rcLabel.left + kLabelEditSlack, kLabelEditMinWidth);
    const LONG nRight = std::max(std::min(rcLabel.left + cx, rcClient.right), rcLabel.left + 1);
    m_hEdit = CreateWindowExW(0, WC_EDITW, strText.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, rcLabel.left,
                              rcLabel.top, nRight - rcLabel.left, rcLabel.bottom - rcLabel.top, hView, nullptr, nullptr,
                              nullptr);
    if (!m_hEdit)
        return nullptr;
    SendMessageW(m_hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    AddControlSubclass(m_hEdit, hView, &LabelEditHook);
    return m_hEdit;
}

void CLabelEditor::Show() const
{
    if (!m_hEdit)
        return;
    ShowWindow(m_hEdit, SW_SHOW);
    SetFocus(m_hEdit);
    SendMessageW(m_hEdit, EM_SETSEL, 0, -1);
}

bool CLabelEditor::Take(SLabelEditEnd& end)
{
    if (!m_hEdit)
        return false;
    end.hEdit = m_hEdit;
    m_hEdit = nullptr;
    const int nLength = GetWindowTextLengthW(end.hEdit);
    end.strText.assign(static_cast<size_t>(nLength) + 1, u'\0');
    end.strText.resize(static_cast<size_t>(GetWindowTextW(end.hEdit, end.strText.data(), nLength + 1)));
    return true;
}

void CLabelEditor::Dispose(HWND hView, const SLabelEditEnd& end, bool bEditGoing)
{
    if (bEditGoing || !IsWindow(end.hEdit))
        return;
    RemoveControlSubclass(end.hEdit, hView);
    if (GetFocus() == end.hEdit)
        SetFocus(hView);
    DestroyWindow(end.hEdit);
}

bool CLabelEditor::OnCommand(CLabelEditHost& host, WPARAM wParam, LPARAM lParam) const
{
    if (!m_hEdit || reinterpret_cast<HWND>(lParam) != m_hEdit)
        return false;
    if (HIWORD(wParam) == EN_KILLFOCUS)
        host.FinishLabelEdit(false, false);
    return true;
}

void CLabelEditor::Forget()
{
    if (m_hEdit && IsWindow(m_hEdit))
        RemoveControlSubclass(m_hEdit, GetParent(m_hEdit));
    m_hEdit = nullptr;
}
