/*
 * Reads HID reports from hidraw nodes on one background thread and hands them to the raw-input
 * layer. A new wanted list is stored under a mutex with a raised generation number, and an eventfd
 * write makes the thread's poll return so that it sees the change. The thread then closes its
 * devices, scans the folder again and keeps the nodes whose report descriptor has a wanted
 * top-level collection. Between scans it sleeps in poll on the eventfd, the inotify watch and the
 * open devices. An empty list stops the thread, and the call that passes it waits for the thread
 * to end.
 */
#include "platform/window/HidRawDevices.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/window/RawInput.h"

namespace {

constexpr const char* kHidRawFolder = "/dev";
constexpr const char* kHidRawPrefix = "hidraw";
constexpr int kHidRawRescanMs = 2000;
constexpr size_t kHidRawReportMax = 4096;

// Copying or erasing an entry does not close fd, so the code that drops an entry closes it first.
struct SHidRawDevice {
    std::string strPath;
    int fd;
    USHORT usUsagePage;
    USHORT usUsage;
    HANDLE hDevice;
};

using HidCollections = std::vector<std::pair<USHORT, USHORT>>;

// The first collection of the device's descriptor that is wanted; false when none is or the
// descriptor cannot be read.
bool FindWantedCollection(int fd, const HidCollections& aWanted, std::pair<USHORT, USHORT>& collection)
{
    int nSize = 0;
    // The size bounds the copy below, whose buffer holds HID_MAX_DESCRIPTOR_SIZE bytes.
    if (ioctl(fd, HIDIOCGRDESCSIZE, &nSize) < 0 || nSize <= 0 || nSize > HID_MAX_DESCRIPTOR_SIZE)
        return false;
    hidraw_report_descriptor descriptor{};
    // HIDIOCGRDESC takes the number of bytes to copy from this field, so it is set before the
    // call.
    descriptor.size = static_cast<__u32>(nSize);
    if (ioctl(fd, HIDIOCGRDESC, &descriptor) < 0)
        return false;
    for (const auto& candidate : ParseHidTopLevelCollections(descriptor.value, descriptor.size)) {
        if (std::find(aWanted.begin(), aWanted.end(), candidate) != aWanted.end()) {
            collection = candidate;
            return true;
        }
    }
    return false;
}

class CHidRawReader {
public:
    // The empty list joins the thread; destroying a std::thread that is still joinable would
    // terminate the process.
    ~CHidRawReader() { SetWanted({}); }

    void SetWanted(const HidCollections& aWanted)
    {
        // m_control is held through the join, so no other caller can start a thread or replace
        // m_nWakeFd meanwhile. m_mutex is released earlier, because Run must take it to see
        // m_bStop and could not finish otherwise.
        const std::lock_guard<std::mutex> control(m_control);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_aWanted = aWanted;
            ++m_nGeneration;
            m_bStop = aWanted.empty();
        }
        if (!aWanted.empty() && !m_thread.joinable()) {
            // Created before the thread starts and closed only after the join, so Run uses
            // m_nWakeFd without a lock.
            m_nWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (m_nWakeFd < 0)
                return;
            m_thread = std::thread([this] { Run(); });
            return;
        }
        Wake();
        if (aWanted.empty() && m_thread.joinable()) {
            m_thread.join();
            close(m_nWakeFd);
            m_nWakeFd = -1;
        }
    }

private:
    void Wake() const
    {
        if (m_nWakeFd >= 0) {
            const uint64_t nOne = 1;
            (void)!write(m_nWakeFd, &nOne, sizeof(nOne));
        }
    }

    void Run()
    {
        std::vector<SHidRawDevice> aDevices;
        std::set<std::string> aIgnored;
        HidCollections aWanted;
        // The first list raises m_nGeneration to 1, so starting from 0 makes the first pass adopt
        // it.
        unsigned nGeneration = 0;
        std::vector<pollfd> aPoll;
        CDeviceNodeWatch watch(kHidRawFolder, kHidRawPrefix);
        bool bRescan = true;
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_bStop)
                    break;
                if (nGeneration != m_nGeneration) {
                    nGeneration = m_nGeneration;
                    aWanted = m_aWanted;
                    // Devices are chosen again for what is wanted now.
                    aIgnored.clear();
                    CloseAll(aDevices);
                    bRescan = true;
                }
            }
            if (bRescan)
                Rescan(aWanted, aDevices, aIgnored);
            // Rebuilt on each pass because aDevices may have changed. poll skips negative
            // descriptors, so the watch keeps its slot even when its descriptor is -1.
            aPoll.assign({pollfd{m_nWakeFd, POLLIN, 0}, pollfd{watch.GetFd(), POLLIN, 0}});
            for (const SHidRawDevice& device : aDevices)
                aPoll.push_back(pollfd{device.fd, POLLIN, 0});
            // Without inotify new devices are looked for every so often.
            const int nReady = poll(aPoll.data(), aPoll.size(), watch.IsWatching() ? -1 : kHidRawRescanMs);
            if (nReady < 0 && errno != EINTR)
                break;
            bRescan = nReady == 0;
            // One read resets the eventfd's counter however many wakes were written, and returns
            // at once when there were none. Left unread, the counter would keep poll from
            // sleeping.
            uint64_t nWakes = 0;
            (void)!read(m_nWakeFd, &nWakes, sizeof(nWakes));
            // A node that came may bear the name of one unwanted that went.
            if ((aPoll[1].revents & POLLIN) && watch.TakeChanges()) {
                aIgnored.clear();
                bRescan = true;
            }
            ReadReports(aPoll, aDevices);
        }
        CloseAll(aDevices);
    }

    void Rescan(const HidCollections& aWanted, std::vector<SHidRawDevice>& aDevices, std::set<std::string>& aIgnored)
    {
        DIR* pFolder = opendir(kHidRawFolder);
        if (!pFolder)
            return;
        while (const dirent* pEntry = readdir(pFolder)) {
            if (std::strncmp(pEntry->d_name, kHidRawPrefix, std::strlen(kHidRawPrefix)) != 0)
                continue;
            const std::string strPath = std::string(kHidRawFolder) + "/" + pEntry->d_name;
            const bool bOpen = std::any_of(aDevices.begin(), aDevices.end(), [&strPath](const SHidRawDevice& device) {
                return device.strPath == strPath;
            });
            if (bOpen || aIgnored.count(strPath) != 0)
                continue;
            // One the user may not read is tried again once its access changes.
            const int fd = open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            std::pair<USHORT, USHORT> collection;
            if (!FindWantedCollection(fd, aWanted, collection)) {
                close(fd);
                // Remembered so that later scans do not open and parse the same unwanted node
                // again.
                aIgnored.insert(strPath);
                continue;
            }
            // Counted up before use, so handles start at 1 rather than null, and a device that
            // comes back gets a new one. Only the reader thread touches the counter, and a later
            // thread goes on from its last value.
            const HANDLE hDevice = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(++m_nDevices));
            aDevices.push_back({strPath, fd, collection.first, collection.second, hDevice});
        }
        closedir(pFolder);
    }

    // aPoll[0] is the wake event, aPoll[1] the folder's watch, aPoll[i + 2] device i.
    static void ReadReports(const std::vector<pollfd>& aPoll, std::vector<SHidRawDevice>& aDevices)
    {
        BYTE abReport[kHidRawReportMax];
        std::vector<size_t> aGone;
        for (size_t i = 0; i < aDevices.size(); ++i) {
            // The indices match because Run fills aPoll from aDevices just before poll and changes
            // neither until this call.
            const short nEvents = aPoll[i + 2].revents;
            if (nEvents == 0)
                continue;
            const SHidRawDevice& device = aDevices[i];
            // Only POLLIN was asked for, so events without it are POLLERR, POLLHUP or POLLNVAL,
            // and the -1 then leads to removal whatever errno holds. Reports still waiting make
            // the next poll return at once.
            const ssize_t nRead = (nEvents & POLLIN) ? read(device.fd, abReport, sizeof(abReport)) : -1;
            if (nRead > 0)
                (void)DeliverRawHidReport(device.usUsagePage, device.usUsage, abReport, static_cast<UINT>(nRead),
                                          device.hDevice);
            else if (nRead == 0 || (errno != EAGAIN && errno != EINTR) || (nEvents & (POLLERR | POLLHUP | POLLNVAL)))
                aGone.push_back(i);
        }
        // A device unplugged; it is found again if it comes back.
        for (auto it = aGone.rbegin(); it != aGone.rend(); ++it) {
            // Going from the back keeps the remaining indices right: with 1 and 3 gone, erasing 3
            // first leaves 1 in place.
            close(aDevices[*it].fd);
            aDevices.erase(aDevices.begin() + static_cast<std::ptrdiff_t>(*it));
        }
    }

    static void CloseAll(std::vector<SHidRawDevice>& aDevices)
    {
        for (const SHidRawDevice& device : aDevices)
            close(device.fd);
        aDevices.clear();
    }

    std::mutex m_control;
    std::mutex m_mutex;
    HidCollections m_aWanted;
    unsigned m_nGeneration = 0;
    bool m_bStop = false;
    int m_nWakeFd = -1;
    uintptr_t m_nDevices = 0;
    std::thread m_thread;
};

CHidRawReader& HidRawReader()
{
    static CHidRawReader s_reader;
    return s_reader;
}

} // namespace

CDeviceNodeWatch::CDeviceNodeWatch(const std::string& strFolder, const std::string& strPrefix)
    : m_strPrefix(strPrefix), m_nFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_nFd >= 0)
        m_nWatch = inotify_add_watch(m_nFd, strFolder.c_str(),
                                     IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM);
    // After a failure both m_nFd and m_nWatch are -1, so IsWatching is false and the destructor
    // has nothing to close.
    if (m_nWatch < 0 && m_nFd >= 0) {
        close(m_nFd);
        m_nFd = -1;
    }
}

CDeviceNodeWatch::~CDeviceNodeWatch()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

bool CDeviceNodeWatch::TakeChanges()
{
    bool bChanged = false;
    // The buffer is read through inotify_event pointers, so it needs that type's alignment.
    alignas(inotify_event) char abEvents[4096];
    // Reads on after a match until the non-blocking descriptor is empty; events left behind would
    // wake poll again.
    for (ssize_t nRead; (nRead = read(m_nFd, abEvents, sizeof(abEvents))) > 0;) {
        for (ssize_t nAt = 0; nAt < nRead;) {
            const auto* pEvent = reinterpret_cast<const inotify_event*>(abEvents + nAt);
            // Events vary in length: a 16-byte header, then len bytes of padded name. With len 16
            // the next event starts 32 bytes on.
            nAt += ssize_t(sizeof(inotify_event) + pEvent->len);
            // A full queue lost some: any node may have changed.
            if ((pEvent->mask & IN_Q_OVERFLOW) ||
                (pEvent->len > 0 && std::strncmp(pEvent->name, m_strPrefix.c_str(), m_strPrefix.size()) == 0))
                bChanged = true;
        }
    }
    return bChanged;
}

void SetWantedHidRawCollections(const std::vector<std::pair<USHORT, USHORT>>& aWanted)
{
    HidRawReader().SetWanted(aWanted);
}

// Walks the items once, keeping the usage page, the pending usage and the nesting depth. The bytes
// 05 01 09 06 A1 01 set page 1 and usage 6, then open an application collection, which gives the
// pair (1, 6). An item cut short by the end stops the walk, and the pairs found so far are
// returned.
std::vector<std::pair<USHORT, USHORT>> ParseHidTopLevelCollections(const BYTE* pDescriptor, size_t cbDescriptor)
{
    constexpr int kItemMain = 0;
    constexpr int kItemGlobal = 1;
    constexpr int kItemLocal = 2;
    constexpr int kTagCollection = 0xA;
    constexpr int kTagEndCollection = 0xC;
    constexpr int kTagUsagePage = 0;
    constexpr int kTagUsage = 0;
    constexpr uint32_t kApplicationCollection = 1;
    constexpr BYTE kLongItem = 0xFE;
    std::vector<std::pair<USHORT, USHORT>> aCollections;
    uint32_t nUsagePage = 0;
    // The first usage of the local items before a main item names a collection.
    bool bUsage = false;
    uint32_t nUsage = 0;
    bool bUsageHasPage = false;
    int nDepth = 0;
    size_t i = 0;
    while (i < cbDescriptor) {
        const BYTE nPrefix = pDescriptor[i];
        if (nPrefix == kLongItem) {
            if (i + 2 >= cbDescriptor)
                break;
            // A long item has three bytes before its data: the prefix, the data size and a tag.
            i += 3 + pDescriptor[i + 1];
            continue;
        }
        // The low two bits code the data size: 0, 1 and 2 mean themselves, 3 means four bytes.
        const size_t nSize = (nPrefix & 3) == 3 ? 4 : (nPrefix & 3);
        if (i + 1 + nSize > cbDescriptor)
            break;
        uint32_t nValue = 0;
        // Data is little-endian: 34 12 gives 0x1234.
        for (size_t k = 0; k < nSize; ++k)
            nValue |= static_cast<uint32_t>(pDescriptor[i + 1 + k]) << (8 * k);
        const int nType = (nPrefix >> 2) & 3;
        const int nTag = nPrefix >> 4;
        i += 1 + nSize;
        if (nType == kItemMain) {
            if (nTag == kTagCollection) {
                // A four-byte usage carries its own page in the upper half: 0x000C0001 gives page
                // 0x0C, usage 1. A shorter one takes the page in force at the collection, not at
                // the usage item.
                if (nDepth == 0 && nValue == kApplicationCollection && bUsage)
                    aCollections.emplace_back(static_cast<USHORT>(bUsageHasPage ? nUsage >> 16 : nUsagePage),
                                              static_cast<USHORT>(nUsage));
                ++nDepth;
            } else if (nTag == kTagEndCollection && nDepth > 0) {
                // An unmatched end item is ignored; a negative depth would hide later top-level
                // collections.
                --nDepth;
            }
            // Local items reach only to the next main item, so a leftover usage must not name a
            // later collection.
            bUsage = false;
        } else if (nType == kItemGlobal && nTag == kTagUsagePage) {
            nUsagePage = nValue;
        } else if (nType == kItemLocal && nTag == kTagUsage && !bUsage) {
            bUsage = true;
            nUsage = nValue;
            bUsageHasPage = nSize == 4;
        }
    }
    return aCollections;
}
