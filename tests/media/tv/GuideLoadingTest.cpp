// Loading the programme guide without the wizard's window: the settings as stored, the programs
// that produce the XMLTV data (a fake mc2xml and a fake producer that log their arguments), and
// the entries of the channel mapping.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "media/tv/GuideLoading.h"
#include "media/tv/GuideLoadingPages.h"
#include "media/tv/TVTestSupport.h"
#include "platform/controls/Button.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// The second channel has parentheses in both its identifier and its name, the awkward case for
// texts that put the identifier in parentheses.
constexpr const char* kGuide = "<?xml version=\"1.0\"?><tv><channel id=\"one.test\"><display-name>One</display-name>"
                               "</channel><channel id=\"two(hd).test\"><display-name>Two (HD)</display-name></channel>"
                               "</tv>";

class GuideLoadingTest : public CTVLibraryTest {
protected:
    // A program that writes each argument on a line of its log and the guide to the file that
    // follows its output option.
    fs::path WriteProducer(const std::string& strName, const std::string& strOutputOption)
    {
        const fs::path script = HomePath() / strName;
        const fs::path guide = HomePath() / "guide-source.xml";
        std::ofstream(guide) << kGuide;
        // The script empties its log first, so the log holds the latest run alone. It shifts by
        // one argument at a time, so the value after the output option is logged as well as
        // remembered. Quoting "$1" keeps an argument with blanks on one line. It ends with 0 even
        // when no output option came, so a failure must show in the guide file and not in the exit
        // code.
        std::ofstream(script) << "#!/bin/sh\n: > '" << LogPath().string() << "'\nout=\nwhile [ $# -gt 0 ]; do\n"
                              << "  printf '%s\\n' \"$1\" >> '" << LogPath().string() << "'\n"
                              << "  if [ \"$1\" = '" << strOutputOption << "' ]; then out=\"$2\"; fi\n  shift\ndone\n"
                              << "[ -n \"$out\" ] && cp '" << guide.string() << "' \"$out\"\nexit 0\n";
        // A newly written file is not executable, and the wizard has to start it as a program.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
    fs::path LogPath() const { return HomePath() / "producer.log"; }
    std::vector<std::string> LoggedArguments() const
    {
        std::vector<std::string> aArguments;
        // If no producer has run there is no log, the stream fails to open and the list stays
        // empty. A test below uses this to prove that nothing was started.
        std::ifstream log(LogPath());
        for (std::string strLine; std::getline(log, strLine);)
            aArguments.push_back(strLine);
        return aArguments;
    }
};

TEST_F(GuideLoadingTest, Mc2xmlRunsWithItsArgumentsInOrderAndItsGuideIsRead)
{
    CLoadProgramGuideWizard settings;
    settings.loadMode = eGuideLoadMc2xml;
    settings.mc2xmlExecutable = CWString::FromUtf8(WriteProducer("mc2xml", "-o").string());
    settings.country = u"AT";
    settings.postalCode = u"1010 Wien";
    const std::string strDataFile = CLoadProgramGuideWizard::GetMc2xmlDataFile().ToUtf8();

    // Source 1 adds "-t" as a tenth argument, and source 0 must leave it out again.
    for (int nSource : {1, 0}) {
        settings.dataSource = nSource;
        ASSERT_EQ(settings.AcquireXMLTVData(true), 1) << "data source " << nSource;
        const std::vector<std::string> aArguments = LoggedArguments();
        // The count is asserted before the indexing below, which would otherwise read past the end
        // of a short list.
        ASSERT_EQ(aArguments.size(), nSource == 1 ? 10u : 9u);
        EXPECT_EQ(aArguments[0], "-c");
        EXPECT_EQ(aArguments[1], "AT");
        EXPECT_EQ(aArguments[2], "-g");
        EXPECT_EQ(aArguments[3], "1010 Wien") << "the postal code is one argument";
        EXPECT_EQ(aArguments[4], "-o");
        EXPECT_EQ(aArguments[6], "-D");
        // The value after "-D" must be the path that GetMc2xmlDataFile gives, since the deletion
        // checked below works on that file.
        EXPECT_EQ(aArguments[7], strDataFile);
        EXPECT_EQ(aArguments[8], "-U");
        if (nSource == 1)
            EXPECT_EQ(aArguments[9], "-t");
        // Argument 5 is the value after "-o", the file that the script copied the guide to.
        EXPECT_FALSE(fs::exists(aArguments[5])) << "the temporary guide is removed after reading";
        EXPECT_EQ(settings.channelMap.size(), 2u);
    }
    // The script ignores "-D" and makes no folder, so the folder has to be there through other
    // means than the program.
    EXPECT_TRUE(fs::is_directory(fs::path(strDataFile).parent_path()));

    // Written by hand because the fake never creates it. For the same reason it stays away once
    // the reset run has deleted it, which makes the deletion visible.
    std::ofstream(strDataFile) << "configured";
    ASSERT_EQ(settings.AcquireXMLTVData(true), 1);
    EXPECT_TRUE(fs::exists(strDataFile)) << "kept without the reset flag";
    settings.resetMc2xml = 1;
    ASSERT_EQ(settings.AcquireXMLTVData(true), 1);
    EXPECT_FALSE(fs::exists(strDataFile)) << "the reset flag deletes mc2xml's settings before the run";
}

TEST_F(GuideLoadingTest, TheXMLTVProducerRunsOnlyWhenAskedAndABadFileFails)
{
    const fs::path target = HomePath() / "made.xml";
    CLoadProgramGuideWizard settings;
    settings.loadMode = eGuideLoadXMLTV;
    settings.executable = CWString::FromUtf8(WriteProducer("producer", "--out").string());
    // The quotes keep a path with blanks in one piece. They must be gone in the logged arguments,
    // where the bare path is expected.
    settings.arguments = CWString::FromUtf8("--days 2 --out \"" + target.string() + "\"");
    settings.xmltvFile = CWString::FromUtf8(target.string());

    // The target does not exist yet, so reading it fails and the result is 0.
    EXPECT_EQ(settings.AcquireXMLTVData(true), 0) << "without the run flag nothing made the file";
    EXPECT_TRUE(LoggedArguments().empty());
    settings.runExecutable = 1;
    ASSERT_EQ(settings.AcquireXMLTVData(true), 1);
    EXPECT_EQ(LoggedArguments(), (std::vector<std::string>{"--days", "2", "--out", target.string()}));
    // Asserted before the lookup, because operator[] would quietly insert an empty entry for an
    // unknown identifier.
    ASSERT_EQ(settings.channelMap.size(), 2u);
    EXPECT_EQ(settings.channelMap[u"two(hd).test"], CWString(u"Two (HD)"));

    // Replaces the good guide with a file of another kind. The run flag goes off next, or the
    // producer would overwrite it with a good one again.
    std::ofstream(target) << "<html>not a guide</html>";
    settings.runExecutable = 0;
    EXPECT_EQ(settings.AcquireXMLTVData(true), 0);
    // The bad file is still in place, so success here means that this mode does not look at it.
    settings.loadMode = eGuideLoadOverTheAir;
    EXPECT_EQ(settings.AcquireXMLTVData(true), 1) << "nothing is read for the over-the-air scan";
}

TEST_F(GuideLoadingTest, SettingsAreStoredByModeAndResetTurnsTheDailyLoadOff)
{
    {
        // This object ends with its block, so the one built afterwards can get its values from the
        // stored settings alone.
        CLoadProgramGuideWizard settings;
        EXPECT_EQ(settings.loadMode, eGuideLoadOverTheAir);
        EXPECT_EQ(settings.country, CWString(u"US"));
        settings.loadMode = eGuideLoadXMLTV;
        settings.recurring = 1;
        settings.xmltvFile = u"/tmp/guide.xml";
        // Set although the mode is XMLTV: saving writes the fields of the chosen mode, so this one
        // must come back empty.
        settings.postalCode = u"not stored in this mode";
        settings.SaveSettings();
    }
    CLoadProgramGuideWizard settings;
    EXPECT_EQ(settings.loadMode, eGuideLoadXMLTV);
    EXPECT_EQ(settings.recurring, 1);
    EXPECT_EQ(settings.xmltvFile, CWString(u"/tmp/guide.xml"));
    EXPECT_TRUE(settings.postalCode.IsEmpty());

    // Saving in this mode leaves the stored mode at XMLTV and turns the recurring flag from 1 to
    // 0.
    settings.loadMode = eGuideLoadReset;
    settings.SaveSettings();
    CSettingsKey key;
    ASSERT_TRUE(key.Open(u"Properties"));
    // The fallback of -1 differs from both expected values, so a value that was never written
    // cannot pass.
    EXPECT_EQ(key.ReadInt(u"EPG - Load Mode", -1), eGuideLoadXMLTV) << "Reset is never the stored mode";
    EXPECT_EQ(key.ReadInt(u"EPG - Load Recurring", -1), 0);
}

TEST_F(GuideLoadingTest, XMLTVChoicesShowBracketsAndKeepIdentifiersWithParentheses)
{
    // The two channels are given in reverse, and the list must still show One before Two, after
    // the empty entry.
    const auto aChoices = GetXMLTVChoices({{u"two(hd).test", u"Two (HD)"}, {u"one.test", u"One"}});
    ASSERT_EQ(aChoices.size(), 3u);
    EXPECT_TRUE(aChoices[0].first.IsEmpty());
    EXPECT_TRUE(aChoices[0].second.IsEmpty()) << "the empty entry clears the identifier";
    EXPECT_EQ(aChoices[1].first, CWString(u"One (one.test)"));
    // Parentheses in the name turn into square brackets, so the first round one starts the
    // identifier. The identifier itself keeps its own: "two(hd).test".
    EXPECT_EQ(aChoices[2].first, CWString(u"Two [HD] (two(hd).test)"));
    EXPECT_EQ(aChoices[2].second, CWString(u"two(hd).test"));

    const auto& aCountries = GetMc2xmlCountries();
    ASSERT_FALSE(aCountries.empty());
    EXPECT_EQ(CWString(aCountries.front().pszCode), CWString(u"AT")) << "Austria";
    EXPECT_EQ(CWString(aCountries.back().pszCode), CWString(u"US"));
}

// The method page shows the four methods as radio choices in their order, each with its description indented under it,
// starts on the stored method, and the choice the user takes becomes the wizard's method.
TEST_F(GuideLoadingTest, TheMethodPageListsTheFourMethodsInOrderAndTakesTheChosenOne)
{
    CLoadProgramGuideWizard wizard;
    // Set before Create, so that the page can start with this method chosen.
    wizard.loadMode = eGuideLoadXMLTV;
    ASSERT_TRUE(wizard.Create(false, VXWndRef(), VXSize(600, 400)));
    ASSERT_EQ(wizard.GetPage(-1)->GetDescription(), u"Choose the method for loading program guide data.");
    struct SChild {
        HWND hWnd;
        RECT rc;
    };
    // Radios and descriptions are collected separately and paired by index later, so the test
    // relies on the page's children coming in the order of the methods.
    std::vector<SChild> aRadios;
    std::vector<SChild> aTexts;
    for (HWND hChild = ::GetWindow(wizard.GetPage(-1)->GetHwnd(), GW_CHILD); hChild;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        // Zeroed, so the text is terminated even if the class name cannot be read.
        WCHAR szClass[64] = {};
        (void)::GetClassNameW(hChild, szClass, 64);
        SChild child{hChild, {}};
        ::GetWindowRect(hChild, &child.rc);
        // Radios are known by their window class. Any other child counts as a description, except
        // the two controls with ids 210 and 211, so a new control on this page would need to be
        // excluded here too.
        if (std::u16string(szClass) == u"Vantrel Radio Class")
            aRadios.push_back(child);
        else if (::GetDlgCtrlID(hChild) != 210 && ::GetDlgCtrlID(hChild) != 211)
            aTexts.push_back(child);
    }
    // Both counts are asserted because the loop below uses one index for both lists and the
    // titles.
    ASSERT_EQ(aRadios.size(), 4u);
    ASSERT_EQ(aTexts.size(), 4u) << "a description for each method";
    const char16_t* apszTitles[] = {u"Over the air signal", u"XMLTV", u"mc2xml", u"Reset"};
    for (size_t i = 0; i < aRadios.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CTVWizardPage::GetText(aRadios[i].hWnd), apszTitles[i]);
        // Index 1 is XMLTV, the mode set before the page was created, and the other three must be
        // off.
        EXPECT_EQ(CTVWizardPage::IsChecked(aRadios[i].hWnd), i == 1) << "the stored method is chosen";
        // Screen coordinates serve here because positions are just compared with each other: 20
        // pixels further right, and not above the radio's lower edge.
        EXPECT_EQ(aTexts[i].rc.left, aRadios[i].rc.left + 20);
        EXPECT_GE(aTexts[i].rc.top, aRadios[i].rc.bottom);
        if (i > 0)
            EXPECT_GE(aRadios[i].rc.top, aTexts[i - 1].rc.bottom) << "each method below the one before";
    }
    // A radio is one line high, so more than twice its height means that the text was given
    // several lines.
    EXPECT_GT(aTexts[0].rc.bottom - aTexts[0].rc.top, 2 * (aRadios[0].rc.bottom - aRadios[0].rc.top))
        << "a long description wraps onto the lines it needs";
    ::SendMessageW(aRadios[3].hWnd, BM_SETCHECK, BST_CHECKED, 0);
    // Leaving the page is what the test uses to carry the checked radio into loadMode.
    wizard.GoNext();
    EXPECT_EQ(wizard.loadMode, eGuideLoadReset);
}

} // namespace
