#pragma once
// VXStoreInfoPaneWnd: the content-information pane at the top of a store view ("Vantrel Owner
// Draw Class"). It hosts the view's browser over its whole area and shows what the navigator's
// current page needs: the store's page rendered for it, the web page of a web link, or the
// store's "loading" page in the current theme while the page's data are still coming. Until its
// first update it paints its background.
// Rulings:
// - An update for the page already shown navigates nothing: a rendered page is shown again only
//   when its link or its rendered text changed, the loading page only when it was not shown.
// Thread: the UI thread.

#include <cstddef>

#include "ui/framework/ItemHostWnd.h"

class VXStore;
class VXStoreNavigator;
class VXStoreView;
class ZNSimpleWebBrowser;

class VXStoreInfoPaneWnd final : public VXItemHostWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Owner Draw Class";

    VXStoreInfoPaneWnd(VXStoreView& view, VXStore& store) : m_view(view), m_store(store) {}

    const char* GetTypeName() const override { return "VXStoreInfoPaneWnd"; }
    // A child of the view at an empty rectangle.
    bool Create(const VXWndRef& refParent);
    // The browser (made in this window) that the pane shows its pages in.
    void SetBrowser(ZNSimpleWebBrowser* pBrowser);
    // Shows the navigator's current page; without bNavigateNow the browser goes there at the
    // view's first update. 1.
    int Update(VXStoreNavigator& navigator, bool bNavigateNow = true);
    // The next update shows its page anew, even the one shown now.
    void ForgetShownPage();
    // A web store's site, shown as it is.
    void ShowAddress(const CWString& strAddress, bool bNavigateNow);

protected:
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

private:
    void Show(const CWString& strKey, const CWString& strAddress, bool bNavigateNow);
    void ShowLoadingPage(const CWString& strTheme, bool bNavigateNow);

    VXStoreView& m_view;
    VXStore& m_store;
    ZNSimpleWebBrowser* m_pBrowser = nullptr;
    // What the browser shows: a link's text form, a web address or the loading page's path.
    CWString m_strShownKey;
    size_t m_nShownText = 0;
    bool m_bWebMode = false;
    VXRect m_rcLogged;
};
