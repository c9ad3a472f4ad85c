// Records: GET and SET, saved flags, the change handling, aggregates and the accessors.

#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace {

// These tests run single media records through their string, number and list accessors and check
// the stored value along with the side effects of a change. The fixture's set-up gives fields the
// settings that steer those results, such as a list of acceptable values or being saved in tags.
// The flag passed with a set call decides whether it notifies, so tests prepare data with false
// and then make the change under test with true. Side effects show up in the record's pending tag
// write, the database's album analysis flag and the file map's change group, and tests reset this
// state first where an earlier step could have touched it. Aggregates are created through the file
// map and answer from a name and a file list.
class CMediaFileTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        // The semicolon separates the acceptable values, so "rock" matches the entry "Rock" while
        // "Jazz" matches none.
        AddField(u"Genre")->m_strAcceptableValues = u"Rock;Pop";
        AddField(u"Album")->m_strEmptyText = u"(no album)";
        // This setting is what makes a notified change to Artist leave a pending tag write; Name
        // lacks it and leaves none.
        AddField(u"Artist")->m_bSavedInTag = true;
        AddField(u"Image File", TypeImageFile);
        AddField(u"Date Imported", TypeTimestamp);
        AddField(u"Rating", TypeDecimal);
    }
};

TEST_F(CMediaFileTest, SetStoresWhatTheFieldAccepts)
{
    struct SCase {
        const char16_t* szField;
        const char16_t* szValue;
        const char16_t* szStored;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"Genre", u"rock", u"Rock", "an acceptable value takes the list's own case"},
        {u"Genre", u"Jazz", u"", "a value outside the list is stored empty"},
        {u"Track #", u"abc", u"", "a text that is no number is stored empty in an Integer field"},
        {u"Track #", u"12", u"12", "a number is kept"},
        {u"Rating", u"2.5", u"2.5", "a decimal is kept"},
        {u"Album", u"(no album)", u"", "the empty-value text means empty"},
        {u"Artist", u"Abba", u"Abba", "free text is kept"},
    };
    CMediaFile* pRecord = AddRecord();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Both fields start each row non-empty, so an empty result for "Jazz" or "abc" proves that
        // the old value was replaced and not merely kept.
        pRecord->SetString(u"Genre", u"Pop", false);
        pRecord->SetString(u"Track #", u"1", false);
        // True is expected even where the value is refused and stored empty; false is the answer
        // for a field that doesn't exist.
        EXPECT_TRUE(pRecord->SetString(c.szField, c.szValue, true));
        EXPECT_EQ(CWString(c.szStored), pRecord->GetString(c.szField));
    }
}

TEST_F(CMediaFileTest, GetAndSetOfUnknownOrMissingFields)
{
    CMediaFile* pRecord = AddRecord();
    EXPECT_FALSE(pRecord->SetString(u"No Such Field", u"x", true));
    EXPECT_TRUE(pRecord->GetString(u"No Such Field").IsEmpty());
    EXPECT_EQ(0.0, pRecord->GetNumber(u"No Such Field"));
    // Both outputs start with leftovers, so the checks show that a null field clears them instead
    // of leaving them untouched.
    CWString strText(u"stale");
    double dNumber = 5.0;
    pRecord->GetFieldValue(nullptr, &strText, &dNumber, kValueStored);
    EXPECT_TRUE(strText.IsEmpty());
    EXPECT_EQ(0.0, dNumber);
    EXPECT_FALSE(pRecord->SetFieldValue(nullptr, u"x", true));
}

TEST_F(CMediaFileTest, DuplicateFilenamesGetNumberedTitles)
{
    CMediaFile* pFirst = AddRecord();
    ASSERT_TRUE(pFirst->SetString(u"Filename", u"/music/Song.mp3", true));
    struct SCase {
        uint32_t nFlags;
        bool bNotify;
        const char16_t* szSet;
        const char16_t* szStored;
        const char* szWhy;
    };
    // The rows depend on their order, because each adds a record that stays in the map. The first
    // takes "Song (2)", which is why the second has to move on to "Song (3)".
    const SCase kCases[] = {
        {kSavedInLibrary, true, u"/music/Song.mp3", u"/music/Song (2).mp3", "the name is taken"},
        {kSavedExplorer, true, u"/music/Song.mp3", u"/music/Song (3).mp3", "'Song (2)' is taken too"},
        {kSavedInLibrary, false, u"/music/Song.mp3", u"/music/Song.mp3", "without notify the name is stored as given"},
        {kSavedTemporary, true, u"/music/Song.mp3", u"/music/Song.mp3", "a temporary record may share a name"},
        {kSavedInLibrary, true, u"http://host/Song.mp3", u"http://host/Song.mp3", "addresses are no plain paths"},
        {kSavedInLibrary, true, u"/music/song.mp3", u"/music/song.mp3", "another case is another file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pRecord = AddRecord(c.nFlags);
        pRecord->SetString(u"Filename", c.szSet, c.bNotify);
        EXPECT_EQ(CWString(c.szStored), pRecord->GetString(u"Filename"));
    }
}

TEST_F(CMediaFileTest, RenamingToTheOwnNumberedNameChangesNothing)
{
    AddRecord()->SetString(u"Filename", u"/music/Song.mp3", true);
    CMediaFile* pSecond = AddRecord();
    // The second record takes "Song (2)" directly. Asking for "Song.mp3" later finds that name
    // taken by the first record, and numbering leads back to "Song (2)", the name it already has,
    // so it must not count as a change.
    pSecond->SetString(u"Filename", u"/music/Song (2).mp3", true);
    // Clears anything the first notified rename may have left, so the null check at the end speaks
    // for the second rename alone.
    pSecond->ClearPendingTagWrite();
    pSecond->SetString(u"Filename", u"/music/Song.mp3", true);
    EXPECT_EQ(CWString(u"/music/Song (2).mp3"), pSecond->GetString(u"Filename"));
    EXPECT_EQ(nullptr, pSecond->GetPendingTagWrite());
}

TEST_F(CMediaFileTest, NotifiedChangesMarkTagWritesAndAlbumAnalysis)
{
    CMediaFile* pRecord = AddRecord();
    // Set without notify, so this first name is in place but leaves no pending tag write for the
    // next check to trip over.
    pRecord->SetString(u"Filename", u"/music/a.mp3", false);
    pRecord->SetString(u"Name", u"Untagged", true);
    EXPECT_EQ(nullptr, pRecord->GetPendingTagWrite()) << "a field not saved in tags writes no tag";

    // Lowered here so that only the Artist change can account for the flag being raised below.
    MFDB().SetAlbumAnalysisPending(false);
    pRecord->SetString(u"Artist", u"Abba", true);
    ASSERT_NE(nullptr, pRecord->GetPendingTagWrite());
    EXPECT_EQ(kTagChangeOther, pRecord->GetPendingTagWrite()->m_nChanges);
    EXPECT_TRUE(MFDB().IsAlbumAnalysisPending());

    // Two renames in a row show that the pending write keeps the name from before the first one,
    // a.mp3, and not the intermediate b.mp3.
    pRecord->SetString(u"Filename", u"/music/b.mp3", true);
    pRecord->SetString(u"Filename", u"/music/c.mp3", true);
    EXPECT_EQ(CWString(u"/music/a.mp3"), pRecord->GetPendingTagWrite()->m_strOldFilename)
        << "the file still has its first name";
    // Change bits add up in the one pending write: the picture bit joins the one left by Artist.
    pRecord->SetString(u"Image File", u"/music/cover.jpg", true);
    EXPECT_EQ(kTagChangeOther | kTagChangePicture, pRecord->GetPendingTagWrite()->m_nChanges);
}

TEST_F(CMediaFileTest, SettingTheCurrentValueRecordsAndMarksNothing)
{
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Artist", u"Abba", false);
    MFDB().SetAlbumAnalysisPending(false);
    // The group is opened around the repeated set, so confirming it reveals whether a change was
    // recorded; false means it was empty.
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    EXPECT_TRUE(pRecord->SetString(u"Artist", u"Abba", true));
    EXPECT_FALSE(FileMap().ConfirmChangeGroup(-1)) << "the group holds no change";
    EXPECT_EQ(nullptr, pRecord->GetPendingTagWrite());
    EXPECT_FALSE(MFDB().IsAlbumAnalysisPending());
}

TEST_F(CMediaFileTest, SettingTheSameImageFileAgainStandsForANewPicture)
{
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Image File", u"/music/cover.jpg", false);
    // Unlike Artist, an equal value still counts here, since the same path can hold a different
    // picture. Only the picture bit is expected.
    pRecord->SetString(u"Image File", u"/music/cover.jpg", true);
    ASSERT_NE(nullptr, pRecord->GetPendingTagWrite());
    EXPECT_EQ(kTagChangePicture, pRecord->GetPendingTagWrite()->m_nChanges);
}

TEST_F(CMediaFileTest, SavedFlagsZeroBecomesTemporary)
{
    CMediaFile* pRecord = AddRecord(kSavedExplorer);
    // Going from kSavedExplorer to 0 is a real change and returns true, but the record ends up
    // with kSavedTemporary instead of no flags. Setting that same flag again then returns false,
    // even with notify.
    EXPECT_TRUE(pRecord->SetSavedFlags(0, false));
    EXPECT_EQ(kSavedTemporary, pRecord->GetSavedFlags());
    EXPECT_FALSE(pRecord->SetSavedFlags(kSavedTemporary, true)) << "an unchanged value does nothing";
}

TEST_F(CMediaFileTest, JoiningTheLibraryStampsTheImportDateAndMarksTheDatabase)
{
    // The clock must be set before the record is added, because creation already stamps the date.
    // The clock takes microseconds and the field holds whole seconds as text.
    Clock().SetUnixTimeMicroseconds(1700000000LL * 1000000);
    CMediaFile* pRecord = AddRecord(kSavedExplorer);
    EXPECT_EQ(CWString(u"1700000000"), pRecord->GetString(u"Date Imported")) << "a new record is stamped";

    Clock().SetUnixTimeMicroseconds(4102444800LL * 1000000); // past 2038: 64-bit seconds
    MFDB().SetAlbumAnalysisPending(false);
    EXPECT_TRUE(pRecord->SetSavedFlags(kSavedInLibrary | kSavedExplorer, true));
    EXPECT_EQ(CWString(u"4102444800"), pRecord->GetString(u"Date Imported"));
    EXPECT_TRUE(MFDB().IsAlbumAnalysisPending());

    // A later time makes an unwanted stamp visible: the field would then read 4200000000.
    Clock().SetUnixTimeMicroseconds(4200000000LL * 1000000);
    // The record has to leave the library first, or the next call would not be a fresh join. The
    // analysis flag is lowered only after this notified step, so it can't carry over into the last
    // check.
    pRecord->SetSavedFlags(kSavedExplorer, true);
    MFDB().SetAlbumAnalysisPending(false);
    // The third argument suppresses the import stamp, and the false before it turns off notifying;
    // the two checks below cover one each.
    pRecord->SetSavedFlags(kSavedInLibrary, false, true);
    EXPECT_EQ(CWString(u"4102444800"), pRecord->GetString(u"Date Imported")) << "the stamp was suppressed";
    EXPECT_FALSE(MFDB().IsAlbumAnalysisPending()) << "no marks without notify";
}

TEST_F(CMediaFileTest, AggregatesAnswerTheirNameOnly)
{
    CMediaFile* pAggregate = FileMap().CreateFile(kSourceAggregate, kSavedListOwn);
    CLibraryField* pName = Fields().FindField(u"Name");
    // An empty name is accepted and becomes "Unassigned". GetName shows it at once, while
    // GetString gives nothing until a file list is set.
    EXPECT_TRUE(pAggregate->SetFieldValue(pName, u"", true));
    EXPECT_EQ(CWString(u"Unassigned"), static_cast<CAggregateMediaFile*>(pAggregate)->GetName());
    EXPECT_FALSE(pAggregate->SetString(u"Artist", u"Abba", true));
    EXPECT_TRUE(pAggregate->GetString(u"Name").IsEmpty()) << "no file list: no values";

    auto* pFiles = new CMediaInfoArray(&Db());
    pFiles->Append(AddRecord()->GetKey());
    EXPECT_TRUE(pAggregate->SetFiles(pFiles, true));
    EXPECT_EQ(CWString(u"Unassigned"), pAggregate->GetString(u"Name"));
    CMediaInfoArray out(&Db());
    EXPECT_TRUE(pAggregate->GetFiles(out));
    EXPECT_EQ(1, out.GetCount());
}

TEST_F(CMediaFileTest, AggregateWithoutListGivesItsOwnKey)
{
    CMediaFile* pAggregate = FileMap().CreateFile(kSourceAggregate, kSavedListOwn);
    CMediaInfoArray out(&Db());
    // The list starts with another record's key, so a count of one proves that GetFiles replaces
    // the contents instead of appending.
    out.Append(AddRecord()->GetKey());
    EXPECT_TRUE(pAggregate->GetFiles(out));
    ASSERT_EQ(1, out.GetCount());
    EXPECT_EQ(pAggregate->GetKey(), out.GetKeyAt(0));
}

TEST_F(CMediaFileTest, AccessorsConvertNumbersAndLists)
{
    CMediaFile* pRecord = AddRecord();
    AddField(u"File Size", TypeFileSize);
    AddField(u"Keywords", TypeList);
    // Five billion doesn't fit in 32 bits, so a narrowing anywhere on the way in or out would
    // change the result.
    EXPECT_TRUE(pRecord->SetInt64(u"File Size", 5000000000LL, false));
    EXPECT_EQ(5000000000LL, pRecord->GetInt64(u"File Size"));
    // The third argument is the number of decimals kept: 3.14159 with 2 is stored as "3.14".
    EXPECT_TRUE(pRecord->SetNumber(u"Rating", 3.14159, 2, false));
    EXPECT_EQ(CWString(u"3.14"), pRecord->GetString(u"Rating"));
    CWStringArray aKeywords;
    aKeywords.Add(u"live");
    aKeywords.Add(u"1979");
    // The items are joined with semicolons into one stored text and split again on reading. An
    // empty field, like Artist here, gives a list of no items, not one empty item.
    EXPECT_TRUE(pRecord->SetList(u"Keywords", aKeywords, false));
    EXPECT_EQ(CWString(u"live;1979"), pRecord->GetString(u"Keywords"));
    EXPECT_EQ(2, pRecord->GetList(u"Keywords").GetCount());
    EXPECT_EQ(0, pRecord->GetList(u"Artist").GetCount());
}

TEST_F(CMediaFileTest, FieldEqualsIsExactOnlyWhenAsked)
{
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Artist", u"ABBA", false);
    EXPECT_TRUE(pRecord->FieldEquals(u"Artist", u"abba", false));
    EXPECT_FALSE(pRecord->FieldEquals(u"Artist", u"abba", true));
    EXPECT_TRUE(pRecord->FieldEquals(u"Artist", u"ABBA", true));
}

TEST_F(CMediaFileTest, CopyFieldsFromCanLeaveFilePropertiesAlone)
{
    // FlagFileProperty marks the field that the copy below is told to leave alone.
    AddField(u"File Size", TypeFileSize, FlagAllMedia | FlagFileProperty);
    CMediaFile* pSource = AddRecord();
    pSource->SetString(u"Artist", u"Abba", false);
    pSource->SetString(u"File Size", u"100", false);
    CMediaFile* pTarget = AddRecord();
    pTarget->SetString(u"Album", u"Gold", false);
    pTarget->SetString(u"File Size", u"200", false);
    // With the second argument true, File Size stays at the target's 200 instead of taking the
    // source's 100. Album is empty in the source, so "Gold" is wiped.
    EXPECT_TRUE(pTarget->CopyFieldsFrom(pSource, true, false, false));
    EXPECT_EQ(CWString(u"Abba"), pTarget->GetString(u"Artist"));
    EXPECT_TRUE(pTarget->IsFieldEmpty(u"Album")) << "empty values are copied too";
    EXPECT_EQ(200, pTarget->GetInt(u"File Size"));
    EXPECT_FALSE(pTarget->CopyFieldsFrom(nullptr, false, false, false));
}

} // namespace
