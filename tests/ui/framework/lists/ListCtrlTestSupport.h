/*
 * Builds the windows for a list test and reads back what the list told its parent. SetUp makes the
 * parent window and the list object, but the list has no window until CreateList, or a test's own
 * create call, has run. Notices then flow through the parent's WindowProc into m_aNotices, where
 * Last and Count look them up. The point helpers read the current layout, so they belong after
 * Settle.
 */
#pragma once
// Shared by the column-list tests: a VXListCtrl (or a subclass) in a visible top-level parent
// that records the WM_NOTIFY notices it gets, columns added through the header level, and the
// screen points of rows, cells and header dividers.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../KitTestSupport.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/lists/ListCtrl.h"

namespace listctrl_test {

// What the parent got: the code and the item and column of each list-view notice.
struct SListCtrlNotice {
    UINT nCode = 0;
    // -2 means that the field was never filled in, since -1 is a real answer for notices that
    // concern no row.
    int iItem = -2;
    int iSubItem = -2;
};

class CListCtrlTestParent : public kit_test::CRecordingWnd {
public:
    // Grows for the whole life of the parent. A test that repeats an action has to compare counts
    // taken before and after it.
    std::vector<SListCtrlNotice> m_aNotices;
    // Answers LVN_GETDISPINFOW texts with "r<row>c<column>" when set.
    bool m_bAnswerTexts = false;
    int m_nTextQuestions = 0;

    int Count(UINT nCode) const
    {
        int n = 0;
        for (const SListCtrlNotice& notice : m_aNotices)
            n += notice.nCode == nCode ? 1 : 0;
        return n;
    }
    // Searches from the newest notice back and gives null if the code never came. The pointer
    // leads into the vector, so it must be used before further messages are pumped: a new notice
    // may move the storage.
    const SListCtrlNotice* Last(UINT nCode) const
    {
        for (auto it = m_aNotices.rbegin(); it != m_aNotices.rend(); ++it)
            if (it->nCode == nCode)
                return &*it;
        return nullptr;
    }

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_NOTIFY) {
            // Each notice code comes with its own structure behind the common NMHDR, so the code
            // must be read before lParam is cast to the larger type.
            auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
            SListCtrlNotice notice;
            notice.nCode = pHeader->code;
            if (pHeader->code == LVN_GETDISPINFOW) {
                auto* pInfo = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                notice.iItem = pInfo->item.iItem;
                notice.iSubItem = pInfo->item.iSubItem;
                // A question may concern other fields than the text, and pszText is written only
                // when the mask asks for it.
                if (m_bAnswerTexts && (pInfo->item.mask & LVIF_TEXT)) {
                    ++m_nTextQuestions;
                    const std::string strText = "r" + std::to_string(pInfo->item.iItem) + "c" +
                                                std::to_string(pInfo->item.iSubItem);
                    // Runs one step past the text to write the terminator: "r2c1" takes five
                    // characters of the buffer. The second condition keeps the writes inside
                    // cchTextMax.
                    for (size_t i = 0; i <= strText.size() && static_cast<int>(i) < pInfo->item.cchTextMax; ++i)
                        pInfo->item.pszText[i] = i < strText.size() ? static_cast<char16_t>(strText[i]) : 0;
                }
            } else if (pHeader->code == NM_CLICK || pHeader->code == NM_DBLCLK) {
                auto* pInfo = reinterpret_cast<NMITEMACTIVATE*>(lParam);
                notice.iItem = pInfo->iItem;
                notice.iSubItem = pInfo->iSubItem;
            } else if (pHeader->code == LVN_ITEMCHANGED || pHeader->code == LVN_COLUMNCLICK ||
                       pHeader->code == LVN_BEGINDRAG) {
                auto* pInfo = reinterpret_cast<NMLISTVIEW*>(lParam);
                notice.iItem = pInfo->iItem;
                notice.iSubItem = pInfo->iSubItem;
            }
            // Notices with other codes are recorded too, with item and column left at -2.
            // WM_NOTIFY ends here and does not reach the base class.
            m_aNotices.push_back(notice);
            return 0;
        }
        return kit_test::CRecordingWnd::WindowProc(nMessage, wParam, lParam);
    }
};

// The list type is a parameter, so a test can put in a subclass that overrides callbacks or
// records calls and still reach its members through m_spList.
template <typename TList = VXListCtrl>
class CListCtrlTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spParent = MakeVXWnd<CListCtrlTestParent>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 500, 460)));
        m_spList = MakeVXWnd<TList>();
    }
    void TearDown() override
    {
        // The list goes before the parent that holds its window. The pump then works off messages
        // left by the destruction while the base fixture is still up.
        m_spList.reset();
        m_spParent.reset();
        Pump();
        kit_test::CKitTest::TearDown();
    }

    // A report-mode list at (0, 0, width, height) with the columns' widths.
    void CreateList(const std::vector<int>& anWidths, int nWidth = 400, int nHeight = 400)
    {
        ASSERT_TRUE(m_spList->CreateWithStyle(VXWndRef::FromWnd(m_spParent.get()), LVS_REPORT,
                                              VXRect(0, 0, nWidth, nHeight), 7));
        for (size_t i = 0; i < anWidths.size(); ++i) {
            // Titles are "C0", "C1" and so on; the single character after the C is a digit for the
            // first ten columns.
            const std::u16string strTitle = u"C" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            m_spList->InsertColumn(strTitle.c_str(), static_cast<int>(i), HDF_LEFT, anWidths[i]);
        }
        Settle();
    }
    void AddRows(int nRows)
    {
        // The update object lives to the end of the function and so spans all the insertions.
        VXItemViewUpdate update(*m_spList);
        for (int i = 0; i < nRows; ++i)
            m_spList->InsertTextItem(i, CWString::FromUtf8("Row " + std::to_string(i)));
    }
    // Pending messages go first because they may change the layout. Then the layout is computed,
    // painted at once, and the messages that painting caused are handled. Tests call this after
    // changing rows and before reading rectangles.
    void Settle()
    {
        Pump();
        m_spList->RecalcLayout(0);
        UpdateWindow(m_spList->GetHwnd());
        Pump();
    }
    HWND Header() { return m_spList->GetHeader(0) ? m_spList->GetHeader(0)->GetHwnd() : nullptr; }
    // The header item's rectangle in the list's client coordinates.
    VXRect HeaderItemInList(int nColumn)
    {
        RECT rc{};
        ::SendMessageW(Header(), HDM_GETITEMRECT, nColumn, reinterpret_cast<LPARAM>(&rc));
        // Passing 2 maps the rectangle as two points, its top left and bottom right corners.
        MapWindowPoints(Header(), m_spList->GetHwnd(), reinterpret_cast<POINT*>(&rc), 2);
        return VXRect(rc);
    }
    // The screen point of a header divider (the column's right edge).
    POINT DividerPoint(int nColumn)
    {
        RECT rc{};
        ::SendMessageW(Header(), HDM_GETITEMRECT, nColumn, reinterpret_cast<LPARAM>(&rc));
        // The right edge of a rectangle lies outside it, so one pixel less is the last one that
        // belongs to the column.
        POINT pt{rc.right - 1, (rc.top + rc.bottom) / 2};
        ClientToScreen(Header(), &pt);
        return pt;
    }
    POINT ClientToScreenPoint(int x, int y)
    {
        POINT pt{x, y};
        ClientToScreen(m_spList->GetHwnd(), &pt);
        return pt;
    }
    int HeaderWidth(int nColumn)
    {
        // The mask asks for the width alone, so cxy is the one field to read from the answer.
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        ::SendMessageW(Header(), HDM_GETITEMW, nColumn, reinterpret_cast<LPARAM>(&item));
        return item.cxy;
    }

    VXWndPtr<CListCtrlTestParent> m_spParent;
    VXWndPtr<TList> m_spList;
};

} // namespace listctrl_test
