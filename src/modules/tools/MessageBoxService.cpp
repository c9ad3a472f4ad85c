/*
 * Answers message boxes, file choosers and busy displays through callbacks that are asked in a
 * fixed order. A responder, when set, decides alone; otherwise a presenter is tried, and a box it
 * declines gets the default answer, a file dialog an empty one. What comes back is then fitted to
 * the request, so the caller sees a button, input text or path count that the request allows.
 * Boxes and file dialogs share one count of those now showing.
 */
#include "modules/tools/MessageBoxService.h"

#include <algorithm>

#include "modules/tools/BusyDisplay.h"

namespace {

// The ids a button set offers; a responder's answer outside them is not a button of the box.
bool IsOffered(int nButtonSet, int nResult)
{
    switch (nButtonSet) {
    case MB_OKCANCEL:
        return nResult == IDOK || nResult == IDCANCEL;
    case MB_YESNOCANCEL:
        return nResult == IDYES || nResult == IDNO || nResult == IDCANCEL;
    case MB_YESNO:
        return nResult == IDYES || nResult == IDNO;
    case MB_RETRYCANCEL:
        return nResult == IDRETRY || nResult == IDCANCEL;
    default:
        return nResult == IDOK;
    }
}

// The answer of a box that closed itself.
SMessageBoxAnswer TimeoutAnswer(const SMessageBoxRequest& request)
{
    SMessageBoxAnswer answer;
    answer.m_bTimedOut = true;
    answer.m_nResult = request.m_nDefaultResult;
    answer.m_strInput = request.m_strDefaultInput;
    // The timeout button comes first, then the default button, then the first of the list; without
    // custom buttons the text stays empty and the result id alone answers.
    if (!request.m_strTimeoutButton.empty())
        answer.m_strButton = request.m_strTimeoutButton;
    else if (!request.m_astrButtons.empty())
        answer.m_strButton = request.m_strDefaultButton.empty() ? request.m_astrButtons.front()
                                                                : request.m_strDefaultButton;
    return answer;
}

// The dot must lie in the last path part and not begin it after a slash: "/a.b/file" (dot 2, slash
// 4) and "/d/.rc" (dot 3, slash 2) have none, "/d/x.txt" has one.
bool HasExtension(std::u16string_view svPath)
{
    const size_t nSlash = svPath.rfind(u'/');
    const size_t nDot = svPath.rfind(u'.');
    return nDot != std::u16string_view::npos && (nSlash == std::u16string_view::npos || nDot > nSlash + 1);
}

} // namespace

SMessageBoxAnswer CMessageBoxService::Show(const SMessageBoxRequest& request)
{
    // A count and not a flag, so a box opened while a callback runs leaves the outer one counted.
    ++m_nShowing;
    SMessageBoxAnswer answer;
    if (m_fnResponder)
        answer = m_fnResponder(request);
    else if (!m_fnPresenter || !m_fnPresenter(request, answer))
        answer = DefaultMessageBoxAnswer(request);
    --m_nShowing;
    if (answer.m_bTimedOut) {
        // A box without a self-close time cannot close itself.
        answer = request.m_nTimeoutMs > 0 ? TimeoutAnswer(request) : DefaultMessageBoxAnswer(request);
        return answer;
    }
    if (!request.m_bPrompt)
        answer.m_strInput.clear();
    // With custom buttons the text is checked and the result id passes through as given.
    if (request.m_astrButtons.empty()) {
        if (!IsOffered(request.m_nButtonSet, answer.m_nResult))
            answer.m_nResult = DefaultMessageBoxAnswer(request).m_nResult;
        return answer;
    }
    const auto& astrButtons = request.m_astrButtons;
    // The cancel button is accepted even when the list lacks it.
    if (std::find(astrButtons.begin(), astrButtons.end(), answer.m_strButton) == astrButtons.end() &&
        answer.m_strButton != request.m_strCancelButton)
        answer.m_strButton = DefaultMessageBoxAnswer(request).m_strButton;
    return answer;
}

SFileDialogAnswer CMessageBoxService::ChooseFile(const SFileDialogRequest& request)
{
    if (!m_fnFileResponder && !m_fnFilePresenter)
        return {};
    ++m_nShowing;
    SFileDialogAnswer answer;
    if (m_fnFileResponder)
        answer = m_fnFileResponder(request);
    else if (!m_fnFilePresenter(request, answer))
        answer = {};
    --m_nShowing;
    // Empty paths are no choice.
    std::erase_if(answer.m_astrPaths, [](const std::u16string& str) { return str.empty(); });
    if (!answer.m_bChosen || answer.m_astrPaths.empty())
        return {};
    // The first path is kept; the list cannot be empty here, so resizing never adds one.
    if (request.m_eMode != EFileDialogMode::OpenMultiple)
        answer.m_astrPaths.resize(1);
    // The extension is given without its dot: "/d/report" and "txt" make "/d/report.txt".
    if (request.m_eMode == EFileDialogMode::Save && !request.m_strDefaultExtension.empty() &&
        !HasExtension(answer.m_astrPaths[0]))
        answer.m_astrPaths[0] += u"." + request.m_strDefaultExtension;
    return answer;
}

std::unique_ptr<CBusyDisplay> CMessageBoxService::CreateBusyDisplay(HWND hParent, std::u16string_view svText,
                                                                    int nDelayMs, int nFlags,
                                                                    IBusyCancelListener* pListener)
{
    // The display exists before the presenter runs, since the presenter takes a reference to it.
    auto spDisplay = std::make_unique<CHeadlessBusyDisplay>(svText, nDelayMs, nFlags, pListener);
    if (m_fnBusyPresenter)
        spDisplay->SetWindow(m_fnBusyPresenter(hParent, *spDisplay, spDisplay->GetDelayMs()));
    return spDisplay;
}
