// Find & Replace and Clean File Properties: the replacement and cleaning of values, the fields
// the dialogs offer and check at start, and what OK refuses and keeps.

#include "tools/tagging/FieldToolDlgs.h"

#include <gtest/gtest.h>

#include "platform/controls/Button.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "tools/tagging/TaggingTestSupport.h"

namespace {

// Drives the real dialogs without a user: each message box is answered by the responder and its
// text kept in m_aBoxes, so a test can call OnOK and then check which refusals came, in order.
class FieldToolDlgsTest : public CTaggingTest {
protected:
    void SetUp() override
    {
        CTaggingTest::SetUp();
        // The text is stored before the answer is given, so the list keeps the order in which the
        // boxes were raised.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request.m_strText);
            return DefaultMessageBoxAnswer(request);
        });
    }
    void TearDown() override
    {
        // The responder holds this, so it has to go before the fixture does; a box raised later
        // would otherwise write to a destroyed m_aBoxes.
        SetMessageBoxResponder(nullptr);
        CTaggingTest::TearDown();
    }
    // Gives -1 when the field has no row, so callers must check the result before they use it as a
    // row index.
    static int RowOf(const CFieldChoiceDlg& dialog, const CWString& strField)
    {
        for (int i = 0; i < dialog.GetRowFields().GetCount(); ++i)
            if (dialog.GetRowFields()[i] == strField)
                return i;
        return -1;
    }

    std::vector<std::u16string> m_aBoxes;
};

TEST_F(FieldToolDlgsTest, ReplaceCountsOccurrencesWithOrWithoutCase)
{
    struct SCase {
        const char16_t* szValue;
        const char16_t* szFind;
        bool bMatchCase;
        const char16_t* szExpected;
        int nCount;
    };
    // Matches do not overlap: in "aaaa" without case, "AA" is found at 0 and at 2, which gives
    // "xx" and a count of 2, not 3.
    const SCase kCases[] = {
        {u"aaaa", u"AA", false, u"xx", 2},
        {u"Love me, love", u"Love", true, u"Hate me, love", 1},
        {u"Love me, love", u"Love", false, u"Hate me, Hate", 2},
        {u"MiXeD lOvE", u"love", false, u"MiXeD Hate", 1},
        {u"none here", u"zzz", false, u"none here", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szValue).ToUtf8());
        CWString strValue = c.szValue;
        // The replacement depends on the search text alone: "AA" gets "x" and the other rows get
        // "Hate". A new row that needs another replacement needs a change here.
        const CWString strReplace = CWString(c.szFind) == CWString(u"AA") ? CWString(u"x") : CWString(u"Hate");
        // The value is changed in place and the count returned, so both are checked; in the row
        // without a match the text must stay as it was.
        EXPECT_EQ(c.nCount, CFindReplaceFieldsDlg::ReplaceInText(strValue, c.szFind, strReplace, c.bMatchCase));
        EXPECT_EQ(CWString(c.szExpected), strValue);
    }
}

TEST_F(FieldToolDlgsTest, CleaningTidiesValuesAndKeepsFileExtensions)
{
    SCleanUpNameOptions all;
    all.m_bUnderscoresToSpaces = true;
    all.m_bSingleSpacing = true;
    all.m_bTrimBlanksAndDashes = true;
    all.m_nCaseStyle = kTitleCaseTitle;
    all.m_bOnlyTheArticle = true;
    // Moving articles is switched on here only. The set above has m_bOnlyTheArticle without
    // m_bMoveArticle, so its expected values show no moved article.
    SCleanUpNameOptions articles;
    articles.m_bMoveArticle = true;
    articles.m_bOnlyTheArticle = true;
    // Underscores become blanks, runs of blanks shrink to one, the outer blanks and the dash go,
    // and each word gets a capital: "  hello__world -" ends as "Hello World".
    EXPECT_EQ(CWString(u"Hello World"), CCleanPropertiesDlg::CleanFieldValue(u"Name", u"  hello__world -", all));
    // The field name matters: for a file name the extension is kept apart from the title, so
    // ".MP3" becomes ".mp3" and not ".Mp3".
    EXPECT_EQ(CWString(u"My Song.mp3"), CCleanPropertiesDlg::CleanFieldValue(u"Filename (name)", u"my_song.MP3", all));
    EXPECT_EQ(CWString(u"Beatles, the"), CCleanPropertiesDlg::CleanFieldValue(u"Artist", u"the Beatles", articles));
    EXPECT_EQ(CWString(u"A Band"), CCleanPropertiesDlg::CleanFieldValue(u"Artist", u"A Band", articles))
        << "this tool moves \"the\" alone";
}

TEST_F(FieldToolDlgsTest, DialogsOfferEditableFieldsAndStartWithTheirStoredChoices)
{
    HVDB* pDatabase = m_spCore->GetDatabase();
    // The last argument decides whether Filename is offered: it is missing here with false and
    // present below with true.
    const CWStringArray aFind = GetFieldToolFields(pDatabase, false, false);
    EXPECT_TRUE(aFind.ContainsNoCase(u"Artist"));
    EXPECT_FALSE(aFind.ContainsNoCase(u"Filename"));
    EXPECT_TRUE(GetFieldToolFields(pDatabase, false, true).ContainsNoCase(u"Filename"));
    const CWStringArray aClean = GetFieldToolFields(pDatabase, true, true);
    EXPECT_FALSE(aClean.ContainsNoCase(u"File Type"));
    EXPECT_FALSE(aClean.ContainsNoCase(u"Media Type"));

    // Find and replace starts with nothing checked; OK asks for fields, then for a text.
    CFindReplaceFieldsDlg find(pDatabase, false);
    ASSERT_TRUE(find.Create(kFindReplaceFieldsDlgId));
    for (int i = 0; i < find.GetRowFields().GetCount(); ++i)
        EXPECT_FALSE(find.IsRowChecked(i)) << find.GetRowFields()[i].ToUtf8();
    // Both the fields and the search text are missing now, yet only the message about fields
    // comes: that check is made first and ends the attempt.
    find.OnOK();
    const int nArtist = RowOf(find, u"Artist");
    ASSERT_GE(nArtist, 0);
    find.SetRowChecked(nArtist, true);
    find.OnOK();
    find.SetDlgItemText(kFindWhatId, u"Abba");
    find.SetDlgItemText(kReplaceWithId, u"ABBA");
    // With a field and a text given, OK raises no box, so the list below still holds just the two
    // earlier refusals.
    find.OnOK();
    EXPECT_EQ((std::vector<std::u16string>{u"Please select the fields to process.",
                                           u"Please enter something to search for."}),
              m_aBoxes);
    // Artist is not given, so it has the sample value "Abba". Album holds the same word in lower
    // case, to show that an unchecked field is left alone.
    CMediaFile* pRecord = Record(u"/m/a.mp3", {{u"Album", u"abba gold"}});
    find.ApplyToFile(pRecord);
    EXPECT_EQ(CWString(u"ABBA"), pRecord->GetString(kFieldArtist));
    EXPECT_EQ(CWString(u"abba gold"), pRecord->GetString(u"Album")) << "only the chosen field";
    EXPECT_EQ(1, find.GetReplaceCount());
    find.DestroyWindow();

    // Cleaning starts with every row checked while its setting is empty; OK keeps its options.
    CCleanPropertiesDlg clean(pDatabase, false);
    ASSERT_TRUE(clean.Create(kCleanPropertiesDlgId));
    for (int i = 0; i < clean.GetRowFields().GetCount(); ++i)
        EXPECT_TRUE(clean.IsRowChecked(i)) << clean.GetRowFields()[i].ToUtf8();
    EXPECT_EQ(BST_UNCHECKED, clean.GetDlgItem(kCleanMoveArticlesId)->SendMessage(BM_GETCHECK));
    // The settings read below are written by this call, so it must come before the key is opened.
    clean.OnOK();
    EXPECT_EQ(kTitleCaseEveryWord, clean.GetOptions().m_nCaseStyle);
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    // The fallback of -1 differs from the expected 0 and 1, so a setting that was not written
    // fails the test.
    EXPECT_EQ(0, key.ReadInt(u"Clean Properties - Move Articles", -1));
    EXPECT_EQ(1, key.ReadInt(u"Clean Properties - Capitalization Type", -1));
    // Find gives a position, and 0 is a match at the very start, hence >= 0.
    EXPECT_TRUE(key.ReadString(u"Clean Properties - Fields").Find(u"Artist") >= 0);
    // With articles left in place, "the_beatles" only gets its blank and its capitals: "The
    // Beatles", not "Beatles, The".
    CMediaFile* pMessy = Record(u"/m/b.mp3", {{kFieldArtist, u"the_beatles"}});
    clean.ApplyToFile(pMessy);
    EXPECT_EQ(CWString(u"The Beatles"), pMessy->GetString(kFieldArtist));
    clean.DestroyWindow();
}

} // namespace
