/*
 * Hosts the podcast directory in an embedded browser and keeps the header and a record for each
 * tab in step with the page. Initialize finds the tab's record, makes the browser, starts the
 * first navigation and then makes the header. From there the browser's events lead: feed links are
 * diverted to the engine before they load, titles are taken as they come, and a completed page is
 * written to the record before the header is told. The records sit in a static map and so outlast
 * the views that point into them.
 */
#include "ui/main/webviews/PodcastView.h"

#include <map>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/webviews/PodcastDirectoryHeader.h"
#include "ui/main/webviews/WebView.h"

namespace {

// Views hold pointers into this map for as long as they live. A std::map keeps its elements in
// place when others are added, so a new tab does not disturb them.
std::map<int, CPodcastWebPane>& WebPanes()
{
    static std::map<int, CPodcastWebPane> s_panes;
    return s_panes;
}

} // namespace

CPodcastWebPane* GetPodcastWebPane(int nTabId)
{
    if (nTabId < 0)
        return nullptr;
    return &WebPanes()[nTabId];
}

void ResetPodcastWebPanes()
{
    // Ends the life of every pane: a pointer taken earlier, such as a view's m_pWebPane, must not
    // be used afterwards.
    WebPanes().clear();
}

CPodcastView::CPodcastView() = default;

CPodcastView::~CPodcastView() = default;

CWString CPodcastView::GetHomePage()
{
    return GetPodcastHomePage();
}

int CPodcastView::Initialize(intptr_t nParam)
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    if (!pViewInfo)
        return 0;
    // The tab's state: -1 names the tab that shows this view.
    int nTabId = static_cast<int>(nParam);
    if (nTabId == -1) {
        const CHVUICore* pCore = GetUICore();
        // While the view is being made no tab shows it yet: it is made for the active tab.
        const CHVViewTab* pTab = pCore ? pCore->FindViewTabOfWindow(GetHwnd()) : nullptr;
        if (!pTab && pCore)
            pTab = pCore->GetActiveViewTab();
        // With no tab found the id stays -1, GetPodcastWebPane answers null, and the view runs on
        // its own address and title without a record.
        nTabId = pTab ? pTab->GetId() : -1;
    }
    m_pWebPane = GetPodcasting() ? GetPodcastWebPane(nTabId) : nullptr;
    const bool bNavigateHome = pViewInfo->GetInt(u"Navigate Home", 0) != 0;

    if (!m_spBrowser) {
        m_spBrowser = MakeVXWnd<ZNSimpleWebBrowser>();
        m_spBrowser->CreateControl(VXWndRef::FromHwnd(GetHwnd()), ZNSimpleWebBrowser::TakeFreeControlId());
    }
    // The sink is set before the first Navigate, so that the events of that page already reach the
    // view.
    m_spBrowser->SetEventSink(this);
    if (m_pWebPane) {
        m_strAddress = m_pWebPane->strAddress;
        m_strTitle = m_pWebPane->strTitle;
    }
    // The tab's last page, unless the place asks for the home page.
    const CWString strStart = bNavigateHome || m_strAddress.IsEmpty() ? GetHomePage() : m_strAddress;
    if (!strStart.IsEmpty())
        m_spBrowser->Navigate(strStart);
    // Gives the home page a title until the browser reports one. It is settled before the header
    // is made, because the directory header copies the page while it is being created.
    if (m_strTitle.IsEmpty() && strStart == GetHomePage())
        m_strTitle = Translate(u"Podcasts Home");
    // The podcasts place's header is the directory header; another place keeps its own.
    if (pViewInfo->GetKind() == eViewKindPodcasts)
        m_spHeader.reset(CPodcastDirectoryViewHeaderWnd::Create(*this, *pViewInfo).release());
    else
        m_spHeader.reset(pViewInfo->CreateHeaderWnd(VXWndRef::FromHwnd(GetHwnd()), 0));
    return 1;
}

int CPodcastView::DestroyChildren()
{
    if (m_spBrowser) {
        // The sink is taken away first, so that closing the browser sends no more events to this
        // view. The tab's pane is left alone and keeps the last page for the next view.
        m_spBrowser->SetEventSink(nullptr);
        m_spBrowser.reset();
    }
    m_spHeader.reset();
    return 1;
}

int CPodcastView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    if (m_spBrowser && GetPaneLayout()) {
        GetPaneLayout()->AddRootPane(kPodcastViewBrowserPane, m_spBrowser->GetHwnd());
        if (m_spHeader)
            m_spHeader->AttachToLayout(GetPaneLayout(), kPodcastViewHeaderPane);
    }
    return 1;
}

int CPodcastView::OnViewNotify(int nCode, intptr_t nParam)
{
    // The base class sees every code first, but its answer counts only when this view's own result
    // is 0.
    const int nBase = CHVViewContainerWnd::OnViewNotify(nCode, nParam);
    int nResult = 0;
    switch (nCode) {
    case kHVCGoHome:
        if (m_spBrowser)
            m_spBrowser->Navigate(GetHomePage());
        nResult = 1;
        break;
    case HVC_UPDATE_VIEW:
        // The flag is one bit among others: 0x30 passes, 0x20 does not. The count goes from 0 to 1
        // on the first update, which is answered with 1 but loads nothing; the second makes it 2
        // and refreshes.
        if (nParam & kViewUpdatePodcastPage) {
            // The first update shows the page as it is; later ones load it again.
            if (++m_nUpdateCount > 1 && m_spBrowser)
                m_spBrowser->Refresh();
            nResult = 1;
        }
        break;
    default:
        // Other codes are the browser's to answer. Without a browser only kHVCFocusView counts as
        // handled.
        nResult = m_spBrowser ? m_spBrowser->AnswerNavigationCommand(nCode) : nCode == kHVCFocusView;
        break;
    }
    return nResult ? nResult : nBase;
}

LRESULT CPodcastView::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == kPodcastViewOpenPending) {
        if (m_spBrowser && !m_strPendingAddress.IsEmpty())
            m_spBrowser->Navigate(m_strPendingAddress);
        return 0;
    }
    return CHVViewContainerWnd::WindowProc(nMessage, wParam, lParam);
}

void CPodcastView::ToggleWebEntry()
{
    (void)TogglePodcastWebEntry(m_strAddress, m_strTitle);
}

// ---- Browser events

void CPodcastView::OnBeforeNavigate2(const CWString& strUrl, const CWString&, bool bTopLevel, bool& bCancel)
{
    // Frames within a page pass through untouched and leave the view's address as it is.
    if (!bTopLevel)
        return;
    CLogScope scope(eLogGeneral, u"CPodcastView::OnBeforeNavigate2");
    scope.Log(u"URL: %s", WebAddressForLog(strUrl).GetString());
    // A feed is subscribed rather than shown; a failed subscription lets the page open.
    IHVPodcasting* pEngine = GetPodcasting();
    if (pEngine && IsPodcastSubscriptionLink(strUrl) && pEngine->Subscribe(strUrl)) {
        bCancel = true;
        return;
    }
    // Taken before the page loads, so that OnTitleChange compares a title with the address it
    // belongs to.
    if (m_spHeader)
        m_strAddress = strUrl;
}

void CPodcastView::OnDocumentComplete(const CWString& strUrl)
{
    m_strAddress = strUrl;
    // The pane is written before the header is called, since CopyPage reads the pane first.
    if (m_pWebPane) {
        m_pWebPane->strAddress = m_strAddress;
        m_pWebPane->strTitle = m_strTitle;
    }
    if (m_spHeader)
        m_spHeader->OnWebViewChanged();
}

void CPodcastView::OnTitleChange(const CWString& strTitle)
{
    if (CHVViewInfo* pViewInfo = GetViewInfo()) {
        // A title that stands for an error page sends the browser on to that page's address, and
        // the title held so far is kept.
        const CWString strErrorPage = pViewInfo->GetWebpageErrorURLFromTitle(strTitle, false);
        if (!strErrorPage.IsEmpty()) {
            if (m_spBrowser)
                m_spBrowser->Navigate(strErrorPage);
            return;
        }
    }
    m_strTitle = m_strAddress == GetHomePage() ? Translate(u"Podcasts Home") : strTitle;
    // While a new page loads, the pane still names the previous one, and the new title must not be
    // stored with the old address. OnDocumentComplete stores both together; a title that comes
    // after it matches and is stored here.
    if (m_pWebPane && m_pWebPane->strAddress == m_strAddress)
        m_pWebPane->strTitle = m_strTitle;
}

void CPodcastView::OnCommandStateChange(int nCommand, bool bEnabled)
{
    if (m_spBrowser)
        m_spBrowser->TakeCommandState(nCommand, bEnabled);
}

void CPodcastView::OnNewWindow3(const CWString& strUrl, bool& bCancel)
{
    // The page's own windows open here instead.
    m_strPendingAddress = strUrl;
    ::PostMessageW(GetHwnd(), kPodcastViewOpenPending, 0, 0);
    bCancel = true;
}

void InstallPodcastView()
{
    SetPodcastViewMaker([]() -> std::unique_ptr<IHVViewWindow> {
        // Tested each time a view is asked for, not once at installation.
        if (!CWebPage::IsEngineAvailable())
            return nullptr;
        return std::make_unique<CPodcastView>();
    });
}
