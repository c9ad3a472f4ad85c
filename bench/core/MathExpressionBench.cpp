/*
 * Times evaluating an already parsed expression against parsing its text. Each benchmark keeps one
 * expression object for its whole run.
 */
#include <benchmark/benchmark.h>

#include "core/MathExpression.h"

namespace {

// A layout-style program: compiled once, evaluated for every paint.
const char16_t* const kLayoutProgram = u"w = width / 2; h = if(height > 100, 100, height); max(w, h) * 1.5 + sin(w)";

void BM_MathExpressionEvaluate(benchmark::State& state)
{
    CMathExpression expression;
    expression.GetVariables()->SetValue(u"width", 640);
    expression.GetVariables()->SetValue(u"height", 480);
    // With these variables w is 320 and h is 100 (480 is over the limit), so the result is 320 *
    // 1.5 plus sin(w).
    expression.Parse(kLayoutProgram);
    for (auto _ : state)
        benchmark::DoNotOptimize(expression.Evaluate());
}

void BM_MathExpressionParse(benchmark::State& state)
{
    CMathExpression expression;
    for (auto _ : state)
        benchmark::DoNotOptimize(expression.Parse(kLayoutProgram));
}

} // namespace

BENCHMARK(BM_MathExpressionEvaluate);
BENCHMARK(BM_MathExpressionParse);
