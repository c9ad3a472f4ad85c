/*
 * Talks to logind over D-Bus to list and perform power actions and to take inhibitor locks. The
 * table kPowerActions ties an action code to its name, the method that asks whether it is allowed
 * and the method that does it. Calls open a private bus connection, make blocking requests on it
 * and let the smart pointers release it on return. No state is kept between calls, but a caller
 * can be held up for kCallTimeoutMs per request.
 */
#include "platform/shell/PowerActions.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/gdi/GObjectHandles.h"
#include "platform/shell/GioHandles.h"

#include <gio/gunixfdlist.h>

namespace {

struct SPowerActionInfo {
    int nAction;
    const char16_t* pszName;
    const char* pszCanMethod;
    const char* pszMethod;
};
// ListPowerActions gives its codes in the order of these rows.
constexpr SPowerActionInfo kPowerActions[] = {
    {ePowerActionSleep, u"Sleep", "CanSuspend", "Suspend"},
    {ePowerActionHibernate, u"Hibernate", "CanHibernate", "Hibernate"},
    {ePowerActionRestart, u"Restart", "CanReboot", "Reboot"},
    {ePowerActionShutdown, u"Shutdown", "CanPowerOff", "PowerOff"},
};
constexpr char kLogindName[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";
constexpr char kLogindManager[] = "org.freedesktop.login1.Manager";
constexpr char kDefaultSystemBus[] = "unix:path=/var/run/dbus/system_bus_socket";
constexpr int kCallTimeoutMs = 5000;

const SPowerActionInfo* FindPowerAction(int nAction)
{
    for (const SPowerActionInfo& info : kPowerActions)
        if (info.nAction == nAction)
            return &info;
    return nullptr;
}

// A connection of its own, so that a changed bus address is followed and nothing is shared.
CGObjectPtr<GDBusConnection> ConnectSystemBus()
{
    const char* pszAddress = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    GError* pError = nullptr;
    // The message-bus flag makes GDBus register with the bus by its Hello call during the connect;
    // the bus does not accept other calls before that.
    GDBusConnection* pBus = g_dbus_connection_new_for_address_sync(
        pszAddress && *pszAddress ? pszAddress : kDefaultSystemBus,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &pError);
    // The reason is dropped here, so callers learn of a failure only through the null pointer.
    g_clear_error(&pError);
    return CGObjectPtr<GDBusConnection>(pBus);
}

CGVariantPtr CallLogind(GDBusConnection* pBus, const char* pszMethod, GVariant* pArguments, const char* pszReply)
{
    GError* pError = nullptr;
    // A floating pArguments is taken over by this call, so callers pass a fresh g_variant_new and
    // do not free it. An answer of a type other than pszReply comes back as an error, hence null,
    // and a reply can be unpacked without a further type check.
    GVariant* pReply = g_dbus_connection_call_sync(pBus, kLogindName, kLogindPath, kLogindManager, pszMethod,
                                                   pArguments, pszReply ? G_VARIANT_TYPE(pszReply) : nullptr,
                                                   G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &pError);
    g_clear_error(&pError);
    return CGVariantPtr(pReply);
}

} // namespace

std::vector<int> ListPowerActions()
{
    std::vector<int> anActions;
    const CGObjectPtr<GDBusConnection> spBus = ConnectSystemBus();
    if (!spBus)
        return anActions;
    for (const SPowerActionInfo& info : kPowerActions) {
        const CGVariantPtr spReply = CallLogind(spBus.get(), info.pszCanMethod, nullptr, "(s)");
        const char* pszAnswer = nullptr;
        // "&s" lends a pointer into the reply instead of copying the text, so pszAnswer is good
        // only as long as spReply lives.
        if (spReply)
            g_variant_get(spReply.get(), "(&s)", &pszAnswer);
        if (pszAnswer && (std::strcmp(pszAnswer, "yes") == 0 || std::strcmp(pszAnswer, "challenge") == 0))
            anActions.push_back(info.nAction);
    }
    return anActions;
}

const char16_t* GetPowerActionName(int nAction)
{
    const SPowerActionInfo* pInfo = FindPowerAction(nAction);
    return pInfo ? pInfo->pszName : u"";
}

bool PerformPowerAction(int nAction)
{
    const SPowerActionInfo* pInfo = FindPowerAction(nAction);
    if (!pInfo)
        return false;
    const CGObjectPtr<GDBusConnection> spBus = ConnectSystemBus();
    // FALSE tells logind not to ask for authorization interactively, so an action listed because
    // of "challenge" can still be refused here. The reply's content is not looked at: having one
    // means success.
    return spBus && CallLogind(spBus.get(), pInfo->pszMethod, g_variant_new("(b)", FALSE), nullptr) != nullptr;
}

int TakeLogindInhibitor(const char* pszWhat, const CWString& strWho, const CWString& strWhy, const char* pszMode,
                        CWString* pstrError)
{
    const CGObjectPtr<GDBusConnection> spBus = ConnectSystemBus();
    if (!spBus) {
        if (pstrError)
            *pstrError = u"No system bus";
        return -1;
    }
    GUnixFDList* pFds = nullptr;
    GError* pError = nullptr;
    const CGVariantPtr spReply(g_dbus_connection_call_with_unix_fd_list_sync(
        spBus.get(), kLogindName, kLogindPath, kLogindManager, "Inhibit",
        g_variant_new("(ssss)", pszWhat, strWho.ToUtf8().c_str(), strWhy.ToUtf8().c_str(), pszMode),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &pFds, nullptr, &pError));
    const CGObjectPtr<GUnixFDList> spFds(pFds);
    int nFd = -1;
    if (spReply && spFds) {
        // The "h" in the reply is an index into the descriptor list, not a descriptor.
        gint32 nIndex = -1;
        g_variant_get(spReply.get(), "(h)", &nIndex);
        // Taken out of the list, not copied: the answer's message holds the list too, and a
        // copy left there would hold the lock until the bus thread frees the message.
        gint nCount = 0;
        // Stealing passes ownership of the descriptors to this function, so the one asked for goes
        // to the caller and any other is closed to avoid a leak.
        gint* pnFds = g_unix_fd_list_steal_fds(spFds.get(), &nCount);
        for (gint i = 0; i < nCount; ++i) {
            if (i == nIndex)
                nFd = pnFds[i];
            else
                ::close(pnFds[i]);
        }
        g_free(pnFds);
    }
    // pError is null when logind answered but no descriptor came with it. The message belongs to
    // pError, so it is converted before the error is cleared.
    if (nFd < 0 && pstrError)
        *pstrError = CWString::FromUtf8(pError ? pError->message : "No descriptor in logind's answer");
    g_clear_error(&pError);
    return nFd;
}
