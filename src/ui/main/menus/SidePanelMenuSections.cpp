/*
 * Builds small context menus and carries out the item chosen from them. Fill adds items under
 * fixed ids, and Execute later maps the chosen id back to an action, so the two must agree on the
 * id ranges. The sections keep no menu state of their own: they ask the page or device again on
 * each call.
 */
#include "ui/main/menus/SidePanelMenuSections.h"

#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/framework/kit/Menu.h"

namespace {

// The clipboard takes at most 2 MB: a refused copy is told, not passed over.
void TellCopyFailed()
{
    ShowMessageBox(Translate(u"The text could not be copied to the clipboard."), Translate(u"Error"));
}

} // namespace

// ---- CCopyTextMenuSection

int CCopyTextMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    pPopup->AddItem(kCopyTextMenuCopy, Translate(u"Copy to Clipboard"));
    LogLine(eLogGeneral, u"ContextMenus", u"Copy text menu");
    return 1;
}

int CCopyTextMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    if (chosen.m_nId == kCopyTextMenuCopy && !PutEditTextOnClipboard(m_page.GetPageWindow(), m_page.GetPageText()))
        TellCopyFailed();
    return 1;
}

// ---- CStatisticsMenuSection

int CStatisticsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    static const char16_t* const s_apszStyles[] = {u"Overview", u"Artist / Album", u"Albums", u"Rating Breakdown"};
    const int nStyle = m_page.GetStyle();
    // The index is both the style number and the offset of the id: style 2, "Albums", gets id 102
    // and is checked when GetStyle gives 2.
    for (int i = 0; i < 4; ++i)
        pPopup->AddItem(kStatisticsMenuStyleFirst + i, Translate(s_apszStyles[i]), nStyle == i ? kVXMenuChecked : 0);
    pPopup->AddSeparator();
    pPopup->AddItem(kStatisticsMenuCopyAll, Translate(u"Copy To Clipboard (all)"));
    // Offered only while rows are selected, as the menu is filled.
    if (m_page.HasSelectedRows())
        pPopup->AddItem(kStatisticsMenuCopySelection, Translate(u"Copy To Clipboard (selection only)"));
    pPopup->AddSeparator();
    pPopup->AddItem(kStatisticsMenuPrint, Translate(u"Print"));
    LogLine(eLogGeneral, u"ContextMenus", u"Statistics menu in style %d", nStyle);
    return 1;
}

int CStatisticsMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    const int nId = chosen.m_nId;
    // Undoes the offset from Fill, so id 103 becomes style 3. The print and copy ids start at 200
    // and must stay above the style range, or this branch would take them.
    if (nId >= kStatisticsMenuStyleFirst && nId < kStatisticsMenuPrint)
        m_page.SetStyle(nId - kStatisticsMenuStyleFirst);
    else if (nId == kStatisticsMenuPrint)
        m_page.PrintReport(Translate(u"Statistics"));
    else if (nId == kStatisticsMenuCopySelection || nId == kStatisticsMenuCopyAll) {
        // CopySelectedRows is the one copy call there is, so copying everything first selects all
        // rows and thereby changes the page's selection. A selection copy with nothing selected
        // falls back to all rows as well.
        if (nId == kStatisticsMenuCopyAll || !m_page.HasSelectedRows())
            m_page.SelectAllRows();
        if (!m_page.CopySelectedRows())
            TellCopyFailed();
    }
    return 1;
}

// ---- CHandheldPluginMenuSection

int CHandheldPluginMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    if (!m_pDevice || !m_pDevice->HasPlugin())
        return 0;
    // The placeholder still counts as a filled section, with 1 returned; it is disabled and has id
    // 0.
    if (m_pDevice->IsBusy())
        pPopup->AddItem(0, Translate(u"n/a (device busy)"), kVXMenuDisabled);
    else
        m_pDevice->FillPluginMenu(m_strPath, pPopup);
    return 1;
}

int CHandheldPluginMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    // Checked again because the plug-in may have gone since the menu was filled.
    if (m_pDevice && m_pDevice->HasPlugin())
        m_pDevice->ExecutePluginMenu(m_strPath, chosen);
    return 1;
}
