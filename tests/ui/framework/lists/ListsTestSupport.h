#pragma once
// Shared by the list-level tests: a report control in a visible top-level kit window, rows
// added in one batch, the client point of a row and the clicks, keys and pumping around it.

#include <string>
#include <vector>

#include "../KitTestSupport.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/lists/ReportCtrl.h"

namespace lists_test {

// Records the notices a list sends its parent.
class CListsTestParent : public kit_test::CRecordingWnd {
public:
    std::vector<UINT> m_anNotices;

protected:
    void OnReportNotify(VXMessageWnd* pSender, UINT nCode) override
    {
        m_anNotices.push_back(nCode);
        kit_test::CRecordingWnd::OnReportNotify(pSender, nCode);
    }
};

template <typename TList>
class CListsTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spParent = MakeVXWnd<CListsTestParent>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 400, 460)));
        m_spList = MakeVXWnd<TList>();
    }
    void TearDown() override
    {
        m_spList.reset();
        m_spParent.reset();
        Pump();
        kit_test::CKitTest::TearDown();
    }

    // The list at (0, 0, width, height) of the parent, with rows "Row 0" .. "Row n-1".
    void CreateList(int nRows, int nWidth = 300, int nHeight = 400)
    {
        ASSERT_TRUE(m_spList->Create(VXWndRef::FromWnd(m_spParent.get()), VXRect(0, 0, nWidth, nHeight), 7));
        AddRows(nRows);
        Settle();
    }
    void AddRows(int nRows)
    {
        VXItemViewUpdate update(*m_spList);
        for (int i = 0; i < nRows; ++i)
            m_spList->InsertItemWithText(nullptr, CWString::FromUtf8("Row " + std::to_string(i)), -1, i);
    }
    // Lays out and paints what is pending.
    void Settle()
    {
        Pump();
        m_spList->RecalcLayout(0);
        UpdateWindow(m_spList->GetHwnd());
        Pump();
    }
    VXViewItem* Row(int nIndex) { return m_spList->GetItemByIndex(nIndex); }
    // The screen point inside a row (x from its left).
    POINT RowPoint(int nIndex, int x = 20)
    {
        const VXItemRect rc = m_spList->GetItemRect(Row(nIndex), 1, 1, 0);
        POINT pt{static_cast<LONG>(rc.left + x), static_cast<LONG>((rc.top + rc.bottom) / 2)};
        ClientToScreen(m_spList->GetHwnd(), &pt);
        return pt;
    }
    void ClickRow(int nIndex, EMouseButton eButton = EMouseButton::Left)
    {
        const POINT pt = RowPoint(nIndex);
        CInputInjector::Click(pt.x, pt.y, eButton);
        Pump();
    }
    // Pumps as the program's loop does: kit windows pre-translate first.
    static void PumpKit()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (PreTranslateChain(&msg, nullptr))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    void Key(BYTE nKey)
    {
        CInputInjector::TypeKey(nKey);
        PumpKit();
    }
    std::vector<int> SelectedRows()
    {
        std::vector<int> an;
        VXItemList items;
        m_spList->GetSelectedItems(items);
        for (VXViewItem* p : items)
            an.push_back(p->m_nVisibleIndex);
        return an;
    }

    VXWndPtr<CListsTestParent> m_spParent;
    VXWndPtr<TList> m_spList;
};

} // namespace lists_test
