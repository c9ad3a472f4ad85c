// The universal field editor: the kind, value and choices it makes of a field and its files,
// the checked list's present/absent scan, and a file list's cell edit through it, as the
// program installs it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ScopedLock.h"
#include "library/fields/LibraryField.h"
#include "library/fields/ValueChoices.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/InputInjector.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/framework/filelist/FileListTestSupport.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/ItemView.h"
#include "ui/framework/kit/UniversalEditValues.h"
#include "ui/framework/lists/UniversalEditTagList.h"
#include "ui/main/editors/FileListCellEditor.h"
#include "ui/main/editors/UniversalFieldEdit.h"

namespace {

// Checks the field editor by two routes that take the same files, field and text:
// PlanUniversalEdit works out the kind, value and choices without a window, and Start opens a
// hidden VXEditFrame from them. The scan of a list field is also tested alone, and its result is
// followed through the editor's joined value into the files. The last two tests go through a real
// file list, where BeginEdit opens the editor and a Return key commits it. The tests share the
// fixture's library, and TearDown clears the process-wide factories and hooks. The text below is
// the row that parts the files' own values from the library's others.
constexpr char16_t kDashes[] = u"-------------------------";

// Library file i: "Artist <i / 12 % 7>", "Album <i / 12>" (20 albums of 12 files).
class UniversalFieldEditTest : public filelist_test::CFileListTestFixture<CZNFileListCtrl> {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below use its library. With 240 files the
        // albums run from 0 to 19, which is where the 20 in the drop-down test comes from.
        CFileListTestFixture::SetUp();
        m_spLibrary->AddFiles(240);
        InstallVXTagListFactory();
    }
    void TearDown() override
    {
        // The editor goes before the base fixture is torn down, as its window is a child of the
        // fixture's parent window.
        m_spEditor.reset();
        // Factories, maker and services are process-wide, so whatever this test installed would
        // otherwise reach the next one. Only the two cell edit tests install the last two, but
        // clearing them here covers those tests even when an ASSERT ends them early.
        SetVXEditFrameFactories(SVXEditFrameFactories());
        SetFileListCellEditorMaker(nullptr);
        SetFileListOpsServices(nullptr);
        CFileListTestFixture::TearDown();
    }
    HVDB& Library() { return m_spLibrary->Library(); }
    CLibraryField* Field(const char16_t* pszName) { return Library().GetFieldArray()->FindField(pszName); }
    CMediaFile* File(int nIndex) { return m_spLibrary->AllFiles().GetFileAt(nIndex); }
    // The library files at these positions.
    CMediaInfoArray Files(const std::vector<int>& anIndexes)
    {
        const CMediaInfoArray all = m_spLibrary->AllFiles();
        // Entries are copied in the order of anIndexes, and that order counts: the drop-down test
        // expects the first file's album first. The positions must exist, as nothing here checks
        // them.
        CMediaInfoArray files(&Library());
        for (int nIndex : anIndexes)
            files.CopyEntry(all, nIndex);
        return files;
    }
    int IndexOfAlbum(const char16_t* pszAlbum)
    {
        const CMediaInfoArray all = m_spLibrary->AllFiles();
        for (int i = 0; i < all.GetCount(); ++i) {
            // The whole value is compared, so "Album 1" does not stop at "Album 10". The first
            // match wins; by the numbering above the first file of Album 1 is number 12.
            if (all.GetFileAt(i)->GetString(u"Album") == pszAlbum)
                return i;
        }
        return -1;
    }
    void SetKeywords(int nIndex, const char16_t* pszValue)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the test is marked
        // failed but runs on.
        ASSERT_TRUE(File(nIndex)->SetString(u"Keywords", pszValue, false));
    }
    // Opens an editor over the files in the test window, as an owner does.
    VXEditFrame& Start(const CMediaInfoArray* pFiles, const char16_t* pszField, const char16_t* pszText,
                       ECheckedList eCheckedList)
    {
        // Assigning here destroys the editor of an earlier Start, so a test can call it in a loop.
        // The reference returned below is good only until the next Start or TearDown.
        m_spEditor = MakeVXWnd<VXEditFrame>(false);
        EXPECT_EQ(1, StartUniversalEdit(*m_spEditor, VXWndRef::FromWnd(m_spParent.get()), pFiles,
                                        pszField ? Field(pszField) : nullptr, pszText, eCheckedList));
        return *m_spEditor;
    }
    static CWStringArray Strings(std::initializer_list<const char16_t*> aTexts)
    {
        CWStringArray a;
        for (const char16_t* psz : aTexts)
            a.Add(psz);
        return a;
    }
    static std::vector<std::string> Utf8(const CWStringArray& a)
    {
        // Standard strings in a standard vector let the test framework compare whole lists and
        // print both sides when they differ.
        std::vector<std::string> aTexts;
        for (const CWString& str : a)
            aTexts.push_back(str.ToUtf8());
        return aTexts;
    }
    // The tag rows of a checked list with their check states (0 clear, 1 checked, 2 greyed).
    static std::vector<std::pair<std::string, int>> TagRows(const VXEditFrame& editor)
    {
        std::vector<std::pair<std::string, int>> aRows;
        VXItemView* pRows = GetVXEditFrameTagRows(editor);
        // An editor without tag rows gives an empty vector rather than a null access. Passing null
        // to NextItem starts the walk, and each item then leads to the next.
        for (VXViewItem* p = pRows ? pRows->NextItem(nullptr, 0, 0) : nullptr; p; p = pRows->NextItem(p, 0, 0))
            aRows.emplace_back(p->GetText(0).ToUtf8(), p->GetCheckBits());
        return aRows;
    }
    // A key as the program's loop delivers it: the kit's pre-translation first.
    static void Press(BYTE nKey)
    {
        CInputInjector::TypeKey(nKey);
        MSG msg;
        // PeekMessageW does not wait, so the loop ends once the queue is empty, and whatever the
        // key set off through posted messages has run by then. A message the pre-translation takes
        // must not be dispatched as well, or the key would act twice.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (PreTranslateChain(&msg, nullptr))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // Holds only editors opened by Start. The cell edit tests get theirs from the list's GetEditor
    // and must not store it here, since the list closes it.
    VXWndPtr<VXEditFrame> m_spEditor;
};

TEST_F(UniversalFieldEditTest, TheFieldChoosesTheEditorKind)
{
    const CMediaInfoArray files = Files({0, 1, 2});
    struct SCase {
        const char16_t* pszField;
        const char16_t* pszText;
        ECheckedList eCheckedList;
        // As the cases show: 0 is a plain line, 1 several lines, 2 a drop-down, 3 a checked list
        // and 4 keep or clear.
        int nKind;
        std::vector<std::u16string> aChoices; // checked only for the kinds without library values
        const char* szWhy;
    };
    const SCase kCases[] = {
        {nullptr, u"cell", ECheckedList::Allowed, 0, {}, "no field: a plain line, even over many files"},
        {u"Name", u"Song 0", ECheckedList::Allowed, 0, {}, "names are never drop-downs"},
        {u"Filename", u"", ECheckedList::Allowed, 0, {}, "nor are file names"},
        {u"Number Plays", u"5", ECheckedList::Allowed, 4, {u"5", u""}, "Clear Only: keep or clear"},
        {u"Number Plays", u"", ECheckedList::Allowed, 4, {u""}, "Clear Only with nothing to keep"},
        {u"Notes", u"long", ECheckedList::Allowed, 1, {}, "Large Value: several lines"},
        {u"Keywords", u"a", ECheckedList::Refused, 2, {}, "panes edit a list field as a drop-down"},
        {u"Keywords", u"a", ECheckedList::Allowed, 3, {}, "lists and panels tick its values"},
        {u"Album", u"Album 0", ECheckedList::Allowed, 2, {}, "any other field: a drop-down of its values"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const SUniversalEditSetup setup = PlanUniversalEdit(&files, c.pszField ? Field(c.pszField) : nullptr, c.pszText,
                                                            c.eCheckedList);
        EXPECT_EQ(c.nKind, setup.nKind);
        // A checked list does not take the text over as its value; it builds one from the files'
        // tick states, which the next tests parse.
        if (c.nKind != 3) {
            EXPECT_EQ(CWString(c.pszText), setup.strValue);
        }
        // For kinds 2 and 3 the choices depend on what the library holds, so they are left to the
        // tests that set up known values. The other kinds must match exactly, down to the empty
        // entry that stands for clearing.
        if (c.nKind != 2 && c.nKind != 3) {
            std::vector<std::u16string> aChoices;
            for (const CWString& str : setup.aChoices)
                aChoices.emplace_back(str.View());
            EXPECT_EQ(c.aChoices, aChoices);
        }
        VXEditFrame& editor = Start(&files, c.pszField, c.pszText, c.eCheckedList);
        EXPECT_EQ(c.nKind, editor.GetKind());
        EXPECT_EQ(CWString(u";"), editor.separator);
        EXPECT_FALSE(IsWindowVisible(editor.GetHwnd())) << "the owner shows it";
        EXPECT_EQ(m_spParent->GetHwnd(), GetParent(editor.GetHwnd()));
    }
}

TEST_F(UniversalFieldEditTest, ADropDownOffersTheFilesValuesThenTheLibrarysOthers)
{
    // A file of album 0 and one of album 1; the library has 20 albums.
    const CMediaInfoArray files = Files({IndexOfAlbum(u"Album 0"), IndexOfAlbum(u"Album 1")});
    VXEditFrame& editor = Start(&files, u"Album", u"Album 0", ECheckedList::Allowed);
    const VXComboData* pList = editor.GetValueList();
    ASSERT_NE(nullptr, pList);
    // Two albums from the files, one dashed row, and the 20 - 2 = 18 albums left over. An album of
    // the edited files is not offered a second time below the dashes.
    ASSERT_EQ(2 + 1 + 18, pList->GetItemCount());
    EXPECT_EQ(CWString(u"Album 0"), pList->GetItemText(0));
    EXPECT_EQ(CWString(u"Album 1"), pList->GetItemText(1));
    EXPECT_EQ(CWString(kDashes), pList->GetItemText(2));
    EXPECT_EQ(CWString(u"Album 0"), editor.GetValueText());
    EXPECT_EQ(0, editor.GetCombo()->dropListOnly) << "a new value can be typed";

    // Without files the whole library is gathered: one part, no separator.
    const SUniversalEditSetup all = PlanUniversalEdit(nullptr, Field(u"Album"), u"", ECheckedList::Allowed);
    EXPECT_EQ(20, all.aChoices.GetCount());
    EXPECT_FALSE(all.aChoices.ContainsNoCase(kDashes));
}

TEST_F(UniversalFieldEditTest, ACheckedListTicksWhatEveryFileHasAndGreysWhatSomeHave)
{
    // Over files 0 to 2, "a" is in all three, as "A" counts as the same value; "b" is only in file
    // 0 and "c" only in file 2. File 3 is not edited, so its "d" can come only from the library's
    // part.
    SetKeywords(0, u"a;b");
    SetKeywords(1, u"A");
    SetKeywords(2, u"a; c");
    SetKeywords(3, u"d");
    const CMediaInfoArray files = Files({0, 1, 2});

    const SUniversalEditSetup setup = PlanUniversalEdit(&files, Field(u"Keywords"), u"ignored", ECheckedList::Allowed);
    EXPECT_EQ(3, setup.nKind);
    // The opening tag is 21 characters long. The value is a small document with the checked and
    // greyed names, so the cell text "ignored" plays no part in it.
    EXPECT_EQ(CWString(u"<XMLPH version=\"1.0\">"), setup.strValue.Left(21));
    CWStringArray aChecked;
    CWStringArray aGreyed;
    ASSERT_TRUE(ParseVXTagListValue(setup.strValue, u";", aChecked, aGreyed));
    EXPECT_EQ(Utf8(Strings({u"a"})), Utf8(aChecked)) << "case does not make another value";
    EXPECT_EQ(Utf8(Strings({u"b", u"c"})), Utf8(aGreyed)) << "in the order of the choices";
    EXPECT_TRUE(setup.aChoices.ContainsNoCase(u"d")) << "the library's other values are offered";
    EXPECT_FALSE(setup.aChoices.ContainsNoCase(u""));

    VXEditFrame& editor = Start(&files, u"Keywords", u"ignored", ECheckedList::Allowed);
    Pump();
    // The files' values come first, then the library's "d", which is clear because no edited file
    // has it. Unlike the drop-down, the list has no dashed row between the two parts.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}, {"c", 2}, {"d", 0}}), TagRows(editor));
    EXPECT_EQ(CWString(kVXTagListVaries), editor.GetValueText()) << "the edit line while values vary";
}

TEST_F(UniversalFieldEditTest, CommittingACheckedListKeepsGreyedValuesPerFileOrSetsTheTypedOnes)
{
    SetKeywords(0, u"a;b");
    SetKeywords(1, u"a");
    SetKeywords(2, u"c;a");
    const CMediaInfoArray files = Files({0, 1, 2});
    // One and the same result string goes to every file, as when an owner commits. What differs
    // per file must therefore come from SetFromEditValue reading the greyed names against the
    // file's own value.
    const auto Commit = [&](const CWString& strResult) {
        for (int i = 0; i < files.GetCount(); ++i)
            ASSERT_TRUE(files.GetFileAt(i)->SetFromEditValue(u"Keywords", strResult, false));
    };
    const auto Keywords = [&](int i) { return files.GetFileAt(i)->GetString(u"Keywords").ToUtf8(); };

    VXEditFrame& editor = Start(&files, u"Keywords", u"", ECheckedList::Allowed);
    Pump();
    // Nothing was touched, so "a" is checked while "b" and "c" are greyed. File 0 keeps its "b"
    // without gaining "c", and file 1 gains neither.
    Commit(editor.GetJoinedValues());
    EXPECT_EQ("a;b", Keywords(0));
    EXPECT_EQ("a", Keywords(1));
    EXPECT_EQ("a;c", Keywords(2)) << "the checked values first, then the file's own greyed ones";

    // Typing over the edit line replaces the tick states: the joined value is now just "x;y", and
    // no file keeps its old or greyed values.
    editor.GetEdit()->SetText(u"x;y", kVXEditNotifyNone);
    Commit(editor.GetJoinedValues());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("x;y", Keywords(i)) << i;
}

TEST_F(UniversalFieldEditTest, TooManyLibraryValuesStillTickTheEditedFilesOwn)
{
    SetKeywords(0, u"a;b");
    SetKeywords(1, u"a");
    CWStringArray aMany;
    // The many values sit on file 2, outside the two edited files, so they count only in the
    // library's part of the choices.
    for (int i = 0; i < kValueChoiceComboLimit; ++i)
        aMany.Add(CWString::FormatNew(u"v%d", i));
    ASSERT_TRUE(File(2)->SetString(u"Keywords", aMany.Join(u";"), false));
    const CMediaInfoArray files = Files({0, 1});

    CWStringArray aChoices;
    ASSERT_TRUE(Field(u"Keywords")->BuildValueChoices(nullptr, &files, aChoices, kValueChoiceComboLimit));
    // At the limit the gathered list is replaced by a single message entry. That entry is no
    // value, and ticks are only given to values among the choices, so a scan against it would mark
    // neither "a" nor "b".
    ASSERT_EQ(std::vector<std::string>{GetTooManyChoicesText().ToUtf8()}, Utf8(aChoices))
        << "the library's part reached the limit";

    const SUniversalEditSetup setup = PlanUniversalEdit(&files, Field(u"Keywords"), u"", ECheckedList::Allowed);
    // The plan falls back to the edited files' own values, which gives the scan real choices to
    // mark again.
    EXPECT_EQ(Utf8(Strings({u"a", u"b"})), Utf8(setup.aChoices));
    CWStringArray aChecked;
    CWStringArray aGreyed;
    ASSERT_TRUE(ParseVXTagListValue(setup.strValue, u";", aChecked, aGreyed));
    EXPECT_EQ(Utf8(Strings({u"a"})), Utf8(aChecked));
    EXPECT_EQ(Utf8(Strings({u"b"})), Utf8(aGreyed)) << "committing it untouched keeps b on the first file";
}

TEST_F(UniversalFieldEditTest, TheScanMarksEachChoiceByItsHolders)
{
    // A choice held by every file belongs in aChecked, one held by only some in aGreyed, and one
    // held by none in neither. In the second case "a" is on files 0 and 2, "b" on 1 and 2 and "c"
    // on 2 alone, so all three are greyed.
    struct SCase {
        std::vector<const char16_t*> aValues;
        std::vector<std::string> aChecked;
        std::vector<std::string> aGreyed;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{u"a;b", u"a;b"}, {"a", "b"}, {}, "every file has both"},
        {{u"a", u"b", u"a;b;c"}, {}, {"a", "b", "c"}, "each known both ways after two files"},
        {{u"", u"a"}, {}, {"a"}, "an empty value lacks every choice"},
        {{u"a;A;a", u"a"}, {"a"}, {}, "a value twice in one file counts once"},
        {{u"z"}, {}, {}, "values that are no choice are not listed"},
    };
    const CWStringArray aChoices = Strings({u"a", u"b", u"c"});
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::vector<int> anIndexes;
        for (size_t i = 0; i < c.aValues.size(); ++i) {
            // Each case overwrites the files from position 0. Values left on later files by a
            // longer case do no harm, because only the files in anIndexes are scanned.
            SetKeywords(static_cast<int>(i), c.aValues[i]);
            anIndexes.push_back(static_cast<int>(i));
        }
        CWStringArray aChecked;
        CWStringArray aGreyed;
        ScanListValueStates(Files(anIndexes), *Field(u"Keywords"), aChoices, aChecked, aGreyed);
        EXPECT_EQ(c.aChecked, Utf8(aChecked));
        EXPECT_EQ(c.aGreyed, Utf8(aGreyed));
    }
}

TEST_F(UniversalFieldEditTest, AFileListCellEditOverDifferingFilesWritesOnlyATypedValueInOneChangeGroup)
{
    InstallFileListProgramServices();
    InstallFileListCellEditor();
    CreateList();
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    Settle();
    const int nAlbum = m_spList->FindColumn(u"Album");
    ASSERT_GE(nAlbum, 0);
    // Three rows of which the first is on another album than the other two.
    const CMediaInfoArray& shown = m_spList->GetShownFiles();
    std::vector<int> anRows;
    for (int nRow = 0; nRow < shown.GetCount() && anRows.size() < 3; ++nRow) {
        const bool bFirstAlbum = shown.GetFileAt(nRow)->GetString(u"Album") == u"Album 0";
        // The first row taken must show Album 0, and the next two must not; rows ahead of the
        // first Album 0 row are passed over. If the list shows the files in library order, this
        // picks rows 0, 12 and 13.
        if (anRows.empty() ? bFirstAlbum : !bFirstAlbum && anRows.size() < 3)
            anRows.push_back(nRow);
    }
    ASSERT_EQ(3u, anRows.size());
    m_spList->SelectIndexes(anRows, false);
    CMediaFileMap* pMap = Library().GetFileMap();
    // The count before any edit is the base for both commits: it must stay the same after the
    // untouched one and rise by exactly one after the typed one.
    const int nGroups = pMap->GetHistoryCount();
    // Reads the files anew at each call, so the same function gives the albums before and after a
    // commit.
    const auto Albums = [&] {
        std::vector<std::string> a;
        for (int nRow : anRows)
            a.push_back(shown.GetFileAt(nRow)->GetString(u"Album").ToUtf8());
        return a;
    };
    const std::vector<std::string> aBefore = Albums();
    VXItemList items;
    m_spList->GetSelectedItems(items);

    ASSERT_EQ(1, m_spList->BeginEdit(nAlbum, items, 0));
    VXEditFrame* pEditor = m_spList->GetEditor();
    ASSERT_NE(nullptr, pEditor);
    EXPECT_EQ(2, pEditor->GetKind());
    EXPECT_EQ(GetVariesText(), pEditor->GetValueText()) << "the files' albums differ";
    // Return commits and closes the editor, so pEditor must not be used after this line; the
    // second edit asks the list for its editor again.
    Press(VK_RETURN);
    EXPECT_EQ(nullptr, m_spList->GetEditor());
    EXPECT_EQ(aBefore, Albums()) << "[Varies] writes nothing";
    EXPECT_EQ(nGroups, pMap->GetHistoryCount());

    ASSERT_EQ(1, m_spList->BeginEdit(nAlbum, items, 0));
    // The text now differs from the varies text, which is what lets the commit write. All three
    // files get it, including the one that was on another album.
    m_spList->GetEditor()->GetCombo()->SetText(u"Joined", kVXEditNotifyNow);
    Press(VK_RETURN);
    EXPECT_EQ((std::vector<std::string>{"Joined", "Joined", "Joined"}), Albums());
    EXPECT_EQ(nGroups + 1, pMap->GetHistoryCount()) << "one change group for the three files";
}

TEST_F(UniversalFieldEditTest, AFileListCellEditOfAListFieldCommitsTheCheckedListsValueNotItsEditLine)
{
    InstallFileListProgramServices();
    InstallFileListCellEditor();
    CreateList();
    CFileColumnArray columns(&Library());
    // The list needs a Keywords column of its own here, as the edit starts on the column that
    // FindColumn returns.
    for (const char16_t* pszName : {u"Name", u"Keywords"})
        columns.InsertColumn(-1, Library().GetColumnFactory()->CreateFieldColumn(pszName), false);
    m_spList->SetColumnSource(&columns);
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    Settle();
    const CMediaInfoArray& shown = m_spList->GetShownFiles();
    const char16_t* apszKeywords[] = {u"a;b", u"a", u"a;c"};
    // The values are set by shown row, so the expected results can be listed by row too: "a" is on
    // all three, "b" only on row 0 and "c" only on row 2.
    for (int nRow = 0; nRow < 3; ++nRow)
        ASSERT_TRUE(shown.GetFileAt(nRow)->SetString(u"Keywords", apszKeywords[nRow], false));
    m_spList->SelectIndexes({0, 1, 2}, false);
    VXItemList items;
    m_spList->GetSelectedItems(items);

    ASSERT_EQ(1, m_spList->BeginEdit(m_spList->FindColumn(u"Keywords"), items, 0));
    VXEditFrame* pEditor = m_spList->GetEditor();
    ASSERT_NE(nullptr, pEditor);
    ASSERT_EQ(3, pEditor->GetKind());
    Pump();
    // The user clears b: c stays greyed, so the edit line still reads "[Varies]".
    VXItemView* pRows = GetVXEditFrameTagRows(*pEditor);
    ASSERT_NE(nullptr, pRows);
    // Only "b" is changed, from greyed to clear, which means it is to be removed from every file
    // that has it.
    for (VXViewItem* p = pRows->NextItem(nullptr, 0, 0); p; p = pRows->NextItem(p, 0, 0)) {
        if (p->GetText(0) == u"b")
            pRows->SetCheckState(p, 0);
    }
    Pump();
    ASSERT_EQ(CWString(kVXTagListVaries), pEditor->GetValueText());
    Press(VK_RETURN);
    EXPECT_EQ(nullptr, m_spList->GetEditor());
    // Row 0 loses "b", row 1 stays as it was and row 2 keeps its greyed "c". Had the edit line
    // been committed, its varies text would not have taken "b" away.
    const std::vector<std::string> aExpected = {"a", "a", "a;c"};
    for (int nRow = 0; nRow < 3; ++nRow)
        EXPECT_EQ(aExpected[nRow], shown.GetFileAt(nRow)->GetString(u"Keywords").ToUtf8()) << nRow;
}

} // namespace
