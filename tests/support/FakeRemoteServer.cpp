// A remote server module for the tests: each start appends "start <port>" to the file named
// by HALVORA_FAKE_REMOTE_SERVER_LOG, and succeeds only when HALVORA_FAKE_REMOTE_SERVER_START
// is "1".

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "automation/plugins/RemoteServerAbi.h"
#include "platform/com/Dispatch.h"

namespace {

// Holds a reference on the root object from construction to destruction, so the root outlives the
// server.
class CFakeRemoteServer final : public IRemoteServer {
public:
    explicit CFakeRemoteServer(IDispatch* pRoot) : m_pRoot(pRoot) { m_pRoot->AddRef(); }
    ~CFakeRemoteServer() override { m_pRoot->Release(); }
    int Start(int, int, int) override
    {
        const char* pszStart = std::getenv("HALVORA_FAKE_REMOTE_SERVER_START");
        // The line is written before the result is decided, so a refused start is logged too.
        // Append mode keeps earlier starts, and closing at once makes the line readable to others
        // when Start returns.
        if (const char* pszLog = std::getenv("HALVORA_FAKE_REMOTE_SERVER_LOG")) {
            if (FILE* pFile = std::fopen(pszLog, "a")) {
                std::fprintf(pFile, "start %s\n", m_strPort.c_str());
                std::fclose(pFile);
            }
        }
        return pszStart && std::strcmp(pszStart, "1") == 0 ? 1 : 0;
    }
    void Stop() override {}
    int SetOption(int nOption, const char* pszValue) override
    {
        // Other options are accepted with the same 0 and dropped.
        if (nOption == kRemoteServerPortOption)
            m_strPort = pszValue;
        return 0;
    }

private:
    IDispatch* m_pRoot;
    std::string m_strPort;
};

} // namespace

// C linkage keeps the exported name unmangled for lookup by name. A null root yields no server, as
// the constructor calls AddRef on it.
extern "C" __attribute__((visibility("default"))) IRemoteServer* GetRemoteServer(IDispatch* pRoot)
{
    return pRoot ? new CFakeRemoteServer(pRoot) : nullptr;
}
