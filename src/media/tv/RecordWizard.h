#pragma once
// CTVRecordWizard: where the user records a programme, subscribes to it, changes the
// recording options of a showing or a subscription, cancels or re-enables a showing, or
// cancels a subscription; for a channel, where a one-time recording at a chosen time is
// scheduled or such recordings are cancelled. The choice page offers what fits the rule that covers the
// programme; the subscription and options pages edit a working copy; Finish applies the
// choice to the recording database, saves it and announces the schedule change. The toggle
// action asks a question instead of opening the wizard.
// Rulings:
// - A start time that does not parse keeps the user on the subscription page with a message.
// - A save that fails is reported.
// - A one-time recording's start that does not parse keeps the user on its page with a message.
// Thread: the UI thread.

#include "media/tv/RecordingRules.h"
#include "media/tv/TVWizardPage.h"

class CMediaFile;

enum ETVRecordChoice {
    eChoiceRecord = 1,
    eChoiceSubscribe = 2,
    eChoiceRecordingOptions = 3,
    eChoiceSubscriptionOptions = 4,
    eChoiceCancelRecording = 5,
    eChoiceReenable = 6,
    eChoiceCancelSubscription = 7,
    eChoiceManualRecord = 8,
    eChoiceCancelManual = 9,
};

class CTVRecordWizard : public CTVWizard {
public:
    // With pChannel (and no programme) the wizard is for the channel.
    CTVRecordWizard(CTVRecordingDatabase& database, CMediaFile* pProgram, int nAction, CMediaFile* pChannel = nullptr);
    ~CTVRecordWizard() override;
    const char* GetTypeName() const override { return "CTVRecordWizard"; }

    // 1 when the user finished the wizard (or confirmed the toggle), else 0.
    int Run(const VXWndRef& refOwner);

    // Finds the rule covering the programme again and the programme it names.
    void Prepare();
    // The subscription of the existing rule: itself when it is one, else its parent; null.
    CTVRecordingRulePtr GetSubscription() const;
    CMediaFile* GetProgram() const;
    // A new working rule for the choice (leaving the choice page).
    void MakeWorkingRule();
    // Applies the choice to the database; false when saving failed.
    bool Apply();

    void OnFinish() override;
    VXSize GetPageSize() override { return VXSize(520, 360); }

    CTVRecordingDatabase& database;
    int programKey = -1;
    int channelKey = -1;
    int action = 0;
    int choice = 0;
    CTVRecordingRulePtr existingRule;
    CTVRecordingRulePtr workingRule;
    CWString programName;
    bool finished = false;
    // The one-time recordings the cancel page's ticks name.
    std::vector<int> cancelledRuleIDs;
};

// Runs the wizard for the programme and action; its result.
int RunTVProgramRecordWizard(CTVRecordingDatabase& database, CMediaFile* pProgram, int nAction,
                             const VXWndRef& refOwner);
// Runs the wizard for the channel and action (record, cancel); its result.
int RunTVChannelRecordWizard(CTVRecordingDatabase& database, CMediaFile* pChannel, int nAction,
                             const VXWndRef& refOwner);
