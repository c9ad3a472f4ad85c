/*
 * Checks which columns CViewColumnArray gives a file list and how they survive saving and loading.
 * The fixture opens a new library for each test, and every column array is made on it. Where a
 * test builds columns, it sets the stack option first, since that option helps decide which column
 * leads. Results are read back by position to check order and by name to check widths. The load
 * test makes its input with SaveToString, so it depends on building and saving as well as on
 * loading.
 */
#include "ui/framework/filelist/ViewColumnArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "FileListTestSupport.h"
#include "library/fields/LibraryField.h"

namespace {

using filelist_test::CFileListTestLibrary;
using filelist_test::CFileListTestView;

class ViewColumnArrayTestFixture : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The base set-up has to run first, as the library is created under HomePath().
        m_spLibrary = std::make_unique<CFileListTestLibrary>(HomePath());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the library is closed before the base takes down what it was
        // built on.
        m_spLibrary.reset();
        CHalvoraTest::TearDown();
    }

    HVDB& Library() { return m_spLibrary->Library(); }

    // Index i of the result is column i of the array, so tests can check order by plain indexing.
    // An array without columns gives an empty vector.
    static std::vector<CWString> Names(const CFileColumnArray& columns)
    {
        std::vector<CWString> aNames;
        for (int i = 0; i < columns.GetColumnCount(); ++i)
            aNames.push_back(columns.GetColumn(i)->GetNameText());
        return aNames;
    }
    // A missing column gives -1, which equals none of the expected widths, so the comparison fails
    // cleanly instead of asking GetColumn for a negative index.
    static int WidthOf(const CFileColumnArray& columns, const char16_t* szName)
    {
        const int nIndex = columns.IndexOfColumnName(szName);
        return nIndex < 0 ? -1 : columns.GetColumn(nIndex)->GetInt(u"Column Width");
    }

    std::unique_ptr<CFileListTestLibrary> m_spLibrary;
};

TEST_F(ViewColumnArrayTestFixture, DefaultColumnsFollowTheLocationAndTheStackOption)
{
    struct SViewColumnsCase {
        const char16_t* szLocation;
        bool bStacks;
        // Only this prefix is compared by name. A column added or lost further back shows up in
        // nCount instead.
        std::vector<const char16_t*> aFirst; // the leading columns
        int nCount;
        int nNameWidth;
        int nDateWidth;
    };
    // The same location appears with and without stacks to isolate the option: audio has 13
    // columns starting with Stack Icon when stacks are on, and 12 starting with Small Thumbnail
    // when they are off. Playlist, feed and data rows have stacks on and still get no Stack Icon,
    // so the location counts too. Date is 100 wide for the image, video and data rows and 65 for
    // the feed, audio and other playlist rows.
    const SViewColumnsCase kCases[] = {
        {u"Media Type: Image", true, {u"Stack Icon", u"Small Thumbnail", u"Name", u"Caption"}, 12, 151, 100},
        {u"Location: Playlist (images)", true, {u"Small Thumbnail", u"Name"}, 11, 151, 100},
        {u"Media Type: Video", true, {u"Stack Icon", u"Small Thumbnail", u"Name", u"Artist"}, 13, 151, 100},
        {u"Media Type: Video", false, {u"Small Thumbnail", u"Name"}, 12, 151, 100},
        {u"Media Type: Data", true, {u"Small Thumbnail", u"Name", u"Artist", u"Genre"}, 10, 150, 100},
        {u"Location: Feed", true, {u"Small Thumbnail", u"Name", u"Date", u"Episode Status"}, 8, 150, 65},
        {u"Media Type: Audio", true, {u"Stack Icon", u"Small Thumbnail", u"Name", u"Artist", u"Album"}, 13, 151, 65},
        {u"Location: Playlist", true, {u"Small Thumbnail", u"Name", u"Artist"}, 12, 151, 65},
        {u"Location: Playing Now", true, {u"Small Thumbnail", u"Name"}, 12, 151, 65},
        {u"Media Type: Audio", false, {u"Small Thumbnail", u"Name"}, 12, 151, 65},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szLocation).ToUtf8() + (c.bStacks ? " with stacks" : " without stacks"));
        CViewColumnArray columns(&Library());
        columns.SetFileStacks(c.bStacks);
        EXPECT_EQ(1, columns.BuildColumns(c.szLocation, false, 0));
        const std::vector<CWString> aNames = Names(columns);
        // Must stop the test on a mismatch, because the loop below indexes aNames up to the length
        // of aFirst and would run past the end of a shorter list.
        ASSERT_EQ(c.nCount, int(aNames.size()));
        for (size_t i = 0; i < c.aFirst.size(); ++i)
            EXPECT_EQ(CWString(c.aFirst[i]), aNames[i]) << i;
        EXPECT_EQ(c.nNameWidth, WidthOf(columns, u"Name"));
        EXPECT_EQ(c.nDateWidth, WidthOf(columns, u"Date"));
    }
}

TEST_F(ViewColumnArrayTestFixture, BuildingTwiceGivesTheSameColumns)
{
    CViewColumnArray columns(&Library());
    columns.SetFileStacks(true);
    // Planted before the first build. Reading 0 at the end shows that BuildColumns starts afresh
    // and does not add to what the array already holds.
    columns.SetInt(u"Leftover", 1);
    columns.BuildColumns(u"Media Type: Audio", false, 0);
    const CWString strFirst = columns.SaveToString();
    columns.BuildColumns(u"Media Type: Audio", false, 0);
    EXPECT_EQ(strFirst, columns.SaveToString());
    EXPECT_EQ(0, columns.GetInt(u"Leftover"));
}

TEST_F(ViewColumnArrayTestFixture, AllColumnsOfferTheFieldsOfTheMediaMaskButNeverHiddenOnes)
{
    // Both fields are added before any column array is built. The second one carries every media
    // bit plus FlagHidden, so no mask can leave it out for its media type and only the hidden flag
    // explains its absence.
    CFieldArray* pFields = Library().GetFieldArray();
    pFields->AddField(new CLibraryField(&Library(), u"Audio Only Test", TypeString, FlagAudio, u"", false, false, 0,
                                        false, u"", u"", u"", false, u"", false),
                      MergeNone);
    pFields->AddField(new CLibraryField(&Library(), u"Hidden Test", TypeString, FlagAllMedia | FlagHidden, u"", false,
                                        false, 0, false, u"", u"", u"", false, u"", false),
                      MergeNone);
    struct SViewColumnsMaskCase {
        uint32_t nMask;
        bool bAudioOnly;
        const char* szWhy;
    };
    const SViewColumnsMaskCase kCases[] = {
        {0, true, "a mask of 0 offers every media type"},
        {FlagAudio, true, "the audio mask offers audio fields"},
        {FlagImage, false, "the image mask leaves audio-only fields out"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CViewColumnArray columns(&Library());
        columns.SetFileStacks(false);
        columns.BuildColumns(CWString(), true, c.nMask);
        const std::vector<CWString> aNames = Names(columns);
        // Guards the fixed positions below: with at least seven names, index 5 exists and is not
        // the last entry, so Play Button and Episode Status are checked on different columns.
        ASSERT_GE(aNames.size(), 7u);
        EXPECT_EQ(u"Small Icon", aNames[0]);
        EXPECT_EQ(u"Play Button", aNames[5]);
        EXPECT_EQ(u"Episode Status", aNames.back());
        EXPECT_EQ(c.bAudioOnly, columns.IndexOfColumnName(u"Audio Only Test") >= 0);
        EXPECT_LT(columns.IndexOfColumnName(u"Hidden Test"), 0);
        // Stacks are switched off above, so even the full offer must not contain the stack column.
        EXPECT_LT(columns.IndexOfColumnName(u"Stack Icon"), 0);
    }
}

TEST_F(ViewColumnArrayTestFixture, LoadingUpgradesOldTextsAndFallsBackToTheDefault)
{
    CViewColumnArray saved(&Library());
    saved.SetFileStacks(false);
    saved.BuildColumns(u"Location: Feed", false, 0);
    // The feed layout starts with Small Thumbnail. Taking column 0 away leaves Name in front,
    // which makes it visible whether loading put the thumbnail back.
    saved.RemoveColumn(0);
    const CWString strVersion3 = saved.SaveToString();
    ASSERT_TRUE(strVersion3.StartsWith(u"(1:3)", ECase::Sensitive));
    // The leading "(1:3)" is a counted token, one character long with the value 3, and takes five
    // characters. Cutting those off and putting "(1:2)" in front gives a text that differs from
    // the other in its version alone.
    const CWString strVersion2 = u"(1:2)" + strVersion3.MidFrom(5);

    struct SViewColumnsLoadCase {
        CWString strSaved;
        CWString strDefault;
        bool bStoreDefault;
        int nResult;
        CWString strFirst;
        CWString strStored;
        const char* szWhy;
    };
    // In the first row the stored text stays at version 2 although the loaded array has the
    // thumbnail in front: the upgrade happens in memory and is not written back. The third and
    // fourth rows differ only in bStoreDefault, which decides whether the default text ends up in
    // the view's property.
    const SViewColumnsLoadCase kCases[] = {
        {strVersion2, CWString(), false, 1, u"Small Thumbnail", strVersion2, "version 2 gets the thumbnail first"},
        {strVersion3, CWString(), false, 1, u"Name", strVersion3, "version 3 loads unchanged"},
        {CWString(), strVersion3, true, 1, u"Name", strVersion3, "the default is loaded and stored"},
        {CWString(), strVersion3, false, 1, u"Name", CWString(), "the default is loaded, not stored"},
        {CWString(), CWString(), true, 0, CWString(), CWString(), "nothing loads"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CFileListTestView view(&Library());
        // With no saved text the property is left unset, so the load has to turn to the default.
        if (!c.strSaved.IsEmpty())
            view.SetProperty(u"List", u"Columns", c.strSaved);
        view.m_mapDefaults[CFileListTestView::Key(u"List", u"Columns")] = c.strDefault;
        CViewColumnArray columns(&Library());
        EXPECT_EQ(c.nResult, columns.LoadForView(&view, u"List", c.bStoreDefault));
        // When nothing was loaded there may be no column 0 to ask for a name.
        if (c.nResult) {
            EXPECT_EQ(c.strFirst, columns.GetColumn(0)->GetNameText());
        }
        EXPECT_EQ(c.strStored, view.GetProperty(u"List", u"Columns"));
    }
}

} // namespace
