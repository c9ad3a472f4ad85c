#pragma once
// What the browser engine module (HVWebEngine.so, platform/browser/engine) offers the program:
// pages behind IWebPageBackend, made through the module's one entry point. The program loads
// the module on first use, so that WebKit and GTK (and the threads they start as they load)
// come into the process only when a page is shown. Private to platform/browser.
// Thread: as CWebPage.

#include <functional>
#include <string>
#include <vector>

#include "platform/browser/WebPage.h"

class IWebPageBackend {
public:
    virtual ~IWebPageBackend() = default;
    virtual void Navigate(const CWString& strUrl) = 0;
    virtual void Reload() = 0;
    virtual void Stop() = 0;
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual CWString GetLocation() const = 0;
    virtual CWString GetTitle() const = 0;
    virtual void Resize(int nWidth, int nHeight) = 0;
    virtual void SetContextMenu(bool bAllowed) = 0;
    virtual void SetScrollBars(bool bShown) = 0;
    virtual void SetUserAgent(const CWString& strUserAgent) = 0;
    virtual bool CopyFrame(SWebFrame& frame) const = 0;
    virtual void MouseButton(int x, int y, int nButton, bool bDown, int nClickCount) = 0;
    virtual void MouseMove(int x, int y) = 0;
    virtual void Wheel(int x, int y, int nDeltaX, int nDeltaY) = 0;
    virtual void Key(unsigned nKeySym, const std::string& strText, bool bDown) = 0;
    virtual void TypeCharacter(char32_t ch) = 0;
    virtual void RunScript(const CWString& strScript, std::function<void(const CWString&)> fnAnswer) = 0;
};

inline constexpr int kWebEngineEntryVersion = 3;
inline constexpr const char* kWebEngineModuleName = "HVWebEngine.so";
inline constexpr const char* kWebEngineEntryName = "HvWebEngineEntry";

struct SWebEngineEntry {
    int nVersion;
    // Starts the browser thread on first call; false with the reason when GTK cannot run.
    bool (*pfnStart)(std::string* pstrWhy);
    // A new blank page (the caller owns it); null when the engine is not running. The poster
    // is never empty.
    IWebPageBackend* (*pfnCreatePage)(IWebPageEvents* pEvents, const SWebPageOptions& options, FWebTaskPoster fnPoster);
    // The process is ending: pages closed from now on are stopped and left to the exit.
    void (*pfnPrepareForExit)();
    // Deletes the named cookies of the host (as CWebPage::DeleteCookies); fnDone runs on the
    // browser thread and is never empty.
    void (*pfnDeleteCookies)(const std::string& strHost, const std::vector<std::string>& astrNames,
                             std::function<void(int)> fnDone);
};
using FWebEngineEntry = const SWebEngineEntry* (*)();
