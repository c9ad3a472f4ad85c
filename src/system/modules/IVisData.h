#pragma once
// The visualisation objects a plug-in in the process gets from the automation call
// CreateInterface ("IVisData", "IVisRedrawHelper"). A plug-in holds a raw pointer and calls
// the slots in this order through the virtual table; its first slot deletes the object (the
// table's deleting destructor), so a plug-in never needs our delete. The destructors are
// protected: Destroy is the one way to end an object.
// Thread: IVisData on any one thread at a time; IVisRedrawHelper::FrameDone from any thread.

#include <cstdint>

#include "platform/base/WinTypes.h"

// The plug-in data block of GetData: both waveforms (2048 bytes), the writer's value, the two
// 512-byte spectra and the 560-byte now-playing record.
inline constexpr size_t kVisPluginWaveformsOffset = 0;
inline constexpr size_t kVisPluginValueOffset = 2048;
inline constexpr size_t kVisPluginSpectrumOffset = 2052;
inline constexpr size_t kVisPluginPlayingOffset = 3076;
inline constexpr size_t kVisPluginBlockSize = 3076 + 560;
inline constexpr int kVisStringCount = 11;

class IVisData {
public:
    virtual void Destroy(int nFlags) = 0;
    // 0, or -1 without the visualisation data, the work area or the now-playing reader.
    virtual int Update() = 0;
    // Lets go of the mapping and the strings; the next Update opens again. 0.
    virtual int Close() = 0;
    virtual const uint8_t* GetData() = 0;
    // 0 loudness rise, 1 beat (0/1), 2 updates a second x 1000, 3 track changed (0/1); -1 else.
    virtual int GetValue(int nSelector) = 0;
    virtual const uint8_t* GetPlayingInfo() = 0;
    // Artist, Album, Name, Date, Genre, image path, Notes, Lyrics (0-7); "" outside 0..10.
    virtual const char16_t* GetString(int nIndex) = 0;

protected:
    ~IVisData() = default;
};

class IVisRedrawHelper {
public:
    virtual void Destroy(int nFlags) = 0;
    // (Re)starts repainting the window at nFramesPerSecond (30 when not above 0); with
    // bWaitForFrameDone each repaint waits for FrameDone.
    virtual void Start(HWND hWnd, int bWaitForFrameDone, int nFramesPerSecond) = 0;
    virtual void Stop() = 0;
    virtual void FrameDone() = 0;

protected:
    ~IVisRedrawHelper() = default;
};
