#pragma once
// The native forms of input and DSP plug-ins, as Linux libraries with C exports:
// - our own input source: "GetInputSource" returns an IInputSource the caller deletes;
// - classic-player input modules: "winampGetInModule2" returns an SClassicInputModule;
// - classic-player DSP plug-ins: "winampDSPGetHeader2" returns an SClassicDspHeader;
// - classic-player visualisations export "winampVisGetHeader" (not supported);
// - our own DSP plug-ins export "GetDSPPlugin".
// Narrow texts are UTF-8; UTF-16 texts are written into the caller's buffer of the given size
// in units, NUL included. The structures belong to the plug-in; the host never frees them.
// Window handles are the plug-in's own to use or ignore: the host runs plug-ins in a helper
// process and passes none.

#include <cstdint>

// An input source of ours.
struct IInputSource {
    // Deletes the object (bFree 1).
    virtual void Delete(int32_t bFree) = 0;
    // Queries and commands: 3 and 4 ask whether an About and a configuration dialog exist
    // (1 = yes); 0 and 1 show them (0 = shown).
    virtual int32_t Command(int32_t nCode, void* hWindow, intptr_t nExtra) = 0;
    // Writes text nIndex (2 the name, 4 the file types, 25 the interface version) into the
    // buffer; 0 when written.
    virtual int32_t GetText(int32_t nIndex, char16_t* pszBuffer, uint32_t cchBuffer) = 0;
};

inline constexpr int32_t kInputSourceTextName = 2;
inline constexpr int32_t kInputSourceTextTypes = 4;
inline constexpr int32_t kInputSourceTextVersion = 25;
inline constexpr int32_t kInputSourceShowAbout = 0;
inline constexpr int32_t kInputSourceShowConfig = 1;
inline constexpr int32_t kInputSourceHasAbout = 3;
inline constexpr int32_t kInputSourceHasConfig = 4;
inline constexpr uint32_t kInputSourceTextUnits = 65537;

// A classic-player input module.
struct SClassicInputModule {
    int32_t nVersion;
    const char* pszDescription;
    void* hMainWindow;
    void* hDllInstance;
    // Pairs of NUL-terminated texts: an extension list ("mp3;mp2"), then the file type's
    // description; an empty text ends the run.
    const char* pszFileExtensions;
    int32_t bSeekable;
    int32_t bUsesOutput;
    void (*pfnConfig)(void* hParent);
    void (*pfnAbout)(void* hParent);
    void (*pfnInit)();
    void (*pfnQuit)();
};

struct SClassicDspModule {
    const char* pszDescription;
    void* hParent;
    void* hDllInstance;
    void (*pfnConfig)(SClassicDspModule* pModule);
};

// A classic-player DSP plug-in's header.
struct SClassicDspHeader {
    int32_t nVersion;
    const char* pszDescription;
    SClassicDspModule* (*pfnGetModule)(int32_t nIndex);
};

using PFN_GetInputSource = IInputSource* (*)();
using PFN_winampGetInModule2 = SClassicInputModule* (*)();
using PFN_winampDSPGetHeader2 = SClassicDspHeader* (*)();
