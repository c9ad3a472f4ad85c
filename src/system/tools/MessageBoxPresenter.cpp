// Real boxes for the tools module.

#include "system/tools/MessageBoxPresenter.h"

#include <algorithm>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/shell/IdList.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBoxHost.h"

namespace {

// A custom box's answers that are no button of it: closing it, and a self-close text.
constexpr int kPresenterClosedId = 0x0FFF;
// Both ids lie just below kCustomButtonFirstId (0x1000), so no custom button can have them.
constexpr int kPresenterTimeoutId = 0x0FFE;

// One standard button set: its ids in the order shown, and the id that closing the box gives.
// MB_YESNO has no cancel button and holds 0 there.
struct SPresenterButtonSet {
    int nSet;
    std::vector<int> anIds;
    int nCancelId;
};

// The ampersand marks the access key of the button. OK and Cancel have none, as Enter and Esc
// serve them.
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

// A box's owner is one of the program's own main windows: the splash screen (a tool window)
// and owned windows go sooner, and with them the box's place above the program.
BOOL CALLBACK FindShownWindow(HWND hWnd, LPARAM lParam)
{
    if (!IsWindowVisible(hWnd) || GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId() ||
        GetWindow(hWnd, GW_OWNER) || (GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    // FALSE ends the enumeration, so the first window that fits is kept.
    return FALSE;
}

int CALLBACK PresenterFolderCallback(HWND hDlg, UINT nMessage, LPARAM, LPARAM lpData)
{
    const auto* pstrFolder = reinterpret_cast<const std::u16string*>(lpData);
    // The start folder can be selected only once the dialog exists, hence in its first message.
    // The string belongs to the request, which outlives the modal call.
    if (nMessage == BFFM_INITIALIZED && !pstrFolder->empty())
        SendMessageW(hDlg, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(pstrFolder->c_str()));
    return 0;
}

SFileDialogAnswer PresentFolderBrowser(HWND hOwner, const SFileDialogRequest& request)
{
    BROWSEINFOW info{};
    info.hwndOwner = hOwner;
    info.lpszTitle = request.m_strTitle.empty() ? nullptr : request.m_strTitle.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    info.lpfn = PresenterFolderCallback;
    info.lParam = reinterpret_cast<LPARAM>(&request.m_strFolder);
    SFileDialogAnswer answer;
    // A cancelled browser returns null, and the answer stays not chosen.
    if (CPidl spChosen{SHBrowseForFolderW(&info)}) {
        answer.m_astrPaths.emplace_back(GetPathFromIdList(spChosen.get()).View());
        // An item without a file system path gives an empty path, which counts as not chosen.
        answer.m_bChosen = !answer.m_astrPaths.front().empty();
    }
    return answer;
}

SFileDialogAnswer PresentFileChooser(HWND hOwner, const SFileDialogRequest& request)
{
    // Room for many chosen names.
    constexpr DWORD kPresenterFileBuffer = 0x10000;
    std::vector<char16_t> aBuffer(kPresenterFileBuffer, 0);
    // The dialog reads the proposed name from the same buffer it writes the result to. Copying at
    // most 65535 characters leaves the last zero in place, so a longer name is cut but still
    // terminated.
    std::copy_n(request.m_strFileName.begin(), std::min<size_t>(request.m_strFileName.size(), kPresenterFileBuffer - 1),
                aBuffer.begin());
    // The filter's list ends with two zeros.
    std::u16string strFilter = request.m_strFilter;
    // One zero is added here; c_str supplies the second.
    strFilter.push_back(u'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = hOwner;
    ofn.lpstrFilter = request.m_strFilter.empty() ? nullptr : strFilter.c_str();
    ofn.lpstrFile = aBuffer.data();
    ofn.nMaxFile = kPresenterFileBuffer;
    ofn.lpstrInitialDir = request.m_strFolder.empty() ? nullptr : request.m_strFolder.c_str();
    ofn.lpstrTitle = request.m_strTitle.empty() ? nullptr : request.m_strTitle.c_str();
    ofn.lpstrDefExt = request.m_strDefaultExtension.empty() ? nullptr : request.m_strDefaultExtension.c_str();
    // OFN_EXPLORER makes a multiple choice come back separated by zeros, the form
    // FileDialogPathsOf splits. Without it the names would be separated by spaces.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    SFileDialogAnswer answer;
    BOOL bChosen = FALSE;
    if (request.m_eMode == EFileDialogMode::Save) {
        ofn.Flags |= OFN_OVERWRITEPROMPT;
        bChosen = GetSaveFileNameW(&ofn);
    } else {
        ofn.Flags |= OFN_FILEMUSTEXIST;
        if (request.m_eMode == EFileDialogMode::OpenMultiple)
            ofn.Flags |= OFN_ALLOWMULTISELECT;
        bChosen = GetOpenFileNameW(&ofn);
    }
    // FALSE stands for a cancel and for a failed dialog alike; both leave the answer not chosen.
    if (bChosen) {
        answer.m_astrPaths = FileDialogPathsOf(aBuffer.data());
        answer.m_bChosen = !answer.m_astrPaths.empty();
    }
    return answer;
}

} // namespace

// Tries the proposed window, then the thread's active window, then the first shown unowned window
// of the thread. The proposed one is taken only while it exists and is visible, since a hidden
// owner would give the box no place on the screen.
HWND PresenterOwner(HWND hProposed)
{
    if (!IsInteractiveDesktop())
        return nullptr;
    if (hProposed && IsWindow(hProposed) && IsWindowVisible(hProposed))
        return hProposed;
    HWND hOwner = GetActiveWindow();
    // FindShownWindow writes to hOwner only on a match, so it stays null when the thread shows no
    // window.
    if (!hOwner)
        EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&hOwner));
    return hOwner;
}

std::vector<std::u16string> FileDialogPathsOf(const char16_t* pszFiles)
{
    std::vector<std::u16string> astrParts;
    // Each step skips one part and its zero; an empty part ends the list. The text must therefore
    // end with two zeros, as the zero-filled buffer of PresentFileChooser provides.
    for (const char16_t* p = pszFiles; p != nullptr && *p != 0; p += astrParts.back().size() + 1)
        astrParts.emplace_back(p);
    // A single part is already a full path, and no part at all means nothing was chosen.
    if (astrParts.size() <= 1)
        return astrParts;
    // The root folder becomes empty so that the join below gives "/a.txt" and not "//a.txt". Any
    // other folder is kept: "/home", "a", "b" give "/home/a" and "/home/b".
    const std::u16string strFolder = astrParts.front() == u"/" ? u"" : astrParts.front();
    std::vector<std::u16string> astrPaths;
    for (size_t i = 1; i < astrParts.size(); ++i)
        astrPaths.push_back(strFolder + u"/" + astrParts[i]);
    return astrPaths;
}

bool PresentFileDialog(const SFileDialogRequest& request, SFileDialogAnswer& answer)
{
    const HWND hOwner = PresenterOwner(request.m_hOwner);
    if (!hOwner) {
        LogLine(eLogGeneral, u"PresentFileDialog", u"No desktop to choose on: \"%s\" is cancelled",
                CWString(request.m_strTitle));
        return false;
    }
    // From here on the result is true even for a cancelled chooser: true says that the user was
    // asked, and m_bChosen says what came of it.
    answer = request.m_eMode == EFileDialogMode::Folder ? PresentFolderBrowser(hOwner, request)
                                                        : PresentFileChooser(hOwner, request);
    return true;
}

// Without custom buttons the standard set decides the ids; with them each button gets
// kCustomButtonFirstId plus its index. MessageBoxAnswerOf reverses this numbering, so the two must
// change together.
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
        // MB_OK is not in the table: it and any unknown set give a lone OK button, and closing
        // that box also answers IDOK.
        const std::vector<int> anIds = pSet != std::end(kSets) ? pSet->anIds : std::vector<int>{IDOK};
        params.m_nCancelId = pSet != std::end(kSets) ? pSet->nCancelId : IDOK;
        for (size_t i = 0; i < anIds.size(); ++i) {
            params.m_aButtons.push_back(SMessageBoxButton{anIds[i], PresenterButtonText(anIds[i])});
            // The default is an index and not an id: for MB_YESNOCANCEL, IDNO gives 1. When no
            // button matches, the initial value of the params stays.
            if (anIds[i] == request.m_nDefaultResult)
                params.m_nDefaultButton = i;
        }
        // A standard box that times out answers with the default result, whether or not a button
        // has that id.
        params.m_nTimeoutId = request.m_nDefaultResult;
        return params;
    }
    params.m_nCancelId = kPresenterClosedId;
    params.m_nTimeoutId = kPresenterTimeoutId;
    for (size_t i = 0; i < request.m_astrButtons.size(); ++i) {
        params.m_aButtons.push_back(
            SMessageBoxButton{kCustomButtonFirstId + static_cast<int>(i), request.m_astrButtons[i]});
        // Buttons are matched by text; among equal texts the last one becomes the default.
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
    // For a standard box the outcome's id is already the result, and no button text is filled in.
    if (request.m_astrButtons.empty())
        return answer;
    // The ids of custom buttons mean nothing to callers, so they get IDOK as the number and read
    // the choice from m_strButton.
    answer.m_nResult = IDOK;
    // For example 0x1001 gives index 1, the second button. The closed and timeout ids give -1 and
    // -2 and fail the range check; the timeout id sets no text here, and m_bTimedOut tells of it.
    const int nIndex = outcome.m_nId - kCustomButtonFirstId;
    if (nIndex >= 0 && nIndex < static_cast<int>(request.m_astrButtons.size()))
        answer.m_strButton = request.m_astrButtons[static_cast<size_t>(nIndex)];
    else if (outcome.m_nId == kPresenterClosedId)
        answer.m_strButton = request.m_strCancelButton;
    return answer;
}

namespace {
// Not owned, and read and written without a lock, as all of this runs on the UI thread.
IDivantaMessageBoxHost* s_pMessageBoxHost = nullptr;
} // namespace

void SetDivantaMessageBoxHost(IDivantaMessageBoxHost* pHost)
{
    s_pMessageBoxHost = pHost;
}

IDivantaMessageBoxHost* GetDivantaMessageBoxHost()
{
    return s_pMessageBoxHost;
}

bool PresentMessageBox(const SMessageBoxRequest& request, SMessageBoxAnswer& answer)
{
    // The host is asked before any owner window is looked for, so its box doesn't depend on
    // PresenterOwner. A null box falls through to the desktop box.
    if (s_pMessageBoxHost)
        if (std::unique_ptr<IDivantaMessageBox> spBox = s_pMessageBoxHost->CreateMessageBox(request)) {
            spBox->Run();
            answer = spBox->GetAnswer();
            return true;
        }
    const HWND hOwner = PresenterOwner(nullptr);
    if (!hOwner) {
        // A run without a desktop (a service, a terminal) still tells what it would have asked.
        CWString strText(request.m_strText);
        // The pairs go first so that each becomes one space; replacing the single line feeds first
        // would leave the carriage returns behind.
        strText.Replace(u"\r\n", u" ");
        strText.Replace(u"\n", u" ");
        ReportLine(u"PresentMessageBox", u"No desktop to show the box on: \"%s\" takes its default answer: %s",
                   CWString(request.m_strCaption), strText);
        return false;
    }
    const SMessageBoxOutcome outcome = ShowMessageBoxDialog(hOwner, MessageBoxParamsOf(request));
    // An id of 0 means that the box could not be made. The answer is left untouched, as in the
    // case without a desktop.
    if (outcome.m_nId == 0)
        return false;
    answer = MessageBoxAnswerOf(request, outcome);
    return true;
}
