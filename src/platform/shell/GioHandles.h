#pragma once
// Owners of GLib main contexts, loops and variants for the D-Bus services of the shell. For
// .cpp files only: this header pulls in <gio/gio.h>. GObjects (connections) are owned with
// CGObjectPtr from platform/gdi/GObjectHandles.h.

#include <gio/gio.h>

#include <memory>

struct CGMainContextUnref {
    void operator()(GMainContext* p) const { g_main_context_unref(p); }
};
using CGMainContextPtr = std::unique_ptr<GMainContext, CGMainContextUnref>;

struct CGMainLoopUnref {
    void operator()(GMainLoop* p) const { g_main_loop_unref(p); }
};
using CGMainLoopPtr = std::unique_ptr<GMainLoop, CGMainLoopUnref>;

struct CGVariantUnref {
    void operator()(GVariant* p) const { g_variant_unref(p); }
};
using CGVariantPtr = std::unique_ptr<GVariant, CGVariantUnref>;

struct CGDBusNodeInfoUnref {
    void operator()(GDBusNodeInfo* p) const { g_dbus_node_info_unref(p); }
};
using CGDBusNodeInfoPtr = std::unique_ptr<GDBusNodeInfo, CGDBusNodeInfoUnref>;

// Makes a context the thread's default while GDBus objects are made, so that their calls
// are dispatched there.
class CGMainContextPushScope {
public:
    explicit CGMainContextPushScope(GMainContext* pContext) : m_pContext(pContext)
    {
        g_main_context_push_thread_default(m_pContext);
    }
    ~CGMainContextPushScope() { g_main_context_pop_thread_default(m_pContext); }
    CGMainContextPushScope(const CGMainContextPushScope&) = delete;
    CGMainContextPushScope& operator=(const CGMainContextPushScope&) = delete;

private:
    GMainContext* m_pContext;
};
