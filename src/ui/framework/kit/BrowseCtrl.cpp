/*
 * Shows a path in an edit with a button beside it and lets a chooser dialog replace that path. The
 * edit holds the live text and the path field is a copy, refreshed on each read and written before
 * the edit on each set. A button click runs OnBrowse, which picks title and start by mode, calls
 * the chooser shared by all instances, and stores a non-empty answer through SetPath. Typing runs
 * OnEditChanged, which notifies the parent window.
 */
#include "ui/framework/kit/BrowseCtrl.h"

#include <algorithm>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/files/PathText.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/KitChildren.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr int kBrowseCtrlGap = 8;

CWString BrowseCtrlStandardChooser(int nMode, HWND hOwner, const CWString& strTitle, const CWString& strStart,
                                   const CWString& strFilter)
{
    if (nMode == VXBrowseCtrl::ModeFolder)
        return BrowseForFolder(hOwner, strTitle, strStart);
    CWString strPath = strStart;
    // Only ModeFile arrives with a full file name, so it is split here into start folder and
    // preset name. ModeFileInFolder arrives with a folder already and presets no name.
    const CWString strFolder = nMode == VXBrowseCtrl::ModeFile ? GetPathFolder(strStart) : strStart;
    const CWString strName = nMode == VXBrowseCtrl::ModeFile ? GetPathFileName(strStart) : CWString();
    if (!ShowFileDialog(static_cast<int>(EFileDialogMode::Open), strPath, strTitle, strFolder, strFilter, hOwner,
                        strName))
        return CWString();
    return strPath;
}

VXBrowseCtrl::FChooser& BrowseCtrlChooser()
{
    // The static is built on first use, so the chooser can be replaced at any time without
    // depending on static initialization order.
    static VXBrowseCtrl::FChooser s_fnChooser = BrowseCtrlStandardChooser;
    return s_fnChooser;
}

} // namespace

VXBrowseCtrl::FChooser VXBrowseCtrl::SetChooser(FChooser fnChooser)
{
    FChooser fnPrevious = BrowseCtrlChooser();
    BrowseCtrlChooser() = fnChooser ? std::move(fnChooser) : FChooser(BrowseCtrlStandardChooser);
    return fnPrevious;
}

VXBrowseCtrl::~VXBrowseCtrl()
{
    // Destroying here, while this class's members still exist, keeps window teardown from running
    // after button and edit are gone.
    if (IsWindow())
        Destroy();
}

HWND VXBrowseCtrl::Create(const CWString& strPath, int nMode, const CWString& strFilter, const VXWndRef& refParent)
{
    // These are set before the window is made because OnCreateChildren fills the edit from path.
    path = strPath;
    mode = nMode;
    filter = strFilter;
    if (!VXWnd::CreateWithClass(this, c_pszClassName, refParent))
        return nullptr;
    // WS_EX_CONTROLPARENT lets dialog keyboard navigation step into the edit and the button
    // instead of treating this window as one stop.
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    return m_hWnd;
}

void VXBrowseCtrl::OnCreateChildren()
{
    edit = VXKitAddEdit(*this, path);
    button = VXKitAddButton(*this, Translate(CWString(u"Browse")));
    AddCommandHandler(button, [this] { OnBrowse(); });
    AddEditHandler(GetEditRef(), [this] { OnEditChanged(); });
}

CWString VXBrowseCtrl::GetPath()
{
    // Without a registered edit the last stored path is returned.
    if (VXBasicWnd* pEdit = edit.GetRegisteredWnd())
        path = pEdit->GetWindowText();
    return path;
}

void VXBrowseCtrl::SetPath(const CWString& strPath)
{
    path = strPath;
    if (VXBasicWnd* pEdit = edit.GetRegisteredWnd())
        pEdit->SetWindowText(path);
}

CWString VXBrowseCtrl::GetWindowText() const
{
    // GetPath refreshes the path copy, so it is not const; the cast lets this const override share
    // it.
    return const_cast<VXBrowseCtrl*>(this)->GetPath();
}

bool VXBrowseCtrl::SetWindowText(const CWString& strText)
{
    SetPath(strText);
    return true;
}

void VXBrowseCtrl::OnBrowse()
{
    const CWString strPath = GetPath();
    CWString strChosen;
    switch (mode) {
    case ModeFile:
        strChosen = BrowseCtrlChooser()(mode, m_hWnd, Translate(CWString(u"Select Filename")), strPath, filter);
        break;
    case ModeFileInFolder:
        strChosen = BrowseCtrlChooser()(mode, m_hWnd, Translate(CWString(u"Select Filename")), GetPathFolder(strPath),
                                        filter);
        break;
    case ModeFolder:
        strChosen = BrowseCtrlChooser()(mode, m_hWnd, Translate(CWString(u"Select Path")), GetPathFolder(strPath),
                                        CWString());
        break;
    default:
        return;
    }
    // An empty answer means the dialog was cancelled, and the typed path stays.
    if (!strChosen.IsEmpty())
        SetPath(strChosen);
}

void VXBrowseCtrl::OnEditChanged()
{
    VXBasicWnd* pEdit = edit.GetRegisteredWnd();
    // The pointer is converted to VXMessageWnd* before it becomes an LPARAM, since the receiver
    // can't adjust a raw integer to another base class.
    if (HWND hParent = m_hWnd ? ::GetParent(m_hWnd) : nullptr; hParent && pEdit)
        ::SendMessageW(hParent, WM_VX_EDITNOTIFY, 1, reinterpret_cast<LPARAM>(dynamic_cast<VXMessageWnd*>(pEdit)));
}

bool VXBrowseCtrl::EnableWindow(bool bEnable)
{
    for (const VXWndRef* pRef : {&button, &edit}) {
        if (VXBasicWnd* pChild = pRef->GetRegisteredWnd())
            pChild->EnableWindow(bEnable);
    }
    return VXContainerWnd::EnableWindow(bEnable);
}

VXSize VXBrowseCtrl::GetIdealSize()
{
    VXBasicWnd* pEdit = edit.GetRegisteredWnd();
    // With no edit, -1 loses to the frame height in the max below; an edit of 30 against a frame
    // of 24 gives 30.
    const int nEditHeight = pEdit ? pEdit->GetIdealSize().cy : -1;
    return VXSize(-1, std::max(GetSkinFrameHeight(), nEditHeight));
}

void VXBrowseCtrl::LayoutChildren(VXLayoutRect& area)
{
    VXContainerWnd::LayoutChildren(area);
    // The button goes first, at the right edge with the gap; the edit is then placed in the same
    // area object.
    PlaceChildRight(area, kBrowseCtrlGap, button);
    PlaceChildCentered(area, edit);
}

bool VXBrowseCtrl::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    DrawParentBackground(dc, rcClient, true);
    return true;
}
