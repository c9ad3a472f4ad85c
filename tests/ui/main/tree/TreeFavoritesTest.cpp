// The tree's favorites: what any caption holds survives a reload, the limit of 100 (a divider
// counts), moves inside the list only, and a value of another form loads as none.

#include "ui/main/tree/TreeFavorites.h"

#include <string>
#include <vector>

#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"

namespace {

class TreeFavoritesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Must be open before a test makes its first CTreeFavorites, which loads the stored list
        // when constructed.
        ASSERT_TRUE(OpenPreferencesKey());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aMessages.push_back(CWString(std::u16string_view(request.m_strText)).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = IDOK;
            return answer;
        });
    }
    void TearDown() override
    {
        // The responder writes to m_aMessages, so it must not outlive the fixture.
        SetMessageBoxResponder({});
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Takes the list as a parameter so that a freshly loaded temporary can be compared as easily
    // as the one being edited.
    static std::string Names(const CTreeFavorites& favorites)
    {
        std::string str;
        for (int i = 0; i < favorites.GetCount(); ++i)
            str += (i ? "," : "") + favorites.GetFavorite(i).first.ToUtf8();
        return str;
    }
    std::vector<std::string> m_aMessages;
};

// The captions and places hold bars, brackets, colons and backslashes, which a saved list could
// mistake for its own punctuation. There is no call to Save: each add writes the list.
TEST_F(TreeFavoritesTest, CaptionsWithAnyCharacterSurviveAReload)
{
    CTreeFavorites favorites;
    ASSERT_EQ(1, favorites.AddFavorite(u"Rock | Pop", u"Audio\\Genre\\Rock | Pop"));
    ASSERT_EQ(1, favorites.AddFavorite(u"(3:abc) x:y", u"Playlists\\a)b"));
    ASSERT_EQ(1, favorites.AddFavorite(kTreeFavoriteDivider, kTreeFavoriteDivider));
    const CTreeFavorites reloaded;
    ASSERT_EQ(3, reloaded.GetCount());
    EXPECT_EQ("Rock | Pop", reloaded.GetFavorite(0).first.ToUtf8());
    EXPECT_EQ("Audio\\Genre\\Rock | Pop", reloaded.GetFavorite(0).second.ToUtf8());
    EXPECT_EQ("(3:abc) x:y", reloaded.GetFavorite(1).first.ToUtf8());
    EXPECT_EQ("Playlists\\a)b", reloaded.GetFavorite(1).second.ToUtf8());
    EXPECT_TRUE(CTreeFavorites::IsDivider(reloaded.GetFavorite(2)));
    // Index 3 is one past the end and gives an empty entry instead of failing.
    EXPECT_TRUE(reloaded.GetFavorite(3).first.IsEmpty());
}

TEST_F(TreeFavoritesTest, TheHundredAndFirstIsRefusedWithAMessage)
{
    CTreeFavorites favorites;
    // Adds F0 to F98, 99 favorites; the divider after them is the hundredth, so the next add is
    // refused with 0.
    for (int i = 0; i < kMaxTreeFavorites - 1; ++i)
        ASSERT_EQ(1, favorites.AddFavorite(CWString::FormatNew(u"F%d", i), u"Audio"));
    ASSERT_EQ(1, favorites.AddFavorite(kTreeFavoriteDivider, kTreeFavoriteDivider));
    EXPECT_EQ(0, favorites.AddFavorite(u"One more", u"Audio"));
    // Counted in a fresh load, which shows that the divider was saved and the refused favorite was
    // not.
    EXPECT_EQ(kMaxTreeFavorites, CTreeFavorites().GetCount());
    ASSERT_EQ(1u, m_aMessages.size());
    EXPECT_EQ("A maximum of 100 favorites are allowed.  Please erase some existing favorites before creating more.",
              m_aMessages[0]);
}

TEST_F(TreeFavoritesTest, MovesStayInsideTheListAndAnOldValueLoadsAsNone)
{
    CTreeFavorites favorites;
    for (const char16_t* psz : {u"A", u"B", u"C"})
        favorites.AddFavorite(psz, psz);
    // The second argument is the target index. Both -1 and 3 lie outside a list of three, so these
    // moves return 0 and leave the order alone.
    EXPECT_EQ(0, favorites.MoveFavorite(0, -1));
    EXPECT_EQ(0, favorites.MoveFavorite(2, 3));
    // A goes from index 0 to index 2 and the others close up: A, B, C becomes B, C, A. The reload
    // below finds this order without a Save.
    EXPECT_EQ(1, favorites.MoveFavorite(0, 2));
    EXPECT_EQ("B,C,A", Names(CTreeFavorites()));
    // Index 5 does not exist and is ignored; removing index 0 then takes B away and leaves C, A.
    favorites.RemoveFavorite(5);
    favorites.RemoveFavorite(0);
    favorites.Save();
    EXPECT_EQ("C,A", Names(CTreeFavorites()));

    (void)g_PreferencesKey.WriteString(u"Tree Favorites", u"Favorites (v3)|A|Audio");
    // The text written above is not in the form that Save produces, so the load gives an empty
    // list, not a partly read one.
    EXPECT_EQ(0, CTreeFavorites().GetCount());
}

} // namespace
