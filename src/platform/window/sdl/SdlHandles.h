#pragma once
// The SDL2 library, loaded when a display is wanted rather than linked: SDL brings some forty
// libraries of its own (sound, codecs, Wayland ...) that a start without a display should not
// pay for. SDL's headers give the types and constants; its functions come from this table.
// Thread: any. The library is loaded once and stays for the life of the process.

#include <SDL.h>

#include "core/WString.h"

struct SDL_SysWMinfo;

constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

// SDL's functions that the display backend (and its tests) call, named without "SDL_".
struct SSdlApi {
    decltype(&SDL_Init) Init = nullptr;
    decltype(&SDL_Quit) Quit = nullptr;
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
    decltype(&SDL_GetNumVideoDisplays) GetNumVideoDisplays = nullptr;
    decltype(&SDL_GetDisplayBounds) GetDisplayBounds = nullptr;
    decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds = nullptr;
    decltype(&SDL_GetNumDisplayModes) GetNumDisplayModes = nullptr;
    decltype(&SDL_GetDisplayMode) GetDisplayMode = nullptr;
    decltype(&SDL_GetCurrentDisplayMode) GetCurrentDisplayMode = nullptr;
    decltype(&SDL_DisableScreenSaver) DisableScreenSaver = nullptr;
    decltype(&SDL_EnableScreenSaver) EnableScreenSaver = nullptr;
    decltype(&SDL_RegisterEvents) RegisterEvents = nullptr;
    decltype(&SDL_PushEvent) PushEvent = nullptr;
    decltype(&SDL_PollEvent) PollEvent = nullptr;
    decltype(&SDL_WaitEventTimeout) WaitEventTimeout = nullptr;
    decltype(&SDL_StartTextInput) StartTextInput = nullptr;
    decltype(&SDL_GetKeyboardFocus) GetKeyboardFocus = nullptr;
    decltype(&SDL_GetGlobalMouseState) GetGlobalMouseState = nullptr;
    decltype(&SDL_SetClipboardText) SetClipboardText = nullptr;
    decltype(&SDL_HasClipboardText) HasClipboardText = nullptr;
    decltype(&SDL_GetClipboardText) GetClipboardText = nullptr;
    decltype(&SDL_CreateSystemCursor) CreateSystemCursor = nullptr;
    decltype(&SDL_SetCursor) SetCursor = nullptr;
    decltype(&SDL_ShowCursor) ShowCursor = nullptr;
    decltype(&SDL_FreeCursor) FreeCursor = nullptr;
    decltype(&SDL_CreateColorCursor) CreateColorCursor = nullptr;
    decltype(&SDL_CreateRGBSurfaceWithFormatFrom) CreateRGBSurfaceWithFormatFrom = nullptr;
    decltype(&SDL_FreeSurface) FreeSurface = nullptr;
    decltype(&SDL_CreateWindow) CreateWindow = nullptr;
    decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
    decltype(&SDL_GetWindowID) GetWindowID = nullptr;
    decltype(&SDL_ShowWindow) ShowWindow = nullptr;
    decltype(&SDL_HideWindow) HideWindow = nullptr;
    decltype(&SDL_SetWindowBordered) SetWindowBordered = nullptr;
    decltype(&SDL_SetWindowPosition) SetWindowPosition = nullptr;
    decltype(&SDL_SetWindowSize) SetWindowSize = nullptr;
    decltype(&SDL_SetWindowAlwaysOnTop) SetWindowAlwaysOnTop = nullptr;
    decltype(&SDL_SetWindowTitle) SetWindowTitle = nullptr;
    SDL_bool (*GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
    decltype(&SDL_SetWindowOpacity) SetWindowOpacity = nullptr;
    decltype(&SDL_SetWindowModalFor) SetWindowModalFor = nullptr;
    decltype(&SDL_GetWindowSurface) GetWindowSurface = nullptr;
    decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface = nullptr;
    decltype(&SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects = nullptr;
    decltype(&SDL_LockSurface) LockSurface = nullptr;
    decltype(&SDL_UnlockSurface) UnlockSurface = nullptr;
    decltype(&SDL_ConvertPixels) ConvertPixels = nullptr;
    decltype(&SDL_strdup) Strdup = nullptr;
    decltype(&SDL_free) Free = nullptr;
};

// Opens pszLibrary and takes every function of the table from it; false with the reason (the
// library that cannot be opened, or the first function it lacks). The library stays open.
bool OpenSdlLibrary(const char* pszLibrary, SSdlApi& api, CWString& strError);

// SDL's table from kSdlLibraryName, loaded by the first call (later and concurrent calls wait
// for it and get its outcome); null with the reason when it cannot be loaded. Loaded on the
// way to the first window, not ahead of it on a thread: the steps it could overlap load their
// own libraries, and the loader does one load at a time.
const SSdlApi* LoadSdlLibrary(CWString& strError);
