#include "support/ThreadStartRecorder.h"

#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#if defined(HALVORA_SANITIZE_ADDRESS) || defined(HALVORA_SANITIZE_THREAD)
#define HALVORA_COUNT_THREAD_STARTS 0
#else
#define HALVORA_COUNT_THREAD_STARTS 1
#endif

// The worker threads' library defines it when a test links that library; without it, no
// thread is kept between runs.
unsigned long GetKeptThreadRunCount() __attribute__((weak));

namespace {

std::atomic<unsigned long> g_nThreadStarts{0};

// Threads started, plus runs handed to threads kept from an earlier test of the process.
unsigned long GetThreadUseCount()
{
    return GetThreadStartCount() + (GetKeptThreadRunCount ? GetKeptThreadRunCount() : 0);
}

// The record file of one test: its full name with the characters a file name cannot hold replaced.
std::filesystem::path RecordPath(const std::filesystem::path& folder, const testing::TestInfo& info)
{
    std::string strName = std::string(info.test_suite_name()) + "." + info.name();
    for (char& c : strName) {
        if (c == '/')
            c = '%';
    }
    return folder / strName;
}

class CThreadStartListener final : public testing::EmptyTestEventListener {
public:
    explicit CThreadStartListener(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    void OnTestStart(const testing::TestInfo&) override { m_nUseBefore = GetThreadUseCount(); }

    // One line per record: the test's full name, then its source file, read by the build.
    void OnTestEnd(const testing::TestInfo& info) override
    {
        const std::filesystem::path path = RecordPath(m_folder, info);
        std::error_code ec;
        if (GetThreadUseCount() == m_nUseBefore) {
            std::filesystem::remove(path, ec);
            return;
        }
        std::filesystem::create_directories(m_folder, ec);
        std::ofstream(path) << info.test_suite_name() << "." << info.name() << "\n" << info.file() << "\n";
    }

private:
    std::filesystem::path m_folder;
    unsigned long m_nUseBefore = 0;
};

} // namespace

#if HALVORA_COUNT_THREAD_STARTS
// Stands in front of the C library's pthread_create for the whole process, shared libraries
// included, and hands every call on unchanged.
extern "C" int pthread_create(pthread_t* pThread, const pthread_attr_t* pAttr, void* (*pStart)(void*), void* pArg)
{
    using FCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto s_pfnNext = reinterpret_cast<FCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    g_nThreadStarts.fetch_add(1, std::memory_order_relaxed);
    return s_pfnNext(pThread, pAttr, pStart, pArg);
}
#endif

bool CanCountThreadStarts()
{
    return HALVORA_COUNT_THREAD_STARTS != 0;
}

unsigned long GetThreadStartCount()
{
    return g_nThreadStarts.load(std::memory_order_relaxed);
}

void InstallThreadStartRecorder(testing::TestEventListeners& listeners)
{
    const char* pszFolder = std::getenv("HALVORA_THREAD_TEST_RECORD");
    if (!CanCountThreadStarts() || !pszFolder || !*pszFolder)
        return;
    listeners.Append(new CThreadStartListener(pszFolder));
}
