/*
 * Asks for a saved view's name, description and file in a modal dialog and keeps the answers in
 * the object. InitDialog fills the controls from the constructor's values, each change of the name
 * recomputes the file, and OnOK copies the controls back into the members. The description is a
 * plain Win32 edit handled through its HWND; the other controls are reached through framework
 * references, which are checked before their text is read.
 */
#include "ui/main/libraryview/SaveViewDlg.h"

#include <algorithm>
#include <string>

#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/window/Window.h"
#include "system/files/PathText.h"
#include "system/tools/Translation.h"
#include "ui/framework/BasicWnd.h"
#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kDialogWidth = 460;
constexpr int kDialogHeight = 260;
constexpr int kLabelWidth = 84;
constexpr int kRowHeight = 22;
constexpr int kRowGap = 8;
constexpr int kDescriptionHeight = 80;
constexpr int kDescriptionId = 1002;

CWString TextOf(const VXWndRef& ref)
{
    if (VXBasicWnd* pWnd = ref.GetRegisteredWnd())
        return pWnd->GetWindowText();
    return CWString();
}

CWString WindowTextOf(HWND hWnd)
{
    if (!hWnd)
        return CWString();
    const int nLength = ::GetWindowTextLengthW(hWnd);
    // The reported length leaves out the terminating null, hence the extra character. It may also
    // exceed the real length, so the result is cut at the first null instead of taking the whole
    // buffer.
    std::u16string strText(static_cast<size_t>(nLength) + 1, u'\0');
    ::GetWindowTextW(hWnd, strText.data(), nLength + 1);
    return CWString(strText.c_str());
}

} // namespace

CWString ProposeSavedViewFile(const CWString& strCurrentFile, const CWString& strName)
{
    const CWString strTitle = strName.IsEmpty() ? Translate(u"View") : strName;
    // The parts are joined as they come, so the folder must end with its separator and the type
    // must lack the dot: C:\Views\Old.zvs with the name Jazz gives C:\Views\Jazz.zvs.
    CWString strPath = GetPathFolder(strCurrentFile) + strTitle + u"." + GetFileTypeOfPath(strCurrentFile);
    MakeFileNameUnique(strPath);
    return strPath;
}

CSaveViewDlg::CSaveViewDlg(const CWString& strName, const CWString& strDescription, const CWString& strFile)
    : m_strName(strName), m_strDescription(strDescription), m_strFile(strFile)
{
}

int CSaveViewDlg::DoModal(const VXWndRef& refOwner)
{
    return VXPopupWnd::DoModal(refOwner, VXSize(kDialogWidth, kDialogHeight)) == IDOK ? 1 : 0;
}

CWString CSaveViewDlg::GetTitle()
{
    return Translate(u"Save View");
}

void CSaveViewDlg::InitDialog()
{
    m_refNameLabel = AddLabel(Translate(u"Name:"));
    m_refName = AddEdit(m_strName);
    AddEditHandler(m_refName, [this] { OnNameChanged(); });
    m_refDescriptionLabel = AddLabel(Translate(u"Description:"));
    RegisterStandardControls();
    // Enter starts a new line of the description rather than closing the dialog.
    m_hDescription = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, u"Edit", m_strDescription.GetString(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, 0, 0, 10, 10,
        GetHwnd(), reinterpret_cast<HMENU>(static_cast<intptr_t>(kDescriptionId)), nullptr, nullptr);
    // An edit made by CreateWindowExW uses the system font until it is told otherwise, which would
    // set it apart from the dialog's other fields.
    if (m_hDescription)
        ::SendMessageW(m_hDescription, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()), 0);
    m_refFileLabel = AddLabel(Translate(u"Filename:"));
    m_refBrowse = AddBrowseControl(m_strFile, VXBrowseCtrl::ModeFile, u"Saved Views (*.zvs)|*.zvs||");
    VXFrameDlg::InitDialog();
}

void CSaveViewDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    const int nFieldLeft = rc.left + kLabelWidth;
    // Keeps the width from going negative when the area is narrower than the label column.
    const int nFieldWidth = std::max(rc.Width() - kLabelWidth, 0);
    int y = rc.top;
    // Places a label and returns the rectangle of its field, then moves y down, so the calls must
    // run from top to bottom. With heights 22, 80 and 22 and a gap of 8, the rows start at 0, 30
    // and 118. The label keeps the height of a single row even beside the tall description.
    const auto placeRow = [&](const VXWndRef& refLabel, int nHeight) {
        refLabel.SetRect(VXRect(rc.left, y + 3, nFieldLeft, y + kRowHeight));
        const VXRect rcField(nFieldLeft, y, nFieldLeft + nFieldWidth, y + nHeight);
        y += nHeight + kRowGap;
        return rcField;
    };
    m_refName.SetRect(placeRow(m_refNameLabel, kRowHeight));
    const VXRect rcDescription = placeRow(m_refDescriptionLabel, kDescriptionHeight);
    if (m_hDescription)
        ::SetWindowPos(m_hDescription, nullptr, rcDescription.left, rcDescription.top, rcDescription.Width(),
                       rcDescription.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_refBrowse.SetRect(placeRow(m_refFileLabel, kRowHeight));
}

void CSaveViewDlg::OnNameChanged()
{
    auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_refBrowse.GetRegisteredWnd());
    // Starts from the path now in the browse control, so a folder or type picked there survives.
    // The title is replaced whole, so a counter added by the previous proposal doesn't pile up,
    // and a title typed there by hand is lost on the next change of the name.
    const CWString strCurrent = pBrowse ? pBrowse->GetPath() : m_strFile;
    m_strFile = ProposeSavedViewFile(strCurrent, TextOf(m_refName));
    if (pBrowse)
        pBrowse->SetPath(m_strFile);
}

void CSaveViewDlg::OnOK()
{
    // The controls are read before the base class handles OK, while their windows still exist.
    // Without a browse control m_strFile keeps the last proposal.
    m_strName = TextOf(m_refName);
    m_strDescription = WindowTextOf(m_hDescription);
    if (auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_refBrowse.GetRegisteredWnd()))
        m_strFile = pBrowse->GetPath();
    VXFrameDlg::OnOK();
}
