/*
 * Builds the detail controls for one selected line of the customisation panel and carries the
 * user's changes back to the entry or view node behind it. MakeDivantaEntryEditor picks the editor
 * for a root entry; each editor then creates its controls in OnCreateChildren and places them in
 * LayoutChildren. The editors of entries and nodes keep an index or id and look the target up
 * again through the panel on each use, so a target that has gone shows up as null. Name and
 * address handlers do nothing while the panel reports that it is still creating an editor.
 */
#include "ui/fullscreen/DivantaItemEditors.h"

#include <algorithm>

#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "platform/controls/Button.h"
#include "platform/shell/ProgramLaunch.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/LayoutRect.h"
#include "ui/fullscreen/DivantaCustomizePanel.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/main/editors/SmartlistEditorDlg.h"
#include "ui/main/panes/PaneMenuSection.h"

namespace {

constexpr int kLabelWidth = 100;
constexpr int kRowHeight = 22;
constexpr int kRowGap = 6;
constexpr int kButtonWidth = 200;
constexpr int kMessageHeight = 40;

CWString EditorText(const char16_t* psz)
{
    return Translate(CWString(psz));
}

// A reference with no registered window gives empty text, so callers cannot tell a missing control
// from an empty one.
CWString EditorControlText(const VXWndRef& ref)
{
    const VXBasicWnd* pWnd = ref.GetRegisteredWnd();
    return pWnd ? pWnd->GetWindowText() : CWString();
}

// The result points into the panel's own array, so callers fetch it afresh instead of keeping it.
// An index below 0 or past the end gives null.
CDivantaEntry* EntryAt(CDivantaCustomizePanel& panel, int nEntry)
{
    CDivantaEntryArray& aEntries = panel.GetEntries();
    return nEntry >= 0 && nEntry < int(aEntries.size()) ? &aEntries[size_t(nEntry)] : nullptr;
}

// A program given by a name alone is looked up on the path, as the interface starts it.
bool IsRunnableProgram(const CWString& strProgram)
{
    std::string strPath = strProgram.ToUtf8();
    if (!strPath.empty() && strPath.find('/') == std::string::npos)
        strPath = FindProgramOnPath(strPath);
    // The empty test is made again because strPath may now hold the result of the path lookup. A
    // bare "player" is looked up first, while "./player" holds a slash and is tested as it stands.
    return !strPath.empty() && IsExecutableProgram(strPath);
}

} // namespace

bool CDivantaItemEditor::Create(const VXWndRef& refParent)
{
    // The window starts with an empty rectangle and takes no room until it is given a size.
    // WS_CLIPCHILDREN keeps its own painting from drawing over the controls.
    return VXWnd::CreateChildWindow(this, CWString(), u"Vantrel Control Class", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                    VXRect(), refParent);
}

// Rows are 28 apart, the row height of 22 plus the gap of 6. With the area's corner at 0,0 the
// rows start at 0, 28 and 56, labels run from 0 to 100 and controls from 100 to the right edge.
void CDivantaItemEditor::LayoutRows(VXLayoutRect& area, std::initializer_list<std::pair<VXWndRef, VXWndRef>> rows)
{
    VXContainerWnd::LayoutChildren(area);
    const VXRect rc = area.GetArea(1);
    int y = rc.top;
    for (const auto& [refLabel, refControl] : rows) {
        // A row without a label gives its control the full width. In an area narrower than 100 the
        // label column stops at the right edge, so the control's left never passes its right.
        const int nLeft = refLabel.GetKind() == VXWndRef::None ? rc.left
                                                               : std::min<int>(rc.right, rc.left + kLabelWidth);
        if (refLabel.GetKind() != VXWndRef::None)
            refLabel.SetRect(VXRect(rc.left, y + 3, nLeft, y + kRowHeight));
        refControl.SetRect(VXRect(nLeft, y, rc.right, y + kRowHeight));
        y += kRowHeight + kRowGap;
    }
}

// ---- Message

void CDivantaMessageEditor::OnCreateChildren()
{
    m_refLabel = AddStatic(m_strText, true, false, false);
}

void CDivantaMessageEditor::LayoutChildren(VXLayoutRect& area)
{
    VXContainerWnd::LayoutChildren(area);
    const VXRect rc = area.GetArea(1);
    // Centres the text block: a height of 100 leaves 30 above it. In an area lower than 40 the
    // offset is held at 0, so the text starts at the top instead of above it.
    const int nTop = rc.top + std::max(0, (rc.Height() - kMessageHeight) / 2);
    m_refLabel.SetRect(VXRect(rc.left, nTop, rc.right, nTop + kMessageHeight));
}

// ---- Library item

CRefPtr<CBrowserScheme> CDivantaLibraryItemEditor::GetNode() const
{
    // Asked for on each use, because the node can disappear while the editor is open; every caller
    // has to test for null.
    return m_panel.GetViewDatabase()->GetScheme(m_nNodeId);
}

bool CDivantaLibraryItemEditor::ShowsCategories() const
{
    return m_panel.GetViewDatabase()->GetDepth(m_nNodeId) > 1;
}

void CDivantaLibraryItemEditor::OnCreateChildren()
{
    const CRefPtr<CBrowserScheme> spNode = GetNode();
    m_refNameLabel = AddLabel(EditorText(u"Name:"));
    m_refName = AddEdit(spNode ? spNode->GetName() : CWString());
    if (VXBasicWnd* pName = m_refName.GetRegisteredWnd())
        (void)pName->EnableWindow(spNode != nullptr);
    AddEditHandler(m_refName, [this] { OnNameChanged(); });
    m_refCategories = AddListEditor(this);
    // This editor is the list's handler, so the rows and the list buttons work through GetCount,
    // GetText, Add, Edit, Remove and Move below.
    if (auto* pList = dynamic_cast<VXListEditor*>(m_refCategories.GetRegisteredWnd())) {
        pList->CreateButtons(1, 0, 1, 1);
        pList->Enable(spNode != nullptr);
        pList->FillList(1, -1);
    }
    m_refRules = AddButton(EditorText(u"Set rules for file display..."));
    AddCommandHandler(m_refRules, [this] { EditRules(); });
}

void CDivantaLibraryItemEditor::LayoutChildren(VXLayoutRect& area)
{
    LayoutRows(area, {{m_refNameLabel, m_refName}});
    const VXRect rc = area.GetArea(1);
    // The button takes the second row, 28 below the top, and the category list starts at 56 and
    // fills the rest. LayoutRows places only the name row, so these offsets have to follow its row
    // height and gap.
    const int y = rc.top + kRowHeight + kRowGap;
    m_refRules.SetRect(VXRect(rc.left, y, std::min<int>(rc.right, rc.left + kButtonWidth), y + kRowHeight));
    if (!ShowsCategories()) {
        m_refCategories.Show(SW_HIDE);
        return;
    }
    m_refCategories.SetRect(VXRect(rc.left, y + kRowHeight + kRowGap, rc.right, rc.bottom));
}

void CDivantaLibraryItemEditor::OnNameChanged()
{
    const CRefPtr<CBrowserScheme> spNode = GetNode();
    // Text set while the panel builds the editor is not a user's edit; without this test,
    // selecting a line could mark the views as edited.
    if (m_panel.IsCreatingEditor() || !spNode)
        return;
    const CWString strName = EditorControlText(m_refName);
    spNode->SetName(strName);
    m_panel.MarkViewsEdited();
    m_panel.RenameSelectedEntry(strName);
}

void CDivantaLibraryItemEditor::EditRules()
{
    const CRefPtr<CBrowserScheme> spNode = GetNode();
    if (!spNode)
        return;
    // The new rules arrive in a separate string, so a cancelled dialog leaves the stored ones
    // untouched and the views unmarked.
    CWString strRules;
    if (!RunSearchEditor(GetHwnd(), spNode->GetProperties().GetString(kSchemeExtraSearch), strRules))
        return;
    spNode->GetProperties().SetString(kSchemeExtraSearch, strRules);
    m_panel.MarkViewsEdited();
}

int CDivantaLibraryItemEditor::GetCount(VXListEditor*)
{
    const CRefPtr<CBrowserScheme> spNode = GetNode();
    return spNode ? spNode->GetCategories().GetCount() : 0;
}

CWString CDivantaLibraryItemEditor::GetText(VXListEditor*, int nIndex)
{
    const CRefPtr<CBrowserScheme> spNode = GetNode();
    const CBrowserCategory* pCategory = spNode ? spNode->GetCategory(nIndex) : nullptr;
    return pCategory ? pCategory->GetDisplayName(CWString(), 0) : CWString();
}

bool CDivantaLibraryItemEditor::Add(VXListEditor*, int nInsertIndex, const VXRect&, int& nNewIndex)
{
    const CRefPtr<CBrowserScheme> spNode = GetNode();
    if (!spNode)
        return false;
    std::unique_ptr<CBrowserCategory> spCategory = RunCategoryEditor(spNode->GetDatabase(), nullptr, 0);
    if (!spCategory)
        return false;
    CBrowserCategoryArray& aCategories = spNode->GetCategories();
    // Brings the wanted position into range: with three categories, -1 becomes 0 and 9 becomes 3,
    // which appends. The list learns the real position through nNewIndex.
    nNewIndex = std::clamp(nInsertIndex, 0, aCategories.GetCount());
    // release() ends the local ownership, so from here the array holds the category.
    aCategories.InsertAt(nNewIndex, spCategory.release());
    m_panel.MarkViewsEdited();
    return true;
}

bool CDivantaLibraryItemEditor::Edit(VXListEditor*, int nIndex, const VXRect&)
{
    const CRefPtr<CBrowserScheme> spNode = GetNode();
    const CBrowserCategory* pCategory = spNode ? spNode->GetCategory(nIndex) : nullptr;
    if (!pCategory)
        return false;
    // The dialog returns a new object and leaves the old one alone, so nothing changes if it is
    // cancelled. The result then replaces the old category at the same index, which keeps the
    // order.
    std::unique_ptr<CBrowserCategory> spEdited = RunCategoryEditor(spNode->GetDatabase(), pCategory, 0);
    if (!spEdited)
        return false;
    spNode->GetCategories().RemoveAt(nIndex);
    spNode->GetCategories().InsertAt(nIndex, spEdited.release());
    m_panel.MarkViewsEdited();
    return true;
}

bool CDivantaLibraryItemEditor::Remove(VXListEditor*, int nIndex, const VXRect&)
{
    const CRefPtr<CBrowserScheme> spNode = GetNode();
    if (!spNode || !spNode->GetCategory(nIndex))
        return false;
    spNode->GetCategories().RemoveAt(nIndex);
    m_panel.MarkViewsEdited();
    return true;
}

bool CDivantaLibraryItemEditor::Move(VXListEditor*, int nFrom, int nTo)
{
    const CRefPtr<CBrowserScheme> spNode = GetNode();
    const CBrowserCategory* pCategory = spNode ? spNode->GetCategory(nFrom) : nullptr;
    // Both positions are checked before the array is touched, so a refused move leaves the order
    // as it was.
    if (!pCategory || !spNode->GetCategory(nTo))
        return false;
    // Copied before RemoveAt, so the moved category does not depend on the element being taken
    // out.
    auto spCopy = std::make_unique<CBrowserCategory>(*pCategory);
    CBrowserCategoryArray& aCategories = spNode->GetCategories();
    aCategories.RemoveAt(nFrom);
    // nTo counts positions after the removal. Moving 0 to 2 in A, B, C first leaves B, C and then
    // gives B, C, A.
    aCategories.InsertAt(nTo, spCopy.release());
    m_panel.MarkViewsEdited();
    return true;
}

// ---- Web page

void CDivantaWebPageEditor::OnCreateChildren()
{
    const CDivantaEntry* pEntry = EntryAt(m_panel, m_nEntry);
    m_refNameLabel = AddLabel(EditorText(u"Name:"));
    m_refName = AddEdit(pEntry ? pEntry->m_strName : CWString());
    m_refAddressLabel = AddLabel(EditorText(u"URL:"));
    m_refAddress = AddEdit(pEntry ? pEntry->m_strText : CWString());
    // The name goes through the panel, which renames the selected line, while the address handler
    // below writes the entry's value directly.
    AddEditHandler(m_refName, [this] {
        if (!m_panel.IsCreatingEditor())
            m_panel.RenameSelectedEntry(EditorControlText(m_refName));
    });
    AddEditHandler(m_refAddress, [this] {
        if (CDivantaEntry* pEdited = EntryAt(m_panel, m_nEntry); pEdited && !m_panel.IsCreatingEditor())
            pEdited->m_strText = EditorControlText(m_refAddress);
    });
}

void CDivantaWebPageEditor::LayoutChildren(VXLayoutRect& area)
{
    LayoutRows(area, {{m_refNameLabel, m_refName}, {m_refAddressLabel, m_refAddress}});
}

// ---- External program

void CDivantaProgramEditor::OnCreateChildren()
{
    const CDivantaEntry* pEntry = EntryAt(m_panel, m_nEntry);
    const CWString strValue = pEntry ? pEntry->m_strText : CWString();
    // The value holds the program, the arguments and the hide flag in that order, and nPos moves
    // on with each read, so the reads cannot be reordered. A value without a flag reads as 1,
    // which ticks the box.
    int nPos = 0;
    const CWString strProgram = strValue.ReadCountedToken(nPos);
    const CWString strArguments = strValue.ReadCountedToken(nPos);
    const int nHide = strValue.ReadCountedInt(nPos, 1);
    m_refNameLabel = AddLabel(EditorText(u"Name:"));
    m_refName = AddEdit(pEntry ? pEntry->m_strName : CWString());
    m_refProgramLabel = AddLabel(EditorText(u"Program:"));
    m_refProgram = AddBrowseControl(strProgram, 0, EditorText(u"Programs|*|All Files (*.*)|*.*|"));
    m_refArgumentsLabel = AddLabel(EditorText(u"Command Line Arguments:"));
    m_refArguments = AddEdit(strArguments);
    m_refHide = AddCheckbox(
        CWString::FormatNew(EditorText(u"Hide %s while program is running").GetString(), GetProductDisplayName()),
        nHide != 0 ? 1 : 0);
    // Only the name has a handler; the other three fields stay in their controls until Commit
    // reads them.
    AddEditHandler(m_refName, [this] {
        if (!m_panel.IsCreatingEditor())
            m_panel.RenameSelectedEntry(EditorControlText(m_refName));
    });
}

void CDivantaProgramEditor::LayoutChildren(VXLayoutRect& area)
{
    LayoutRows(area, {{m_refNameLabel, m_refName},
                      {m_refProgramLabel, m_refProgram},
                      {m_refArgumentsLabel, m_refArguments},
                      {VXWndRef(), m_refHide}});
}

bool CDivantaProgramEditor::Commit()
{
    CDivantaEntry* pEntry = EntryAt(m_panel, m_nEntry);
    // With no entry or no window there is nothing to store, and that counts as success.
    if (!pEntry || !GetHwnd())
        return true;
    CWString strProgram = EditorControlText(m_refProgram);
    // Refusing the program does not stop the commit. The old program is read back from the first
    // token of the value, and the arguments and hide flag from the controls are still stored with
    // it.
    if (!IsRunnableProgram(strProgram)) {
        ShowInformationBox(u"'%s' is not a program that can be run; the item keeps its program.", strProgram);
        int nPos = 0;
        strProgram = pEntry->m_strText.ReadCountedToken(nPos);
    }
    const int nHide = ::SendMessageW(m_refHide.GetHwnd(), BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
    pEntry->m_strText = MakeExternalProgramValue(strProgram, EditorControlText(m_refArguments), nHide);
    return true;
}

// ---- Plug-in

void CDivantaPluginEditor::OnCreateChildren()
{
    const CDivantaEntry* pEntry = EntryAt(m_panel, m_nEntry);
    m_refNameLabel = AddLabel(EditorText(u"Name:"));
    // The name is shown as static text because Configure finds the plug-in by this same entry
    // text.
    m_refName = AddStatic(pEntry ? pEntry->m_strText : CWString(), false, false, false);
    m_refConfigure = AddButton(EditorText(u"Configure..."));
    AddCommandHandler(m_refConfigure, [this] { Configure(); });
}

void CDivantaPluginEditor::LayoutChildren(VXLayoutRect& area)
{
    LayoutRows(area, {{m_refNameLabel, m_refName}});
    const VXRect rc = area.GetArea(1);
    const int y = rc.top + kRowHeight + kRowGap;
    m_refConfigure.SetRect(VXRect(rc.left, y, std::min<int>(rc.right, rc.left + kButtonWidth), y + kRowHeight));
}

void CDivantaPluginEditor::Configure()
{
    const CDivantaEntry* pEntry = EntryAt(m_panel, m_nEntry);
    if (!pEntry)
        return;
    // The list is given a pointer to this temporary theme. Declared first, the theme is destroyed
    // last and so outlives the list.
    CDivantaTheme theme(nullptr);
    const CDivantaPluginList plugins(&theme);
    const int nPlugin = plugins.FindByName(pEntry->m_strText);
    if (nPlugin < 0)
        return;
    // A result of 0 is taken to mean that the plug-in has no configuration to show; a name that is
    // not found ends above without a message.
    if (plugins.DoCommand(nPlugin, u"Configure", CWString()) == 0)
        ShowInformationBox(u"No configuration available.");
}

VXWndPtr<CDivantaItemEditor> MakeDivantaEntryEditor(CDivantaCustomizePanel& panel, int nEntry)
{
    const CDivantaEntry* pEntry = EntryAt(panel, nEntry);
    // An index without an entry is switched on as kind 0. Callers must be ready for a null editor.
    switch (pEntry ? pEntry->m_nKind : 0) {
    case eDivantaEntryList:
        return MakeVXWnd<CDivantaWebPageEditor>(panel, nEntry);
    case eDivantaEntryProgram:
        return MakeVXWnd<CDivantaProgramEditor>(panel, nEntry);
    case eDivantaEntryPlugin:
        return MakeVXWnd<CDivantaPluginEditor>(panel, nEntry);
    default:
        return nullptr;
    }
}
