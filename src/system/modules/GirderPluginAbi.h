#pragma once
// The native form of Girder remote-control plug-ins: a library exporting the "gir_*" functions
// below with C linkage. The host asks for API 1 (gir_requested_api), opens the library with the
// table of host functions (gir_open) and starts it; the library reports each button by calling
// the table's SendEvent with the event text, from any thread.
// Texts are narrow UTF-8 and NUL-terminated; every buffer the host hands over comes with its
// size in bytes, NUL included.
// Registration: the host writes the entry "Plugins\RemoteControl\<gir_name>" with
// "GirderPlugin" 1, "IVersion" 2 and "Filename" (the library's path).

#include <cstdint>

// The host functions a library may call. Slots the host does not serve answer 0 or do nothing.
struct SGirderHostFunctions {
    // sizeof(SGirderHostFunctions): a library checks it before using later slots.
    uint32_t cbSize;
    intptr_t (*apfnReservedA[11])(intptr_t, intptr_t, intptr_t, intptr_t);
    // Copies the NUL-terminated pszSource into pszTarget of cbTarget bytes (cut to fit); 1.
    int32_t (*pfnCopyText)(const char* pszSource, char* pszTarget, uint32_t cbTarget);
    intptr_t (*apfnReservedB[5])(intptr_t, intptr_t, intptr_t, intptr_t);
    // Answers 0.0.
    double (*pfnGetDouble)(intptr_t, intptr_t);
    intptr_t (*apfnReservedC[6])(intptr_t, intptr_t, intptr_t, intptr_t);
    // A button: the event text; 1.
    int32_t (*pfnSendEvent)(const char* pszEvent);
    intptr_t (*apfnReservedD[2])(intptr_t, intptr_t, intptr_t, intptr_t);
};

inline constexpr int32_t kGirderHostApi = 1;
inline constexpr uint32_t kGirderTextBytes = 255;

using PFN_gir_requested_api = int32_t (*)(int32_t nMaxApi);
using PFN_gir_open = int32_t (*)(int32_t nMajor, int32_t nMinor, int32_t nApi, SGirderHostFunctions* pHost);
using PFN_gir_devicenum = int32_t (*)();
using PFN_gir_config = void (*)();
using PFN_gir_close = int32_t (*)();
using PFN_gir_start = int32_t (*)();
// Non-zero when the library is ready to stop; nRemainingMs is how long the host still waits.
using PFN_gir_info = int32_t (*)(int32_t nMessage, int32_t nRemainingMs, int32_t nReserved);
using PFN_gir_stop = int32_t (*)();
// Writes a NUL-terminated text into pszBuffer of cbBuffer bytes.
using PFN_gir_text = void (*)(char* pszBuffer, int32_t cbBuffer);
// 1 when the two event texts are the same button.
using PFN_gir_compare = int32_t (*)(const char* pszFirst, const char* pszSecond);
