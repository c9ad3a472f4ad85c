#pragma once
// CTVGuideScanner: the over-the-air guide scan. It takes a digital ATSC tuner (asking before it
// stops a tuner that is watching or recording), hands its control the library's ATSC channels
// in "TVChannelData.xml" and turns the events of the control's result files into programme
// records; the guide window shows its counts. One per process, made by the tools core.
// Rulings:
// - A result file the control names is read only from the temporary folder.
// - The channel of each event is looked up in a table of the ATSC channels made once per result
//   file, not in the library per event.
// - The channel file's input type is the untranslated "ATSC", as the channel records keep it.
// Thread: the UI thread; the control's callbacks arrive on it. IsRunning from any thread.

#include <atomic>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "media/tv/TVPlayer.h"

class CTVDeviceManager;

class CTVGuideScanner final : public CHVTool, public ITVEventListener {
public:
    explicit CTVGuideScanner(CTVDeviceManager& manager);
    ~CTVGuideScanner() override;

    // 1 when the scan was handed to a tuner's control; bSilent asks and tells nothing.
    int StartScan(intptr_t hWindow, bool bSilent);
    int StopScan();
    void OnScanData(const CWString& strValue);

    bool OnTVEvent1(int) override { return false; }
    bool OnTVEvent2() override { return false; }
    bool OnGenericCallback(int nType, const CWString& strValue) override;

    bool IsRunning() const { return m_bRunning; }
    int GetAlreadyScanned() const { return m_nAlreadyScanned; }
    int GetTotal() const { return m_nTotal; }
    const CMediaInfoArray& GetPrograms() const { return m_programs; }

private:
    CTVPlayer* FindTuner(bool bSilent);
    bool AskToStop(CTVPlayer& tuner);
    int Fail();

    CTVDeviceManager& m_manager;
    CTVPlayer* m_pTuner = nullptr;
    int m_nAlreadyScanned = 0;
    int m_nTotal = 0;
    // Also read by the guide loader's thread.
    std::atomic<bool> m_bRunning = false;
    CMediaInfoArray m_programs;
};

// The tools core's scanner; with bCreate made when missing.
CTVGuideScanner* GetTVGuideScanner(bool bCreate);
