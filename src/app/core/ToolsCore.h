#pragma once
// CHVToolsCore: the tools core: the long-lived tools, made on first use and destroyed in order; CHVPlayerAppToolsCore
// is the application's own. Thread: the UI thread.

class CHVToolsCore {
public:
    CHVToolsCore() = default;
    virtual ~CHVToolsCore() = default;
    CHVToolsCore(const CHVToolsCore&) = delete;
    CHVToolsCore& operator=(const CHVToolsCore&) = delete;
};

class CHVPlayerAppToolsCore : public CHVToolsCore {};
