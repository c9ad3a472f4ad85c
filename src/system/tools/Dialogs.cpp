/*
 * Turns the program's questions for a text, a file or a folder into request structures, hands them
 * to the message box helper and turns the answers back into strings and result codes. The file and
 * folder questions go through Choose, AskForText through ShowMessageBoxRequest. Without a helper,
 * a file or folder question ends like one the user cancelled, and no busy display is made. Nothing
 * is kept here between calls.
 */
#include "system/tools/Dialogs.h"

#include "system/tools/MessageBox.h"

namespace {

SFileDialogAnswer Choose(const SFileDialogRequest& request)
{
    CVXMessageBoxHelper* pHelper = GetMessageBoxHelper();
    // The default answer holds no paths, which the callers treat as nothing chosen.
    return pHelper ? pHelper->ChooseFile(request) : SFileDialogAnswer();
}

// Joins several chosen files into one string: "/a/x.mp3" and "/a/y.mp3" become
// "/a/x.mp3|/a/y.mp3". A single path comes out without a separator.
CWString JoinPaths(const SFileDialogAnswer& answer)
{
    std::u16string strJoined;
    for (const auto& strPath : answer.m_astrPaths) {
        if (!strJoined.empty())
            strJoined += u'|';
        strJoined += strPath;
    }
    return CWString(strJoined);
}

} // namespace

int AskForText(CWString& strText, const CWString& strPrompt, const CWString& strCaption, const CWString& strDefault,
               int)
{
    SMessageBoxRequest request;
    request.m_strText = strPrompt.View();
    request.m_strCaption = strCaption.View();
    request.m_nButtonSet = MB_OKCANCEL;
    request.m_nDefaultResult = IDOK;
    request.m_bPrompt = true;
    request.m_strDefaultInput = strDefault.View();
    const SMessageBoxAnswer answer = ShowMessageBoxRequest(request);
    // Every result other than IDOK is reported as IDCANCEL, and strText then keeps its old value.
    if (answer.m_nResult != IDOK)
        return IDCANCEL;
    strText = CWString(answer.m_strInput);
    return IDOK;
}

int ShowFileDialog(int nMode, CWString& strPath, const CWString& strTitle, const CWString& strFolder,
                   const CWString& strFilter, HWND hOwner, const CWString& strDefaultName)
{
    // Checked before the cast, so that only numbers from 0 to OpenMultiple become a mode; others
    // return 0 without asking.
    if (nMode < 0 || nMode > static_cast<int>(EFileDialogMode::OpenMultiple))
        return 0;
    SFileDialogRequest request;
    request.m_eMode = static_cast<EFileDialogMode>(nMode);
    request.m_hOwner = hOwner;
    request.m_strTitle = strTitle.View();
    request.m_strFolder = strFolder.View();
    request.m_strFilter = strFilter.View();
    // strPath works both ways: on entry it suggests the name, ahead of strDefaultName, and on
    // success it receives the choice. It is unchanged when 0 is returned.
    request.m_strFileName = (strPath.IsNotEmpty() ? strPath : strDefaultName).View();
    const SFileDialogAnswer answer = Choose(request);
    if (!answer.m_bChosen || answer.m_astrPaths.empty())
        return 0;
    strPath = JoinPaths(answer);
    return 1;
}

CWString RunFileDialog(EFileDialogMode eMode, const CWString& strFolderOrPath, const CWString& strFilter,
                       const CWString& strDefaultExtension)
{
    SFileDialogRequest request;
    // Any mode but Save is asked as a plain Open, so the answer is one path even when OpenMultiple
    // is passed.
    request.m_eMode = eMode == EFileDialogMode::Save ? EFileDialogMode::Save : EFileDialogMode::Open;
    request.m_strFilter = strFilter.View();
    request.m_strDefaultExtension = strDefaultExtension.View();
    if (request.m_eMode == EFileDialogMode::Open) {
        request.m_strFolder = strFolderOrPath.View();
    } else {
        const std::u16string_view svPath = strFolderOrPath.View();
        // Saving splits the path at its last slash: "/music/list.m3u" gives the folder "/music"
        // and the name "list.m3u". Without a slash the whole string is the name and the folder
        // stays empty.
        const size_t nSlash = svPath.rfind(u'/');
        request.m_strFolder = nSlash == std::u16string_view::npos ? std::u16string_view() : svPath.substr(0, nSlash);
        request.m_strFileName = nSlash == std::u16string_view::npos ? svPath : svPath.substr(nSlash + 1);
    }
    const SFileDialogAnswer answer = Choose(request);
    return answer.m_bChosen && !answer.m_astrPaths.empty() ? CWString(answer.m_astrPaths.front()) : CWString();
}

CWString BrowseForFolder(HWND hOwner, const CWString& strTitle, const CWString& strFolder, int)
{
    SFileDialogRequest request;
    request.m_eMode = EFileDialogMode::Folder;
    request.m_hOwner = hOwner;
    request.m_strTitle = strTitle.View();
    request.m_strFolder = strFolder.View();
    const SFileDialogAnswer answer = Choose(request);
    return answer.m_bChosen && !answer.m_astrPaths.empty() ? CWString(answer.m_astrPaths.front()) : CWString();
}

std::unique_ptr<CBusyDisplay> CreateBusyDisplay(HWND hParent, const CWString& strText, int nDelayMs, int nFlags,
                                                IBusyCancelListener* pListener)
{
    CVXMessageBoxHelper* pHelper = GetMessageBoxHelper();
    // Null without a helper, so callers test the display before using it.
    return pHelper ? pHelper->CreateBusyDisplay(hParent, strText.View(), nDelayMs, nFlags, pListener) : nullptr;
}

void SetFileDialogResponder(FileDialogResponder fnResponder)
{
    // Without a helper the responder is dropped, not kept for a later one.
    if (CVXMessageBoxHelper* pHelper = GetMessageBoxHelper())
        pHelper->SetFileDialogResponder(std::move(fnResponder));
}
