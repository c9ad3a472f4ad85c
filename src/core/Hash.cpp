/*
 * Both public hashes run one template that differs only in width; unsigned overflow wraps, so the
 * low 32 bits of the 64-bit hash equal the 32-bit one.
 */
#include "core/Hash.h"

#include "core/CharCase.h"
#include "core/WString.h"

namespace {

// Empty text gives 0. "Ab" gives 65 * 33 + 98 = 2243, or 97 * 33 + 98 = 3299 when lower-cased.
template <typename THash>
THash HashUnits(const CWString& str, bool bLower)
{
    THash nHash = 0;
    if (!bLower) {
        for (char16_t ch : str.View())
            nHash = nHash * 33 + ch;
        return nHash;
    }
    // ASCII lower-cased here: keys are hashed for every look-up of a case-insensitive map.
    for (char16_t ch : str.View()) {
        const char16_t chLower = ch >= 0x80                   ? ToLowerUnit(ch)
                                 : (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32)
                                                              : ch;
        nHash = nHash * 33 + chLower;
    }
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
