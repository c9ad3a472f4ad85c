#pragma once
// CAutomationClient: another program's side of the automation socket. It connects (starting
// the registered program with "/Automation" when none answers), hands out the root as an
// IDispatch whose calls go over the socket, and delivers the events of advised objects to a
// handler on its reader thread. Objects it hands out release their server side when their last
// reference goes; closing the connection releases them all.
// Thread: any; calls wait for their replies, several threads may call at once.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"

// An event: the member id and the arguments in call order.
using FAutomationEventHandler = std::function<void(DISPID nId, const std::vector<CVariant>& aArgs)>;

class CAutomationClient {
public:
    CAutomationClient();
    ~CAutomationClient();
    CAutomationClient(const CAutomationClient&) = delete;
    CAutomationClient& operator=(const CAutomationClient&) = delete;

    bool Connect(const std::string& strSocketPath);
    // Connects to the program's socket; when none answers, starts the program the
    // registration record names with "/Automation" and waits for its socket up to the patience.
    bool ConnectOrStart(std::chrono::milliseconds patience);
    void Close();
    bool IsConnected() const;

    HRESULT GetRoot(CComPtr<IDispatch>& spRoot);
    // A bare round trip of the bytes (for measuring the socket).
    HRESULT Echo(const std::string& strBytes);
    // The object must be one of this client's. The cookie names the advise for Unadvise.
    HRESULT Advise(IDispatch* pObject, FAutomationEventHandler fnHandler, uint32_t* pnCookie);
    HRESULT Unadvise(IDispatch* pObject, uint32_t nCookie);
    // An object by the id the program gave another of its clients (to call it, not to hold it).
    CComPtr<IDispatch> GetObjectById(uint32_t nId);
    // The server's id of one of this client's objects; 0 for anything else.
    static uint32_t GetObjectId(IDispatch* pObject);

    class CCore;

private:
    std::shared_ptr<CCore> m_spCore;
};

// Calls a member by name with the arguments in call order (a put passes its value as the one
// argument); the result, when given, receives the member's.
HRESULT InvokeByName(IDispatch* pObject, const CWString& strMember, WORD wFlags, const std::vector<CVariant>& aArgs,
                     VARIANT* pResult);
