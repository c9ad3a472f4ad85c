#include <gtest/gtest.h>

#include <vector>

#include "system/process/CommandLine.h"

TEST(CommandLineTest, SplitsByTheWindowsRules)
{
    struct SCase {
        const char16_t* szIn;
        std::vector<std::u16string> aOut;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"", {}, "nothing"},
        {u"  \t ", {}, "only blanks"},
        {u"a b\tc", {u"a", u"b", u"c"}, "blanks and tabs separate"},
        {u"  a   b  ", {u"a", u"b"}, "runs of blanks"},
        {u"\"a b\" c", {u"a b", u"c"}, "a quoted stretch keeps blanks"},
        {u"a\"b c\"d", {u"ab cd"}, "quotes inside an argument"},
        {u"\"\"", {u""}, "an empty argument"},
        {u"a \"\" b", {u"a", u"", u"b"}, "an empty argument between others"},
        {u"\"a\"\"b\"", {u"a\"b"}, "a doubled quote inside quotes is one quote"},
        {u"a\\\"b", {u"a\"b"}, "an escaped quote"},
        {u"a\\\\\"b c\"", {u"a\\b c"}, "two backslashes and a quote: one backslash, quoting"},
        {u"a\\\\\\\"b", {u"a\\\"b"}, "three backslashes and a quote"},
        {u"C:\\dir\\ x", {u"C:\\dir\\", u"x"}, "backslashes before anything else are literal"},
        {u"\"C:\\dir\\\\\" x", {u"C:\\dir\\", u"x"}, "a quoted folder with a trailing backslash"},
        {u"\"open end", {u"open end"}, "an unclosed quote runs to the end"},
        {u"; rm -rf / | x $(y)", {u";", u"rm", u"-rf", u"/", u"|", u"x", u"$(y)"}, "shell syntax is plain text"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::vector<std::u16string> aActual;
        for (const auto& str : SplitCommandLine(c.szIn))
            aActual.emplace_back(str.View());
        EXPECT_EQ(c.aOut, aActual);
    }
}

TEST(CommandLineTest, AQuotedArgumentSplitsBackUnchanged)
{
    for (const char16_t* pszArgument : {u"", u"plain", u"two words", u"say \"hi\"", u"C:\\dir\\", u"a\\\"b",
                                        u"/tmp/x y/\"quoted\" \\\\", u"--flag=\"a b\""}) {
        const std::vector<CWString> aSplit = SplitCommandLine(u"/Switch " + QuoteCommandLineArgument(pszArgument) +
                                                              u" tail");
        ASSERT_EQ(3u, aSplit.size()) << CWString(pszArgument).ToUtf8();
        EXPECT_EQ(CWString(pszArgument), aSplit[1]);
        EXPECT_EQ(u"tail", aSplit[2]);
    }
}
