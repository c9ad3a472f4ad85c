#pragma once
// CServerHelper: the remote server as the Options pages reach it through the tools core
// (GetServerHelper); the automation layer builds the one behind it.
// Thread: the UI thread.

#include "app/core/Tool.h"

inline constexpr char16_t kRemoteServerPortSetting[] = u"Remote Server - Port";
inline constexpr char16_t kRemoteServerAutoStartSetting[] = u"Remote Server - Auto Start";

class CServerHelper : public CHVTool {
public:
    virtual bool IsRunning() const = 0;
    virtual int GetPort() const = 0;
    // Starts or stops the server when the state or the port changes (80 for a port outside
    // 1..65535), then stores "Remote Server - Auto Start" and "Remote Server - Port" as given.
    // The running state.
    virtual int Apply(bool bEnable, int nPort, bool bAutoStart) = 0;
};
