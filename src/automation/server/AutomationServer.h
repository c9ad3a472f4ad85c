#pragma once
// CAutomationServer: other programs of the same user reach the automation root through a
// local stream socket (the frames of WireFrame.h). The socket lies in the private runtime
// folder with mode 0600, and each peer's user is checked (SO_PEERCRED): another user's
// connection is closed at once. Each connection's calls run on the UI thread, one at a time
// and in order, also while the UI thread is inside a nested loop; objects handed out get
// ids unique in the server (any connection may call an object by its id, only holders release
// it), and a connection that ends releases all its objects and sinks. A frame
// that cannot be read gets an error reply and the connection goes on.
// Thread: Start and Stop on the UI thread; the accept and connection threads are the server's.

#include <functional>
#include <memory>
#include <string>

#include "platform/com/Dispatch.h"

// Makes a root for a new connection (the class factory's root, with its reference).
using FAutomationRootMaker = std::function<CComPtr<IDispatch>()>;
// Runs a task on the thread where the objects live; false when it cannot (the task is dropped).
using FAutomationPoster = std::function<bool(std::function<void()>)>;

class CAutomationServer {
public:
    // fnPoster: PostToUiThread when empty.
    explicit CAutomationServer(FAutomationRootMaker fnMakeRoot, FAutomationPoster fnPoster = {});
    ~CAutomationServer();
    CAutomationServer(const CAutomationServer&) = delete;
    CAutomationServer& operator=(const CAutomationServer&) = delete;

    // Listens at the path; false when another program answers there or it cannot listen.
    bool Start(const std::string& strSocketPath);
    // Closes the socket and every connection and waits for their threads.
    void Stop();
    // For the end of the process: stops listening, removes the socket and ends every
    // connection's stream without waiting for anything (a call may be running on this stack).
    void CloseForExit();
    bool IsRunning() const;
    size_t GetConnectionCount() const;

private:
    class CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};

// The program's server, started with the class factory's registration; null before and after.
CAutomationServer* GetAutomationServer();
// Starts it at the automation socket with the roots the factory makes; false when it did not.
bool StartProgramAutomationServer(FAutomationRootMaker fnMakeRoot);
// The process is ending (CloseForExit).
void CloseProgramAutomationServerForExit();
