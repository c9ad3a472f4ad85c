/*
 * Splits the typed text into an action and its argument by a small prefix table, and keeps the one
 * replaceable function that loads a television station. A text that fits no prefix is played
 * whole.
 */
#include "ui/main/commands/OpenUrl.h"

#include <iterator>

namespace {

struct SPrefix {
    const char16_t* pszPrefix;
    EOpenUrlAction eAction;
};

constexpr SPrefix kPrefixes[] = {
    {u"-u ", EOpenUrlAction::WebView},
    {u"-dl ", EOpenUrlAction::Download},
    {u"-powerdvd ", EOpenUrlAction::PowerDvd},
    {u"-tv ", EOpenUrlAction::Television},
};

TelevisionStationLoader& StationLoader()
{
    static TelevisionStationLoader s_fnLoader;
    return s_fnLoader;
}

} // namespace

SOpenUrlText ParseOpenUrlText(const CWString& strText)
{
    for (const SPrefix& prefix : kPrefixes) {
        if (strText.StartsWith(prefix.pszPrefix, ECase::Insensitive)) {
            // The blank counts as part of the prefix, so "-dl abc" loses 4 characters and leaves
            // "abc", while "-dl" alone stays a Play text.
            const int nLength = static_cast<int>(std::char_traits<char16_t>::length(prefix.pszPrefix));
            return {prefix.eAction, strText.MidFrom(nLength)};
        }
    }
    return {EOpenUrlAction::Play, strText};
}

void SetTelevisionStationLoader(TelevisionStationLoader fnLoader)
{
    StationLoader() = std::move(fnLoader);
}

const TelevisionStationLoader& GetTelevisionStationLoader()
{
    return StationLoader();
}

CWString PowerDvdFileName(const CWString& strArgument)
{
    return u"powerdvd://" + strArgument;
}
