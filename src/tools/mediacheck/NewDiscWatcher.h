#pragma once
// CNewDiscWatcher: asks the media check what to do with every disc inserted while the program
// runs and hands the decided action ("Play", "Rip", "AddToRipQueue") to its handler. Arrivals
// come from a disc monitor's thread and are handled on the UI thread.
// Thread: made, started and destroyed on the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"

class IDiscArrivalMonitor;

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

// The program's watcher over udev, with the "New Media Action" dialog and the disc kinds udev
// reports; the decided actions go to the handler.
void StartNewDiscWatcher(NewDiscActionHandler fnHandler);
void StopNewDiscWatcher();
