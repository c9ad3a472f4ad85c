// The rule text form of the smartlist and search editor: reading a search of 200 terms into
// rules and modifiers, and writing the rows back into one text.
// Goal, on one core: parse and compose of a 200-term search in under 1 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "library/root/HVDB.h"
#include "library/search/SmartlistRules.h"
#include "support/BenchSupport.h"

namespace {

// An empty library with the built-in fields, in a temporary folder.
class CRulesBenchLibrary {
    CBenchFolder m_folder{"halvora-rules-bench"};

public:
    CRulesBenchLibrary()
    {
        m_spLibrary = std::make_unique<HVDB>(u"Rules Bench", CWString::FromUtf8(m_folder.GetPath().string() + "/"));
        if (!m_spLibrary->Load())
            std::abort();
    }
    ~CRulesBenchLibrary() { m_spLibrary.reset(); }
    HVDB* Library() { return m_spLibrary.get(); }

private:
    std::unique_ptr<HVDB> m_spLibrary;
};

// 200 terms: groups of "or" rules over text, list, number and date fields, and modifiers.
CWString TwoHundredTermSearch()
{
    const char16_t* const kTerms[] = {u"[Genre]=[Rock]", u"[Artist]=\"lum\"", u"+[Keywords]=[rock],[pop]",
                                      u"[Rating]=4-5", u"[Last Played]=<7d"};
    CWString strSearch;
    for (int i = 0; i < 40; ++i) {
        strSearch += i % 2 == 0 ? u"(" : u"";
        for (int j = 0; j < 5; ++j) {
            if (j > 0)
                strSearch += i % 2 == 0 ? u" or " : u" ";
            strSearch += kTerms[j];
        }
        strSearch += i % 2 == 0 ? u") " : u" ";
    }
    return strSearch + u"~t=60 ~sort=Random ~nodup=[Artist],[Name]";
}

void BM_ParseAndCompose200Terms(benchmark::State& state)
{
    CRulesBenchLibrary library;
    const CWString strSearch = TwoHundredTermSearch();
    for (auto _ : state) {
        const CSmartlistRules rules(library.Library(), strSearch);
        benchmark::DoNotOptimize(ComposeSearchText(rules));
    }
}
BENCHMARK(BM_ParseAndCompose200Terms)->Unit(benchmark::kMicrosecond);

} // namespace
