#include "ui/main/mainmenus/ViewMenuSections.h"

#include <algorithm>

#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/search/SortInfo.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/libraryview/LibraryView.h"
#include "ui/main/libraryview/LibraryViewLayout.h"
#include "ui/main/libraryview/ViewModes.h"
#include "ui/main/mainmenus/ContextMenuServices.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ui/main/viewsettings/ListEditors.h"
#include "ui/main/viewsettings/ViewPresets.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

constexpr char16_t kGroupingValue[] = u"Grouping";
constexpr char16_t kAutosizeWidthProperty[] = u"Column Autosize Width";
constexpr const char16_t* kThumbnailColumns[] = {u"Large Thumbnail", u"Small Thumbnail", u"Small Icon"};

// The view's own columns saved into its place, then the list shows them again.
void SaveListColumns(CZNFileListCtrl& list)
{
    (void)list.OnColumnsChanged();
    if (list.GetHwnd())
        ::InvalidateRect(list.GetHwnd(), nullptr, FALSE);
}

} // namespace

CZNFileListCtrl* FindViewFileList(HWND hViewWindow)
{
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
    if (!m_pList)
        m_pList = FindViewFileList(GetMainMenuServices().GetActiveViewWindow());
}

int CViewStyleMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    if (!m_pViewInfo)
        return 0;
    CViewSettings settings;
    settings.Load(m_pViewInfo, false);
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
    if (chosen.m_nId == kGroupingItem && m_pList) {
        settings.GetListSettings(kListSettingsFiles).SetValue(kGroupingValue, chosen.m_strDataText);
        (void)settings.Apply(m_pViewInfo, true, true);
        SetGrouping(chosen.m_strDataText);
    }
    return 1;
}

void CViewStyleMenuSection::SetGrouping(const CWString& strGrouping)
{
    CZNFileListCtrl& list = *m_pList;
    for (const char16_t* pszName : kThumbnailColumns) {
        const int nIndex = list.FindColumn(pszName);
        if (nIndex >= 0)
            (void)list.RemoveColumnAt(nIndex);
    }
    CViewGrouping grouping;
    const bool bGrouped = grouping.LoadFromText(strGrouping) && grouping.m_strGroupingExpression.IsNotEmpty();
    CFileColumnFactory* pFactory = list.GetLibrary() ? list.GetLibrary()->GetColumnFactory() : nullptr;
    if (pFactory) {
        std::unique_ptr<CFileColumn> spThumbnail = pFactory->CreateFieldColumn(bGrouped ? u"Large Thumbnail"
                                                                                        : u"Small Thumbnail");
        if (spThumbnail) {
            const int nWidth = std::max(spThumbnail->GetInt(kAutosizeWidthProperty), 1);
            (void)list.InsertColumnByName(std::move(spThumbnail), nWidth, 0, 0, 0);
        }
    }
    SaveListColumns(list);
}

// ---- Sort

int CSortMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    const CWString& strCurrent = m_strCurrent;
    CWStringArray aNames;
    CWStringArray aValues;
    GetAllSortPresets(aNames, aValues);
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
    settings.GetListSettings(kListSettingsFiles).SetSortText(chosen.m_strDataText);
    (void)settings.Apply(m_pViewInfo, true, true);
    return 1;
}
