// Hit tests of a skin button whose fifth frame is its hit mask: with the mask kept from the
// last test (every test after the first) and drawn anew (a fresh button each time, as every
// test would cost without the cache). Goal: a kept mask well under a microsecond a test.

#include <benchmark/benchmark.h>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "system/tools/Skinning.h"
#include "ui/framework/SkinButtonItem.h"

namespace {

// A 64 x 32 item of five frames; frame 4 covers the left half.
class CBenchMaskItem final : public CVXSkinItem {
public:
    int GetStateCount() const override { return 5; }
    SIZE GetSize() const override { return SIZE{64, 32}; }
    bool Draw(HDC hDC, const RECT& rc, int nState, int) const override
    {
        RECT rcFill = rc;
        if (nState == 4)
            rcFill.right = rc.left + (rc.right - rc.left) / 2;
        HBRUSH hBrush = CreateSolidBrush(RGB(20, 40, 60));
        FillRect(hDC, &rcFill, hBrush);
        DeleteObject(hBrush);
        return true;
    }
};

class CBenchSkinning final : public CVXSkinning {
public:
    CBenchSkinning() { m_pPrevious = SetSkinningForTests(this); }
    ~CBenchSkinning() override { SetSkinningForTests(m_pPrevious); }
    CBenchSkinning(const CBenchSkinning&) = delete;
    CBenchSkinning& operator=(const CBenchSkinning&) = delete;
    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Bench"; }
    int GetInt(std::u16string_view, std::u16string_view, int nDefault) const override { return nDefault; }
    const CVXSkinItem* GetItem(std::u16string_view, std::u16string_view) const override { return &m_item; }

private:
    CBenchMaskItem m_item;
    CVXSkinning* m_pPrevious = nullptr;
};

void BM_SkinButtonHitTestKeptMask(benchmark::State& state)
{
    CBenchSkinning skin;
    CSkinButtonItem button(nullptr, u"Bench", u"Button", CWString());
    button.SetRect(VXRect(0, 0, 64, 32));
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(button.HitTest(VXPoint(x, 16), true));
        x = (x + 7) % 64;
    }
}
BENCHMARK(BM_SkinButtonHitTestKeptMask);

void BM_SkinButtonHitTestNewMask(benchmark::State& state)
{
    CBenchSkinning skin;
    int x = 0;
    for (auto _ : state) {
        CSkinButtonItem button(nullptr, u"Bench", u"Button", CWString());
        button.SetRect(VXRect(0, 0, 64, 32));
        benchmark::DoNotOptimize(button.HitTest(VXPoint(x, 16), true));
        x = (x + 7) % 64;
    }
}
BENCHMARK(BM_SkinButtonHitTestNewMask);

} // namespace
