// Skinned painting speed: a full repaint of a 1920 x 1080 skinned window holding 200 skinned
// children whose transparent parts show the window's background (buffered painting with the
// background walk). Goal: under 8 ms a repaint.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/SkinWnd.h"

namespace {

class CSkinBenchWnd : public VXSkinWnd {
public:
    explicit CSkinBenchWnd(bool bChild) : m_bChild(bChild) { keepBuffer = true; }
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint) override
    {
        // The top window draws its background and nothing else. A child first draws the parent's
        // background into its own area, then a strip 4 pixels high over it, so the strip has to
        // come second.
        if (!m_bChild) {
            DrawBackground(dc, rcClient);
            return true;
        }
        DrawParentBackground(dc, rcClient, true);
        dc.FillRect(VXRect(4, 4, rcClient.right - 4, 8), RGB(30, 90, 160));
        return true;
    }

private:
    bool m_bChild;
};

void BM_SkinRepaintFullHd200Children(benchmark::State& state)
{
    CSkinBenchWnd top(false);
    if (!VXWnd::Create(&top, 0, u"Halvora Skin Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, true,
                       true, VXRect(0, 0, 1920, 1080), VXWndRef())) {
        state.SkipWithError("no window");
        return;
    }
    std::vector<std::unique_ptr<CSkinBenchWnd>> aspChildren;
    for (int i = 0; i < 200; ++i) {
        auto spChild = std::make_unique<CSkinBenchWnd>(true);
        // Twenty cells of 96 and ten of 108 cover 1920 x 1080 exactly. Child 45 is in column 5,
        // row 2: its cell starts at 480, 216 and its window spans 484, 220 to 572, 256.
        const int x = (i % 20) * 96;
        const int y = (i / 20) * 108;
        VXWnd::CreateChildWindow(spChild.get(), u"", u"Halvora Skin Bench", WS_CHILD | WS_VISIBLE,
                                 VXRect(x + 4, y + 4, x + 92, y + 40), VXWndRef::FromWnd(&top));
        aspChildren.push_back(std::move(spChild));
    }
    // RDW_UPDATENOW paints before the call returns, which keeps the painting inside the measured
    // time, and RDW_ALLCHILDREN takes in the 200 children.
    for (auto _ : state)
        RedrawWindow(top.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The children's windows go before their parent's, while aspChildren still owns their objects.
    for (auto& spChild : aspChildren)
        spChild->Destroy();
    top.Destroy();
}
BENCHMARK(BM_SkinRepaintFullHd200Children)->Unit(benchmark::kMillisecond);

} // namespace
