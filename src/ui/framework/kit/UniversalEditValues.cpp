/*
 * Moves values into and out of the in-place editor, branching on its kind. Incoming values are
 * joined into one text: the edit and combo kinds take it as it is, while the tag kind parses it
 * and rebuilds the list's rows. The row checks reach the tag kind's edit line through
 * SyncEditFromChecks, and GetValues reads that line back, turning to the rows only when it shows
 * the varies marker. Check state 1 means checked, 2 greyed.
 */
#include "ui/framework/kit/UniversalEditValues.h"

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/ItemViewLayout.h"

namespace {

constexpr int kEditValuesTagKind = 3;

bool EditValuesIsComboKind(int nKind)
{
    return nKind == 2 || nKind == 4 || nKind == 5 || nKind == 6;
}

CWStringArray EditValuesSplit(const CWString& strText, const CWString& strSeparator)
{
    CWStringArray a;
    a.Split(strText.View(), strSeparator.View(), true, ESplitEmpty::DropAll);
    return a;
}

CWStringArray EditValuesRowsInState(VXItemView& rows, int nState)
{
    CWStringArray a;
    for (VXViewItem* p = rows.NextItem(nullptr, 0, 0); p; p = rows.NextItem(p, 0, 0)) {
        if (p->GetCheckBits() == nState)
            a.Add(p->GetText(0));
    }
    return a;
}

} // namespace

// The stored handle can outlive its window, hence the IsWindow test before the lookup. A kit
// object that is no item view also gives null, so callers must test the result.
VXItemView* GetVXEditFrameTagRows(const VXEditFrame& frame)
{
    const HWND hList = frame.GetListHwnd();
    if (!hList || !::IsWindow(hList))
        return nullptr;
    return dynamic_cast<VXItemView*>(KitObjectFromHandle(hList));
}

// Checked tags a and b with greyed tag c are stored as version 1, "a;b" and "c".
// ParseVXTagListValue refuses any other version, so the number must change in both functions
// together.
CWString MakeVXTagListValue(const CWStringArray& aChecked, const CWStringArray& aGreyed)
{
    CXmlPropertyHolder holder;
    holder.SetInt(kVXTagListVersion, 1);
    holder.SetString(kVXTagListChecked, aChecked.Join(u";"));
    holder.SetString(kVXTagListGreyed, aGreyed.Join(u";"));
    return holder.ToXml();
}

bool ParseVXTagListValue(const CWString& strValue, const CWString& strSeparator, CWStringArray& aChecked,
                         CWStringArray& aGreyed)
{
    // Cleared before any test, so a false return leaves both lists empty. A holder without a
    // version reads as 0 and is refused.
    aChecked.RemoveAll();
    aGreyed.RemoveAll();
    CXmlPropertyHolder holder;
    if (strValue.IsEmpty() || !holder.FromXml(strValue) || holder.GetValue(kVXTagListVersion, 0) != 1)
        return false;
    aChecked = EditValuesSplit(holder.Get(kVXTagListChecked), strSeparator);
    aGreyed = EditValuesSplit(holder.Get(kVXTagListGreyed), strSeparator);
    return true;
}

void VXEditFrame::SetValues(const CWStringArray& aValues, const CWStringArray* pAllTags)
{
    const CWString strText = aValues.Join(separator.View());
    const int nKind = GetKind();
    if (nKind == 0 || nKind == 1) {
        SetValueText(strText);
        if (nKind == 0 && GetEdit())
            GetEdit()->SelectAll();
        return;
    }
    if (EditValuesIsComboKind(nKind)) {
        SetValueText(strText);
        if (pAllTags && GetCombo())
            GetCombo()->SetSelectionText(strText, pAllTags);
        return;
    }
    if (nKind != kEditValuesTagKind || !pAllTags)
        return;
    CWStringArray aChecked;
    CWStringArray aGreyed;
    VXItemView* pRows = GetVXEditFrameTagRows(*this);
    // A value that does not parse, such as an empty one, leaves the present rows untouched.
    if (!pRows || !ParseVXTagListValue(strText, separator, aChecked, aGreyed))
        return;
    VXItemViewUpdate update(*pRows);
    pRows->DeleteAllItems();
    VXViewItem* pLastTop = nullptr;
    for (const CWString& strTag : *pAllTags) {
        if (strTag.IsEmpty())
            continue;
        // Matching ignores case, and a tag in both lists counts as checked. With all tags a, b, c,
        // d, checked c and greyed a, row a goes in first and c after it, ahead of b and d. A tag
        // missing from all tags gets no row.
        const int nState = aChecked.ContainsNoCase(strTag.View()) ? 1 : aGreyed.ContainsNoCase(strTag.View()) ? 2 : 0;
        if (nState == 0) {
            pRows->InsertItemWithText(nullptr, strTag);
            continue;
        }
        // Checked and greyed tags come first, in the order of all tags.
        const intptr_t nPosition = pLastTop ? reinterpret_cast<intptr_t>(pLastTop) : kItemInsertFirst;
        pLastTop = pRows->InsertItemWithText(nullptr, strTag, -1, 0, nPosition);
        if (pLastTop)
            pRows->SetItemCheck(pLastTop, nState);
    }
    pRows->MarkDirty(kDirtyChecks);
}

void VXEditFrame::SetValueText(const CWString& strText, const CWStringArray* pAllTags)
{
    CWStringArray aValues;
    if (strText.IsNotEmpty())
        aValues.Add(strText);
    SetValues(aValues, pAllTags);
}

CWStringArray VXEditFrame::GetValues() const
{
    CWStringArray aValues;
    const int nKind = GetKind();
    // An edit gives exactly one value, even an empty one, and its text is not split again: a and b
    // set with separator ";" read back as the single value "a;b".
    if (nKind == 0 || nKind == 1) {
        aValues.Add(GetEdit() ? GetEdit()->GetText(0) : CWString());
        return aValues;
    }
    if (EditValuesIsComboKind(nKind)) {
        const CWString strText = GetValueText();
        if (strText.IsNotEmpty())
            aValues.Add(strText);
        return aValues;
    }
    if (nKind != kEditValuesTagKind)
        return aValues;
    const CWString strLine = GetEdit() ? GetEdit()->GetText(0) : CWString();
    VXItemView* pRows = GetVXEditFrameTagRows(*this);
    // The marker is no tag text, so the tags come from the rows, which alone tell checked from
    // greyed. Otherwise the line itself, typed changes included, is the checked list and nothing
    // is greyed.
    if (strLine == kVXTagListVaries && pRows) {
        aValues.Add(MakeVXTagListValue(EditValuesRowsInState(*pRows, 1), EditValuesRowsInState(*pRows, 2)));
        return aValues;
    }
    CXmlPropertyHolder holder;
    holder.SetInt(kVXTagListVersion, 1);
    holder.SetString(kVXTagListChecked, strLine);
    holder.SetString(kVXTagListGreyed, CWString());
    aValues.Add(holder.ToXml());
    return aValues;
}

CWString VXEditFrame::GetJoinedValues() const
{
    return GetValues().Join(separator.View());
}

void VXEditFrame::AppendValues(CWStringArray& aValues) const
{
    aValues.Append(GetValues());
}

void VXEditFrame::SetSeparator(const CWString& strSeparator)
{
    separator = strSeparator;
    // The combo box has a separator of its own, which must follow the editor's.
    if (VXComboBox* pCombo = GetCombo())
        pCombo->separator = strSeparator;
}

void VXEditFrame::SyncEditFromChecks()
{
    VXEdit* pEdit = GetEdit();
    VXItemView* pRows = GetVXEditFrameTagRows(*this);
    if (!pEdit || !pRows)
        return;
    CWStringArray aChecked;
    bool bGreyed = false;
    // One greyed row decides the line, so the walk stops there and the tags gathered so far are
    // not used. Rows a checked, b clear, c checked give "a;c"; with b greyed the line is the
    // marker GetValues looks for.
    for (VXViewItem* p = pRows->NextItem(nullptr, 0, 0); p && !bGreyed; p = pRows->NextItem(p, 0, 0)) {
        const int nState = p->GetCheckBits();
        if (nState == 2)
            bGreyed = true;
        else if (nState == 1)
            aChecked.Add(p->GetText(0));
    }
    pEdit->SetText(bGreyed ? CWString(kVXTagListVaries) : aChecked.Join(u";"), kVXEditNotifyNone);
    pEdit->EnableWindow(true);
}

void VXEditFrame::OnAddTag()
{
    VXItemView* pRows = GetVXEditFrameTagRows(*this);
    CWString strTag;
    const int nAnswer = AskForText(strTag, Translate(CWString(u"Please enter a new Tag Name.")),
                                   Translate(CWString(u"Adding Tag")), CWString());
    if (nAnswer == IDOK && pRows) {
        VXItemViewUpdate update(*pRows);
        if (VXViewItem* pItem = pRows->InsertItemWithText(nullptr, strTag, -1, 0, kItemInsertFirst))
            pRows->SetItemCheck(pItem, 1);
        // The new row is at the top, so scroll up to show it, keeping the horizontal position.
        if (auto* pLayout = dynamic_cast<VXListItemView*>(pRows))
            pLayout->SetScrollPosition(pLayout->GetScrollX(), 0);
        pRows->MarkDirty(kDirtyChecks);
    }
    if (const HWND hList = GetListHwnd(); hList && ::IsWindow(hList))
        ::SetFocus(hList);
}
