#pragma once
// The fields a library benchmark gives its fresh library, by name and data type.

#include <span>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"

struct SBenchField {
    const char16_t* szName;
    int nDataType;
};

// Adds each field the library does not have yet.
inline void AddBenchFields(HVDB& library, std::span<const SBenchField> aFields)
{
    CFieldArray* pFields = library.GetFieldArray();
    for (const SBenchField& def : aFields) {
        if (pFields->FindField(def.szName))
            continue;
        auto* pField = new CLibraryField(&library);
        pField->m_strName = pField->m_strDisplayName = def.szName;
        pField->m_nDataType = def.nDataType;
        pFields->AddField(pField, MergeNone);
    }
}
