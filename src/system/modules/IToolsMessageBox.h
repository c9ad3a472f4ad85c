#pragma once
// The tools module's message boxes (reached through GetMessageBoxHelper). Without a window
// kit the boxes are headless: a responder that tests set gives the answer; without one, a
// box answers its default.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include <string>
#include <string_view>

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Button sets.
inline constexpr int MB_OK = 0;
inline constexpr int MB_OKCANCEL = 1;
inline constexpr int MB_YESNOCANCEL = 3;
inline constexpr int MB_YESNO = 4;
inline constexpr int MB_RETRYCANCEL = 5;

// A box to show. Standard boxes carry a button set and answer ids; custom boxes carry button
// texts and answer the pressed button's text.
struct SMessageBoxRequest {
    std::u16string m_strText;
    std::u16string m_strCaption;
    int m_nButtonSet = MB_OK;
    int m_nDefaultResult = IDOK;
    std::vector<std::u16string> m_astrButtons; // custom buttons (up to 256); empty for a button set
    std::u16string m_strDefaultButton; // custom: the answer of Enter and of a time-out
    std::u16string m_strCancelButton; // custom: the answer when the box is closed
    bool m_bOfferDontAskAgain = false; // shows the "don't ask again" box
    int m_nTimeoutMs = 0; // 0: no self-close
};

struct SMessageBoxAnswer {
    int m_nResult = IDCANCEL; // the pressed button's id (standard boxes)
    std::u16string m_strButton; // the pressed button's text (custom boxes)
    bool m_bDontAskAgain = false;
};

using MessageBoxResponder = std::function<SMessageBoxAnswer(const SMessageBoxRequest& request)>;

// The answer a box gives by itself: the default result, or for custom buttons the default
// button (the first when none is named).
inline SMessageBoxAnswer DefaultMessageBoxAnswer(const SMessageBoxRequest& request)
{
    SMessageBoxAnswer answer;
    answer.m_nResult = request.m_nDefaultResult;
    if (request.m_astrButtons.empty())
        return answer;
    answer.m_strButton
        = request.m_strDefaultButton.empty() ? request.m_astrButtons.front() : request.m_strDefaultButton;
    return answer;
}

class CVXMessageBoxHelper {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~CVXMessageBoxHelper() = default;

    // Shows a box modally and gives the answer.
    virtual SMessageBoxAnswer Show(const SMessageBoxRequest& request) = 0;
    // Whether a box is showing now.
    virtual bool IsShowingBox() const = 0;
    // Headless answers (tests); an empty responder restores the default answers.
    virtual void SetResponder(MessageBoxResponder fnResponder) = 0;
};
