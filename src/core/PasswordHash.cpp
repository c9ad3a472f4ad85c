/*
 * Turns a password into one text of four '$'-separated parts and checks a password against such a
 * text. HashPassword draws a random salt, runs Derive and writes scheme, rounds, salt and hash
 * side by side. VerifyPassword splits that text with NextPart, decodes the hex, runs Derive again
 * with the stored salt and rounds, and compares the results. Because the text carries its own
 * parameters, the two functions share nothing but the constants below.
 */
#include "core/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
// Used for new hashes only: VerifyPassword takes the count from the stored text, so a new value
// here, up to kMaxRounds, leaves older texts valid.
constexpr int kRounds = 200000;
// A stored round count past this is not ours: it would only stall the check.
constexpr long kMaxRounds = 10000000;
constexpr size_t kSaltSize = 16;
// VerifyPassword refuses a stored hash of another length, so changing this makes existing stored
// texts fail.
constexpr size_t kHashSize = 32;

std::string ToHex(const uint8_t* pData, size_t nSize)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string strHex;
    strHex.reserve(nSize * 2);
    for (size_t i = 0; i < nSize; ++i) {
        strHex += kDigits[pData[i] >> 4];
        strHex += kDigits[pData[i] & 0xF];
    }
    return strHex;
}

// Accepts just what ToHex writes: "1f" gives 1 * 16 + 15 = 31, while "1F", an odd length or an
// empty text gives nullopt.
std::optional<std::vector<uint8_t>> FromHex(std::string_view strHex)
{
    const auto Digit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        return -1;
    };
    if (strHex.empty() || strHex.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> aBytes;
    for (size_t i = 0; i < strHex.size(); i += 2) {
        const int nHigh = Digit(strHex[i]);
        const int nLow = Digit(strHex[i + 1]);
        if (nHigh < 0 || nLow < 0)
            return std::nullopt;
        aBytes.push_back(static_cast<uint8_t>(nHigh * 16 + nLow));
    }
    return aBytes;
}

bool Derive(const std::string& strPassword, const std::vector<uint8_t>& aSalt, int nRounds,
            std::array<uint8_t, kHashSize>& aHash)
{
    return PKCS5_PBKDF2_HMAC(strPassword.data(), static_cast<int>(strPassword.size()), aSalt.data(),
                             static_cast<int>(aSalt.size()), nRounds, EVP_sha256(), static_cast<int>(aHash.size()),
                             aHash.data()) == 1;
}

// The next "$"-separated part of the text, or nullopt past the end.
std::optional<std::string_view> NextPart(std::string_view& strRest)
{
    if (strRest.data() == nullptr)
        return std::nullopt;
    const size_t nEnd = strRest.find('$');
    const std::string_view strPart = strRest.substr(0, nEnd);
    // Null data marks the end, which an empty part does not: "a$" gives "a", then "", then
    // nullopt.
    strRest = nEnd == std::string_view::npos ? std::string_view() : strRest.substr(nEnd + 1);
    return strPart;
}

} // namespace

CWString HashPassword(const CWString& strPassword)
{
    std::vector<uint8_t> aSalt(kSaltSize);
    if (RAND_bytes(aSalt.data(), static_cast<int>(aSalt.size())) != 1)
        return CWString();
    std::array<uint8_t, kHashSize> aHash{};
    if (!Derive(strPassword.ToUtf8(), aSalt, kRounds, aHash))
        return CWString();
    const std::string strStored = std::string(kScheme) + '$' + std::to_string(kRounds) + '$' +
                                  ToHex(aSalt.data(), aSalt.size()) + '$' + ToHex(aHash.data(), aHash.size());
    OPENSSL_cleanse(aHash.data(), aHash.size());
    return CWString::FromUtf8(strStored);
}

bool VerifyPassword(const CWString& strStored, const CWString& strPassword)
{
    const std::string strText = strStored.ToUtf8();
    std::string_view strRest = strText;
    const auto scheme = NextPart(strRest);
    const auto rounds = NextPart(strRest);
    const auto salt = NextPart(strRest);
    const auto hash = NextPart(strRest);
    // The last test wants the text used up after the fourth part, so even a trailing '$' fails.
    if (!scheme || *scheme != kScheme || !rounds || !salt || !hash || strRest.data() != nullptr)
        return false;
    long nRounds = 0;
    for (const char ch : *rounds) {
        // The limit is tested before each multiplication, so the value stays at or below 100000009
        // and cannot overflow a 32-bit long. A count that passes the limit on its last digit is
        // caught below, as is an empty part, which leaves 0.
        if (ch < '0' || ch > '9' || nRounds > kMaxRounds)
            return false;
        nRounds = nRounds * 10 + (ch - '0');
    }
    const auto aSalt = FromHex(*salt);
    const auto aExpected = FromHex(*hash);
    // The size test must come before the comparison, which reads kHashSize bytes from both sides.
    if (nRounds < 1 || nRounds > kMaxRounds || !aSalt || !aExpected || aExpected->size() != kHashSize)
        return false;
    std::array<uint8_t, kHashSize> aHash{};
    if (!Derive(strPassword.ToUtf8(), *aSalt, static_cast<int>(nRounds), aHash))
        return false;
    const bool bMatch = CRYPTO_memcmp(aHash.data(), aExpected->data(), kHashSize) == 0;
    OPENSSL_cleanse(aHash.data(), aHash.size());
    return bMatch;
}
