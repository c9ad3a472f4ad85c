#pragma once
// CHVUICore: the UI core: UI modes, the main UI window and the view tabs.
// Thread: the UI thread.

class CHVUICore {
public:
    CHVUICore() = default;
    virtual ~CHVUICore() = default;
    CHVUICore(const CHVUICore&) = delete;
    CHVUICore& operator=(const CHVUICore&) = delete;
};
