// The recording rules in tvrecording.xml and the actions made of them and the guide.

#include <fstream>
#include <set>
#include <sstream>

#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/RecordingRules.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVTestSupport.h"

namespace {

// Sets a fixed clock and one channel, and gives the tests two ways to set up rules: as XML text
// written straight to the file, or as objects added to a database. Guide programmes are referred
// to by key, the form in which rules store them.
class RecordingRulesTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        // The age of a programme and the range in which actions are made both depend on the
        // current time, so the dates in these tests count from this noon.
        SetLocalNow(2026, 12, 17, 12, 0);
        ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Seven", u"DVB-T"));
        m_nSeven = FindTVChannelRecord(u"DTV 7 (7-1)", u"DVB-T")->GetKey();
    }
    void WriteRules(const std::string& strRules) const
    {
        std::ofstream(LibraryPath() / "tvrecording.xml", std::ios::binary) << strRules;
    }
    std::string ReadRules() const
    {
        std::ifstream in(LibraryPath() / "tvrecording.xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string Rule(int nID, int nParent, const std::string& strItems)
    {
        // Names and values go into the text without escaping, so they must not contain characters
        // such as & or <.
        return "<Rule ID=\"" + std::to_string(nID) + "\" ParentID=\"" + std::to_string(nParent) + "\" Name=\"R\">" +
               strItems + "</Rule>";
    }
    static std::string Item(const std::string& strName, const std::string& strValue)
    {
        return "<Item Name=\"" + strName + "\">" + strValue + "</Item>";
    }
    // Adds a programme on the fixture's channel and finds its record by the name built from
    // channel and start. Two programmes in one test therefore need different starts.
    int Programme(const char16_t* szTitle, const CDateTime& start, int nSeconds) const
    {
        EXPECT_TRUE(AddTVProgram(m_nSeven, nSeconds, szTitle, u"", nullptr, start));
        return GetHVDB()->GetFileMap()->FindFileByFilename(GetTVProgramFileName(m_nSeven, start), 0xFFFFFFFF)->GetKey();
    }
    // Returns the rule so that a test can set further items on it. The defaults are mode 0 and
    // anchor 0, a subscription that does not prefer a time.
    CTVRecordingRulePtr AddNameRule(CTVRecordingDatabase& database, const CWString& strQuery, int nMode = 0,
                                    double dAnchor = 0) const
    {
        auto spRule = std::make_shared<CTVRecordingRule>();
        spRule->strName = strQuery;
        spRule->SetInt(u"Type", eRuleByName);
        spRule->Set(u"Subscription Search Query", strQuery);
        spRule->SetInt(u"Subscription Search Time Mode", nMode);
        spRule->SetDate(u"Subscription Search Time Anchor", dAnchor);
        (void)database.AddRule(spRule);
        return spRule;
    }

    int m_nSeven = -1;
};

// Checks first which root elements are accepted, then loads one file that holds a rule for each
// kind of cleaning and looks at which IDs survive.
TEST_F(RecordingRulesTest, TheFileLoadsByItsVersionAndIsCleanedUp)
{
    struct SCase {
        const char* szRoot;
        bool bLoads;
        const char* szWhy;
    };
    // Compared as text, "1.20" would differ from "1.2". As numbers they are equal, so the second
    // case loads.
    const SCase kCases[] = {
        {"<Rules version=\"1.2\">", true, "the attribute's case does not matter"},
        {"<Rules Version=\"1.20\">", true, "the version is a number"},
        {"<Rules Version=\"1.1\">", false, "another version loads nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        WriteRules(std::string(c.szRoot) + Rule(1, 0, Item("Type", "4") + Item("Subscription Search Query", "News")) +
                   "</Rules>");
        CTVRecordingDatabase database;
        EXPECT_EQ(database.Load(), c.bLoads);
        EXPECT_EQ(database.GetAll().size(), c.bLoads ? 1u : 0u);
    }

    const int nOld = Programme(u"Old", Local(2026, 11, 25, 20, 0), 3600);       // ended 22 days ago
    // Counted from the end at 21:00 to noon on 17 December, this is 19 days 15 hours against 21
    // days 15 hours for the other one. The age limit lies between the two.
    const int nRecent = Programme(u"Recent", Local(2026, 11, 27, 20, 0), 3600); // 20 days ago
    // Rules 1 and 2 differ only in the case of their query. Rule 5 names one channel that exists
    // and one that does not, and still goes, taking its child 6 along. Rules 7, 8 and 9 are each
    // other's parents, so none of them leads to a top-level rule.
    WriteRules("<Rules Version=\"1.2\">" + Rule(1, 0, Item("Type", "4") + Item("Subscription Search Query", "News")) +
               Rule(2, 0, Item("Type", "4") + Item("Subscription Search Query", "NEWS")) +
               Rule(3, 0, Item("Type", "1") + Item("Program Database Key", std::to_string(nOld))) +
               Rule(4, 0, Item("Type", "1") + Item("Program Database Key", std::to_string(nRecent))) +
               Rule(5, 0,
                    Item("Type", "4") + Item("Subscription Search Query", "Film") +
                        Item("Subscription Channels", std::to_string(m_nSeven) + ";99999")) +
               Rule(6, 5, Item("Type", "3")) + Rule(7, 8, Item("Type", "4")) + Rule(8, 9, Item("Type", "4")) +
               Rule(9, 7, Item("Type", "4")) +
               Rule(10, 0, Item("Type", "2") + Item("Subscription Search Limit Per Day", "1")) + "</Rules>");
    CTVRecordingDatabase database;
    ASSERT_TRUE(database.Load());
    std::vector<int> aIDs;
    for (const auto& spRule : database.GetAll())
        aIDs.push_back(spRule->nID);
    // One of the two "News" queries, the recent programme, the manual rule; the old programme,
    // the rule with a missing channel with its child, and the cycle 7-8-9 are gone.
    ASSERT_EQ(aIDs.size(), 3u);
    // Either twin may be the one that stays, so the test accepts both IDs.
    EXPECT_TRUE(aIDs[0] == 1 || aIDs[0] == 2);
    EXPECT_EQ(aIDs[1], 4);
    EXPECT_EQ(aIDs[2], 10);
    // The manual rule survives, but an item that has no place in its type is taken out of it.
    EXPECT_FALSE(database.GetRule(10)->Has(u"Subscription Search Limit Per Day"));
    // The test never saves, so the cleaned rules must have been written back by Load itself.
    const std::string strSaved = ReadRules();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the file begins with the text.
    EXPECT_EQ(
        strSaved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<Rules Version=\"1.2\">", 0),
        0u)
        << strSaved;
    // A removed rule must also be missing from the file, or it would return on the next load.
    EXPECT_EQ(strSaved.find("Rule ID=\"5\""), std::string::npos);
}

TEST_F(RecordingRulesTest, ADamagedFileIsKeptAndCancellingKeepsTheSubscription)
{
    WriteRules("<Rules Version=\"1.2\"><Rule ID=\"1\"");
    CTVRecordingDatabase broken;
    EXPECT_FALSE(broken.Load());
    EXPECT_FALSE(broken.GetLoadError().IsEmpty());
    // A failed load must not write its empty set of rules over the file, since the text in it may
    // still be repaired by hand.
    EXPECT_EQ(ReadRules(), "<Rules Version=\"1.2\"><Rule ID=\"1\"");

    const int nShowing = Programme(u"News", Local(2026, 12, 17, 20, 0), 1800);
    CTVRecordingDatabase database;
    const CTVRecordingRulePtr spNews = AddNameRule(database, u"News");
    // New IDs lie between 1 and 2 to the power of 30. Zero stays free to mean that a rule has no
    // parent.
    EXPECT_GE(spNews->nID, 1);
    EXPECT_LE(spNews->nID, 1073741824);
    // Cancelling one showing adds a child rule for it and leaves the subscription as it is, hence
    // two rules below.
    database.CancelRecording(spNews->nID, nShowing);
    ASSERT_EQ(database.GetAll().size(), 2u);
    CTVRecordingActionArray aActions;
    // With false the call lists all planned actions.
    // BackToBackProgrammesMeetAndTheCurrentOneIsRecorded passes true to get only the one due now.
    database.GetActions(aActions, false);
    ASSERT_EQ(aActions.size(), 1u);
    // The cancelled showing stays in the list with nRecord at 0, so callers must look at this
    // field and not take every action for a recording.
    EXPECT_EQ(aActions[0].nRecord, 0) << "the cancelled showing is not recorded";
    const CTVRecordingRulePtr spChild = database.FindRuleForProgram(nShowing);
    ASSERT_TRUE(spChild);
    EXPECT_EQ(spChild->GetType(), eRuleCancelled);
    EXPECT_EQ(spChild->nParentID, spNews->nID);

    CTVRecordingDatabase reread;
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetAll().size(), 2u) << "cancelling saved the rules";
}

TEST_F(RecordingRulesTest, AQueryMatchesOnlyItsOwnNameWhateverItHolds)
{
    // The names hold a bracket, quotation marks and the word "or", which a search expression could
    // take for syntax. Each has a near twin that a wrongly built query would find as well.
    const char16_t* const kNames[] = {u"News]", u"News", u"Say \"Hi\"", u"Say Hi", u"A or B", u"A"};
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        (void)Programme(kNames[i], Local(2026, 12, 18, 10 + i, 0), 1800);
    for (const char16_t* szName : kNames) {
        SCOPED_TRACE(CWString(szName).ToUtf8());
        CTVRecordingDatabase database;
        const CTVRecordingRulePtr spRule = AddNameRule(database, szName);
        // Without the exact match "A" would also find "A or B", and the single action expected
        // below would not hold.
        spRule->SetInt(u"Subscription Search Exact Match", 1);
        // The rule was changed after it was added, so actions worked out earlier must not be used
        // again.
        database.MarkActionsStale();
        CTVRecordingActionArray aActions;
        database.GetActions(aActions, false);
        ASSERT_EQ(aActions.size(), 1u);
        EXPECT_EQ(GetHVDB()->GetFileMap()->GetFile(aActions[0].nProgramKey)->GetString(u"Name"), CWString(szName));
    }
}

// Whatever the names the guide repeats, a subscription's actions are the showings its whole
// search finds among all programmes.
TEST_F(RecordingRulesTest, ASubscriptionRecordsWhatItsWholeSearchFinds)
{
    ASSERT_TRUE(AddTVChannel(u"DTV 8 (8-1)", u"Eight", u"DVB-T"));
    const int nEight = FindTVChannelRecord(u"DTV 8 (8-1)", u"DVB-T")->GetKey();
    // The names mix different case, longer titles that contain the word and one that does not,
    // spread over both channels, so each filter has something to leave out.
    const struct {
        const char16_t* szName;
        bool bEight;
    } kShows[] = {{u"News", false},   {u"news", false}, {u"Late News", false}, {u"News", true},
                  {u"Sports", false}, {u"News", false}, {u"NEWS", true},       {u"News at Ten", true}};
    // Each show lasts half an hour and they start an hour apart from 08:00, so none overlaps
    // another and all can become actions.
    for (int i = 0; i < static_cast<int>(std::size(kShows)); ++i)
        ASSERT_TRUE(AddTVProgram(kShows[i].bEight ? nEight : m_nSeven, 1800, kShows[i].szName, u"", nullptr,
                                 Local(2026, 12, 18, 8 + i, 0)));
    CMediaInfoArray programmes;
    (void)GetTVPrograms(nullptr, programmes, CDateTime(), CDateTime(), false);
    for (const bool bExact : {true, false}) {
        // An empty channel list means every channel. With both match modes this makes four
        // combinations.
        for (const CWString& strChannels : {CWString(), Int64ToText(m_nSeven)}) {
            SCOPED_TRACE(testing::Message() << "exact " << bExact << ", channels " << strChannels.ToUtf8());
            CTVRecordingDatabase database;
            const CTVRecordingRulePtr spRule = AddNameRule(database, u"News");
            spRule->SetInt(u"Subscription Search Exact Match", bExact ? 1 : 0);
            spRule->Set(u"Subscription Channels", strChannels);
            CTVRecordingActionArray aActions;
            database.GetActions(aActions, false);
            // Sets are compared because the actions and the search results may come in different
            // orders.
            std::set<int> setActions;
            for (const CTVRecordingAction& action : aActions)
                setActions.insert(action.nProgramKey);
            // The same rule is turned into a search and run over all programmes, which gives the
            // result that the database's own way of finding showings has to equal.
            CMediaInfoArray found;
            (void)GetSearchResults(GetHVDB(), CTVRecordingDatabase::BuildNameSearch(*spRule), &found, false,
                                   &programmes, true, -1, nullptr);
            std::set<int> setFound;
            for (int i = 0; i < found.GetCount(); ++i)
                setFound.insert(found.GetKeyAt(i));
            EXPECT_EQ(setActions, setFound);
            // Two empty sets would also be equal, so a minimum is asked for. Counting only the
            // exact spelling "News" there are three on both channels together and two on the
            // first.
            EXPECT_GE(setFound.size(), strChannels.IsEmpty() ? 3u : 2u);
        }
    }
}

TEST_F(RecordingRulesTest, BackToBackProgrammesMeetAndTheCurrentOneIsRecorded)
{
    const int nFirst = Programme(u"Part One", Local(2026, 12, 17, 20, 0), 3600);
    const int nSecond = Programme(u"Part Two", Local(2026, 12, 17, 21, 0), 3600);
    CTVRecordingDatabase database;
    // No extension is set on these rules, so the default applies on both sides, and it is the
    // cause of the overlap that is split below.
    for (const int nKey : {nFirst, nSecond}) {
        auto spRule = std::make_shared<CTVRecordingRule>();
        spRule->SetInt(u"Type", eRuleProgram);
        spRule->SetInt(u"Program Database Key", nKey);
        (void)database.AddRule(spRule);
    }
    CTVRecordingActionArray aActions;
    database.GetActions(aActions, false);
    ASSERT_EQ(aActions.size(), 2u);
    for (const auto& action : aActions) {
        const CDateTime meet = Local(2026, 12, 17, 21, 0);
        // The first programme is checked by its end and the second by its start, since these are
        // the two edges that meet at 21:00.
        const double dEdge = action.nProgramKey == nFirst ? action.end.GetValue() : action.start.GetValue();
        EXPECT_NEAR(dEdge, meet.GetValue(), 1e-7) << "the two minutes of overlap are split";
    }
    struct SCase {
        int nMinute, nSecond;
        int nExpected;
    };
    // At 20:59:30 the first is still the one to record, and at 21:00:30 it is the second. Without
    // the split both would be due at these times.
    for (const SCase& c : {SCase{59, 30, nFirst}, SCase{0, 30, nSecond}}) {
        // Only the minute is in the table, so 59 stands for the hour before the meeting point and
        // 0 for the hour after.
        SetLocalNow(2026, 12, 17, c.nMinute == 59 ? 20 : 21, c.nMinute, c.nSecond);
        database.MarkActionsStale();
        database.GetActions(aActions, true);
        ASSERT_EQ(aActions.size(), 1u);
        EXPECT_EQ(aActions[0].nProgramKey, c.nExpected);
    }

    // Five minutes on each side overlap by ten: left as they are.
    for (const auto& spRule : database.GetAll()) {
        spRule->SetInt(u"Extend Before Milliseconds", 300000);
        spRule->SetInt(u"Extend After Milliseconds", 300000);
    }
    SetLocalNow(2026, 12, 17, 12, 0);
    database.MarkActionsStale();
    database.GetActions(aActions, false);
    ASSERT_EQ(aActions.size(), 2u);
    // The first keeps its full extension to 21:05 while the second starts at 20:55, so the split
    // applies to a small overlap but not to ten minutes.
    for (const auto& action : aActions)
        if (action.nProgramKey == nFirst)
            EXPECT_NEAR(action.end.GetValue(), Local(2026, 12, 17, 21, 5).GetValue(), 1e-7);
}

TEST_F(RecordingRulesTest, SubscriptionModesSlotsAndManualRules)
{
    // Daily near 03:00: 06:00 is within three hours, 23:30 is not.
    const int nMorning = Programme(u"Show", Local(2026, 12, 18, 6, 0), 1800);
    (void)Programme(u"Show", Local(2026, 12, 18, 23, 30), 1800);
    (void)Programme(u"Show", Local(2026, 12, 19, 23, 30), 1800);
    // The anchor's own clock time is midnight, yet 06:00 is taken and 23:30 is not. In mode 4 the
    // anchor's time is therefore not the centre of the range.
    CTVRecordingDatabase daily;
    (void)AddNameRule(daily, u"Show", 4, Local(2026, 12, 1, 0, 0).GetValue());
    CTVRecordingActionArray aActions;
    daily.GetActions(aActions, false);
    ASSERT_EQ(aActions.size(), 1u);
    EXPECT_EQ(aActions[0].nProgramKey, nMorning);

    // Weekly near Tuesday 21:00: per Sunday-to-Saturday week the nearest, none beyond 8 hours.
    const int nTuesday = Programme(u"Weekly", Local(2026, 12, 22, 20, 0), 1800); // Tuesday
    (void)Programme(u"Weekly", Local(2026, 12, 24, 21, 0), 1800);                // Thursday, same week
    (void)Programme(u"Weekly", Local(2026, 12, 28, 21, 0), 1800);                // next Monday: 24 h away
    // The anchor is Tuesday of the week before, so only its weekday and time count. The showing on
    // 22 December is one hour off, and the one on Thursday is 48 hours off and loses within the
    // same week.
    CTVRecordingDatabase weekly;
    (void)AddNameRule(weekly, u"Weekly", 1, Local(2026, 12, 15, 21, 0).GetValue());
    // The array still holds the action from the daily case. GetActions replaces the contents, or
    // the count below would be 2.
    weekly.GetActions(aActions, false);
    ASSERT_EQ(aActions.size(), 1u);
    EXPECT_EQ(aActions[0].nProgramKey, nTuesday);

    // A slot on Sundays: one action each Sunday from seven days back to fourteen ahead.
    CTVRecordingDatabase slots;
    auto spSlot = std::make_shared<CTVRecordingRule>();
    spSlot->SetInt(u"Type", eRuleTimeSlot);
    // A slot has no date, only a time of day as a fraction, with the weekdays in a separate item
    // where 1 is Sunday.
    spSlot->SetDate(u"Subscription Time Start Time", 20.0 / 24);
    spSlot->SetInt(u"Subscription Time Duration Milliseconds", 3600000);
    spSlot->Set(u"Subscription Time Days", u"1");
    spSlot->SetInt(u"Subscription Channels", m_nSeven);
    (void)slots.AddRule(spSlot);
    slots.GetActions(aActions, false);
    // From noon on 17 December the range runs from the 10th to the 31st, which contains the
    // Sundays 13, 20 and 27.
    ASSERT_EQ(aActions.size(), 3u);
    for (const auto& action : aActions)
        EXPECT_EQ(action.start.GetDayOfWeek(), 1);
    EXPECT_NEAR(aActions[0].start.GetValue(), Local(2026, 12, 13, 20, 0).GetValue(), 1e-7);

    // A manual recording that began 25 hours ago is out of the window.
    CTVRecordingDatabase manual;
    auto spManual = std::make_shared<CTVRecordingRule>();
    spManual->SetInt(u"Type", eRuleManual);
    // A manual rule stores the full date here, unlike the slot above. It began at 11:00 the day
    // before and lasted ten minutes, so nothing of it is left to record at noon.
    spManual->SetDate(u"Subscription Time Start Time", Local(2026, 12, 16, 11, 0).GetValue());
    spManual->SetInt(u"Subscription Time Duration Milliseconds", 600000);
    spManual->SetInt(u"Subscription Channels", m_nSeven);
    (void)manual.AddRule(spManual);
    manual.GetActions(aActions, false);
    EXPECT_TRUE(aActions.empty());
}

} // namespace
