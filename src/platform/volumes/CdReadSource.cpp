/*
 * Keeps a process-wide map from device path to cue sheet; a lookup gives the cue sheet when one is
 * set, else the path it was asked about.
 */
#include "platform/volumes/CdReadSource.h"

#include <map>
#include <mutex>

namespace {

// Images() hands out a bare reference, so its callers take this lock first.
std::mutex s_lock;

std::map<CWString, CWString>& Images()
{
    static std::map<CWString, CWString> s_images;
    return s_images;
}

} // namespace

void SetCdImageForDevice(const CWString& strDevice, const CWString& strCuePath)
{
    std::lock_guard lock(s_lock);
    if (strCuePath.IsEmpty())
        Images().erase(strDevice);
    else
        Images()[strDevice] = strCuePath;
}

CWString GetCdReadSource(const CWString& strDevice)
{
    std::lock_guard lock(s_lock);
    const auto it = Images().find(strDevice);
    return it == Images().end() ? strDevice : it->second;
}

bool IsCueSheetSource(const CWString& strSource)
{
    return strSource.CompareEnd(u".cue", ECase::Insensitive) == 0;
}
