#pragma once
// Text encodings: "ANSI" (Windows-1252, through ICU), Base64 and URL escapes.
// UTF-8 lives in core/Utf8.h.
// Readings chosen here:
// - ANSI: a character with no Windows-1252 byte becomes "?"; the five unassigned bytes
//   (0x81 0x8D 0x8F 0x90 0x9D) map to the control characters of the same number and back,
//   so every byte round-trips.
// - UrlDecode's keep flag leaves an escape that decodes to the escape character escaped.
// - UrlDecode never makes U+0000: "%00" stays as written, so a decoded value cannot hide
//   a terminator that would cut the text short further on.
// Thread: any.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Forward.h"
#include "core/Result.h"

// Windows-1252. Fails only when ICU's converter cannot be had or the text is over 2 GB.
CResult<std::string> WideToAnsi(std::u16string_view svText);
// A new terminated buffer, or nullptr on failure.
[[nodiscard]] std::unique_ptr<char[]> WideToAnsiNew(const CWString& strText);
[[nodiscard]] CWString AnsiToWide(std::string_view svAnsi);

// Base64 with the standard alphabet and "=" fill, on one line.
[[nodiscard]] CWString EncodeBase64(const void* pData, size_t nLength);
// Carriage returns and line feeds are skipped; any other character outside the alphabet,
// misplaced fill or a group cut short is an error.
CResult<std::vector<uint8_t>> DecodeBase64(const CWString& strText);

// Full: blank, tab and ;,/?:@&=+$.%#'\ are reserved; small: \#?&=.
enum class EUrlSet { Small, Full };
enum class EEscapedEscape { Decode, Keep };
enum class EPlusSign { Keep, ToBlank };

// In place: the reserved set, the escape character and every unit below 0x20 or above
// 0x7F become the escape character and two lower-case hex digits of the unit's low byte.
// Units above 0xFF lose their high byte: encode such text as UTF-8 first.
void UrlEncode(CWString& strText, char16_t chEscape = u'%', EUrlSet eSet = EUrlSet::Full);
// In place: the escape character and two hex digits (either case) become the one unit of
// that code; anything else stays as written.
void UrlDecode(CWString& strText, char16_t chEscape = u'%', EEscapedEscape eEscaped = EEscapedEscape::Decode,
               EPlusSign ePlus = EPlusSign::Keep);
// The text's UTF-8 bytes, each escaped with "%" by the full-set rule.
[[nodiscard]] CWString UrlEncodeUtf8(const CWString& strText);
