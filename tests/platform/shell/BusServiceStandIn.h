#pragma once
// A stand-in for a desktop or system service on a test's message bus: it takes a well-known
// name, serves one object and answers its calls on a thread of its own, as the real service would.

#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusNodeInfo GDBusNodeInfo;
typedef struct _GDBusInterfaceVTable GDBusInterfaceVTable;
typedef struct _GVariant GVariant;

class CBusServiceStandIn {
public:
    static constexpr int kCallTimeoutMs = 5000;

    CBusServiceStandIn() = default;
    CBusServiceStandIn(const CBusServiceStandIn&) = delete;
    CBusServiceStandIn& operator=(const CBusServiceStandIn&) = delete;
    ~CBusServiceStandIn();

    // Connects to the bus at strAddress, serves the first interface of strIntrospection at
    // pszObjectPath through pVtable (pUser is handed to it) and takes pszBusName.
    bool Start(const std::string& strAddress, const char* pszBusName, const char* pszObjectPath,
               const std::string& strIntrospection, const GDBusInterfaceVTable* pVtable, void* pUser);
    // A synchronous call from the test's thread over the stand-in's connection; null on error.
    GVariant* Call(const char* pszName, const char* pszPath, const char* pszInterface, const char* pszMethod,
                   GVariant* pArgs);

private:
    GMainContext* m_pContext = nullptr;
    GMainLoop* m_pLoop = nullptr;
    GDBusConnection* m_pConnection = nullptr;
    GDBusNodeInfo* m_pNode = nullptr;
    std::thread m_thread;
};
