#pragma once
// COM classes of plug-ins, registered when first needed. The class table lives in the
// settings store ("Classes\CLSID\{...}\InprocServer32" or "\LocalServer32", its default value
// the module's absolute path). Before a plug-in's object is made, EnsureComClassRegistered
// checks that the class is registered for exactly the module the plug-in names (the same file
// by device and inode: a symbolic link to it counts, "a.so" and "A.so" are different files)
// and runs the module's own registration when it is not. A lock per class ("Vantrel Shared
// COM Control Lock {...}", a flock in the runtime folder) keeps other processes and threads
// from registering and creating the same class at once; it is handed back to the caller, who
// lets it go once the object exists.
// Modules load by absolute path, never through the working directory, which is left alone.
// A registered class becomes creatable in this process (CoCreateInstance, the control host)
// through ActivateRegisteredClass; FreeUnusedPluginLibraries unloads modules that say they
// hold no object.
// Thread: the UI thread (the lock serialises with other threads and processes).

#include "core/WString.h"
#include "platform/com/ClassFactory.h"
#include "system/threads/NamedMutex.h"

inline constexpr int kComClassLockWaitMs = 10000;

// "{XXXXXXXX-...}", upper-case hexadecimal.
CWString GetClassIdText(REFCLSID clsid);
// "Vantrel Shared COM Control Lock {...}".
CWString GetComClassLockName(REFCLSID clsid);

// The module the class is registered to; empty when none.
CWString GetRegisteredServerPath(bool bLocalServer, REFCLSID clsid);
bool SetRegisteredServerPath(bool bLocalServer, REFCLSID clsid, const CWString& strPath);

// Loads the library by its absolute path and calls its "DllRegisterServer"; 1 when it
// answered S_OK. A relative path is refused.
int RegisterComDll(const CWString& strPath);

// 1 when the class is registered for the module at strPath (registering it when needed);
// 0 when the lock was not had within 10 s or the module still is not registered. The held
// lock stays in the caller's slot either way. An empty path gives 1 and takes no lock.
int EnsureComClassRegistered(bool bLocalServer, CNamedMutex& lock, const CWString& strPath, REFCLSID clsid);

// Makes the registered class creatable in this process: loads its module and registers a
// factory for it (an object that is no in-place control is shown in a plain window of ours).
// True when the class can be created.
bool ActivateRegisteredClass(REFCLSID clsid);

// EnsureComClassRegistered, activation, then CoCreateInstance; the lock is released and the
// slot cleared. 1 when the object was made.
int CreateRegisteredInstance(const CWString& strPath, void** ppv, REFCLSID clsid, REFIID riid, CNamedMutex& lock);

// Unloads the plug-in modules whose "DllCanUnloadNow" answers S_OK, revoking their classes.
void FreeUnusedPluginLibraries();
// The plug-in modules loaded now (tests).
int GetLoadedPluginLibraryCount();
