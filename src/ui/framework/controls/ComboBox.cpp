/*
 * Runs a combo box on top of the kit's edit. VXComboData holds the items and the selection; the
 * box shows the selection joined by the separator and turns typed text back into a selection.
 * Changes go through SetContent, which makes the box refresh its text, and the box then tells its
 * parent with a sent message. Opening the list blocks inside ShowDropDown until the popup closes,
 * so other code can run in between. The refreshing, notifying and dropped flags keep these paths
 * from re-entering each other.
 */
#include "ui/framework/controls/ComboBox.h"

#include <algorithm>

#include "platform/base/Time.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "ui/framework/KitMessages.h"

namespace {

// Arrows, characters and all keys.
constexpr LRESULT kComboDlgCodes = 0x85;
constexpr int kComboFrameInset = 5;
constexpr int kComboMinChars = 4;

// A static inside the function is built on first use, so a factory can be installed even while
// other files' globals are still being initialised.
FVXComboPopupFactory& ComboPopupFactory()
{
    static FVXComboPopupFactory s_fnFactory;
    return s_fnFactory;
}

// Exact, case-sensitive match; with duplicate texts the first item wins. The row building below
// compares without case instead, so a selection typed in other letters is marked in the list
// although GetSelectedIndex gives -1 for it.
int ComboFindText(const std::vector<std::pair<CWString, CWString>>& aItems, const CWString& strText)
{
    for (size_t i = 0; i < aItems.size(); ++i) {
        if (aItems[i].first.Compare(strText.View()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool ComboContainsNoCase(const CWStringArray& a, const CWString& strText)
{
    for (int i = 0; i < a.GetCount(); ++i) {
        if (a[i].CompareNoCase(strText.View()) == 0)
            return true;
    }
    return false;
}

} // namespace

FVXComboPopupFactory SetVXComboPopupFactory(FVXComboPopupFactory fnFactory)
{
    // After the swap the parameter holds the former factory, which lets a caller put it back
    // later.
    std::swap(ComboPopupFactory(), fnFactory);
    return fnFactory;
}

// ---- VXComboData

VXComboData::VXComboData(VXComboBox* pOwner, bool bMultiSelect) : owner(pOwner), multiSelect(bMultiSelect ? 1 : 0)
{
}

VXComboData::~VXComboData() = default;

void VXComboData::GetSelection(CWStringArray& aSelection) const
{
    aSelection = selection;
}

void VXComboData::GetItemTexts(CWStringArray& aTexts) const
{
    aTexts.RemoveAll();
    for (const auto& item : items)
        aTexts.Add(item.first);
}

void VXComboData::GetItemValues(CWStringArray& aValues) const
{
    aValues.RemoveAll();
    for (const auto& item : items)
        aValues.Add(item.second);
}

// Null pTexts keeps the present items, while an empty array removes them. With three texts and two
// values the third item gets an empty value. The selection is not checked against the items, and
// the parent is not told: callers send the notice themselves.
int VXComboData::SetContent(const CWStringArray& aSelection, const CWStringArray* pTexts, const CWStringArray* pValues)
{
    selection = aSelection;
    if (pTexts) {
        items.clear();
        for (int i = 0; i < pTexts->GetCount(); ++i)
            items.emplace_back((*pTexts)[i], pValues && i < pValues->GetCount() ? (*pValues)[i] : CWString());
    }
    if (owner)
        owner->RefreshText();
    return 1;
}

void VXComboData::AddItem(const CWString& strText, const CWString& strValue)
{
    items.emplace_back(strText, strValue);
}

void VXComboData::ShowPopup(const VXWndRef& /*refOwner*/, int nKey, const VXRect& rcScreen, bool& bCancelled)
{
    bCancelled = false;
    // A popup that is already open, or no factory, leaves bCancelled false, so ShowDropDown
    // carries on as after an ordinary close.
    if (popup || !ComboPopupFactory())
        return;
    openKey = nKey;
    accept = 1;
    popup = ComboPopupFactory()();
    if (!popup)
        return;
    // Show returns only once the list has closed, and members are used right after it, so this
    // object must stay alive until then. ShowDropDown sees to that by keeping the box, its owner,
    // alive.
    bCancelled = !popup->Show(*this, rcScreen);
    popup.reset();
    openKey = -1;
}

void VXComboData::ClosePopup()
{
    if (popup)
        popup->Close();
}

VXSize VXComboData::GetIdealSize()
{
    return owner ? owner->GetIdealSize() : VXSize(-1, -1);
}

// With selectedFirst, a multi-select list starts with the selection in its own order, including
// texts that match no item, and then skips the items already listed: items A, B, C with C selected
// give C (checked), A, B. Rows of a single-select list are never checked; the first match is
// reported through pnSelectedRow, which stays -1 for multi-select.
std::vector<SVXComboRow> VXComboData::BuildRows(int* pnSelectedRow) const
{
    std::vector<SVXComboRow> aRows;
    int nSelected = -1;
    if (multiSelect) {
        const bool bSelectedFirst = owner && owner->selectedFirst;
        if (bSelectedFirst) {
            for (int i = 0; i < selection.GetCount(); ++i)
                aRows.push_back({selection[i], true});
        }
        for (const auto& item : items) {
            const bool bSelected = ComboContainsNoCase(selection, item.first);
            if (bSelectedFirst && bSelected)
                continue;
            aRows.push_back({item.first, bSelected});
        }
    } else {
        for (const auto& item : items) {
            if (nSelected < 0 && ComboContainsNoCase(selection, item.first))
                nSelected = static_cast<int>(aRows.size());
            aRows.push_back({item.first, false});
        }
    }
    if (pnSelectedRow)
        *pnSelectedRow = nSelected;
    return aRows;
}

void VXComboData::AcceptRows(const std::vector<CWString>& aChosen)
{
    // An empty choice means "keep" in a single-select list but "nothing checked" in a multi-select
    // one, where it clears the selection. Neither the edit's text nor the parent is updated here;
    // ShowDropDown does both after the list has closed.
    if (!multiSelect && aChosen.empty())
        return;
    selection.RemoveAll();
    for (const CWString& strText : aChosen) {
        selection.Add(strText);
        if (!multiSelect)
            break;
    }
}

// Only the item goes; a selection with the same text stays, and so does the text shown in the box.
bool VXComboData::DeleteItemText(const CWString& strText)
{
    const int nIndex = ComboFindText(items, strText);
    if (nIndex < 0)
        return false;
    items.erase(items.begin() + nIndex);
    return true;
}

// ---- VXComboBox: creation

VXComboBox::VXComboBox() : m_spData(std::make_unique<VXComboData>(this, false))
{
    widthInChars = kComboMinChars;
}

VXComboBox::~VXComboBox()
{
    // The window is destroyed while this class's members still exist, so messages sent during
    // Destroy can still reach m_spData.
    MarkDeleting();
    if (IsWindow())
        Destroy();
}

bool VXComboBox::Create(VXComboBox* pCombo, bool bDropListOnly, UINT nId, bool bInPlace, const VXWndRef& refParent)
{
    if (!pCombo)
        return false;
    // The mode and frame flags are set before the window exists, so that they already hold for
    // messages handled during creation.
    pCombo->dropListOnly = bDropListOnly ? 1 : 0;
    pCombo->readOnly = pCombo->dropListOnly;
    pCombo->frameStyle = kVXEditFramePainted;
    pCombo->selectAllOnFocus = 1;
    return VXEdit::Create(pCombo, refParent, bInPlace, nId, CWString(kVXComboBoxClassName));
}

void VXComboBox::SetData(std::unique_ptr<VXComboData> spData)
{
    if (!spData)
        return;
    // The new data must point at this box before RefreshText reads from it. The former data object
    // is destroyed by the move, and no change notice is sent.
    spData->owner = this;
    m_spData = std::move(spData);
    RefreshText();
}

// ---- Selection and items

void VXComboBox::NotifyParent(UINT nCode)
{
    // The message is sent, not posted, so the parent's handler has run when this returns and may
    // have changed the box. The pointer is converted to VXMessageWnd before it becomes an LPARAM;
    // a receiver must cast it back to that same type.
    if (const HWND hParent = IsWindow() ? ::GetParent(m_hWnd) : nullptr)
        ::SendMessageW(hParent, WM_VX_COMBONOTIFY, nCode, reinterpret_cast<LPARAM>(static_cast<VXMessageWnd*>(this)));
}

void VXComboBox::RefreshText()
{
    // While the user types, the edit's text is the source of the selection, not its view.
    if (refreshing || notifying)
        return;
    refreshing = 1;
    const CWString strText = GetSelectionText();
    if (GetText(0).Compare(strText.View()) != 0) {
        RemoveAllItems();
        AppendItem(strText, 0, kVXEditNotifyNone);
        // The new text is recorded as already reported, since it came from the selection and not
        // from the user.
        lastNotified = strText;
    }
    refreshing = 0;
    Redraw(0);
}

void VXComboBox::SetSelectionText(const CWString& strText, const CWStringArray* pTexts, const CWStringArray* pValues)
{
    CWStringArray aSelection;
    // Empty parts are dropped, so "a;;b" gives two entries and an empty text clears the selection.
    // The notice goes out on every call, even when the selection stays the same.
    aSelection.Split(strText.View(), separator.View(), true, ESplitEmpty::DropAll);
    m_spData->SetContent(aSelection, pTexts, pValues);
    NotifyParent(VXN_CHANGED);
}

void VXComboBox::ClearAll()
{
    const CWStringArray aNone;
    // The empty array is passed as the texts too, which removes the items; a null pointer there
    // would clear only the selection.
    m_spData->SetContent(aNone, &aNone, nullptr);
    NotifyParent(VXN_CHANGED);
}

CWString VXComboBox::GetSelectionText() const
{
    return m_spData->selection.Join(separator.View());
}

int VXComboBox::GetItemCount() const
{
    return m_spData->GetItemCount();
}

int VXComboBox::GetSelectedIndex() const
{
    if (m_spData->selection.GetCount() == 0)
        return -1;
    return ComboFindText(m_spData->items, m_spData->selection[0]);
}

CWString VXComboBox::GetSelectedValue() const
{
    const int nIndex = GetSelectedIndex();
    return nIndex < 0 ? CWString() : m_spData->GetItemValue(nIndex);
}

void VXComboBox::GetSelectedValues(CWStringArray& aValues) const
{
    aValues.RemoveAll();
    for (int i = 0; i < m_spData->selection.GetCount(); ++i) {
        const int nIndex = ComboFindText(m_spData->items, m_spData->selection[i]);
        // Selected texts that match no item are skipped, so the result can be shorter than the
        // selection and its indexes need not line up with it.
        if (nIndex >= 0)
            aValues.Add(m_spData->GetItemValue(nIndex));
    }
}

int VXComboBox::SelectIndex(int nIndex)
{
    // Clearing on an index out of range is relied on by the mouse wheel, which passes the item
    // count to mean "nothing selected".
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        SetSelectionText(CWString());
        return 0;
    }
    SetSelectionText(m_spData->GetItemText(nIndex));
    return 1;
}

bool VXComboBox::SelectValue(const CWString& strValue)
{
    CWStringArray aValues;
    aValues.Add(strValue);
    return SelectValues(aValues);
}

bool VXComboBox::SelectValues(const CWStringArray& aValues)
{
    CWStringArray aSelection;
    bool bAllFound = true;
    for (int i = 0; i < aValues.GetCount(); ++i) {
        const auto it = std::find_if(m_spData->items.begin(), m_spData->items.end(),
                                     [&](const auto& item) { return item.second.Compare(aValues[i].View()) == 0; });
        // A missing value only changes the result: the values that were found are still selected,
        // and if none was, the selection ends up empty. The texts are added as whole entries and
        // are not split at the separator.
        if (it == m_spData->items.end())
            bAllFound = false;
        else
            aSelection.Add(it->first);
    }
    m_spData->SetContent(aSelection, nullptr, nullptr);
    NotifyParent(VXN_CHANGED);
    return bAllFound;
}

// ---- The drop-down

int64_t VXComboBox::NowMs() const
{
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    // Multiplying first keeps the milliseconds: 25,000,000 counts at 10,000,000 per second give
    // 2500.
    return frequency.QuadPart > 0 ? count.QuadPart * 1000 / frequency.QuadPart : 0;
}

bool VXComboBox::ShowDropDown(bool bShow, int nKey)
{
    if (!bShow) {
        if (!dropped)
            return false;
        // This only asks the list to close. The ShowDropDown call that opened it is still waiting
        // in ShowPopup and does the rest: it takes the focus back, reports a change and resets
        // dropped.
        m_spData->ClosePopup();
        Redraw(0);
        return true;
    }
    if (dropped || !IsWindow())
        return false;
    // The box may be released by what runs while the list is open.
    CKeepAlive keepAlive(this);
    const CWString strBefore = GetSelectionText();
    ::SetFocus(m_hWnd);
    // Set before the notice and the popup, so that a nested request to open is refused and the
    // focus moving to the list sends no "lost focus" notice. It stays set until the focus is back
    // and the change has been reported.
    dropped = 1;
    Redraw(0);
    NotifyParent(VXN_COMBO_DROPDOWN);
    if (!customDrop && IsWindow()) {
        bool bCancelled = false;
        m_spData->ShowPopup(VXWndRef::FromWnd(this), nKey, ClientToScreenRect(VXRect(GetClientRect())), bCancelled);
        // The box went away while the list was open, so nothing below may touch its window or tell
        // the parent.
        if (bCancelled || !IsWindow())
            return false;
    }
    ::SetFocus(m_hWnd);
    // AcceptRows changed only the data, so the edit is brought into line first. The comparison
    // with the text from before opening then keeps a close without a new choice from being
    // reported as a change.
    RefreshText();
    if (GetSelectionText().Compare(strBefore.View()) != 0)
        NotifyParent(VXN_CHANGED);
    dropped = 0;
    m_nLastCloseMs = NowMs();
    m_bClosedOnce = true;
    Redraw(0);
    return true;
}

int VXComboBox::OnDropButton()
{
    if (dropped) {
        ShowDropDown(false, -1);
        return 1;
    }
    // The click that closed the list must not open it again at once.
    if (m_bClosedOnce && NowMs() - m_nLastCloseMs < c_nReopenDelayMs)
        return 1;
    ShowDropDown(true, -1);
    return 1;
}

// ---- History

void VXComboBox::LoadHistory(const CWString& strKey)
{
    CSettingsKey key;
    CWStringArray aEntries;
    if (OpenSettingsKey(strKey, key)) {
        const CWStringArray aNames = key.GetValueNames();
        for (int i = 0; i < aNames.GetCount(); ++i) {
            CWString strEntry = key.ReadString(aNames[i]);
            strEntry.Trim();
            if (strEntry.IsNotEmpty())
                aEntries.Add(strEntry);
        }
    }
    // The first entry becomes the selection; SaveHistory writes the current text first. If the key
    // cannot be opened, both lists are empty and the box loses its items and selection.
    CWStringArray aSelection;
    if (aEntries.GetCount() > 0)
        aSelection.Add(aEntries[0]);
    m_spData->SetContent(aSelection, &aEntries, nullptr);
    historyDeletable = 1;
    NotifyParent(VXN_CHANGED);
}

void VXComboBox::SaveHistory(const CWString& strKey)
{
    CSettingsKey key;
    if (!OpenSettingsKey(strKey, key, kSettingsCreate))
        return;
    // Old values go first, otherwise a list that has become shorter would leave its former tail
    // behind under the higher numbers.
    key.RemoveAllValues();
    const CWString strCurrent = GetSelectionText();
    CWStringArray aEntries;
    if (strCurrent.IsNotEmpty())
        aEntries.Add(strCurrent);
    // Items equal to the current text apart from case are left out, as it already stands first:
    // items "b", "a" with "B" current are stored as 0 "B" and 1 "a".
    for (const auto& item : m_spData->items) {
        if (item.first.CompareNoCase(strCurrent.View()) != 0)
            aEntries.Add(item.first);
    }
    for (int i = 0; i < aEntries.GetCount(); ++i) {
        CWString strName;
        strName.SetInt(i);
        key.WriteString(strName, aEntries[i]);
    }
    key.Flush();
}

// ---- The edit's operations

VXSize VXComboBox::GetIdealSize()
{
    if (!m_spData)
        return VXSize(-1, -1);
    // Four average characters are the least width, so an empty box still has room for text. With a
    // widest item of 80 and a scroll bar width of 17 the result is 2 * 5 + 17 + 80 = 107.
    int nWidest = GetAverageCharWidth(nullptr) * kComboMinChars;
    for (const auto& item : m_spData->items)
        nWidest = std::max(nWidest, static_cast<int>(MeasureText(item.first.View()).cx));
    const VXSize edit = VXEdit::GetIdealSize();
    return VXSize(2 * kComboFrameInset + GetSystemMetrics(SM_CXHSCROLL) + nWidest, edit.cy);
}

void VXComboBox::DrawDropArrow(HDC hDC, const VXRect& rc, int nState)
{
    // The arrow scales with the shorter side: a button 17 by 21 gives a half width of 3, so the
    // triangle is 6 wide and reaches from 1 above the centre to 2 below it.
    const int nHalf = std::max(2, std::min(rc.Width(), rc.Height()) / 5);
    const POINT ptCentre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    const POINT aPoints[] = {{ptCentre.x - nHalf, ptCentre.y - nHalf / 2},
                             {ptCentre.x + nHalf, ptCentre.y - nHalf / 2},
                             {ptCentre.x, ptCentre.y + nHalf / 2 + 1}};
    HBRUSH hBrush = CreateSolidBrush(GetSysColor(nState == 3 ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    HGDIOBJ hOldBrush = SelectObject(hDC, hBrush);
    HGDIOBJ hOldPen = SelectObject(hDC, GetStockObject(NULL_PEN));
    Polygon(hDC, aPoints, 3);
    // The brush must be out of the DC before it is deleted, since GDI does not delete a selected
    // object.
    SelectObject(hDC, hOldPen);
    SelectObject(hDC, hOldBrush);
    DeleteObject(hBrush);
}

void VXComboBox::PaintItems(VXDrawContext& dc, VXPoint ptCursor)
{
    VXEdit::PaintItems(dc, ptCursor);
    // The skin's drop button carries its arrow; the plain one gets it drawn over its face.
    if (!dropButton || HasDropButtonPicture() || !dropButton->GetInt(u"Visible", 1) || !dc.GetDC())
        return;
    DrawDropArrow(dc.GetDC(), dropButton->GetRect(), IsEnabled() ? 0 : 3);
}

bool VXComboBox::DrawFrame(VXDrawContext& dc, const VXRect& rc, VXPoint ptCursor)
{
    DrawParentBackground(dc, rc, true);
    // A drop list is hot while it is open or has the focus.
    if (!dropListOnly || !DrawPaintedFrame(dc.GetDC(), rc, dropped || HasFocus()))
        VXEdit::DrawFrame(dc, rc, ptCursor);
    if (!dropListOnly)
        return true;
    // Drop-list mode: the box draws its text and button itself and the edit no text.
    HDC hDC = dc.GetDC();
    const CWString strText = GetSelectionText();
    RECT rcText = GetTextArea().ToRECT();
    HGDIOBJ hOld = SelectObject(hDC, GetNormalFont());
    SetTextColor(hDC, textColor);
    SetBkMode(hDC, TRANSPARENT);
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcText,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(hDC, hOld);
    PaintItems(dc, ptCursor);
    return false;
}

void VXComboBox::OnTextMouseDown(VXPoint pt, const VXEditPos& pos)
{
    if (dropListOnly) {
        OnDropButton();
        return;
    }
    VXEdit::OnTextMouseDown(pt, pos);
}

void VXComboBox::ShowContextMenu(VXPoint ptScreen)
{
    if (!dropListOnly)
        VXEdit::ShowContextMenu(ptScreen);
}

int VXComboBox::OnKeyDown(UINT nKey, int bCtrl, int bShift)
{
    if (dropListOnly) {
        if (nKey == VK_RETURN || nKey == VK_RIGHT || nKey == VK_DOWN) {
            ShowDropDown(true, -1);
            return 1;
        }
        // Virtual key codes of letters equal 'A' to 'Z' whatever the Shift state. The letter is
        // handed on as the opening key, which the open list can read from openKey.
        if (nKey >= 'A' && nKey <= 'Z') {
            ShowDropDown(true, static_cast<int>(nKey));
            return 1;
        }
    } else if (nKey == VK_DOWN) {
        ShowDropDown(true, -1);
        return 1;
    }
    return VXEditModel::OnKeyDown(nKey, bCtrl, bShift);
}

int VXComboBox::NotifyChanged()
{
    if (notifying)
        return 1;
    // While the flag is set, RefreshText returns at once. Typing "a;" makes the selection "a", and
    // without the flag the edit would be rewritten to "a" and lose the separator. It also ends a
    // nested call that the parent's handler may cause.
    notifying = 1;
    SetSelectionText(GetText(0));
    notifying = 0;
    return VXEdit::NotifyChanged();
}

int VXComboBox::GetAutoCompleteList(std::vector<CWString>& aList)
{
    aList.clear();
    for (const auto& item : m_spData->items)
        aList.push_back(item.first);
    return 1;
}

void VXComboBox::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    const int nSelected = GetSelectedIndex();
    if (!dropListOnly && nSelected < 0) {
        VXEdit::OnMouseWheel(nDelta, ptClient);
        return;
    }
    const int nCount = GetItemCount();
    // No selection counts as the place after the last item. With three items that is 3: a step of
    // -1 selects item 2, and a step of 1 is clamped to 3, which SelectIndex takes as "clear". At
    // item 0 a step of -1 stays there, yet notice 1 is sent again.
    const int nCurrent = nSelected < 0 ? nCount : nSelected;
    // The wheel delta is a signed 16-bit number carried in an unsigned one: 0xFF88 is -120, toward
    // the user, and moves down the list.
    const int nStep = static_cast<int16_t>(static_cast<uint16_t>(nDelta)) < 0 ? 1 : -1;
    SelectIndex(std::clamp(nCurrent + nStep, 0, nCount));
}

void VXComboBox::OnKillFocus(const VXWndRef& refReceiving)
{
    VXEdit::OnKillFocus(refReceiving);
    // The focus also leaves for the box's own list or menu; the parent hears of it only when
    // neither is open.
    if (!dropped && !menuShowing)
        NotifyParent(VXN_COMBO_KILLFOCUS);
}

LRESULT VXComboBox::OnGetDlgCode()
{
    // Without these codes a dialog would keep the arrow keys and Return for its own navigation,
    // and OnKeyDown could not open the list with them.
    return kComboDlgCodes;
}
