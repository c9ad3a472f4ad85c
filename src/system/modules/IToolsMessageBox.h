#pragma once
// The tools module's message boxes (reached through GetMessageBoxHelper). A responder that
// tests set gives the answer; without one a box is shown through the program's presenter,
// and when that shows nothing (a headless desktop, no window) the box answers its default.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/MessageBox.h"

// A box to show. Standard boxes carry a button set and answer ids; custom boxes carry button
// texts and answer the pressed button's text.
struct SMessageBoxRequest {
    std::u16string m_strText;
    std::u16string m_strCaption;
    int m_nButtonSet = MB_OK;
    int m_nDefaultResult = IDOK;
    std::vector<std::u16string> m_astrButtons; // custom buttons (up to 256); empty for a button set
    std::u16string m_strDefaultButton;         // custom: the answer of Enter and of a time-out
    std::u16string m_strCancelButton;          // custom: the answer when the box is closed
    bool m_bOfferDontAskAgain = false;         // shows the "don't ask again" box
    int m_nTimeoutMs = 0;                      // 0: no self-close
    std::u16string m_strTimeoutButton;         // custom: the answer of a self-close; empty: the default button
    bool m_bPrompt = false;           // shows a text field (the box answers Cancel by itself: nothing was typed)
    std::u16string m_strDefaultInput; // the text field's first content
};

struct SMessageBoxAnswer {
    int m_nResult = IDCANCEL;   // the pressed button's id (standard boxes)
    std::u16string m_strButton; // the pressed button's text (custom boxes)
    bool m_bDontAskAgain = false;
    bool m_bTimedOut = false;  // the box closed itself: the answer is the time-out answer
    std::u16string m_strInput; // the text field's content (prompt boxes)
};

using MessageBoxResponder = std::function<SMessageBoxAnswer(const SMessageBoxRequest& request)>;

// Shows a box to the user in the program's own window system (the module has its own copy of
// the platform layer, whose windows nobody would see); false when it showed nothing, and the
// box then answers by itself. The program installs it when it loads the module.
using MessageBoxPresenter = std::function<bool(const SMessageBoxRequest& request, SMessageBoxAnswer& answer)>;

// The answer a box gives by itself: the default result, or for custom buttons the default
// button (the first when none is named); a box with a text field is cancelled.
inline SMessageBoxAnswer DefaultMessageBoxAnswer(const SMessageBoxRequest& request)
{
    SMessageBoxAnswer answer;
    if (request.m_bPrompt) {
        answer.m_nResult = IDCANCEL;
        answer.m_strButton = request.m_strCancelButton;
        return answer;
    }
    answer.m_nResult = request.m_nDefaultResult;
    if (request.m_astrButtons.empty())
        return answer;
    answer.m_strButton = request.m_strDefaultButton.empty() ? request.m_astrButtons.front()
                                                            : request.m_strDefaultButton;
    return answer;
}

// File choosers. Filters are "Desc (*.x)|*.x||" texts, passed on unchanged.
enum class EFileDialogMode : int {
    Save = 0,
    Open = 1,
    Folder = 2,
    OpenMultiple = 3, // several files may be chosen
};

struct SFileDialogRequest {
    EFileDialogMode m_eMode = EFileDialogMode::Open;
    HWND m_hOwner = nullptr;
    std::u16string m_strTitle;
    std::u16string m_strFolder; // where the chooser starts
    std::u16string m_strFilter;
    std::u16string m_strFileName;         // proposed file name (save)
    std::u16string m_strDefaultExtension; // without the dot; added to a saved name without one
};

struct SFileDialogAnswer {
    bool m_bChosen = false;
    std::vector<std::u16string> m_astrPaths;
};

using FileDialogResponder = std::function<SFileDialogAnswer(const SFileDialogRequest& request)>;

// Shows a chooser in the program's own window system, as MessageBoxPresenter does for boxes;
// false when it showed nothing, and the chooser is then cancelled.
using FileDialogPresenter = std::function<bool(const SFileDialogRequest& request, SFileDialogAnswer& answer)>;

// Option flags of a busy display.
inline constexpr int kBusyShowCancel = 0x1; // shows a Cancel button

// Called on the UI thread when the user presses a busy display's Cancel button.
class IBusyCancelListener {
public:
    virtual ~IBusyCancelListener() = default;
    virtual void OnBusyCancel() = 0;
};

// A busy or progress window, shown (after its delay) until destroyed or deleted. Headless it
// only records its state, which tests read back.
class CBusyDisplay {
public:
    virtual ~CBusyDisplay() = default;
    virtual void SetText(std::u16string_view svText) = 0;
    virtual void SetSubText(std::u16string_view svText) = 0;
    // 0-100; values outside are clamped.
    virtual void SetPercent(int nPercent) = 0;
    virtual bool IsCancelled() const = 0;
    // Closes the display; the object stays valid until deleted.
    virtual void Destroy(int nFlags = 1) = 0;

    virtual std::u16string GetText() const = 0;
    virtual std::u16string GetSubText() const = 0;
    virtual int GetPercent() const = 0;
    virtual int GetDelayMs() const = 0;
    virtual bool IsOpen() const = 0;
    virtual bool HasCancelButton() const = 0;
    // What the Cancel button does: marks the display cancelled and calls the listener once.
    // False when the display has no Cancel button or is closed.
    virtual bool PressCancel() = 0;
};

// A busy display's window on the desktop: it shows the display's texts, and its Cancel button
// presses the display's Cancel. Deleting it closes it.
class IBusyWindow {
public:
    virtual ~IBusyWindow() = default;
    virtual void ShowText(std::u16string_view svText, std::u16string_view svSubText) = 0;
};

// Makes the window of a new busy display in the program's own window system; null when it
// shows none (then the display only records its state).
using BusyWindowPresenter =
    std::function<std::unique_ptr<IBusyWindow>(HWND hParent, CBusyDisplay& display, int nDelayMs)>;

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
    // Boxes are shown through the presenter unless a responder is set.
    virtual void SetPresenter(MessageBoxPresenter fnPresenter) = 0;

    // Shows a file or folder chooser: through the responder when one is set, else through
    // the presenter; cancelled when neither answers.
    virtual SFileDialogAnswer ChooseFile(const SFileDialogRequest& request) = 0;
    virtual void SetFileDialogResponder(FileDialogResponder fnResponder) = 0;
    virtual void SetFileDialogPresenter(FileDialogPresenter fnPresenter) = 0;

    // A busy display over hParent (none: over the desktop); pListener (may be null) must
    // outlive the display.
    virtual std::unique_ptr<CBusyDisplay> CreateBusyDisplay(HWND hParent, std::u16string_view svText, int nDelayMs,
                                                            int nFlags, IBusyCancelListener* pListener) = 0;
    virtual void SetBusyWindowPresenter(BusyWindowPresenter fnPresenter) = 0;
};
