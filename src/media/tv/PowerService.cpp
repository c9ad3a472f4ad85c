#include "media/tv/PowerService.h"

#include "core/WString.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

namespace {

// logind's inhibitor: the descriptor it hands out holds the lock until it is closed.
class CLogindPowerService final : public IPowerService {
public:
    ~CLogindPowerService() override { Release(); }

    void SetStayAwake(bool bStayAwake) override
    {
        if (!bStayAwake) {
            Release();
            return;
        }
        if (m_nFd >= 0)
            return;
        GError* pError = nullptr;
        GDBusConnection* pBus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &pError);
        if (!pBus) {
            LogLine(eLogTV, u"CLogindPowerService::SetStayAwake", u"No system bus: %s",
                    CWString::FromUtf8(pError ? pError->message : ""));
            g_clear_error(&pError);
            return;
        }
        GUnixFDList* pFds = nullptr;
        GVariant* pReply = g_dbus_connection_call_with_unix_fd_list_sync(
            pBus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
            g_variant_new("(ssss)", "sleep:idle", "Halvora", "TV recording", "block"), G_VARIANT_TYPE("(h)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &pFds, nullptr, &pError);
        if (pReply && pFds) {
            gint32 nIndex = -1;
            g_variant_get(pReply, "(h)", &nIndex);
            m_nFd = g_unix_fd_list_get(pFds, nIndex, nullptr);
        } else {
            LogLine(eLogTV, u"CLogindPowerService::SetStayAwake", u"No inhibitor: %s",
                    CWString::FromUtf8(pError ? pError->message : ""));
        }
        g_clear_error(&pError);
        if (pReply)
            g_variant_unref(pReply);
        if (pFds)
            g_object_unref(pFds);
        g_object_unref(pBus);
    }

    // Waking from sleep at a time needs the RTC alarm, which only root may set: the delay is
    // logged for the user's own wake tools, and no wake-up is set.
    int SetWakeTimer(int64_t nMilliseconds) override
    {
        LogLine(eLogTV, u"CLogindPowerService::SetWakeTimer", u"No wake alarm for a recording in %s hours",
                CWString::FormatNew(u"%.1f", static_cast<double>(nMilliseconds) / 3600000.0));
        return 0;
    }

private:
    void Release()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = -1;
    }

    int m_nFd = -1;
};

IPowerService* g_pService = nullptr;

} // namespace

IPowerService& GetPowerService()
{
    static CLogindPowerService s_service;
    return g_pService ? *g_pService : s_service;
}

void SetPowerService(IPowerService* pService)
{
    g_pService = pService;
}
