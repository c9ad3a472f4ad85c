#include "platform/base/NamedEvent.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

static_assert(std::atomic<uint32_t>::is_always_lock_free && sizeof(std::atomic<uint32_t>) == sizeof(uint32_t),
              "the count is shared as a plain 32-bit word");

namespace {

// A futex of a shared mapping: not FUTEX_PRIVATE, so waiters of other processes are woken.
void WaitWhileEqual(std::atomic<uint32_t>* pWord, uint32_t nValue, const timespec* pTimeout)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(pWord), FUTEX_WAIT, nValue, pTimeout, nullptr, 0);
}

void WakeAll(std::atomic<uint32_t>* pWord)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(pWord), FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
}

} // namespace

CNamedEvent::~CNamedEvent()
{
    Close();
}

bool CNamedEvent::Open(const std::string& strName)
{
    Close();
    if (!m_block.Map(MakeUserSharedMemoryName(strName), sizeof(uint32_t), CSharedMemoryMapping::EOpen::OpenOrCreate))
        return false;
    m_nSeen = Count()->load();
    return true;
}

void CNamedEvent::Close()
{
    // The name stays: removing it would part the processes that open it later from those
    // that still hold it.
    if (m_block.IsMapped())
        m_block.Unmap(false);
}

std::atomic<uint32_t>* CNamedEvent::Count() const
{
    return static_cast<std::atomic<uint32_t>*>(m_block.GetView());
}

void CNamedEvent::Set()
{
    if (!m_block.IsMapped())
        return;
    Count()->fetch_add(1);
    WakeAll(Count());
}

void CNamedEvent::Interrupt()
{
    m_bInterrupted = true;
    // The count moves too, so that a wait about to sleep on the old count cannot miss it;
    // the other waiters take it for a Set.
    Set();
}

bool CNamedEvent::Wait(DWORD dwTimeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(dwTimeoutMs);
    for (;;) {
        if (m_bInterrupted.exchange(false))
            return false;
        if (!m_block.IsMapped())
            return false;
        const uint32_t nCount = Count()->load();
        if (nCount != m_nSeen) {
            m_nSeen = nCount;
            return true;
        }
        if (dwTimeoutMs == INFINITE) {
            WaitWhileEqual(Count(), nCount, nullptr);
            continue;
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        const auto nNs = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{time_t(nNs / 1000000000), long(nNs % 1000000000)};
        WaitWhileEqual(Count(), nCount, &timeout);
    }
}
