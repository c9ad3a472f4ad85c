/*
 * Callers put events on a queue under m_mutex, and a worker started by the first one takes them
 * off in order and sends them one at a time. m_wake tells the worker of a new event or a stop. The
 * lock is released while a request runs, so callers can go on queueing meanwhile.
 */
#include "app/core/EventReporterThread.h"

#include <chrono>

#include "core/Encoding.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/NetworkInfo.h"
#include "system/settings/Preferences.h"

CEventReporterThread::CEventReporterThread(const CWString& strAddress, DWORD nNetworkRetryMs)
    : m_strAddress(strAddress), m_nNetworkRetryMs(nNetworkRetryMs)
{
    m_bNotify = false;
    m_request.SetTimeout(kEventReporterTimeoutMs);
}

CEventReporterThread::~CEventReporterThread()
{
    // The queue, mutex and request are destroyed before the CThread base, so the worker has to be
    // stopped while they still exist.
    Stop();
}

CWString CEventReporterThread::EventAddress(const CWString& strAddress, const CWString& strEvent)
{
    // An address without a query gets ?event=Install, one that already has a question mark gets
    // &event=Install.
    const char16_t* pszJoin = strAddress.Find(u'?') < 0 ? u"?" : u"&";
    return strAddress + pszJoin + u"event=" + UrlEncodeUtf8(strEvent);
}

bool CEventReporterThread::QueueEvent(const CWString& strEvent)
{
    if (m_strAddress.IsEmpty()) {
        LogLine(eLogGeneral, u"CEventReporterThread::QueueEvent", u"%s not reported: no reporting address", strEvent);
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_aQueue.push_back({strEvent, EventAddress(m_strAddress, strEvent)});
    }
    m_wake.notify_all();
    // The event is queued first, so a fresh worker finds it at once; if the start fails, it stays
    // queued for a later try.
    if (!IsRunning() && !Start(THREAD_PRIORITY_BELOW_NORMAL))
        return false;
    LogLine(eLogGeneral, u"CEventReporterThread::QueueEvent", u"%s queued", strEvent);
    return true;
}

void CEventReporterThread::SetStopFlag(BOOL bStop)
{
    CThread::SetStopFlag(bStop);
    m_request.SetCancel(bStop != FALSE);
    {
        // Taken so that a body about to wait sees the flag or hears the wake.
        const std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_wake.notify_all();
}

int CEventReporterThread::Thread()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!IsStopRequested()) {
        if (m_aQueue.empty()) {
            m_wake.wait(lock);
            continue;
        }
        // An address on this machine needs no network. Only the front event is looked at, so one
        // that has to wait holds back those behind it.
        if (!IsNetworkAlive() && !IsLocalHostUrl(m_aQueue.front().strAddress)) {
            (void)m_wake.wait_for(lock, std::chrono::milliseconds(m_nNetworkRetryMs));
            continue;
        }
        const SEvent event = m_aQueue.front();
        m_aQueue.pop_front();
        lock.unlock();
        Send(event);
        lock.lock();
    }
    return 0;
}

void CEventReporterThread::Send(const SEvent& event)
{
    std::string strAnswer;
    const bool bSent = m_request.GetToBytes(event.strAddress, strAnswer);
    LogLine(eLogGeneral, u"CEventReporterThread::Send", u"%s %s (HTTP %d)", event.strEvent,
            CWString(bSent ? u"reported" : u"not reported"), static_cast<int>(m_request.GetStatus()));
}

CWString ReadEventReportingAddress()
{
    return g_PreferencesKey.ReadString(kEventReportingAddressSetting);
}
