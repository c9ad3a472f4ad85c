/*
 * Shows a web page in an embedded browser and keeps the view's address, header and status text in
 * step with it. SetAddress records the wanted address, and Refresh compares it with the last
 * location the browser reported to choose between navigating and reloading. Browser events come
 * back to the same object: OnBeforeNavigate2 can cancel or redirect a navigation, and
 * OnTitleChange stores the location that was reached and ends the loading text. Initialize needs a
 * view information and connects the events; DestroyChildren disconnects them before it lets the
 * browser go.
 */
#include "ui/main/webviews/WebView.h"

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Rect.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/uicore/UICoreWindows.h"
#include "ui/main/uicore/ViewTabs.h"
#include "ui/main/webviews/RecommendationsView.h"

namespace {

constexpr int kViewKindFindCd = 10;
constexpr int kViewKindArtistInfo = 11;
// The error event reports either an HTTP status or an HRESULT. As an int this one is negative
// (-2146697211), so it cannot be mistaken for a status such as 404.
constexpr int kNavigateErrorNotFound = static_cast<int>(0x800C0005u);
constexpr int kNavigateErrorHttpNotFound = 404;
constexpr int kLoadingTextInset = 10;
// The loading text is 18 points at 96 dots per inch, smaller where the view is too narrow.
constexpr int kLoadingTextHeight = 24;
constexpr int kLoadingTextSmallestHeight = 8;

// The largest font up to the loading text's size in which the text fits the width.
HFONT MakeLoadingTextFont(HDC hdc, const CWString& strText, int nWidth)
{
    // Face and character set come from the default GUI font; only the height is replaced below.
    LOGFONTW logFont{};
    (void)GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    // Tries 24, 23, 22 and so on, and returns the first font that fits. At 8 the font is returned
    // unmeasured, so the loop ends even when the text is still too wide. The caller owns the
    // returned font, which is null if creation failed.
    for (int nHeight = kLoadingTextHeight;; --nHeight) {
        // A negative height asks for the character height rather than the cell height.
        logFont.lfHeight = -nHeight;
        const HFONT hFont = CreateFontIndirectW(&logFont);
        if (!hFont || nHeight <= kLoadingTextSmallestHeight)
            return hFont;
        const HGDIOBJ hOld = SelectObject(hdc, hFont);
        SIZE size{};
        const bool bFits = GetTextExtentPoint32W(hdc, strText.GetString(), strText.GetLength(), &size) &&
                           size.cx <= nWidth;
        // The font must be out of the device context before it can be deleted.
        SelectObject(hdc, hOld);
        if (bFits)
            return hFont;
        DeleteObject(hFont);
    }
}

// Empty until set at start-up, so it is tested before each call; calling an empty std::function
// throws.
FWebMediaAddressHook& WebMediaHook()
{
    static FWebMediaAddressHook s_fnHook;
    return s_fnHook;
}

} // namespace

void SetWebMediaAddressHook(FWebMediaAddressHook fnHook)
{
    WebMediaHook() = std::move(fnHook);
}

// The loading text doubles as the flag for "no real page yet": painting goes by whether it is
// empty. The address itself stays empty until Initialize copies the start address.
CWebView::CWebView(const CWString& strAddress)
    : m_strStartAddress(strAddress), m_strLoadingText(Translate(u"Please wait. Loading page..."))
{
}

CWebView::~CWebView() = default;

int CWebView::Initialize(intptr_t)
{
    // Without a view information there is no header to make, so nothing is created and 0 is
    // returned.
    if (!GetViewInfo())
        return 0;
    // A browser that already exists is kept, and only its event connections are set again.
    if (!m_spBrowser) {
        m_spBrowser = MakeBrowser();
        m_spBrowser->AttachAutomation();
        m_spBrowser->CreateControl(GetBrowserParent(), ZNSimpleWebBrowser::TakeFreeControlId());
    }
    m_spBrowser->SetEventSink(this);
    m_spBrowser->SetClickHandler(this, false);
    // Only records the address. The page is loaded later, when an update with the
    // kViewUpdateWebPage bit reaches OnViewNotify and calls Refresh.
    if (!m_strStartAddress.IsEmpty())
        SetAddress(m_strStartAddress, false);
    RegisterDropTarget();
    m_spHeader.reset(GetViewInfo()->CreateHeaderWnd(VXWndRef::FromHwnd(GetHwnd()), 0));
    if (CHVRouter* pRouter = GetRouter())
        pRouter->SetGlobalFocusedWindow(GetHwnd(), true);
    return 1;
}

int CWebView::DestroyChildren()
{
    if (m_spBrowser) {
        // The browser holds plain pointers to this view, so they are cleared before it is
        // released. Otherwise an event raised during its teardown could still call into the view.
        m_spBrowser->SetEventSink(nullptr);
        m_spBrowser->SetClickHandler(nullptr, false);
        m_spBrowser.reset();
    }
    m_spHeader.reset();
    return 1;
}

int CWebView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    if (m_spBrowser && GetPaneLayout()) {
        // The window comes from a virtual method, so a derived view that hosts the browser in a
        // pane of its own places that pane instead.
        GetPaneLayout()->AddRootPane(kWebViewMainPane, GetMainPaneWindow());
        if (m_spHeader)
            m_spHeader->AttachToLayout(GetPaneLayout(), kWebViewHeaderPane);
    }
    if (m_spBrowser) {
        const CHVViewInfo* pViewInfo = GetViewInfo();
        // The option is the opposite of the view information's flag, and is on when there is no
        // view information.
        m_spBrowser->SetContextMenuOption(!(pViewInfo && pViewInfo->GetWebViewOption()));
        m_spBrowser->SetScrollBarOption(true);
    }
    return 1;
}

VXWndPtr<ZNSimpleWebBrowser> CWebView::MakeBrowser()
{
    return MakeVXWnd<ZNSimpleWebBrowser>();
}

void CWebView::SetAddress(const CWString& strAddress, bool bNavigateNow)
{
    m_strAddress = strAddress;
    if (bNavigateNow)
        Refresh();
}

void CWebView::Refresh()
{
    CLogScope scope(eLogGeneral, u"CWebView::Refresh");
    if (m_spBrowser) {
        // m_strLastLocation changes only in OnTitleChange. On the first call it is empty and the
        // start address differs, so the browser navigates; once the page has arrived both are
        // equal and the same call reloads it. Case is ignored here.
        if (m_strAddress.CompareNoCase(m_strLastLocation.GetString()) != 0)
            m_spBrowser->Navigate(m_strAddress);
        else
            m_spBrowser->Refresh();
    }
    CHVViewInfo* pViewInfo = GetViewInfo();
    // Only the disc and artist information kinds go on from here; for them the view's selection
    // follows the playing file.
    if (!pViewInfo || (pViewInfo->GetKind() != kViewKindFindCd && pViewInfo->GetKind() != kViewKindArtistInfo))
        return;
    CViewInfoState* pState = pViewInfo->GetSavedState(true);
    if (!pState)
        return;
    // A reference into the saved state, so clearing and appending change the stored selection
    // itself. With no player zone or no playing file it stays empty, and the status is still set
    // from it.
    CMediaInfoArray& selection = pViewInfo->GetSavedSelection(*pState);
    selection.Clear();
    if (CPlayerZone* pZone = GetPlayerZone(-1)) {
        if (CMediaFile* pFile = pZone->GetNowPlayingFile(false))
            selection.Append(pFile->GetKey());
    }
    if (CHVUICore* pUICore = GetUICore())
        (void)CHVViewTabs(*pUICore).SetViewStatus(&selection, GetHwnd(), CWString());
}

void CWebView::RegisterDropTarget()
{
    if (m_spBrowser)
        m_spBrowser->SetRegisterAsDropTarget(true);
}

int CWebView::OnViewNotify(int nCode, intptr_t nParam)
{
    // The base class sees each notification first. Its answer is returned only when this view's
    // own answer is 0.
    const int nBase = CHVViewContainerWnd::OnViewNotify(nCode, nParam);
    int nResult = 0;
    switch (nCode) {
    case HVC_UPDATE_VIEW:
        if (nParam & kViewUpdateWebPage) {
            Refresh();
            nResult = 1;
        }
        break;
    case kHVCWebViewQuery:
        nResult = 1;
        break;
    default:
        // Without a browser just the focus notification is answered with 1 and other codes with 0.
        nResult = m_spBrowser ? m_spBrowser->AnswerNavigationCommand(nCode) : nCode == kHVCFocusView;
        break;
    }
    return nResult ? nResult : nBase;
}

// ---- Browser events

void CWebView::OnBeforeNavigate2(const CWString& strUrl, const CWString&, bool, bool& bCancel)
{
    CLogScope scope(eLogGeneral, u"CWebView::OnBeforeNavigate2");
    scope.Log(u"URL: %s", WebAddressForLog(strUrl).GetString());
    if (!m_spBrowser)
        return;
    ++m_nNavigationDepth;
    CHVViewInfo* pViewInfo = GetViewInfo();
    CMediaInfoArray linkFiles;
    if (pViewInfo)
        (void)linkFiles.LoadListFromText(pViewInfo->GetString(kViewInfoLinkFiles));
    CWString strNewUrl;
    // Both strings are passed as addresses cast to integers: the first is read, the second
    // receives a replacement address. They are valid only during the call.
    int nTaken = pViewInfo ? pViewInfo->GetPairValue(reinterpret_cast<intptr_t>(&strUrl),
                                                     reinterpret_cast<intptr_t>(&strNewUrl))
                           : 0;
    // The hook is asked only when the view information has not taken the address, so the view
    // information has precedence.
    if (!nTaken && WebMediaHook())
        nTaken = WebMediaHook()(strUrl, linkFiles, strNewUrl);
    if (nTaken) {
        // An empty new address means the navigation was handled with nothing to show. Otherwise
        // the new address is a navigation of its own and is examined by this handler in turn.
        if (!strNewUrl.IsEmpty())
            SetAddress(strNewUrl, true);
        bCancel = true;
    } else if (strUrl.StartsWith(u"rhap://", ECase::Sensitive)) {
        // bCancel is left alone here, so the browser carries on with the address while playback is
        // told to stop. The prefix is matched with case.
        PostHVCommandArgs(kHVCStopPlayback);
    } else if (PlayWebAddressIfMedia(strUrl, true)) {
        // The address is played instead of shown, so the browser must not open it as well.
        bCancel = true;
    }
    --m_nNavigationDepth;
}

void CWebView::OnTitleChange(const CWString& strTitle)
{
    CLogScope scope(eLogGeneral, u"CWebView::OnTitleChange");
    scope.Log(u"Title: %s", strTitle.GetString());
    if (!m_spBrowser)
        return;
    const CWString strLocation = m_spBrowser->GetLocationURL();
    // The blank page is not a real one: passing it on would overwrite the wanted address and end
    // the loading text too early.
    if (strLocation.CompareNoCase(u"about:blank") == 0)
        return;
    // If page A was asked for and the browser ended up at B, both fields become B. The next
    // Refresh then reloads B instead of going back to A.
    if (strLocation != m_strLastLocation) {
        m_strAddress = strLocation;
        m_strLastLocation = strLocation;
        PostHVCommandArgs(kHVCBrowserLocationChanged);
    }
    if (m_spHeader)
        m_spHeader->SetTitleText(strTitle);
    if (!m_strLoadingText.IsEmpty()) {
        // Emptied before the window is invalidated, so the repaint no longer covers the view with
        // the loading text. This block therefore runs for the first real page only. The size
        // message carries the unchanged client size and is posted, so it is handled after this
        // event has returned.
        m_strLoadingText.Empty();
        RECT rc{};
        ::GetClientRect(GetHwnd(), &rc);
        ::PostMessageW(GetHwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
        ::InvalidateRect(GetHwnd(), nullptr, TRUE);
    }
}

void CWebView::OnNavigateError(const CWString& strUrl, int nStatusCode, bool&)
{
    CLogScope scope(eLogGeneral, u"CWebView::OnNavigateError", true, false);
    scope.Log(u"URL: %s; ErrorCode: %d", WebAddressForLog(strUrl).GetString(), nStatusCode);
    // Other failures, such as status 500, are left to the browser.
    if (nStatusCode != kNavigateErrorNotFound && nStatusCode != kNavigateErrorHttpNotFound)
        return;
    CHVViewInfo* pViewInfo = GetViewInfo();
    if (!pViewInfo || !m_spBrowser)
        return;
    const CWString strPage = pViewInfo->GetWebpageErrorURLFromTitle(CWString(), true);
    if (strPage.IsEmpty())
        return;
    scope.Log(u"Redirecting to error page: %s", strPage.GetString());
    // Bypasses SetAddress, so m_strAddress keeps the failed address until the error page's title
    // arrives and OnTitleChange stores its location.
    m_spBrowser->Navigate(strPage);
}

void CWebView::OnStatusTextChange(const CWString& strText)
{
    if (IsShownBrowserStatusText(strText, false))
        GetMainUIWindowHost().SetStatusText(strText);
}

void CWebView::OnProgressChange(int nProgress, int nMaximum)
{
    const CWString strText = BrowserProgressText(nProgress, nMaximum);
    // An empty progress text puts the idle text back in the status bar.
    GetMainUIWindowHost().SetStatusText(strText.IsEmpty() ? Translate(u"Ready") : strText);
}

void CWebView::OnCommandStateChange(int nCommand, bool bEnabled)
{
    if (m_spBrowser)
        m_spBrowser->TakeCommandState(nCommand, bEnabled);
}

void CWebView::OnNewWindow3(const CWString& strUrl, bool& bCancel)
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    // An answer of 2 shows the address in this view instead of a new window, 1 suppresses the
    // window and shows nothing, and any other answer leaves bCancel as it came.
    const int nAnswer = pViewInfo ? pViewInfo->GetWebMediaValue(reinterpret_cast<intptr_t>(&strUrl)) : 0;
    if (nAnswer == 2) {
        SetAddress(strUrl, true);
        bCancel = true;
    } else if (nAnswer == 1) {
        bCancel = true;
    }
}

void CWebView::OnDownloadComplete()
{
    if (m_spBrowser)
        m_spBrowser->HookDragStart();
}

bool CWebView::ContextMenuAt(int, int)
{
    return false;
}

bool CWebView::LinkClicked(const CWString& strUrl, const CWString& strOuterHtml)
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    // The click counts as taken only if a view information exists and answers non-zero.
    return pViewInfo && pViewInfo->SetWebMediaTexts(strUrl, strOuterHtml) != 0;
}

void CWebView::OnPaintDC(PAINTSTRUCT* pPaint)
{
    CHVViewContainerWnd::OnPaintDC(pPaint);
    // Once a real page has arrived the base class's painting is all that is needed.
    if (m_strLoadingText.IsEmpty())
        return;
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    // The tools' window colours: the background 5, the text 10.
    FillSolidRect(pPaint->hdc, VXRect(rc), static_cast<COLORREF>(GetProductInfoInt(5)));
    // The inset applies on all four sides, so a client area 300 wide leaves 280 for the text, and
    // the font is chosen for that width.
    rc.left += kLoadingTextInset;
    rc.top += kLoadingTextInset;
    rc.right -= kLoadingTextInset;
    rc.bottom -= kLoadingTextInset;
    const HFONT hFont = MakeLoadingTextFont(pPaint->hdc, m_strLoadingText, rc.right - rc.left);
    // If no font could be made, the text is drawn in the one the device context already has, and
    // nothing needs restoring afterwards.
    const HGDIOBJ hOld = hFont ? SelectObject(pPaint->hdc, hFont) : nullptr;
    ::SetBkMode(pPaint->hdc, TRANSPARENT);
    ::SetTextColor(pPaint->hdc, static_cast<COLORREF>(GetProductInfoInt(10)));
    ::DrawTextW(pPaint->hdc, m_strLoadingText.GetString(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (hFont) {
        // The old font goes back first, since a font still selected cannot be deleted.
        SelectObject(pPaint->hdc, hOld);
        DeleteObject(hFont);
    }
}

// ---- Making web views

void InstallWebViews()
{
    SHVViewInfoWindowMakers makers;
    // Without a display the engine cannot draw: the place falls back to the view area's default
    // rather than showing a page that stays blank.
    makers.fnWebView = [](const CWString& strUrl) -> std::unique_ptr<IHVViewWindow> {
        // Asked each time a view is wanted, not once at installation.
        if (!CWebPage::IsEngineAvailable())
            return nullptr;
        return std::make_unique<CWebView>(strUrl);
    };
    makers.fnRecommendationsView = MakeRecommendationsView;
    InstallViewInfoWindowMakers(std::move(makers));
}
