// Edit control speed: typing 10,000 characters one by one into a multi-line edit that holds
// 100,000 characters (80-character lines), each key laid out, reported and repainted as the
// control does it. Goal: under 1 ms a key.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/SkinWnd.h"

namespace {

constexpr int kEditBenchStartChars = 100000;
constexpr int kEditBenchKeys = 10000;

// Builds 1,250 lines of 79 characters and a line break. The phrase is 44 characters long and is
// indexed by the total length, so it runs on across the breaks and lines start at different places
// in it.
CWString MakeEditBenchText()
{
    std::u16string str;
    str.reserve(kEditBenchStartChars);
    const std::u16string_view svWords = u"the quick brown fox jumps over the lazy dog ";
    while (str.size() < kEditBenchStartChars) {
        const size_t nLine = str.size() % 80;
        if (nLine == 79)
            str.push_back(u'\n');
        else
            str.push_back(svWords[str.size() % svWords.size()]);
    }
    return CWString(std::u16string_view(str));
}

void BM_EditTypeTenThousandKeysIntoHundredThousandChars(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        VXSkinWnd top;
        if (!VXWnd::Create(&top, 0, u"Halvora Edit Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr,
                           true, true, VXRect(0, 0, 640, 480), VXWndRef())) {
            state.SkipWithError("no window");
            return;
        }
        auto spEdit = MakeVXWnd<VXEdit>();
        // Set before Create, so the control is already multi-line when its window is made.
        spEdit->multiLine = 1;
        VXEdit::Create(spEdit.get(), VXWndRef::FromWnd(&top), false, 1);
        spEdit->MoveToRect(VXRect(10, 10, 630, 470));
        spEdit->SetWindowText(MakeEditBenchText());
        SetFocus(spEdit->GetHwnd());
        // Typing goes in the middle of the text: everything after it moves.
        spEdit->SetSelectionPos(VXEditPos(0, kEditBenchStartChars / 2), kVXEditMoveBoth);
        // Paints what the set-up left pending, so the first timed key does not pay for it.
        UpdateWindow(spEdit->GetHwnd());
        state.ResumeTiming();

        for (int i = 0; i < kEditBenchKeys; ++i) {
            // SendMessageW returns only when the control has handled the key, so keys cannot queue
            // up. The letters run from a to z and start again: key 27 is a "b".
            SendMessageW(spEdit->GetHwnd(), WM_CHAR, static_cast<WPARAM>(u'a' + i % 26), 0);
            // Forces a paint for each key; otherwise the window system would merge the pending
            // paints and hide their cost.
            UpdateWindow(spEdit->GetHwnd());
        }

        state.PauseTiming();
        // Nothing is selected, so each key should only add text: at least 110,000 characters must
        // be there at the end.
        if (spEdit->GetWindowText().GetLength() < kEditBenchStartChars + kEditBenchKeys)
            state.SkipWithError("keys were lost");
        // The edit is a child of the top window, so it goes first.
        spEdit.reset();
        top.Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEditBenchKeys);
    // Rate and invert together give seconds per key: 10,000 keys in 5 s show as 0.0005, or 0.5 ms.
    state.counters["time_per_key"] = benchmark::Counter(static_cast<double>(state.iterations() * kEditBenchKeys),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EditTypeTenThousandKeysIntoHundredThousandChars)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
