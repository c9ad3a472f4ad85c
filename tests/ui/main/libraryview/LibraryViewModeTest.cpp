// The library view's modes and levels: the modes a scheme offers with their captions, and the
// text forms that carry the level stack through history entries.

#include "ui/main/libraryview/LibraryViewMode.h"
#include "library/root/HVDBCore.h"
#include "LibraryViewTestSupport.h"

namespace libraryview_test {
namespace {

using LibraryViewModeTest = CLibraryViewTest;

// Order is kept, so a category's position in the array is its position in the list passed in. The
// tests below count on this when they call Album index 1.
void Fill(CBrowserCategoryArray& aCategories, const std::vector<CBrowserCategory*>& apCategories)
{
    for (CBrowserCategory* pCategory : apCategories)
        aCategories.Add(pCategory);
}

TEST_F(LibraryViewModeTest, AnArtistAndAlbumSchemeOffersPanesAListPerCategoryAnd3DWhenAnEngineCan)
{
    CBrowserCategoryArray aCategories;
    Fill(aCategories, MakeFields({u"Album Artist (auto)", u"Album"}));
    bool bSingle = false;
    std::vector<CLibraryViewMode> aModes = BuildLibraryViewModes(aCategories, false, bSingle);
    ASSERT_EQ(3U, aModes.size()) << "no 3D without an engine";

    // The check for an engine is made while the modes are built, so the list has to be built again
    // to gain the 3D mode.
    Enable3D(true);
    aModes = BuildLibraryViewModes(aCategories, false, bSingle);
    ASSERT_EQ(4U, aModes.size());
    // Here the two lists start with different categories, Artist and Album.
    EXPECT_TRUE(bSingle);
    std::vector<std::string> astrCaptions;
    for (const CLibraryViewMode& mode : aModes)
        astrCaptions.push_back(mode.GetCaption(bSingle, mode.ShownCategory).ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"Panes", "Artist", "Album", "3D"}), astrCaptions);
    // Without bidirectional filtering a list keeps the categories from its own on.
    EXPECT_EQ(1, aModes[2].GetCategoryCount());
    // The album list has dropped the artist category, so Album stands at 0 among the mode's own
    // categories, while CategoryIndex still holds 1, its place in the scheme.
    EXPECT_EQ(0, aModes[2].ShownCategory);
    EXPECT_EQ(1, aModes[2].CategoryIndex);

    // With it every list keeps them all and shows its own.
    aModes = BuildLibraryViewModes(aCategories, true, bSingle);
    EXPECT_EQ(2, aModes[2].GetCategoryCount());
    EXPECT_EQ(1, aModes[2].ShownCategory);
    EXPECT_FALSE(bSingle) << "both lists start with the artist category";
}

TEST_F(LibraryViewModeTest, LevelsTravelAsCountedTokensAndRefuseOtherVersions)
{
    CBrowserCategoryArray aCategories;
    Fill(aCategories, MakeFields({u"Artist", u"Album"}));
    // The mode keeps both categories, which is why the shown one reads back as 1 below and not as
    // 0.
    CLibraryViewMode mode = CLibraryViewMode::MakeCategory(aCategories, 1, true);
    mode.ListMode = 12;
    const CLibraryViewFilter level(mode, u"[Artist]=[Abba]", u"Abba Album", u"[Artist]=[Abba]");
    const CLibraryViewFilter back(level.ToText(), GetHVDB());
    EXPECT_TRUE(back.Mode == mode);
    EXPECT_EQ(u"Abba Album", back.Title);
    EXPECT_EQ(u"[Artist]=[Abba]", back.Search);
    EXPECT_EQ(1, back.ShownCategory);

    struct SCase {
        CWString strText;
        const char* pszWhy;
    };
    const CWString strModeText = mode.ToText();
    CWString strOtherModeVersion = strModeText;
    // A counted token is written as (length:text), so (1:1) is the one-character token 1.
    // Replacing it with (1:7) changes the version and leaves the text well formed.
    strOtherModeVersion.Replace(u"(1:1)", u"(1:7)");
    CWString strLevelOfOtherMode;
    // The level's own version is the right one, 2, so the refusal can come only from the mode
    // inside it.
    strLevelOfOtherMode.AppendCountedInt(2);
    strLevelOfOtherMode.AppendCountedToken(strOtherModeVersion);
    CWString strOtherLevelVersion = level.ToText();
    strOtherLevelVersion.Replace(u"(1:2)", u"(1:3)");
    const SCase kCases[] = {
        {strOtherLevelVersion, "a level whose first token is not 2"},
        {strLevelOfOtherMode, "a mode whose first token is not 1"},
        {CWString(u"garbage"), "no tokens at all"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // The constructor has no result to return, so a refused text shows itself as a level whose
        // mode is of kind none.
        EXPECT_EQ(eLibraryModeNone, CLibraryViewFilter(c.strText, GetHVDB()).Mode.Kind);
    }

    CLibraryViewMode empty(eLibraryModePanes);
    CLibraryViewMode emptyBack;
    ASSERT_TRUE(emptyBack.FromText(empty.ToText(), GetHVDB()));
    EXPECT_TRUE(emptyBack == empty) << "a mode without categories reads back without categories";
}

} // namespace
} // namespace libraryview_test
