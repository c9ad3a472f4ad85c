/*
 * Holds one process-wide provider behind a lock and lets it make each DRM helper, and completes
 * GUID texts with their braces.
 */
#include "store/music/MNDrmHelper.h"

#include <mutex>

namespace {

std::mutex g_providerLock;
FMNDrmHelperProvider g_fnProvider;

} // namespace

void SetMNDrmHelperProvider(FMNDrmHelperProvider fnProvider)
{
    const std::lock_guard lock(g_providerLock);
    g_fnProvider = std::move(fnProvider);
}

std::unique_ptr<IMNDrmHelper> CreateMNDrmHelper(const CWString& strClassId, const CWString& strInterfaceId)
{
    // The provider is copied under the lock and called after its release, so one that calls
    // SetMNDrmHelperProvider itself does not block on the mutex.
    FMNDrmHelperProvider fnProvider;
    {
        const std::lock_guard lock(g_providerLock);
        fnProvider = g_fnProvider;
    }
    // The platform DRM is not on Linux: without a provider there is no helper.
    return fnProvider ? fnProvider(strClassId, strInterfaceId) : nullptr;
}

CWString MNGuidTextWithBraces(const CWString& strGuid)
{
    if (strGuid.IsEmpty())
        return strGuid;
    CWString strText = strGuid;
    // Each brace is tested separately: "{12" gains only the closing one.
    if (!strText.StartsWith(u"{", ECase::Sensitive))
        strText = u"{" + strText;
    if (!strText.View().ends_with(u'}'))
        strText += u"}";
    return strText;
}
