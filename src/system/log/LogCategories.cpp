#include "system/log/LogCategories.h"

#include <bit>
#include <iterator>

namespace {

const char16_t* const kCategoryNames[] = {
    u"General",  u"Skinning", u"SDK",      u"Reader",          u"Store", u"Handheld", u"Playback",
    u"Database", u"Import",   u"Encoders", u"Sharing Plugins", u"TV",    u"CD",       u"Podcast",
};

} // namespace

CWString GetLogCategoryName(DWORD nCategory)
{
    if (nCategory == 0)
        return u"Unknown";
    const size_t nBit = static_cast<size_t>(std::countr_zero(nCategory));
    if (nBit >= std::size(kCategoryNames))
        return u"Unknown";
    return kCategoryNames[nBit];
}
