/*
 * Keeps the entries of a toolbar in the settings store and readies them for display. Loading reads
 * the numbered texts of one kind, or takes the owner's defaults when there is no settings name or
 * the version differs; both ways end in a validation that drops refused entries and renews the
 * remaining texts. Saving gathers text mode, version and entries and replaces the key's values in
 * one go. The owner pointer is used throughout, so the toolbar window must be alive during these
 * calls.
 */
#include "ui/framework/kit/ToolbarItemList.h"

#include <vector>

#include "core/CharCase.h"
#include "core/NumberText.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/kit/ToolbarWnd.h"

namespace {

constexpr int kStoredFormatVersion = 1;

CWString StoreKeyPath(const CWString& strName)
{
    return CWString(kToolbarStoreKey) + u"\\" + strName;
}

CWString IndexName(int nIndex)
{
    CWString strName;
    strName.SetInt(nIndex);
    return strName;
}

} // namespace

VXToolbarItem::VXToolbarItem(int nType, int nCommand, const CWString& strParameter, int nIcon, const CWString& strLabel,
                             const CWString& strTooltip, DWORD dwFlags)
    : m_nType(nType),
      m_strLabel(strLabel),
      m_nCommand(nCommand),
      m_strParameter(strParameter),
      m_nIcon(nIcon),
      m_dwFlags(dwFlags),
      m_strTooltip(strTooltip)
{
}

// A parameter that is not a number gives 0, so callers cannot tell it from a real 0.
int VXToolbarItem::GetParameterValue() const
{
    return static_cast<int>(ParseSettingNumber(m_strParameter).value_or(0));
}

// The order of the tokens is the format: ParseStoredText reads them back by position, so both must
// change together and with a new format number. Tooltip, rectangle and state are not written,
// since they are worked out again at run time.
CWString VXToolbarItem::ToStoredText() const
{
    CWString strText;
    strText.AppendCountedInt(kStoredFormatVersion);
    strText.AppendCountedInt(m_nType);
    strText.AppendCountedToken(m_strLabel.View());
    strText.AppendCountedInt(m_nCommand);
    strText.AppendCountedToken(m_strParameter.View());
    strText.AppendCountedInt(m_nIcon);
    strText.AppendCountedInt(static_cast<int>(m_dwFlags));
    return strText;
}

bool VXToolbarItem::ParseStoredText(const CWString& strText)
{
    // The token reader checks every stated length against the text's end: a damaged value
    // reads defaults from the damaged token on, never past the text.
    int nPos = 0;
    // The default 0 differs from the format number, so a text whose first token cannot be read is
    // refused here, before a member is assigned.
    if (strText.ReadCountedInt(nPos, 0) != kStoredFormatVersion)
        return false;
    m_nType = strText.ReadCountedInt(nPos, 0);
    m_strLabel = strText.ReadCountedToken(nPos);
    m_nCommand = strText.ReadCountedInt(nPos, 0);
    m_strParameter = strText.ReadCountedToken(nPos);
    m_nIcon = strText.ReadCountedInt(nPos, 0);
    m_dwFlags = static_cast<DWORD>(strText.ReadCountedInt(nPos, 0));
    return true;
}

CWString GetToolbarKindName(int nKind)
{
    switch (nKind) {
    case BarKindTop:
        return u"Top";
    case BarKindBottom:
        return u"Bottom";
    default:
        return CWString();
    }
}

int ReadToolbarTextMode(int nKind)
{
    // The path kind has no settings name, so it must be answered before the name test, which would
    // give it 0.
    if (nKind == BarKindPath)
        return 1;
    const CWString strName = GetToolbarKindName(nKind);
    if (strName.IsEmpty())
        return 0;
    CSettingsKey key;
    OpenSettingsKey(StoreKeyPath(strName), key);
    return key.ReadInt(kToolbarTextModeValue, 0);
}

void WriteToolbarTextMode(int nKind, int nMode)
{
    const CWString strName = GetToolbarKindName(nKind);
    if (strName.IsEmpty())
        return;
    CSettingsKey key;
    if (OpenSettingsKey(StoreKeyPath(strName), key, kSettingsCreate))
        key.WriteInt(kToolbarTextModeValue, nMode);
}

void VXToolbarItemList::Load(int nKind)
{
    RemoveAll();
    const CWString strName = m_pOwner->GetSettingsName(nKind);
    if (strName.IsEmpty()) {
        LoadDefaults(nKind);
        return;
    }
    CSettingsKey key;
    OpenSettingsKey(StoreKeyPath(strName), key);
    const CWString strStored = key.ReadString(kToolbarVersionValue);
    // Both versions are compared as parsed numbers, not as text. A difference discards the whole
    // stored layout, including what the user arranged.
    if (ParseVersionNumber(strStored) != ParseVersionNumber(m_pOwner->GetSettingsVersion())) {
        // Save opens the same key for writing, so the reading handle is given up first.
        key.Close();
        LoadDefaults(nKind);
        Save(nKind);
        return;
    }
    for (int i = 0;; ++i) {
        const CWString strText = key.ReadString(IndexName(i));
        // The first missing or empty number ends the list, which is why Save numbers entries
        // without gaps. A text of another format is merely skipped: with "1" unreadable, "0" and
        // "2" still load.
        if (strText.IsEmpty())
            break;
        VXToolbarItem item;
        if (item.ParseStoredText(strText))
            Add(std::move(item));
    }
    Validate();
}

bool VXToolbarItemList::Save(int nKind)
{
    const CWString strName = m_pOwner->GetSettingsName(nKind);
    if (strName.IsEmpty())
        return false;
    // The text mode lives in the key whose values are all replaced below; it is read first and
    // written back, or saving the layout would lose it.
    const int nTextMode = ReadToolbarTextMode(nKind);
    std::vector<CRegistryKeyNode::SNamedValue> aValues;
    aValues.push_back({kToolbarTextModeValue, SRegistryValue::FromDword(static_cast<uint32_t>(nTextMode))});
    aValues.push_back({kToolbarVersionValue, SRegistryValue::FromString(m_pOwner->GetSettingsVersion())});
    int nStored = 0;
    for (const VXToolbarItem& item : *this) {
        // The chevron belongs to the current window width, not to the layout. The counter advances
        // only for stored entries, so A, chevron, B become "0" and "1".
        if (item.m_nType != ItemOverflow)
            aValues.push_back({IndexName(nStored++), SRegistryValue::FromString(item.ToStoredText())});
    }
    CSettingsKey key;
    return OpenSettingsKey(StoreKeyPath(strName), key, kSettingsCreate) && key.ReplaceAllValues(std::move(aValues));
}

void VXToolbarItemList::LoadDefaults(int nKind)
{
    m_pOwner->FillDefaultItems(*this, nKind);
    Validate();
}

void VXToolbarItemList::Validate()
{
    m_strUsedMnemonics.Empty();
    // Going backwards, a removal shifts only entries already checked. The reference must not be
    // used after RemoveAt.
    for (int i = GetCount() - 1; i >= 0; --i) {
        const VXToolbarItem& item = (*this)[i];
        bool bKeep = true;
        if (item.m_nType == ItemCommand)
            bKeep = m_pOwner->IsCommandItemAvailable(item) != 0;
        else if (item.m_nType == ItemMenu)
            bKeep = m_pOwner->IsMenuItemAvailable(item) != 0;
        if (!bKeep)
            RemoveAt(i);
    }
    for (int i = 0; i < GetCount(); ++i)
        UpdateItemTexts(i);
    // Mnemonics claimed in this pass do not block labels assigned outside it.
    m_strUsedMnemonics.Empty();
}

void VXToolbarItemList::UpdateItemTexts(int nIndex)
{
    if (!IsValidIndex(nIndex))
        return;
    VXToolbarItem& item = (*this)[nIndex];
    // An empty answer from the owner keeps the present label and tooltip. Otherwise the label
    // keeps its "&" mark and the tooltip goes without it.
    if (item.m_nType == ItemMenu || item.m_nType == ItemMenuButton) {
        const CWString strText = m_pOwner->GetMenuItemText(item);
        if (strText.IsNotEmpty()) {
            item.m_strLabel = strText;
            item.m_strTooltip = strText;
            item.m_strTooltip.Remove(u'&');
        }
    } else if (item.m_nType == ItemCommand) {
        const CWString strText = m_pOwner->GetCommandItemText(item);
        if (strText.IsEmpty())
            return;
        // The last tab parts the name from the shortcut: "Open...\tCtrl+O" gives the label "Open"
        // and the tooltip "Open... (Ctrl+O)". Trailing dots are cut from the label only.
        const int nTab = strText.ReverseFind(u'\t');
        if (nTab < 0) {
            item.m_strLabel = strText;
            item.m_strTooltip = strText;
            return;
        }
        const CWString strBefore = strText.Left(nTab);
        item.m_strLabel = strBefore;
        item.m_strLabel.TrimRightSet(u".");
        item.m_strTooltip = strBefore + u" (" + strText.MidFrom(nTab + 1) + u")";
    } else {
        item.m_strTooltip = item.m_strLabel;
    }
}

void VXToolbarItemList::AssignMnemonic(const CWString& strLabel, CWString& strOut, int nKey)
{
    int nChosen = 0;
    for (int i = 0; i < strLabel.GetLength(); ++i) {
        if (m_strUsedMnemonics.Find(ToUpperUnit(strLabel[i])) < 0) {
            nChosen = i;
            break;
        }
    }
    const char16_t chMnemonic = strLabel.IsEmpty() ? u'\0' : ToUpperUnit(strLabel[nChosen]);
    if (chMnemonic != u'\0') {
        m_strUsedMnemonics += chMnemonic;
        m_pOwner->RegisterMnemonic(chMnemonic, nKey);
    }
    strOut = strLabel.Left(nChosen) + u"&" + strLabel.MidFrom(nChosen);
}

// Label, icon and flags do not count, so an entry still matches after its text was renewed.
int VXToolbarItemList::Find(const VXToolbarItem& item) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const VXToolbarItem& other = (*this)[i];
        if (other.m_nType == item.m_nType && other.m_nCommand == item.m_nCommand &&
            other.m_strParameter == item.m_strParameter)
            return i;
    }
    return -1;
}

void VXToolbarItemList::RemoveAt(int nIndex)
{
    if (IsValidIndex(nIndex))
        RemoveAtOne(nIndex);
}

void VXToolbarItemList::RemoveOverflowItems()
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        if ((*this)[i].m_nType == ItemOverflow)
            RemoveAt(i);
    }
}
