#pragma once
// The presentation menus of a view and of its file list:
// CViewStyleMenuSection: "View As" (the view's styles), "Group By" and the sort submenu, made
// by a library place's menu; the view's file list is found from the window given, else from
// the active view tab. CSortMenuSection: the sort choices of the view's file list.
// CColumnsMenuSection: the column header's menu: every column the library offers as a check
// item that stays open, automatic sizing, expression columns and the "Presets" submenu
// (CColumnPresetsMenuSection: apply, save and delete named column sets).
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "ui/framework/WndRef.h"
#include "ui/main/menus/MenuSection.h"

class CFileColumnArray;
class CHVViewInfo;
class CZNFileListCtrl;

// Item identifiers.
inline constexpr int kViewStyleItem = 2000;
inline constexpr int kGroupingItem = 1000;
inline constexpr int kSortItem = 1000;
inline constexpr int kColumnItem = 1000;
inline constexpr int kColumnAddExpression = 1001;
inline constexpr int kColumnEditExpression = 1002;
inline constexpr int kColumnAutoSize = 1003;
inline constexpr int kPresetSave = 1000;
inline constexpr int kPresetApply = 2000;
inline constexpr int kPresetDelete = 3000;

// The file list of the view window (a library view's current list, or the window itself).
CZNFileListCtrl* FindViewFileList(HWND hViewWindow);

class CViewStyleMenuSection final : public VXCommandHandler {
public:
    CViewStyleMenuSection(const VXWndRef& refWindow, CHVViewInfo* pViewInfo);
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    CZNFileListCtrl* m_pList = nullptr;
    CHVViewInfo* m_pViewInfo;
};

class CSortMenuSection final : public VXCommandHandler {
public:
    // The current sort as its column-array text (the style menu read the settings already).
    CSortMenuSection(CZNFileListCtrl& list, CHVViewInfo* pViewInfo, CWString strCurrent)
        : m_list(list), m_pViewInfo(pViewInfo), m_strCurrent(std::move(strCurrent))
    {
    }
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    CZNFileListCtrl& m_list;
    CHVViewInfo* m_pViewInfo;
    CWString m_strCurrent;
};

class CColumnsMenuSection final : public VXCommandHandler {
public:
    CColumnsMenuSection(CZNFileListCtrl* pList, int nClickedColumn);
    ~CColumnsMenuSection() override;
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int OnItemClicked(VXMenuItem* pItem, VXMenuItem* pClicked, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

    const CFileColumnArray& GetAllColumns() const { return *m_spAll; }

private:
    void RunExpressionEditor(int nId);

    int m_nClickedColumn;
    CZNFileListCtrl* m_pList;
    std::unique_ptr<CFileColumnArray> m_spAll;
};

class CColumnPresetsMenuSection final : public VXCommandHandler {
public:
    explicit CColumnPresetsMenuSection(CZNFileListCtrl* pList);
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    CZNFileListCtrl* m_pList;
    CWString m_strColumns;
};

// Shows the column header's menu of the list at the screen point; 1 when shown.
int ShowColumnMenu(CZNFileListCtrl& list, POINT ptScreen);
