#include "system/net/NetworkInfo.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {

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
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return false;
    bool bAlive = false;
    for (const ifaddrs* p = pList; p && !bAlive; p = p->ifa_next) {
        const unsigned nFlags = p->ifa_flags;
        bAlive = !(nFlags & IFF_LOOPBACK) && (nFlags & IFF_UP) && (nFlags & IFF_RUNNING);
    }
    freeifaddrs(pList);
    return bAlive;
}

CWStringArray GetMacAddresses()
{
    CWStringArray aMacs;
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return aMacs;
    for (const ifaddrs* p = pList; p; p = p->ifa_next) {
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
