// Tagging mode of a category pane: the check states of the values over the files to tag,
// the "New " row, and assigning or removing a value on a click or a drop.

#include <optional>
#include <utility>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/CollectCategoryValues.h"
#include "library/root/HVDB.h"
#include "platform/window/Paint.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "ui/main/panes/CategoryPaneWnd.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/transfer/DragSource.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr intptr_t kUpdateAfterTagging = 2;

} // namespace

int CCategoryPaneWnd::GetCheckState(const VXViewItem* pItem) const
{
    const auto it = m_mapChecks.find(CCategoryPaneItem::ValueOf(pItem));
    return it == m_mapChecks.end() ? kPaneCheckNone : it->second;
}

void CCategoryPaneWnd::RefreshCheckStates()
{
    m_mapChecks.clear();
    const CMediaInfoArray* pFiles = m_pPanes ? m_pPanes->GetFilesToTag() : nullptr;
    const bool bTagging = m_pPanes && m_pPanes->GetTaggingMode();
    SetShowChecks((bTagging && pFiles && IsEditableCategory()) || (m_pPanes && m_pPanes->GetCheckBoxMode()) ? 1 : 0);
    if (!bTagging || GetItemCount() == 0) {
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
        return;
    }
    std::unordered_map<std::u16string, uint32_t> mapCounts;
    if (pFiles) {
        CBrowserCategoryValueArray aCounted;
        CollectValues(*m_spCategory, aCounted, *pFiles, false, kNoAllRow, CWString(), false);
        for (const CBrowserCategoryValue* pValue : aCounted)
            mapCounts[CCategoryValueSet::FoldedKey(*m_spCategory, pValue)] = pValue->GetCount();
    }
    RefreshItemChecks(GetRoot(), mapCounts, pFiles ? pFiles->GetCount() : 0);
    AddNewRow();
    ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

void CCategoryPaneWnd::RefreshItemChecks(VXViewItem* pParent,
                                         const std::unordered_map<std::u16string, uint32_t>& mapCounts, int nFiles)
{
    for (int i = 0; pParent && i < pParent->GetChildCount(); ++i) {
        VXViewItem* pItem = pParent->GetChild(i);
        const CBrowserCategoryValue* pValue = CCategoryPaneItem::ValueOf(pItem);
        if (!pValue || IsSpecialOfClass(pValue, kValueClassAll))
            continue;
        int nState = kPaneCheckUnchecked;
        if (!IsSpecialOfClass(pValue, kValueClassNewRow)) {
            const auto it = mapCounts.find(CCategoryValueSet::FoldedKey(*m_spCategory, pValue));
            const uint32_t nCount = it == mapCounts.end() ? 0 : it->second;
            if (nCount == kValueNotCounted)
                nState = kPaneCheckNone;
            else if (nFiles > 0 && nCount >= static_cast<uint32_t>(nFiles))
                nState = kPaneCheckChecked;
            else if (nCount > 0)
                nState = kPaneCheckGrayed;
        }
        m_mapChecks[pValue] = nState;
        // The list draws checked (1), partly checked (2) and clear (0).
        pItem->SetCheckBits(nState == kPaneCheckChecked ? 1 : nState == kPaneCheckGrayed ? 2 : 0);
        RefreshItemChecks(pItem, mapCounts, nFiles);
    }
}

void CCategoryPaneWnd::AddNewRow()
{
    for (int i = 0; i < GetRoot()->GetChildCount(); ++i) {
        VXViewItem* pItem = GetRoot()->GetChild(i);
        if (IsSpecialOfClass(CCategoryPaneItem::ValueOf(pItem), kValueClassNewRow)) {
            if (!m_pPanes->GetFilesToTag())
                SetCaretItem(pItem, 1, 0);
            return;
        }
    }
    if (!m_pPanes->GetFilesToTag() || !IsEditableCategory())
        return;
    const CWString strText = u"New " + m_spCategory->GetDisplayName(CWString(), 0);
    CBrowserCategoryValue* pValue = m_aValues.NewValue(strText, CWString(), kValueNewRow, 0);
    if (!pValue)
        return;
    m_aValues.Append(pValue);
    InsertItemWithText(nullptr, strText, -1, reinterpret_cast<VXItemData>(pValue));
    m_mapChecks[pValue] = kPaneCheckUnchecked;
}

namespace {

SPaneTaggingDialogs& PaneTaggingDialogs()
{
    static SPaneTaggingDialogs s_dialogs;
    return s_dialogs;
}

} // namespace

void SetPaneTaggingDialogs(SPaneTaggingDialogs dialogs)
{
    PaneTaggingDialogs() = std::move(dialogs);
}

const SPaneTaggingDialogs& GetPaneTaggingDialogs()
{
    return PaneTaggingDialogs();
}

bool CCategoryPaneWnd::ConfirmTagging()
{
    if (m_pPanes->GetTaggingConfirmed())
        return true;
    if (const auto& fnInstructions = PaneTaggingDialogs().fnInstructions) {
        if (!fnInstructions(GetHwnd()))
            return false;
        m_pPanes->SetTaggingMode(true);
        m_pPanes->SetTaggingConfirmed(true);
        return true;
    }
    const int nAnswer = AskMessageBox(
        Translate(u"In tagging mode a click on a value gives it to the selected files, and a click on a checked value "
                  u"takes it away from them."),
        Translate(u"Tagging Mode"), MB_OKCANCEL, IDOK);
    if (nAnswer != IDOK)
        return false;
    m_pPanes->SetTaggingConfirmed(true);
    return true;
}

bool CCategoryPaneWnd::AskNewValue(CWString& strValue)
{
    CWString strTyped;
    if (const auto& fnNewValue = PaneTaggingDialogs().fnNewValue) {
        // An empty value names the pane's current level; at the top there is nothing to assign.
        if (!fnNewValue(GetHwnd(), m_spCategory->GetDatabase(), m_spCategory->GetField(), strTyped) ||
            (strTyped.IsEmpty() && m_strBasePath.IsEmpty()))
            return false;
        strValue = m_strBasePath + strTyped;
        return true;
    }
    const CWString strName = m_spCategory->GetDisplayName(CWString(), 0);
    if (AskForText(strTyped, strName + u":", u"New " + strName, CWString()) != IDOK || strTyped.IsEmpty())
        return false;
    strValue = m_strBasePath + strTyped;
    return true;
}

bool CCategoryPaneWnd::GetTargetValue(const VXViewItem* pItem, CWString& strValue)
{
    const CBrowserCategoryValue* pValue = CCategoryPaneItem::ValueOf(pItem);
    if (!pValue)
        return false;
    if (IsSpecialOfClass(pValue, kValueClassNewRow))
        return AskNewValue(strValue);
    if (IsSpecialOfClass(pValue, kValueClassAll)) {
        strValue = m_strBasePath;
        return true;
    }
    strValue = GetValuePath(m_strBasePath, pValue, m_spCategory->GetLevelSeparator());
    return true;
}

void CCategoryPaneWnd::ToggleTag(VXViewItem* pItem)
{
    const CBrowserCategoryValue* pValue = CCategoryPaneItem::ValueOf(pItem);
    const CMediaInfoArray* pFilesToTag = m_pPanes ? m_pPanes->GetFilesToTag() : nullptr;
    if (!pValue || !pFilesToTag || IsSpecialOfClass(pValue, kValueClassAll) || !ConfirmTagging())
        return;
    const int nState = GetCheckState(pItem);
    CWString strValue;
    if (nState == kPaneCheckNone || !GetTargetValue(pItem, strValue))
        return;
    CMediaInfoArray files(*pFilesToTag);
    ApplyValue(files, strValue, nState == kPaneCheckChecked ? CATEGORY_EDIT_REMOVE : CATEGORY_EDIT_ASSIGN);
}

bool CCategoryPaneWnd::IsPlainField() const
{
    if (m_spCategory->GetKind() != BROWSER_CATEGORY_FIELD)
        return false;
    HVDB* pDatabase = m_spCategory->GetDatabase();
    CScopedLock lock(pDatabase->GetLock());
    const CLibraryField* pField = pDatabase->GetFieldArray()->FindField(m_spCategory->GetField());
    return pField && pField->m_nDataType != TypeList;
}

// ---- Drops: files dropped on a value get it (tagging mode, editable values only)

bool CCategoryPaneWnd::AcceptsDropOn(const VXViewItem* pItem, const CTransferData& transfer) const
{
    const CBrowserCategoryValue* pValue = CCategoryPaneItem::ValueOf(pItem);
    if (!pValue || !m_pPanes || !m_pPanes->GetTaggingMode() || !IsEditableCategory())
        return false;
    if (IsSpecialOfClass(pValue, kValueClassNewRow))
        return true;
    // A move inside this pane of a tree category may go to the top ("All").
    if (IsSpecialOfClass(pValue, kValueClassAll))
        return IsTree() && transfer.m_hSourceWnd == GetHwnd();
    return m_spCategory->CanEdit(pValue, false);
}

int CCategoryPaneWnd::FillTransferChoices(CTransferData& transfer)
{
    transfer.ClearActions();
    if (!AcceptsDropOn(GetDragItem(), transfer))
        return 1;
    // A payload of our own holds library files; anything else comes from another program.
    if (transfer.m_bFilled)
        transfer.SetCopyOnly();
    else
        transfer.AddAction(kDropActionTagAndImport, kDropEffectCopy);
    return 1;
}

int CCategoryPaneWnd::ConfirmTransfer(CTransferData& transfer)
{
    m_optDropValue.reset();
    VXViewItem* pItem = GetDragItem();
    CWString strValue;
    if (!AcceptsDropOn(pItem, transfer) || !GetTargetValue(pItem, strValue) || !ConfirmValueChange(strValue))
        return 0;
    m_optDropValue = strValue;
    return 1;
}

int CCategoryPaneWnd::ExecuteTransfer(CTransferData& transfer)
{
    if (!AcceptsDropOn(GetDragItem(), transfer))
        return 0;
    // The files of an import are read (and taken into the library) only once it is chosen.
    const bool bImport = transfer.IsDropAction(kDropActionTagAndImport);
    CMediaInfoArray* pFiles = transfer.GetFiles();
    if (transfer.m_bQuery)
        return bImport || (pFiles && pFiles->GetCount() > 0) ? 1 : 0;
    const std::optional<CWString> optValue = std::exchange(m_optDropValue, std::nullopt);
    if (!optValue || !pFiles || pFiles->GetCount() == 0)
        return 0;
    CMediaInfoArray files(*pFiles);
    return WriteValue(files, *optValue, CATEGORY_EDIT_ASSIGN) ? 1 : 0;
}

int CCategoryPaneWnd::GetDropFileMode(CTransferData&)
{
    return kDropFilesMedia;
}

bool CCategoryPaneWnd::ApplyValue(CMediaInfoArray& files, const CWString& strGiven, int nMode)
{
    if (files.GetCount() == 0 || !IsEditableCategory())
        return false;
    // A field of one value loses it by being emptied; lists and playlists drop the entry.
    CWString strValue = strGiven;
    if (nMode == CATEGORY_EDIT_REMOVE && IsPlainField()) {
        nMode = CATEGORY_EDIT_ASSIGN;
        strValue.Empty();
    }
    return ConfirmValueChange(strValue) && WriteValue(files, strValue, nMode);
}

bool CCategoryPaneWnd::ConfirmValueChange(const CWString& strValue)
{
    CWStringArray aFields;
    aFields.Add(m_spCategory->GetDisplayName(CWString(), 0));
    CWStringArray aValues;
    aValues.Add(strValue);
    return ConfirmTrackDataChange(aFields, aValues);
}

bool CCategoryPaneWnd::WriteValue(CMediaInfoArray& files, const CWString& strValue, int nMode)
{
    if (files.GetCount() == 0 || !IsEditableCategory() ||
        !ApplyCategoryValue(*m_spCategory, files, nMode, strValue, nullptr))
        return false;
    RefreshCheckStates();
    SendHVCommandArgs(HVC_UPDATE_VIEW, kUpdateAfterTagging, -1, nullptr, 0, GetHwnd());
    return true;
}
