/*
 * Runs library places against a live scheme tree and the files of a test library: default view
 * states, the text form, view state keys, drops, renames, tree selection, menus and removal. The
 * tests build schemes under the first scheme, wrap them with Place or, for a field value such as
 * Jazz, with ValuePlace, call the place and then check both the return value and what changed in
 * the tree or in the files' fields. Places, tree and files share one state within a test, so later
 * expectations often rest on earlier steps.
 */
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/search/SortInfo.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/PlaceMenuProbe.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ViewSettingsTestSupport.h"

namespace {

using viewsettings_test::CLibraryPlacesTest;

// DragOf and FilesOf put together the transfer data that a drag would bring to a place, so the
// drop tests need no window or mouse. Children reads the tree back after a drop.
class LibraryViewInfoTest : public CLibraryPlacesTest {
protected:
    // A drag of the place with the chosen action.
    static std::unique_ptr<CTransferData> DragOf(const CHVViewInfo& dragged, const CWString& strAction, bool bQuery)
    {
        auto spData = std::make_unique<CTransferData>();
        const CHVViewInfo* apItems[] = {&dragged};
        spData->SetFromTreeItems(apItems, 1);
        // Text other than exactly "Copy" gets the move effect, so a misspelt action would quietly
        // test a move.
        spData->SetDropAction(strAction, strAction == u"Copy" ? kDropEffectCopy : kDropEffectMove);
        // The flag tells the question asked during a drag from the drop itself. The refusal tests
        // send both, since both have to answer 0.
        spData->m_bQuery = bQuery ? 1 : 0;
        return spData;
    }
    // Files go into the transfer data by their library key, in the order given, and with the Copy
    // action.
    static std::unique_ptr<CTransferData> FilesOf(const std::vector<CMediaFile*>& apFiles)
    {
        CMediaInfoArray files(GetHVDB());
        for (CMediaFile* pFile : apFiles)
            files.Append(pFile->GetKey());
        auto spData = std::make_unique<CTransferData>();
        spData->SetFiles(files, 0, nullptr);
        spData->SetDropAction(u"Copy", kDropEffectCopy);
        return spData;
    }
    std::vector<int> Children(int nSchemeID)
    {
        // Moves the IDs into a std::vector, so a test can take the size of the result directly.
        CDynArray<int> anChildren;
        Schemes().GetSortedChildIDs(nSchemeID, false, anChildren);
        return {anChildren.begin(), anChildren.end()};
    }
};

// The first scheme has depth 1 and an icon, yet it is not valid as a place; a scheme added below
// it is.
TEST_F(LibraryViewInfoTest, TheRootIsNoPlaceAndImageTypesChooseIconColumnsAndGrouping)
{
    const auto spRoot = Place(FirstScheme());
    EXPECT_EQ(1, spRoot->GetDepth());
    EXPECT_EQ(0, spRoot->IsValid());
    EXPECT_EQ(CWString(u"Library"), spRoot->GetSmallIconImageName());

    // The 3 is what makes this an image place. The Plain scheme below passes 0 and gets the
    // general icon and no grouping.
    const int nImages = AddScheme(FirstScheme(), u"Pictures", {u"Album"}, 3);
    const auto spImages = Place(nImages);
    EXPECT_EQ(1, spImages->IsValid());
    EXPECT_EQ(CWString(u"MediaTypeImage"), spImages->GetSmallIconImageName());
    EXPECT_EQ(CWString(u"Media Type: Image"), GetImageTypeColumnPreset(spImages->GetImageType()));
    CViewGrouping grouping;
    // Asserted, because the grouping's name says nothing about the place if its text did not load.
    ASSERT_EQ(1, grouping.LoadFromText(spImages->GetViewStateDefault(u"List", u"Grouping")));
    EXPECT_EQ(CWString(u"Album (by date)"), grouping.m_strName);

    // Grouped lists lead with the large thumbnail and drop the small pictures.
    CViewColumnArray columns(GetHVDB());
    ASSERT_TRUE(columns.LoadFromString(spImages->GetViewStateDefault(u"List", u"Columns")));
    // With a single column, index 0 for the large thumbnail would say nothing about the order.
    ASSERT_GT(columns.GetColumnCount(), 1);
    EXPECT_EQ(0, columns.IndexOfColumnName(u"Large Thumbnail"));
    EXPECT_EQ(-1, columns.IndexOfColumnName(u"Small Thumbnail"));
    EXPECT_EQ(-1, columns.IndexOfColumnName(u"Small Icon"));

    const auto spPlain = Place(AddScheme(FirstScheme(), u"Plain", {u"Genre"}, 0));
    EXPECT_EQ(CWString(u"BrowserScheme"), spPlain->GetSmallIconImageName());
    EXPECT_TRUE(spPlain->GetViewStateDefault(u"List", u"Grouping").IsEmpty());
    CSortInfo sort(GetHVDB());
    // The sorting text loads even where it stands for the default sort, while the grouping default
    // is simply empty. The load is asserted first, so that IsDefault speaks of the stored text.
    ASSERT_TRUE(sort.LoadFromString(spPlain->GetViewStateDefault(u"List", u"Sorting")));
    EXPECT_TRUE(sort.IsDefault());
}

// The text only refers to the scheme and does not contain it, so loading depends on the tree as it
// is at that moment.
TEST_F(LibraryViewInfoTest, TheTextFormRebuildsThePlaceAndAGonePlaceIsDropped)
{
    // The song gives the Genre scheme a value Jazz for ValuePlace to find.
    AddSong(u"So What", u"Jazz");
    const int nMusic = AddScheme(FirstScheme(), u"Music", {u"Genre"}, 2);
    const auto spJazz = ValuePlace(nMusic, u"Jazz");
    ASSERT_TRUE(spJazz);
    const CWString strText = spJazz->SaveToText();

    const std::unique_ptr<CHVViewInfo> spLoaded = CHVViewInfo::CreateViewInfoFromText(strText);
    ASSERT_TRUE(spLoaded);
    // The factory returns the base type. Null here would mean that the text came back as some
    // other kind of place.
    auto* pLoaded = dynamic_cast<CHVLibraryViewInfo*>(spLoaded.get());
    ASSERT_NE(nullptr, pLoaded);
    EXPECT_EQ(CWString(u"Jazz"), pLoaded->GetDisplayName());
    EXPECT_EQ(1, pLoaded->IsCategoryValue());
    // Saving the rebuilt place has to give the same text again, so nothing that the text carries
    // is lost on the way.
    EXPECT_EQ(strText, pLoaded->SaveToText());
    const std::unique_ptr<CHVViewInfo> spClone = pLoaded->Clone();
    ASSERT_TRUE(spClone);
    EXPECT_EQ(strText, spClone->SaveToText());

    // The text itself is unchanged from here on. With its scheme gone the factory returns null,
    // not a place with an ID that leads nowhere.
    ASSERT_TRUE(Schemes().RemoveScheme(nMusic));
    EXPECT_EQ(nullptr, CHVViewInfo::CreateViewInfoFromText(strText));
}

TEST_F(LibraryViewInfoTest, KeysRunFromTheRootSchemeToThePlace)
{
    const int nMusic = AddScheme(FirstScheme(), u"Music", {u"Genre"});
    const int nRock = AddScheme(nMusic, u"Rock", {u"Artist"});
    CHVViewStateKeyChain aChain;
    ASSERT_EQ(1, Place(nRock)->GetViewStateKey(aChain));
    ASSERT_EQ(4, aChain.GetCount());
    EXPECT_EQ(CWString::FormatNew(u"2\\%d", FirstScheme()), aChain[0].m_strName);
    EXPECT_EQ(CWString::FormatNew(u"2\\%d", nMusic), aChain[1].m_strName);
    // This entry is identified by its kind and scheme ID, not by a path.
    EXPECT_EQ(VIEW_STATE_ITEM_SCHEME, aChain[2].m_nKind);
    EXPECT_EQ(nRock, aChain[2].m_nID);
    EXPECT_EQ(0, aChain[3].m_bMarked);
    // The last key holds both the ID and the names along the path, so it depends on what the
    // schemes are called as well as on where they are.
    EXPECT_EQ(CWString::FormatNew(u"2\\%d\\", nRock) + Schemes().GetSchemeName(FirstScheme(), false) + u"\\Music\\Rock",
              aChain[3].m_strName);

    // The chain still holds the four keys from above. A count of 1 shows that the call replaces
    // the content and does not append to it.
    ASSERT_EQ(1, Place(nMusic)->GetChildViewStateKeys(aChain));
    ASSERT_EQ(1, aChain.GetCount());
    EXPECT_EQ(nRock, aChain[0].m_nID);
    // Rock has no child schemes, and the return value 0 says so.
    EXPECT_EQ(0, Place(nRock)->GetChildViewStateKeys(aChain));
}

// The steps build on one another: the child counts and parents checked further down include the
// effects of earlier drops.
TEST_F(LibraryViewInfoTest, SchemeDropsCopyAndMoveButNeverABuiltInOrIntoItsOwnTree)
{
    const int nAudio = MediaScheme(MEDIA_TYPE_SCHEME_AUDIO);
    const int nMine = AddScheme(FirstScheme(), u"Mine", {u"Genre"});
    const int nChild = AddScheme(nMine, u"Child", {u"Artist"});
    const auto spMine = Place(nMine);
    const auto spAudio = Place(nAudio);

    // A built-in scheme is only copied.
    EXPECT_EQ(0, spMine->Drop(*DragOf(*spAudio, u"Move", true)));
    EXPECT_EQ(0, spMine->Drop(*DragOf(*spAudio, u"Move", false)));
    // A refused move has to leave the tree as it was, so the parent is checked besides the return
    // value.
    EXPECT_EQ(FirstScheme(), Schemes().GetScheme(nAudio)->GetParentID());
    EXPECT_EQ(1, spMine->Drop(*DragOf(*spAudio, u"Copy", false)));
    EXPECT_EQ(2u, Children(nMine).size()); // Child and the copy of Audio
    // Looking up the audio scheme still finds the original, so its copy under Mine does not take
    // over that role.
    EXPECT_EQ(nAudio, Schemes().GetMediaTypeSchemeID(false, 0));

    // Under its own child, or itself: refused, nothing moves.
    const auto spChild = Place(nChild);
    EXPECT_EQ(0, spChild->Drop(*DragOf(*spMine, u"Move", true)));
    EXPECT_EQ(0, spChild->Drop(*DragOf(*spMine, u"Move", false)));
    // A scheme dropped on itself is refused in the same way as one dropped on its descendant.
    EXPECT_EQ(0, spMine->Drop(*DragOf(*spMine, u"Move", false)));
    EXPECT_EQ(FirstScheme(), Schemes().GetScheme(nMine)->GetParentID());

    // A copy into its own tree stops where the tree ended.
    EXPECT_EQ(1, spChild->Drop(*DragOf(*spMine, u"Copy", false)));
    // Child is part of Mine, so the copy adds to the very tree it is reading. One new scheme under
    // Child shows that this ended.
    EXPECT_EQ(1u, Children(nChild).size());

    // An ordinary move.
    const int nOther = AddScheme(FirstScheme(), u"Other", {u"Genre"});
    EXPECT_EQ(1, Place(nOther)->Drop(*DragOf(*spChild, u"Move", false)));
    EXPECT_EQ(nOther, Schemes().GetScheme(nChild)->GetParentID());
    EXPECT_TRUE(Schemes().IsDirty());

    // Audio is the target here: a built-in scheme may take in others although it cannot be moved
    // itself. Move comes before Copy, and that order is part of the check.
    CTransferData choices;
    const CHVViewInfo* apItems[] = {spMine.get()};
    choices.SetFromTreeItems(apItems, 1);
    EXPECT_EQ(1, spAudio->GetDropChoices(choices));
    ASSERT_EQ(2u, choices.GetActions().size());
    EXPECT_EQ(CWString(u"Move"), choices.GetActions()[0].strText);
    EXPECT_EQ(CWString(u"Copy"), choices.GetActions()[1].strText);
}

TEST_F(LibraryViewInfoTest, FilesDroppedOnAValueTakeItAndReadOnlyFieldsAreReported)
{
    CMediaFile* pFirst = AddSong(u"One", u"Rock");
    CMediaFile* pSecond = AddSong(u"Two", u"Pop");
    // This song is not dropped. It is there to give the scheme its value Jazz, which neither of
    // the other two has.
    AddSong(u"Three", u"Jazz");
    const int nMusic = AddScheme(FirstScheme(), u"Music", {u"Genre"}, 2);
    const auto spJazz = ValuePlace(nMusic, u"Jazz");
    ASSERT_TRUE(spJazz);

    // A file from outside the library joins it.
    pSecond->SetSavedFlags(0x110, false);
    const auto spData = FilesOf({pFirst, pSecond});
    EXPECT_EQ(1, spJazz->Drop(*spData));
    EXPECT_EQ(CWString(u"Jazz"), pFirst->GetString(u"Genre"));
    EXPECT_EQ(CWString(u"Jazz"), pSecond->GetString(u"Genre"));
    // The whole value is compared, so the flags set above have to be replaced and not merely gain
    // a bit.
    EXPECT_EQ(kSavedInLibrary, pSecond->GetSavedFlags());
    // Drop returns 1 even when a field could not be set, as the Bitrate case shows. A caller
    // learns of the failure from m_strMessage.
    EXPECT_FALSE(spData->m_strMessage.StartsWith(u"Error", ECase::Sensitive));

    // A category whose field cannot be set names itself in the error text.
    const CLibraryField* pBitrate = Db().GetFieldArray()->FindField(u"Bitrate");
    ASSERT_NE(nullptr, pBitrate);
    // The failing case rests on Bitrate being read-only. If that changes, this line fails before
    // the less telling ones below.
    ASSERT_FALSE(pBitrate->CanEdit(false));
    // Set directly on the file, which a user could not do, to give the By Rate scheme a value 320.
    pFirst->SetString(u"Bitrate", u"320", false);
    const int nByRate = AddScheme(FirstScheme(), u"By Rate", {u"Bitrate"});
    const auto spMp3 = ValuePlace(nByRate, u"320");
    ASSERT_TRUE(spMp3);
    const auto spFailed = FilesOf({pSecond});
    EXPECT_EQ(1, spMp3->Drop(*spFailed));
    EXPECT_TRUE(spFailed->m_strMessage.StartsWith(u"Error setting some file properties:", ECase::Sensitive));
    EXPECT_NE(-1, spFailed->m_strMessage.Find(u"     Bitrate\r\n"));

    // Files another program drops are read only once the drop is chosen: the place answers first.
    CTransferData unread;
    EXPECT_EQ(1, spJazz->GetDropChoices(unread));
    // The transfer data holds no files yet, and still the value place offers Copy and nothing
    // else.
    ASSERT_EQ(1u, unread.GetActions().size());
    EXPECT_EQ(CWString(u"Copy"), unread.GetActions()[0].strText);
    unread.m_bQuery = 1;
    unread.SetDropAction(u"Copy", kDropEffectCopy);
    EXPECT_EQ(1, spJazz->Drop(unread));
}

// Renaming a value place changes the field in the files behind it, while renaming a scheme changes
// the name stored in the tree.
TEST_F(LibraryViewInfoTest, RenamingAValueRetagsItsFilesAndAnEditableSchemeRenames)
{
    CMediaFile* pFirst = AddSong(u"One", u"Rock", u"Live");
    CMediaFile* pSecond = AddSong(u"Two", u"Rock", u"Live");
    // Shares the genre but not the album, so the rename must pick files by the value of the place
    // to leave this one alone.
    CMediaFile* pOther = AddSong(u"Three", u"Rock", u"Studio");
    const int nAlbums = AddScheme(FirstScheme(), u"Albums", {u"Album"});
    const auto spLive = ValuePlace(nAlbums, u"Live");
    ASSERT_TRUE(spLive);
    EXPECT_EQ(1, spLive->CanRename());
    // An empty name is refused, and the next line makes sure that no file lost its album.
    EXPECT_EQ(0, spLive->Rename(u""));
    EXPECT_EQ(CWString(u"Live"), pFirst->GetString(u"Album"));
    EXPECT_EQ(1, spLive->Rename(u"Live at Home"));
    EXPECT_EQ(CWString(u"Live at Home"), pFirst->GetString(u"Album"));
    EXPECT_EQ(CWString(u"Live at Home"), pSecond->GetString(u"Album"));
    EXPECT_EQ(CWString(u"Studio"), pOther->GetString(u"Album"));
    // The same object takes on the new name, so a caller need not build a new place after the
    // rename.
    EXPECT_EQ(CWString(u"Live at Home"), spLive->GetDisplayName());

    const auto spScheme = Place(nAlbums);
    EXPECT_EQ(1, spScheme->CanRename());
    EXPECT_EQ(1, spScheme->Rename(u"Records"));
    EXPECT_EQ(CWString(u"Records"), Schemes().GetScheme(nAlbums)->GetName());
    EXPECT_EQ(0, Place(MediaScheme(MEDIA_TYPE_SCHEME_VIDEO))->CanRename());
}

TEST_F(LibraryViewInfoTest, ASchemeThatMayNotBeSelectedShowsItsLastOrFirstChild)
{
    const int nGroup = AddScheme(FirstScheme(), u"Group", {});
    // With 0 the group hands the selection on to one of its children.
    SchemeProperties(nGroup).SetInt(u"Allow Tree Select", 0);
    const int nFirst = AddScheme(nGroup, u"A", {u"Genre"});
    const int nSecond = AddScheme(nGroup, u"B", {u"Genre"});

    // No child has been remembered yet, so the first one, A, is the answer.
    auto spTarget = Place(nGroup)->GetSelectionTarget(0);
    ASSERT_TRUE(spTarget);
    // The cast is to a reference, so a target of another type throws std::bad_cast.
    EXPECT_EQ(nFirst, dynamic_cast<CHVLibraryViewInfo&>(*spTarget).GetBrowserPath().GetSchemeNodeID());

    // Selecting a child remembers it on its parent.
    EXPECT_EQ(nullptr, Place(nSecond)->GetSelectionTarget(0));
    // Null means that B itself is selected. The call still has a side effect: it writes B's ID to
    // the parent, and the next call on Group reads it.
    EXPECT_EQ(nSecond, SchemeProperties(nGroup).GetInt(u"Last Selected Child ID", 0));
    spTarget = Place(nGroup)->GetSelectionTarget(0);
    ASSERT_TRUE(spTarget);
    EXPECT_EQ(nSecond, dynamic_cast<CHVLibraryViewInfo&>(*spTarget).GetBrowserPath().GetSchemeNodeID());
    // With 25001 in place of 0 no child is offered, although B is still remembered.
    EXPECT_EQ(nullptr, Place(nGroup)->GetSelectionTarget(25001));
    // The answer depends on the argument: A, which has no child schemes, gives 0 for 1 and 1 for
    // 0, while Group gives 1 for 1.
    EXPECT_EQ(1, Place(nGroup)->AllowsTreeSelection(1));
    EXPECT_EQ(0, Place(nFirst)->AllowsTreeSelection(1));
    EXPECT_EQ(1, Place(nFirst)->AllowsTreeSelection(0));
}

TEST_F(LibraryViewInfoTest, MenusListTheirCommandsInOrderAndSchemesGoOnlyWhenConfirmed)
{
    const int nMine = AddScheme(FirstScheme(), u"Mine", {u"Genre"});
    // Fills a menu for the given mode and flattens its top level into numbers: 0 for a separator,
    // the code for a command, and -1 for an item without a command. Expected lists therefore fix
    // the order and the separators too.
    const auto Codes = [](int nMode, CHVLibraryViewInfo& place) {
        CHVMenu menu(1, 0, VXWndRef());
        EXPECT_EQ(1, place.FillMenu(menu, nullptr, nMode, VXWndRef()));
        std::vector<int> anCodes;
        for (const auto& spItem : menu.GetRootPopup()->items) {
            const HVCommand* pCommand = menu.FindCommand(spItem->value);
            anCodes.push_back((spItem->flags & kVXMenuSeparator) ? 0 : pCommand ? pCommand->code : -1);
        }
        return anCodes;
    };
    const auto spMine = Place(nMine);
    EXPECT_EQ((std::vector<int>{0, 21004, 21005, 0, 23000, 25000, 0, 25001, 0}), Codes(0, *spMine));
    EXPECT_EQ((std::vector<int>{0, 23000, 25000, 0, 26009, 0}), Codes(1, *spMine));
    // The files section opens the tree item's menu, the view section the header's.
    InstallPlaceSectionProbes();
    using Entries = std::vector<std::string>;
    // After the heading entry come the same items as in Codes(0), now as text, with "-" where the
    // list above has 0. The two lists have to change together.
    EXPECT_EQ((Entries{"Files 4 0", "-", "21004", "21005", "-", "23000", "25000", "-", "25001", "-"}),
              PlaceMenuEntries(*spMine, 0));
    EXPECT_EQ((Entries{"View Style", "-", "23000", "25000", "-", "26009", "-"}), PlaceMenuEntries(*spMine, 1));
    // Takes the probes out again by installing an empty set of makers.
    InstallMenuSectionMakers({});
    AddSong(u"So What", u"Jazz");
    const auto spJazz = ValuePlace(nMine, u"Jazz");
    ASSERT_TRUE(spJazz);
    // The menu of a value place in mode 2 starts directly with a command, without the leading
    // separator of the other two.
    EXPECT_EQ((std::vector<int>{25000, 0, 26009, 0}), Codes(2, *spJazz));

    int nAnswer = IDNO;
    // Captures nAnswer by reference, so setting the variable changes the next answer without a new
    // responder.
    SetMessageBoxResponder([&nAnswer](const SMessageBoxRequest& request) {
        EXPECT_EQ(u"Confirm Removal", request.m_strCaption);
        SMessageBoxAnswer answer;
        answer.m_nResult = nAnswer;
        return answer;
    });
    EXPECT_EQ(0, spMine->Delete());
    // Answering No has to leave the scheme in place, or the second Delete would test nothing.
    EXPECT_TRUE(Schemes().GetScheme(nMine));
    nAnswer = IDYES;
    EXPECT_EQ(1, spMine->Delete());
    EXPECT_FALSE(Schemes().GetScheme(nMine));
    // The responder refers to a local variable, so it must be gone before the test returns.
    SetMessageBoxResponder(nullptr);

    // A built-in scheme goes only while it shows no files.
    EXPECT_EQ(1, Place(MediaScheme(MEDIA_TYPE_SCHEME_VIDEO))->CanDelete());
    // The song added above belongs to Audio, so that scheme now shows a file, while Video still
    // shows none.
    EXPECT_EQ(0, Place(MediaScheme(MEDIA_TYPE_SCHEME_AUDIO))->CanDelete());
}

} // namespace
