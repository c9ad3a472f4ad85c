/*
 * Keeps the display's texts, percentage and open state, and passes the texts on while a window is
 * attached. Both texts go to the window together at every change, so each setter stores its own
 * first.
 */
#include "modules/tools/BusyDisplay.h"

#include <algorithm>

CHeadlessBusyDisplay::CHeadlessBusyDisplay(std::u16string_view svText, int nDelayMs, int nFlags,
                                           IBusyCancelListener* pListener)
    : m_strText(svText), m_nDelayMs(std::max(0, nDelayMs)), m_nFlags(nFlags), m_pListener(pListener)
{
}

void CHeadlessBusyDisplay::SetText(std::u16string_view svText)
{
    m_strText = svText;
    if (m_spWindow)
        m_spWindow->ShowText(m_strText, m_strSubText);
}

void CHeadlessBusyDisplay::SetSubText(std::u16string_view svText)
{
    m_strSubText = svText;
    if (m_spWindow)
        m_spWindow->ShowText(m_strText, m_strSubText);
}

// Later text changes are still recorded but reach no window, and PressCancel then answers false.
void CHeadlessBusyDisplay::Destroy(int)
{
    m_bOpen = false;
    m_spWindow.reset();
}

void CHeadlessBusyDisplay::SetPercent(int nPercent)
{
    m_nPercent = std::clamp(nPercent, 0, 100);
}

bool CHeadlessBusyDisplay::PressCancel()
{
    if (!HasCancelButton() || !m_bOpen)
        return false;
    // A second press changes nothing: the work is already being stopped.
    if (m_bCancelled)
        return true;
    // Set before the listener runs, so a press made from inside OnBusyCancel returns early instead
    // of calling it again.
    m_bCancelled = true;
    if (m_pListener)
        m_pListener->OnBusyCancel();
    return true;
}
