#pragma once
// Owners of GObject references (pango's objects, pixbufs and their loaders) and of GLib's
// strings and errors. For .cpp files only: this header pulls in <glib-object.h>.

#include <glib-object.h>

#include <memory>

struct CGObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T>
using CGObjectPtr = std::unique_ptr<T, CGObjectUnref>;

// Strings and buffers that GLib hands over to be freed with g_free.
struct CGFree {
    void operator()(gpointer p) const { g_free(p); }
};
using CGCharPtr = std::unique_ptr<gchar, CGFree>;

struct CGErrorFree {
    void operator()(GError* p) const { g_error_free(p); }
};
using CGErrorPtr = std::unique_ptr<GError, CGErrorFree>;
