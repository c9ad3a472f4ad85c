#pragma once
// CWebPage: one web page rendered off screen by the engine (WebKitGTK), the façade that the
// embedded browser window draws and steers. The engine lives in a module of its own
// (HVWebEngine.so in the program's folder, loaded on first use) and runs on a browser thread
// that owns GTK; the page posts its events to its owner through the poster (the UI thread by
// default), copies each painted frame where the owner can take it, and carries the owner's
// navigation decisions back to the engine. Script errors never open a dialog, nor do the
// page's own alert, confirm and prompt calls: they are reported as events. A page gets the
// automation object as window.external only when its address is a file: address under one of
// the folders the owner names (the program's own data pages).
// Thread: every method on the owner's thread; events arrive there through the poster.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/WString.h"

// What a page tells its owner. The defaults do nothing and let every navigation go ahead.
class IWebPageEvents {
public:
    virtual ~IWebPageEvents() = default;

    // A navigation the page is about to make (a link, a script, a form, Navigate itself); true
    // cancels it. Post data is the request body as text, empty without one.
    virtual bool OnBeforeNavigate(const CWString& strUrl, const CWString& strPostData, bool bTopLevel)
    {
        (void)strUrl, (void)strPostData, (void)bTopLevel;
        return false;
    }
    virtual void OnNavigateComplete(const CWString& strUrl) { (void)strUrl; }
    virtual void OnDocumentComplete(const CWString& strUrl) { (void)strUrl; }
    // The page loaded its resources (the document is there to be hooked).
    virtual void OnDownloadComplete() {}
    // A failed navigation: an HTTP status of 400 or more, or a network failure (status 0).
    virtual void OnNavigateError(const CWString& strUrl, int nStatus) { (void)strUrl, (void)nStatus; }
    virtual void OnTitleChange(const CWString& strTitle) { (void)strTitle; }
    // The address under the pointer while it is over a link ("" when it leaves).
    virtual void OnStatusTextChange(const CWString& strText) { (void)strText; }
    // Load progress as a value out of the maximum.
    virtual void OnProgressChange(int nProgress, int nMaximum) { (void)nProgress, (void)nMaximum; }
    // kWebCommandForward or kWebCommandBack became possible or impossible.
    virtual void OnCommandStateChange(int nCommand, bool bEnabled) { (void)nCommand, (void)bEnabled; }
    // The page asks for a new window for the address; true cancels it, false opens the address
    // in this page.
    virtual bool OnNewWindow(const CWString& strUrl)
    {
        (void)strUrl;
        return false;
    }
    // A new frame is ready (CopyFrame).
    virtual void OnFrame() {}
    // A script error or a script's dialog text; the page keeps running.
    virtual void OnScriptMessage(const CWString& strText) { (void)strText; }
    // A call of the page's window.external: the method name and its arguments as JSON.
    virtual void OnExternalCall(const CWString& strMethod, const CWString& strArgumentsJson)
    {
        (void)strMethod, (void)strArgumentsJson;
    }
};

inline constexpr int kWebCommandForward = 1;
inline constexpr int kWebCommandBack = 2;

// Runs the task on the owner's thread.
using FWebTaskPoster = std::function<void(std::function<void()>)>;

struct SWebPageOptions {
    int nWidth = 640;
    int nHeight = 480;
    bool bContextMenu = true;
    bool bScrollBars = true;
    // Empty: the engine's own user agent.
    CWString strUserAgent;
    // Where the engine keeps cookies, storage and its cache (the first page decides for all).
    CWString strDataFolder;
    // Folders whose file: pages get window.external (none: no page gets it).
    std::vector<CWString> astrExternalFolders;
};

class IWebPageBackend;

// A frame: premultiplied 0xAARRGGBB pixels, row by row.
struct SWebFrame {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> anPixels;
    // Taken after the page had finished loading.
    bool bLoaded = false;
};

class CWebPage {
public:
    // Whether the engine can run here (GTK needs a display); the reason when it cannot. The
    // first call loads and starts the engine, which takes a while: StartPreparingEngine does
    // that on a thread of its own, and a call meanwhile waits for it.
    static bool IsEngineAvailable(std::string* pstrWhy = nullptr);
    // Loads and starts the engine on a thread of its own (once); FinishPreparingEngine waits
    // for that thread. Thread: the UI thread.
    static void StartPreparingEngine();
    static void FinishPreparingEngine();
    // The process is ending: pages closed from now on are only stopped, not taken down. Taking
    // a view down while its web process lags behind can end the whole process inside the
    // engine, and the program still has its library to save.
    static void PrepareEngineForExit();
    // A blank page; null when the engine is not available. The events object must outlive
    // the page; an empty poster posts to the UI thread.
    static std::unique_ptr<CWebPage> Create(IWebPageEvents* pEvents, const SWebPageOptions& options,
                                            FWebTaskPoster fnPoster = {});
    // Deletes the named cookies the engine holds for the host (the host's own and those of its
    // parent domains, on any path and scheme); fnDone hears how many went, through the poster.
    // The engine keeps cookies in memory, so a process that made no page holds none: the
    // engine is then not loaded to learn that, and fnDone hears 0.
    static void DeleteCookies(const CWString& strHost, const std::vector<CWString>& astrNames,
                              std::function<void(int nDeleted)> fnDone = {}, FWebTaskPoster fnPoster = {});
    ~CWebPage();
    CWebPage(const CWebPage&) = delete;
    CWebPage& operator=(const CWebPage&) = delete;

    // A local path is loaded as its file: address.
    void Navigate(const CWString& strUrl);
    void Reload();
    void Stop();
    // False when there is nowhere to go.
    bool GoBack();
    bool GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;
    // The address the page shows, as last reported by the engine.
    CWString GetLocation() const;
    CWString GetTitle() const;

    void Resize(int nWidth, int nHeight);
    void SetContextMenu(bool bAllowed);
    void SetScrollBars(bool bShown);
    void SetUserAgent(const CWString& strUserAgent);

    // The last painted frame; false before the first.
    bool CopyFrame(SWebFrame& frame) const;

    // Input in page pixels. nButton: 1 left, 2 middle, 3 right.
    void MouseButton(int x, int y, int nButton, bool bDown, int nClickCount = 1);
    void MouseMove(int x, int y);
    void Wheel(int x, int y, int nDeltaX, int nDeltaY);
    // A key by its X keysym, with its text ("" for none).
    void Key(unsigned nKeySym, const std::string& strText, bool bDown);
    // Presses and releases the key that types the character.
    void TypeCharacter(char32_t ch);

    // ---- Page operations (answers arrive through the poster)
    // Runs the script in the page; the answer is its result as text ("" on an error).
    void RunScript(const CWString& strScript, std::function<void(const CWString&)> fnAnswer = {});
    // The outer HTML of the document's root element ("" without a document).
    void GetOuterHtml(std::function<void(const CWString&)> fnAnswer);
    // The link under the point (descending into frames): its address and the link element's
    // outer HTML; found is false when the element there is no link or inside none.
    void GetLinkAtPoint(int x, int y,
                        std::function<void(bool bFound, const CWString& strUrl, const CWString& strHtml)> fnAnswer);
    // The position of the innermost element at the point, in page coordinates of its document.
    void GetElementPositionAtPoint(int x, int y, std::function<void(bool bFound, int x, int y)> fnAnswer);
    // Sets (bBlock) or clears the drag-start handler of the document, its body and every
    // frame's, so that nothing can be dragged out of the page.
    void HookDragStart(bool bBlock);

private:
    explicit CWebPage(std::unique_ptr<IWebPageBackend> spBackend);
    std::unique_ptr<IWebPageBackend> m_spBackend;
};

// A local path as a file: address; any other address as it stands.
CWString WebAddressOfPath(const CWString& strAddress);
// The local path of a file: address; empty for another address.
CWString WebLocalPathOfAddress(const CWString& strUrl);
// The address as a log line may carry it: without user name, password, query and fragment.
CWString WebAddressForLog(const CWString& strUrl);
