/*
 * Chooses what the pane's browser shows and remembers a key for it, by which a later request for
 * the same page is recognised. Update picks the loading page, a web address or a rendered store
 * page; these paths and ShowAddress meet in Show, which records the key, makes the browser visible
 * the first time and hands the address to the view. Layout keeps the browser over the whole client
 * area.
 */
#include "store/views/StoreInfoPaneWnd.h"

#include <functional>

#include "platform/browser/WebPage.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Window.h"
#include "store/framework/Store.h"
#include "store/pages/StoreNavigator.h"
#include "store/pages/StoreTemplate.h"
#include "store/views/StoreView.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/webviews/SimpleWebBrowser.h"

bool VXStoreInfoPaneWnd::Create(const VXWndRef& refParent)
{
    return VXWnd::Create(this, 0, c_pszClassName, CWString(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, true,
                         true, VXRect(), refParent);
}

void VXStoreInfoPaneWnd::SetBrowser(ZNSimpleWebBrowser* pBrowser)
{
    m_pBrowser = pBrowser;
    // A browser set after the first Show appears at once; one set earlier stays hidden until then.
    if (m_pBrowser)
        ::ShowWindow(m_pBrowser->GetHwnd(), m_bWebMode ? SW_SHOW : SW_HIDE);
}

int VXStoreInfoPaneWnd::Update(VXStoreNavigator& navigator, bool bNavigateNow)
{
    VXStoreContentInformation* pContent = navigator.GetCurrentContent();
    if (!pContent || !pContent->IsLoaded()) {
        ShowLoadingPage(pContent ? pContent->GetThemeName() : CWString(), bNavigateNow);
        return 1;
    }
    // A web page link (a web search among them) shows its address itself.
    CWString strWeb;
    pContent->GetLink().GetWebURL(strWeb);
    if (strWeb.IsNotEmpty()) {
        // The user may have followed the site's own links since: the link's page comes back.
        if (strWeb == m_strShownKey && strWeb != m_view.GetLastLocation())
            m_strShownKey.Empty();
        Show(strWeb, strWeb, bNavigateNow);
        return 1;
    }
    CWString strKey;
    pContent->GetLink().Save(strKey);
    CWString strPage;
    m_store.RenderPage(strPage);
    // With nothing rendered, the pane keeps what it shows now.
    if (strPage.IsEmpty())
        return 1;
    // The same link with more of its data is a new page; the same text is not.
    const size_t nText = std::hash<std::u16string_view>{}(LoadTextFromFileOrUrl(strPage).View());
    if (strKey == m_strShownKey && nText == m_nShownText)
        return 1;
    Show(strKey, StorePageAddress(strPage), bNavigateNow);
    m_nShownText = nText;
    m_view.UpdateContentHeight();
    return 1;
}

void VXStoreInfoPaneWnd::ShowLoadingPage(const CWString& strTheme, bool bNavigateNow)
{
    CWString strLoading;
    m_store.GetWebPagePath(strLoading, u"loading");
    CWString strCurrent;
    m_store.GetWebPagePath(strCurrent, u"current");
    // Either path means a loading page is already up, themed or plain, so further updates during
    // the load read and write no files.
    if (m_strShownKey == strLoading || m_strShownKey == strCurrent)
        return;
    CWString strText;
    // The plain page is the fallback: the themed copy takes its place only when the text was read,
    // was not empty and could be saved.
    CWString strShown = strLoading;
    if (LoadTextFromFileOrUrl(strLoading, strText) == 1 && strText.IsNotEmpty()) {
        ApplyStoreTheme(strTheme, strText);
        if (SaveTextFile(strText, strCurrent, 1))
            strShown = strCurrent;
    }
    LogLine(eLogStore, u"VXStoreInfoPaneWnd", u"Loading page%s", strShown == strCurrent ? u", in the theme" : u"");
    Show(strShown, StorePageAddress(strShown), bNavigateNow);
}

void VXStoreInfoPaneWnd::ForgetShownPage()
{
    // With an empty key, the next page to show no longer equals the shown one, so Show lets it
    // through.
    m_strShownKey.Empty();
    m_nShownText = 0;
}

void VXStoreInfoPaneWnd::ShowAddress(const CWString& strAddress, bool bNavigateNow)
{
    Show(strAddress, strAddress, bNavigateNow);
}

void VXStoreInfoPaneWnd::Show(const CWString& strKey, const CWString& strAddress, bool bNavigateNow)
{
    if (strKey == m_strShownKey && m_bWebMode)
        return;
    m_strShownKey = strKey;
    // The hash describes a rendered page; web and loading pages have none, so a new page starts at
    // 0.
    m_nShownText = 0;
    // Nothing here turns web mode off again, so the browser is made visible once and the
    // background is not painted after that.
    if (!m_bWebMode) {
        m_bWebMode = true;
        if (m_pBrowser)
            ::ShowWindow(m_pBrowser->GetHwnd(), SW_SHOW);
    }
    LogLine(eLogStore, u"VXStoreInfoPaneWnd", u"Shows %s", WebAddressForLog(strAddress).GetString());
    m_view.SetAddress(strAddress, bNavigateNow);
}

void VXStoreInfoPaneWnd::LayoutChildren(VXLayoutRect& area)
{
    VXItemHostWnd::LayoutChildren(area);
    const VXRect rcClient = GetClientRect();
    if (m_pBrowser && m_pBrowser->GetHwnd())
        VXWndRef::FromWnd(m_pBrowser).SetRect(rcClient);
    // Where the pane went on the screen, once per new place.
    const VXRect rcScreen = rcClient.IsRectEmpty() ? VXRect() : ClientToScreenRect(rcClient);
    // An empty client area is remembered as an empty rectangle, so a pane that collapses and
    // returns to the same place is logged again.
    if (rcScreen != m_rcLogged) {
        m_rcLogged = rcScreen;
        LogLine(eLogStore, u"VXStoreInfoPaneWnd", u"At %d,%d %dx%d", rcScreen.left, rcScreen.top, rcScreen.Width(),
                rcScreen.Height());
    }
}

// The browser covers the pane once it shows a page; before, the pane is its background.
bool VXStoreInfoPaneWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    if (!m_bWebMode)
        FillSolidRect(dc.GetDC(), rcClient, ::GetSysColor(COLOR_WINDOW));
    return true;
}
