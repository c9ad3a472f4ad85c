#pragma once
// The state of one run of an expression's program, shared by the evaluator and the functions.
// Each run has its own, so an expression may be evaluated again inside its own evaluation.

#include <array>

#include "library/expressions/Expression.h"
#include "system/files/FileName.h"

class CMediaFile;
struct SMediaInfoEntry;

struct CExpression::SEvaluation {
    CMediaFile* pFile = nullptr;
    const SMediaInfoEntry* pEntry = nullptr;
    std::array<CWString, kExpressionStackSize> aStack;
    int nTop = 0;  // the number of values on the stack
    CWString strScratch;
    CFileName fileScratch;
};
