/*
 * Turns the programmes of a guide list into rows and makes the cell texts when a cell is asked
 * for. Fill takes the library's lock once, reads each programme's times and asks the status rules
 * for a small status code. GetText later finds the record again by the row's key and builds the
 * text, with caches for times, statuses and channel names. The status rules have to be constructed
 * before Fill takes the lock, because their constructor queries the recording database. The
 * methods ending in Locked rely on the caller holding that lock.
 */
#include "media/tv/GuideRows.h"

#include <cmath>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/TVRecords.h"
#include "system/tools/Translation.h"

namespace {

// Date values count in days, so the tolerance is converted from seconds to a fraction of a day
// before it is compared with them.
constexpr double kToleranceDays = kTVTimeToleranceSeconds / kSecondsPerDay;
// A partial recording has to cover more than this many seconds to be given a status.
constexpr int kPartialSeconds = 300;
constexpr double kSecondsShownAsStarted = 300;

// "Duration" as the library shows it, with the file's size or "missing".
CWString SizeText(CMediaFile* pFile)
{
    // A stored size of zero or less is shown as "missing"; the duration is shown either way.
    const int64_t nSize = pFile->GetInt64(u"File Size");
    const CWString strSize = nSize > 0 ? FormatByteSize(nSize) : Translate(u"missing");
    return FormatDuration(pFile->GetInt64(u"Duration")) + u" (" + strSize + u")";
}

// A record key written as text: plain digits read directly, anything else as a number is.
int KeyOfText(std::u16string_view svText)
{
    // Nine digits reach at most 999,999,999, which fits a 32-bit int, so the multiplication below
    // cannot overflow. Longer texts go through a double instead.
    constexpr size_t kMaxDigits = 9;
    if (svText.empty() || svText.size() > kMaxDigits)
        return TruncateToInt(TextToDouble(svText));
    int nKey = 0;
    for (const char16_t c : svText) {
        // A sign, a decimal point or a space drops the digits read so far and has the whole text
        // read again as a number.
        if (c < u'0' || c > u'9')
            return TruncateToInt(TextToDouble(svText));
        nKey = nKey * 10 + (c - u'0');
    }
    return nKey;
}

bool IsShowing(const CTVProgramRows::SRow& row, const CDateTime& time)
{
    // Both ends are widened by the tolerance, so around the moment when one programme ends and the
    // next begins, both count as showing.
    return row.start.GetValue() - kToleranceDays < time.GetValue() &&
           time.GetValue() < row.end.GetValue() + kToleranceDays;
}

} // namespace

// ---- Fields

CTVProgramFields::CTVProgramFields(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
    // The default-constructed object has no database; its field pointers stay null until Fill
    // replaces it with one made for the list's database.
    if (!m_pDatabase)
        return;
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    m_pDate = pFields->FindField(u"Date");
    m_pDuration = pFields->FindField(u"Duration");
    m_pChannel = pFields->FindField(u"TV Channel");
    m_pName = pFields->FindField(u"Name");
    m_pDescription = pFields->FindField(u"Description");
}

// As GetTVProgramTimes.
void CTVProgramFields::GetTimesLocked(CMediaFile* pProgram, CDateTime& start, CDateTime& end) const
{
    double dDate = 0;
    double dDuration = 0;
    pProgram->GetFieldValue(m_pDate, nullptr, &dDate, kValueStored);
    pProgram->GetFieldValue(m_pDuration, nullptr, &dDuration, kValueStored);
    // The end is counted from the rounded start, not from the stored date, so the length stays
    // exact. Fractions of a second are dropped first: a duration of 1800.7 adds 1800 seconds.
    start = RoundProgramStart(CDateTime(dDate));
    end = CDateTime(start.GetValue() + std::trunc(dDuration) / kSecondsPerDay);
}

// The buffer m_strChannelKey is shared by all calls on this object and overwritten by each one,
// although the method is const.
int CTVProgramFields::GetChannelKeyLocked(CMediaFile* pProgram) const
{
    // The key is stored as text: read into one buffer, not a new text a row.
    pProgram->GetFieldValue(m_pChannel, &m_strChannelKey, nullptr, kValueStored);
    return KeyOfText(m_strChannelKey.View());
}

CWString CTVProgramFields::GetTextLocked(CMediaFile* pProgram, CLibraryField* pField) const
{
    CWString strText;
    pProgram->GetFieldValue(pField, &strText, nullptr, kValueStored);
    return strText;
}

// ---- Status

CTVProgramStatusRules::CTVProgramStatusRules(bool bRecordingsFilter, const std::vector<CTVStatus>& aTuners,
                                             const CTVRecordingActionArray& aActions, CTVRecordingDatabase& database,
                                             const CDateTime& now)
    : m_bRecordingsFilter(bRecordingsFilter), m_aTuners(aTuners), m_database(database), m_now(now)
{
    // A programme meets only its channel's actions, in their order; the rules are asked here,
    // before the library's lock is taken.
    for (const CTVRecordingAction& action : aActions) {
        // The map holds pointers into aActions, and m_aTuners is a reference, so both containers
        // must outlive this object and stay unchanged while it is used.
        m_mapActions[action.nChannelKey].push_back(&action);
        (void)IsSubscription(action.nRuleID);
    }
}

// Answers from the map after the first question about a rule. The constructor asks for every
// action's rule, so the calls made from ActionStatus under the library's lock do not reach the
// recording database. A rule that is not found is remembered as no subscription.
bool CTVProgramStatusRules::IsSubscription(int nRuleID)
{
    const auto it = m_mapSubscriptions.find(nRuleID);
    if (it != m_mapSubscriptions.end())
        return it->second;
    const CTVRecordingRulePtr spRule = m_database.GetRule(nRuleID);
    const bool bSubscription = spRule && (spRule->GetType() == eRuleByName || spRule->GetType() == eRuleTimeSlot ||
                                          spRule->nParentID != 0);
    m_mapSubscriptions.emplace(nRuleID, bSubscription);
    return bSubscription;
}

// The status a tuner showing the programme's channel gives; none when none does.
STVStatusCode CTVProgramStatusRules::TunerStatus(CMediaFile* pChannel) const
{
    // The first tuner in device order that matches and is busy wins. A matching tuner in another
    // state is passed over and the search goes on. Tuner numbers shown to the user start at 1,
    // hence the index plus one.
    for (size_t i = 0; i < m_aTuners.size(); ++i) {
        const CTVStatus& status = m_aTuners[i];
        if (status.strChannel != pChannel->GetString(u"TV Channel") ||
            status.strTunerInputType != pChannel->GetString(u"TV Tuner Input Type"))
            continue;
        const int nTuner = static_cast<int>(i) + 1;
        if (status.nState == eTVRecording)
            return {ETVStatusKind::eTunerRecording, false, nTuner};
        if (status.nState == eTVWatching || status.nState == eTVWatchingAndRecording)
            return {ETVStatusKind::eTunerWatching, false, nTuner};
    }
    return {};
}

// Compares one action with the programme's time. An empty result means that this action gives no
// status, and GetStatusLocked then tries the channel's next one.
STVStatusCode CTVProgramStatusRules::ActionStatus(const CTVRecordingAction& action, double dStart, double dEnd)
{
    const double dActionStart = action.start.GetValue();
    const double dActionEnd = action.end.GetValue();
    if (dActionEnd <= dStart - kToleranceDays || dActionStart >= dEnd + kToleranceDays)
        return {};
    const bool bSubscription = IsSubscription(action.nRuleID);
    // Whole seconds: day fractions would truncate 900 s to 899.
    int nCoveredSeconds = 0;
    bool bFirstPart = false;
    // The action ends before the programme does. For a programme from 20:00 to 21:00 and an action
    // from 19:55 to 20:30, 1800 seconds are covered, which gives "the first 30 minutes".
    if (dActionEnd <= dEnd - kToleranceDays) {
        nCoveredSeconds = static_cast<int>(std::lround((dActionEnd - dStart) * kSecondsPerDay));
        bFirstPart = true;
    } else if (dActionStart < dStart + kToleranceDays) {
        // Reached when the action covers the whole programme within the tolerance. Only here does
        // a record flag of 0 show as cancelled; a partial action with that flag gives no status.
        if (action.nRecord == 0)
            return {ETVStatusKind::eCancelled, true, 0};
        return {bSubscription ? ETVStatusKind::eSubscription : ETVStatusKind::eRecord, bSubscription, 0};
    } else {
        // The action begins after the programme's start and lasts to its end: 20:45 to 21:10
        // against 20:00 to 21:00 covers 900 seconds, the last 15 minutes.
        nCoveredSeconds = static_cast<int>(std::lround((dEnd - dActionStart) * kSecondsPerDay));
    }
    // Exactly 300 seconds still gives no status; 301 seconds gives 5 minutes, as the division
    // below drops the rest.
    if (action.nRecord != 1 || nCoveredSeconds <= kPartialSeconds)
        return {};
    return {bFirstPart ? ETVStatusKind::eFirstMinutes : ETVStatusKind::eLastMinutes, bSubscription,
            nCoveredSeconds / 60};
}

// The checks run from the strongest to the weakest: a recorded file, then a busy tuner, then the
// scheduled actions. The first one that gives a status decides.
STVStatusCode CTVProgramStatusRules::GetStatusLocked(CMediaFile* pProgram, const CTVProgramFields& fields,
                                                     const CDateTime& start, const CDateTime& end)
{
    if (!pProgram)
        return {};
    if (IsTVRecordingFile(pProgram))
        return {ETVStatusKind::eRecorded, false, 0};
    const STVStatusCode notScheduled{ETVStatusKind::eNotScheduled, false, 0};
    HVDB* pDatabase = fields.GetDatabase();
    const int nChannelKey = fields.GetChannelKeyLocked(pProgram);
    CMediaFile* pChannel = pDatabase ? pDatabase->GetFileMap()->GetFileLocked(nChannelKey) : nullptr;
    if (!pChannel)
        return notScheduled;
    // A tuner's state tells only about the programme that is on, so it is asked only when m_now
    // lies strictly between start and end, and not for a list of recordings.
    if (!m_bRecordingsFilter && !m_aTuners.empty() && start.GetValue() < m_now.GetValue() &&
        m_now.GetValue() < end.GetValue()) {
        const STVStatusCode tuner = TunerStatus(pChannel);
        if (tuner.eKind != ETVStatusKind::eNone)
            return tuner;
    }
    const auto it = m_mapActions.find(nChannelKey);
    if (it == m_mapActions.end())
        return notScheduled;
    // Actions are tried in the order of the original array, so an earlier action hides a later one
    // that also overlaps the programme.
    for (const CTVRecordingAction* pAction : it->second) {
        const STVStatusCode byAction = ActionStatus(*pAction, start.GetValue(), end.GetValue());
        if (byAction.eKind != ETVStatusKind::eNone)
            return byAction;
    }
    return notScheduled;
}

STVProgramStatus CTVProgramStatusRules::GetStatusText(const STVStatusCode& code)
{
    switch (code.eKind) {
    case ETVStatusKind::eNone:
        return {};
    case ETVStatusKind::eNotScheduled:
        return {Translate(u"Not scheduled to be recorded."), CWString()};
    case ETVStatusKind::eRecorded:
        return {Translate(u"Recorded to disk."), u"TVRecorded"};
    case ETVStatusKind::eTunerRecording:
        return {CWString::FormatNew(Translate(u"Currently recording with tuner %d.").GetString(), code.nNumber),
                u"TVNowRecording"};
    case ETVStatusKind::eTunerWatching:
        return {CWString::FormatNew(Translate(u"Currently watching with tuner %d.").GetString(), code.nNumber),
                u"TVNowPlaying"};
    case ETVStatusKind::eCancelled:
        return {Translate(u"Part of a subscription, but the recording has been cancelled."), u"TVSubscriptionSkip"};
    case ETVStatusKind::eSubscription:
        return {Translate(u"Scheduled to be recorded as part of a subscription."), u"TVSubscription"};
    case ETVStatusKind::eRecord:
        return {Translate(u"Scheduled to be recorded."), u"TVRecord"};
    case ETVStatusKind::eFirstMinutes:
    case ETVStatusKind::eLastMinutes: {
        // The number fills the %d, so a translation of these texts has to keep that placeholder.
        // Whether a subscription is behind the recording changes only the icon.
        const char16_t* pszText = code.eKind == ETVStatusKind::eFirstMinutes
                                      ? u"Scheduled to record the first %d minutes."
                                      : u"Scheduled to record the last %d minutes.";
        return {CWString::FormatNew(Translate(pszText).GetString(), code.nNumber),
                code.bSubscription ? u"TVSubscriptionPartial" : u"TVRecordPartial"};
    }
    }
    return {};
}

// ---- Times of day

const CWString& CTimeOfDayTexts::Get(const CDateTime& time)
{
    const double dValue = time.GetValue();
    // The fraction of the day becomes seconds: a value ending in .75 gives 64800, which is 18:00.
    const double dSeconds = (dValue - std::floor(dValue)) * kSecondsPerDay;
    const long long nSeconds = std::llround(dSeconds);
    // A time near half a second may round either way: made each time, as are dates before 1900,
    // whose day fractions count the other way.
    if (dValue < 0 || !std::isfinite(dValue) || std::fabs(dSeconds - static_cast<double>(nSeconds)) > 0.001) {
        // This text is not cached by key: the returned reference points to m_strLast, which the
        // next such call overwrites.
        GetTimeOfDayText(time, m_strLast);
        return m_strLast;
    }
    // A value just short of midnight can round to 86400; the remainder turns that into 0, the key
    // of midnight.
    const int nKey = static_cast<int>(nSeconds % static_cast<long long>(kSecondsPerDay));
    auto it = m_mapTexts.find(nKey);
    if (it == m_mapTexts.end()) {
        CWString strText;
        GetTimeOfDayText(time, strText);
        it = m_mapTexts.emplace(nKey, std::move(strText)).first;
    }
    return it->second;
}

// ---- Rows

void CTVProgramRows::Fill(const CMediaInfoArray& programmes, const SOptions& options, CTVProgramStatusRules* pRules)
{
    m_options = options;
    m_aRows.clear();
    // The texts that need translating are fetched before the lock is taken below.
    m_strShowing = Translate(u"Showing");
    m_strStartedAt = Translate(u"%s (started at %s)");
    m_pDatabase = programmes.GetDatabase();
    m_fields = CTVProgramFields(m_pDatabase);
    // Status texts and channel names are made anew for each fill, so a renamed channel shows its
    // new name. This also ends the life of references returned by StatusText and ChannelName.
    m_mapStatusTexts.clear();
    m_mapChannelNames.clear();
    if (!m_pDatabase)
        return;
    const CTVProgramFields& fields = m_fields;
    m_aRows.reserve(static_cast<size_t>(programmes.GetCount()));
    CScopedLock lock(m_pDatabase->GetLock());
    for (int i = 0; i < programmes.GetCount(); ++i) {
        CMediaFile* pProgram = programmes.GetFileAt(i);
        if (!pProgram)
            continue;
        SRow row;
        // Only the key is kept, not the record's pointer, so a row can outlast its record; GetText
        // looks the record up again.
        row.nKey = pProgram->GetKey();
        fields.GetTimesLocked(pProgram, row.start, row.end);
        if (options.bStatus && pRules)
            row.status = pRules->GetStatusLocked(pProgram, fields, row.start, row.end);
        // Without rules or with bStatus off, the status stays eNone, which has no icon, so
        // bOnlyScheduled then leaves the list empty.
        if (options.bOnlyScheduled && !row.status.HasIcon())
            continue;
        m_aRows.push_back(row);
    }
}

int CTVProgramRows::GetKey(int nRow) const
{
    return nRow >= 0 && nRow < GetCount() ? m_aRows[static_cast<size_t>(nRow)].nKey : -1;
}

int CTVProgramRows::GetColumnCount() const
{
    // Time, status, name and description are always there, which makes 4 to 6 columns. The count
    // has to agree with the numbering in GetText.
    return 4 + (m_options.bChannelColumn ? 1 : 0) + (m_options.bRecordings ? 1 : 0);
}

// Does not check the row number; GetText has done so before calling.
CWString CTVProgramRows::TimeText(int nRow)
{
    const SRow& row = m_aRows[static_cast<size_t>(nRow)];
    return IsShowing(row, m_options.chosen) ? m_strShowing : m_times.Get(row.start);
}

CWString CTVProgramRows::GetText(int nRow, int nColumn)
{
    if (nRow < 0 || nRow >= GetCount() || !m_pDatabase)
        return CWString();
    const SRow& row = m_aRows[static_cast<size_t>(nRow)];
    if (nColumn == 0) {
        // A time that repeats the row above's is left out.
        const CWString strTime = TimeText(nRow);
        // The texts are compared, not the start times: two neighbouring rows that are both showing
        // share one "Showing" even if they began at different times.
        return nRow > 0 && TimeText(nRow - 1) == strTime ? CWString() : strTime;
    }
    // Columns are numbered in display order, and a hidden one gets -1. With channel and recordings
    // the description is column 5, with neither it is column 3.
    int nNext = 1;
    const int nChannelColumn = m_options.bChannelColumn ? nNext++ : -1;
    const int nStatusColumn = nNext++;
    const int nNameColumn = nNext++;
    const int nSizeColumn = m_options.bRecordings ? nNext++ : -1;
    const int nDescriptionColumn = nNext;
    if (nColumn == nStatusColumn)
        return StatusText(row.status);
    // Handled before the lock is taken below, since SizeText may translate "missing".
    if (nColumn == nSizeColumn) {
        CMediaFile* pRecording = m_pDatabase->GetFileMap()->GetFile(row.nKey);
        return pRecording ? SizeText(pRecording) : CWString();
    }
    // The record's own texts, in one hold of the library's lock and nothing translated in it.
    CWString strText;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        CMediaFile* pProgram = m_pDatabase->GetFileMap()->GetFileLocked(row.nKey);
        // The record may have gone since the fill; its cell is then empty.
        if (!pProgram)
            return CWString();
        if (nColumn == nChannelColumn)
            return ChannelName(pProgram);
        if (nColumn == nNameColumn)
            strText = m_fields.GetTextLocked(pProgram, m_fields.GetNameField());
        else if (nColumn == nDescriptionColumn)
            strText = m_fields.GetTextLocked(pProgram, m_fields.GetDescriptionField());
    }
    // With a chosen time of 20:10, a programme that began at 20:00 is 600 seconds in and gets
    // "(started at ...)" after its name; at 20:04 the name stands alone.
    if (nColumn == nNameColumn && IsShowing(row, m_options.chosen) &&
        (m_options.chosen.GetValue() - row.start.GetValue()) * kSecondsPerDay > kSecondsShownAsStarted)
        strText = CWString::FormatNew(m_strStartedAt.GetString(), strText.GetString(),
                                      m_times.Get(row.start).GetString());
    return strText;
}

const CWString& CTVProgramRows::StatusText(const STVStatusCode& code)
{
    // Packs the whole code into one key: the kind from bit 24 up, the subscription flag in bit 23,
    // the number below. The first 30 minutes of a subscription, kind 8, give 0x0880001E.
    const uint32_t nCode = (static_cast<uint32_t>(code.eKind) << 24) | (code.bSubscription ? 1u << 23 : 0u) |
                           (static_cast<uint32_t>(code.nNumber) & 0x7FFFFF);
    auto it = m_mapStatusTexts.find(nCode);
    if (it == m_mapStatusTexts.end())
        it = m_mapStatusTexts.emplace(nCode, CTVProgramStatusRules::GetStatusText(code).strText).first;
    return it->second;
}

// The caller holds the library's lock.
const CWString& CTVProgramRows::ChannelName(CMediaFile* pProgram)
{
    const int nChannelKey = m_fields.GetChannelKeyLocked(pProgram);
    auto it = m_mapChannelNames.find(nChannelKey);
    if (it == m_mapChannelNames.end()) {
        // A channel key without a record is cached with an empty name, so it is not looked up
        // again for every cell.
        CMediaFile* pChannel = m_pDatabase->GetFileMap()->GetFileLocked(nChannelKey);
        it = m_mapChannelNames
                 .emplace(nChannelKey,
                          pChannel ? m_fields.GetTextLocked(pChannel, m_fields.GetNameField()) : CWString())
                 .first;
    }
    return it->second;
}
