// The expression language: calculated fields and display texts typed by the user.

#include "library/expressions/Expression.h"
#include "library/LibraryFuzz.h"

// Evaluates the input as an expression on one record of a prepared library, from seeds that mix
// field names, nested calls and plain text.
std::vector<std::string> MakeFuzzSeeds()
{
    return {"[Artist] - [Name]", "If(IsEqual([Rating], 3, 1), Math([Duration] * 2), FormatNumber([File Size], 2))",
            "Left([Album], 3)&datatype=[string]", "ListItem([Keywords], 1, ;) Replace([Name], Song, Tune)",
            "Math(1 + 2 * 3) FormatDate([Date Imported], yyyy-MM-dd) Counter(5, 2)"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::With);
    // Longer texts are dropped, not cut: 4,096 bytes still run, 4,097 don't.
    if (nSize > 4096)
        return 0;
    // Held by reference, so the library isn't freed when this call returns.
    fuzz::SRecordsLibrary& library = fuzz::RecordsLibrary();
    CExpression expression(library.m_spDatabase.get(), fuzz::InputText(pData, nSize));
    (void)expression.Evaluate(library.m_pFirst);
    return 0;
}
