/*
 * Shows the file types in a grouped list with an editing pane below it, and hands the result to
 * the settings array on OK. The page edits its own copies, so the array keeps its values until
 * OnOK passes them back, saves and applies them. The list and the pane share pointers to those
 * copies: a selection change sends the selected types to the pane, and an edit in the pane makes
 * the list redraw from the same objects. Windows are made in OnInitialize and OnCreateChildren,
 * and each OnDestroy takes down its children before calling the base.
 */
#include "ui/main/options/FileTypesPage.h"

#include <algorithm>

#include "platform/controls/ListView.h"
#include "system/associations/FileTypeSettings.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/LayoutRect.h"

namespace {

struct SFileTypeColumn {
    const char16_t* pszHeader;
    int nWidth;
};
// The position in this table is the column number that GetCellText switches on, so reordering
// entries means reordering its cases too.
constexpr SFileTypeColumn kFileTypesColumns[] = {
    {u"File Type", 260}, {u"File Association", 110}, {u"Playback Method", 220}};
// LVS_SHOWSELALWAYS keeps the selected rows marked while the focus is in the pane, where the user
// edits exactly those rows.
constexpr DWORD kFileTypesListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
constexpr int kFileTypesButtonWidth = 140;
constexpr int kFileTypesButtonHeight = 24;
constexpr int kFileTypesGap = 6;

// The row's item data is the type pointer itself. Group rows are inserted without one and give
// null, which is how the other methods tell the two kinds of row apart.
CFileTypeSettings* FileTypeOfRow(const VXViewItem* pItem)
{
    return pItem ? reinterpret_cast<CFileTypeSettings*>(pItem->m_nData) : nullptr;
}

// Serves both as the shown text and as the key by which Fill finds an existing group, so both uses
// must get the same string. The tags need the markup flag that FillCellInfo sets.
CWString FileTypeGroupText(const CFileTypeSettings& type)
{
    return u"<b>" + type.GetGroupName(1) + u"</b>";
}

void ShowFileTypesComingSoon()
{
    ShowMessageBox(Translate(u"Coming soon"), Translate(u"Information"));
}

} // namespace

// ---- CFileTypeListCtrl

bool CFileTypeListCtrl::Create(const VXWndRef& refParent)
{
    if (!CreateWithStyle(refParent, kFileTypesListStyle, VXRect(), 0))
        return false;
    treeLook = 1;
    for (int i = 0; i < static_cast<int>(std::size(kFileTypesColumns)); ++i)
        InsertColumn(Translate(kFileTypesColumns[i].pszHeader).GetString(), i, HDF_LEFT, kFileTypesColumns[i].nWidth);
    return true;
}

void CFileTypeListCtrl::Fill(const std::vector<CFileTypeSettings*>& aTypes)
{
    VXItemViewUpdate update(*this);
    for (CFileTypeSettings* pType : aTypes) {
        const CWString strGroup = FileTypeGroupText(*pType);
        VXViewItem* pGroup = nullptr;
        // Groups appear in the order of their first type: types of groups A, B, A give two groups,
        // with the first and third type under A.
        for (int i = 0; i < GetRoot()->GetChildCount() && !pGroup; ++i) {
            if (GetRoot()->GetChild(i)->GetText(0) == strGroup)
                pGroup = GetRoot()->GetChild(i);
        }
        if (!pGroup)
            pGroup = InsertItemWithText(nullptr, strGroup);
        (void)InsertItemWithText(pGroup, CWString(), -1, reinterpret_cast<VXItemData>(pType));
    }
    (void)ExpandAll(1);
}

std::vector<CFileTypeSettings*> CFileTypeListCtrl::GetSelectedTypes() const
{
    std::vector<CFileTypeSettings*> aTypes;
    // A selected group row adds nothing by itself, so selecting only a group heading can give an
    // empty result.
    for (VXViewItem* pItem = GetFirstSelectedItem(0); pItem; pItem = GetNextSelectedItem(pItem, 1)) {
        if (CFileTypeSettings* pType = FileTypeOfRow(pItem))
            aTypes.push_back(pType);
    }
    return aTypes;
}

// Compares addresses, not names: the argument must be one of the pointers given to Fill, as an
// equal copy is not found. Null when there is no such row.
VXViewItem* CFileTypeListCtrl::FindTypeRow(const CFileTypeSettings* pType) const
{
    for (int i = 0; i < GetRoot()->GetChildCount(); ++i) {
        const VXViewItem* pGroup = GetRoot()->GetChild(i);
        for (int j = 0; j < pGroup->GetChildCount(); ++j) {
            if (FileTypeOfRow(pGroup->GetChild(j)) == pType)
                return pGroup->GetChild(j);
        }
    }
    return nullptr;
}

CWString CFileTypeListCtrl::GetCellText(const CFileTypeSettings* pType, int nColumn)
{
    if (!pType)
        return CWString();
    switch (nColumn) {
    case 0:
        return pType->GetString(u"Name");
    case 1:
        return Translate(pType->GetInt(u"Associate", 0) != 0 ? u"Yes" : u"No");
    case 2:
        return pType->GetPlaybackMethodText();
    default:
        return CWString();
    }
}

// Type rows are inserted with empty text and get it here from the type at each request, so edits
// need only a redraw. An unknown item or a negative column leaves info as it was.
int CFileTypeListCtrl::FillCellInfo(VXListCellInfo& info)
{
    const VXViewItem* pItem = GetItemByIndex(info.nItem);
    if (!pItem || info.nColumn < 0)
        return 1;
    if (const CFileTypeSettings* pType = FileTypeOfRow(pItem)) {
        info.strTextOverride = GetCellText(pType, info.nColumn);
        info.bUseTextOverride = 1;
    } else {
        info.nTextFlags |= kVXCellTextMarkup;
    }
    return 1;
}

void CFileTypeListCtrl::RedrawCells()
{
    if (GetHwnd())
        InvalidateRect(nullptr, false);
}

int CFileTypeListCtrl::OnSelectionChanged()
{
    // The base class handles the change first. The callback may be empty, since CFileTypesWnd
    // clears it before destroying the list.
    const int nResult = VXListCtrl::OnSelectionChanged();
    if (onSelectionChanged && IsWindow())
        onSelectionChanged();
    return nResult;
}

// ---- CFileTypesWnd

CFileTypesWnd::CFileTypesWnd(std::vector<CFileTypeSettings*> aTypes)
    : m_aTypes(std::move(aTypes)), m_spList(MakeVXWnd<CFileTypeListCtrl>()), m_spPane(MakeVXWnd<CFileTypeSettingsWnd>())
{
}

CFileTypesWnd::~CFileTypesWnd()
{
    if (IsWindow())
        Destroy();
}

bool CFileTypesWnd::Create(const VXWndRef& refParent)
{
    return VXWnd::CreateChildWindow(this, CWString(), u"Vantrel Control Class", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                    VXRect(), refParent);
}

void CFileTypesWnd::OnCreateChildren()
{
    const VXWndRef refThis = VXWndRef::FromWnd(this);
    // The list is filled and the pane created before the two are connected, so nothing that
    // happens during filling reaches a pane without controls.
    if (m_spList->Create(refThis))
        m_spList->Fill(m_aTypes);
    (void)m_spPane->Create(refThis);
    m_spList->onSelectionChanged = [this] { m_spPane->ShowSelection(m_spList->GetSelectedTypes()); };
    m_spPane->onTypesEdited = [this] { m_spList->RedrawCells(); };
    AddGroupBox(Translate(u"Settings For Selected Types"));
    m_refSelectAll = AddButton(Translate(u"Select All"));
    m_refSelectNone = AddButton(Translate(u"Select None"));
    m_refResetAssociations = AddButton(Translate(u"Reset Associations"));
    m_refResetMethods = AddButton(Translate(u"Reset Playback Methods"));
    AddCommandHandler(m_refSelectAll, [this] { SelectAll(); });
    AddCommandHandler(m_refSelectNone, [this] { SelectNone(); });
    AddCommandHandler(m_refResetAssociations, [] { ShowFileTypesComingSoon(); });
    AddCommandHandler(m_refResetMethods, [] { ShowFileTypesComingSoon(); });
}

void CFileTypesWnd::OnDestroy()
{
    // Cleared first: a selection change while the list is being destroyed would otherwise run
    // ShowSelection, which writes the pane's controls into the types.
    m_spList->onSelectionChanged = nullptr;
    if (m_spList->GetHwnd())
        m_spList->Destroy();
    if (m_spPane->GetHwnd())
        m_spPane->Destroy();
    VXContainerWnd::OnDestroy();
}

void CFileTypesWnd::SelectAll()
{
    (void)m_spList->SelectAll(1);
}

void CFileTypesWnd::SelectNone()
{
    (void)m_spList->SelectAll(0);
}

void CFileTypesWnd::LayoutChildren(VXLayoutRect& area)
{
    VXContainerWnd::LayoutChildren(area);
    const VXRect rc = area.GetArea(1);
    // Laid out from the bottom up, the list taking what is left. With top 0 and height 500 the
    // pane fills 250 to 500, the buttons start at 220 and the list ends at 214. Below a height of
    // 286 the list shrinks to nothing.
    const int nPaneHeight = std::min<int>(kFileTypePaneHeight, rc.Height());
    const int nButtonsTop = rc.bottom - nPaneHeight - kFileTypesGap - kFileTypesButtonHeight;
    const int nListBottom = std::max<int>(rc.top, nButtonsTop - kFileTypesGap);
    if (m_spList->GetHwnd())
        VXWndRef::FromWnd(m_spList.get()).SetRect(VXRect(rc.left, rc.top, rc.right, nListBottom));
    int x = rc.left;
    for (const VXWndRef& ref : {m_refSelectAll, m_refSelectNone, m_refResetAssociations, m_refResetMethods}) {
        ref.SetRect(VXRect(x, nButtonsTop, x + kFileTypesButtonWidth, nButtonsTop + kFileTypesButtonHeight));
        x += kFileTypesButtonWidth + kFileTypesGap;
    }
    if (m_spPane->GetHwnd())
        VXWndRef::FromWnd(m_spPane.get()).SetRect(VXRect(rc.left, rc.bottom - nPaneHeight, rc.right, rc.bottom));
}

// ---- CPropertiesFileTypesDlg

CPropertiesFileTypesDlg::CPropertiesFileTypesDlg(CFileTypeSettingsArray* pArray)
    : m_pArray(pArray ? pArray : GetFileTypeSettingsArray())
{
    std::vector<CFileTypeSettings*> aTypes;
    // GetFileTypeSettingsArray may give null too; the page then has an empty list and OnOK does
    // nothing.
    for (int i = 0; m_pArray && i < m_pArray->GetCount(); ++i) {
        // Each copy is a separate heap object, so the pointers collected in aTypes stay valid
        // while m_aCopies grows.
        m_aCopies.push_back(std::make_unique<CFileTypeSettings>(*m_pArray->GetAt(i)));
        aTypes.push_back(m_aCopies.back().get());
    }
    m_spTypes = MakeVXWnd<CFileTypesWnd>(std::move(aTypes));
}

CPropertiesFileTypesDlg::~CPropertiesFileTypesDlg()
{
    if (IsWindow())
        Destroy();
}

void CPropertiesFileTypesDlg::OnInitialize()
{
    CPropertiesPageWnd::OnInitialize();
    (void)m_spTypes->Create(VXWndRef::FromWnd(this));
}

void CPropertiesFileTypesDlg::LayoutChildren(VXLayoutRect& area)
{
    CPropertiesPageWnd::LayoutChildren(area);
    if (m_spTypes->GetHwnd())
        VXWndRef::FromWnd(m_spTypes.get()).SetRect(area.GetArea(1));
}

void CPropertiesFileTypesDlg::OnDestroy()
{
    if (m_spTypes->GetHwnd())
        m_spTypes->Destroy();
    CPropertiesPageWnd::OnDestroy();
}

void CPropertiesFileTypesDlg::OnHelp()
{
    (void)OpenHelpTopic(kFileTypesHelpTopic);
}

int CPropertiesFileTypesDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    CLogScope scope(eLogGeneral, u"CPropertiesFileTypesDlg::OnOK");
    if (!m_pArray)
        return 1;
    // Brings the pane's current control values into the copies before they are handed over. With
    // nothing selected it changes no type.
    m_spTypes->GetPane().ApplyEdits(false);
    for (const CFileTypeSettings* pType : m_spTypes->GetTypes())
        m_pArray->SetType(pType);
    const bool bSaved = m_pArray->Save();
    // Applied even when saving failed, so one failure does not hold back the other step. The log
    // entry tells them apart, for example "saved 0, applied 1", and the result is 1 either way.
    const bool bApplied = m_pArray->Apply();
    if (!bSaved || !bApplied)
        scope.Log(u"File types: saved %d, applied %d", bSaved ? 1 : 0, bApplied ? 1 : 0);
    return 1;
}
