// "Open Streaming File": the address it ends with for what was typed, and its history.

#include "ui/main/commands/OpenStreamURLDlg.h"

#include <gtest/gtest.h>

#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

namespace {

// Checks the two parts behind the dialog without opening it: turning typed text into a stream
// address, and keeping the list of earlier addresses. NormalizeStreamAddress tells by its return
// value whether the text was accepted, and hands back the address or the error text through its
// parameters. The settings registry is closed before the base fixture cleans up.
class OpenStreamURLDlgTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
};

TEST_F(OpenStreamURLDlgTest, TheTypedAddressGetsASchemeAndBlanksAreRefused)
{
    struct SCase {
        const char16_t* pszTyped;
        bool bAccepted;
        const char* pszAddress;
        const char* pszWhy;
    };
    const SCase aCases[] = {
        {u"radio.example/stream", true, "http://radio.example/stream", "no scheme: http"},
        {u"  http://radio.example:8000/live?id=3  ", true, "http://radio.example:8000/live?id=3", "trimmed, kept"},
        {u"https://radio.example/a", true, "https://radio.example/a", "a scheme of its own"},
        {u"mms://media.example/live", true, "mms://media.example/live", "a stream scheme"},
        {u"-dl http://a.example/f.mp3", true, "-dl http://a.example/f.mp3", "an option for the opener"},
        {u"   ", false, "", "blanks only"},
        {u"", false, "", "nothing"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszWhy);
        CWString strAddress;
        CWString strError;
        EXPECT_EQ(NormalizeStreamAddress(c.pszTyped, strAddress, strError), c.bAccepted);
        if (c.bAccepted)
            EXPECT_EQ(strAddress.ToUtf8(), c.pszAddress);
        else
            EXPECT_EQ(strError.ToUtf8(), "URL cannot be empty.");
    }
}

TEST_F(OpenStreamURLDlgTest, TheHistoryKeepsTheNewestFirstOnce)
{
    EXPECT_TRUE(ReadOpenUrlHistory().empty());
    WriteOpenUrlHistory(u"http://a.example/");
    WriteOpenUrlHistory(u"http://b.example/");
    WriteOpenUrlHistory(u"HTTP://A.example/");
    // The third address differs from the first only in case, so it replaces that entry, takes the
    // front and keeps its new spelling.
    EXPECT_EQ(ReadOpenUrlHistory(), (std::vector<CWString>{u"HTTP://A.example/", u"http://b.example/"}));
    for (int i = 0; i < kOpenUrlHistoryLength + 5; ++i)
        WriteOpenUrlHistory(CWString::FormatNew(u"http://%d.example/", i));
    // The front entry below shows the length to be 25: the loop counts from 0 to 29, and the 25
    // newest, 29 down to 5, push out the rest.
    const std::vector<CWString> astrHistory = ReadOpenUrlHistory();
    ASSERT_EQ(static_cast<int>(astrHistory.size()), kOpenUrlHistoryLength);
    EXPECT_EQ(astrHistory.front().ToUtf8(), "http://29.example/");
}

} // namespace
