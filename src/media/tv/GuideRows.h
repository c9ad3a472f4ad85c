#pragma once
// The rows of the guide's programme list, made once per fill and read as the list paints.
// CTVProgramStatusRules: the recording status of programmes for one fill. The actions are
// grouped by channel and the rules' kinds looked up once; a status is a small code whose
// text is made only for a row that is shown.
// CTVProgramRows: per row the programme's key, start, end and status; the cells' texts are
// made on request, times through a per-second cache of time-of-day texts.
// Both read the records' fields through fields resolved once, in one hold of the library's
// lock per fill.
// Thread: the UI thread.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/DateTime.h"
#include "core/WString.h"
#include "media/tv/RecordingRules.h"
#include "media/tv/TVPlayer.h"

class CLibraryField;
class CMediaFile;
class CMediaInfoArray;
class HVDB;

struct STVProgramStatus {
    CWString strText;
    CWString strIcon;
};

enum class ETVStatusKind : uint8_t {
    eNone, // no status at all (no programme)
    eNotScheduled,
    eRecorded,
    eTunerRecording, // nNumber: the tuner
    eTunerWatching,  // nNumber: the tuner
    eCancelled,
    eSubscription,
    eRecord,
    eFirstMinutes, // nNumber: the minutes
    eLastMinutes,  // nNumber: the minutes
};

struct STVStatusCode {
    ETVStatusKind eKind = ETVStatusKind::eNone;
    bool bSubscription = false; // of the partial kinds
    int nNumber = 0;
    // Whether the status has an icon: the programme is recorded, recording or scheduled.
    bool HasIcon() const { return eKind != ETVStatusKind::eNone && eKind != ETVStatusKind::eNotScheduled; }
};

// A programme's start (rounded to its minute) and end, read through resolved fields.
class CTVProgramFields {
public:
    explicit CTVProgramFields(HVDB* pDatabase = nullptr);
    HVDB* GetDatabase() const { return m_pDatabase; }
    // The caller holds the library's lock.
    void GetTimesLocked(CMediaFile* pProgram, CDateTime& start, CDateTime& end) const;
    int GetChannelKeyLocked(CMediaFile* pProgram) const;
    CWString GetTextLocked(CMediaFile* pProgram, CLibraryField* pField) const;
    CLibraryField* GetNameField() const { return m_pName; }
    CLibraryField* GetDescriptionField() const { return m_pDescription; }

private:
    HVDB* m_pDatabase;
    CLibraryField* m_pDate = nullptr;
    CLibraryField* m_pDuration = nullptr;
    CLibraryField* m_pChannel = nullptr;
    CLibraryField* m_pName = nullptr;
    CLibraryField* m_pDescription = nullptr;
    mutable CWString m_strChannelKey;
};

class CTVProgramStatusRules {
public:
    // The tuners' states in device order, the current recording actions and the time the list
    // is for; bRecordingsFilter: the list shows recordings.
    CTVProgramStatusRules(bool bRecordingsFilter, const std::vector<CTVStatus>& aTuners,
                          const CTVRecordingActionArray& aActions, CTVRecordingDatabase& database,
                          const CDateTime& now);
    // The caller holds the library's lock; start and end are the programme's.
    STVStatusCode GetStatusLocked(CMediaFile* pProgram, const CTVProgramFields& fields, const CDateTime& start,
                                  const CDateTime& end);
    static STVProgramStatus GetStatusText(const STVStatusCode& code);

private:
    STVStatusCode TunerStatus(CMediaFile* pChannel) const;
    STVStatusCode ActionStatus(const CTVRecordingAction& action, double dStart, double dEnd);
    bool IsSubscription(int nRuleID);

    bool m_bRecordingsFilter;
    const std::vector<CTVStatus>& m_aTuners;
    CTVRecordingDatabase& m_database;
    CDateTime m_now;
    std::unordered_map<int, std::vector<const CTVRecordingAction*>> m_mapActions;
    std::unordered_map<int, bool> m_mapSubscriptions;
};

// Time-of-day texts by the second of the day: a guide shows a few dozen distinct times.
class CTimeOfDayTexts {
public:
    const CWString& Get(const CDateTime& time);

private:
    std::unordered_map<int, CWString> m_mapTexts;
    CWString m_strLast;
};

class CTVProgramRows {
public:
    struct SRow {
        int nKey = -1;
        CDateTime start;
        CDateTime end;
        STVStatusCode status;
    };
    // What the rows show: the time the list is for, whether it shows recordings and the
    // channel column, and with bStatus the recording status (with bOnlyScheduled only the
    // programmes that have one with an icon).
    struct SOptions {
        CDateTime chosen;
        bool bRecordings = false;
        bool bChannelColumn = false;
        bool bStatus = true;
        bool bOnlyScheduled = false;
    };

    // The rows of the programmes in their order; pRules may be null without bStatus.
    void Fill(const CMediaInfoArray& programmes, const SOptions& options, CTVProgramStatusRules* pRules);
    int GetCount() const { return static_cast<int>(m_aRows.size()); }
    const SRow& GetRow(int nRow) const { return m_aRows[static_cast<size_t>(nRow)]; }
    int GetKey(int nRow) const;
    // The columns: time, the channel when shown, status, programme, size of recordings,
    // description.
    int GetColumnCount() const;
    CWString GetText(int nRow, int nColumn);

private:
    CWString TimeText(int nRow);
    const CWString& StatusText(const STVStatusCode& code);
    const CWString& ChannelName(CMediaFile* pProgram);

    HVDB* m_pDatabase = nullptr;
    CTVProgramFields m_fields;
    std::unordered_map<uint32_t, CWString> m_mapStatusTexts;
    std::unordered_map<int, CWString> m_mapChannelNames;
    SOptions m_options;
    std::vector<SRow> m_aRows;
    CTimeOfDayTexts m_times;
    CWString m_strShowing;
    CWString m_strStartedAt;
};
