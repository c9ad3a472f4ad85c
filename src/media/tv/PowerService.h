#pragma once
// IPowerService: keeps the machine awake while recordings run and sets the wake-up time of
// the next one. The default implementation takes logind's "sleep:idle" inhibitor over the
// system bus when one runs; without a bus it only logs. Tests install a recording fake.
// Thread: the UI thread.

#include <cstdint>
#include <memory>

class IPowerService {
public:
    virtual ~IPowerService() = default;
    // Recordings run: the system must stay awake (and not idle into sleep).
    virtual void SetStayAwake(bool bStayAwake) = 0;
    // Milliseconds until the machine must wake; 1 when a wake-up was set.
    virtual int SetWakeTimer(int64_t nMilliseconds) = 0;
};

IPowerService& GetPowerService();
// Tests: replaces the service (null restores the default).
void SetPowerService(IPowerService* pService);
