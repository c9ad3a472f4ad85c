#pragma once
// Hashes of a text over its UTF-16 units: h = h x 33 + unit, from 0, with each unit
// lower-cased first when asked. Hash maps and saved sets rely on these exact values.
// Thread: any.

#include <cstdint>

#include "core/Forward.h"

[[nodiscard]] uint32_t HashString(const CWString& str, bool bLower);
[[nodiscard]] uint64_t HashString64(const CWString& str, bool bLower);
