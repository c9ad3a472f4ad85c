#pragma once
// CHVRouter: the command router: command blocks to their handlers, then registered windows.
// Thread: the UI thread.

class CHVRouter {
public:
    CHVRouter() = default;
    virtual ~CHVRouter() = default;
    CHVRouter(const CHVRouter&) = delete;
    CHVRouter& operator=(const CHVRouter&) = delete;
};
