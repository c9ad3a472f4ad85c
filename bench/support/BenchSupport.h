#pragma once
// What the benchmarks share: their size, set by HALVORA_BENCH_RECORDS (the default keeps a
// run to seconds; 1000000 for the goals), and a temporary folder removed at the end. Their
// main (BenchMain.cpp) runs every executable in a temporary home of its own.

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

inline int BenchRecordCount(int nDefault = 100000)
{
    const char* pszRecords = std::getenv("HALVORA_BENCH_RECORDS");
    const int nRecords = pszRecords ? std::atoi(pszRecords) : 0;
    return nRecords > 0 ? nRecords : nDefault;
}

// The calling thread's CPU time, in seconds.
inline double BenchThreadCpuSeconds()
{
    timespec now{};
    (void)clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A fresh folder in the temporary folder; with bAsHome, HALVORA_HOME points at it until the
// folder goes, and then at the home before it again (every executable's own, set by its main).
class CBenchFolder {
public:
    explicit CBenchFolder(const char* pszPrefix = "halvora-bench", bool bAsHome = false)
    {
        std::string strTemplate =
            (std::filesystem::temp_directory_path() / (std::string(pszPrefix) + "-XXXXXX")).string();
        if (!mkdtemp(strTemplate.data()))
            std::abort();
        m_path = strTemplate;
        if (!bAsHome)
            return;
        m_bAsHome = true;
        if (const char* pszOldHome = std::getenv("HALVORA_HOME")) {
            m_bHadHome = true;
            m_strOldHome = pszOldHome;
        }
        setenv("HALVORA_HOME", m_path.c_str(), 1);
    }
    ~CBenchFolder()
    {
        if (m_bAsHome && m_bHadHome)
            setenv("HALVORA_HOME", m_strOldHome.c_str(), 1);
        else if (m_bAsHome)
            unsetenv("HALVORA_HOME");
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CBenchFolder(const CBenchFolder&) = delete;
    CBenchFolder& operator=(const CBenchFolder&) = delete;

    const std::filesystem::path& GetPath() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_bAsHome = false;
    bool m_bHadHome = false;
    std::string m_strOldHome;
};
