#include "core/Hash.h"

#include "core/CharCase.h"
#include "core/WString.h"

namespace {

template <typename THash>
THash HashUnits(const CWString& str, bool bLower)
{
    THash nHash = 0;
    for (char16_t ch : str.View())
        nHash = nHash * 33 + (bLower ? ToLowerUnit(ch) : ch);
    return nHash;
}

} // namespace

uint32_t HashString(const CWString& str, bool bLower)
{
    return HashUnits<uint32_t>(str, bLower);
}

uint64_t HashString64(const CWString& str, bool bLower)
{
    return HashUnits<uint64_t>(str, bLower);
}
