#pragma once
// Loads the companion modules: shared libraries of ours ("VXReader.so", "VXTools.so", ...) in
// the module folder (the program's own folder). Each module exports one C entry point per
// interface; the program reaches a module only through the interface headers in this folder.
// A module that is missing, or lacks an entry point, or has another interface version, gives a
// null interface: callers keep working without it.
// Thread: any; modules load once (under a lock) and stay loaded for the process's life.
//
// Declaring a module (interface side, in src/system/modules/IFoo.h):
//     class IFoo {
//     public:
//         static constexpr int c_nInterfaceVersion = 1;   // raise on any change to the class
//         virtual ~IFoo() = default;
//         virtual int Bar() = 0;
//     };
//     #define HALVORA_FOO_MODULE "VXFoo.so"
//     #define HALVORA_FOO_ENTRY "CreateFoo"
//
// Module side (src/modules/foo/, one .cpp):
//     HALVORA_MODULE_ENTRY IFoo* CreateFoo(int nVersion)
//     {
//         if (nVersion != IFoo::c_nInterfaceVersion) return nullptr;
//         return new CFoo;
//     }
//   The caller owns the object (delete through the virtual destructor, e.g. std::unique_ptr);
//   this is safe because modules are never unloaded.
//
// Program side:
//     std::unique_ptr<IFoo> pFoo(CModuleLoader::CreateInterface<IFoo>(HALVORA_FOO_MODULE,
//                                                                     HALVORA_FOO_ENTRY));
//     if (!pFoo) { ... the null path ... }
//
// CMake (src/modules/foo/CMakeLists.txt, and `foo` listed in src/modules/CMakeLists.txt):
//     halvora_module(VXFoo modules/foo LINK hv_system_files hv_core PRIVATE <heavy libraries>)
//   builds "VXFoo.so" (no "lib" prefix) from the folder's .cpp files into the module folder,
//   links our static libraries into it with their symbols kept private to the module, and makes
//   the test executables depend on it. Nothing links a module.
//   Note: a module holds its own copies of the static libraries' globals (log, settings,
//   hooks); pass what it needs through the interface.

#include <cstdint>

#include "core/WString.h"

// Marks a module's C entry point: exported, unmangled.
#define HALVORA_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

class CModuleLoader {
public:
    // The module's handle, loading it from the module folder on first use (RTLD_NOW |
    // RTLD_LOCAL); null when the file is missing or fails to load (the reason goes to the log).
    // pszFileName is a bare file name such as "VXReader.so".
    static void* GetModule(const char* pszFileName);

    // The module's exported symbol; null when the module or the symbol is missing.
    static void* GetEntryPoint(const char* pszFileName, const char* pszEntryName);

    // True when the module file loads.
    static bool IsModuleAvailable(const char* pszFileName) { return GetModule(pszFileName) != nullptr; }

    // A new interface object from the entry point `TInterface* Entry(int nVersion)`, asking for
    // TInterface::c_nInterfaceVersion; null when the module, the entry point or the version is
    // missing. The caller owns the object.
    template <class TInterface>
    static TInterface* CreateInterface(const char* pszFileName, const char* pszEntryName)
    {
        using TEntry = TInterface* (*)(int);
        void* pSymbol = GetEntryPoint(pszFileName, pszEntryName);
        if (!pSymbol) {
            return nullptr;
        }
        return reinterpret_cast<TEntry>(pSymbol)(TInterface::c_nInterfaceVersion);
    }

    // The folder modules load from: the test folder when set, else GetModuleFolder().
    static CWString GetModuleFolder();

    // Moves on whenever a lookup may give another answer than before (the folder was
    // switched): a caller that keeps an entry point looks again when it has moved.
    static uint64_t GetLookupGeneration();

    // Tests: load modules from strFolder instead (empty restores the module folder). Loaded
    // modules stay loaded; lookups after the switch go to the file in the new folder, so a
    // folder without the module gives null.
    static void SetModuleFolderForTests(const CWString& strFolder);
};
