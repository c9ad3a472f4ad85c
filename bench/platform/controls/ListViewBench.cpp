// The list view with a million owner-data rows: a full repaint (which asks the owner only for
// the rows shown) and walking the selection with LVM_GETNEXTITEM.
// Goal: the repaint takes under 16 ms; LVM_GETNEXTITEM costs the same at any row count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "platform/controls/ListView.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

constexpr const char16_t* kListViewBenchParent = u"Halvora List View Bench";
constexpr int kListViewBenchRows = 1000000;

// Answers every text request with a short text built from the row and column.
LRESULT ListViewBenchParentProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(lParam);
        if (info.item.mask & LVIF_TEXT) {
            const std::string str = std::to_string(info.item.iItem) + ":" + std::to_string(info.item.iSubItem);
            const size_t nCopy = std::min(str.size(), static_cast<size_t>(info.item.cchTextMax - 1));
            std::copy_n(str.begin(), nCopy, info.item.pszText);
            info.item.pszText[nCopy] = 0;
        }
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

struct SListViewBench {
    HWND hParent = nullptr;
    HWND hList = nullptr;

    SListViewBench()
    {
        RegisterStandardControls();
        static const bool s_bRegistered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ListViewBenchParentProc;
            wc.lpszClassName = kListViewBenchParent;
            return RegisterClassW(&wc) != 0;
        }();
        (void)s_bRegistered;
        hParent = CreateWindowExW(0, kListViewBenchParent, u"", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1000, nullptr,
                                  nullptr, nullptr, nullptr);
        hList = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 1280,
                                1000, hParent, nullptr, nullptr, nullptr);
        for (int nColumn = 0; nColumn < 6; ++nColumn) {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = 200;
            SendMessageW(hList, LVM_INSERTCOLUMNW, nColumn, reinterpret_cast<LPARAM>(&column));
        }
        SendMessageW(hList, LVM_SETITEMCOUNT, kListViewBenchRows, 0);
        // Every tenth row selected, as ranges of one.
        LVITEMW item{};
        item.state = item.stateMask = LVIS_SELECTED;
        for (int nRow = 0; nRow < kListViewBenchRows; nRow += 10)
            SendMessageW(hList, LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(&item));
    }
    ~SListViewBench() { DestroyWindow(hParent); }
};

void BM_ListViewOwnerDataRepaint(benchmark::State& state)
{
    SListViewBench bench;
    SendMessageW(bench.hList, LVM_ENSUREVISIBLE, kListViewBenchRows / 2, FALSE);
    for (auto _ : state)
        RedrawWindow(bench.hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}
BENCHMARK(BM_ListViewOwnerDataRepaint)->Unit(benchmark::kMillisecond);

void BM_ListViewNextSelected(benchmark::State& state)
{
    SListViewBench bench;
    int nItem = -1;
    for (auto _ : state) {
        nItem = static_cast<int>(SendMessageW(bench.hList, LVM_GETNEXTITEM, nItem, LVNI_SELECTED));
        benchmark::DoNotOptimize(nItem);
    }
}
BENCHMARK(BM_ListViewNextSelected);

} // namespace
