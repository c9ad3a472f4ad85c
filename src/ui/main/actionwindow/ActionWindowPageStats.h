#pragma once
// CActionWindowPageStats: the action-window page "Stats": the files the action window holds
// summed up in a two-column list, in one of four styles picked above it (overview, artist /
// album, albums, rating breakdown). Its menu switches the style, copies the table and prints
// it; closing it brings the tag panel back.
// The table itself is made by BuildStatisticsTable.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/lists/ListCtrl.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"
#include "ui/main/actionwindow/StatisticsTable.h"
#include "ui/main/menus/SidePanelMenuSections.h"

class CMediaInfoArray;

inline constexpr char16_t kStatsPageName[] = u"Stats";
inline constexpr char16_t kStatisticsStyleSetting[] = u"Statistics - Style";
inline constexpr int kStatisticsStyleBoxId = 1000;

// The statistics list: rows from the table, its columns sized by the style.
class CStatisticsListCtrl : public VXListCtrl {
public:
    const char* GetTypeName() const override { return "CStatisticsListCtrl"; }
    bool CreateList(const VXWndRef& refParent);
    void Fill(int nStyle, const CMediaInfoArray& files);
    void SizeColumns();
    int GetStyle() const { return m_nStyle; }
    const SStatisticsTable& GetTable() const { return m_table; }
    // The rows as tab-separated lines; only the selected ones with bSelectedOnly.
    CWString GetRowsText(bool bSelectedOnly);

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    SStatisticsTable m_table;
    int m_nStyle = 0;
};

class CActionWindowPageStats : public CActionWindowPageBase, public IStatisticsPage {
public:
    explicit CActionWindowPageStats(CActionWindowPane& pane);
    ~CActionWindowPageStats() override;

    const char* GetTypeName() const override { return "CActionWindowPageStats"; }

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int FillMenu(CHVMenu& menu) override;
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override;
    int HasTools() override { return 1; }
    int ConfirmClose() override;

    CStatisticsListCtrl* GetList() const { return m_spList.get(); }

    // The menu's side: the list follows a style change on the page's next update.
    int GetStyle() override { return m_nStyle; }
    void SetStyle(int nStyle) override { m_nStyle = ClampStatisticsStyle(nStyle); }
    bool HasSelectedRows() override;
    void SelectAllRows() override;
    bool CopySelectedRows() override;
    void PrintReport(const CWString& strTitle) override;

    void LayoutChildren(VXLayoutRect& area) override;

protected:
    void OnSelChangeCommand(UINT nId) override;

private:
    HWND StyleBox() const;

    int m_nStyle = 0;
    VXWndPtr<CStatisticsListCtrl> m_spList;
};
