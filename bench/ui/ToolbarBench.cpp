// The toolbar of the whole catalogue (the menu titles and 63 entries) with text labels on a
// 1920-pixel bar: laying out every entry and painting the bar once.
// Goal: under 2 ms.

#include <benchmark/benchmark.h>

#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/main/mainbar/HVToolbarWnd.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr const char16_t* kToolbarBenchClass = u"Halvora Toolbar Bench";

// Every command offered, every option set, a text for each command.
class CToolbarBenchServices final : public IHVToolbarServices, public IHVMenuServices {
public:
    bool IsProductOption(int) override { return true; }
    bool IsCommandOffered(int, intptr_t) override { return true; }
    LRESULT SendCommand(const HVCommand&) override { return kHVQueryEnabled; }
    BOOL PostCommand(const HVCommand&) override { return TRUE; }
    CWString GetCommandText(int nCode, intptr_t, bool) override
    {
        return CWString::FormatNew(u"Command %d...\tCtrl+K", nCode);
    }
    CMRUCommandHelper* GetRecentCommands() override { return nullptr; }
};

// A bottom bar showing the catalogue: never stored, labels on.
class CToolbarBenchBar final : public CHVToolbarWnd {
public:
    CToolbarBenchBar() : CHVToolbarWnd(BarKindBottom) {}
    void FillDefaultItems(VXToolbarItemList& list, int) override
    {
        CHVToolbarWnd::FillDefaultItems(list, BarKindCatalogue);
    }
    CWString GetSettingsName(int) override { return CWString(); }
};

void BM_ToolbarCatalogueLayoutAndPaint(benchmark::State& state)
{
    CToolbarBenchServices services;
    SetToolbarServices(&services);
    SetMenuServices(&services);
    WriteToolbarTextMode(BarKindBottom, 1);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kToolbarBenchClass;
    RegisterClassW(&wc);
    const HWND hParent = CreateWindowExW(0, kToolbarBenchClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 40, nullptr,
                                         nullptr, nullptr, nullptr);
    auto spBar = MakeVXWnd<CToolbarBenchBar>();
    if (!spBar->Create(VXWndRef::FromHwnd(hParent), nullptr, nullptr) || spBar->GetTextMode() != 1) {
        state.SkipWithError("no toolbar with labels");
    } else {
        SetWindowPos(spBar->GetHwnd(), nullptr, 0, 0, 1920, 32, SWP_NOZORDER);
        for (auto _ : state) {
            spBar->InvalidateLayout();
            UpdateWindow(spBar->GetHwnd());
        }
        state.SetItemsProcessed(state.iterations() * spBar->GetItems().GetSize());
    }
    spBar->Destroy();
    spBar.reset();
    DestroyWindow(hParent);
    SetMenuServices(nullptr);
    SetToolbarServices(nullptr);
}
BENCHMARK(BM_ToolbarCatalogueLayoutAndPaint)->Unit(benchmark::kMicrosecond);

} // namespace
