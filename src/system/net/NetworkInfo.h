#pragma once
// The machine's network state from its interfaces. Thread: any.

#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"

// Whether the machine has a network. The machine's own state: an interface other than
// loopback is up and running.
class INetworkState {
public:
    virtual ~INetworkState() = default;
    virtual bool IsAlive() = 0;
};

// The network state in force (the machine's unless one was set).
bool IsNetworkAlive();
// Puts a state of the caller's in force; null brings back the machine's.
void SetNetworkState(std::shared_ptr<INetworkState> spState);
// True when the address's host is this machine (a loopback name or address): it is reached
// without any network.
bool IsLocalHostUrl(const CWString& strUrl);
// The first adapter's hardware address as lower-case hex pairs joined by "-"; empty when none.
CWString GetFirstMacAddress();
// Every adapter's hardware address (loopback and all-zero addresses left out), in that form.
CWStringArray GetMacAddresses();
