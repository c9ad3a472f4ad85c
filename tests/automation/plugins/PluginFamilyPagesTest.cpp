// The Plug-in Manager's pages of handheld, output, display, encoder and Divanta plug-ins: each
// reads its own kind of entry (a version-tested one, or the user's key as it stands), shows
// its own fields, and the encoder page tries to make the encoder. A category root shows its
// panel with a larger bold title.

#include "automation/plugins/PluginPages.h"

#include "automation/plugins/PluginManagerDlg.h"

#include <string>
#include <vector>

#include "disc/encode/EncoderPlugin.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/modules/IEncoder.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/HiddenWnd.h"

namespace {

// Writes plug-in entries by hand under the user's plug-ins key, opens the matching page on a
// hidden parent and reads its controls back. The two values here are those that differ between
// families; a negative version or a null address is left out of the entry, and the other texts are
// the same for all. A page is filled while it is created, so the entry and SetPluginName have to
// come before CreatePage. Message boxes are collected in m_astrBoxes, where an empty list means
// that the pages had nothing to report.
struct SFamilyEntryValues {
    int nVersion; // -1: none written
    const char16_t* pszUrl;
};

class PluginFamilyPagesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // Taken out first, as the responder writes into this fixture's list.
        SetMessageBoxResponder(nullptr);
        DetachUiThread();
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }

    static void WriteFamilyEntry(const CWString& strCategory, const CWString& strName, const SFamilyEntryValues& values)
    {
        CSettingsKey key;
        // A failed ASSERT leaves just this helper; the test goes on and then fails at its field
        // checks.
        ASSERT_TRUE(
            OpenSettingsKey(CWString(kPluginsKeyName) + u"\\" + strCategory + u"\\" + strName, key, kSettingsCreate));
        if (values.nVersion >= 0)
            (void)key.WriteInt(u"IVersion", values.nVersion);
        (void)key.WriteString(u"Version", u"2.1");
        (void)key.WriteString(u"Copyright", u"(c) Maker");
        (void)key.WriteString(u"Company", u"Maker Ltd");
        (void)key.WriteString(u"Description", u"Sends sound to the\r\nsecond card");
        if (values.pszUrl)
            (void)key.WriteString(u"URL", values.pszUrl);
    }
    // The pages share one hidden parent, made at the first call. It belongs to the fixture and so
    // outlives the pages, which are locals of the tests.
    CWnd* FamilyParent()
    {
        if (!m_parent.GetHwnd())
            EXPECT_TRUE(m_parent.CreateHidden());
        return CWnd::FromHandle(m_parent.GetHwnd());
    }
    // The buffer starts zeroed, so an empty result can mean an empty field or a missing control;
    // absent controls are therefore checked with GetDlgItem.
    static CWString FamilyField(CDialog& page, int nId)
    {
        char16_t szText[512] = {};
        ::GetDlgItemTextW(page.GetSafeHwnd(), nId, szText, 512);
        return szText;
    }
    // False covers a control that is disabled as well as one the page does not have.
    static bool FamilyEnabled(CDialog& page, int nId)
    {
        const HWND hItem = ::GetDlgItem(page.GetSafeHwnd(), nId);
        return hItem && ::IsWindowEnabled(hItem);
    }

    std::vector<std::string> m_astrBoxes;
    VXHiddenWnd m_parent;
};

TEST_F(PluginFamilyPagesTest, EachPageReadsItsOwnKindOfEntry)
{
    WriteFamilyEntry(u"Handheld", u"Pocket", {kHandheldPluginVersion, u"maker.example"});
    // One below the accepted version, with the same texts otherwise, so the version alone decides
    // that this page stays empty.
    WriteFamilyEntry(u"Handheld", u"Old Pocket", {kHandheldPluginVersion - 1, u"maker.example"});
    // Output and display entries carry no interface version.
    WriteFamilyEntry(u"Output", u"Second Card", {-1, nullptr});
    WriteFamilyEntry(u"Display", u"Scope", {-1, u"http://scope.example"});
    WriteFamilyEntry(u"Divanta", u"Weather", {kDivantaPluginVersion, u"weather.example"});

    CPluginsHandheldDlg handheld;
    handheld.SetPluginName(u"Pocket");
    ASSERT_TRUE(handheld.CreatePage(FamilyParent()));
    EXPECT_EQ(FamilyField(handheld, kPageNameId), CWString(u"Pocket"));
    EXPECT_EQ(FamilyField(handheld, kPageVersionId), CWString(u"2.1"));
    EXPECT_EQ(FamilyField(handheld, kPageCompanyId), CWString(u"Maker Ltd"));
    EXPECT_EQ(FamilyField(handheld, kPageUrlId), CWString(u"maker.example"));
    // An address without a scheme is enough to enable the button.
    EXPECT_TRUE(FamilyEnabled(handheld, kPageGoId));

    // An entry of another interface version is not this program's: the page stays empty.
    CPluginsHandheldDlg oldHandheld;
    oldHandheld.SetPluginName(u"Old Pocket");
    ASSERT_TRUE(oldHandheld.CreatePage(FamilyParent()));
    EXPECT_EQ(FamilyField(oldHandheld, kPageVersionId), CWString());

    CPluginsOutputDlg output;
    output.SetPluginName(u"Second Card");
    ASSERT_TRUE(output.CreatePage(FamilyParent()));
    EXPECT_EQ(FamilyField(output, kPageCopyrightId), CWString(u"(c) Maker"));
    // The line break in the description has to survive the way through the settings and the
    // control.
    EXPECT_EQ(FamilyField(output, kPageDescriptionId), CWString(u"Sends sound to the\r\nsecond card"));
    EXPECT_FALSE(FamilyEnabled(output, kPageGoId)) << "no address, no Go";

    CPluginsDisplayDlg display;
    display.SetPluginName(u"Scope");
    ASSERT_TRUE(display.CreatePage(FamilyParent()));
    EXPECT_EQ(FamilyField(display, kPageVersionId), CWString(u"2.1"));
    EXPECT_TRUE(FamilyEnabled(display, kPageGoId));
    // The entry does hold a description, but this page has no control for it.
    EXPECT_EQ(::GetDlgItem(display.GetSafeHwnd(), kPageDescriptionId), nullptr);

    CPluginsDivantaDlg divanta;
    divanta.SetPluginName(u"Weather");
    ASSERT_TRUE(divanta.CreatePage(FamilyParent()));
    EXPECT_EQ(FamilyField(divanta, kPageCopyrightId), CWString(u"(c) Maker"));
    // Weather has an address, yet this kind of page offers no button to open it.
    EXPECT_EQ(::GetDlgItem(divanta.GetSafeHwnd(), kPageGoId), nullptr);
    // The refused Old Pocket entry is silent too: a wrong version gives an empty page, not a
    // message.
    EXPECT_TRUE(m_astrBoxes.empty());
}

TEST_F(PluginFamilyPagesTest, TheEncoderPageLinksToTheFormatAndSaysWhenTheEncoderCannotBeMade)
{
    // The page looks up the WAV encoder's entry, so the built-in encoders have to be registered
    // before it is created.
    RegisterBuiltInEncoders();
    CPluginsEncoderDlg wav;
    wav.SetPluginName(u"WAV");
    ASSERT_TRUE(wav.CreatePage(FamilyParent()));
    EXPECT_EQ(FamilyField(wav, kPageNameId), CWString(u"WAV"));
    EXPECT_EQ(FamilyField(wav, kPageFormatLinkId), CWString(u"Format web site"));
    // The text after << is evaluated just when the check fails, and then the list has a first
    // element, so front() is valid.
    EXPECT_TRUE(m_astrBoxes.empty()) << m_astrBoxes.front();

    // The version is the accepted one, so the entry itself passes and the failure comes from
    // making the encoder, whose path is set below to a file that does not exist.
    WriteFamilyEntry(kEncodersCategory, u"Broken", {kEncoderInterfaceVersion, nullptr});
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(CWString(kPluginsKeyName) + u"\\" + kEncodersCategory + u"\\Broken", key));
        (void)key.WriteString(u"Path", (HomePath() / "VXEncMissing.so").u16string().c_str());
    }
    CPluginsEncoderDlg broken;
    broken.SetPluginName(u"Broken");
    ASSERT_TRUE(broken.CreatePage(FamilyParent()));
    // The page is still created; the message is the sole sign that the encoder could not be made.
    EXPECT_EQ(m_astrBoxes, (std::vector<std::string>{"Cannot create encoder plug-in 'Broken'."}));
    EXPECT_FALSE(FamilyEnabled(broken, kPageFormatLinkId)) << "no address, no link";
}

TEST_F(PluginFamilyPagesTest, ACategoryPanelTitlesInALargerBoldFontAndGoesWithItsObject)
{
    LOGFONTW dialogFont{};
    // A negative height gives the size of the characters themselves, without the extra spacing of
    // the line.
    dialogFont.lfHeight = -12;
    dialogFont.lfWeight = FW_NORMAL;
    const HFONT hDialogFont = CreateFontIndirectW(&dialogFont);
    const HWND hManager = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                          nullptr);
    ASSERT_NE(nullptr, hManager);
    // The panel takes its fonts from the manager window, so this font has to be set before
    // panel.Create.
    SendMessageW(hManager, WM_SETFONT, reinterpret_cast<WPARAM>(hDialogFont), FALSE);
    HWND hPanel = nullptr;
    {
        CPluginCategoryPanel panel;
        ASSERT_TRUE(panel.Create(hManager, RECT{150, 10, 390, 290}, u"Input Plug-ins", u"Input plug-ins read files."));
        hPanel = panel.GetHwnd();
        EXPECT_FALSE(IsWindowVisible(hPanel)) << "the manager shows it";
        LOGFONTW title{};
        const auto hTitleFont = reinterpret_cast<HFONT>(SendMessageW(panel.GetTitle(), WM_GETFONT, 0, 0));
        ASSERT_GT(GetObjectW(hTitleFont, sizeof(title), &title), 0);
        // The title is half as large again as the manager's font: -12 * 3 / 2 = -18, with the sign
        // kept.
        EXPECT_EQ(title.lfHeight, -18);
        EXPECT_GE(title.lfWeight, FW_BOLD);
        // The body uses the manager's font handle itself, not a copy, so that font must live as
        // long as the panel.
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(panel.GetBody(), WM_GETFONT, 0, 0)), hDialogFont);
        char16_t szTitle[64] = {};
        GetWindowTextW(panel.GetTitle(), szTitle, 64);
        EXPECT_EQ(CWString(szTitle), CWString(u"Input Plug-ins"));
    }
    // Checked while the manager window still exists, because destroying a parent would take the
    // panel with it and prove nothing about the panel's destructor.
    EXPECT_FALSE(IsWindow(hPanel));
    DestroyWindow(hManager);
    // Deleted last, once the windows that were using it are gone.
    DeleteObject(hDialogFont);
}

} // namespace
