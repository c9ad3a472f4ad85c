#pragma once
// CRecommendationsView: the view of the home item and the recommendations item. With an
// address (the home item's "Suggest/home.html" page) it shows the page in a small browser pane
// (CRecommendationsPaneWnd) as "Suggest View - Web"; without one it shows the recommended
// files in the suggestion list (retailer link columns, Delete from the library) as
// "Suggest View - List". The form is fixed at construction. Pages in it ask
// the program to play a library file with "suggest://preview/?<key>" addresses. A local page
// that is not there yet (no suggestions have come) is a sentence saying so, with no browser.
// CRecommendationsPaneWnd: the item host that owns the page's browser (the browser's own
// events, no context menu, scroll bars) and keeps it over its client area.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/ItemHostWnd.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/views/PlaylistViews.h"
#include "ui/main/views/ViewContainerWnd.h"
#include "ui/main/webviews/SimpleWebBrowser.h"

inline constexpr const char16_t* kSuggestListPane = u"Suggest View - List";
inline constexpr const char16_t* kSuggestWebPane = u"Suggest View - Web";
inline constexpr const char16_t* kSuggestHeaderPane = u"Suggest View - Header";
inline constexpr const char16_t* kSuggestPreviewMarker = u"suggest://preview/?";

class CRecommendationsPaneWnd : public VXItemHostWnd {
public:
    explicit CRecommendationsPaneWnd(const CWString& strAddress);
    ~CRecommendationsPaneWnd() override;

    const char* GetTypeName() const override { return "CRecommendationsPaneWnd"; }
    bool CreatePane(const VXWndRef& refParent);
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    void OnDestroying() override;
    ZNSimpleWebBrowser* GetBrowser() const { return m_spBrowser.get(); }

private:
    CWString m_strAddress;
    VXWndPtr<ZNSimpleWebBrowser> m_spBrowser;
};

class CRecommendationsView : public CHVViewContainerWnd {
public:
    explicit CRecommendationsView(const CWString& strAddress);
    ~CRecommendationsView() override;

    const char* GetTypeName() const override { return "CRecommendationsView"; }
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;

    virtual int CreateChildren();
    // Plays the library file whose key follows the preview marker (any case); nothing for
    // another address or a key the library does not hold.
    virtual void PlayPreviewAddress(const CWString& strAddress);

    CRecommendationsPaneWnd* GetPagePane() const { return m_spPagePane.get(); }
    // The sentence shown instead of a missing page; empty while there is a page or a list.
    const CWString& GetNoPageText() const { return m_strNoPage; }
    CZNFileListCtrl* GetList() const { return m_listParts.GetList(); }

protected:
    void OnPaintDC(PAINTSTRUCT* pPaint) override;

private:
    void ShowChildren(int nShow);

    VXWndPtr<CViewHeaderWnd> m_spHeader;
    CListViewParts m_listParts;
    VXWndPtr<CRecommendationsPaneWnd> m_spPagePane;
    CWString m_strAddress;
    CWString m_strNoPage;
};

// The key a preview address names (digits after the marker, 0 for none); -1 when the address
// is no preview address.
int PreviewAddressKey(const CWString& strAddress);
// A new recommendations view for the address (empty: the list form), not created yet.
std::unique_ptr<IHVViewWindow> MakeRecommendationsView(const CWString& strAddress);
