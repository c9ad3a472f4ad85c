#pragma once
// CRemoteServerHelper: loads the remote server module, hands it a fresh automation root and
// the port ("Remote Server - Port", 80 when out of range) and starts it; "Remote Server - Auto
// Start" starts it when the helper is made (the loader asks for it at start-up). A start that
// fails shows "Failed to start Remote Server." and turns auto-start off, so the box does not
// come back at the next start. The tools core makes it on first use.
// Thread: the UI thread.

#include <memory>

#include "app/core/ServerHelper.h"
#include "core/WString.h"
#include "system/modules/LibraryHandle.h"

class IRemoteServer;

inline constexpr int kRemoteServerDefaultPort = 80;

// The port a stored value stands for: 80 for anything outside 1..65535.
int ToRemoteServerPort(int nValue);

class CRemoteServerHelper final : public CServerHelper {
public:
    CRemoteServerHelper();
    ~CRemoteServerHelper() override;

    int Start();
    int Apply(bool bEnable, int nPort, bool bAutoStart) override;
    bool IsRunning() const override { return m_bRunning; }
    int GetPort() const override { return m_nPort; }

    // Tests: the folder the module is loaded from (empty: the program's folder).
    static void SetModuleFolderForTests(const CWString& strFolder);

private:
    void Unload();

    int m_nPort = kRemoteServerDefaultPort;
    bool m_bRunning = false;
    CLibraryHandle m_library;
    std::unique_ptr<IRemoteServer> m_spServer;
};

void InstallRemoteServerHelper();
