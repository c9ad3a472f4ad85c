#pragma once
// The reader of the hidraw devices behind RawInput.h: while any collection is wanted, a
// thread reads the reports of every /dev/hidraw* device whose descriptor names one and
// delivers them (DeliverRawHidReport); with none wanted it ends.
// Thread: SetWantedHidRawCollections from any thread, not under the raw-input state's lock.

#include <string>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

void SetWantedHidRawCollections(const std::vector<std::pair<USHORT, USHORT>>& aWanted);

// The nodes of a folder whose names start with a prefix, watched by inotify: which came, were
// made readable (udev sets a node's access after it appears) or went away since the last look.
class CDeviceNodeWatch {
public:
    CDeviceNodeWatch(const std::string& strFolder, const std::string& strPrefix);
    ~CDeviceNodeWatch();
    CDeviceNodeWatch(const CDeviceNodeWatch&) = delete;
    CDeviceNodeWatch& operator=(const CDeviceNodeWatch&) = delete;

    // False when inotify cannot watch the folder; the caller then looks on a timer.
    bool IsWatching() const { return m_nWatch >= 0; }
    // Readable when something happened; -1 when not watching.
    int GetFd() const { return m_nFd; }
    // Reads what happened: true when a node came, changed or went.
    bool TakeChanges();

private:
    std::string m_strPrefix;
    int m_nFd = -1;
    int m_nWatch = -1;
};
