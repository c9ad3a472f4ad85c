/*
 * Opens the SDL library at run time and fills a table with the addresses of its functions, so
 * callers reach SDL through pointers. OpenSdlLibrary does one load into a table the caller gives
 * it. LoadSdlLibrary runs it once for the whole process and keeps the table, or the reason for
 * failure, in one shared static.
 */
#include "platform/window/sdl/SdlHandles.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// F is deduced from the table's member, so the address is cast to that slot's own type. Only the
// first failure is recorded: with HasClipboardText and SetWindowModalFor both absent, the message
// names SDL_HasClipboardText, which is taken earlier.
template <typename F>
void Take(void* pLibrary, const char* pszName, F& fn, const char*& pszMissing)
{
    fn = reinterpret_cast<F>(dlsym(pLibrary, pszName));
    if (!fn && !pszMissing)
        pszMissing = pszName;
}

struct SLoaded {
    std::once_flag once;
    SSdlApi api;
    bool bOk = false;
    CWString strError;
};

SLoaded& Loaded()
{
    static SLoaded s_loaded;
    return s_loaded;
}

} // namespace

bool OpenSdlLibrary(const char* pszLibrary, SSdlApi& api, CWString& strError)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
    // SDL's symbols from resolving those of libraries loaded afterwards.
    void* pLibrary = dlopen(pszLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!pLibrary) {
        // dlerror may return null, hence the fallback to the library's name.
        const char* pszReason = dlerror();
        strError = u"The SDL library could not be loaded: " + CWString::FromUtf8(pszReason ? pszReason : pszLibrary);
        return false;
    }
    const char* pszMissing = nullptr;
// The member's name and SDL's are one, so that a function cannot be taken into the wrong slot.
#define HV_TAKE_SDL(name) Take(pLibrary, "SDL_" #name, api.name, pszMissing)
    HV_TAKE_SDL(Init);
    HV_TAKE_SDL(Quit);
    HV_TAKE_SDL(SetHint);
    HV_TAKE_SDL(GetError);
    HV_TAKE_SDL(GetCurrentVideoDriver);
    HV_TAKE_SDL(GetNumVideoDisplays);
    HV_TAKE_SDL(GetDisplayBounds);
    HV_TAKE_SDL(GetDisplayUsableBounds);
    HV_TAKE_SDL(RegisterEvents);
    HV_TAKE_SDL(PushEvent);
    HV_TAKE_SDL(PollEvent);
    HV_TAKE_SDL(WaitEventTimeout);
    HV_TAKE_SDL(StartTextInput);
    HV_TAKE_SDL(GetKeyboardFocus);
    HV_TAKE_SDL(GetGlobalMouseState);
    HV_TAKE_SDL(SetClipboardText);
    HV_TAKE_SDL(HasClipboardText);
    HV_TAKE_SDL(GetNumDisplayModes);
    HV_TAKE_SDL(GetDisplayMode);
    HV_TAKE_SDL(GetCurrentDisplayMode);
    HV_TAKE_SDL(DisableScreenSaver);
    HV_TAKE_SDL(EnableScreenSaver);
    HV_TAKE_SDL(GetClipboardText);
    HV_TAKE_SDL(CreateSystemCursor);
    HV_TAKE_SDL(SetCursor);
    HV_TAKE_SDL(ShowCursor);
    HV_TAKE_SDL(FreeCursor);
    HV_TAKE_SDL(CreateColorCursor);
    HV_TAKE_SDL(CreateRGBSurfaceWithFormatFrom);
    HV_TAKE_SDL(FreeSurface);
    HV_TAKE_SDL(CreateWindow);
    HV_TAKE_SDL(DestroyWindow);
    HV_TAKE_SDL(GetWindowID);
    HV_TAKE_SDL(ShowWindow);
    HV_TAKE_SDL(HideWindow);
    HV_TAKE_SDL(SetWindowBordered);
    HV_TAKE_SDL(SetWindowPosition);
    HV_TAKE_SDL(SetWindowSize);
    HV_TAKE_SDL(SetWindowAlwaysOnTop);
    HV_TAKE_SDL(SetWindowTitle);
    HV_TAKE_SDL(GetWindowWMInfo);
    HV_TAKE_SDL(SetWindowOpacity);
    HV_TAKE_SDL(SetWindowModalFor);
    HV_TAKE_SDL(GetWindowSurface);
    HV_TAKE_SDL(UpdateWindowSurface);
    HV_TAKE_SDL(UpdateWindowSurfaceRects);
    HV_TAKE_SDL(LockSurface);
    HV_TAKE_SDL(UnlockSurface);
    HV_TAKE_SDL(ConvertPixels);
    // These two members are capitalised where SDL's names are not, so the macro would ask for the
    // wrong symbol.
    Take(pLibrary, "SDL_strdup", api.Strdup, pszMissing);
    Take(pLibrary, "SDL_free", api.Free, pszMissing);
#undef HV_TAKE_SDL
    if (!pszMissing)
        return true;
    strError = u"The SDL library " + CWString::FromUtf8(pszLibrary) + u" has no " + CWString::FromUtf8(pszMissing) +
               u": it is too old or not SDL2.";
    // Slots already filled point into the closed library, so the table must not be used after
    // false.
    dlclose(pLibrary);
    return false;
}

const SSdlApi* LoadSdlLibrary(CWString& strError)
{
    SLoaded& loaded = Loaded();
    // A failure is kept too: later calls get the same reason without another attempt.
    std::call_once(loaded.once,
                   [&loaded] { loaded.bOk = OpenSdlLibrary(kSdlLibraryName, loaded.api, loaded.strError); });
    if (loaded.bOk)
        return &loaded.api;
    strError = loaded.strError;
    return nullptr;
}
