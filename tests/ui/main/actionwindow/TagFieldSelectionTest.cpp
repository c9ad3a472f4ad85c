// The Tag Info field selection: the rows of each visible-field mode, the always-show list per
// media mask and its U+0001-joined setting across a save and reload.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/expressions/FileColumn.h"
#include "TagPagesTestSupport.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/actionwindow/TagFieldSelection.h"
#include "ui/main/actionwindow/TagFileValues.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"

namespace {

using tag_pages_test::CTagPagesTest;

// A place whose list shows the given columns.
class CColumnsPlace : public CHVViewInfo {
public:
    // The column string is taken by value and moved in, so the place owns its text and does not
    // depend on the column array it was saved from.
    explicit CColumnsPlace(CWString strColumns) : CHVViewInfo(eViewKindLibrary), m_strColumns(std::move(strColumns)) {}
    // Answers just the List/Columns pair. A request for other view state gets an empty string, as
    // from a place that has stored nothing.
    CWString GetViewState(const CWString& strType, const CWString& strName) const override
    {
        return strType == u"List" && strName == u"Columns" ? m_strColumns : CWString();
    }
    // The place has no default of its own, so when its columns cannot be loaded the fallback has
    // to come from elsewhere.
    CWString GetViewStateDefault(const CWString&, const CWString&) const override { return CWString(); }

private:
    CWString m_strColumns;
};

// Converts to UTF-8 so that the names compare with plain literals and print readably when a check
// fails. Order and duplicates are kept, which the whole-list comparisons below rely on.
std::vector<std::string> Names(const CWStringArray& aNames)
{
    std::vector<std::string> aOut;
    for (const CWString& strName : aNames)
        aOut.push_back(strName.ToUtf8());
    return aOut;
}

class TagFieldSelectionTest : public CTagPagesTest {
protected:
    void TearDown() override
    {
        // The context place is shared by the whole process. It is dropped before the base fixture
        // destroys the library, so that the next test starts without it.
        SetContextViewInfo(nullptr);
        CTagPagesTest::TearDown();
    }
    // Builds the rows from the current mode, the stored always-show list and the context place, so
    // a test sets those first. pValues may stay null except where the mode looks at the files'
    // values.
    std::vector<std::string> Visible(uint32_t nMask, CTagFileValues* pValues = nullptr)
    {
        CWStringArray aNames;
        BuildVisibleFields({pValues, nMask, &Library()}, aNames);
        return Names(aNames);
    }
    STagFieldContext Context(uint32_t nMask) { return {nullptr, nMask, &Library()}; }
};

TEST_F(TagFieldSelectionTest, FirstRunWithAudioShowsTheDefaultsAndThePlaylistsRowSortedByLabel)
{
    // Compares the whole list, so a missing row, an extra row or a changed order each fails.
    EXPECT_EQ(
        (std::vector<std::string>{"Album", "Artist", "Date", "Genre", "Name", "Special Field: Playlists", "Track #"}),
        Visible(kMediaTypeAudio));
    // Images pin the format row, which then hides the format fields.
    const std::vector<std::string> aImage = Visible(kMediaTypeImage);
    // A find result unequal to end() means the row is present, and equal to end() means it is
    // absent. Position is not checked here.
    EXPECT_NE(aImage.end(), std::find(aImage.begin(), aImage.end(), "Special Field: Format"));
    EXPECT_NE(aImage.end(), std::find(aImage.begin(), aImage.end(), "Keywords"));
    EXPECT_EQ(aImage.end(), std::find(aImage.begin(), aImage.end(), "Special Field: Playlists"));
}

// The list belongs to the exact mask. Audio together with image is a third list beside those two,
// not the union of them.
TEST_F(TagFieldSelectionTest, EachMediaMaskKeepsItsOwnAlwaysShowList)
{
    ToggleAlwaysShowField(Context(kMediaTypeAudio | kMediaTypeImage), u"Comment");
    const std::vector<std::string> aMixed = Visible(kMediaTypeAudio | kMediaTypeImage);
    EXPECT_NE(aMixed.end(), std::find(aMixed.begin(), aMixed.end(), "Comment"));
    // A field pinned for the combined mask must show up under neither single mask.
    for (const uint32_t nMask : {kMediaTypeAudio, kMediaTypeImage}) {
        const std::vector<std::string> aOne = Visible(nMask);
        EXPECT_EQ(aOne.end(), std::find(aOne.begin(), aOne.end(), "Comment")) << nMask;
    }
    // Toggling again removes it; a reset brings back the default list.
    ToggleAlwaysShowField(Context(kMediaTypeAudio | kMediaTypeImage), u"Comment");
    const std::vector<std::string> aAgain = Visible(kMediaTypeAudio | kMediaTypeImage);
    EXPECT_EQ(aAgain.end(), std::find(aAgain.begin(), aAgain.end(), "Comment"));
    ResetAlwaysShowFields(Context(kMediaTypeAudio | kMediaTypeImage));
    CWStringArray aAlways;
    LoadAlwaysShowFields(Context(kMediaTypeAudio | kMediaTypeImage), aAlways);
    // The default for the combined mask holds both special rows, while audio alone gets just
    // Playlists and image alone just Format. The loaded list is compared as it is, with Playlists
    // ahead of Format.
    EXPECT_EQ((std::vector<std::string>{"Special Field: Playlists", "Special Field: Format"}), Names(aAlways));
}

TEST_F(TagFieldSelectionTest, APinnedFormatDetailStaysWhileTheFormatRowHidesTheOthers)
{
    ToggleAlwaysShowField(Context(kMediaTypeAudio), u"Special Field: Format");
    ToggleAlwaysShowField(Context(kMediaTypeAudio), u"Bitrate");
    // Showing all fields comes first: even with the format row pinned, its detail fields stay in
    // the list.
    SetTagVisibleFieldsMode(TagFieldsAll);
    std::vector<std::string> aAll = Visible(kMediaTypeAudio);
    EXPECT_NE(aAll.end(), std::find(aAll.begin(), aAll.end(), "Media Type")) << "mode 3 removes nothing";
    SetTagVisibleFieldsMode(TagFieldsDefault);
    const std::vector<std::string> aDefault = Visible(kMediaTypeAudio);
    // Bitrate is not among the default audio rows, so it can be here just because of its own pin,
    // which outranks the hiding done by the format row.
    EXPECT_NE(aDefault.end(), std::find(aDefault.begin(), aDefault.end(), "Bitrate"));
    EXPECT_EQ(aDefault.end(), std::find(aDefault.begin(), aDefault.end(), "Media Type"));
}

TEST_F(TagFieldSelectionTest, AStoredNameOfADeletedFieldGivesNoRow)
{
    // Writes the setting directly, under the key that holds the audio mask's list. The value
    // splits at U+0001 into two names, Comment and No Such Field; the first gives a row and the
    // second is skipped without disturbing it.
    g_PreferencesKey.WriteString(u"Tag Info - Always Show Fields (1)", CWString(u"Comment\u0001No Such Field"));
    const std::vector<std::string> aNames = Visible(kMediaTypeAudio);
    EXPECT_NE(aNames.end(), std::find(aNames.begin(), aNames.end(), "Comment"));
    EXPECT_EQ(aNames.end(), std::find(aNames.begin(), aNames.end(), "No Such Field"));
}

TEST_F(TagFieldSelectionTest, CurrentViewModeKeepsTheColumnOrder)
{
    SetTagVisibleFieldsMode(TagFieldsInCurrentView);
    CViewColumnArray columns(&Library());
    // Index -1 appends, so the saved order is Track #, Name, Media Type, Artist, File Size.
    for (const char16_t* psz : {u"Track #", u"Name", u"Media Type", u"Artist", u"File Size"})
        columns.InsertColumn(-1, columns.MakeFieldColumn(psz, 100, 0, CWString()), false);
    SetContextViewInfo(std::make_unique<CColumnsPlace>(columns.SaveToString()));
    // Media Type and File Size give no row, the other three keep their column order, and the
    // pinned Playlists row follows them. Nothing is sorted by label in this mode.
    EXPECT_EQ((std::vector<std::string>{"Track #", "Name", "Artist", "Special Field: Playlists"}),
              Visible(kMediaTypeAudio));
    // Columns that do not load, and no view at all, give the library views' default columns.
    SetContextViewInfo(std::make_unique<CColumnsPlace>(u"(1:9)(1:x)"));
    const std::vector<std::string> aUnreadable = Visible(kMediaTypeAudio);
    SetContextViewInfo(nullptr);
    // Both fallbacks are compared with each other first, then the start of the list is checked
    // against fixed names.
    EXPECT_EQ(aUnreadable, Visible(kMediaTypeAudio));
    // Must stop the test when it fails, because begin() + 3 below needs at least three elements.
    ASSERT_GE(aUnreadable.size(), 3U);
    EXPECT_EQ((std::vector<std::string>{"Name", "Artist", "Album"}),
              std::vector<std::string>(aUnreadable.begin(), aUnreadable.begin() + 3));
    // With mode 7 no field or column adds a row, and just the always-show list is left.
    SetTagVisibleFieldsMode(7);
    EXPECT_EQ((std::vector<std::string>{"Special Field: Playlists"}), Visible(kMediaTypeAudio));
}

TEST_F(TagFieldSelectionTest, WithValuesModeShowsEditableFieldsThatHoldAValue)
{
    // Comment is set in the first file alone, so the check below shows that one file with a value
    // is enough. Name is set in both, with different values.
    const int nA = AddFile(
        {{u"Media Type", u"Audio"}, {u"Name", u"One"}, {u"Comment", u"hello"}, {u"Filename", u"/a"}});
    const int nB = AddFile({{u"Media Type", u"Audio"}, {u"Name", u"Two"}});
    // The context carries just a pointer to these values, so they have to outlive the Visible
    // call.
    CTagFileValues values(Files({nA, nB}));
    SetTagVisibleFieldsMode(TagFieldsWithValues);
    const std::vector<std::string> aNames = Visible(kMediaTypeAudio, &values);
    for (const char* pszShown : {"Name", "Comment", "Special Field: Playlists"})
        EXPECT_NE(aNames.end(), std::find(aNames.begin(), aNames.end(), pszShown)) << pszShown;
    // Media Type and Filename hold values and still give no row. Artist is empty in both files,
    // and Format is not pinned for audio by default.
    for (const char* pszHidden : {"Media Type", "Filename", "Artist", "Special Field: Format"})
        EXPECT_EQ(aNames.end(), std::find(aNames.begin(), aNames.end(), pszHidden)) << pszHidden;
}

TEST_F(TagFieldSelectionTest, TheAlwaysShowValueSurvivesASettingsSaveAndReload)
{
    ToggleAlwaysShowField(Context(kMediaTypeAudio), u"Comment");
    ToggleAlwaysShowField(Context(kMediaTypeAudio), u"Bitrate");
    const CWString strStored = g_PreferencesKey.ReadString(u"Tag Info - Always Show Fields (1)");
    EXPECT_EQ(u"Bitrate\u0001Comment\u0001Special Field: Playlists", strStored);
    // Closing and opening the key again makes the next read come from the saved settings. The key
    // must be open again for the reads below and for TearDown, which closes it.
    ClosePreferencesKey();
    ASSERT_TRUE(OpenPreferencesKey());
    EXPECT_EQ(strStored, g_PreferencesKey.ReadString(u"Tag Info - Always Show Fields (1)"));
    CWStringArray aAlways;
    LoadAlwaysShowFields(Context(kMediaTypeAudio), aAlways);
    EXPECT_EQ((std::vector<std::string>{"Bitrate", "Comment", "Special Field: Playlists"}), Names(aAlways));
}

} // namespace
