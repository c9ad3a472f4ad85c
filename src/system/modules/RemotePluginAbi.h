#pragma once
// The native form of COM remote-control plug-ins: a library built against ComPluginAbi.h whose
// class answers the control interface below under the id its entry names ("IID"), and offers
// a connection point (IConnectionPointContainer) for the event interface its entry names
// ("EIID"). Its entry "Plugins\RemoteControl\<name>" holds "IVersion" 2, "CLSID", "IID",
// "EIID", "Path", "Configurable" and the texts of its page.
// The plug-in calls OnCode for every button it sees, from any thread: the host takes the code
// as a copy and handles it on its own thread.
// Texts are UTF-16 and NUL-terminated; the error text of Start is written into the caller's
// buffer of cchError characters, NUL included.

#include <cstdint>

#include "platform/com/Unknown.h"

// The ids of the two interfaces as we define them; a plug-in's entry may name others for the
// same layouts.
inline constexpr IID IID_IRemotePlugin = {0x6B0E3C52, 0x8D2A, 0x4F17, {0xA4, 0x3E, 0x19, 0x7C, 0x5D, 0x20, 0x8B, 0x61}};
inline constexpr IID IID_IRemotePluginEvents = {
    0x6B0E3C53, 0x8D2A, 0x4F17, {0xA4, 0x3E, 0x19, 0x7C, 0x5D, 0x20, 0x8B, 0x61}};

struct IRemotePlugin : IUnknown {
    static constexpr const IID& kIid = IID_IRemotePlugin;
    using TBase = IUnknown;

    // 0 when started; else the error code (*pnError) and a text.
    virtual HRESULT Start(int32_t* pnError, char16_t* pszError, uint32_t cchError) = 0;
    virtual HRESULT Stop() = 0;
    // Opens the plug-in's own settings.
    virtual HRESULT Configure() = 0;
};

struct IRemotePluginEvents : IUnknown {
    static constexpr const IID& kIid = IID_IRemotePluginEvents;
    using TBase = IUnknown;

    // A button: its code text and the milliseconds since the plug-in's previous code.
    virtual HRESULT OnCode(const char16_t* pszCode, int32_t nElapsedMs) = 0;
};

inline constexpr char16_t kRemoteControlCategory[] = u"RemoteControl";
inline constexpr int kRemotePluginVersion = 2;
