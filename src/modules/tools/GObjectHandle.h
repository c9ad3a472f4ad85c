#pragma once
// Owner of a GObject reference (pixbufs, loaders, pango layouts and font maps). Private to the
// tools module: included from its .cpp files only.

#include <glib-object.h>

#include <memory>

struct CGObjectUnref {
    void operator()(void* p) const { g_object_unref(p); }
};

template <typename T>
using CGObjectPtr = std::unique_ptr<T, CGObjectUnref>;
