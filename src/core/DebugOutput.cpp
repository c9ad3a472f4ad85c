#include "core/DebugOutput.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <unistd.h>

#include "core/FileDescriptor.h"
#include "core/WString.h"

namespace {

std::atomic<bool> s_bEnabled{false};
std::mutex s_mutex;

} // namespace

void SetDebugOutputEnabled(bool bEnabled)
{
    s_bEnabled.store(bEnabled, std::memory_order_relaxed);
}

bool IsDebugOutputEnabled()
{
    return s_bEnabled.load(std::memory_order_relaxed);
}

void OutputDebugText(std::string_view svUtf8)
{
    if (!IsDebugOutputEnabled() || svUtf8.empty())
        return;
    std::string strText;
    strText.reserve(svUtf8.size() + 1);
    for (size_t i = 0; i < svUtf8.size(); ++i) {
        if (svUtf8[i] == '\r' && i + 1 < svUtf8.size() && svUtf8[i + 1] == '\n')
            continue;
        strText += svUtf8[i];
    }
    if (strText.back() != '\n')
        strText += '\n';
    // One write per call under the lock: stderr is unbuffered and would interleave.
    std::lock_guard<std::mutex> lock(s_mutex);
    // Debug output never fails the caller: a lost line is acceptable.
    (void)WriteAllToFd(STDERR_FILENO, strText.data(), strText.size());
}

void OutputDebugText(const CWString& strText)
{
    if (!IsDebugOutputEnabled())
        return;
    OutputDebugText(std::string_view(strText.ToUtf8()));
}
