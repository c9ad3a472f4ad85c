/*
 * Collects the parts of a custom box and, in Show, copies them into one request for
 * ShowMessageBoxRequest. The answer is kept in the object for the getters, and the parts stay set,
 * so the same box can be shown again.
 */
#include "system/tools/MessageBoxDesc.h"

#include "system/tools/MessageBox.h"

bool CMessageBoxDesc::AddButton(const CWString& strButton)
{
    if (m_astrButtons.GetSize() >= c_nMaxButtons)
        return false;
    m_astrButtons.Add(strButton);
    return true;
}

void CMessageBoxDesc::SetInputPrompt(const CWString& strDefaultInput)
{
    m_bPrompt = true;
    m_strDefaultInput = strDefaultInput;
}

void CMessageBoxDesc::SetAutoClose(int nMs, const CWString& strAnswer)
{
    // A negative time counts as 0, which means no self-close.
    m_nAutoCloseMs = nMs > 0 ? nMs : 0;
    m_strAutoCloseAnswer = strAnswer;
}

CWString CMessageBoxDesc::Show()
{
    SMessageBoxRequest request;
    request.m_strCaption = m_strCaption.View();
    request.m_strText = m_strText.View();
    for (int i = 0; i < m_astrButtons.GetSize(); ++i)
        request.m_astrButtons.emplace_back(m_astrButtons.GetAt(i).View());
    if (request.m_astrButtons.empty())
        request.m_astrButtons.emplace_back(u"OK");
    request.m_strDefaultButton = m_strDefault.View();
    request.m_strCancelButton = m_strCancel.View();
    request.m_bPrompt = m_bPrompt;
    request.m_strDefaultInput = m_strDefaultInput.View();
    request.m_nTimeoutMs = m_nAutoCloseMs;
    request.m_strTimeoutButton = m_strAutoCloseAnswer.View();

    const SMessageBoxAnswer answer = ShowMessageBoxRequest(request);
    m_strResult = CWString(answer.m_strButton);
    m_bTimedOut = answer.m_bTimedOut;
    // Pressing the button that carries the cancel text counts as closing, so the typed text is
    // dropped for the default input. A timed-out box keeps its text even when its answer is the
    // cancel text.
    const bool bClosed = !m_bTimedOut && answer.m_strButton == request.m_strCancelButton;
    m_strInput = m_bPrompt && !bClosed ? CWString(answer.m_strInput) : m_strDefaultInput;
    return m_strResult;
}
