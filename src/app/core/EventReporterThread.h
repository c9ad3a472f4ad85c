#pragma once
// CEventReporterThread: the tools core's reporting helper. It queues events (the start-up's
// "Install" on the first run after installing) and sends each, while the network is alive, as
// a GET of its event address: the reporting address with "event=<name>" added to its query.
// Rulings:
// - The program names no reporting service of its own: the address is the setting "Event
//   Reporting Address" of the preferences key, empty (nothing is sent) unless the user sets one.
// - An event whose sending fails is dropped, as is what is queued when the helper goes.
// - Log lines name the event, never the address (it may carry a query of the user's).
// Thread: QueueEvent from any thread; the events are sent on the helper's own thread.

#include <condition_variable>
#include <deque>
#include <mutex>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "system/net/HttpRequest.h"
#include "system/threads/Thread.h"

inline constexpr const char16_t* kEventReportingAddressSetting = u"Event Reporting Address";
inline constexpr DWORD kEventReporterNetworkRetryMs = 30000;
inline constexpr int kEventReporterTimeoutMs = 10000;

class CEventReporterThread final : public CHVTool, public CThread {
public:
    // An empty address sends nothing. The network is asked again every nNetworkRetryMs while
    // it is down.
    explicit CEventReporterThread(const CWString& strAddress, DWORD nNetworkRetryMs = kEventReporterNetworkRetryMs);
    ~CEventReporterThread() override;

    // The event's address is queued for sending; false when there is no reporting address.
    bool QueueEvent(const CWString& strEvent);
    // The address an event is sent to.
    static CWString EventAddress(const CWString& strAddress, const CWString& strEvent);
    void SetStopFlag(BOOL bStop = TRUE) override;

protected:
    int Thread() override;

private:
    struct SEvent {
        CWString strEvent;
        CWString strAddress;
    };
    void Send(const SEvent& event);

    const CWString m_strAddress;
    const DWORD m_nNetworkRetryMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<SEvent> m_aQueue;
    CHttpRequest m_request;
};

// The reporting address the user set; empty when none.
CWString ReadEventReportingAddress();
