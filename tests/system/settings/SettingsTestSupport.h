#pragma once
// The fixture of the settings tests: a fresh HALVORA_HOME (so a fresh settings file) per
// test, and a way to run code in a child process.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

class CSettingsTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }

    // Runs the body in a forked child that starts from a closed registry, so it reads the
    // file as a new process would; the result is the child's exit code.
    static int RunInChildProcess(const std::function<int()>& fnBody)
    {
        return ::RunInChildProcess([&] {
            CloseSettingsRegistry();
            return fnBody();
        });
    }
};
