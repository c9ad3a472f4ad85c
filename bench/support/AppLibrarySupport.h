#pragma once
// What the window benchmarks share: the application's core with an empty library loaded from
// a folder, as the program has it after start-up.

#include <cstdlib>

#include "app/core/HVCore.h"
#include "library/root/HVDBCore.h"
#include "support/BenchSupport.h"
#include "system/settings/Preferences.h"

// False when the library would not load.
inline bool LoadBenchAppLibrary(const CBenchFolder& home)
{
    (void)OpenPreferencesKey();
    g_pCore.Reset(new CHVPlayerAppCore);
    g_pCore->Create();
    // The core saves the library as it goes, which reads settings: it must go at exit before
    // the settings store does, not after it as a global.
    static const bool s_bDestroyedAtExit = std::atexit([] { DestroyHVCore(); }) == 0;
    (void)s_bDestroyedAtExit;
    return g_pCore->GetDBCore()->LoadLibrary(u"Bench", CWString::FromUtf8((home.GetPath() / "Library").string() + "/"),
                                             false, -1) == eLibraryLoaded;
}
