#pragma once
// CTVPlayer: one tuner device and its TV control: the control's life by reference count, the
// tuner's state, recordings started with the conflict prompt and stopped, and the control's
// callbacks (three recording time-outs in a row put the tuner in Error for 30 minutes).
// While any tuner records, the power service keeps the machine awake.
// Thread: the UI thread; GetStatus takes the lock so that other threads may read it.

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/WString.h"
#include "media/tv/TunerDevices.h"
#include "media/tv/TVControl.h"

enum ETVState {
    eTVIdle = 0,
    eTVWatching = 1,
    eTVWatchingAndRecording = 2,
    eTVRecording = 3,
    eTVScanning = 4,
    eTVError = 5,
    eTVRecordingTimedOut = 6,
};

struct CTVStatus {
    int nState = eTVIdle;
    CWString strChannel;
    int nRecordingRuleID = 0;
    CWString strTunerInputType;
    int nProgramKey = -1;
};

CWString GetTVStateName(int nState);

// A window that shows or drives a tuner; it sees the control's events before the player. Each
// answers true when it consumed the event.
class ITVEventListener {
public:
    virtual ~ITVEventListener() = default;
    virtual bool OnTVEvent1(int nValue) = 0;
    virtual bool OnTVEvent2() = 0;
    virtual bool OnGenericCallback(int nType, const CWString& strValue) = 0;
};

// The host of a tuner's TV control: the control and the count of its users, 0 when made. The
// control draws its picture into the window it is given (SetVideoWindow), not into a window of
// the host's.
class CTVControlHostWnd {
public:
    explicit CTVControlHostWnd(std::unique_ptr<ITVControl> spControl) : m_spControl(std::move(spControl)) {}

    ITVControl* GetControl() const { return m_spControl.get(); }
    // The count after the change.
    int AddRef() { return ++m_nRefCount; }
    int Release() { return --m_nRefCount; }

private:
    std::unique_ptr<ITVControl> m_spControl;
    int m_nRefCount = 0;
};

class CTVPlayer final : public ITVControlEvents {
public:
    // The conflict prompt: true to switch channels and record.
    using FConfirmSwitch = bool (*)(const CWString& strText);
    // Cancels the recording of a rule's programme (the recording database's).
    using FCancelRecording = void (*)(int nRuleID, int nProgramKey);

    explicit CTVPlayer(const STunerDevice& device);
    ~CTVPlayer() override;

    const STunerDevice& GetDevice() const { return m_device; }
    // A number no other player of this run has; requests name their player by it.
    int GetId() const { return m_nId; }
    bool IsDigital() const { return m_device.bDigital; }
    int GetZone() const { return m_nZone; }

    int AddRef();
    int Release();
    ITVControl* GetTVCtrl(bool bCreate);
    bool IsTVCtrlCreated() const { return m_spControlWnd != nullptr; }
    // The control shows its picture in the window and the listener sees its events; false
    // without a control.
    bool AttachToWindow(intptr_t hWindow, ITVEventListener* pListener);
    // Parks the control again and forgets the listener; false without a control.
    bool DetachFromWindow();
    void HideTVCtrl();
    // Creates the control when needed and makes the window the owner of its prompts.
    bool InvokeOwnerWindow(intptr_t hWindow);
    void SetZone(int nZone);
    CTVStatus GetStatus();
    // 1 when the recording started.
    int Record(int nChannelKey, const CWString& strName, int nRuleID, const CWString& strDescription,
               int64_t nStartOffsetMs, int nProgramKey);
    int StopRecording();
    void ClearRecordingError();
    bool CanServe(const CWString& strInputType, const CWString& strChannel);
    // Shows the channel record's channel; false when the control could not.
    bool Watch(int nChannelKey);
    // Records what the tuner shows: modes 0 and 1 the programme showing now, when the guide has
    // one, else (and in the other modes) a time slot of the channel from now. 1 when a rule
    // was made; 0 while it records already or without a channel record.
    int RecordWatched(int nMode, class CTVRecordingDatabase& database);

    void OnGenericCallback(int nType, const CWString& strValue) override;

    static void SetConfirmSwitch(FConfirmSwitch fnConfirm);
    static void SetCancelRecording(FCancelRecording fnCancel);
    // The number of tuners recording now (the stay-awake count).
    static int GetStayAwakeCount();

private:
    bool CreateTVCtrl();
    void DestroyTVCtrl();
    void StopRecordingInternal();
    void SetError();
    ITVControl* GetControl() const { return m_spControlWnd ? m_spControlWnd->GetControl() : nullptr; }

    std::recursive_mutex m_lock;
    STunerDevice m_device;
    int m_nZone = 1002;
    std::unique_ptr<CTVControlHostWnd> m_spControlWnd; // empty while there is no control
    CTVStatus m_status;
    bool m_bError = false;
    uint64_t m_nErrorTicks = 0;
    int m_nTimeOutCount = 0;
    bool m_bTimedOut = false;
    bool m_bHoldsStayAwake = false;
    ITVEventListener* m_pListener = nullptr;
    int m_nId = 0;
};
