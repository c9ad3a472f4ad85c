// The view options: "Size" and "Spacing" texts are read as two clamped numbers or fall back to
// the defaults; the dialog is a column of 280 pixels per part with 24 between; a library place
// offers its layout, tree and advanced rows, any other place only the saved views; a category
// mode starts at "Top" and switching stores what was typed there first; what the
// rows change reaches the place live and Cancel puts back exactly what was captured.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../../framework/kit/KitStepRunner.h"
#include "core/NumberText.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "LibraryViewTestSupport.h"
#include "platform/com/Bstr.h"
#include "platform/dialogs/CommonDialogsFileModel.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Compositor.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "system/files/TextFile.h"
#include "system/tools/Image.h"
#include "system/window/MessagePump.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/kit/UniversalEdit.h"
#include "ui/framework/lists/ListEditor.h"
#include "ui/framework/lists/PropertyList.h"
#include "ui/main/editors/ExpressionEdit.h"
#include "ui/main/editors/SavedViewPreview.h"
#include "ui/main/editors/SavedViewSettings.h"
#include "ui/main/editors/ViewTemplatesDlg.h"
#include "ui/main/libraryview/SaveViewDlg.h"
#include "ui/main/libraryview/ViewModes.h"
#include "ui/main/libraryview/ViewOptions.h"
#include "ui/main/panes/PaneMenuSection.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/ListEditors.h"

namespace libraryview_test {
namespace {

TEST(ViewOptionsPairTest, TwoNumbersAreClampedAnythingElseGivesTheDefaults)
{
    // One text with the range it is read in and the two numbers expected from it.
    struct SCase {
        const char16_t* pszText;
        int nMinimum, nMaximum, nX, nY;
    };
    // Each number is clamped by itself: in "200 x 20000" the 200 stays and 20000 becomes 10000.
    // The x may be a capital and needs no spaces. A missing second number, a third one or a number
    // too large for an int gives both defaults, so "12 x" yields 160 and -1 and not a 12.
    const SCase aCases[] = {
        {u"200 x 20000", -10000, 10000, 200, 10000},
        {u"-20000x5", -10000, 10000, -10000, 5},
        {u"garbage", -10000, 10000, 160, -1},
        {u"", -10000, 10000, 160, -1},
        {u"1 x 2 x 3", -10000, 10000, 160, -1},
        {u"12 x", -10000, 10000, 160, -1},
        {u"99999999999999 x 1", -10000, 10000, 160, -1},
        {u"600 X -3", 0, 500, 500, 0},
    };
    for (const SCase& c : aCases) {
        // The sign of the minimum tells the two kinds of range apart: those from -10000 use the
        // defaults 160 and -1, the one from 0 to 500 uses 0 and 0. "600 X -3" still gives 500,
        // which shows clamping and not the default.
        const int nDefaultX = c.nMinimum < 0 ? 160 : 0;
        const int nDefaultY = c.nMinimum < 0 ? -1 : 0;
        const auto [nX, nY] = ParseViewOptionsPair(c.pszText, c.nMinimum, c.nMaximum, nDefaultX, nDefaultY);
        // EXPECT lets the loop go on after a mismatch, so the text is added to the message to tell
        // which case failed.
        EXPECT_EQ(c.nX, nX) << CWString(c.pszText).ToUtf8();
        EXPECT_EQ(c.nY, nY) << CWString(c.pszText).ToUtf8();
    }
}

TEST(ViewOptionsPairTest, DialogWidthGrowsByColumnAndGap)
{
    // The width is n columns plus n - 1 gaps: 2 x 280 + 24 = 584, and 3 x 280 + 2 x 24 = 888. The
    // dialogs created below use the 888 of three columns.
    EXPECT_EQ(280, ViewOptionsDialogWidth(1));
    EXPECT_EQ(584, ViewOptionsDialogWidth(2));
    EXPECT_EQ(888, ViewOptionsDialogWidth(3));
}

// A place of another kind than the library's.
class COtherPlace final : public CHVViewInfo {
public:
    // The Explorer kind is what makes the view options leave out the library rows and a library's
    // saved view refuse to apply.
    COtherPlace() : CHVViewInfo(eViewKindExplorer) {}
};

// Gives each test one library place with two categories and a loose property list. Tests of the
// model fill, change and read that list directly, without a dialog; the others create the dialog
// on the same place.
class ViewOptionsTest : public CLibraryViewTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because adding the song and the scheme needs its library.
        CLibraryViewTest::SetUp();
        AddSong(u"One", u"Abba", u"Arrival");
        m_nScheme = AddScheme(u"Music", {u"Artist", u"Album"});
        m_spPlace = std::make_unique<CHVLibraryViewInfo>(m_nScheme);
        m_spRows = MakeVXWnd<VXPropertyList>();
    }
    CWString Row(const char16_t* pszPath) const
    {
        CWString strValue;
        return m_spRows->GetRowValueText(pszPath, strValue) ? strValue : CWString(u"<none>");
    }
    // What a fresh load of the place reads.
    std::vector<CWString> Stored(CHVViewInfo& place)
    {
        // New settings are loaded on each call, so changes still held in a model are not seen,
        // just those that reached the place. The order is fixed, as tests index it: 0 and 1 are
        // the thumbnail size, then list mode, lock, tree browsing and fanned thumbnails.
        CViewSettings settings;
        settings.Load(&place, false);
        CListSettings& files = settings.GetListSettings(kListSettingsFiles);
        // A place may have no scheme. The two scheme values are then empty strings, so the result
        // keeps its six entries.
        CBrowserScheme* pScheme = settings.GetSchemeCopy();
        return {files.GetValue(u"Thumbnail Size X"),
                files.GetValue(u"Thumbnail Size Y"),
                IntToText(files.GetListMode()),
                pScheme ? pScheme->GetProperties().GetString(u"Locked") : CWString(),
                pScheme ? pScheme->GetProperties().GetString(kSchemePopulateTree) : CWString(),
                settings.GetLibrarySettings().GetString(u"Show Fanned Thumbnails")};
    }

    int m_nScheme = 0;
    std::unique_ptr<CHVLibraryViewInfo> m_spPlace;
    VXWndPtr<VXPropertyList> m_spRows;
};

// Follows row texts through the model into the place: filling shows what is stored, reading parses
// and clamps, and applying writes it out.
TEST_F(ViewOptionsTest, ALibraryPlaceOffersItsTreeRowsAndTheSizeIsStoredClamped)
{
    CViewOptionsModel model;
    ASSERT_TRUE(model.Capture(m_spPlace.get()));
    // Set in the model before the rows are filled, because the thumbnail rows are the ones changed
    // below.
    model.GetLocationList().SetListMode(kListModeThumbnails);
    model.FillRows(*m_spRows);
    EXPECT_EQ(u"0", Row(u"Tree\\Image"));
    // The row holds the number of a choice while the scheme holds a sort mode: choice 0 goes with
    // 2000, and choice 2, set below, with 3000.
    EXPECT_EQ(u"0", Row(u"Tree\\Position")) << "2000 is Automatic";
    EXPECT_EQ(u"1", Row(u"Tree\\Support tree browsing"));
    EXPECT_EQ(u"0", Row(u"Advanced\\Lock view"));
    EXPECT_NE(u"<none>", Row(u"Saved Views\\Save this view..."));

    m_spRows->SetRowValueText(u"Thumbnails\\Size", u"200 x 20000", 0);
    // "wide" is not a pair of numbers, so the spacing falls back to its default of 0.
    m_spRows->SetRowValueText(u"Thumbnails\\Spacing", u"wide", 0);
    m_spRows->SetRowValueText(u"Tree\\Position", u"2", 0);
    // ReadRows only takes the texts into the model. ApplyLive then stores them in the place, and
    // without it Stored would still return the old values.
    model.ReadRows(*m_spRows);
    model.ApplyLive();
    const std::vector<CWString> astrStored = Stored(*m_spPlace);
    EXPECT_EQ(u"200", astrStored[0]);
    EXPECT_EQ(u"10000", astrStored[1]);
    // Asked of the model because Stored does not include the spacing.
    EXPECT_EQ(u"0", model.GetLocationList().GetValue(u"Thumbnail Spacing X"));
    EXPECT_EQ(3000, model.GetSettings().GetSchemeCopy()->GetProperties().GetInt(kSchemeSortMode, 0));

    // Unreadable text does not keep the last good size: 200 x 10000 is replaced by the defaults
    // 160 and -1. Nothing is applied after this, so the model is what is checked.
    m_spRows->SetRowValueText(u"Thumbnails\\Size", u"garbage", 0);
    model.ReadRows(*m_spRows);
    EXPECT_EQ(u"160", model.GetLocationList().GetValue(u"Thumbnail Size X"));
    EXPECT_EQ(u"-1", model.GetLocationList().GetValue(u"Thumbnail Size Y"));
}

TEST_F(ViewOptionsTest, AnotherPlaceShowsOnlyTheSavedViews)
{
    COtherPlace place;
    CViewOptionsModel model;
    ASSERT_TRUE(model.Capture(&place));
    EXPECT_FALSE(model.IsTwoPart());
    // Details mode is chosen before filling for two reasons: it brings in the columns list counted
    // at the end, and it leaves no cause for thumbnail rows.
    model.GetLocationList().SetListMode(kListModeDetails);
    model.FillRows(*m_spRows);
    for (const char16_t* pszPath : {u"Tree\\Image", u"Advanced\\Lock view", u"View Details\\Panes", u"Thumbnails\\Size",
                                    u"Thumbnails\\Show as fanned"})
        EXPECT_EQ(u"<none>", Row(pszPath)) << CWString(pszPath).ToUtf8();
    EXPECT_NE(u"<none>", Row(u"Saved Views\\Load a view..."));
    EXPECT_NE(u"<none>", Row(u"Saved Views\\Save this view..."));
    EXPECT_EQ(3, model.GetColumnCount(*m_spRows)) << "the columns list applies in details mode";
}

TEST_F(ViewOptionsTest, CancelAfterLiveChangesPutsBackWhatWasCaptured)
{
    // Read before the model captures anything, so the last comparison rests on the place itself
    // and not on the model's own record.
    const std::vector<CWString> astrBefore = Stored(*m_spPlace);
    CViewOptionsModel model;
    ASSERT_TRUE(model.Capture(m_spPlace.get()));
    model.GetLocationList().SetListMode(kListModeThumbnails);
    model.FillRows(*m_spRows);
    m_spRows->SetRowValueText(u"Thumbnails\\Size", u"300 x 200", 0);
    m_spRows->SetRowValueText(u"Thumbnails\\Show as fanned", u"1", 0);
    m_spRows->SetRowValueText(u"Advanced\\Lock view", u"1", 0);
    m_spRows->SetRowValueText(u"Tree\\Support tree browsing", u"0", 0);
    model.ReadRows(*m_spRows);
    model.ApplyLive();
    // Guards the final check: if nothing had reached the place, the comparison after Restore would
    // hold even with a Restore that did nothing.
    ASSERT_NE(astrBefore, Stored(*m_spPlace)) << "the changes reached the place";
    // A second round of changes, 90 x 90 over 300 x 200. Restore has to return to the captured
    // state and not to the previous live change.
    model.FillRows(*m_spRows);
    m_spRows->SetRowValueText(u"Thumbnails\\Size", u"90 x 90", 0);
    model.ReadRows(*m_spRows);
    model.ApplyLive();

    model.Restore();
    EXPECT_EQ(astrBefore, Stored(*m_spPlace));
}

TEST_F(ViewOptionsTest, ACategoryModeStartsAtTopAndSwitchingKeepsWhatWasTypedThere)
{
    {
        // The first model lives in its own block. It leaves the place in a category mode and is
        // gone before the second model captures that place afresh.
        CViewOptionsModel model;
        ASSERT_TRUE(model.Capture(m_spPlace.get()));
        int nList = kListSettingsFiles;
        const SViewAsEntries entries = BuildViewAsEntries(model.GetSettings(), nList);
        // Tries the entries in turn and stops at the first that gives a category mode, so the test
        // does not depend on where such entries stand in the list.
        for (int i = 0; i < entries.aValues.GetCount() && !IsCategoryMode(model.GetSettings()); ++i)
            SetViewAs(model.GetSettings(), nList, entries.aValues[i]);
        ASSERT_TRUE(IsCategoryMode(model.GetSettings()));
        // Stores the mode for good, so that the next Capture finds it in the place.
        model.ApplyForGood();
    }
    CViewOptionsModel model;
    ASSERT_TRUE(model.Capture(m_spPlace.get()));
    // A category mode has two parts with settings of their own, and location 1 or 2 says which one
    // the rows show.
    ASSERT_TRUE(model.IsTwoPart());
    EXPECT_EQ(1, model.GetLocation()) << "Top";
    model.FillRows(*m_spRows);
    EXPECT_NE(u"<none>", Row(u"View Details\\Display an alphabet"));
    // The value is put into the row only. No ReadRows follows, so SwitchLocation itself must read
    // the rows before it moves on.
    m_spRows->SetRowValueText(u"View Details\\Display an alphabet", u"1", 0);
    model.SwitchLocation(2, *m_spRows);
    EXPECT_EQ(2, model.GetLocation()) << "Bottom";
    EXPECT_EQ(1, model.GetSettings().GetLibrarySettings().GetInt(u"Show Alphabet", 0));
    // Loaded anew to show that the switch also stored the value in the place, beyond changing the
    // model checked above.
    CViewSettings stored;
    stored.Load(m_spPlace.get(), false);
    EXPECT_EQ(1, stored.GetLibrarySettings().GetInt(u"Show Alphabet", 0)) << "applied before the switch";
}

TEST_F(ViewOptionsTest, TheViewAsBoxOpensAMenuOfTheModesAndTheChosenOneIsShownAndApplied)
{
    auto spDialog = MakeVXWnd<CViewOptionsDlg>();
    // The model captures the place before the window is created, so the controls have settings to
    // show from the start.
    ASSERT_TRUE(spDialog->GetModel().Capture(m_spPlace.get()));
    ASSERT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(888, 400)));
    // The control is looked up by its ID and cast from its registered window object; a missing or
    // different control gives null and stops the test below.
    auto* pViewAs = dynamic_cast<VXComboBox*>(
        VXWndRef::FromHwnd(::GetDlgItem(spDialog->GetHwnd(), CViewOptionsDlg::c_nViewAsId)).GetRegisteredWnd());
    ASSERT_NE(nullptr, pViewAs);
    int nList = kListSettingsFiles;
    const SViewAsEntries entries = BuildViewAsEntries(spDialog->GetModel().GetSettings(), nList);
    // Two entries are needed because a mode other than the current one is chosen later.
    ASSERT_GE(entries.aTexts.GetCount(), 2);
    ASSERT_GE(entries.nCurrent, 0);
    EXPECT_EQ(entries.aTexts[entries.nCurrent], pViewAs->GetSelectionText()) << "the box names the current mode";

    // Opening the box shows a menu at it, the current mode checked, instead of a list.
    CKitStepRunner runner(Clock());
    int nChecked = 0;
    int nItems = 0;
    // Queued before the box is opened, to run while the menu is up. The step closes the menu
    // itself so that ShowDropDown can return.
    runner.Add([&] {
        VXMenu* pMenu = VXMenu::GetCurrentMenu();
        // A failed ASSERT leaves only this lambda and not the test, so the checks after the runner
        // has finished still run.
        ASSERT_NE(nullptr, pMenu);
        for (int i = 0; i < pMenu->GetRoot()->GetCount(); ++i) {
            const VXMenuItem* pItem = pMenu->GetRoot()->GetItem(i);
            // Items that cannot be selected, such as separators, are not counted, so the count
            // shows that there are real choices.
            nItems += pItem && pItem->IsSelectable() ? 1 : 0;
            nChecked += pItem && (pItem->flags & kVXMenuChecked) ? 1 : 0;
        }
        pMenu->Dismiss(false);
    });
    runner.Start();
    (void)pViewAs->ShowDropDown(true, -1);
    EXPECT_TRUE(runner.IsDone()) << "the menu was open";
    EXPECT_GT(nItems, 0);
    EXPECT_EQ(1, nChecked);

    // A chosen mode is stored, applied to the view and shown in the box.
    const int nOther = entries.nCurrent == 0 ? 1 : 0;
    // Hands over the entry's value directly, as the menu above was closed without a choice. nOther
    // is 1 when the current mode is 0, and otherwise 0.
    spDialog->RunDropChoice(CViewOptionsDlg::c_nViewAsId, 1, entries.aValues[nOther]);
    EXPECT_EQ(entries.aTexts[nOther], pViewAs->GetSelectionText());
    CViewSettings stored;
    stored.Load(m_spPlace.get(), false);
    // The entries are built again from freshly loaded settings, so the current mark comes from
    // what the place now stores.
    EXPECT_EQ(BuildViewAsEntries(stored, nList).nCurrent, nOther) << "applied live";
    spDialog->OnCancel();
}

// Confirms a library field category of the given name.
class CFieldEditor final : public ICategoryEditor {
public:
    // The database is kept as a plain pointer that this class does not own, so it has to outlive
    // the editor.
    CFieldEditor(HVDB* pDatabase, CWString strField) : m_pDatabase(pDatabase), m_strField(std::move(strField)) {}
    // Returns 1, the result of OK, at once and without a window, so the caller goes on to ask for
    // the category.
    int DoModal() override { return 1; }
    // Makes a new category on each call and passes its ownership to the caller.
    std::unique_ptr<CBrowserCategory> GetCategory() const override
    {
        return std::make_unique<CBrowserCategory>(m_pDatabase, BROWSER_CATEGORY_FIELD, m_strField, CWString(), false,
                                                  3);
    }

private:
    HVDB* m_pDatabase;
    CWString m_strField;
};

// Runs the list's commands one after another on the same scheme, each starting from the order the
// last one left, and compares the stored fields after every step.
TEST_F(ViewOptionsTest, TheCategoryListAddsEditsMovesRemovesAndTakesPresetsLive)
{
    std::vector<CWString> astrEdited;
    // Takes the place of the real category dialog. A null category means a new one is being added.
    // Adding gives Genre and editing gives Year, so the stored fields tell which path was taken.
    // The lambda refers to the local astrEdited and must not outlive it.
    SetCategoryEditorMaker([&astrEdited](HVDB* pDatabase, const CBrowserCategory* pCategory, uint32_t) {
        astrEdited.push_back(pCategory ? pCategory->GetField() : CWString(u"(new)"));
        return std::make_unique<CFieldEditor>(pDatabase, pCategory ? u"Year" : u"Genre");
    });
    auto spDialog = MakeVXWnd<CViewOptionsDlg>();
    ASSERT_TRUE(spDialog->GetModel().Capture(m_spPlace.get()));
    ASSERT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(888, 400)));
    VXListEditor* pCategories = spDialog->GetCategoriesEditor();
    ASSERT_NE(nullptr, pCategories);
    // Loads the place anew on each call, so a change counts only once it has been applied live.
    const auto stored = [this] {
        CViewSettings settings;
        settings.Load(m_spPlace.get(), false);
        std::vector<CWString> aFields;
        for (const CBrowserCategory* pCategory : settings.GetSchemeCopy()->GetCategories())
            aFields.push_back(pCategory->GetField());
        return aFields;
    };
    // Selects a row and runs a command by its caption, as pressing the button would. The list is
    // refilled first so that the selection refers to the current order.
    const auto run = [&](int nSelect, const char16_t* pszCommand) {
        pCategories->FillList(1, nSelect);
        pCategories->ExecuteCommand(pszCommand, VXRect());
    };

    run(0, u"Add...");
    EXPECT_EQ((std::vector<CWString>{u"Artist", u"Genre", u"Album"}), stored()) << "inserted after the selection, live";
    // Row 1 is the Genre just added; editing puts Year in the same position. Row 2, Album, then
    // moves up above it, and removing row 0 takes Artist away.
    run(1, u"Edit...");
    EXPECT_EQ((std::vector<CWString>{u"Artist", u"Year", u"Album"}), stored());
    run(2, u"Move Up");
    EXPECT_EQ((std::vector<CWString>{u"Artist", u"Album", u"Year"}), stored());
    run(0, u"Remove");
    EXPECT_EQ((std::vector<CWString>{u"Album", u"Year"}), stored());
    // The editor was asked for twice, once for the new category and once for Genre. Moving and
    // removing do not open it.
    EXPECT_EQ((std::vector<CWString>{u"(new)", u"Genre"}), astrEdited);

    // The preset menu: "Calendar" replaces the categories.
    SetViewSettingsMenuTracker([](VXMenu& menu, const VXRect&) -> VXMenuItem* {
        // Stands in for showing the menu: the item returned is the one taken as chosen. Null, when
        // "Calendar" is not found, means no choice.
        VXMenuLevel* pRoot = menu.GetRoot();
        for (int i = 0; pRoot && i < pRoot->GetCount(); ++i)
            if (pRoot->GetItem(i)->text == u"Calendar")
                return pRoot->GetItem(i);
        return nullptr;
    });
    run(0, u"Preset");
    // Both hooks outlive the dialog unless they are reset, and the category one still refers to a
    // local vector of this test.
    SetViewSettingsMenuTracker({});
    SetCategoryEditorMaker({});
    EXPECT_EQ((std::vector<CWString>{u"Date (year)", u"Date (month)", u"Date (day)"}), stored());
    spDialog->OnCancel();
    // One cancel undoes all the live steps together, the preset included, and returns to the
    // scheme as it was captured.
    EXPECT_EQ((std::vector<CWString>{u"Artist", u"Album"}), stored()) << "Cancel puts the scheme back";
}

TEST_F(ViewOptionsTest, TheThumbnailTextIsEditedInAMultiLineExpressionEdit)
{
    {
        // The place gets thumbnail mode and its text before the dialog exists, since the dialog
        // works on what it captures from there.
        CViewSettings settings;
        settings.Load(m_spPlace.get(), false);
        settings.GetListSettings(kListSettingsFiles).SetListMode(kListModeThumbnails);
        settings.GetListSettings(kListSettingsFiles).SetValue(u"Thumbnail Text", u"[Album]");
        (void)settings.Apply(m_spPlace.get(), false, false);
    }
    auto spDialog = MakeVXWnd<CViewOptionsDlg>();
    ASSERT_TRUE(spDialog->GetModel().Capture(m_spPlace.get()));
    ASSERT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(888, 400)));
    ASSERT_TRUE(spDialog->GetModel().ThumbnailsApply());
    // Sends the notice that the property list gives when a row's editor is about to open. Text
    // comes last, so the editor examined afterwards is the one made for that row and not for Size.
    for (const char16_t* pszPath : {u"Thumbnails\\Size", u"Thumbnails\\Text"}) {
        BSTR bstrPath = SysAllocString(pszPath);
        // The call is direct and returns when the notice has been handled. The path stays owned by
        // this loop, which frees it afterwards.
        spDialog->WindowProc(WM_VX_PROPERTYNOTIFY, kVXPropertyNoticeEditorOpening, reinterpret_cast<LPARAM>(bstrPath));
        SysFreeString(bstrPath);
    }
    VXEditFrame* pEditor = spDialog->GetRows().customEditor.get();
    ASSERT_NE(nullptr, pEditor) << "the Text row has its own editor";
    // Kind 1 is the multi-line frame. It has to hold an expression edit and start with the stored
    // text.
    EXPECT_EQ(1, pEditor->GetKind()) << "multi-line";
    EXPECT_NE(nullptr, dynamic_cast<CExpressionEdit*>(pEditor->GetEdit()));
    EXPECT_EQ(u"[Album]", pEditor->GetValueText());
}

TEST_F(ViewOptionsTest, TheThumbnailTextEditorStaysOpenWhileItsMenuInsertsAField)
{
    {
        // Stored first, so that the Text row opens with "[Album]" in it.
        CViewSettings settings;
        settings.Load(m_spPlace.get(), false);
        settings.GetListSettings(kListSettingsFiles).SetListMode(kListModeThumbnails);
        settings.GetListSettings(kListSettingsFiles).SetValue(u"Thumbnail Text", u"[Album]");
        (void)settings.Apply(m_spPlace.get(), false, false);
    }
    auto spDialog = MakeVXWnd<CViewOptionsDlg>();
    ASSERT_TRUE(spDialog->GetModel().Capture(m_spPlace.get()));
    ASSERT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(888, 400)));
    ::ShowWindow(spDialog->GetHwnd(), SW_SHOW);
    VXPropertyList& rows = spDialog->GetRows();
    VXViewItem* pText = rows.FindRowByPath(u"Thumbnails\\Text");
    ASSERT_NE(nullptr, pText);
    ASSERT_TRUE(rows.BeginEditItem(pText, 1, 0));
    // The frame's address is kept to tell later whether this same editor is still the open one.
    VXEditFrame* pFrame = rows.GetEditor();
    ASSERT_NE(nullptr, pFrame);
    auto* pEdit = dynamic_cast<CExpressionEdit*>(pFrame->GetEdit());
    ASSERT_NE(nullptr, pEdit);
    ::SetFocus(pEdit->GetHwnd());
    // With the caret at the end and nothing selected, the inserted field follows "[Album]" and
    // does not replace it.
    pEdit->SetSelectionPos(pEdit->GetTextEnd(), kVXEditMoveBoth);

    // The menu takes the keys while it is open; the editor must not take that for leaving.
    CKitStepRunner runner(Clock());
    // Closes the menu without choosing anything, because the point here is what happens to the
    // focus while the menu is up.
    runner.Add([] {
        VXMenu* pMenu = VXMenu::GetCurrentMenu();
        ASSERT_NE(nullptr, pMenu);
        pMenu->Dismiss(false);
    });
    runner.Start();
    RECT rc{};
    ::GetWindowRect(pEdit->GetHwnd(), &rc);
    // The menu is opened 4 pixels inside the edit's corner, in screen coordinates.
    pEdit->ShowContextMenu(VXPoint(rc.left + 4, rc.top + 4));
    EXPECT_TRUE(runner.IsDone());
    // An ASSERT because pEdit is used next, and it would point to a destroyed window if the editor
    // had closed.
    ASSERT_EQ(pFrame, rows.GetEditor()) << "the editor is still open after its menu";
    // The choice is made directly, as the menu was dismissed; the edit must still accept the field
    // at its caret.
    pEdit->RunMenuChoice(kExpressionMenuField, u"[Artist]");
    EXPECT_EQ(u"[Album][Artist]", pEdit->GetText(0));
    spDialog->OnCancel();
}

// Carries one saved view through its text form into two targets, an existing library view and a
// newly added one, and then offers it to a place of another kind.
TEST_F(ViewOptionsTest, ASavedViewCarriesListsLayoutAndCategoriesToAnotherLibraryView)
{
    CViewSettings source;
    source.Load(m_spPlace.get(), false);
    source.GetListSettings(kListSettingsFiles).SetValue(u"Thumbnail Size X", u"222");
    source.GetLibrarySettings().SetInt(u"Show Alphabet", 1);
    // Goes through text and back, so what the target receives is what a file would hold and not
    // the source objects.
    const CWString strText = WriteSavedViewText(SavedViewFromSettings(source, *m_spPlace, u"Wide", u"Big pictures"));

    CSavedView view;
    ASSERT_TRUE(ReadSavedViewText(strText, GetHVDB(), view));
    EXPECT_EQ(u"Wide", view.strName);
    // Has one category where the source has two, so the count and first field checked below can
    // only come from the saved view.
    const int nOther = AddScheme(u"Other", {u"Genre"});
    CHVLibraryViewInfo other(nOther);
    CViewSettings target;
    target.Load(&other, true);
    // This changes the settings in memory; the Apply after it stores them in the other place.
    ASSERT_TRUE(ApplySavedViewToSettings(view, target, other));
    (void)target.Apply(&other, false, false);

    CViewSettings stored;
    stored.Load(&other, false);
    EXPECT_EQ(u"222", stored.GetListSettings(kListSettingsFiles).GetValue(u"Thumbnail Size X"));
    EXPECT_EQ(1, stored.GetLibrarySettings().GetInt(u"Show Alphabet", 0));
    ASSERT_EQ(2, stored.GetSchemeCopy()->GetCategories().GetCount());
    EXPECT_EQ(u"Artist", stored.GetSchemeCopy()->GetCategories()[0]->GetField());
    // The saved view is called "Wide", but applying it must not rename the view that takes it.
    EXPECT_EQ(u"Other", stored.GetSchemeCopy()->GetName()) << "the view keeps its name";

    // A library view added from the template takes its lists too, under its own name.
    bool bOpenOptions = true;
    // The callback answers in place of the template dialog. It passes back the location it was
    // given, and the name in the choice, not the one in the view, becomes the new scheme's name.
    // bOpenOptions goes in as true and has to come back false when a template was chosen.
    const CRefPtr<CBrowserScheme> spAdded = AddLibraryView(
        *GetHVDB(), m_spPlace.get(), bOpenOptions, [&view](HVDB&, int nLocationID) {
            return std::optional<SViewTemplateChoice>(SViewTemplateChoice{view, u"From Template", nLocationID});
        });
    ASSERT_TRUE(spAdded);
    EXPECT_FALSE(bOpenOptions);
    CHVLibraryViewInfo added(spAdded->GetID());
    CViewSettings addedSettings;
    addedSettings.Load(&added, false);
    EXPECT_EQ(u"222", addedSettings.GetListSettings(kListSettingsFiles).GetValue(u"Thumbnail Size X"));
    EXPECT_EQ(u"From Template", addedSettings.GetSchemeCopy()->GetName());

    // The refusal is tested with the very view that was accepted above, so the kind of place is
    // what makes the difference.
    COtherPlace place;
    CViewSettings another;
    another.Load(&place, false);
    EXPECT_FALSE(ApplySavedViewToSettings(view, another, place)) << "another kind of view does not take it";
}

// Follows a view through the whole round: proposed name, written file, file chooser, template list
// and a second library view. Its columns and sort are compared at both ends.
TEST_F(ViewOptionsTest, AViewSavedThroughTheSaveViewDialogIsListedByItAndReopensWithItsColumnsAndSort)
{
    CViewSettings source;
    source.Load(m_spPlace.get(), false);
    CListSettings& files = source.GetListSettings(kListSettingsFiles);
    // Checked first because the columns are loaded through this pointer.
    ASSERT_NE(nullptr, files.GetColumns());
    // Columns of their own: the library's fields in an order of the user's.
    CSortInfo columns(GetHVDB());
    for (const char16_t* pszField : {u"Album", u"Name", u"Artist"})
        columns.AddFieldColumn(pszField, false);
    // Goes through the text form of a separate column set and replaces the list's own columns,
    // which the count of three confirms.
    ASSERT_TRUE(files.GetColumns()->LoadFromString(columns.SaveToString()));
    ASSERT_EQ(3, files.GetColumns()->GetColumnCount());
    CSortInfo byAlbum(GetHVDB());
    byAlbum.AddFieldColumn(u"Album", true);
    files.SetSortText(byAlbum.SaveToString());
    // The expected texts are taken from the source's own lists after the change, so both ends of
    // the comparison are written by the same code.
    const CWString strColumns = files.GetColumns()->SaveToString();
    const CWString strSort = files.GetSort()->SaveToString();

    // The dialog as the view options open it, in a folder of saved views; the name gives the file.
    const std::filesystem::path folder = HomePath() / "Saved Views";
    std::filesystem::create_directories(folder);
    auto spSave = MakeVXWnd<CSaveViewDlg>(u"My View", CWString(),
                                          CWString::FromUtf8((folder / "My View (1).zvs").string()));
    ASSERT_TRUE(spSave->Create(false, VXWndRef(), VXSize(460, 260)));
    ASSERT_NE(nullptr, spSave->GetNameEdit().GetRegisteredWnd());
    // Setting the text is followed by calling OnNameChanged by hand, which makes the proposed file
    // follow the new name.
    spSave->GetNameEdit().GetRegisteredWnd()->SetWindowText(u"Albums");
    spSave->OnNameChanged();
    auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(spSave->GetBrowse().GetRegisteredWnd());
    ASSERT_NE(nullptr, pBrowse);
    // Read while the dialog is still open and used later, so the chooser is tested with the
    // dialog's real filter.
    const CWString strFilter = pBrowse->filter;
    spSave->OnOK();
    // Folder and type come from the current file and the name from the edit. The "(1)" of the old
    // file is not carried over, and with no Albums.zvs present none is added.
    EXPECT_EQ(CWString::FromUtf8((folder / "Albums.zvs").string()), spSave->GetFile());
    ASSERT_EQ(1, SaveSavedView(source, *m_spPlace, spSave->GetFile(), spSave->GetName(), spSave->GetDescription()));

    // The dialog's file chooser lists it.
    CFileChooserModel chooser(EFileChooserMode::Save, ParseFileFilters(strFilter.View()));
    ASSERT_TRUE(chooser.SetFolder(CWString::FromUtf8(folder.string()).View()));
    std::vector<std::u16string> astrListed;
    for (const SFileChooserEntry& entry : chooser.GetEntries())
        astrListed.push_back(entry.m_strName);
    // Exactly this one file: the filter has to accept the type that saving has just written.
    EXPECT_THAT(astrListed, testing::ElementsAre(u"Albums.zvs"));

    // "Load a view..." offers it, and another library view takes its columns and sort.
    const std::vector<CSavedView> aTemplates = LoadViewTemplates({CWString::FromUtf8(folder.string())}, GetHVDB(),
                                                                 eViewKindLibrary, 0);
    ASSERT_EQ(1U, aTemplates.size());
    EXPECT_EQ(u"Albums", aTemplates[0].strName);
    // The target is a scheme of its own with a different category, so matching columns and sort
    // must have come from the file.
    CHVLibraryViewInfo other(AddScheme(u"Other", {u"Genre"}));
    CViewSettings target;
    target.Load(&other, true);
    ASSERT_TRUE(ApplySavedViewToSettings(aTemplates[0], target, other));
    (void)target.Apply(&other, false, false);
    CViewSettings reopened;
    reopened.Load(&other, false);
    EXPECT_EQ(strColumns, reopened.GetListSettings(kListSettingsFiles).GetColumns()->SaveToString());
    EXPECT_EQ(strSort, reopened.GetListSettings(kListSettingsFiles).GetSort()->SaveToString());
}

// Checks the picture at three stages: in the row's data, on the drawn window, and in a capture of
// that window.
TEST_F(ViewOptionsTest, ATemplatesPictureIsDrawnBesideItsTextAndTheEmptyRowHasNone)
{
    // Our own picture: red at 4:3, with a blue corner.
    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    // A plain red makes the test independent of exact scaling, as the middle stays red at whatever
    // size it is drawn.
    ASSERT_TRUE(spPicture && spPicture->CreateBlank(400, 300, RGB(220, 0, 0), 255));
    const RECT rcCorner{0, 0, 60, 60};
    spPicture->FillRect(&rcCorner, RGB(0, 0, 220));
    CViewSettings settings;
    settings.Load(m_spPlace.get(), false);
    CSavedView view = SavedViewFromSettings(settings, *m_spPlace, u"Red Albums", u"Albums with a red picture");
    ASSERT_TRUE(spPicture->SaveJpegToMemory(view.aPreview, 90));
    // The dialog is not given a folder; it finds the template in "Saved Views" below the library
    // folder, so both are set up before it is made.
    GetHVDB()->SetLibraryFolder(CWString::FromUtf8((HomePath() / "library").string() + "/"));
    const std::filesystem::path folder = HomePath() / "library" / "Saved Views";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(
        SaveTextFile(WriteSavedViewText(view), CWString::FromUtf8((folder / "Red.zvs").string()), eTextFileUtf8));

    auto spDialog = MakeVXWnd<CViewTemplatesDlg>(GetHVDB(), false, 0, m_spPlace->GetKind(), 0);
    // Counted before Create: the templates and the list's rows are ready once the dialog object is
    // constructed.
    ASSERT_EQ(1u, spDialog->GetTemplates().size());
    const CViewTemplateList& list = spDialog->GetList();
    ASSERT_EQ(2, list.GetCount());
    const CVXImage* pRowPicture = list.GetItem(0)->spPicture.get();
    ASSERT_NE(nullptr, pRowPicture);
    EXPECT_LE(pRowPicture->GetHeight(), 188) << "bounded by the row";
    // The row points at the dialog's own template and does not hold a copy, so that collection
    // must stay in place while the list shows it.
    EXPECT_EQ(&spDialog->GetTemplates()[0], list.GetItem(0)->pView);
    EXPECT_EQ(nullptr, list.GetItem(1)->pView) << "Empty View";
    EXPECT_EQ(nullptr, list.GetItem(1)->spPicture);

    ASSERT_TRUE(spDialog->Create(true, VXWndRef::NoWindow(), VXSize(640, 480)));
    ::ShowWindow(spDialog->GetHwnd(), SW_SHOW);
    ::UpdateWindow(spDialog->GetHwnd());
    // Lets pending paint messages run, so the picture is drawn before the window is saved and its
    // pixels are read.
    PumpWindowMessages();
    const std::filesystem::path shot = HomePath() / "templates.png";
    // The file is named in the failure message below, for a look at what was really drawn.
    ASSERT_TRUE(CCompositor::Get().SaveWindowPng(spDialog->GetHwnd(), shot.string()));
    // The middle of the first row's picture box, inside the list's border and the row's inset.
    RECT rcList{};
    ::GetWindowRect(::GetDlgItem(spDialog->GetHwnd(), 1001), &rcList);
    RECT rcWindow{};
    ::GetWindowRect(spDialog->GetHwnd(), &rcWindow);
    // Counted from the window's corner, as the surface is: 1 for the border, 16 for the inset and
    // 125 for half the box's width. Down, 94 is half of the 188 that bounds the row's picture.
    const int x = rcList.left - rcWindow.left + 1 + 16 + 125;
    const int y = rcList.top - rcWindow.top + 1 + 16 + 94;
    std::shared_ptr<CGdiSurface> spSurface = CCompositor::Get().SurfaceFor(spDialog->GetHwnd());
    ASSERT_TRUE(spSurface);
    uint32_t nPixel = 0;
    {
        // The surface's mutex is held just for this read and released before the window is
        // captured further down.
        std::lock_guard lock(spSurface->Mutex());
        nPixel = spSurface->GetPixel(x, y);
    }
    // Red is in bits 16 to 23 and blue in the lowest 8. The limits leave room around the painted
    // 220 and 0, because JPEG and scaling shift colours a little; the blue corner lies far from
    // this point.
    EXPECT_GT((nPixel >> 16) & 0xFF, 180u) << std::hex << nPixel << " see " << shot;
    EXPECT_LT(nPixel & 0xFF, 60u) << std::hex << nPixel;

    // A saved view's picture of a window: its client area scaled into 320 x 240, read back.
    std::unique_ptr<CVXImage> spCaptured = LoadSavedViewPreview(CaptureSavedViewPreview(spDialog->GetHwnd()), 1000,
                                                                1000);
    ASSERT_TRUE(spCaptured);
    // The proportions are kept, so one side fills its bound and the other may fall short, but
    // neither goes over.
    EXPECT_TRUE(spCaptured->GetWidth() == 320 || spCaptured->GetHeight() == 240);
    EXPECT_LE(spCaptured->GetWidth(), 320);
    EXPECT_LE(spCaptured->GetHeight(), 240);
    RECT rcClient{};
    ::GetClientRect(spDialog->GetHwnd(), &rcClient);
    // The same centre in screen coordinates, turned into client ones, because the capture holds
    // the client area without the frame counted in x and y above.
    POINT ptCentre{rcList.left + 1 + 16 + 125, rcList.top + 1 + 16 + 94};
    ::ScreenToClient(spDialog->GetHwnd(), &ptCentre);
    // Scales the point by picture size over client size, multiplying first so the integer division
    // loses little: x 200 in a client 640 wide becomes 100 in a picture 320 wide.
    const uint32_t nCaptured = spCaptured->GetPixel(ptCentre.x * spCaptured->GetWidth() / rcClient.right,
                                                    ptCentre.y * spCaptured->GetHeight() / rcClient.bottom);
    // The limit is lower than for the window itself, since the picture has been scaled a second
    // time.
    EXPECT_GT((nCaptured >> 16) & 0xFF, 150u) << std::hex << nCaptured;
    spDialog->OnCancel();
}

TEST_F(ViewOptionsTest, NoViewMeansNoDialog)
{
    auto spDialog = MakeVXWnd<CViewOptionsDlg>();
    // Without a place the call returns 2, the same result as cancelling, so a caller needs no
    // separate case for it.
    EXPECT_EQ(2, spDialog->DoModalOn(nullptr, VXWndRef::NoWindow()));
}

} // namespace
} // namespace libraryview_test
