#include "store/views/StoreView.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "store/framework/StoreFavorites.h"
#include "store/framework/StoreManager.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/viewinfo/PlaceViewMakers.h"
#include "ui/main/viewinfo/StoreViewInfo.h"

namespace {

constexpr int kUnreachableTextInset = 10;

} // namespace

VXStoreView::VXStoreView() : CWebView(CWString())
{
}

int VXStoreView::Initialize(intptr_t nParam)
{
    CLogScope scope(eLogGeneral, u"VXStoreView::Initialize");
    const CHVViewInfo* pViewInfo = GetViewInfo();
    VXStoreManager* pStores = GetStoreManagerOfTools(true);
    const CWString strName = pViewInfo ? pViewInfo->GetString(kViewInfoStoreName) : CWString();
    m_pStore = pStores && strName.IsNotEmpty() ? pStores->FindStore(strName) : nullptr;
    if (!m_pStore) {
        scope.Log(u"No store %s", strName.GetString());
        return 0;
    }
    CWString strStart;
    m_pStore->RenderPage(strStart);
    scope.Log(u"Store %s: %s", strName.GetString(), WebAddressForLog(strStart).GetString());
    SetAddress(strStart, false);
    return CWebView::Initialize(nParam);
}

void VXStoreView::OnNavigateComplete2(const CWString& strUrl)
{
    CWebView::OnNavigateComplete2(strUrl);
    // A web store's pages are web-page links: the favorites' first row bookmarks the one shown.
    if (m_pStore && strUrl != m_strFailedUrl && strUrl.FindNoCase(u"://") > 0 && strUrl.FindNoCase(u"about:") != 0)
        m_pStore->GetFavorites()->OnPageShown(VXStoreLink(kStoreLinkWebPage, 0, strUrl));
    // The engine's own error page for the failed address keeps the view's word.
    if (m_strUnreachable.IsNotEmpty() && strUrl != m_strFailedUrl) {
        m_strUnreachable.Empty();
        m_strFailedUrl.Empty();
        ShowPage(true);
    }
}

// A failed answer of the site (404 and the like) is the web view's; only a host that gives none
// is said here.
void VXStoreView::OnNavigateError(const CWString& strUrl, int nStatusCode, bool& bCancel)
{
    CWebView::OnNavigateError(strUrl, nStatusCode, bCancel);
    if (nStatusCode != 0 || !m_pStore)
        return;
    m_strUnreachable = CWString::FormatNew(Translate(u"%s cannot be reached at %s.").GetString(),
                                           m_pStore->GetStoreName().GetString(), strUrl.GetString());
    m_strFailedUrl = strUrl;
    LogLine(eLogGeneral, u"VXStoreView", u"Unreachable: %s", WebAddressForLog(strUrl).GetString());
    ShowPage(false);
}

// Every layout shows the panes again: without the page the browser stays hidden below the
// header and the view paints its word there.
void VXStoreView::LayoutChildren(VXLayoutRect& area)
{
    CWebView::LayoutChildren(area);
    if (m_strUnreachable.IsNotEmpty() && GetBrowser())
        ::ShowWindow(GetBrowser()->GetHwnd(), SW_HIDE);
}

void VXStoreView::ShowPage(bool bShow)
{
    if (ZNSimpleWebBrowser* pBrowser = GetBrowser())
        ::ShowWindow(pBrowser->GetHwnd(), bShow ? SW_SHOW : SW_HIDE);
    ::InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void VXStoreView::OnPaintDC(PAINTSTRUCT* pPaint)
{
    if (m_strUnreachable.IsEmpty()) {
        CWebView::OnPaintDC(pPaint);
        return;
    }
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    ::FillRect(pPaint->hdc, &rc, ::GetSysColorBrush(COLOR_WINDOW));
    rc.left += kUnreachableTextInset;
    rc.top += kUnreachableTextInset;
    rc.right -= kUnreachableTextInset;
    rc.bottom -= kUnreachableTextInset;
    ::SetBkMode(pPaint->hdc, TRANSPARENT);
    ::SetTextColor(pPaint->hdc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextW(pPaint->hdc, m_strUnreachable.GetString(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void InstallStoreViews()
{
    SetPlaceViewMaker(eViewKindStore, [](const CHVViewInfo&) -> std::unique_ptr<IHVViewWindow> {
        if (!CWebPage::IsEngineAvailable())
            return nullptr;
        return std::make_unique<VXStoreView>();
    });
}
