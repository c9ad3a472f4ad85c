/*
 * Gives each test its own home folder and clock and puts the old ones back afterwards. SetUp saves
 * the earlier environment value and clock before replacing them; TearDown ends leftover processes,
 * prints the log if the test failed, restores both and deletes the folder last.
 */
#include "support/HalvoraTest.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

#include "support/ChildProcess.h"

namespace {

// A failed test shows what the program it ran was doing before it was asked to end, and how
// it ended: CI keeps no home folders.
void PrintLogTail(const std::filesystem::path& log)
{
    constexpr size_t kBeforeEnd = 120;
    constexpr size_t kEnd = 20;
    std::ifstream in(log);
    std::vector<std::string> astrLines;
    size_t nEndBegins = std::string::npos;
    for (std::string strLine; std::getline(in, strLine);) {
        if (strLine.find("CHVShutdownHelper::Cleanup\tStart") != std::string::npos)
            nEndBegins = astrLines.size();
        astrLines.push_back(std::move(strLine));
    }
    if (astrLines.empty())
        return;
    const size_t nCount = astrLines.size();
    // With no match, or an ending of at most 20 lines, one block of up to 120 lines is printed.
    if (nEndBegins == std::string::npos || nCount - nEndBegins <= kEnd)
        nEndBegins = nCount;
    const auto fnPrint = [&](size_t nFrom, size_t nTo) {
        for (size_t i = nFrom; i < nTo; ++i)
            std::cout << astrLines[i] << '\n';
    };
    std::cout << "---- the last lines of " << log.string()
              << (nEndBegins < nCount ? " before the program's end\n" : "\n");
    fnPrint(nEndBegins > kBeforeEnd ? nEndBegins - kBeforeEnd : 0, nEndBegins);
    if (nEndBegins < nCount) {
        std::cout << "---- its last lines\n";
        fnPrint(std::max(nEndBegins, nCount - kEnd), nCount);
    }
    std::cout << "----" << std::endl;
}

} // namespace

void CHalvoraTest::SetUp()
{
    std::string strTemplate = (std::filesystem::temp_directory_path() / "halvora-test-XXXXXX").string();
    // mkdtemp writes the final name into the string itself.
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
    // Runs first, so a leftover process also counts as a failure and gets the log printed.
    EXPECT_EQ(0, EndLeftoverChildProcesses()) << "a started program or child was left running";
    if (HasFailure())
        PrintLogTail(m_pathHome / "data" / "Log.txt");
    // Must come before m_spClock is destroyed, or the program would keep a dangling clock.
    CClock::Install(m_pOldClock);
    if (m_bHadHome)
        setenv("HALVORA_HOME", m_strOldHome.c_str(), 1);
    else
        unsetenv("HALVORA_HOME");

    std::error_code ec;
    std::filesystem::remove_all(m_pathHome, ec);
}
