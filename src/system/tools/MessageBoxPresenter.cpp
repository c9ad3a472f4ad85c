// Real boxes for the tools module.

#include "system/tools/MessageBoxPresenter.h"

#include <algorithm>

#include "platform/base/ThreadId.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"

namespace {

// A custom box's answers that are no button of it: closing it, and a self-close text.
constexpr int kPresenterClosedId = 0x0FFF;
constexpr int kPresenterTimeoutId = 0x0FFE;

struct SPresenterButtonSet {
    int nSet;
    std::vector<int> anIds;
    int nCancelId;
};

const char16_t* PresenterButtonText(int nId)
{
    switch (nId) {
    case IDOK:
        return u"OK";
    case IDCANCEL:
        return u"Cancel";
    case IDRETRY:
        return u"&Retry";
    case IDYES:
        return u"&Yes";
    case IDNO:
        return u"&No";
    default:
        return u"";
    }
}

BOOL CALLBACK FindShownWindow(HWND hWnd, LPARAM lParam)
{
    if (!IsWindowVisible(hWnd) || GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId())
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

} // namespace

SMessageBoxParams MessageBoxParamsOf(const SMessageBoxRequest& request)
{
    SMessageBoxParams params;
    params.m_strText = request.m_strText;
    params.m_strCaption = request.m_strCaption;
    params.m_bPrompt = request.m_bPrompt;
    params.m_strInput = request.m_strDefaultInput;
    params.m_nTimeoutMs = request.m_nTimeoutMs;
    if (request.m_bOfferDontAskAgain)
        params.m_strCheckText = u"Do not ask again";
    if (request.m_astrButtons.empty()) {
        static const SPresenterButtonSet kSets[] = {
            {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
            {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
            {MB_YESNO, {IDYES, IDNO}, 0},
            {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
        };
        const auto* pSet = std::find_if(std::begin(kSets), std::end(kSets), [&](const SPresenterButtonSet& set) {
            return set.nSet == request.m_nButtonSet;
        });
        const std::vector<int> anIds = pSet != std::end(kSets) ? pSet->anIds : std::vector<int>{IDOK};
        params.m_nCancelId = pSet != std::end(kSets) ? pSet->nCancelId : IDOK;
        for (size_t i = 0; i < anIds.size(); ++i) {
            params.m_aButtons.push_back(SMessageBoxButton{anIds[i], PresenterButtonText(anIds[i])});
            if (anIds[i] == request.m_nDefaultResult)
                params.m_nDefaultButton = i;
        }
        params.m_nTimeoutId = request.m_nDefaultResult;
        return params;
    }
    params.m_nCancelId = kPresenterClosedId;
    params.m_nTimeoutId = kPresenterTimeoutId;
    for (size_t i = 0; i < request.m_astrButtons.size(); ++i) {
        params.m_aButtons.push_back(
            SMessageBoxButton{kCustomButtonFirstId + static_cast<int>(i), request.m_astrButtons[i]});
        if (request.m_astrButtons[i] == request.m_strDefaultButton)
            params.m_nDefaultButton = i;
    }
    return params;
}

SMessageBoxAnswer MessageBoxAnswerOf(const SMessageBoxRequest& request, const SMessageBoxOutcome& outcome)
{
    SMessageBoxAnswer answer;
    answer.m_nResult = outcome.m_nId;
    answer.m_bDontAskAgain = outcome.m_bChecked;
    answer.m_bTimedOut = outcome.m_bTimedOut;
    answer.m_strInput = outcome.m_strInput;
    if (request.m_astrButtons.empty())
        return answer;
    answer.m_nResult = IDOK;
    const int nIndex = outcome.m_nId - kCustomButtonFirstId;
    if (nIndex >= 0 && nIndex < static_cast<int>(request.m_astrButtons.size()))
        answer.m_strButton = request.m_astrButtons[static_cast<size_t>(nIndex)];
    else if (outcome.m_nId == kPresenterClosedId)
        answer.m_strButton = request.m_strCancelButton;
    return answer;
}

bool PresentMessageBox(const SMessageBoxRequest& request, SMessageBoxAnswer& answer)
{
    if (!IsInteractiveDesktop())
        return false;
    HWND hOwner = GetActiveWindow();
    if (!hOwner)
        EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&hOwner));
    if (!hOwner)
        return false;
    const SMessageBoxOutcome outcome = ShowMessageBoxDialog(hOwner, MessageBoxParamsOf(request));
    if (outcome.m_nId == 0)
        return false;
    answer = MessageBoxAnswerOf(request, outcome);
    return true;
}
