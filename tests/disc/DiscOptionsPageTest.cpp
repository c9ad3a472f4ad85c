// The Options page "CD & DVD": its rows in order, the AutoPlay choices shown for the media
// check's stored actions and what OK stores for them, where "Choose sound..." opens, and that
// "Advanced Ripping Options..." opens the advanced ripping settings over the page.

#include "disc/rip/DiscOptionsPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/framework/KitTestSupport.h"
#include "platform/afx/Wnd.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Dialogs.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "tools/mediacheck/MediaCheck.h"

namespace {

// Creates the "CD & DVD" options page in a recording parent window and checks it from both sides:
// the rows it shows and the values it stores. Each test prepares stored actions or a product
// definition, calls Show, changes rows or sends command notices, and then calls OnOK to write the
// result. The file chooser and the advanced settings dialog are replaced by callbacks, so no test
// waits for a user.
class DiscOptionsPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
    }
    void TearDown() override
    {
        // The responder and the runner are set through static or global functions and may hold
        // lambdas that refer to a finished test's locals, so they are removed first. The page goes
        // before its parent, and the preferences key is closed only after both windows are gone.
        SetFileDialogResponder(nullptr);
        CPropertiesCDDBDlg::SetAdvancedRippingRunner(nullptr);
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        CToolsModule::ResetForTests();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // A product definition with only this option, on or off.
    static void UseDVDRipping(bool bOn = true)
    {
        // The module is reset first so that the definition is loaded into fresh product
        // information, not on top of an earlier one.
        CToolsModule::ResetForTests();
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(
            pInfo->LoadText(std::u16string(u"<ProductDefinition version=\"1\"><Options><Option id=\"43\" value=\"") +
                            (bOn ? u"1" : u"0") + u"\"/></Options></ProductDefinition>"));
    }
    // Stored actions and the product definition must be in place before this call. A second call
    // replaces the page, so a reference returned earlier must not be used after it.
    CPropertiesCDDBDlg& Show()
    {
        m_spPage = MakeVXWnd<CPropertiesCDDBDlg>();
        EXPECT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        Pump();
        return *m_spPage;
    }
    std::string Shown(const char16_t* pszLabel) const
    {
        CWString strValue;
        (void)m_spPage->GetRows().GetRowValueText(CPropertiesCDDBDlg::RowPath(u"AutoPlay", pszLabel), strValue, 1);
        return strValue.ToUtf8();
    }
    // The choice is given as an index into the row's list, not as its text.
    void Choose(const char16_t* pszLabel, int nChoice)
    {
        m_spPage->GetRows().SetRowValueNumber(CPropertiesCDDBDlg::RowPath(u"AutoPlay", pszLabel), nChoice);
    }
    // The stored action and ask flag of a disc kind.
    static std::pair<std::string, int> Stored(int nKind)
    {
        // A new CMediaCheck is used for each lookup, so the result comes from what was stored and
        // not from the page's own state. The action's name is the list entry at the returned
        // index.
        CMediaCheck check;
        CWStringArray astrChoices;
        int nIndex = 0;
        int nAsk = 0;
        check.LookupAction(nKind, astrChoices, nIndex, nAsk);
        return {astrChoices[nIndex].ToUtf8(), nAsk};
    }
    static std::vector<std::string> Labels(VXPropertyList& rows, const char16_t* pszGroup)
    {
        std::vector<std::string> astrLabels;
        VXViewItem* pGroup = rows.FindRowByPath(pszGroup);
        // A group that is not found gives an empty list, which then fails the comparison instead
        // of crashing.
        for (int i = 0; pGroup && i < pGroup->GetChildCount(); ++i)
            astrLabels.push_back(pGroup->GetChild(i)->GetText(0).ToUtf8());
        return astrLabels;
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesCDDBDlg> m_spPage;
};

} // namespace

TEST_F(DiscOptionsPageTest, TheRippingRowsStandSortedBeforeTheSoundAndTheAdvancedCommand)
{
    // Read before the page exists, to compare with the value after OK: an unchanged page must
    // leave the action and the ask flag as they were.
    const std::pair<std::string, int> stored = Stored(kDiscAudioCD);
    EXPECT_EQ(stored.second, 1) << "nothing stored asks";
    CPropertiesCDDBDlg& page = Show();
    EXPECT_EQ(Shown(u"Audio CD"), "Ask every time");
    // The first five labels are in alphabetical order; the sound rows and the advanced command
    // follow in a fixed order of their own.
    EXPECT_EQ(Labels(page.GetRows(), u"CD Ripping"),
              (std::vector<std::string>{"Analyze audio during ripping", "Eject CD after ripping",
                                        "Enable auto-rip mode", "Get cover art from internet after ripping",
                                        "Show recently ripped playlist after ripping", "Play sound after ripping",
                                        "Choose sound...", "Advanced Ripping Options..."}));
    // OK without a change writes what the rows show.
    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(GetSettingsHelper().GetString(51), CWString(u"chord.wav"));
    // The fallback of -1 is neither 0 nor 1, so these checks pass only if OK really wrote the
    // values.
    EXPECT_EQ(g_PreferencesKey.ReadInt(u"Ripping - Auto Rip Mode", -1), 1);
    EXPECT_EQ(g_PreferencesKey.ReadInt(u"Ripping - Play Sound After Ripping", -1), 0);
    EXPECT_EQ(Stored(kDiscAudioCD), stored);
}

TEST_F(DiscOptionsPageTest, AutoPlayRowsShowTheStoredActionsAndOkStoresTheChoices)
{
    {
        CMediaCheck check;
        check.SetAction(kDiscAudioCD, u"Rip", 0);
        check.SetAction(kDiscDVD, u"Rip", 0);
    }
    UseDVDRipping(false);
    CPropertiesCDDBDlg& page = Show();
    EXPECT_EQ(Shown(u"Audio CD"), "Rip");
    EXPECT_EQ(Shown(u"DVD"), "Let Windows handle") << "without DVD ripping the stored Rip is not a choice";
    // "Ask every time" keeps the stored action and asks.
    Choose(u"Audio CD", 4);
    // Index 2 is "Play" for a DVD and is stored with the ask flag 0, while index 4 on the Audio CD
    // row keeps "Rip" and sets the flag to 1.
    Choose(u"DVD", 2);
    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(Stored(kDiscAudioCD), (std::pair<std::string, int>{"Rip", 1}));
    EXPECT_EQ(Stored(kDiscDVD), (std::pair<std::string, int>{"Play", 0}));

    UseDVDRipping();
    {
        CMediaCheck check;
        check.SetAction(kDiscDVD, u"Rip", 0);
    }
    // The definition now allows DVD ripping, so the same stored "Rip" appears as a choice. The
    // Audio CD row shows that the flag stored by the first page's OK is read back.
    CPropertiesCDDBDlg& again = Show();
    EXPECT_EQ(Shown(u"Audio CD"), "Ask every time");
    EXPECT_EQ(Shown(u"DVD"), "Rip");
    EXPECT_EQ(1, again.OnOK(0, 0));
    EXPECT_EQ(Stored(kDiscDVD), (std::pair<std::string, int>{"Rip", 0}));
}

TEST_F(DiscOptionsPageTest, ChooseSoundOpensInTheDataFolderOrTheSoundsOwn)
{
    CPropertiesCDDBDlg& page = Show();
    std::vector<std::u16string> astrFolders;
    std::u16string strAnswer;
    // Stands in for the file chooser: it records the folder each request opens in and answers with
    // strAnswer, where an empty string means cancelled. The capture is by reference, so changing
    // strAnswer later changes the next answer.
    SetFileDialogResponder([&](const SFileDialogRequest& request) {
        astrFolders.push_back(request.m_strFolder);
        SFileDialogAnswer answer;
        answer.m_bChosen = !strAnswer.empty();
        if (answer.m_bChosen)
            answer.m_astrPaths.push_back(strAnswer);
        return answer;
    });
    const CWString strChoose = CPropertiesCDDBDlg::RowPath(u"CD Ripping", u"Choose sound...");
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strChoose);
    EXPECT_EQ(page.GetCompletionSound(), CWString(u"chord.wav")) << "a cancelled chooser keeps the sound";
    strAnswer = u"/home/me/sounds/bell.wav";
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strChoose);
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strChoose);
    // One entry for each request: the cancelled one, the one that picks bell.wav, and a third made
    // only to see where the chooser opens once a sound with its own folder is set.
    ASSERT_EQ(astrFolders.size(), 3u);
    EXPECT_NE(astrFolders[0].find(u"Default Resources"), std::u16string::npos) << CWString(astrFolders[0]).ToUtf8();
    EXPECT_EQ(astrFolders[2], u"/home/me/sounds/");
    EXPECT_EQ(GetSettingsHelper().GetString(51), CWString(u"chord.wav")) << "the sound is written by OK";
    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(GetSettingsHelper().GetString(51), CWString(u"/home/me/sounds/bell.wav"));
}

// The runner records the parent window in place of opening the dialog. Of the two notices sent for
// the same row only the command notice may run it, so exactly one entry is expected, and it must
// be the page's own window.
TEST_F(DiscOptionsPageTest, AdvancedRippingOptionsOpensOverThePage)
{
    CPropertiesCDDBDlg& page = Show();
    std::vector<HWND> ahParents;
    CPropertiesCDDBDlg::SetAdvancedRippingRunner(
        [&](CWnd* pParent) { ahParents.push_back(pParent ? pParent->GetSafeHwnd() : nullptr); });
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand,
                                      CPropertiesCDDBDlg::RowPath(u"CD Ripping", u"Advanced Ripping Options..."));
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeChanged,
                                      CPropertiesCDDBDlg::RowPath(u"CD Ripping", u"Advanced Ripping Options..."));
    EXPECT_EQ(ahParents, (std::vector<HWND>{page.GetHwnd()}));
}
