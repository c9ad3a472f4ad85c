#include "system/log/LogFilter.h"

#include <cctype>
#include <iterator>

namespace {

const std::string_view kMask = "***";

const std::string_view kMarkers[] = {
    "password", "passwd", "pwd",         "passphrase", "secret", "token",
    "key",      "auth",   "credentials", "session",    "cookie", "authorization",
};
// Markers whose value is the rest of the line ("Authorization: Bearer abc").
const std::string_view kLineMarkers[] = {"cookie", "authorization"};

bool IsWordChar(char ch)
{
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-';
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

bool IsUrlEnd(char ch)
{
    return std::isspace(static_cast<unsigned char>(ch)) || ch == '"' || ch == '\'' || ch == '<' || ch == '>';
}

bool EndsWithNoCase(std::string_view svWord, std::string_view svSuffix)
{
    if (svWord.size() < svSuffix.size())
        return false;
    const std::string_view svTail = svWord.substr(svWord.size() - svSuffix.size());
    for (size_t i = 0; i < svTail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(svTail[i])) != svSuffix[i])
            return false;
    }
    return true;
}

template <size_t N>
bool EndsWithAny(std::string_view svWord, const std::string_view (&aSuffixes)[N])
{
    for (const auto& sv : aSuffixes) {
        if (EndsWithNoCase(svWord, sv))
            return true;
    }
    return false;
}

// Masks the user password, the query and the fragment of the address that begins at nStart
// (its scheme) and whose "://" is at nSeparator; returns the index after the address.
size_t MaskUrl(std::string& str, size_t nSeparator)
{
    size_t nEnd = nSeparator + 3;
    while (nEnd < str.size() && !IsUrlEnd(str[nEnd]))
        ++nEnd;

    const size_t nAuthority = nSeparator + 3;
    size_t nPathStart = str.find_first_of("/?#", nAuthority);
    if (nPathStart == std::string::npos || nPathStart > nEnd)
        nPathStart = nEnd;
    const size_t nAt = str.rfind('@', nPathStart);
    if (nAt != std::string::npos && nAt >= nAuthority) {
        const size_t nColon = str.find(':', nAuthority);
        if (nColon != std::string::npos && nColon < nAt) {
            str.replace(nColon + 1, nAt - nColon - 1, kMask);
            const size_t nShift = (nAt - nColon - 1);
            nEnd = nEnd - nShift + kMask.size();
            nPathStart = nPathStart - nShift + kMask.size();
        }
    }

    const size_t nQuery = str.find_first_of("?#", nPathStart);
    if (nQuery == std::string::npos || nQuery + 1 >= nEnd)
        return nEnd;
    str.replace(nQuery + 1, nEnd - nQuery - 1, kMask);
    return nQuery + 1 + kMask.size();
}

void MaskUrls(std::string& str)
{
    size_t nPos = 0;
    while ((nPos = str.find("://", nPos)) != std::string::npos)
        nPos = MaskUrl(str, nPos);
}

// Where the "=" or ":" after the word that ends at nWordEnd stands (past a closing quote and
// blanks), or npos when none follows.
size_t FindValueSign(const std::string& str, size_t nWordEnd)
{
    size_t i = nWordEnd;
    if (i < str.size() && (str[i] == '"' || str[i] == '\''))
        ++i; // the closing quote of a quoted name ("password": "x")
    while (i < str.size() && IsBlank(str[i]))
        ++i;
    return i < str.size() && (str[i] == '=' || str[i] == ':') ? i : std::string::npos;
}

// The value after a marker word that ends at nWordEnd; returns the index to go on from.
size_t MaskValueAfter(std::string& str, size_t nWordEnd, bool bToLineEnd)
{
    size_t i = FindValueSign(str, nWordEnd);
    if (i == std::string::npos)
        return nWordEnd;
    if (str[i] == ':' && i + 1 < str.size() && str[i + 1] == ':')
        return i + 2; // a scope name, "Class::Method"
    ++i;
    while (i < str.size() && IsBlank(str[i]))
        ++i;
    if (i >= str.size())
        return i;

    size_t nStart = i;
    size_t nEnd = i;
    if (bToLineEnd) {
        nEnd = str.find_first_of("\r\n", i);
        if (nEnd == std::string::npos)
            nEnd = str.size();
    } else if (str[i] == '"' || str[i] == '\'') {
        nStart = i + 1;
        nEnd = str.find(str[i], nStart);
        if (nEnd == std::string::npos)
            nEnd = str.size();
    } else {
        while (nEnd < str.size() && !std::isspace(static_cast<unsigned char>(str[nEnd])) &&
               std::string_view("&;,)").find(str[nEnd]) == std::string_view::npos)
            ++nEnd;
    }
    if (nEnd == nStart)
        return nEnd;
    str.replace(nStart, nEnd - nStart, kMask);
    return nStart + kMask.size();
}

void MaskMarkedValues(std::string& str)
{
    size_t i = 0;
    while (i < str.size()) {
        if (!IsWordChar(str[i])) {
            ++i;
            continue;
        }
        size_t nWordEnd = i;
        while (nWordEnd < str.size() && IsWordChar(str[nWordEnd]))
            ++nWordEnd;
        // Only a word followed by "=" or ":" can carry a value: the others are passed over
        // before their ending is compared with every marker.
        const std::string_view svWord(str.data() + i, nWordEnd - i);
        if (FindValueSign(str, nWordEnd) == std::string::npos || !EndsWithAny(svWord, kMarkers)) {
            i = nWordEnd;
            continue;
        }
        i = MaskValueAfter(str, nWordEnd, EndsWithAny(svWord, kLineMarkers));
    }
}

} // namespace

std::string MaskLogSecrets(std::string_view svUtf8)
{
    std::string str(svUtf8);
    MaskUrls(str);
    MaskMarkedValues(str);
    return str;
}
