// A Girder remote-control plug-in of the tests, built against GirderPluginAbi.h alone. The
// test steers it through "test_girder_*": the API it asks for, whether it starts, after how
// many gir_info calls it is ready to stop; it records every call, and sends a button through
// the host's table on request. Its comparison ignores case, so tests see whose comparison ran.

#include <strings.h>

#include <cstring>
#include <mutex>
#include <string>

#include "system/modules/GirderPluginAbi.h"

#define GIRDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
std::string g_strCalls;
SGirderHostFunctions* g_pHost = nullptr;
int32_t g_nApi = 1;
int32_t g_nStarts = 1;
int32_t g_nReadyAfter = 0;
int32_t g_nInfoCalls = 0;

void Record(const std::string& strCall)
{
    std::lock_guard lock(g_lock);
    g_strCalls += strCall + ";";
}

void Write(const char* pszText, char* pszBuffer, int32_t cbBuffer)
{
    if (pszBuffer && cbBuffer > 0) {
        std::strncpy(pszBuffer, pszText, static_cast<size_t>(cbBuffer) - 1);
        pszBuffer[cbBuffer - 1] = 0;
    }
}

} // namespace

GIRDER_EXPORT void test_girder_setup(int32_t nApi, int32_t nStarts, int32_t nReadyAfter)
{
    std::lock_guard lock(g_lock);
    g_nApi = nApi;
    g_nStarts = nStarts;
    g_nReadyAfter = nReadyAfter;
    g_nInfoCalls = 0;
    g_strCalls.clear();
}

GIRDER_EXPORT void test_girder_calls(char* pszBuffer, int32_t cbBuffer)
{
    std::lock_guard lock(g_lock);
    Write(g_strCalls.c_str(), pszBuffer, cbBuffer);
}

GIRDER_EXPORT int32_t test_girder_send(const char* pszEvent)
{
    return g_pHost && g_pHost->cbSize >= sizeof(SGirderHostFunctions) ? g_pHost->pfnSendEvent(pszEvent) : 0;
}

GIRDER_EXPORT int32_t gir_requested_api(int32_t nMaxApi)
{
    Record("api " + std::to_string(nMaxApi));
    return g_nApi;
}

GIRDER_EXPORT int32_t gir_open(int32_t nMajor, int32_t nMinor, int32_t nApi, SGirderHostFunctions* pHost)
{
    Record("open " + std::to_string(nMajor) + " " + std::to_string(nMinor) + " " + std::to_string(nApi));
    g_pHost = pHost;
    return 1;
}

GIRDER_EXPORT int32_t gir_devicenum()
{
    Record("devicenum");
    return 7;
}

GIRDER_EXPORT void gir_config()
{
    Record("config");
}

GIRDER_EXPORT int32_t gir_close()
{
    Record("close");
    return 1;
}

GIRDER_EXPORT int32_t gir_start()
{
    Record("start");
    return g_nStarts;
}

GIRDER_EXPORT int32_t gir_info(int32_t nMessage, int32_t nRemainingMs, int32_t nReserved)
{
    Record("info " + std::to_string(nMessage) + " " + std::to_string(nRemainingMs) + " " + std::to_string(nReserved));
    std::lock_guard lock(g_lock);
    return ++g_nInfoCalls > g_nReadyAfter ? 1 : 0;
}

GIRDER_EXPORT int32_t gir_stop()
{
    Record("stop");
    return 1;
}

GIRDER_EXPORT void gir_name(char* pszBuffer, int32_t cbBuffer)
{
    Write("Test Girder", pszBuffer, cbBuffer);
}

GIRDER_EXPORT void gir_description(char* pszBuffer, int32_t cbBuffer)
{
    Write("A Girder plug-in of the tests", pszBuffer, cbBuffer);
}

GIRDER_EXPORT void gir_version(char* pszBuffer, int32_t cbBuffer)
{
    Write("1.5", pszBuffer, cbBuffer);
}

GIRDER_EXPORT int32_t gir_compare(const char* pszFirst, const char* pszSecond)
{
    Record(std::string("compare ") + pszFirst + " " + pszSecond);
    return strcasecmp(pszFirst, pszSecond) == 0 ? 1 : 0;
}
