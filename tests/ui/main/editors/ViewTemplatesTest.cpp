// Adding a library view: the locations offer the root once as "(Root)" and every other scheme
// by its path below the root; "Empty View" makes an unlocked scheme that copies the reference
// scheme's picture type and filtering and asks for the view options; a template's scheme is
// taken over under the entered name; Cancel adds nothing. Templates found in both folders are
// offered twice, the install folder's first.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "support/HalvoraTest.h"
#include "system/folders/Folders.h"
#include "ui/main/editors/ViewTemplatesDlg.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// These tests call AddLibraryView with a lambda in place of the dialog, so each fixes the user's
// choice in code and then checks the new scheme, the open-options flag and the number of schemes.
// They share the library that SetUp loads from a folder under the home path; Schemes() and
// SchemeCount() read it. Since a loaded library has a first scheme of its own, tests compare
// counts before and after a call. The last test builds the dialog itself over template files that
// it writes and removes again.
class ViewTemplatesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spLibrary = std::make_unique<HVDB>(u"Views", CWString::FromUtf8((HomePath() / "Library").string() + "/"));
        // A fatal failure here makes gtest skip the test's body, so the tests use m_spLibrary
        // without checking it.
        ASSERT_TRUE(m_spLibrary->Load());
    }
    CBrowserDB& Schemes() { return *m_spLibrary->GetBSDB(); }
    int SchemeCount()
    {
        CDynArray<int> anIDs;
        Schemes().GetSortedChildIDs(0, true, anIDs);
        return anIDs.GetCount();
    }
    std::unique_ptr<HVDB> m_spLibrary;
};

TEST_F(ViewTemplatesTest, LocationsOfferTheRootOnceAndTheOthersByTheirPathBelowIt)
{
    const CRefPtr<CBrowserScheme> spRoot = Schemes().GetFirstScheme();
    auto spAudio = MakeRef<CBrowserScheme>(m_spLibrary.get());
    spAudio->SetName(u"Music");
    const int nAudio = Schemes().AddScheme(spRoot->GetID(), spAudio);
    auto spAlbums = MakeRef<CBrowserScheme>(m_spLibrary.get());
    spAlbums->SetName(u"Albums");
    // Albums goes below Music and not below the root, so its expected text has two parts,
    // "Music\Albums".
    const int nAlbums = Schemes().AddScheme(nAudio, spAlbums);

    const auto aLocations = ViewTemplateLocations(Schemes());
    int nRoots = 0;
    bool bAudio = false;
    bool bAlbums = false;
    // Other locations may be in the list too, so the loop looks for the two added schemes wherever
    // they stand; only the first row's place is checked.
    for (const auto& [nID, strText] : aLocations) {
        nRoots += strText == u"(Root)" ? 1 : 0;
        EXPECT_NE(spRoot->GetID(), nID) << "the root is offered only as (Root)";
        bAudio = bAudio || (nID == nAudio && strText == u"Music");
        bAlbums = bAlbums || (nID == nAlbums && strText == u"Music\\Albums");
    }
    ASSERT_FALSE(aLocations.empty());
    // The root's row carries ID 0 instead of the root scheme's own ID.
    EXPECT_EQ(0, aLocations.front().first);
    EXPECT_EQ(1, nRoots);
    EXPECT_TRUE(bAudio);
    EXPECT_TRUE(bAlbums);
}

TEST_F(ViewTemplatesTest, EmptyViewMakesAnUnlockedSchemeAndAsksForTheViewOptions)
{
    const CRefPtr<CBrowserScheme> spRoot = Schemes().GetFirstScheme();
    // Both values are read back below with -1 as the default, so a property that was not copied
    // shows as -1 and not as 3 or 0.
    spRoot->GetProperties().SetInt(kSchemeImageType, 3);
    spRoot->GetProperties().SetInt(kSchemeBidirectionalFiltering, 0);
    const int nBefore = SchemeCount();
    int nOfferedLocation = -1;
    bool bOpenOptions = false;
    const CRefPtr<CBrowserScheme> spNew = AddLibraryView(
        *m_spLibrary, nullptr, bOpenOptions, [&](HVDB&, int nLocationID) {
            nOfferedLocation = nLocationID;
            // No template in the first member is what selects the empty view; the other two are
            // the name and the parent's ID.
            return std::optional<SViewTemplateChoice>(SViewTemplateChoice{std::nullopt, u"Fresh", spRoot->GetID()});
        });
    ASSERT_NE(nullptr, spNew);
    EXPECT_EQ(spRoot->GetID(), nOfferedLocation);
    EXPECT_TRUE(bOpenOptions);
    EXPECT_EQ(nBefore + 1, SchemeCount());
    EXPECT_EQ(spRoot->GetID(), spNew->GetParentID());
    EXPECT_EQ(u"Fresh", spNew->GetName());
    EXPECT_EQ(3, spNew->GetProperties().GetInt(kSchemeImageType, -1));
    EXPECT_EQ(0, spNew->GetProperties().GetInt(kSchemeBidirectionalFiltering, -1));
    EXPECT_EQ(0, spNew->GetProperties().GetInt(u"Locked", -1));
}

TEST_F(ViewTemplatesTest, ATemplateGivesItsSchemeAndCancelAddsNothing)
{
    CSavedView view;
    view.nViewKind = eViewKindLibrary;
    view.spScheme = MakeRef<CBrowserScheme>(m_spLibrary.get());
    view.spScheme->SetName(u"Template Name");
    view.spScheme->GetProperties().SetInt(kSchemeSortMode, 7);
    // Starts as true, so the false expected below must have been written by the call.
    bool bOpenOptions = true;
    const CRefPtr<CBrowserScheme> spNew = AddLibraryView(*m_spLibrary, nullptr, bOpenOptions, [&](HVDB&, int) {
        return std::optional<SViewTemplateChoice>(SViewTemplateChoice{view, u"Mine", 0});
    });
    ASSERT_NE(nullptr, spNew);
    EXPECT_FALSE(bOpenOptions);
    EXPECT_EQ(u"Mine", spNew->GetName());
    EXPECT_EQ(7, spNew->GetProperties().GetInt(kSchemeSortMode, -1));

    // Counted after the first view was added, so the comparison covers the cancelled call alone.
    const int nBefore = SchemeCount();
    const CRefPtr<CBrowserScheme> spNone = AddLibraryView(
        *m_spLibrary, nullptr, bOpenOptions, [](HVDB&, int) { return std::optional<SViewTemplateChoice>(); });
    EXPECT_EQ(nullptr, spNone);
    EXPECT_EQ(nBefore, SchemeCount());
}

TEST_F(ViewTemplatesTest, TheSameFileInBothFoldersGivesTwoRowsTheInstallFoldersFirst)
{
    const std::vector<CWString> astrFolders = ViewTemplateFolders(m_spLibrary.get());
    ASSERT_EQ(2u, astrFolders.size());
    // The install folder is the build's: what the test makes there goes again.
    const std::filesystem::path installed = astrFolders[0].ToUtf8();
    // Must be read before create_directories below, after which the folder exists in either case.
    const bool bMadeInstalled = !std::filesystem::exists(installed);
    for (size_t i = 0; i < astrFolders.size(); ++i) {
        CSavedView view;
        view.nViewKind = eViewKindLibrary;
        // Both files are called Same.zvs; the differing view names tell the two rows apart.
        view.strName = i == 0 ? u"Installed" : u"Own";
        std::filesystem::create_directories(astrFolders[i].ToUtf8());
        std::ofstream(std::filesystem::path(astrFolders[i].ToUtf8()) / "Same.zvs", std::ios::binary)
            << WriteSavedViewText(view).ToUtf8();
    }
    CViewTemplatesDlg dialog(m_spLibrary.get(), true, 0);
    const std::vector<CSavedView>& aTemplates = dialog.GetTemplates();
    ASSERT_GE(aTemplates.size(), 2u);
    EXPECT_EQ(u"Installed", aTemplates.front().strName);
    EXPECT_EQ(u"Own", aTemplates.back().strName);
    // With two templates this selects row 2, one beyond the template indexes 0 and 1.
    dialog.SelectRow(static_cast<int>(aTemplates.size()));
    EXPECT_EQ(u"New Library View", dialog.GetName());
    for (const CWString& strFolder : astrFolders)
        std::filesystem::remove(std::filesystem::path(strFolder.ToUtf8()) / "Same.zvs");
    // remove() deletes a folder only when it is empty, so the template files have to go first.
    if (bMadeInstalled)
        std::filesystem::remove(installed);
}

} // namespace
