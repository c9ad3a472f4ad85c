/*
 * Runs the shell's modal folder picker with an edit added to it and settles which of the two
 * inputs wins. BrowseForFolder passes its own object through lParam, so the static callback can
 * reach it; on initialisation the callback subclasses the dialog and creates the edit. From then
 * on edit notifications fill m_spTypedPath, tree selections clear it, and OnMessage validates it
 * before OK may close the dialog. Once the picker has returned, a non-empty typed path replaces
 * the tree's result.
 */
#include "ui/framework/kit/FolderBrowseEdit.h"

#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/shell/IdList.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/files/FileOps.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kFolderBrowseStatusId = 14146;
constexpr int kFolderBrowseEditTop = 28;
constexpr int kFolderBrowseEditBottom = 4;

// The deepest existing folder on the way to strPath, with one trailing '/'; empty when none.
CWString FolderBrowseExistingStart(CWString strPath)
{
    // Works upwards: if only /a exists, "/a/b/c" becomes "/a/b/", then "/a/", which ends the loop.
    // A path with no slash left gives an empty result.
    strPath.TrimRightSet(u"/");
    while (!strPath.IsEmpty() && !FolderExists(strPath)) {
        const int nSlash = strPath.ReverseFind(u'/');
        if (nSlash < 0)
            return CWString();
        strPath = strPath.Left(nSlash + 1);
        // Tested with the slash still on, so that the root can match: "/x" becomes "/", which the
        // trim below would empty.
        if (FolderExists(strPath))
            break;
        strPath.TrimRightSet(u"/");
    }
    if (strPath.IsEmpty())
        return CWString();
    strPath.TrimRightSet(u"/");
    strPath += u'/';
    return strPath;
}

// Collapses trailing slashes to one: "/a//" gives "/a/". Empty input would give "/", the root, so
// both callers rule it out first.
CWString FolderBrowseWithSlash(CWString strPath)
{
    strPath.TrimRightSet(u"/");
    strPath += u'/';
    return strPath;
}

} // namespace

CFolderBrowseEdit::CFolderBrowseEdit(CWnd* pOwner, const CWString& strTitle, const CWString& strInitialPath,
                                     bool bAllowCreate)
    : m_pOwner(pOwner), m_strTitle(strTitle), m_strInitialPath(strInitialPath), m_bAllowCreate(bAllowCreate)
{
}

CFolderBrowseEdit::~CFolderBrowseEdit()
{
    if (m_spPathEdit && m_spPathEdit->IsWindow())
        m_spPathEdit->Destroy();
}

CWString CFolderBrowseEdit::BrowseForFolder()
{
    m_bUpdating = false;
    m_bClosing = false;
    m_spTypedPath.reset();
    BROWSEINFOW info{};
    info.hwndOwner = AfxGetSafeHwnd(m_pOwner);
    info.lpszTitle = m_strTitle.GetString();
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS | (m_bAllowCreate ? 0 : BIF_NONEWFOLDERBUTTON);
    info.lpfn = &CFolderBrowseEdit::BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(this);
    CWString strResult;
    // This call blocks until the dialog closes, so the callback and OnMessage run inside it.
    // Cancelling gives null and leaves strResult empty.
    if (CPidl spChosen{SHBrowseForFolderW(&info)})
        strResult = GetPathFromIdList(spChosen.get());
    // The picker is gone; its subclassing and the edit went with it.
    if (m_hWnd)
        Detach();
    if (m_spPathEdit && m_spPathEdit->IsWindow())
        m_spPathEdit->Destroy();
    m_spPathEdit.reset();
    // An empty tree result means cancel only if no OK was accepted; after an accepted OK the typed
    // path below may still supply the answer.
    if (strResult.IsEmpty() && !m_bClosing)
        return CWString();
    if (m_spTypedPath && m_spTypedPath->IsNotEmpty())
        strResult = *m_spTypedPath;
    if (strResult.IsEmpty())
        return CWString();
    return FolderBrowseWithSlash(strResult);
}

int CFolderBrowseEdit::BrowseCallback(HWND hDlg, UINT nMessage, LPARAM lParam, LPARAM lpData)
{
    auto* pThis = reinterpret_cast<CFolderBrowseEdit*>(lpData);
    if (nMessage == BFFM_INITIALIZED)
        pThis->OnInitialized(hDlg);
    else if (nMessage == BFFM_SELCHANGED)
        pThis->OnSelectionChanged(lParam);
    return 0;
}

void CFolderBrowseEdit::OnInitialized(HWND hDlg)
{
    // Without an initial path the dialog is not subclassed and gets no edit, so the plain picker
    // runs.
    if (m_strInitialPath.IsEmpty())
        return;
    SubclassWindow(hDlg);
    const CWString strStart = FolderBrowseExistingStart(m_strInitialPath);
    // Sent before the edit exists, so a selection change raised during this call is ignored and
    // the edit later shows the whole initial path, missing folders included.
    if (strStart.IsNotEmpty())
        ::SendMessageW(hDlg, BFFM_SETSELECTIONW, 1, reinterpret_cast<LPARAM>(strStart.GetString()));
    m_spPathEdit = MakeVXWnd<VXEditFrame>(false);
    m_spPathEdit->sink = this;
    if (!m_spPathEdit->CreateEdit(nullptr, false, VXWndRef::FromHwnd(hDlg))) {
        m_spPathEdit.reset();
        return;
    }
    SetPathEditText(m_strInitialPath);
    m_spPathEdit->ShowAt(VXRect(PathEditRect()), false);
    ::ShowWindow(::GetDlgItem(hDlg, kFolderBrowseStatusId), SW_HIDE);
}

void CFolderBrowseEdit::OnSelectionChanged(LPARAM lParam)
{
    // While OK is closing the picker, a late selection change must not discard the typed path.
    if (!m_spPathEdit || m_bClosing)
        return;
    m_spTypedPath.reset();
    SetPathEditText(GetPathFromIdList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam)));
}

// The flag keeps OnEditFrameNotify from taking this change for typing. m_strProgramText is the
// baseline against which ValidateTypedPath detects typing not yet reported.
void CFolderBrowseEdit::SetPathEditText(const CWString& strText)
{
    m_bUpdating = true;
    m_spPathEdit->SetValueText(strText);
    m_strProgramText = strText;
    m_bUpdating = false;
}

RECT CFolderBrowseEdit::PathEditRect() const
{
    HWND hTree = ::FindWindowExW(m_hWnd, nullptr, u"SHBrowseForFolder ShellNameSpace Control", nullptr);
    if (!hTree)
        hTree = ::FindWindowExW(m_hWnd, nullptr, u"SysTreeView32", nullptr);
    if (!hTree)
        return RECT{};
    RECT rc{};
    ::GetWindowRect(hTree, &rc);
    // The bottom is derived before the top moves. A tree starting at y 200 gives an edit from 172
    // to 196, 24 px high and 4 px clear of the tree.
    rc.bottom = rc.top - kFolderBrowseEditBottom;
    rc.top -= kFolderBrowseEditTop;
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

int CFolderBrowseEdit::OnEditFrameNotify(VXEditFrame* pFrame, int nCode, int)
{
    if (nCode == VXEditFrame::c_nCodeChanged && !m_bUpdating) {
        if (!m_spTypedPath)
            m_spTypedPath = std::make_unique<CWString>();
        *m_spTypedPath = pFrame->GetValueText();
    } else if (nCode == VXEditFrame::c_nCodeEnded && m_hWnd) {
        const int nCommand = pFrame->GetEndReason() == VXEditFrame::c_nEndConfirmed ? IDOK : IDCANCEL;
        // Posted, not sent, so this notification returns before OnMessage validates the path and
        // perhaps ends the dialog.
        PostMessage(WM_COMMAND, static_cast<WPARAM>(nCommand), 0);
    }
    return 1;
}

bool CFolderBrowseEdit::ValidateTypedPath()
{
    // The edit reports typing after a short delay: what it shows now is what counts.
    if (m_spPathEdit && m_spPathEdit->IsWindow() && m_spPathEdit->GetValueText() != m_strProgramText) {
        if (!m_spTypedPath)
            m_spTypedPath = std::make_unique<CWString>();
        *m_spTypedPath = m_spPathEdit->GetValueText();
    }
    if (!m_spTypedPath)
        return true;
    CWString strPath = *m_spTypedPath;
    strPath.Trim();
    if (strPath.IsEmpty())
        return true;
    strPath = FolderBrowseWithSlash(strPath);
    *m_spTypedPath = strPath;
    if (strPath[0] == u'/' && FolderExists(strPath))
        return true;
    // Relative paths are refused outright; a missing absolute one gets past here only when folders
    // may be created.
    if (strPath[0] != u'/' || !m_bAllowCreate) {
        ShowMessageBox(Translate(CWString(u"The folder name is not valid.")), Translate(CWString(u"Information")));
        return false;
    }
    CWString strText = Translate(CWString(u"This folder does not exist:\r\n%s\r\n\r\n"));
    strText += Translate(CWString(u"Would you like to create the folder?"));
    const CWString strQuestion = CWString::FormatNew(strText.GetString(), strPath);
    if (AskMessageBox(strQuestion, Translate(CWString(u"Confirm Create Folder")), MB_YESNO, IDYES) != IDYES)
        return false;
    if (IsFolderWritable(strPath))
        return true;
    ShowMessageBox(Translate(CWString(u"Failed to create folder.")), Translate(CWString(u"Error")));
    return false;
}

bool CFolderBrowseEdit::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage == WM_COMMAND && LOWORD(wParam) == IDOK) {
        if (!ValidateTypedPath()) {
            if (m_spPathEdit)
                m_spPathEdit->TakeFocus();
            // Reporting the command as handled keeps it from the picker, which therefore stays
            // open.
            nResult = 0;
            return true;
        }
        m_bClosing = true;
        // A typed folder is the answer even when the tree shows none that may be chosen.
        if (m_spTypedPath && m_spTypedPath->IsNotEmpty()) {
            // The picker gets its own OK handling first; if its window survives that, EndDialog
            // closes it.
            nResult = Default();
            if (::IsWindow(m_hWnd))
                ::EndDialog(m_hWnd, IDOK);
            return true;
        }
        return false;
    }
    if (nMessage == WM_SIZE) {
        // The picker must move its tree first, because PathEditRect reads the tree's current
        // position.
        nResult = Default();
        if (LOWORD(lParam) && HIWORD(lParam) && m_spPathEdit) {
            const RECT rc = PathEditRect();
            ::SetWindowPos(m_spPathEdit->GetHwnd(), nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return true;
    }
    return CWnd::OnMessage(nMessage, wParam, lParam, nResult);
}
