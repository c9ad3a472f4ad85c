#pragma once
// CServicePopupWindow: a small top-level window showing one page of an outside service (the
// photo site's authorisation page, the social network's login page) in an embedded browser.
// Its owner sets the address, the caption and the client size, shows it, waits while the user
// works in the page and deletes it. Closing it with its system menu destroys the window, not
// the object.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "platform/afx/Wnd.h"

class ZNSimpleWebBrowser;

class CServicePopupWindow final : public CWnd {
public:
    static constexpr int c_nDefaultWidth = 400;
    static constexpr int c_nDefaultHeight = 300;

    CServicePopupWindow();
    ~CServicePopupWindow() override;

    void SetUrl(const CWString& strUrl) { m_strUrl = strUrl; }
    void SetTitle(const CWString& strTitle) { m_strTitle = strTitle; }
    // Creates, sizes, centres and shows the window; false when it could not be made.
    bool Show();
    bool Exists() const { return m_hWnd && ::IsWindow(m_hWnd); }
    ZNSimpleWebBrowser* GetBrowser() const { return m_spBrowser.get(); }

    // Set by the owner before Show; (0, 0) keeps the first window size.
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    // 0: the window keeps the size it had when shown.
    int m_bResizable = 0;

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

private:
    void OnCreate();
    void OnSize(int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* pInfo);

    std::unique_ptr<ZNSimpleWebBrowser> m_spBrowser;
    CWString m_strUrl;
    CWString m_strTitle;
    int m_bCreated = 0;
    int m_nFixedWidth = 0;
    int m_nFixedHeight = 0;
};
