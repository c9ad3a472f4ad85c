#pragma once
// The program's printf-style engine over UTF-16.
// A variadic front (CWString::Format / AppendFormat / FormatNew) packs each argument into an
// SFormatArg that remembers its type, so the engine never reads an argument as another type.
// Supported: flags - + space 0 #, width and precision (also *), the conversions
// %s %d %i %u %x %X %c %f %e %E %g %G %p %%, and the size prefixes h, l, ll, I32, I64.
// h and I32 cut an integer to 16 or 32 bits, I64 and ll widen it, l keeps the argument's size.
// An argument that does not fit its placeholder (or is missing) writes a marker such as
// "<!%d:text>" and asserts in debug builds. %n is not supported. Floating point uses the
// "C" decimal point whatever the locale. %p writes 16 upper-case hex digits.
// Thread: any; no shared state.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Forward.h"

enum class EFormatArgKind : std::uint8_t { Signed, Unsigned, Double, Text16, Text8, String, Pointer, Char16 };

struct SFormatArg {
    EFormatArgKind m_eKind = EFormatArgKind::Signed;
    std::uint8_t m_nBytes = 0; // size of the original integer type
    union {
        std::int64_t m_n;
        std::uint64_t m_u;
        double m_d;
        const void* m_p;
        const CWString* m_pStr;
        const char16_t* m_psz16;
        const char* m_psz8;
        char16_t m_ch;
    };
    std::int64_t m_nTextLength = -1; // for texts; -1 = zero-terminated

    template <typename T>
    SFormatArg(const T& value) : m_n(0)
    {
        Set(value);
    }

private:
    template <typename T>
    static constexpr bool kAlwaysFalse = false;

    template <typename T>
    void Set(const T& value)
    {
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, CWString>) {
            m_eKind = EFormatArgKind::String;
            m_pStr = &value;
        } else if constexpr (std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>) {
            m_eKind = EFormatArgKind::Text16;
            m_psz16 = value;
        } else if constexpr (std::is_same_v<U, std::u16string_view> || std::is_same_v<U, std::u16string>) {
            m_eKind = EFormatArgKind::Text16;
            m_psz16 = value.data();
            m_nTextLength = static_cast<std::int64_t>(value.size());
        } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
            m_eKind = EFormatArgKind::Text8;
            m_psz8 = value;
        } else if constexpr (std::is_same_v<U, std::string_view> || std::is_same_v<U, std::string>) {
            m_eKind = EFormatArgKind::Text8;
            m_psz8 = value.data();
            m_nTextLength = static_cast<std::int64_t>(value.size());
        } else if constexpr (std::is_same_v<U, char16_t>) {
            m_eKind = EFormatArgKind::Char16;
            m_ch = value;
        } else if constexpr (std::is_same_v<U, char>) {
            m_eKind = EFormatArgKind::Char16;
            m_ch = static_cast<unsigned char>(value);
        } else if constexpr (std::is_same_v<U, wchar_t> || std::is_same_v<U, char8_t>) {
            static_assert(kAlwaysFalse<U>, "wchar_t and char8_t are not program text: use char16_t");
        } else if constexpr (std::is_enum_v<U>) {
            Set(static_cast<std::underlying_type_t<U>>(value));
        } else if constexpr (std::is_same_v<U, bool>) {
            m_eKind = EFormatArgKind::Signed;
            m_nBytes = sizeof(int);
            m_n = value ? 1 : 0;
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            m_eKind = EFormatArgKind::Signed;
            m_nBytes = sizeof(U);
            m_n = value;
        } else if constexpr (std::is_integral_v<U>) {
            m_eKind = EFormatArgKind::Unsigned;
            m_nBytes = sizeof(U);
            m_u = value;
        } else if constexpr (std::is_floating_point_v<U>) {
            m_eKind = EFormatArgKind::Double;
            m_d = static_cast<double>(value);
        } else if constexpr (std::is_pointer_v<U> || std::is_null_pointer_v<U>) {
            m_eKind = EFormatArgKind::Pointer;
            m_p = value;
        } else {
            static_assert(kAlwaysFalse<U>, "this type cannot be formatted");
        }
    }
};

// Appends the formatted text to strOut. Returns the number of placeholders that had no
// fitting argument (each was written as a marker); the CWString front asserts on them.
[[nodiscard]] int FormatAppend(CWString& strOut, const char16_t* pszFormat, const SFormatArg* pArgs, int nArgs);
