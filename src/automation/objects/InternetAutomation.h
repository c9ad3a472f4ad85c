#pragma once
// CZNInternetAutomation: downloads of addresses for automation clients, run to the end inside
// the call. While a download runs, the calling thread's messages are pumped, so a call of
// another client (Cancel among them) still reaches the program.
// CZNTaskAutomation: a named task that keeps the program from closing while it lives, and
// pumps the thread's messages on request. The tasks live in the tools core's task list.
// Thread: the UI thread.

#include <atomic>
#include <memory>

#include "automation/objects/CmdTarget.h"

class CDownloadJob;

inline constexpr IID IID_IZNInternetAutomation = {
    0x25F1B41D, 0x4961, 0x4020, {0x99, 0x78, 0x01, 0xCB, 0x3B, 0x73, 0xF0, 0x41}};
inline constexpr IID IID_IZNTaskAutomation = {
    0x456DE072, 0xE2F0, 0x48E2, {0xBD, 0x1B, 0xEA, 0x59, 0xB7, 0xF4, 0xAD, 0x38}};

// Dispatches every message waiting for the calling thread.
void PumpAutomationMessages();

class CZNInternetAutomation final : public CCmdTarget {
public:
    CZNInternetAutomation();
    ~CZNInternetAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetDownloadMode(CDispatchCall& call);
    HRESULT PutDownloadMode(CDispatchCall& call);
    HRESULT DownloadToString(CDispatchCall& call);
    HRESULT DownloadToFile(CDispatchCall& call);
    HRESULT DownloadToTempFile(CDispatchCall& call);
    HRESULT Cancel(CDispatchCall& call);

    // A new job for one call; it pumps messages while it runs.
    CDownloadJob& StartJob();

    std::unique_ptr<CDownloadJob> m_spJob;
    // Set by Cancel, which may arrive inside the running job's own pump.
    std::atomic<int> m_nCancel{0};
    LONG m_nDownloadMode = 0;
};

// Installs the tools core's task list (the names of the live task objects).
void InstallAutomationTasks();

class CZNTaskAutomation final : public CCmdTarget {
public:
    explicit CZNTaskAutomation(const CWString& strName);
    ~CZNTaskAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT Pump(CDispatchCall& call);

    uint64_t m_nEntry = 0; // 0: not in the list
};
