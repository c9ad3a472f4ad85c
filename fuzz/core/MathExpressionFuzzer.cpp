// The math expression language: programs typed into skins and settings.

#include <string>

#include "core/MathExpression.h"
#include "support/FuzzTarget.h"

// Parses the input as a math expression and evaluates it only when the parse succeeds, starting
// from seeds that mix ordinary programs with extreme ones.
std::vector<std::string> MakeFuzzSeeds()
{
    // Builds the long seeds: 300 times "if(1,2," leaves two values waiting at each level, 600 in
    // all, before the "3" and the 300 closing parentheses.
    auto Repeat = [](const std::string& str, int n) {
        std::string strOut;
        for (int i = 0; i < n; ++i)
            strOut += str;
        return strOut;
    };
    return {"w = width / 2; if(w > 100, 100, w)", "min(3, max(1, 2)) * -4 % 3", "a=1;b=a+2;c=(a+b)*(b-a)/0",
            "sin(1)+cos(2)+sqrt(abs(-9))+floor(2.5)+ceil(2.5)+rand(3)+randn(2)",
            // 1,000-deep nesting, 600 values on the stack, wrong arities, unbalanced parentheses
            Repeat("(", 1000) + "1" + Repeat(")", 1000), Repeat("if(1,2,", 300) + "3" + Repeat(")", 300),
            "min(1) + sin(1, 2) + if(1, 2) + pow(2)", "((1 + 2) * 3)) + (4", Repeat("-", 5000) + "1"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CMathExpression expression;
    // No length limit applies here, so the 5,001 characters of the last seed aren't turned away.
    if (expression.Parse(CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(pData), nSize))))
        (void)expression.Evaluate();
    return 0;
}
