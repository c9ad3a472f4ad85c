#include "modules/tools/MessageBoxService.h"

#include <algorithm>

namespace {

// The ids a button set offers; a responder's answer outside them is not a button of the box.
bool IsOffered(int nButtonSet, int nResult)
{
    switch (nButtonSet) {
    case MB_OKCANCEL: return nResult == IDOK || nResult == IDCANCEL;
    case MB_YESNOCANCEL: return nResult == IDYES || nResult == IDNO || nResult == IDCANCEL;
    case MB_YESNO: return nResult == IDYES || nResult == IDNO;
    case MB_RETRYCANCEL: return nResult == IDRETRY || nResult == IDCANCEL;
    default: return nResult == IDOK;
    }
}

}  // namespace

SMessageBoxAnswer CMessageBoxService::Show(const SMessageBoxRequest& request)
{
    ++m_nShowing;
    SMessageBoxAnswer answer = m_fnResponder ? m_fnResponder(request) : DefaultMessageBoxAnswer(request);
    --m_nShowing;
    if (request.m_astrButtons.empty()) {
        if (!IsOffered(request.m_nButtonSet, answer.m_nResult))
            answer.m_nResult = DefaultMessageBoxAnswer(request).m_nResult;
        return answer;
    }
    const auto& astrButtons = request.m_astrButtons;
    if (std::find(astrButtons.begin(), astrButtons.end(), answer.m_strButton) == astrButtons.end() &&
        answer.m_strButton != request.m_strCancelButton)
        answer.m_strButton = DefaultMessageBoxAnswer(request).m_strButton;
    return answer;
}
