#pragma once
// A box with custom buttons, an optional text field and an optional self-close time. The
// result is the pressed button's text; closing the box gives the cancel text. A box without
// buttons has one, "OK". Without the tools module the box answers by itself: the default
// button, or the cancel text when it has a text field.
// Thread: the UI thread.

#include "core/WString.h"
#include "core/WStringArray.h"

class CMessageBoxDesc {
public:
    static constexpr int c_nMaxButtons = 256;

    void SetCaption(const CWString& strCaption) { m_strCaption = strCaption; }
    void SetText(const CWString& strText) { m_strText = strText; }
    // False, adding nothing, past c_nMaxButtons.
    bool AddButton(const CWString& strButton);
    // The answer of Enter (empty: the first button).
    void SetDefaultText(const CWString& strButton) { m_strDefault = strButton; }
    // The answer when the box is closed.
    void SetCancelText(const CWString& strButton) { m_strCancel = strButton; }
    // Shows a text field with this first content.
    void SetInputPrompt(const CWString& strDefaultInput);
    // Closes the box by itself after nMs (0: never) with that answer (empty: the default).
    void SetAutoClose(int nMs, const CWString& strAnswer);

    // Shows the box modally; the result text (also GetResult).
    CWString Show();

    const CWString& GetResult() const { return m_strResult; }
    // The text field's content when the box was answered; the first content otherwise.
    const CWString& GetInputText() const { return m_strInput; }
    bool WasTimedOut() const { return m_bTimedOut; }
    int GetButtonCount() const { return m_astrButtons.GetSize(); }

private:
    CWString m_strCaption;
    CWString m_strText;
    CWStringArray m_astrButtons;
    CWString m_strDefault;
    CWString m_strCancel;
    bool m_bPrompt = false;
    CWString m_strDefaultInput;
    int m_nAutoCloseMs = 0;
    CWString m_strAutoCloseAnswer;

    CWString m_strResult;
    CWString m_strInput;
    bool m_bTimedOut = false;
};
