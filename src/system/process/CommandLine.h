#pragma once
// Splits a parameters text into an argument vector by the Windows command-line rules, so
// parameter texts written for those rules keep their meaning while no shell ever reads them:
// - blanks and tabs separate arguments; leading and trailing ones are ignored;
// - a double quote starts or ends a quoted stretch, in which blanks and tabs are kept;
// - "" inside a quoted stretch is one literal quote (the stretch goes on);
// - 2n backslashes before a quote give n backslashes and the quote acts as above;
//   2n+1 backslashes before a quote give n backslashes and a literal quote;
// - backslashes before anything else are literal ("C:\dir\" stays as written);
// - "" on its own is an empty argument; an unclosed quote runs to the end.
// Thread: any.

#include <vector>

#include "core/WString.h"

std::vector<CWString> SplitCommandLine(const CWString& strParameters);

// One argument in double quotes that SplitCommandLine gives back unchanged, even for texts
// holding quotes or ending in backslashes.
CWString QuoteCommandLineArgument(const CWString& strArgument);
