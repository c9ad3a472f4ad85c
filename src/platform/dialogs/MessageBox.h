#pragma once
// Message boxes: MessageBoxW shows a modal box drawn as one of our dialogs (an icon, the text
// wrapped to the box, a row of buttons) and answers the pressed button's id (IDOK...). Enter
// presses the default button, Escape cancels when the box has a Cancel button (or is a lone
// OK box), and Alt+letter presses a button by its mnemonic.
// Thread: the UI thread (the box's modal loop runs on the calling thread).

#include <string>
#include <vector>

#include "platform/window/WinUser.h"

// Button sets (the low four bits of the type).
inline constexpr int MB_OK = 0x00000000;
inline constexpr int MB_OKCANCEL = 0x00000001;
inline constexpr int MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr int MB_YESNOCANCEL = 0x00000003;
inline constexpr int MB_YESNO = 0x00000004;
inline constexpr int MB_RETRYCANCEL = 0x00000005;
inline constexpr int MB_CANCELTRYCONTINUE = 0x00000006;
inline constexpr int MB_TYPEMASK = 0x0000000F;

inline constexpr int MB_ICONHAND = 0x00000010;
inline constexpr int MB_ICONQUESTION = 0x00000020;
inline constexpr int MB_ICONEXCLAMATION = 0x00000030;
inline constexpr int MB_ICONASTERISK = 0x00000040;
inline constexpr int MB_ICONERROR = MB_ICONHAND;
inline constexpr int MB_ICONSTOP = MB_ICONHAND;
inline constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr int MB_ICONMASK = 0x000000F0;

inline constexpr int MB_DEFBUTTON1 = 0x00000000;
inline constexpr int MB_DEFBUTTON2 = 0x00000100;
inline constexpr int MB_DEFBUTTON3 = 0x00000200;
inline constexpr int MB_DEFBUTTON4 = 0x00000300;
inline constexpr int MB_DEFMASK = 0x00000F00;

inline constexpr int MB_APPLMODAL = 0x00000000;
inline constexpr int MB_SYSTEMMODAL = 0x00001000;
inline constexpr int MB_TASKMODAL = 0x00002000;
inline constexpr int MB_SETFOREGROUND = 0x00010000;
inline constexpr int MB_TOPMOST = 0x00040000;

// A box with any buttons, for callers that need more than MessageBoxW: custom button texts, a
// check box under the text (a "don't ask again" choice), a text field (made of the "Edit"
// class: without it the box cannot be made), and a time after which the box closes itself.
struct SMessageBoxButton {
    int m_nId = IDOK;
    std::u16string m_strText; // may hold an & mnemonic
};

struct SMessageBoxParams {
    std::u16string m_strText;
    std::u16string m_strCaption;
    int m_nIcon = 0; // MB_ICONERROR ... MB_ICONINFORMATION; 0: none
    std::vector<SMessageBoxButton> m_aButtons;
    size_t m_nDefaultButton = 0; // index into m_aButtons
    int m_nCancelId = 0;         // Escape and closing the box answer this; 0: they do nothing
    std::u16string m_strCheckText;
    bool m_bChecked = false;
    bool m_bPrompt = false;
    std::u16string m_strInput; // the text field's first content
    int m_nTimeoutMs = 0;      // 0: no self-close
    int m_nTimeoutId = 0;      // the answer of a self-close
};

struct SMessageBoxOutcome {
    int m_nId = 0; // the pressed button's id; 0 when the box could not be made
    bool m_bChecked = false;
    std::u16string m_strInput;
    bool m_bTimedOut = false;
};

// Shows the box modally over hWndOwner (disabled meanwhile; may be null).
SMessageBoxOutcome ShowMessageBoxDialog(HWND hWndOwner, const SMessageBoxParams& params);

// The pressed button's id; 0 when the box could not be made. hWndOwner (may be null) is
// disabled while the box shows.
int MessageBoxW(HWND hWndOwner, LPCWSTR pszText, LPCWSTR pszCaption, UINT nType);
inline int MessageBox(HWND hWndOwner, LPCWSTR pszText, LPCWSTR pszCaption, UINT nType)
{
    return MessageBoxW(hWndOwner, pszText, pszCaption, nType);
}
