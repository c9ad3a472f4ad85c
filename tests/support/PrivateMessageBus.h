#pragma once
// A private D-Bus message bus: dbus-daemon started for a test and stopped with it, so a test
// can stand in for a desktop or system service without touching the user's buses.

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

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
        const char* apszArgs[] = {"dbus-daemon", "--session", "--print-address", "--nofork", nullptr};
        int nOut = -1;
        if (!g_spawn_async_with_pipes(
                nullptr, const_cast<char**>(apszArgs), nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, &m_nPid, nullptr, &nOut, nullptr, nullptr))
            return false;
        FILE* pOut = fdopen(nOut, "r");
        char szLine[512] = {};
        const bool bRead = pOut && fgets(szLine, sizeof(szLine), pOut);
        if (pOut)
            fclose(pOut);
        m_strAddress = bRead ? g_strstrip(szLine) : "";
        return !m_strAddress.empty();
    }

    const std::string& Address() const { return m_strAddress; }

private:
    GPid m_nPid = 0;
    std::string m_strAddress;
};
