/*
 * Tests the named presets for sorting, grouping and columns, together with the menus and editors
 * that offer them. What a user would do is played by three hooks: a menu tracker that picks an
 * item by its text, an expression editor and a message box responder. Presets are written to and
 * read from the preferences, list settings are matched against them by name, and the sort editor
 * carries its result through to the view state of the place.
 */
#include <string>
#include <vector>

#include "library/expressions/FileColumn.h"
#include "library/organise/FileColumnFactory.h"
#include "library/search/SortInfo.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ui/main/viewsettings/ListEditors.h"
#include "ui/main/viewsettings/SortListEditor.h"
#include "ui/main/viewsettings/ViewPresets.h"
#include "ui/main/viewsettings/ViewSettings.h"
#include "ViewSettingsTestSupport.h"

namespace {

// The hooks are global and some of them refer to local variables of a test. TearDown clears them,
// which also happens when a failed assertion ends a test early.
class ViewPresetsTest : public viewsettings_test::CLibraryPlacesTest {
protected:
    void TearDown() override
    {
        SetViewSettingsMenuTracker(nullptr);
        SetExpressionEditor(nullptr);
        SetMessageBoxResponder(nullptr);
        CLibraryPlacesTest::TearDown();
    }
    // Lists one menu level, with "-" for a separator. Submenus show up by their own text and are
    // not opened.
    static std::vector<std::string> Texts(const VXMenuLevel& level)
    {
        std::vector<std::string> aTexts;
        for (const auto& spItem : level.items)
            aTexts.push_back((spItem->flags & kVXMenuSeparator) ? "-" : spItem->text.ToUtf8());
        return aTexts;
    }
    // Chooses the item of that text in the submenu of that text (the root without one).
    static void Choose(const char16_t* pszSubmenu, const char16_t* pszItem)
    {
        // The tracker runs after Choose has returned, so it copies the two pointers. They have to
        // stay valid until then, as string literals do.
        SetViewSettingsMenuTracker([=](VXMenu& menu, const VXRect&) -> VXMenuItem* {
            VXMenuLevel* pLevel = menu.GetRoot();
            // The loop holds on to the root's items, so changing pLevel inside it does not disturb
            // it. If no submenu matches, the search below stays in the root.
            for (const auto& spItem : pLevel->items) {
                if (pszSubmenu && spItem->text == pszSubmenu && spItem->submenu)
                    pLevel = spItem->submenu.get();
            }
            for (const auto& spItem : pLevel->items) {
                if (spItem->text == pszItem)
                    return spItem.get();
            }
            // Null stands for a menu closed without a choice, which is also the result when the
            // text is not found.
            return nullptr;
        });
    }
};

TEST_F(ViewPresetsTest, StoredListsReadTheirVersionOnlyAndNamesIgnoreCase)
{
    // A stored list that starts with the number 1 as its version, followed by one name and its
    // value. It reads as empty, not as one preset.
    CWString strOld;
    strOld.AppendCountedInt(1);
    strOld.AppendCountedToken(u"Mine");
    strOld.AppendCountedToken(u"x");
    g_PreferencesKey.WriteString(GetPresetValueName(eViewPresetSorting), strOld);
    EXPECT_EQ(0, CViewPresetList(eViewPresetSorting, true).GetCount());

    CViewPresetList columns(eViewPresetColumns, true);
    columns.SetPreset(u"Wide", u"(1:a)");
    // The same name in another case replaces the first entry, its spelling included. That is why
    // two presets are left and not three.
    columns.SetPreset(u"WIDE", u"(1:b)");
    columns.SetPreset(u"Narrow", u"(1:c)");
    columns.Save();
    const CViewPresetList reread(eViewPresetColumns, true);
    ASSERT_EQ(2, reread.GetCount());
    EXPECT_EQ(CWString(u"WIDE"), reread.GetNames()[0]);
    EXPECT_EQ(CWString(u"(1:b)"), reread.GetPreset(u"wide"));
    // A type without a name of its own still gets a value name, with its number in it.
    EXPECT_EQ(CWString(u"View Settings - View Scheme Unknown 7 Presets"), GetPresetValueName(7));
}

TEST_F(ViewPresetsTest, SortPresetsListBothListsAndNameTheListsSort)
{
    CViewPresetList mine(eViewPresetSorting, true);
    // The user's preset is called Rating but sorts by Artist, so the checks below can tell it from
    // the standard preset of the same name.
    AddSortPreset(mine, u"Artist", u"Rating", false, false);
    mine.Save();
    CWStringArray aNames;
    CWStringArray aValues;
    GetAllSortPresets(aNames, aValues);
    int nRatings = 0;
    for (const CWString& strName : aNames)
        nRatings += strName == u"Rating" ? 1 : 0;
    // Two presets named Rating, the standard one and the user's: equal names are both listed and
    // not merged.
    EXPECT_EQ(2, nRatings);
    EXPECT_EQ(CWString(u"Date (newest first)"), aNames[0]);

    CHVLibraryViewInfo place(AddScheme(FirstScheme(), u"Music", {u"Genre"}, 2));
    CListSettings list(kListSettingsFiles);
    list.Load(&place, nullptr, nullptr);
    EXPECT_EQ(CWString(u"(Default)"), GetSortPresetName(list));
    CSortInfo byRating(GetHVDB());
    byRating.AddFieldColumn(u"Rating", true);
    list.SetSortText(byRating.SaveToString());
    EXPECT_EQ(CWString(u"Rating"), GetSortPresetName(list));
    CSortInfo byArtist(GetHVDB());
    byArtist.AddFieldColumn(u"Artist", false);
    list.SetSortText(byArtist.SaveToString());
    EXPECT_EQ(CWString(u"Rating"), GetSortPresetName(list)); // the user's preset of that name
    // Artist followed by Album matches no preset, although the Artist sort alone did.
    byArtist.AddFieldColumn(u"Album", false);
    list.SetSortText(byArtist.SaveToString());
    EXPECT_EQ(CWString(u"(Custom)"), GetSortPresetName(list));

    const CViewPresetList grouping(eViewPresetSorting, false);
    EXPECT_FALSE(grouping.HasPreset(u"Number Of Files"));
    CViewPresetList forGroups(eViewPresetSorting, false);
    const CListSettings groupingList(kListSettingsGrouping);
    // The presets that make sense only for groups come in when Fill is given settings of the
    // grouping kind.
    forGroups.Fill(&groupingList);
    EXPECT_TRUE(forGroups.HasPreset(u"Number Of Files"));
}

TEST_F(ViewPresetsTest, GroupByOffersWhatTheMediaTypesAsk)
{
    VXMenu menu;
    VXMenuLevel* pImages = menu.SetOwner(VXWndRef(), nullptr);
    // The empty text means no current grouping, so "None" is the item that gets the check mark.
    FillGroupByMenu(kMediaTypeImage, CWString(), *pImages, 4242);
    EXPECT_EQ((std::vector<std::string>{"None", "Album", "Album (by date)", "Keywords", "Year", "Rating", "Camera", "-",
                                        "More (sort groups a-z)", "More (sort groups z-a)"}),
              Texts(*pImages));
    EXPECT_TRUE(pImages->GetItem(0)->flags & kVXMenuChecked);
    // The separator counts as item 7, which makes item 8 the a-z submenu.
    EXPECT_GT(pImages->GetItem(8)->submenu->GetCount(), 0);

    VXMenu audioMenu;
    VXMenuLevel* pAudio = audioMenu.SetOwner(VXWndRef(), nullptr);
    CViewGrouping album;
    album.SetAlbumPreset();
    // The current grouping is recognised by its text, so Album at index 1 is checked here. The
    // item also carries that text for whoever handles the choice.
    FillGroupByMenu(kMediaTypeAudio, album.SaveToText(), *pAudio, 4242);
    EXPECT_EQ((std::vector<std::string>{"None", "Album", "Year", "Rating", "-", "More (sort groups a-z)",
                                        "More (sort groups z-a)"}),
              Texts(*pAudio));
    EXPECT_TRUE(pAudio->GetItem(1)->flags & kVXMenuChecked);
    EXPECT_EQ(album.SaveToText(), pAudio->GetItem(1)->dataText);
}

TEST_F(ViewPresetsTest, ColumnsAreAddedEditedAndGivenTheirThumbnail)
{
    CViewColumnArray columns(GetHVDB());
    columns.BuildColumns(u"Media Type: Audio", false, 0);
    const int nBefore = columns.GetColumnCount();
    ASSERT_GT(nBefore, 1);

    std::vector<CWString> aShown;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        aShown.emplace_back(request.m_strText);
        return SMessageBoxAnswer{};
    });
    // The refusal needs a column that is not an expression, so the second is taken if the first is
    // one.
    const int nField = columns.GetColumn(0)->GetKindName() == u"Formula" ? 1 : 0;
    EXPECT_EQ(0, EditExpressionColumn(columns, nField, VXWndRef()));
    EXPECT_EQ(std::vector<CWString>{u"Only expression columns can be edited."}, aShown);

    // The name goes in and out. A new column arrives as "My Column" and leaves as "Twice"; the
    // later edit brings "Twice" in and gets "Thrice", which shows that the editor receives the
    // current name.
    SetExpressionEditor([](const CWString& strTitle, CWString& strName, CWString& strExpression, const VXWndRef&) {
        EXPECT_EQ(CWString(u"Column"), strTitle);
        strName = strName == u"My Column" ? CWString(u"Twice") : CWString(u"Thrice");
        strExpression = u"[Track #]";
        return true;
    });
    Choose(nullptr, u"Add Expression Column...");
    std::unique_ptr<CFileColumn> spAdded = ShowAddColumnMenu(columns, VXWndRef(), VXPoint(0, 0));
    ASSERT_TRUE(spAdded);
    EXPECT_EQ(CWString(u"Twice"), spAdded->GetDisplayName());
    EXPECT_EQ(100, spAdded->GetInt(u"Column Width"));
    // -1 appends. With nBefore columns before, the new one is at index nBefore, where the next
    // lines look for it.
    columns.InsertColumn(-1, std::move(spAdded), false);
    EXPECT_EQ(1, EditExpressionColumn(columns, nBefore, VXWndRef()));
    EXPECT_EQ(CWString(u"Thrice"), columns.GetColumn(nBefore)->GetDisplayName());

    // An expression puts the large thumbnail first and takes out the small one, and an empty text
    // does the reverse. The two never stand side by side.
    SetThumbnailColumn(u"[Album]", columns);
    EXPECT_EQ(0, columns.IndexOfColumnName(u"Large Thumbnail"));
    EXPECT_EQ(-1, columns.IndexOfColumnName(u"Small Thumbnail"));
    SetThumbnailColumn(CWString(), columns);
    EXPECT_EQ(0, columns.IndexOfColumnName(u"Small Thumbnail"));
    EXPECT_EQ(-1, columns.IndexOfColumnName(u"Large Thumbnail"));
}

TEST_F(ViewPresetsTest, TheSortEditorAddsMovesAndHandsTheSortToThePlace)
{
    CHVLibraryViewInfo place(AddScheme(FirstScheme(), u"Music", {u"Genre"}, 2));
    CListSettings list(kListSettingsFiles);
    list.Load(&place, nullptr, nullptr);
    // Starts from a sort without columns, so the positions below count only what the test adds.
    list.SetSortText(CSortInfo(GetHVDB()).SaveToString());
    CSortListEditor editor(list, &place);
    int nNew = -1;
    // Add opens a menu, so the choice has to be set before each call.
    Choose(u"Z-A", u"Artist");
    ASSERT_TRUE(editor.Add(nullptr, 0, VXRect(), nNew));
    Choose(u"A-Z", u"Album");
    ASSERT_TRUE(editor.Add(nullptr, 1, VXRect(), nNew));
    // Add reports the position of the new entry: Artist took 0, so Album is at 1.
    EXPECT_EQ(1, nNew);
    EXPECT_EQ(CWString(u"Artist (z-a)"), editor.GetText(nullptr, 0));
    // Moves Album from 1 to 0, ahead of Artist. The order decides which column sorts first.
    EXPECT_TRUE(editor.Move(nullptr, 1, 0));
    EXPECT_EQ(CWString(u"Album (a-z)"), editor.GetText(nullptr, 0));
    EXPECT_EQ(2, editor.GetCount(nullptr));

    EXPECT_EQ(1, editor.OnOK());
    CSortInfo stored(GetHVDB());
    // Reads from the place and not from the editor or the list settings, so it proves that OnOK
    // passed the sort on.
    ASSERT_TRUE(stored.LoadFromString(place.GetViewState(u"List", u"Sorting")));
    EXPECT_EQ(editor.GetSort().SaveToString(), stored.SaveToString());
}

} // namespace
