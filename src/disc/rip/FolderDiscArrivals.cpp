/*
 * Wraps the machine's disc arrivals so that the folder disc's drive takes part beside the real
 * ones. The callbacks for the disc kind and for asking the user compare the drive with
 * CFolderDisc::kDevice, answer for that one themselves and pass other drives to the machine's
 * callback.
 */
#include "disc/rip/FolderDiscArrivals.h"

#include <functional>
#include <memory>
#include <utility>

#include "system/log/LogScope.h"
#include "tools/mediacheck/DiscMonitor.h"
#include "tools/mediacheck/MediaCheck.h"
#include "ui/main/explorer/DiscAnalyzers.h"

namespace {

class CFolderDiscArrivalMonitor final : public IDiscArrivalMonitor {
public:
    explicit CFolderDiscArrivalMonitor(std::unique_ptr<IDiscArrivalMonitor> spMachine)
        : m_spMachine(std::move(spMachine))
    {
    }

    bool Start(std::function<void(const CWString& strDevice)> fnArrived) override
    {
        // Without udev the folder's drive still has its disc.
        if (m_spMachine)
            (void)m_spMachine->Start(fnArrived);
        LogLine(eLogGeneral, u"CFolderDiscArrivalMonitor", u"Disc inserted: %s", CWString(CFolderDisc::kDevice));
        // Called before Start returns, so whatever the callback uses must be ready by then.
        fnArrived(CFolderDisc::kDevice);
        return true;
    }

    void Stop() override
    {
        if (m_spMachine)
            m_spMachine->Stop();
    }

private:
    std::unique_ptr<IDiscArrivalMonitor> m_spMachine;
};

} // namespace

SDiscArrivals WithFolderDiscArrivals(SDiscArrivals machine)
{
    CFolderDisc* pFolderDisc = GetFolderDisc();
    if (!pFolderDisc)
        return machine;
    SDiscArrivals arrivals;
    arrivals.spMonitor = std::make_unique<CFolderDiscArrivalMonitor>(std::move(machine.spMonitor));
    // The raw pointer is kept in the callback, so the folder disc must outlive the arrivals. If
    // the machine has no callback, other drives give false and nKind stays as it was.
    arrivals.fnReadKind = [pFolderDisc, fnMachine = std::move(machine.fnReadKind)](const CWString& strDrive,
                                                                                   int& nKind) {
        if (strDrive != CFolderDisc::kDevice)
            return fnMachine && fnMachine(strDrive, nKind);
        nKind = pFolderDisc->GetDiscType(strDrive) == kDiscContentDVDVideo ? kDiscDVD : kDiscAudioCD;
        return true;
    };
    arrivals.fnAskUser = [fnMachine = std::move(machine.fnAskUser)](int nKind, const CWString& strDrive,
                                                                    CWString& strAction, int& nAsk) {
        // For the folder's drive this is false at once, with the action and the ask flag
        // untouched.
        return strDrive != CFolderDisc::kDevice && fnMachine && fnMachine(nKind, strDrive, strAction, nAsk);
    };
    arrivals.fnGetRipPage = std::move(machine.fnGetRipPage);
    return arrivals;
}
