/*
 * Exercises what a place remembers: settings stored in the view-state database under the place's
 * key, searches kept per tab and history entry, and the saved file list and selection. A setting
 * is read from the stored value first, then from the place's own override, then from the built-in
 * default. Small subclasses replace the key or the files, and a recording view receives what a
 * restore hands over.
 */
#include <gtest/gtest.h>

#include "library/databases/ViewStateDB.h"
#include "library/search/SortInfo.h"
#include "ViewInfoTestSupport.h"

namespace {

using viewinfo_test::CViewInfoTest;

// A place without a key chain: it reads defaults and stores nothing.
class CKeylessViewInfo : public CHVViewInfo {
public:
    using CHVViewInfo::CHVViewInfo;
    // An empty chain together with 0 says that there is no key, which leaves the place with
    // defaults to read and nowhere to write.
    int GetViewStateKey(CHVViewStateKeyChain& aChain) const override
    {
        aChain.RemoveAll();
        return 0;
    }
};

class CRecordingView : public IHVViewFiles {
public:
    CMediaInfoArray& GetViewFiles() override { return m_files; }
    void SetViewHasSequence(bool bHasSequence) override { m_nHasSequence = bHasSequence ? 1 : 0; }
    CMediaInfoArray m_files;
    // Starts at -1 so that a restore which does not report a sequence can be told from one that
    // reports false.
    int m_nHasSequence = -1;
};

// A place that holds three files with sequence numbers.
class CFilesViewInfo : public CHVViewInfo {
public:
    using CHVViewInfo::CHVViewInfo;
    // Ignores the requested sort and hands out keys 30, 10, 20 with sequence numbers 3, 1, 2, so
    // list order and sequence differ.
    int GetFiles(CMediaInfoArray& files, const CSortInfo*, int) override
    {
        files.Clear();
        for (int nKey : {30, 10, 20})
            files.Append(nKey, uint32_t(nKey / 10));
        return files.GetCount();
    }
};

TEST_F(CViewInfoTest, ValuesAreStoredUnderTheKindAndAnEqualValueWritesNothing)
{
    CHVViewInfo viewInfo(3);
    CHVViewStateKeyChain aChain;
    EXPECT_EQ(viewInfo.GetViewStateKey(aChain), 1);
    ASSERT_EQ(aChain.GetCount(), 1);
    EXPECT_EQ(aChain[0].m_strName, u"3");

    EXPECT_EQ(viewInfo.GetViewState(u"List", u"List Mode"), u"0");
    EXPECT_EQ(viewInfo.SetViewState(u"List", u"List Mode", u"2"), 1);
    // The value belongs to kind 3 and not to the object that set it, so a new object of that kind
    // reads 2 while kind 2 keeps the default 0.
    EXPECT_EQ(CHVViewInfo(3).GetViewState(u"List", u"List Mode"), u"2") << "another object of the kind";
    EXPECT_EQ(CHVViewInfo(2).GetViewState(u"List", u"List Mode"), u"0");

    CKeylessViewInfo keyless(3);
    EXPECT_EQ(keyless.GetViewState(u"List", u"List Mode"), u"0");
    EXPECT_EQ(keyless.SetViewState(u"List", u"List Mode", u"0"), 1) << "equal to the default: nothing to store";
    // A value that differs from the default needs a key to be stored under, so this one fails
    // where the equal value before it succeeded.
    EXPECT_EQ(keyless.SetViewState(u"List", u"List Mode", u"4"), 0);
    EXPECT_EQ(viewInfo.SetViewState(u"List", u"No Such Setting", u"x"), 0) << "the database refuses";
}

TEST_F(CViewInfoTest, DefaultsIgnoreCaseAndThePlaceMayOverrideThem)
{
    CHVViewInfo viewInfo(2);
    EXPECT_EQ(viewInfo.GetViewStateDefault(u"List", u"thumbnail size x"), u"160");
    EXPECT_EQ(viewInfo.GetViewStateDefault(u"Other", u"Thumbnail Text"), u"[Name]");
    EXPECT_EQ(viewInfo.GetViewStateDefault(u"List", u"Show Stack Indicator"), u"1");
    EXPECT_EQ(viewInfo.GetViewStateDefault(u"List", u"Grouping"), u"");
    CSortInfo sort(GetHVDB());
    ASSERT_TRUE(sort.LoadFromString(viewInfo.GetViewStateDefault(u"List", u"Sorting")));
    EXPECT_GT(sort.GetColumnCount(), 0);

    // The override is an ordinary property whose name joins the type and the setting with a bar,
    // so it applies to "List" and leaves "Grid" at the built-in 0.
    viewInfo.SetViewStateDefault(u"List", u"List Mode", u"3");
    EXPECT_EQ(viewInfo.GetString(u"View State Setting Default: List|List Mode"), u"3");
    EXPECT_EQ(viewInfo.GetViewState(u"List", u"List Mode"), u"3");
    EXPECT_EQ(viewInfo.GetViewState(u"Grid", u"List Mode"), u"0") << "the override names its type";
    EXPECT_EQ(viewInfo.SetViewState(u"List", u"List Mode", u"1"), 1);
    EXPECT_EQ(viewInfo.GetViewState(u"List", u"List Mode"), u"1") << "a stored value beats the override";
}

TEST_F(CViewInfoTest, EachTabAndHistoryEntryKeepsItsOwnSearch)
{
    // Stands in for the tab control: both view keys are at history entry 4, and other keys have
    // none. The searches can then differ by view key alone.
    SetViewTabEntryProvider([](int nViewKey) { return nViewKey == 1001 || nViewKey == 1002 ? 4 : -1; });
    CHVViewInfo first(2);
    first.SetInt(kViewInfoViewKey, 1001);
    CHVViewInfo second(2);
    second.SetInt(kViewInfoViewKey, 1002);
    first.SetSearch(u"Beatles", u"Artist");
    second.SetSearch(u"jazz", u"");
    // With a field, the plain call wraps text and field into one expression; with an empty field
    // it returns the text as typed. Passing the two output strings returns the parts separately.
    EXPECT_EQ(first.GetSearch(), u"[Artist]=[Beatles]");
    EXPECT_EQ(second.GetSearch(), u"jazz");
    CWString strSearch;
    CWString strField;
    EXPECT_EQ(first.GetSearch(&strSearch, &strField), u"Beatles");
    EXPECT_EQ(strField, u"Artist");
    // The storage type is put together from the history entry and the view key, here 4 and 1001.
    EXPECT_EQ(first.GetViewState(u"Search 4 1001", u"Search"), u"Beatles");

    // Moving the tab to entry 5 changes that type, so the search stored for entry 4 is no longer
    // found.
    SetViewTabEntryProvider([](int) { return 5; });
    EXPECT_EQ(first.GetSearch(), u"") << "another history entry";

    // The bit suppresses the search on reading only: the text is still stored and appears once the
    // bit is cleared.
    first.SetOptionBits(kViewInfoOptionNoSearch);
    first.SetSearch(u"kept", u"");
    EXPECT_EQ(first.GetSearch(&strSearch), u"");
    EXPECT_EQ(strSearch, u"");
    first.SetOptionBits(0);
    EXPECT_EQ(first.GetSearch(), u"kept") << "SetSearch ignores the option bit";
}

TEST_F(CViewInfoTest, SavedFilesAndSelection)
{
    CHVViewInfo viewInfo(3);
    CViewInfoState& state = *viewInfo.GetSavedState(true);
    // Passing false looks up an existing state without making one, which is why it gives null
    // after ClearSavedState.
    EXPECT_EQ(viewInfo.GetSavedState(false), &state);
    CMediaInfoArray files = MakeList(1, 3);
    EXPECT_EQ(viewInfo.SaveViewFiles(state, &files, 2, 9), 1);
    EXPECT_EQ(state.GetFiles()->GetCount(), 3);
    EXPECT_EQ(state.GetRestoreFlag(), 2);
    EXPECT_EQ(state.GetSecondFlag(), 9);
    // Saving a null list removes the stored one, and still counts as success.
    EXPECT_EQ(viewInfo.SaveViewFiles(state, nullptr, 0, 0), 1);
    EXPECT_EQ(state.GetFiles(), nullptr);

    CMediaInfoArray& selection = viewInfo.GetSavedSelection(state);
    selection.Append(2);
    // Two files are put in first, so the count of 1 shows that the selection replaces the output
    // list.
    CMediaInfoArray out = MakeList(50, 2);
    EXPECT_EQ(viewInfo.GetSelectedFiles(out, &state, false), 1);
    EXPECT_EQ(out.GetCount(), 1);
    // The flag makes the selection read as empty although key 2 is still in it. Passing true as
    // the last argument looks past the flag and returns that file.
    selection.SetInt(u"None Selected", 1);
    (void)viewInfo.GetSelectedFiles(out, &state, false);
    EXPECT_EQ(out.GetCount(), 0);
    (void)viewInfo.GetSelectedFiles(out, &state, true);
    EXPECT_EQ(out.GetCount(), 1);

    EXPECT_EQ(viewInfo.ClearSavedState(), 1);
    EXPECT_EQ(viewInfo.GetSavedState(false), nullptr);
}

TEST_F(CViewInfoTest, RestoreUsesTheSavedListOrThePlacesFiles)
{
    CFilesViewInfo viewInfo(3);
    CRecordingView view;
    int nRestore = -1;
    // Nothing is saved yet, so the view gets the place's three files and the restore flag is set
    // to 1.
    EXPECT_EQ(viewInfo.RestoreViewFiles(nRestore, view), 1);
    EXPECT_EQ(nRestore, 1);
    EXPECT_EQ(view.m_files.GetCount(), 3);
    EXPECT_EQ(view.m_nHasSequence, 1);

    CMediaInfoArray saved = MakeList(7, 2);
    saved.SetInt(u"Sorted", 1);
    // MakeList gives these files sequence numbers 1 and 2, yet the view must be told there is no
    // sequence: the saved property decides, not the numbers.
    saved.SetInt(u"Has Sequence", 0);
    (void)viewInfo.SaveViewFiles(*viewInfo.GetSavedState(true), &saved, 6, 0);
    EXPECT_EQ(viewInfo.RestoreViewFiles(nRestore, view), 1);
    // The 6 is the flag passed to SaveViewFiles, handed back unchanged.
    EXPECT_EQ(nRestore, 6);
    ASSERT_EQ(view.m_files.GetCount(), 2);
    EXPECT_EQ(view.m_files.GetKeyAt(0), 7);
    EXPECT_EQ(view.m_nHasSequence, 0);
}

TEST_F(CViewInfoTest, ViewSortFallsBackToTheDefaultWhenTheStoredTextDoesNotLoad)
{
    CHVViewInfo viewInfo(3);
    CSortInfo sort(GetHVDB());
    viewInfo.GetViewSort(sort);
    const CWString strDefault = sort.SaveToString();
    EXPECT_EQ(strDefault, viewInfo.GetViewStateDefault(u"List", u"Sorting"));

    // The database stores this text without judging it, so the bad sort is noticed on reading,
    // where GetViewSort must fall back to the default.
    ASSERT_EQ(viewInfo.SetViewState(u"List", u"Sorting", u"not a sort"), 1);
    CSortInfo fallback(GetHVDB());
    viewInfo.GetViewSort(fallback);
    EXPECT_EQ(fallback.SaveToString(), strDefault);
}

} // namespace
