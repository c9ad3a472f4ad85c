#pragma once
// CTVDeviceManager: the program's CTVManager. It finds the tuners (digital first, then analog),
// keeps one CTVPlayer per device in the user's device order, answers which player serves a
// request, and owns the recording manager with its rule database.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "core/WStringArray.h"
#include "media/tv/RecordingManager.h"
#include "media/tv/TunerDevices.h"
#include "media/tv/TVPlayer.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/framework/MessageWnd.h"

class CMediaFile;
class CTVScanWizardWnd;

class CTVDeviceManager final : public CTVManager {
public:
    explicit CTVDeviceManager(std::unique_ptr<ITunerEnumerator> spEnumerator);
    ~CTVDeviceManager() override;

    bool IsRecording() const override;
    void StopRecordingManager() override;

    void CreateTVControlForAllDevices(bool bRefresh);
    CTVPlayer* FindTVPlayer(int nZone, int nDigital, const CWString& strInputType, const CWString& strChannel,
                            int nState);
    CTVPlayer* GetTVPlayer(int nZone);
    // The player of that id among this manager's; null for any other number.
    CTVPlayer* FindPlayerById(int nId) const;
    bool IsAnyTunerActive() const;
    // The players in the order "Devices - Order" gives now.
    void SortPlayersByDeviceOrder() { SortByDeviceOrder(); }
    // -1 when nothing is to be recorded; else at least 20,000 and at most 365 days.
    int64_t GetMillisecondsToNextWake();
    void DumpStatus(CWStringArray& astrLines);
    const std::vector<std::unique_ptr<CTVPlayer>>& GetPlayers() const { return m_aPlayers; }
    CTVRecordingManager& GetRecordingManager() { return *m_spRecordingManager; }
    CTVRecordingDatabase& GetRecordingDatabase() { return m_spRecordingManager->GetDatabase(); }

    // Watches the channel record on a tuner that can; false when none could.
    bool PlayTVChannel(CMediaFile* pChannel);

    // The open "Scan Channels" wizard; with bCreate opened (no owner) when there is none.
    CTVScanWizardWnd* GetChannelScanWindow(bool bCreate);
    // The wizard has closed: the manager lets it go.
    void ReleaseChannelScanWindow(CTVScanWizardWnd* pWizard);

private:
    void SortByDeviceOrder();

    std::unique_ptr<ITunerEnumerator> m_spEnumerator;
    std::vector<STunerDevice> m_aDigital;
    std::vector<STunerDevice> m_aAnalog;
    std::vector<std::unique_ptr<CTVPlayer>> m_aPlayers;
    std::unique_ptr<CTVRecordingManager> m_spRecordingManager;
    VXWndPtr<CTVScanWizardWnd> m_spScanWizard;
};

// The device's name as the lists show it: its friendly name with " (digital)" or " (analog)".
CWString GetTVDeviceDisplayName(const CTVPlayer& player);

// Orders devices by their position in "Devices - Order" (an XMLPH bag of serialized name to
// position), read once; a device the bag does not name comes at 1,000,000.
class CTVDeviceOrderComparator {
public:
    explicit CTVDeviceOrderComparator(const CWString& strOrderBag);
    int GetPosition(const CWString& strSerializedName) const;
    // Negative when a comes first.
    int Compare(const CTVPlayer& a, const CTVPlayer& b) const;

private:
    CXmlPropertyHolder m_order;
};
// The wake delay for the time to the next recording in milliseconds (<= 0: none).
int64_t ClampWakeDelay(double dMilliseconds);
