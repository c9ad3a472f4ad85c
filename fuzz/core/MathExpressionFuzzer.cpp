// The math expression language: programs typed into skins and settings.

#include "core/MathExpression.h"
#include "support/FuzzTarget.h"

std::vector<std::string> MakeFuzzSeeds()
{
    return {"w = width / 2; if(w > 100, 100, w)", "min(3, max(1, 2)) * -4 % 3", "a=1;b=a+2;c=(a+b)*(b-a)/0",
            "sin(1)+cos(2)+sqrt(abs(-9))+floor(2.5)+ceil(2.5)+rand(3)+randn(2)"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CMathExpression expression;
    if (expression.Parse(CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(pData), nSize))))
        (void)expression.Evaluate();
    return 0;
}
