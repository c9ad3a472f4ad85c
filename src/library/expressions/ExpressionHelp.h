#pragma once
// The help texts of the expression functions, for the expression editor's list and tooltips.
// Descriptions and parameter lines are translated; examples are formulas and stay as they are.
// Thread: any.

#include "core/WString.h"
#include "core/WStringArray.h"

// Empties the outputs and sets *pnHidden to 0, then fills them for a function id of the
// expression language; 1 for a known id, 0 (outputs empty) for any other. A hidden function
// sets *pnHidden to 1 and has no texts. pnHidden may be null.
int GetExpressionFunctionHelp(int nId, CWString& strDescription, CWStringArray& aParameters, CWStringArray& aExamples,
                              int* pnHidden);

// The help as one marked-up text ("<b>Name: </b>description", then the parameters and the
// examples); empty for an unknown or hidden function.
CWString FormatExpressionFunctionHelp(const CWString& strName, int nId);
