#pragma once
// Shared by the item-view tests: a list item view bound to a plain headless window of a
// chosen client size, counting its flushes and selection notices, with hooks for vetoes.

#include <functional>
#include <string>

#include "KitTestSupport.h"
#include "ui/framework/ItemViewLayout.h"

namespace item_view_test {

class CItemViewTestView : public VXListItemView {
public:
    HWND GetHwnd() override { return m_hWnd; }
    int FlushChanges() override
    {
        ++m_nFlushes;
        return 1;
    }
    int OnSelectionChanged() override
    {
        ++m_nSelectionNotices;
        return 1;
    }
    int AllowSelect(VXViewItem* pItem, int bSelect, intptr_t nExtra) override
    {
        ++m_nAllowSelectCalls;
        return m_fnAllowSelect ? m_fnAllowSelect(pItem, bSelect) : VXListItemView::AllowSelect(pItem, bSelect, nExtra);
    }
    int PrepareChildren(VXViewItem* pItem, int /*bExpanding*/) override
    {
        ++m_nPrepareCalls;
        return m_fnPrepare ? m_fnPrepare(pItem) : 1;
    }
    int GetItemCheck(VXViewItem* pItem, int& bAggregate) override
    {
        const int nState = VXListItemView::GetItemCheck(pItem, bAggregate);
        bAggregate = m_bAggregateParents && pItem->GetChildCount() > 0 ? 1 : 0;
        return nState;
    }

    int GetMinItemWidth() override { return m_nMinItemWidth; }

    // Appends top-level rows "Row 0".. "Row n-1" in one batch.
    void AddRows(int nCount)
    {
        VXItemViewUpdate update(*this);
        for (int i = 0; i < nCount; ++i)
            InsertItemWithText(nullptr, CWString::FromUtf8("Row " + std::to_string(i)), -1, i);
    }
    VXViewItem* Add(VXViewItem* pParent, const char16_t* szText, intptr_t nPosition = kItemInsertLast)
    {
        return InsertItemWithText(pParent, szText, -1, 0, nPosition);
    }
    std::string Texts(VXViewItem* pParent = nullptr) const
    {
        std::string str;
        const VXViewItem* pLevel = pParent ? pParent : GetRoot();
        for (int i = 0; i < pLevel->GetChildCount(); ++i)
            str += (i ? " " : "") + pLevel->GetChild(i)->GetText(0).ToUtf8();
        return str;
    }

    HWND m_hWnd = nullptr;
    int m_nFlushes = 0;
    int m_nSelectionNotices = 0;
    int m_nAllowSelectCalls = 0;
    int m_nPrepareCalls = 0;
    bool m_bAggregateParents = false;
    int m_nMinItemWidth = -1;
    std::function<int(VXViewItem*, int)> m_fnAllowSelect;
    std::function<int(VXViewItem*)> m_fnPrepare;
};

class CItemViewTest : public kit_test::CKitTest {
protected:
    // Binds the view to a window whose client area is the given size.
    void Bind(CItemViewTestView& view, int nWidth = 200, int nHeight = 190)
    {
        view.m_hWnd = MakeForeign(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, nWidth, nHeight});
        view.MarkDirty(kDirtySize);
    }
};

} // namespace item_view_test
