#pragma once
// The native form of COM plug-ins (interface plug-ins and COM remote controls): a shared
// library ("*.so") loaded by its absolute path. Windows plug-in DLLs cannot load here; a
// plug-in is built against this header and the COM headers of platform/com, whose interfaces
// are plain virtual tables, so it needs no symbol of the program.
//
// Exports (C linkage):
//   HRESULT DllGetClassObject(const CLSID* pClsid, const IID* pIid, void** ppv);
//     The class factory (IClassFactory) of a class of the library.
//   HRESULT DllRegisterServer(const SComPluginRegistrar* pRegistrar);
//     Registers the library's classes and, for a self-registering plug-in, writes its
//     plug-in entries through the registrar. S_OK when done.
//   HRESULT DllCanUnloadNow();   (optional) S_OK when no object of the library lives.
//   void HalvoraPluginAttach(const SComPluginHost* pHost);   (optional) called once after the
//     library is loaded for its objects: the host's services, valid until it is unloaded.
//
// Objects: an interface plug-in's object answers IDispatch with "Init" (one VT_DISPATCH
// argument: the automation root) and may answer "Terminate". It may be a full in-place
// control (IOleObject, IOleInPlaceObject); otherwise the host shows it in a plain window.
// Strings the program hands out in VARIANTs and EXCEPINFOs belong to the program: a plug-in
// reads them and frees the VARIANTs it was given as results through the host's ReleaseVariant,
// never with an allocator of its own.
// Texts of the registrar are UTF-8 and NUL-terminated.

#include <cstdint>

#include "platform/com/ComTypes.h"
#include "platform/com/Forward.h"

extern "C" {

struct SComPluginRegistrar {
    // sizeof(SComPluginRegistrar) as the program knows it; a plug-in reads no field beyond.
    uint32_t cbSize;
    void* pContext;
    // The library's absolute path.
    const char* pszModulePath;
    // Enters a class of this library into the program's class table; 0 on failure.
    int (*RegisterClass)(void* pContext, const CLSID* pClsid);
    // Writes a value of the plug-in entry "Plugins\<category>\<name>"; 0 on failure.
    int (*SetEntryText)(void* pContext, const char* pszCategory, const char* pszName, const char* pszValue,
                        const char* pszText);
    int (*SetEntryInt)(void* pContext, const char* pszCategory, const char* pszName, const char* pszValue,
                       int32_t nValue);
};

struct SComPluginHost {
    uint32_t cbSize;
    // Frees what a VARIANT the program filled holds (texts, objects) and empties it.
    void (*ReleaseVariant)(VARIANT* pVariant);
};

typedef HRESULT (*PFN_DllGetClassObject)(const CLSID* pClsid, const IID* pIid, void** ppv);
typedef HRESULT (*PFN_DllRegisterServer)(const SComPluginRegistrar* pRegistrar);
typedef HRESULT (*PFN_DllCanUnloadNow)();
typedef void (*PFN_HalvoraPluginAttach)(const SComPluginHost* pHost);
}

inline constexpr char kDllGetClassObjectExport[] = "DllGetClassObject";
inline constexpr char kDllRegisterServerExport[] = "DllRegisterServer";
inline constexpr char kDllCanUnloadNowExport[] = "DllCanUnloadNow";
inline constexpr char kPluginAttachExport[] = "HalvoraPluginAttach";
