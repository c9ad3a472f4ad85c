// The format check that the test command runs (scripts/check-format) holds the tree to
// .clang-format: a planted mis-formatted line fails it, the same text formatted passes.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"

namespace {

namespace fs = std::filesystem;

class CFormatCheckTest : public CHalvoraTest {
protected:
    // Writes the text under the test's home folder and returns the script's exit code. When the
    // command did not exit normally the result is -1, which matches neither expected value and so
    // fails the test.
    int CheckFormat(const std::string& strText)
    {
        const fs::path path = HomePath() / "Planted.cpp";
        std::ofstream(path) << strText;
        // The single quotes keep paths with spaces whole. The script's messages are dropped
        // because only its exit code counts.
        const std::string strCommand = "'" + std::string(HALVORA_SOURCE_DIR) + "/scripts/check-format' '" +
                                       path.string() + "' 2>/dev/null";
        const int nStatus = std::system(strCommand.c_str());
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }
};

TEST_F(CFormatCheckTest, PassesFormattedCodeAndFailsAPlantedLine)
{
    const std::string strFormatted = "namespace {\n"
                                     "\n"
                                     "int Twice(int n)\n"
                                     "{\n"
                                     "    return n * 2;\n"
                                     "}\n"
                                     "\n"
                                     "} // namespace\n";
    EXPECT_EQ(0, CheckFormat(strFormatted));
    std::string strPlanted = strFormatted;
    // 17 is the length of the line being replaced: 4 spaces and 13 characters. The new text has
    // the wrong indent and no spaces around "*".
    strPlanted.replace(strPlanted.find("    return n * 2;"), 17, "  return n*2;");
    EXPECT_EQ(1, CheckFormat(strPlanted));
}

} // namespace
