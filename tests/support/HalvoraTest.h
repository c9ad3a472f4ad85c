#pragma once
// The shared test fixture: every test gets a fresh HALVORA_HOME folder (removed
// afterwards) and a settable clock installed as the program's clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Clock.h"

// A volume test's size under the sanitizers, which run it many times slower: there its memory
// and threads are what is checked, and the build users run checks the full volume.
constexpr int ScaledUnderSanitizers(int nSize)
{
#if defined(HALVORA_SANITIZE_THREAD) || defined(HALVORA_SANITIZE_ADDRESS)
    return nSize / 10;
#else
    return nSize;
#endif
}

class CHalvoraTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& HomePath() const { return m_pathHome; }
    CManualClock& Clock() { return *m_spClock; }

private:
    std::filesystem::path m_pathHome;
    std::string m_strOldHome;
    bool m_bHadHome = false;
    std::unique_ptr<CManualClock> m_spClock;
    IClock* m_pOldClock = nullptr;
};
