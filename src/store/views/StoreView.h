#pragma once
// VXStoreView: the view of a store's place (kind 30). It is the web view over the store's start
// page (a web store's remote site) under the store's header, with the browser's Back and
// Forward. The engine loads pages on its own threads, so a store whose host cannot be reached
// never holds up the window: the view then says so in place of the page.
// Thread: the UI thread.

#include "ui/main/webviews/WebView.h"

class VXStore;

class VXStoreView final : public CWebView {
public:
    VXStoreView();

    const char* GetTypeName() const override { return "VXStoreView"; }

    int Initialize(intptr_t nParam) override;
    VXStore* GetStore() const { return m_pStore; }
    // Empty while the page shows.
    const CWString& GetUnreachableText() const { return m_strUnreachable; }

    // ---- IBrowserEventSink
    void OnNavigateComplete2(const CWString& strUrl) override;
    void OnNavigateError(const CWString& strUrl, int nStatusCode, bool& bCancel) override;

protected:
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    void LayoutChildren(VXLayoutRect& area) override;

private:
    void ShowPage(bool bShow);

    VXStore* m_pStore = nullptr;
    CWString m_strUnreachable;
    CWString m_strFailedUrl;
};

// Makes the store view for the store places (start-up). Without a display the engine cannot
// run and no store view is made.
void InstallStoreViews();
