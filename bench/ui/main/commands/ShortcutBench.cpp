// Keyboard shortcut speed: every key press walks the shortcut table, so finding a key among
// 500 bindings (the worst case: a key that none has) must stay under 1 microsecond. Menus ask
// for a command's text with its shortcut per item: 5,000 texts and 1,000 shortcuts.

#include <benchmark/benchmark.h>

#include "ui/main/commands/ResourceHelper.h"

namespace {

// Keys F1-F24 with each set of Ctrl, Shift and Alt, then letters: as many as asked.
CWString MakeResources(int nShortcuts, int nTexts)
{
    CWString strXml = u"<ZNRS Version=\"1.0\"><COMMANDS>";
    for (int i = 0; i < nTexts; ++i)
        strXml.AppendFormat(u"<Entry Command=\"%d\" Param=\"%d\" Text=\"Command %d\"/>", 10000 + i / 4, i % 4, i);
    strXml += u"</COMMANDS><ACCELERATORS>";
    static const char16_t* const kModifiers[] = {
        u"", u"Ctrl;", u"Shift;", u"Alt;", u"Ctrl;Shift;", u"Ctrl;Alt;", u"Shift;Alt;", u"Ctrl;Shift;Alt;"};
    for (int i = 0; i < nShortcuts; ++i) {
        const int nKey = i / 8;
        const CWString strKey = nKey < 24 ? CWString::FormatNew(u"F%d", nKey + 1)
                                          : CWString(static_cast<char16_t>(u'A' + (nKey - 24) % 26));
        strXml.AppendFormat(u"<Entry Key=\"%s%s\" Command=\"%d\" Param=\"%d\"/>", CWString(kModifiers[i % 8]), strKey,
                            10000 + i, i % 4);
    }
    strXml += u"</ACCELERATORS></ZNRS>";
    return strXml;
}

void BM_ShortcutLookupAmong500(benchmark::State& state)
{
    CHVResourceHelper helper;
    if (!helper.LoadText(MakeResources(500, 0), false) || helper.GetAccelerators().size() != 500) {
        state.SkipWithError("the shortcuts did not load");
        return;
    }
    const uint32_t nUnbound = kShortcutWin | 'Z';
    for (auto _ : state)
        benchmark::DoNotOptimize(helper.FindAccelerator(nUnbound));
}
BENCHMARK(BM_ShortcutLookupAmong500);

void BM_CommandTextWithShortcut(benchmark::State& state)
{
    CHVResourceHelper helper;
    if (!helper.LoadText(MakeResources(1000, 5000), false)) {
        state.SkipWithError("the resources did not load");
        return;
    }
    int nCommand = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(helper.GetCommandText(10000 + nCommand, nCommand % 4, true, false));
        nCommand = (nCommand + 7) % 1250;
    }
}
BENCHMARK(BM_CommandTextWithShortcut);

} // namespace
