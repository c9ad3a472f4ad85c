/*
 * Runs the template dialog modally and checks what its edits show, what OK stores and that Cancel
 * stores nothing. Run() posts a script to the UI thread and then enters DoModal, so the script
 * acts inside the dialog's loop and a button click ends it. Tests read the edits with Text()
 * during the script and the stored presets with Saved() afterwards. A set is stored as one string
 * with its presets separated by "|", and the edit shows the first of them.
 */
#include "playback/dialogs/PlayerTemplateDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

class PlayerTemplateDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the preferences key was opened after the thread was attached,
        // so it closes first.
        ClosePreferencesKey();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    // Runs the dialog; the script acts inside its loop and ends it with a button.
    INT_PTR Run(const std::function<void(HWND)>& fnScript, int nEndButton)
    {
        // Posted before DoModal, which does not return until the dialog has ended. The script is
        // captured by value, so the posted closure does not depend on Run's parameters.
        EXPECT_TRUE(PostToUiThread([fnScript, nEndButton] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Customize Display");
            ASSERT_NE(nullptr, hDialog);
            fnScript(hDialog);
            ::SendMessageW(::GetDlgItem(hDialog, nEndButton), BM_CLICK, 0, 0);
        }));
        CPlayerTemplateDlg dialog;
        return dialog.DoModal();
    }

    static std::u16string Text(HWND hDialog, int nId)
    {
        // Zeroed, so the result is an empty string if the call writes nothing; longer texts are
        // cut to 511 characters.
        char16_t szText[512] = {};
        ::GetDlgItemTextW(hDialog, nId, szText, 512);
        return szText;
    }

    static CWString Saved(const char16_t* pszSetName)
    {
        CSettingsKey key;
        EXPECT_TRUE(OpenSettingsKey(kKeywordsSettingsKey, key));
        // A set that was never saved reads as an empty string, which the Cancel test relies on.
        return key.ReadString(pszSetName);
    }
};

TEST_F(PlayerTemplateDlgTest, EachEditShowsTheFirstPresetOfItsSet)
{
    // Gives the third set a saved preset, so its edit shows [Album] while the others show their
    // built-in first preset.
    SaveKeywordPreset(u"Player Template Title (Alt)", u"[Album]", u"[Name]");
    std::vector<std::u16string> aTexts;
    EXPECT_EQ(IDCANCEL, Run(
                            [&aTexts](HWND hDialog) {
                                // The texts are gathered in table order, so the expected list
                                // follows kPlayerTemplates.
                                for (const auto& entry : kPlayerTemplates)
                                    aTexts.push_back(Text(hDialog, entry.nEditId));
                            },
                            IDCANCEL));
    EXPECT_EQ((std::vector<std::u16string>{
                  u"[Name] ([Album])",
                  u"[Elapsed Time] // [Total Time] - [Bitrate (labeled)]   [PN Position] of [PN Tracks]  [Zone]",
                  u"[Album]",
                  u"[Remaining Time] // [Total Time] - [Sample Rate] kHz - [Channels] ch   [PN Position] of "
                  u"[PN Tracks]  [Zone]",
                  u"[App Name]",
                  u"[Library] - [Zone] - [View Filter]",
              }),
              aTexts);
}

TEST_F(PlayerTemplateDlgTest, OkPutsEachTextFirstWithoutDuplicates)
{
    EXPECT_EQ(IDOK, Run(
                        [](HWND hDialog) {
                            ::SetDlgItemTextW(hDialog, 1667, u"[Playstate] - [Zone]");
                            ::SetDlgItemTextW(hDialog, 1656, u"[Name] ([Artist] - [Album])");
                        },
                        IDOK));
    // A new text goes in front of the two built-in presets, making three.
    EXPECT_EQ(CWString(u"[Playstate] - [Zone]|[Library] - [Zone] - [View Filter]|[Playstate] - [PN Position] of "
                       u"[PN Tracks]"),
              Saved(u"Player Template Status (Stop)"));
    // The text typed was already the second preset, so the set keeps two entries in swapped order.
    EXPECT_EQ(CWString(u"[Name] ([Artist] - [Album])|[Name] ([Album])"), Saved(u"Player Template Title"))
        << "a preset chosen again moves to the front";
    // No edit was made to this set, yet it is stored: OK writes unchanged sets as well.
    EXPECT_EQ(CWString(u"[App Name]|[App Name] ([Library])"), Saved(u"Player Template Title (Stop)"))
        << "an unchanged text keeps its place";
}

TEST_F(PlayerTemplateDlgTest, CancelSavesNothing)
{
    EXPECT_EQ(IDCANCEL, Run([](HWND hDialog) { ::SetDlgItemTextW(hDialog, 1656, u"[Genre]"); }, IDCANCEL));
    // Goes through the whole table, since Cancel must leave the untouched sets unsaved as well as
    // the edited one.
    for (const auto& entry : kPlayerTemplates) {
        SCOPED_TRACE(std::string(CWString(entry.pszSetName).ToUtf8()));
        EXPECT_TRUE(Saved(entry.pszSetName).IsEmpty());
    }
}

TEST_F(PlayerTemplateDlgTest, TheStoppedModeOffersItsOwnFieldsBeforeTheTitleFields)
{
    // The first and third entries share one keyword list, and the last two share the list for the
    // stopped mode.
    EXPECT_EQ(CWString(kPlayerTemplates[0].pszKeywords), CWString(kPlayerTemplates[2].pszKeywords));
    const CWString strStop = kPlayerTemplates[4].pszKeywords;
    // The doubled bar is an empty item that divides the stopped mode's own fields from the title
    // fields.
    EXPECT_TRUE(
        strStop.StartsWith(u"[App Name]|[Zone]|[Library]|[Playstate]|[View Filter]||[Name]|", ECase::Sensitive));
    EXPECT_EQ(strStop, CWString(kPlayerTemplates[5].pszKeywords));
}

} // namespace
