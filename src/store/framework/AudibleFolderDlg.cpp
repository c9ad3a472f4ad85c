/*
 * Asks for one folder in a fixed-size modal dialog: m_strFolder fills the browse field at the
 * start and takes its path back only on OK, so a cancel leaves the folder as given.
 */
#include "store/framework/AudibleFolderDlg.h"

#include <algorithm>

#include "system/tools/Translation.h"
#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kFolderDialogWidth = 460;
constexpr int kFolderDialogHeight = 130;
constexpr int kFolderLabelHeight = 18;
constexpr int kFolderFieldHeight = 22;

} // namespace

CAudibleFolderDlg::CAudibleFolderDlg(const CWString& strFolder) : m_strFolder(strFolder)
{
}

bool CAudibleFolderDlg::Run(HWND hOwner)
{
    return VXPopupWnd::DoModal(VXWndRef::FromHwnd(hOwner), VXSize(kFolderDialogWidth, kFolderDialogHeight)) == IDOK;
}

CWString CAudibleFolderDlg::GetTitle()
{
    return Translate(u"Select Audible Download Folder");
}

void CAudibleFolderDlg::InitDialog()
{
    m_refLabel = AddLabel(Translate(u"Download file location:"));
    m_refBrowse = AddBrowseControl(m_strFolder, VXBrowseCtrl::ModeFolder, CWString());
    VXFrameDlg::InitDialog();
}

void CAudibleFolderDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    m_refLabel.SetRect(VXRect(rc.left, rc.top, rc.right, rc.top + kFolderLabelHeight));
    // Both minimums hold the field inside the area: with rc.top 10 it spans 32 to 54, and in a
    // shorter area it shrinks to no height, not to a negative one.
    const int nTop = std::min(rc.top + kFolderLabelHeight + 4, rc.bottom);
    m_refBrowse.SetRect(VXRect(rc.left, nTop, rc.right, std::min(nTop + kFolderFieldHeight, rc.bottom)));
}

void CAudibleFolderDlg::OnOK()
{
    // A window that is not a browse control leaves the old folder in place.
    if (auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_refBrowse.GetRegisteredWnd()))
        m_strFolder = pBrowse->GetPath();
    VXFrameDlg::OnOK();
}
