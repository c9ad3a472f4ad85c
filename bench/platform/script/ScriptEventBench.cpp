// A skin event round trip: the event's three arguments go into the script, the script reads
// an item property and calls an object method back, and the result returns. Goal: under
// 50 microseconds, so that pointer moves and timers stay smooth.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/com/DispatchTable.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/Variant.h"
#include "platform/script/ScriptEngine.h"

static void BM_ScriptEventRoundTrip(benchmark::State& state)
{
    LONG nPosition = 40;
    auto spTable = std::make_shared<CDispatchTable>();
    spTable->AddProperty(
        u"SliderPosition", [&](CDispatchCall& call) { return call.SetResult(MakeVariantI4(nPosition)), S_OK; },
        [&](CDispatchCall& call) {
            CVariant value;
            const HRESULT hr = VariantChangeType(&value, &call.GetPutValue(), 0, VT_I4);
            nPosition = SUCCEEDED(hr) ? value.lVal : nPosition;
            return hr;
        });
    spTable->AddMethod(u"SetStateValue", [](CDispatchCall& call) { return call.CheckArgCount(2, 2); });
    auto spTypeInfo = MakeDispatchTypeInfo(IID_IDispatch, spTable->GetMemberNames());
    auto spObject = CComPtr<IDispatch>::Adopt(new CTableDispatch(spTable, IID_NULL, spTypeInfo));

    CScriptEngine engine;
    engine.AddObject(CWString(u"Volume"), spObject.Get(), true);
    engine.AddCode(CWString(u"function OnMove(x, y, flags) {"
                            u"  Volume.SliderPosition = (Volume.SliderPosition + x - y) % 100;"
                            u"  SetStateValue('last', flags); return x + y; }"));
    VARIANT aArgs[] = {MakeVariantI4(3), MakeVariantI4(1), MakeVariantBstr(CWString(u"left"))};
    for (auto _ : state) {
        CVariant result;
        benchmark::DoNotOptimize(engine.Run(CWString(u"OnMove"), aArgs, 3, &result));
    }
    for (VARIANT& var : aArgs)
        VariantClear(&var);
}
BENCHMARK(BM_ScriptEventRoundTrip);
