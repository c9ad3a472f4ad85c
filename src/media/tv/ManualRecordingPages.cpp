/*
 * Supplies two record wizard pages, each applying to one value of the wizard's choice. The first
 * turns typed fields into a manual rule in the wizard's workingRule; the second lists the manual
 * rules of a channel and collects the IDs of the ticked ones. Both build their controls in
 * OnCreateChildren and hand over their results in CanLeaveForward, through the shared wizard
 * object. Nothing is saved to the rule database here.
 */
#include "media/tv/ManualRecordingPages.h"

#include <cmath>
#include <cstdlib>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/RecordWizard.h"
#include "media/tv/TVRecords.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Static.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/lists/ListCtrl.h"

namespace {

constexpr int kManualRowHeight = 22;
constexpr int kManualMsPerMinute = 60000;
constexpr int kManualChannelId = 500;
constexpr int kManualNameId = 501;
constexpr int kManualDateId = 502;
constexpr int kManualStartId = 503;
constexpr int kManualDurationId = 504;
constexpr int kCancelChannelId = 510;
constexpr int kCancelListId = 511;

// Stores each channel's database key with its name, so that the page can later read the selected
// key back from the combo instead of matching names. Entries that no longer resolve to a record
// are skipped.
void FillChannelCombo(HWND hCombo, int nSelectedKey)
{
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, true, CWString());
    for (int i = 0; i < channels.GetCount(); ++i)
        if (CMediaFile* pChannel = channels.GetFileAt(i))
            CTVWizardPage::AddComboItem(hCombo, pChannel->GetString(u"Name"), pChannel->GetKey());
    CTVWizardPage::SelectComboData(hCombo, nSelectedKey);
}

// A negative key or an absent database gives null, so a wizard without a channel yields no record
// and the callers must test for that.
CMediaFile* GetRecord(int nKey)
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase && nKey >= 0 ? pDatabase->GetFileMap()->GetFile(nKey) : nullptr;
}

// Common base that keeps the wizard under its own type for the derived pages. It holds a
// reference, so the wizard must outlive its pages.
class CManualPage : public CTVWizardPage {
public:
    explicit CManualPage(CTVRecordWizard& wizard) : CTVWizardPage(&wizard), m_wizard(wizard) {}
    CWString GetNextText() override { return Translate(u"Finish"); }

protected:
    CTVRecordWizard& m_wizard;
};

// Collects one recording at a fixed time. The fields are plain text, so nothing is checked until
// CanLeaveForward parses them.
class CTVManualRecordingPage final : public CManualPage {
public:
    using CManualPage::CManualPage;
    CWString GetTitle() override { return Translate(u"Recording Options"); }
    CWString GetDescription() override { return Translate(u"Record at specified time"); }
    bool IsApplicable() override { return m_wizard.choice == eChoiceManualRecord; }

    void OnCreateChildren() override
    {
        const HWND hChannel = AddControl(u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                         kManualChannelId);
        AddRow(hChannel, kManualRowHeight, Translate(u"Channel:"));
        FillChannelCombo(hChannel, m_wizard.channelKey);
        const CMediaFile* pChannel = GetRecord(m_wizard.channelKey);
        // The channel's name serves as the initial programme name, which the user can overwrite;
        // without a channel the field starts empty.
        const CWString strName = pChannel ? const_cast<CMediaFile*>(pChannel)->GetString(u"Name") : CWString();
        AddRow(AddControl(u"Edit", strName, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kManualNameId), kManualRowHeight,
               Translate(u"Program Name:"));
        // Date and start time come from this single reading of the clock, so the two fields cannot
        // fall on different sides of midnight. A date value counts days, so floor drops the time
        // of day: 45000.75 (18:00) becomes 45000.0.
        const CDateTime now = GetCurrentTimeAsDate();
        CWString strDate;
        (void)CDateTime(std::floor(now.GetValue())).FormatLocale(strDate);
        CWString strTime;
        GetTimeOfDayText(now, strTime);
        AddRow(AddControl(u"Edit", strDate, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kManualDateId), kManualRowHeight,
               Translate(u"Date:"));
        AddRow(AddControl(u"Edit", strTime, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kManualStartId), kManualRowHeight,
               Translate(u"Start Time:"));
        AddRow(AddControl(u"Edit", u"60", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kManualDurationId), kManualRowHeight,
               Translate(u"Duration:"));
        AddToRowEnd(AddControl(u"Static", Translate(u"minutes"), SS_LEFT | SS_NOPREFIX, -1), 60);
    }

    bool CanLeaveForward() override
    {
        // Date and time are separate fields but are parsed as one text, joined by a space. A value
        // of 0 means the text gave no usable time; the page then reports it and refuses to go on
        // before the rule has been touched.
        const CDateTime start = CDateTime::Parse(GetText(Control(kManualDateId)) + u" " +
                                                 GetText(Control(kManualStartId)));
        if (start.GetValue() == 0) {
            ShowMessageBox(Translate(u"Please enter a valid start time."), Translate(u"Information"));
            return false;
        }
        // The working rule is dereferenced without a test, so the wizard must have set it before
        // this page is left.
        CTVRecordingRule& rule = *m_wizard.workingRule;
        rule.SetInt(u"Type", eRuleManual);
        rule.SetDate(u"Subscription Time Start Time", start.GetValue());
        rule.SetInt(u"Subscription Time Days", start.GetDayOfWeek());
        // Minutes become milliseconds: "90" gives 90 * 60000 = 5400000. strtoll makes the product
        // 64-bit, so long durations do not overflow an int.
        rule.SetInt(u"Subscription Time Duration Milliseconds",
                    std::strtoll(GetText(Control(kManualDurationId)).ToUtf8().c_str(), nullptr, 10) *
                        kManualMsPerMinute);
        rule.SetInt(u"Subscription Channels", GetComboData(Control(kManualChannelId), -1));
        rule.strName = GetText(Control(kManualNameId));
        return true;
    }
};

// Offers the channel's manual rules with check boxes. m_aRules and the list rows are filled in the
// same order, and that shared order is the only link between a row and its rule.
class CTVCancelRecordingsPage final : public CManualPage {
public:
    using CManualPage::CManualPage;
    CWString GetTitle() override { return Translate(u"Cancel Previously Scheduled Recordings"); }
    CWString GetDescription() override { return Translate(u"For Selected Channel"); }
    bool IsApplicable() override { return m_wizard.choice == eChoiceCancelManual; }

    void OnCreateChildren() override
    {
        const HWND hChannel = AddControl(u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                         kCancelChannelId);
        AddRow(hChannel, kManualRowHeight, Translate(u"Channel:"));
        FillChannelCombo(hChannel, m_wizard.channelKey);
        AddRow(AddControl(u"Static", Translate(u"Select existing recordings that you want to cancel:"),
                          SS_LEFT | SS_NOPREFIX, -1),
               kManualRowHeight);
        m_spList = MakeVXWnd<VXListCtrl>();
        // When the list cannot be created, m_aRules stays empty, so CanLeaveForward visits no rows
        // and cancels nothing.
        if (!m_spList->CreateWithStyle(VXWndRef::FromWnd(this), WS_CHILD | WS_VISIBLE | LVS_REPORT, VXRect(),
                                       kCancelListId))
            return;
        m_spList->SetShowChecks(1);
        m_spList->InsertColumn(Translate(u"Name").GetString(), 0, 0, 240);
        m_spList->InsertColumn(Translate(u"Start Time").GetString(), 1, 0, 120);
        m_spList->InsertColumn(Translate(u"Duration (minutes)").GetString(), 2, 0, 140);
        // The rules are kept as a member because CanLeaveForward needs their IDs after the rows
        // have been built.
        m_aRules = m_wizard.database.GetManualRulesOnChannel(m_wizard.channelKey);
        for (size_t i = 0; i < m_aRules.size(); ++i) {
            const CTVRecordingRule& rule = *m_aRules[i];
            VXViewItem* pItem = m_spList->InsertTextItem(static_cast<int>(i) + 1, rule.strName);
            CWString strStart;
            (void)CDateTime(rule.GetDouble(u"Subscription Time Start Time", 0))
                .FormatLocale(strStart, CWString(), CWString(), CWString(), true);
            m_spList->SetItemText(pItem, 1, strStart);
            // The division drops a part minute: a rule of 3630000 ms, one hour with 30 seconds of
            // padding, is shown as 60.
            m_spList->SetItemText(
                pItem, 2,
                CWString::FormatNew(u"%lld",
                                    static_cast<long long>(rule.GetInt(u"Subscription Time Duration Milliseconds", 0) /
                                                           kManualMsPerMinute)));
        }
        AddRow(m_spList->GetHwnd(), -1);
    }

    bool CanLeaveForward() override
    {
        // Starts from an empty list, so leaving the page a second time neither repeats IDs nor
        // keeps those that were unticked since.
        m_wizard.cancelledRuleIDs.clear();
        for (size_t i = 0; m_spList && i < m_aRules.size(); ++i) {
            // Row i stands for m_aRules[i]; sorting or removing rows without doing the same to
            // m_aRules would cancel the wrong rules.
            VXViewItem* pItem = m_spList->GetItemByIndex(static_cast<int>(i));
            if (pItem && pItem->GetCheckBits() == 1)
                m_wizard.cancelledRuleIDs.push_back(m_aRules[i]->nID);
        }
        return true;
    }

    VXListCtrl* GetList() { return m_spList.get(); }

private:
    VXWndPtr<VXListCtrl> m_spList;
    std::vector<CTVRecordingRulePtr> m_aRules;
};

} // namespace

// Both pages are added whatever the choice is; their IsApplicable reads wizard.choice when asked,
// so the choice may still change after this call.
void AddTVManualRecordingPages(CTVRecordWizard& wizard)
{
    wizard.AddPage(new CTVManualRecordingPage(wizard), true);
    wizard.AddPage(new CTVCancelRecordingsPage(wizard), true);
}
