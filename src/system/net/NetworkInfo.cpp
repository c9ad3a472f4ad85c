/*
 * Answers whether a network is up, whether an address points at this machine and which hardware
 * addresses the adapters have. The first answer comes from a replaceable state object in one
 * mutex-guarded slot, which is filled with the machine's own state on first use. The host test
 * works on the address text alone, while the machine's state and the hardware addresses come from
 * a walk over the kernel's interface list.
 */
#include "system/net/NetworkInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <mutex>
#include <string>

#include "system/net/SimpleUrl.h"

namespace {

class CMachineNetworkState final : public INetworkState {
public:
    bool IsAlive() override
    {
        ifaddrs* pList = nullptr;
        if (getifaddrs(&pList) != 0)
            return false;
        bool bAlive = false;
        for (const ifaddrs* p = pList; p && !bAlive; p = p->ifa_next) {
            const unsigned nFlags = p->ifa_flags;
            // IFF_UP alone is the administrator's setting; IFF_RUNNING adds that the link works,
            // so an enabled adapter with its cable pulled does not count.
            bAlive = !(nFlags & IFF_LOOPBACK) && (nFlags & IFF_UP) && (nFlags & IFF_RUNNING);
        }
        freeifaddrs(pList);
        return bAlive;
    }
};

struct SNetworkStateSlot {
    std::mutex mutex;
    std::shared_ptr<INetworkState> spState;
};

SNetworkStateSlot& NetworkStateSlot()
{
    static SNetworkStateSlot s_slot;
    return s_slot;
}

// Hands out a shared copy, so the caller uses the state after the lock is released and a
// SetNetworkState meanwhile cannot destroy it during the call.
std::shared_ptr<INetworkState> CurrentNetworkState()
{
    SNetworkStateSlot& slot = NetworkStateSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.spState)
        slot.spState = std::make_shared<CMachineNetworkState>();
    return slot.spState;
}

bool IsLoopbackHost(std::string strHost)
{
    if (strHost.size() > 2 && strHost.front() == '[' && strHost.back() == ']')
        strHost = strHost.substr(1, strHost.size() - 2);
    for (char& ch : strHost)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (strHost == "localhost" || strHost.ends_with(".localhost"))
        return true;
    in_addr address4{};
    if (inet_pton(AF_INET, strHost.c_str(), &address4) == 1)
        return (ntohl(address4.s_addr) >> 24) == 127;
    in6_addr address6{};
    return inet_pton(AF_INET6, strHost.c_str(), &address6) == 1 && IN6_IS_ADDR_LOOPBACK(&address6);
}

CWString FormatMac(const sockaddr_ll& link)
{
    CWString strMac;
    bool bAnySet = false;
    for (int i = 0; i < link.sll_halen; ++i) {
        if (i > 0)
            strMac += u"-";
        strMac += CWString::FormatNew(u"%02x", static_cast<int>(link.sll_addr[i]));
        bAnySet = bAnySet || link.sll_addr[i] != 0;
    }
    return bAnySet ? strMac : CWString();
}

} // namespace

bool IsNetworkAlive()
{
    return CurrentNetworkState()->IsAlive();
}

void SetNetworkState(std::shared_ptr<INetworkState> spState)
{
    SNetworkStateSlot& slot = NetworkStateSlot();
    std::lock_guard lock(slot.mutex);
    slot.spState = std::move(spState);
}

bool IsLocalHostUrl(const CWString& strUrl)
{
    const CCrackedUrl url(strUrl);
    return !url.m_bFailed && url.m_strHost.IsNotEmpty() && IsLoopbackHost(url.m_strHost.ToUtf8());
}

CWStringArray GetMacAddresses()
{
    CWStringArray aMacs;
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return aMacs;
    for (const ifaddrs* p = pList; p; p = p->ifa_next) {
        // An interface is listed once for each of its addresses, and an entry may have none; the
        // AF_PACKET entry carries the hardware address and makes the cast below valid.
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_PACKET || (p->ifa_flags & IFF_LOOPBACK))
            continue;
        const CWString strMac = FormatMac(*reinterpret_cast<const sockaddr_ll*>(p->ifa_addr));
        if (!strMac.IsEmpty())
            aMacs.Add(strMac);
    }
    freeifaddrs(pList);
    return aMacs;
}

CWString GetFirstMacAddress()
{
    const CWStringArray aMacs = GetMacAddresses();
    return aMacs.GetCount() > 0 ? aMacs[0] : CWString();
}
