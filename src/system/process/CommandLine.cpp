/*
 * Splits a parameters text into arguments and quotes a single argument so that splitting gives it
 * back.
 */
#include "system/process/CommandLine.h"

namespace {

bool IsSeparator(char16_t ch)
{
    return ch == u' ' || ch == u'\t';
}

void AppendBackslashes(CWString& strOut, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        strOut += u'\\';
}

} // namespace

// Walks the text once; bInArgument tells an empty argument from no argument, and bQuoted makes
// blanks ordinary characters.
std::vector<CWString> SplitCommandLine(const CWString& strParameters)
{
    const std::u16string_view sv = strParameters.View();
    std::vector<CWString> aArguments;
    std::u16string strCurrent;
    bool bInArgument = false;
    bool bQuoted = false;
    size_t i = 0;
    while (i < sv.size()) {
        const char16_t ch = sv[i];
        if (IsSeparator(ch) && !bQuoted) {
            if (bInArgument)
                aArguments.emplace_back(strCurrent);
            strCurrent.clear();
            bInArgument = false;
            ++i;
            continue;
        }
        // Set before the character is looked at, so "" yields an empty argument although nothing
        // is added to strCurrent.
        bInArgument = true;
        if (ch == u'\\') {
            size_t nSlashes = 0;
            while (i < sv.size() && sv[i] == u'\\') {
                ++nSlashes;
                ++i;
            }
            if (i < sv.size() && sv[i] == u'"') {
                // Three backslashes and a quote give one backslash and a literal quote. With two,
                // the quote is left at i for the next round, where it opens or closes a stretch.
                strCurrent.append(nSlashes / 2, u'\\');
                if (nSlashes % 2 == 1) {
                    strCurrent += u'"';
                    ++i;
                }
            } else {
                strCurrent.append(nSlashes, u'\\');
            }
            continue;
        }
        if (ch == u'"') {
            if (bQuoted && i + 1 < sv.size() && sv[i + 1] == u'"') {
                strCurrent += u'"';
                i += 2;
                continue;
            }
            bQuoted = !bQuoted;
            ++i;
            continue;
        }
        strCurrent += ch;
        ++i;
    }
    if (bInArgument)
        aArguments.emplace_back(strCurrent);
    return aArguments;
}

CWString QuoteCommandLineArgument(const CWString& strArgument)
{
    CWString strOut = u"\"";
    int nBackslashes = 0;
    for (int i = 0; i < strArgument.GetLength(); ++i) {
        const char16_t ch = strArgument[i];
        if (ch == u'\\') {
            ++nBackslashes;
            continue;
        }
        // One backslash before a quote becomes three, which the splitter reads as one backslash
        // and a literal quote.
        AppendBackslashes(strOut, ch == u'"' ? nBackslashes * 2 + 1 : nBackslashes);
        strOut += ch;
        nBackslashes = 0;
    }
    // Doubling the trailing backslashes keeps the closing quote from being read as a literal one.
    AppendBackslashes(strOut, nBackslashes * 2);
    strOut += u'"';
    return strOut;
}
