#pragma once
// CResult<T>: the must-check result of our own layers (platform, modules, I/O).
// Either a value or a CError; g++ 12 in C++20 has no <expected>.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

// An error: an errno-style code (0 when none applies) and a message in UTF-8 for the log.
struct CError {
    int m_nCode = 0;
    std::string m_strMessage;
};

template <typename T>
class [[nodiscard]] CResult {
public:
    CResult(T value) : m_value(std::move(value)) {}
    CResult(CError error) : m_value(std::move(error)) {}

    bool IsOk() const { return m_value.index() == 0; }
    explicit operator bool() const { return IsOk(); }

    T& Value() &
    {
        assert(IsOk() && "CResult::Value on an error");
        return std::get<0>(m_value);
    }
    const T& Value() const&
    {
        assert(IsOk() && "CResult::Value on an error");
        return std::get<0>(m_value);
    }
    T&& Value() &&
    {
        assert(IsOk() && "CResult::Value on an error");
        return std::get<0>(std::move(m_value));
    }
    T ValueOr(T fallback) const& { return IsOk() ? std::get<0>(m_value) : std::move(fallback); }

    const CError& Error() const
    {
        assert(!IsOk() && "CResult::Error on a value");
        return std::get<1>(m_value);
    }

private:
    std::variant<T, CError> m_value;
};

template <>
class [[nodiscard]] CResult<void> {
public:
    CResult() = default;
    CResult(CError error) : m_error(std::move(error)), m_bOk(false) {}

    bool IsOk() const { return m_bOk; }
    explicit operator bool() const { return m_bOk; }
    const CError& Error() const
    {
        assert(!m_bOk && "CResult::Error on success");
        return m_error;
    }

private:
    CError m_error;
    bool m_bOk = true;
};

inline CError MakeError(int nCode, std::string strMessage)
{
    return CError{nCode, std::move(strMessage)};
}
