#pragma once
// SFieldDefinitionRow: one row of the program's own field tables (the built-in table and the
// on-demand fields), the plain members of a field definition.
// Thread: under the library's database lock, as the field table it feeds.

#include <cstdint>

#include "library/Forward.h"

struct SFieldDefinitionRow {
    const char16_t* m_pszName;
    int m_nDataType;
    uint32_t m_nFlags;
    const char16_t* m_pszSearchKeywords; // ";"-separated
    bool m_bDefaultSearch;
    bool m_bSavedInTag;
    int m_nEditType;
    bool m_bStock;
};

// A new definition of the library from the row: no empty text, default, acceptable values or
// expression; display name the name, plural made from it.
CLibraryField* MakeFieldDefinition(HVDB* pDatabase, const SFieldDefinitionRow& row);
