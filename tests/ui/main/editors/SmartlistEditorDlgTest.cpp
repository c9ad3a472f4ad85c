// The smartlist and search editor run modally with scripts that act inside its loop: rows from
// a search and back, Apply turning Cancel off, stock rules, removal and row ids, a field change,
// Import / Export replacing every row, a smartlist's name, search and notes, the placement.

#include "ui/main/editors/SmartlistEditorDlg.h"
#include "ui/main/editors/StockRulesMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/organise/Radio.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Tooltip.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Placement.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "ui/main/editors/AutomaticPlaylistDlg.h"
#include "ui/main/editors/ContainerDlg.h"
#include "ui/main/editors/RulesImportExportDlg.h"

namespace {

// Two connected portable devices.
class CNamedDevices : public CHHManagerMap {
public:
    void Init() override {}
    bool IsDetecting() const override { return false; }
    bool IsDeviceOperationInProgress() const override { return false; }
    CHVTool* GetManager(const CWString& /*strKey*/, bool /*bCreate*/) override { return nullptr; }
    CHVTool* GetDeviceTable() override { return nullptr; }
    // The list is emptied first, so old entries of the caller do not stay. A connected-only call
    // yields 2 names and any other call 3, which lets a test tell which kind of list the editor
    // asked for.
    int GetDeviceList(CWStringArray& astrDevices, int nConnectedOnly, int /*nSortByName*/) override
    {
        astrDevices.RemoveAll();
        astrDevices.Add(u"Pocket Player");
        astrDevices.Add(u"Car Stick");
        if (!nConnectedOnly)
            astrDevices.Add(u"Unplugged Player");
        return astrDevices.GetCount();
    }
    CWString GetInfoReport() override { return CWString(); }
    void ReenumerateDevices() override {}
};

// Gives each test a UI thread, open preferences and a loaded library, then runs the editor as a
// real modal dialog. Run posts the script before it enters the loop, and the small helpers act on
// the controls by their ids, as a user would.
class SmartlistEditorDlgTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        // The core is created once the preferences key is open, and the library can be loaded only
        // after CreateDB has made the database.
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(
                      u"Editor", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
    }
    void TearDown() override
    {
        // The stock search picker and the tool creator are set globally, so they are cleared here
        // or they would reach into the next test.
        SetStockSearchPicker(nullptr);
        CHVToolsCore::SetToolCreator(EHVTool::HandheldEngine, {});
        // The order is the reverse of the set-up: the core goes first, the messages left in the
        // queue are handled while the UI thread is still attached, and then the preferences close.
        DestroyHVCore();
        Pump();
        ClosePreferencesKey();
        DetachUiThread();
        CKitTest::TearDown();
    }
    // Runs the editor; the script acts inside its loop with the editor's window, then the
    // editor is closed with the button unless the script closed it.
    static int Run(CSmartlistEditorDlg& editor, const std::function<void(CSmartlistEditorDlg&)>& fnScript,
                   int nCloseWith = IDOK)
    {
        // Posting comes first because DoModal does not return until the editor closes; its loop
        // picks the task up. The editor is captured by reference, which holds because DoModal ends
        // before this function returns.
        EXPECT_TRUE(PostToUiThread([&editor, fnScript, nCloseWith] {
            fnScript(editor);
            // A script may have closed the editor already, and then there is no window left to
            // click in.
            if (editor.m_hWnd && ::IsWindow(editor.m_hWnd))
                Click(editor.m_hWnd, nCloseWith);
        }));
        return editor.DoModal();
    }
    // The click is sent, not posted, so its handler has finished when this returns. If the button
    // opens a modal dialog, that means after the dialog has closed.
    static void Click(HWND hParent, int nId) { ::SendMessageW(::GetDlgItem(hParent, nId), BM_CLICK, 0, 0); }
    static void SelectInCombo(HWND hParent, int nId, const char16_t* pszText)
    {
        // CB_SELECTSTRING sends no CBN_SELCHANGE, so the parent is told by hand; without that the
        // row would not react to the new choice. The message matches by beginning, so "is" takes
        // the first entry that starts with it.
        const HWND hCombo = ::GetDlgItem(hParent, nId);
        ::SendMessageW(hCombo, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(pszText));
        ::SendMessageW(hParent, WM_COMMAND, MAKEWPARAM(WORD(nId), WORD(CBN_SELCHANGE)),
                       reinterpret_cast<LPARAM>(hCombo));
    }
    static CWString Text(HWND hParent, int nId)
    {
        // Text beyond 511 characters is cut, which is ample for the searches used here.
        char16_t szText[512] = {};
        ::GetWindowTextW(::GetDlgItem(hParent, nId), szText, 512);
        return szText;
    }
    // Gives the search the rows stand for at this moment, so a script can check an edit while the
    // editor is still open.
    static CWString Compose(CSmartlistEditorDlg& editor) { return editor.ComposeSearch(); }
};

TEST_F(SmartlistEditorDlgTest, RowsShowTheSearchAndOkWritesItBack)
{
    const CWString strSearch = u"([Genre]=[Rock] or [Genre]=[Pop]) [Last Played]=<1d ~t=60";
    CSmartlistEditorDlg editor(nullptr, strSearch, nullptr);
    int nRules = 0;
    int nModifiers = 0;
    CWString strTitle;
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  nRules = dlg.GetRuleRows()->GetCount();
                  nModifiers = dlg.GetModifierRows()->GetCount();
                  // The editor is a child of the container dialog, and the caption belongs to that
                  // parent. "none" would be left if there were no parent to read from.
                  strTitle = CWString(::GetParent(dlg.m_hWnd) ? u"" : u"none");
                  ::GetWindowTextW(::GetParent(dlg.m_hWnd), strTitle.GetBuffer(64), 64);
                  // The string has to measure its length anew after the caption was written
                  // straight into its buffer.
                  strTitle.ReleaseBuffer();
              }));
    // The bracketed pair gives two rules and the date condition the third, while "~t=60" counts as
    // a modifier.
    EXPECT_EQ(nRules, 3);
    EXPECT_EQ(nModifiers, 1);
    EXPECT_EQ(strTitle, CWString(u"Edit Search"));
    // The limit comes back with its unit spelled out: "~t=60" is written as "~t=60m". The rest,
    // brackets included, is unchanged.
    EXPECT_EQ(editor.GetSearch(), strSearch + u"m");
}

TEST_F(SmartlistEditorDlgTest, SortRowShowsItsSortTextAndGivesBackTheEditedOne)
{
    CSmartlistEditorDlg editor(nullptr, u"[Genre]=[Rock] ~sort=[Artist]", nullptr);
    CWString strShown;
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  strShown = Text(dlg.m_hWnd, kModifierValueIdBase + 0);
                  ::SetDlgItemTextW(dlg.m_hWnd, kModifierValueIdBase + 0, u"[Album],[Track #]");
                  // A re-layout keeps the edited text; the row stays one sort text, not a list.
                  dlg.AddNewModifier();
              }));
    EXPECT_EQ(strShown, CWString(u"[Artist]"));
    // The comma inside the sort text must not split the row, so both sort fields come back in a
    // single "~sort".
    EXPECT_EQ(editor.GetSearch(), CWString(u"[Genre]=[Rock] ~sort=[Album],[Track #]"));
}

TEST_F(SmartlistEditorDlgTest, ApplyDisablesCancelAndEscape)
{
    CSmartlistEditorDlg editor(nullptr, u"[Genre]=[Rock]", nullptr);
    CWString strNotified;
    // The target only records what it is given. The button Run clicks at the end is OK, so the run
    // can still end with 1 although Cancel is off.
    editor.SetNotificationTarget([&strNotified](const CWString& strSearch) { strNotified = strSearch; });
    bool bStillOpen = false;
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  Click(dlg.m_hWnd, kEditorApplyId);
                  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDCANCEL)));
                  // Escape and Cancel do nothing now.
                  ::SendMessageW(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
                  // Taken inside the script, since the window is gone by the time Run returns.
                  bStillOpen = ::IsWindow(dlg.m_hWnd) != 0;
              }));
    EXPECT_TRUE(bStillOpen);
    EXPECT_EQ(strNotified, CWString(u"[Genre]=[Rock]"));
}

TEST_F(SmartlistEditorDlgTest, CancelKeepsTheSearch)
{
    CSmartlistEditorDlg editor(nullptr, u"[Genre]=[Rock]", nullptr);
    // A cancelled editor returns 0, not IDCANCEL. The added row makes sure there is a change to
    // throw away.
    EXPECT_EQ(0, Run(
                     editor, [](CSmartlistEditorDlg& dlg) { dlg.AddNewRule(); }, IDCANCEL));
    EXPECT_EQ(editor.GetSearch(), CWString(u"[Genre]=[Rock]"));
}

TEST_F(SmartlistEditorDlgTest, RowsAreAddedRemovedAndChanged)
{
    // Quotes mean "contains" and square brackets mean "is", so the two rows begin with different
    // comparisons on the same field.
    CSmartlistEditorDlg editor(nullptr, u"[Genre]=\"ro\" [Genre]=[Pop]", nullptr);
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  // A stock search beginning with "~" adds a modifier row, never a rule row.
                  SetStockSearchPicker([](HWND, const RECT&) { return CWString(u"~t=60"); });
                  // The picker set above answers in place of the popup menu, so the click returns
                  // at once with the chosen search.
                  Click(dlg.m_hWnd, kEditorAddStockRuleId);
                  // (After the "No modification" row an empty search shows.)
                  EXPECT_EQ(dlg.GetRuleRows()->GetCount(), 2);
                  // The editor began with one "No modification" row, which stays and takes id 0;
                  // the new limit row gets id 1.
                  EXPECT_EQ(dlg.GetModifierRows()->GetCount(), 2);
                  dlg.AddStockRule(u"[Rating]=4-5");
                  EXPECT_EQ(dlg.GetRuleRows()->GetCount(), 3);
                  // Ids count on after a removal.
                  Click(dlg.m_hWnd, kRuleRemoveIdBase + 0);
                  dlg.AddNewRule();
                  // Rows 0 and 1 came from the search and 2 from the stock rule. With row 0 gone
                  // the count is 2, yet the next id is 3, so a new row does not share an id with a
                  // living one.
                  EXPECT_EQ(dlg.GetRuleRows()->GetAt(dlg.GetRuleRows()->GetCount() - 1)->GetId(), 3);
                  // The removed row is missing from the search, and the new empty rule and the "No
                  // modification" row add nothing to it.
                  EXPECT_EQ(Compose(dlg), CWString(u"[Genre]=[Pop] [Rating]=4-5 ~t=60m"));
                  // Text field to date field: "is" stays "is"; a text comparison becomes "is in
                  // the last" with six units.
                  SelectInCombo(dlg.m_hWnd, kRuleFieldIdBase + 1, u"Last Played");
                  EXPECT_EQ(Text(dlg.m_hWnd, kRuleComparisonIdBase + 1), CWString(u"is"));
                  SelectInCombo(dlg.m_hWnd, kRuleComparisonIdBase + 1, u"contains");
                  // This rule gets id 4, and its quoted value makes it a text comparison, which a
                  // date field does not keep.
                  dlg.AddStockRule(u"[Genre]=\"ja\"");
                  SelectInCombo(dlg.m_hWnd, kRuleFieldIdBase + 4, u"Last Played");
                  EXPECT_EQ(Text(dlg.m_hWnd, kRuleComparisonIdBase + 4), CWString(u"is in the last"));
                  EXPECT_EQ(::SendMessageW(::GetDlgItem(dlg.m_hWnd, kRuleUnitsIdBase + 4), CB_GETCOUNT, 0, 0), 6);
                  // Removing every rule row lays out one empty row.
                  for (const int nId : {1, 2, 3, 4})
                      Click(dlg.m_hWnd, kRuleRemoveIdBase + nId);
                  EXPECT_EQ(dlg.GetRuleRows()->GetCount(), 1);
                  // Both modifier rows are removed by id, and an unmodified row must appear in
                  // their place, just as with the rules.
                  Click(dlg.m_hWnd, kModifierRemoveIdBase + 0);
                  Click(dlg.m_hWnd, kModifierRemoveIdBase + 1);
                  EXPECT_EQ(dlg.GetModifierRows()->GetCount(), 1);
                  EXPECT_EQ(dlg.GetModifierRows()->GetAt(0)->GetKind(), eModifyNothing);
              }));
    // The empty rows that are left write nothing, so OK gives an empty search.
    EXPECT_EQ(editor.GetSearch(), CWString());
}

TEST_F(SmartlistEditorDlgTest, RowIdsAreTakenAgainOnceTheirRangeIsUsedUp)
{
    CSmartlistEditorDlg editor(nullptr, u"[Genre]=[Pop]", nullptr);
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  CSmartlistRuleControlSetArray& rows = *dlg.GetRuleRows();
                  // Rows added and removed one by one until the ids have run through their range.
                  for (int i = 0; i < kRowIdRange; ++i) {
                      CSmartlistRuleControlSet* pRow = rows.AddRow(std::make_unique<CSmartlistRule>());
                      // A failed ASSERT inside a script leaves only the script; Run still closes
                      // the editor afterwards, so the test cannot hang in the loop.
                      ASSERT_NE(nullptr, pRow) << "row " << i;
                      // Control ids are a base plus the row id, so a row id that grew too far
                      // would give a field control the id of the Apply button.
                      ASSERT_NE(kEditorApplyButtonId, kRuleFieldIdBase + pRow->GetId());
                      ASSERT_TRUE(rows.RemoveRowById(pRow->GetId()));
                  }
                  // Row 0 keeps its id; the new row takes the lowest free one, and its controls
                  // carry their ids.
                  dlg.AddNewRule();
                  ASSERT_EQ(rows.GetCount(), 2);
                  EXPECT_EQ(rows.GetAt(1)->GetId(), 1);
                  // Looking the control up by id must find the row's own control, not one left
                  // over from a removed row with the same id.
                  EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, kRuleFieldIdBase + 1), rows.GetAt(1)->GetFieldControl());
                  SelectInCombo(dlg.m_hWnd, kRuleFieldIdBase + 1, u"Rating");
                  // The change of field reaches the new row, which proves that messages for the
                  // reused id are routed to it. A rating without a value is written as "[]".
                  EXPECT_EQ(Compose(dlg), CWString(u"[Genre]=[Pop] [Rating]=[]"));
              }));
}

TEST_F(SmartlistEditorDlgTest, LimitOfDeviceOffersTheConnectedDevices)
{
    // The creator has to be in place before the tools are created and the engine is asked for.
    // TearDown takes it out again.
    CHVToolsCore::SetToolCreator(EHVTool::HandheldEngine,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CNamedDevices; });
    ASSERT_TRUE(g_pCore->CreateTools());
    ASSERT_NE(nullptr, GetToolsCore()->GetHandheldEngine(true));
    CSmartlistEditorDlg editor(nullptr, u"~fill=[Car Stick]", nullptr);
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  const HWND hDevices = ::GetDlgItem(dlg.m_hWnd, kModifierValueIdBase + 0);
                  // Two entries mean the unplugged device was left out, so the editor asked for
                  // connected devices only.
                  ASSERT_EQ(2, ::SendMessageW(hDevices, CB_GETCOUNT, 0, 0));
                  EXPECT_EQ(Text(dlg.m_hWnd, kModifierValueIdBase + 0), CWString(u"Car Stick"));
                  ::SendMessageW(hDevices, CB_SETCURSEL, 0, 0);
                  // CB_SETCURSEL sends no notification, so this also shows that the search is
                  // composed from what the control holds. Entry 0 is the first device in the
                  // engine's order.
                  EXPECT_EQ(Compose(dlg), CWString(u"~fill=[Pocket Player]"));
              }));
}

TEST_F(SmartlistEditorDlgTest, ARangeHasTwoValuesAndLeavingItKeepsTheFirst)
{
    CSmartlistEditorDlg editor(nullptr, u"[Rating]=4-5", nullptr);
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  EXPECT_EQ(Text(dlg.m_hWnd, kRuleComparisonIdBase + 0), CWString(u"is in the range"));
                  EXPECT_EQ(Text(dlg.m_hWnd, kRuleValueIdBase + 0), CWString(u"4"));
                  ASSERT_NE(nullptr, ::GetDlgItem(dlg.m_hWnd, kRuleSecondValueIdBase + 0));
                  EXPECT_EQ(Text(dlg.m_hWnd, kRuleSecondValueIdBase + 0), CWString(u"5"));
                  SelectInCombo(dlg.m_hWnd, kRuleComparisonIdBase + 0, u"is");
                  // The second value control is removed, not merely hidden, so a lookup by its id
                  // finds nothing.
                  EXPECT_EQ(nullptr, ::GetDlgItem(dlg.m_hWnd, kRuleSecondValueIdBase + 0));
                  EXPECT_EQ(Compose(dlg), CWString(u"[Rating]=4"));
                  // Going back to a range must create the second control again and leave the 4 in
                  // the first.
                  SelectInCombo(dlg.m_hWnd, kRuleComparisonIdBase + 0, u"is in the range");
                  ASSERT_NE(nullptr, ::GetDlgItem(dlg.m_hWnd, kRuleSecondValueIdBase + 0));
                  EXPECT_EQ(Text(dlg.m_hWnd, kRuleValueIdBase + 0), CWString(u"4"));
              }));
}

TEST_F(SmartlistEditorDlgTest, TheGroupMarksTellWhatTheyDo)
{
    CSmartlistEditorDlg editor(nullptr, u"[Genre]=[Rock] [Genre]=[Pop]", nullptr);
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  const HWND hTip = dlg.GetToolTip();
                  ASSERT_NE(nullptr, hTip);
                  // A tip is looked up by the editor window together with the handle of the mark
                  // control as its id. If no such tool is registered, the buffer stays empty and
                  // the comparison fails.
                  const auto TipOf = [&](int nId) {
                      char16_t szText[256] = {};
                      TTTOOLINFOW info{};
                      info.cbSize = sizeof(info);
                      info.hwnd = dlg.m_hWnd;
                      info.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(dlg.m_hWnd, nId));
                      info.lpszText = szText;
                      ::SendMessageW(hTip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
                      return CWString(szText);
                  };
                  EXPECT_EQ(TipOf(kRuleOpenMarkIdBase + 1), CWString(u"Use '(' to -OR- rules and '[' to -AND- rules"));
                  EXPECT_EQ(TipOf(kRuleCloseMarkIdBase + 1), CWString(u"Use ')' or ']' to group the rules"));
                  // Two rows with an opening and a closing mark each make 4 tips; removing one row
                  // must leave 2.
                  EXPECT_EQ(4, ::SendMessageW(hTip, TTM_GETTOOLCOUNT, 0, 0));
                  Click(dlg.m_hWnd, kRuleRemoveIdBase + 0);
                  EXPECT_EQ(2, ::SendMessageW(hTip, TTM_GETTOOLCOUNT, 0, 0)) << "a removed row takes its tips along";
              }));
}

TEST_F(SmartlistEditorDlgTest, EveryStockRuleOfTheMenuAddsARuleOrAModifierRow)
{
    CStockRulesMenu menu(nullptr);
    std::vector<CWString> astrSearches;
    int nSeparators = 0;
    // Separators are only counted. Each other entry must carry the shared stock search id and its
    // search as data, because the id alone does not tell the entries apart.
    for (int i = 0; i < menu.GetRoot().GetCount(); ++i) {
        const VXMenuItem* pItem = menu.GetRoot().GetItem(i);
        if (pItem->flags & kVXMenuSeparator) {
            ++nSeparators;
            continue;
        }
        EXPECT_EQ(pItem->id, kStockSearchItemId);
        astrSearches.push_back(pItem->dataText);
        if (pItem->text == CWString(u"Audio Only"))
            EXPECT_EQ(pItem->dataText, CWString(u"[Media Type]=[Audio]"));
    }
    // The count is asserted, as the checks further down rely on the list being filled, beginning
    // with its last entry.
    ASSERT_EQ(astrSearches.size(), 15U);
    EXPECT_EQ(nSeparators, 4);
    EXPECT_EQ(astrSearches.back(), CWString(u"~limit=-1,2,[Artist]"));

    CSmartlistEditorDlg editor(nullptr, u"[Genre]=[Rock]", nullptr);
    EXPECT_EQ(0, Run(
                     editor,
                     [&](CSmartlistEditorDlg& dlg) {
                         for (const CWString& strSearch : astrSearches) {
                             // The leading "~" decides the kind of row, the same rule AddStockRule
                             // has to follow.
                             const bool bModifier = strSearch.Left(1) == CWString(u"~");
                             // Both counts are taken afresh for each search, so a wrong row is
                             // reported for the search that caused it and does not disturb the
                             // next.
                             const int nRules = dlg.GetRuleRows()->GetCount();
                             const int nModifiers = dlg.GetModifierRows()->GetCount();
                             dlg.AddStockRule(strSearch);
                             EXPECT_EQ(dlg.GetRuleRows()->GetCount(), nRules + (bModifier ? 0 : 1))
                                 << strSearch.ToUtf8();
                             EXPECT_EQ(dlg.GetModifierRows()->GetCount(), nModifiers + (bModifier ? 1 : 0))
                                 << strSearch.ToUtf8();
                         }
                     },
                     IDCANCEL));
}

TEST_F(SmartlistEditorDlgTest, ImportExportReplacesEveryRow)
{
    // Two modifiers at the start and one in the imported text make it visible whether rows are
    // replaced or merely added.
    CSmartlistEditorDlg editor(nullptr, u"[Genre]=[Rock] ~n=5 ~a", nullptr);
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  // This has to be posted before the click, because the click below returns only
                  // when the import dialog has closed. The task then runs in that dialog's own
                  // loop and finds it by its title.
                  ASSERT_TRUE(PostToUiThread([] {
                      const HWND hImport = ::FindWindowW(nullptr, u"Search Rules Importer / Exporter");
                      ASSERT_NE(nullptr, hImport);
                      EXPECT_EQ(Text(hImport, kRulesTextId), CWString(u"[Genre]=[Rock] ~n=5 ~a"));
                      ::SetDlgItemTextW(hImport, kRulesTextId, u"[Artist]=[Echo] ~sort=Random");
                      Click(hImport, IDOK);
                  }));
                  Click(dlg.m_hWnd, kEditorImportExportId);
                  // One row is left for "~sort"; the rows for "~n=5" and "~a" are gone.
                  EXPECT_EQ(dlg.GetModifierRows()->GetCount(), 1);
              }));
    EXPECT_EQ(editor.GetSearch(), CWString(u"[Artist]=[Echo] ~sort=Random"));
}

TEST_F(SmartlistEditorDlgTest, SmartlistTakesNameSearchAndNotesOnlyWhenTicked)
{
    CPlaylistsExDB& playlists = *GetHVDB()->GetPLDB();
    const int nID = playlists.CreatePlaylistByPath(u"Jazz", PLAYLIST_KIND_SMARTLIST, 0, true, false, nullptr, 0, false);
    ASSERT_NE(nID, 0);
    CRefPtr<CPlaylistEx> spSmartlist = playlists.GetPlaylistByID(nID);
    spSmartlist->SetProperty(u"Search", u"[Genre]=[Jazz]");
    spSmartlist->SetProperty(u"Notes", u"kept");
    {
        // Each editor has its own block, so the first one is destroyed before the second opens on
        // the same smartlist.
        CSmartlistEditorDlg editor(nullptr, spSmartlist);
        EXPECT_EQ(1, Run(editor, [](CSmartlistEditorDlg& dlg) {
                      EXPECT_EQ(Text(dlg.m_hWnd, kEditorNameId), CWString(u"Jazz"));
                      // The notes box is not ticked in this run, so OK must store the longer
                      // search and leave the notes as they were.
                      dlg.AddStockRule(u"~n=10");
                  }));
    }
    EXPECT_EQ(spSmartlist->GetProperties().GetString(u"Search"), CWString(u"[Genre]=[Jazz] ~n=10"));
    EXPECT_EQ(spSmartlist->GetProperties().GetString(u"Notes"), CWString(u"kept"));
    {
        CSmartlistEditorDlg editor(nullptr, spSmartlist);
        EXPECT_EQ(1, Run(editor, [](CSmartlistEditorDlg& dlg) {
                      // Ticking the box lets OK write the notes as well. The new text is not fixed
                      // here, only that it replaced "kept".
                      Click(dlg.m_hWnd, kEditorNotesBoxId);
                      ::SetDlgItemTextW(dlg.m_hWnd, kEditorNameId, u"Cool Jazz");
                  }));
    }
    EXPECT_EQ(spSmartlist->GetName(), CWString(u"Cool Jazz"));
    EXPECT_NE(spSmartlist->GetProperties().GetString(u"Notes"), CWString(u"kept"));
    // The tick is remembered in the preferences as 1.
    EXPECT_EQ(g_PreferencesKey.ReadInt(kSmartlistEditorNotesSetting, 0), 1);
    // The placement was stored whole.
    WINDOWPLACEMENT placement{};
    // A WINDOWPLACEMENT takes 44 bytes: three 4-byte numbers, two points of 8 and a rectangle of
    // 16. A shorter result would mean it was cut when stored.
    EXPECT_EQ(g_PreferencesKey.ReadBinary(kSmartlistEditorPlacementSetting, &placement, sizeof(placement)), 44);
}

TEST_F(SmartlistEditorDlgTest, PlaylistSuggestionsLeaveOutTheEditedSmartlist)
{
    CPlaylistsExDB& playlists = *GetHVDB()->GetPLDB();
    const int nRoad = playlists.CreatePlaylistByPath(u"Road", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 0,
                                                     false);
    const int nJazz = playlists.CreatePlaylistByPath(u"Jazz", PLAYLIST_KIND_SMARTLIST, 0, true, false, nullptr, 0,
                                                     false);
    CRefPtr<CPlaylistEx> spSmartlist = playlists.GetPlaylistByID(nJazz);
    // The search names the other playlist by its id, so the row has to turn the number back into
    // the name "Road".
    spSmartlist->SetProperty(u"Search", CWString::FormatNew(u"playlistid=%d", nRoad));
    CSmartlistEditorDlg editor(nullptr, spSmartlist);
    std::vector<CWString> aChoices;
    EXPECT_EQ(0, Run(
                     editor,
                     [&](CSmartlistEditorDlg& dlg) {
                         EXPECT_EQ(Text(dlg.m_hWnd, kRuleComparisonIdBase), CWString(u"is any"));
                         // The suggestions are asked for when the list drops down, so that
                         // notification is sent by hand before the entries are counted.
                         const HWND hValue = ::GetDlgItem(dlg.m_hWnd, kRuleValueIdBase);
                         ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(WORD(kRuleValueIdBase), WORD(CBN_DROPDOWN)),
                                        reinterpret_cast<LPARAM>(hValue));
                         const int nCount = int(::SendMessageW(hValue, CB_GETCOUNT, 0, 0));
                         for (int i = 0; i < nCount; ++i) {
                             char16_t szText[256] = {};
                             ::SendMessageW(hValue, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(szText));
                             aChoices.emplace_back(szText);
                         }
                         EXPECT_EQ(Text(dlg.m_hWnd, kRuleValueIdBase), CWString(u"Road"));
                     },
                     IDCANCEL));
    // "Jazz" exists in the same database but is the smartlist being edited, and offering it would
    // let the list refer to itself.
    EXPECT_EQ(aChoices, std::vector<CWString>{CWString(u"Road")});
}

TEST_F(SmartlistEditorDlgTest, TabWalksThroughTheRows)
{
    CSmartlistEditorDlg editor(nullptr, u"[Genre]=[Rock]", nullptr);
    HWND hFocus = nullptr;
    HWND hName = nullptr;
    EXPECT_EQ(1, Run(editor, [&](CSmartlistEditorDlg& dlg) {
                  hName = ::GetDlgItem(dlg.m_hWnd, kEditorNameId);
                  ::SetFocus(hName);
                  // The key message is built by hand and given straight to the dialog handling of
                  // the container, the top window whose loop would normally see it.
                  MSG msg{};
                  msg.hwnd = hName;
                  msg.message = WM_KEYDOWN;
                  msg.wParam = VK_TAB;
                  EXPECT_TRUE(::IsDialogMessageW(::GetParent(dlg.m_hWnd), &msg));
                  hFocus = ::GetFocus();
                  // The focus must land on a direct child of the editor, so Tab goes into the
                  // editor's controls and not only around the container.
                  EXPECT_EQ(::GetParent(hFocus), dlg.m_hWnd);
              }));
    EXPECT_NE(hFocus, hName);
}

TEST_F(SmartlistEditorDlgTest, ContainerHoldsResizingToTheWidth)
{
    // The last two sizes are the smallest allowed ones: the 250 returns below as the minimum track
    // width.
    CContainerDlg container(nullptr, nullptr, 300, 200, 250, 200, kContainerWidthOnly, kContainerFrameNone);
    // HTBORDER is the answer for an edge that cannot be dragged. The corner is refused as a whole,
    // because it would change the height along with the width.
    EXPECT_EQ(container.AdjustHitTest(HTTOP), HTBORDER);
    EXPECT_EQ(container.AdjustHitTest(HTBOTTOMRIGHT), HTBORDER);
    EXPECT_EQ(container.AdjustHitTest(HTLEFT), HTLEFT);
    CContainerDlg heightOnly(nullptr, nullptr, 300, 200, 250, 200, kContainerHeightOnly, kContainerFrameNone);
    EXPECT_EQ(heightOnly.AdjustHitTest(HTRIGHT), HTBORDER);
    EXPECT_EQ(heightOnly.AdjustHitTest(HTBOTTOM), HTBOTTOM);
    // Before the dialog exists a position is only remembered.
    EXPECT_TRUE(container.SetWindowPos(nullptr, 40, 50, 0, 0, SWP_NOSIZE));
    // The limits can be asked for without a window, as they come from the sizes given to the
    // constructor.
    MINMAXINFO info{};
    container.GetTrackLimits(info);
    EXPECT_EQ(info.ptMinTrackSize.x, 250);
}

} // namespace

namespace {

// The editor open over the container dialog of this title.
CSmartlistEditorDlg* FindEditor(const char16_t* pszTitle)
{
    const HWND hContainer = ::FindWindowW(nullptr, pszTitle);
    // The editor is taken to be the first child window of the container.
    const HWND hEditor = hContainer ? ::GetWindow(hContainer, GW_CHILD) : nullptr;
    // The permanent lookup makes no temporary wrapper for an unknown handle, and the cast gives
    // null if the child is some other window, so callers can test for one value.
    return hEditor ? dynamic_cast<CSmartlistEditorDlg*>(CWnd::FromHandlePermanent(hEditor)) : nullptr;
}

TEST_F(SmartlistEditorDlgTest, ImportCancelledLeavesTheRows)
{
    CSmartlistEditorDlg editor(nullptr, u"[Genre]=[Rock] ~n=5", nullptr);
    EXPECT_EQ(1, Run(editor, [](CSmartlistEditorDlg& dlg) {
                  // The text is changed before Cancel, so rows read from the import dialog after a
                  // cancel would show up in the result.
                  ASSERT_TRUE(PostToUiThread([] {
                      const HWND hImport = ::FindWindowW(nullptr, u"Search Rules Importer / Exporter");
                      ASSERT_NE(nullptr, hImport);
                      ::SetDlgItemTextW(hImport, kRulesTextId, u"[Artist]=[Echo]");
                      Click(hImport, IDCANCEL);
                  }));
                  Click(dlg.m_hWnd, kEditorImportExportId);
              }));
    // Run closes the editor with OK, so this is the search composed from the rows and not just the
    // text it was opened with.
    EXPECT_EQ(editor.GetSearch(), CWString(u"[Genre]=[Rock] ~n=5"));
}

TEST_F(SmartlistEditorDlgTest, RadioFilesAreStoredOnlyWhenTheEditorIsConfirmed)
{
    struct SCase {
        const char16_t* pszStored;
        int nButton;
        const char16_t* pszAdded; // a stock rule added in the editor, or none
        const char16_t* pszExpected;
    };
    // The first two cases differ only in the closing button, so the stored result depends on that
    // alone.
    const SCase kCases[] = {
        {u"[Genre]=[Rock]", IDCANCEL, u"~n=3", u"[Genre]=[Rock]"},
        {u"[Genre]=[Rock]", IDOK, u"~n=3", u"[Genre]=[Rock] ~n=3"},
        // Nothing stored: one empty row, which confirmed unchanged stores nothing.
        {u"", IDOK, nullptr, u""},
    };
    CRadio radio(GetHVDB());
    for (const SCase& c : kCases) {
        // The search is stored before the dialog opens, so each case starts from its own text and
        // not from the result of the one before.
        radio.SetRadioSearch(c.pszStored);
        size_t nRows = 0;
        // Two loops are nested here. The outer task runs in the radio dialog and posts the inner
        // one before its click opens the editor, whose loop then runs it. Captured references
        // hold, since both dialogs close within this pass.
        ASSERT_TRUE(PostToUiThread([&c, &nRows] {
            const HWND hRadio = ::FindWindowW(nullptr, u"Radio");
            ASSERT_NE(nullptr, hRadio);
            ASSERT_TRUE(PostToUiThread([&c, &nRows] {
                CSmartlistEditorDlg* pEditor = FindEditor(u"Edit Search");
                ASSERT_NE(nullptr, pEditor);
                // The count is copied out now, as the rows cannot be asked once the editor has
                // closed.
                nRows = pEditor->GetRuleRows() ? size_t(pEditor->GetRuleRows()->GetCount()) : 0;
                if (c.pszAdded)
                    pEditor->AddStockRule(c.pszAdded);
                Click(pEditor->m_hWnd, c.nButton);
            }));
            // This returns after the inner task has closed the editor; only then is the radio
            // dialog cancelled.
            Click(hRadio, kEditRadioFilesId);
            Click(hRadio, IDCANCEL);
        }));
        CAutomaticPlaylistDlg dialog;
        // The radio dialog is cancelled in all three cases, yet the second expects a changed
        // search: the editor's OK stores it, not the radio dialog's own button.
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_EQ(radio.GetRadioSearch(), CWString(c.pszExpected)) << CWString(c.pszStored).ToUtf8();
        if (!*c.pszStored)
            EXPECT_EQ(nRows, 1u) << "an empty search opens on one empty row";
    }
}

} // namespace
