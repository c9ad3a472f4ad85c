#include "media/tv/PowerService.h"

#include "core/WString.h"
#include "platform/shell/PowerActions.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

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
        CWString strError;
        m_nFd = TakeLogindInhibitor("sleep:idle", u"Halvora", u"TV recording", "block", &strError);
        if (m_nFd < 0)
            LogLine(eLogTV, u"CLogindPowerService::SetStayAwake", u"No inhibitor: %s", strError);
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
