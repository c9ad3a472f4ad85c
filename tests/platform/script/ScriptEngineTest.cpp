/*
 * Runs CScriptEngine the way a skin does: AddObject hands in objects, AddCode hands in script
 * text, and Run calls a script function by name. CRecordingObject is the object the scripts call
 * back into, and its fields show what reached it. RunText folds a result or a failing HRESULT into
 * one string, so that a test compares a single value. The tests cover calls in both directions,
 * the error record, the limits that stop endless or greedy scripts, and Reset, both between runs
 * and from inside one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/Variant.h"
#include "platform/script/ScriptEngine.h"
#include "support/HalvoraTest.h"

namespace {

// An object as skins see them: a property, a method with a result and one that fails.
class CRecordingObject {
public:
    CRecordingObject()
    {
        // The handlers capture this, so the recording object has to stay where it is and outlive
        // the calls made through its table.
        auto spTable = std::make_shared<CDispatchTable>();
        spTable->AddProperty(
            u"Left", [this](CDispatchCall& call) { return call.SetResult(MakeVariantI4(m_nLeft)), S_OK; },
            [this](CDispatchCall& call) {
                CVariant value;
                // m_nLeft changes only after the value has become a 32-bit integer; a value that
                // cannot leaves the old number in place and the caller gets the conversion error.
                HRESULT hr = VariantChangeType(&value, &call.GetPutValue(), 0, VT_I4);
                if (SUCCEEDED(hr))
                    m_nLeft = value.lVal;
                return hr;
            });
        spTable->AddMethod(u"Join", [this](CDispatchCall& call) {
            CWString strJoined;
            // Arguments are read in call order and converted to text one by one, so true arrives
            // as -1. One that has no text form ends the call before m_nCalls is raised.
            for (UINT i = 0; i < call.GetArgCount(); ++i) {
                CVariant text;
                if (FAILED(VariantChangeType(&text, &call.GetArg(i), 0, VT_BSTR)))
                    return DISP_E_TYPEMISMATCH;
                strJoined += (i ? u"," : u"") + StringFromBstr(text.bstrVal);
            }
            ++m_nCalls;
            call.SetResult(MakeVariantBstr(strJoined));
            return S_OK;
        });
        spTable->AddMethod(u"Fail", [](CDispatchCall& call) {
            return call.RaiseException(CWString(u"Test"), CWString(u"It failed"), E_INVALIDARG);
        });
        auto spTypeInfo = MakeDispatchTypeInfo(IID_IDispatch, spTable->GetMemberNames());
        // Adopt takes over the reference the new object starts with, so this holder accounts for
        // exactly one. The reset test relies on that count.
        m_spDispatch = CComPtr<IDispatch>::Adopt(new CTableDispatch(spTable, IID_NULL, spTypeInfo));
    }

    IDispatch* Get() const { return m_spDispatch.Get(); }
    int m_nLeft = 7;
    int m_nCalls = 0;

private:
    CComPtr<IDispatch> m_spDispatch;
};

// A clock that moves 10 ms at every reading, as if the script took its time.
class CRunningClock final : public IClock {
public:
    // The clock moves before it answers: the first reading is 1010, the second 1020. A limit of
    // 500 ms is therefore used up after about fifty readings.
    uint64_t GetTickCount64() override { return m_nTicks += 10; }
    // With a frequency of 1000000 per second, a millisecond is 1000 counts. This reading follows
    // the ticks but does not move them.
    int64_t GetPerformanceCounter() override { return static_cast<int64_t>(m_nTicks) * 1000; }
    int64_t GetPerformanceFrequency() override { return 1000000; }
    int64_t GetUnixTimeMicroseconds() override { return 0; }

private:
    uint64_t m_nTicks = 1000;
};

class ScriptEngineTest : public CHalvoraTest {};

// Takes over the values in aArgs, so a caller must not clear or use them again. A failed run comes
// back as text such as "error 80020009", and a result with no text form as "?".
CWString RunText(CScriptEngine& engine, const char16_t* pszFunction, std::vector<VARIANT> aArgs = {})
{
    CVariant result;
    const HRESULT hr = engine.Run(CWString(pszFunction), aArgs.data(), static_cast<UINT>(aArgs.size()), &result);
    // Cleared before the result is looked at, so that the early return for a failed run does not
    // leak strings or object references.
    for (VARIANT& var : aArgs)
        VariantClear(&var);
    if (FAILED(hr))
        return CWString::FormatNew(u"error %08X", static_cast<unsigned>(hr));
    CVariant text;
    return SUCCEEDED(VariantChangeType(&text, &result, 0, VT_BSTR)) ? StringFromBstr(text.bstrVal) : CWString(u"?");
}

TEST_F(ScriptEngineTest, ScriptsCallBackIntoObjectsThroughNamesAndMembers)
{
    CRecordingObject object;
    CScriptEngine engine;
    // The last argument makes the members global names too, which is why the script may write
    // Left, Join and Fail without the Skin prefix. Skin.left in Move shows that the lookup ignores
    // case.
    ASSERT_EQ(S_OK, engine.AddObject(CWString(u"Skin"), object.Get(), true));
    ASSERT_EQ(S_OK, engine.AddCode(CWString(
                        u"function Move(dx) { Skin.Left = Skin.left + dx; return Left; }\n"
                        u"function Event(a, b, c) { return Join(a, b, c, typeof c); }\n"
                        u"function Same(o) { return o === null ? 'null' : Skin.Join(o.Left); }\n"
                        u"function Caught() { try { Fail(); } catch (e) { return e.number + ':' + e.message; } }")));

    // Left starts at 7, so Move(5) stores 12 through the put handler and reads it back through the
    // global name.
    EXPECT_EQ(u"12", RunText(engine, u"Move", {MakeVariantI4(5)}));
    EXPECT_EQ(12, object.m_nLeft);
    // An event with three arguments reaches the function in call order.
    EXPECT_EQ(
        u"first,2.5,-1,boolean",
        RunText(engine, u"Event", {MakeVariantBstr(CWString(u"first")), MakeVariantR8(2.5), MakeVariantBool(true)}));
    // An object handed to the script and back is the same object.
    EXPECT_EQ(u"12", RunText(engine, u"Same", {MakeVariantDispatch(object.Get())}));
    // The script sees the HRESULT as a signed number, -2147024809 for E_INVALIDARG, hence the cast
    // and %d.
    EXPECT_EQ(CWString::FormatNew(u"%d:It failed", static_cast<int>(E_INVALIDARG)), RunText(engine, u"Caught"));
    // Join ran once for Event and once for Same; Move and Caught do not touch the counter.
    EXPECT_EQ(2, object.m_nCalls);
}

TEST_F(ScriptEngineTest, ErrorsCarryCodeSourceAndDescription)
{
    CRecordingObject object;
    CScriptEngine engine;
    ASSERT_EQ(S_OK, engine.AddObject(CWString(u"Skin"), object.Get(), false));
    // Code that does not compile is reported like a script error and leaves the engine usable: the
    // next AddCode succeeds.
    EXPECT_EQ(DISP_E_EXCEPTION, engine.AddCode(CWString(u"function Broken( {")));
    EXPECT_EQ(u"ECMAScript compilation error", engine.GetLastError().strSource);

    ASSERT_EQ(S_OK, engine.AddCode(CWString(u"function Throws() {\n  throw new Error('bad value');\n}\n"
                                            u"function CallsFail() { Skin.Fail(); }\n"
                                            u"function UsesGlobal() { return Fail; }")));
    EXPECT_EQ(DISP_E_EXCEPTION, engine.Run(CWString(u"Throws"), nullptr, 0, nullptr));
    EXPECT_EQ(u"ECMAScript runtime error", engine.GetLastError().strSource);
    EXPECT_EQ(u"bad value (line 2)", engine.GetLastError().strDescription);

    // An error raised by an object and not caught by the script keeps its own code; only errors of
    // the script itself become DISP_E_EXCEPTION.
    EXPECT_EQ(E_INVALIDARG, engine.Run(CWString(u"CallsFail"), nullptr, 0, nullptr));
    EXPECT_TRUE(engine.GetLastError().strDescription.Find(u"It failed") >= 0);
    // Members are globals only for objects added with them.
    EXPECT_EQ(DISP_E_EXCEPTION, engine.Run(CWString(u"UsesGlobal"), nullptr, 0, nullptr));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, engine.Run(CWString(u"Missing"), nullptr, 0, nullptr));

    // An engine that was given no code answers differently from one that has code but lacks the
    // function.
    CScriptEngine empty;
    EXPECT_EQ(E_UNEXPECTED, empty.Run(CWString(u"Anything"), nullptr, 0, nullptr));
}

TEST_F(ScriptEngineTest, RunawayScriptsAreStoppedAndTheEngineGoesOn)
{
    struct SCase {
        const char16_t* pszFunction;
        bool bRunningClock;
        HRESULT hrExpected;
        const char* pszWhy;
    };
    // Hoards fills the heap with many small objects. HugeString doubles one character up to forty
    // times, which would end at 2^40 characters, so there a single request breaks the limit.
    const SCase kCases[] = {
        {u"Endless", false, kScriptTimedOut, "the step budget holds while the clock stands still"},
        {u"Endless", true, kScriptTimedOut, "the time limit on the program clock"},
        {u"CatchesAndLoops", false, kScriptTimedOut, "a catch block cannot keep the script going"},
        {u"Hoards", false, E_OUTOFMEMORY, "a heap past its limit"},
        {u"HugeString", false, E_OUTOFMEMORY, "one huge allocation"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        CRunningClock runningClock;
        // Install returns the clock that was in use, which has to be put back before runningClock
        // goes out of scope at the end of the pass.
        IClock* pOldClock = c.bRunningClock ? CClock::Install(&runningClock) : nullptr;
        SScriptLimits limits;
        limits.dwMaxRunMilliseconds = 500;
        // Keeps the limits apart: with the running clock a million check points leave the 500 ms
        // to end the script, otherwise eight check points do. The heap cases have to reach 8 MiB
        // before those eight are spent.
        limits.nMaxCheckPoints = c.bRunningClock ? 1000000 : 8;
        limits.nMaxHeapBytes = 8u << 20;
        CScriptEngine engine(limits);
        ASSERT_EQ(
            S_OK,
            engine.AddCode(CWString(
                u"function Endless() { for (;;) {} }\n"
                u"function CatchesAndLoops() { for (;;) { try { for (;;) {} } catch (e) {} } }\n"
                u"function Hoards() { var a = []; for (;;) a.push({ n: a.length, s: 'x' + a.length }); }\n"
                u"function HugeString() { var s = 'x'; for (var i = 0; i < 40; ++i) s = s + s; return s.length; }\n"
                u"function Fine() { return 'still running'; }")));
        EXPECT_EQ(c.hrExpected, engine.Run(CWString(c.pszFunction), nullptr, 0, nullptr));
        EXPECT_TRUE(engine.GetLastError().strDescription.Find(u"was stopped") >= 0);
        // The stop belongs to one run only, so the same engine must be able to run the next
        // function.
        EXPECT_EQ(u"still running", RunText(engine, u"Fine"));
        if (c.bRunningClock)
            CClock::Install(pOldClock);
    }
}

TEST_F(ScriptEngineTest, ResetForgetsCodeAndReleasesObjects)
{
    CRecordingObject object;
    CScriptEngine engine;
    ASSERT_EQ(S_OK, engine.AddObject(CWString(u"Skin"), object.Get(), true));
    ASSERT_EQ(S_OK, engine.AddCode(CWString(u"var kept = Skin; function F() { return 1; }")));
    auto* pTable = static_cast<CTableDispatch*>(object.Get());
    // The engine holds references of its own, through the added name and the script variable kept.
    EXPECT_GT(pTable->GetRefCount(), 1u);
    engine.Reset();
    // Only the reference in CRecordingObject is left, so neither the name nor the script's
    // variable survived.
    EXPECT_EQ(1u, pTable->GetRefCount());
    EXPECT_EQ(E_UNEXPECTED, engine.Run(CWString(u"F"), nullptr, 0, nullptr));
    ASSERT_EQ(S_OK, engine.AddCode(CWString(u"function G() { return typeof Skin; }")));
    // typeof on an unknown name yields "undefined" instead of throwing, so this shows that the
    // name itself is gone.
    EXPECT_EQ(u"undefined", RunText(engine, u"G"));

    // A reset from inside a running script waits until the script has returned.
    auto spTable = std::make_shared<CDispatchTable>();
    spTable->AddMethod(u"Unload", [&engine](CDispatchCall&) { return engine.Reset(), S_OK; });
    auto spUnloader = CComPtr<IDispatch>::Adopt(new CTableDispatch(spTable));
    ASSERT_EQ(S_OK, engine.AddObject(CWString(u"Skin"), spUnloader.Get(), false));
    ASSERT_EQ(S_OK, engine.AddCode(CWString(u"function H() { Skin.Unload(); var a = []; for (var i = 0; i < 1000; ++i) "
                                            u"a.push('still ' + i); return a[999]; }")));
    // The script goes on allocating after Unload, which would fail if the reset had already torn
    // down its heap. The next call then finds the code gone.
    EXPECT_EQ(u"still 999", RunText(engine, u"H"));
    EXPECT_EQ(E_UNEXPECTED, engine.Run(CWString(u"H"), nullptr, 0, nullptr));
}

} // namespace
