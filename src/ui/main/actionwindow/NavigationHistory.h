#pragma once
// The entries of the action window's navigation page, their kinds, the history that all
// navigation pages share (newest last), saved histories handed to a page by id, and the
// portable devices the page lists (a seam: the handheld engine answers when it exists).
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/WString.h"

class CMediaInfoArray;

enum ENavigationKind : int {
    kNavText = -2,
    kNavBack = -1,
    kNavHome = 0,
    kNavTag = 1,
    kNavStatistics = 2,
    kNavBurner = 3,
    kNavDevices = 4,
    kNavDevice = 5,
    kNavDeviceActions = 6,
    kNavRip = 7,
    kNavCamera = 8,
    kNavPlaylists = 9,
    kNavBuildPlaylist = 10,
    kNavBuildSmartlist = 11,
    kNavEditPlaylist = 12,
    kNavEditPlayingNow = 13,
    kNavPlaylist = 14,
    kNavTagInfo = 15,
    kNavImage = 16,
    kNavFilePlaylists = 17,
    kNavStatsOverview = 18,
    kNavStatsArtistAlbum = 19,
    kNavStatsAlbums = 20,
    kNavStatsRatings = 21,
    kNavFileTypeInfo = 22,
    kNavPrint = 23,
    kNavPrintImages = 24,
    kNavPrintFileList = 25,
    kNavDeviceConnected = 26,
    kNavShoppingCart = 28,
    kNavShareToWeb = 29,
    kNavConverter = 30,
};

// kind, key (a device's "DeviceUID", a playlist id in decimal, or the text of a kind -2
// entry), number (always 0 here) and caption (replaces the display text when not empty).
struct CTwoStringRecord {
    int kind = 0;
    CWString key;
    int number = 0;
    CWString caption;
    bool operator==(const CTwoStringRecord&) const = default;
};

using CTwoStringRecordArray = std::vector<CTwoStringRecord>;

// The history every navigation page shares.
CTwoStringRecordArray& NavigationHistory();

// A history handed to a navigation page as its parameter: the text names it, and the page
// takes it once. Parameters are never read as addresses.
CWString SaveNavigationHistory(const CTwoStringRecordArray& aEntries);
// False when the text names no saved history (or it was taken already).
bool TakeNavigationHistory(const CWString& strParameter, CTwoStringRecordArray& aOut);

// A connected portable device.
struct SNavigationDevice {
    CWString uid;
    CWString displayName;
    bool present = true;
};

class INavigationDevices {
public:
    virtual ~INavigationDevices() = default;
    virtual std::vector<SNavigationDevice> GetHandhelds() = 0;
    // Transfers dropped files to the device.
    virtual void HandleDrop(const CWString& strUID, const CMediaInfoArray& files) = 0;
};

// The program's devices (none until the handheld engine exists); tests put their own.
INavigationDevices& GetNavigationDevices();
void SetNavigationDevices(INavigationDevices* pDevices);
