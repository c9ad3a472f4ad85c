#pragma once
// The font families installed on the system, as the text engine finds them: names sorted
// ignoring case, each once.
// Thread: any (each call asks a font map of its own).

#include <vector>

#include "core/WString.h"

std::vector<CWString> ListFontFamilies();
