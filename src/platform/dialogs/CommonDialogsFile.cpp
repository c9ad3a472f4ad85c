// The open and save dialogs.

#include <cstring>
#include <filesystem>

#include "core/WString.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/CommonDialogsFileModel.h"
#include "platform/dialogs/CommonDialogsInternal.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

constexpr int kFileChooserFolderText = 1088;
constexpr int kFileChooserList = 1120;
constexpr int kFileChooserType = 1136;
constexpr int kFileChooserName = 1152;
constexpr DWORD kFileChooserExtendedSel = 0x0800; // LBS_EXTENDEDSEL
// List item data of the entry that goes up one folder.
constexpr LPARAM kFileChooserParentItem = -1;

std::u16string FileChooserWindowText(HWND hWnd)
{
    CWString strText;
    const int nLength = ::GetWindowTextLengthW(hWnd);
    char16_t* pBuffer = strText.GetBuffer(nLength + 1);
    strText.ReleaseBuffer(::GetWindowTextW(hWnd, pBuffer, nLength + 1));
    return std::u16string(strText.View());
}

class CFileChooserDialog {
public:
    CFileChooserDialog(OPENFILENAMEW& ofn, EFileChooserMode eMode)
        : m_ofn(ofn), m_eMode(eMode), m_model(eMode, ParseFileFilters(FilterText(ofn.lpstrFilter)))
    {
        if (ofn.lpstrDefExt != nullptr)
            m_model.SetDefaultExtension(ofn.lpstrDefExt);
        m_model.SetMustExist((ofn.Flags & OFN_FILEMUSTEXIST) != 0, (ofn.Flags & OFN_PATHMUSTEXIST) != 0);
        m_model.SetMultipleSelection((ofn.Flags & OFN_ALLOWMULTISELECT) != 0);
    }

    static INT_PTR CALLBACK Procedure(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        if (nMessage == WM_INITDIALOG) {
            ::SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
            return reinterpret_cast<CFileChooserDialog*>(lParam)->OnInitDialog(hDlg);
        }
        auto* pThis = reinterpret_cast<CFileChooserDialog*>(::GetWindowLongPtrW(hDlg, DWLP_USER));
        if (pThis == nullptr || nMessage != WM_COMMAND)
            return FALSE;
        pThis->OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }

    const std::vector<std::u16string>& GetChosen() const { return m_astrChosen; }
    int GetFilterIndex() const { return m_model.GetFilterIndex(); }

private:
    // The filter as one text: a '\0' separated list runs to its double zero.
    static std::u16string FilterText(LPCWSTR pszFilter)
    {
        if (pszFilter == nullptr)
            return {};
        const char16_t* p = pszFilter;
        while (*p != 0 || p[1] != 0) {
            if (*p == 0 && p != pszFilter && p[-1] == 0)
                break;
            ++p;
        }
        return std::u16string(pszFilter, static_cast<size_t>(p - pszFilter));
    }

    BOOL OnInitDialog(HWND hDlg)
    {
        m_hDlg = hDlg;
        const bool bSave = m_eMode == EFileChooserMode::Save;
        ::SetWindowTextW(hDlg, m_ofn.lpstrTitle != nullptr ? m_ofn.lpstrTitle : bSave ? u"Save As" : u"Open");
        ::SetDlgItemTextW(hDlg, IDOK, bSave ? u"&Save" : u"&Open");
        const HWND hType = ::GetDlgItem(hDlg, kFileChooserType);
        for (const auto& filter : m_model.GetFilters())
            ::SendMessageW(hType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.m_strDescription.c_str()));
        const int nFilter = m_ofn.nFilterIndex > 0 ? static_cast<int>(m_ofn.nFilterIndex) - 1 : 0;
        m_model.SetFilterIndex(nFilter);
        ::SendMessageW(hType, CB_SETCURSEL, static_cast<WPARAM>(m_model.GetFilterIndex()), 0);

        // The proposed file may carry its folder; an initial folder wins over it.
        std::u16string strProposed = m_ofn.lpstrFile != nullptr ? std::u16string(m_ofn.lpstrFile) : std::u16string();
        std::u16string strFolder = m_ofn.lpstrInitialDir != nullptr ? m_ofn.lpstrInitialDir : u"";
        if (const size_t nSlash = strProposed.rfind(u'/'); nSlash != std::u16string::npos) {
            if (strFolder.empty())
                strFolder = strProposed.substr(0, nSlash == 0 ? 1 : nSlash);
            strProposed.erase(0, nSlash + 1);
        }
        if (strFolder.empty() || !m_model.SetFolder(strFolder)) {
            std::error_code ec;
            m_model.SetFolder(std::u16string(CWString::FromUtf8(std::filesystem::current_path(ec).string()).View()));
        }
        ::SetDlgItemTextW(hDlg, kFileChooserName, strProposed.c_str());
        FillList();
        // The name field starts with the focus (the dialog keeps it when it is activated).
        FocusName();
        return FALSE;
    }

    void FillList()
    {
        ::SetDlgItemTextW(m_hDlg, kFileChooserFolderText, m_model.GetFolder().c_str());
        const HWND hList = ::GetDlgItem(m_hDlg, kFileChooserList);
        ::SendMessageW(hList, LB_RESETCONTENT, 0, 0);
        if (!m_model.GetParentFolder().empty()) {
            const auto nItem = ::SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u".."));
            ::SendMessageW(hList, LB_SETITEMDATA, static_cast<WPARAM>(nItem), kFileChooserParentItem);
        }
        const auto& aEntries = m_model.GetEntries();
        for (size_t i = 0; i < aEntries.size(); ++i) {
            const std::u16string strShown = aEntries[i].m_bFolder ? aEntries[i].m_strName + u"/"
                                                                  : aEntries[i].m_strName;
            const auto nItem = ::SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strShown.c_str()));
            ::SendMessageW(hList, LB_SETITEMDATA, static_cast<WPARAM>(nItem), static_cast<LPARAM>(i));
        }
    }

    void OpenFolder(const std::u16string& strFolder)
    {
        if (m_model.SetFolder(strFolder))
            FillList();
    }

    // The entry under the list's caret: -1 for "..", -2 for none.
    LPARAM CaretEntry() const
    {
        const HWND hList = ::GetDlgItem(m_hDlg, kFileChooserList);
        const auto nCaret = ::SendMessageW(hList, LB_GETCARETINDEX, 0, 0);
        if (nCaret < 0 || nCaret >= ::SendMessageW(hList, LB_GETCOUNT, 0, 0))
            return -2;
        return ::SendMessageW(hList, LB_GETITEMDATA, static_cast<WPARAM>(nCaret), 0);
    }

    // A folder under the list's caret opens; true when it did.
    bool OpenCaretFolder()
    {
        const LPARAM nEntry = CaretEntry();
        if (nEntry == kFileChooserParentItem) {
            OpenFolder(m_model.GetParentFolder());
            return true;
        }
        if (nEntry < 0 || !m_model.GetEntries()[static_cast<size_t>(nEntry)].m_bFolder)
            return false;
        OpenFolder(m_model.GetFolder() + u"/" + m_model.GetEntries()[static_cast<size_t>(nEntry)].m_strName);
        return true;
    }

    // The selected files' names in the name field.
    void OnListSelection()
    {
        const HWND hList = ::GetDlgItem(m_hDlg, kFileChooserList);
        const auto& aEntries = m_model.GetEntries();
        std::vector<std::u16string> astrNames;
        const auto nCount = ::SendMessageW(hList, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < nCount; ++i) {
            if (::SendMessageW(hList, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
                continue;
            const auto nEntry = ::SendMessageW(hList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
            if (nEntry >= 0 && !aEntries[static_cast<size_t>(nEntry)].m_bFolder)
                astrNames.push_back(aEntries[static_cast<size_t>(nEntry)].m_strName);
        }
        if (astrNames.empty())
            return;
        std::u16string strText = astrNames.front();
        if (astrNames.size() > 1) {
            strText.clear();
            for (const auto& strName : astrNames)
                strText += (strText.empty() ? u"\"" : u" \"") + strName + u"\"";
        }
        ::SetDlgItemTextW(m_hDlg, kFileChooserName, strText.c_str());
    }

    void FocusName()
    {
        const HWND hName = ::GetDlgItem(m_hDlg, kFileChooserName);
        ::SendMessageW(m_hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hName), TRUE);
        ::SendMessageW(hName, EM_SETSEL, 0, -1);
    }

    void OnOK()
    {
        if (::GetFocus() == ::GetDlgItem(m_hDlg, kFileChooserList) && OpenCaretFolder())
            return;
        const HWND hName = ::GetDlgItem(m_hDlg, kFileChooserName);
        const SFileChooserResult result = m_model.Resolve(FileChooserWindowText(hName));
        const LPCWSTR pszCaption = m_ofn.lpstrTitle != nullptr         ? m_ofn.lpstrTitle
                                   : m_eMode == EFileChooserMode::Save ? u"Save As"
                                                                       : u"Open";
        switch (result.m_eOutcome) {
        case EFileChooserOutcome::None:
            return;
        case EFileChooserOutcome::OpenFolder:
            OpenFolder(result.m_strPath);
            ::SetWindowTextW(hName, u"");
            FocusName();
            return;
        case EFileChooserOutcome::NewPattern:
            m_model.SetPattern(result.m_strPattern);
            FillList();
            FocusName();
            return;
        case EFileChooserOutcome::Refused:
            ::MessageBoxW(m_hDlg, result.m_strMessage.c_str(), pszCaption, MB_OK | MB_ICONWARNING);
            FocusName();
            return;
        case EFileChooserOutcome::Chosen:
            break;
        }
        if (m_eMode == EFileChooserMode::Save && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && result.m_bExists) {
            const std::u16string strName =
                std::filesystem::path(CWString(result.m_astrPaths.front()).ToUtf8()).filename().u16string();
            const std::u16string strAsk = strName + u" already exists.\nDo you want to replace it?";
            if (::MessageBoxW(m_hDlg, strAsk.c_str(), pszCaption, MB_YESNO | MB_ICONWARNING) != IDYES) {
                FocusName();
                return;
            }
        }
        m_astrChosen = result.m_astrPaths;
        ::EndDialog(m_hDlg, IDOK);
    }

    void OnCommand(UINT nId, UINT nCode)
    {
        switch (nId) {
        case IDOK:
            OnOK();
            return;
        case IDCANCEL:
            ::EndDialog(m_hDlg, IDCANCEL);
            return;
        case kFileChooserList:
            if (nCode == LBN_SELCHANGE)
                OnListSelection();
            else if (nCode == LBN_DBLCLK && !OpenCaretFolder())
                OnOK();
            return;
        case kFileChooserType:
            if (nCode == CBN_SELCHANGE) {
                m_model.SetFilterIndex(
                    static_cast<int>(::SendDlgItemMessageW(m_hDlg, kFileChooserType, CB_GETCURSEL, 0, 0)));
                FillList();
            }
            return;
        default:
            return;
        }
    }

    OPENFILENAMEW& m_ofn;
    EFileChooserMode m_eMode;
    CFileChooserModel m_model;
    HWND m_hDlg = nullptr;
    std::vector<std::u16string> m_astrChosen;
};

// Writes the chosen paths into the caller's buffers; false when they do not fit.
bool StoreChosenFiles(OPENFILENAMEW& ofn, const std::vector<std::u16string>& astrPaths)
{
    std::u16string strOut;
    size_t nNameOffset = 0;
    if (astrPaths.size() == 1) {
        strOut = astrPaths.front();
        nNameOffset = strOut.rfind(u'/') + 1;
    } else {
        const std::u16string& strFirst = astrPaths.front();
        strOut = strFirst.substr(0, std::max<size_t>(strFirst.rfind(u'/'), 1));
        nNameOffset = strOut.size() + 1;
        for (const auto& strPath : astrPaths)
            strOut.append(1, u'\0').append(strPath.substr(strPath.rfind(u'/') + 1));
    }
    const bool bMultiple = (ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    // The text, its zero, and for a multiple choice the list's closing zero.
    const size_t nNeeded = strOut.size() + (bMultiple ? 2 : 1);
    if (ofn.lpstrFile == nullptr || nNeeded > ofn.nMaxFile || nNeeded > 0xFFFF) {
        if (ofn.lpstrFile != nullptr && ofn.nMaxFile >= 1)
            ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(nNeeded, 0xFFFF));
        return false;
    }
    std::memcpy(ofn.lpstrFile, strOut.data(), strOut.size() * sizeof(WCHAR));
    ofn.lpstrFile[strOut.size()] = 0;
    if (bMultiple)
        ofn.lpstrFile[strOut.size() + 1] = 0;
    ofn.nFileOffset = static_cast<WORD>(nNameOffset);
    ofn.nFileExtension = 0;
    if (astrPaths.size() == 1) {
        const size_t nDot = strOut.rfind(u'.');
        if (nDot != std::u16string::npos && nDot > nNameOffset)
            ofn.nFileExtension = static_cast<WORD>(nDot + 1);
    }
    if (ofn.lpstrFileTitle != nullptr && ofn.nMaxFileTitle > 0 && astrPaths.size() == 1) {
        const std::u16string strTitle = strOut.substr(nNameOffset);
        const size_t nCopy = std::min<size_t>(strTitle.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, strTitle.data(), nCopy * sizeof(WCHAR));
        ofn.lpstrFileTitle[nCopy] = 0;
    }
    return true;
}

BOOL RunFileChooser(LPOPENFILENAMEW pOfn, EFileChooserMode eMode)
{
    SetCommonDialogError(0);
    if (pOfn == nullptr || pOfn->lStructSize < sizeof(OPENFILENAMEW)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    const CDialogTemplate* pTemplate = FindDialogTemplate(u"OpenSaveFile");
    if (pTemplate == nullptr) {
        SetCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    CDialogTemplate dialogTemplate = *pTemplate;
    if (pOfn->Flags & OFN_ALLOWMULTISELECT) {
        for (auto& item : dialogTemplate.m_aItems) {
            if (item.m_nId == kFileChooserList)
                item.m_dwStyle |= kFileChooserExtendedSel;
        }
    }
    CFileChooserDialog dialog(*pOfn, eMode);
    const INT_PTR nResult = ::DialogBoxIndirectParamW(
        nullptr, &dialogTemplate, pOfn->hwndOwner, &CFileChooserDialog::Procedure, reinterpret_cast<LPARAM>(&dialog));
    if (nResult == -1) {
        SetCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (nResult != IDOK || dialog.GetChosen().empty())
        return FALSE;
    pOfn->nFilterIndex = static_cast<DWORD>(dialog.GetFilterIndex() + 1);
    if (!StoreChosenFiles(*pOfn, dialog.GetChosen())) {
        SetCommonDialogError(FNERR_BUFFERTOOSMALL);
        return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW pOfn)
{
    return RunFileChooser(pOfn, EFileChooserMode::Open);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW pOfn)
{
    return RunFileChooser(pOfn, EFileChooserMode::Save);
}
