/*
 * Drives Girder libraries through entry points looked up by name and kept in a GirderLibrary.
 * Loading fills the table of host callbacks, resolves the entry points and opens the library;
 * starting, stopping, configuring and comparing then go through the stored pointers. Events run
 * the other way: the library calls GirderSendEvent, which posts a copy of the text to the window
 * set by the latest load. That callback is given no holder, which is why the window and the event
 * clock are shared by the whole process. A started library should pass through StopGirderPlugin
 * before Free, which only unloads.
 */
#include "automation/plugins/GirderHost.h"

#include <atomic>
#include <cstring>
#include <string>

#include "automation/plugins/RemoteMappings.h"
#include "platform/base/Time.h"
#include "platform/window/Message.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

constexpr int32_t kGirderMajor = 3;
constexpr int32_t kGirderMinor = 2;
constexpr int32_t kGirderInfoStop = 1;
constexpr int32_t kGirderStopWaitMs = 5000;
constexpr int32_t kGirderStopStepMs = 500;

// The process's event target and the time of the last event: libraries call without a holder.
std::atomic<HWND> g_hEventWindow{nullptr};
std::atomic<DWORD> g_nLastEventTick{0};
// Tells "no event yet" apart from a last tick of 0, which is a valid tick count.
std::atomic<bool> g_bHadEvent{false};

intptr_t ReturnZero(intptr_t, intptr_t, intptr_t, intptr_t)
{
    return 0;
}

// cbTarget counts the terminator: with 4 bytes, "Girder" is copied as "Gir" and a zero. A null
// source gives an empty text, and the answer is 1 even when there is no room to write.
int32_t CopyText(const char* pszSource, char* pszTarget, uint32_t cbTarget)
{
    if (!pszTarget || cbTarget == 0)
        return 1;
    const size_t cb = pszSource ? strnlen(pszSource, cbTarget - 1) : 0;
    if (cb)
        std::memcpy(pszTarget, pszSource, cb);
    pszTarget[cb] = 0;
    return 1;
}

double ReturnZeroDouble(intptr_t, intptr_t)
{
    return 0.0;
}

template <typename TFunction>
TFunction Entry(const CLibraryHandle& library, const char16_t* pszName)
{
    return reinterpret_cast<TFunction>(library.GetProc(pszName));
}

// A library's text: a buffer of 255 bytes, ended for it.
CWString ReadText(PFN_gir_text pfnText)
{
    // One byte longer than the size told to the library, so the terminator set below is in bounds
    // even when the library fills its whole share. The zeroed buffer gives an empty text when the
    // function is missing.
    char szText[kGirderTextBytes + 1] = {};
    if (pfnText)
        pfnText(szText, static_cast<int32_t>(kGirderTextBytes));
    szText[kGirderTextBytes] = 0;
    return CWString::FromUtf8(szText);
}

bool IsXmlEvent(const CWString& strCode)
{
    return strCode.IsNotEmpty() && strCode.FindNoCase(u"xml") >= 0;
}

} // namespace

GirderLibrary::GirderLibrary() = default;

GirderLibrary::~GirderLibrary()
{
    Free();
}

void GirderLibrary::Free()
{
    // The pointers lead into the library's code, so they are cleared before it is unloaded.
    ClearEntryPoints();
    m_bStarted = false;
    m_library.Free();
}

void GirderLibrary::ClearEntryPoints()
{
    m_pfnOpen = nullptr;
    m_pfnRequestedApi = nullptr;
    m_pfnDeviceNum = nullptr;
    m_pfnConfig = nullptr;
    m_pfnClose = nullptr;
    m_pfnStart = nullptr;
    m_pfnInfo = nullptr;
    m_pfnStop = nullptr;
    m_pfnName = nullptr;
    m_pfnDescription = nullptr;
    m_pfnVersion = nullptr;
    m_pfnCompare = nullptr;
}

UINT GetRemoteCommandCodeMessage()
{
    static const UINT s_nMessage = RegisterWindowMessageW(kRemoteCommandCodeMessage);
    return s_nMessage;
}

int32_t GirderSendEvent(const char* pszEvent)
{
    const DWORD nNow = GetTickCount();
    // Exchanged in one step, so two events arriving together on different threads do not measure
    // from the same predecessor.
    const DWORD nLast = g_nLastEventTick.exchange(nNow);
    const bool bHadEvent = g_bHadEvent.exchange(true);
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFF00 to 0x00000100
    // gives 0x200, or 512 ms.
    const int nElapsed = bHadEvent ? static_cast<int>(nNow - nLast) : 0;
    // No window: a null target would make it a message of the library's own thread.
    const HWND hWindow = g_hEventWindow.load();
    // The post outlives this call while the library's text may not, hence the copy. It belongs to
    // the receiver only once the post succeeds; otherwise it is deleted here.
    auto* pCopy = new std::string(pszEvent ? pszEvent : "");
    if (!hWindow || !PostMessageW(hWindow, GetRemoteCommandCodeMessage(), reinterpret_cast<WPARAM>(pCopy), nElapsed))
        delete pCopy;
    return 1;
}

int LoadGirderPlugin(GirderLibrary& library, const CWString& strPath, HWND hWindow)
{
    // A holder that already has a library keeps it, and strPath then serves only the log line.
    if (!library.m_library.IsLoaded() && !library.m_library.Load(strPath))
        return 0;
    // Set before the library is opened, so an event sent from within gir_open already finds its
    // window.
    g_hEventWindow = hWindow;
    SGirderHostFunctions& host = library.m_host;
    // The table is a member of the holder because gir_open receives its address and the library
    // may call through it later.
    host = SGirderHostFunctions{};
    host.cbSize = sizeof(SGirderHostFunctions);
    // Reserved slots get a function answering 0, so a library that calls one does not jump through
    // a null pointer.
    for (auto& pfn : host.apfnReservedA)
        pfn = &ReturnZero;
    for (auto& pfn : host.apfnReservedB)
        pfn = &ReturnZero;
    for (auto& pfn : host.apfnReservedC)
        pfn = &ReturnZero;
    for (auto& pfn : host.apfnReservedD)
        pfn = &ReturnZero;
    host.pfnCopyText = &CopyText;
    host.pfnGetDouble = &ReturnZeroDouble;
    host.pfnSendEvent = &GirderSendEvent;

    const CLibraryHandle& handle = library.m_library;
    library.m_pfnOpen = Entry<PFN_gir_open>(handle, u"gir_open");
    library.m_pfnRequestedApi = Entry<PFN_gir_requested_api>(handle, u"gir_requested_api");
    library.m_pfnDeviceNum = Entry<PFN_gir_devicenum>(handle, u"gir_devicenum");
    library.m_pfnConfig = Entry<PFN_gir_config>(handle, u"gir_config");
    library.m_pfnClose = Entry<PFN_gir_close>(handle, u"gir_close");
    library.m_pfnStart = Entry<PFN_gir_start>(handle, u"gir_start");
    library.m_pfnInfo = Entry<PFN_gir_info>(handle, u"gir_info");
    library.m_pfnStop = Entry<PFN_gir_stop>(handle, u"gir_stop");
    library.m_pfnName = Entry<PFN_gir_text>(handle, u"gir_name");
    library.m_pfnDescription = Entry<PFN_gir_text>(handle, u"gir_description");
    library.m_pfnVersion = Entry<PFN_gir_text>(handle, u"gir_version");
    library.m_pfnCompare = Entry<PFN_gir_compare>(handle, u"gir_compare");

    // The fallback value only feeds the log; a library without gir_requested_api is still refused
    // by the pointer test below.
    const int32_t nApi = library.m_pfnRequestedApi ? library.m_pfnRequestedApi(kGirderHostApi) : kGirderHostApi;
    const int32_t nOpened = library.m_pfnOpen ? library.m_pfnOpen(kGirderMajor, kGirderMinor, 9, &library.m_host) : 0;
    // The settings, info and compare functions are optional; their users test the pointers
    // themselves.
    const bool bComplete = library.m_pfnDeviceNum && library.m_pfnClose && library.m_pfnStart && library.m_pfnStop &&
                           library.m_pfnName && library.m_pfnDescription && library.m_pfnVersion;
    if (nOpened == 1 && library.m_pfnRequestedApi && nApi == kGirderHostApi && bComplete)
        return 1;
    // A refused library stays loaded in the holder until Free.
    LogLine(eLogGeneral, u"LoadGirderPlugin", u"Refused %s (api %d, open %d)", strPath, nApi, nOpened);
    return 0;
}

int StartGirderPlugin(GirderLibrary& library, int& nCode, CWString& strText)
{
    nCode = 0;
    // Only the answer 1 counts as started; strText is left alone on success.
    library.m_bStarted = library.m_pfnStart && library.m_pfnStart() == 1;
    if (library.m_bStarted)
        return 1;
    nCode = 1;
    strText = Translate(u"Failed to start Girder Plugin\n");
    return 0;
}

void StopGirderPlugin(GirderLibrary& library)
{
    if (library.m_pfnInfo) {
        int32_t nRemaining = kGirderStopWaitMs;
        // The library is told the time left: 5000, 4500 and so on down to 0, at most eleven
        // questions with ten sleeps between them. A nonzero answer ends the wait early. The
        // calling thread is blocked meanwhile.
        while (library.m_pfnInfo(kGirderInfoStop, nRemaining, 0) == 0 && nRemaining > 0) {
            Sleep(kGirderStopStepMs);
            nRemaining -= kGirderStopStepMs;
        }
    }
    if (library.m_pfnStop)
        (void)library.m_pfnStop();
    if (library.m_pfnClose)
        (void)library.m_pfnClose();
    library.m_bStarted = false;
}

void ConfigureGirderPlugin(GirderLibrary& library)
{
    if (!library.m_pfnConfig)
        return;
    // Remembered so that an idle library is not started by a visit to its settings. After the
    // restart m_bStarted reflects the new answer, which may be a failure.
    const bool bStarted = library.m_bStarted;
    if (bStarted && library.m_pfnStop)
        (void)library.m_pfnStop();
    library.m_pfnConfig();
    if (bStarted && library.m_pfnStart)
        library.m_bStarted = library.m_pfnStart() == 1;
}

int GirderCompareCodes(const GirderLibrary& library, const CWString& strFirst, const CWString& strSecond)
{
    if (!library.m_pfnCompare)
        return strFirst == strSecond ? 1 : 0;
    // An XML event and a plain code are different buttons; the library is asked only about two
    // texts of the same kind.
    if (IsXmlEvent(strFirst) != IsXmlEvent(strSecond))
        return 0;
    return library.m_pfnCompare(strFirst.ToUtf8().c_str(), strSecond.ToUtf8().c_str()) == 1 ? 1 : 0;
}

int RegisterGirderPlugin(GirderLibrary& library, const CWString& strPath)
{
    // Passing the current event window on leaves the events of a running plug-in where they were
    // going. Success also guarantees that the name and version functions below exist.
    if (!LoadGirderPlugin(library, strPath, g_hEventWindow.load()))
        return 0;
    (void)library.m_pfnDeviceNum();
    const CWString strName = ReadText(library.m_pfnName);
    (void)ReadText(library.m_pfnDescription);
    const CWString strVersion = ReadText(library.m_pfnVersion);
    // The name becomes one key below the category: no separator may lead elsewhere.
    if (strName.IsEmpty() || strName.Find(u'\\') >= 0 || strName.Find(u'/') >= 0) {
        LogLine(eLogGeneral, u"RegisterGirderPlugin", u"Refused %s: its name cannot be a key", strPath);
        return 0;
    }
    CSettingsKey key;
    if (!OpenSettingsKey(CWString(kRemoteControlKey) + u"\\" + strName, key, kSettingsCreate))
        return 0;
    key.WriteInt(u"GirderPlugin", 1);
    key.WriteInt(u"IVersion", 2);
    key.WriteString(u"Company", u"Girder");
    key.WriteString(u"Version", strVersion);
    key.WriteString(u"URL", kGirderWebAddress);
    key.WriteString(u"Copyright", u"Plugin Author");
    key.WriteString(u"Filename", strPath);
    key.WriteInt(u"Configurable", 1);
    return 1;
}
