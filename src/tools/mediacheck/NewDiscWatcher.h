#pragma once
// CNewDiscWatcher: asks the media check what to do with every disc inserted while the program
// runs and hands the decided action ("Play", "Rip", "AddToRipQueue") to its handler. Arrivals
// come from a disc monitor's thread and are handled on the UI thread.
// Thread: made, started and destroyed on the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "tools/mediacheck/DiscMonitor.h"
#include "tools/mediacheck/MediaCheck.h"

using NewDiscActionHandler = std::function<void(const CWString& strDrive, int nKind, const CWString& strAction)>;

class CNewDiscWatcher {
public:
    CNewDiscWatcher(std::unique_ptr<IDiscArrivalMonitor> spMonitor, NewDiscActionHandler fnHandler);
    ~CNewDiscWatcher();
    CNewDiscWatcher(const CNewDiscWatcher&) = delete;
    CNewDiscWatcher& operator=(const CNewDiscWatcher&) = delete;

    bool Start();
    // The media check's decision for the disc now in the drive, carried out.
    void OnDiscArrived(const CWString& strDrive);

private:
    std::unique_ptr<IDiscArrivalMonitor> m_spMonitor;
    NewDiscActionHandler m_fnHandler;
    // Arrivals posted to the UI thread find out here whether the watcher still exists.
    std::shared_ptr<CNewDiscWatcher*> m_spSelf;
};

// Where the program's watcher learns of discs: the monitor of arrivals, the reader of a disc's
// kind, the dialog that asks what to do with it and the "Rip Disc" page (members as
// SMediaCheckServices has them).
struct SDiscArrivals {
    std::unique_ptr<IDiscArrivalMonitor> spMonitor;
    std::function<bool(const CWString& strDrive, int& nKind)> fnReadKind;
    std::function<bool(int nKind, const CWString& strDrive, CWString& strAction, int& nAsk)> fnAskUser;
    std::function<ERipPage()> fnGetRipPage;
};

// The machine's drives: udev, the disc kinds it reports and the "New Media Action" dialog.
SDiscArrivals MachineDiscArrivals();

// The program's watcher over the arrivals; the decided actions go to the handler.
void StartNewDiscWatcher(SDiscArrivals arrivals, NewDiscActionHandler fnHandler);
void StopNewDiscWatcher();
