/*
 * Builds and runs three small context menus: one copies a page's text, one switches, copies or
 * prints a statistics report, and one leaves its items to a portable device's plugin. Fill adds
 * the items, and Execute gets the chosen one back and passes the work on to the page or the
 * device.
 */
#include "ui/main/mainmenus/SidePanelMenuSections.h"

#include "system/tools/Translation.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/framework/kit/Menu.h"

// ---- CCopyTextMenuSection

int CCopyTextMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    pPopup->AddItem(kCopyTextMenuCopy, Translate(u"Copy to Clipboard"));
    return 1;
}

int CCopyTextMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    if (chosen.m_nId == kCopyTextMenuCopy)
        (void)PutEditTextOnClipboard(m_page.GetPageWindow(), m_page.GetPageText());
    return 1;
}

// ---- CStatisticsMenuSection

int CStatisticsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    // The position in this table is the style number: "Albums" gets the id
    // kStatisticsMenuStyleFirst + 2, and Execute subtracts the base to get 2 again. A new style
    // also needs the loop's bound of 4 raised.
    static const char16_t* const s_apszStyles[] = {u"Overview", u"Artist / Album", u"Albums", u"Rating Breakdown"};
    const int nStyle = m_page.GetStyle();
    for (int i = 0; i < 4; ++i)
        pPopup->AddItem(kStatisticsMenuStyleFirst + i, Translate(s_apszStyles[i]), nStyle == i ? kVXMenuChecked : 0);
    pPopup->AddSeparator();
    pPopup->AddItem(kStatisticsMenuCopyAll, Translate(u"Copy To Clipboard (all)"));
    if (m_page.HasSelectedRows())
        pPopup->AddItem(kStatisticsMenuCopySelection, Translate(u"Copy To Clipboard (selection only)"));
    pPopup->AddSeparator();
    pPopup->AddItem(kStatisticsMenuPrint, Translate(u"Print"));
    return 1;
}

int CStatisticsMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    const int nId = chosen.m_nId;
    // The copy ids must stay outside this range, or a copy would be taken for a style change.
    if (nId >= kStatisticsMenuStyleFirst && nId < kStatisticsMenuPrint)
        m_page.SetStyle(nId - kStatisticsMenuStyleFirst);
    else if (nId == kStatisticsMenuPrint)
        m_page.PrintReport(Translate(u"Statistics"));
    else if (nId == kStatisticsMenuCopySelection || nId == kStatisticsMenuCopyAll) {
        // Copying works on the selected rows, so "all" selects them first and this method leaves
        // them selected. A selection that is gone by now turns into a copy of everything.
        if (nId == kStatisticsMenuCopyAll || !m_page.HasSelectedRows())
            m_page.SelectAllRows();
        m_page.CopySelectedRows();
    }
    return 1;
}

// ---- CHandheldPluginMenuSection

int CHandheldPluginMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    if (!m_pDevice || !m_pDevice->HasPlugin())
        return 0;
    // A busy device is not asked for its items; one disabled line stands in for them.
    if (m_pDevice->IsBusy())
        pPopup->AddItem(0, Translate(u"n/a (device busy)"), kVXMenuDisabled);
    else
        m_pDevice->FillPluginMenu(m_strPath, pPopup);
    return 1;
}

int CHandheldPluginMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    if (m_pDevice && m_pDevice->HasPlugin())
        m_pDevice->ExecutePluginMenu(m_strPath, chosen);
    return 1;
}
