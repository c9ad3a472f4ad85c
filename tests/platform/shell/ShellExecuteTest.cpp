/*
 * Checks which command line ShellExecuteW starts for a file, folder, program or address, and which
 * code it returns when it starts none. The fixture puts a recording launcher in place of the real
 * one, so nothing is run and a test reads the collected argument lists. Files are made under the
 * test home first, because the result depends on whether the target exists, is a folder or may be
 * executed.
 */
#include "platform/shell/ShellExecute.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/HalvoraTest.h"

namespace {

class ShellExecuteTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        SetShellLauncher([this](const std::vector<std::string>& aArguments) {
            m_aaLaunches.push_back(aArguments);
            // 0 reports a successful start; an errno value such as ENOENT reports a failed one.
            return 0;
        });
    }
    void TearDown() override
    {
        // The launcher captures this fixture, so it has to be taken out before the object goes
        // away.
        SetShellLauncher(nullptr);
        CHalvoraTest::TearDown();
    }

    // ShellExecuteW returns its result code in the form of a handle; the cast makes it a number.
    // Values above 32 mean success.
    static INT_PTR Execute(const char16_t* pszVerb, const CWString& strFile, const char16_t* pszParameters = nullptr)
    {
        return reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, pszVerb, strFile.GetString(), pszParameters, nullptr, 1));
    }

    std::vector<std::vector<std::string>> m_aaLaunches;
};

TEST_F(ShellExecuteTest, PathWithSpacesAndQuotesIsOneArgument)
{
    // Quotes, a semicolon and spaces would split or end a command in a shell; the path must arrive
    // as one unchanged element of the argument list.
    const auto path = HomePath() / "My \"Best\" Song; rm -rf ~.mp3";
    std::ofstream(path) << "x";
    EXPECT_GT(Execute(u"edit", CWString::FromUtf8(path.string())), 32);
    EXPECT_GT(Execute(nullptr, u"https://example.com/a b?c=\"d\""), 32);
    const std::vector<std::vector<std::string>> aaExpected = {
        {"xdg-open", path.string()},
        {"xdg-open", "https://example.com/a b?c=\"d\""},
    };
    EXPECT_EQ(aaExpected, m_aaLaunches);
}

TEST_F(ShellExecuteTest, FailuresGiveTheirCodes)
{
    std::filesystem::create_directories(HomePath() / "folder");
    std::ofstream(HomePath() / "file.txt") << "x";
    const auto program = HomePath() / "tool";
    std::ofstream(program) << "#!/bin/sh\n";
    // The execute permission makes this file count as a program, which is started directly,
    // without xdg-open.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    struct SShellExecuteCase {
        const char16_t* pszVerb;
        std::string strFile;
        const char16_t* pszParameters;
        INT_PTR nExpected;
        const char* szWhy;
    };
    const SShellExecuteCase kCases[] = {
        {u"open", "missing.txt", nullptr, SE_ERR_FNF, "a missing file"},
        {u"print", "file.txt", nullptr, SE_ERR_NOASSOC, "a verb the desktop has not"},
        {u"explore", "file.txt", nullptr, SE_ERR_NOASSOC, "explore wants a folder"},
        {u"explore", "folder", nullptr, kShellExecuteDone, "a folder opens"},
        {u"open", "tool", u"--all", SE_ERR_NOASSOC, "no parameters for programs here"},
        {nullptr, "tool", nullptr, kShellExecuteDone, "a program starts itself"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected,
                  Execute(c.pszVerb, CWString::FromUtf8((HomePath() / c.strFile).string()), c.pszParameters));
    }
    // Two of the six cases launch something, the folder and then the program; the four failures
    // must not reach the launcher.
    ASSERT_EQ(2u, m_aaLaunches.size());
    EXPECT_EQ(std::vector<std::string>{program.string()}, m_aaLaunches.back());

    SetShellLauncher([](const std::vector<std::string>&) { return ENOENT; });
    EXPECT_EQ(SE_ERR_NOASSOC, Execute(u"open", CWString::FromUtf8((HomePath() / "file.txt").string())))
        << "no xdg-open";
}

} // namespace
