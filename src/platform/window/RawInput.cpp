/*
 * Keeps two lists behind one mutex: which window wants which HID collection, and the most recent
 * reports. A report travels from DeliverRawHidReport, which stores it as a numbered item and posts
 * that number to the registered window, to GetRawInputData, which finds the item by the number and
 * copies it out. RegisterRawInputDevices edits the first list and then passes the complete set of
 * wanted collections on, after the mutex is released.
 */
#include "platform/window/RawInput.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/window/HidRawDevices.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

constexpr size_t kRawInputItemsKept = 64;
// The device of reports handed in without one.
const HANDLE kRawInputOwnDevice = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0xFFFF));

struct SRawRegistration {
    USHORT usUsagePage;
    USHORT usUsage;
    HWND hwndTarget;
};

struct SRawItem {
    uintptr_t nId;
    // A whole RAWINPUT: header, then the HID block with the report.
    std::vector<BYTE> abData;
};

struct SRawInputState {
    // Guards every other member, so each of the three public functions takes it before touching
    // the lists.
    std::mutex mutex;
    std::vector<SRawRegistration> aRegistrations;
    std::deque<SRawItem> aItems;
    // Starts at 1, so a null HRAWINPUT matches no item.
    uintptr_t nNextId = 1;
};

SRawInputState& RawInputState()
{
    static SRawInputState s_state;
    return s_state;
}

std::vector<BYTE> MakeRawHidItem(const BYTE* pReport, UINT cbReport, HANDLE hDevice)
{
    constexpr size_t nReportAt = offsetof(RAWINPUT, data.hid.bRawData);
    // A short report still gets a full RAWINPUT, tail padding included. With 8-byte handles the
    // report starts at byte 32 and the struct is 40 bytes: 3 report bytes give an item of 40, 20
    // give 52. dwSizeHid, not dwSize, tells the report's true length.
    std::vector<BYTE> abData(std::max(nReportAt + cbReport, sizeof(RAWINPUT)));
    RAWINPUT input{};
    input.header.dwType = RIM_TYPEHID;
    input.header.dwSize = static_cast<DWORD>(abData.size());
    input.header.hDevice = hDevice ? hDevice : kRawInputOwnDevice;
    input.header.wParam = RIM_INPUT;
    input.data.hid.dwSizeHid = cbReport;
    input.data.hid.dwCount = 1;
    std::memcpy(abData.data(), &input, nReportAt);
    // With no bytes to copy, pReport may be null, which memcpy does not allow.
    if (cbReport > 0)
        std::memcpy(abData.data() + nReportAt, pReport, cbReport);
    return abData;
}

} // namespace

BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* pDevices, UINT nCount, UINT cbSize)
{
    if (!pDevices || nCount == 0 || cbSize != sizeof(RAWINPUTDEVICE))
        return FALSE;
    // The whole array is checked before any of it is applied, so one bad entry leaves the
    // registrations unchanged.
    for (UINT i = 0; i < nCount; ++i) {
        const bool bRemove = (pDevices[i].dwFlags & RIDEV_REMOVE) != 0;
        if (bRemove == (pDevices[i].hwndTarget != nullptr))
            return FALSE;
    }
    std::vector<std::pair<USHORT, USHORT>> aWanted;
    {
        SRawInputState& state = RawInputState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        for (UINT i = 0; i < nCount; ++i) {
            const RAWINPUTDEVICE& device = pDevices[i];
            // Erasing first keeps at most one registration per collection; removing one that is
            // not there does nothing.
            std::erase_if(state.aRegistrations, [&device](const SRawRegistration& registration) {
                return registration.usUsagePage == device.usUsagePage && registration.usUsage == device.usUsage;
            });
            if ((device.dwFlags & RIDEV_REMOVE) == 0)
                state.aRegistrations.push_back({device.usUsagePage, device.usUsage, device.hwndTarget});
        }
        for (const SRawRegistration& registration : state.aRegistrations)
            aWanted.emplace_back(registration.usUsagePage, registration.usUsage);
    }
    // The reader delivers under the state's lock, so it is told (and perhaps joined) outside it.
    SetWantedHidRawCollections(aWanted);
    return TRUE;
}

UINT GetRawInputData(HRAWINPUT hRawInput, UINT uiCommand, LPVOID pData, UINT* pcbSize, UINT cbSizeHeader)
{
    constexpr UINT kFailed = static_cast<UINT>(-1);
    if (!pcbSize || cbSizeHeader != sizeof(RAWINPUTHEADER) || (uiCommand != RID_INPUT && uiCommand != RID_HEADER))
        return kFailed;
    SRawInputState& state = RawInputState();
    // Held until the copy is done, since a new report could otherwise drop the item meanwhile.
    // Reading does not remove the item, so asking for the size and then for the data works.
    const std::lock_guard<std::mutex> lock(state.mutex);
    const uintptr_t nId = reinterpret_cast<uintptr_t>(hRawInput);
    const auto it = std::find_if(state.aItems.begin(), state.aItems.end(),
                                 [nId](const SRawItem& item) { return item.nId == nId; });
    if (it == state.aItems.end())
        return kFailed;
    const UINT cbNeeded = uiCommand == RID_HEADER ? sizeof(RAWINPUTHEADER) : static_cast<UINT>(it->abData.size());
    if (!pData) {
        *pcbSize = cbNeeded;
        return 0;
    }
    if (*pcbSize < cbNeeded) {
        *pcbSize = cbNeeded;
        return kFailed;
    }
    // The header lies at the front of the item, so one copy from the start serves both commands.
    std::memcpy(pData, it->abData.data(), cbNeeded);
    return cbNeeded;
}

bool DeliverRawHidReport(USHORT usUsagePage, USHORT usUsage, const BYTE* pReport, UINT cbReport, HANDLE hDevice)
{
    SRawInputState& state = RawInputState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const auto it = std::find_if(state.aRegistrations.begin(), state.aRegistrations.end(),
                                 [&](const SRawRegistration& registration) {
                                     return registration.usUsagePage == usUsagePage &&
                                            registration.usUsage == usUsage && IsWindow(registration.hwndTarget);
                                 });
    if (it == state.aRegistrations.end())
        return false;
    const uintptr_t nId = state.nNextId++;
    // Stored before the message is posted, so that the receiver finds the item under its number.
    state.aItems.push_back({nId, MakeRawHidItem(pReport, cbReport, hDevice)});
    if (state.aItems.size() > kRawInputItemsKept)
        state.aItems.pop_front();
    return PostMessageW(it->hwndTarget, WM_INPUT, RIM_INPUT, static_cast<LPARAM>(nId)) != FALSE;
}
