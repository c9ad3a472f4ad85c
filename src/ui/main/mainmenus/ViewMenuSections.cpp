/*
 * Offers a view's style, grouping and sort, and writes the picked value into the view's settings.
 * No settings object is kept between Fill and Execute: each loads CViewSettings from the view
 * information, and Execute changes one value and applies it. The items carry the value itself as
 * data text, so a choice needs no lookup. The style section makes the sort section and hands it
 * the list and the current sort text.
 */
#include "ui/main/mainmenus/ViewMenuSections.h"

#include "library/search/SortInfo.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/libraryview/LibraryView.h"
#include "ui/main/libraryview/LibraryViewLayout.h"
#include "ui/main/libraryview/ViewModes.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewsettings/ListEditors.h"
#include "ui/main/viewsettings/ViewPresets.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

constexpr char16_t kGroupingValue[] = u"Grouping";

} // namespace

CZNFileListCtrl* FindViewFileList(HWND hViewWindow)
{
    // The window may be the file list itself or a library view that holds one. A null handle,
    // another kind of window or a view without a layout gives null, because dynamic_cast passes
    // null through.
    VXBasicWnd* pWnd = hViewWindow ? VXWndRef::FromHwnd(hViewWindow).GetRegisteredWnd() : nullptr;
    if (auto* pList = dynamic_cast<CZNFileListCtrl*>(pWnd))
        return pList;
    auto* pView = dynamic_cast<CLibraryView*>(pWnd);
    const CLibraryViewLayout* pLayout = pView ? pView->GetLayout() : nullptr;
    return pLayout ? dynamic_cast<CZNFileListCtrl*>(pLayout->GetCurrentList()) : nullptr;
}

// ---- View style

CViewStyleMenuSection::CViewStyleMenuSection(const VXWndRef& refWindow, CHVViewInfo* pViewInfo) : m_pViewInfo(pViewInfo)
{
    m_pList = FindViewFileList(refWindow.GetHwnd());
    // A window without a file list falls back to the active view's. The list can still be null
    // afterwards; Fill then offers only "View As", and Execute ignores a grouping.
    if (!m_pList)
        m_pList = FindViewFileList(GetMainMenuServices().GetActiveViewWindow());
}

int CViewStyleMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    if (!m_pViewInfo)
        return 0;
    CViewSettings settings;
    settings.Load(m_pViewInfo, false);
    // The styles carry their own key texts; command items after them show none.
    menu.SetShowShortcutKeys(0);
    VXMenuLevel* pViewAs = pPopup->AddSubmenu(Translate(u"View As"));
    FillViewAsMenu(*pViewAs, settings, kListSettingsFiles, kViewStyleItem);
    LogLine(eLogGeneral, u"ContextMenus", u"View style menu for %s with %d styles",
            m_pViewInfo->GetDisplayName().GetString(), pViewAs->GetCount());
    if (!m_pList)
        return 1;
    CListSettings& list = settings.GetListSettings(kListSettingsFiles);
    if (CanGroup(settings, kListSettingsFiles)) {
        VXMenuLevel* pGroupBy = pPopup->AddSubmenu(Translate(u"Group By"));
        FillGroupByMenu(settings.GetMediaTypes(), list.GetValue(kGroupingValue), *pGroupBy, kGroupingItem);
    }
    // The playing-now view gets no sort submenu. For the others the current sort is passed as
    // text, empty when the list has no sort.
    if (m_pViewInfo->GetKind() != kViewKindPlayingNow) {
        (void)menu.AddSection(Translate(GetSortByLabel(list)),
                              std::make_unique<CSortMenuSection>(
                                  *m_pList, m_pViewInfo, list.GetSort() ? list.GetSort()->SaveToString() : CWString()),
                              pPopup);
    }
    return 1;
}

int CViewStyleMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // An item with the id -1 is none of this section's own choices and goes to ExecuteItem, even
    // when there is no view information.
    if (chosen.m_nId == -1)
        return ExecuteItem(chosen, menu);
    if (!m_pViewInfo)
        return 0;
    CViewSettings settings;
    settings.Load(m_pViewInfo, false);
    if (chosen.m_nId == kViewStyleItem) {
        int nListIndex = kListSettingsFiles;
        SetViewAs(settings, nListIndex, chosen.m_strDataText);
        (void)settings.Apply(m_pViewInfo, true, true);
        return 1;
    }
    // kGroupingItem and kSortItem are both 1000, so the id alone does not tell a grouping from a
    // sort; it has meaning only within the section that added the item.
    if (chosen.m_nId == kGroupingItem && m_pList) {
        CListSettings& files = settings.GetListSettings(kListSettingsFiles);
        files.SetValue(kGroupingValue, chosen.m_strDataText);
        // The thumbnail column that fits the grouping replaces the others among the list's columns.
        auto spColumns = std::make_unique<CFileColumnArray>(m_pList->GetLibrary());
        (void)spColumns->LoadFromString(m_pList->SaveColumns());
        // The columns are a copy made from the text of the list's present columns, so the list
        // itself is not touched here. This has to come before the move, which leaves spColumns
        // empty.
        SetThumbnailColumn(chosen.m_strDataText, *spColumns);
        files.SetColumns(std::move(spColumns));
        (void)settings.Apply(m_pViewInfo, true, true);
    }
    return 1;
}

// ---- Sort

int CSortMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    const CWString& strCurrent = m_strCurrent;
    CWStringArray aNames;
    CWStringArray aValues;
    GetAllSortPresets(aNames, aValues);
    // Tells after the loop whether a preset has the current sort text. The texts must be equal:
    // the same order written differently counts as a custom sort. Two presets with the same text
    // would both be checked.
    bool bMatched = false;
    for (int i = 0; i < aNames.GetCount(); ++i) {
        const bool bCurrent = aValues[i] == strCurrent;
        bMatched = bMatched || bCurrent;
        pPopup->AddItem(kSortItem, aNames[i], bCurrent ? kVXMenuChecked : 0, 0, aValues[i]);
    }
    pPopup->AddSeparator();
    VXMenuLevel* pCustom = pPopup->AddSubmenu(Translate(u"Custom"));
    // A sort that no preset names is the view's own.
    if (!bMatched && strCurrent.IsNotEmpty()) {
        // The sort object only turns the stored text into a readable label. The item keeps the raw
        // text and the id of the presets, so Execute treats a custom sort like them.
        CSortInfo sort(m_list.GetLibrary());
        (void)sort.LoadFromString(strCurrent);
        pCustom->AddItem(kSortItem, sort.GetString(), kVXMenuChecked, 0, strCurrent);
    }
    return 1;
}

int CSortMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    if (chosen.m_nId != kSortItem || !m_pViewInfo)
        return 0;
    CViewSettings settings;
    settings.Load(m_pViewInfo, false);
    // The data text is a sort in the form the settings store, for presets and the custom sort
    // alike, so it goes in without conversion.
    settings.GetListSettings(kListSettingsFiles).SetSortText(chosen.m_strDataText);
    (void)settings.Apply(m_pViewInfo, true, true);
    return 1;
}
