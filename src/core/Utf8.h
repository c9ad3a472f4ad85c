#pragma once
// Two UTF-8 forms, kept apart on purpose:
// - The per-unit form is the program's own (stored texts, counted sizes): each UTF-16 unit is
//   encoded alone in 1-3 bytes, so a surrogate pair becomes two 3-byte sequences. Decoding is
//   lenient: a byte that does not begin a valid sequence gives the character of the same
//   number, and 4-byte sequences decode into surrogate pairs.
// - The standard form is for the boundaries (file system, libraries, URLs): a surrogate pair
//   is one 4-byte sequence, a lone surrogate or a bad sequence becomes U+FFFD.
// Thread: any.

#include <memory>
#include <string>
#include <string_view>

#include "core/Forward.h"

// ---- Per-unit form
// Bytes of the per-unit form of the text, the terminator included.
int Utf8EncodedSize(std::u16string_view sv);
// Writes the per-unit form and a terminator into pOut (nOutSize bytes, at least
// Utf8EncodedSize); returns the bytes written without the terminator, or -1 when it does not fit.
int Utf8Encode(std::u16string_view sv, char* pOut, int nOutSize);
// A new zero-terminated buffer holding the per-unit form of pch (nLength -1: zero-terminated).
std::unique_ptr<char[]> WideToUtf8New(const char16_t* pch, int nLength = -1);
// UTF-16 units that the lenient decoding of the bytes gives (nBytes -1: zero-terminated).
int Utf8DecodedLength(const char* pBytes, int nBytes = -1);
// Lenient decoding into pOut (room for Utf8DecodedLength units); returns the units written.
int Utf8Decode(const char* pBytes, int nBytes, char16_t* pOut);
std::string TextToUtf8(std::u16string_view sv);
CWString Utf8ToText(std::string_view sv);

// ---- One character per byte
// Each byte becomes the unit of the same number.
CWString BytesToText(std::string_view svBytes);
// Each unit becomes one byte; a unit above 0xFF, which no byte gives, becomes '?'.
std::string TextToBytes(std::u16string_view sv);
// The text's standard UTF-8 bytes, each widened into one character (ready for %-encoding).
CWString EncodeUtf8AsChars(std::u16string_view sv);

// ---- Standard form
std::string ToStandardUtf8(std::u16string_view sv);
CWString FromStandardUtf8(std::string_view sv);
