#pragma once
// CWebView: the view that shows a web page in the main window (start page, artist and disc
// information pages, links, web stores, the download manager's page). A view information makes
// it through CHVViewInfo::CreateWebViewContent with the address (InstallWebViews installs the
// maker). It hosts the embedded browser under the view information's header as the pane "Web
// View - Main", is the browser's event sink and click handler, and decides which navigations
// the program performs itself: addresses the view information or the web-media plug-ins take,
// playlists and media links (played), "rhap://" addresses (playback stops first), local media
// files (played); a failed navigation (404) goes to the program's own error page. The first
// view update (34007 with mask bit 0x80) starts the navigation; until the first real page has
// arrived the view paints "Please wait. Loading page...".
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/views/ViewContainerWnd.h"
#include "ui/main/webviews/SimpleWebBrowser.h"

inline constexpr const char16_t* kWebViewMainPane = u"Web View - Main";
inline constexpr const char16_t* kWebViewHeaderPane = u"Web View - Header";
inline constexpr intptr_t kViewUpdateWebPage = 0x80;
inline constexpr int kHVCWebViewQuery = 34067;
inline constexpr int kHVCStopPlayback = 10039;

// Where the web view hands addresses the view information does not take: the web-media
// plug-ins (set at start-up). Answers non-zero when taken, with a new address to show (or none).
using FWebMediaAddressHook =
    std::function<int(const CWString& strUrl, const CMediaInfoArray& linkFiles, CWString& strNewUrl)>;
void SetWebMediaAddressHook(FWebMediaAddressHook fnHook);

class CWebView : public CHVViewContainerWnd,
                 public IBrowserEventSink,
                 public IBrowserClickHandler,
                 public IHVWebPageView {
public:
    explicit CWebView(const CWString& strAddress);
    ~CWebView() override;

    const char* GetTypeName() const override { return "CWebView"; }

    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;
    int OnViewNotify(int nCode, intptr_t nParam) override;

    virtual void SetAddress(const CWString& strAddress, bool bNavigateNow);
    // IHVWebPageView
    void NavigateTo(const CWString& strAddress) override { SetAddress(strAddress, true); }
    virtual void Refresh();
    virtual void RegisterDropTarget();

    ZNSimpleWebBrowser* GetBrowser() const { return m_spBrowser.get(); }
    CViewHeaderWnd* GetHeader() const { return m_spHeader.get(); }
    const CWString& GetAddress() const { return m_strAddress; }
    const CWString& GetLastLocation() const { return m_strLastLocation; }
    const CWString& GetLoadingText() const { return m_strLoadingText; }

    // ---- IBrowserEventSink
    void OnBeforeNavigate2(const CWString& strUrl, const CWString& strPostData, bool bTopLevel, bool& bCancel) override;
    void OnNavigateError(const CWString& strUrl, int nStatusCode, bool& bCancel) override;
    void OnDownloadComplete() override;
    void OnTitleChange(const CWString& strTitle) override;
    void OnStatusTextChange(const CWString& strText) override;
    void OnCommandStateChange(int nCommand, bool bEnabled) override;
    void OnProgressChange(int nProgress, int nMaximum) override;
    void OnNewWindow3(const CWString& strUrl, bool& bCancel) override;

    // ---- IBrowserClickHandler
    bool ContextMenuAt(int x, int y) override;
    bool LinkClicked(const CWString& strUrl, const CWString& strOuterHtml) override;

protected:
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    // The window the browser is made in and the window the layout places as the main pane: the
    // view itself and the browser, unless a view hosts the browser in a pane of its own.
    virtual VXWndRef GetBrowserParent() { return VXWndRef::FromHwnd(GetHwnd()); }
    virtual HWND GetMainPaneWindow() const { return m_spBrowser ? m_spBrowser->GetHwnd() : nullptr; }
    // The browser the view shows its pages in, not yet created.
    virtual VXWndPtr<ZNSimpleWebBrowser> MakeBrowser();

private:
    VXWndPtr<ZNSimpleWebBrowser> m_spBrowser;
    VXWndPtr<CViewHeaderWnd> m_spHeader;
    CWString m_strAddress;
    CWString m_strStartAddress;
    CWString m_strLastLocation;
    CWString m_strLoadingText;
    int m_nNavigationDepth = 0;
};

// Hands the view information the makers of web views and recommendations views (start-up). No
// web view is made where the browser engine cannot run (no display).
void InstallWebViews();
