#pragma once
// The display names of the two-letter language codes a DVD stores for its audio and
// sub-picture streams, from a fixed table of 142 rows (old codes such as "iw" included, no
// row for "de").
// Thread: any thread.

#include "core/WString.h"

// The name of the first row whose code equals the text without case; "Undefined" when none.
CWString GetLanguageName(const CWString& strCode);
// The same for the code of two bytes read as characters.
CWString GetLanguageNameFromChars(unsigned char chFirst, unsigned char chSecond);
