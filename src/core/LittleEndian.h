#pragma once
// Numbers and UTF-16 text in little-endian byte order, the order of every binary file and
// message format of ours, whatever the machine's own order. The readers and writers touch
// exactly sizeof(T) bytes at the pointer: the caller checks the bounds first.
// Thread: any.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace LittleEndianDetail {

template <size_t nSize>
struct SUnsigned;
template <>
struct SUnsigned<1> {
    using Type = uint8_t;
};
template <>
struct SUnsigned<2> {
    using Type = uint16_t;
};
template <>
struct SUnsigned<4> {
    using Type = uint32_t;
};
template <>
struct SUnsigned<8> {
    using Type = uint64_t;
};

template <typename T>
concept Number = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// One expression of all the bytes, which the compiler turns into a single load.
template <typename T, size_t... anIndex>
T ReadBytes(const uint8_t* p, std::index_sequence<anIndex...>)
{
    using U = typename SUnsigned<sizeof(T)>::Type;
    return std::bit_cast<T>(static_cast<U>(((static_cast<U>(p[anIndex]) << (8 * anIndex)) | ...)));
}

} // namespace LittleEndianDetail

// An integer, float or double from its little-endian bytes.
template <LittleEndianDetail::Number T>
T ReadLE(const void* pBytes)
{
    return LittleEndianDetail::ReadBytes<T>(static_cast<const uint8_t*>(pBytes), std::make_index_sequence<sizeof(T)>());
}

template <LittleEndianDetail::Number T>
void WriteLE(void* pBytes, T value)
{
    using U = typename LittleEndianDetail::SUnsigned<sizeof(T)>::Type;
    auto* p = static_cast<uint8_t*>(pBytes);
    const U n = std::bit_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        p[i] = static_cast<uint8_t>(n >> (8 * i));
}

// The text's UTF-16 units as two bytes each, low byte first; no terminator.
inline std::vector<uint8_t> Utf16ToLEBytes(std::u16string_view svText)
{
    std::vector<uint8_t> abBytes(svText.size() * 2);
    for (size_t i = 0; i < svText.size(); ++i)
        WriteLE(abBytes.data() + 2 * i, svText[i]);
    return abBytes;
}

// The UTF-16 units of little-endian bytes; an odd last byte is left out.
inline std::u16string Utf16FromLEBytes(const void* pBytes, size_t nBytes)
{
    const auto* p = static_cast<const uint8_t*>(pBytes);
    std::u16string strUnits(nBytes / 2, u'\0');
    for (size_t i = 0; i < strUnits.size(); ++i)
        strUnits[i] = ReadLE<char16_t>(p + 2 * i);
    return strUnits;
}
