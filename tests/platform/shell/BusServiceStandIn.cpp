/*
 * Puts a service on a message bus for a test. Start connects, registers the object, takes the bus
 * name and only then starts the thread that runs the main loop; the calls to the object are
 * dispatched there through a private context. The destructor goes the other way: it stops and
 * joins the thread before it releases what the thread uses, and it copes with a Start that failed
 * halfway.
 */
#include "platform/shell/BusServiceStandIn.h"

#include <gio/gio.h>

bool CBusServiceStandIn::Start(const std::string& strAddress, const char* pszBusName, const char* pszObjectPath,
                               const std::string& strIntrospection, const GDBusInterfaceVTable* pVtable, void* pUser)
{
    m_pContext = g_main_context_new();
    m_pLoop = g_main_loop_new(m_pContext, FALSE);
    // The connection and the registered object deliver to the context that is the thread default
    // while they are set up. Without this push the calls would go to the caller's context and not
    // to the service thread.
    g_main_context_push_thread_default(m_pContext);
    m_pConnection = g_dbus_connection_new_for_address_sync(
        strAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (m_pConnection) {
        m_pNode = g_dbus_node_info_new_for_xml(strIntrospection.c_str(), nullptr);
        if (m_pNode)
            g_dbus_connection_register_object(m_pConnection, pszObjectPath, m_pNode->interfaces[0], pVtable, pUser,
                                              nullptr, nullptr);
    }
    g_main_context_pop_thread_default(m_pContext);
    if (!m_pConnection || !m_pNode)
        return false;
    GVariant* pReply = Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                            g_variant_new("(su)", pszBusName, 4u));
    if (!pReply)
        return false;
    g_variant_unref(pReply);
    m_thread = std::thread([this] { g_main_loop_run(m_pLoop); });
    return true;
}

CBusServiceStandIn::~CBusServiceStandIn()
{
    if (m_thread.joinable()) {
        // The quit runs as a source inside the loop, so it also works when the thread has not
        // entered g_main_loop_run yet; a direct quit at that moment would be lost.
        GSource* pQuit = g_idle_source_new();
        g_source_set_callback(
            pQuit,
            [](gpointer pLoop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(pLoop));
                return G_SOURCE_REMOVE;
            },
            m_pLoop, nullptr);
        g_source_attach(pQuit, m_pContext);
        // The context keeps its own reference to the attached source.
        g_source_unref(pQuit);
        m_thread.join();
    }
    if (m_pConnection) {
        g_dbus_connection_close_sync(m_pConnection, nullptr, nullptr);
        g_object_unref(m_pConnection);
    }
    if (m_pNode)
        g_dbus_node_info_unref(m_pNode);
    if (m_pLoop)
        g_main_loop_unref(m_pLoop);
    if (m_pContext)
        g_main_context_unref(m_pContext);
}

GVariant* CBusServiceStandIn::Call(const char* pszName, const char* pszPath, const char* pszInterface,
                                   const char* pszMethod, GVariant* pArgs)
{
    // A floating pArgs is consumed by the call. The caller owns the reply and has to unref it.
    return g_dbus_connection_call_sync(m_pConnection, pszName, pszPath, pszInterface, pszMethod, pArgs, nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
}
