/*
 * Converts a trimmed decimal or "0x" text to a number, taking the sign off before the prefix so
 * that "-0x10" gives -16.
 */
#include "modules/tools/DefinitionNumber.h"

#include <charconv>
#include <system_error>

bool ParseDefinitionNumber(std::string_view sv, long long& nValue)
{
    while (!sv.empty() && (sv.front() == ' ' || sv.front() == '\t' || sv.front() == '\n' || sv.front() == '\r'))
        sv.remove_prefix(1);
    while (!sv.empty() && (sv.back() == ' ' || sv.back() == '\t' || sv.back() == '\n' || sv.back() == '\r'))
        sv.remove_suffix(1);
    bool bNegative = false;
    if (!sv.empty() && sv.front() == '-') {
        bNegative = true;
        sv.remove_prefix(1);
    }
    int nBase = 10;
    // A bare "0x" is too short for the prefix, so it is read as decimal and fails at the "x".
    if (sv.size() > 2 && sv[0] == '0' && (sv[1] == 'x' || sv[1] == 'X')) {
        nBase = 16;
        sv.remove_prefix(2);
    }
    if (sv.empty())
        return false;
    long long n = 0;
    const auto result = std::from_chars(sv.data(), sv.data() + sv.size(), n, nBase);
    // Rejects overflow and trailing characters such as "12px"; nValue is written only on success.
    if (result.ec != std::errc() || result.ptr != sv.data() + sv.size())
        return false;
    nValue = bNegative ? -n : n;
    return true;
}
