#pragma once
// A private D-Bus message bus: dbus-daemon started for a test and stopped with it, so a test
// can stand in for a desktop or system service without touching the user's buses.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

class CPrivateMessageBus {
public:
    CPrivateMessageBus() = default;
    CPrivateMessageBus(const CPrivateMessageBus&) = delete;
    CPrivateMessageBus& operator=(const CPrivateMessageBus&) = delete;
    ~CPrivateMessageBus()
    {
        if (m_nPid > 0) {
            kill(m_nPid, SIGTERM);
            waitpid(m_nPid, nullptr, 0);
        }
    }

    // False when dbus-daemon cannot be started or prints no address.
    bool Start()
    {
        int anPipe[2] = {-1, -1};
        if (pipe(anPipe) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, anPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, anPipe[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* apszArgs[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                            const_cast<char*>("--print-address"), const_cast<char*>("--nofork"), nullptr};
        const bool bStarted = posix_spawnp(&m_nPid, "dbus-daemon", &actions, nullptr, apszArgs, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(anPipe[1]);
        if (!bStarted) {
            m_nPid = 0;
            close(anPipe[0]);
            return false;
        }
        FILE* pOut = fdopen(anPipe[0], "r");
        char szLine[512] = {};
        const bool bRead = pOut && fgets(szLine, sizeof(szLine), pOut);
        if (pOut)
            fclose(pOut);
        m_strAddress = bRead ? szLine : "";
        while (!m_strAddress.empty() && (m_strAddress.back() == '\n' || m_strAddress.back() == ' '))
            m_strAddress.pop_back();
        return !m_strAddress.empty();
    }

    const std::string& Address() const { return m_strAddress; }

private:
    pid_t m_nPid = 0;
    std::string m_strAddress;
};
