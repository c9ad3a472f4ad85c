/*
 * Runs the pages in which a user records, subscribes to, reconfigures or cancels a programme, and
 * turns the outcome into recording rules. Run calls Prepare to find the rule that already covers
 * the programme; a toggle is then settled without pages. Otherwise the choice page stores the
 * choice and builds a working rule, the later pages load their controls from that rule and write
 * back into it, and OnFinish calls Apply to change the database, save it and post the schedule
 * change. The pages share the wizard's state, so the choice has to be set and the working rule
 * built before another page reads them.
 */
#include "media/tv/RecordWizard.h"

#include <cmath>
#include <cstdlib>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/ManualRecordingPages.h"
#include "media/tv/ProgramActions.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVRecords.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kRecordRowHeight = 22;
constexpr int kRecordIndent = 20;
constexpr int kRecordLongLabelWidth = 250;
// Times are kept as days in a double, so half an hour is about 0.0208333, which times this gives
// 1800000 milliseconds.
constexpr double kRecordMsPerDay = 86400000.0;
constexpr int kRecordMsPerMinute = 60000;
constexpr double kRecordMaxExtendMinutes = 24 * 60;
// Radio button i on the choice page has the id 200 + i. The fixed ids of the other pages start at
// 300, which leaves room for 100 choices.
constexpr int kRecordChoiceFirstId = 200;
constexpr int kRecordByNameId = 300;
constexpr int kRecordByTimeId = 301;
constexpr int kRecordQueryId = 302;
constexpr int kRecordExactId = 303;
constexpr int kRecordChannelsId = 304;
constexpr int kRecordWhenId = 305;
constexpr int kRecordStartTimeId = 306;
constexpr int kRecordDurationId = 307;
constexpr int kRecordDaysId = 308;
constexpr int kRecordChannelId = 309;
constexpr int kRecordPriorityId = 400;
constexpr int kRecordBeforeId = 401;
constexpr int kRecordAfterId = 402;
constexpr int kRecordKeepForeverId = 403;
constexpr int kRecordKeepDaysId = 404;
constexpr int kRecordCleanupDaysId = 405;

// One radio button of the choice page: its caption, the value that ends up in the wizard's choice,
// and the explanation shown under it.
struct SChoiceItem {
    CWString strCaption;
    int nValue;
    CWString strDescription;
};

// Number text as the user typed it: leading blanks skipped, digits up to the first other
// character; no digits give 0.
int64_t ReadNumber(const CWString& strText)
{
    return std::strtoll(strText.ToUtf8().c_str(), nullptr, 10);
}

// Takes a fraction of a day and adds it to today's midnight, because the formatter works on a full
// date: 0.75 gives the text for 18:00.
CWString TimeOfDayText(double dFraction)
{
    CWString strText;
    GetTimeOfDayText(CDateTime(std::floor(GetCurrentTimeAsDate().GetValue()) + dFraction), strText);
    return strText;
}

// The anchor is the moment that searches such as "near Monday at 19:30" refer to. It is the
// programme's start, or the current time when there is no programme. With bOnlyWhenMissing an
// anchor already in the rule is kept.
void SetSubscriptionAnchor(CMediaFile* pProgram, CTVRecordingRule& rule, bool bOnlyWhenMissing)
{
    if (bOnlyWhenMissing && rule.Has(u"Subscription Search Time Anchor"))
        return;
    CDateTime start = GetCurrentTimeAsDate();
    CDateTime end;
    if (pProgram)
        (void)GetTVProgramTimes(pProgram, start, end);
    rule.SetDate(u"Subscription Search Time Anchor", start.GetValue());
}

// Stores the channel's key as the item data of its row, so the selection can be read and restored
// by key and does not depend on row order. The same rows serve the multiple-selection list and the
// drop-down list.
void FillChannelList(HWND hList, bool bComboBox)
{
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, true, CWString());
    for (int i = 0; i < channels.GetCount(); ++i) {
        CMediaFile* pChannel = channels.GetFileAt(i);
        const CWString strName = pChannel->GetString(u"Name");
        if (bComboBox) {
            CTVWizardPage::AddComboItem(hList, strName, pChannel->GetKey());
            continue;
        }
        const LRESULT nIndex = ::SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName.GetString()));
        ::SendMessageW(hList, LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(pChannel->GetKey()));
    }
}

// Restores a multiple selection from keys joined by semicolons: "12;40" selects the rows whose
// data is 12 or 40. Other rows are deselected explicitly, so a selection left from an earlier
// visit to the page does not survive. A key without a row selects nothing.
void SelectListData(HWND hList, const CWString& strValues)
{
    CWStringArray astrValues;
    (void)astrValues.Split(strValues.View(), u";", true, ESplitEmpty::DropAll);
    const LRESULT nCount = ::SendMessageW(hList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < nCount; ++i) {
        const LRESULT nData = ::SendMessageW(hList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        bool bSelected = false;
        for (int j = 0; j < astrValues.GetCount(); ++j)
            bSelected = bSelected || ReadNumber(astrValues[j]) == nData;
        ::SendMessageW(hList, LB_SETSEL, bSelected ? TRUE : FALSE, static_cast<LPARAM>(i));
    }
}

// The reverse of SelectListData: joins the data of the selected rows in row order, such as
// "12;40". No selection gives an empty string.
CWString SelectedListData(HWND hList)
{
    CWString strValues;
    const LRESULT nCount = ::SendMessageW(hList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < nCount; ++i) {
        // LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and LB_ERR,
        // which is negative, on failure; the last two are both skipped.
        if (::SendMessageW(hList, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        if (!strValues.IsEmpty())
            strValues += u";";
        strValues += CWString::FormatNew(
            u"%d", static_cast<int>(::SendMessageW(hList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    }
    return strValues;
}

// Base of the pages below, giving them the wizard and the rule being edited. The pages work on
// that copy, so rules in the database stay as they are until Apply.
class CRecordPage : public CTVWizardPage {
public:
    explicit CRecordPage(CTVRecordWizard& wizard) : CTVWizardPage(&wizard), m_wizard(wizard) {}
    CWString GetDescription() override { return m_wizard.programName; }

protected:
    // Dereferences the working rule without a test, so it may be used only after MakeWorkingRule.
    // The pages keep to this by checking the wizard's choice in IsApplicable before they ask for
    // the rule.
    CTVRecordingRule& Rule() { return *m_wizard.workingRule; }
    CTVRecordWizard& m_wizard;
};

// First page. Its list of choices depends on the rule found by Prepare, and leaving it forward
// decides which rule the later pages edit.
class CTVRecordChoicePage final : public CRecordPage {
public:
    using CRecordPage::CRecordPage;
    CWString GetTitle() override { return Translate(u"Record"); }
    CWString GetNextText() override
    {
        // These three choices need no further input, so the button already says Finish.
        // OnControlCommand refreshes the buttons on a click because the text depends on the
        // selected radio button.
        const int nChoice = SelectedChoice();
        if (nChoice == eChoiceCancelRecording || nChoice == eChoiceReenable || nChoice == eChoiceCancelSubscription)
            return Translate(u"Finish");
        return CRecordPage::GetNextText();
    }

    void OnCreateChildren() override
    {
        CWString strHeading;
        // The items are kept because their index gives the control id, which SelectedChoice maps
        // back to a value. Prepare must have run by now, since GetItems reads the existing rule.
        m_aItems = GetItems(strHeading);
        AddRow(AddControl(u"Static", strHeading, SS_LEFT | SS_NOPREFIX, -1), kRecordRowHeight);
        const int nSelected = Preselection();
        for (size_t i = 0; i < m_aItems.size(); ++i) {
            // Only the first radio button starts a group. The others, and the descriptions between
            // them, carry no WS_GROUP, so Windows treats the buttons as one set and clears the old
            // one when another is clicked.
            const HWND hRadio = AddControl(u"Button", m_aItems[i].strCaption,
                                           WS_TABSTOP | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                                           kRecordChoiceFirstId + static_cast<int>(i));
            SetChecked(hRadio, m_aItems[i].nValue == nSelected);
            AddRow(hRadio, kRecordRowHeight);
            AddRow(AddControl(u"Static", m_aItems[i].strDescription, SS_LEFT | SS_NOPREFIX, -1), 2 * kRecordRowHeight,
                   CWString(), kRecordIndent);
        }
    }
    bool CanLeaveForward() override
    {
        // The choice must be stored first because MakeWorkingRule switches on it. Going back and
        // leaving this page again builds a fresh rule, which drops what later pages had written
        // into the old one.
        m_wizard.choice = SelectedChoice();
        m_wizard.MakeWorkingRule();
        return true;
    }

protected:
    void OnControlCommand(int nId, int nCode) override
    {
        if (nCode == BN_CLICKED && nId >= kRecordChoiceFirstId)
            wizard->UpdateButtons();
    }

private:
    int SelectedChoice() const
    {
        for (size_t i = 0; i < m_aItems.size(); ++i)
            if (IsChecked(Control(kRecordChoiceFirstId + static_cast<int>(i))))
                return m_aItems[i].nValue;
        // With no button checked the first item counts as chosen, and with no items the result is
        // 0.
        return m_aItems.empty() ? 0 : m_aItems.front().nValue;
    }
    // Picks the button that fits the command that opened the wizard, limited to what GetItems
    // offered. Configure prefers the programme's own options: a programme with its own rule inside
    // a by-name subscription starts on Recording Options, and one covered just by the subscription
    // starts on Subscription Options.
    int Preselection() const
    {
        auto has = [this](int nValue) {
            for (const SChoiceItem& item : m_aItems)
                if (item.nValue == nValue)
                    return true;
            return false;
        };
        if (m_wizard.action == eActionCancel && has(eChoiceCancelManual))
            return eChoiceCancelManual;
        // Cancelling one showing is not offered for a time-slot subscription or an already
        // cancelled showing, so the preselection falls back to cancelling the subscription.
        if (m_wizard.action == eActionCancel)
            return has(eChoiceCancelRecording) ? eChoiceCancelRecording : eChoiceCancelSubscription;
        if (m_wizard.action == eActionConfigure && has(eChoiceRecordingOptions))
            return eChoiceRecordingOptions;
        if (m_wizard.action == eActionConfigure && has(eChoiceSubscriptionOptions))
            return eChoiceSubscriptionOptions;
        return m_aItems.empty() ? 0 : m_aItems.front().nValue;
    }
    // Chooses heading and items by state, and the order of the tests matters: a channel without a
    // programme, no rule, a rule outside a subscription, a showing cancelled inside a
    // subscription, and last a subscription in effect. The later cases rely on both the existing
    // rule and the subscription being non-null.
    std::vector<SChoiceItem> GetItems(CWString& strHeading) const
    {
        const CWString strCancelSubscription = Translate(
            u"Cancel this program's subscription.  This will cancel this recording and all future "
            u"recordings of the program.");
        const CTVRecordingRulePtr& spExisting = m_wizard.existingRule;
        const CTVRecordingRulePtr spSubscription = m_wizard.GetSubscription();
        if (m_wizard.programKey < 0 && m_wizard.channelKey >= 0) {
            strHeading = Translate(u"Please select how you would like to schedule recording on this channel.");
            return {{Translate(u"Record"), eChoiceManualRecord, Translate(u"Schedule a one time recording.")},
                    {Translate(u"Cancel Recording"), eChoiceCancelManual, Translate(u"Cancel an existing recording.")}};
        }
        if (!spExisting) {
            strHeading = Translate(u"Please select one.");
            return {{Translate(u"Record"), eChoiceRecord, Translate(u"Record only this program.")},
                    {Translate(u"Subscribe"), eChoiceSubscribe,
                     Translate(u"Record this program and all future showings (by name or by time).")}};
        }
        if (!spSubscription) {
            strHeading = Translate(u"This program is scheduled to be recorded.");
            return {{Translate(u"Recording Options"), eChoiceRecordingOptions,
                     Translate(u"Change the recording options that will be used to record this program.")},
                    {Translate(u"Cancel Recording"), eChoiceCancelRecording,
                     Translate(u"Cancel the recording of this program.")},
                    {Translate(u"Add Subscription"), eChoiceSubscribe,
                     Translate(u"Add a subscription to record this program and all future showings.")}};
        }
        // A cancelled rule is not a subscription itself, so GetSubscription reached the
        // subscription through its parent id.
        if (spExisting->GetType() == eRuleCancelled) {
            strHeading = Translate(u"You have a subscription, but have cancelled recording for this program.");
            return {{Translate(u"Reenable Recording For This Program"), eChoiceReenable,
                     Translate(u"Reenable recording of this program.")},
                    {Translate(u"Cancel Subscription"), eChoiceCancelSubscription, strCancelSubscription}};
        }
        strHeading = Translate(u"You have a subscription.");
        std::vector<SChoiceItem> aItems = {
            {Translate(u"Subscription Options"), eChoiceSubscriptionOptions,
             Translate(u"Change the options associated with this program's subscription.")}};
        // A time-slot subscription gets no items for a single programme; just its options and its
        // cancellation are offered.
        const bool bTimeSlot = spSubscription->GetType() == eRuleTimeSlot;
        if (!bTimeSlot)
            aItems.push_back({Translate(u"Recording Options For This Program"),
                              spExisting->nParentID != 0 ? eChoiceRecordingOptions : eChoiceRecord,
                              Translate(u"Change the recording options that will be used to record this particular "
                                        u"program in the subscription.")});
        aItems.push_back({Translate(u"Cancel Subscription"), eChoiceCancelSubscription, strCancelSubscription});
        if (!bTimeSlot)
            aItems.push_back({Translate(u"Cancel Recording For This Program"), eChoiceCancelRecording,
                              Translate(u"Cancel the recording of this program, but keep the subscription in "
                                        u"effect.")});
        return aItems;
    }

    std::vector<SChoiceItem> m_aItems;
};

// Edits a subscription either by name or by time slot. Both halves of the page write to the same
// rule, and the checked radio button decides which fields are stored and which rule type results.
class CTVSubscriptionPage final : public CRecordPage {
public:
    using CRecordPage::CRecordPage;
    CWString GetTitle() override { return Translate(u"Subscribe"); }

    void OnCreateChildren() override
    {
        AddRow(
            AddControl(u"Button", Translate(u"By name"), WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, kRecordByNameId),
            kRecordRowHeight);
        AddRow(AddControl(u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kRecordQueryId),
               kRecordRowHeight, Translate(u"Name:"), kRecordIndent);
        AddRow(AddControl(u"Button", Translate(u"Require an exact name match"), WS_TABSTOP | BS_AUTOCHECKBOX,
                          kRecordExactId),
               kRecordRowHeight, CWString(), kRecordIndent);
        AddRow(AddControl(u"ListBox", CWString(), WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_MULTIPLESEL | LBS_NOTIFY,
                          kRecordChannelsId),
               3 * kRecordRowHeight, Translate(u"Channels:"), kRecordIndent);
        AddRow(AddControl(u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST, kRecordWhenId), kRecordRowHeight,
               Translate(u"When:"), kRecordIndent);
        // Has no WS_GROUP, so it stays in one set with "By name" although other controls stand
        // between them.
        AddRow(AddControl(u"Button", Translate(u"By time only"), WS_TABSTOP | BS_AUTORADIOBUTTON, kRecordByTimeId),
               kRecordRowHeight);
        AddRow(AddControl(u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kRecordStartTimeId),
               kRecordRowHeight, Translate(u"Start Time:"), kRecordIndent);
        AddRow(AddControl(u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kRecordDurationId),
               kRecordRowHeight, Translate(u"Duration:"), kRecordIndent);
        AddToRowEnd(AddControl(u"Static", Translate(u"minutes"), SS_LEFT | SS_NOPREFIX, -1), 60);
        AddRow(AddControl(u"ListBox", CWString(), WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_MULTIPLESEL | LBS_NOTIFY,
                          kRecordDaysId),
               3 * kRecordRowHeight, Translate(u"Days:"), kRecordIndent);
        AddRow(AddControl(u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kRecordChannelId),
               kRecordRowHeight, Translate(u"Channel:"), kRecordIndent);
        FillChannelList(Control(kRecordChannelsId), false);
        FillChannelList(Control(kRecordChannelId), true);
        CDateTime sunday;
        (void)sunday.SetParts(2023, 1, 1);
        for (int nDay = 1; nDay <= 7; ++nDay) {
            const CWString strDay = CDateTime(sunday.GetValue() + nDay - 1).Format(u"%A");
            const LRESULT nIndex = ::SendMessageW(Control(kRecordDaysId), LB_ADDSTRING, 0,
                                                  reinterpret_cast<LPARAM>(strDay.GetString()));
            ::SendMessageW(Control(kRecordDaysId), LB_SETITEMDATA, static_cast<WPARAM>(nIndex), nDay);
        }
    }

    // Besides answering whether the page is shown, this loads the controls from the working rule.
    // The choice is tested before the rule is touched.
    bool IsApplicable() override
    {
        if (m_wizard.choice != eChoiceSubscribe && m_wizard.choice != eChoiceSubscriptionOptions)
            return false;
        const CTVRecordingRule& rule = Rule();
        SetChecked(Control(kRecordByNameId), rule.GetType() != eRuleTimeSlot);
        SetChecked(Control(kRecordByTimeId), rule.GetType() == eRuleTimeSlot);
        ::SetWindowTextW(Control(kRecordQueryId), rule.GetString(u"Subscription Search Query").GetString());
        SetChecked(Control(kRecordExactId), rule.GetInt(u"Subscription Search Exact Match", 0) != 0);
        SelectListData(Control(kRecordChannelsId), rule.GetString(u"Subscription Channels"));
        FillWhen(rule);
        ::SetWindowTextW(Control(kRecordStartTimeId),
                         TimeOfDayText(rule.GetDouble(u"Subscription Time Start Time", 0)).GetString());
        // Adding half a minute before dividing rounds to the nearest minute: 1799999 ms shows 30,
        // where plain division would show 29.
        const int64_t nMinutes = (rule.GetInt(u"Subscription Time Duration Milliseconds", 0) + kRecordMsPerMinute / 2) /
                                 kRecordMsPerMinute;
        ::SetWindowTextW(Control(kRecordDurationId),
                         CWString::FormatNew(u"%lld", static_cast<long long>(nMinutes)).GetString());
        SelectListData(Control(kRecordDaysId), rule.GetString(u"Subscription Time Days"));
        // By-name rules may hold several channels and time-slot rules hold one, in the same
        // property. ReadNumber stops at the first semicolon, so "12;40" selects channel 12 here.
        SelectComboData(Control(kRecordChannelId), ReadNumber(rule.GetString(u"Subscription Channels")));
        UpdateEnabled();
        return true;
    }

    // Stores the fields of the checked half and sets the rule type to match. Fields of the other
    // half keep the values they had in the working rule.
    bool CanLeaveForward() override
    {
        CTVRecordingRule& rule = Rule();
        if (IsChecked(Control(kRecordByNameId))) {
            rule.SetInt(u"Type", eRuleByName);
            rule.Set(u"Subscription Search Query", GetText(Control(kRecordQueryId)));
            rule.SetInt(u"Subscription Search Exact Match", IsChecked(Control(kRecordExactId)) ? 1 : 0);
            rule.Set(u"Subscription Channels", SelectedListData(Control(kRecordChannelsId)));
            rule.SetInt(u"Subscription Search Time Mode", GetComboData(Control(kRecordWhenId), 1));
            return true;
        }
        CWString strToday;
        (void)GetCurrentTimeAsDate().FormatLocale(strToday);
        // Today's date is put in front so the parser gets a complete date and time; the date part
        // is removed again before storing.
        const CDateTime start = CDateTime::Parse(strToday + u" " + GetText(Control(kRecordStartTimeId)));
        // A result of 0 is taken as unreadable text, and returning false keeps the user on the
        // page. The test comes before the first write of this branch, so the rule is unchanged
        // after the message.
        if (start.GetValue() == 0) {
            ShowMessageBox(Translate(u"Please enter a valid start time."), Translate(u"Information"));
            return false;
        }
        rule.SetInt(u"Type", eRuleTimeSlot);
        // Keeps the time of day as a fraction, such as 0.8125 for 19:30, which is the form
        // TimeOfDayText expects when the page is loaded again.
        rule.SetDate(u"Subscription Time Start Time", start.GetValue() - std::floor(start.GetValue()));
        // An entry of "90" is stored as 5400000. Text without leading digits reads as 0 and stores
        // a duration of 0.
        rule.SetInt(u"Subscription Time Duration Milliseconds",
                    ReadNumber(GetText(Control(kRecordDurationId))) * kRecordMsPerMinute);
        rule.Set(u"Subscription Time Days", SelectedListData(Control(kRecordDaysId)));
        rule.SetInt(u"Subscription Channels", GetComboData(Control(kRecordChannelId), -1));
        return true;
    }

protected:
    void OnControlCommand(int nId, int nCode) override
    {
        if (nCode == BN_CLICKED && (nId == kRecordByNameId || nId == kRecordByTimeId))
            UpdateEnabled();
    }

private:
    // Rebuilds the list on each load because two or more captions contain the anchor's time, and
    // the first also its weekday. Clearing it first prevents duplicate entries when the page is
    // shown again.
    void FillWhen(const CTVRecordingRule& rule)
    {
        const HWND hWhen = Control(kRecordWhenId);
        ::SendMessageW(hWhen, CB_RESETCONTENT, 0, 0);
        const CDateTime anchor(rule.GetDouble(u"Subscription Search Time Anchor", 0));
        const CWString strTime = TimeOfDayText(anchor.GetValue() - std::floor(anchor.GetValue()));
        const CWString strDay = anchor.Format(u"%A");
        AddComboItem(hWhen,
                     CWString::FormatNew(Translate(u"One per week, near %s at %s").GetString(), strDay.GetString(),
                                         strTime.GetString()),
                     1);
        AddComboItem(hWhen, CWString::FormatNew(Translate(u"One per day, near %s").GetString(), strTime.GetString()),
                     2);
        AddComboItem(hWhen, Translate(u"One per day, near prime-time"), 3);
        AddComboItem(hWhen, Translate(u"One per day, near middle of night"), 4);
        // The last argument is the stored search mode, not the row: this entry comes last but has
        // mode 0. Selection therefore goes by item data.
        AddComboItem(hWhen, Translate(u"All showings"), 0);
        SelectComboData(hWhen, rule.GetInt(u"Subscription Search Time Mode", 1));
    }
    // Enables the controls of the checked half and disables the others. It runs after loading as
    // well as on clicks, since setting the buttons from code also changes which half applies.
    void UpdateEnabled()
    {
        const bool bByName = IsChecked(Control(kRecordByNameId));
        for (int nId : {kRecordQueryId, kRecordExactId, kRecordChannelsId, kRecordWhenId})
            ::EnableWindow(Control(nId), bByName);
        for (int nId : {kRecordStartTimeId, kRecordDurationId, kRecordDaysId, kRecordChannelId})
            ::EnableWindow(Control(nId), !bByName);
    }
};

// Last step for recording and subscribing: priority, extra time around the programme and how long
// the recording is kept. For a single programme it also gives the working rule its final type.
class CTVRecordingOptionsPage final : public CRecordPage {
public:
    using CRecordPage::CRecordPage;
    CWString GetTitle() override { return Translate(u"Recording Options"); }
    CWString GetNextText() override { return Translate(u"Finish"); }

    void OnCreateChildren() override
    {
        SetLabelWidth(kRecordLongLabelWidth);
        const HWND hPriority = AddControl(u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST, kRecordPriorityId);
        AddComboItem(hPriority, Translate(u"Low"), 25);
        AddComboItem(hPriority, Translate(u"Medium"), 50);
        AddComboItem(hPriority, Translate(u"High"), 75);
        AddRow(hPriority, kRecordRowHeight, Translate(u"Priority:"));
        m_pBefore = AddMinutesRow(Translate(u"Start recording early by:"), kRecordBeforeId);
        m_pAfter = AddMinutesRow(Translate(u"Keep recording after the program ends by:"), kRecordAfterId);
        AddRow(AddControl(u"Button", Translate(u"Keep forever"), WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP,
                          kRecordKeepForeverId),
               kRecordRowHeight, Translate(u"Cleanup:"));
        AddRow(AddControl(u"Button", Translate(u"Keep for this many days"), WS_TABSTOP | BS_AUTORADIOBUTTON,
                          kRecordKeepDaysId),
               kRecordRowHeight, Translate(u" "));
        AddRow(
            AddControl(u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER, kRecordCleanupDaysId),
            kRecordRowHeight, Translate(u" "));
        AddToRowEnd(AddControl(u"Static", Translate(u"days"), SS_LEFT | SS_NOPREFIX, -1), 60);
    }

    bool IsApplicable() override
    {
        // The range test depends on the order of the choice values: whatever lies from
        // eChoiceRecord to eChoiceSubscriptionOptions gets this page. A new choice placed between
        // them would get it too.
        if (m_wizard.choice < eChoiceRecord || m_wizard.choice > eChoiceSubscriptionOptions)
            return false;
        const CTVRecordingRule& rule = Rule();
        SelectComboData(Control(kRecordPriorityId), rule.GetInt(u"Priority", 50));
        // A rule without its own value gets one minute of extra time at either end.
        SetMinutes(m_pBefore, rule.GetInt(u"Extend Before Milliseconds", kRecordMsPerMinute));
        SetMinutes(m_pAfter, rule.GetInt(u"Extend After Milliseconds", kRecordMsPerMinute));
        const bool bDays = rule.GetString(u"Cleanup Mode") == u"Days";
        SetChecked(Control(kRecordKeepForeverId), !bDays);
        SetChecked(Control(kRecordKeepDaysId), bDays);
        // The default is 8 days, and a stored value outside 1 to 14 is brought into that range
        // before it is shown.
        const int64_t nDays = std::clamp<int64_t>(rule.GetInt(u"Cleanup Days", 8), 1, 14);
        ::SetWindowTextW(Control(kRecordCleanupDaysId),
                         CWString::FormatNew(u"%d", static_cast<int>(nDays)).GetString());
        UpdateEnabled();
        return true;
    }

    bool CanLeaveForward() override
    {
        CTVRecordingRule& rule = Rule();
        // MakeWorkingRule prepares a new recording as a by-name rule. Here it becomes a rule for
        // one programme, tied to it by key. Without this step, Record would store a subscription.
        // Subscriptions skip it and keep the type set on their own page.
        if (m_wizard.choice == eChoiceRecord || m_wizard.choice == eChoiceRecordingOptions) {
            rule.SetInt(u"Type", eRuleProgram);
            rule.SetInt(u"Program Database Key", m_wizard.programKey);
        }
        rule.SetInt(u"Priority", GetComboData(Control(kRecordPriorityId), 50));
        rule.SetInt(u"Extend Before Milliseconds", GetMinutes(m_pBefore) * kRecordMsPerMinute);
        rule.SetInt(u"Extend After Milliseconds", GetMinutes(m_pAfter) * kRecordMsPerMinute);
        // An empty mode stands for keeping forever, matching the load, which treats anything but
        // "Days" that way.
        rule.Set(u"Cleanup Mode", IsChecked(Control(kRecordKeepDaysId)) ? CWString(u"Days") : CWString());
        // The day count is stored in both modes. Empty text reads as 0 and becomes 1, and 30
        // becomes 14.
        rule.SetInt(u"Cleanup Days", std::clamp<int64_t>(ReadNumber(GetText(Control(kRecordCleanupDaysId))), 1, 14));
        return true;
    }

protected:
    void OnControlCommand(int nId, int nCode) override
    {
        if (nCode == BN_CLICKED && (nId == kRecordKeepForeverId || nId == kRecordKeepDaysId))
            UpdateEnabled();
    }

private:
    // Whole minutes from none to a day, one per step.
    VXStepCtrl* AddMinutesRow(const CWString& strCaption, int nId)
    {
        VXStepCtrl* pStep = AddStepRow(strCaption, Translate(u"minutes"), nId, kRecordRowHeight);
        if (pStep)
            pStep->maximum = kRecordMaxExtendMinutes;
        return pStep;
    }
    // Whole-number division drops part minutes: 90000 ms shows 1, and leaving the page forward
    // then stores 60000.
    static void SetMinutes(VXStepCtrl* pStep, int64_t nMilliseconds)
    {
        if (pStep)
            pStep->SetValue(false, true, static_cast<double>(nMilliseconds / kRecordMsPerMinute));
    }
    // The minutes as the edit shows them.
    static int64_t GetMinutes(const VXStepCtrl* pStep) { return pStep ? std::llround(pStep->value) : 0; }
    void UpdateEnabled() { ::EnableWindow(Control(kRecordCleanupDaysId), IsChecked(Control(kRecordKeepDaysId))); }

    // Both are set in OnCreateChildren. If a row has no step control the pointer is null;
    // SetMinutes then does nothing and GetMinutes gives 0.
    VXStepCtrl* m_pBefore = nullptr;
    VXStepCtrl* m_pAfter = nullptr;
};

} // namespace

CTVRecordWizard::CTVRecordWizard(CTVRecordingDatabase& recordings, CMediaFile* pProgram, int nAction,
                                 CMediaFile* pChannel)
    : database(recordings),
      programKey(pProgram ? pProgram->GetKey() : -1),
      channelKey(pChannel && !pProgram ? pChannel->GetKey() : -1),
      action(nAction)
{
    // The choice page comes first because it sets the choice and builds the rule that the
    // following pages depend on.
    AddPage(new CTVRecordChoicePage(*this), true);
    AddPage(new CTVSubscriptionPage(*this), true);
    AddPage(new CTVRecordingOptionsPage(*this), true);
    AddTVManualRecordingPages(*this);
}

CTVRecordWizard::~CTVRecordWizard() = default;

// Looks the programme up by key on each call instead of holding a pointer, so the result follows
// later changes of the key in Prepare. Callers must handle null, which also results from a missing
// database or a negative key.
CMediaFile* CTVRecordWizard::GetProgram() const
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase && programKey >= 0 ? pDatabase->GetFileMap()->GetFile(programKey) : nullptr;
}

// Finds the rule that covers the programme and has to run before the pages are created. A wizard
// opened for a channel has no programme key and leaves without a rule.
void CTVRecordWizard::Prepare()
{
    existingRule.reset();
    if (programKey < 0)
        return;
    CMediaFile* pProgram = GetProgram();
    programName = pProgram ? pProgram->GetString(u"Name") : CWString();
    existingRule = database.FindRuleForProgram(programKey);
    const int64_t nRuleProgram = existingRule ? existingRule->GetInt(u"Program Database Key", -1) : -1;
    // The rule may name another programme record than the one asked for. If the search for key 57
    // finds a rule naming 42, the wizard goes on with 42 and its name, so later rules refer to the
    // same record. -1 means the rule names no programme.
    if (nRuleProgram != -1) {
        programKey = static_cast<int>(nRuleProgram);
        pProgram = GetProgram();
        programName = pProgram ? pProgram->GetString(u"Name") : CWString();
    }
}

// Returns the existing rule itself if it is a by-name or time-slot rule, otherwise its parent. A
// rule with parent id 0 belongs to no subscription and gives null. A non-null result therefore
// implies that existingRule is set.
CTVRecordingRulePtr CTVRecordWizard::GetSubscription() const
{
    if (!existingRule)
        return nullptr;
    const int nType = existingRule->GetType();
    if (nType == eRuleByName || nType == eRuleTimeSlot)
        return existingRule;
    return existingRule->nParentID != 0 ? database.GetRule(existingRule->nParentID) : nullptr;
}

// Starts from a new rule every time and fills it according to the choice. Choices that fall to the
// default get a rule with nothing set here; Apply fills it for a cancelled showing.
void CTVRecordWizard::MakeWorkingRule()
{
    workingRule = std::make_shared<CTVRecordingRule>();
    CTVRecordingRule& rule = *workingRule;
    CMediaFile* pProgram = GetProgram();
    const CTVRecordingRulePtr spSubscription = GetSubscription();
    switch (choice) {
    case eChoiceRecord:
    case eChoiceSubscribe: {
        // Record and Subscribe start alike. By name is the first suggestion, and the time-slot
        // fields are filled in below as well, so the user can switch between the two halves of the
        // subscription page and find both prepared.
        rule.SetInt(u"Type", eRuleByName);
        rule.Set(u"Subscription Search Query", programName);
        rule.SetInt(u"Subscription Search Time Mode", 1);
        SetSubscriptionAnchor(pProgram, rule, true);
        rule.strName = programName;
        CDateTime start;
        CDateTime end;
        // Channel, weekday, start and duration are set together or not at all, since they describe
        // one time slot.
        if (pProgram && GetTVProgramChannel(pProgram) && GetTVProgramTimes(pProgram, start, end)) {
            rule.SetInt(u"Subscription Channels", pProgram->GetInt(u"TV Channel"));
            rule.SetInt(u"Subscription Time Days", start.GetDayOfWeek());
            rule.SetDate(u"Subscription Time Start Time", start.GetValue() - std::floor(start.GetValue()));
            // Rounded because the difference of two day values is rarely exact: half an hour may
            // come out as 1799999.99 and must give 1800000.
            rule.SetInt(u"Subscription Time Duration Milliseconds",
                        std::llround((end.GetValue() - start.GetValue()) * kRecordMsPerDay));
        }
        // A recording added inside a subscription starts with that subscription's options and
        // becomes its child. Properties the subscription lacks are not copied, so the options page
        // applies its own defaults to them.
        if (spSubscription) {
            for (const char16_t* pszName : {u"Priority", u"Cleanup Mode", u"Cleanup Days",
                                            u"Extend Before Milliseconds", u"Extend After Milliseconds"})
                if (spSubscription->Has(pszName))
                    rule.Set(pszName, spSubscription->GetString(pszName));
            rule.nParentID = spSubscription->nID;
        }
        break;
    }
    // Copies the properties, so edits do not reach the existing rule until Apply passes both to
    // UpdateRule.
    case eChoiceRecordingOptions:
        if (existingRule)
            rule.CopyPropertiesFrom(*existingRule);
        break;
    case eChoiceSubscriptionOptions:
        if (spSubscription)
            rule.CopyPropertiesFrom(*spSubscription);
        // Replaces the copied anchor with this programme's start, so "near" in the list of
        // showings refers to the programme the wizard was opened for.
        SetSubscriptionAnchor(pProgram, rule, false);
        break;
    default:
        break;
    }
}

// Carries out the choice on the database. The save, the notification and the log line follow for
// every choice, and the notification is posted even when saving fails, because the rules in memory
// may have changed.
bool CTVRecordWizard::Apply()
{
    const CTVRecordingRulePtr spSubscription = GetSubscription();
    switch (choice) {
    case eChoiceRecord:
        (void)database.AddRule(workingRule);
        break;
    case eChoiceSubscribe:
        if (GetProgram()) {
            // The new subscription takes the place of a rule that stands alone, so that one is
            // removed first. A rule with a parent is left as it is.
            if (existingRule && existingRule->nParentID == 0)
                (void)database.RemoveRule(existingRule->nID, false);
            // A subscription is a top-level rule, so a parent id taken over in MakeWorkingRule is
            // cleared.
            workingRule->nParentID = 0;
            (void)database.AddRule(workingRule);
        }
        break;
    case eChoiceRecordingOptions:
        if (existingRule)
            database.UpdateRule(*existingRule, *workingRule);
        break;
    case eChoiceSubscriptionOptions:
        if (spSubscription)
            database.UpdateRule(*spSubscription, *workingRule);
        break;
    case eChoiceCancelRecording:
    case eChoiceReenable:
        // Cancelling one showing of a subscription adds a cancelled rule below it, and the
        // subscription itself stays. In the other cases the existing rule is removed: for a single
        // recording that cancels it, and for a cancelled showing it takes away the exception, so
        // the subscription covers it again.
        if (spSubscription && existingRule->GetType() != eRuleCancelled) {
            // When the subscription itself was the rule found, both pointers are the same and
            // nothing may be removed. Otherwise the programme's own rule gives way to the
            // cancelled one.
            if (existingRule != spSubscription)
                (void)database.RemoveRule(existingRule->nID, false);
            workingRule->nParentID = spSubscription->nID;
            workingRule->SetInt(u"Type", eRuleCancelled);
            workingRule->SetInt(u"Program Database Key", programKey);
            workingRule->strName = programName;
            (void)database.AddRule(workingRule);
        } else if (existingRule) {
            (void)database.RemoveRule(existingRule->nID, false);
        }
        break;
    case eChoiceCancelSubscription:
        if (spSubscription)
            (void)database.RemoveRule(spSubscription->nID, false);
        break;
    case eChoiceManualRecord:
        (void)database.AddRule(workingRule);
        break;
    case eChoiceCancelManual:
        for (const int nID : cancelledRuleIDs)
            (void)database.RemoveRule(nID, false);
        break;
    default:
        break;
    }
    const bool bSaved = database.Save();
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_SCHEDULE_CHANGED, 0);
    LogLine(eLogTV, u"CTVRecordWizard::Apply", u"Choice %d for %s: saved %d", choice, programName, bSaved ? 1 : 0);
    return bSaved;
}

// Shows a message if saving failed but still closes the wizard. The finished flag records that the
// choice was applied, and Run requires it together with IDOK.
void CTVRecordWizard::OnFinish()
{
    if (!Apply())
        ShowMessageBox(Translate(u"The recording schedule could not be saved."), Translate(u"Information"));
    finished = true;
    CTVWizard::OnFinish();
}

// Returns 1 when the pages were finished or a toggle was confirmed, and 0 when the user backed
// out. A toggle without a rule returns the result of RecordTVProgram.
int CTVRecordWizard::Run(const VXWndRef& refOwner)
{
    Prepare();
    if (action != eActionToggle)
        return DoModal(refOwner) == IDOK && finished ? 1 : 0;
    if (!existingRule)
        return RecordTVProgram(database, GetProgram(), nullptr);
    // One removal answers both questions: taking away a cancelled rule reenables the showing, and
    // taking away another rule cancels it. The default answer is No, so an accidental Enter
    // changes nothing.
    const bool bCancelled = existingRule->GetType() == eRuleCancelled;
    const CWString strQuestion = bCancelled ? Translate(u"Do you want to reenable the recording of this program?")
                                            : Translate(u"Do you want to cancel the recording of this program?");
    if (AskMessageBox(strQuestion, Translate(u"Confirm Action"), MB_YESNO, IDNO) != IDYES)
        return 0;
    (void)database.RemoveRule(existingRule->nID, true);
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_SCHEDULE_CHANGED, 0);
    return 1;
}

int RunTVProgramRecordWizard(CTVRecordingDatabase& database, CMediaFile* pProgram, int nAction,
                             const VXWndRef& refOwner)
{
    CTVRecordWizard wizard(database, pProgram, nAction);
    return wizard.Run(refOwner);
}

int RunTVChannelRecordWizard(CTVRecordingDatabase& database, CMediaFile* pChannel, int nAction,
                             const VXWndRef& refOwner)
{
    // The null programme leaves the programme key at -1. Prepare then looks for no rule, and the
    // choice page offers the manual recording choices for the channel.
    CTVRecordWizard wizard(database, nullptr, nAction, pChannel);
    return wizard.Run(refOwner);
}
