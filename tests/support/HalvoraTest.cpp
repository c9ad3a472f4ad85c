#include "support/HalvoraTest.h"

#include <cstdlib>
#include <system_error>

#include "support/ChildProcess.h"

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
    CClock::Install(m_pOldClock);
    if (m_bHadHome)
        setenv("HALVORA_HOME", m_strOldHome.c_str(), 1);
    else
        unsetenv("HALVORA_HOME");

    std::error_code ec;
    std::filesystem::remove_all(m_pathHome, ec);
}
