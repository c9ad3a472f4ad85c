// The record wizard's choices applied to the recording database without its window: what the
// choice page leaves in the working rule and what Finish stores in tvrecording.xml, and the
// toggle's question.

#include "media/tv/RecordWizard.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/ProgramActions.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVTestSupport.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/kit/StepCtrl.h"

namespace {

// Gives each test a library with one channel and one film that is still to come, and helpers that
// apply a wizard choice without pages, plant rules directly and read back what reached the disk.
// Tests compare the stored file rather than the database in memory, so a change that was never
// saved shows up as a failure.
class RecordWizardTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        // Noon is set before the film is added, so its 20:00 start lies eight hours ahead for
        // every test.
        SetLocalNow(2026, 12, 17, 12, 0);
        ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Seven", u"DVB-T"));
        m_pChannel = FindTVChannelRecord(u"DTV 7 (7-1)", u"DVB-T");
        // Thursday 17 December 2026, 20:00 to 21:30.
        ASSERT_TRUE(AddTVProgram(m_pChannel->GetKey(), 5400, u"Film", u"", nullptr, Local(2026, 12, 17, 20, 0)));
        // The record is found by the file name built from channel key and start time, so this
        // start must equal the one given to AddTVProgram.
        m_pFilm = GetHVDB()->GetFileMap()->FindFileByFilename(
            GetTVProgramFileName(m_pChannel->GetKey(), Local(2026, 12, 17, 20, 0)), 0xFFFFFFFF);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_pFilm
        // without checking it.
        ASSERT_NE(m_pFilm, nullptr);
    }
    void TearDown() override
    {
        // The responders set by the tests capture local variables by reference. Those are gone
        // when the test body ends, so the responder has to go before anything else could ask a
        // question.
        SetMessageBoxResponder(nullptr);
        CTVLibraryTest::TearDown();
    }

    // The wizard's Finish for a choice, as its pages would leave it without changes.
    bool Finish(CTVRecordingDatabase& database, int nChoice)
    {
        CTVRecordWizard wizard(database, m_pFilm, eActionRecord);
        wizard.Prepare();
        // The choice is set after Prepare and before MakeWorkingRule, so the working rule is made
        // for nChoice and not for whatever Prepare left selected.
        wizard.choice = nChoice;
        wizard.MakeWorkingRule();
        return wizard.Apply();
    }
    // A rule by name carries the film's title as its query, while the other types point at the
    // film's record by key. The returned number serves as the rule's ID, for instance as nParent
    // of a later rule.
    int AddRule(CTVRecordingDatabase& database, int nType, int nParent)
    {
        auto spRule = std::make_shared<CTVRecordingRule>();
        spRule->SetInt(u"Type", nType);
        spRule->nParentID = nParent;
        spRule->strName = u"Film";
        if (nType == eRuleByName)
            spRule->Set(u"Subscription Search Query", u"Film");
        else
            spRule->SetInt(u"Program Database Key", m_pFilm->GetKey());
        return database.AddRule(spRule);
    }
    // The rules as a fresh load of tvrecording.xml reads them: type per parent.
    static std::vector<std::pair<int, int>> StoredRules()
    {
        // A second database object is loaded so that the result comes from the file and not from
        // the rules the test holds in memory.
        CTVRecordingDatabase stored;
        EXPECT_TRUE(stored.Load());
        std::vector<std::pair<int, int>> aRules;
        for (const CTVRecordingRulePtr& spRule : stored.GetAll())
            aRules.emplace_back(spRule->GetType(), spRule->nParentID == 0 ? 0 : 1);
        std::sort(aRules.begin(), aRules.end());
        return aRules;
    }

    CMediaFile* m_pChannel = nullptr;
    CMediaFile* m_pFilm = nullptr;
};

// Only the choice is given here. Name, channel, weekday, time and length must all have been taken
// from the film's record.
TEST_F(RecordWizardTest, SubscribingFromAProgrammeSubscribesToItsNameNearItsWeekdayAndTimeOnItsChannel)
{
    CTVRecordingDatabase database;
    ASSERT_TRUE(Finish(database, eChoiceSubscribe));

    CTVRecordingDatabase stored;
    ASSERT_TRUE(stored.Load());
    const auto aRules = stored.GetAll();
    ASSERT_EQ(aRules.size(), 1u);
    const CTVRecordingRule& rule = *aRules[0];
    EXPECT_EQ(rule.GetType(), eRuleByName);
    EXPECT_EQ(rule.strName, CWString(u"Film"));
    EXPECT_EQ(rule.GetString(u"Subscription Search Query"), CWString(u"Film"));
    // Mode 1 is the weekly one: RecordingRulesTest uses it to pick the showing nearest to the
    // anchor's weekday and time in each week.
    EXPECT_EQ(rule.GetInt(u"Subscription Search Time Mode", -1), 1);
    EXPECT_EQ(rule.GetInt(u"Subscription Channels", -1), m_pChannel->GetKey());
    EXPECT_EQ(rule.GetInt(u"Subscription Time Days", -1), 5) << "Thursday";
    // The start is a time of day as a fraction of a day, so 20:00 is 20/24, about 0.8333. The
    // tolerance of 1e-6 days is less than a tenth of a second.
    EXPECT_NEAR(rule.GetDouble(u"Subscription Time Start Time", 0), 20.0 / 24, 1e-6);
    EXPECT_EQ(rule.GetInt(u"Subscription Time Duration Milliseconds", 0), 5400000);
    // Unlike the start time above, the anchor holds the full date and time of the showing.
    EXPECT_NEAR(rule.GetDouble(u"Subscription Search Time Anchor", 0), Local(2026, 12, 17, 20, 0).GetValue(), 1e-6);
}

// The three choices run one after another on the same database, and each starts from the rules the
// previous one left.
TEST_F(RecordWizardTest, CancellingAShowingWithItsOwnOptionsReplacesThemByACancelledShowing)
{
    CTVRecordingDatabase database;
    // The subscription's ID becomes the parent of the showing's rule, which is what makes that
    // rule count as options for one showing of the subscription.
    const int nSubscription = AddRule(database, eRuleByName, 0);
    (void)AddRule(database, eRuleProgram, nSubscription);
    ASSERT_TRUE(Finish(database, eChoiceCancelRecording));
    // StoredRules sorts by type value, which puts the cancelled rule before the rule by name. The
    // programme rule must be gone, or a third pair would appear.
    EXPECT_EQ(StoredRules(), (std::vector<std::pair<int, int>>{{eRuleCancelled, 1}, {eRuleByName, 0}}));

    // Reenabling removes the cancelled rule and leaves the subscription alone. The options
    // replaced earlier do not come back.
    ASSERT_TRUE(Finish(database, eChoiceReenable));
    EXPECT_EQ(StoredRules(), (std::vector<std::pair<int, int>>{{eRuleByName, 0}}));

    (void)AddRule(database, eRuleProgram, nSubscription);
    // The child rule was added again just before, so this also proves that cancelling a
    // subscription leaves no orphaned child in the file.
    ASSERT_TRUE(Finish(database, eChoiceCancelSubscription));
    EXPECT_TRUE(StoredRules().empty()) << "the subscription goes with its showings";
}

TEST_F(RecordWizardTest, TheToggleRecordsAnUncoveredProgrammeAndReenablesACancelledShowingOnYes)
{
    CTVRecordingDatabase database;
    CTVRecordWizard toggle(database, m_pFilm, eActionToggle);
    // Run gives 1 when the rules were changed and 0 when the user declined, as the three calls in
    // this test show.
    EXPECT_EQ(toggle.Run(VXWndRef()), 1);
    EXPECT_EQ(StoredRules(), (std::vector<std::pair<int, int>>{{eRuleProgram, 0}}));
    (void)database.RemoveRule(database.GetAll().front()->nID, true);

    // The previous recording was removed above, so the film is now covered only by this
    // subscription and its cancelled child.
    const int nSubscription = AddRule(database, eRuleByName, 0);
    (void)AddRule(database, eRuleCancelled, nSubscription);
    std::u16string strAsked;
    // The responder reads nAnswer by reference at the moment it is asked, so changing the variable
    // later changes the answer without setting a new responder.
    int nAnswer = IDNO;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        strAsked = request.m_strText;
        SMessageBoxAnswer answer;
        answer.m_nResult = nAnswer;
        return answer;
    });
    CTVRecordWizard reenable(database, m_pFilm, eActionToggle);
    EXPECT_EQ(reenable.Run(VXWndRef()), 0);
    EXPECT_EQ(strAsked, u"Do you want to reenable the recording of this program?");
    EXPECT_EQ(database.GetAll().size(), 2u) << "No changes nothing";
    nAnswer = IDYES;
    // The same wizard object runs a second time after the No, so declining must leave it usable.
    // On Yes the cancelled child goes and the subscription stays.
    EXPECT_EQ(reenable.Run(VXWndRef()), 1);
    EXPECT_EQ(StoredRules(), (std::vector<std::pair<int, int>>{{eRuleByName, 0}}));
}

TEST_F(RecordWizardTest, TheOptionsPageStepsTheExtensionsInWholeMinutesUpToADay)
{
    CTVRecordingDatabase database;
    // Recorded from the guide: half a minute on either side.
    const int nRule = AddRule(database, eRuleProgram, 0);
    database.GetRule(nRule)->SetInt(u"Extend Before Milliseconds", 30000);
    database.GetRule(nRule)->SetInt(u"Extend After Milliseconds", 30000);
    {
        // The wizard lives in its own block, so its windows are destroyed before the file is
        // loaded again below.
        CTVRecordWizard wizard(database, m_pFilm, eActionConfigure);
        wizard.Prepare();
        ASSERT_TRUE(wizard.Create(false, VXWndRef(), VXSize(520, 360)));
        // Nothing is picked on the first page. The configure action must already have selected the
        // recording options, which the next line confirms.
        wizard.GoNext();
        ASSERT_EQ(wizard.choice, eChoiceRecordingOptions);
        const HWND hPage = wizard.GetPage(-1)->GetHwnd();
        // The cast gives null when the control is missing or of another class, so the assertions
        // below stop the test before either pointer is used.
        auto* pBefore = dynamic_cast<VXStepCtrl*>(VXWnd::FromHandle(::GetDlgItem(hPage, 401)));
        auto* pAfter = dynamic_cast<VXStepCtrl*>(VXWnd::FromHandle(::GetDlgItem(hPage, 402)));
        ASSERT_NE(pBefore, nullptr);
        ASSERT_NE(pAfter, nullptr);
        EXPECT_EQ(pBefore->heading.GetText(), CWString(u"Start recording early by:"));
        // 30000 ms is half of the 60000 ms in a minute, so the field shows 0.
        EXPECT_EQ(pAfter->edit.GetText(), CWString(u"0")) << "whole minutes, rounded down";
        // Presses and releases the mouse at the button's centre. SendMessage returns only after
        // the button has handled each message, but the command it posts stays queued, so without
        // the loop below the text would not have changed yet.
        const auto click = [](const VXWndRef& button) {
            RECT rc{};
            ::GetClientRect(button.GetHwnd(), &rc);
            const LPARAM nPoint = MAKELPARAM(rc.right / 2, rc.bottom / 2);
            ::SendMessageW(button.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, nPoint);
            ::SendMessageW(button.GetHwnd(), WM_LBUTTONUP, 0, nPoint);
            // The button posts its command to the step control.
            MSG msg{};
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
        };
        click(pAfter->stepUpButton);
        EXPECT_EQ(pAfter->edit.GetText(), CWString(u"1"));
        // Two clicks from 1: the first gives 0 and the second has to stay there rather than go to
        // -1.
        click(pAfter->stepDownButton);
        click(pAfter->stepDownButton);
        EXPECT_EQ(pAfter->edit.GetText(), CWString(u"0")) << "no less than none";
        // The edit tells its control of the change as typing does.
        pBefore->edit.GetRegisteredWnd()->SetWindowText(u"2000");
        // A day has 24 * 60 = 1440 minutes, so the typed 2000 is cut to that.
        EXPECT_EQ(pBefore->edit.GetText(), CWString(u"1440")) << "a typed value beyond a day is written back";
        wizard.GoNext();
        EXPECT_TRUE(wizard.finished);
    }
    CTVRecordingDatabase stored;
    ASSERT_TRUE(stored.Load());
    const auto aRules = stored.GetAll();
    ASSERT_EQ(aRules.size(), 1u);
    // The capped value is stored in milliseconds: 1440 * 60000 = 86400000, which fits in an int.
    // The other extension was 30000 before and is now 0, since the page stores the whole minutes
    // it showed.
    EXPECT_EQ(aRules[0]->GetInt(u"Extend Before Milliseconds", -1), 1440 * 60000);
    EXPECT_EQ(aRules[0]->GetInt(u"Extend After Milliseconds", -1), 0);
}

// Runs the channel's two paths in turn: a manual recording is made through the page, then the
// stored rule is ticked and removed by a second wizard.
TEST_F(RecordWizardTest, AChannelGetsAOneTimeRecordingAtAChosenTimeAndItsTickedOnesAreCancelled)
{
    CTVRecordingDatabase database;
    std::vector<std::u16string> astrMessages;
    // The messages are collected rather than answered in a particular way, because a default
    // answer is enough to get past a plain notice.
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrMessages.push_back(request.m_strText);
        return SMessageBoxAnswer{};
    });
    {
        // With no programme, the channel is passed as the last argument, and this leads to the
        // page for a chosen time instead of the programme's choices.
        CTVRecordWizard wizard(database, nullptr, eActionRecord, m_pChannel);
        wizard.Prepare();
        ASSERT_TRUE(wizard.Create(false, VXWndRef(), VXSize(520, 360)));
        wizard.GoNext();
        ASSERT_EQ(wizard.GetPage(-1)->GetDescription(), u"Record at specified time");
        // The handle stays valid for both attempts, because the rejected entry leaves the user on
        // the same page.
        const HWND hPage = wizard.GetPage(-1)->GetHwnd();
        ::SetWindowTextW(::GetDlgItem(hPage, 501), u"Match");
        ::SetWindowTextW(::GetDlgItem(hPage, 502), u"2026-12-24");
        ::SetWindowTextW(::GetDlgItem(hPage, 503), u"not a time");
        wizard.GoNext();
        // Title and date are already valid, so exactly one message about the time is expected.
        // Comparing the whole list also catches an extra one.
        EXPECT_EQ(astrMessages, (std::vector<std::u16string>{u"Please enter a valid start time."}));
        EXPECT_FALSE(wizard.finished) << "the user stays on the page";
        ::SetWindowTextW(::GetDlgItem(hPage, 503), u"19:45");
        ::SetWindowTextW(::GetDlgItem(hPage, 504), u"95");
        wizard.GoNext();
        EXPECT_TRUE(wizard.finished);
    }
    CTVRecordingDatabase stored;
    ASSERT_TRUE(stored.Load());
    const auto aRules = stored.GetManualRulesOnChannel(m_pChannel->GetKey());
    ASSERT_EQ(aRules.size(), 1u);
    EXPECT_EQ(aRules[0]->strName, u"Match");
    // For a manual recording the start item holds the full date and time, not just the fraction of
    // a day that a subscription stores.
    EXPECT_DOUBLE_EQ(aRules[0]->GetDouble(u"Subscription Time Start Time", 0), Local(2026, 12, 24, 19, 45).GetValue());
    EXPECT_EQ(aRules[0]->GetInt(u"Subscription Time Days", 0), 5) << "a Thursday";
    // The length field is in minutes, so 95 becomes 95 * 60000 = 5700000 ms.
    EXPECT_EQ(aRules[0]->GetInt(u"Subscription Time Duration Milliseconds", 0), 95 * 60000);

    // This wizard works on the database just loaded from the file, so the rule it offers is the
    // stored one.
    CTVRecordWizard cancel(stored, nullptr, eActionCancel, m_pChannel);
    cancel.Prepare();
    ASSERT_TRUE(cancel.Create(false, VXWndRef(), VXSize(520, 360)));
    cancel.GoNext();
    ASSERT_EQ(cancel.GetPage(-1)->GetTitle(), u"Cancel Previously Scheduled Recordings")
        << "Cancel chose the channel's";
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // In a list view with check boxes, state image 1 is unticked and 2 is ticked. The mask limits
    // the change to that part of the state, and the 0 in the message below selects the first
    // entry.
    item.state = INDEXTOSTATEIMAGEMASK(2);
    ::SendMessageW(::GetDlgItem(cancel.GetPage(-1)->GetHwnd(), 511), LVM_SETITEMSTATE, 0,
                   reinterpret_cast<LPARAM>(&item));
    cancel.GoNext();
    EXPECT_TRUE(cancel.finished);
    // Loaded afresh, so an empty result means the removal was saved and not only made in memory.
    CTVRecordingDatabase after;
    ASSERT_TRUE(after.Load());
    EXPECT_TRUE(after.GetAll().empty());
}

} // namespace
