#pragma once
// Girder remote-control plug-ins (GirderPluginAbi.h): a library is loaded into its holder and
// opened with our host functions, then started, stopped and configured; its button events go,
// as copies, to the event window as the registered message "RC Command Code" (wParam: a
// std::string* the receiver deletes; lParam: the milliseconds since the previous event).
// Each holder keeps its own entry points, so registering another library never redirects the
// running one; the event window and the time of the last event are the process's (one Girder
// plug-in runs at a time).
// Thread: the UI thread; libraries send events from any thread.

#include <memory>

#include "core/WString.h"
#include "platform/window/WinUser.h"
#include "system/modules/GirderPluginAbi.h"
#include "system/modules/LibraryHandle.h"

inline constexpr char16_t kRemoteCommandCodeMessage[] = u"RC Command Code";
inline constexpr char16_t kGirderWebAddress[] = u"https://www.promixis.com/";

class GirderLibrary {
public:
    GirderLibrary();
    ~GirderLibrary();
    GirderLibrary(const GirderLibrary&) = delete;
    GirderLibrary& operator=(const GirderLibrary&) = delete;

    bool IsLoaded() const { return m_library.IsLoaded(); }
    bool IsStarted() const { return m_bStarted; }
    bool HasConfig() const { return m_pfnConfig != nullptr; }
    void Free();

private:
    friend int LoadGirderPlugin(GirderLibrary&, const CWString&, HWND);
    friend int StartGirderPlugin(GirderLibrary&, int&, CWString&);
    friend void StopGirderPlugin(GirderLibrary&);
    friend void ConfigureGirderPlugin(GirderLibrary&);
    friend int GirderCompareCodes(const GirderLibrary&, const CWString&, const CWString&);
    friend int RegisterGirderPlugin(GirderLibrary&, const CWString&);
    void ClearEntryPoints();

    CLibraryHandle m_library;
    bool m_bStarted = false;
    SGirderHostFunctions m_host{};
    PFN_gir_open m_pfnOpen = nullptr;
    PFN_gir_requested_api m_pfnRequestedApi = nullptr;
    PFN_gir_devicenum m_pfnDeviceNum = nullptr;
    PFN_gir_config m_pfnConfig = nullptr;
    PFN_gir_close m_pfnClose = nullptr;
    PFN_gir_start m_pfnStart = nullptr;
    PFN_gir_info m_pfnInfo = nullptr;
    PFN_gir_stop m_pfnStop = nullptr;
    PFN_gir_text m_pfnName = nullptr;
    PFN_gir_text m_pfnDescription = nullptr;
    PFN_gir_text m_pfnVersion = nullptr;
    PFN_gir_compare m_pfnCompare = nullptr;
};

// Loads the library (unless the holder has one), opens it and makes hWindow the event target;
// 1 only when it takes API 1, opens, and has every required entry point.
int LoadGirderPlugin(GirderLibrary& library, const CWString& strPath, HWND hWindow);
// 1 when gir_start answered 1; else nCode 1 and the text "Failed to start Girder Plugin\n".
int StartGirderPlugin(GirderLibrary& library, int& nCode, CWString& strText);
// Waits up to 5 s (500 ms at a time) for the library to be ready, then stops and closes it.
void StopGirderPlugin(GirderLibrary& library);
// Opens the library's settings; a started library is stopped around it.
void ConfigureGirderPlugin(GirderLibrary& library);
// Whether two event texts are the same button: the library's comparison, or equal texts.
int GirderCompareCodes(const GirderLibrary& library, const CWString& strFirst, const CWString& strSecond);
// Loads the library and writes its entry under "Plugins\RemoteControl"; 1 when written.
int RegisterGirderPlugin(GirderLibrary& library, const CWString& strPath);
// The event function libraries call; 1.
int32_t GirderSendEvent(const char* pszEvent);
UINT GetRemoteCommandCodeMessage();
