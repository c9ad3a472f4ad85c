// The browser engine without a display: the answer comes at once, with its reason, and the
// engine's module with its hundred or so libraries is never loaded to learn it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/browser/WebPage.h"
#include "platform/browser/WebPageBackend.h"

namespace {

bool IsEngineModuleMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string strLine; std::getline(maps, strLine);) {
        if (strLine.find(kWebEngineModuleName) != std::string::npos)
            return true;
    }
    return false;
}

// In a child of its own: the engine's answer is kept for the whole process.
TEST(WebEngineAvailabilityTest, WithoutAnAnnouncedDisplayTheEngineIsUnavailableAndNotLoaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("GDK_BACKEND");
            setenv("XDG_RUNTIME_DIR", "/nonexistent-halvora-runtime", 1);
            CWebPage::StartPreparingEngine();
            CWebPage::FinishPreparingEngine();
            std::string strWhy;
            const bool bAvailable = CWebPage::IsEngineAvailable(&strWhy);
            std::exit(!bAvailable && strWhy.find("display") != std::string::npos && !IsEngineModuleMapped() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
