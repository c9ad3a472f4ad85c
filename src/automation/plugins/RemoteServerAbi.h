#pragma once
// The remote server module's native form: "RemoteServer.so" in the program's folder, exporting
// C entry "GetRemoteServer", which takes the IDispatch of an automation root and answers a new
// server object (null on failure). The program deletes the object through its virtual
// destructor; the object keeps its own reference to the root.
// No such module ships with the program: the server's protocol is its maker's.

#include "platform/com/Forward.h"

inline constexpr char kRemoteServerModule[] = "RemoteServer.so";
inline constexpr char kRemoteServerExport[] = "GetRemoteServer";
inline constexpr int kRemoteServerPortOption = 1;

class IRemoteServer {
public:
    virtual ~IRemoteServer() = default;
    // Starts serving; non-zero on success.
    virtual int Start(int nReserved1, int nReserved2, int nReserved3) = 0;
    virtual void Stop() = 0;
    // Option 1: the port, as decimal text.
    virtual int SetOption(int nOption, const char* pszValue) = 0;
};

extern "C" {
typedef IRemoteServer* (*PFN_GetRemoteServer)(IDispatch* pRoot);
}
