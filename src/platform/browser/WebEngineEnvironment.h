#pragma once
// The environment the browser engine starts GTK and WebKit with. setenv may move the
// environment while another thread reads it with getenv, so the program sets it in main before
// any thread exists; the engine's own call then finds every variable set and changes nothing.

#include <cstdlib>

inline void PrepareWebEngineEnvironment()
{
    // Pages are drawn into our window by snapshots; the engine's own compositing would paint
    // nothing into an off-screen window.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    // GTK's start would otherwise probe GL, loading the software GL driver (Mesa, LLVM) that an
    // off-screen page never uses, and start the accessibility bridge, whose D-Bus autolaunch
    // forks this multithreaded process: a child that inherits a lock another thread held never
    // reaches its exec, and GTK waits on it for good. The program's windows are not GTK's, so
    // the bridge would offer nothing to reach.
    setenv("GDK_GL", "disable", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    // The engine's memory monitor wakes every few seconds for good, reading the process's
    // cgroup a byte per call, and its page processes read their whole memory map every 30 s:
    // an idle window's main cost, for pages of our own that hold little.
    setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", 0);
}
