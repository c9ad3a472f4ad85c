#pragma once
// CTVRecordingManager, held by the TV manager: it owns the recording database and, every five
// seconds, stops the recordings no due action serves any more (or all of them while the
// recording folder's file system is low on space), and starts the due recordings in order of
// priority on a tuner watching the channel, else an idle one, else one watching another
// channel; a recording's file enters the library as it starts. With "EPG - Load Recurring"
// set it loads the guide again a day after the last load, at most every 8 hours and not
// within an hour of the user's own load.
// The recurring load runs as a guide load task (GuideLoadTask.h) that the tools core keeps
// until it ends or the manager goes; the 8-hour gap keeps a second from starting while one
// runs.
// Thread: the UI thread.

#include <cstdint>

#include "core/WString.h"
#include "media/tv/RecordingRules.h"

class CMediaFile;
class CXmlDocument;
class CTVDeviceManager;
class CTVPlayer;
struct CTVRecordingAction;

// Free and total bytes of the file system holding the folder; false when it cannot be read.
using FReadDiskSpace = bool (*)(const CWString& strFolder, uint64_t& nFree, uint64_t& nTotal);
// 1 % of the total, at least 200 MB and at most 4 GB.
uint64_t GetLowDiskSpaceThreshold(uint64_t nTotal);

class CTVRecordingManager {
public:
    explicit CTVRecordingManager(CTVDeviceManager& manager);
    ~CTVRecordingManager();

    CTVRecordingDatabase& GetDatabase() { return m_database; }
    // One pass of the five-second timer.
    void Process();
    // Stops every recording; no tick runs afterwards.
    void StopAllRecordings();
    // The recording folder's file system is at or below its threshold of free space.
    bool GetIsDiskSpaceLow();
    static void SetDiskSpaceReader(FReadDiskSpace fnReader);
    // The guide of an XMLTV document after the purge of programmes nKeepDays old; the number
    // of programmes written.
    int ImportGuide(const CXmlDocument& document, int nKeepDays, const CWString& strSource);
    // Programme records nDays old (-1: all) lose their place in the guide; the rules' keep theirs.
    int PurgeGuide(int nDays);

private:
    void StopPlayersRecording();
    // Stops and deletes a running guide load, killing its producer.
    void StopGuideLoad();
    // The due action the player's recording serves; null when none.
    const CTVRecordingAction* FindServedAction(CTVPlayer& player, const CTVRecordingActionArray& aActions);
    bool StopUnwantedRecordings(const CTVRecordingActionArray& aActions, bool& bLow);
    bool StartDueRecordings(CTVRecordingActionArray& aActions);
    bool StartRecording(const CTVRecordingAction& action, CMediaFile* pChannel);
    void LoadGuideWhenDue(bool bActionsDue);
    void AddRecordingToLibrary(const CWString& strFile, const CTVRecordingAction& action);

    CTVDeviceManager& m_manager;
    CTVRecordingDatabase m_database;
    bool m_bBusy = false;
    unsigned long long m_nTimer = 0;
};
