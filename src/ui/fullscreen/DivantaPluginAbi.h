#pragma once
// The binary interface of full-screen (Divanta) plug-ins: a shared library registered in the
// plug-in category "Divanta" with its "Path", built against this header and the COM types of
// platform/com only, so it needs no symbol of the program.
//
// Exports (C linkage):
//   IDivantaPlugin* GetDivantaPlugin(int nIndex, void* pTheme);
//     The plug-in objects of the library for 0, 1, 2 ... and null after the last; pTheme is
//     the interface's host object, passed through as the plug-ins' context.
//   void HalvoraDivantaAttach(const SDivantaPluginHost* pHost);   (optional) called once after
//     the library is loaded: the one allocator of the texts a plug-in hands back.
//
// Objects: the table's order is binding. g++ gives a virtual destructor two slots, so the
// first slot, where the table has the deleting destructor, is an explicit Destroy(flags): with
// bit 0 set the object deletes itself. Texts a plug-in returns are BSTRs made with the host's
// AllocString; the program frees them. Addresses written as text are hexadecimal ("%p", 64-bit).

#include <cstdint>

#include "platform/com/ComTypes.h"

typedef OLECHAR* BSTR;

inline constexpr int kDivantaPluginType = 26;
inline constexpr char kGetDivantaPluginExport[] = "GetDivantaPlugin";
inline constexpr char kDivantaAttachExport[] = "HalvoraDivantaAttach";

class IDivantaPlugin {
public:
    virtual void Destroy(int nFlags) = 0;
    virtual int GetType() = 0;
    virtual int Reserved() = 0;
    // A BSTR from the host's allocator, or null.
    virtual BSTR GetProperty(const char16_t* pszName, const char16_t* pszArgument) = 0;
    // 0 when the command was not handled.
    virtual int DoCommand(const char16_t* pszCommand, const char16_t* pszArgument) = 0;

protected:
    ~IDivantaPlugin() = default;
};

// What a plug-in fills its buttons through: it gets the address as "%p" text with the request
// "Button Configuration" and calls it during that request only.
class IDivantaButtonSink {
public:
    virtual int ClearButtons() = 0;
    virtual int AddDefaultButtons() = 0;
    virtual int Reserved() = 0;
    virtual int AddButton(const char16_t* pszName, const char16_t* pszValue, int bSelect) = 0;

protected:
    ~IDivantaButtonSink() = default;
};

extern "C" {
struct SDivantaPluginHost {
    // sizeof(SDivantaPluginHost) as the program knows it; a plug-in reads no field beyond.
    uint32_t cbSize;
    BSTR (*AllocString)(const char16_t* psz);
};

typedef IDivantaPlugin* (*PFN_GetDivantaPlugin)(int nIndex, void* pTheme);
typedef void (*PFN_HalvoraDivantaAttach)(const SDivantaPluginHost* pHost);
}
