/*
 * Carries a disc arrival from the monitor's thread to the UI thread, has a CMediaCheck decide on
 * it and passes the result to the handler. One global watcher is made by StartNewDiscWatcher and
 * dropped by StopNewDiscWatcher.
 */
#include "tools/mediacheck/NewDiscWatcher.h"

#include "platform/window/UiThread.h"
#include "system/log/LogScope.h"
#include "tools/mediacheck/DiscMonitor.h"
#include "tools/mediacheck/MediaCheck.h"
#include "tools/mediacheck/MediaCheckDlg.h"

namespace {

std::unique_ptr<CNewDiscWatcher> g_spWatcher;

} // namespace

CNewDiscWatcher::CNewDiscWatcher(std::unique_ptr<IDiscArrivalMonitor> spMonitor, NewDiscActionHandler fnHandler)
    : m_spMonitor(std::move(spMonitor)),
      m_fnHandler(std::move(fnHandler)),
      m_spSelf(std::make_shared<CNewDiscWatcher*>(this))
{
}

CNewDiscWatcher::~CNewDiscWatcher()
{
    // Stopped before the members go, so the monitor's thread makes no further callback. Arrivals
    // already posted find the weak pointer expired.
    m_spMonitor->Stop();
}

bool CNewDiscWatcher::Start()
{
    // Captured weakly: a strong copy in a posted task would outlive the watcher and hand out a
    // dangling pointer.
    std::weak_ptr<CNewDiscWatcher*> wpSelf = m_spSelf;
    return m_spMonitor->Start([wpSelf](const CWString& strDrive) {
        (void)PostToUiThread([wpSelf, strDrive] {
            if (const auto spSelf = wpSelf.lock())
                (*spSelf)->OnDiscArrived(strDrive);
        });
    });
}

void CNewDiscWatcher::OnDiscArrived(const CWString& strDrive)
{
    int nKind = 0;
    CWString strAction;
    bool bDecided = false;
    {
        // The inner scope ends the check, and so saves its settings, before the handler runs.
        CMediaCheck check;
        bDecided = check.CheckForNewMedia(strDrive, nKind, strAction);
    }
    if (bDecided && m_fnHandler)
        m_fnHandler(strDrive, nKind, strAction);
}

SDiscArrivals MachineDiscArrivals()
{
    return {CreateUdevDiscMonitor(), ReadDiscKind, RunMediaCheckDialog, nullptr};
}

void StartNewDiscWatcher(SDiscArrivals arrivals, NewDiscActionHandler fnHandler)
{
    SMediaCheckServices services;
    services.fnDetermineDiskType = std::move(arrivals.fnReadKind);
    services.fnAskUser = std::move(arrivals.fnAskUser);
    services.fnGetRipPage = std::move(arrivals.fnGetRipPage);
    // Installed before the monitor starts, because an arrival needs them to be examined.
    InstallMediaCheckServices(std::move(services));
    g_spWatcher = std::make_unique<CNewDiscWatcher>(std::move(arrivals.spMonitor), std::move(fnHandler));
    if (!g_spWatcher->Start())
        g_spWatcher.reset();
}

void StopNewDiscWatcher()
{
    g_spWatcher.reset();
    InstallMediaCheckServices({});
}
