#pragma once
// Whether the automation call running now came from another process. Members that take or
// give window handles or addresses serve in-process callers only.
// Thread: the UI thread (automation calls run there).

bool IsRemoteAutomationCall();

// Marks the calls made while it lives as coming from another process.
class CRemoteAutomationCallScope {
public:
    CRemoteAutomationCallScope();
    ~CRemoteAutomationCallScope();
    CRemoteAutomationCallScope(const CRemoteAutomationCallScope&) = delete;
    CRemoteAutomationCallScope& operator=(const CRemoteAutomationCallScope&) = delete;

private:
    bool m_bWasRemote;
};
