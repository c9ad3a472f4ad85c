#pragma once
// VXStoreView: the view of a store's place (kind 30), under the store's header. A web store
// shows its remote site; a catalog store shows its pages, rendered from its templates for the
// navigator's current content, and follows its history on Back and Forward. The engine loads
// pages on its own threads, so a store whose host cannot be reached never holds up the window:
// the view then says so in place of the page.
// Rulings:
// - "vxstore://" commands run only from the store's own rendered pages; a remote page's command
//   is refused and logged.
// - Every navigation goes first to the store's own hook (a web store's downloads, a catalog
//   store's album script).
// Thread: the UI thread.

#include "store/framework/StoreLink.h"
#include "store/pages/StoreContent.h"
#include "ui/main/webviews/WebView.h"

class VXStore;
class VXStoreCommand;
class VXStoreNavigator;

class VXStoreView final : public CWebView, public IStoreContentListener {
public:
    VXStoreView();
    ~VXStoreView() override;

    const char* GetTypeName() const override { return "VXStoreView"; }

    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int OnViewNotify(int nCode, intptr_t nParam) override;
    VXStore* GetStore() const { return m_pStore; }
    // Empty while the page shows.
    const CWString& GetUnreachableText() const { return m_strUnreachable; }

    // Records the link and shows its page; 0 for an empty link.
    int NavigateToLink(const VXStoreLink& link);
    // 1 when a command ran (or was refused) and the navigation is to be cancelled.
    int RunStoreCommand(const VXStoreCommand& command);

    // ---- IStoreContentListener
    void OnContentChanged(VXStoreContentInformation* pContent) override;

    // ---- IBrowserEventSink
    void OnBeforeNavigate2(const CWString& strUrl, const CWString& strPostData, bool bTopLevel, bool& bCancel) override;
    void OnNavigateComplete2(const CWString& strUrl) override;
    void OnNavigateError(const CWString& strUrl, int nStatusCode, bool& bCancel) override;

protected:
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    void LayoutChildren(VXLayoutRect& area) override;

private:
    void ShowPage(bool bShow);
    bool IsOwnPage(const CWString& strUrl) const;
    bool MoveInHistory(int nStep);
    void ShowRenderedPage(const CWString& strPath);
    void Detach();

    VXStore* m_pStore = nullptr;
    VXStoreNavigator* m_pNavigator = nullptr;
    CWString m_strUnreachable;
    CWString m_strFailedUrl;
    CWString m_strLocation;
};

// "file://" and the path, its bytes outside the plain set percent-encoded.
CWString StorePageAddress(const CWString& strPath);

// Makes the store view for the store places (start-up). Without a display the engine cannot
// run and no store view is made.
void InstallStoreViews();
