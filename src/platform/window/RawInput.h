#pragma once
// Raw input from HID devices the Windows way: a window registers for the top-level collections
// it wants (usage page and usage) and is posted WM_INPUT for each report of such a device; the
// message's lParam names the item that GetRawInputData reads.
// On Linux the reports come from the hidraw devices (/dev/hidraw*) whose report descriptors
// name a registered collection. A reader thread, running while any registration stands, opens
// them, looks for devices plugged in later every 2 s, and reads their reports; a device the
// user may not read stays silent. DeliverRawHidReport hands in a report as a device gives it
// (the reader, the headless desktop's scripted input, tests).
// Rulings:
// - A report of a device with several registered collections is delivered once, under the
//   first of them in its descriptor.
// - An item stays readable until 64 newer ones have arrived; an older handle reads as invalid.
// - hDevice of an item is a number per opening of a device, not a handle to open.
// Thread: RegisterRawInputDevices, GetRawInputData and DeliverRawHidReport from any thread;
// WM_INPUT reaches the registered window on its own thread.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

inline constexpr UINT WM_INPUT = 0x00FF;
// wParam of WM_INPUT.
inline constexpr WPARAM RIM_INPUT = 0;

inline constexpr DWORD RIDEV_REMOVE = 0x00000001;
inline constexpr DWORD RIDEV_INPUTSINK = 0x00000100;

inline constexpr UINT RID_HEADER = 0x10000005;
inline constexpr UINT RID_INPUT = 0x10000003;

inline constexpr DWORD RIM_TYPEHID = 2;

struct HRAWINPUT__;
using HRAWINPUT = HRAWINPUT__*;

struct RAWINPUTDEVICE {
    USHORT usUsagePage;
    USHORT usUsage;
    DWORD dwFlags;
    // Null with RIDEV_REMOVE.
    HWND hwndTarget;
};

struct RAWINPUTHEADER {
    DWORD dwType;
    // The whole item: header and data.
    DWORD dwSize;
    HANDLE hDevice;
    WPARAM wParam;
};

// dwCount reports of dwSizeHid bytes each follow in bRawData, byte 0 of each its report number
// when the device numbers its reports.
struct RAWHID {
    DWORD dwSizeHid;
    DWORD dwCount;
    BYTE bRawData[1];
};

struct RAWINPUT {
    RAWINPUTHEADER header;
    union {
        RAWHID hid;
    } data;
};

// FALSE for a bad size, a RIDEV_REMOVE with a window or a registration without one. A
// registration replaces an earlier one of the same collection.
BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* pDevices, UINT nCount, UINT cbSize);
// RID_INPUT: the whole item; RID_HEADER: its header. With pData null *pcbSize becomes the size
// needed and 0 is returned; else the bytes written, or (UINT)-1 for a buffer too small (then
// *pcbSize is the size needed), a stale handle or a header size that is not
// sizeof(RAWINPUTHEADER).
UINT GetRawInputData(HRAWINPUT hRawInput, UINT uiCommand, LPVOID pData, UINT* pcbSize, UINT cbSizeHeader);

// A report of a HID top-level collection; hDevice names the device (null: one of its own). The
// window registered for the collection is posted WM_INPUT. False when none is.
bool DeliverRawHidReport(USHORT usUsagePage, USHORT usUsage, const BYTE* pReport, UINT cbReport,
                         HANDLE hDevice = nullptr);

// The top-level application collections (usage page, usage) a HID report descriptor names, in
// order; a damaged descriptor gives those before the damage.
std::vector<std::pair<USHORT, USHORT>> ParseHidTopLevelCollections(const BYTE* pDescriptor, size_t cbDescriptor);
