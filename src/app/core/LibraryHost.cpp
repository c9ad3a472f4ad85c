/*
 * Answers the library's requests by code, with the two values carrying a zone number, a pointer or
 * a flag depending on that code. OnLibraryRequest is the single entry that InstallLibraryHost
 * hands to a database, and it passes the work to the small helpers above it. Work that touches
 * zones or devices depends on the calling thread: actions are posted to the UI thread, while
 * questions about a zone's activity or a device's room get 0 elsewhere.
 */
#include "app/core/LibraryHost.h"

#include <atomic>
#include <memory>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"

namespace {

// Atomic because the handler can be set on one thread while the library calls from another.
std::atomic<FLibraryLengthyOperation> g_pfnLengthyOperation{nullptr};

// A negative number stops all zones: -1 goes to StopAllZones, while 2 stops zone 2 alone, and only
// if it exists and is active.
void StopZone(int nZone)
{
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    if (!pPlayerCore)
        return;
    if (nZone < 0) {
        (void)pPlayerCore->StopAllZones();
        return;
    }
    CPlayerZone* pZone = pPlayerCore->GetZone(nZone);
    if (pZone && pZone->IsActive())
        (void)pZone->Stop(0);
}

void PlayFiles(const CMediaInfoArray& files)
{
    CPlayerZone* pZone = GetPlayerZone(-1);
    if (!pZone)
        return;
    CPlayRequest request(files, kInsertReplace);
    pZone->PlayFiles(request);
}

// Returns the number of files in the array after the copy; without a zone or list it returns 0 and
// leaves the array untouched.
int64_t FillPlayingNow(CMediaInfoArray& out)
{
    CPlayerZone* pZone = GetPlayerZone(-1);
    CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr;
    if (!pList)
        return 0;
    pList->CopyTo(out);
    return out.GetCount();
}

int64_t IsZoneActive(int nZone)
{
    // A zone's engine answers on the UI thread only, and another thread asking may hold the
    // library's lock: there the zone counts as not active.
    if (!IsUiThread())
        return 0;
    const CHVPlayerCore* pPlayerCore = GetPlayerCore();
    const CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(nZone) : nullptr;
    return pZone && pZone->IsActive() ? 1 : 0;
}

// A "~fill" search's room: the devices belong to the UI thread, and a search on another
// thread may hold the library's lock, so there no device is known.
int64_t DeviceCapacity(const char16_t* pszName)
{
    if (!pszName || !IsUiThread())
        return 0;
    CHVToolsCore* pTools = GetToolsCore();
    CHHManagerMap* pDevices = pTools ? pTools->GetHandheldEngine(false) : nullptr;
    return pDevices ? pDevices->GetDeviceCapacity(CWString(pszName)) : 0;
}

// For stopping and playing, 1 means the request was taken; from another thread the work may not
// have happened yet. Unknown codes answer 0.
int64_t OnLibraryRequest(void*, int nCode, intptr_t nValue1, intptr_t nValue2)
{
    switch (nCode) {
    case eHostStopZone: {
        const int nZone = static_cast<int>(nValue1);
        // Posting instead of waiting matters: a caller holding the library's lock would deadlock
        // if the UI thread needed that lock.
        if (IsUiThread())
            StopZone(nZone);
        else
            (void)PostToUiThread([nZone] { StopZone(nZone); });
        return 1;
    }
    case eHostFillPlayingNow:
        return nValue1 ? FillPlayingNow(*reinterpret_cast<CMediaInfoArray*>(nValue1)) : 0;
    case eHostPlayerCommand:
    case eHostPostNotification:
        return PostHVCommandArgs(static_cast<int>(nValue1), nValue2) ? 1 : 0;
    case eHostPlayList: {
        if (!nValue1)
            return 0;
        const auto& files = *reinterpret_cast<const CMediaInfoArray*>(nValue1);
        if (IsUiThread()) {
            PlayFiles(files);
        } else {
            // The posted call can run after the caller's array is gone, so it gets its own copy,
            // kept alive by the shared pointer. On the UI thread the array is used directly.
            auto spFiles = std::make_shared<CMediaInfoArray>(files);
            (void)PostToUiThread([spFiles] { PlayFiles(*spFiles); });
        }
        return 1;
    }
    case eHostIsZoneActive:
        return IsZoneActive(static_cast<int>(nValue1));
    case eHostDeviceCapacity:
        return DeviceCapacity(reinterpret_cast<const char16_t*>(nValue1));
    case eHostLengthyOperation:
        // Loaded once, so the pointer tested is the pointer called even if another thread clears
        // it in between.
        if (const FLibraryLengthyOperation pfnHandler = g_pfnLengthyOperation.load())
            pfnHandler(nValue1 != 0);
        return 0;
    default:
        return 0;
    }
}

} // namespace

void InstallLibraryHost(HVDB& database)
{
    database.SetHostCallback(&OnLibraryRequest, nullptr);
}

void SetLibraryLengthyOperationHandler(FLibraryLengthyOperation pfnHandler)
{
    g_pfnLengthyOperation.store(pfnHandler);
}
