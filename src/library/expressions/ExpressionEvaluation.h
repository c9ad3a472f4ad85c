#pragma once
// The state of one run of an expression's program, shared by the evaluator and the functions.
// Each run has its own, so an expression may be evaluated again inside its own evaluation.

#include <array>
#include <cstdint>
#include <string_view>

#include "library/expressions/Expression.h"
#include "library/Forward.h"
#include "system/files/FileName.h"

struct CExpression::SEvaluation {
    CMediaFile* pFile = nullptr;
    const SMediaInfoEntry* pEntry = nullptr;
    std::array<CWString, kExpressionStackSize> aStack;
    int nTop = 0; // the number of values on the stack
    CWString strScratch;
    CFileName fileScratch;
};

// A text read as an integer, as every part of the language reads one: leading white space, an
// optional sign, the digits up to the first other unit; 0 without digits; saturating.
int64_t ReadExpressionInt64(std::u16string_view sv);
int ReadExpressionInt(std::u16string_view sv);
