// The device's picture: a PNG in the shared data folder's "Handheld Art", fetched at most once
// a week from the pictures' web folder.

#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/DateTime.h"
#include "core/Encoding.h"
#include "core/NumberText.h"
#include "devices/engine/HHManager.h"
#include "platform/base/Time.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/DownloadJob.h"
#include "system/net/NetworkInfo.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr char16_t kLastArtCheck[] = u"Last Check For Handheld Art Date";
constexpr double kArtCheckDays = 7.0;
// The product string of the pictures' web folder; this product has none.
constexpr int kHandheldArtAddressString = 27;

std::mutex g_artAddressLock;
CWString g_strArtAddress;
bool g_bArtAddressSet = false;

CWString GetHandheldArtAddress()
{
    {
        std::lock_guard lock(g_artAddressLock);
        if (g_bArtAddressSet)
            return g_strArtAddress;
    }
    return GetProductString(kHandheldArtAddressString);
}

double CurrentLocalDate()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CDateTime date;
    (void)date.SetParts(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    return date.GetValue();
}

// The stored name: a file name with blanks for what a name may not hold, lower-cased.
CWString ArtFileTitle(const CWString& strName)
{
    CWString strTitle = MakeSafePath(StripDriveSuffix(strName), eSafeName, u' ');
    strTitle.MakeLower();
    return strTitle;
}

} // namespace

void SetHandheldArtAddress(const CWString& strAddress)
{
    std::lock_guard lock(g_artAddressLock);
    g_strArtAddress = strAddress;
    g_bArtAddressSet = true;
}

int DownloadFileTo(const CWString& strUrl, const CWString& strLocalPath)
{
    if (!IsNetworkAlive())
        return 0;
    CDownloadJob job;
    CWString strPath = strLocalPath;
    return job.Download(strUrl, strPath) == 0 ? 1 : 0;
}

CWString CHHManager::GetDeviceImageFilename()
{
    CLogScope scope(eLogHandheld, u"CHHManager::GetDeviceImageFilename");
    const double dNow = CurrentLocalDate();
    const double dLastCheck = TextToDouble(GetDeviceSetting(kLastArtCheck, CWString()));
    const bool bFetch = dNow >= dLastCheck + kArtCheckDays;
    if (bFetch)
        SetDeviceSetting(kLastArtCheck, DoubleToText(dNow, 3));

    CWStringArray astrNames;
    for (const CWString& strName : {m_description.GetImageName(), m_description.GetWMDMName(), GetPDTName()})
        if (strName.IsNotEmpty() && !astrNames.ContainsNoCase(strName.View()))
            astrNames.Add(strName);
    const CWString strFolder = GetSharedDataFolder() + u"Handheld Art/";
    const CWString strAddress = GetHandheldArtAddress();
    for (int i = 0; i < astrNames.GetCount(); ++i) {
        const CWString strTitle = ArtFileTitle(astrNames[i]);
        if (strTitle.IsEmpty())
            continue;
        const CWString strPath = strFolder + strTitle + u".png";
        if (FileExists(strPath))
            return strPath;
        scope.Log(u"Artwork for '%s' not found locally", strTitle);
        if (!bFetch || strAddress.IsEmpty())
            continue;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(strFolder.ToUtf8()), error);
        // The name is outside text: it stays one path segment of the address.
        if (DownloadFileTo(strAddress + UrlEncodeUtf8(strTitle) + u".png", strPath) == 1)
            return strPath;
        // A broken transfer leaves nothing that would pass as the picture next time.
        std::filesystem::remove(std::filesystem::path(strPath.ToUtf8()), error);
    }
    return CWString();
}
