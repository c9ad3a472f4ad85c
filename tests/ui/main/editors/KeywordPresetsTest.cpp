// The keyword and preset control: the order presets are saved in, "<DEFAULT>", revert, sets
// shared by name and kept apart by the default flag, templates holding "|", and the control
// in a dialog's placeholder inserting keywords as written.

#include <gtest/gtest.h>

#include "../../framework/KitTestSupport.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "playback/dialogs/PlayerTemplateDlg.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/editors/KeywordPresets.h"
#include "ui/main/editors/SmartlistRuleRows.h"

namespace {

// Checks keyword preset lists at three levels: the list object CKeywordPresets, the control
// CKeywordWnd that edits one, and the player template dialog that hosts such controls. The tests
// change a list through one of these and read it back through another, or straight from the
// settings. What they share is one stored string per set name under kKeywordsKey, with the
// templates in it separated by bars. A set's defaults count only while nothing is stored for it.
class KeywordPresetsTest : public kit_test::CKitTest {
protected:
    static CWString Stored(const CWString& strSet)
    {
        CSettingsKey key;
        return OpenSettingsKey(kKeywordsKey, key) ? key.ReadString(strSet, u"<none>") : CWString(u"<none>");
    }
    static std::vector<std::string> Presets(const CKeywordPresets& presets)
    {
        std::vector<std::string> a;
        for (const CWString& str : presets.GetPresets())
            a.push_back(str.ToUtf8());
        return a;
    }
};

TEST_F(KeywordPresetsTest, SavingMovesTheTemplateFirstAndDropsCaseVariantsOnlyOfAnExactMatch)
{
    struct SCase {
        const char16_t* pszStored;
        std::vector<std::string> aExpected;
    };
    // Saving "[Artist]" in the second case finds only "[artist]", which is no exact match, so that
    // entry stays behind the new one. In the third case the exact "[Artist]" is there, so it and
    // its variant "[ARTIST]" both go and one entry comes back in front.
    for (const SCase& c : {SCase{u"[Album]|[Artist]", {"[Artist]", "[Album]"}},
                           SCase{u"[artist]|[Album]", {"[Artist]", "[artist]", "[Album]"}},
                           SCase{u"[Artist]|[Album]|[ARTIST]", {"[Artist]", "[Album]"}}}) {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kKeywordsKey, key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Rename", c.pszStored));
        // Built after the value is written, because the constructor reads the stored list. The
        // false flag keeps the set name "Rename", without a suffix.
        CKeywordPresets presets(u"Rename", u"[Name]", false);
        presets.Save(u"[Artist]");
        EXPECT_EQ(c.aExpected, Presets(presets)) << CWString(c.pszStored).ToUtf8();
        // A second object sees only what is in the settings, so this shows that Save wrote the
        // list and did not just change its own copy.
        EXPECT_EQ(c.aExpected, Presets(CKeywordPresets(u"Rename", u"[Name]", false))) << "stored";
    }
}

TEST_F(KeywordPresetsTest, DefaultSetsRevertAndTemplatesHoldingBars)
{
    CKeywordPresets withDefault(u"Rip", u"[Artist]\\[Album]", true);
    EXPECT_EQ((std::vector<std::string>{"<DEFAULT>", "[Artist]\\[Album]"}), Presets(withDefault));
    EXPECT_EQ(u"Rip Default", withDefault.GetSetName());
    // An empty template is shown as "<DEFAULT>", and the two conversions undo each other.
    EXPECT_EQ(u"", withDefault.FromShown(u"<DEFAULT>"));
    EXPECT_EQ(u"<DEFAULT>", withDefault.ToShown(u""));

    CKeywordPresets plain(u"Rip", u"[Artist]\\[Album]", false);
    plain.Save(u"[Genre] | [Album]");
    EXPECT_EQ(u"<none>", Stored(u"Rip Default")) << "the default flag keeps a list of its own";
    // Given no defaults, so both templates expected below can only come from the list that plain
    // stored.
    CKeywordPresets shared(u"Rip", u"", false);
    EXPECT_EQ((std::vector<std::string>{"[Genre] | [Album]", "[Artist]\\[Album]"}), Presets(shared))
        << "same name, same list; the bar survives the reload";
    EXPECT_EQ(u"[Genre] | [Album]", CKeywordWnd::GetCurrentPreset(u"Rip", u"x"));

    // Revert removes the stored value and falls back to the defaults of this object. The default
    // given to plain does not come back, because shared was built with an empty one.
    shared.Revert();
    EXPECT_EQ(u"<none>", Stored(u"Rip"));
    EXPECT_TRUE(Presets(shared).empty()) << "the set's own defaults: none";
    // With nothing stored, the first entry of the defaults passed in is taken: "x|y" gives "x".
    EXPECT_EQ(u"x", CKeywordWnd::GetCurrentPreset(u"Rip", u"x|y"));
}

TEST_F(KeywordPresetsTest, TheControlTakesThePlaceholderAndInsertsKeywordsAsWritten)
{
    kit_test::CRecordingWnd parent;
    ASSERT_TRUE(CreateTop(&parent, VXRect(0, 0, 400, 200)));
    const HWND hPlaceholder = MakeRowControl(parent.GetHwnd(), u"Edit", CWString(), WS_BORDER, 77);
    PlaceControl(hPlaceholder, 10, 20, 300, 24);
    CKeywordWnd control;
    // No child has id 78, so Initialize fails, and the same object can still be initialized with
    // the right id.
    EXPECT_FALSE(control.Initialize(parent.GetHwnd(), 78, u"[Name]", u"[Artist]", u"Files", false, true));
    ASSERT_TRUE(control.Initialize(parent.GetHwnd(), 77, u"[Name]", u"[Artist]||[Album]", u"Files", false, true));
    EXPECT_EQ(control.GetHwnd(), ::GetDlgItem(parent.GetHwnd(), 77)) << "the control has the placeholder's id";
    EXPECT_EQ(u"", control.GetText()) << "the first preset is <DEFAULT>";
    EXPECT_EQ(u"<DEFAULT>", GetControlText(control.GetEdit()));

    control.SetText(u"Song ");
    ::SendMessageW(control.GetEdit(), EM_SETSEL, 5, 5);
    // The caret was put at 5, the end of "Song ", so the keyword lands there. Ids from
    // c_nKeywordBase insert at the selection, while the preset id used next replaces the whole
    // text.
    control.Choose(CKeywordWnd::c_nKeywordBase, u"[Artist]");
    EXPECT_EQ(u"Song [Artist]", control.GetText());
    control.Choose(CKeywordWnd::c_nPresetBase + 1, u"[Name]");
    EXPECT_EQ(u"[Name]", control.GetText());
    control.SavePresets();
    // The control was initialized with the default flag, so its list is stored under "Files
    // Default" and not under "Files".
    EXPECT_EQ(u"[Name]", CKeywordWnd::GetCurrentPreset(u"Files Default", u""));
    parent.Destroy();
}

TEST_F(KeywordPresetsTest, TheDisplayTemplatesReadWhatTheControlSaved)
{
    CKeywordPresets control(u"Player Template Title", u"[Name] ([Album])|[Name]", false);
    control.Save(u"[Artist] | [Name]");
    const CWStringArray aRead = LoadKeywordPresets(u"Player Template Title", u"[Name] ([Album])|[Name]");
    // One saved template and the two defaults make three. Splitting at every bar would cut
    // "[Artist] | [Name]" in two and give four.
    ASSERT_EQ(3, aRead.GetCount());
    EXPECT_EQ(u"[Artist] | [Name]", aRead[0]) << "a bar inside a template keeps it whole";
    // "[Name]" is already last in the list, so saving it moves it to the front instead of adding a
    // fourth entry.
    SaveKeywordPreset(u"Player Template Title", u"[Name]", u"");
    EXPECT_EQ((std::vector<std::string>{"[Name]", "[Artist] | [Name]", "[Name] ([Album])"}),
              Presets(CKeywordPresets(u"Player Template Title", u"", false)));
}

// The player display's template dialog as the program installs its keyword edits.
class KeywordTemplateDialogTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        InstallKeywordWndEdits();
    }
    // The factory is cleared first, so dialogs in later tests do not get keyword controls from
    // this one.
    void TearDown() override
    {
        (void)SetKeywordEditFactory(nullptr);
        DetachUiThread();
        kit_test::CKitTest::TearDown();
    }
};

TEST_F(KeywordTemplateDialogTest, CustomizeDisplayEditsEachTemplateInAKeywordControl)
{
    constexpr int kStopStatusId = 1667;
    const auto Stored = [](const CWString& strSet) {
        CSettingsKey key;
        return OpenSettingsKey(kKeywordsKey, key) ? key.ReadString(strSet, u"<none>") : CWString(u"<none>");
    };
    std::u16string strClass;
    std::u16string strShown;
    // Queued before DoModal, which blocks until the dialog closes. The dialog's own message loop
    // runs the closure, and the click on OK at its end lets DoModal return. What the checks need
    // is copied out, because the windows are gone by then.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Customize Display");
        ASSERT_NE(nullptr, hDialog);
        const HWND hControl = ::GetDlgItem(hDialog, kStopStatusId);
        char16_t szClass[64] = {};
        ::GetClassNameW(hControl, szClass, 64);
        strClass = szClass;
        // The dialog's id now belongs to the keyword control, and the text sits in an edit that is
        // its child.
        const HWND hEdit = ::GetDlgItem(hControl, CKeywordWnd::c_nEditId);
        strShown = GetControlText(hEdit).GetString();
        ::SetWindowTextW(hEdit, u"[Zone] is quiet");
        ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    CPlayerTemplateDlg dialog;
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(u"ZNKeywordEdit", strClass) << "the template's edit became a keyword control";
    EXPECT_EQ(u"[Library] - [Zone] - [View Filter]", strShown);
    EXPECT_EQ(u"[Zone] is quiet|[Library] - [Zone] - [View Filter]|[Playstate] - [PN Position] of [PN Tracks]",
              Stored(u"Player Template Status (Stop)"));
    EXPECT_EQ(u"[Name] ([Album])|[Name] ([Artist] - [Album])", Stored(u"Player Template Title"))
        << "an untouched template is saved as it showed";
}

} // namespace
