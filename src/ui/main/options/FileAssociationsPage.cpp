/*
 * Lets the user tick file types in a tree and has the installer helper apply the choice. The ticks
 * live in the tree; m_aSelectedTypes is a copy that CollectSelectedTypes renews. A timer rereads
 * the ticks and updates the selection line, so the buttons just change ticks and leave the text
 * alone. OnOK stops the timer, collects the ticks a last time and stores them before it starts the
 * helper. InstallFileAssociationsPage registers the maker through which the dialog gets the page.
 */
#include "ui/main/options/FileAssociationsPage.h"

#include <algorithm>

#include "platform/gdi/SysColors.h"
#include "platform/window/Paint.h"
#include "system/associations/FileAssociations.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/process/RunProgram.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/lists/FileTypeCheckTree.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace {

constexpr int kTreeId = 1871;
constexpr int kRowHeight = 24;
constexpr int kGap = 6;
constexpr int kButtonWidth = 150;
constexpr char16_t kSelectedTypesSetting[] = u"File Associations - Selected Media Types";
constexpr char16_t kSetSetting[] = u"File Associations - Set";
// The order matters: OnInitialize binds the handlers by index, 0 to tick all, 1 to untick all and
// 2 for the defaults.
constexpr const char16_t* kButtonTexts[] = {u"Select All Types", u"Unselect All Types", u"Select Default Types"};

// The desktop's window colours: the product defines no list colours for this tree.
void UseWindowColours(VXFileTypeTree& tree)
{
    VXListColours& colours = tree.colours;
    colours.back = GetSysColor(COLOR_WINDOW);
    // Alternate, hot and unused rows copy the plain background, so the selection is what stands
    // out.
    colours.alternateRow = colours.back;
    colours.hotRow = colours.back;
    colours.unused = colours.back;
    colours.text = GetSysColor(COLOR_WINDOWTEXT);
    colours.hotText = colours.text;
    colours.emphasisedText = colours.text;
    colours.selection = GetSysColor(COLOR_HIGHLIGHT);
    colours.selectedText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    colours.emphasisedSelectedText = colours.selectedText;
}

} // namespace

// The tree object exists from here on, but its window is created in OnInitialize. LayoutChildren
// and OnDestroy therefore test its handle first.
CPropertiesFileAssocDlg::CPropertiesFileAssocDlg() : m_spTree(MakeVXWnd<CMediaTypeTreeCtrl>())
{
    CLogScope scope(eLogGeneral, u"CPropertiesFileAssocDlg::CPropertiesFileAssocDlg");
}

CPropertiesFileAssocDlg::~CPropertiesFileAssocDlg()
{
    // Destroying the window here, and not in a base destructor, means that virtual calls made on
    // the way still reach this class, OnDestroy among them.
    if (IsWindow())
        Destroy();
}

void CPropertiesFileAssocDlg::OnInitialize()
{
    CLogScope scope(eLogGeneral, u"CPropertiesFileAssocDlg::OnInitDialog");
    CPropertiesPageWnd::OnInitialize();
    (void)::SetTimer(GetHwnd(), kShowSelectedTypesTimer, kShowSelectedTypesMs, nullptr);
    m_refSelection = AddStdEdit(CWString(), true, false, false);
    m_refLabel = AddLabel(Translate(u"Select the file types you want to associate with the program:"));
    for (int i = 0; i < 3; ++i)
        m_aButtons[i] = AddButton(Translate(kButtonTexts[i]));
    AddCommandHandler(m_aButtons[0], [this] { SelectAllTypes(true); });
    AddCommandHandler(m_aButtons[1], [this] { SelectAllTypes(false); });
    AddCommandHandler(m_aButtons[2], [this] { SelectDefaultTypes(); });
    // Ticks show what the desktop opens with the program now.
    m_spTree->m_bAssociationMode = 1;
    if (m_spTree->Create(VXWndRef::FromWnd(this), VXRect(), kTreeId)) {
        UseWindowColours(*m_spTree);
        (void)m_spTree->Refill();
    }
}

void CPropertiesFileAssocDlg::LayoutChildren(VXLayoutRect& area)
{
    CPropertiesPageWnd::LayoutChildren(area);
    const VXRect rc = area.GetArea(1);
    int y = rc.top;
    m_refLabel.SetRect(VXRect(rc.left, y, rc.right, y + kRowHeight));
    y += kRowHeight;
    int x = rc.left;
    for (const VXWndRef& ref : m_aButtons) {
        ref.SetRect(VXRect(x, y, x + kButtonWidth, y + kRowHeight));
        x += kButtonWidth + kGap;
    }
    // The selection line takes what the three buttons leave: it starts 3 * (150 + 6) = 468 to the
    // right of rc.left.
    m_refSelection.SetRect(VXRect(x, y, rc.right, y + kRowHeight));
    y += kRowHeight + kGap;
    // The tree begins 24 + 24 + 6 = 54 below the top. In an area 40 high the rest would be -14, so
    // the height is held at 0.
    if (m_spTree->GetHwnd())
        m_spTree->SetWindowPos(VXWndRef(), rc.left, y, rc.Width(), std::max(0, rc.bottom - y),
                               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPropertiesFileAssocDlg::OnDestroy()
{
    (void)::KillTimer(GetHwnd(), kShowSelectedTypesTimer);
    if (m_spTree->GetHwnd())
        m_spTree->Destroy();
    CPropertiesPageWnd::OnDestroy();
}

void CPropertiesFileAssocDlg::OnHelp()
{
    (void)OpenHelpTopic(kFileAssociationsHelpTopic);
}

void CPropertiesFileAssocDlg::OnTimer(UINT_PTR nId)
{
    if (nId != kShowSelectedTypesTimer) {
        CPropertiesPageWnd::OnTimer(nId);
        return;
    }
    (void)ShowSelectedTypes();
}

void CPropertiesFileAssocDlg::CollectSelectedTypes(bool& bAll)
{
    int bAllTicked = 0;
    m_aSelectedTypes.RemoveAll();
    (void)m_spTree->GetTickedExtensions(m_aSelectedTypes, bAllTicked);
    // An empty list does not count as everything ticked, so ShowSelectedTypes then says "NONE",
    // whatever the tree reports.
    bAll = bAllTicked != 0 && m_aSelectedTypes.GetCount() > 0;
}

CWString CPropertiesFileAssocDlg::ShowSelectedTypes()
{
    bool bAll = false;
    CollectSelectedTypes(bAll);
    CWString strText;
    if (bAll)
        strText = Translate(u"All Types Selected");
    else if (m_aSelectedTypes.GetCount() > 0)
        strText = m_aSelectedTypes.Join(u";");
    else
        strText = Translate(u"NONE");
    if (VXBasicWnd* pSelection = m_refSelection.GetRegisteredWnd())
        if (pSelection->GetWindowText() != strText)
            (void)pSelection->SetWindowText(strText);
    return strText;
}

void CPropertiesFileAssocDlg::SelectAllTypes(bool bTick)
{
    m_spTree->SetAllChecks(bTick ? 1 : 0);
}

void CPropertiesFileAssocDlg::SelectDefaultTypes()
{
    const CWStringArray& aDefaults = GetFileAssociationTable()->GetDefaultAssocFileTypes();
    for (VXViewItem* pItem = m_spTree->NextItem(nullptr, 1, 0); pItem; pItem = m_spTree->NextItem(pItem, 1, 0)) {
        // Group items are skipped, since the extensions are looked up by the text of an entry.
        if (!m_spTree->IsEntryItem(pItem))
            continue;
        CWStringArray aExtensions;
        GetExtensionsOfEntry(pItem->GetText(0), aExtensions);
        // An entry can stand for several extensions, and one default among them is enough to tick
        // it. Entries without one are unticked, so the defaults replace the earlier choice instead
        // of adding to it.
        bool bDefault = false;
        for (const CWString& strExtension : aExtensions)
            bDefault = bDefault || aDefaults.ContainsNoCase(strExtension.View());
        (void)m_spTree->SetCheckState(pItem, bDefault ? 1 : 0);
    }
}

int CPropertiesFileAssocDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    CLogScope scope(eLogGeneral, u"CPropertiesFileAssocDlg::OnOK");
    (void)::KillTimer(GetHwnd(), kShowSelectedTypesTimer);
    // With the timer stopped, the list cannot be renewed while the helper or the message box runs,
    // so the number logged below is that of the types collected here.
    bool bAll = false;
    CollectSelectedTypes(bAll);
    {
        // The inner block ends the life of the key before the helper starts. The helper's command
        // line names no types, so the list has to be stored by then.
        CSettingsKey key;
        if (key.Open(kPreferencesKeyName, kSettingsCreate))
            (void)key.WriteString(kSelectedTypesSetting, m_aSelectedTypes.Join(u";"));
    }
    // Starts at -1 so that a helper that never ran cannot be taken for one that ended with 0.
    int nExitCode = -1;
    const bool bRan = RunPackageInstaller(u"/RegFileAssociations", true, &nExitCode);
    scope.Log(u"%d types, installer helper ran %d, exit code %d", m_aSelectedTypes.GetCount(), bRan ? 1 : 0, nExitCode);
    if (bRan && nExitCode == 0) {
        CSettingsKey key;
        if (key.Open(kPreferencesKeyName, kSettingsCreate))
            (void)key.WriteInt(kSetSetting, 1);
    } else {
        ShowMessageBox(Translate(u"The file associations could not be changed."), Translate(u"Error"));
    }
    return 1;
}

void InstallFileAssociationsPage()
{
    RegisterOptionsPage(kOptionsPageFileAssociations,
                        [](const COptionsDlgHelper&) { return MakeVXWnd<CPropertiesFileAssocDlg>(); });
}
