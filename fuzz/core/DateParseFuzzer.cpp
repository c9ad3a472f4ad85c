// Date and duration texts: tag values, file names and typed search texts.

#include "core/DateTime.h"
#include "support/FuzzTarget.h"

// Feeds one text of up to 4,096 bytes to the date, month, year and duration parsers in turn, after
// seeds that mix renderings of one fixed date with hand-written texts.
std::vector<std::string> MakeFuzzSeeds()
{
    CDateTime date;
    date.SetParts(2024, 2, 29, 13, 5, 59);
    CWString strLocale;
    date.FormatLocale(strLocale, CWString(), CWString(), CWString(), true);
    return {date.ToLibraryText().ToUtf8(),
            strLocale.ToUtf8(),
            date.Format(u"%d %b %Y %H:%M:%S").ToUtf8(),
            date.Format(u"%Y-%m-%dT%H:%M:%SZ").ToUtf8(),
            "Thu, 01 Jan 1970 00:00:00 +0100",
            "3rd of March 99 10pm",
            "-1:02:03"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 4096)
        return 0;
    const CWString strText = CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(pData), nSize));
    CDateTime date;
    // Only a date that parsed is turned back into library text; the parsers below get the same
    // text whether or not this one accepted it.
    if (CDateTime::Parse(strText, date))
        (void)date.ToLibraryText();
    (void)ParseDateText(strText);
    (void)ParseMonthName(strText);
    (void)ParseYear(strText);
    (void)ParseDurationSeconds(strText);
    return 0;
}
