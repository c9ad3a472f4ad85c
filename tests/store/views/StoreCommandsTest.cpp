// The store pages' command addresses: what counts as a command, how its values are read, and
// which info page names are refused.

#include <gtest/gtest.h>

#include "store/views/StoreCommands.h"

namespace {

TEST(StoreCommandsTest, OnlyTheStoresOwnSchemeIsACommandAndItsValuesAreReadAsWritten)
{
    struct SCase {
        const char16_t* pszAddress;
        bool bCommand;
        const char16_t* pszType;
    };
    // The scheme is matched without regard to case and has to open the address and be followed by
    // //command, so a command quoted in another address's query or path does not count. The type
    // comes back in lower case, AlbumLink as albumlink, and a refused address leaves it empty.
    const SCase aCases[] = {
        {u"vxstore://command?type=AlbumLink&album_id=5", true, u"albumlink"},
        {u"VXSTORE://command?type=nonav", true, u"nonav"},
        {u"http://site.example/?next=vxstore://command?type=signup", false, u""},
        {u"https://site.example/vxstore://command?type=signup", false, u""},
        {u"file:///tmp/vxstore://command", false, u""},
        {u"vxstore:command?type=signup", false, u""},
    };
    for (const SCase& test : aCases) {
        VXStoreCommand command;
        EXPECT_EQ(command.Parse(test.pszAddress), test.bCommand) << CWString(test.pszAddress).ToUtf8();
        EXPECT_EQ(command.GetType(), test.pszType);
    }

    VXStoreCommand command;
    ASSERT_TRUE(command.Parse(u"vxstore://command?type=albumlink&ALBUM_NAME=Sj%C3%B8en%20i%20kveld&genre_name=A%20B"
                              u"&bad=%00x&artist_id=7"));
    // The key is asked for in lower case though the address writes ALBUM_NAME, and the two escaped
    // bytes %C3%B8 decode together as UTF-8 to one ø.
    EXPECT_EQ(command.GetValue(u"album_name", true), u"Sjøen i kveld");
    EXPECT_EQ(command.GetValue(u"genre_name", false), u"A%20B");
    // Decoding would put a NUL character into the value, so it stays as written even though
    // decoding is asked for.
    EXPECT_EQ(command.GetValue(u"bad", true), u"%00x");
    EXPECT_EQ(command.GetValue(u"artist_id", false), u"7");
    EXPECT_EQ(command.GetValue(u"missing", true), u"");

    // A key's first part counts, and a key that only ends like it is another key.
    ASSERT_TRUE(command.Parse(u"vxstore://command?type=playtrack&idx=5&ID=7&id=9"));
    EXPECT_EQ(command.GetValue(u"id", false), u"7");
    // The same object is parsed again, so the type playtrack of the address before must not
    // survive.
    ASSERT_TRUE(command.Parse(u"vxstore://command"));
    EXPECT_EQ(command.GetType(), u"") << "a command without a query has no type";
}

TEST(StoreCommandsTest, InfoPageNamesStayInsideThePageFolder)
{
    for (const char16_t* pszName : {u"album_review", u"artist-similar2"})
        EXPECT_TRUE(IsSafeStorePageName(pszName)) << CWString(pszName).ToUtf8();
    // A dot is enough to refuse a name, so home.html fails along with the parent folder, and
    // %2e%2e fails because it would decode to two dots.
    for (const char16_t* pszName : {u"../../x", u"a/b", u"", u"home.html", u"%2e%2e", u"x\\y"})
        EXPECT_FALSE(IsSafeStorePageName(pszName)) << CWString(pszName).ToUtf8();
}

} // namespace
