// Stored passwords: a salted hash that only the same password matches, never the text itself.

#include "core/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHashTest, OnlyTheSamePasswordMatchesAndTheTextIsNotKept)
{
    for (const char16_t* pszPassword : {u"", u"secret", u"Zürich café ♫"}) {
        const CWString strPassword(pszPassword);
        SCOPED_TRACE(strPassword.ToUtf8());
        const CWString strStored = HashPassword(strPassword);
        ASSERT_TRUE(strStored.StartsWith(u"pbkdf2-sha256$", ECase::Sensitive)) << strStored.ToUtf8();
        // Empty text is left out because a search for it can succeed in any string.
        if (strPassword.IsNotEmpty())
            EXPECT_LT(strStored.Find(strPassword.View()), 0);
        EXPECT_TRUE(VerifyPassword(strStored, strPassword));
        EXPECT_FALSE(VerifyPassword(strStored, strPassword + u"x"));
        // Two hashes of one password differ, so stored texts can't be compared with each other; a
        // check has to go through VerifyPassword, which works from the salt in the stored text.
        EXPECT_NE(strStored, HashPassword(strPassword)) << "every hash has a salt of its own";
    }
    EXPECT_FALSE(VerifyPassword(HashPassword(u"Secret"), u"secret")) << "case counts";
}

TEST(PasswordHashTest, StoredTextsOfAnotherFormMatchNothing)
{
    const CWString strGood = HashPassword(u"pw");
    // Each text must simply give false, whatever is wrong with it. An empty stored text does not
    // match the empty password either, so it cannot stand for "no password set".
    for (const char16_t* pszStored : {u"", u"pw", u"$$KEM KEPRG$$", u"pbkdf2-sha256$0$00$00", u"pbkdf2-sha256$1$zz$00",
                                      u"pbkdf2-sha256$99999999999$00$00", u"md5$1$00$00"}) {
        SCOPED_TRACE(CWString(pszStored).ToUtf8());
        EXPECT_FALSE(VerifyPassword(pszStored, u"pw"));
        EXPECT_FALSE(VerifyPassword(pszStored, u""));
    }
    EXPECT_FALSE(VerifyPassword(strGood + u"$00", u"pw")) << "an extra part";
    // A shortened hash must fail as a whole; comparing only the characters that remain would
    // accept it.
    EXPECT_FALSE(VerifyPassword(strGood.Left(strGood.GetLength() - 2), u"pw")) << "a cut hash";
}

} // namespace
