#pragma once
// ITVControl: the TV control a tuner's player hosts, our own over the Linux DVB and V4L2
// devices. It keeps the calls the players make of it (the numbers are the dispatch ids the
// automation side knows), its named properties ("Zone", "DigitalTVDevice"/"AnalogTVDevice",
// "DigitalTVDevicePath"/"AnalogTVDevicePath", "TVState", "TunerInputTypeNoAux",
// "LastPlayedChannel"; setting "EPGScan" to a channel file starts a guide scan, setting
// "StopButtonPressed" stops it) and its generic callback (type 0: guide scan data, 1: a channel
// scan's progress file, empty at its end, 2: a status text, 3: "done|total", 5: a recording did
// not start in time, 6: a scheduled recording started).
// Thread: the UI thread; callbacks arrive on it.

#include <cstdint>
#include <memory>

#include "core/WString.h"

struct STunerDevice;

class ITVControlEvents {
public:
    virtual ~ITVControlEvents() = default;
    // Command 3 of the control's events.
    virtual void OnGenericCallback(int nType, const CWString& strValue) = 0;
};

inline constexpr int kTVCallbackRecordingTimedOut = 5;
inline constexpr int kTVCallbackRecordingStarted = 6;

class ITVControl {
public:
    virtual ~ITVControl() = default;
    virtual void SetEventSink(ITVControlEvents* pSink) = 0;
    // 1: the window that owns the control's prompts.
    virtual int SetOwnerWindow(intptr_t hWindow) = 0;
    // 24
    virtual void StopRecording() = 0;
    // 30: channel text "<TV Channel>|<Name>", start offset (ms, <= 0), tag
    // "scheduler|name|description|ruleID". The file goes into the recording folder.
    virtual void StartRecording(const CWString& strChannel, int64_t nStartOffsetMs, const CWString& strTag) = 0;
    // 51, 53
    virtual CWString GetProperty(const CWString& strName) = 0;
    virtual void SetProperty(const CWString& strName, const CWString& strValue) = 0;
    // 52
    virtual void TurnOffTV() = 0;
    // Shows the channel ("<TV Channel>|<Name>"): the watching the TV engine asks of the tuner.
    virtual bool Watch(const CWString& strChannel) = 0;
    // The window that shows the picture (0: parked on the main frame, zero-sized and hidden).
    virtual void SetVideoWindow(intptr_t hWindow, bool bShown)
    {
        (void)hWindow;
        (void)bShown;
    }
    // 2: scans for channels of the kind (1 digital, 2 analog) and input type (ETunerInputType);
    // false when the device cannot scan.
    virtual bool ScanChannels(int nKind, int nInputType, bool bThorough)
    {
        (void)nKind;
        (void)nInputType;
        (void)bThorough;
        return false;
    }
    // The file the running recording writes; empty when none.
    virtual CWString GetRecordingFile() const = 0;
};

// Makes the control of a device; the factory is replaceable for tests.
using FCreateTVControl = std::unique_ptr<ITVControl> (*)(const STunerDevice& device);
std::unique_ptr<ITVControl> CreateTVControl(const STunerDevice& device);
void SetTVControlFactory(FCreateTVControl fnFactory);

// The control over GStreamer: dvbsrc for a DVB frontend, v4l2src for an analog device, filesrc
// for a simulated one; recordings are the transport stream written to a file, watching goes
// to the video sink (fakesink without a display).
std::unique_ptr<ITVControl> CreateGstTVControl(const STunerDevice& device);
