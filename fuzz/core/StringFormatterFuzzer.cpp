// Format texts from outside (skins, settings, translations) run by the program's printf
// engine against arguments of every kind.

#include <iterator>

#include "core/StringFormatter.h"
#include "core/WString.h"
#include "support/FuzzTarget.h"

std::vector<std::string> MakeFuzzSeeds()
{
    return {"%s of %d (%5.1f%%)", "%-10s|%+08.3e|%#x|%X", "%I64d %lld %hd %I32u %c %p", "%*.*s %g %G %E %i %u",
            "%s %s %s %s %s %s %s %s %s %s %s"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 4096)
        return 0;
    // The engine takes a terminated format: the text up to the first zero unit.
    const CWString strFormat = CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(pData), nSize));
    const std::u16string strTerminated(strFormat.View());
    const CWString strArg(u"text");
    const SFormatArg aArgs[] = {SFormatArg(strArg),
                                SFormatArg(int64_t{-1234567890123}),
                                SFormatArg(3.25),
                                SFormatArg(u"wide"),
                                SFormatArg("narrow"),
                                SFormatArg(uint16_t{65535}),
                                SFormatArg(char16_t{u'x'}),
                                SFormatArg(static_cast<const void*>(pData)),
                                SFormatArg(-7),
                                SFormatArg(1e300)};
    CWString strOut;
    (void)FormatAppend(strOut, strTerminated.c_str(), aArgs, static_cast<int>(std::size(aArgs)));
    return 0;
}
