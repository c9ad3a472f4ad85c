#include <gtest/gtest.h>

#include "system/log/LogFilter.h"

TEST(LogFilterTest, MasksSecretsAndKeepsTheRest)
{
    struct SCase {
        const char* szIn;
        const char* szOut;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {"Loading http://host/a/b.mp3", "Loading http://host/a/b.mp3", "an address without a query stays"},
        {"GET http://host/feed?user=a&sig=1 done", "GET http://host/feed?*** done", "the query string goes"},
        {"url \"https://h/p#access_token=x\"", "url \"https://h/p#***\"", "a fragment goes, the quote ends it"},
        {"ftp://ann:pa55@host/x", "ftp://ann:***@host/x", "the password of the user part goes"},
        {"ftp://ann@host/x", "ftp://ann@host/x", "a user part without password stays"},
        {"http://h/x? next", "http://h/x? next", "an empty query has nothing to mask"},
        {"password=hunter2 next", "password=*** next", "a password value"},
        {"Password = \"two words\", ok", "Password = \"***\", ok", "a quoted value, blanks and case"},
        {"{\"apiKey\": \"abc\", \"n\": 1}", "{\"apiKey\": \"***\", \"n\": 1}", "a JSON member"},
        {"access_token:abc;next", "access_token:***;next", "a value ends at a semicolon"},
        {"Authorization: Bearer abc.def", "Authorization: ***", "a header runs to the end of the line"},
        {"Cookie: a=1; b=2\nnext", "Cookie: ***\nnext", "a cookie runs to the end of its line"},
        {"CHotkey::Register started", "CHotkey::Register started", "a scope name is no marker"},
        {"key", "key", "a marker without a value"},
        {"token=", "token=", "an empty value"},
        {"Files: 12, keys counted", "Files: 12, keys counted", "words that are no markers"},
        {"a=1 secret=x b=2", "a=1 secret=*** b=2", "only the marked value"},
        {"Filename: /music/a.mp3", "Filename: /music/a.mp3", "a file name is no marker"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szOut, MaskLogSecrets(c.szIn));
    }
}
