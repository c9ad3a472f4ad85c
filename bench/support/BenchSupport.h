#pragma once
// What the benchmarks share: their size, set by HALVORA_BENCH_RECORDS (the default keeps a
// run to seconds; 1000000 for the goals), and a temporary folder removed at the end.

#include <cstdlib>
#include <filesystem>
#include <string>

inline int BenchRecordCount(int nDefault = 100000)
{
    const char* pszRecords = std::getenv("HALVORA_BENCH_RECORDS");
    const int nRecords = pszRecords ? std::atoi(pszRecords) : 0;
    return nRecords > 0 ? nRecords : nDefault;
}

// A fresh folder in the temporary folder; with bAsHome, HALVORA_HOME points at it.
class CBenchFolder {
public:
    explicit CBenchFolder(const char* pszPrefix = "halvora-bench", bool bAsHome = false)
    {
        std::string strTemplate =
            (std::filesystem::temp_directory_path() / (std::string(pszPrefix) + "-XXXXXX")).string();
        if (!mkdtemp(strTemplate.data()))
            std::abort();
        m_path = strTemplate;
        if (bAsHome)
            setenv("HALVORA_HOME", m_path.c_str(), 1);
    }
    ~CBenchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CBenchFolder(const CBenchFolder&) = delete;
    CBenchFolder& operator=(const CBenchFolder&) = delete;

    const std::filesystem::path& GetPath() const { return m_path; }

private:
    std::filesystem::path m_path;
};
