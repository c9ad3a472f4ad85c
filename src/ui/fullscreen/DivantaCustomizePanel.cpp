/*
 * Edits two stores side by side: the root entries, kept as text in the settings, and a view tree
 * shared with the running interface. FillRows flattens both into m_aRows, which the list editor
 * reads through GetCount, GetText and GetLevel. A change goes into the entries or the tree first,
 * then the rows are rebuilt, and then an editor is made for the row to be selected. Row and entry
 * indices are therefore stale after a change, while node ids remain usable. Save writes both
 * stores; the destructor reloads a tree whose edits were not saved.
 */
#include "ui/fullscreen/DivantaCustomizePanel.h"

#include <algorithm>

#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/LayoutRect.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaItemEditors.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaViewTree.h"

namespace {

// The translated label is also how Command recognises the button, so both places must use this
// constant.
constexpr char16_t kResetButton[] = u"Reset!...";
constexpr int kIdealWidth = 500;
constexpr int kIdealHeight = 300;
constexpr int kIdealAllowance = 16;
constexpr int kColumnGap = 16;
constexpr int kHalfGap = 8;
constexpr int kHeadingHeight = 20;
constexpr int kButtonHeight = 24;
constexpr int kSortModeBase = 2000;
constexpr int kAudioText = 31;
constexpr int kVideoText = 33;

CWString PanelText(const char16_t* psz)
{
    return Translate(CWString(psz));
}

// Audio, Images or Video, as the product names them.
bool IsMediaTypeName(const CWString& strName)
{
    for (int nText = kAudioText; nText <= kVideoText; ++nText)
        if (strName == GetProductText(nText))
            return true;
    return false;
}

} // namespace

CDivantaCustomizePanel::CDivantaCustomizePanel() : m_spViews(CDivantaViewTree::GetShared(GetHVDB()))
{
    const std::unique_ptr<CSettingsKey> spKey = OpenSettingsKey(kDivantaSettingsSection);
    const CWString strStored = spKey ? spKey->ReadString(VisibleItemsValueName().View(), CWString()) : CWString();
    m_aEntries.FromText(strStored);
    int nPos = 0;
    // Any leading number other than 16 marks the entries as defaults, which lets Save leave them
    // unstored as long as they still equal the built ones.
    m_bDefaultEntries = strStored.ReadCountedInt(nPos, -1) != 16;
    FillRows();
}

CDivantaCustomizePanel::~CDivantaCustomizePanel()
{
    // The editor was made with a reference to this panel, so it has to go first.
    m_spEditor.reset();
    if (IsWindow())
        Destroy();
    // The running interface shares the tree: what was not saved must not reach it.
    if (m_bViewsEdited && m_spViews)
        m_spViews->Reload();
}

// Needs m_spViews to be set; where it may be missing, GetViewDatabase returns null instead.
CBrowserDB& CDivantaCustomizePanel::Views() const
{
    return m_spViews->GetDatabase();
}

CBrowserDB* CDivantaCustomizePanel::GetViewDatabase() const
{
    return m_spViews ? &m_spViews->GetDatabase() : nullptr;
}

void CDivantaCustomizePanel::MarkViewsEdited()
{
    // The database is flagged as well, for edits such as those of MoveRow that write straight into
    // a node's properties. m_bViewsEdited alone decides whether the destructor reloads the tree.
    if (CBrowserDB* pTree = GetViewDatabase())
        pTree->SetDirty(true);
    m_bViewsEdited = true;
}

// Each interface language keeps its own list of entries under its own value name. With no helper
// or no language name the result is "Visible Items (English)".
CWString CDivantaCustomizePanel::VisibleItemsValueName()
{
    CWString strLanguage;
    if (CTranslationHelper* pTranslation = GetTranslationHelper())
        strLanguage = CWString(pTranslation->GetLanguageName().c_str());
    if (strLanguage.IsEmpty())
        strLanguage = u"English";
    return CWString::FormatNew(u"Visible Items (%s)", strLanguage);
}

void CDivantaCustomizePanel::Save()
{
    // What is still pending in the open editor belongs to the save, so it is committed before
    // either store is written.
    if (m_spEditor)
        (void)m_spEditor->Commit();
    // If saving fails the flag stays set, and the destructor still brings back the stored tree.
    if (m_spViews && m_spViews->Save())
        m_bViewsEdited = false;
    // Untouched defaults stay unstored, so the home keeps offering the installed plug-ins.
    CDivantaEntryArray aDefaults;
    BuildDefaultRootEntries(aDefaults);
    if (m_bDefaultEntries && aDefaults.ToText() == m_aEntries.ToText())
        return;
    const std::unique_ptr<CSettingsKey> spKey = OpenSettingsKey(kDivantaSettingsSection);
    // Once written, the entries no longer count as defaults, so later saves store them even when
    // they equal the defaults again.
    if (spKey && spKey->WriteString(VisibleItemsValueName().View(), m_aEntries.ToText()))
        m_bDefaultEntries = false;
}

// ---- Rows

int CDivantaCustomizePanel::RootNodeId()
{
    CBrowserDB* pTree = GetViewDatabase();
    const CRefPtr<CBrowserScheme> spRoot = pTree ? pTree->GetFirstScheme() : nullptr;
    // Zero stands for "no node" throughout the panel, so a missing tree needs no separate signal.
    return spRoot ? spRoot->GetID() : 0;
}

// Each entry gives one row at depth 0. A view entry whose node is found also gives a row for each
// id the tree lists under that node. Every structural change ends here, since the rows hold plain
// indices into m_aEntries.
void CDivantaCustomizePanel::FillRows()
{
    // The editor was made for an entry index or node of the old rows, so it commits and ends
    // before they are cleared.
    DestroyEditor();
    m_aRows.clear();
    const CWString strRoot = m_spViews ? Views().GetSchemePath(RootNodeId()) : CWString();
    for (int i = 0; i < int(m_aEntries.size()); ++i) {
        m_aRows.push_back({i, 0, 0});
        if (!m_spViews || m_aEntries[size_t(i)].m_nKind != eDivantaEntryView)
            continue;
        // Entry and node are linked by name alone: the path is the root's path plus the entry's
        // name. An entry whose name matches no node keeps node id 0 and shows no nested rows.
        const CRefPtr<CBrowserScheme> spNode = Views().FindSchemeByPath(strRoot + u"\\" +
                                                                        m_aEntries[size_t(i)].m_strName);
        if (!spNode)
            continue;
        m_aRows.back().nodeId = spNode->GetID();
        const int nBaseDepth = Views().GetDepth(spNode->GetID());
        CDynArray<int> anChildren;
        Views().GetSortedChildIDs(spNode->GetID(), true, anChildren);
        // Depths are counted from the entry's own node: with that node at depth 1, a node at depth
        // 3 gets row depth 2.
        for (int j = 0; j < anChildren.GetCount(); ++j)
            m_aRows.push_back({i, anChildren[j], Views().GetDepth(anChildren[j]) - nBaseDepth});
    }
    // The selection moves up to the last row when rows were lost, and becomes -1, meaning none,
    // when no row is left.
    if (m_nSelected >= int(m_aRows.size()))
        m_nSelected = int(m_aRows.size()) - 1;
}

int CDivantaCustomizePanel::RowOfNode(int nNodeId) const
{
    for (int i = 0; i < int(m_aRows.size()); ++i)
        if (nNodeId != 0 && m_aRows[size_t(i)].nodeId == nNodeId)
            return i;
    return -1;
}

// FillRows adds an entry's own row before its nested ones, so the first hit is the row at depth 0.
int CDivantaCustomizePanel::FirstRowOfEntry(int nEntry) const
{
    for (int i = 0; i < int(m_aRows.size()); ++i)
        if (m_aRows[size_t(i)].entryIndex == nEntry)
            return i;
    return -1;
}

// New entries go in before the selected one. A nested row counts as the entry it belongs to, and
// without a selection the entry goes to the end.
int CDivantaCustomizePanel::InsertionEntry() const
{
    if (m_nSelected >= 0 && m_nSelected < int(m_aRows.size()))
        return m_aRows[size_t(m_nSelected)].entryIndex;
    return int(m_aEntries.size());
}

void CDivantaCustomizePanel::InsertEntry(int nAt, const CDivantaEntry& entry)
{
    nAt = std::clamp(nAt, 0, int(m_aEntries.size()));
    m_aEntries.insert(m_aEntries.begin() + nAt, entry);
}

int CDivantaCustomizePanel::GetCount(VXListEditor*)
{
    return int(m_aRows.size());
}

CWString CDivantaCustomizePanel::GetText(VXListEditor*, int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_aRows.size()))
        return CWString();
    const DivantaItemRow& row = m_aRows[size_t(nIndex)];
    // A row with a node shows the tree's name; the entry's name serves rows without one.
    if (const CRefPtr<CBrowserScheme> spNode = row.nodeId ? Views().GetScheme(row.nodeId) : nullptr)
        return spNode->GetName();
    return m_aEntries[size_t(row.entryIndex)].m_strName;
}

int CDivantaCustomizePanel::GetLevel(VXListEditor*, int nIndex)
{
    return nIndex >= 0 && nIndex < int(m_aRows.size()) ? m_aRows[size_t(nIndex)].depth : 0;
}

// ---- Adding

int CDivantaCustomizePanel::AddLibraryNode(int nParentId, const CWString& strName, const CBrowserScheme* pTemplate)
{
    const CRefPtr<CBrowserScheme> spNode = m_spViews ? m_spViews->AddItem(nParentId, strName, pTemplate) : nullptr;
    // Zero tells the callers that nothing was added, either because there is no tree or because
    // the tree gave no node.
    if (!spNode)
        return 0;
    m_bViewsEdited = true;
    return spNode->GetID();
}

std::vector<CDivantaEntry> CDivantaCustomizePanel::MissingDefaultEntries() const
{
    std::vector<CDivantaEntry> aDefaults;
    BuildDefaultRootEntries(aDefaults);
    std::vector<CDivantaEntry> aMissing;
    for (const CDivantaEntry& entry : aDefaults)
        if (!m_aEntries.Contains(entry))
            aMissing.push_back(entry);
    // The order matters beyond display: GetAddChoices hands out positions in this list, and
    // AddByCommand builds the list again to look them up.
    std::sort(aMissing.begin(), aMissing.end(), [](const CDivantaEntry& a, const CDivantaEntry& b) {
        return a.m_strName.CompareNoCase(b.m_strName) < 0;
    });
    return aMissing;
}

// Describes the menu as a flat list that Add translates: an empty choice is a separator, id -1
// opens the submenu, and choices of depth 1 go into that submenu.
std::vector<CDivantaCustomizePanel::SAddChoice> CDivantaCustomizePanel::GetAddChoices()
{
    std::vector<SAddChoice> aChoices;
    aChoices.push_back({eDivantaAddRootLibraryItem, PanelText(u"Root Library Item")});
    aChoices.push_back({});
    aChoices.push_back({eDivantaAddLibraryItem, PanelText(u"Library Item")});
    aChoices.push_back({-1, PanelText(u"Library Item From Standard View")});
    // Without a library database the submenu title stays but has no items under it.
    if (HVDB* pLibrary = GetHVDB(); pLibrary && pLibrary->GetBSDB()) {
        CBrowserDB& standard = *pLibrary->GetBSDB();
        CDynArray<int> anViews;
        standard.GetSortedChildIDs(standard.GetFirstScheme() ? standard.GetFirstScheme()->GetID() : 0, false, anViews);
        for (int i = 0; i < anViews.GetCount(); ++i)
            if (standard.GetSchemePath(anViews[i]).IsNotEmpty())
                aChoices.push_back({eDivantaAddStandardView, standard.GetSchemeName(anViews[i], true), anViews[i], 1});
    }
    const std::vector<CDivantaEntry> aMissing = MissingDefaultEntries();
    if (!aMissing.empty()) {
        aChoices.push_back({});
        // The value is the position among the missing entries, valid only while m_aEntries stays
        // unchanged.
        for (int i = 0; i < int(aMissing.size()); ++i)
            aChoices.push_back({eDivantaAddDefaultEntry, aMissing[size_t(i)].m_strName, i});
    }
    aChoices.push_back({});
    aChoices.push_back({eDivantaAddWebPage, PanelText(u"Webpage")});
    aChoices.push_back({eDivantaAddProgram, PanelText(u"External Program")});
    return aChoices;
}

// Carries out a menu choice and returns the row of the new item, or -1 when nothing could be
// added. It works without the menu, so the command and its value are all it needs.
int CDivantaCustomizePanel::AddByCommand(int nCommand, int nValue)
{
    // Insertion point and selected node are read before anything is changed, because FillRows at
    // the end renumbers the rows.
    const int nInsert = InsertionEntry();
    const bool bSelected = m_nSelected >= 0 && m_nSelected < int(m_aRows.size());
    const int nSelectedNode = bSelected ? m_aRows[size_t(m_nSelected)].nodeId : 0;
    int nNewNode = 0;
    int nNewEntry = -1;
    const auto addViewEntry = [&](int nNode) {
        // Only a node directly below the root needs an entry of its own; a deeper one appears
        // through FillRows under the entry of its branch.
        if (!nNode || Views().GetDepth(nNode) > 1)
            return;
        const CWString strName = Views().GetScheme(nNode)->GetName();
        InsertEntry(nInsert, CDivantaEntry(eDivantaEntryView, strName, kDivantaEntryOpensLevel, -1, strName));
        // The entry count has already grown by one: with three entries and no selection, nInsert
        // is 3 and the new entry is at index 3 of four.
        nNewEntry = std::clamp(nInsert, 0, int(m_aEntries.size()) - 1);
    };
    switch (nCommand) {
    case eDivantaAddRootLibraryItem:
        nNewNode = AddLibraryNode(RootNodeId(), PanelText(u"Root Library Item"), nullptr);
        if (!nNewNode)
            return -1;
        for (const char16_t* pszChild : {u"Library Item 1", u"Library Item 2", u"Library Item 3"})
            (void)AddLibraryNode(nNewNode, PanelText(pszChild), nullptr);
        addViewEntry(nNewNode);
        break;
    case eDivantaAddLibraryItem:
    case eDivantaAddStandardView: {
        CRefPtr<CBrowserScheme> spTemplate;
        if (nCommand == eDivantaAddStandardView) {
            HVDB* pLibrary = GetHVDB();
            // The view is looked up again by id, and if it cannot be found the command ends before
            // anything is changed.
            spTemplate = pLibrary && pLibrary->GetBSDB() ? pLibrary->GetBSDB()->GetScheme(nValue) : nullptr;
            if (!spTemplate)
                return -1;
        }
        // With a node selected the new item is nested under it. Otherwise it goes below the root,
        // and addViewEntry then gives it a root entry as well.
        nNewNode = AddLibraryNode(nSelectedNode ? nSelectedNode : RootNodeId(), CWString(), spTemplate.Get());
        if (!nNewNode)
            return -1;
        addViewEntry(nNewNode);
        break;
    }
    case eDivantaAddDefaultEntry: {
        // Built afresh rather than kept from the menu; the range check covers a position that no
        // longer exists.
        const std::vector<CDivantaEntry> aMissing = MissingDefaultEntries();
        if (nValue < 0 || nValue >= int(aMissing.size()))
            return -1;
        const CDivantaEntry& entry = aMissing[size_t(nValue)];
        // A media type's views come back with it when they were removed with it.
        if (entry.m_nKind == eDivantaEntryView && m_spViews && IsMediaTypeName(entry.m_strName) &&
            m_spViews->ImportStockBranch(entry.m_strName))
            m_bViewsEdited = true;
        InsertEntry(nInsert, entry);
        nNewEntry = std::clamp(nInsert, 0, int(m_aEntries.size()) - 1);
        break;
    }
    case eDivantaAddWebPage:
        InsertEntry(nInsert, CDivantaEntry(eDivantaEntryList, PanelText(u"New Webpage"), 0, 0,
                                           CWString(kDivantaNewWebPageAddress)));
        nNewEntry = std::clamp(nInsert, 0, int(m_aEntries.size()) - 1);
        break;
    case eDivantaAddProgram:
        InsertEntry(nInsert, CDivantaEntry(eDivantaEntryProgram, PanelText(u"New Program"), 0, 0,
                                           MakeExternalProgramValue(kDivantaDefaultProgram, CWString(), 1)));
        nNewEntry = std::clamp(nInsert, 0, int(m_aEntries.size()) - 1);
        break;
    default:
        return -1;
    }
    FillRows();
    // A new node is found by its id, since its row depends on the tree's sorting. An item without
    // a node is found through its entry.
    const int nRow = nNewNode ? RowOfNode(nNewNode) : -1;
    m_nSelected = nRow >= 0 ? nRow : FirstRowOfEntry(nNewEntry);
    return m_nSelected;
}

bool CDivantaCustomizePanel::Add(VXListEditor*, int, const VXRect& rcAnchor, int& nNewIndex)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    VXMenuLevel* pSubmenu = nullptr;
    for (const SAddChoice& choice : GetAddChoices()) {
        if (choice.nId == 0)
            pRoot->AddSeparator();
        else if (choice.nId == -1)
            pSubmenu = pRoot->AddSubmenu(choice.strText);
        else if (choice.nDepth == 1 && pSubmenu)
            pSubmenu->AddItem(choice.nId, choice.strText, 0, choice.nValue);
        else
            pRoot->AddItem(choice.nId, choice.strText, 0, choice.nValue);
    }
    VXMenuResult result;
    bool bDestroyed = false;
    menu.Track(result, rcAnchor, &bDestroyed);
    // Tested before any member is used again, and an empty result means that there is no command
    // to carry out.
    if (bDestroyed || result.m_anValues.GetCount() == 0)
        return false;
    const int nRow = AddByCommand(result.m_nId, result.m_anValues[result.m_anValues.GetCount() - 1]);
    if (nRow < 0)
        return false;
    nNewIndex = nRow;
    ShowEditorFor(nRow);
    return true;
}

// ---- Removing, moving, nesting

bool CDivantaCustomizePanel::RemoveRow(int nRow)
{
    if (nRow < 0 || nRow >= int(m_aRows.size()))
        return false;
    // Done while the old indices hold, so that the editor's commit goes to the row it was made
    // for.
    DestroyEditor();
    // A copy, because FillRows clears the vector the row lives in.
    const DivantaItemRow row = m_aRows[size_t(nRow)];
    // The two steps are independent: a nested row loses only its node, a plain entry only its
    // entry, and a view entry with a node loses both.
    if (row.depth == 0)
        m_aEntries.erase(m_aEntries.begin() + row.entryIndex);
    if (row.nodeId) {
        (void)Views().RemoveScheme(row.nodeId);
        m_bViewsEdited = true;
    }
    FillRows();
    return true;
}

// Handles two kinds of move. Two root rows reorder the entries; any other pair must both have
// nodes and is moved within the tree.
bool CDivantaCustomizePanel::MoveRow(int nFrom, int nTo, int& nNewSelection)
{
    const int nCount = int(m_aRows.size());
    if (nFrom < 0 || nFrom >= nCount || nTo < 0 || nTo >= nCount || nFrom == nTo)
        return false;
    const DivantaItemRow source = m_aRows[size_t(nFrom)];
    const DivantaItemRow target = m_aRows[size_t(nTo)];
    if (source.depth == 0 && target.depth == 0) {
        const CDivantaEntry entry = m_aEntries[size_t(source.entryIndex)];
        m_aEntries.erase(m_aEntries.begin() + source.entryIndex);
        // The target index is used as it was before the erase, so the entry lands on the target's
        // place from either side: in A, B, C, moving A to C gives B, C, A and moving C to A gives
        // C, A, B.
        InsertEntry(target.entryIndex, entry);
        FillRows();
        nNewSelection = FirstRowOfEntry(std::clamp(target.entryIndex, 0, int(m_aEntries.size()) - 1));
        return true;
    }
    // A node cannot move next to one of its own descendants, as it would end up inside itself.
    if (!source.nodeId || !target.nodeId || Views().IsAncestor(source.nodeId, target.nodeId))
        return false;
    DestroyEditor();
    const CRefPtr<CBrowserScheme> spTarget = Views().GetScheme(target.nodeId);
    // The source becomes a sibling of the target by taking over the target's parent; its place
    // among the siblings is set below.
    if (!spTarget || !Views().MoveScheme(source.nodeId, spTarget->GetParentID()))
        return false;
    // The rows are rearranged only to number the nodes in the order now wanted; FillRows replaces
    // them afterwards.
    m_aRows.erase(m_aRows.begin() + nFrom);
    m_aRows.insert(m_aRows.begin() + nTo, source);
    // Every node gets the base plus its row number, so row 4 stores 2004. Rows without a node
    // leave gaps, but the numbers still rise down the list.
    for (int i = 0; i < int(m_aRows.size()); ++i)
        if (const CRefPtr<CBrowserScheme> spNode = Views().GetScheme(m_aRows[size_t(i)].nodeId))
            spNode->GetProperties().SetInt(kSchemeSortMode, kSortModeBase + i);
    MarkViewsEdited();
    FillRows();
    // Looked up by id, since the refill may give the node a different row from nTo.
    nNewSelection = RowOfNode(source.nodeId);
    return true;
}

// Moves a node with everything below it under another node. An entry without a node cannot be
// nested.
bool CDivantaCustomizePanel::ReparentRow(bool bCheckOnly, int nRow, int nTarget, int& nNewSelection)
{
    if (nRow < 0 || nRow >= int(m_aRows.size()) || !m_aRows[size_t(nRow)].nodeId)
        return false;
    const DivantaItemRow row = m_aRows[size_t(nRow)];
    const bool bTargetNode = nTarget >= 0 && nTarget < int(m_aRows.size()) && m_aRows[size_t(nTarget)].nodeId;
    // A target outside the rows, or one without a node, stands for the root.
    const int nParent = bTargetNode ? m_aRows[size_t(nTarget)].nodeId : RootNodeId();
    // Prevents a branch from being hung below one of its own descendants.
    if (Views().IsAncestor(row.nodeId, nParent))
        return false;
    // A mere check ends here, before the editor is closed or anything is moved.
    if (bCheckOnly)
        return true;
    DestroyEditor();
    if (!Views().MoveScheme(row.nodeId, nParent))
        return false;
    m_bViewsEdited = true;
    // A node that arrives below the root needs an entry, or FillRows would show no row for it. It
    // goes right behind the entry the node came from.
    if (nParent == RootNodeId()) {
        const CWString strName = Views().GetScheme(row.nodeId)->GetName();
        InsertEntry(row.entryIndex + 1,
                    CDivantaEntry(eDivantaEntryView, strName, kDivantaEntryOpensLevel, -1, strName));
    }
    // Must follow the insertion: inserting at entryIndex + 1 leaves the old index valid. A root
    // row at entry 2 that moves to the root gets its new entry at 3, and erasing 2 brings that
    // back to 2.
    if (row.depth == 0)
        m_aEntries.erase(m_aEntries.begin() + row.entryIndex);
    FillRows();
    nNewSelection = RowOfNode(row.nodeId);
    m_nSelected = nNewSelection;
    return true;
}

// The list editor refills and selects after a change without telling its source, so each
// change shows the editor of the row that the list editor is about to select.
void CDivantaCustomizePanel::ShowEditorFor(int nRow)
{
    // Any index outside the rows becomes -1, for which CreateEditor shows the "No item is
    // selected." text.
    m_nSelected = nRow >= 0 && nRow < int(m_aRows.size()) ? nRow : -1;
    DestroyEditor();
    CreateEditor();
}

bool CDivantaCustomizePanel::Remove(VXListEditor*, int nIndex, const VXRect&)
{
    if (!RemoveRow(nIndex))
        return false;
    // The row after the removed one moves into its place and is shown next; removing row 4 of 0 to
    // 4 shows row 3. With no rows left the index 0 is turned into -1 by ShowEditorFor.
    ShowEditorFor(std::max(std::min(nIndex, int(m_aRows.size()) - 1), 0));
    return true;
}

bool CDivantaCustomizePanel::Move(VXListEditor* pEditor, int nFrom, int nTo)
{
    int nListSelection = -1;
    // Asked before the move, while nFrom still names the moved row. Its result is preferred below
    // because it is the row the list editor will select.
    if (pEditor)
        (void)pEditor->FindSibling(nFrom, nTo < nFrom ? -1 : 1, nListSelection);
    int nSelection = -1;
    if (!MoveRow(nFrom, nTo, nSelection))
        return false;
    ShowEditorFor(nListSelection >= 0 ? nListSelection : nSelection);
    return true;
}

bool CDivantaCustomizePanel::Nest(VXListEditor*, bool bTestOnly, int nIndex, int nNewParent, int& nNewIndex)
{
    if (!ReparentRow(bTestOnly, nIndex, nNewParent, nNewIndex))
        return false;
    // A test leaves nNewIndex unset and the current editor in place.
    if (!bTestOnly)
        ShowEditorFor(nNewIndex);
    return true;
}

void CDivantaCustomizePanel::ResetToDefaults()
{
    // The editor commits now, so that its text goes into the old entries and tree and not into the
    // fresh ones.
    DestroyEditor();
    BuildDefaultRootEntries(m_aEntries);
    if (m_spViews) {
        m_spViews->ResetToStock();
        // The reset tree is still unsaved: unless Save follows, the destructor reloads the stored
        // one.
        m_bViewsEdited = true;
    }
    m_nSelected = -1;
    FillRows();
}

bool CDivantaCustomizePanel::Command(VXListEditor*, int nIndex, const CWString& strText, const VXRect&)
{
    if (strText != PanelText(kResetButton))
        return false;
    const CWString strQuestion = PanelText(u"This will reset all Divanta views to their defaults.\r\n\r\n") +
                                 PanelText(u"Are you sure you want to continue?");
    // No is the default answer, and everything but an explicit Yes leaves the views as they are.
    if (AskMessageBox(strQuestion, PanelText(u"Confirm Reset"), MB_YESNO, IDNO) != IDYES)
        return false;
    ResetToDefaults();
    ShowEditorFor(std::min(std::max(nIndex, 0), int(m_aRows.size()) - 1));
    return true;
}

// ---- Selection and editors

void CDivantaCustomizePanel::SelectRow(int nRow)
{
    m_nSelected = nRow >= 0 && nRow < int(m_aRows.size()) ? nRow : -1;
    // While RenameSelectedEntry refills the list, a selection report must not replace the editor
    // in which the name is being typed.
    if (m_nRefreshing)
        return;
    DestroyEditor();
    CreateEditor();
}

void CDivantaCustomizePanel::OnSelectionChanged(VXListEditor*, int nIndex)
{
    SelectRow(nIndex);
}

void CDivantaCustomizePanel::DestroyEditor()
{
    if (!m_spEditor)
        return;
    (void)m_spEditor->Commit();
    // The member is emptied before the window is destroyed, so a call that comes back here during
    // the destruction finds no editor and returns.
    VXWndPtr<CDivantaItemEditor> spEditor = std::move(m_spEditor);
    if (spEditor->GetHwnd())
        spEditor->Destroy();
}

void CDivantaCustomizePanel::CreateEditor()
{
    // The row operations also work without a window; there is then simply no editor to show.
    if (!GetHwnd())
        return;
    ++m_nCreatingEditor;
    const bool bSelected = m_nSelected >= 0 && m_nSelected < int(m_aRows.size());
    VXWndPtr<CDivantaItemEditor> spEditor;
    if (bSelected) {
        const DivantaItemRow& row = m_aRows[size_t(m_nSelected)];
        // The node decides first, so a view entry with a node gets the library editor. The entry
        // editor is for root rows without a node, and when neither applies the message editor
        // fills the space.
        if (row.nodeId)
            spEditor = MakeVXWnd<CDivantaLibraryItemEditor>(*this, row.nodeId);
        else if (row.depth == 0)
            spEditor = MakeDivantaEntryEditor(*this, row.entryIndex);
    }
    if (!spEditor)
        spEditor = MakeVXWnd<CDivantaMessageEditor>(
            *this, PanelText(bSelected ? u"This item has no configuration." : u"No item is selected."));
    if (spEditor->Create(VXWndRef::FromWnd(this)))
        m_spEditor = std::move(spEditor);
    --m_nCreatingEditor;
    // A new editor takes the rectangle of the last layout; if none has run yet, LayoutChildren
    // places it later.
    if (m_spEditor)
        VXWndRef::FromWnd(m_spEditor.get()).SetRect(m_rcEditor);
}

VXListEditor* CDivantaCustomizePanel::GetListEditor() const
{
    // Null before the children exist, or when the reference leads to no list editor, so callers
    // check it.
    return dynamic_cast<VXListEditor*>(m_refList.GetRegisteredWnd());
}

void CDivantaCustomizePanel::RefreshTexts()
{
    if (VXListEditor* pEditor = GetListEditor())
        pEditor->FillList(1, m_nSelected);
}

void CDivantaCustomizePanel::RenameSelectedEntry(const CWString& strName)
{
    // A counter rather than a flag, so nested refreshes keep SelectRow quiet until the outermost
    // one ends.
    ++m_nRefreshing;
    // Only a root row carries its own entry; on a nested row the name would overwrite that of the
    // branch above it.
    if (m_nSelected >= 0 && m_nSelected < int(m_aRows.size()) && m_aRows[size_t(m_nSelected)].depth == 0)
        m_aEntries[size_t(m_aRows[size_t(m_nSelected)].entryIndex)].m_strName = strName;
    RefreshTexts();
    --m_nRefreshing;
}

void CDivantaCustomizePanel::ShowInstructions()
{
    const CWString strText =
        PanelText(u"1.  Optionally, add an item to the root (initial view) OR skip to step 2.\r\n\r\n") +
        PanelText(u"2.  If the item exists, or you've just added it in step 1, add a nested item under it.  Media "
                  u"type will default to the parent's, but you can change it.\r\n\r\n") +
        PanelText(u"3.  Optionally, modify details.");
    ShowMessageBox(strText, PanelText(u"To Add Items to Divanta"));
}

// ---- Windows

bool CDivantaCustomizePanel::Create(const VXWndRef& refParent)
{
    return VXWnd::CreateChildWindow(this, CWString(), u"Vantrel Control Class", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                    VXRect(), refParent);
}

void CDivantaCustomizePanel::OnCreateChildren()
{
    idealSize = ClientToWindowSize(VXSize(kIdealWidth + kIdealAllowance, kIdealHeight + kIdealAllowance), false);
    m_refInstructions = AddButton(PanelText(u"Click to see instructions..."));
    AddCommandHandler(m_refInstructions, [this] { ShowInstructions(); });
    m_refItemsHeading = AddHeading(PanelText(u"Items To Show"), false);
    m_refList = AddListEditor(this);
    if (VXListEditor* pEditor = GetListEditor()) {
        pEditor->allowNesting = 1;
        pEditor->CreateButtons(0, 0, 1, 1);
        pEditor->AddButton(PanelText(kResetButton), 0, 1);
        pEditor->FillList(1, m_nSelected);
        // The list may settle on another row than the one asked for, so its choice is read back
        // before the editor is made.
        m_nSelected = pEditor->GetSelectedIndex();
    }
    m_refDetailsHeading = AddHeading(PanelText(u"Details"), false);
    CreateEditor();
}

void CDivantaCustomizePanel::LayoutChildren(VXLayoutRect& area)
{
    VXContainerWnd::LayoutChildren(area);
    const VXRect rc = area.GetArea(1);
    // Two equal columns with a gap between them: a width of 500 gives 250 - 8 = 242 on the left,
    // the right column starts at 242 + 16 = 258, and 242 remain for it.
    int nLeftWidth = rc.Width() / 2 - kHalfGap;
    // Below a width of 16 the halves would turn negative. The left column then takes everything,
    // and the minimum for nRight shrinks the right one to nothing.
    if (nLeftWidth < 0)
        nLeftWidth = rc.Width();
    int y = rc.top;
    m_refItemsHeading.SetRect(VXRect(rc.left, y, rc.left + nLeftWidth, y + kHeadingHeight));
    y += kHeadingHeight;
    m_refInstructions.SetRect(VXRect(rc.left, y, rc.left + nLeftWidth, y + kButtonHeight));
    y += kButtonHeight + kHalfGap;
    m_refList.SetRect(VXRect(rc.left, y, rc.left + nLeftWidth, rc.bottom));
    const int nRight = std::min<int>(rc.right, rc.left + nLeftWidth + kColumnGap);
    m_refDetailsHeading.SetRect(VXRect(nRight, rc.top, rc.right, rc.top + kHeadingHeight));
    // Remembered for editors made later, since each selection replaces the editor without a new
    // layout.
    m_rcEditor = VXRect(nRight, rc.top + kHeadingHeight, rc.right, rc.bottom);
    if (m_spEditor)
        VXWndRef::FromWnd(m_spEditor.get()).SetRect(m_rcEditor);
}

void CDivantaCustomizePanel::OnDestroy()
{
    // Comes before the base class, so that the editor commits while this panel's part of the
    // teardown is still to come.
    DestroyEditor();
    VXContainerWnd::OnDestroy();
}
