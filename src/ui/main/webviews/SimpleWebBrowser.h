#pragma once
// ZNSimpleWebBrowser: the program's host window for a web page. Every place that shows a page
// (the web view, the podcast view, the recommendations pane, the stores) uses it. It owns an
// off-screen page of the browser engine (platform/browser), paints the page's frames into its
// own client area and forwards mouse, wheel and keys to it; it decides about context menus,
// scroll bars, dragging out of pages and the page's window.external, forwards the engine's
// events to an exchangeable event sink and offers the navigation operations and the page
// operations (outer HTML, the link under a point, drag blocking).
// Without a display the engine cannot run: the window then stays empty and every operation
// does nothing.
// IBrowserEventSink: what the window's events go to; the base does nothing in every event.
// IBrowserClickHandler: an optional handler of right clicks and left clicks on links.
// The default sink (the browser's own) plays playlists and media addresses instead of showing
// them, writes load progress and page status texts to the main window's status bar, and keeps
// the back and forward states.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/browser/WebPage.h"
#include "ui/framework/Wnd.h"

inline constexpr int kBrowserFirstControlId = 1279;
inline constexpr int kHVCBrowserLocationChanged = 34001;
inline constexpr int kHVCBrowserCommandState = 34042;
// The view commands every place showing a page answers (AnswerNavigationCommand).
inline constexpr int kHVCBack = 22005;
inline constexpr int kHVCForward = 22006;
inline constexpr int kHVCFocusView = 33003;
// The engine's command-state commands.
inline constexpr int kBrowserCommandForward = kWebCommandForward;
inline constexpr int kBrowserCommandBack = kWebCommandBack;

class ZNSimpleWebBrowser;

class IBrowserEventSink {
public:
    virtual ~IBrowserEventSink() = default;
    // bCancel starts false; setting it cancels the navigation. Post data is the request body as
    // text ("+" stands for a space in form data).
    virtual void OnBeforeNavigate2(const CWString& strUrl, const CWString& strPostData, bool bTopLevel, bool& bCancel)
    {
        (void)strUrl, (void)strPostData, (void)bTopLevel, (void)bCancel;
    }
    virtual void OnNavigateComplete2(const CWString& strUrl) { (void)strUrl; }
    // nStatusCode: the HTTP status, 0 for a network failure.
    virtual void OnNavigateError(const CWString& strUrl, int nStatusCode, bool& bCancel)
    {
        (void)strUrl, (void)nStatusCode, (void)bCancel;
    }
    virtual void OnDocumentComplete(const CWString& strUrl) { (void)strUrl; }
    virtual void OnDownloadComplete() {}
    virtual void OnTitleChange(const CWString& strTitle) { (void)strTitle; }
    virtual void OnStatusTextChange(const CWString& strText) { (void)strText; }
    virtual void OnCommandStateChange(int nCommand, bool bEnabled) { (void)nCommand, (void)bEnabled; }
    virtual void OnProgressChange(int nProgress, int nMaximum) { (void)nProgress, (void)nMaximum; }
    // bCancel set: no new window; left clear, the page opens the address itself.
    virtual void OnNewWindow3(const CWString& strUrl, bool& bCancel) { (void)strUrl, (void)bCancel; }
    // Empty: the engine's own user agent.
    virtual CWString GetUserAgent() { return CWString(); }
};

class IBrowserClickHandler {
public:
    virtual ~IBrowserClickHandler() = default;
    // True when it handled the right click (the page shows no menu). Client coordinates.
    virtual bool ContextMenuAt(int x, int y) = 0;
    // True when it handled the left click on the link (the click is swallowed).
    virtual bool LinkClicked(const CWString& strUrl, const CWString& strOuterHtml) = 0;
};

// What a page's window.external calls reach: the method and its arguments as JSON.
using FBrowserExternalCall = std::function<void(const CWString& strMethod, const CWString& strArgumentsJson)>;
// Makes the handler of window.external calls for a new browser (the automation root object's
// seam; without one the calls are logged and dropped).
using FBrowserExternalMaker = std::function<FBrowserExternalCall(ZNSimpleWebBrowser& browser)>;
void SetBrowserExternalMaker(FBrowserExternalMaker fnMaker);
// The installed maker's handler for the browser (empty without a maker).
FBrowserExternalCall MakeBrowserExternalCall(ZNSimpleWebBrowser& browser);
// The folders whose file: pages get window.external: the data folders unless replaced.
void SetBrowserExternalFolders(std::function<std::vector<CWString>()> fnFolders);
// Where the default events play an address: the current player zone unless replaced (tests).
void SetBrowserAddressPlayer(std::function<void(const CWString& strAddress)> fnPlay);
// The domain that, with "preview.m3u", marks a store's preview playlists.
inline constexpr const char16_t* kBrowserPreviewStoreDomain = u"store.halvora.example";

// Whether an address the default events would play instead of showing: an http(s), ftp or
// d01o address ending in ".mpl", ".m3u", ".pls" or ".asx" (exact case), or a preview
// playlist of the store.
bool IsPlayableWebAddress(const CWString& strUrl);
// The status bar text for load progress ("" for none: 100 % or more, or no maximum).
CWString BrowserProgressText(int nProgress, int nMaximum);
// Whether a page's status text goes to the status bar.
bool IsShownBrowserStatusText(const CWString& strText, bool bStoreMarkers);
// Plays the address or the existing media file when the default events would; true when it did.
bool PlayWebAddressIfMedia(const CWString& strUrl, bool bLocalFiles);

class ZNSimpleWebBrowser : public VXWnd, private IWebPageEvents {
public:
    ZNSimpleWebBrowser(const CWString& strStartAddress = CWString(), bool bContextMenu = true, bool bScrollBars = true);
    ~ZNSimpleWebBrowser() override;

    const char* GetTypeName() const override { return "ZNSimpleWebBrowser"; }

    // Registers with the router, makes the external handler, takes a control id and creates
    // the page as a child of the parent. 1.
    virtual int Create(const VXWndRef& refParent);
    // The page window alone under the parent with the id (no router entry); the own sink
    // becomes the current one and the start address, when set, is loaded. False when the
    // window cannot be made.
    bool CreateControl(const VXWndRef& refParent, int nControlId);
    // The default sink comes back, the click handler and the external handler go, the router
    // entry goes, the window is destroyed.
    virtual void DestroyBrowser();
    // Makes the handler of the page's window.external; OnCreated (1) comes before it the first
    // time, and DestroyBrowser then calls OnCreated (0).
    void AttachAutomation();
    // The automation hook: 1 before the pages get the automation object, 0 when the browser
    // closes. A class that takes it calls DestroyBrowser in its own destructor.
    virtual void OnCreated(int /*nCreated*/) {}
    // Asked first for every navigation, whichever sink listens: true when the owner took it; a
    // non-empty new address is loaded instead. The post data has "+" as blanks.
    virtual bool OnBeforeNavigate(const CWString& strUrl, const CWString& strPostData, CWString& strNewUrl,
                                  bool bTopLevel)
    {
        (void)strUrl, (void)strPostData, (void)strNewUrl, (void)bTopLevel;
        return false;
    }
    virtual void OnNavigateErrorHook(int nStatusCode, const CWString& strUrl) { (void)nStatusCode, (void)strUrl; }

    // ---- Control ids
    // The first id from kBrowserFirstControlId up that no live browser holds.
    static int TakeFreeControlId();
    static ZNSimpleWebBrowser* FromControlId(int nControlId);
    int GetControlId() const { return m_nControlId; }

    // ---- Sinks and options
    IBrowserEventSink* GetDefaultSink() { return m_pDefaultSink; }
    IBrowserEventSink* GetEventSink() const { return m_pSink; }
    // Null puts the default sink back.
    void SetEventSink(IBrowserEventSink* pSink);
    // With bOwned the browser deletes the handler when it goes.
    void SetClickHandler(IBrowserClickHandler* pHandler, bool bOwned);
    IBrowserClickHandler* GetClickHandler() const { return m_pClickHandler; }
    void SetExternalCall(FBrowserExternalCall fnCall) { m_fnExternalCall = std::move(fnCall); }
    // A further folder whose file: pages get window.external in this browser; before Create.
    void AddExternalFolder(const CWString& strFolder) { m_astrExternalFolders.push_back(strFolder); }
    bool HasExternalCall() const { return static_cast<bool>(m_fnExternalCall); }
    void SetContextMenuOption(bool bContextMenu);
    bool GetContextMenuOption() const { return m_bContextMenu; }
    void SetScrollBarOption(bool bScrollBars);
    bool GetScrollBarOption() const { return m_bScrollBars; }
    void Set3DBorderOption(bool b3DBorder) { m_b3DBorder = b3DBorder; }
    void SetDragAllowed(bool bAllowed) { m_bDragAllowed = bAllowed; }
    bool IsDragAllowed() const { return m_bDragAllowed; }
    void SetRegisterAsDropTarget(bool bRegister) { m_bDropTarget = bRegister; }
    bool GetRegisterAsDropTarget() const { return m_bDropTarget; }

    // ---- Navigation
    void Navigate(const CWString& strUrl);
    void Refresh();
    bool GoBack();
    bool GoForward();
    bool CanGoBack() const { return m_bCanGoBack; }
    bool CanGoForward() const { return m_bCanGoForward; }
    // What the command-state events report (the sinks keep these).
    void SetCanGoBack(bool bCan) { m_bCanGoBack = bCan; }
    void SetCanGoForward(bool bCan) { m_bCanGoForward = bCan; }
    // A command-state event: keeps the back or forward state and tells the window's commands.
    void TakeCommandState(int nCommand, bool bEnabled);
    // Back, Forward and the view's focus, and the queries of Back and Forward (the negative
    // codes); 0 for any other code or when the step cannot be taken.
    int AnswerNavigationCommand(int nCode);
    CWString GetLocationURL() const;
    CWString GetStartAddress() const { return m_strStartAddress; }
    CWString GetLastLocation() const { return m_strLastLocation; }
    void SetLastLocation(const CWString& strLocation) { m_strLastLocation = strLocation; }
    // Raised while a before-navigate event is being handled.
    int GetNavigationDepth() const { return m_nNavigationDepth; }

    // ---- Page operations
    void GetOuterHTML(std::function<void(const CWString&)> fnAnswer);
    // Client coordinates; descends into frames.
    void GetLinkAtPoint(int x, int y,
                        std::function<void(bool bFound, const CWString& strUrl, const CWString& strHtml)> fnAnswer);
    void GetElementPositionAtPoint(int x, int y, std::function<void(bool bFound, int x, int y)> fnAnswer);
    // Blocks dragging out of the page and its frames unless dragging is allowed.
    void HookDragStart();
    // The engine's page; null without a display or before creation.
    CWebPage* GetPage() const { return m_spPage.get(); }

protected:
    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    LRESULT OnEraseBackground(HDC /*hDC*/) override { return 1; }
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnLButtonDblClk(VXPoint pt) override;
    void OnMButtonDown(VXPoint pt) override;
    void OnMButtonUp(VXPoint pt) override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnKeyUp(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepeat, UINT nFlags) override;
    LRESULT OnGetDlgCode() override;

private:
    class CDefaultSink;

    // ---- IWebPageEvents: each goes to the current sink.
    bool OnBeforeNavigate(const CWString& strUrl, const CWString& strPostData, bool bTopLevel) override;
    void OnNavigateComplete(const CWString& strUrl) override;
    void OnDocumentComplete(const CWString& strUrl) override;
    void OnDownloadComplete() override;
    void OnNavigateError(const CWString& strUrl, int nStatus) override;
    void OnTitleChange(const CWString& strTitle) override;
    void OnStatusTextChange(const CWString& strText) override;
    void OnProgressChange(int nProgress, int nMaximum) override;
    void OnCommandStateChange(int nCommand, bool bEnabled) override;
    bool OnNewWindow(const CWString& strUrl) override;
    void OnFrame() override;
    void OnScriptMessage(const CWString& strText) override;
    void OnExternalCall(const CWString& strMethod, const CWString& strArgumentsJson) override;

    void CreatePage();
    void ReleaseControlId();
    void SendHeldClick();

    std::unique_ptr<CDefaultSink> m_spOwnSink;
    IBrowserEventSink* m_pDefaultSink = nullptr;
    IBrowserEventSink* m_pSink = nullptr;
    bool m_bContextMenu = true;
    bool m_b3DBorder = false;
    bool m_bScrollBars = true;
    bool m_bDragAllowed = true;
    bool m_bDropTarget = false;
    bool m_bCanGoBack = false;
    bool m_bCanGoForward = false;
    FBrowserExternalCall m_fnExternalCall;
    std::vector<CWString> m_astrExternalFolders;
    IBrowserClickHandler* m_pClickHandler = nullptr;
    bool m_bOwnsClickHandler = false;
    CWString m_strStartAddress;
    CWString m_strLastLocation;
    int m_nNavigationDepth = 0;
    int m_nControlId = 0;
    bool m_bRegistered = false;
    bool m_bAutomationAttached = false;
    std::unique_ptr<CWebPage> m_spPage;
    SWebFrame m_frame;
    // The size of the finished page's frame last painted (logged once a load and size).
    SIZE m_szLoadedPainted{};
    // A left press held while the link under it is looked up for the click handler.
    bool m_bHoldingPress = false;
    bool m_bHeldRelease = false;
    VXPoint m_ptHeld;
};
