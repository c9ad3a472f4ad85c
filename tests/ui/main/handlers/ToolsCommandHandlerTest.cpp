// The tools and help command handlers over recording services: the label export's question
// above 250 files, the rip page before ripping, the disc view's convert, the query answers,
// the withheld programs, the rotation's one failure box, and the help block's answers.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "core/Encoding.h"
#include "HandlerTestServices.h"
#include "platform/window/Message.h"
#include "support/HalvoraTest.h"
#include "system/net/HelpTopics.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "ui/main/handlers/HelpCommandHandler.h"
#include "ui/main/handlers/ToolsCommandHandler.h"

namespace {

// Drives the two command handlers directly and judges them by what a recording service object has
// collected. A positive code runs a command and returns 1 when handled or 0 when it is left to
// others; a negative code asks for the state of the same command. The fixture holds one services
// object and one tools handler, and a test sets flags such as bVolumes on the services before
// calling the handler. The recorded lists grow throughout a test, so each size check counts from
// the start of that test. The help tests build their own pair, and the last one reads the
// installed help pages from disk.
class ToolsCommandHandlerTest : public CHalvoraTest {
protected:
    // Replaces the selection with nCount entries whose ids run from 1 and whose paths count from
    // 0, so SetFiles(3) gives ids 1 to 3 and /nowhere/0.jpg to /nowhere/2.jpg. No file is created
    // for them, which the rotation test depends on.
    void SetFiles(int nCount)
    {
        services.aFiles.clear();
        for (int i = 0; i < nCount; ++i)
            services.aFiles.push_back({i + 1, CWString::FormatNew(u"/nowhere/%d.jpg", i)});
    }
    // Dispatches this thread's messages until fnDone holds or the passes run out. It reports
    // nothing on a timeout, so the caller has to check the condition again afterwards.
    static void PumpUntil(const std::function<bool()>& fnDone)
    {
        // 20000 passes with a sleep of 500 microseconds each give a limit of at least 10 seconds.
        for (int i = 0; i < 20000 && !fnDone(); ++i) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            // Asked again after dispatching, because a message just handled may have met the
            // condition and the sleep would then be wasted.
            if (!fnDone())
                ::usleep(500);
        }
    }

    CRecordingHandlerServices services;
    // Declared after services, so it is constructed over a live object and destroyed before it.
    CHVToolsCommandHandler handler{&services};
};

TEST_F(ToolsCommandHandlerTest, TheLabelExportAsksOnlyAbove250Files)
{
    SetFiles(250);
    // 250 files sit exactly on the limit: the tool opens without a question, and the recorder
    // keeps the file count next to the tool.
    EXPECT_EQ(handler.HandleCommand(HVC_VO_VOZOVER, 0), 1);
    EXPECT_TRUE(services.aQuestions.empty());
    ASSERT_EQ(services.aToolsOpened.size(), 1u);
    EXPECT_EQ(services.aToolsOpened[0].second, 250u);

    SetFiles(251);
    // The recorder now answers No. The command still counts as handled, and the list of opened
    // tools keeps the single entry from the 250-file call.
    services.bAnswerYes = false;
    EXPECT_EQ(handler.HandleCommand(HVC_VO_VOZOVER, 0), 1);
    ASSERT_EQ(services.aQuestions.size(), 1u);
    EXPECT_NE(services.aQuestions[0].Find(u"251 tracks"), -1);
    EXPECT_EQ(services.aToolsOpened.size(), 1u) << "No ends the command";

    // An empty selection is answered with a message and is also a handled command, not a 0 that
    // would pass it on.
    SetFiles(0);
    EXPECT_EQ(handler.HandleCommand(HVC_VO_VOZOVER, 0), 1);
    ASSERT_EQ(services.aInformation.size(), 1u);
    EXPECT_EQ(services.aInformation[0], u"Please select tracks you want to create a CD label for.");
}

TEST_F(ToolsCommandHandlerTest, RipOpensThePageFirstAndConvertInADiscViewRips)
{
    SetFiles(2);
    services.bDiscView = true;
    // The convert command is used on purpose here: with bDiscView set it has to take the same path
    // as the rip command, which starts by showing the rip page.
    EXPECT_EQ(handler.HandleCommand(HVC_CONVERT_FORMAT, 0), 1);
    ASSERT_EQ(services.aPagesShown.size(), 1u);
    EXPECT_EQ(services.aPagesShown[0], u"Rip Disc/");
    EXPECT_TRUE(services.aToolsOpened.empty()) << "the first press only opens the page";

    // The second press continues from the page the first one opened: it moves on to the progress
    // page, opens the rip tool once and ends by sending a view update.
    EXPECT_EQ(handler.HandleCommand(HVC_RIP_CD, 0), 1);
    EXPECT_EQ(services.aPagesShown.back(), u"Rip Disc/Progress");
    ASSERT_EQ(services.aToolsOpened.size(), 1u);
    EXPECT_EQ(services.aToolsOpened[0].first, EHandlerTool::RipDisc);
    ASSERT_FALSE(services.aSent.empty());
    EXPECT_EQ(services.aSent.back().code, HVC_UPDATE_VIEW);
}

TEST_F(ToolsCommandHandlerTest, QueriesGreyWhatIsMissingAndWithholdWhatLinuxLacks)
{
    // The minus sign turns the command into a query, whose answer is a state such as
    // kHVQueryDisabled and not the 1 or 0 of an executed command.
    EXPECT_EQ(handler.HandleCommand(-HVC_RIP_CD, 0), kHVQueryDisabled) << "no removable volumes";
    EXPECT_EQ(handler.HandleCommand(-HVC_BURN_CD, 0), kHVQueryDisabled) << "no writers";
    services.bVolumes = true;
    // One volume flag and one burner are enough to turn both answers round on the same handler, so
    // the state is read at each query and not kept from construction.
    services.nBurners = 1;
    EXPECT_EQ(handler.HandleCommand(-HVC_RIP_CD, 0), kHVQueryEnabled);
    EXPECT_EQ(handler.HandleCommand(-HVC_BURN_CD, 0), kHVQueryEnabled);
    // Party mode greys import and options by itself; it is switched off again before the tools
    // flag is tested, so that each answer has one cause.
    services.bPartyMode = true;
    EXPECT_EQ(handler.HandleCommand(-HVC_IMPORT, 0), kHVQueryDisabled);
    EXPECT_EQ(handler.HandleCommand(-HVC_OPTIONS, 0), kHVQueryDisabled);
    services.bPartyMode = false;
    services.bHasTools = false;
    EXPECT_EQ(handler.HandleCommand(-HVC_SOUND_RECORDER, 0), kHVQueryDisabled);
    // Without a handheld engine every device command is greyed, not left to the router's default.
    for (const int nCode : {HVC_HANDHELD_UPLOAD, HVC_HANDHELD_UPLOAD_DONE, HVC_CLOSE_HANDHELD, HVC_HANDHELD_OPTIONS,
                            HVC_HANDHELD_INFO_DUMP, HVC_EJECT_HANDHELD})
        EXPECT_EQ(handler.HandleCommand(-nCode, 5), kHVQueryDisabled) << nCode;

    // Withheld programs are refused in both directions: running one returns 0, as if unhandled,
    // while its query answers disabled.
    for (const int nCode : {HVC_RUN_PICTAVO, HVC_LICENSE_MANAGER, HVC_WMA_LICENSE_MANAGER}) {
        EXPECT_TRUE(IsToolsCommandWithheld(nCode));
        EXPECT_EQ(handler.HandleCommand(nCode, 0), 0) << nCode;
        EXPECT_EQ(handler.HandleCommand(-nCode, 0), kHVQueryDisabled) << nCode;
    }
    EXPECT_TRUE(services.aLinks.empty()) << "nothing is downloaded or started";

    // Running the burn command without a writer is handled and explained, even though its query
    // would be greyed. The size of 1 also shows that none of the earlier queries and withheld
    // commands put up a message.
    services.nBurners = 0;
    EXPECT_EQ(handler.HandleCommand(HVC_BURN_CD, 0), 1);
    ASSERT_EQ(services.aInformation.size(), 1u);
    EXPECT_EQ(services.aInformation[0], u"Halvora could not find a suitable burner installed on this machine.");
}

TEST_F(ToolsCommandHandlerTest, AGreyedCommandSaysWhyAndAnOfferedOneSaysNothing)
{
    // Each row names a command, the change to make to default services and the exact text expected
    // from DescribeDisabledCommand.
    const struct {
        int nCode;
        std::function<void(CRecordingHandlerServices&)> fnSet;
        const char16_t* pszWhy;
    } kCases[] = {
        {HVC_RIP_CD, [](CRecordingHandlerServices&) {}, u"No CD or DVD drive was found."},
        {HVC_BURN_CD, [](CRecordingHandlerServices&) {},
         u"Halvora could not find a suitable burner installed on this machine."},
        {HVC_EJECT_HANDHELD, [](CRecordingHandlerServices&) {}, u"No portable device is connected."},
        {HVC_SOUND_RECORDER, [](CRecordingHandlerServices& s) { s.bHasTools = false; },
         u"This build of Halvora does not include this tool."},
        {HVC_IMPORT, [](CRecordingHandlerServices& s) { s.bPartyMode = true; }, u"Not available in Party Mode."},
        {HVC_RIP_CD, [](CRecordingHandlerServices& s) { s.bVolumes = true; }, u""},
        {HVC_RUN_PICTAVO, [](CRecordingHandlerServices&) {}, u""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nCode);
        // New services for each row keep a flag such as bPartyMode from leaking into the next one;
        // the fixture's own services and handler are not used in this test.
        CRecordingHandlerServices fresh;
        c.fnSet(fresh);
        CHVToolsCommandHandler own(&fresh);
        EXPECT_EQ(own.DescribeDisabledCommand(c.nCode, 0), c.pszWhy);
    }
}

TEST_F(ToolsCommandHandlerTest, RotatingMissingFilesReportsEveryFailureOnceAtTheEnd)
{
    // Created on the test's thread before the rotation starts, so that PumpUntil, which dispatches
    // this thread's messages, can deliver what is sent to the window.
    CThreadNotificationWindow::EnsureCreated();
    SetFiles(3);
    EXPECT_EQ(handler.HandleCommand(HVC_ROTATE_LEFT, 0), 1);
    // No message has been pumped since the rotation began, so it still counts as running and a
    // second one is refused, even with an empty list.
    EXPECT_FALSE(handler.RotateImages(90, {})) << "one rotation at a time";
    PumpUntil([&] { return !handler.IsRotating(); });
    // PumpUntil also returns on a timeout, so this stops the test before it reads the results of
    // an unfinished rotation.
    ASSERT_FALSE(handler.IsRotating());
    // All three paths are missing, yet one box carries the total of 3. No id is recorded as
    // updated, but the view update is still sent, with 1 as its parameter.
    ASSERT_EQ(services.aInformation.size(), 1u);
    EXPECT_EQ(services.aInformation[0], u"Failed to rotate 3 image(s).");
    EXPECT_TRUE(services.anUpdated.empty());
    ASSERT_FALSE(services.aSent.empty());
    EXPECT_EQ(services.aSent.back().code, HVC_UPDATE_VIEW);
    EXPECT_EQ(services.aSent.back().param, 1);
}

TEST(HelpCommandHandlerTest, TopicsLinksAndTheLicenceText)
{
    CRecordingHandlerServices services;
    CHVHelpCommandHandler handler(&services);
    // HandleHelpCommand takes the distance from HVC_HELP_TOPIC, while HandleCommand takes the full
    // code; that is why the product link below has the base subtracted and the queries add it.
    EXPECT_EQ(handler.HandleHelpCommand(0), 1);
    EXPECT_EQ(handler.HandleHelpCommand(3), 1);
    ASSERT_EQ(services.aHelpPages.size(), 2u);
    EXPECT_EQ(services.aHelpPages[0], u"");
    // The page name is kept in its percent-encoded form, where %28 and %29 stand for the round
    // brackets.
    EXPECT_EQ(services.aHelpPages[1], u"Copy_%28Rip%29_CDs_to_Your_Computer");
    EXPECT_EQ(handler.HandleHelpCommand(HVC_PRODUCT_LINK_13 - HVC_HELP_TOPIC), 1);
    ASSERT_EQ(services.aLinks.size(), 1u);
    EXPECT_EQ(services.aLinks[0], u"https://example.invalid/13");
    // Without effect, but handled.
    EXPECT_EQ(handler.HandleHelpCommand(10), 1);
    // Still one link afterwards: 10 and 21 return 1 but open nothing, whereas 23 returns 0 and is
    // left for others.
    EXPECT_EQ(handler.HandleHelpCommand(21), 1);
    EXPECT_EQ(services.aLinks.size(), 1u);
    EXPECT_EQ(handler.HandleHelpCommand(23), 0);
    // A topic whose page has no address is offered greyed; the others are left to the router.
    services.strMissingHelpPage = u"Playlists";
    // Topic 7 is the one whose page was just named as missing; topic 1 still has its page and so
    // answers 0.
    EXPECT_EQ(handler.HandleCommand(-(HVC_HELP_TOPIC + 7), 0), kHVQueryDisabled);
    EXPECT_EQ(handler.HandleCommand(-(HVC_HELP_TOPIC + 1), 0), 0);
    services.bHasTools = false;
    for (const int nCode : {HVC_SYSTEM_INFO, HVC_ABOUT, HVC_DEBUG_LOGGING, HVC_CHECK_FOR_UPDATES})
        EXPECT_EQ(handler.HandleCommand(-nCode, 0), kHVQueryDisabled) << nCode;
    services.bHasTools = true;
    // With the tools back, the same query returns 0 and not an enabled state, and running the
    // command opens the update check.
    EXPECT_EQ(handler.HandleCommand(-HVC_CHECK_FOR_UPDATES, 0), 0);
    EXPECT_EQ(handler.HandleHelpCommand(HVC_CHECK_FOR_UPDATES - HVC_HELP_TOPIC), 1);
    ASSERT_FALSE(services.aToolsOpened.empty());
    EXPECT_EQ(services.aToolsOpened.back().first, EHandlerTool::UpdateCheck);

    // The agreement is shown, then also offered to the windows.
    EXPECT_EQ(handler.HandleHelpCommand(22), 0);
    // The call before this found no License.txt in the map and showed a message in place of the
    // text; the next one shows the contents. Both return 0 although a text was shown.
    services.mapDataFiles[u"License.txt"] = u"Our licence";
    EXPECT_EQ(handler.HandleHelpCommand(22), 0);
    ASSERT_EQ(services.aTexts.size(), 2u);
    EXPECT_EQ(services.aTexts[0].first, u"Unable to open License.txt");
    EXPECT_EQ(services.aTexts[0].second, u"EULA");
    EXPECT_EQ(services.aTexts[1].first, u"Our licence");
}

// A product without web addresses: Support opens the installed help, the product's page is
// greyed, and every greyed help command says why.
TEST(HelpCommandHandlerTest, WithoutWebAddressesSupportOpensTheInstalledHelpAndGreyedItemsSayWhy)
{
    CRecordingHandlerServices services;
    // With these product strings empty the link commands have no address to open, so link 13 must
    // fall back to a help page and link 12 must explain itself.
    services.setEmptyProductStrings = {1, 12, 13};
    services.strMissingHelpPage = u"Playlists";
    services.bHasTools = false;
    CHVHelpCommandHandler handler(&services);
    // Link 13 is not greyed, because its fallback still gives it something to open.
    EXPECT_EQ(handler.HandleCommand(-HVC_PRODUCT_LINK_13, 0), 0);
    EXPECT_EQ(handler.HandleHelpCommand(HVC_PRODUCT_LINK_13 - HVC_HELP_TOPIC), 1);
    EXPECT_EQ(services.aHelpPages, std::vector<CWString>{CWString()});
    EXPECT_TRUE(services.aLinks.empty());
    const struct {
        int nCode;
        const char16_t* pszWhy;
    } kCases[] = {
        {HVC_PRODUCT_LINK_12, u"No web address of Halvora's page is set."},
        {HVC_PRODUCT_HOME_PAGE, u"No web address of Halvora's page is set."},
        {HVC_HELP_TOPIC + 7, u"The help page of this topic is not installed."},
        {HVC_SYSTEM_INFO, u"This build of Halvora does not include this tool."},
        {HVC_PRODUCT_LINK_13, u""},
        {HVC_HELP_TOPIC + 1, u""},
        {HVC_IMPORT, u""},
    };
    // One handler serves all rows, since describing a command needs no change of state between
    // them.
    for (const auto& c : kCases)
        EXPECT_EQ(handler.DescribeDisabledCommand(c.nCode), CWString(c.pszWhy)) << c.nCode;
}

// The shipped product has no help site: every How To topic has a page installed with the
// program, so none is greyed, and the pages' links lead to pages that are there.
TEST(HelpCommandHandlerTest, EveryHowToTopicHasAnInstalledPageWhoseLinksResolve)
{
    // Topics 0 to 9 are the ten How To entries; each is followed from its number to a page name
    // and on to an address.
    for (int nTopic = 0; nTopic <= 9; ++nTopic) {
        const CWString strAddress = GetHelpPageAddress(GetHelpTopicPage(nTopic));
        ASSERT_FALSE(strAddress.IsEmpty()) << nTopic;
        // The address is used directly as a file path, so it has to be a plain local path and not
        // a URL with a scheme.
        const std::filesystem::path page = strAddress.ToUtf8();
        std::ifstream file(page);
        ASSERT_TRUE(file) << page;
        std::stringstream text;
        text << file.rdbuf();
        // The text needs a named string, because the regex iterator keeps iterators into it for
        // the whole loop.
        const std::string strText = text.str();
        // The group excludes quotes, # and colons and must reach the closing quote. Thus
        // href="Page.html" is checked, while href="#part", href="Page.html#part" and addresses
        // with a scheme are skipped.
        const std::regex link("href=\"([^\"#:]+)\"");
        for (std::sregex_iterator it(strText.begin(), strText.end(), link), end; it != end; ++it) {
            CWString strTarget = CWString::FromUtf8((*it)[1].str());
            // File names on disk are not escaped, so a link to A_%28B%29.html must be looked up as
            // A_(B).html. A plus sign is kept, since it belongs to the name here and does not mean
            // a space.
            UrlDecode(strTarget, u'%', EEscapedEscape::Decode, EPlusSign::Keep);
            // Links are relative, so they are resolved against the directory of the page that
            // holds them.
            EXPECT_TRUE(std::filesystem::exists(page.parent_path() / strTarget.ToUtf8()))
                << page.filename() << " links " << (*it)[1].str();
        }
    }
}

} // namespace
