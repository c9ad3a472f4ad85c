#pragma once
// CPodcastView: the view of the podcasts home item (kind 18): the podcast directory in the
// embedded browser under the view information's header. Each view tab keeps its own browsing
// state (address and title), which outlives the view, so that a view made again for the tab
// shows the page the tab showed last. Links whose extension has no known media type are
// offered to the podcasting engine's subscription (a subscribed link does not change the
// page); the page shown can be kept as a web entry of the engine (ToggleWebEntry).
// Thread: the UI thread.

#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/views/ViewContainerWnd.h"
#include "ui/main/webviews/SimpleWebBrowser.h"

inline constexpr const char16_t* kPodcastViewBrowserPane = u"Podcast View - Web Browser";
inline constexpr const char16_t* kPodcastViewHeaderPane = u"Podcast View - Header";
inline constexpr intptr_t kViewUpdatePodcastPage = 0x10;
inline constexpr int kHVCGoHome = 22020;
inline constexpr UINT kPodcastViewOpenPending = WM_USER + 1;

// A view tab's web pane of the podcast directory: what it last showed. The browser window
// itself is the view's, made again with the view.
struct CPodcastWebPane {
    CWString strAddress;
    CWString strTitle;
};
// The pane of the tab, made empty on first use; null for a negative id.
CPodcastWebPane* GetPodcastWebPane(int nTabId);
// Every tab's pane forgotten (tests).
void ResetPodcastWebPanes();

class CPodcastView : public CHVViewContainerWnd, public IBrowserEventSink {
public:
    CPodcastView();
    ~CPodcastView() override;

    const char* GetTypeName() const override { return "CPodcastView"; }

    // nParam: the view tab's id, or -1 for the tab that shows this view (while it is being
    // made, the active tab).
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;
    int OnViewNotify(int nCode, intptr_t nParam) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // Keeps the page shown as a web entry of the engine, or forgets it when kept already.
    void ToggleWebEntry();
    static CWString GetHomePage();

    ZNSimpleWebBrowser* GetBrowser() const { return m_spBrowser.get(); }
    CViewHeaderWnd* GetHeader() const { return m_spHeader.get(); }
    const CWString& GetAddress() const { return m_strAddress; }
    const CWString& GetTitle() const { return m_strTitle; }
    const CWString& GetPendingAddress() const { return m_strPendingAddress; }
    CPodcastWebPane* GetWebPane() const { return m_pWebPane; }

    // ---- IBrowserEventSink
    void OnBeforeNavigate2(const CWString& strUrl, const CWString& strPostData, bool bTopLevel, bool& bCancel) override;
    void OnDocumentComplete(const CWString& strUrl) override;
    void OnTitleChange(const CWString& strTitle) override;
    void OnCommandStateChange(int nCommand, bool bEnabled) override;
    void OnNewWindow3(const CWString& strUrl, bool& bCancel) override;

private:
    VXWndPtr<ZNSimpleWebBrowser> m_spBrowser;
    VXWndPtr<CViewHeaderWnd> m_spHeader;
    CPodcastWebPane* m_pWebPane = nullptr;
    CWString m_strAddress;
    CWString m_strTitle;
    CWString m_strPendingAddress;
    int m_nUpdateCount = 0;
};

// Hands kind 18 the maker of its view (start-up). No view is made where the browser engine
// cannot run (no display): the place then falls back to the view area's default.
void InstallPodcastView();
