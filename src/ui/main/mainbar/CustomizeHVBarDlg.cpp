/*
 * Runs the dialog in which the user picks a toolbar, adds, removes and reorders its entries and
 * chooses whether labels are shown. The customizer holds the state and makes the changes; the
 * dialog shows its lines in two lists and passes the selected rows back as line numbers. Row
 * numbers and line numbers must therefore agree, and a list is filled again after a change to its
 * lines. Choosing another toolbar goes through SelectToolbar, which renews the icons, both lists
 * and the text mode together.
 */
#include "ui/main/mainbar/CustomizeHVBarDlg.h"

#include "platform/afx/Controls.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/DrawContext.h"

namespace {

void TranslateTexts(CDialog& dialog, std::initializer_list<int> anIds)
{
    // The texts already in the dialog serve as the keys for the translation, so this has to run
    // before anything else replaces them.
    dialog.SetWindowText(Translate(dialog.GetWindowText()).GetString());
    for (const int nId : anIds)
        dialog.SetDlgItemText(nId, Translate(dialog.GetDlgItemText(nId)).GetString());
}

// The strip's squares as an image list; null without a strip.
HIMAGELIST MakeIconImages(const CVXImage* pStrip)
{
    // The height is the side of a square and the divisor below, so a strip without height is
    // turned away first.
    if (!pStrip || !pStrip->IsValid() || pStrip->GetHeight() <= 0)
        return nullptr;
    const int cx = pStrip->GetWidth();
    const int cy = pStrip->GetHeight();
    VXPaintImage bits;
    if (!bits.SetSize(cx, cy))
        return nullptr;
    // GDI may still hold batched drawing; it has to be finished before the bitmap's memory is
    // written directly.
    GdiFlush();
    if (!pStrip->ReadPixels(bits.GetBits(), cx, true))
        return nullptr;
    // A strip of 160 x 16 gives squares of 16 x 16 and room for 160 / 16 = 10 images at the start.
    const HIMAGELIST hList = ImageList_Create(cy, cy, ILC_COLOR32, cx / cy, 0);
    // GetCurrentObject hands out the bitmap without ownership, so it is not deleted here. The
    // image list keeps its own copy of the pixels, and the paint image may go at the end of the
    // function.
    if (hList)
        (void)ImageList_Add(hList, static_cast<HBITMAP>(GetCurrentObject(bits.GetDC(), OBJ_BITMAP)), nullptr);
    return hList;
}

} // namespace

CCustomizeHVBarDlg::~CCustomizeHVBarDlg()
{
    if (m_hIcons)
        ImageList_Destroy(m_hIcons);
}

CCustomizeHVBarDlg::CCustomizeHVBarDlg(std::vector<VXToolbarWnd*> aToolbars, const CWString& strCurrentName,
                                       CWnd* pParentWnd)
    : CDialog(kCustomizeToolbarDlgId, pParentWnd), m_customizer(std::move(aToolbars), strCurrentName)
{
}

BOOL CCustomizeHVBarDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateTexts(*this, {kCustomizeResetId, kCustomizeMoveUpId, kCustomizeMoveDownId, IDOK});
    CWnd* pToolbars = GetDlgItem(kCustomizeToolbarListId);
    // The index in the box is used as the index of the toolbar, so the names go in the
    // customizer's order and the box must not sort them.
    for (VXToolbarWnd* pToolbar : m_customizer.GetToolbars()) {
        const CWString strName = Translate(GetToolbarKindName(pToolbar->GetKind()));
        pToolbars->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName.GetString()));
    }
    pToolbars->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(m_customizer.GetSelectedToolbar()));
    for (const int nId : {kCustomizeAvailableId, kCustomizeCurrentId}) {
        CWnd* pList = GetDlgItem(nId);
        RECT rcClient{};
        ::GetClientRect(pList->m_hWnd, &rcClient);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        // A single column as wide as the client area, so that a line can use the full width of the
        // list.
        column.cx = rcClient.right - rcClient.left;
        column.pszText = const_cast<LPWSTR>(u"");
        pList->SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    }
    CWnd* pTextOptions = GetDlgItem(kCustomizeTextOptionsId);
    // The order matters: index 0 means no labels and index 1 means labels, as GetTextMode and
    // SelectToolbar take them.
    for (const char16_t* pszText : {u"No text labels", u"Show text labels"})
        pTextOptions->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(pszText).GetString()));
    SelectToolbar(m_customizer.GetSelectedToolbar());
    ::SetForegroundWindow(m_hWnd);
    // Set last, so that a text option reported while the controls are being filled is not applied
    // to the toolbar.
    m_bInitialised = true;
    return TRUE;
}

BOOL CCustomizeHVBarDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED) {
        switch (nID) {
        case kCustomizeAddId:
            AddEntry();
            return TRUE;
        case kCustomizeRemoveId:
            RemoveEntry();
            return TRUE;
        case kCustomizeMoveUpId:
            MoveEntry(-1);
            return TRUE;
        case kCustomizeMoveDownId:
            MoveEntry(1);
            return TRUE;
        case kCustomizeResetId:
            // After the reset the same toolbar is selected again, because its lines and its text
            // mode may both differ from what is shown.
            m_customizer.ApplyChanges(true, GetTextMode());
            SelectToolbar(m_customizer.GetSelectedToolbar());
            return TRUE;
        default:
            break;
        }
    }
    if (nID == kCustomizeTextOptionsId && nCode == CBN_SELENDOK && m_bInitialised) {
        m_customizer.ApplyChanges(false, GetTextMode());
        return TRUE;
    }
    // A cancelled choice is handled too, since the list has been open over the separator in that
    // case as well; the toolbar then stays as it is.
    if (nID == kCustomizeToolbarListId && (nCode == CBN_SELENDOK || nCode == CBN_SELENDCANCEL)) {
        if (nCode == CBN_SELENDOK)
            SelectToolbar(static_cast<int>(GetDlgItem(kCustomizeToolbarListId)->SendMessage(CB_GETCURSEL)));
        // The drop-down list leaves marks over the separator line: show it afresh.
        const HWND hSeparator = GetDlgItem(kCustomizeSeparatorId)->m_hWnd;
        ::ShowWindow(hSeparator, SW_HIDE);
        ::ShowWindow(hSeparator, SW_SHOW);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CCustomizeHVBarDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    // A double click does what the Add or Remove button does for that list, including the message
    // when nothing is selected.
    if (pHeader && pHeader->code == NM_DBLCLK) {
        if (pHeader->idFrom == kCustomizeAvailableId) {
            AddEntry();
            return TRUE;
        }
        if (pHeader->idFrom == kCustomizeCurrentId) {
            RemoveEntry();
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CCustomizeHVBarDlg::SetIconImages()
{
    const VXToolbarWnd* pToolbar = m_customizer.GetToolbar();
    const HIMAGELIST hIcons = MakeIconImages(pToolbar ? pToolbar->GetIconStrip() : nullptr);
    // Both lists get the new images before the old ones are destroyed, so neither is left with a
    // dead handle. Without a strip the handle is null and the lists show no icons.
    for (const int nId : {kCustomizeAvailableId, kCustomizeCurrentId})
        GetDlgItem(nId)->SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(hIcons));
    if (m_hIcons)
        ImageList_Destroy(m_hIcons);
    m_hIcons = hIcons;
}

void CCustomizeHVBarDlg::SelectToolbar(int nIndex)
{
    m_customizer.SelectToolbar(nIndex);
    // The icon numbers of the lines count squares in this toolbar's strip, so the images are
    // changed along with the lines.
    SetIconImages();
    FillList(kCustomizeCurrentId, m_customizer.GetCurrentLines());
    FillList(kCustomizeAvailableId, m_customizer.GetAvailableLines());
    GetDlgItem(kCustomizeTextOptionsId)->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(m_customizer.GetTextMode()));
}

void CCustomizeHVBarDlg::FillList(int nId, const std::vector<SCustomizeLine>& aLines)
{
    CWnd* pList = GetDlgItem(nId);
    // Emptying the list also drops its selection; callers that want a row selected do it after
    // filling.
    pList->SendMessage(LVM_DELETEALLITEMS);
    for (size_t i = 0; i < aLines.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        // Row i holds line i, which lets GetSelectedLine return a line number the customizer
        // understands. A sorted list would break this.
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<LPWSTR>(aLines[i].strText.GetString());
        // A negative icon number stands for a line without an icon. It is replaced by I_IMAGENONE,
        // as -1 would mean I_IMAGECALLBACK and make the list ask for the image.
        item.iImage = aLines[i].nIcon >= 0 ? aLines[i].nIcon : I_IMAGENONE;
        pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

int CCustomizeHVBarDlg::GetSelectedLine(int nId) const
{
    // The search starts after row -1, so row 0 is included; the result is -1 when nothing is
    // selected.
    return static_cast<int>(GetDlgItem(nId)->SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void CCustomizeHVBarDlg::SelectLine(int nId, int nLine)
{
    // A negative line must not reach the list, where an index of -1 would set the state of all
    // rows.
    if (nLine < 0)
        return;
    LVITEMW item{};
    // The mask limits the change to these two states. Other rows are not deselected, which is
    // enough because the callers have just refilled the list.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    CWnd* pList = GetDlgItem(nId);
    pList->SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nLine), reinterpret_cast<LPARAM>(&item));
    pList->SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nLine), FALSE);
}

int CCustomizeHVBarDlg::GetTextMode() const
{
    // With nothing chosen the box answers CB_ERR, which is -1 and so counts as mode 0.
    return GetDlgItem(kCustomizeTextOptionsId)->SendMessage(CB_GETCURSEL) == 1 ? 1 : 0;
}

bool CCustomizeHVBarDlg::HasSelection(int nId) const
{
    if (GetSelectedLine(nId) >= 0)
        return true;
    // The check itself tells the user, so callers just return on false.
    ShowMessageBox(Translate(u"Please select an item first."), Translate(u"Information"));
    return false;
}

void CCustomizeHVBarDlg::AddEntry()
{
    if (!HasSelection(kCustomizeAvailableId))
        return;
    // The selection in the current list goes along as the second argument and may be -1, as it is
    // not checked. Both selections have to be read before FillList clears them.
    const int nLine = m_customizer.AddEntry(GetSelectedLine(kCustomizeAvailableId),
                                            GetSelectedLine(kCustomizeCurrentId));
    FillList(kCustomizeCurrentId, m_customizer.GetCurrentLines());
    FillList(kCustomizeAvailableId, m_customizer.GetAvailableLines());
    SelectLine(kCustomizeCurrentId, nLine);
}

void CCustomizeHVBarDlg::RemoveEntry()
{
    if (!HasSelection(kCustomizeCurrentId))
        return;
    // The customizer names the line to select afterwards; if it is negative, SelectLine leaves the
    // list without a selection.
    const int nLine = m_customizer.RemoveEntry(GetSelectedLine(kCustomizeCurrentId));
    FillList(kCustomizeCurrentId, m_customizer.GetCurrentLines());
    FillList(kCustomizeAvailableId, m_customizer.GetAvailableLines());
    SelectLine(kCustomizeCurrentId, nLine);
}

void CCustomizeHVBarDlg::MoveEntry(int nStep)
{
    const int nLine = GetSelectedLine(kCustomizeCurrentId);
    // Unlike adding and removing, moving without a selection does nothing and shows no message.
    if (nLine < 0)
        return;
    // While the flag is off, OnCmdMsg does not apply a text option, so none can interfere with the
    // move.
    m_bInitialised = false;
    const int nNewLine = m_customizer.MoveEntry(nLine, nStep);
    if (nNewLine != nLine) {
        FillList(kCustomizeCurrentId, m_customizer.GetCurrentLines());
        SelectLine(kCustomizeCurrentId, nNewLine);
    }
    m_bInitialised = true;
}
