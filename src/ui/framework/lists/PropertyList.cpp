/*
 * Shows settings as a tree of rows, where a separated path names both a row and its groups. The
 * maps keyed by path hold the values, kinds, labels and ranges; the tree items are a view of them,
 * tied back by a map from item to path. A click or key goes through RunRowAction, which changes
 * the value, opens a menu or starts an editor, then redraws texts and pictures through RefreshRows
 * and tells the parent window through Notify. Rows are added first and LoadRows is called
 * afterwards to expand them and supply the pictures. Values reach the settings only when
 * SaveBoundSettings is called.
 */
#include "ui/framework/lists/PropertyList.h"

#include <algorithm>

#include "core/NumberText.h"
#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "ui/framework/lists/ItemDrawing.h"

namespace {

// Accepts a whole number with an optional sign and blanks around it: " +5 " passes, while "-",
// "3.5" and an empty text do not.
bool PropertyListIsNumber(const CWString& strText)
{
    CWString str = strText;
    str.Trim();
    const std::u16string_view sv = str.View();
    size_t n = 0;
    if (n < sv.size() && (sv[n] == u'-' || sv[n] == u'+'))
        ++n;
    if (n == sv.size())
        return false;
    return std::all_of(sv.begin() + static_cast<ptrdiff_t>(n), sv.end(),
                       [](char16_t ch) { return ch >= u'0' && ch <= u'9'; });
}

// Packs the tick and the text into one value, the flag first. PropertyListReadCheckEdit must read
// them in the same order.
CWString PropertyListCheckEditValue(int bChecked, const CWString& strText)
{
    CWString str;
    str.AppendCountedInt(bChecked ? 1 : 0);
    str.AppendCountedToken(strText.View());
    return str;
}

void PropertyListReadCheckEdit(const CWString& strValue, int& bChecked, CWString& strText)
{
    int nPos = 0;
    bChecked = strValue.ReadCountedInt(nPos, 0);
    strText = strValue.ReadCountedToken(nPos);
}

// A label that is a format ("Volume (-100%% to 100%%): %s%%"): the value for "%s" and "%"
// for "%%", as printf would give it.
CWString FillLabelPattern(const CWString& strPattern, const CWString& strValue)
{
    CWString strText;
    // One pass from left to right, and the inserted value is not scanned again: a "%s" inside the
    // value stays as typed. A "%" before any other character, or at the end, is copied as it is.
    for (int i = 0; i < strPattern.GetLength(); ++i) {
        if (strPattern[i] == u'%' && i + 1 < strPattern.GetLength() && strPattern[i + 1] == u's') {
            strText += strValue;
            ++i;
        } else if (strPattern[i] == u'%' && i + 1 < strPattern.GetLength() && strPattern[i + 1] == u'%') {
            strText += u"%";
            ++i;
        } else {
            strText += CWString(strPattern.View().substr(static_cast<size_t>(i), 1));
        }
    }
    return strText;
}

// The "OptionsTree" pictures, 16 x 16 each: 0-1 unused, 2-3 check box off/on, 4-5 radio
// off/on, 6 command, 7 drop-down, 8 edit.
HIMAGELIST PropertyListMakeImages()
{
    constexpr int kSize = 16;
    constexpr int kCount = 9;
    // Every row list shows the same pictures: drawn once, each list gets its own image list.
    static const HBITMAP s_hStrip = MakeDrawnStrip(kSize, kCount, [](HDC hDC) {
        const HPEN hPen = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
        const HBRUSH hWhite = CreateSolidBrush(RGB(255, 255, 255));
        const HBRUSH hDark = CreateSolidBrush(RGB(64, 64, 64));
        const HGDIOBJ hOldPen = SelectObject(hDC, hPen);
        const HGDIOBJ hOldBrush = SelectObject(hDC, hWhite);
        for (int i = 2; i <= 3; ++i) {
            const int x = i * kSize;
            Rectangle(hDC, x + 2, 2, x + 14, 14);
            if (i == 3)
                FillSolidRect(hDC, VXRect(x + 5, 5, x + 11, 11), RGB(64, 64, 64));
        }
        for (int i = 4; i <= 5; ++i) {
            const int x = i * kSize;
            SelectObject(hDC, hWhite);
            Ellipse(hDC, x + 2, 2, x + 14, 14);
            if (i == 5) {
                SelectObject(hDC, hDark);
                Ellipse(hDC, x + 5, 5, x + 11, 11);
            }
        }
        SelectObject(hDC, hDark);
        const POINT aCommand[] = {{6 * kSize + 5, 3}, {6 * kSize + 12, 8}, {6 * kSize + 5, 13}};
        Polygon(hDC, aCommand, 3);
        const POINT aDrop[] = {{7 * kSize + 3, 6}, {7 * kSize + 13, 6}, {7 * kSize + 8, 11}};
        Polygon(hDC, aDrop, 3);
        FillSolidRect(hDC, VXRect(8 * kSize + 2, 11, 8 * kSize + 14, 13), RGB(64, 64, 64));
        FillSolidRect(hDC, VXRect(8 * kSize + 7, 2, 8 * kSize + 9, 11), RGB(64, 64, 64));
        // A GDI object must not be deleted while it is selected into a device context, so the old
        // pen and brush go back in first.
        SelectObject(hDC, hOldBrush);
        SelectObject(hDC, hOldPen);
        DeleteObject(hWhite);
        DeleteObject(hDark);
        DeleteObject(hPen);
    });
    return MakeImageListFromStrip(kSize, kCount, s_hStrip);
}

} // namespace

VXPropertyList::VXPropertyList()
{
    editable = 1;
    // A click on an edit row opens its editor at once; no second click is waited for.
    clickToEdit = 0;
    topFontWeightPercent = 150;
}

VXPropertyList::~VXPropertyList()
{
    // The strings sent to the parent belong to this list until here; a receiver must not free
    // them.
    for (BSTR bstr : m_abstrSent)
        SysFreeString(bstr);
    // The base class must not keep a handle that is about to be destroyed. An image list set from
    // elsewhere is left alone.
    if (listImages == m_hOptionsImages)
        listImages = nullptr;
    if (m_hOptionsImages)
        ImageList_Destroy(m_hOptionsImages);
}

void VXPropertyList::OnDestroying()
{
    // An editor that was supplied but not yet taken by CreateEditor goes before the base class
    // tears the window down.
    customEditor.reset();
    VXTreeListCtrl::OnDestroying();
}

// ---------------------------------------------------------------------------------------
// Adding rows

int VXPropertyList::AddRow(const CWString& strKind, const CWString& strPath, const CWString& strValue,
                           VXViewItem* pInsertAfter, int bDropDown)
{
    int nKind = eVXPropertyCheck;
    CWString strStoredKind = strKind;
    if (strKind.IsEmpty()) {
        nKind = eVXPropertyCheck;
    } else if (strKind == u"COMMAND") {
        nKind = eVXPropertyCommand;
    } else if (strKind.StartsWith(u"COMMAND LIST", ECase::Sensitive)) {
        nKind = eVXPropertyCommandList;
    } else if (strKind.StartsWith(u"MULTISELECT", ECase::Sensitive)) {
        nKind = eVXPropertyMultiSelect;
    } else if (strKind == u"EDIT") {
        nKind = eVXPropertyEdit;
    } else if (strKind == u"CHECK EDIT") {
        nKind = eVXPropertyCheckEdit;
    } else {
        // A text that is none of the keywords is itself the list of choices, such as
        // "Off|Low|High"; bDropDown decides whether it becomes one row with a menu or a group of
        // radio rows.
        nKind = bDropDown ? eVXPropertyChoice : eVXPropertyRadioGroup;
    }
    // Only the part after the first bar is stored, so GetChoices can split it directly: "COMMAND
    // LIST|Copy|Move" has its bar at index 12 and leaves "Copy|Move". Without a bar there are no
    // choices.
    if (nKind == eVXPropertyCommandList || nKind == eVXPropertyMultiSelect) {
        const int nBar = strKind.Find(u'|');
        strStoredKind = nBar >= 0 ? strKind.MidFrom(nBar + 1) : CWString();
    }
    m_mapKinds[strPath] = strStoredKind;
    m_mapValues[strPath] = strValue;
    // Without a window there is no tree to add to, but the value and kind are already stored and
    // can be read with GetValue.
    if (!GetHwnd())
        return 1;

    // The 1 keeps the last path component out of the groups, since that component becomes the row
    // itself.
    VXViewItem* pGroup = AddGroupRows(strPath, 1, pInsertAfter);
    VXViewItem* pParent = pGroup == GetRoot() ? nullptr : pGroup;
    // The position is the address of the item to insert after. It counts only while that item is
    // still in the tree and has the same parent; otherwise the row goes last.
    const intptr_t nPosition = pInsertAfter && ValidateItem(pInsertAfter) && pInsertAfter->m_pParent == pGroup
                                   ? reinterpret_cast<intptr_t>(pInsertAfter)
                                   : kItemInsertLast;
    VXItemViewUpdate update(*this);
    VXViewItem* pRow = InsertItemWithText(pParent, LastComponent(strPath), -1, nKind, nPosition);
    if (!pRow)
        return 1;
    m_mapPaths[pRow] = strPath;
    if (nKind == eVXPropertyRadioGroup) {
        const CWStringArray aChoices = GetChoices(strPath);
        for (int i = 0; i < aChoices.GetCount(); ++i) {
            // The option's index sits above the kind, from bit 8: option 2 adds 0x200, and (data
            // >> 8) & 0xFF gives 2 again. That mask leaves room for indexes up to 255.
            VXViewItem* pOption = InsertItemWithText(pRow, aChoices[i], -1,
                                                     eVXPropertyRadioOption | (static_cast<VXItemData>(i) << 8));
            if (pOption)
                m_mapPaths[pOption] = strPath;
        }
        ExpandItem(pRow, 1, 0);
    }
    return 1;
}

int VXPropertyList::AddEditRow(const CWString& strPath, const CWString& strValue)
{
    return AddRow(u"EDIT", strPath, strValue);
}

int VXPropertyList::AddNumberEditRow(const CWString& strPath, int nValue, int nMinimum, int nMaximum)
{
    // Two zeros mean no range. A range is applied when an edit is committed, not to the value
    // given here.
    if (nMinimum != 0 || nMaximum != 0)
        SetRowRange(strPath, nMinimum, nMaximum);
    return AddRow(u"EDIT", strPath, IntToText(nValue));
}

int VXPropertyList::AddCheckEditRow(const CWString& strPath, int bChecked, const CWString& strText)
{
    return AddRow(u"CHECK EDIT", strPath, PropertyListCheckEditValue(bChecked, strText));
}

int VXPropertyList::AddCheckEditSettingRow(const CWString& strPath, int nSettingId, int bDefaultChecked)
{
    int bChecked = bDefaultChecked;
    CWString strText;
    // The setting holds the same packed flag and text as the row's value. Without settings the row
    // starts with the default tick and an empty text.
    if (m_pSettings) {
        const CWString strSetting = m_pSettings->GetSettingText(nSettingId);
        int nPos = 0;
        bChecked = strSetting.ReadCountedInt(nPos, bDefaultChecked);
        strText = strSetting.ReadCountedToken(nPos);
    }
    m_mapSettingIds[strPath] = nSettingId;
    return AddCheckEditRow(strPath, bChecked, strText);
}

int VXPropertyList::AddCommandRow(const CWString& strPath)
{
    // A command's value is its caption, which GetDisplayText returns unchanged.
    return AddRow(u"COMMAND", strPath, LastComponent(strPath));
}

int VXPropertyList::AddCommandListRow(const CWString& strPath, const CWString& strChoices, VXViewItem* pInsertAfter)
{
    return AddRow(CWString(u"COMMAND LIST|") + strChoices, strPath, LastComponent(strPath), pInsertAfter);
}

int VXPropertyList::AddMultiSelectRow(const CWString& strPath, const CWStringArray& aChoices,
                                      const CWStringArray& aChosen)
{
    // Choices go into the kind and the chosen entries into the value, both joined with "|", so an
    // entry must not contain that character.
    return AddRow(CWString(u"MULTISELECT|") + aChoices.Join(u"|"), strPath, aChosen.Join(u"|"));
}

int VXPropertyList::AddNumberRow(const CWString& strPath, int nValue, const CWString& strKind, VXViewItem* pInsertAfter,
                                 int bDropDown)
{
    return AddRow(strKind, strPath, IntToText(nValue), pInsertAfter, bDropDown);
}

int VXPropertyList::AddChoiceSettingRow(const CWString& strPath, int nSettingId, const CWString& strChoices,
                                        VXViewItem* pInsertAfter, int bDropDown)
{
    const int nValue = m_pSettings ? m_pSettings->GetSettingInt(nSettingId) : 0;
    // Remembering the id is what makes SaveBoundSettings write this row back.
    m_mapSettingIds[strPath] = nSettingId;
    return AddNumberRow(strPath, nValue, strChoices, pInsertAfter, bDropDown);
}

// Walks down the path, reusing groups that exist and adding those that don't. With "/" as
// separator, "A/B/C" and nTrailing 1 give two groups, "A" and "A/B", and the second is returned. A
// path without groups returns the root; without a window the result is null.
VXViewItem* VXPropertyList::AddGroupRows(const CWString& strPath, int nTrailing, VXViewItem* pInsertAfter)
{
    if (!GetHwnd())
        return nullptr;
    CWStringArray aParts;
    // Empty parts are dropped, so a doubled or leading separator makes no nameless group.
    aParts.Split(strPath.View(), m_strSeparator.View(), false, ESplitEmpty::DropAll);
    const int nGroups = aParts.GetCount() - nTrailing;
    VXViewItem* pParent = GetRoot();
    CWString strSoFar;
    VXItemViewUpdate update(*this);
    for (int i = 0; i < nGroups; ++i) {
        strSoFar = i == 0 ? aParts[i] : strSoFar + m_strSeparator + aParts[i];
        VXViewItem* pGroup = FindChildByText(pParent, aParts[i]);
        if (!pGroup) {
            const intptr_t nPosition = pInsertAfter && ValidateItem(pInsertAfter) && pInsertAfter->m_pParent == pParent
                                           ? reinterpret_cast<intptr_t>(pInsertAfter)
                                           : kItemInsertLast;
            // NewItem reads this flag to create a heading instead of an ordinary item, so it is
            // set around this one insertion only.
            m_bAddingGroups = 1;
            pGroup = InsertItemWithText(pParent == GetRoot() ? nullptr : pParent, aParts[i], -1, eVXPropertyGroup,
                                        nPosition);
            m_bAddingGroups = 0;
            // When a group can't be inserted, the deepest one reached is returned and the row
            // lands there.
            if (!pGroup)
                return pParent;
            m_mapPaths[pGroup] = strSoFar;
        }
        pParent = pGroup;
    }
    return pParent;
}

VXViewItem* VXPropertyList::NewItem(VXViewItem* pParentHint)
{
    if (m_bAddingGroups)
        return new VXHeadingItem(this);
    return VXTreeListCtrl::NewItem(pParentHint);
}

// ---------------------------------------------------------------------------------------
// Values

CWString VXPropertyList::GetValue(const CWString& strPath) const
{
    const auto it = m_mapValues.find(strPath);
    return it == m_mapValues.end() ? CWString() : it->second;
}

CWStringArray VXPropertyList::GetChoices(const CWString& strPath) const
{
    CWStringArray aChoices;
    const auto it = m_mapKinds.find(strPath);
    // Kinds without choices, such as "EDIT", would come back as a single entry; the callers ask
    // only for rows that have choices.
    if (it != m_mapKinds.end())
        aChoices.Split(it->second.View(), u"|", false, ESplitEmpty::NoItemForEmptyText);
    return aChoices;
}

CWString VXPropertyList::LastComponent(const CWString& strPath) const
{
    CWStringArray aParts;
    aParts.Split(strPath.View(), m_strSeparator.View(), false, ESplitEmpty::DropAll);
    return aParts.GetLastOrEmpty();
}

// Returns 0 only when the path has no stored value. With bChoiceText, a choice row gives the text
// behind its index: "2" with "Off|Low|High" gives "High". An index outside the choices gives an
// empty text but still returns 1.
int VXPropertyList::GetRowValueText(const CWString& strPath, CWString& strValue, int bChoiceText) const
{
    const auto it = m_mapValues.find(strPath);
    if (it == m_mapValues.end()) {
        strValue.Empty();
        return 0;
    }
    strValue = it->second;
    const VXViewItem* pRow = FindRowByPath(strPath);
    const int nKind = GetRowKind(pRow);
    if (bChoiceText && (nKind == eVXPropertyChoice || nKind == eVXPropertyRadioGroup)) {
        const CWStringArray aChoices = GetChoices(strPath);
        const int nIndex = ParseLeadingInt(it->second.View());
        strValue = nIndex >= 0 && nIndex < aChoices.GetCount() ? aChoices[nIndex] : CWString();
    }
    return 1;
}

int VXPropertyList::GetRowValueNumber(const CWString& strPath) const
{
    return ParseLeadingInt(GetValue(strPath).View());
}

int VXPropertyList::GetCheckEditValue(const CWString& strPath, int& bChecked, CWString& strText) const
{
    PropertyListReadCheckEdit(GetValue(strPath), bChecked, strText);
    return 1;
}

void VXPropertyList::SetRowValueText(const CWString& strPath, const CWString& strValue, int bRefresh)
{
    // Stores the value without telling the parent; callers that act for the user call Notify
    // themselves. Several values can be set with bRefresh 0 and shown together by the last one.
    m_mapValues[strPath] = strValue;
    if (bRefresh)
        RefreshRows();
}

void VXPropertyList::SetRowValueNumber(const CWString& strPath, int nValue, int bRefresh)
{
    SetRowValueText(strPath, IntToText(nValue), bRefresh);
}

void VXPropertyList::SetRowRange(const CWString& strPath, int nMinimum, int nMaximum)
{
    m_mapMinimums[strPath] = nMinimum;
    m_mapMaximums[strPath] = nMaximum;
}

void VXPropertyList::SetRowLabel(const CWString& strPath, const CWString& strLabel)
{
    // The new label appears at the next RefreshRows. The special text c_pszNoLabel makes a choice
    // row show its choice alone.
    m_mapLabels[strPath] = strLabel;
}

VXViewItem* VXPropertyList::FindRowByPath(const CWString& strPath) const
{
    // In tree order, so a radio group is found before the options that share its path.
    for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0)) {
        if (GetRowPath(p).CompareNoCase(strPath.View()) == 0)
            return p;
    }
    return nullptr;
}

CWString VXPropertyList::GetRowPath(const VXViewItem* pItem) const
{
    const auto it = m_mapPaths.find(pItem);
    return it == m_mapPaths.end() ? CWString() : it->second;
}

void VXPropertyList::SaveBoundSettings()
{
    if (!m_pSettings)
        return;
    for (const auto& [strPath, nId] : m_mapSettingIds) {
        const CWString strValue = GetValue(strPath);
        // Text that reads as a whole number is saved as a number, anything else as text. An empty
        // value writes nothing.
        if (PropertyListIsNumber(strValue))
            m_pSettings->SetSettingInt(nId, ParseLeadingInt(strValue.View()));
        else if (strValue.IsNotEmpty())
            m_pSettings->SetSettingText(nId, strValue);
    }
}

void VXPropertyList::ClearRows()
{
    // Labels and ranges are kept: they belong to paths, so a row added again under the same path
    // picks them up.
    m_mapValues.clear();
    m_mapSettingIds.clear();
    m_mapKinds.clear();
    m_mapPaths.clear();
    DeleteAllItems();
}

void VXPropertyList::RemoveEmptyGroups()
{
    VXItemViewUpdate update(*this);
    // Deleting a row ends the walk, because the next item can't be found from a deleted one. A
    // removal can also leave the parent group empty, so the tree is searched again until a pass
    // removes nothing.
    for (bool bRemoved = true; bRemoved;) {
        bRemoved = false;
        for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0)) {
            if (GetRowKind(p) == eVXPropertyGroup && p->GetChildCount() == 0) {
                DeleteItem(p);
                bRemoved = true;
                break;
            }
        }
    }
}

void VXPropertyList::OnItemRemoved(VXViewItem* pItem)
{
    // The map is keyed by the item's address. A stale entry would give its path to a later item
    // created at the same address.
    m_mapPaths.erase(pItem);
    VXTreeListCtrl::OnItemRemoved(pItem);
}

int VXPropertyList::DeleteAllItems()
{
    // Drops the items' paths but keeps values and kinds, which ClearRows removes as well.
    m_mapPaths.clear();
    return VXTreeListCtrl::DeleteAllItems();
}

// ---------------------------------------------------------------------------------------
// Loading and display

void VXPropertyList::LoadRows(const CWStringArray* pExpand, const CWStringArray* pCollapse)
{
    {
        VXItemViewUpdate update(*this);
        // Keeps OnItemExpanded from refreshing all rows after each expansion; one refresh follows
        // at the end.
        m_bExpandingForLoad = true;
        for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0)) {
            if (p->GetChildCount() == 0)
                continue;
            const CWString strPath = GetRowPath(p);
            // Without a list every parent row opens. With one, a row opens when some entry starts
            // with its path, so the entry "A/B" opens both "A" and "A/B".
            bool bExpand = !pExpand;
            for (int i = 0; pExpand && !bExpand && i < pExpand->GetCount(); ++i)
                bExpand = (*pExpand)[i].StartsWith(strPath.View(), ECase::Insensitive);
            if (bExpand)
                ExpandItem(p, 1, 0);
        }
        // Runs after the expansion, so a path named in both lists ends up closed. Separators at
        // the end of an entry are cut first, since row paths have none there.
        for (int i = 0; pCollapse && i < pCollapse->GetCount(); ++i) {
            CWString strEntry = (*pCollapse)[i];
            strEntry.TrimRightSet(m_strSeparator.View());
            for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0)) {
                if (GetRowPath(p).CompareNoCase(strEntry.View()) == 0)
                    ExpandItem(p, 0, 0);
            }
        }
        m_bExpandingForLoad = false;
        // The image list is made once and reused when the rows are loaded again.
        if (!m_hOptionsImages)
            m_hOptionsImages = PropertyListMakeImages();
        listImages = m_hOptionsImages;
        RefreshRows();
    }
    if (VXViewItem* pFirst = GetItemByIndex(0)) {
        SelectItem(pFirst, 0, 1, 1, 0);
        EnsureItemVisible(pFirst, 0, 0);
    }
}

// A radio option compares its own index with the group's value, so exactly the option whose index
// is stored shows as on. Groups and the heading row of a radio group get -1, no picture.
int VXPropertyList::GetRowImage(int nKind, int nOption, const CWString& strValue, const CWString& strGroupValue)
{
    switch (nKind) {
    case eVXPropertyCheck:
        return ParseLeadingInt(strValue.View()) != 0 ? 3 : 2;
    case eVXPropertyRadioOption:
        return ParseLeadingInt(strGroupValue.View()) == nOption ? 5 : 4;
    case eVXPropertyCommand:
        return 6;
    case eVXPropertyChoice:
    case eVXPropertyCommandList:
    case eVXPropertyMultiSelect:
        return 7;
    case eVXPropertyEdit:
        return 8;
    case eVXPropertyCheckEdit: {
        int bChecked = 0;
        CWString strText;
        PropertyListReadCheckEdit(strValue, bChecked, strText);
        return bChecked ? 3 : 2;
    }
    default:
        return -1;
    }
}

// Builds the text a row shows from its path, value and label. An empty result means the row keeps
// the text it has, as RefreshRows skips it. A label set for the path replaces the whole text,
// value included.
CWString VXPropertyList::GetDisplayText(VXViewItem* pItem) const
{
    const int nKind = GetRowKind(pItem);
    if (nKind == eVXPropertyRadioOption)
        return CWString();
    const CWString strPath = GetRowPath(pItem);
    const CWString strValue = GetValue(strPath);
    const auto itLabel = m_mapLabels.find(strPath);
    const CWString strLabel = itLabel == m_mapLabels.end() ? CWString() : itLabel->second;
    const bool bNoLabel = strLabel == c_pszNoLabel;
    if (strLabel.IsNotEmpty() && !bNoLabel)
        return strLabel;
    CWString strText = LastComponent(strPath);
    switch (nKind) {
    case eVXPropertyEdit:
        // A name with "%s" is a pattern: "Volume: %s%%" with "80" shows "Volume: 80%". Other names
        // get the value after a colon.
        if (strText.Find(u"%s") >= 0)
            strText = FillLabelPattern(strText, strValue);
        else
            strText += CWString(u": ") + strValue;
        return strText;
    case eVXPropertyCheckEdit: {
        int bChecked = 0;
        CWString strEdit;
        PropertyListReadCheckEdit(strValue, bChecked, strEdit);
        // The text of a check row appears only where its name has a "%s"; there is no colon form
        // here.
        return FillLabelPattern(strText, strEdit);
    }
    case eVXPropertyChoice: {
        const CWStringArray aChoices = GetChoices(strPath);
        const int nIndex = ParseLeadingInt(strValue.View());
        CWString strChoice = nIndex >= 0 && nIndex < aChoices.GetCount() ? aChoices[nIndex] : CWString();
        // A choice may contain the path separator; with "/" as separator, "Front/Rear" is shown as
        // "Front - Rear".
        strChoice.Replace(m_strSeparator.View(), u" - ");
        return bNoLabel ? strChoice : strText + u": " + strChoice;
    }
    case eVXPropertyMultiSelect: {
        CWStringArray aChosen;
        aChosen.Split(strValue.View(), u"|", false, ESplitEmpty::NoItemForEmptyText);
        return strText + u": " + aChosen.Join(u"; ");
    }
    case eVXPropertyCommand:
    case eVXPropertyCommandList:
        return strValue;
    default:
        return CWString();
    }
}

void VXPropertyList::RefreshRows()
{
    VXItemViewUpdate update(*this);
    bool bChanged = false;
    for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0)) {
        const CWString strText = GetDisplayText(p);
        // Only real differences are written, so a refresh that changes nothing causes no new
        // layout.
        if (strText.IsNotEmpty() && strText != p->GetText(0)) {
            p->SetText(strText, 0);
            bChanged = true;
        }
        const CWString strPath = GetRowPath(p);
        // The same value serves as the row's and the group's, because options share their group's
        // path. The shifted bits are the option index stored by AddRow.
        const int nImage = GetRowImage(GetRowKind(p), static_cast<int>((p->m_nData >> 8) & 0xFF), GetValue(strPath),
                                       GetValue(strPath));
        if (nImage != p->m_nImage) {
            p->m_nImage = nImage;
            bChanged = true;
        }
    }
    if (bChanged)
        MarkDirty(kDirtyLayout);
}

int VXPropertyList::OnItemExpanded(VXViewItem* pItem, int bExpand)
{
    // The base class goes first, so the refresh sees the row in its new state.
    const int nResult = VXTreeListCtrl::OnItemExpanded(pItem, bExpand);
    if (!m_bExpandingForLoad)
        RefreshRows();
    return nResult;
}

// ---------------------------------------------------------------------------------------
// Input

void VXPropertyList::Notify(int nCode, const CWString& strPath)
{
    const BSTR bstr = AllocSysString(strPath);
    // A posted message is read after this method has returned, so the string must outlive the
    // call. It is kept here and freed in the destructor.
    m_abstrSent.push_back(bstr);
    const HWND hWnd = GetHwnd();
    const HWND hParent = hWnd ? ::GetParent(hWnd) : nullptr;
    if (!hParent)
        return;
    // The opening notice is sent and waited for, because CreateEditor looks for the parent's
    // editor right after it. The others are posted, so the parent handles them after the click or
    // key has finished.
    if (nCode == kVXPropertyNoticeEditorOpening)
        ::SendMessageW(hParent, WM_VX_PROPERTYNOTIFY, static_cast<WPARAM>(nCode), reinterpret_cast<LPARAM>(bstr));
    else
        ::PostMessageW(hParent, WM_VX_PROPERTYNOTIFY, static_cast<WPARAM>(nCode), reinterpret_cast<LPARAM>(bstr));
}

int VXPropertyList::HandleKey(UINT nKey, int bIsChar)
{
    if (nKey != VK_SPACE && nKey != VK_RETURN)
        return VXTreeListCtrl::HandleKey(nKey, bIsChar);
    if (IsInputLocked())
        return 0;
    // One key press can arrive both as a key and as a character. The action runs for the key; the
    // character is reported as handled so that it does nothing more.
    if (!bIsChar) {
        VXViewItem* pItem = GetFirstSelectedItem(0);
        // Space counts as a click on the picture and Return as one on the text: on a check row
        // with text, Space flips the tick and Return opens the editor.
        if (pItem && !pItem->HasFlag(kItemDisabled))
            RunRowAction(pItem, nKey == VK_SPACE);
    }
    return 1;
}

int VXPropertyList::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    if (!pItem || pItem->HasFlag(kItemDisabled))
        return 1;
    if (IsInputLocked()) {
        ::SetFocus(GetHwnd());
        return 1;
    }
    VXItemParts parts;
    // Measured before the base class handles the click, which may scroll or change the rows.
    const bool bOnImage = GetItemParts(*this, pItem, parts) && VXRect::PtInRect(&parts.image, pt.x, pt.y);
    // Handling the click can destroy the window or remove the item, so this object is held and
    // both are checked again before the row acts.
    CKeepAlive keep(this);
    // The lower levels' click first, so opening an editor is the last thing the click does.
    const int nResult = VXTreeListCtrl::OnItemClick(pItem, pt);
    if (GetHwnd() && IsItemInTree(pItem))
        RunRowAction(pItem, bOnImage);
    return nResult;
}

// Carries out what a row does when chosen and returns 0 for kinds without an action, such as
// groups. Where the click fell matters only for a check row with text.
int VXPropertyList::RunRowAction(VXViewItem* pItem, bool bOnImage)
{
    const int nKind = GetRowKind(pItem);
    const CWString strPath = GetRowPath(pItem);
    switch (nKind) {
    case eVXPropertyCheck:
        SetRowValueNumber(strPath, GetRowValueNumber(strPath) == 0 ? 1 : 0, 1);
        Notify(kVXPropertyNoticeChanged, strPath);
        return 1;
    case eVXPropertyRadioOption: {
        const int nOption = static_cast<int>((pItem->m_nData >> 8) & 0xFF);
        // Choosing the option that is already on changes nothing and sends no notice.
        if (GetValue(strPath) != IntToText(nOption)) {
            SetRowValueNumber(strPath, nOption, 1);
            Notify(kVXPropertyNoticeChanged, strPath);
        }
        return 1;
    }
    case eVXPropertyCommand:
        Notify(kVXPropertyNoticeCommand, strPath);
        return 1;
    case eVXPropertyChoice:
    case eVXPropertyCommandList:
    case eVXPropertyMultiSelect:
        RunChoiceMenu(pItem, strPath, nKind);
        return 1;
    case eVXPropertyEdit:
        // Must be set before editing begins, since GetEditText and CreateEditor take their text
        // from it.
        m_strEditText = GetValue(strPath);
        BeginEditItem(pItem, 0, 0);
        return 1;
    case eVXPropertyCheckEdit: {
        EnsureItemVisible(pItem, 0, 0);
        int bChecked = 0;
        CWString strText;
        PropertyListReadCheckEdit(GetValue(strPath), bChecked, strText);
        if (bOnImage) {
            // Flips the tick and packs the unchanged text back with it.
            SetRowValueText(strPath, PropertyListCheckEditValue(!bChecked, strText), 1);
            Notify(kVXPropertyNoticeChanged, strPath);
            return 1;
        }
        m_strEditText = strText;
        BeginEditItem(pItem, 0, 0);
        return 1;
    }
    default:
        return 0;
    }
}

VXRect VXPropertyList::GetRowScreenRect(VXViewItem* pItem)
{
    // The menu is placed in screen coordinates, so both corners of the row are converted from
    // client coordinates.
    const VXItemRect rc = GetItemRect(pItem, 1, 1, 0);
    POINT aPoints[2] = {{static_cast<LONG>(rc.left), static_cast<LONG>(rc.top)},
                        {static_cast<LONG>(rc.right), static_cast<LONG>(rc.bottom)}};
    ::ClientToScreen(GetHwnd(), &aPoints[0]);
    ::ClientToScreen(GetHwnd(), &aPoints[1]);
    return VXRect(aPoints[0].x, aPoints[0].y, aPoints[1].x, aPoints[1].y);
}

void VXPropertyList::RunChoiceMenu(VXViewItem* pItem, const CWString& strPath, int nKind)
{
    const uint64_t nNow = GetTickCount64();
    // The click that closes an open menu can also land on its row; within this time it must not
    // open the menu again. The flag lets the very first menu open whatever the clock says.
    if (m_bHadMenu && nNow - m_nLastMenuTime <= c_nMenuReopenMs)
        return;
    const CWStringArray aChoices = GetChoices(strPath);
    const CWString strValue = GetValue(strPath);
    CWStringArray aSelection;
    if (nKind == eVXPropertyMultiSelect)
        aSelection.Split(strValue.View(), u"|", false, ESplitEmpty::NoItemForEmptyText);
    // -1 matches no entry, so a command list opens without a mark.
    const int nCurrent = nKind == eVXPropertyChoice ? ParseLeadingInt(strValue.View()) : -1;

    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), this);
    for (int i = 0; i < aChoices.GetCount(); ++i) {
        DWORD dwFlags = 0;
        if (nKind == eVXPropertyMultiSelect)
            dwFlags = kVXMenuToggle | (aSelection.ContainsNoCase(aChoices[i].View()) ? kVXMenuChecked : 0);
        else if (i == nCurrent)
            dwFlags = kVXMenuChecked;
        pRoot->AddItem(c_nFirstMenuId + i, aChoices[i], dwFlags);
    }
    const VXRect rcRow = GetRowScreenRect(pItem);
    // An anchor without width or height, at the row's lower left corner, where the menu opens.
    const VXRect rcAnchor(rcRow.left, rcRow.bottom, rcRow.left, rcRow.bottom);

    CKeepAlive keep(this);
    // Points at the local selection while the menu is open, so OnItemToggled can edit it. It must
    // be cleared before this method returns.
    m_pOpenSelection = nKind == eVXPropertyMultiSelect ? &aSelection : nullptr;
    int nId = -1;
    if (menuTracker) {
        nId = menuTracker(menu, rcAnchor);
    } else {
        VXMenuResult result;
        bool bDestroyed = false;
        menu.Track(result, rcAnchor, &bDestroyed);
        // A destroyed menu leaves no usable result; -1 is turned away by the range check below.
        nId = bDestroyed ? -1 : result.m_nId;
    }
    m_pOpenSelection = nullptr;
    // Taken after the menu has closed, as the wait runs from closing and not from opening.
    m_nLastMenuTime = GetTickCount64();
    m_bHadMenu = true;
    if (!GetHwnd())
        return;

    // Ticks were collected while the menu was open, so they are applied however it was closed, and
    // the returned id is not looked at.
    if (nKind == eVXPropertyMultiSelect) {
        SetRowValueText(strPath, aSelection.Join(u"|"), 1);
        Notify(kVXPropertyNoticeChanged, strPath);
        return;
    }
    // Undoes the numbering given when the entries were added: c_nFirstMenuId + 2 is choice 2. Ids
    // below the first, which include a cancelled menu's -1, or past the last choice do nothing.
    const int nIndex = nId - c_nFirstMenuId;
    if (nId < c_nFirstMenuId || nId > c_nFirstMenuId + 999 || nIndex >= aChoices.GetCount())
        return;
    if (nKind == eVXPropertyChoice) {
        SetRowValueNumber(strPath, nIndex, 1);
        Notify(kVXPropertyNoticeChanged, strPath);
    } else {
        // A command list keeps no chosen value. The parent gets the row's path with the choice
        // added as one more component, such as "File/Export/PDF" for "PDF" under "File/Export".
        Notify(kVXPropertyNoticeCommandListEntry, strPath + m_strSeparator + aChoices[nIndex]);
    }
}

// Nothing to add here, as RunChoiceMenu fills the menu before it is shown.
void VXPropertyList::Populate(VXMenuResult&)
{
}

void VXPropertyList::OnItemToggled(VXMenuItem* pItem)
{
    // No open selection means the menu is not a multiple choice, and its entries are not toggled.
    if (!m_pOpenSelection || !pItem)
        return;
    if (pItem->flags & kVXMenuChecked) {
        pItem->flags &= ~kVXMenuChecked;
        m_pOpenSelection->RemoveValue(pItem->text.View(), ECase::Insensitive);
    } else {
        pItem->flags |= kVXMenuChecked;
        // New entries go to the end, so the saved value lists them in the order they were ticked,
        // not in the order of the choices.
        m_pOpenSelection->Add(pItem->text);
    }
}

// ---------------------------------------------------------------------------------------
// Cell editing

int VXPropertyList::CanEdit(const VXItemList& items, int)
{
    if (items.empty())
        return 0;
    // The first item stands for the whole list here, as in CreateEditor and CommitEdit.
    const int nKind = GetRowKind(items.front());
    return editable && (nKind == eVXPropertyEdit || nKind == eVXPropertyCheckEdit) ? 1 : 0;
}

CWString VXPropertyList::GetEditText(VXViewItem*, int)
{
    // For a check row this is the bare text, without the packed tick.
    return m_strEditText;
}

VXWndPtr<VXEditFrame> VXPropertyList::CreateEditor(const VXItemList& items, int)
{
    if (items.empty())
        return nullptr;
    // Clears an editor left from an earlier opening, so one found after the notice was supplied
    // for this row. The parent may set it while the notice runs; otherwise a plain edit frame is
    // made.
    customEditor.reset();
    Notify(kVXPropertyNoticeEditorOpening, GetRowPath(items.front()));
    if (customEditor)
        return std::move(customEditor);
    auto spEditor = MakeVXWnd<VXEditFrame>(false);
    if (!spEditor->Create(VXWndRef::FromWnd(this), 0))
        return nullptr;
    spEditor->SetValueText(m_strEditText);
    return spEditor;
}

int VXPropertyList::CommitEdit(const VXItemList& items, int, const CWString& strText)
{
    if (items.empty())
        return 0;
    VXViewItem* pItem = items.front();
    const int nKind = GetRowKind(pItem);
    if (nKind != eVXPropertyEdit && nKind != eVXPropertyCheckEdit)
        return 0;
    const CWString strPath = GetRowPath(pItem);
    CWString strNew = strText;
    const auto itMin = m_mapMinimums.find(strPath);
    const auto itMax = m_mapMaximums.find(strPath);
    // A range applies only when both limits are known, and the result is then written as a plain
    // number, so "+7" becomes "7".
    if (itMin != m_mapMinimums.end() && itMax != m_mapMaximums.end()) {
        int nValue = 0;
        if (PropertyListIsNumber(strText)) {
            // With 0 to 100, "250" becomes 100. The upper limit is raised to at least the lower
            // one, because std::clamp is undefined for reversed limits; 5 to 3 always gives 5.
            nValue = std::clamp(ParseLeadingInt(strText.View()), itMin->second, std::max(itMin->second, itMax->second));
        } else if (nKind == eVXPropertyEdit) {
            // Text that is no number brings back the number stored before: "abc" over 40 leaves
            // 40.
            nValue = GetRowValueNumber(strPath);
        } else {
            int bChecked = 0;
            CWString strOld;
            PropertyListReadCheckEdit(GetValue(strPath), bChecked, strOld);
            nValue = ParseLeadingInt(strOld.View());
        }
        strNew = IntToText(nValue);
    }
    // Committing a text also ticks the row's check box, whatever its state was before.
    m_mapValues[strPath] = nKind == eVXPropertyEdit ? strNew : PropertyListCheckEditValue(1, strNew);
    RefreshRows();
    // Comes after the value is stored, so a parent that reads it on this notice gets the new one.
    Notify(kVXPropertyNoticeEdited, strPath);
    return 1;
}
