#pragma once
// Packing a text with zlib: the text's UTF-16LE bytes (two per unit, no terminator) as a zlib
// stream (RFC 1950), the form that library files keep. Thread: any.
//
// Rulings:
// - There is no zlib object to open and close: packing keeps no state between calls.
// - Unpacking succeeds only when the stream is whole, ends exactly at the given length and
//   gives exactly the given number of units; anything else is a damaged stream.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Result.h"
#include "core/WString.h"

// The packed bytes (their count is the packed length), or an error.
[[nodiscard]] CResult<std::vector<uint8_t>> ZLibPackText(const CWString& strText);

// The text of nUnits UTF-16 units packed in nLength bytes, or an error. nUnits comes from a
// file: memory grows only as the stream really unpacks, never to nUnits up front.
[[nodiscard]] CResult<CWString> ZLibUnpackText(const uint8_t* pBytes, size_t nLength, int nUnits);
