#include "support/HalvoraTest.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <system_error>

#include "support/ChildProcess.h"

namespace {

// A failed test shows what the program it ran was doing last: CI keeps no home folders.
void PrintLogTail(const std::filesystem::path& log)
{
    constexpr size_t kLines = 80;
    std::ifstream in(log);
    std::deque<std::string> astrLines;
    for (std::string strLine; std::getline(in, strLine);) {
        astrLines.push_back(std::move(strLine));
        if (astrLines.size() > kLines)
            astrLines.pop_front();
    }
    if (astrLines.empty())
        return;
    std::cout << "---- the last lines of " << log.string() << '\n';
    for (const std::string& strLine : astrLines)
        std::cout << strLine << '\n';
    std::cout << "----" << std::endl;
}

} // namespace

void CHalvoraTest::SetUp()
{
    std::string strTemplate = (std::filesystem::temp_directory_path() / "halvora-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(strTemplate.data()), nullptr) << "cannot create a temporary HALVORA_HOME";
    m_pathHome = strTemplate;

    if (const char* pszOld = std::getenv("HALVORA_HOME")) {
        m_bHadHome = true;
        m_strOldHome = pszOld;
    }
    setenv("HALVORA_HOME", m_pathHome.c_str(), 1);

    m_spClock = std::make_unique<CManualClock>();
    m_pOldClock = CClock::Install(m_spClock.get());
}

void CHalvoraTest::TearDown()
{
    EXPECT_EQ(0, EndLeftoverChildProcesses()) << "a started program or child was left running";
    if (HasFailure())
        PrintLogTail(m_pathHome / "data" / "Log.txt");
    CClock::Install(m_pOldClock);
    if (m_bHadHome)
        setenv("HALVORA_HOME", m_strOldHome.c_str(), 1);
    else
        unsetenv("HALVORA_HOME");

    std::error_code ec;
    std::filesystem::remove_all(m_pathHome, ec);
}
