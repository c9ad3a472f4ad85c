#pragma once
// CTVRecordingManager, the shell the TV manager holds: it owns the recording database and,
// every five seconds, starts the due recordings on free tuners (highest priority first) and
// stops those whose action has ended; a recording's file enters the library as it starts.
// Once a day it loads the guide again by the stored XMLTV file when "EPG - Load Recurring"
// is set.
// Thread: the UI thread.

#include <map>

#include "core/WString.h"
#include "media/tv/RecordingRules.h"

class CTVDeviceManager;

class CTVRecordingManager {
public:
    explicit CTVRecordingManager(CTVDeviceManager& manager);
    ~CTVRecordingManager();

    CTVRecordingDatabase& GetDatabase() { return m_database; }
    // One pass of the five-second timer.
    void Process();
    void StopAllRecordings();
    // The silent guide load: the stored XMLTV file imported after the 14-day purge. The number
    // of programmes written, -1 when the file is not XMLTV.
    int LoadGuideFromFile(const CWString& strFile);

private:
    void LoadGuideWhenDue();
    void AddRecordingToLibrary(const CWString& strFile, const CTVRecordingAction& action);

    CTVDeviceManager& m_manager;
    CTVRecordingDatabase m_database;
    bool m_bBusy = false;
    unsigned long long m_nTimer = 0;
    // Player index -> the action it records.
    std::map<int, CTVRecordingAction> m_mapRecording;
};
