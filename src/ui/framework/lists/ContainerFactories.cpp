// The container's factories: they make the kit's controls, which rank above the container's
// own folder, so they are built here, with the last of the kit's folders.
#include "ui/framework/ContainerWnd.h"

#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/ControlWrappers.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/controls/GroupBox.h"
#include "ui/framework/controls/HyperLink.h"
#include "ui/framework/controls/StaticText.h"
#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/framework/lists/ListCtrl.h"
#include "ui/framework/lists/ListEditor.h"
#include "ui/framework/lists/PropertyList.h"

namespace {

// The heading, label and labelled rows at the end of the file share this margin, so a change here
// moves all of them alike.
constexpr int kFactoryMargin = 8;
// WS_TABSTOP lets keyboard navigation reach the edit, and WS_VISIBLE shows it without a later
// ShowWindow. AddStdEdit ORs its optional bits into a copy of this base.
constexpr DWORD kFactoryStdEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL;

} // namespace

// The last step of the factories that make a window: it turns the result of Create into a child
// entry. A failed create still adds an entry, so the container's children keep their number and
// order. After a failure the caller must not use pChild again, because it may be queued for
// deletion.
VXWndRef VXContainerWnd::AdoptChild(VXBasicWnd* pChild, bool bCreated)
{
    if (!bCreated) {
        // The layout treats the entry as a child without a window.
        if (auto* pKit = dynamic_cast<VXMessageWnd*>(pChild))
            VXMessageWnd::DeleteWhenIdle(pKit);
        // This reference reaches the callers too, which is why AddHeading and others test
        // GetRegisteredWnd before they touch the control.
        const VXWndRef refNone = VXWndRef::NoWindow();
        AddChild(refNone);
        return refNone;
    }
    const VXWndRef ref = VXWndRef::FromWnd(pChild);
    AddChild(ref);
    return ref;
}

VXWndRef VXContainerWnd::AddButton(const CWString& strText)
{
    auto* pButton = new VXButton();
    // Create runs while the arguments are evaluated, so AdoptChild starts with the outcome already
    // known. The other one-line factories rely on the same order.
    return AdoptChild(pButton, pButton->Create(strText, NextFreeChildId(), VXWndRef::FromWnd(this)));
}

VXWndRef VXContainerWnd::AddRadioButton(const CWString& strText)
{
    auto* pRadio = new VXRadioButton();
    return AdoptChild(pRadio, pRadio->Create(strText, NextFreeChildId(), VXWndRef::FromWnd(this)));
}

VXWndRef VXContainerWnd::AddUpDown(int nDirection)
{
    auto* pArrow = new VXUpDown();
    // Set before Create, so that the direction is already in place for anything that happens
    // during window creation.
    pArrow->direction = nDirection;
    return AdoptChild(pArrow, pArrow->Create(CWString(), NextFreeChildId(), VXWndRef::FromWnd(this)));
}

// nCheck goes to BM_SETCHECK unchanged: 0 is unchecked, 1 checked and 2 the indeterminate state of
// a three-state box.
VXWndRef VXContainerWnd::AddCheckbox(const CWString& strText, int nCheck)
{
    auto* pCheck = new VXCheckbox();
    const bool bCreated = pCheck->Create(strText, NextFreeChildId(), VXWndRef::FromWnd(this));
    // The check state lives in the window, so it can be sent only once the window exists.
    // AddStdEdit and AddEdit keep the result of Create in a variable for the same reason.
    if (bCreated)
        ::SendMessageW(pCheck->GetHwnd(), BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
    return AdoptChild(pCheck, bCreated);
}

VXWndRef VXContainerWnd::AddGroupBox(const CWString& strCaption)
{
    // The group box enters as an item, not as a window. It takes no child id and has no creation
    // result to examine, so AdoptChild is passed by.
    const VXWndRef ref = VXWndRef::FromItem(new VXGroupBoxItem(strCaption));
    AddChild(ref);
    return ref;
}

VXWndRef VXContainerWnd::AddStdComboBox()
{
    auto* pCombo = new VXStdComboBoxWnd();
    return AdoptChild(pCombo, pCombo->CreateComboBox(true, NextFreeChildId(), VXWndRef::FromWnd(this), VXRect()));
}

VXWndRef VXContainerWnd::AddComboBox(bool bDropListOnly)
{
    auto* pCombo = new VXComboBox();
    return AdoptChild(pCombo, VXComboBox::Create(pCombo, bDropListOnly, static_cast<UINT>(NextFreeChildId()), false,
                                                 VXWndRef::FromWnd(this)));
}

VXWndRef VXContainerWnd::AddMultiSelectComboBox()
{
    const VXWndRef ref = AddComboBox(true);
    // The cast gives null when creation failed, and the reference without a window is then
    // returned as it is. Otherwise the combo box takes ownership of data built with the flag true,
    // in place of what it held.
    if (auto* pCombo = dynamic_cast<VXComboBox*>(ref.GetRegisteredWnd()))
        pCombo->SetData(std::make_unique<VXComboData>(pCombo, true));
    return ref;
}

// The label factories below differ just in these flags: AddLabel sets none, AddLabelFlagged
// centres, AddFramedLabel sinks the frame and AddEmptyStatic draws the separator line without
// text. The flags are stored before Create so that they hold from the first paint.
VXWndRef VXContainerWnd::AddStatic(const CWString& strText, bool bCentreH, bool bSunken, bool bSeparatorLine)
{
    auto* pStatic = new VXStatic();
    pStatic->centreH = bCentreH;
    pStatic->sunken = bSunken;
    pStatic->separatorLine = bSeparatorLine;
    return AdoptChild(pStatic, pStatic->Create(VXWndRef::FromWnd(this), strText, NextFreeChildId()));
}

VXWndRef VXContainerWnd::AddLabel(const CWString& strText)
{
    return AddStatic(strText, false, false, false);
}

VXWndRef VXContainerWnd::AddLabelFlagged(const CWString& strText)
{
    return AddStatic(strText, true, false, false);
}

VXWndRef VXContainerWnd::AddFramedLabel(const CWString& strText)
{
    return AddStatic(strText, false, true, false);
}

VXWndRef VXContainerWnd::AddEmptyStatic()
{
    return AddStatic(CWString(), false, false, true);
}

VXWndRef VXContainerWnd::AddHeading(const CWString& strText, bool bSeparatorLine)
{
    const VXWndRef ref = AddStatic(strText, false, false, bSeparatorLine);
    // A static that could not be created has no registered window. It keeps its place among the
    // children and gets no font.
    if (VXBasicWnd* pStatic = ref.GetRegisteredWnd())
        pStatic->SetFont(GetHeadingFont(), false);
    return ref;
}

VXWndRef VXContainerWnd::AddHeadingLabel(const CWString& strText)
{
    // Built on AddLabel, so unlike AddHeading it can have no separator line, and it takes its own
    // font.
    const VXWndRef ref = AddLabel(strText);
    if (VXBasicWnd* pStatic = ref.GetRegisteredWnd())
        pStatic->SetFont(GetHeadingLabelFont(), false);
    return ref;
}

VXWndRef VXContainerWnd::AddHyperlink(const CWString& strText, const CWString& strAddress)
{
    auto* pLink = new VXStaticLink();
    pLink->link = strAddress;
    return AdoptChild(pLink, pLink->Create(VXWndRef::FromWnd(this), strText, NextFreeChildId()));
}

VXWndRef VXContainerWnd::AddCommandLink(const CWString& strText)
{
    const VXWndRef ref = AddHyperlink(strText, CWString());
    // AddHyperlink has no parameter for this mode, so it is set on the finished control. The cast
    // is null after a failed create.
    if (auto* pLink = dynamic_cast<VXStaticLink*>(ref.GetRegisteredWnd()))
        pLink->commandMode = true;
    return ref;
}

VXWndRef VXContainerWnd::AddStdEdit(const CWString& strText, bool bReadOnly, bool bPassword, bool bDigitsOnly)
{
    // The three options are independent and add up. Read-only with password, for example, gives
    // the base style | ES_READONLY | ES_PASSWORD.
    DWORD dwStyle = kFactoryStdEditStyle;
    if (bReadOnly)
        dwStyle |= ES_READONLY;
    if (bPassword)
        dwStyle |= ES_PASSWORD;
    // ES_NUMBER restricts what is typed. It does not check strText, so the caller must pass digits
    // if the field is to start with digits.
    if (bDigitsOnly)
        dwStyle |= ES_NUMBER;
    auto* pEdit = new VXStdEditWnd();
    // Has to come before Create, which asks for the system edit control by its class name.
    RegisterStandardControls();
    const bool bCreated = VXWnd::Create(pEdit, WS_EX_CLIENTEDGE, pEdit->GetStdClassName(), strText, dwStyle,
                                        static_cast<UINT>(NextFreeChildId()), nullptr, false, false, VXRect(),
                                        VXWndRef::FromWnd(this));
    // A system edit starts with the old system font until it is told otherwise. The stock font
    // belongs to Windows and need not be deleted.
    if (bCreated)
        ::SendMessageW(pEdit->GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return AdoptChild(pEdit, bCreated);
}

VXWndRef VXContainerWnd::AddEdit(const CWString& strText)
{
    auto* pEdit = new VXEdit();
    const bool bCreated = VXEdit::Create(pEdit, VXWndRef::FromWnd(this), false, static_cast<UINT>(NextFreeChildId()));
    // VXEdit::Create takes no text, so the text follows when there is a window to hold it.
    if (bCreated && strText.IsNotEmpty())
        pEdit->SetWindowText(strText);
    return AdoptChild(pEdit, bCreated);
}

VXWndRef VXContainerWnd::AddTrackbar(bool bVertical, int nMinimum, int nMaximum, int nPosition)
{
    auto* pTrackbar = new VXStdTrackbarWnd();
    return AdoptChild(pTrackbar, pTrackbar->CreateTrackbar(bVertical, nMinimum, nMaximum, nPosition, NextFreeChildId(),
                                                           VXWndRef::FromWnd(this), VXRect()));
}

VXWndRef VXContainerWnd::AddProgressBar(int nMinimum, int nMaximum)
{
    auto* pProgress = new VXStdProgressWnd();
    return AdoptChild(pProgress, pProgress->CreateProgressBar(nMinimum, nMaximum, NextFreeChildId(),
                                                              VXWndRef::FromWnd(this), VXRect()));
}

VXWndRef VXContainerWnd::AddBrowseControl(const CWString& strPath, int nMode, const CWString& strFilter)
{
    auto* pBrowse = new VXBrowseCtrl();
    // This Create returns a pointer, not a flag, hence the comparison that gives AdoptChild its
    // bool.
    const bool bCreated = pBrowse->Create(strPath, nMode, strFilter, VXWndRef::FromWnd(this)) != nullptr;
    // Create has no id parameter here, so the id is written into the window afterwards. Without it
    // the parent could not tell this child's messages by id. AddListEditor does the same.
    if (bCreated)
        ::SetWindowLongW(pBrowse->GetHwnd(), GWL_ID, NextFreeChildId());
    return AdoptChild(pBrowse, bCreated);
}

VXWndRef VXContainerWnd::AddListCtrl()
{
    auto* pList = new VXListCtrl();
    const bool bCreated = pList->CreateWithStyle(VXWndRef::FromWnd(this), LVS_REPORT | LVS_NOCOLUMNHEADER, VXRect(),
                                                 static_cast<UINT>(NextFreeChildId()));
    // A report list shows its rows through columns, so it gets one at once. With the header
    // switched off the user cannot see or drag it.
    if (bCreated)
        pList->InsertColumn(u"", 0, HDF_LEFT, 100);
    return AdoptChild(pList, bCreated);
}

VXWndRef VXContainerWnd::AddListEditor(VXListEditorHandler* pHandler)
{
    auto* pEditor = new VXListEditor();
    const bool bCreated = pEditor->Create(pHandler, VXWndRef::FromWnd(this));
    if (bCreated)
        ::SetWindowLongPtrW(pEditor->GetHwnd(), GWL_ID, NextFreeChildId());
    return AdoptChild(pEditor, bCreated);
}

VXWndRef VXContainerWnd::AddPropertyList()
{
    auto* pList = new VXPropertyList();
    return AdoptChild(pList, pList->Create(VXWndRef::FromWnd(this), VXRect(), static_cast<UINT>(NextFreeChildId())));
}

VXWndRef VXContainerWnd::AddHeadingRow(const CWString& strText, VXLayoutRect& area)
{
    // The heading of a row has the separator line in every case. The row is placed even if the
    // reference has no window.
    const VXWndRef ref = AddHeading(strText, true);
    PlaceChildRow(area, kFactoryMargin, ref);
    return ref;
}

VXWndRef VXContainerWnd::AddLabelRow(const CWString& strText, VXLayoutRect& area)
{
    const VXWndRef ref = AddLabel(strText);
    PlaceChildRow(area, kFactoryMargin, ref);
    return ref;
}

VXWndRef VXContainerWnd::AddLabelAt(const CWString& strText, VXLayoutRect& area, int nLabelColumnWidth,
                                    const VXWndRef& refControl)
{
    // refControl is made by the caller beforehand, so the control is created before its label.
    // AddAttachedLabel expects its anchor in the same way.
    const VXWndRef ref = AddLabel(strText);
    PlaceLabeledRow(area, kFactoryMargin, ref, nLabelColumnWidth, refControl);
    return ref;
}

VXWndRef VXContainerWnd::AddAttachedLabel(const CWString& strText, const VXWndRef& refAnchor, int nSide)
{
    const VXWndRef ref = AddLabel(strText);
    AttachChild(refAnchor, ref, nSide);
    return ref;
}

VXWndRef VXContainerWnd::AddAttachedLabelSide0(const CWString& strText, const VXWndRef& refAnchor)
{
    return AddAttachedLabel(strText, refAnchor, kVXAttachTop);
}

VXWndRef VXContainerWnd::AddAttachedLabelSide1(const CWString& strText, const VXWndRef& refAnchor)
{
    return AddAttachedLabel(strText, refAnchor, kVXAttachLeft);
}

VXWndRef VXContainerWnd::AddColumnLabel(const CWString& strText, const VXWndRef& refAnchor, bool bNewGroup)
{
    // The two kinds of column label differ in the side value alone: true starts a new column
    // group, false continues the present one.
    return AddAttachedLabel(strText, refAnchor, bNewGroup ? kVXAttachNewColumn : kVXAttachColumn);
}
